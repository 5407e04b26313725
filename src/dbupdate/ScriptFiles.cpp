/*
 * Writes script text files under a folder through platform::writeInstalledFile, turning each
 * failure into a ConfigError. ScriptFiles writes each append straight to disk by reading the old
 * bytes and replacing the whole file. CollectedScriptFiles keeps appends in memory per name until
 * commit() replaces both collections.
 */
#include "dbupdate/ScriptFiles.h"

#include "config/ConfigError.h"
#include "platform/OutputFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

[[noreturn]] void fail(const QFileDevice &f, const QString &path)
{
    // Checked in order: a permission error first, then a missing folder, else Qt's own error text,
    // each with the native path.
    if (f.error() == QFileDevice::PermissionsError)
        throw ConfigError(QStringLiteral("Permission denied: ") + QDir::toNativeSeparators(path));
    if (!QFileInfo(path).absoluteDir().exists())
        throw ConfigError(QStringLiteral("Path not found: ") + QDir::toNativeSeparators(path));
    throw ConfigError(f.errorString() + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

// Replaces the file in one step, keeping the permissions of the file it replaces; a link there
// leading out of `root` is refused.
void replaceFile(const QString &path, const QString &root, const QByteArray &bytes)
{
    if (!QFileInfo(path).absoluteDir().exists())
        throw ConfigError(QStringLiteral("Path not found: ") + QDir::toNativeSeparators(path));
    const QString error = platform::writeInstalledFile(path, root, bytes);
    if (error.isEmpty())
        return;
    const QFileInfo info(path);
    // The writer's error becomes "Permission denied" when the existing file or its folder is not
    // writable; otherwise its own text is thrown.
    if ((info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable())
        throw ConfigError(QStringLiteral("Permission denied: ") + QDir::toNativeSeparators(path));
    throw ConfigError(error);
}

bool isPlainFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // "." and ".." would name the folder itself or its parent. Control characters below 32 are
    // refused as well.
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            return false;
    return true;
}

} // namespace

ScriptFiles::ScriptFiles(QString folder) : m_folder(std::move(folder)) {}

QString ScriptFiles::folder() const
{
    return m_folder.isEmpty() ? platform::programFolder() : m_folder;
}

void ScriptFiles::writeScriptFile(const QString &id, const QString &text)
{
    const QString name = id + QStringLiteral(".txt");
    if (!isPlainFileName(id))
        throw ConfigError(QStringLiteral("Bad file name: ") + name);
    const QString dir = scriptsFolder();
    if (!QFileInfo(dir).isDir())
        throw ConfigError(QStringLiteral("Path not found: ") + QDir::toNativeSeparators(dir));
    const QString path = QDir::cleanPath(dir + u'/' + name);
    // After cleanPath the file's folder must still be the scripts folder itself, so the id cannot
    // lead anywhere else.
    if (QFileInfo(path).absolutePath() != QFileInfo(dir).absoluteFilePath())
        throw ConfigError(QStringLiteral("Bad file name: ") + name);
    replaceFile(path, folder(), (text + LineBreak).toUtf8());
}

void ScriptFiles::append(const QString &name, const QString &text)
{
    const QString path = folder() + u'/' + name;
    QByteArray bytes;
    // A missing file starts empty. Otherwise the whole previous content is read and copied into
    // the replacement.
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(f, path);
        bytes = f.readAll();
    }
    replaceFile(path, folder(), bytes + (text + LineBreak).toUtf8());
}

void CollectedScriptFiles::append(const QString &name, const QString &text)
{
    // operator[] creates an empty entry for a new name, so the first append starts that
    // collection.
    m_text[name] += text + LineBreak;
}

void CollectedScriptFiles::commit()
{
    // ALLScripts.txt is written first. An error from either replace propagates to the caller.
    for (const QString &name : {AllScripts, AllScriptsInsert})
        replaceFile(folder() + u'/' + name, folder(), m_text.value(name).toUtf8());
}
