#pragma once

// The rhythm of the headless billing commands: passes back to back or on the windows'
// timers, ended between rows by SIGTERM or SIGINT.
namespace billing {

// From now on SIGTERM and SIGINT only raise the stop flag; the running pass ends before
// its next row and the command exits.
void installStopSignals();
bool stopSignalled();
void clearStopSignal();

// Waits ms milliseconds, or less when a stop signal comes; returns false when it came.
bool waitUnlessStopped(int ms);

} // namespace billing
