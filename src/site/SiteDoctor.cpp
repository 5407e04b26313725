/*
 * Runs every site check in a fixed order (connection, update server, program folder, free space,
 * services) through a wrapper that passes each line on to the caller's sink and records whether
 * all of them held.
 */
#include "site/SiteDoctor.h"

#include "site/ConnectionChecks.h"
#include "site/FolderChecks.h"
#include "site/UpdateServerChecks.h"

namespace site {

bool runDoctor(const DoctorOptions &options, const CheckSink &sink)
{
    bool allHold = true;
    const CheckSink report = [&](const CheckResult &r) {
        allHold = allHold && r.holds();
        sink(r);
    };
    // Kept so the service checks can reuse this folder's connection result instead of checking it
    // again.
    const bool connectionHolds = runConnectionChecks(options.programFolder, report);
    runUpdateServerChecks(options.programFolder, options.updateServerHost, report);
    using Check = NamedCheck<>;
    report(Check{"program-folder", "program folder", nullptr}.named(checkFolderWritable(options.programFolder)));
    report(Check{"disk-space", "free disk space", nullptr}.named(checkFreeSpace(options.programFolder)));
    runServiceChecks(options.programFolder, connectionHolds, options.defaultsFile, options.systemctl, report);
    return allHold;
}

} // namespace site
