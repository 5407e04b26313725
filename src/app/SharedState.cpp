/*
 * Holds three run-wide values in file-local globals behind getters and setters; scriptText returns
 * a reference, so callers edit the one shared string.
 */
#include "app/SharedState.h"

namespace shared {

namespace {
bool g_downloadCancelled = false;
bool g_requestFailed = false;
QString g_scriptText;
}

bool downloadCancelled() { return g_downloadCancelled; }
void setDownloadCancelled(bool on) { g_downloadCancelled = on; }
bool requestFailed() { return g_requestFailed; }
void setRequestFailed(bool on) { g_requestFailed = on; }
QString &scriptText() { return g_scriptText; }

} // namespace shared
