#include "db/odbc/OdbcUpdateSql.h"

#include <QtTest>

using namespace db;
using namespace db::odbc;

class TestOdbcUpdateSql : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void baseTable_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "SELECT * FROM tbRoom WHERE RoomNo = '101'" << "tbRoom";
        QTest::newRow("db..t") << "select a, b from Billing..tbBillDailyBill where x = 1 order by a" << "Billing..tbBillDailyBill";
        QTest::newRow("bracketed three parts") << "SELECT [a] FROM [Build_File].[dbo].[DBUpdates]" << "[Build_File].[dbo].[DBUpdates]";
        QTest::newRow("bracket with blank and dot") << "SELECT * FROM [my db].dbo.[odd.name] t" << "[my db].dbo.[odd.name]";
        QTest::newRow("alias and hint") << "SELECT TOP 1 * FROM Updates.dbo.DBUpdates AS u WITH (NOLOCK) WHERE u.ID > 3" << "Updates.dbo.DBUpdates";
        QTest::newRow("subquery in the columns") << "SELECT (SELECT MAX(x) FROM other), a FROM main WHERE a IN (SELECT a FROM third)" << "main";
        QTest::newRow("FROM inside a literal and a comment") << "SELECT 'a FROM b' AS s -- FROM c\n FROM real_one /* FROM d */" << "real_one";
        QTest::newRow("join") << "SELECT * FROM a INNER JOIN b ON a.id = b.id" << "";
        QTest::newRow("comma list") << "SELECT * FROM a, b WHERE a.id = b.id" << "";
        QTest::newRow("union") << "SELECT x FROM a UNION SELECT x FROM b" << "";
        QTest::newRow("derived table") << "SELECT * FROM (SELECT 1 AS x) AS d" << "";
        QTest::newRow("no FROM") << "SELECT 1" << "";
    }

    void baseTable()
    {
        QFETCH(QString, select);
        QFETCH(QString, table);
        QCOMPARE(baseTableOf(select), table);
    }

    void splitName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one") << "tbRoom" << QStringList{"", "", "tbRoom"};
        QTest::newRow("db..t") << "Billing..tbBill" << QStringList{"Billing", "", "tbBill"};
        QTest::newRow("brackets") << "[Build File].[dbo].[a]]b]" << QStringList{"Build File", "dbo", "a]b"};
    }

    void splitName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, parts);
        const TableName n = splitTableName(name);
        QCOMPARE((QStringList{n.catalog, n.schema, n.table}), parts);
    }

    void locator_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("isKey");
        QTest::newRow("key selected") << QStringList{"ID"} << QStringList{"name", "id"} << QStringList{"ID"} << true;
        QTest::newRow("key not selected: comparable columns")
            << QStringList{"ID"} << QStringList{"Name", "Notes", "Expr1", "Qty"} << QStringList{"Name", "Qty"} << false;
        QTest::newRow("no key") << QStringList{} << QStringList{"qty", "name"} << QStringList{"Qty", "Name"} << false;
    }

    void locator()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, result);
        QFETCH(QStringList, expected);
        QFETCH(bool, isKey);
        TableInfo t;
        t.columns = {"ID", "Name", "Notes", "Qty"};
        t.keyColumns = keys;
        t.longColumns = {"notes"};
        bool key = false;
        QCOMPARE(locatorColumns(t, result, &key), expected);
        QCOMPARE(key, isKey);
    }

    // Without a key the statement must be bounded to one row and find it by every original
    // value, NULLs by IS NULL (an `= NULL` would match nothing).
    void updateWithoutKey()
    {
        UpdateTarget target{"Billing..tbRoom", {"RoomNo", "Rate", "Ward"}, 0};
        const QStringList columns{"RoomNo", "Rate", "Ward"};
        const Row original{QVariant("101"), QVariant(250.5), QVariant()};
        Row current = original;
        current[1] = 300.0;
        const SqlText st = buildUpdate(target, false, columns, original, {1}, current);
        QCOMPARE(st.sql, QStringLiteral("UPDATE TOP (1) Billing..tbRoom SET [Rate] = ? WHERE [RoomNo] = ? AND [Rate] = ? AND [Ward] IS NULL"));
        QCOMPARE(st.params, (QVector<QVariant>{300.0, "101", 250.5}));
    }

    void updateByKey()
    {
        UpdateTarget target{"[t]", {"id"}, 0};
        const QStringList columns{"Name", "ID", "Odd]Col"};
        const Row original{"a", 7, "x"};
        const Row current{"b", 7, "y"};
        const SqlText st = buildUpdate(target, true, columns, original, {0, 2}, current);
        QCOMPARE(st.sql, QStringLiteral("UPDATE [t] SET [Name] = ?, [Odd]]Col] = ? WHERE [id] = ?"));
        QCOMPARE(st.params, (QVector<QVariant>{"b", "y", 7}));
    }

    void insert_data()
    {
        QTest::addColumn<QVector<int>>("set");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("paramCount");
        QTest::newRow("fields set") << QVector<int>{2, 0} << "INSERT INTO db..t ([c], [a]) VALUES (?, ?)" << 2;
        QTest::newRow("nothing set") << QVector<int>{} << "INSERT INTO db..t DEFAULT VALUES" << 0;
    }

    void insert()
    {
        QFETCH(QVector<int>, set);
        QFETCH(QString, sql);
        QFETCH(int, paramCount);
        const SqlText st = buildInsert("db..t", {"a", "b", "c"}, set, Row{1, 2, 3});
        QCOMPARE(st.sql, sql);
        QCOMPARE(st.params.size(), paramCount);
    }
};

QTEST_GUILESS_MAIN(TestOdbcUpdateSql)
#include "tst_odbcupdatesql.moc"
