/*
 * Saves and restores window placement with "DEZI" as the application and the window's caption as
 * the section. The tests cover a first run that keeps the designed placement, the five values
 * stored on save, a minimised window storing nothing, a fixed-border window getting back only its
 * position, stored values that cannot be used, placements off the screen and a maximised round
 * trip. Settings go to one temporary folder for the whole run, and each test uses its own caption
 * so stored values never mix.
 */
#include "app/modWin.h"
#include "config/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Window placement under "DEZI" / caption: what is stored, and what is ignored on the way back.
class tst_placement : public QObject {
    Q_OBJECT

    const QString app = QStringLiteral("DEZI");
    QTemporaryDir m_settings;

    // Every window starts at its designed size and at 10,20, so any change after restore comes
    // from stored values.
    static std::unique_ptr<QWidget> window(const QString &caption, QSize designed = QSize(400, 300))
    {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(caption);
        w->resize(designed);
        w->move(10, 20);
        return w;
    }

private Q_SLOTS:
    void initTestCase() { settings::setSettingsRoot(m_settings.path()); }

    void firstRunKeepsDesignedPlacementAndCloseStoresFive()
    {
        auto w = window(QStringLiteral("First Run"));
        RestoreWindowPlacement(w.get());
        QCOMPARE(w->size(), QSize(400, 300));
        QCOMPARE(w->pos(), QPoint(10, 20));

        w->resize(520, 310);
        w->move(33, 44);
        SaveWindowPlacement(w.get());
        const QString s = QStringLiteral("First Run");
        QCOMPARE(GetSetting(app, s, QStringLiteral("Width")), QStringLiteral("520"));
        QCOMPARE(GetSetting(app, s, QStringLiteral("Height")), QStringLiteral("310"));
        QCOMPARE(GetSetting(app, s, QStringLiteral("Left")), QStringLiteral("33"));
        QCOMPARE(GetSetting(app, s, QStringLiteral("Top")), QStringLiteral("44"));
        // A normal window stores WinState 0.
        QCOMPARE(GetSetting(app, s, QStringLiteral("WinState")), QStringLiteral("0"));

        auto again = window(s);
        RestoreWindowPlacement(again.get());
        QCOMPARE(again->size(), QSize(520, 310));
        QCOMPARE(again->pos(), QPoint(33, 44));
    }

    void minimisedWindowStoresNothing()
    {
        const QString s = QStringLiteral("Minimised Window");
        SaveSetting(app, s, QStringLiteral("Width"), QStringLiteral("700"));
        auto w = window(s);
        w->resize(200, 100);
        w->setWindowState(Qt::WindowMinimized);
        SaveWindowPlacement(w.get());
        // The earlier width of 700 stays and no WinState is written, so a minimised window leaves
        // the last placement as it was.
        QCOMPARE(GetSetting(app, s, QStringLiteral("Width")), QStringLiteral("700"));
        QCOMPARE(GetSetting(app, s, QStringLiteral("WinState")), QString());
    }

    void fixedSingleRestoresOnlyPositionAndState()
    {
        const QString s = QStringLiteral("Fixed Window");
        for (const char *k : {"Width", "Height"})
            SaveSetting(app, s, QString::fromLatin1(k), QStringLiteral("900"));
        SaveSetting(app, s, QStringLiteral("Left"), QStringLiteral("70"));
        SaveSetting(app, s, QStringLiteral("Top"), QStringLiteral("80"));
        auto w = window(s);
        setFixedSingleBorder(w.get());
        RestoreWindowPlacement(w.get());
        // For a fixed single border window the stored 900 by 900 is ignored; only left and top are
        // applied.
        QCOMPARE(w->size(), QSize(400, 300));
        QCOMPARE(w->pos(), QPoint(70, 80));
    }

    void storedValuesThatMoveNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("zero") << "0" << QSize(400, 300) << QPoint(10, 20);
        QTest::newRow("negative") << "-250" << QSize(400, 300) << QPoint(10, 20);
        QTest::newRow("not numeric") << "wide" << QSize(400, 300) << QPoint(10, 20);
        QTest::newRow("empty") << "" << QSize(400, 300) << QPoint(10, 20);
        // "350px" is read as 350 for all four values, so the window ends 350x350 at 350,350; the
        // same value in WinState does not minimise it.
        QTest::newRow("numeric prefix") << "350px" << QSize(350, 350) << QPoint(350, 350);
    }

    void storedValuesThatMoveNothing()
    {
        QFETCH(QString, stored);
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        // The row's data tag makes the caption, and so the settings section, different for each
        // row.
        const QString s = QStringLiteral("Odd Values ") + QString::fromLatin1(QTest::currentDataTag());
        for (const char *k : {"Width", "Height", "Left", "Top", "WinState"})
            SaveSetting(app, s, QString::fromLatin1(k), stored);
        auto w = window(s);
        RestoreWindowPlacement(w.get());
        QCOMPARE(w->size(), size);
        QCOMPARE(w->pos(), pos);
        QVERIFY(!w->isMinimized());
    }

    // A placement stored on a larger or second monitor brings the window back whole onto the
    // screen it is shown on.
    void placementOffTheScreenIsBroughtBack_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("two-thirds off to the right") << 600 << 400 << 3000 << 50;
        QTest::newRow("below the screen") << 400 << 300 << 20 << 4000;
        QTest::newRow("larger than the screen") << 5000 << 4000 << 1 << 1;
    }

    void placementOffTheScreenIsBroughtBack()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, left);
        QFETCH(int, top);
        const QString s = QStringLiteral("Off Screen ") + QString::fromLatin1(QTest::currentDataTag());
        SaveSetting(app, s, QStringLiteral("Width"), QString::number(width));
        SaveSetting(app, s, QStringLiteral("Height"), QString::number(height));
        SaveSetting(app, s, QStringLiteral("Left"), QString::number(left));
        SaveSetting(app, s, QStringLiteral("Top"), QString::number(top));
        auto w = window(s);
        RestoreWindowPlacement(w.get());
        // The whole frame, title bar included, must lie inside the primary screen's available
        // area.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                     .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()).arg(area.width()).arg(area.height())));
        // The stored width is expected back only when it fits; the 5000-wide row may be shrunk to
        // fit.
        if (width < area.width())
            QCOMPARE(w->width(), width);
    }

    void maximisedStateRoundTrips()
    {
        const QString s = QStringLiteral("Maximised Window");
        auto w = window(s);
        w->setWindowState(Qt::WindowMaximized);
        SaveWindowPlacement(w.get());
        // A maximised window stores WinState 2, which restore turns back into the maximised state.
        QCOMPARE(GetSetting(app, s, QStringLiteral("WinState")), QStringLiteral("2"));
        auto again = window(s);
        RestoreWindowPlacement(again.get());
        QVERIFY(again->windowState() & Qt::WindowMaximized);
    }
};

QTEST_MAIN(tst_placement)
#include "tst_placement.moc"
