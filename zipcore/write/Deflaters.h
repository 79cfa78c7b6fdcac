#pragma once
// The codecs behind the pipeline: libdeflate for a member held whole and for
// the chunks of a member too large to hold (each chunk its own stream, made
// joinable as JoinableStream.h explains), zlib for a chunk whose libdeflate
// output cannot be joined (primed with the 32 KiB before it and ended with a
// sync flush), and a sample test that spots data that will not shrink.

#include "zipcore/write/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct libdeflate_compressor;
typedef struct z_stream_s z_stream;

namespace kavo::zipwrite {

// Members up to this size are read and deflated whole by one worker.
inline constexpr uint64_t kWholeMemberLimit = 64ull << 20;
// Larger members go in chunks of this size, one chunk per job.
inline constexpr size_t kChunkSize = 1u << 20;
inline constexpr size_t kDictionarySize = 32u << 10;

// One per worker thread: keeps a compressor per level, so a compressor is
// allocated once per worker rather than once per member.
class WholeDeflater {
public:
    WholeDeflater() = default;
    ~WholeDeflater();
    WholeDeflater(const WholeDeflater &) = delete;
    WholeDeflater &operator=(const WholeDeflater &) = delete;

    // Raw deflate of in at level 1..9 into out; false when the result would not
    // be smaller than the input (the member is then stored).
    bool deflate(int level, const uint8_t *in, size_t n, ByteBuffer &out);

    // Raw deflate of one chunk of a larger member: the last chunk ends the
    // stream, any other ends on a byte boundary so the next chunk can follow.
    // False when libdeflate fails or its output cannot be made joinable.
    bool deflatePiece(int level, const uint8_t *in, size_t n, bool last, ByteBuffer &out);

    // True when samples of the data barely shrink at the fastest level.
    bool looksIncompressible(const uint8_t *in, size_t n);
    // The same test on kSampleCount samples of kSampleSize bytes each.
    bool samplesIncompressible(const uint8_t *const *samples);

    static constexpr size_t kSampleSize = 16u << 10;
    static constexpr int kSampleCount = 4;

private:
    libdeflate_compressor *compressor(int level);
    libdeflate_compressor *m_compressors[13] = {};
};

class ChunkDeflater {
public:
    ChunkDeflater() = default;
    ~ChunkDeflater();
    ChunkDeflater(const ChunkDeflater &) = delete;
    ChunkDeflater &operator=(const ChunkDeflater &) = delete;

    // Deflates one chunk of a stream: dictionary = the bytes just before it
    // (none for the first chunk); the last chunk finishes the stream.
    bool deflateChunk(int level, const uint8_t *dictionary, size_t dictionaryLength, const uint8_t *in,
                      size_t n, bool last, ByteBuffer &out);

private:
    z_stream *m_stream = nullptr;
    int m_level = -1;
};

// Whether the bytes at these offsets of a file barely shrink (the file is then
// stored). Reads a few short samples with pread.
bool fileLooksIncompressible(int fd, uint64_t size, WholeDeflater &deflater);

} // namespace kavo::zipwrite
