#pragma once
// Change notifications on a directory through inotify.  Plain C++ and POSIX.
// A notification is signalled by a change of a kind its filter selects, or
// when the directory itself is deleted, moved away or unmounted.

#include <cstdint>
#include <string>

namespace kavo::platform {

// Filter bits, with their customary values.
enum : uint32_t {
    FILE_NOTIFY_CHANGE_FILE_NAME = 0x1,
    FILE_NOTIFY_CHANGE_DIR_NAME = 0x2,
    FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4,
    FILE_NOTIFY_CHANGE_SIZE = 0x8,
    FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10,
    FILE_NOTIFY_CHANGE_SECURITY = 0x100,
};

class DirectoryChangeNotification {
public:
    enum class WaitResult { Signalled, Timeout, Failed };

    // Starts watching; a directory that cannot be watched (missing, not a
    // directory, no permission) gives an invalid notification.
    DirectoryChangeNotification(const std::string &directory, bool watchSubtree, uint32_t filter);
    ~DirectoryChangeNotification();
    DirectoryChangeNotification(const DirectoryChangeNotification &) = delete;
    DirectoryChangeNotification &operator=(const DirectoryChangeNotification &) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }

    // Waits up to timeoutMs for a change the filter selects.  Events it does
    // not select are read and dropped.  An invalid notification never signals:
    // it sleeps for the timeout and times out.
    WaitResult Wait(int timeoutMs);

private:
    bool selects(uint32_t mask, bool top) const;

    int m_fd = -1;
    int m_topWatch = -1;
    uint32_t m_filter = 0;
};

} // namespace kavo::platform
