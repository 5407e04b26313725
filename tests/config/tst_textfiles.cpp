/*
 * Tests the single-byte text readers and writers: textfile::forEachLine, clsINI's ReadINI,
 * WriteINI, CheckINI and ResetINI, GetKeyValue, and dbserverfile::firstField. Every test function
 * works on its own file in one temporary folder; the file is named after the function and removed
 * in init. writeFile and fileBytes put raw bytes in and read them back, so line ends and 8-bit
 * characters are checked byte for byte. Failed file access is expected to raise ConfigError with a
 * description text.
 */
#include "config/ConfigError.h"
#include "config/DBServerFile.h"
#include "config/GetKeyValue.h"
#include "config/TextFile.h"
#include "config/clsINI.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The single-byte "name = value" files: clsINI, GetKeyValue, and the first field of DBServer.txt;
// and the lines of a text file as they are read one at a time.
class tst_textfiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the current test function's file, set in init.
    QString m_path;

    // Truncates, so each call replaces the whole file. A failing QVERIFY returns from this helper
    // only; the calling test carries on and fails at its own checks.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray fileBytes() const
    {
        QFile f(m_path);
        // A missing file reads as "<missing>", which no expected content equals. An absent file
        // therefore fails a comparison with empty bytes instead of matching it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init()
    {
        // Data rows of one function share a file name, so the remove gives every row an empty
        // start.
        m_path = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_path);
    }

    void linesAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // With 64 KiB − 1 bytes before it, the CR of the line end is the last byte of the buffer
        // and the LF arrives in the next read. The pair must still count as one line end.
        const QByteArray atBuffer(64 * 1024 - 1, 'b');   // fills the reading buffer with no line end
        const QByteArray longer(200 * 1024, 'c');
        QTest::newRow("CR LF and LF") << QByteArray("a\r\nb\nc") << QStringList{"a", "b", "c"};
        // A final line end does not start an extra empty line, and a lone CR at the end of the
        // file still ends a line.
        QTest::newRow("blank lines kept, no line after the last end") << QByteArray("\r\n\r\nx\r\n")
                                                                   << QStringList{"", "", "x"};
        QTest::newRow("CR at the very end") << QByteArray("a\r") << QStringList{"a"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("line that fills the buffer") << atBuffer + "\r\nnext" << QStringList{QString::fromLatin1(atBuffer), "next"};
        QTest::newRow("line longer than the buffer") << "x\n" + longer + "\r\ny\n"
                                                     << QStringList{"x", QString::fromLatin1(longer), "y"};
        QTest::newRow("long unended last line") << longer << QStringList{QString::fromLatin1(longer)};
        // Each byte maps to the character with the same code, so 0xE9 becomes U+00E9.
        QTest::newRow("8-bit text") << QByteArray("caf\xE9\n") << QStringList{QStringLiteral("caf\u00E9")};
    }
    void linesAsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        writeFile(bytes);
        QStringList read;
        textfile::forEachLine(m_path, [&read](const QString &line) { read.append(line); });
        QCOMPARE(read, lines);
    }

    void readINI_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");

        // Names match without regard to case, blanks around name and value are dropped, and only
        // the first = splits a line. Headings are ordinary lines, and the first matching line
        // wins.
        QTest::newRow("no blanks") << QByteArray("Key=Value\r\n") << "key" << QVariant(QStringLiteral("Value"));
        QTest::newRow("blanks both sides") << QByteArray("key = Value\r\n") << "KEY" << QVariant(QStringLiteral("Value"));
        QTest::newRow("blanks around") << QByteArray("  KEY =Value   \n") << "key" << QVariant(QStringLiteral("Value"));
        QTest::newRow("value keeps later equals") << QByteArray("a = b=c\r\n") << "a" << QVariant(QStringLiteral("b=c"));
        QTest::newRow("heading skipped, no sections")
            << QByteArray("[One]\r\nx = 1\r\n[Two]\r\nx = 2\r\n") << "x" << QVariant(QStringLiteral("1"));
        QTest::newRow("heading holding = is an entry") << QByteArray("[a=b]\r\n") << "[a" << QVariant(QStringLiteral("b]"));
        QTest::newRow("first occurrence wins") << QByteArray("n = first\r\nN = second\r\n") << "n" << QVariant(QStringLiteral("first"));
        // A missing name yields an int 0, while a present empty value yields an empty QString. The
        // test compares types as well as values.
        QTest::newRow("absent name gives integer 0") << QByteArray("a = 1\r\n") << "b" << QVariant(0);
        QTest::newRow("empty file gives integer 0") << QByteArray() << "b" << QVariant(0);
        QTest::newRow("empty value is text") << QByteArray("a =\r\n") << "a" << QVariant(QString());
        QTest::newRow("single-byte text") << QByteArray("caf\xe9 = na\xefve\r\n") << QStringLiteral("CAF\u00c9")
                                          << QVariant(QStringLiteral("na\u00efve"));
        QTest::newRow("last line without line end") << QByteArray("a = 1\r\nb = 2") << "b" << QVariant(QStringLiteral("2"));
    }

    void readINI()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        writeFile(content);
        clsINI ini;
        ini.setFileLoc(m_path);
        // The value starts with text that no row expects, so a ReadINI that left it untouched
        // fails.
        QVariant value(QStringLiteral("left over"));
        ini.ReadINI(name, value);
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    void writeINIAppendsAndReadKeepsTheFirst()
    {
        clsINI ini;
        ini.setFileLoc(m_path);
        QVERIFY(!ini.CheckINI());
        // WriteINI appends a "name = value" CRLF line even for a name already present, and writes
        // é as the single byte 0xE9. ReadINI still returns the first line.
        ini.WriteINI(QStringLiteral("Server"), QStringLiteral("one"));
        ini.WriteINI(QStringLiteral("Server"), QStringLiteral("caf\u00e9"));
        QCOMPARE(fileBytes(), QByteArray("Server = one\r\nServer = caf\xe9\r\n"));
        QVariant v;
        ini.ReadINI(QStringLiteral("server"), v);
        QCOMPARE(v, QVariant(QStringLiteral("one")));

        // Changing a value means rewriting the file.
        ini.ResetINI();
        // The read returns "two", so the earlier lines are gone after ResetINI.
        ini.WriteINI(QStringLiteral("Server"), QStringLiteral("two"));
        ini.ReadINI(QStringLiteral("Server"), v);
        QCOMPARE(v, QVariant(QStringLiteral("two")));
    }

    void checkINICreatesOnlyAMissingFile()
    {
        clsINI ini;
        ini.setFileLoc(m_path);
        // CheckINI returns false when it had to create the file, leaving it empty. It returns true
        // once the file exists and never changes existing content.
        QVERIFY(!ini.CheckINI());
        QVERIFY(QFile::exists(m_path));
        QCOMPARE(fileBytes(), QByteArray());
        QVERIFY(ini.CheckINI());

        writeFile("a = 1\r\n");
        QVERIFY(ini.CheckINI());
        QCOMPARE(fileBytes(), QByteArray("a = 1\r\n"));
    }

    void fileErrorsReachTheCaller_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("description");
        const QString missingFile = m_dir.filePath(QStringLiteral("absent.ini"));
        const QString missingFolder = m_dir.filePath(QStringLiteral("no/such/folder/x.ini"));
        // Reading and appending both need the file to exist. A missing folder gives a different
        // description from a missing file.
        QTest::newRow("read a missing file") << missingFile << "read" << "File not found";
        QTest::newRow("append to a missing file") << missingFile << "write" << "File not found";
        QTest::newRow("read in a missing folder") << missingFolder << "read" << "Path not found";
        QTest::newRow("create in a missing folder") << missingFolder << "check" << "Path not found";
    }

    void fileErrorsReachTheCaller()
    {
        QFETCH(QString, path);
        QFETCH(QString, call);
        QFETCH(QString, description);
        clsINI ini;
        ini.setFileLoc(path);
        QVariant v;
        try {
            if (call == u"read")
                ini.ReadINI(QStringLiteral("a"), v);
            else if (call == u"write")
                ini.WriteINI(QStringLiteral("a"), QStringLiteral("1"));
            else
                ini.CheckINI();
            // Reached only if the call returned without throwing.
            QFAIL("no error raised");
        } catch (const ConfigError &e) {
            QCOMPARE(e.description(), description);
        }
        // No failing call may leave a file behind.
        QVERIFY(!QFile::exists(path));
    }

    void getKeyValueStoresTheDefault()
    {
        // A missing key returns an empty string even when a default is given, and the default is
        // appended as Key=value. The next call, with a different case and default, finds the
        // stored 17 and adds nothing.
        writeFile("Version=1.0.3\r\n");
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("Build"), QStringLiteral("17")), QString());
        QCOMPARE(fileBytes(), QByteArray("Version=1.0.3\r\nBuild=17\r\n"));
        // Now present with its stored value; no further line.
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("build"), QStringLiteral("99")), QStringLiteral("17"));
        QCOMPARE(fileBytes(), QByteArray("Version=1.0.3\r\nBuild=17\r\n"));
    }

    void getKeyValueEmptyDefaultAddsOneLineOnly()
    {
        writeFile("a=1\r\n");
        // An empty default still adds the key with nothing after =, so the second call finds it
        // and appends no second line.
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("Key"), QString()), QString());
        QCOMPARE(fileBytes(), QByteArray("a=1\r\nKey=\r\n"));
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("Key"), QString()), QString());
        QCOMPARE(fileBytes(), QByteArray("a=1\r\nKey=\r\n"));
    }

    void getKeyValueReadsTheFirstOfTwo()
    {
        // Headings are ignored, blanks around key and value are trimmed, and the first of two keys
        // differing only in case is read.
        writeFile("[x]\r\n k = one \r\nK=two\r\n");
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("one"));
    }

    void getKeyValueCreatesAMissingFile()
    {
        // A missing file is created holding only the new line, and the call still returns empty.
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("Version"), QStringLiteral("0")), QString());
        QCOMPARE(fileBytes(), QByteArray("Version=0\r\n"));
    }

    void getKeyValueNeverJoinsAnUnendedLastLine()
    {
        // The file has no final line end, so CRLF goes in before the appended line. This keeps a=1
        // from merging into b=2, and it still reads back as 1.
        writeFile("a=1");
        GetKeyValue(m_path, QStringLiteral("b"), QStringLiteral("2"));
        QCOMPARE(fileBytes(), QByteArray("a=1\r\nb=2\r\n"));
        QCOMPARE(GetKeyValue(m_path, QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("1"));
    }

    void dbServerFirstField_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");
        // Only the first line counts. Leading and trailing blanks are dropped, an unquoted field
        // ends at a comma, and a quoted field keeps commas and blanks inside but loses its quotes.
        QTest::newRow("line with line end") << QByteArray("NX1.abc\r\n") << "NX1.abc";
        QTest::newRow("leading blanks skipped") << QByteArray("   NX1.abc\r\n") << "NX1.abc";
        QTest::newRow("unquoted ends at a comma") << QByteArray("abc,def\r\n") << "abc";
        QTest::newRow("trailing blanks dropped") << QByteArray("abc   \r\n") << "abc";
        QTest::newRow("quoted, without its quotes") << QByteArray(" \"a,b c\"\r\n") << "a,b c";
        QTest::newRow("only the first line") << QByteArray("one\r\ntwo\r\n") << "one";
        QTest::newRow("no line end") << QByteArray("abc") << "abc";
        // An empty first line gives an empty field rather than an error, unlike the blanks-only
        // content in dbServerEmptyFileIsAnError.
        QTest::newRow("empty first line") << QByteArray("\r\nabc\r\n") << "";
    }

    void dbServerFirstField()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QCOMPARE(dbserverfile::firstField(content), field);
    }

    void dbServerEmptyFileIsAnError()
    {
        // Content made only of blanks, with no line end, throws ConfigError instead of returning
        // an empty field.
        QVERIFY_THROWS_EXCEPTION(ConfigError, dbserverfile::firstField(QByteArray("   ")));
    }
};

// Runs the slots with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_textfiles)
#include "tst_textfiles.moc"
