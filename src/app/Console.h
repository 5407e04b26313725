#pragma once

// Runs the console: installs the window side of the log, the message boxes and the
// windows, runs Sub Main and then the event loop until the last window closes.
int runConsole();
