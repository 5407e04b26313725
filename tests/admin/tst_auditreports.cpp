// The audit reports as units on the embedded engine: the date range of the cancelled
// transactions, the request look-ups and colours of each row, employee names, a database
// error in the middle of a build, and the recent log-ins.

#include "AuditFixture.h"

#include "admin/AuditQueries.h"
#include "admin/CancelledTrans.h"
#include "admin/RecentLogins.h"
#include "db/FieldText.h"

#include <QtTest>

using audittest::SmallSite;

namespace {

// Each test builds a fresh SmallSite (an embedded database seeded with employees, where ids 101
// and 8 have names and 299 has none), adds payments through site.cancelled or raw SQL through
// site.execute, and then runs a report builder on site.conn. The checks cover the AuditTable the
// builder fills, the AuditBuildResult it returns and what the AuditRun callbacks receive. Red and
// Green are colour values compared with what table.colour reports. Slots ending in _data feed rows
// to the slot of the same name, which reads them with QFETCH.
constexpr int Red = 255;
constexpr int Green = 65280;
// None is the value colour() reports for a cell that was never painted; itemLookups expects it in
// every column but 0.
constexpr int None = AuditTable::NoColour;

// Column indexes into the 13 columns of the cancelled-transactions table;
// cancellerColumnsShowNames also reads columns 7 and 9 by bare number.
enum { TransDate = 0, PaymentFor = 3, Status = 4, Particulars = 5, CancelledBy = 8, RequestNum = 10 };

// Collects column c of every row in row order; each row must have more than c cells, because at()
// is not range-checked in release builds.
QStringList column(const AuditTable &t, int c)
{
    QStringList cells;
    for (const AuditRow &r : t.rows)
        cells << r.cells.at(c);
    return cells;
}

} // namespace

// QtTest runs each private slot as one test function and runs it once per data row when a matching
// _data slot exists.
class TestAuditReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which payments a typed range lists (by transaction date), whatever else the table holds.
    void dateRange_data()
    {
        // start and end are typed the way a user enters them; listed holds the ORNumbers expected
        // in the table, in the order its rows come out.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("listed");

        // The table: A 11/30 23:59:59, B 12/01 08:00, C 12/01 23:59:59.5, D 12/02 00:00, E 2019, F 2031.
        QTest::newRow("start date includes 08:00 that day") << "12/01/2026" << "" << QStringList{"B", "C", "D", "F"};
        // Empty strings add no condition at all, so even E from 2019 and F from 2031 are listed.
        QTest::newRow("both dates empty: no date condition") << "" << "" << QStringList{"A", "B", "C", "D", "E", "F"};
        // The end bound covers the whole day: C at 23:59:59.5 on 12/01 is kept and D at 00:00 on
        // 12/02 is dropped.
        QTest::newRow("end date includes its last second") << "" << "12/01/2026" << QStringList{"A", "B", "C", "E"};
        // Single-digit month and day parts are accepted, so 12/1/2026 reads as the same date as
        // 12/01/2026.
        QTest::newRow("one day") << "12/1/2026" << "12/1/2026" << QStringList{"B", "C"};
        QTest::newRow("blanks around the dates") << " 12/01/2026 " << " 12/01/2026" << QStringList{"B", "C"};
        // An end date on the last calendar day still works, although the end of that day is the
        // edge of the date range.
        QTest::newRow("end on the last day of the calendar") << "" << "12/31/9999" << QStringList{"A", "B", "C", "D", "E", "F"};
        // A start on that last day matches nothing and is not an error.
        QTest::newRow("start and end on the last day") << "12/31/9999" << "12/31/9999" << QStringList{};
    }

    void dateRange()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, listed);
        SmallSite site;
        site.cancelled(QStringLiteral("A"), QStringLiteral("2026-11-30 23:59:59"));
        site.cancelled(QStringLiteral("B"), QStringLiteral("2026-12-01 08:00:00"));
        site.cancelled(QStringLiteral("C"), QStringLiteral("2026-12-01 23:59:59.500"));
        site.cancelled(QStringLiteral("D"), QStringLiteral("2026-12-02 00:00:00"));
        site.cancelled(QStringLiteral("E"), QStringLiteral("2019-06-01 10:00:00"));
        site.cancelled(QStringLiteral("F"), QStringLiteral("2031-01-01 10:00:00"));
        // Two rows dated 12/01 09:00, one with status 'P' and one with no CancelDate; no data row
        // lists them, so the report leaves both out.
        site.execute({QStringLiteral("INSERT INTO Billing.dbo.tbCashORMaster (ORNumber, TransDate, Status, CancelDate) "
                                     "VALUES ('paid', '2026-12-01 09:00:00', 'P', NULL), ('not cancelled', '2026-12-01 09:00:00', 'C', NULL)")});

        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(site.conn, {start, end}, table);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QStringList got;
        // The table shows dates as text, so each shown TransDate is matched back to the raw rows
        // through fieldText to recover the ORNumber; the test dates are distinct, so each listed
        // row matches one raw row.
        const db::ResultSet all = site.conn.query(QStringLiteral("SELECT ORNumber, TransDate FROM Billing.dbo.tbCashORMaster"));
        for (const QString &when : column(table, TransDate))
            for (const db::Row &row : all.rows)
                if (db::fieldText(row.at(1)) == when)
                    got << row.at(0).toString();
        QCOMPARE(got, listed);
        // r.rows counts the rows the build appended, which must equal the number of ORNumbers
        // expected.
        QCOMPARE(r.rows, int(listed.size()));
    }

    // Typed text reaches the query only as a checked date, never as SQL.
    void typedDates_data()
    {
        // error is the exact message for rejected input; an empty error means the dates are
        // accepted.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("error");

        QTest::newRow("quote in the start date") << "12/01/2026' or '1'='1" << "" << "Start Date is not a date (mm/dd/yyyy): 12/01/2026' or '1'='1";
        QTest::newRow("statement in the end date") << "" << "12/01/2026'; DROP TABLE x--" << "End Date is not a date (mm/dd/yyyy): 12/01/2026'; DROP TABLE x--";
        QTest::newRow("day and month swapped") << "31/12/2026" << "" << "Start Date is not a date (mm/dd/yyyy): 31/12/2026";
        // StartAfterEndText is the shared wording that the query code builds into this message.
        QTest::newRow("start after end") << "12/02/2026" << "12/01/2026"
                                         << "Start Date 12/02/2026, End Date 12/01/2026: " + StartAfterEndText + '.';
        QTest::newRow("valid dates") << "02/28/2026" << "12/31/2026" << "";
    }

    void typedDates()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, error);
        QString why;
        // cancelledTransQuery returns no query when a date fails its check and writes the reason
        // into why.
        const auto q = cancelledTransQuery({start, end}, &why);
        QCOMPARE(why, error);
        QCOMPARE(q.has_value(), error.isEmpty());
        if (q) {
            // Accepted dates are bound as the two parameters, so the year never appears in the SQL
            // text.
            QVERIFY(!q->sql.contains(QLatin1String("2026")));
            QCOMPARE(q->params.size(), 2);
            return;
        }
        // On rejected dates the full build returns the same message and leaves only the 13
        // headers, even though A lies in range.
        SmallSite site;
        site.cancelled(QStringLiteral("A"), QStringLiteral("2026-12-01 08:00:00"));
        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(site.conn, {start, end}, table);
        QCOMPARE(r.error, error);
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.columnCount(), 13);
    }

    // What the items of one payment fill in: Status, RequestNum, the colour of column 0 and the log.
    void itemLookups_data()
    {
        // paymentFor is the item list split on ';'. status is "code: value" for the last item
        // looked up. colour is the colour of column 0, and log holds the lines sent to the log
        // callback.
        QTest::addColumn<QString>("paymentFor");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("requestNum");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QStringList>("log");

        // Decoys: rows filed under the item's number without its code, and a PH item whose
        // assessment and request would show if it were looked up as an X-ray.
        QTest::newRow("LB;PH;XR looks up LB and XR under the whole item")
            << "LB000130;PH000131;XR000132"
            << QStringList{"INSERT INTO Laboratory.dbo.tbLabMaster VALUES ('L2', 'LB000130', 'R'), ('L9', '000130', 'W')",
                           "INSERT INTO Billing.dbo.tbCashAssessment VALUES ('OR1', 'XR000132'), ('OR2', 'PH000131'), ('OR3', '000132')",
                           "INSERT INTO Radiology.dbo.tbXRRequest VALUES ('XQ1', 'OR1', 'N'), ('XQ2', 'OR2', 'Y'), ('XQ3', 'OR3', 'Y')"}
            << "XR000132: N" << "XQ1" << Green << QStringList{"LB000130", "   L2 R"};
        // In the row above, LB000130 finds only L2 because the lookup uses the whole code; PH is
        // skipped; XR000132 goes through assessment OR1 to XQ1 with 'N', so the status is
        // "XR000132: N" and the colour is Green. In this row L1 is logged before L2 although L2
        // was inserted first; a W makes the row red while the shown status is R.
        QTest::newRow("W then another status: red, second status shown")
            << "LB000200"
            << QStringList{"INSERT INTO Laboratory.dbo.tbLabMaster VALUES ('L2', 'LB000200', 'R'), ('L1', 'LB000200', 'W')"}
            << "LB000200: R" << "" << Red << QStringList{"LB000200", "   L1 W", "   L2 R"};
        // Only finished (R) laboratory requests leave the row green.
        QTest::newRow("resulted laboratory request: green")
            << "LB000201"
            << QStringList{"INSERT INTO Laboratory.dbo.tbLabMaster VALUES ('L1', 'LB000201', 'R')"}
            << "LB000201: R" << "" << Green << QStringList{"LB000201", "   L1 R"};
        // A laboratory item with no requests still paints green and logs only its code.
        QTest::newRow("laboratory item without requests: green, no status")
            << "LB000202" << QStringList{} << "" << "" << Green << QStringList{"LB000202"};
        // X-ray lookups write nothing to the log; a finished X-ray ('Y') paints red.
        QTest::newRow("finished X-ray: red")
            << "XR000300"
            << QStringList{"INSERT INTO Billing.dbo.tbCashAssessment VALUES ('OR7', 'XR000300')",
                           "INSERT INTO Radiology.dbo.tbXRRequest VALUES ('XQ7', 'OR7', 'Y')"}
            << "XR000300: Y" << "XQ7" << Red << QStringList{};
        // US items share the assessment path but read tbULRequest, so XQ8 in the X-ray table is
        // ignored.
        QTest::newRow("ultrasound is read from the UL requests")
            << "US000033"
            << QStringList{"INSERT INTO Billing.dbo.tbCashAssessment VALUES ('OR8', 'US000033')",
                           "INSERT INTO Radiology.dbo.tbXRRequest VALUES ('XQ8', 'OR8', 'Y')",
                           "INSERT INTO Radiology.dbo.tbULRequest VALUES ('UQ8', 'OR8', 'N')"}
            << "US000033: N" << "UQ8" << Green << QStringList{};
        // A radiology request filed straight under the item code is not found, because the lookup
        // goes only through tbCashAssessment.
        QTest::newRow("X-ray without assessment: nothing")
            << "XR000301"
            << QStringList{"INSERT INTO Radiology.dbo.tbXRRequest VALUES ('XQ9', 'XR000301', 'Y')"}
            << "" << "" << None << QStringList{};
        // An assessment without a request leaves the status, the request number and the colour
        // empty.
        QTest::newRow("assessed X-ray never requested: nothing")
            << "XR000302"
            << QStringList{"INSERT INTO Billing.dbo.tbCashAssessment VALUES ('OR9', 'XR000302')"}
            << "" << "" << None << QStringList{};
        // The last item looked up decides the colour: the laboratory W paints red, then the
        // pending X-ray repaints green.
        QTest::newRow("red laboratory, then a pending X-ray paints green")
            << "LB000203;XR000303"
            << QStringList{"INSERT INTO Laboratory.dbo.tbLabMaster VALUES ('L1', 'LB000203', 'W')",
                           "INSERT INTO Billing.dbo.tbCashAssessment VALUES ('OR10', 'XR000303')",
                           "INSERT INTO Radiology.dbo.tbXRRequest VALUES ('XQ10', 'OR10', 'N')"}
            << "XR000303: N" << "XQ10" << Green << QStringList{"LB000203", "   L1 W"};
        // Empty segments, PH, OP and a lower-case lb prefix are all skipped, so nothing is logged
        // or painted.
        QTest::newRow("pharmacy, consultation and empty items are skipped")
            << "PH000131;;OP000001;lb000204" << QStringList{} << "" << "" << None << QStringList{};
        QTest::newRow("no item list") << "" << QStringList{} << "" << "" << None << QStringList{};
    }

    void itemLookups()
    {
        QFETCH(QString, paymentFor);
        QFETCH(QStringList, setup);
        QFETCH(QString, status);
        QFETCH(QString, requestNum);
        QFETCH(int, colour);
        QFETCH(QStringList, log);
        SmallSite site;
        site.execute(setup);
        // The third argument of cancelled is the PaymentFor list of the single payment.
        site.cancelled(QStringLiteral("OR1"), QStringLiteral("2026-12-01 08:00:00"), paymentFor);

        AuditTable table;
        QStringList logged;
        int yields = 0;
        // The first callback gets each log line and the second is called once for each built row,
        // so one payment gives one yield.
        const AuditBuildResult r = buildCancelledTrans(site.conn, {}, table,
                                                       {[&](const QString &e) { logged << e; }, [&] { ++yields; }});
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.cell(0, PaymentFor), paymentFor);
        QCOMPARE(table.cell(0, Status), status);
        QCOMPARE(table.cell(0, RequestNum), requestNum);
        // Particulars always reads "Items", whatever the lookups found.
        QCOMPARE(table.cell(0, Particulars), QStringLiteral("Items"));
        QCOMPARE(table.colour(0, TransDate), colour);
        for (int c = 1; c < table.columnCount(); ++c)
            QCOMPARE(table.colour(0, c), None);
        QCOMPARE(logged, log);
        QCOMPARE(yields, 1);
    }

    void employeeNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");

        // Known names come back as "Last, First( id)", with a blank before the id.
        QTest::newRow("known employee") << "101" << "Villacorta, Ines( 101)";
        QTest::newRow("unknown employee: empty") << "299" << "";
        QTest::newRow("empty id: empty") << "" << "";
        // The id is bound as a value, so the quote matches no employee and no SQL runs.
        QTest::newRow("quote in the id is a value, not SQL") << "1' or '1'='1" << "";
    }

    void employeeNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        SmallSite site;
        QCOMPARE(GetEmployeeName(site.conn, id), name);
    }

    void cancellerColumnsShowNames()
    {
        SmallSite site;
        // The fourth argument is the canceller id: 299 has no name, so its cell stays empty, while
        // 8 gives "ADMIN, ADMIN( 8)".
        site.cancelled(QStringLiteral("A"), QStringLiteral("2026-12-01 08:00:00"), QString(), QStringLiteral("299"));
        site.cancelled(QStringLiteral("B"), QStringLiteral("2026-12-01 09:00:00"), QString(), QStringLiteral("8"));
        AuditTable table;
        QVERIFY(buildCancelledTrans(site.conn, {}, table).ok());
        QCOMPARE(column(table, CancelledBy), (QStringList{QString(), QStringLiteral("ADMIN, ADMIN( 8)")}));
        // Columns 7 and 9 hold employee 101, which the fixture writes by default.
        QCOMPARE(table.cell(0, 7), QStringLiteral("Villacorta, Ines( 101)"));
        QCOMPARE(table.cell(0, 9), QStringLiteral("Villacorta, Ines( 101)"));
        QCOMPARE(table.headers.size(), 13);
        QCOMPARE(table.widths.value(0), 2100);
        QCOMPARE(table.widths.value(3), 2100);
        QCOMPARE(table.widths.value(4), 2100);
        QCOMPARE(table.widths.value(7), 2000);
    }

    // A database error ends the build; the rows added before it stay and the error is told.
    void databaseErrorKeepsRows()
    {
        SmallSite site;
        site.cancelled(QStringLiteral("A"), QStringLiteral("2026-12-01 08:00:00"), QStringLiteral("PH1"));
        site.cancelled(QStringLiteral("B"), QStringLiteral("2026-12-01 09:00:00"), QStringLiteral("LB1"));
        site.cancelled(QStringLiteral("C"), QStringLiteral("2026-12-01 10:00:00"), QStringLiteral("PH2"));
        // Dropping the laboratory table makes the lookup for B's LB1 fail; A's PH1 needs no
        // lookup.
        site.execute({QStringLiteral("DROP TABLE Laboratory.dbo.tbLabMaster")});
        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(site.conn, {}, table);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QLatin1String("tbLABMaster"), Qt::CaseInsensitive), qPrintable(r.error));
        // B's row is appended before its lookup fails, so it stays; C is never reached.
        QCOMPARE(column(table, PaymentFor), (QStringList{QStringLiteral("PH1"), QStringLiteral("LB1")}));
        QCOMPARE(r.rows, 2);
    }

    // Without dates the latest 1000 cancellations are listed, the oldest of them first.
    void latestThousandOldestFirst()
    {
        SmallSite site;
        // One transaction, so the 1005 inserts are committed together.
        site.conn.beginTrans();
        for (int i = 0; i < 1005; ++i)
            site.cancelled(QStringLiteral("OR%1").arg(i), QStringLiteral("2026-12-01 08:00:00"), QStringLiteral("PH%1").arg(i));
        site.conn.commitTrans();
        AuditTable table;
        const AuditBuildResult r = buildCancelledTrans(site.conn, {}, table);
        QVERIFY(r.ok());
        QCOMPARE(table.rowCount(), 1000);
        // All dates tie, so rows keep their insert order: the newest 1000 drop PH0 to PH4 and
        // start at PH5.
        QCOMPARE(table.cell(0, PaymentFor), QStringLiteral("PH5"));
        QCOMPARE(table.cell(999, PaymentFor), QStringLiteral("PH1004"));
        // The cut is counted, so that it can be said.
        QCOMPARE(r.matched, 1005);
        // The total is grouped by threes with a space, as in "1 005".
        QCOMPARE(cancelledTransCutText(r), QStringLiteral("showing the newest 1000 of 1 005"));

        // All of them, oldest first, handed over row by row: the table never holds more than one.
        QStringList streamed;
        int most = 0;
        AuditRun run;
        // rowDone gets the table after each row; clearing it here keeps at most one row held at a
        // time.
        run.rowDone = [&](AuditTable &t) {
            most = qMax(most, t.rowCount());
            streamed << t.cell(0, PaymentFor);
            t.rows.clear();
        };
        // The third filter field asks for every row with no cap; matched is then -1 because
        // nothing was counted.
        const AuditBuildResult every = buildCancelledTrans(site.conn, {QString(), QString(), true}, table, run);
        QVERIFY2(every.ok(), qPrintable(every.error));
        QCOMPARE(every.rows, 1005);
        QCOMPARE(every.matched, -1);
        QCOMPARE(cancelledTransCutText(every), QString());
        QCOMPARE(most, 1);
        QCOMPARE(streamed.size(), 1005);
        QCOMPARE(streamed.first(), QStringLiteral("PH0"));
        QCOMPARE(streamed.last(), QStringLiteral("PH1004"));
    }

    void cutText_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("matched");
        QTest::addColumn<QString>("text");
        // The text appears only when matched is greater than rows: -1 means not counted, and
        // exactly 1000 means nothing was cut.
        QTest::newRow("not cut") << 40 << qint64(-1) << QString();
        QTest::newRow("exactly the cap") << 1000 << qint64(1000) << QString();
        QTest::newRow("a million") << 1000 << qint64(1000068) << "showing the newest 1000 of 1 000 068";
        QTest::newRow("one more") << 1000 << qint64(1001) << "showing the newest 1000 of 1 001";
        // matched is qint64, so counts past the int range are grouped the same way.
        QTest::newRow("billions") << 1000 << qint64(12345678901) << "showing the newest 1000 of 12 345 678 901";
    }

    void cutText()
    {
        QFETCH(int, rows);
        QFETCH(qint64, matched);
        QFETCH(QString, text);
        AuditBuildResult r;
        r.rows = rows;
        r.matched = matched;
        QCOMPARE(cancelledTransCutText(r), text);
    }

    void colourRequestRow_data()
    {
        // wholeStatus chooses whether the colour goes on column 0 or on status columns 4 and 5;
        // before4 is painted on column 4 first.
        QTest::addColumn<bool>("wholeStatus");
        QTest::addColumn<int>("before4");
        QTest::addColumn<QVector<int>>("after");   // columns 0, 4, 5

        QTest::newRow("column 0") << false << None << QVector<int>{Red, None, None};
        QTest::newRow("status columns") << true << None << QVector<int>{None, Red, Red};
        // When column 4 already has a colour, both status columns are painted 0 instead of the
        // given Red.
        QTest::newRow("status already painted: colour 0") << true << Green << QVector<int>{None, 0, 0};
    }

    void colourRequestRow()
    {
        QFETCH(bool, wholeStatus);
        QFETCH(int, before4);
        QFETCH(QVector<int>, after);
        AuditTable t;
        t.reset(cancelledTransHeaders());
        t.appendRow({});
        t.setColour(0, 4, before4);
        ColourRequestRow(t, 0, Red, wholeStatus);
        QCOMPARE((QVector<int>{t.colour(0, 0), t.colour(0, 4), t.colour(0, 5)}), after);
    }

    void recentLogins()
    {
        SmallSite site;
        // Three log-ins on different days; the log lists them newest first, after a tab-separated
        // header line.
        site.execute({QStringLiteral("INSERT INTO Password.dbo.tbUserLogin VALUES ('101', '10', '2026-12-10 07:58:00'), "
                                     "('299', '05', '2026-12-12 07:10:00'), ('8', '20', '2026-12-11 08:30:00')")});
        AuditTable table;
        QStringList logged;
        const AuditBuildResult r = buildRecentLogins(site.conn, table, {[&](const QString &e) { logged << e; }, {}});
        QVERIFY2(r.ok(), qPrintable(r.error));
        // 299 has no employee name, so its name field stays empty between the tabs.
        QCOMPARE(logged, (QStringList{QStringLiteral("loginDate\tEmpID\tEmpName\tDepartmentID"),
                                      QStringLiteral("2026-12-12 07:10:00\t299\t\t05"),
                                      QStringLiteral("2026-12-11 08:30:00\t8\tADMIN, ADMIN\t20"),
                                      QStringLiteral("2026-12-10 07:58:00\t101\tVillacorta, Ines\t10")}));
        QCOMPARE(table.rowCount(), 3);

        // With the table gone the build fails; passing no AuditRun is allowed.
        site.execute({QStringLiteral("DROP TABLE Password.dbo.tbUserLogin")});
        QVERIFY(!buildRecentLogins(site.conn, table).ok());
    }

    // A text cell that a spreadsheet would take for a formula is written as text; numbers,
    // signed or not, stay numbers.
    void csvCells_data()
    {
        // Text that starts with =, +, - or @ and is not a number gets a leading apostrophe and is
        // quoted; inner quotes are doubled.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << "=1+1" << "\"'=1+1\"";
        QTest::newRow("formula with quotes") << "=HYPERLINK(\"x\")" << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("plus text") << "+cmd|' /C calc'!A0" << "\"'+cmd|' /C calc'!A0\"";
        QTest::newRow("minus text") << "-abc" << "\"'-abc\"";
        QTest::newRow("at") << "@SUM(A1)" << "\"'@SUM(A1)\"";
        QTest::newRow("a lone minus") << "-" << "\"'-\"";
        QTest::newRow("negative amount") << "-150.00" << "-150.00";
        QTest::newRow("signed number") << "+5" << "+5";
        QTest::newRow("exponent") << "-1.5E3" << "-1.5E3";
        // A comma forces quotes even on a number, but no apostrophe is added because the number is
        // still read as one.
        QTest::newRow("thousands, quoted for the comma") << "-1,234.50" << "\"-1,234.50\"";
        QTest::newRow("plain text") << "LB000140" << "LB000140";
        QTest::newRow("a minus inside") << "1-2" << "1-2";
    }
    void csvCells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, written);
        AuditTable t;
        t.reset({QStringLiteral("A")});
        t.appendRow({cell});
        // The header line comes first and every line ends in CRLF.
        QCOMPARE(auditTableCsv(t), QStringLiteral("A\r\n") + written + QStringLiteral("\r\n"));
    }

    void exportedText()
    {
        AuditTable t;
        // A column with an empty header is left out of both exports, so "hidden" is never written.
        t.reset({QStringLiteral("A"), QStringLiteral("B"), QString()});
        t.appendRow({QStringLiteral("x, y"), QStringLiteral("say \"hi\"\tnow"), QStringLiteral("hidden")});
        QCOMPARE(auditTableCsv(t), QStringLiteral("A,B\r\n\"x, y\",\"say \"\"hi\"\"\tnow\"\r\n"));
        // The TSV form does no quoting: the tab inside the cell becomes a space and lines end in
        // LF.
        QCOMPARE(auditTableTsv(t), QStringLiteral("A\tB\nx, y\tsay \"hi\" now\n"));
    }
};

// Runs the tests with a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestAuditReports)
#include "tst_auditreports.moc"
