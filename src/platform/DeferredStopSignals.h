#pragma once

#include <functional>
#include <memory>

namespace platform {

// While one lives, SIGTERM and SIGINT do not end the process on the spot, in the middle of
// writing a file: `onSignal` runs on the thread's event loop instead (a download cancels
// itself, so the temporary file it was writing is thrown away). When it is destroyed, a
// signal that came is raised again under the handling there was before, so the process still
// ends as it was asked to, with the signal's status, once everything above it is cleaned up.
// Objects that must be cleaned up first are declared after it.
class DeferredStopSignals {
public:
    explicit DeferredStopSignals(std::function<void()> onSignal);
    ~DeferredStopSignals();
    DeferredStopSignals(const DeferredStopSignals &) = delete;
    DeferredStopSignals &operator=(const DeferredStopSignals &) = delete;

    // A signal came while it lived.
    static bool signalled();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
