/*
 * Checks the platform layer. ScriptedDialogs and the default dialogs give the safe answer when
 * nothing is queued, and queued answers go only to questions. The program folder can be overridden
 * and reset. RecordingLauncher and the system launcher report failed starts, and the file opener
 * starts the desktop opener through whichever process launcher is installed. setDialogs,
 * setProgramFolder and setProcessLauncher replace process-wide state, and each test that sets one
 * restores the default afterwards with nullptr or an empty string.
 */
#include "platform/Dialogs.h"
#include "platform/FileOpener.h"
#include "platform/ProcessLauncher.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::Answer;
using platform::Buttons;

// The layer standing in for the platform: message boxes, starting programs, opening
// files, the program folder.
class tst_platform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The safe answer is the least committal one. OK alone gives Ok. Any set containing No gives
    // No, including Yes/No/Cancel, which does not give Cancel. OK/Cancel gives Cancel.
    void safeAnswers_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("OK") << Buttons::Ok << Answer::Ok;
        QTest::newRow("Yes/No") << Buttons::YesNo << Answer::No;
        QTest::newRow("Yes/No/Cancel") << Buttons::YesNoCancel << Answer::No;
        QTest::newRow("OK/Cancel") << Buttons::OkCancel << Answer::Cancel;
    }

    // Nothing scripted: the scripted dialogs and the console default both take the safe way.
    void safeAnswers()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Answer, answer);
        // An empty ScriptedDialogs must answer like the default installed by setDialogs(nullptr)
        // when both get the same buttons.
        platform::ScriptedDialogs scripted;
        QCOMPARE(scripted.ask(QStringLiteral("Proceed?"), QString(), buttons), answer);
        platform::setDialogs(nullptr);
        QCOMPARE(platform::dialogs().ask(QStringLiteral("Proceed?"), QStringLiteral("Test"), buttons), answer);
    }

    void scriptedAnswersGoToQuestionsOnly()
    {
        platform::ScriptedDialogs d;
        platform::setDialogs(&d);
        // Two answers are queued. message() must not consume one, yesNo() takes Yes and returns
        // true, and ask() takes Cancel, leaving none.
        d.queue(Answer::Yes);
        d.queue(Answer::Cancel);
        platform::dialogs().message(QStringLiteral("Saved."));
        QVERIFY(platform::dialogs().yesNo(QStringLiteral("Run the scripts?"), QStringLiteral("Update")));
        QCOMPARE(platform::dialogs().ask(QStringLiteral("Keep?"), QString(), Buttons::YesNoCancel), Answer::Cancel);
        QCOMPARE(d.answersLeft(), 0);
        platform::setDialogs(nullptr);

        // Every dialog is recorded in order, the plain message too. The message is recorded with
        // Ok buttons, and yesNo with YesNo and its title.
        QCOMPARE(d.texts(), (QStringList{QStringLiteral("Saved."), QStringLiteral("Run the scripts?"), QStringLiteral("Keep?")}));
        QCOMPARE(d.shown.at(0).buttons, Buttons::Ok);
        QCOMPARE(d.shown.at(1).title, QStringLiteral("Update"));
        QCOMPARE(d.shown.at(1).buttons, Buttons::YesNo);
        // After setDialogs(nullptr) the global no longer refers to d, while d keeps its record.
        QVERIFY(&platform::dialogs() != &d);
    }

    void programFolder()
    {
        // With no override, the program folder is the executable's folder.
        QCOMPARE(platform::programFolder(), QCoreApplication::applicationDirPath());
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        // A relative override is resolved against the current folder and cleaned: "site/../site2/"
        // becomes <current>/site2 with no trailing separator. An empty string restores the
        // default.
        platform::setProgramFolder(QStringLiteral("site/../site2/"));
        QCOMPARE(platform::programFolder(), QDir(dir.path()).filePath(QStringLiteral("site2")));
        platform::setProgramFolder(QString());
        QCOMPARE(platform::programFolder(), QCoreApplication::applicationDirPath());
    }

    void recordingLauncher()
    {
        platform::RecordingLauncher launcher;
        // Programs listed in failing are refused with "File not found", yet both starts are
        // recorded, the failed one as the second entry.
        launcher.failing = QStringList{QStringLiteral("/opt/missing.exe")};
        QString error;
        QVERIFY(launcher.startDetached(QStringLiteral("/opt/module.exe"), {QStringLiteral("-a")},
                                       platform::WindowStyle::Minimised, QStringLiteral("/opt"), &error));
        QVERIFY(!launcher.startDetached(QStringLiteral("/opt/missing.exe"), {}, platform::WindowStyle::Normal, QString(), &error));
        QCOMPARE(error, QStringLiteral("File not found"));
        QCOMPARE(launcher.starts.size(), 2);
        QCOMPARE(launcher.starts.at(0).arguments, QStringList{QStringLiteral("-a")});
        QCOMPARE(launcher.starts.at(0).style, platform::WindowStyle::Minimised);
        QCOMPARE(launcher.starts.at(0).workingDirectory, QStringLiteral("/opt"));
    }

    void systemLauncherReportsAProgramThatIsNotThere()
    {
        QTemporaryDir dir;
        QString error;
        // A real start of a program missing from an empty temporary folder must fail with some
        // error text. The wording comes from the system, so it is left unchecked.
        QVERIFY(!platform::SystemLauncher().startDetached(dir.filePath(QStringLiteral("no-such-program")), {},
                                                          platform::WindowStyle::Hidden, QString(), &error));
        QVERIFY(!error.isEmpty());
    }

    // Opening a file is a start of the desktop's opener, which tests intercept.
    void fileOpenerGoesThroughTheLauncher()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ALLScripts.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        platform::RecordingLauncher launcher;
        // The recording launcher is installed for the opener to use, then removed.
        platform::setProcessLauncher(&launcher);
        QString error;
        QVERIFY(platform::fileOpener().open(file, &error));
        // A missing file is refused with "File not found" before any start. Only the existing file
        // is recorded, with its native path as the last argument.
        QVERIFY(!platform::fileOpener().open(dir.filePath(QStringLiteral("absent.txt")), &error));
        platform::setProcessLauncher(nullptr);

        QCOMPARE(error, QStringLiteral("File not found"));
        QCOMPARE(launcher.starts.size(), 1);
        QCOMPARE(launcher.starts.at(0).arguments.last(), QDir::toNativeSeparators(file));
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
        // On systems other than Windows and macOS, the opener runs xdg-open.
        QCOMPARE(launcher.starts.at(0).program, QStringLiteral("xdg-open"));
#endif
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_platform)
#include "tst_platform.moc"
