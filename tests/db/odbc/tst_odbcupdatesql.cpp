/*
 * Checks the helpers that build SQL for writing changed rows back through ODBC. They find the one
 * base table a SELECT reads and split a table name into catalog, schema and table. They also
 * choose the columns that locate a row and compose the UPDATE, INSERT, read-back and primary-key
 * queries. No database is opened: each case calls a helper directly with hand-built TableInfo,
 * UpdateTarget and Row values. It then compares the exact SQL text and parameter list, so any
 * change to spacing, bracket quoting or parameter order shows up here.
 */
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
        // The alias t after the name is dropped, while the blank and the dot inside brackets stay
        // part of the name.
        QTest::newRow("bracket with blank and dot") << "SELECT * FROM [my db].dbo.[odd.name] t" << "[my db].dbo.[odd.name]";
        QTest::newRow("alias and hint") << "SELECT TOP 1 * FROM Updates.dbo.DBUpdates AS u WITH (NOLOCK) WHERE u.ID > 3" << "Updates.dbo.DBUpdates";
        QTest::newRow("subquery in the columns") << "SELECT (SELECT MAX(x) FROM other), a FROM main WHERE a IN (SELECT a FROM third)" << "main";
        // FROM counts only outside string literals and both kinds of comment; otherwise 'b', c or
        // d would be taken for the table.
        QTest::newRow("FROM inside a literal and a comment") << "SELECT 'a FROM b' AS s -- FROM c\n FROM real_one /* FROM d */" << "real_one";
        // An empty result means no single base table: joins, comma lists, unions, derived tables
        // and a SELECT without FROM all give empty.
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
        // Missing parts come back as empty strings, and in db..t the empty middle stays the schema
        // rather than shifting the table into it.
        QTest::newRow("one") << "tbRoom" << QStringList{"", "", "tbRoom"};
        QTest::newRow("db..t") << "Billing..tbBill" << QStringList{"Billing", "", "tbBill"};
        // The brackets are stripped and a doubled ]] inside them becomes one ].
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
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("isKey");
        QTest::newRow("key selected") << QStringList{"ID"} << "" << QStringList{"name", "id"} << QStringList{"ID"} << true;
        // Notes is a long column and Expr1 is not a table column, so only Name and Qty remain, in
        // the result's order.
        QTest::newRow("key not selected: comparable columns")
            << QStringList{"ID"} << "" << QStringList{"Name", "Notes", "Expr1", "Qty"} << QStringList{"Name", "Qty"} << false;
        // With neither key nor identity, every comparable selected column locates the row, spelled
        // as the table spells it: qty gives Qty.
        QTest::newRow("no key") << QStringList{} << "" << QStringList{"qty", "name"} << QStringList{"Qty", "Name"} << false;
        // The script stores have an identity and no key: every column, a datetime among
        // them, would otherwise have to match.
        QTest::newRow("no key, identity selected: the identity alone")
            << QStringList{} << "ID" << QStringList{"Name", "id", "Qty"} << QStringList{"ID"} << false;
        QTest::newRow("key and identity selected: the key") << QStringList{"Name"} << "ID" << QStringList{"id", "name"}
            << QStringList{"Name"} << true;
        // An identity that is not in the result cannot help, so the comparable columns are used as
        // if there were none.
        QTest::newRow("identity not selected: comparable columns")
            << QStringList{} << "ID" << QStringList{"Qty", "Name"} << QStringList{"Qty", "Name"} << false;
    }

    void locator()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, identity);
        QFETCH(QStringList, result);
        QFETCH(QStringList, expected);
        QFETCH(bool, isKey);
        TableInfo t;
        t.columns = {"ID", "Name", "Notes", "Qty"};
        t.keyColumns = keys;
        t.identityColumn = identity;
        // The long column is given in lower case while the table lists Notes, so the match ignores
        // case.
        t.longColumns = {"notes"};
        bool key = false;
        // key reports whether the returned columns are the table's key; the names come back in the
        // table's spelling, so a selected id yields ID.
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
        // false marks the locator as not a key, which brings in TOP (1); {1} lists the changed
        // column's index and the empty set names no datetime columns. Parameters follow the SQL:
        // 300.0 for SET, then "101" and 250.5, with nothing for the NULL.
        const SqlText st = buildUpdate(target, false, columns, original, {1}, current, {});
        QCOMPARE(st.sql, QStringLiteral("UPDATE TOP (1) Billing..tbRoom SET [Rate] = ? WHERE [RoomNo] = ? AND [Rate] = ? AND [Ward] IS NULL"));
        QCOMPARE(st.params, (QVector<QVariant>{300.0, "101", 250.5}));
    }

    // A datetime holds .997 as 1/300 s; the datetime2 parameter .997 is not equal to it on
    // SQL Server 2016 and later, CAST(? AS datetime) is. Other date types compare as they stand.
    void datetimeLocatorFindsItsRow_data()
    {
        QTest::addColumn<QStringList>("datetimeColumns");
        QTest::addColumn<QVariant>("stamp");
        QTest::addColumn<QString>("where");
        const QDateTime ms997(QDate(2024, 3, 1), QTime(10, 15, 30, 997));
        QTest::newRow("a datetime key with .997 milliseconds finds its row")
            << QStringList{"datetime"} << QVariant(ms997) << " WHERE [Version] = ? AND [DateTime] = CAST(? AS datetime)";
        QTest::newRow("a datetime2 or date column: as it stands")
            << QStringList{} << QVariant(ms997) << " WHERE [Version] = ? AND [DateTime] = ?";
        QTest::newRow("a NULL datetime: IS NULL") << QStringList{"datetime"} << QVariant()
            << " WHERE [Version] = ? AND [DateTime] IS NULL";
    }

    void datetimeLocatorFindsItsRow()
    {
        QFETCH(QStringList, datetimeColumns);
        QFETCH(QVariant, stamp);
        QFETCH(QString, where);
        // An empty set leaves the stamp compared as a plain parameter, which is the second row's
        // case.
        const QSet<QString> dates(datetimeColumns.cbegin(), datetimeColumns.cend());
        const UpdateTarget target{"Build_File.dbo.DBUpdates", {"Version", "DateTime"}, 0};
        const QStringList columns{"Version", "DateTime", "Success"};
        const Row original{QVariant("120"), stamp, QVariant("0")};
        Row current = original;
        current[2] = "1";
        const SqlText update = buildUpdate(target, false, columns, original, {2}, current, dates);
        QCOMPARE(update.sql, "UPDATE TOP (1) Build_File.dbo.DBUpdates SET [Success] = ?" + where);
        QVector<QVariant> expected{"1", "120"};
        // A NULL stamp is written as IS NULL, so it adds no parameter after "1" for SET and "120"
        // for Version.
        if (!stamp.isNull())
            expected << stamp;
        QCOMPARE(update.params, expected);

        // The row just added is read back the same way.
        const SqlText readBack = buildReadBack(target.table, {"Success"}, {"Version", "DateTime"}, {"120", stamp}, true, dates);
        QCOMPARE(readBack.sql, "SELECT TOP (1) [Success] FROM Build_File.dbo.DBUpdates" + where);
    }

    // The key is read in the database the name gives, never in the current one: a table of
    // another database otherwise has no key and every write must match every column.
    void primaryKeyReadInTheNamedDatabase_data()
    {
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("views");
        QTest::addColumn<QString>("object");
        // views is the prefix put before each sys catalog view, the bracketed catalog or nothing
        // for the current database; object is the bracketed name handed to OBJECT_ID, where an
        // empty schema leaves a double dot.
        QTest::newRow("another database") << "Billing" << "dbo" << "tbBillDailyBill" << "[Billing].sys." << "[Billing].[dbo].[tbBillDailyBill]";
        QTest::newRow("db..t, no schema") << "Billing" << "" << "tbBill" << "[Billing].sys." << "[Billing]..[tbBill]";
        QTest::newRow("current database") << "" << "dbo" << "tbPatient" << "sys." << "[dbo].[tbPatient]";
        QTest::newRow("a bare name") << "" << "" << "tbPatient" << "sys." << "[tbPatient]";
        // A ] in a name is doubled inside its brackets, both in the view prefix and in the object
        // name.
        QTest::newRow("brackets in the names") << "My]Db" << "dbo" << "a b" << "[My]]Db].sys." << "[My]]Db].[dbo].[a b]";
    }

    void primaryKeyReadInTheNamedDatabase()
    {
        QFETCH(QString, catalog);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, views);
        QFETCH(QString, object);
        const SqlText st = buildPrimaryKeyQuery(catalog, schema, table);
        QCOMPARE(st.sql, "SELECT c.name FROM " + views + "indexes AS i JOIN " + views
                     + "index_columns AS ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN " + views
                     + "columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id "
                       "WHERE i.is_primary_key = 1 AND i.object_id = OBJECT_ID(?) ORDER BY ic.key_ordinal");
        // The object name travels as a parameter, so only the catalog prefix changes the statement
        // text.
        QCOMPARE(st.params, QVector<QVariant>{object});
    }

    void updateByKey()
    {
        UpdateTarget target{"[t]", {"id"}, 0};
        const QStringList columns{"Name", "ID", "Odd]Col"};
        const Row original{"a", 7, "x"};
        const Row current{"b", 7, "y"};
        // true marks the locator as the key, so no TOP (1); indexes 0 and 2 are set from current,
        // and the WHERE takes ID's original 7. The locator keeps its own spelling id, and Odd]Col
        // is quoted with its ] doubled.
        const SqlText st = buildUpdate(target, true, columns, original, {0, 2}, current, {});
        QCOMPARE(st.sql, QStringLiteral("UPDATE [t] SET [Name] = ?, [Odd]]Col] = ? WHERE [id] = ?"));
        QCOMPARE(st.params, (QVector<QVariant>{"b", "y", 7}));
    }

    void insert_data()
    {
        QTest::addColumn<QVector<int>>("set");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("paramCount");
        // Columns follow the order of the set list, 2 then 0, so c comes before a, and only their
        // values 3 and 1 become parameters.
        QTest::newRow("fields set") << QVector<int>{2, 0} << "INSERT INTO db..t ([c], [a]) VALUES (?, ?)" << 2;
        // With no column set the statement uses DEFAULT VALUES, since T-SQL has no INSERT with an
        // empty column list.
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
