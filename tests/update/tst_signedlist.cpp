/*
 * Tests how the workstation's update check treats signed update lists served by a local HTTP
 * server, and tests the command that makes keys and signs lists. Each test builds a fresh
 * UpdateFixture site on the one server started in initTestCase. It publishes a list with or
 * without a .sig beside it and runs the command in-process through programUpdate or signUpdates,
 * which capture the exit code and both output streams. It then checks the installed file, the
 * InstalledUpdates.txt ledger and the accepted-list record. In the data-driven test each row
 * spoils one thing and expects exit code 1 with that row's reason.
 */
#include "SigningKey.h"
#include "UpdateFixture.h"
#include "update/SignUpdatesCommand.h"
#include "update/UpdateCommands.h"
#include "update/UpdateListTrust.h"

#include <QCryptographicHash>
#include <QTest>

// Signed update lists: a workstation with update-key.pub takes the server's list only with a
// good, current signature of one of its keys, and installs nothing of any other; without the
// file it works as before and says once that the list is not signed. The signing command.
class tst_signedlist : public QObject {
    Q_OBJECT

    LocalHttpServer m_server;
    // The keys are made once per test object. trustKeepers lists m_spare and m_keepers, so m_other
    // is a well-formed key this workstation does not hold.
    SigningKey m_keepers = SigningKey::make(QStringLiteral("keepers"));
    SigningKey m_other = SigningKey::make(QStringLiteral("other"));
    SigningKey m_spare = SigningKey::make(QStringLiteral("spare"));

    // These bytes are served as each program file, and programLine puts their sha256 into the list
    // line, so the downloaded file matches its listed hash.
    const QByteArray m_program = "lab program v2";

    // Builds one list line ending in sha256= plus the 64 hex digits of m_program's hash and CRLF,
    // e.g. "5|x|Lab|FILE|lab\\lab.exe|sha256=…\r\n".
    QByteArray programLine(const char *id, const char *path) const
    {
        return QByteArray(id) + "|x|Lab|FILE|" + path + "|sha256="
            + QCryptographicHash::hash(m_program, QCryptographicHash::Sha256).toHex() + "\r\n";
    }
    // An empty signature deletes any .sig left from an earlier publish on the shared server, so
    // the "no signature" case really serves none.
    void publish(const QByteArray &list, const QByteArray &signature)
    {
        m_server.put(QStringLiteral("apps/launcher/updates.txt"), list);
        if (!signature.isEmpty())
            m_server.put(QStringLiteral("apps/launcher/updates.txt.sig"), signature);
        else
            QFile::remove(m_server.root() + QStringLiteral("/apps/launcher/updates.txt.sig"));
    }
    // The workstation's keys: a comment, a spare key and the keepers' key.
    void trustKeepers(const UpdateFixture &site) const
    {
        // The key file starts with a comment line and lists the spare key before the keepers' key,
        // so accepting the list has to skip comments and look past the first key.
        UpdateFixture::write(site.programFolder() + QStringLiteral("/update-key.pub"),
                             "# the update server's keepers\n" + m_spare.publicLine() + "\n" + m_keepers.publicLine());
    }

    // The exit code and everything one command run wrote to its output and error streams.
    struct Run {
        int rc;
        QString out;
        QString err;
    };
    static Run programUpdate(const QStringList &args)
    {
        Run r;
        QTextStream out(&r.out), err(&r.err);
        r.rc = runProgramUpdate(args, out, err);
        return r;
    }
    static Run signUpdates(const QStringList &args)
    {
        Run r;
        QTextStream out(&r.out), err(&r.err);
        r.rc = runSignUpdates(args, out, err);
        return r;
    }

private Q_SLOTS:
    // Every test uses this one server; if it cannot start, all tests fail with its error text.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    // Each row names one fault applied before publishing and the text expected in the error
    // output.
    void signedListInstallsAndEveryOtherIsRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("why");   // empty: installed
        QTest::newRow("good signature") << "" << "";
        QTest::newRow("one changed byte") << "changed byte" << "the list was changed after it was signed";
        QTest::newRow("another key") << "other key" << "which is not in this workstation's update-key.pub";
        QTest::newRow("no signature") << "no signature" << "the update server gave no signature for it";
        QTest::newRow("expired") << "expired" << "its signature expired at the end of";
        QTest::newRow("older than the list taken before") << "older" << "an old list is being served again";
        QTest::newRow("signature file changed") << "signature edited" << "its signature file was changed after signing";
        QTest::newRow("signature of a newer format") << "format 2" << "it is of format 2";
        QTest::newRow("signed two days ahead of the clock") << "ahead" << "more than a day after this workstation's clock";
        QTest::newRow("signature past 64 KB") << "huge signature" << "the update server sent more than 64 KB for launcher\\updates.txt.sig";
        QTest::newRow("line without sha256") << "no sha256" << "a signed update list must give the file's sha256=";
    }
    void signedListInstallsAndEveryOtherIsRefused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, why);
        UpdateFixture site(m_server);
        trustKeepers(site);
        m_server.put(QStringLiteral("apps/lab/lab.exe"), m_program);
        m_server.put(QStringLiteral("apps/lab/four.exe"), m_program);
        // The time is taken once, so the signing time, the expiry date and the accepted-list
        // record compared below all come from the same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDate expires = now.date().addDays(30);
        QByteArray list = programLine("5", "lab\\lab.exe");
        QDateTime signedAt = now;

        // The check first takes a list signed now, which becomes the accepted one. The list served
        // next is signed an hour earlier, so its signing time comes before the one already taken.
        if (fault == QLatin1String("older")) {
            // A newer list was taken first; the one served now was signed an hour before it.
            const QByteArray newer = programLine("4", "lab\\four.exe");
            publish(newer, m_keepers.signatureOf(newer, now, expires));
            const Run first = programUpdate({});
            QVERIFY2(first.rc == 0, qPrintable(first.err));
            signedAt = now.addSecs(-3600);
        }
        // This line has no sha256 but is still properly signed, so the refusal comes from the line
        // itself, not from the signature.
        if (fault == QLatin1String("no sha256"))
            list = "5|x|Lab|FILE|lab\\lab.exe\r\n";
        if (fault == QLatin1String("ahead"))
            signedAt = now.addDays(2);
        // Signing with the other key gives a valid signature from a key missing from
        // update-key.pub.
        const SigningKey &signer = fault == QLatin1String("other key") ? m_other : m_keepers;
        // Only the expired case gets yesterday as its expiry; every other case expires 30 days
        // ahead.
        QByteArray signature = signer.signatureOf(list, signedAt, fault == QLatin1String("expired") ? now.date().addDays(-1) : expires);
        // Changes one byte after signing: the 'l' that starts "lab.exe" becomes 'L'.
        if (fault == QLatin1String("changed byte"))
            list[list.indexOf("lab.exe")] = 'L';
        if (fault == QLatin1String("no signature"))
            signature.clear();
        // One MiB is added after the signature, well past the 64 KB the check reads.
        if (fault == QLatin1String("huge signature"))   // stopped at the cap, not written out first
            signature += QByteArray(1024 * 1024, '#');
        // Rewrites the expiry date inside the signature text without signing again, so the text no
        // longer matches its signature.
        if (fault == QLatin1String("signature edited"))
            signature.replace("expires " + expires.toString(Qt::ISODate).toLatin1(), "expires 2099-12-31");
        // Raises the format number in the signature's first line, which the check refuses and
        // names.
        if (fault == QLatin1String("format 2"))
            signature.replace("norvix-update-list-signature 1", "norvix-update-list-signature 2");
        publish(list, signature);

        // --apply-all installs every listed update in this run.
        const Run run = programUpdate({QStringLiteral("--apply-all")});
        const QString ledger = QString::fromLatin1(UpdateFixture::read(site.programFolder() + QStringLiteral("/InstalledUpdates.txt")));
        if (why.isEmpty()) {
            QVERIFY2(run.rc == 0, qPrintable(run.err));
            QVERIFY2(run.out.contains(QStringLiteral("The update list is signed with key %1 (keepers)")
                                          .arg(m_keepers.publicKey.fingerprint())),
                     qPrintable(run.out));
            QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), m_program);
            // The ledger entry begins with the installed list line, trimmed, then a space and
            // CRLF.
            QVERIFY(ledger.startsWith(QString::fromLatin1(list.trimmed()) + QStringLiteral(" \r\n")));
            // The accepted-list file records the signing time in UTC to the second, as "signed "
            // plus yyyy-MM-ddTHH:mm:ss and "Z", which is the time later lists are compared with.
            QCOMPARE(UpdateFixture::read(update::acceptedListPath()),
                     "signed " + now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "Z\r\n");
            // The same list checked again is taken again: only an older one is a replay.
            const Run again = programUpdate({});
            QVERIFY2(again.rc == 0, qPrintable(again.err));
            // The ledger already holds id 5, so the repeat run installs nothing.
            QVERIFY(again.out.contains(QStringLiteral("No new updates.")));
            return;
        }
        // Every refusal ends the run with exit code 1.
        QCOMPARE(run.rc, 1);
        QVERIFY2(run.err.contains(why), qPrintable(run.err));
        QVERIFY(!QFile::exists(site.local(QStringLiteral("lab/lab.exe"))));
        QVERIFY2(!ledger.contains(QStringLiteral("lab\\lab.exe")), qPrintable(ledger));
        // In the no sha256 case the signature is good and only that line is refused, so its path
        // may appear in the output and these checks are skipped.
        if (fault != QLatin1String("no sha256")) {
            // The whole list is refused: not even listed, and the window would say why.
            QVERIFY2(!run.out.contains(QStringLiteral("lab\\lab.exe")), qPrintable(run.out));
            // The reason must come after the refusal sentence in the standard output, not only in
            // the error stream.
            const qsizetype said = run.out.indexOf(QStringLiteral("The update list was refused and nothing from it is installed: "));
            QVERIFY2(said >= 0 && run.out.indexOf(why, said) > said, qPrintable(run.out));
        }
    }

    // With no update-key.pub, an unsigned list installs as before and no .sig is fetched.
    void unsignedListWithoutKeysWorksAndSaysSoOnce()
    {
        UpdateFixture site(m_server);
        m_server.put(QStringLiteral("apps/lab/lab.exe"), m_program);
        publish("5|x|Lab|FILE|lab\\lab.exe\r\n", QByteArray());
        const Run run = programUpdate({QStringLiteral("--apply-all")});
        QVERIFY2(run.rc == 0, qPrintable(run.err));
        QCOMPARE(UpdateFixture::read(site.local(QStringLiteral("lab/lab.exe"))), m_program);
        QCOMPARE(run.out.count(QStringLiteral("The update list is not signed")), 1);
        // Nothing about signatures is asked of the server.
        QVERIFY(!m_server.requestedPaths().join(u' ').contains(QStringLiteral(".sig")));
        // No list was signed, so nothing is recorded as accepted.
        QVERIFY(!QFile::exists(update::acceptedListPath()));
    }

    // A key file that is there but unusable refuses every list rather than taking any.
    void unusableKeyFileRefusesTheList_data()
    {
        // Each row is the content of update-key.pub and the reason expected after "update-key.pub
        // cannot be used: ".
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QString>("why");
        QTest::newRow("empty") << QByteArray() << "it holds no public key";
        QTest::newRow("not a key") << QByteArray("# keys\nssh-rsa AAAA me\n") << "line 2 is not a public key";
        QTest::newRow("short key") << QByteArray("ed25519 AAAA\n") << "line 1 is not a public key (the key is not 32 bytes";
    }
    void unusableKeyFileRefusesTheList()
    {
        QFETCH(QByteArray, keys);
        QFETCH(QString, why);
        UpdateFixture site(m_server);
        UpdateFixture::write(site.programFolder() + QStringLiteral("/update-key.pub"), keys);
        const QByteArray list = programLine("5", "lab\\lab.exe");
        // The list carries a valid keepers' signature, so the refusal can only come from the key
        // file.
        publish(list, m_keepers.signatureOf(list, QDateTime::currentDateTimeUtc(), QDate::currentDate().addDays(3)));
        const Run run = programUpdate({QStringLiteral("--apply-all")});
        QCOMPARE(run.rc, 1);
        QVERIFY2(run.err.contains(QStringLiteral("update-key.pub cannot be used: ") + why), qPrintable(run.err));
        QVERIFY(!QFile::exists(site.local(QStringLiteral("lab/lab.exe"))));
    }

    // When the server cannot be reached, the copies kept from the last check are checked again.
    void keptListIsCheckedAgainWhenTheServerIsDown()
    {
        UpdateFixture site(m_server);
        trustKeepers(site);
        const QByteArray list = programLine("5", "lab\\lab.exe");
        publish(list, m_keepers.signatureOf(list, QDateTime::currentDateTimeUtc(), QDate::currentDate().addDays(3)));
        // A first check with the server up keeps the list and its signature in the program folder.
        QCOMPARE(programUpdate({}).rc, 0);
        // The kept updates.txt is then overwritten with another line while its kept signature
        // stays.
        UpdateFixture::write(site.programFolder() + QStringLiteral("/updates.txt"), "6|x|Lab|FILE|lab\\evil.exe\r\n");
        // A closed port makes the server unreachable, so only the kept copies can be checked.
        const Run run = programUpdate({QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(UpdateFixture::closedPort())});
        QCOMPARE(run.rc, 1);
        QVERIFY2(run.err.contains(QStringLiteral("the list was changed after it was signed")), qPrintable(run.err));
        // What the window shows says both: the server is down, and the kept list was refused.
        QVERIFY2(run.out.contains(QStringLiteral("could not be reached")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("the list was changed after it was signed")), qPrintable(run.out));
        // The refused list's content must not show up in the output.
        QVERIFY(!run.out.contains(QStringLiteral("evil")));
    }

    void signUpdatesCommand()
    {
        // Keys and lists are written into a temporary directory that is removed when the test
        // ends.
        QTemporaryDir dir;
        const QString key = dir.filePath(QStringLiteral("keepers-2026"));
        Run made = signUpdates({QStringLiteral("--new-key"), key});
        QVERIFY2(made.rc == 0, qPrintable(made.err));
        // The private key file must be readable and writable by its owner only.
        QCOMPARE(QFile::permissions(key), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser);
        const QByteArray pub = UpdateFixture::read(key + QStringLiteral(".pub"));
        // The .pub file holds exactly one newline-terminated line, in the same form as a line of
        // update-key.pub.
        QCOMPARE(pub.count('\n'), 1);
        update::signing::PublicKey publicKey;
        QString why;
        QVERIFY2(update::signing::PublicKey::fromLine(QString::fromLatin1(pub), &publicKey, &why), qPrintable(why));
        QCOMPARE(publicKey.name, QStringLiteral("keepers-2026"));
        QVERIFY(made.out.contains(publicKey.fingerprint()));
        // A key is never replaced.
        const QByteArray privateKey = UpdateFixture::read(key);
        // A second --new-key on the same path exits with 1 and leaves the private key's bytes
        // unchanged.
        QCOMPARE(signUpdates({QStringLiteral("--new-key"), key}).rc, 1);
        QCOMPARE(UpdateFixture::read(key), privateKey);

        const QString list = dir.filePath(QStringLiteral("updates.txt"));
        UpdateFixture::write(list, programLine("5", "lab\\lab.exe"));
        const Run signedRun = signUpdates({QStringLiteral("--key"), key, list});
        QVERIFY2(signedRun.rc == 0, qPrintable(signedRun.err));
        update::signing::SignatureFile sig;
        QVERIFY2(update::signing::SignatureFile::parse(UpdateFixture::read(list + QStringLiteral(".sig")), &sig, &why), qPrintable(why));
        // Without --expires, the expiry is 30 days after today's UTC date.
        QCOMPARE(sig.statement.expires, QDateTime::currentDateTimeUtc().date().addDays(30));
        QVERIFY(update::signing::verify(sig, publicKey));

        // What the command wrote is what a workstation holding KEYFILE.pub takes.
        platform::setProgramFolder(dir.path());
        // The program folder points at the temporary directory so that updateKeysPath and
        // checkSignedList use it. It is reset before the verify, so a failed check does not leave
        // it set.
        UpdateFixture::write(update::updateKeysPath(), pub);
        const update::ListTrust trust = update::checkSignedList(list, list + QStringLiteral(".sig"), QDateTime::currentDateTime());
        platform::setProgramFolder(QString());
        QVERIFY2(trust.state == update::ListTrust::State::Signed, qPrintable(trust.message));

        // A past expiry date still signs and exits with 0, but the output warns about it.
        const Run past = signUpdates({QStringLiteral("--key"), key, QStringLiteral("--expires"), QStringLiteral("2020-01-31"), list});
        QCOMPARE(past.rc, 0);
        QVERIFY(past.out.contains(QStringLiteral("that day has passed")));
        QVERIFY(UpdateFixture::read(list + QStringLiteral(".sig")).contains("expires 2020-01-31\n"));

        // Bad arguments, such as month 13 or no list given, exit with 2, while a missing list file
        // exits with 1.
        QCOMPARE(signUpdates({QStringLiteral("--key"), key, QStringLiteral("--expires"), QStringLiteral("2020-13-01"), list}).rc, 2);
        QCOMPARE(signUpdates({QStringLiteral("--key"), key}).rc, 2);
        QCOMPARE(signUpdates({QStringLiteral("--key"), key, dir.filePath(QStringLiteral("missing.txt"))}).rc, 1);
        // Passing the .pub file as --key is refused because it holds no private key.
        const Run notAKey = signUpdates({QStringLiteral("--key"), key + QStringLiteral(".pub"), list});
        QCOMPARE(notAKey.rc, 1);
        QVERIFY2(notAKey.err.contains(QStringLiteral("not a private key")), qPrintable(notAKey.err));
    }
};

QTEST_MAIN(tst_signedlist)
#include "tst_signedlist.moc"
