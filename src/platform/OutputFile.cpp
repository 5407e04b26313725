/*
 * Writes a file so that it either replaces its target whole or, for a pipe or device the operator
 * named, goes to it directly. open() creates one of two devices: a QSaveFile, which takes the
 * target's place at commit(), or an unbuffered QFile written in place. write() and commit() act on
 * whichever device exists. cancel(), also run by the destructor, discards anything not committed.
 * Installed files are first walked by leavesRootThroughLink, and writeWhole chains open, write and
 * commit for a single buffer.
 */
#include "platform/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

QString withoutTrailingSlash(QString path)
{
    // Keeps a lone "/" so that the filesystem root is not emptied.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    // Compares against the root plus a slash, so /opt/app does not count as containing
    // /opt/apps/x.
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + u'/');
}

} // namespace

bool leavesRootThroughLink(const QString &root, const QString &path)
{
    const QString base = withoutTrailingSlash(QDir::cleanPath(QFileInfo(root).absoluteFilePath()));
    const QString canonicalRoot = QFileInfo(base).canonicalFilePath();
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Checked on the names as written, before any link is followed. For example, root /opt/app
    // with path /opt/app/../etc/x cleans to /etc/x and is refused.
    if (!isInside(base, full))
        return true;
    if (canonicalRoot.isEmpty())
        return false;   // nothing on the disk yet to follow
    QString at = base;
    // Walks one component at a time below the root: for /opt/app/jobs/a.txt it tests
    // /opt/app/jobs, then /opt/app/jobs/a.txt. A link must resolve inside the canonical root, and
    // an empty canonical path means the link leads nowhere.
    for (const QString &part : full.mid(base.size()).split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        const QFileInfo here(at);
        if (here.isSymLink()) {
            const QString resolved = here.canonicalFilePath();
            if (resolved.isEmpty() || !isInside(canonicalRoot, resolved))
                return true;
        } else if (!here.exists()) {
            // A missing name cannot be a link, and nothing below it exists either, so the rest of
            // the path is left to be created.
            break;
        }
    }
    return false;
}

OutputFile::OutputFile(QString path, QString root, bool named)
    : m_path(std::move(path)), m_root(std::move(root)), m_named(named)
{
}

OutputFile OutputFile::installed(const QString &path, const QString &root) { return OutputFile(path, root, false); }
OutputFile OutputFile::named(const QString &path) { return OutputFile(path, QString(), true); }
OutputFile::OutputFile(OutputFile &&) noexcept = default;
OutputFile::~OutputFile() { cancel(); }

bool OutputFile::fail(const QString &reason)
{
    m_error = QDir::toNativeSeparators(m_path) + QStringLiteral(": ") + reason;
    return false;
}

bool OutputFile::open()
{
    m_error.clear();
    // Named outputs skip the link walk, because the operator chose that path.
    if (!m_named && leavesRootThroughLink(m_root, m_path))
        return fail(QStringLiteral("it is a link that leads out of ") + QDir::toNativeSeparators(m_root));
    const QFileInfo info(m_path);
    // A pipe or a device is where the output is meant to go; a file put in its place would
    // take the output away from whoever reads it.
    m_inPlace = m_named && info.exists() && !info.isFile() && !info.isDir();
    if (m_inPlace) {
        m_direct = std::make_unique<QFile>(m_path);
        // Unbuffered: a device that refuses the bytes says so at the write, with its reason.
        if (!m_direct->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(m_direct->errorString());
        return true;
    }
    m_save = std::make_unique<QSaveFile>(m_path);
    if (!m_save->open(QIODevice::WriteOnly))
        return fail(m_save->errorString());
    return true;
}

QFileDevice &OutputFile::device()
{
    if (m_direct)
        return *m_direct;
    return *m_save;
}

bool OutputFile::write(const QByteArray &bytes)
{
    // A short write counts as a failure too. The reason is recorded before cancel() drops the
    // device, so errorString() still holds it.
    if (device().write(bytes) == bytes.size())
        return true;
    fail(device().errorString());
    cancel();
    return false;
}

bool OutputFile::setPermissions(QFileDevice::Permissions permissions)
{
    // An in-place target keeps its own permissions; the call reports success without changing
    // anything.
    return m_save ? m_save->setPermissions(permissions) : true;
}

bool OutputFile::commit()
{
    if (m_direct) {
        // The error state is checked both before and after the flush, so a failure left by earlier
        // writes through device() is not hidden by a flush that succeeds.
        const bool ok = m_direct->error() == QFileDevice::NoError && m_direct->flush()
            && m_direct->error() == QFileDevice::NoError;
        if (!ok)
            fail(m_direct->errorString());
        m_direct->close();
        m_direct.reset();
        return ok;
    }
    if (!m_save)
        return fail(QStringLiteral("not open"));
    const bool ok = m_save->commit();
    if (!ok)
        fail(m_save->errorString());
    m_save.reset();
    return ok;
}

void OutputFile::cancel()
{
    // Does nothing once both devices are gone, as after commit() or after a move.
    if (m_save)
        m_save->cancelWriting();
    m_save.reset();
    m_direct.reset();
}

namespace {

// Takes the temporary made by installed() or named(). On any failed step it returns that step's
// reason, and the destructor then discards what was written.
QString writeWhole(OutputFile &&file, const QByteArray &bytes)
{
    if (!file.open())
        return file.errorString();
    if (!file.write(bytes))
        return file.errorString();
    return file.commit() ? QString() : file.errorString();
}

} // namespace

QString writeInstalledFile(const QString &path, const QString &root, const QByteArray &bytes)
{
    return writeWhole(OutputFile::installed(path, root), bytes);
}

QString writeNamedFile(const QString &path, const QByteArray &bytes)
{
    return writeWhole(OutputFile::named(path), bytes);
}

} // namespace platform
