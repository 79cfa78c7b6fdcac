/*
 * Watches a directory, and optionally its subdirectories, with one non-blocking inotify instance,
 * and turns the events into a yes-or-no answer for a Win32-style change filter. The constructor
 * maps the filter to an inotify mask and puts one watch on the directory. For a subtree it also
 * adds one watch per subdirectory found by a recursive walk. Wait polls the descriptor, reads
 * every queued event and asks selects whether any of them matches the filter. When setup fails the
 * descriptor stays -1, and Wait only sleeps.
 */
#include "platform/shellns/ChangeNotification.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace kavo::platform {
namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr int kMaxSubtreeWatches = 8192;

// Example: a filter of FILE_NOTIFY_CHANGE_LAST_WRITE alone adds IN_ATTRIB, IN_MODIFY and
// IN_CLOSE_WRITE. IN_ONLYDIR makes adding the watch fail on anything but a directory, which leaves
// the notification invalid.
uint32_t watchMask(uint32_t filter)
{
    uint32_t mask = IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= kNameEvents;
    if (filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY;
    if (filter & FILE_NOTIFY_CHANGE_LAST_WRITE)
        mask |= IN_CLOSE_WRITE;
    return mask;
}

// Depth-first walk that shares one budget across all levels, so at most 8192 subdirectory watches
// are added; once the budget reaches zero, every pending loop stops. Only entries whose d_type
// says directory are descended, and a child whose watch fails is not walked.
void addSubtree(int fd, const std::string &directory, uint32_t mask, int *budget)
{
    DIR *dir = opendir(directory.c_str());
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        if (*budget <= 0)
            break;
        if (entry->d_type != DT_DIR || !std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, ".."))
            continue;
        std::string child = directory + "/" + entry->d_name;
        if (inotify_add_watch(fd, child.c_str(), mask | IN_DONT_FOLLOW) >= 0) {
            --*budget;
            addSubtree(fd, child, mask, budget);
        }
    }
    closedir(dir);
}

void sleepFor(int milliseconds)
{
    timespec delay{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left back into delay, so an interrupted sleep resumes for the
    // remainder instead of starting over; 1500 ms becomes 1 s plus 500000000 ns.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

} // namespace

DirectoryChangeNotification::DirectoryChangeNotification(const std::string &directory, bool watchSubtree,
                                                         uint32_t filter)
    : m_filter(filter)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    uint32_t mask = watchMask(filter);
    m_topWatch = inotify_add_watch(m_fd, directory.c_str(), mask);
    if (m_topWatch < 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    if (watchSubtree) {
        int budget = kMaxSubtreeWatches;
        // Self events are left out for subdirectories, so only the top directory's own deletion or
        // move signals.
        addSubtree(m_fd, directory, mask & ~static_cast<uint32_t>(IN_DELETE_SELF | IN_MOVE_SELF), &budget);
    }
}

DirectoryChangeNotification::~DirectoryChangeNotification()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool DirectoryChangeNotification::selects(uint32_t mask, bool top) const
{
    if (mask & IN_Q_OVERFLOW)
        return true;
    if (top && (mask & kSelfEvents))
        return true;  // the watched directory itself is gone
    if (mask & kNameEvents) {
        uint32_t kind = (mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME;
        if (m_filter & kind)
            return true;
    }
    if ((mask & IN_ATTRIB) &&
        (m_filter & (FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SECURITY | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return true;
    if ((mask & IN_MODIFY) && (m_filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)))
        return true;
    return (mask & IN_CLOSE_WRITE) && (m_filter & FILE_NOTIFY_CHANGE_LAST_WRITE);
}

DirectoryChangeNotification::WaitResult DirectoryChangeNotification::Wait(int timeoutMs)
{
    if (m_fd < 0) {
        sleepFor(timeoutMs);
        return WaitResult::Timeout;
    }
    pollfd pfd{m_fd, POLLIN, 0};
    int ready = poll(&pfd, 1, timeoutMs);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return WaitResult::Timeout;
    if (ready < 0 || (pfd.revents & (POLLERR | POLLNVAL)))
        return WaitResult::Failed;
    alignas(inotify_event) char buffer[16 * 1024];
    bool signalled = false;
    // The descriptor is non-blocking, so this loop drains the whole queue and ends when read
    // returns -1. It keeps reading after a match, so events already seen are not reported again by
    // the next Wait.
    for (;;) {
        ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (char *p = buffer; p < buffer + got;) {
            auto *event = reinterpret_cast<inotify_event *>(p);
            signalled = signalled || selects(event->mask, event->wd == m_topWatch);
            p += sizeof(inotify_event) + event->len;
        }
    }
    return signalled ? WaitResult::Signalled : WaitResult::Timeout;
}

} // namespace kavo::platform
