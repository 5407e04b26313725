/*
 * Implements the reporting component: printing a grid through the program's report output,
 * registering it with the object factory, and keeping one component for the run. Every
 * EnsureReportObject call makes a fresh current-user component on the shared connection. Only the
 * first reporting component made receives it, and later calls return that kept component.
 */
#include "admin/ReportComponent.h"

#include "admin/GridReport.h"
#include "admin/ReportOutput.h"
#include "config/CurrentUser.h"
#include "config/SharedConnection.h"
#include "db/DbError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

std::shared_ptr<clsnorvix> &reportObject()
{
    // The kept component stays until resetReportObjectForTests clears it.
    static std::shared_ptr<clsnorvix> object;
    return object;
}

} // namespace

bool clsnorvix::PrintGrid(const QAbstractItemModel &grid, const QString &title, const QString &subtitle, QString *error)
{
    const GridReportHeading heading{title, subtitle, platform::clock().now()};
    QString why;
    const bool printed = reportOutput().print(title, [&](QPagedPaintDevice &device, QString *err) {
        // A render of zero pages counts as not printed. renderGridReport's error reaches why
        // through err.
        return renderGridReport(device, grid, heading, err) > 0;
    }, &why);
    if (error)
        *error = why;
    return printed;
}

void registerReportComponent()
{
    // The identifier is compared in lower case, so an existing registration under any letter case
    // is kept.
    if (!registeredObjects().contains(clsnorvix::ProgId.toLower()))
        registerObject(clsnorvix::ProgId, [] { return std::make_shared<clsnorvix>(); });
}

std::shared_ptr<clsnorvix> EnsureReportObject()
{
    std::shared_ptr<clsCurrentUser> user;
    try {
        user = createObjectAs<clsCurrentUser>(clsCurrentUser::ProgId);
        user->setPasswordDeptCode(QString());
        user->setSQLConnection(&shared::connection());
    } catch (const std::exception &e) {
        platform::dialogs().message(QStringLiteral("Current user needed for DB connection.") + db::errorDescription(e));
        return nullptr;
    }
    // On later calls, the user component made above is not handed to the kept component.
    if (!reportObject()) {
        try {
            auto object = createObjectAs<clsnorvix>(clsnorvix::ProgId);
            object->SetNorvixUser(user);
            reportObject() = std::move(object);
        } catch (const std::exception &e) {
            platform::dialogs().message(QStringLiteral("Register NORVIXClasses.dll. ") + db::errorDescription(e));
            return nullptr;
        }
    }
    return reportObject();
}

void resetReportObjectForTests()
{
    reportObject().reset();
}
