#pragma once
// Holds a file that is about to be replaced, and lets it go on a worker
// thread. Once a file's name is given to its replacement, the last close of
// the old one makes the kernel drop every cached page of it, about a fifth
// of a second a gibibyte on a virtual disk, and nobody needs to wait for
// that. Holding the old file makes this the last close, off the caller's
// thread.
#include "platform/core/UniqueFd.h"

#include <string>

namespace kavo::platform {

class ReplacedFileHold {
public:
    // Opens the file for reading; one that cannot be opened is not held.
    explicit ReplacedFileHold(const std::string &path);
    ~ReplacedFileHold();
    ReplacedFileHold(ReplacedFileHold &&) noexcept = default;
    ReplacedFileHold &operator=(ReplacedFileHold &&) = delete;
    ReplacedFileHold(const ReplacedFileHold &) = delete;
    ReplacedFileHold &operator=(const ReplacedFileHold &) = delete;

    bool holds() const { return m_fd.valid(); }

private:
    UniqueFd m_fd;
};

} // namespace kavo::platform
