#pragma once

// What the database-update window tests run in: settings of their own, a clock they set, the
// log captured instead of shown, and the windows registered.

#include "config/CapturedLog.h"
#include "config/LogView.h"
#include "config/Settings.h"
#include "dbupdate/DbUpdateWindows.h"
#include "platform/Clock.h"

#include <QTemporaryDir>

struct WindowTestSetting {
    QTemporaryDir settingsDir;
    platform::SettableClock clock;
    CapturedLog log;

    void install()
    {
        settings::setSettingsRoot(settingsDir.path());
        platform::setClock(&clock);
        setLogViewProvider([this] { return &log; });
        installDbUpdateWindows();
    }
    void uninstall()
    {
        setLogViewProvider(nullptr);
        platform::setClock(nullptr);
    }
};
