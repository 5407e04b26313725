// The audit panel of the admin window, offscreen, on the sample hospital: its controls, the
// dates it starts with, and what each button does.

#include "AuditFixture.h"
#include "config/SiteFixture.h"

#include "admin/AuditPanel.h"
#include "admin/AuditTableModel.h"
#include "admin/ReportComponent.h"
#include "admin/ReportOutput.h"
#include "platform/Clock.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class TestAuditPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<SiteFixture> m_site;
    platform::SettableClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};

    template <class T>
    static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_site = std::make_unique<SiteFixture>();
        SaveDBServer(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("billing")));
        platform::setClock(&m_clock);
        resetReportObjectForTests();
    }

    void cleanup()
    {
        platform::setClock(nullptr);
        setReportOutput(nullptr);
        m_site.reset();
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("cmdCancelledTrans") << "cmdCancelledTrans" << "Show Cancelled Trans";
        QTest::newRow("cmdPrintCancelled") << "cmdPrintCancelled" << "Print";
        QTest::newRow("cmdRecentLogin") << "cmdRecentLogin" << "Recent Logins";
        QTest::newRow("cmdPrint") << "cmdPrint" << "&Print";
        QTest::newRow("lblStartDate") << "lblStartDate" << "Start Date";
        QTest::newRow("lblEndDate") << "lblEndDate" << "End Date";
    }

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
        m_clock.set(QDateTime(today, QTime(9, 0)));
        AuditPanel panel;
        QCOMPARE(child<QLineEdit>(panel, "txtStartDate")->text(), start);
        QCOMPARE(child<QLineEdit>(panel, "txtEndDate")->text(), end);
        QCOMPARE(panel.cancelledModel().columnCount(), 13);
        QCOMPARE(panel.cancelledModel().rowCount(), 0);
    }

    void showCancelledTrans()
    {
        AuditPanel panel;
        panel.show();
        child<QLineEdit>(panel, "txtStartDate")->setText(audittest::SampleStart);
        child<QLineEdit>(panel, "txtEndDate")->setText(audittest::SampleEnd);
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);

        const AuditTableModel &m = panel.cancelledModel();
        auto *grid = child<QTableView>(panel, "grdCancelled");
        QCOMPARE(grid->model(), &m);
        QVERIFY(grid->isVisible());
        QVERIFY(m.rowCount() >= 40);
        QCOMPARE(m.headerData(10, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("RequestNum"));
        const int dpi = grid->logicalDpiX();
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 2100 * dpi / 1440);
        QCOMPARE(grid->horizontalHeader()->sectionSize(7), 2000 * dpi / 1440);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 1200 * dpi / 1440);

        // The receipt whose laboratory request still waits is red, with the last request's status.
        int row = -1;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.data(m.index(r, 3), Qt::DisplayRole).toString() == QLatin1String("LB000130;PH000131;XR000132"))
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(m.data(m.index(row, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(m.data(m.index(row, 4), Qt::DisplayRole).toString(), QStringLiteral("XR000132: Y"));
        QCOMPARE(m.data(m.index(row, 10), Qt::DisplayRole).toString(), QStringLiteral("XQ000210"));
        QCOMPARE(m.data(m.index(row, 8), Qt::DisplayRole).toString(), QStringLiteral("Sarmiento, Dario( 102)"));
        QVERIFY(m_site->log.content.contains(QLatin1String("   L000501 W")));
        QVERIFY(m_site->dialogs.shown.isEmpty());
        QVERIFY(!child<QLabel>(panel, "lblCancelledCut")->isVisible());
    }

    // More cancellations than the grid lists: the window says so.
    void cutSaid()
    {
        audittest::SmallSite site;
        site.conn.beginTrans();
        for (int i = 0; i < 1002; ++i)
            site.cancelled(QStringLiteral("OR%1").arg(i), QStringLiteral("2026-12-01 08:00:00"));
        site.conn.commitTrans();
        SaveDBServer(db::embeddedConnectionString(site.folder(), QStringLiteral("billing")));
        AuditPanel panel;
        panel.show();
        child<QLineEdit>(panel, "txtStartDate")->clear();
        child<QLineEdit>(panel, "txtEndDate")->clear();
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QCOMPARE(panel.cancelledModel().rowCount(), 1000);
        auto *cut = child<QLabel>(panel, "lblCancelledCut");
        QVERIFY(cut->isVisible());
        QCOMPARE(cut->text(), QStringLiteral("showing the newest 1000 of 1 002 cancellations of the range"));
    }

    void typedDateRefused()
    {
        AuditPanel panel;
        child<QLineEdit>(panel, "txtStartDate")->setText(QStringLiteral("12/01/2026' or '1'='1"));
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QCOMPARE(m_site->dialogs.texts(), QStringList{QStringLiteral("Start Date is not a date (mm/dd/yyyy): 12/01/2026' or '1'='1")});
        QCOMPARE(panel.cancelledModel().rowCount(), 0);
    }

    void printCancelled()
    {
        AuditPanel panel;
        QTest::mouseClick(child<QPushButton>(panel, "cmdCancelledTrans"), Qt::LeftButton);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        PdfReportOutput out(pdf);
        setReportOutput(&out);
        QTest::mouseClick(child<QPushButton>(panel, "cmdPrintCancelled"), Qt::LeftButton);
        QVERIFY(m_site->dialogs.shown.isEmpty());
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    void recentLogins()
    {
        AuditPanel panel;
        QTest::mouseClick(child<QPushButton>(panel, "cmdRecentLogin"), Qt::LeftButton);
        QVERIFY(m_site->log.content.contains(QLatin1String("loginDate\tEmpID\tEmpName\tDepartmentID")));
        QVERIFY(m_site->log.content.contains(QLatin1String("2026-12-11 08:30:00\t8\tADMIN, ADMIN\t20")));
        QCOMPARE(panel.cancelledModel().rowCount(), 0);
    }

    void secondPrintButtonDoesNothing()
    {
        AuditPanel panel;
        QTemporaryDir dir;
        PdfReportOutput out(dir.filePath(QStringLiteral("none.pdf")));
        setReportOutput(&out);
        QTest::mouseClick(child<QPushButton>(panel, "cmdPrint"), Qt::LeftButton);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
        QVERIFY(m_site->log.content.isEmpty());
        QVERIFY(m_site->dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestAuditPanel)
#include "tst_auditpanel.moc"
