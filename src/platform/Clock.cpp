/*
 * Holds the installed clock. Installing null falls back to the system clock.
 */
#include "platform/Clock.h"

namespace platform {

namespace {
const SystemClock systemClock;
const Clock *current = &systemClock;
}

const Clock &clock() { return *current; }
void setClock(const Clock *c) { current = c ? c : &systemClock; }

} // namespace platform
