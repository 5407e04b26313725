#include "app/frmLog.h"
#include "ui_frmLog.h"

#include "app/WindowRegistry.h"
#include "app/modWin.h"
#include "config/LogView.h"

#include <QTextCursor>

frmLog::frmLog(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::frmLog>())
{
    m_ui->setupUi(this);
    QFont font(fixedPitchFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    m_ui->txtLog->setFont(font);
    connect(m_ui->cmdClr, &QPushButton::clicked, this, &frmLog::cmdClr_Click);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &frmLog::cmdClose_Click);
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
    void showAndBringToFront() override
    {
        m_w->show();
        m_w->raise();
        m_w->activateWindow();
    }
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
            // Form_Load shows the window as soon as it is created.
            keepOnScreen(w);
            w->show();
        }
        return view.get();
    });
}
