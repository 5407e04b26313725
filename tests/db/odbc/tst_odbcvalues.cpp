/*
 * Checks how values cross between Qt and ODBC. It turns exact numeric text into a QVariant and
 * picks the SQL type a text parameter is bound as for a code page. It also sends bound text
 * through a real driver and back. The first two call the helpers directly. The last opens an
 * in-memory SQLite database through the SQLite ODBC driver, binds one parameter with
 * ParameterBinding, runs SELECT ? and reads the value back with readColumn. It skips when that
 * driver is missing.
 */
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcValues.h"
#include "db/DbError.h"

#include <QtTest>

using namespace db::odbc;

// Lets SQLSMALLINT serve as a QTest data column type.
Q_DECLARE_METATYPE(SQLSMALLINT)

class TestOdbcValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An exact number keeps every digit of the scale its column reports: a rounded value
    // would show the wrong amount and no longer find its row when written back.
    void exactNumberKeepsTheColumnScale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("expected");
        // The trailing zeros only fill the scale, so the text still becomes the double 12.34.
        QTest::newRow("money, four places") << "12.3400" << 4 << QVariant(12.34);
        QTest::newRow("six places") << "1.234567" << 6 << QVariant(1.234567);
        QTest::newRow("ten places") << "-0.0000000001" << 10 << QVariant(-1e-10);
        QTest::newRow("five places ending in 5") << "2.00005" << 5 << QVariant(2.00005);
        QTest::newRow("no fraction: integer") << "-5" << 0 << QVariant(qlonglong(-5));
        // With scale 0 a value that fits in 64 bits becomes a qlonglong and a larger one falls
        // back to a double.
        QTest::newRow("scale 0 beyond 64 bits") << "123456789012345678901234" << 0 << QVariant(1.2345678901234568e23);
        QTest::newRow("not a number: text kept") << "abc" << 2 << QVariant(QStringLiteral("abc"));
    }

    void exactNumberKeepsTheColumnScale()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(QVariant, expected);
        const QVariant v = exactNumber(text, scale);
        // The type is compared first because QVariant equality can find a double and an integer of
        // the same value equal.
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v, expected);
    }

    // A varchar key compared with an nvarchar parameter is converted row by row and its index
    // scanned; text the database's code page holds goes as varchar.
    void textBoundAsVarcharWhenItFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("nationalColumn");
        QTest::addColumn<SQLSMALLINT>("sqlType");
        QTest::newRow("patient number, 1252") << "00012345" << 1252 << false << SQLSMALLINT(SQL_VARCHAR);
        QTest::newRow("accents and euro, 1252") << "Müller €5" << 1252 << false << SQLSMALLINT(SQL_VARCHAR);
        QTest::newRow("Greek, 1252: nvarchar") << "Ελλάδα" << 1252 << false << SQLSMALLINT(SQL_WVARCHAR);
        // U+0080 is a C1 control with no place in code page 1252, whose byte 0x80 is the euro
        // sign, so it goes as nvarchar.
        QTest::newRow("a C1 control, 1252: nvarchar") << QString(QChar(0x80)) << 1252 << false << SQLSMALLINT(SQL_WVARCHAR);
        QTest::newRow("accents, Latin-1") << "Zürich" << 28591 << false << SQLSMALLINT(SQL_VARCHAR);
        QTest::newRow("ASCII, 936") << "RN-0042" << 936 << false << SQLSMALLINT(SQL_VARCHAR);
        // Under 936 ASCII goes as varchar, but these Chinese characters are not taken as fitting
        // and go as nvarchar.
        QTest::newRow("Chinese, 936: not known to fit, nvarchar") << "东京" << 936 << false << SQLSMALLINT(SQL_WVARCHAR);
        QTest::newRow("anything, UTF-8 collation") << "東京 ☕" << 65001 << false << SQLSMALLINT(SQL_VARCHAR);
        QTest::newRow("nvarchar column: nvarchar") << "00012345" << 1252 << true << SQLSMALLINT(SQL_WVARCHAR);
        // Code page 0 counts as unknown, and unknown means nvarchar even for plain digits.
        QTest::newRow("code page unknown: nvarchar") << "00012345" << 0 << false << SQLSMALLINT(SQL_WVARCHAR);
        QTest::newRow("beyond 8000: varchar(max)") << QString(8001, QChar('a')) << 1252 << false << SQLSMALLINT(SQL_LONGVARCHAR);
        QTest::newRow("8000 still varchar") << QString(8000, QChar('a')) << 1252 << false << SQLSMALLINT(SQL_VARCHAR);
        QTest::newRow("beyond 4000 national: nvarchar(max)") << QString(4001, QChar(0x3b1)) << 1252 << false
                                                             << SQLSMALLINT(SQL_WLONGVARCHAR);
        // Each of these 3000 characters takes three UTF-8 bytes, 9000 in all, past the 8000-byte
        // varchar limit, so the long varchar type.
        QTest::newRow("UTF-8 bytes count toward 8000") << QString(3000, QChar(0x6771)) << 65001 << false
                                                       << SQLSMALLINT(SQL_LONGVARCHAR);
    }

    void textBoundAsVarcharWhenItFits()
    {
        QFETCH(QString, text);
        QFETCH(int, codePage);
        QFETCH(bool, nationalColumn);
        QFETCH(SQLSMALLINT, sqlType);
        QCOMPARE(textSqlType(text, codePage, nationalColumn), sqlType);
    }

    // Through the ODBC API (the SQLite ODBC driver): text bound as varchar still travels as
    // wide characters, which the driver converts; nothing is lost on the way.
    void textBoundAsVarcharArrivesWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::newRow("accents, 1252 varchar") << "Müller €5" << 1252;
        QTest::newRow("Greek, 1252 nvarchar") << "Ελλάδα" << 1252;
        QTest::newRow("Japanese, UTF-8 varchar") << "東京 ☕" << 65001;
        QTest::newRow("empty") << "" << 1252;
    }

    void textBoundAsVarcharArrivesWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, codePage);
        SQLHENV env = nullptr;
        SQLHDBC dbc = nullptr;
        SQLHSTMT stmt = nullptr;
        // ODBC needs the version attribute set on the environment before a connection handle is
        // allocated from it.
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const QString cs = QStringLiteral("Driver={SQLite3};Database=:memory:");
        const bool connected = succeeded(SQLDriverConnectW(dbc, nullptr, wide(cs), SQL_NTS, nullptr, 0, nullptr,
                                                           SQL_DRIVER_NOPROMPT));
        // Runs on every exit, a QSKIP or a failed check included, freeing statement, connection
        // and environment in that order; it disconnects only after a successful connect.
        auto cleanup = qScopeGuard([&] {
            if (stmt)
                SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            if (connected)
                SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        });
        if (!connected)
            QSKIP("the SQLite ODBC driver (libsqliteodbc) is not installed");
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        ParameterBinding binding;
        // The code page in TextBinding makes the bind follow the rules checked in
        // textBoundAsVarcharWhenItFits.
        binding.bind(stmt, {text}, TextBinding{codePage, {}});
        check(SQLExecDirectW(stmt, wide(QStringLiteral("SELECT ?")), SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLExecDirect");
        QCOMPARE(SQLFetch(stmt), SQLRETURN(SQL_SUCCESS));
        ColumnInfo column;
        // Declaring the column wide text makes readColumn return the value as a QString whichever
        // type it was bound as.
        column.sqlType = SQL_WVARCHAR;
        QCOMPARE(readColumn(stmt, 1, column).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestOdbcValues)
#include "tst_odbcvalues.moc"
