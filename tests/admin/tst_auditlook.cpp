// How the audit grid and its printed report look: the text on every request colour reads at
// 4.5:1 or more (the accessibility guideline for normal text), and amounts carry two decimals,
// right-aligned, in the grid and in the PDF.

#include "AuditFixture.h"

#include "admin/AuditTableModel.h"
#include "admin/CancelledTrans.h"
#include "admin/GridReport.h"
#include "admin/ReportOutput.h"
#include "platform/AmountText.h"
#include "platform/TextContrast.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

QColor fromNumber(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

} // namespace

class TestAuditLook : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    // Reference figures of the guideline's formula.
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(255, 0, 0) << QColor(255, 0, 0) << 1.0;
        QTest::newRow("black on red") << QColor(Qt::black) << QColor(255, 0, 0) << 5.252;
        QTest::newRow("white on red") << QColor(Qt::white) << QColor(255, 0, 0) << 3.998;
        QTest::newRow("black on green") << QColor(Qt::black) << QColor(0, 255, 0) << 15.304;
        QTest::newRow("white on #777") << QColor(Qt::white) << QColor(0x77, 0x77, 0x77) << 4.478;
    }
    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(platform::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(platform::contrastRatio(a, b))));
        QCOMPARE(platform::contrastRatio(a, b), platform::contrastRatio(b, a));
    }

    // Every colour a cancelled-transaction row is painted with (laboratory or radiology request
    // found: green; waiting or finished: red; the repaint of an already painted status: 0),
    // and the printed header's grey: the grid's text colour on it, and the PDF's.
    void requestColours_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("green, a request found") << 65280;
        QTest::newRow("red, waiting or finished") << 255;
        QTest::newRow("0, status painted twice") << 0;
        QTest::newRow("printed header grey") << 0xE1E1E1;
        // The colours any caller may pass: the darkest mid-tones are the hardest case.
        QTest::newRow("blue") << 0xFF0000;
        QTest::newRow("mid grey") << 0x777777;
        QTest::newRow("dark yellow") << 0x008080;
    }
    void requestColours()
    {
        QFETCH(int, colour);
        // One column, so that the painted cell spans the printed page.
        AuditTable t;
        t.reset({QStringLiteral("TransDate")});
        t.appendRow({QStringLiteral("2026-12-01 08:00:00 LB000130;PH000131;XR000132")});
        ColourRequestRow(t, 0, colour, false);
        AuditTableModel m;
        m.setTable(t);
        const QModelIndex cell = m.index(0, 0);
        const QColor background = m.data(cell, Qt::BackgroundRole).value<QColor>();
        QCOMPARE(background, fromNumber(colour));   // the colour keeps its meaning
        const QColor text = m.data(cell, Qt::ForegroundRole).value<QColor>();
        QVERIFY2(platform::contrastRatio(text, background) >= platform::LeastTextContrast,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), background.name())
                                .arg(platform::contrastRatio(text, background))));

        // The PDF: the darkest and the lightest pixel inside the painted cell are the background
        // and the text drawn on it.
        const QString pdf = m_tmp.filePath(QStringLiteral("colour.pdf"));
        PdfReportOutput out(pdf);
        QVERIFY(out.print(QStringLiteral("Colours"), [&](QPagedPaintDevice &d, QString *e) {
            return renderGridReport(d, m, {QStringLiteral("Colours"), {}, {}}, e) > 0;
        }, nullptr));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils, scripts/setup.sh) draws the PDF");
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                                QStringLiteral("-singlefile"), pdf, m_tmp.filePath(QStringLiteral("colour"))}),
                 0);
        const QImage page = QImage(m_tmp.filePath(QStringLiteral("colour.png"))).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!page.isNull());
        // The painted cell spans the page: its pixel rows hold a long run of the background,
        // which no glyph of the heading makes. Inside those runs, the pixel that contrasts most
        // with the background is the core of the text drawn on it.
        const QRgb bg = background.rgb();
        QColor text_;
        int rows = 0;
        for (int y = 0; y < page.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            int first = -1, last = -1, run = 0;
            for (int x = 0; x < page.width(); ++x) {
                run = (line[x] & 0xFFFFFF) == (bg & 0xFFFFFF) ? run + 1 : 0;
                if (run >= 400) {
                    if (first < 0)
                        first = x - run + 1;
                }
                if (run > 0 && first >= 0)
                    last = x;
            }
            if (first < 0)
                continue;
            ++rows;
            for (int x = first + 2; x < last - 2; ++x) {
                const QColor p = QColor::fromRgb(line[x]);
                if (!text_.isValid() || platform::contrastRatio(p, background) > platform::contrastRatio(text_, background))
                    text_ = p;
            }
        }
        QVERIFY2(rows > 5, "the painted cell was not found on the page");
        QVERIFY(text_.isValid());
        const double printed = platform::contrastRatio(text_, background);
        QVERIFY2(printed >= platform::LeastTextContrast,
                 qPrintable(QStringLiteral("printed text %1 on %2: %3").arg(text_.name(), background.name()).arg(printed)));
    }

    void amountText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "100" << "100.00";
        QTest::newRow("one decimal") << "99.5" << "99.50";
        QTest::newRow("money's four decimals") << "1234.5000" << "1234.50";
        QTest::newRow("half a cent rounds up") << "0.005" << "0.01";
        QTest::newRow("a binary fraction does not shift it") << "1.005" << "1.01";
        QTest::newRow("negative") << "-150" << "-150.00";
        QTest::newRow("negative rounding to zero") << "-0.004" << "0.00";
        QTest::newRow("floating point") << "1e+06" << "1000000.00";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a number") << "n/a" << "n/a";
    }
    void amountText()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(platform::amountText(value), shown);
    }

    // The sample month: the amounts in the grid and in the PDF, right-aligned.
    void amountsInGridAndPdf()
    {
        db::Connection c;
        c.open(db::embeddedConnectionString(audittest::sampleSite(), QStringLiteral("billing")));
        AuditTable t;
        QVERIFY(buildCancelledTrans(c, {audittest::SampleStart, audittest::SampleEnd}, t).ok());
        AuditTableModel m;
        m.setTable(t);
        QVERIFY(m.rowCount() > 0);
        const QRegularExpression twoDecimals(QStringLiteral(R"(^-?\d+\.\d\d$)"));
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex amount = m.index(r, 2);
            QVERIFY2(twoDecimals.match(m.data(amount, Qt::DisplayRole).toString()).hasMatch(),
                     qPrintable(m.data(amount, Qt::DisplayRole).toString()));
            QCOMPARE(Qt::Alignment(m.data(amount, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            QCOMPARE(Qt::Alignment(m.data(m.index(r, 3), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        }
        QCOMPARE(Qt::Alignment(m.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);

        const QString pdf = m_tmp.filePath(QStringLiteral("amounts.pdf"));
        PdfReportOutput out(pdf);
        QVERIFY(out.print(QStringLiteral("Cancelled Trans"), [&](QPagedPaintDevice &d, QString *e) {
            return renderGridReport(d, m, {QStringLiteral("Cancelled Trans"), {}, {}}, e) > 0;
        }, nullptr));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // The first row's amount, right against the next column's item list.
        const QString first = m.data(m.index(0, 2), Qt::DisplayRole).toString();
        const QString items = m.data(m.index(0, 3), Qt::DisplayRole).toString().left(8);
        const qsizetype at = text.indexOf(first);
        QVERIFY2(at >= 0, qPrintable(first));
        const QString line = text.mid(at, text.indexOf(u'\n', at) - at);
        QVERIFY2(QRegularExpression(QRegularExpression::escape(first) + QStringLiteral(R"( {1,3}\S)")).match(line).hasMatch()
                     && line.contains(items),
                 qPrintable(line));
    }
};

QTEST_MAIN(TestAuditLook)
#include "tst_auditlook.moc"
