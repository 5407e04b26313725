#pragma once

#include <QString>

namespace db::embedded {

// A file whose bytes are locked between processes, each lock owned by this open file (not by
// the process): two engines of one process see each other's locks, closing the file drops its
// own locks, and the operating system drops them when the process ends however it ends.
class LockFile {
public:
    enum class Mode { Shared, Exclusive };

    LockFile() = default;
    ~LockFile() { close(); }
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Opens (creating when needed) the file; false with the reason in `error`.
    bool open(const QString &path, QString *error = nullptr);
    void close();

    // Locks one byte; with `wait` false, false when another holder has it. Taking a byte this
    // file already holds changes its mode in one step.
    bool lock(int byte, Mode mode, bool wait);
    void unlock(int byte);

private:
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace db::embedded
