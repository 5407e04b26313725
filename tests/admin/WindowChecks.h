#pragma once

// What a person meets in a window, as text a test compares: the mnemonics of the captioned
// buttons on screen, the order Tab walks, the order a reader takes, and where every control sits.

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace windowcheck {

inline bool onScreen(const QWidget *w, const QWidget *window) { return w->isVisibleTo(window) && w->isEnabled(); }

// Each captioned button on screen without a mnemonic, and each mnemonic two of them share.
inline QStringList mnemonicProblems(QWidget *window)
{
    QStringList problems;
    QHash<QString, QString> owner;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->text().isEmpty() || !onScreen(b, window))
            continue;
        const QString key = QKeySequence::mnemonic(b->text()).toString();
        if (key.isEmpty())
            problems << b->objectName() + QStringLiteral(" has no mnemonic");
        else if (owner.contains(key))
            problems << QStringLiteral("%1 and %2 share %3").arg(owner.value(key), b->objectName(), key);
        else
            owner.insert(key, b->objectName());
    }
    return problems;
}

// Each input on screen (a line, a text box, a list) that no label names as its buddy.
inline QStringList unlabelledInputs(QWidget *window)
{
    QSet<const QWidget *> named;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            named.insert(label->buddy());
    QStringList missing;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListWidget *>(w);
        if (input && onScreen(w, window) && !named.contains(w))
            missing << w->objectName();
    }
    return missing;
}

inline bool takesTab(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && onScreen(w, window);
}

// The controls Tab stops at, from the first after the window round to the window again.
inline QStringList tabChain(QWidget *window)
{
    QStringList chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (takesTab(w, window) && window->isAncestorOf(w))
            chain << w->objectName();
    return chain;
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

inline void readingOrder(QWidget *w, QWidget *window, QStringList &out)
{
    for (QWidget *child : readingOrderOf(w)) {
        if (takesTab(child, window))
            out << child->objectName();
        readingOrder(child, window, out);
    }
}

inline QStringList readingOrder(QWidget *window)
{
    QStringList out;
    readingOrder(window, window, out);
    return out;
}

// Every named control that takes room, with its place in the window.
inline QStringList geometries(QWidget *window)
{
    QStringList g;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        g << QStringLiteral("%1 %2,%3 %4x%5").arg(w->objectName()).arg(at.x()).arg(at.y()).arg(w->width()).arg(w->height());
    }
    g << QStringLiteral("window %1x%2").arg(window->width()).arg(window->height());
    return g;
}

} // namespace windowcheck
