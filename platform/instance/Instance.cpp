#include "platform/instance/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace kavo::platform {
namespace {

bool isDirectory(const std::string &path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string envOr(const char *name, const std::string &fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// A folder only this user uses: the runtime folder, else the cache folder.
std::string lockFolder() {
    std::string runtime = envOr("XDG_RUNTIME_DIR", "");
    if (isDirectory(runtime))
        return runtime;
    std::string cache = envOr("XDG_CACHE_HOME", envOr("HOME", "/tmp") + "/.cache");
    mkdir(cache.c_str(), 0700);
    return cache;
}

std::string programFileName(const std::string &programPath) {
    size_t slash = programPath.rfind('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    return name.empty() ? std::string("kavo32") : name;
}

std::unique_ptr<InstanceLock> &processLock() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

} // namespace

InstanceLock::InstanceLock(const std::string &programPath) {
    m_lockFile = lockFolder() + "/" + programFileName(programPath) + ".lock";
    // CLOEXEC: programs we start must not inherit the lock and outlive us holding it.
    int fd = open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;  // no lock to be had counts as no other copy running
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        return;
    }
    m_found = errno == EWOULDBLOCK;
    close(fd);
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        close(m_fd);
}

void DetectPreviousInstance(const std::string &programPath) {
    if (!processLock())
        processLock() = std::make_unique<InstanceLock>(programPath);
}

bool PreviousInstanceFound() { return processLock() && processLock()->PreviousFound(); }

void ReleaseInstanceLock() { processLock().reset(); }

} // namespace kavo::platform
