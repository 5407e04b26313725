#pragma once

#include <QString>

namespace platform {

// Opens a file with the program the desktop associates with it (a script in the editor,
// a report in the viewer). The core has no GUI library, so the default hands the file to
// the desktop's own opener through the process launcher.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // Returns false and fills *error (when given) when nothing could be started.
    virtual bool open(const QString &path, QString *error = nullptr) = 0;
};

// "cmd /c start" on Windows, "open" on macOS, "xdg-open" elsewhere, started through
// processLauncher() so that tests see the request instead of a window opening.
class DesktopFileOpener : public FileOpener {
public:
    bool open(const QString &path, QString *error) override;
};

// "<name> in the folder <folder>", in the system's own separators: what a message says of a
// file that could not be opened for the administrator, so that it can be opened by hand.
QString whereFileIs(const QString &path);

FileOpener &fileOpener();
// The caller keeps ownership; nullptr restores the DesktopFileOpener.
void setFileOpener(FileOpener *opener);

} // namespace platform
