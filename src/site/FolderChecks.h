#pragma once

#include "site/DoctorCheck.h"

// The program folder as the program writes it: downloads, the ledger, the update list, logs.
namespace site {

// What a program update may need free: whole module programs arrive beside the ones they
// replace, and the replaced ones are kept as backups.
constexpr qint64 DownloadReserveBytes = 256LL * 1024 * 1024;

CheckResult checkFolderWritable(const QString &programFolder);
CheckResult checkFreeSpace(const QString &programFolder, qint64 reserveBytes = DownloadReserveBytes);

} // namespace site
