#pragma once

#include <QString>
#include <QStringList>

// SCRIPT updates that were started and not yet recorded in the ledger. A program killed
// between a script's end and its ledger entry leaves the mark behind, and the script is never
// run again by itself: the administrator checks whether it ran and says so. The marks live in
// a file of their own beside the ledger (InstalledUpdates.started, one manifest line each), so
// the ledger keeps the format other versions read.
namespace update::started {

QString path();   // program folder & "/InstalledUpdates.started"

// The marked manifest lines, in the order they were marked.
QStringList lines();
// The marked line of the update `id`, or empty.
QString lineOf(const QString &id);

// Marks `line` as started, on the disk before it returns. Throws ConfigError.
void mark(const QString &line);
// Forgets the mark of `id` (recorded, disregarded, or to be run again). Throws ConfigError.
void clear(const QString &id);

// The sentence that tells the administrator what to do about an interrupted update.
QString interruptedText(const QString &id);

} // namespace update::started

namespace update::started {

// A pause point for the tests that kill the program between a script's end and its record:
// when NORVIX_PAUSE_BEFORE_RECORD names a file, the file is made and the program waits until
// it is gone.
void pauseBeforeRecord();

} // namespace update::started
