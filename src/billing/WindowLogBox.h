#pragma once

#include "billing/LogBox.h"

class QPlainTextEdit;

namespace billing {

// A window's Text1 as the passes write it. The text keeps its CR LF line ends for readers;
// the box shows it with plain line breaks, added at the end so a long listing stays linear.
class WindowLogBox : public LogBox {
public:
    explicit WindowLogBox(QPlainTextEdit *box) : m_box(box) {}
    void clear() override;
    void append(const QString &text) override;
    QString text() const override { return m_text; }

private:
    QPlainTextEdit *m_box;
    QString m_text;
    bool m_pendingCr = false;   // a CR at the end of the last piece, its LF may follow
};

} // namespace billing
