// The walk over a batch's results, against a double that hands them out as SQL Server does
// through ODBC: a result per statement, counts missing under SET NOCOUNT ON, and an error as
// one step of the walk with the rest of the batch still to come. No SQL Server runs here.
#include "db/DbError.h"
#include "db/odbc/OdbcBatch.h"

#include <QtTest>

using namespace db;
using namespace db::odbc;

namespace {

// One scripted step of a batch as the cursor hands it out; the helpers below build each kind of
// step the tests need.
struct Answer {
    BatchCursor::Step step = BatchCursor::Step::Result;
    qint64 count = -1;        // rows affected; -1 as under SET NOCOUNT ON
    QString error;
    QStringList columns;      // a result with rows when not empty
    int rows = 0;
};

// A SELECT's result: one named column, n rows, and -1 as its count.
Answer rows(const QString &column, int n) { return {BatchCursor::Step::Result, -1, {}, {column}, n}; }
// A statement without columns that reports n affected rows.
Answer count(qint64 n) { return {BatchCursor::Step::Result, n, {}, {}, 0}; }
Answer noCount() { return count(-1); }
// The NoRows step, which executeBatch reads as 0 rows affected (see "a change that touched no
// row").
Answer noRows() { return {BatchCursor::Step::NoRows, -1, {}, {}, 0}; }
// An Error step; at() copies its text into the caller's error string, and the walk can still go on
// to the next answer.
Answer error(const QString &text) { return {BatchCursor::Step::Error, -1, text, {}, 0}; }

// Cursor over a fixed list of answers. m_pos starts at -1, first() moves to 0 and each next() one
// further, and past the last answer it returns End. columnCount, rowCount and readRows read the
// answer at m_pos, so they hold only while a step other than End is current.
class ScriptedBatch : public BatchCursor {
public:
    explicit ScriptedBatch(QList<Answer> answers) : m_answers(std::move(answers)) {}
    Step first(QString *error) override { return at(0, error); }
    Step next(QString *error) override { return at(m_pos + 1, error); }
    int columnCount() override { return int(m_answers.at(m_pos).columns.size()); }
    qint64 rowCount() override { return m_answers.at(m_pos).count; }
    // Replaces the columns but appends the rows, each a single value counting from 1: for
    // rows("x", 3), into.rows gains {1}, {2}, {3}.
    void readRows(ResultSet &into) override
    {
        const Answer &a = m_answers.at(m_pos);
        into.columns = a.columns;
        for (int i = 0; i < a.rows; ++i)
            into.rows << Row{QVariant(i + 1)};
    }
    // True only when the walk stopped exactly on End. With three answers, m_pos becomes 3 on the
    // first End, while one more next() would make it 4 and fail the check.
    bool walkedToTheEnd() const { return m_pos == m_answers.size(); }

private:
    Step at(qsizetype pos, QString *error)
    {
        m_pos = pos;
        if (m_pos >= m_answers.size())
            return Step::End;
        *error = m_answers.at(m_pos).error;
        return m_answers.at(m_pos).step;
    }
    QList<Answer> m_answers;
    qsizetype m_pos = -1;
};

} // namespace

// Lets QList<Answer> be a column type of the data tables below.
Q_DECLARE_METATYPE(QList<Answer>)

class TestOdbcBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queryReportsEveryErrorOfTheBatch_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("rows");            // of the result returned
        QTest::addColumn<QString>("errors");      // empty: no error
        QTest::newRow("an error after a SELECT is reported")
            << QList<Answer>{rows("x", 2), error("Invalid column name 'Nope'.")} << 2 << "Invalid column name 'Nope'.";
        // The counts around the SELECT are skipped, and its 3 rows are the result.
        QTest::newRow("a SELECT from a temporary table after its filling")
            << QList<Answer>{noCount(), count(3), rows("x", 3), count(0)} << 3 << "";
        // Only the first result with columns is read: 1 row, not the 5 of y.
        QTest::newRow("the first result with columns is the one shown")
            << QList<Answer>{rows("x", 1), rows("y", 5)} << 1 << "";
        QTest::newRow("an error before the SELECT: rows read, error reported")
            << QList<Answer>{error("Cannot insert the value NULL into column 'ID'."), rows("x", 2)} << 2
            << "Cannot insert the value NULL into column 'ID'.";
        // Both errors reach the description in batch order, joined by a newline.
        QTest::newRow("every error, one per line")
            << QList<Answer>{error("first"), rows("x", 1), count(1), error("second")} << 1 << "first\nsecond";
        // Without any result with columns the result set is empty and hasRows() is false.
        QTest::newRow("nothing with columns") << QList<Answer>{count(4), noRows()} << 0 << "";
    }

    void queryReportsEveryErrorOfTheBatch()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(int, rows);
        QFETCH(QString, errors);
        ScriptedBatch batch(answers);
        // When queryBatch throws, only the joined error text is compared. When it returns, the
        // expected text must be empty.
        try {
            const ResultSet r = queryBatch(batch);
            QVERIFY2(errors.isEmpty(), "the batch's error was lost");
            QCOMPARE(r.rows.size(), rows);
            QCOMPARE(r.hasRows(), rows > 0);
        } catch (const DbError &e) {
            QCOMPARE(e.description(), errors);
        }
        // Checked after either path, so an error must not cut the walk short.
        QVERIFY(batch.walkedToTheEnd());
    }

    // A query tool's sink takes every result with columns in turn, the counts between them
    // skipped; a window's sink the first only.
    void streamedResults_data()
    {
        QTest::addColumn<bool>("every");
        QTest::addColumn<QStringList>("handed");   // "column:rows" per result handed over
        QTest::newRow("the first") << false << QStringList{"x:1"};
        QTest::newRow("every one") << true << QStringList{"x:1", "y:5", "z:0"};
    }

    void streamedResults()
    {
        QFETCH(bool, every);
        QFETCH(QStringList, handed);
        // Counts and a NoRows step sit between the results. z has columns but no row and is still
        // handed over when every result is wanted.
        ScriptedBatch batch({count(2), rows("x", 1), count(1), rows("y", 5), noRows(), rows("z", 0)});
        QStringList seen;
        // The first callback opens an entry "columns:0" per result and the second raises that
        // entry's number per row, e.g. "y:0", "y:1" … "y:5". Columns are joined with commas, so
        // the number follows the last colon.
        RowSink sink{[&seen](const QStringList &columns) { seen << columns.join(u',') + QStringLiteral(":0"); },
                     [&seen](const Row &) {
                         const qsizetype colon = seen.last().lastIndexOf(u':');
                         seen.last() = seen.last().left(colon + 1) + QString::number(seen.last().mid(colon + 1).toInt() + 1);
                     },
                     every};
        queryBatchRows(batch, sink);
        QCOMPARE(seen, handed);
        QVERIFY(batch.walkedToTheEnd());
    }

    void executeReportsTheLastCountAndEveryError_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<qlonglong>("affected");
        QTest::addColumn<QString>("errors");
        // The last statement's count is returned: 5 then 2 gives 2.
        QTest::newRow("the last statement's count") << QList<Answer>{count(5), count(2)} << 2LL << "";
        // The -1 of a NOCOUNT statement does not overwrite the 5 before it.
        QTest::newRow("no count (NOCOUNT) leaves the last known one") << QList<Answer>{count(5), noCount()} << 5LL << "";
        QTest::newRow("no count at all") << QList<Answer>{noCount()} << -1LL << "";
        QTest::newRow("a change that touched no row") << QList<Answer>{noRows()} << 0LL << "";
        // The SELECT's -1 leaves the earlier count of 1.
        QTest::newRow("a SELECT's rows are no count") << QList<Answer>{count(1), rows("x", 9)} << 1LL << "";
        QTest::newRow("an error after a SELECT is reported")
            << QList<Answer>{rows("x", 1), error("Divide by zero error encountered.")} << 0LL
            << "Divide by zero error encountered.";
        // The count after the error is still read, and the error surfaces as the description once
        // the walk ends.
        QTest::newRow("an error in the middle, the rest still runs")
            << QList<Answer>{count(1), error("Violation of PRIMARY KEY constraint 'PK_x'."), count(1)} << 0LL
            << "Violation of PRIMARY KEY constraint 'PK_x'.";
    }

    void executeReportsTheLastCountAndEveryError()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(qlonglong, affected);
        QFETCH(QString, errors);
        ScriptedBatch batch(answers);
        try {
            // affected is compared only when executeBatch returns. With an expected error, only
            // the text is compared.
            QCOMPARE(executeBatch(batch), affected);
            QVERIFY2(errors.isEmpty(), "the batch's error was lost");
        } catch (const DbError &e) {
            QCOMPARE(e.description(), errors);
        }
        QVERIFY(batch.walkedToTheEnd());
    }
};

QTEST_GUILESS_MAIN(TestOdbcBatch)
#include "tst_odbcbatch.moc"
