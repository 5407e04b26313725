// The audit panel of the admin window, offscreen, on the sample hospital: its controls, the
// dates it starts with, and what each button does.

#include "AuditFixture.h"
#include "config/SiteFixture.h"

#include "admin/AuditPanel.h"
#include "admin/AuditTableModel.h"
#include "admin/ReportComponent.h"
#include "admin/PrintDialogOutput.h"
#include "admin/ReportOutput.h"
#include "platform/Clock.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The operator at the print preview: looks at the pages (through Qt's own preview widget,
// which asks for them as the dialog does), then prints them to `path` with "Print to File
// (PDF)", or closes the preview when `path` is empty.
struct PreviewThenPdf {
    // Set by aggregate initialization as the first member, so PreviewThenPdf{somePath} fills only
    // this and the three counters below keep their defaults.
    QString path;
    // Counts calls; the printing tests expect exactly 1, so the preview must open once per Print
    // click and never for the Show buttons.
    int shown = 0;
    // Stays -1 until the preview has rendered, so a check of pagesSeen >= 1 also fails when this
    // operator never ran.
    int pagesSeen = -1;
    // The printer's document name as it arrives, which printThroughThePreview compares with the
    // report's title, for example "Recent Logins".
    QString title;
    // Reached through std::ref, so the fields written here belong to the test's own object and can
    // be read after the click returns; paintRequested paints the report's pages on whichever
    // printer it is handed.
    void operator()(QPrinter &printer, const std::function<void(QPrinter *)> &paintRequested)
    {
        ++shown;
        title = printer.docName();
        // Bound to the same printer the report set up, so the output format and file name set
        // below apply to the pages this widget has already laid out.
        QPrintPreviewWidget preview(&printer);
        // The preview is the connection's context, so the callback is disconnected when the
        // preview goes out of scope at the end of this call.
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, paintRequested);
        // Makes the widget request the pages now, so pageCount below reflects what the report
        // painted.
        preview.updatePreview();
        pagesSeen = preview.pageCount();
        // Mirrors an operator closing the preview: nothing is printed, and previewClosed relies on
        // no message being shown.
        if (path.isEmpty())
            return;
        // PDF format together with a file name makes print() write the pages to path instead of a
        // physical printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Paints the pages again through the same paintRequested callback, this time onto the
        // printer aimed at the file.
        preview.print();
    }
};

// Each test builds its own AuditPanel; init and cleanup give every test a fresh SiteFixture, the
// sample database and the fixed clock, then undo them.
class TestAuditPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<SiteFixture> m_site;
    // Fixed at 13 Dec 2026 09:00, so a panel built without resetting it starts with 11/13/2026 to
    // 12/13/2026, the first row of startDates.
    platform::SettableClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};

    // Looks a child up by object name and warns with that name when it is missing, so the test log
    // says which control was absent before the null pointer is used.
    template <class T>
    static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }

    // More cancellations than the grid lists (1002 against 1000), on the connection the panel uses.
    static void fillPastTheCut(audittest::SmallSite &site)
    {
        // One transaction around all the inserts, committed before any panel queries them.
        site.conn.beginTrans();
        // 1002 rows, all dated 2026-12-01 08:00:00, two more than the 1000 the grid lists.
        for (int i = 0; i < 1002; ++i)
            site.cancelled(QStringLiteral("OR%1").arg(i), QStringLiteral("2026-12-01 08:00:00"));
        site.conn.commitTrans();
        // Replaces the sample-site server chosen in init, so panels built after this call read the
        // small site's billing database.
        SaveDBServer(db::embeddedConnectionString(site.folder(), QStringLiteral("billing")));
    }

private Q_SLOTS:
    // Order matters: the fixture first, then the sample hospital's billing database, the fixed
    // clock, and a reset report object, so nothing made by an earlier test carries over.
    void init()
    {
        // Tests read this fixture's log and the dialogs it records (m_site->log, m_site->dialogs)
        // after working the panel.
        m_site = std::make_unique<SiteFixture>();
        SaveDBServer(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("billing")));
        platform::setClock(&m_clock);
        resetReportObjectForTests();
    }

    // Undoes init's global settings before the fixture itself is released last.
    void cleanup()
    {
        platform::setClock(nullptr);
        // The printing tests hand setReportOutput the address of an output object on their own
        // stack; clearing it here keeps the next test from being given that object.
        setReportOutput(nullptr);
        m_site.reset();
    }

    // Each row pairs an object name with its exact caption, including the '&' that marks the
    // mnemonic in a button's text.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("cmdCancelledTrans") << "cmdCancelledTrans" << "&Show Cancelled Trans";
        QTest::newRow("cmdPrintCancelled") << "cmdPrintCancelled" << "P&rint";
        QTest::newRow("cmdRecentLogin") << "cmdRecentLogin" << "Recent &Logins";
        QTest::newRow("cmdPrint") << "cmdPrint" << "&Print";
        QTest::newRow("lblStartDate") << "lblStartDate" << "Start Date";
        QTest::newRow("lblEndDate") << "lblEndDate" << "End Date";
    }

    // The name is tried as a button first, then as a label, and the row fails with the name when
    // neither exists; every row also checks that both date boxes and the grid exist.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        AuditPanel panel;
        if (auto *b = panel.findChild<QPushButton *>(name))
            QCOMPARE(b->text(), caption);
        else if (auto *l = panel.findChild<QLabel *>(name))
            QCOMPARE(l->text(), caption);
        else
            QFAIL(qPrintable(name));
        QVERIFY(panel.findChild<QLineEdit *>(QStringLiteral("txtStartDate")));
        QVERIFY(panel.findChild<QLineEdit *>(QStringLiteral("txtEndDate")));
        QVERIFY(panel.findChild<QTableView *>(QStringLiteral("grdCancelled")));
    }

    // The start is the same day one month before, clamped to that month's last day: 31 Mar 2026
    // gives 02/28/2026 because 2026 is not a leap year, and 5 Jan 2026 rolls back to 12/05/2025.
    void startDates_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("mid-month") << QDate(2026, 12, 13) << "11/13/2026" << "12/13/2026";
        QTest::newRow("end of a long month") << QDate(2026, 3, 31) << "02/28/2026" << "03/31/2026";
        QTest::newRow("January") << QDate(2026, 1, 5) << "12/05/2025" << "01/05/2026";
    }

    void startDates()
    {
        QFETCH(QDate, today);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // Set before the panel is built, because the boxes are checked right after construction
        // with no click.
        m_clock.set(QDateTime(today, QTime(9, 0)));
        AuditPanel panel;
        QCOMPARE(child<QLineEdit>(panel, "txtStartDate")->text(), start);
        QCOMPARE(child<QLineEdit>(panel, "txtEndDate")->text(), end);
        // The empty model already has its 13 columns before any report runs.
        QCOMPARE(panel.gridModel().columnCount(), 13);
        QCOMPARE(panel.gridModel().rowCount(), 0);
    }

    void showCancelledTrans()
    {
        AuditPanel panel;
        panel.show();
        child<QLineEdit>(panel, "txtStartDate")->setText(audittest::SampleStart);
        child<QLineEdit>(panel, "txtEndDate")->setText(audittest::SampleEnd);
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);

        const AuditTableModel &m = panel.gridModel();
        auto *grid = child<QTableView>(panel, "grdCancelled");
        // The grid shows the panel's own model object, so every check on gridModel() below is a
        // check on what is on screen.
        QCOMPARE(grid->model(), &m);
        QVERIFY(grid->isVisible());
        QVERIFY(m.rowCount() >= 40);
        // Column 10 is RequestNum, the same position as in tst_auditprint's Headers.
        QCOMPARE(m.headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("RequestNum"));
        // The designed widths at least.
        const int dpi = grid->logicalDpiX();
        QVERIFY(grid->horizontalHeader()->sectionSize(0) >= 2100 * dpi / 1440);
        QVERIFY(grid->horizontalHeader()->sectionSize(7) >= 2000 * dpi / 1440);
        QVERIFY(grid->horizontalHeader()->sectionSize(1) >= 1200 * dpi / 1440);

        // The receipt whose laboratory request still waits is red, with the last request's status.
        int row = -1;
        // Scans every row, so the last matching row wins, and row stays -1 when no row matches.
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.data(m.index(r, 3), Qt::DisplayRole).toString() == QLatin1String("LB000130;PH000131;XR000132"))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(m.data(m.index(row, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        // The status column shows the last request number with its status letter, rather than one
        // entry per request.
        QCOMPARE(m.data(m.index(row, 4), Qt::DisplayRole).toString(), QStringLiteral("XR000132: Y"));
        QCOMPARE(m.data(m.index(row, 10), Qt::DisplayRole).toString(), QStringLiteral("XQ000210"));
        // CancelledBy is written as the name followed by the user id in parentheses.
        QCOMPARE(m.data(m.index(row, 8), Qt::DisplayRole).toString(), QStringLiteral("Sarmiento, Dario( 102)"));
        // The query also leaves this entry in the fixture's log, and shows no dialog.
        QVERIFY(m_site->log.content.contains(QLatin1String("   L000501 W")));
        QVERIFY(m_site->dialogs.shown.isEmpty());
        // The sample month has far fewer than 1000 rows, so the cut notice stays hidden.
        QVERIFY(!child<QLabel>(panel, "lblCancelledCut")->isVisible());
    }

    // Every value and header of the grid, and both dates, show whole, at the usual font and
    // at 14 points.
    void valuesWhole_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("usual font") << 0;
        QTest::newRow("14 points") << 14;
    }
    void valuesWhole()
    {
        QFETCH(int, points);
        AuditPanel panel;
        // Zero keeps the panel's default font; otherwise only the point size changes, and child
        // widgets inherit the new font.
        if (points) {
            QFont f = panel.font();
            f.setPointSize(points);
            panel.setFont(f);
        }
        // Shown before measuring, so the layouts have given the boxes and the grid columns their
        // real sizes.
        panel.show();
        auto *start = child<QLineEdit>(panel, "txtStartDate");
        start->setText(audittest::SampleStart);
        child<QLineEdit>(panel, "txtEndDate")->setText(audittest::SampleEnd);
        for (const char *name : {"txtStartDate", "txtEndDate"}) {
            QLineEdit *box = child<QLineEdit>(panel, name);
            // The text's width must fit the box's contents rectangle with 4 pixels to spare.
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= box->contentsRect().width() - 4, name);
        }
        // Both reports go through the same grid in turn, so column widths must be reset for each
        // model, not kept from the previous one.
        for (const char *name : {"cmdRecentLogin", "cmdCancelledTrans"}) {
            QTest::mouseClick(child<QPushButton>(panel, name), Qt::LeftButton);
            const AuditTableModel &m = panel.gridModel();
            auto *grid = child<QTableView>(panel, "grdCancelled");
            // Measured with the grid's font, which at 14 points is inherited from the panel.
            const QFontMetrics fm(grid->font());
            for (int c = 0; c < m.columnCount(); ++c) {
                int widest = 0;
                for (int r = 0; r < m.rowCount(); ++r)
                    widest = std::max(widest, fm.horizontalAdvance(m.data(m.index(r, c), Qt::DisplayRole).toString()));
                // Strictly narrower than the section; on failure the message gives the report, the
                // column index, the widest text and the column width.
                QVERIFY2(widest < grid->horizontalHeader()->sectionSize(c),
                         qPrintable(QStringLiteral("%1 column %2: %3 of %4").arg(QLatin1String(name)).arg(c).arg(widest)
                                        .arg(grid->horizontalHeader()->sectionSize(c))));
                // The column must also be at least as wide as its header's own size hint, so the
                // titles show whole.
                QVERIFY(grid->horizontalHeader()->sectionSizeHint(c) <= grid->horizontalHeader()->sectionSize(c));
            }
        }
    }

    // More cancellations than the grid lists: the window says so.
    void cutSaid()
    {
        audittest::SmallSite site;
        fillPastTheCut(site);
        AuditPanel panel;
        panel.show();
        // With both boxes empty the range is open, so all 1002 rows dated 2026-12-01 qualify.
        child<QLineEdit>(panel, "txtStartDate")->clear();
        child<QLineEdit>(panel, "txtEndDate")->clear();
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QCOMPARE(panel.gridModel().rowCount(), 1000);
        auto *cut = child<QLabel>(panel, "lblCancelledCut");
        QVERIFY(cut->isVisible());
        // The total is written with a space as the thousands separator: 1002 reads "1 002".
        QCOMPARE(cut->text(), QStringLiteral("showing the newest 1000 of 1 002 cancellations of the range"));
    }

    void typedDateRefused()
    {
        AuditPanel panel;
        // A valid date followed by more text: the whole text must be refused, not read up to the
        // first date it contains.
        child<QLineEdit>(panel, "txtStartDate")->setText(QStringLiteral("12/01/2026' or '1'='1"));
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        // One dialog naming the box and the expected format, and quoting the text exactly as
        // typed.
        QCOMPARE(m_site->dialogs.texts(), QStringList{QStringLiteral("Start Date is not a date (mm/dd/yyyy): 12/01/2026' or '1'='1")});
        // The grid is left empty after the refusal.
        QCOMPARE(panel.gridModel().rowCount(), 0);
    }

    // Enter in either date box runs the report for the range typed.
    void enterRunsTheReport_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("start date") << "txtStartDate";
        QTest::newRow("end date") << "txtEndDate";
    }
    void enterRunsTheReport()
    {
        QFETCH(QString, box);
        AuditPanel panel;
        panel.show();
        child<QLineEdit>(panel, "txtStartDate")->setText(audittest::SampleStart);
        child<QLineEdit>(panel, "txtEndDate")->setText(audittest::SampleEnd);
        // Return is pressed in the box itself; no button is clicked.
        QTest::keyClick(panel.findChild<QLineEdit *>(box), Qt::Key_Return);
        QVERIFY(panel.gridModel().rowCount() >= 40);
        // TransDate as the first header shows the cancelled-transactions report ran, not the
        // log-ins.
        QCOMPARE(panel.gridModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("TransDate"));
    }

    // The log-ins show in the grid, and in the log with their header above the rows, newest
    // log-in first.
    void recentLogins()
    {
        AuditPanel panel;
        panel.show();
        // The cancelled report runs first, so the same model has to switch from 13 columns to the
        // log-ins' 4.
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(panel, "cmdRecentLogin"), Qt::LeftButton);
        const AuditTableModel &m = panel.gridModel();
        QCOMPARE(m.columnCount(), 4);
        QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("EmpName"));
        QVERIFY(m.rowCount() >= 2);
        QStringList when;
        for (int r = 0; r < m.rowCount(); ++r)
            when << m.data(m.index(r, 0), Qt::DisplayRole).toString();
        QStringList newestFirst = when;
        // A copy sorted in descending order must equal the grid's order; this works because the
        // dates are yyyy-MM-dd hh:mm:ss strings, which sort as text in time order.
        std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
        QCOMPARE(when, newestFirst);
        // indexOf gives -1 when no row has this time; the qsizetype result is narrowed to int for
        // the row index.
        const int admin = int(when.indexOf(QStringLiteral("2026-12-11 08:30:00")));
        QVERIFY(admin >= 0);
        QCOMPARE(m.data(m.index(admin, 2), Qt::DisplayRole).toString(), QStringLiteral("ADMIN, ADMIN"));
        QVERIFY(child<QTableView>(panel, "grdCancelled")->isVisible());

        const QString log = m_site->log.content;
        // One tab-separated log row: the time, EmpID 8, the name and DepartmentID 20, in the
        // header's column order.
        QVERIFY(log.contains(QLatin1String("2026-12-11 08:30:00\t8\tADMIN, ADMIN\t20")));
        const qsizetype header = log.indexOf(QLatin1String("loginDate\tEmpID\tEmpName\tDepartmentID"));
        // The trailing tab anchors the match to a row's first field; the newest row must follow
        // the header and precede the second row.
        const qsizetype newest = log.indexOf(when.at(0) + u'\t');
        const qsizetype second = log.indexOf(when.at(1) + u'\t');
        QVERIFY(header >= 0);
        // On failure the first 400 characters of the log are printed.
        QVERIFY2(header < newest && newest < second, qPrintable(log.left(400)));
        QVERIFY(m_site->dialogs.shown.isEmpty());
    }

    // Each Print button shows its report in a preview first; printed from there to a PDF file,
    // the window says where the file is. "Print" prints the cancelled transactions, "&Print"
    // what the grid shows.
    void printThroughThePreview_data()
    {
        // The clicks run in order; the last Print click decides which report prints.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");   // a text of a row that must be printed
        // A header that belongs only to the other report, so printing the wrong report fails the
        // check.
        QTest::addColumn<QString>("absent");
        // cmdPrintCancelled prints Cancelled Trans even while log-ins are shown; cmdPrint prints
        // whichever report was shown last.
        QTest::newRow("Print, cancelled shown") << QStringList{"cmdCancelledTrans", "cmdPrintCancelled"} << "Cancelled Trans"
                                                << "LB000130;PH000131" << "EmpName";
        QTest::newRow("Print, log-ins shown") << QStringList{"cmdCancelledTrans", "cmdRecentLogin", "cmdPrintCancelled"}
                                              << "Cancelled Trans" << "LB000130;PH000131" << "EmpName";
        QTest::newRow("&Print, log-ins shown") << QStringList{"cmdCancelledTrans", "cmdRecentLogin", "cmdPrint"}
                                               << "Recent Logins" << "ADMIN, ADMIN" << "PaymentFor";
        QTest::newRow("&Print, cancelled shown") << QStringList{"cmdRecentLogin", "cmdCancelledTrans", "cmdPrint"}
                                                 << "Cancelled Trans" << "LB000130;PH000131" << "EmpName";
    }
    void printThroughThePreview()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, title);
        QFETCH(QString, row);
        QFETCH(QString, absent);
        AuditPanel panel;
        child<QLineEdit>(panel, "txtStartDate")->setText(audittest::SampleStart);
        child<QLineEdit>(panel, "txtEndDate")->setText(audittest::SampleEnd);
        // Removed with the printed PDF when the test ends.
        QTemporaryDir dir;
        PreviewThenPdf preview{dir.filePath(QStringLiteral("printed.pdf"))};
        // std::ref makes PrintDialogOutput call this very object, so the counters read below are
        // the ones the preview wrote.
        PrintDialogOutput out(std::ref(preview));
        setReportOutput(&out);
        for (const QString &name : clicks)
            QTest::mouseClick(panel.findChild<QPushButton *>(name), Qt::LeftButton);
        // Exactly one preview over all the clicks: the Show buttons never open one.
        QCOMPARE(preview.shown, 1);
        QVERIFY(preview.pagesSeen >= 1);
        QCOMPARE(preview.title, title);
        // The only dialog is the saved-file message, giving the path with the platform's native
        // separators.
        QCOMPARE(m_site->dialogs.texts(),
                 QStringList{QStringLiteral("The report \"%1\" was saved to %2").arg(title, QDir::toNativeSeparators(preview.path))});
        // The PDF is read back as text: the title and the row text must be present, and the other
        // report's header must not.
        const QString text = audittest::pdfText(preview.path);
        QVERIFY2(text.contains(title), qPrintable(text.left(300)));
        QVERIFY(text.contains(row));
        QVERIFY(!text.contains(absent));
    }

    // Closing the preview prints nothing and says nothing.
    void previewClosed()
    {
        AuditPanel panel;
        QTest::mouseClick(child<QPushButton>(panel, "cmdRecentLogin"), Qt::LeftButton);
        // An empty path makes the operator return right after looking at the pages, before
        // anything is printed.
        PreviewThenPdf preview{QString()};
        PrintDialogOutput out(std::ref(preview));
        setReportOutput(&out);
        QTest::mouseClick(child<QPushButton>(panel, "cmdPrint"), Qt::LeftButton);
        QCOMPARE(preview.shown, 1);
        QVERIFY(preview.pagesSeen >= 1);
        // No message, since no file was written.
        QVERIFY(m_site->dialogs.shown.isEmpty());
    }

    // The program's own preview is Qt's print preview dialog, holding the report's pages
    // before anything is printed.
    void theProgramShowsQtsPreview()
    {
        AuditPanel panel;
        QTest::mouseClick(child<QPushButton>(panel, "cmdRecentLogin"), Qt::LeftButton);
        // Built without an operator, so Print opens the real print preview dialog.
        PrintDialogOutput out;
        setReportOutput(&out);
        int pages = -1;
        QString title;
        // Queued before the click; it fires inside the event loop the dialog runs while the click
        // is still in progress, reads the dialog's title and page count, and rejects it so the
        // click can return.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w); dialog && dialog->isVisible()) {
                    title = dialog->windowTitle();
                    pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
                    // Rejecting stands in for closing the preview, so nothing prints and no
                    // message is shown.
                    dialog->reject();
                }
        });
        QTest::mouseClick(child<QPushButton>(panel, "cmdPrint"), Qt::LeftButton);
        // The dialog's title is the report name followed by " - Print Preview".
        QCOMPARE(title, QStringLiteral("Recent Logins - Print Preview"));
        QVERIFY(pages >= 1);
        QVERIFY(m_site->dialogs.shown.isEmpty());
    }

    // What appears and disappears (the grid while it fills, the line saying the list was cut)
    // keeps its place: nothing else moves.
    void nothingMoves()
    {
        audittest::SmallSite site;
        fillPastTheCut(site);
        AuditPanel panel;
        // A fixed size, so the two snapshots are compared at the same window geometry.
        panel.resize(1000, 500);
        panel.show();
        // Waits until the window is exposed, so the layout has settled before the first snapshot.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // One "name x,y wxh" entry per named child in findChildren order, skipping Qt's own "qt_"
        // children.
        const auto geometries = [&panel] {
            QStringList g;
            for (QWidget *w : panel.findChildren<QWidget *>())
                if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                    g << QStringLiteral("%1 %2,%3 %4x%5").arg(w->objectName()).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
            return g;
        };
        const QStringList before = geometries();
        child<QLineEdit>(panel, "txtStartDate")->clear();
        child<QLineEdit>(panel, "txtEndDate")->clear();
        // With the dates cleared, the 1002 rows pass the cut and the notice appears; unchanged
        // geometries show its place was already kept while it was hidden.
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QVERIFY(child<QLabel>(panel, "lblCancelledCut")->isVisible());
        QCOMPARE(geometries(), before);
        // Showing the log-ins hides the notice again, and still nothing moves.
        QTest::mouseClick(child<QPushButton>(panel, "cmdRecentLogin"), Qt::LeftButton);
        QVERIFY(child<QLabel>(panel, "lblCancelledCut")->isHidden());
        QCOMPARE(geometries(), before);
    }
};

QTEST_MAIN(TestAuditPanel)
#include "tst_auditpanel.moc"
