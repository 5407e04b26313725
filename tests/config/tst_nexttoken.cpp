/*
 * Tests NextToken, which cuts the first token off a string it receives by reference, and
 * TokenWalker, which yields the same pieces as views while leaving its text alone. oneCut checks a
 * single cut with both, and walk checks whole walks. randomTextsAgreeWithTheRule compares both
 * with referenceWalk on random texts. A walk stops as soon as the remaining text is empty, so a
 * trailing delimiter adds no final empty piece.
 */
#include "config/NextToken.h"

#include <QRandomGenerator>
#include <QTest>

// NextToken cuts at the first delimiter, both compared in upper case; TokenWalker must give
// exactly the pieces of the repeated NextToken walk.
class tst_nexttoken : public QObject {
    Q_OBJECT

    static QStringList walkWithNextToken(QString source, const QString &delimiter)
    {
        QStringList pieces;
        // Ends only because each call shortens source; with no delimiter left, NextToken takes the
        // whole rest and leaves it empty.
        while (!source.isEmpty())
            pieces.append(NextToken(source, delimiter));
        return pieces;
    }

    static QStringList walkWithWalker(const QString &text, const QString &delimiter)
    {
        QStringList pieces;
        TokenWalker w(text, delimiter);
        while (w.hasMore())
            pieces.append(w.next().toString());
        return pieces;
    }

    // The straightforward reading of the rule, for texts of ASCII letters and line ends.
    static QStringList referenceWalk(QString source, const QString &delimiter)
    {
        QStringList pieces;
        const QString d = delimiter.toUpper();
        while (!source.isEmpty()) {
            // The positions found in the upper-cased copy are used on the original text, which
            // holds only while upper-casing keeps the length.
            const qsizetype p = source.toUpper().indexOf(d);
            if (p < 0) {
                pieces.append(source);
                break;
            }
            pieces.append(source.left(p));
            // For example, "a,b" with "," gives p = 1, the piece "a", and "b" as the new source.
            source = source.mid(p + d.size());
        }
        return pieces;
    }

private Q_SLOTS:
    void oneCut_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("rest");

        QTest::newRow("comma") << "a,b" << "," << "a" << "b";
        QTest::newRow("no delimiter: all, rest empty") << "abc" << "," << "abc" << "";
        QTest::newRow("upper-case delimiter in lower-case text") << "AxBxC" << "X" << "A" << "BxC";
        QTest::newRow("lower-case delimiter in upper-case text") << "AXBXC" << "x" << "A" << "BXC";
        QTest::newRow("empty first field") << ",a" << "," << "" << "a";
        QTest::newRow("delimiter at the end") << "a," << "," << "a" << "";
        // The text's "gO" matches "GO\r\n" because both are upper-cased, and the token keeps the
        // line end that comes before it.
        QTest::newRow("GO batch, mixed case") << "select 1\r\ngO\r\nselect 2" << "GO\r\n" << "select 1\r\n" << "select 2";
        // "GO" inside GOTO is followed by T, not a line end, so the first match is the later GO
        // line.
        QTest::newRow("GOTO is not GO + line end") << "GOTO x\r\nGO\r\ny" << "GO\r\n" << "GOTO x\r\n" << "y";
        QTest::newRow("GO with a carriage return only") << "a\rgo\rb" << "GO\r" << "a\r" << "b";
        QTest::newRow("partial delimiter at the end") << "abcG" << "GO\r\n" << "abcG" << "";
        // An empty delimiter never matches, so the whole text becomes the token.
        QTest::newRow("empty delimiter counts as absent") << "abc" << "" << "abc" << "";
        QTest::newRow("empty source") << "" << "," << "" << "";
        // Upper-casing the dotless i gives I, so a one-character delimiter can match a character
        // that differs from it.
        QTest::newRow("dotless i upper-cases to I") << "f\u0131le" << "I" << "f" << "le";
        QTest::newRow("long s upper-cases to S") << "a\u017Fb" << "s" << "a" << "b";
        QTest::newRow("non-ASCII delimiter") << "x\u00e9y\u00c9z" << "\u00c9" << "x" << "y\u00c9z";
        // The delimiter starts at index 16, past the first two 8-unit blocks.
        QTest::newRow("delimiter past the 8-unit block") << "0123456789abcdefGO\r\nz" << "go\r\n" << "0123456789abcdef" << "z";
        // The delimiter ends exactly at the end of the text, which leaves an empty rest.
        QTest::newRow("delimiter is the last units") << "0123456789abcGO" << "go" << "0123456789abc" << "";
    }

    void oneCut()
    {
        QFETCH(QString, source);
        QFETCH(QString, delimiter);
        QFETCH(QString, token);
        QFETCH(QString, rest);

        QString s = source;
        QCOMPARE(NextToken(s, delimiter), token);
        QCOMPARE(s, rest);

        TokenWalker w(source, delimiter);
        QCOMPARE(w.next().toString(), token);
        QCOMPARE(w.remainder().toString(), rest);
    }

    void walk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QStringList>("pieces");

        QTest::newRow("empty field between delimiters") << "a,,b" << "," << QStringList{"a", "", "b"};
        QTest::newRow("trailing delimiter ends the walk") << "a,b," << "," << QStringList{"a", "b"};
        QTest::newRow("leading delimiter") << ",a" << "," << QStringList{"", "a"};
        QTest::newRow("script batches")
            << "create table t (a int)\r\nGO\r\ninsert t values (1)\r\ngo\r\nselect * from t\r\n"
            << "GO\r\n"
            << QStringList{"create table t (a int)\r\n", "insert t values (1)\r\n", "select * from t\r\n"};
        // Two delimiters in a row give two empty pieces, not three, since nothing follows the last
        // one.
        QTest::newRow("only delimiters") << "GO\r\nGO\r\n" << "go\r\n" << QStringList{"", ""};
        QTest::newRow("empty text") << "" << "," << QStringList{};
    }

    void walk()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QStringList, pieces);
        QCOMPARE(walkWithNextToken(text, delimiter), pieces);
        QCOMPARE(walkWithWalker(text, delimiter), pieces);
    }

    // Long random texts full of near misses: the vectorised scan must agree with the plain
    // reading at every block boundary, and the walker with NextToken.
    void randomTextsAgreeWithTheRule()
    {
        // A fixed seed makes every run use the same texts, so any failure can be reproduced.
        QRandomGenerator rng(20261212);
        // The alphabet is mostly the letters of the delimiters, so partial and overlapping matches
        // are common.
        const QString alphabet = QStringLiteral("gGoOx\r\n ");
        // "gog" can overlap itself: in "gogog" the first match starts at 0, the piece is empty,
        // and the rest is "og".
        for (const QString &delimiter : {QStringLiteral("GO\r\n"), QStringLiteral("o"), QStringLiteral("\r\n"), QStringLiteral("gog")}) {
            for (int round = 0; round < 20; ++round) {
                QString text;
                // Lengths run from 1 to 399, since the upper bound of bounded is excluded.
                const int length = rng.bounded(1, 400);
                for (int i = 0; i < length; ++i)
                    text += alphabet.at(rng.bounded(int(alphabet.size())));
                const QStringList expected = referenceWalk(text, delimiter);
                QCOMPARE(walkWithNextToken(text, delimiter), expected);
                QCOMPARE(walkWithWalker(text, delimiter), expected);
            }
        }
    }
};

// Runs without a GUI application, since only strings are tested.
QTEST_GUILESS_MAIN(tst_nexttoken)
#include "tst_nexttoken.moc"
