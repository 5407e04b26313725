#pragma once

#include <QString>

class QWidget;

// Start-up: the launcher first, let it paint, the database-update window when "autoupdate"
// is 1, then the shared connection (a failure is reported and the program goes on).
void SubMain();

// Window placement under application "DEZI", one section per window caption.
void RestoreWindowPlacement(QWidget *frm);
void SaveWindowPlacement(QWidget *frm);

// Moves (and if need be shrinks) a window so that all of it lies on the screen it is placed
// on, or the primary screen when its place is on none: a placement stored on a larger or a
// second monitor must not bring the window back out of reach.
void keepOnScreen(QWidget *frm);

// Shows a hidden window without activating or raising it: the window in use keeps the keyboard
// and stays on top (window managers put a window they map on top even when they leave the
// focus where it is). A window already shown, or minimised, is left as it is.
void showWithoutFocus(QWidget *frm);

// A blinking control keeps its place while hidden, so nothing laid out after it moves.
void keepPlaceWhenHidden(QWidget *w);

// An installed family that the font database reports as fixed-pitch, preferring the usual
// console faces: for the log boxes, whose columns line up only in such a face. Looked for once.
QString fixedPitchFamily();

// A window with a fixed-single border keeps its designed size; only its position and state
// are restored.
void setFixedSingleBorder(QWidget *frm);
bool hasFixedSingleBorder(const QWidget *frm);
