#pragma once

#include <QString>

// The old copies a download keeps beside its target: target1, target2, ... in the order they
// were made, the highest number the newest.
namespace update {

// Moves `target` aside to target & n, n the first free number; the name it took, or empty
// when it could not be moved.
QString keepNumberedBackup(const QString &target);

// Keeps the `newest` highest-numbered backups of `target` and renumbers them 1, 2, ... in
// their order, so the next backup again takes the first free number after them.
void keepNewestBackups(const QString &target, int newest);

} // namespace update
