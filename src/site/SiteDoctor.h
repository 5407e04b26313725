#pragma once

#include "site/DoctorCheck.h"
#include "site/ServiceChecks.h"

// Everything a site needs, checked in the order an administrator puts it right: the stored
// connection and what it reaches, the update server, the program folder, the services. It
// changes nothing, and every check is bounded by CheckTimeoutSeconds.
namespace site {

struct DoctorOptions {
    QString programFolder;
    QString updateServerHost;   // the "UpdateServer" setting; empty when never set
    QString defaultsFile = PackageDefaultsFile;
    QString systemctl = QStringLiteral("systemctl");
};

// Reports every line to `sink` as it is known; true when all of them hold.
bool runDoctor(const DoctorOptions &options, const CheckSink &sink);

} // namespace site
