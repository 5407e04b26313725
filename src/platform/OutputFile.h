#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>

class QSaveFile;
class QFile;

namespace platform {

// Whether `path`, a name below `root`, reaches outside the root on the disk: one of its folders
// or the name itself is a symbolic link that leads out of the root or nowhere (a link that
// points nowhere could be made to point anywhere). Names not there yet are made inside what
// is, so the walk stops at the first one missing.
bool leavesRootThroughLink(const QString &root, const QString &path);

// One file the program creates or replaces.
//
// The new content goes to a fresh temporary file beside the target, created exclusively under
// a name nobody can guess (so a link planted there is never followed), and takes the target's
// place only at commit(): a program stopped half-way leaves the old file or the new one, and
// the replaced file's permissions are kept.
//
// Installed: a file of the program's own tree below `root` (downloads, the update list, the
// ledger, scripts). A target that is a link leading out of the root is refused.
// Named: a path the operator gave for an output. One that exists and is not a regular file (a
// pipe, a device, standard output's path) is written in place, never replaced.
class OutputFile {
public:
    static OutputFile installed(const QString &path, const QString &root);
    static OutputFile named(const QString &path);
    OutputFile(OutputFile &&) noexcept;
    ~OutputFile();   // what was not committed is thrown away

    // False, with errorString(), when the target is refused or cannot be opened.
    bool open();
    QFileDevice &device();
    // Writes all of `bytes`; on failure the file is thrown away and errorString() says why.
    bool write(const QByteArray &bytes);
    // Sets the permissions the new file will have (a new program must be able to run).
    bool setPermissions(QFileDevice::Permissions permissions);
    // Puts the new content in place (or, written in place, makes sure it all went out). False,
    // with errorString(), when anything failed: a replaced file is then untouched.
    bool commit();
    void cancel();
    bool writtenInPlace() const { return m_inPlace; }
    // The path and the reason ("/x/report.csv: No space left on device").
    QString errorString() const { return m_error; }

private:
    OutputFile(QString path, QString root, bool named);
    bool fail(const QString &reason);

    QString m_path;
    QString m_root;
    bool m_named = false;
    bool m_inPlace = false;
    QString m_error;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
};

// The whole content of an installed file at once; empty on success, else the reason.
QString writeInstalledFile(const QString &path, const QString &root, const QByteArray &bytes);
// The whole content of an output the operator named; empty on success, else the reason.
QString writeNamedFile(const QString &path, const QByteArray &bytes);

} // namespace platform
