#include "zipcore/unzip/MappedInflate.h"

#include "engine/EngineContract.h"
#include "platform/core/MappedPages.h"
#include "zipcore/Crc32.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <libdeflate.h>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

// Deflate's densest code spends 2 bits on a 258-byte match: no stream
// inflates past 1032 times its size, so a larger declared size is a lie, and
// refusing it first keeps a forged size from reserving the disk.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kRatioSlack = 1024;
// Output pages kept mapped behind the writing point (libdeflate looks back
// 32 KiB at most; the rest is margin so a late page is rarely re-faulted).
constexpr uint64_t kKeepBehind = 4u << 20;
// Short: on data that barely compresses libdeflate writes some 3 MB a millisecond.
constexpr auto kWatchInterval = std::chrono::milliseconds(1);
constexpr uint64_t kCrcStep = 4u << 20;

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

class Mapping {
public:
    Mapping(int fd, uint64_t size)
        : m_size(static_cast<size_t>(size)),
          m_data(static_cast<uint8_t *>(mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)))
    {
        if (m_data == MAP_FAILED)
            m_data = nullptr;
    }
    ~Mapping()
    {
        if (m_data)
            munmap(m_data, m_size);
    }
    Mapping(const Mapping &) = delete;
    Mapping &operator=(const Mapping &) = delete;

    uint8_t *data() const { return m_data; }
    size_t size() const { return m_size; }

    // Drops the whole pages of [begin, end) from the resident set.
    void release(size_t begin, size_t end) const
    {
        begin = (begin + kPage - 1) / kPage * kPage;
        end -= end % kPage;
        if (end > begin)
            madvise(m_data + begin, end - begin, MADV_DONTNEED);
    }

    // Where the writer has got to: the first page at or after `from` it has not touched.
    size_t firstUntouched(size_t from) const
    {
        return platform::FirstUnmappedPage(m_data, from - from % kPage, m_size);
    }

private:
    size_t m_size;
    uint8_t *m_data;
};

struct WorkerState {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    libdeflate_result result = LIBDEFLATE_BAD_DATA;
    size_t produced = 0;
};

void inflateOnWorker(const MappedInflateJob &job, uint8_t *out, WorkerState &state)
{
    libdeflate_decompressor *d = libdeflate_alloc_decompressor();
    libdeflate_result result = LIBDEFLATE_INSUFFICIENT_SPACE;
    size_t consumed = 0, produced = 0;
    if (d) {
        result = libdeflate_deflate_decompress_ex(d, job.input, job.inputLength, out,
                                                  static_cast<size_t>(job.declared), &consumed, &produced);
        libdeflate_free_decompressor(d);
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    state.result = d ? result : LIBDEFLATE_INSUFFICIENT_SPACE;
    state.produced = produced;
    state.done = true;
    state.finished.notify_one();
}

} // namespace

bool inflateIntoFile(const MappedInflateJob &job, int32_t &err, uint32_t &crc)
{
    if (job.declared > static_cast<uint64_t>(job.inputLength) * kMaxInflateRatio + kRatioSlack) {
        err = kErrBadData;
        return true;
    }
    if (job.declared > SIZE_MAX)
        return false;
    // Reserving the blocks first turns a full disk into an error here rather
    // than a SIGBUS when a page of the map is written.
    // (fallocate, not posix_fallocate: that one falls back to writing zeros.)
    if (fallocate(job.fd, 0, 0, static_cast<off_t>(job.declared)) != 0) {
        if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
            return false;
        err = kErrWrite;
        return true;
    }
    Mapping out(job.fd, job.declared);
    if (!out.data()) {
        if (ftruncate(job.fd, 0) != 0) {
            err = kErrWrite;
            return true;
        }
        return false;
    }

    WorkerState state;
    std::thread worker;
    try {
        worker = std::thread(inflateOnWorker, std::cref(job), out.data(), std::ref(state));
    } catch (const std::system_error &) {
        err = kErrNoMemory;
        return true;
    }

    bool cancelled = false;
    int lastPercent = -1;
    size_t frontier = 0, released = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state.mutex);
            if (state.finished.wait_for(lock, kWatchInterval, [&] { return state.done; }))
                break;
        }
        frontier = out.firstUntouched(frontier);
        if (frontier > released + kKeepBehind) {
            out.release(released, frontier - kKeepBehind);
            released = frontier - kKeepBehind;
        }
        const int percent = static_cast<int>(static_cast<uint64_t>(frontier) * 100 / out.size());
        if (percent != lastPercent && !cancelled) {
            lastPercent = percent;
            cancelled = job.progress && job.progress(percent);
        }
    }
    worker.join();

    if (cancelled) {
        err = kErrCancelled;
        return true;
    }
    if (state.result != LIBDEFLATE_SUCCESS || state.produced != job.declared) {
        err = kErrBadData; // damaged, or not the declared size
        return true;
    }
    // Checked after the call, never while libdeflate may still write a byte.
    uint32_t sum = 0;
    for (size_t at = 0; at < out.size(); at += kCrcStep) {
        const size_t n = std::min<size_t>(kCrcStep, out.size() - at);
        sum = zip::crc32(sum, out.data() + at, n);
        out.release(at, at + n);
    }
    crc = sum;
    if (job.progress && lastPercent != 100 && job.progress(100)) {
        err = kErrCancelled;
        return true;
    }
    err = kOk;
    return true;
}

} // namespace kavo::unzip
