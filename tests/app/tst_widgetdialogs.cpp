/*
 * Checks that the message box from WidgetDialogs::ask is wide enough for its whole title, for a
 * long title over a short text and for no title at all. A zero-delay timer is queued before ask,
 * reads the visible box's width and title, and accepts it so that ask returns. The test then
 * compares what the timer saw.
 */
#include "app/WidgetDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The operator's message boxes: a short text under a long title still shows the whole title.
class tst_widgetdialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("long title, short text") << QStringLiteral("Re-Create History Tables of the patient databases") << QStringLiteral("Done.");
        QTest::newRow("no title: the program's name") << QString() << QStringLiteral("Saved.");
    }

    void boxIsWideEnoughForItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        int width = 0;
        QString shownTitle;
        // The lambda captures width and shownTitle by reference. The checks below run only after
        // ask has returned, and the box is already closed by then.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    width = box->width();
                    shownTitle = box->windowTitle();
                    box->accept();
                }
            }
        });
        WidgetDialogs dialogs;
        dialogs.ask(text, title, platform::Buttons::Ok);
        // With an empty title, the box is expected to show the program's name, which is written
        // out here, instead of an empty title.
        const QString expected = title.isEmpty() ? QStringLiteral("NORVIX Management Studio") : title;
        QCOMPARE(shownTitle, expected);
        // The box must be at least 100 px wider than the title's advance in the application font.
        // For example, a title of 300 px needs a box of 400 px or more.
        QVERIFY2(width >= QApplication::fontMetrics().horizontalAdvance(expected) + 100,
                 qPrintable(QStringLiteral("box %1 px wide").arg(width)));
    }
};

QTEST_MAIN(tst_widgetdialogs)
#include "tst_widgetdialogs.moc"
