/*
 * Holds the helpers shared by plain and queued file writing (temporary names, the umask, writing
 * one whole file) and the pool of lanes that writes queued files. Each lane owns a thread and a
 * queue of jobs, and one mutex guards every queue, busy flag, counter and the failure list.
 * submit() waits on m_room while too much is queued and wakes the lanes through m_work. A lane
 * writes one job with the lock released, then lowers the counters and signals m_room, which wakes
 * both waiting submit() and drain() calls.
 */
#include "zipcore/unzip/FileWriters.h"

#include "engine/EngineContract.h"
#include "platform/core/PendingFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {
// Decoded data waiting for a lane: enough to keep both lanes busy, small
// next to the memory bound.
constexpr size_t kMaxQueuedBytes = 8u << 20;
// Enough tiny members to span several folders of an archive stored folder by folder.
constexpr size_t kMaxQueuedJobs = 16384;
} // namespace

std::string temporaryName()
{
    // The pid keeps names apart across processes and the atomic counter across threads, e.g.
    // ".kvunzip-1234-7.tmp".
    static std::atomic<unsigned> counter{0};
    static const int pid = static_cast<int>(getpid());
    char name[64];
    snprintf(name, sizeof name, ".kvunzip-%d-%u.tmp", pid, counter++);
    return name;
}

mode_t currentUmask()
{
    static const mode_t mask = [] {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; the
        // static initialiser runs this just once.
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    return mask;
}

int32_t writeWholeFile(int folderFd, const std::string &name, const uint8_t *data, size_t size, mode_t mode,
                       int64_t mtime)
{
    kavo::platform::PendingFile file;
    if (file.create(folderFd, name, mode) != 0)
        return kErrWrite;
    const int out = file.fd();
    bool ok = true;
    while (ok && size) {
        const ssize_t n = ::write(out, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    // Only bits the umask removed need restoring: mode 0644 with umask 022 gives 0, so no chmod;
    // mode 0666 gives 022, so fchmod runs.
    if (ok && (mode & currentUmask()))
        fchmod(out, mode);
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    if (ok)
        futimens(out, times);
    // Commit is skipped after any failed step, so a partly written file never takes its name.
    return ok && file.commit() == 0 ? kOk : kErrWrite;
}

FileWriters::FileWriters(unsigned lanes) : m_lanes(lanes ? lanes : 1)
{
    // The lane vector is never resized after this, so each thread's reference to its lane stays
    // valid.
    for (Lane &lane : m_lanes)
        lane.thread = std::thread([this, &lane] { run(lane); });
}

FileWriters::~FileWriters()
{
    // Every queued job is written before the lanes are told to stop.
    drain();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (Lane &lane : m_lanes)
        lane.thread.join();
}

void FileWriters::submit(FileJob job, size_t folderHash)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A job is admitted while the totals are under both limits, so one job can pass them: 7 MiB
    // queued plus a 1 MiB job gives 8 MiB.
    m_room.wait(lock, [&] { return m_queuedBytes < kMaxQueuedBytes && m_queuedJobs < kMaxQueuedJobs; });
    m_queuedBytes += job.data.size();
    ++m_queuedJobs;
    // Equal folder hashes pick one lane, so the files of a folder are written in submit order.
    m_lanes[folderHash % m_lanes.size()].jobs.push_back(std::move(job));
    lock.unlock();
    m_work.notify_all();
}

void FileWriters::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // busy counts too: a job being written has already left its deque.
    m_room.wait(lock, [&] {
        for (const Lane &lane : m_lanes)
            if (lane.busy || !lane.jobs.empty())
                return false;
        return true;
    });
}

std::vector<std::pair<size_t, int32_t>> FileWriters::takeFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_failures, {});
}

void FileWriters::run(Lane &lane)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stopping || !lane.jobs.empty(); });
        if (lane.jobs.empty())
            return; // stopping, and nothing left
        FileJob job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        lane.busy = true;
        lock.unlock();
        // Written with the lock released, so other lanes and submit() keep going.
        const int32_t err = writeWholeFile(job.folder->get(), job.name, job.data.data(), job.data.size(), job.mode,
                                           job.mtime);
        const size_t size = job.data.size();
        // Dropping the shared folder here means the last job of a folder closes its descriptor
        // without holding the lock.
        job = FileJob{}; // lets go of the folder outside the lock
        lock.lock();
        lane.busy = false;
        m_queuedBytes -= size;
        --m_queuedJobs;
        if (err != kOk)
            m_failures.emplace_back(job.index, err);
        m_room.notify_all();
    }
}

} // namespace kavo::unzip
