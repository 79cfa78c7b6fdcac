// Codecs of the compression pipeline (see Deflaters.h).
#include "zipcore/write/Deflaters.h"

#include "zipcore/write/JoinableStream.h"

#include <libdeflate.h>
#include <unistd.h>
#include <zlib.h>

namespace kavo::zipwrite {
namespace {

// Local names for the sampling constants shared with WholeDeflater.
constexpr size_t kSampleSize = WholeDeflater::kSampleSize;
constexpr int kSampleCount = WholeDeflater::kSampleCount;
// Stored when the fastest level saves less than 1.5% on the samples: what
// level 6 could still save then is below what the deflate framing costs.
constexpr double kIncompressibleRatio = 0.985;

} // namespace

WholeDeflater::~WholeDeflater()
{
    // Only levels actually used were allocated; null slots are skipped.
    for (libdeflate_compressor *c : m_compressors)
        if (c)
            libdeflate_free_compressor(c);
}

libdeflate_compressor *WholeDeflater::compressor(int level)
{
    // Allocated on first use and cached per level; a failed allocation leaves the slot null, so a
    // later call tries again.
    if (!m_compressors[level])
        m_compressors[level] = libdeflate_alloc_compressor(level);
    return m_compressors[level];
}

bool WholeDeflater::deflate(int level, const uint8_t *in, size_t n, ByteBuffer &out)
{
    libdeflate_compressor *c = compressor(level);
    // An empty input is reported as not compressible, so it is stored.
    if (!c || n == 0)
        return false;
    // Room for one byte less than the input: libdeflate gives up (returns 0)
    // as soon as the output would not be smaller.
    out.resize(n - 1 > 0 ? n - 1 : 1);
    size_t written = libdeflate_deflate_compress(c, in, n, out.data(), out.size());
    // written >= n rejects a result no smaller than the input, so the member is stored instead.
    if (written == 0 || written >= n) {
        out.clear();
        return false;
    }
    out.resize(written);
    return true;
}

bool WholeDeflater::deflatePiece(int level, const uint8_t *in, size_t n, bool last, ByteBuffer &out)
{
    libdeflate_compressor *c = compressor(level);
    if (!c)
        return false;
    // The buffer is sized to libdeflate's bound so compression never fails for lack of room; a 0
    // here is a real failure.
    out.resize(libdeflate_deflate_compress_bound(c, n));
    const size_t written = libdeflate_deflate_compress(c, in, n, out.data(), out.size());
    if (written == 0)
        return false;
    out.resize(written);
    // Only a non-last piece must end on a byte boundary; if makeJoinable cannot manage it the
    // caller falls back to zlib.
    return last || makeJoinable(out);
}

bool WholeDeflater::looksIncompressible(const uint8_t *in, size_t n)
{
    // Below 2 × 4 × 16 KiB = 128 KiB no sampling is done and deflate is attempted.
    if (n < kSampleCount * kSampleSize * 2)
        return false;
    const uint8_t *samples[kSampleCount];
    for (int i = 0; i < kSampleCount; ++i)
        samples[i] = in + (n - kSampleSize) / (kSampleCount - 1) * size_t(i);
    return samplesIncompressible(samples);
}

bool WholeDeflater::samplesIncompressible(const uint8_t *const *samples)
{
    libdeflate_compressor *c = compressor(1);
    if (!c)
        return false;
    std::vector<uint8_t> out(kSampleSize + 1024);
    size_t total = 0, packed = 0;
    for (int i = 0; i < kSampleCount; ++i) {
        size_t written = libdeflate_deflate_compress(c, samples[i], kSampleSize, out.data(), out.size());
        total += kSampleSize;
        // A sample libdeflate cannot shrink into the buffer (return 0) counts as its full size.
        packed += written ? written : kSampleSize;
    }
    // With 4 × 16 KiB = 65536 bytes sampled, the data is judged incompressible when they pack to
    // 64553 bytes or more.
    return double(packed) >= double(total) * kIncompressibleRatio;
}

bool fileLooksIncompressible(int fd, uint64_t size, WholeDeflater &deflater)
{
    if (size < kSampleCount * kSampleSize * 2)
        return false;
    std::vector<uint8_t> buffer(kSampleCount * kSampleSize);
    const uint8_t *samples[kSampleCount];
    for (int i = 0; i < kSampleCount; ++i) {
        uint64_t at = (size - kSampleSize) / (kSampleCount - 1) * uint64_t(i);
        ssize_t r = pread(fd, buffer.data() + i * kSampleSize, kSampleSize, off_t(at));
        // A short or failed read gives false, so the member is compressed rather than stored.
        if (r != ssize_t(kSampleSize))
            return false;
        samples[i] = buffer.data() + i * kSampleSize;
    }
    return deflater.samplesIncompressible(samples);
}

ChunkDeflater::~ChunkDeflater()
{
    if (m_stream) {
        deflateEnd(m_stream);
        delete m_stream;
    }
}

bool ChunkDeflater::deflateChunk(int level, const uint8_t *dictionary, size_t dictionaryLength,
                                 const uint8_t *in, size_t n, bool last, ByteBuffer &out)
{
    // The z_stream is kept between calls and rebuilt only when the level changes, since the level
    // is fixed at init.
    if (m_stream && m_level != level) {
        deflateEnd(m_stream);
        delete m_stream;
        m_stream = nullptr;
    }
    if (!m_stream) {
        m_stream = new z_stream{};
        // Negative window bits select raw deflate with a 32 KiB window, matching the dictionary
        // size and the format inside a zip member.
        if (deflateInit2(m_stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            delete m_stream;
            m_stream = nullptr;
            return false;
        }
        m_level = level;
    } else if (deflateReset(m_stream) != Z_OK) {
        return false;
    }
    // The dictionary lets matches reach back into the previous chunk's last 32 KiB without
    // emitting those bytes again.
    if (dictionaryLength && deflateSetDictionary(m_stream, dictionary, uInt(dictionaryLength)) != Z_OK)
        return false;
    out.resize(deflateBound(m_stream, uLong(n)) + 16);
    m_stream->next_in = const_cast<Bytef *>(in);
    m_stream->avail_in = uInt(n);
    m_stream->next_out = out.data();
    m_stream->avail_out = uInt(out.size());
    // A sync flush ends the chunk on a byte boundary without a final block, so the next chunk's
    // output can follow directly; only the last chunk finishes the stream.
    int rc = ::deflate(m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // Success needs the expected return code and all input consumed; leftover input means the
    // output buffer was too small.
    if (rc != (last ? Z_STREAM_END : Z_OK) || m_stream->avail_in != 0)
        return false;
    out.resize(out.size() - m_stream->avail_out);
    return true;
}

} // namespace kavo::zipwrite
