#pragma once

// What a person working a window by keyboard, or by a pointer that stays still, relies on:
// each captioned control has its own Alt letter, Tab walks the controls in reading order, each
// input has a label, and nothing moves when a frame or panel appears or disappears. Each check
// gives a list of problems a test compares with an empty list, so a failure names the controls.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <algorithm>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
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

// Every button (shown or not) whose caption has a letter or digit but no Alt letter; every Alt
// letter that is not a letter or digit; and every Alt letter that two controls seen together
// share (buttons, and labels that lead to an input). Buttons named in `without` are left out:
// their captions are site data, or the window has more captions than letters (the test says).
inline QStringList mnemonicProblems(QWidget *window, const QSet<QString> &without = {})
{
    QStringList problems;
    QList<std::pair<QWidget *, QChar>> keyed;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (without.contains(b->objectName()))
            continue;
        const QChar key = mnemonicOf(b->text());
        if (key.isNull()) {
            const bool captioned = std::any_of(b->text().cbegin(), b->text().cend(), [](QChar c) { return c.isLetterOrNumber(); });
            if (captioned)
                problems << QStringLiteral("%1 \"%2\" has no Alt letter").arg(controlName(b), b->text());
            continue;
        }
        if (!key.isLetterOrNumber())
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

inline bool onScreen(const QWidget *w, const QWidget *window) { return w->isVisibleTo(window) && w->isEnabled(); }

// A control Tab stops at (one that hands its focus to another is passed over).
inline bool takesTab(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && onScreen(w, window);
}

// The controls that Tab reaches now, in the order it reaches them.
inline QList<QWidget *> tabChain(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (takesTab(w, window) && window->isAncestorOf(w))
            chain.append(w);
    return chain;
}

inline QStringList namesOf(const QList<QWidget *> &controls)
{
    QStringList names;
    for (const QWidget *w : controls)
        names << controlName(w);
    return names;
}

// Children in the order a reader takes them: top to bottom, and left to right among those
// whose tops are within a few pixels of each other.
inline QList<QWidget *> readingOrderOf(const QWidget *parent)
{
    QList<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            kids << w;
    std::stable_sort(kids.begin(), kids.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> ordered;
    for (qsizetype from = 0; from < kids.size();) {
        qsizetype to = from + 1;
        while (to < kids.size() && kids.at(to)->y() - kids.at(from)->y() <= 10)
            ++to;
        QList<QWidget *> line = kids.mid(from, to - from);
        std::stable_sort(line.begin(), line.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        ordered += line;
        from = to;
    }
    return ordered;
}

// The controls Tab should stop at, as a reader takes them: each container's controls before
// the next control beside or below it.
inline void readingOrder(QWidget *w, QWidget *window, QList<QWidget *> &out)
{
    for (QWidget *child : readingOrderOf(w)) {
        if (takesTab(child, window))
            out << child;
        readingOrder(child, window, out);
    }
}

inline QList<QWidget *> readingOrder(QWidget *window)
{
    QList<QWidget *> out;
    readingOrder(window, window, out);
    return out;
}

// How Tab should walk a window. Rows: right along a line, then down. Columns: the same, and
// from the foot of a column up to the top of the next one (a launcher's groups). Containers:
// exactly the reading order, each frame's controls before whatever follows the frame.
enum class TabWalk { Rows, Columns, Containers };

// Where Tab goes against the reading order: each step back left or up (as `walk` allows), or
// where the chain first leaves the reading order. The window must be shown and laid out.
inline QStringList tabOrderProblems(QWidget *window, TabWalk walk = TabWalk::Rows)
{
    const QList<QWidget *> chain = tabChain(window);
    QStringList problems;
    if (chain.isEmpty())
        problems << QStringLiteral("Tab reaches no control");
    if (walk == TabWalk::Containers) {
        const QList<QWidget *> reading = readingOrder(window);
        for (qsizetype i = 0; i < std::max(chain.size(), reading.size()); ++i) {
            const QString tab = i < chain.size() ? controlName(chain[i]) : QStringLiteral("the end");
            const QString read = i < reading.size() ? controlName(reading[i]) : QStringLiteral("the end");
            if (tab != read)
                return problems << QStringLiteral("Tab step %1 reaches %2 where a reader reads %3").arg(i + 1).arg(tab, read);
        }
        return problems;
    }
    constexpr int slack = 2;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const QRect a(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        const QRect b(chain[i + 1]->mapTo(window, QPoint(0, 0)), chain[i + 1]->size());
        const bool below = b.top() >= a.bottom() - slack;
        const bool right = b.left() >= a.right() - slack;
        const bool sameLine = b.top() <= a.bottom() && a.top() <= b.bottom();
        if ((!below && !right) || (sameLine && b.right() < a.left()))
            problems << QStringLiteral("Tab goes from %1 back to %2").arg(controlName(chain[i]), controlName(chain[i + 1]));
        else if (walk == TabWalk::Rows && b.bottom() < a.top())
            problems << QStringLiteral("Tab goes from %1 up to %2").arg(controlName(chain[i]), controlName(chain[i + 1]));
    }
    return problems;
}

// Inputs (a line, a list, a text box one types into), shown or not, that neither a label
// leads to as its buddy (or to the control the input is part of, such as a spin box's line)
// nor an accessible name names. A read-only text box is a log, not an input.
inline QStringList unlabelledInputs(QWidget *window)
{
    QList<const QWidget *> named;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            named << label->buddy();
    QStringList missing;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const auto *text = qobject_cast<QPlainTextEdit *>(w);
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QListWidget *>(w) || (text && !text->isReadOnly());
        if (input && w->accessibleName().isEmpty() && !named.contains(w) && !named.contains(w->parentWidget()))
            missing << controlName(w);
    }
    return missing;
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

// Where the visible controls of a window are, relative to the window, and the window's own
// size. The inside of a grid or text box follows what it holds, not the layout: only the
// controls the window names are taken from there.
using Placement = QHash<QWidget *, QRect>;
inline Placement placementOf(QWidget *window)
{
    settleLayouts();
    Placement placed{{window, QRect(QPoint(0, 0), window->size())}};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool named = !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
        if (w->isVisible() && w->window() == window && (named || !insideScrollArea(w, window)))
            placed.insert(w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    }
    return placed;
}

// The controls visible both times that were moved or resized in between (the window too).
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
