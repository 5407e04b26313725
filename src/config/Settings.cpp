#include "config/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace settings {

namespace {

QString &rootOverride()
{
    static QString dir;
    return dir;
}

// QSettings treats "/" and "\" in group and key names as separators, and a window caption
// may hold either. Escaping them (and the escape character itself) keeps every name one
// level deep and lets it read back exactly as written.
QString escapeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'%' || c == u'/' || c == u'\\')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Application names become file names; keep them to characters every file system accepts.
QString fileNameFor(const QString &appName)
{
    QString out;
    for (const QChar c : appName)
        out += QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    return out + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> openStore(const QString &appName, const QString &section, QString *group)
{
#ifdef Q_OS_WIN
    if (rootOverride().isEmpty()) {
        // The registry path is taken as it stands: a "\" in a section makes a subkey there,
        // exactly as the original store did.
        *group = QString();
        return std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + appName + u'\\' + section,
            QSettings::NativeFormat);
    }
#endif
    *group = escapeName(section);
    const QString dir = settingsRoot();
    QDir().mkpath(dir);
    return std::make_unique<QSettings>(QDir(dir).filePath(fileNameFor(appName)), QSettings::IniFormat);
}

} // namespace

void setSettingsRoot(const QString &dir)
{
    rootOverride() = dir;
}

QString settingsRoot()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/VB and VBA Program Settings");
}

} // namespace settings

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &defaultValue)
{
    QString group;
    auto store = settings::openStore(appName, section, &group);
    if (!group.isEmpty())
        store->beginGroup(group);
    const QVariant v = store->value(settings::escapeName(key));
    if (!v.isValid())
        return defaultValue;
    // A hand-edited INI line "a, b" reads as a list; the store only knows text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value)
{
    QString group;
    auto store = settings::openStore(appName, section, &group);
    if (!group.isEmpty())
        store->beginGroup(group);
    store->setValue(settings::escapeName(key), value);
    store->sync();
}
