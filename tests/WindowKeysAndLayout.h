#pragma once

// What a person working a window by keyboard, or by a pointer that stays still, relies on:
// each captioned control has its own Alt letter, Tab walks the controls in reading order, and
// nothing moves when a frame or panel appears or disappears.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <algorithm>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include <utility>

// The Alt letter of a caption: the character after a single '&' ("&&" shows an ampersand).
inline QChar mnemonicOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

inline QString controlName(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The tab pages a control lies on, outermost first: two controls are seen together only when
// they agree on every tab widget they share.
inline QList<std::pair<const QTabWidget *, int>> tabPagesOf(const QWidget *w, const QWidget *window)
{
    QList<std::pair<const QTabWidget *, int>> pages;
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        const QWidget *stack = p->parentWidget();
        const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(const_cast<QWidget *>(p)) >= 0)
            pages.prepend({tabs, tabs->indexOf(const_cast<QWidget *>(p))});
    }
    return pages;
}

inline bool seenTogether(const QWidget *a, const QWidget *b, const QWidget *window)
{
    const auto pa = tabPagesOf(a, window);
    const auto pb = tabPagesOf(b, window);
    for (const auto &[tabs, page] : pa)
        for (const auto &[otherTabs, otherPage] : pb)
            if (tabs == otherTabs && page != otherPage)
                return false;
    return true;
}

// Every captioned button without an Alt letter (but those in `without`, named with the reason
// in the test), and every Alt letter that two controls seen together share (buttons, and labels
// that lead to an input).
inline QStringList mnemonicProblems(QWidget *window, const QSet<QString> &without = {})
{
    QStringList problems;
    QList<std::pair<QWidget *, QChar>> keyed;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        const QChar key = mnemonicOf(b->text());
        const bool captioned = std::any_of(b->text().cbegin(), b->text().cend(), [](QChar c) { return c.isLetterOrNumber(); });
        if (key.isNull()) {
            if (captioned && !without.contains(b->objectName()))
                problems << QStringLiteral("%1 \"%2\" has no Alt letter").arg(controlName(b), b->text());
            continue;
        }
        if (!b->text().contains(u'&') || !b->text().remove(u'&').contains(key, Qt::CaseInsensitive))
            problems << QStringLiteral("%1 \"%2\": bad Alt letter").arg(controlName(b), b->text());
        keyed.append({b, key});
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        const QChar key = mnemonicOf(l->text());
        if (!key.isNull() && l->buddy())
            keyed.append({l, key});
    }
    for (qsizetype i = 0; i < keyed.size(); ++i)
        for (qsizetype j = i + 1; j < keyed.size(); ++j)
            if (keyed[i].second == keyed[j].second && seenTogether(keyed[i].first, keyed[j].first, window))
                problems << QStringLiteral("Alt+%1 on both %2 and %3")
                                .arg(keyed[i].second, controlName(keyed[i].first), controlName(keyed[j].first));
    return problems;
}

// The controls that Tab reaches now, in the order it reaches them.
inline QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    return chain;
}

// Each step of Tab goes right along a line or down to a later one, never back up or left.
inline QStringList tabOrderProblems(QWidget *window)
{
    QStringList problems;
    const QList<QWidget *> chain = tabChain(window);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const QRect a(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        const QRect b(chain[i + 1]->mapTo(window, QPoint(0, 0)), chain[i + 1]->size());
        const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
        if (b.bottom() < a.top() || (sameLine && b.right() < a.left()))
            problems << QStringLiteral("Tab goes from %1 back to %2").arg(controlName(chain[i]), controlName(chain[i + 1]));
    }
    return problems;
}

// Lets the layouts settle after controls were shown or hidden.
inline void settleLayouts()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// A part of a grid's or a text box's own inside (its headers, scroll bars, viewport), which
// follows what the control holds rather than the window's layout.
inline bool insideScrollArea(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p))
            return true;
    return false;
}

// Where every visible control of a window is, relative to the window.
using Placement = QHash<QWidget *, QRect>;
inline Placement placementOf(QWidget *window)
{
    settleLayouts();
    Placement placed;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->window() == window && !insideScrollArea(w, window))
            placed.insert(w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    return placed;
}

// The controls visible both times that were moved or resized in between.
inline QStringList movedBetween(const Placement &before, const Placement &after)
{
    QStringList moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto now = after.constFind(it.key());
        if (now != after.cend() && *now != it.value())
            moved << QStringLiteral("%1 %2,%3 %4x%5 -> %6,%7 %8x%9")
                         .arg(controlName(it.key()))
                         .arg(it->x()).arg(it->y()).arg(it->width()).arg(it->height())
                         .arg(now->x()).arg(now->y()).arg(now->width()).arg(now->height());
    }
    return moved;
}

// Room a window needs around its client area for the frame and title bar of a window manager.
inline constexpr QSize WindowFrameAllowance(16, 48);

// Captions and values a window does not show whole at its present size: a caption narrower
// than its text, a wrapped text lower than its lines, a short value wider than its box. A
// window smaller than its layout's minimum (a screen too small for it) shows up here.
inline QStringList cutCaptions(QWidget *window)
{
    settleLayouts();
    QStringList cut;
    const auto report = [&cut](QWidget *w, const QString &text, int have, int need) {
        cut << QStringLiteral("%1 \"%2\": %3 of %4 px").arg(controlName(w), text).arg(have).arg(need);
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->window() != window || insideScrollArea(w, window))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty())
                continue;
            if (l->wordWrap() && l->height() < l->heightForWidth(l->width()))
                report(l, l->text(), l->height(), l->heightForWidth(l->width()));
            else if (!l->wordWrap() && l->width() < l->minimumSizeHint().width())
                report(l, l->text(), l->width(), l->minimumSizeHint().width());
        } else if (auto *p = qobject_cast<QPushButton *>(w)) {
            // A push button's own minimum width is wider than short captions ("..."): its
            // text and margins are what must fit.
            const int need = p->fontMetrics().size(Qt::TextShowMnemonic, p->text()).width()
                + p->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, p);
            if (!p->text().isEmpty() && p->width() < need)
                report(p, p->text(), p->width(), need);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (!b->text().isEmpty() && b->width() < b->minimumSizeHint().width())
                report(b, b->text(), b->width(), b->minimumSizeHint().width());
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            // A short list of names (tables to pick from) shows each name whole.
            for (int row = 0; row < list->count(); ++row) {
                const int need = list->visualItemRect(list->item(row)).left()
                    + list->fontMetrics().horizontalAdvance(list->item(row)->text());
                if (need > list->viewport()->width())
                    report(list, list->item(row)->text(), list->viewport()->width(), need);
            }
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Short values (a year, a date, a number) are read at a glance; long ones scroll.
            const QString text = e->displayText();
            const int need = e->fontMetrics().horizontalAdvance(text) + e->textMargins().left() + e->textMargins().right() + 8;
            if (!text.isEmpty() && text.size() <= 12 && e->width() < need)
                report(e, text, e->width(), need);
        }
    }
    return cut;
}

// Sizes a window as a window manager would on a screen of `screen`: the window keeps its
// size where it can, never smaller than its layout allows, never larger than the screen.
inline void placeOnScreen(QWidget *window, QSize screen)
{
    settleLayouts();
    const QSize room = screen - WindowFrameAllowance;
    window->resize(window->size().expandedTo(window->minimumSizeHint()).boundedTo(room));
    settleLayouts();
}

// The same on every page of every tab of the window (outer tabs are left on their last page,
// so the pages of tabs inside them are seen too).
inline QStringList cutCaptionsOnEveryTab(QWidget *window)
{
    QStringList cut = cutCaptions(window);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            for (const QString &c : cutCaptions(window))
                if (!cut.contains(c))
                    cut << tabs->tabText(page) + QStringLiteral(": ") + c;
        }
    }
    return cut;
}
