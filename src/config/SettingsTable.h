#pragma once

#include <QList>
#include <QString>

// Every setting the program reads or writes, with its default, so that all windows agree on
// names and values. Check boxes store "0" or "1".
namespace settings {

enum class Conversion {
    Integer,   // a whole number; anything else reads as the default
    Numeric,   // the numeric-prefix rule (Val): "1abc" reads 1
    Text,
};

struct Setting {
    QString app;           // AppTitle, "NORVIX" or "DEZI"
    QString section;       // for window placement: the window's caption, given by the caller
    QString key;
    QString defaultValue;  // what a reader passes when the setting does not exist
    Conversion conversion;
};

// The fixed part of the table; the "chkOkeyRev<n>" keys and the per-caption "DEZI" sections
// are families, reached through okeyRev() and the placement keys below.
const QList<Setting> &allSettings();

extern const Setting AutoUpdate;           // Title/settings/autoupdate, 0
extern const Setting AdminPC;              // Title/settings/chkAdminPC, 0
extern const Setting UpdatePatientsBill;   // Title/settings/chkUpdatePatientsBill, 0
extern const Setting RoomAccommodation;    // Title/settings/chkRA, 0
extern const Setting UpdateServer;         // Title/Connection/UpdateServer, default host
extern const Setting LastIDNum;            // Title/last/txtIDNum, ""
extern const Setting LauncherAutoCheck;    // NORVIX/Launcher/chkAutoCheck, numeric
extern const Setting LauncherAutoUpdate;   // NORVIX/Launcher/chkAutoUpdate, numeric
extern const Setting AutoLoginUser;        // NORVIX/settings/A
extern const Setting AutoLoginPassword;    // NORVIX/settings/B (plain text, as stored)
extern const Setting PayrollTable;         // NORVIX/GeneralSettings/PayrollTable, "tbPMaster"
// What an update server may make a workstation do (Title/UpdateLimits/...): the speed floor in
// bytes a second and its window in seconds, the largest update list and the free space a
// download must leave, both in bytes.
extern const Setting UpdateLowSpeedLimit;  // LowSpeedLimit, 1024
extern const Setting UpdateLowSpeedTime;   // LowSpeedTime, 60
extern const Setting UpdateListLimit;      // UpdateListLimit, 16 MB
extern const Setting UpdateDiskReserve;    // DiskReserve, 256 MB

// The update server's host when "UpdateServer" was never set.
inline const QString DefaultUpdateServer = QStringLiteral("localhost");

// Check box `index` of the bill-totals updater's chkOkeyRev array ("chkOkeyRev0", ...).
Setting okeyRev(int index);

// Window placement under "DEZI", section = the window's caption.
Setting placement(const QString &caption, const QString &key);  // key: Width, Height, Left, Top, WinState

// For this run of the program only: reads of `s` give `value`, and nothing is stored, so other
// runs of the same user keep their own. A write of `s` ends it; a null `value` too.
void overrideForThisRun(const Setting &s, const QString &value);

// Raw text (the default when absent) and the value after the setting's conversion.
QString readText(const Setting &s);
int readInt(const Setting &s);
void write(const Setting &s, const QString &value);
void writeFlag(const Setting &s, bool checked);   // "1" / "0"

// Typed readers for the settings other parts consult most.
int autoUpdate();
int adminPC();
int updatePatientsBill();
int roomAccommodation();
QString updateServer();
int launcherAutoCheck();
QString payrollTable();

} // namespace settings
