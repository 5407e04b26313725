#pragma once

#include <QByteArray>
#include <QString>

// Paths and hashes taken from the update server's list. A path there is outside input: it
// names a file below the installation's root folder, and nothing else.
namespace update {

// The file that `relativePath` ("lab\lab.exe", "/dll/x.dll") names below `root`, with "." and
// ".." resolved. Empty, with the reason in *why, when the path holds a control character
// (NUL included), names a drive or a network share, climbs above the root, or names the root
// itself.
QString resolveUnderRoot(const QString &root, const QString &relativePath, QString *why);

// The path as a log line may show it: control characters as "?".
QString printablePath(const QString &path);

// The SHA-256 a manifest line carries in one of its fields after the fifth, written
// "sha256=" and 64 hexadecimal digits (blanks around the field ignored); empty when none does.
// Those fields are otherwise free text, so anything else there is left alone.
QByteArray manifestSha256(const QString &line);

// The size in bytes a manifest line gives its file in one of its fields after the fifth,
// written "size=" and decimal digits (blanks around the field ignored); -1 when none does.
qint64 manifestSize(const QString &line);

} // namespace update
