// The reference for start-up timing: a Qt program that only shows a window and ends after
// its first paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

class BareWindow : public QWidget {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return QWidget::event(e);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow w;
    w.resize(1240, 760);
    w.show();
    return QApplication::exec();
}
