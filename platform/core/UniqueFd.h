#pragma once
// The owner of one file descriptor: closes it when it goes, moves but never
// copies, so a descriptor has exactly one owner.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kavo::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }

    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) noexcept
    {
        const int old = std::exchange(m_fd, fd);
        if (old >= 0)
            ::close(old);
    }
    // Closes now and says whether that worked: a file system may report a
    // failed delayed write only here. 0 or the errno.
    int close() noexcept
    {
        const int old = release();
        if (old < 0 || ::close(old) == 0)
            return 0;
        return errno;
    }

private:
    int m_fd = -1;
};

} // namespace kavo::platform
