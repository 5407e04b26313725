#pragma once

#include <QString>

namespace platform {

// The folder of site data shipped with the program (module catalogue, sample-hospital
// schema, built-in scripts): $NORVIX_DATA_DIR, else "data" beside the executable or one
// level up, else the source tree's data folder.
QString dataDir();

} // namespace platform
