// Parallel compression of new members (see CompressPipeline.h).
#include "zipcore/write/CompressPipeline.h"

#include "engine/EngineContract.h"
#include "platform/core/UniqueFd.h"
#include "zipcore/write/Deflaters.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace kavo::zipwrite {

using namespace kavo::engine;
using kavo::platform::UniqueFd;

namespace {

// Reads exactly n bytes at offset; false on an error or a file that shrank.
bool readExactly(int fd, uint8_t *out, size_t n, uint64_t offset)
{
    // Loops because pread may return fewer bytes than asked; a return of 0 means end of file
    // before n bytes arrived, i.e. the file shrank since its size was taken, and counts as failure
    // like an error.
    size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

// The file was a regular one when its folder was read, but may be anything
// by now: a FIFO would block open() (and with it the whole call) forever, a
// link planted since could lead anywhere. Only a regular file is read.
UniqueFd openSource(const SourceFile &f)
{
    // O_NONBLOCK keeps open() from waiting for a writer when the path is now a FIFO. O_NOFOLLOW
    // refuses a symlink unless the member was reached through a link on purpose (viaLink).
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (f.viaLink ? 0 : O_NOFOLLOW);
    UniqueFd fd(open(f.path.c_str(), flags));
    struct stat st;
    // The check runs on the opened descriptor, not the path, so what is tested is exactly what
    // will be read; anything but a regular file yields an empty UniqueFd.
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return fd;
}

} // namespace

unsigned CompressPipeline::defaultWorkers()
{
    cpu_set_t set;
    // The affinity mask counts only the CPUs this process may run on, which can be fewer than the
    // machine has; hardware_concurrency is the fallback and may itself report 0, hence the floor
    // of 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return unsigned(n);
    }
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

CompressPipeline::CompressPipeline(const std::vector<SourceFile> &sources, const std::vector<size_t> &members,
                                   int level, EncryptionChoice encryption, unsigned workers)
    : m_sources(sources), m_level(level), m_encryption(std::move(encryption)), m_plans(sources.size())
{
    if (workers == 0)
        workers = defaultWorkers();
    WholeDeflater sampler;
    for (size_t m : members) {
        const SourceFile &f = sources[m];
        // A member of exactly kWholeMemberLimit is still one job; whole, first and last keep their
        // defaults of true.
        if (f.size <= kWholeMemberLimit) {
            CompressJob job;
            job.member = m;
            job.length = size_t(f.size);
            m_jobs.push_back(job);
            continue;
        }
        MemberPlan &plan = m_plans[m];
        plan.chunked = true;
        // Rounds up: a 64 MiB + 1 byte member gives 65 chunks, the last one a single byte long.
        plan.chunks = size_t((f.size + kChunkSize - 1) / kChunkSize);
        plan.store = level == 0;
        if (!plan.store) {
            UniqueFd file = openSource(f);
            // One sampling decides store for every chunk of the member; a file that cannot be
            // opened here is planned as deflated, and its jobs then fail on their own open.
            plan.store = file && fileLooksIncompressible(file.get(), f.size, sampler);
        }
        for (size_t c = 0; c < plan.chunks; ++c) {
            CompressJob job;
            job.member = m;
            job.offset = uint64_t(c) * kChunkSize;
            job.length = size_t(std::min<uint64_t>(kChunkSize, f.size - job.offset));
            job.whole = false;
            job.first = c == 0;
            job.last = c + 1 == plan.chunks;
            job.store = plan.store;
            m_jobs.push_back(job);
        }
    }
    m_results.resize(m_jobs.size());
    m_maxJobs = size_t(workers) * kJobsPerWorker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Admission happens before any thread starts, so workers find jobs ready; no more threads
        // are started than there are jobs.
        admitLocked();
    }
    for (unsigned i = 0; i < workers && i < m_jobs.size(); ++i)
        m_workers.emplace_back([this] { workerMain(); });
}

CompressPipeline::~CompressPipeline() { stop(); }

void CompressPipeline::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so a worker between its predicate check and its wait cannot miss it.
        // Clearing m_workers afterwards makes a second call, such as the destructor after an
        // explicit stop, join nothing.
        m_stopping = true;
    }
    m_workReady.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
}

void CompressPipeline::admitLocked()
{
    while (m_admitted < m_jobs.size() && m_admitted - m_consumed < m_maxJobs) {
        uint64_t len = m_jobs[m_admitted].length;
        // The first job after the consumed point always gets in, even alone over budget, so
        // progress never stalls; later jobs wait until their bytes fit in kInFlightBudget.
        if (m_admitted != m_consumed && m_inFlightBytes + len > kInFlightBudget)
            break;
        m_inFlightBytes += len;
        ++m_admitted;
    }
}

bool CompressPipeline::next(CompressJob &job, CompressResult &result)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_consumed >= m_jobs.size() || m_stopping)
        return false;
    // Results are handed out strictly by job index, so this waits for the oldest job even when
    // later ones are already done.
    m_resultReady.wait(lock, [&] { return m_results[m_consumed].has_value(); });
    job = m_jobs[m_consumed];
    result = std::move(*m_results[m_consumed]);
    m_results[m_consumed].reset();
    m_inFlightBytes -= job.length;
    ++m_consumed;
    // Freeing this job's bytes may let new jobs in, which is why workers are woken after the lock
    // is dropped.
    admitLocked();
    lock.unlock();
    m_workReady.notify_all();
    return true;
}

void CompressPipeline::workerMain()
{
    WholeDeflater whole;
    ChunkDeflater chunk;
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workReady.wait(lock, [&] { return m_stopping || m_started < m_admitted; });
            if (m_stopping)
                return;
            // Workers claim jobs in index order, but they finish in any order; each result goes
            // into its own slot.
            index = m_started++;
        }
        CompressResult result;
        try {
            result = runJob(m_jobs[index], whole, chunk);
        } catch (const std::bad_alloc &) {
            result = CompressResult{};
            result.error = kErrNoMemory;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_results[index] = std::move(result);
        }
        // notify_one suffices: only the writing thread waits on m_resultReady.
        m_resultReady.notify_one();
    }
}

CompressResult CompressPipeline::runJob(const CompressJob &job, WholeDeflater &whole, ChunkDeflater &chunk)
{
    CompressResult r;
    r.inputLength = job.length;
    const SourceFile &f = m_sources[job.member];
    UniqueFd file = openSource(f);
    if (!file) {
        r.error = kErrReadSource;
        return r;
    }
    if (job.whole) {
        ByteBuffer input(job.length);
        if (!readExactly(file.get(), input.data(), job.length, 0)) {
            r.error = kErrReadSource;
            return r;
        }
        // The CRC is of the uncompressed input, taken before deflate or encryption replace the
        // bytes.
        r.crc = libdeflate_crc32(0, input.data(), input.size());
        r.method = 0;
        // Deflated only when level is above 0, the samples promise a saving, and deflate actually
        // comes out smaller; otherwise the input buffer itself becomes the stored data.
        if (m_level > 0 && !whole.looksIncompressible(input.data(), input.size()) &&
            whole.deflate(m_level, input.data(), input.size(), r.data))
            r.method = 8;
        else
            r.data = std::move(input);
        if (!encryptWhole(r))
            r.error = kErrInternal;
        return r;
    }
    // Up to 32 KiB before the chunk are read with it in one pread. For the chunk at offset 1 MiB
    // that is 1 MiB + 32 KiB bytes starting at 1 MiB − 32 KiB; the first chunk and stored chunks
    // read none.
    size_t dictionary = job.store ? 0 : size_t(std::min<uint64_t>(kDictionarySize, job.offset));
    ByteBuffer input(dictionary + job.length);
    if (!readExactly(file.get(), input.data(), input.size(), job.offset - dictionary)) {
        r.error = kErrReadSource;
        return r;
    }
    const uint8_t *data = input.data() + dictionary;
    // CRC covers only the chunk, not the dictionary bytes in front of it.
    r.crc = libdeflate_crc32(0, data, job.length);
    if (job.first && m_encryption.kind == Encryption::Aes256) {
        // Key derivation for an AES member runs here in a worker for its first chunk only; the
        // writer then encrypts all chunks in order with it.
        r.streamCipher = std::make_unique<AesEncryptor>();
        if (!r.streamCipher->begin(m_encryption.password)) {
            r.error = kErrInternal;
            return r;
        }
    }
    if (job.store) {
        // With store the dictionary length is 0, so the buffer holds exactly the chunk.
        r.data = std::move(input);
        return r;
    }
    // libdeflate is tried first; when its piece cannot be made joinable, zlib redoes the chunk
    // primed with the dictionary, overwriting r.data.
    if (whole.deflatePiece(m_level, data, job.length, job.last, r.data))
        return r;
    if (!chunk.deflateChunk(m_level, input.data(), dictionary, data, job.length, job.last, r.data))
        r.error = kErrNoMemory;
    return r;
}

bool CompressPipeline::encryptWhole(CompressResult &r) const
{
    switch (m_encryption.kind) {
    case Encryption::None:
        return true;
    case Encryption::Traditional: {
        // The check byte passed in is the CRC's high byte, which is why encryption follows the
        // CRC.
        PkEncryptor cipher(m_encryption.password, uint8_t(r.crc >> 24), r.header);
        cipher.encrypt(r.data.data(), r.data.size());
        r.headerSize = kavo::zip::kPkwareHeaderSize;
        return true;
    }
    case Encryption::Aes256: {
        AesEncryptor cipher;
        if (!cipher.begin(m_encryption.password))
            return false;
        // Salt and verifier go before the data and the authentication code after it; the data is
        // encrypted in place.
        memcpy(r.header, cipher.head(), kAesHeadSize);
        r.headerSize = kAesHeadSize;
        cipher.encrypt(r.data.data(), r.data.size());
        cipher.finish(r.trailer);
        r.trailerSize = kavo::zip::kAesAuthCodeSize;
        return true;
    }
    }
    return false;
}

} // namespace kavo::zipwrite
