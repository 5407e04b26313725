#include "dbupdate/DbUpdateCommands.h"

#include "app/CommandLine.h"
#include "config/SettingsTable.h"
#include "config/SharedConnection.h"
#include "dbupdate/FixRefNumsCommand.h"
#include "dbupdate/UpdateDB.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDateTime>

namespace {
const QString Usage = QStringLiteral("db-update [--update-server HOST]   run one automatic database update cycle");
}

int runDbUpdateCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString host;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--update-server" && i + 1 < args.size()) {
            host = args.at(++i);
        } else if (a.startsWith(QLatin1String("--update-server="))) {
            host = a.mid(16);
        } else {
            err << "usage: norvix-studio [--app-dir DIR] " << Usage << "\n";
            return 2;
        }
    }
    if (host.isEmpty())
        host = settings::updateServer();

    // Nobody is there to answer: boxes are printed and answered the safe way.
    platform::ConsoleDialogs console;
    DbUpdateEnv env = DbUpdateEnv::standard();
    env.dialogs = &console;
    env.log = [&out](const QString &text) {
        out << text << "\n";
        out.flush();
    };

    OpenDB();
    if (!shared::isConnected()) {
        err << "db-update: cannot open the local database\n";
        return 3;
    }
    env.write(QStringLiteral("Done connect local db."));

    UpdateDB job(env);
    job.updateServer = host;
    job.filters.startDate = platform::clock().now().date().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"));
    job.AutoUpdateCycle();

    if (job.serverConnectFailed()) {
        err << "db-update: cannot connect to update server " << host << "\n";
        return 3;
    }
    if (job.scriptsFailed() > 0) {
        err << "db-update: " << job.scriptsFailed() << " script(s) failed\n";
        return 1;
    }
    if (job.workIncomplete()) {
        err << "db-update: the update did not finish, see the log above\n";
        return 1;
    }
    return 0;
}

void registerDbUpdateCommands()
{
    commands::add(QStringLiteral("db-update"), Usage, &runDbUpdateCommand);
    commands::add(QStringLiteral("fix-refnums"), QString::fromLatin1(FixRefNumsUsage), &runFixRefNumsCommand);
}
