#pragma once
// Parallel compression of the members being added, with the results handed
// back in member order to the one thread that writes the archive (and makes
// every callback).
//
// One worker per core. A member up to kWholeMemberLimit is one job: the
// worker reads it whole, computes its CRC, stores it when a sample shows it
// will not shrink, else deflates it with libdeflate (and encrypts it when a
// password is given). A larger member is split into kChunkSize jobs deflated
// side by side, each a joinable piece of the member's stream (see
// Deflaters.h); the writer joins them, combines the CRCs and encrypts in order.
//
// Memory bound: jobs are admitted while the input bytes they hold stay under
// kInFlightBudget (one job is always admitted, so a member up to
// kWholeMemberLimit fits) and at most kJobsPerWorker jobs per worker are
// queued. Peak: about twice kInFlightBudget (input plus output buffers) plus
// a few megabytes of codec state per worker.

#include "zipcore/write/AesEncrypt.h"
#include "zipcore/write/ByteBuffer.h"
#include "zipcore/write/Encryption.h"
#include "zipcore/write/ItemList.h"
#include "zipcore/write/PkEncrypt.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavo::zipwrite {

class WholeDeflater;
class ChunkDeflater;

inline constexpr uint64_t kInFlightBudget = 2 * (64ull << 20);
inline constexpr size_t kJobsPerWorker = 16;

struct CompressJob {
    size_t member = 0;       // index into the sources
    uint64_t offset = 0;     // where the job's bytes start in the file
    size_t length = 0;       // bytes the job reads
    bool whole = true;       // the member in one job
    bool first = true;       // first chunk of its member
    bool last = true;        // last chunk of its member
    bool store = false;      // chunked member that is stored
};

// The most an encryption puts before a member's data (AES salt and verifier).
inline constexpr size_t kMaxEncryptionHead = kAesHeadSize;

struct CompressResult {
    int32_t error = 0;                 // kErrReadSource, kErrNoMemory, kErrInternal (no random bytes)
    ByteBuffer data;                   // the bytes to write (encrypted for a whole member)
    uint32_t crc = 0;                  // of the job's input
    uint64_t inputLength = 0;
    uint16_t method = 0;               // whole members: stored or deflated
    // Whole member, encrypted: what goes before the data (the traditional
    // header, or the AES salt and verifier) and after it (the AES code).
    uint8_t header[kMaxEncryptionHead] = {};
    uint8_t headerSize = 0;
    uint8_t trailer[kavo::zip::kAesAuthCodeSize] = {};
    uint8_t trailerSize = 0;
    // First chunk of an AES member: its keys, for the writer to encrypt the
    // chunks in order.
    std::unique_ptr<AesEncryptor> streamCipher;
};

// How a member is written: whole, or in chunks with one method for all.
struct MemberPlan {
    bool chunked = false;
    bool store = false;      // chunked members: decided before the first chunk
    size_t chunks = 0;
};

class CompressPipeline {
public:
    // members: indexes into sources of the members to compress, in archive
    // order (folders excluded). level 0 stores everything.
    CompressPipeline(const std::vector<SourceFile> &sources, const std::vector<size_t> &members, int level,
                     EncryptionChoice encryption, unsigned workers = 0);
    ~CompressPipeline();
    CompressPipeline(const CompressPipeline &) = delete;
    CompressPipeline &operator=(const CompressPipeline &) = delete;

    const MemberPlan &plan(size_t member) const { return m_plans[member]; }

    // The next result in order, waiting for it; false after the last.
    bool next(CompressJob &job, CompressResult &result);

    // Stops the workers; results not taken are dropped.
    void stop();

    static unsigned defaultWorkers();

private:
    void admitLocked();
    void workerMain();
    CompressResult runJob(const CompressJob &job, WholeDeflater &whole, ChunkDeflater &chunk);
    bool encryptWhole(CompressResult &r) const;

    const std::vector<SourceFile> &m_sources;
    int m_level;
    EncryptionChoice m_encryption;
    std::vector<MemberPlan> m_plans; // by source index
    std::vector<CompressJob> m_jobs;
    std::vector<std::optional<CompressResult>> m_results;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_resultReady;
    size_t m_admitted = 0;
    size_t m_started = 0;
    size_t m_consumed = 0;
    uint64_t m_inFlightBytes = 0;
    size_t m_maxJobs = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace kavo::zipwrite
