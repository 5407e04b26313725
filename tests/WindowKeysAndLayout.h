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
#include <QPointer>
#include <QSet>
#include <QStringList>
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
