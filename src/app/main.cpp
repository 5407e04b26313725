/*
 * Registers every headless command, parses the command line, then takes one of three paths. The
 * demo command builds a demo site and may open the console. A named command runs without windows
 * and returns its own exit code. No command opens the console window. Help and parse errors print
 * the usage text and exit at once.
 */
#include "admin/AuditCommands.h"
#include "app/CommandLine.h"
#include "app/Console.h"
#include "app/DemoSite.h"
#include "billing/BillingCommands.h"
#include "db/SqlTool.h"
#include "dbupdate/DbUpdateCommands.h"
#include "site/SiteCommands.h"
#include "update/UpdateCommands.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

void registerHeadlessCommands()
{
    commands::add(QStringLiteral("sql"),
                  QStringLiteral("sql [--connect \"CONNECTION STRING\"] (\"T-SQL TEXT\" | --file F)   run T-SQL, print results"
                                 " (default: the program folder's DBServer.txt)"),
                  &db::runSqlTool);
    registerUpdateCommands();
    registerDbUpdateCommands();
    registerBillingCommands();
    registerAuditCommands();
    registerSiteCommands();
}

QStringList arguments(int argc, char **argv)
{
    QStringList list;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    registerHeadlessCommands();
    const CommandLine cl = CommandLine::parse(arguments(argc, argv));
    // Help goes to stdout with exit code 0; a parse error goes to stderr, followed by the usage
    // text, with exit code 2.
    if (!cl.error.isEmpty() || cl.command == QLatin1String("help")) {
        (cl.error.isEmpty() ? out : err) << cl.error << (cl.error.isEmpty() ? "" : "\n") << commands::usage();
        return cl.error.isEmpty() ? 0 : 2;
    }
    if (!cl.appDir.isEmpty())
        platform::setProgramFolder(QDir(cl.appDir).absolutePath());

    if (cl.command == QLatin1String("demo")) {
        const bool noGui = cl.arguments.contains(QStringLiteral("--no-gui"));
        QStringList rest = cl.arguments;
        // removeAll drops every --no-gui wherever it stands, so "demo DIR --no-gui" and "demo
        // --no-gui DIR" both leave the single DIR required here.
        rest.removeAll(QStringLiteral("--no-gui"));
        if (rest.size() != 1) {
            err << "usage: norvix-studio demo DIR [--no-gui]\n";
            return 2;
        }
        std::unique_ptr<QCoreApplication> app;
        if (noGui)
            app = std::make_unique<QCoreApplication>(argc, argv);
        else
            app = std::make_unique<QApplication>(argc, argv);
        QString error;
        if (!demo::ensureSite(rest.first(), &error)) {
            err << "demo site: " << error << "\n";
            return 1;
        }
        // The demo directory becomes the program folder, replacing any folder set from the command
        // line above.
        platform::setProgramFolder(QDir(rest.first()).absolutePath());
        out << "Demo site ready in " << QDir(rest.first()).absolutePath() << "\n";
        out.flush();
        return noGui ? 0 : runConsole(qEnvironmentVariableIsSet("NORVIX_EXIT_AFTER_PAINT"));
    }

    if (!cl.command.isEmpty()) {
        const HeadlessCommand *run = commands::find(cl.command);
        if (!run) {
            err << "unknown command: " << cl.command << "\n" << commands::usage();
            return 2;
        }
        std::unique_ptr<QCoreApplication> app;
        // Setting QT_QPA_PLATFORM must happen before the QGuiApplication is constructed, because
        // the platform plugin is chosen then; a platform the user already set is kept.
        if (commands::needsGuiApplication(cl.command)) {
            // No window is shown, and cron has no display.
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        demo::useOwnStoreWhenDemo(platform::programFolder());
        const int rc = (*run)(cl.arguments, out, err);
        out.flush();
        err.flush();
        return rc;
    }

    QApplication app(argc, argv);
    demo::useOwnStoreWhenDemo(platform::programFolder());
    return runConsole(qEnvironmentVariableIsSet("NORVIX_EXIT_AFTER_PAINT"));
}
