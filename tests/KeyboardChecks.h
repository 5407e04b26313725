#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <functional>

// What a keyboard user meets in a window, as lists of problems a test compares with an empty
// list (so a failure names the controls at fault).
namespace keyboard {

// Captioned buttons and check boxes without a mnemonic, and mnemonics that two of them share.
// `skip` leaves out buttons whose captions are not the window's own (site data).
inline QStringList mnemonicProblems(QWidget *window, const std::function<bool(QAbstractButton *)> &skip = {})
{
    QStringList problems;
    QHash<QString, QString> owner;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || (skip && skip(b)))
            continue;
        const QString key = QKeySequence::mnemonic(b->text()).toString();
        if (key.isEmpty())
            problems.append(b->objectName() + QStringLiteral(" has no mnemonic"));
        else if (owner.contains(key))
            problems.append(b->objectName() + QStringLiteral(" shares ") + key + QStringLiteral(" with ") + owner.value(key));
        else
            owner.insert(key, b->objectName());
    }
    return problems;
}

// Steps of the Tab chain that go back against the reading order: to a control that stands
// to the left on the same line, or higher up in the same column. Moving down, or right (to
// the next control on a line or to the top of the next column), is reading on. The window
// must be shown and laid out.
inline QStringList tabOrderProblems(QWidget *window)
{
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            chain.append(w);
    }
    QStringList problems;
    if (chain.isEmpty())
        problems.append(QStringLiteral("Tab reaches no control"));
    constexpr int slack = 2;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(window, QPoint(0, 0)), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        const bool below = b.top() >= a.bottom() - slack;
        const bool right = b.left() >= a.right() - slack;
        if (!below && !right)
            problems.append(chain[i - 1]->objectName() + QStringLiteral(" -> ") + chain[i]->objectName());
    }
    return problems;
}

// Text boxes that neither a label (as its buddy) nor an accessible name names.
inline QStringList unlabelledInputs(QWidget *window)
{
    QList<QWidget *> named;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->buddy())
            named.append(l->buddy());
    QStringList problems;
    for (QLineEdit *e : window->findChildren<QLineEdit *>())
        if (!named.contains(e) && e->accessibleName().isEmpty())
            problems.append(e->objectName());
    return problems;
}

} // namespace keyboard
