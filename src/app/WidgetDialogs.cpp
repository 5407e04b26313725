#include "app/WidgetDialogs.h"

#include <QApplication>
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
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
    }
}
