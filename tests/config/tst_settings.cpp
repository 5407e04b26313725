/*
 * Tests the per-user settings store, with a fresh temporary root set in init and cleared in
 * cleanup so that each test starts with nothing stored. The data functions feed rows to their test
 * slots: Val's leading-number parse, the default read of every entry in settings::allSettings(),
 * the two ways typed getters convert stored text, and the update-server limits that
 * UpdateServerSettings::readLimits takes from the store. The remaining tests write through
 * SaveSetting, settings::write or writeFlag and read back through GetSetting or the typed getters.
 * They check that section names containing separators or non-ASCII text round-trip as one section,
 * that each application gets its own .ini file, and where files go when no root is set.
 */
#include "config/Settings.h"
#include "config/SettingsTable.h"
#include "config/Val.h"
#include "update/UpdateServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The per-user store: defaults of every setting, the numeric-prefix rule, and names that
// the store would otherwise take apart.
class tst_settings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

private Q_SLOTS:
    // A new QTemporaryDir is made for every test function and data row. Replacing the unique_ptr
    // removes the previous folder, so one run's writes never show up in the next.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        settings::setSettingsRoot(m_root->path());
    }

    // Passing an empty root returns the store to its default location.
    // defaultLocationIsTheUsersConfigurationFolder relies on the same call to find the user's
    // configuration folder.
    void cleanup() { settings::setSettingsRoot(QString()); }

    // Each row pairs some text with the number Val reads from its front. Blanks are skipped even
    // between digits ("1 2" gives 12), and an "e" with no digits after it ends the number without
    // spoiling it ("7e" gives 7). A second sign stops the scan ("5-3" gives 5), and text with no
    // leading number gives 0.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number then letters") << "1abc" << 1.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("leading blank") << " 12" << 12.0;
        QTest::newRow("negative then letter") << "-3x" << -3.0;
        QTest::newRow("letters only") << "abc" << 0.0;
        QTest::newRow("decimal") << "2.5kg" << 2.5;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("blanks inside digits") << "1 2" << 12.0;
        QTest::newRow("second sign stops") << "5-3" << 5.0;
        QTest::newRow("lone sign") << "-" << 0.0;
        QTest::newRow("placement value") << "1024" << 1024.0;
    }

    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE on doubles uses a fuzzy comparison, so computed values such as 2.5 and 1000.0
        // match the literals.
        QCOMPARE(Val(text), value);
    }

    // A store with nothing in it reads every setting as its default.
    void defaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        const QList<settings::Setting> &all = settings::allSettings();
        // Gives the expected text and integer for every key. UpdateServer's default comes from
        // settings::DefaultUpdateServer rather than a literal. Keys whose default is a null
        // QString must read as empty text and 0.
        const QHash<QString, QPair<QString, int>> expected{
            {QStringLiteral("autoupdate"), {QStringLiteral("0"), 0}},
            {QStringLiteral("chkAdminPC"), {QStringLiteral("0"), 0}},
            {QStringLiteral("chkUpdatePatientsBill"), {QStringLiteral("0"), 0}},
            {QStringLiteral("chkRA"), {QStringLiteral("0"), 0}},
            {QStringLiteral("UpdateServer"), {settings::DefaultUpdateServer, 0}},
            {QStringLiteral("txtIDNum"), {QString(), 0}},
            {QStringLiteral("chkAutoCheck"), {QString(), 0}},
            {QStringLiteral("chkAutoUpdate"), {QString(), 0}},
            {QStringLiteral("A"), {QString(), 0}},
            {QStringLiteral("B"), {QString(), 0}},
            {QStringLiteral("PayrollTable"), {QStringLiteral("tbPMaster"), 0}},
            {QStringLiteral("LowSpeedLimit"), {QStringLiteral("1024"), 1024}},
            {QStringLiteral("LowSpeedTime"), {QStringLiteral("60"), 60}},
            {QStringLiteral("UpdateListLimit"), {QStringLiteral("16777216"), 16777216}},
            {QStringLiteral("DiskReserve"), {QStringLiteral("268435456"), 268435456}},
        };
        QStringList keys;
        for (const settings::Setting &s : all)
            keys.append(s.key);
        // The check runs both ways: every expected key must be in the table, and the loop below
        // requires every table key to be expected. A setting added or dropped on either side
        // therefore fails here.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(keys.contains(it.key()), qPrintable(it.key() + QStringLiteral(" is missing from the table")));
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(expected.contains(all[i].key), qPrintable(all[i].key));
            const auto e = expected.value(all[i].key);
            // Each row is named app/section/key and carries only the table index, because the
            // Setting itself is not a column. defaults() fetches it again by that index.
            QTest::addRow("%s/%s/%s", qPrintable(all[i].app), qPrintable(all[i].section), qPrintable(all[i].key))
                << i << e.first << e.second;
        }
    }

    void defaults()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(int, number);
        const settings::Setting &s = settings::allSettings().at(index);
        // Both the text reader and the integer reader are checked against an empty store, so a
        // numeric default like 1024 must come back as "1024" and as 1024.
        QCOMPARE(settings::readText(s), text);
        QCOMPARE(settings::readInt(s), number);
    }

    void namesAndApplications()
    {
        // Settings can belong to different application names. okeyRev builds its key by appending
        // the number, so 12 gives chkOkeyRev12. Placement entries share one application whatever
        // section and key are given.
        QCOMPARE(settings::AutoUpdate.app, QStringLiteral("NORVIX Management Studio"));
        QCOMPARE(settings::LauncherAutoCheck.app, QStringLiteral("NORVIX"));
        QCOMPARE(settings::okeyRev(0).key, QStringLiteral("chkOkeyRev0"));
        QCOMPARE(settings::okeyRev(12).key, QStringLiteral("chkOkeyRev12"));
        QCOMPARE(settings::placement(QStringLiteral("View"), QStringLiteral("Width")).app, QStringLiteral("DEZI"));
    }

    // "numeric" settings take the number at the front; the check boxes read as whole numbers.
    void conversions_data()
    {
        // Each stored text is read two ways. launcherAutoCheck takes the leading number, so "1abc"
        // gives 1, while autoUpdate needs the whole text to be an integer, so "1abc" and "yes"
        // give 0. Both readers accept surrounding blanks and -1.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("numeric");
        QTest::addColumn<int>("integer");
        QTest::newRow("1") << "1" << 1 << 1;
        QTest::newRow("1 followed by letters") << "1abc" << 1 << 0;
        QTest::newRow("blanks around") << " 1 " << 1 << 1;
        QTest::newRow("empty") << "" << 0 << 0;
        QTest::newRow("letters") << "yes" << 0 << 0;
        QTest::newRow("True as a number") << "-1" << -1 << -1;
    }

    void conversions()
    {
        QFETCH(QString, stored);
        QFETCH(int, numeric);
        QFETCH(int, integer);
        // Both settings get the same text, so each row compares the two readings side by side.
        settings::write(settings::LauncherAutoCheck, stored);
        settings::write(settings::AutoUpdate, stored);
        QCOMPARE(settings::launcherAutoCheck(), numeric);
        QCOMPARE(settings::autoUpdate(), integer);
    }

    // The update server's limits come from the store; what would refuse everything keeps the
    // default, and a zero floor or reserve turns that check off.
    void updateLimits_data()
    {
        // The four strings follow the order of the keys list in updateLimits. A null QString means
        // nothing is written for that key.
        QTest::addColumn<QStringList>("stored");   // LowSpeedLimit, LowSpeedTime, UpdateListLimit, DiskReserve
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("nothing stored") << QStringList{QString(), QString(), QString(), QString()}
                                        << QList<qint64>{1024, 60, 16777216, 268435456};
        QTest::newRow("a site's own") << QStringList{"512", "120", "33554432", "1073741824"}
                                      << QList<qint64>{512, 120, 33554432, 1073741824};
        QTest::newRow("checks turned off") << QStringList{"0", "60", "16777216", "0"}
                                           << QList<qint64>{0, 60, 16777216, 0};
        // Values that would refuse everything fall back to their defaults: a negative floor, a
        // zero time window, a zero list limit, or a non-number reserve. This differs from the
        // previous row, where a zero floor and a zero reserve are kept.
        QTest::newRow("zero window and list, negatives, words") << QStringList{"-5", "0", "0", "lots"}
                                                                << QList<qint64>{1024, 60, 16777216, 268435456};
    }

    void updateLimits()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<qint64>, expected);
        const QList<settings::Setting> keys{settings::UpdateLowSpeedLimit, settings::UpdateLowSpeedTime,
                                            settings::UpdateListLimit, settings::UpdateDiskReserve};
        // The test uses isNull rather than isEmpty, so only the default-constructed strings of the
        // first row skip the write; an empty string would still be stored.
        for (int i = 0; i < keys.size(); ++i)
            if (!stored[i].isNull())
                settings::write(keys[i], stored[i]);
        // A fresh object is read for each row. UpdateListLimit lands in its manifestLimit field.
        update::UpdateServerSettings s;
        s.readLimits();
        QCOMPARE((QList<qint64>{s.lowSpeedLimit, s.lowSpeedTime, s.manifestLimit, s.diskReserve}), expected);
    }

    void flagsStoreZeroOrOne()
    {
        // writeFlag stores true as "1" under section "settings" of AppTitle and false as "0". The
        // raw GetSetting and the typed getter therefore agree.
        settings::writeFlag(settings::AdminPC, true);
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("chkAdminPC")), QStringLiteral("1"));
        QCOMPARE(settings::adminPC(), 1);
        settings::writeFlag(settings::AdminPC, false);
        QCOMPARE(settings::readText(settings::AdminPC), QStringLiteral("0"));
    }

    void roundTrip_data()
    {
        // Sections, keys and values carry characters that mean something in an INI file, such as
        // /, \, %, brackets, =, ;, commas and quotes. Each must come back unchanged, including
        // blanks at the ends, non-ASCII text and an empty value.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("caption with blanks and dots") << "NORVIX Update 1.0.0" << "Width" << "812";
        QTest::newRow("slash in caption") << "Jobs / Audit" << "Left" << "10";
        QTest::newRow("backslash in caption") << "C:\\Program Files\\NORVIX" << "Top" << "5";
        QTest::newRow("percent and brackets") << "100% [done]" << "WinState" << "2";
        QTest::newRow("equals and semicolon") << "a=b;c" << "k=1" << "v;w";
        QTest::newRow("non-ASCII") << "Caf\u00e9 \u6771\u4eac" << "Cl\u00e9" << "\u00e9t\u00e9";
        QTest::newRow("value with comma") << "settings" << "B" << "pass,word";
        QTest::newRow("value with blanks at the ends") << "settings" << "A" << "  user  ";
        QTest::newRow("value with quotes") << "last" << "txtIDNum" << "\"12\"";
        QTest::newRow("empty value") << "last" << "txtIDNum" << "";
    }

    void roundTrip()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        SaveSetting(QStringLiteral("DEZI"), section, key, value);
        // The "<absent>" default separates a missing entry from a stored empty value, and the last
        // data row depends on that.
        QCOMPARE(GetSetting(QStringLiteral("DEZI"), section, key, QStringLiteral("<absent>")), value);
        // The escaped name is one section: its neighbours stay absent.
        QCOMPARE(GetSetting(QStringLiteral("DEZI"), section + QStringLiteral("x"), key, QStringLiteral("<absent>")),
                 QStringLiteral("<absent>"));
    }

    void slashIsNotASubsection()
    {
        // A slash stays part of the section name. Neither section "a" with key "b/k" nor the
        // backslash spelling reaches the entry.
        SaveSetting(QStringLiteral("DEZI"), QStringLiteral("a/b"), QStringLiteral("k"), QStringLiteral("1"));
        QCOMPARE(GetSetting(QStringLiteral("DEZI"), QStringLiteral("a"), QStringLiteral("b/k")), QString());
        QCOMPARE(GetSetting(QStringLiteral("DEZI"), QStringLiteral("a\\b"), QStringLiteral("k")), QString());
    }

    void applicationsAreSeparateAndWritingReplaces()
    {
        // Writing twice to one key keeps only the second value. The same key under AppTitle stays
        // absent, and only the application that was written to gets an .ini file named after it in
        // the root.
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("settings"), QStringLiteral("A"), QStringLiteral("first"));
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("settings"), QStringLiteral("A"), QStringLiteral("second"));
        QCOMPARE(GetSetting(QStringLiteral("NORVIX"), QStringLiteral("settings"), QStringLiteral("A")), QStringLiteral("second"));
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("settings"), QStringLiteral("A"), QStringLiteral("none")), QStringLiteral("none"));
        QVERIFY(QFile::exists(QDir(m_root->path()).filePath(QStringLiteral("NORVIX.ini"))));
        QVERIFY(!QFile::exists(QDir(m_root->path()).filePath(QStringLiteral("NORVIX Management Studio.ini"))));
    }

#ifndef Q_OS_WIN
    void defaultLocationIsTheUsersConfigurationFolder()
    {
        QTemporaryDir home;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        // XDG_CONFIG_HOME is pointed at a temporary folder, so the file can only land there
        // because setSettingsRoot received an empty path.
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        settings::setSettingsRoot(QString());
        SaveSetting(QStringLiteral("DEZI"), QStringLiteral("View"), QStringLiteral("Width"), QStringLiteral("300"));
        // The variable is restored before QVERIFY, because a failing QVERIFY returns at once and
        // would leave it pointing at the temporary folder.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("VB and VBA Program Settings/DEZI.ini"))));
    }
#endif
};

// Runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_settings)
#include "tst_settings.moc"
