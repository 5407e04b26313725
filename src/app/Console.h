#pragma once

// Runs the console: installs the window side of the log, the message boxes and the
// windows, runs Sub Main and then the event loop until the last window closes.
// exitAfterFirstPaint ends the program once the main window has painted (start-up timing).
int runConsole(bool exitAfterFirstPaint = false);
