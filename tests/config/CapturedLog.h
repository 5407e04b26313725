#pragma once

#include "config/LogView.h"

#include <QString>

// The program log as a string a test can read, instead of a log window.
struct CapturedLog : LogView {
    QString content;
    QString text() const override { return content; }
    void setText(const QString &t) override { content = t; }
    void showWithoutFocus() override {}
};
