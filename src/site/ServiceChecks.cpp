/*
 * Checks the system services the package installs. It asks systemctl whether each unit is enabled
 * and, for the enabled ones, checks the connection of the folder they run on, read from
 * NORVIX_APP_DIR in the defaults file. When the state of any unit cannot be read, or no unit is
 * enabled, a single not-applicable services line is reported instead. The folder is checked once,
 * and the outcome is shared by every enabled unit's line. When that folder is the program folder,
 * the caller's result is reused.
 */
#include "site/ServiceChecks.h"

#include "site/ConnectionChecks.h"

#include "config/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace site {

namespace {

QString unquoted(QString value)
{
    value = value.trimmed();
    // One pair of matching quotes is stripped: "'/opt/x'" gives /opt/x, while "'/opt/x\"" is left
    // unchanged.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString canonical(const QString &folder)
{
    // canonicalFilePath is empty for a path that does not exist. The cleaned absolute path then
    // keeps the comparison possible.
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

CheckResult serviceLine(const QString &unit, const QString &folder, bool holds, const CheckResult &firstFailure)
{
    // A failure line carries the first failing check's title, detail and remedy.
    CheckResult r = holds ? passed(QStringLiteral("enabled, runs on %1, whose connection passes the checks").arg(folder))
                          : failed(QStringLiteral("enabled, runs on %1: %2: %3").arg(folder, firstFailure.title, firstFailure.detail),
                                   firstFailure.remedy);
    r.id = QStringLiteral("service:") + unit;
    r.title = QStringLiteral("service ") + unit;
    return r;
}

} // namespace

QStringList packageUnits()
{
    return {QStringLiteral("norvix-db-update.timer"), QStringLiteral("norvix-bill-pass.service"),
            QStringLiteral("norvix-room-charge.service")};
}

QString serviceAppDir(const QString &defaultsFile)
{
    QString dir;
    QStringList lines;
    try {
        // An unreadable defaults file means the package's default folder.
        lines = textfile::readLines(defaultsFile);
    } catch (const std::exception &) {
        return PackageAppDir;
    }
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Blank lines and lines starting with # or ; are comments.
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        QString name, value;
        // The last assignment wins, as when the file is read top to bottom.
        if (textfile::splitNameValue(line, &name, &value) && name == QLatin1String("NORVIX_APP_DIR"))
            dir = unquoted(value);
    }
    // No assignment, or an empty value after unquoting, falls back to the package's default
    // folder.
    return dir.isEmpty() ? PackageAppDir : dir;
}

UnitState unitState(const QString &systemctl, const QString &unit, QString *why)
{
    QProcess p;
    p.start(systemctl, {QStringLiteral("is-enabled"), unit});
    if (!p.waitForStarted(CheckTimeoutSeconds * 1000)) {
        *why = QStringLiteral("%1: %2").arg(systemctl, p.errorString());
        return UnitState::Unknown;
    }
    // On a timeout the process is killed and given one more second to finish.
    if (!p.waitForFinished(CheckTimeoutSeconds * 1000)) {
        p.kill();
        p.waitForFinished(1000);
        *why = QStringLiteral("%1 gave no answer within %2 s").arg(systemctl).arg(CheckTimeoutSeconds);
        return UnitState::Unknown;
    }
    // Only the first line of standard output is read as the state.
    const QString state = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
    static const QStringList enabled = {QStringLiteral("enabled"), QStringLiteral("enabled-runtime")};
    static const QStringList notEnabled = {QStringLiteral("disabled"), QStringLiteral("static"), QStringLiteral("masked"),
                                           QStringLiteral("masked-runtime"), QStringLiteral("indirect"), QStringLiteral("generated"),
                                           QStringLiteral("transient"), QStringLiteral("linked"), QStringLiteral("linked-runtime"),
                                           QStringLiteral("alias"), QStringLiteral("not-found"), QStringLiteral("bad")};
    if (enabled.contains(state))
        return UnitState::Enabled;
    // States such as static, indirect and masked count as not enabled: the unit will not start at
    // boot by itself.
    if (notEnabled.contains(state))
        return UnitState::NotEnabled;
    const QString error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().section(u'\n', 0, 0);
    // A unit that is not installed has no state to read: it is not enabled either.
    if (state.isEmpty() && error.contains(QLatin1String("No such file or directory")))
        return UnitState::NotEnabled;
    *why = QStringLiteral("%1 is-enabled %2: %3").arg(systemctl, unit, error.isEmpty() ? state : error);
    return UnitState::Unknown;
}

void runServiceChecks(const QString &programFolder, bool programFolderHolds, const QString &defaultsFile,
                      const QString &systemctl, const CheckSink &sink)
{
    using Check = NamedCheck<>;
    // run is null: this check is used only through named(), never called.
    const Check services{"services", "services", nullptr};
    const QString folder = serviceAppDir(defaultsFile);
    QStringList enabledUnits;
    for (const QString &unit : packageUnits()) {
        QString why;
        // The first unit whose state is Unknown ends everything with one line; units already found
        // enabled get no line.
        switch (unitState(systemctl, unit, &why)) {
        case UnitState::Enabled:
            enabledUnits << unit;
            break;
        case UnitState::NotEnabled:
            break;
        case UnitState::Unknown:
            // Without systemd (a container, another init) nobody runs the services: nothing to hold.
            sink(services.named(notApplicable(QStringLiteral("cannot tell which services are enabled (%1)").arg(why))));
            return;
        }
    }
    if (enabledUnits.isEmpty()) {
        sink(services.named(notApplicable(QStringLiteral("none of %1 is enabled").arg(packageUnits().join(QStringLiteral(", "))))));
        return;
    }
    // They all read the same folder from the same file: check it once.
    bool holds = programFolderHolds;
    // This default failure is reported when the folder is the program folder and
    // programFolderHolds is false.
    CheckResult firstFailure = failed(QStringLiteral("the checks above fail for this folder"), QStringLiteral("put right the lines above"));
    // Canonical paths make two spellings of the same folder compare equal.
    if (canonical(folder) != canonical(programFolder)) {
        bool found = false;
        holds = runConnectionChecks(folder, [&](const CheckResult &r) {
            // Only the first failing result is kept. The overall outcome is runConnectionChecks'
            // return value.
            if (!r.holds() && !found) {
                firstFailure = r;
                found = true;
            }
        });
    }
    // Each enabled unit gets its own line with the same shared outcome.
    for (const QString &unit : enabledUnits)
        sink(serviceLine(unit, folder, holds, firstFailure));
}

} // namespace site
