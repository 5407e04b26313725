/*
 * Checks WriteLog against a fake LogView that the tests install through setLogViewProvider. Each
 * test points the provider at a view, writes an entry, and then reads back the view's text and how
 * often it was shown. Entries are joined to the text already there with LogSeparator, on top or at
 * the end depending on the append flag. With no provider on Unix, the entry goes to standard
 * output instead.
 */
#include "config/WriteLog.h"

#include <QTemporaryFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <unistd.h>
#endif

// WriteLog's layout, and that it always reaches the live log window.
class tst_writelog : public QObject {
    Q_OBJECT

    struct FakeLogView : LogView {
        // Holds the window's text, so a test can seed what is already logged and read back what
        // WriteLog left.
        QString content;
        // Counts calls to showWithoutFocus; layout expects exactly one per entry.
        int shown = 0;
        QString text() const override { return content; }
        void setText(const QString &t) override { content = t; }
        void showWithoutFocus() override { ++shown; }
    };

    const QString hyphens = QString(47, u'-');

private Q_SLOTS:
    // Runs after every test function, so no later test uses a provider that still points at a view
    // that has gone out of scope.
    void cleanup() { setLogViewProvider(nullptr); }

    void layout_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("expected");
        // The separator is written even into an empty log: on top gives "entry" followed by the
        // separator, and at the end gives the separator followed by "entry".
        const QString sep = QStringLiteral("\r\n") + hyphens + QStringLiteral("\r\n");
        QTest::newRow("on top of an empty log") << "" << false << "entry" + sep;
        QTest::newRow("at the end of an empty log") << "" << true << sep + "entry";
        QTest::newRow("on top") << "older" << false << "entry" + sep + "older";
        QTest::newRow("at the end") << "older" << true << "older" + sep + "entry";
    }

    void layout()
    {
        QFETCH(QString, existing);
        QFETCH(bool, append);
        QFETCH(QString, expected);
        FakeLogView view;
        view.content = existing;
        setLogViewProvider([&view] { return &view; });
        WriteLog(QStringLiteral("entry"), append);
        QCOMPARE(view.content, expected);
        QCOMPARE(view.shown, 1);
    }

    void separatorIs47Hyphens()
    {
        QCOMPARE(LogSeparator, QStringLiteral("\r\n-----------------------------------------------\r\n"));
        QCOMPARE(LogSeparator.count(u'-'), 47);
    }

    // After the window was closed the provider hands out a fresh one; the new entry is all
    // it holds.
    void closedWindowStartsEmpty()
    {
        auto first = std::make_unique<FakeLogView>();
        std::unique_ptr<FakeLogView> second;
        // The provider reads live through a reference, so reassigning live swaps the window
        // between the two WriteLog calls.
        FakeLogView *live = first.get();
        setLogViewProvider([&live] { return live; });
        WriteLog(QStringLiteral("one"), false);
        second = std::make_unique<FakeLogView>();
        live = second.get();
        WriteLog(QStringLiteral("two"), false);
        QCOMPARE(second->content, QStringLiteral("two") + LogSeparator);
        QCOMPARE(first->content, QStringLiteral("one") + LogSeparator);
    }

#ifdef Q_OS_UNIX
    void withoutAWindowTheEntryIsPrinted()
    {
        QTemporaryFile out;
        QVERIFY(out.open());
        // Flushing before the redirect keeps earlier buffered output on the real stdout. Flushing
        // after it makes the entry reach the file before the descriptor is restored.
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(out.handle(), STDOUT_FILENO);
        WriteLog(QStringLiteral("Database not opened"), false);
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        out.seek(0);
        QCOMPARE(out.readAll(), QByteArray("Database not opened\n"));
    }
#endif
};

QTEST_GUILESS_MAIN(tst_writelog)
#include "tst_writelog.moc"
