#include "app/frmLog.h"
#include "ui_frmLog.h"

#include "app/WindowRegistry.h"
#include "app/modWin.h"
#include "config/LogView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTextCursor>

namespace {

// Where the user left the log window when it was last closed. Closing unloads the window and
// loses its text, but the next entry brings it back to that place, not to its designed one.
QByteArray &lastPlacement()
{
    static QByteArray placement;
    return placement;
}

} // namespace

frmLog::frmLog(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmLog>())
{
    m_ui->setupUi(this);
    // Entries arrive while the administrator works in another window: showing the log must
    // not take the keyboard from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (!lastPlacement().isEmpty())
        restoreGeometry(lastPlacement());
    QFont font(fixedPitchFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    m_ui->txtLog->setFont(font);
    connect(m_ui->cmdClr, &QPushButton::clicked, this, &frmLog::cmdClr_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &frmLog::cmdClose_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, m_ui->cmdClose, &QPushButton::click);
}

frmLog::~frmLog() = default;

QString frmLog::logText() const { return m_ui->txtLog->toPlainText(); }

void frmLog::setLogText(const QString &text)
{
    // The log is kept with CR LF between lines; the text box shows line breaks.
    m_ui->txtLog->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmLog::addEntry(const QString &entry, bool appendAtEnd)
{
    static const QString separator = QStringLiteral("\n-----------------------------------------------\n");
    const QString plain = QString(entry).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor(m_ui->txtLog->document());
    cursor.movePosition(appendAtEnd ? QTextCursor::End : QTextCursor::Start);
    cursor.insertText(appendAtEnd ? separator + plain : plain + separator);
}

void frmLog::cmdClr_Click() { m_ui->txtLog->clear(); }

void frmLog::cmdClose_Click() { close(); }

void frmLog::closeEvent(QCloseEvent *event)
{
    lastPlacement() = saveGeometry();
    QWidget::closeEvent(event);
}

namespace {

class LogWindowView : public LogView {
public:
    explicit LogWindowView(frmLog *w) : m_w(w) {}
    QString text() const override
    {
        return m_w->logText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    void setText(const QString &text) override { m_w->setLogText(text); }
    void add(const QString &entry, bool appendAtEnd) override { m_w->addEntry(entry, appendAtEnd); }
    // Never raised or activated: a window the user minimised or put behind another stays
    // there, and the one in use keeps the keyboard.
    void showWithoutFocus() override { ::showWithoutFocus(m_w); }
private:
    frmLog *m_w;
};

} // namespace

void installLogWindow()
{
    windows::registerWindow(QStringLiteral("frmLog"), [] { return new frmLog; });
    setLogViewProvider([]() -> LogView * {
        static std::unique_ptr<LogWindowView> view;
        static QWidget *viewed = nullptr;
        auto *w = static_cast<frmLog *>(windows::get(QStringLiteral("frmLog")));
        if (w != viewed || !view) {
            view = std::make_unique<LogWindowView>(w);
            viewed = w;
            // Form_Load shows the window as soon as it is created: the entry being written
            // does, without taking the focus.
            keepOnScreen(w);
        }
        return view.get();
    });
}
