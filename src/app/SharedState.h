#pragma once

#include <QString>

// Program-wide state that lives for the whole run and that no single window owns.
// The shared connection and its flags live with the connection code (config/); what
// is here is the state of the start-up module.
namespace shared {

// Set by the wait window's Cancel (and by the manual-update window); every download loop
// tests it before its next read.
bool downloadCancelled();
void setDownloadCancelled(bool on);

// True when the last HTTP request failed to open or send, or its download was cancelled.
bool requestFailed();
void setRequestFailed(bool on);

// Text of update instructions or SQL being worked through by the update windows.
QString &scriptText();

} // namespace shared
