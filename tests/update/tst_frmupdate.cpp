/*
 * Tests the program-update window through its real widgets. Each test builds an update site with
 * UpdateFixture, publishes an update list on a local HTTP server and opens frmUpdate with its
 * timer stopped. It then clicks controls and checks the lists, labels, files written, dialogs and
 * server requests. initTestCase registers a recording process launcher, file opener and settable
 * clock before any test runs, and cleanupTestCase unregisters them. init clears what they recorded
 * and turns the automatic check off before every test. The clock is shared and only moves forward,
 * so its time carries over from test to test.
 */
#include "SigningKey.h"
#include "WholeCaptions.h"
#include "WindowKeysAndLayout.h"
#include "UpdateFixture.h"
#include "app/WindowRegistry.h"
#include "app/frmLog.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "platform/FileOpener.h"
#include "platform/ProcessLauncher.h"
#include "update/frmUpdate.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Records each path it is asked to open and either reports success or fails with an error text. A
// test can then see what the window opened and how it reacts when nothing handles the file type.
struct RecordingOpener : platform::FileOpener {
    QStringList opened;
    bool associated = true;   // false: no program handles the file type, as on a bare desktop
    bool open(const QString &path, QString *error) override
    {
        // The path is recorded even when opening fails, so a test can check that the window asked
        // for the right file in both cases.
        opened.append(path);
        // The error text is written only when the caller passed somewhere to put it; the return
        // value alone tells success.
        if (!associated && error)
            *error = QStringLiteral("execv: No such file or directory");
        return associated;
    }
};
} // namespace

// The program-update window on real widgets: its controls drive the update unit.
class tst_frmupdate : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // initTestCase points the settings root here, so the settings the tests save stay in this
    // temporary folder.
    QTemporaryDir m_settings;
    // Records the programs the window starts, so a launcher restart can be checked without running
    // anything.
    platform::RecordingLauncher m_launcher;
    RecordingOpener m_opener;
    // One clock serves all tests, and they only advance it with advanceSecs, so each test reads
    // times relative to the current clock rather than absolute values.
    platform::SettableClock m_clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0, 0))};
    // Counts calls of the end-program hook set in initTestCase; init resets it to zero.
    int m_ended = 0;

    // A missing name stops the whole run with qFatal instead of returning null, so a renamed
    // control fails loudly rather than crashing on a null pointer.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Collects the text of every row in list order, so a list widget can be compared to a
    // QStringList in one QCOMPARE.
    static QStringList items(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // With the timer stopped, ticks come only from explicit Timer1_Timer calls, and the countdown
    // depends only on the settable clock.
    std::unique_ptr<frmUpdate> window()
    {
        auto w = std::make_unique<frmUpdate>();
        w->timer1()->stop();   // the tests tick it themselves
        return w;
    }
    // The path is under apps/launcher, where the window reads its list under the default server
    // folder.
    void publish(const QByteArray &lines) { m_server.put(QStringLiteral("apps/launcher/updates.txt"), lines); }

private Q_SLOTS:
    // The server must be running before any test. The end-program hook only counts calls, so a
    // launcher update does not end the test process.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        settings::setSettingsRoot(m_settings.path());
        platform::setProcessLauncher(&m_launcher);
        platform::setFileOpener(&m_opener);
        platform::setClock(&m_clock);
        installLogWindow();
        // The lambda captures this; cleanupTestCase clears the hook before the test object goes
        // away.
        frmUpdate::setEndProgram([this] { ++m_ended; });
    }
    // Each service is unset, so nothing set by this object is left registered once it is
    // destroyed.
    void cleanupTestCase()
    {
        platform::setClock(nullptr);
        platform::setFileOpener(nullptr);
        platform::setProcessLauncher(nullptr);
        frmUpdate::setEndProgram(nullptr);
    }
    // Saving "0" for chkAutoCheck makes each window open with the automatic check off, unless a
    // test saves "1" before opening it.
    void init()
    {
        m_launcher.starts.clear();
        m_opener.opened.clear();
        m_ended = 0;
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("Launcher"), QStringLiteral("chkAutoCheck"), QStringLiteral("0"));
    }

    // Both ledger lines count as installed, including the one marked Disregard, which gives the
    // IDs |12|7| in file order.
    void opensWithItsCaptionAndWarnings()
    {
        UpdateFixture site(m_server);
        // The ledger is written before the window is created, because the window reads it on
        // opening.
        UpdateFixture::write(site.programFolder() + QStringLiteral("/InstalledUpdates.txt"),
                             "12|a|Lab|FILE|x.exe \r\n7|b|Lab|FILE|y.exe Disregard\r\n");
        auto w = window();
        // NORVIX_VERSION is a string macro joined to the literal at compile time.
        QCOMPARE(w->windowTitle(), QStringLiteral("NORVIX Update Ver. " NORVIX_VERSION));
        // The fixture has no DBServer.txt, so the window shows this warning.
        QCOMPARE(child<QLabel>(w.get(), "Label5")->text(),
                 QStringLiteral("DBServer.txt not found, database updates will not be available."));
        QCOMPARE(child<QLabel>(w.get(), "lblServer")->text(), QStringLiteral("DB-Server=localhost"));
        QCOMPARE(items(child<QListWidget>(w.get(), "List1")).size(), 2);
        QCOMPARE(child<QListWidget>(w.get(), "List1")->currentRow(), 0);
        QCOMPARE(child<QLineEdit>(w.get(), "txtInstalledIDs")->text(), QStringLiteral("|12|7|"));
        QCOMPARE(child<QLineEdit>(w.get(), "txtInstalledVer")->text(), QStringLiteral("12"));
        QVERIFY(child<QListWidget>(w.get(), "List2")->count() == 0);   // nothing fetched on opening
        // Opening the window is enough to open the update session.
        QVERIFY(update::sessionOpen());
        QCOMPARE(child<QPushButton>(w.get(), "cmdGetUpdates")->text(), QStringLiteral("&Check for Updates"));
        // Update All stays disabled until a check lists something.
        QVERIFY(!child<QPushButton>(w.get(), "cmdUpdateAll")->isEnabled());
    }

    // After a check the window says which key signed the list, why it refused it, or that the
    // list is not signed.
    void signatureIsShownOrWhyTheListWasRefused_data()
    {
        QTest::addColumn<QString>("signer");   // empty: no update-key.pub, an unsigned list
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("signature");
        // %1 is replaced by the keepers' fingerprint before comparing; the date in the text comes
        // from the settable clock.
        QTest::newRow("signed") << "keepers" << true << "" << "The update list is signed with key %1 (keepers) on 2026-12-12";
        // The list is signed by a key missing from update-key.pub, so nothing is listed, the
        // notice names the other key through %2, and no signature line is shown.
        QTest::newRow("another key") << "other" << false
                                     << "The update list was refused and nothing from it is installed: it is signed with key %2, "
                                        "which is not in this workstation's update-key.pub. If the keepers have a new key"
                                     << "";
        // With no public key on the workstation, the unsigned list is still listed and the label
        // says why it is unsigned.
        QTest::newRow("not signed") << "" << true << ""
                                    << "The update list is not signed: this workstation has no update-key.pub";
    }
    void signatureIsShownOrWhyTheListWasRefused()
    {
        QFETCH(QString, signer);
        QFETCH(bool, listed);
        QFETCH(QString, info);
        QFETCH(QString, signature);
        // Both keys are static, so they are made once and shared by all rows, and their
        // fingerprints stay the same from row to row.
        static const SigningKey keepers = SigningKey::make(QStringLiteral("keepers"));
        static const SigningKey other = SigningKey::make(QStringLiteral("other"));
        UpdateFixture site(m_server);
        // No file is put on the server for this entry; the last check confirms that checking alone
        // installs nothing.
        const QByteArray list = "1|x|Lab|FILE|lab\\a.exe|sha256=" + QByteArray(64, 'a') + "\r\n";
        publish(list);
        // With an empty signer, neither the key file nor the signature is published, which gives
        // the unsigned case.
        if (!signer.isEmpty()) {
            UpdateFixture::write(site.programFolder() + QStringLiteral("/update-key.pub"), keepers.publicLine());
            const SigningKey &key = signer == QLatin1String("keepers") ? keepers : other;
            // The signature is made with the clock's current time and a date three days later.
            m_server.put(QStringLiteral("apps/launcher/updates.txt.sig"),
                         key.signatureOf(list, m_clock.now(), m_clock.now().date().addDays(3)));
        }
        auto w = window();
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        // Only the refused list leaves List2 empty.
        QCOMPARE(child<QListWidget>(w.get(), "List2")->count(), listed ? 1 : 0);
        auto *lblInfo = child<QLabel>(w.get(), "lblINFO");
        // %1 stands for the keepers' fingerprint, %2 for the other key's.
        auto filled = [&](QString text) {
            return text.replace(QStringLiteral("%1"), keepers.publicKey.fingerprint())
                .replace(QStringLiteral("%2"), other.publicKey.fingerprint());
        };
        // isVisibleTo(w) is used because the window is never shown, so isVisible would be false
        // whatever the panel's state.
        QCOMPARE(child<QGroupBox>(w.get(), "fraInfo")->isVisibleTo(w.get()), !info.isEmpty());
        if (!info.isEmpty())
            QVERIFY2(lblInfo->text().startsWith(filled(info)), qPrintable(lblInfo->text()));
        const QString shown = child<QLabel>(w.get(), "lblSignature")->text();
        // An empty expected signature requires the label itself to be empty.
        QVERIFY2(signature.isEmpty() ? shown.isEmpty() : shown.startsWith(filled(signature)), qPrintable(shown));
        QVERIFY(!QFile::exists(site.local(QStringLiteral("lab/a.exe"))));
    }

    // A script entry's path s\2.sql is fetched as apps/s/2.sql, and only a SCRIPT entry shows View
    // Script. Viewing shows the script without applying it, and Disregard moves the entry into the
    // installed list.
    void checkListsNewUpdatesAndViewScriptFollowsTheSelection()
    {
        UpdateFixture site(m_server);
        publish("1|x|Lab|FILE|lab\\a.exe\r\n2|x|Lab|SCRIPT|s\\2.sql\r\n");
        m_server.put(QStringLiteral("apps/s/2.sql"), "select 2");
        auto w = window();
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        auto *list2 = child<QListWidget>(w.get(), "List2");
        QCOMPARE(items(list2), (QStringList{QStringLiteral("1|x|Lab|FILE|lab\\a.exe"), QStringLiteral("2|x|Lab|SCRIPT|s\\2.sql")}));
        QVERIFY(child<QLabel>(w.get(), "lblUpdatesAvail")->isVisibleTo(w.get()));
        QVERIFY(child<QPushButton>(w.get(), "cmdUpdateAll")->isEnabled());
        auto *view = child<QPushButton>(w.get(), "cmdViewScript");
        // Row 1 is the SCRIPT entry, and row 0 is the FILE entry.
        list2->setCurrentRow(1);
        QVERIFY(view->isVisibleTo(w.get()));
        list2->setCurrentRow(0);
        QVERIFY(!view->isVisibleTo(w.get()));

        list2->setCurrentRow(1);
        view->click();
        // The log window is looked up through the window registry by name, because View Script
        // opens it rather than handing it back.
        auto *log = qobject_cast<frmLog *>(windows::existing(QStringLiteral("frmLog")));
        QVERIFY(log);
        // Carriage returns are removed, so the comparison does not depend on the line endings the
        // log uses.
        QCOMPARE(log->logText().remove(u'\r'), QStringLiteral("select 2\n"));
        // The newest message comes first, so "Done getting script" sits above "Getting script".
        QVERIFY(child<QPlainTextEdit>(w.get(), "txtLog")->toPlainText().startsWith(QStringLiteral("Done getting script...\nGetting script...")));
        QCOMPARE(list2->count(), 2);   // shown, not applied

        // Disregard acts on the current row, which is still row 1, the script.
        child<QPushButton>(w.get(), "cmdDisregard")->click();
        QCOMPARE(items(list2), QStringList{QStringLiteral("1|x|Lab|FILE|lab\\a.exe")});
        // The entry moves into List1 with " Disregard" appended and leaves List2.
        QCOMPARE(items(child<QListWidget>(w.get(), "List1")), QStringList{QStringLiteral("2|x|Lab|SCRIPT|s\\2.sql Disregard")});
    }

    // A check that could not fetch the update list says so, with the server and the reason,
    // instead of "No new updates."
    void unreachableServerIsNamed_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        // Pointing at a closed port gets the connection refused; the reason is matched without
        // regard to case.
        QTest::newRow("nothing listening") << true << "could not be reached" << "refused";
        // A server folder that the server does not serve answers the request with 404.
        QTest::newRow("no update list") << false << "did not give the update list" << "404 Not Found";
    }
    void unreachableServerIsNamed()
    {
        QFETCH(bool, serverDown);
        QFETCH(QString, what);
        QFETCH(QString, reason);
        UpdateFixture site(m_server);
        if (serverDown)
            update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
        else
            update::updateServer().txtfldrname = QStringLiteral("nosuchfolder");
        auto w = window();
        // "Last check" is the time of the check just made, even one that failed.
        m_clock.advanceSecs(300);
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        // The expected text uses the current locale's short format, the same format the window
        // must use.
        QCOMPARE(child<QLineEdit>(w.get(), "txtLastCheck")->text(), QLocale().toString(m_clock.now(), QLocale::ShortFormat));
        // The log of the fixture's site must hold the entry that matches each failure.
        QVERIFY(site.log.content.contains(serverDown ? QStringLiteral("Http not open.") : QStringLiteral("Request Fail")));
        QVERIFY(child<QGroupBox>(w.get(), "fraInfo")->isVisibleTo(w.get()));
        const QString info = child<QLabel>(w.get(), "lblINFO")->text();
        QVERIFY2(info.contains(what), qPrintable(info));
        // ... and where to change it.
        QVERIFY2(info.endsWith(QStringLiteral(" The update server is set in Admin Tools, Settings, Update Server "
                                              "(double-click it for IP Server, then Connect).")),
                 qPrintable(info));
        // The notice names the address actually tried, including the closed port.
        QVERIFY2(info.contains(update::updateServer().txtip), qPrintable(info));
        QVERIFY2(info.contains(reason, Qt::CaseInsensitive), qPrintable(info));
        QVERIFY(!info.contains(QStringLiteral("No new updates.")));
        QVERIFY(!child<QLabel>(w.get(), "lblUpdatesAvail")->isVisibleTo(w.get()));
        // The check button is enabled again, so the user can retry.
        QVERIFY(child<QPushButton>(w.get(), "cmdGetUpdates")->isEnabled());
    }

    // The launcher's own executable is an update like any other. Applying it writes the new file,
    // starts the new launcher once, calls the end hook once and hides the please-wait panel.
    void updateButtonAppliesTheSelectionAndTheLauncherRestarts()
    {
        UpdateFixture site(m_server);
        publish("9|x|Launcher|FILE|launcher\\norvixlauncher.exe\r\n");
        m_server.put(QStringLiteral("apps/launcher/norvixlauncher.exe"), "launcher v2");
        auto w = window();
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        child<QListWidget>(w.get(), "List2")->setCurrentRow(0);
        child<QPushButton>(w.get(), "cmdUpdate")->click();
        // The entry path launcher\norvixlauncher.exe lands directly in the program folder.
        QCOMPARE(UpdateFixture::read(site.programFolder() + QStringLiteral("/norvixlauncher.exe")), QByteArray("launcher v2"));
        QCOMPARE(m_launcher.starts.size(), 1);
        QCOMPARE(m_launcher.starts.first().program, site.programFolder() + QStringLiteral("/norvixlauncher.exe"));
        QCOMPARE(m_ended, 1);
        QVERIFY(!child<QGroupBox>(w.get(), "fraPlsWait")->isVisibleTo(w.get()));
    }

    void automaticCheckEvery1200Seconds()
    {
        UpdateFixture site(m_server);
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("Launcher"), QStringLiteral("chkAutoCheck"), QStringLiteral("1"));
        publish("1|x|Lab|FILE|lab\\a.exe\r\n");
        m_server.put(QStringLiteral("apps/lab/a.exe"), "a");
        auto w = window();
        QVERIFY(child<QCheckBox>(w.get(), "chkAuto")->isChecked());
        // The timer ticks every 2000 ms, but the check falls due by the clock's seconds, not by
        // counting ticks.
        QCOMPARE(w->timer1()->interval(), 2000);
        // Only requests made from here on are counted.
        m_server.clearRequests();

        // After 1199 of the 1200 seconds, the countdown shows 1 and nothing is fetched.
        m_clock.advanceSecs(1199);
        w->Timer1_Timer();
        QCOMPARE(child<QLineEdit>(w.get(), "txtLastCheckSecs")->text(), QStringLiteral("1"));
        QVERIFY(m_server.requests().isEmpty());

        // At 1200 seconds the check runs and installs the new file at once: one request for the
        // list and one for the file.
        m_clock.advanceSecs(1);
        w->Timer1_Timer();
        QCOMPARE(m_server.requests().size(), 2);   // the list, then the one new file
        // Installed entries end with a space, and disregarded ones end with " Disregard".
        QCOMPARE(items(child<QListWidget>(w.get(), "List1")), QStringList{QStringLiteral("1|x|Lab|FILE|lab\\a.exe ")});

        publish("1|x|Lab|FILE|lab\\a.exe\r\n2|x|Lab|FILE|lab\\a.exe\r\n");
        // The count restarts at the previous check, so 1198 seconds later the check is not due
        // yet.
        m_clock.advanceSecs(1198);
        w->Timer1_Timer();
        QCOMPARE(m_server.requests().size(), 2);
        // 1198 + 2 = 1200 seconds, so the check is due: two more requests, one for the list and
        // one for entry 2.
        m_clock.advanceSecs(2);
        w->Timer1_Timer();
        QCOMPARE(m_server.requests().size(), 4);
        QCOMPARE(child<QLineEdit>(w.get(), "txtInstalledVer")->text(), QStringLiteral("2"));

        // Unchecked, the timer does nothing, and the choice is kept for the next session.
        child<QCheckBox>(w.get(), "chkAuto")->click();
        // Unchecking saves "0" at once.
        QCOMPARE(GetSetting(QStringLiteral("NORVIX"), QStringLiteral("Launcher"), QStringLiteral("chkAutoCheck")), QStringLiteral("0"));
        // 5000 seconds is far past due, yet the unchecked box keeps the tick from fetching
        // anything.
        m_clock.advanceSecs(5000);
        w->Timer1_Timer();
        QCOMPARE(m_server.requests().size(), 4);
    }

    void listActionsAndTheAutomaticCheckWaitForTheUpdateUnderWay_data()
    {
        QTest::addColumn<bool>("timer");
        QTest::newRow("disregard another entry") << false;
        QTest::newRow("automatic check falls due") << true;
    }
    void listActionsAndTheAutomaticCheckWaitForTheUpdateUnderWay()
    {
        // While an update downloads a slow file, a Disregard click or a due automatic check made
        // from the event loop must wait instead of acting on the lists.
        QFETCH(bool, timer);
        UpdateFixture site(m_server);
        SaveSetting(QStringLiteral("NORVIX"), QStringLiteral("Launcher"), QStringLiteral("chkAutoCheck"),
                    timer ? QStringLiteral("1") : QStringLiteral("0"));
        update::updateServer().txtfldrname = QStringLiteral("slow/apps");   // about a second for the big file
        publish("1|x|Lab|FILE|lab\\a.exe\r\n2|x|Lab|FILE|lab\\big.bin\r\n");
        m_server.put(QStringLiteral("apps/lab/a.exe"), "a");
        // The 1 MiB body is what makes this download slow.
        m_server.put(QStringLiteral("apps/lab/big.bin"), QByteArray(1024 * 1024, 'b'));
        auto w = window();
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        auto *list2 = child<QListWidget>(w.get(), "List2");
        QCOMPARE(list2->count(), 2);
        // Row 1 is the big file, so Update applies that entry.
        list2->setCurrentRow(1);
        m_server.clearRequests();

        bool acted = false;
        // The single shot fires 300 ms into the download, from the event loop that runs inside the
        // click. The acted flag proves the action happened while the update was under way.
        QTimer::singleShot(300, w.get(), [&] {
            acted = true;
            if (timer) {
                m_clock.advanceSecs(1200);
                w->Timer1_Timer();
            } else {
                list2->setCurrentRow(0);
                child<QPushButton>(w.get(), "cmdDisregard")->click();
            }
        });
        // The click returns only once the update has ended.
        child<QPushButton>(w.get(), "cmdUpdate")->click();
        QVERIFY(acted);
        // Only the update under way was fetched and recorded, under its own line.
        QStringList paths;
        // Query strings are dropped, so only the paths are compared.
        for (const QString &p : m_server.requestedPaths())
            paths << p.section(u'?', 0, 0);
        QCOMPARE(paths, QStringList{QStringLiteral("/slow/apps/lab/big.bin")});
        const QString ledger = site.programFolder() + QStringLiteral("/InstalledUpdates.txt");
        // The ledger holds only ID 2's line, with its trailing space, then CRLF and an empty line;
        // a.exe is not recorded.
        QCOMPARE(UpdateFixture::read(ledger), QByteArray("2|x|Lab|FILE|lab\\big.bin \r\n\r\n"));
        // In both rows a.exe stays listed, neither disregarded nor installed.
        QCOMPARE(items(list2), QStringList{QStringLiteral("1|x|Lab|FILE|lab\\a.exe")});

        if (timer) {
            // The check that fell due starts on the first tick after the update.
            w->Timer1_Timer();
            // The check that fell due installs a.exe, which empties List2.
            QVERIFY(list2->count() == 0);
            // a.exe's line now comes before ID 2's line in the ledger.
            QVERIFY(UpdateFixture::read(ledger).startsWith("1|x|Lab|FILE|lab\\a.exe \r\n2|"));
        }
    }

    void aFileErrorLeavesTheWindowUsable()
    {
        UpdateFixture site(m_server);
        publish("1|x|Lab|FILE|lab\\a.exe\r\n");
        // The update list cannot be written: a folder holds its name.
        QVERIFY(QDir().mkpath(site.programFolder() + QStringLiteral("/updates.txt")));
        auto w = window();
        // The count taken before the check includes the dialog about the missing database that
        // appears on opening.
        const qsizetype shownBefore = site.dialogs.shown.size();   // the missing database, on opening
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        // The write failure adds exactly one dialog.
        QCOMPARE(site.dialogs.shown.size(), shownBefore + 1);
        QVERIFY(child<QPushButton>(w.get(), "cmdGetUpdates")->isEnabled());
        QVERIFY(!child<QGroupBox>(w.get(), "fraPlsWait")->isVisibleTo(w.get()));
        // close() must return true, so the window does not refuse to close after the error.
        QVERIFY(w->close());
    }

    // The notice of a failed check, the list's signature, "Updates Available" and "View
    // Script" come and go without moving the buttons or anything else under the pointer.
    void panelsThatComeAndGoMoveNothing()
    {
        UpdateFixture site(m_server);
        publish("1|x|Lab|FILE|lab\\a.exe\r\n2|x|Lab|SCRIPT|s\\2.sql\r\n");
        // The real address is kept, so it can be restored after the failed check.
        const QString server = update::updateServer().txtip;
        update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
        auto w = window();
        // A fixed size means every placement is compared at the same geometry.
        w->resize(900, 600);
        // Every later state must match this placement, which is taken before any panel appears.
        const Placement before = placementOf(w.get());
        const auto expectUnmoved = [&](const char *when) {
            const QStringList moved = movedBetween(before, placementOf(w.get()));
            QVERIFY2(moved.isEmpty(), qPrintable(QString::fromLatin1(when) + QStringLiteral(": ") + moved.join(u'\n')));
        };

        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        QVERIFY(child<QGroupBox>(w.get(), "fraInfo")->isVisible());
        expectUnmoved("the check failed");
        // The notice is whole: what does not fit its four lines scrolls inside it.
        auto *info = child<QLabel>(w.get(), "lblINFO");
        // The label is at least as tall as its text needs at its width, so no line of the notice
        // is cut.
        QVERIFY(info->height() >= info->heightForWidth(info->width()));

        update::updateServer().txtip = server;
        OpenUpdateServer();   // as "Connect" in the admin window does
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        QVERIFY(!child<QGroupBox>(w.get(), "fraInfo")->isVisible());
        QVERIFY(child<QLabel>(w.get(), "lblUpdatesAvail")->isVisible());
        expectUnmoved("updates listed");
        auto *list2 = child<QListWidget>(w.get(), "List2");
        list2->setCurrentRow(1);
        QVERIFY(child<QPushButton>(w.get(), "cmdViewScript")->isVisible());
        expectUnmoved("a script selected");
        // Row 0 is a FILE entry, which hides View Script again.
        list2->setCurrentRow(0);
        expectUnmoved("a file selected");
    }

    // After a failed check, with the application font at 14 pt on a 1920x1080 screen and with
    // the normal font at a scale of 1.5 (the same screen seen as 1280x720), the window fits on
    // the screen and shows every caption and value whole: the notice, the times, the countdown.
    void wholeWithLargeFontsAndScales_data()
    {
        // The shared rows supply the points and screen columns fetched below.
        captions::largeFontAndScaleRows();
    }
    void wholeWithLargeFontsAndScales()
    {
        QFETCH(int, points);
        QFETCH(QSize, screen);
        const captions::LargeFont font(points);
        UpdateFixture site(m_server);
        update::updateServer().txtip = QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort());
        auto w = window();
        // Turning the automatic check on makes the countdown appear, so it is measured too.
        child<QCheckBox>(w.get(), "chkAuto")->setChecked(true);
        // One second forward gives the tick a countdown value to show.
        m_clock.advanceSecs(1);
        w->Timer1_Timer();   // the countdown and the time now
        child<QPushButton>(w.get(), "cmdGetUpdates")->click();
        QVERIFY(child<QGroupBox>(w.get(), "fraInfo")->isVisible());
        placeOnScreen(w.get(), screen);
        // WindowFrameAllowance adds the frame around the client area, which minimumSizeHint does
        // not include.
        const QSize needs = w->minimumSizeHint() + WindowFrameAllowance;
        QVERIFY2(needs.width() <= screen.width() && needs.height() <= screen.height(),
                 qPrintable(QStringLiteral("needs %1x%2").arg(needs.width()).arg(needs.height())));
        // Lists every caption or value shown narrower than its text.
        const QStringList cut = cutCaptions(w.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Escape is "Close"; each button and box has an Alt letter of its own, and the labels lead
    // to their boxes; Tab walks the window in reading order.
    void keyboard()
    {
        UpdateFixture site(m_server);
        publish("1|x|Lab|FILE|lab\\a.exe\r\n");
        // Ownership passes to the window itself: with WA_DeleteOnClose, Escape deletes it, and the
        // QPointer then turns null, which the last check waits for.
        QPointer<frmUpdate> w = window().release();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->activateWindow();
        // The window must be active for focus and Alt shortcuts to work.
        QVERIFY(QTest::qWaitForWindowActive(w));
        settleLayouts();
        const QStringList problems = mnemonicProblems(w) + tabOrderProblems(w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The tab chain must have at least ten stops.
        QVERIFY(tabChain(w).size() >= 10);
        for (const char *label : {"Label1", "Label2", "Label3", "Label4", "Label6", "Label7", "Label8"})
            QVERIFY2(child<QLabel>(w, label)->buddy(), label);
        // The keyboard starts on "Check for Updates"; Alt+C checks, and the keyboard stays on
        // the button (it is disabled while it works).
        auto *check = child<QPushButton>(w, "cmdGetUpdates");
        QCOMPARE(w->focusWidget(), check);
        QTest::keyClick(check, Qt::Key_C, Qt::AltModifier);
        // QTRY polls until the check has listed the one entry.
        QTRY_COMPARE(child<QListWidget>(w, "List2")->count(), 1);
        QCOMPARE(w->focusWidget(), check);
        auto *list = child<QListWidget>(w, "List2");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        // The close ends in deletion, so the test waits in the event loop until the pointer is
        // null.
        QTRY_VERIFY(w.isNull());
    }

    // With no program for the file type, the message says where the ledger is, instead of
    // the opener's "execv: No such file or directory".
    void editUpdatesFileAndManualUpdate_data()
    {
        QTest::addColumn<bool>("associated");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << QString();
        QTest::newRow("no program for the file type")
            << false
            << "No program is associated with this file type, so the file was not opened. "
               "It is InstalledUpdates.txt in the folder %1; open it from there.";
    }
    void editUpdatesFileAndManualUpdate()
    {
        QFETCH(bool, associated);
        QFETCH(QString, message);
        UpdateFixture site(m_server);
        auto w = window();
        const QStringList before = site.dialogs.texts();
        // The opener is made unassociated only around the click and reset at once, so later rows
        // and tests see a working opener.
        m_opener.associated = associated;
        child<QPushButton>(w.get(), "cmdEditUpdatesFile")->click();
        m_opener.associated = true;
        // Both rows ask the opener for the ledger in the program folder.
        QCOMPARE(m_opener.opened, QStringList{site.programFolder() + QStringLiteral("/InstalledUpdates.txt")});
        // Only the dialogs added by the click are compared; %1 becomes the program folder with
        // native separators.
        QCOMPARE(site.dialogs.texts().mid(before.size()),
                 message.isEmpty() ? QStringList() : QStringList{message.arg(QDir::toNativeSeparators(site.programFolder()))});
        auto *modules = child<QListWidget>(w.get(), "lstModules");
        // The module list stays hidden until Manual Update is checked.
        QVERIFY(!modules->isVisibleTo(w.get()));
        child<QCheckBox>(w.get(), "chkManualUpdate")->click();
        QVERIFY(modules->isVisibleTo(w.get()));
    }
};

// QTEST_MAIN supplies main and creates the QApplication that the widgets need.
QTEST_MAIN(tst_frmupdate)
#include "tst_frmupdate.moc"
