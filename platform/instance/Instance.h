#pragma once
// Another copy of the program already running: an flock on a per-user lock file,
// held for the life of the process.  Plain POSIX.

#include <string>

namespace kavo::platform {

class InstanceLock {
public:
    // Takes the lock named after the program file (the last element of argv[0])
    // in the per-user runtime folder ($XDG_RUNTIME_DIR, else $XDG_CACHE_HOME or
    // ~/.cache).  PreviousFound() is true when another process holds it.
    explicit InstanceLock(const std::string &programPath);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    bool PreviousFound() const { return m_found; }
    bool Holding() const { return m_fd >= 0; }
    const std::string &LockFile() const { return m_lockFile; }

private:
    int m_fd = -1;
    bool m_found = false;
    std::string m_lockFile;
};

// The process-wide detection, done once while the program starts.
void DetectPreviousInstance(const std::string &programPath);
bool PreviousInstanceFound();
void ReleaseInstanceLock();

} // namespace kavo::platform
