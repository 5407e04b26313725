/*
 * Runs argument lists through CommandLine::parse and compares the app folder, command, remaining
 * arguments and error flag that each row expects. The rows cover no arguments at all, --app-dir
 * placed before or after the command or joined with "=", --app-dir with no value, an unknown first
 * option, and a connection string with semicolons that stays one argument.
 */
#include "app/CommandLine.h"

#include <QTest>

class tst_commandline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<QString>("appDir");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("error");
        QTest::newRow("console") << QStringList{} << "" << "" << QStringList{} << false;
        QTest::newRow("app dir before") << QStringList{"--app-dir", "/x", "db-update"} << "/x" << "db-update" << QStringList{} << false;
        QTest::newRow("app dir after") << QStringList{"demo", "site", "--app-dir", "/y", "--no-gui"} << "/y" << "demo"
                                       << QStringList{"site", "--no-gui"} << false;
        QTest::newRow("app dir with equals") << QStringList{"--app-dir=/z"} << "/z" << "" << QStringList{} << false;
        QTest::newRow("app dir missing") << QStringList{"--app-dir"} << "" << "" << QStringList{} << true;
        QTest::newRow("unknown option first") << QStringList{"--bogus"} << "" << "" << QStringList{} << true;
        QTest::newRow("sql text kept whole") << QStringList{"sql", "--connect", "Server=a;uid=b", "select 1"} << ""
                                             << "sql" << QStringList{"--connect", "Server=a;uid=b", "select 1"} << false;
    }
    void parse()
    {
        QFETCH(QStringList, argv);
        const CommandLine cl = CommandLine::parse(argv);
        QTEST(cl.appDir, "appDir");
        QTEST(cl.command, "command");
        QTEST(cl.arguments, "arguments");
        // The error column is a bool, so only whether some message was set is compared, never its
        // wording.
        QTEST(!cl.error.isEmpty(), "error");
    }
};

QTEST_MAIN(tst_commandline)
#include "tst_commandline.moc"
