#include "db/odbc/OdbcValues.h"

#include <QtTest>

using namespace db::odbc;

class TestOdbcValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An exact number keeps every digit of the scale its column reports: a rounded value
    // would show the wrong amount and no longer find its row when written back.
    void exactNumberKeepsTheColumnScale_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("money, four places") << "12.3400" << 4 << QVariant(12.34);
        QTest::newRow("six places") << "1.234567" << 6 << QVariant(1.234567);
        QTest::newRow("ten places") << "-0.0000000001" << 10 << QVariant(-1e-10);
        QTest::newRow("five places ending in 5") << "2.00005" << 5 << QVariant(2.00005);
        QTest::newRow("no fraction: integer") << "-5" << 0 << QVariant(qlonglong(-5));
        QTest::newRow("scale 0 beyond 64 bits") << "123456789012345678901234" << 0 << QVariant(1.2345678901234568e23);
        QTest::newRow("not a number: text kept") << "abc" << 2 << QVariant(QStringLiteral("abc"));
    }

    void exactNumberKeepsTheColumnScale()
    {
        QFETCH(QString, text);
        QFETCH(int, scale);
        QFETCH(QVariant, expected);
        const QVariant v = exactNumber(text, scale);
        QCOMPARE(v.typeId(), expected.typeId());
        QCOMPARE(v, expected);
    }
};

QTEST_GUILESS_MAIN(TestOdbcValues)
#include "tst_odbcvalues.moc"
