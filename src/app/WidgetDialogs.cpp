#include "app/WidgetDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

using platform::Answer;
using platform::Buttons;

Answer WidgetDialogs::ask(const QString &text, const QString &title, Buttons buttons)
{
    QMessageBox::StandardButtons set;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (buttons) {
    case Buttons::Ok: set = QMessageBox::Ok; break;
    case Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No; icon = QMessageBox::Question; break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        icon = QMessageBox::Question;
        break;
    }
    // A box without a title shows the program's name, as the window system does.
    const QString caption = title.isEmpty() ? QStringLiteral("NORVIX Management Studio") : title;
    QMessageBox box(icon, caption, text, set, QApplication::activeWindow());
    // A message box is as wide as its text; a short text under a long title would cut the
    // title, so the box is made wide enough for it (title bar buttons included).
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
    }
}
