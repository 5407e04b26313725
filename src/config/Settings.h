#pragma once

#include <QString>

// The per-user settings store: text values addressed by application, section and key.
// On Windows it is the registry branch
//   HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<application>\<section>
// where the hospital's workstations already keep these values; elsewhere it is one INI
// file per application name, <root>/<application>.ini, where root defaults to
// "VB and VBA Program Settings" in the user's configuration folder.

// The program's application title, the first of the three application names.
inline const QString AppTitle = QStringLiteral("NORVIX Management Studio");

// The stored text, or `defaultValue` when the setting does not exist.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
// Creates application, section and key as needed and replaces the old value.
void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &value);

namespace settings {

// Redirects the store (outside Windows, and on Windows too when set) to INI files in `dir`,
// one per application name; an empty dir restores the default location. Tests call this
// so they never touch the user's own settings.
void setSettingsRoot(const QString &dir);
// The folder holding the INI files when the store is file based.
QString settingsRoot();

} // namespace settings
