#pragma once
// A file that takes its name only once it is complete.
//
// It is created without a name (O_TMPFILE in the target's folder), so a
// process killed while writing leaves nothing behind, and is linked in and
// renamed over the old file on commit. Where the file system refuses
// O_TMPFILE it falls back to a hidden named temporary beside the target.
#include "platform/core/UniqueFd.h"

#include <string>
#include <sys/types.h>

namespace kavo::platform {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { abandon(); }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    // Creates the file in the folder folderFd (which must stay open until
    // commit or abandon), open for reading and writing, with mode (less the
    // umask). The final name is relative to folderFd. 0 or an errno.
    int create(int folderFd, const std::string &name, mode_t mode);

    int fd() const { return m_fd.get(); }
    // True when the fallback named temporary is in use.
    bool named() const { return !m_temp.empty(); }

    // Closes the file and gives it its name, replacing whatever had it.
    // 0 or an errno; on failure nothing is left behind.
    int commit();
    // Closes and removes the file (nothing to do for one still unnamed).
    void abandon();

private:
    int linkAs(const std::string &name);

    int m_folder = -1;
    std::string m_name;
    std::string m_temp; // the named temporary, while it exists
    UniqueFd m_fd;
};

} // namespace kavo::platform
