#include "platform/core/ReplacedFileHold.h"

#include <fcntl.h>

#include <system_error>
#include <thread>

namespace kavo::platform {

ReplacedFileHold::ReplacedFileHold(const std::string &path)
    // Non-blocking: whatever lies under the name now, opening it must not wait.
    : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
{
}

ReplacedFileHold::~ReplacedFileHold()
{
    if (!m_fd)
        return;
    const int fd = m_fd.release();
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error &) {
        ::close(fd);  // no thread to spare: the caller waits after all
    }
}

} // namespace kavo::platform
