#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSize>
#include <QTest>
#include <QWidget>

// Captions and values cut off by the room their window gives them: what an administrator
// with a large system font (or on a high-DPI laptop) would see as half a word.
namespace captions {

// The application font at `points` (0 keeps its size) while it lives, the previous one afterwards.
class LargeFont {
public:
    explicit LargeFont(int points) : m_saved(QApplication::font())
    {
        QFont f = m_saved;
        if (points > 0)
            f.setPointSize(points);
        QApplication::setFont(f);
    }
    ~LargeFont() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

// The two rows of a test that a window fits and shows everything whole: the application font at
// 14 pt on a 1920x1080 screen, and the normal font (points 0) at a scale of 1.5, the same screen
// seen as 1280x720.
inline void largeFontAndScaleRows()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QSize>("screen");
    QTest::newRow("14 pt") << 14 << QSize(1920, 1080);
    QTest::newRow("scale 1.5") << 0 << QSize(1280, 720);
}

inline QString shown(QString text)
{
    // The mnemonic marker takes no room; "&&" shows one ampersand.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    return text.replace(u'\x01', u'&');
}

// Every visible label, button, check box, group title and text box of `window` whose text is
// wider than the room it has. The window must be shown and laid out.
inline QStringList clipped(QWidget *window)
{
    QStringList problems;
    auto check = [&problems](const QWidget *w, const QString &text, int need, int room) {
        if (need > room)
            problems.append(QStringLiteral("%1 \"%2\": %3 px wide in %4 px").arg(w->objectName(), text).arg(need).arg(room));
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QFontMetrics fm(w->font());
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (!l->text().isEmpty() && !l->wordWrap() && l->textFormat() != Qt::RichText)
                check(l, l->text(), fm.horizontalAdvance(shown(l->text())), l->contentsRect().width());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            // The text's own width plus what the style puts around it (the box of a check box).
            int around = 8;
            if (qobject_cast<QCheckBox *>(b))
                around = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b)
                    + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            check(b, b->text(), fm.horizontalAdvance(shown(b->text())) + around, b->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty())
                check(g, g->title(), fm.horizontalAdvance(shown(g->title())), g->width());
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->text().isEmpty())
                check(e, e->text(), fm.horizontalAdvance(e->text()) + 6, e->width());
        }
    }
    return problems;
}

} // namespace captions
