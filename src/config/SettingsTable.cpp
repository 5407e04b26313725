/*
 * Defines the fixed settings and the families built on demand, and routes every read through a
 * per-run override map before the persistent store. readText checks the override keyed by
 * application, section and key, then falls back to GetSetting with the setting's default, and
 * readInt then applies the setting's conversion. write drops any override before saving, so later
 * reads see the saved value.
 */
#include "config/SettingsTable.h"

#include "config/Settings.h"
#include "config/Val.h"

#include <QHash>

namespace settings {

namespace {
const QString Norvix = QStringLiteral("NORVIX");
const QString Dezi = QStringLiteral("DEZI");
} // namespace

const Setting AutoUpdate{AppTitle, QStringLiteral("settings"), QStringLiteral("autoupdate"), QStringLiteral("0"), Conversion::Integer};
const Setting AdminPC{AppTitle, QStringLiteral("settings"), QStringLiteral("chkAdminPC"), QStringLiteral("0"), Conversion::Integer};
const Setting UpdatePatientsBill{AppTitle, QStringLiteral("settings"), QStringLiteral("chkUpdatePatientsBill"), QStringLiteral("0"), Conversion::Integer};
const Setting RoomAccommodation{AppTitle, QStringLiteral("settings"), QStringLiteral("chkRA"), QStringLiteral("0"), Conversion::Integer};
const Setting UpdateServer{AppTitle, QStringLiteral("Connection"), QStringLiteral("UpdateServer"), DefaultUpdateServer, Conversion::Text};
const Setting LastIDNum{AppTitle, QStringLiteral("last"), QStringLiteral("txtIDNum"), QString(), Conversion::Text};
const Setting LauncherAutoCheck{Norvix, QStringLiteral("Launcher"), QStringLiteral("chkAutoCheck"), QString(), Conversion::Numeric};
const Setting LauncherAutoUpdate{Norvix, QStringLiteral("Launcher"), QStringLiteral("chkAutoUpdate"), QString(), Conversion::Numeric};
const Setting AutoLoginUser{Norvix, QStringLiteral("settings"), QStringLiteral("A"), QString(), Conversion::Text};
const Setting AutoLoginPassword{Norvix, QStringLiteral("settings"), QStringLiteral("B"), QString(), Conversion::Text};
const Setting PayrollTable{Norvix, QStringLiteral("GeneralSettings"), QStringLiteral("PayrollTable"), QStringLiteral("tbPMaster"), Conversion::Text};
const Setting UpdateLowSpeedLimit{AppTitle, QStringLiteral("UpdateLimits"), QStringLiteral("LowSpeedLimit"), QStringLiteral("1024"), Conversion::Integer};
const Setting UpdateLowSpeedTime{AppTitle, QStringLiteral("UpdateLimits"), QStringLiteral("LowSpeedTime"), QStringLiteral("60"), Conversion::Integer};
const Setting UpdateListLimit{AppTitle, QStringLiteral("UpdateLimits"), QStringLiteral("UpdateListLimit"), QStringLiteral("16777216"), Conversion::Integer};
const Setting UpdateDiskReserve{AppTitle, QStringLiteral("UpdateLimits"), QStringLiteral("DiskReserve"), QStringLiteral("268435456"), Conversion::Integer};

const QList<Setting> &allSettings()
{
    // Holds copies of the fifteen fixed settings in the order they are defined above.
    static const QList<Setting> all{AutoUpdate, AdminPC, UpdatePatientsBill, RoomAccommodation, UpdateServer,
                                    LastIDNum, LauncherAutoCheck, LauncherAutoUpdate, AutoLoginUser,
                                    AutoLoginPassword, PayrollTable, UpdateLowSpeedLimit, UpdateLowSpeedTime,
                                    UpdateListLimit, UpdateDiskReserve};
    return all;
}

Setting okeyRev(int index)
{
    // For example okeyRev(3) names key chkOkeyRev3 in section BillUpdater, with default 0 read as
    // an integer.
    return {AppTitle, QStringLiteral("BillUpdater"), QStringLiteral("chkOkeyRev") + QString::number(index),
            QStringLiteral("0"), Conversion::Integer};
}

Setting placement(const QString &caption, const QString &key)
{
    // The caption becomes the section as given. The INI store escapes it, while in the registry a
    // backslash in it opens a subkey.
    return {Dezi, caption, key, QString(), Conversion::Numeric};
}

namespace {
QHash<QString, QString> &runOverrides()
{
    static QHash<QString, QString> values;
    return values;
}
QString overrideKey(const Setting &s)
{
    // The key compares with case, so an override only matches a Setting spelled exactly the same
    // way.
    return s.app + u'\n' + s.section + u'\n' + s.key;
}
} // namespace

void overrideForThisRun(const Setting &s, const QString &value)
{
    // A null text clears the override, while an empty but non-null text is kept and reads back as
    // "".
    if (value.isNull())
        runOverrides().remove(overrideKey(s));
    else
        runOverrides().insert(overrideKey(s), value);
}

QString readText(const Setting &s)
{
    const auto it = runOverrides().constFind(overrideKey(s));
    if (it != runOverrides().cend())
        return it.value();
    return GetSetting(s.app, s.section, s.key, s.defaultValue);
}

int readInt(const Setting &s)
{
    const QString text = readText(s);
    switch (s.conversion) {
    // A text that is not a whole number falls back to the default's number, and then to 0. For
    // example, a stored "abc" under UpdateLowSpeedLimit reads 1024.
    case Conversion::Integer: return toIntOr(text, toIntOr(s.defaultValue, 0));
    case Conversion::Numeric:
    // Both take the leading number, so "1abc" gives 1 and "abc" gives 0.
    case Conversion::Text: return ValInt(text);
    }
    // Reached only for a value outside the three enumerators.
    return 0;
}

void write(const Setting &s, const QString &value)
{
    // The override is dropped first so that what this run reads afterwards is the saved value.
    runOverrides().remove(overrideKey(s));
    SaveSetting(s.app, s.section, s.key, value);
}

void writeFlag(const Setting &s, bool checked)
{
    write(s, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

// These readers go through readText, so a run override shows here too.
int autoUpdate() { return readInt(AutoUpdate); }
int adminPC() { return readInt(AdminPC); }
int updatePatientsBill() { return readInt(UpdatePatientsBill); }
int roomAccommodation() { return readInt(RoomAccommodation); }
QString updateServer() { return readText(UpdateServer); }
int launcherAutoCheck() { return readInt(LauncherAutoCheck); }
QString payrollTable() { return readText(PayrollTable); }

} // namespace settings
