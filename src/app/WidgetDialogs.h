#pragma once

#include "platform/Dialogs.h"

// Message boxes as the operator sees them: a window-modal box over the active window.
class WidgetDialogs : public platform::Dialogs {
public:
    platform::Answer ask(const QString &text, const QString &title, platform::Buttons buttons) override;
};
