#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

// A line box at least wide enough to show `text` whole in its own font (a date, a stored
// value), but never wider than `widest` pixels: at a large font or scale factor the layout
// then makes room instead of cutting the value.
inline void widenToShow(QLineEdit *box, const QString &text, int widest = 16777215)
{
    const QFontMetrics fm(box->font());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // The box's own margins around its text (two pixels a side) and room for the cursor.
    const QSize inner(fm.horizontalAdvance(text + QStringLiteral("MM")) + 2 * 2, fm.height());
    const int wanted = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, box).width();
    box->setMinimumWidth(std::min(wanted, widest));
}
