#include "zipcore/unzip/LibraryDecoders.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"

#include <algorithm>
#include <bzlib.h>
#include <climits>
#include <cstdlib>
#include <lzma.h>
#include <memory>
#include <vector>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

constexpr size_t kOutPiece = 256 * 1024;
// The libraries count in unsigned int: pieces are handed over in parts below that.
constexpr size_t kMaxFeed = UINT_MAX;

// The input as the libraries see it: the unread part of the current piece.
class Pieces {
public:
    explicit Pieces(PackedInput &in) : m_in(in) {}

    // Makes a piece available unless the data has ended.
    bool fill(int32_t &err)
    {
        if (m_n || m_ended)
            return true;
        if (!m_in.next(m_p, m_n, err))
            return false;
        m_ended = m_n == 0;
        return true;
    }
    // Exactly n bytes (a header), across pieces.
    bool read(uint8_t *out, size_t n, int32_t &err)
    {
        while (n) {
            if (!fill(err))
                return false;
            if (m_ended) {
                err = kErrBadData;
                return false;
            }
            const size_t take = std::min(n, m_n);
            std::copy(m_p, m_p + take, out);
            consume(take);
            out += take;
            n -= take;
        }
        return true;
    }
    const uint8_t *data() const { return m_p; }
    size_t size() const { return std::min(m_n, kMaxFeed); }
    bool ended() const { return m_ended; }
    void consume(size_t n)
    {
        m_p += n;
        m_n -= n;
    }

private:
    PackedInput &m_in;
    const uint8_t *m_p = nullptr;
    size_t m_n = 0;
    bool m_ended = false;
};

enum class Step { More, End, Bad, NoMemory };

// Runs one library step at a time: step(in, inSize, ended, out, outSize,
// used, made) reports how much it consumed and produced and whether the
// stream has ended.
template <typename StepFn> int32_t pump(PackedInput &input, UnpackedOutput &out, StepFn &&step)
{
    Pieces in(input);
    std::vector<uint8_t> buffer(kOutPiece);
    int32_t err = kOk;
    for (;;) {
        if (!in.fill(err))
            return err;
        size_t used = 0, made = 0;
        const Step s = step(in.data(), in.size(), in.ended(), buffer.data(), buffer.size(), used, made);
        in.consume(used);
        if (made && (err = out.put(buffer.data(), made)) != kOk)
            return err;
        switch (s) {
        case Step::End: return kOk;
        case Step::Bad: return kErrBadData;
        case Step::NoMemory: return kErrNoMemory;
        case Step::More: break;
        }
        // Neither consumed nor produced with input at hand, or at the end of
        // the data: the stream stops short of its end.
        if (used == 0 && made == 0 && (in.ended() || in.size()))
            return kErrBadData;
    }
}

} // namespace

int32_t decodeStored(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    int32_t err = kOk;
    for (;;) {
        const uint8_t *p;
        size_t n;
        if (!in.next(p, n, err))
            return err;
        if (n == 0)
            return kOk;
        if ((err = out.put(p, n)) != kOk)
            return err;
    }
}

// Parallel writers store one member as several streams one after another:
// the data ends cleanly only where a stream ends, and what follows a stream
// must be another one.
int32_t decodeBzip2(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
        return kErrNoMemory;
    const std::unique_ptr<bz_stream, int (*)(bz_stream *)> end(&s, BZ2_bzDecompressEnd);
    bool betweenStreams = false;
    return pump(in, out, [&](const uint8_t *p, size_t n, bool ended, uint8_t *o, size_t room, size_t &used,
                             size_t &made) {
        if (ended && betweenStreams)
            return Step::End;
        used = made = 0;
        for (;;) {
            s.next_in = const_cast<char *>(reinterpret_cast<const char *>(p + used));
            s.avail_in = static_cast<unsigned>(n - used);
            s.next_out = reinterpret_cast<char *>(o + made);
            s.avail_out = static_cast<unsigned>(room - made);
            const int rc = BZ2_bzDecompress(&s);
            const size_t usedNow = n - used - s.avail_in;
            used = n - s.avail_in;
            made = room - s.avail_out;
            if (rc == BZ_OK) {
                if (usedNow)
                    betweenStreams = false;
                return Step::More;
            }
            if (rc != BZ_STREAM_END)
                return rc == BZ_MEM_ERROR ? Step::NoMemory : Step::Bad;
            BZ2_bzDecompressEnd(&s);
            s = bz_stream{};
            if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK)
                return Step::NoMemory;
            betweenStreams = true;
            if (ended)
                return Step::End;
            // The next stream may start in this same piece.
            if (used == n || made == room)
                return Step::More;
        }
    });
}

namespace {

Step lzmaStep(lzma_stream &s, const uint8_t *p, size_t n, uint8_t *o, size_t room, size_t &used, size_t &made)
{
    s.next_in = p;
    s.avail_in = n;
    s.next_out = o;
    s.avail_out = room;
    const lzma_ret rc = lzma_code(&s, LZMA_RUN);
    used = n - s.avail_in;
    made = room - s.avail_out;
    switch (rc) {
    case LZMA_STREAM_END: return Step::End;
    case LZMA_OK: return Step::More;
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR: return Step::NoMemory;
    default: return Step::Bad;
    }
}

struct LzmaEnd {
    void operator()(lzma_stream *s) const { lzma_end(s); }
};

} // namespace

// A ZIP member holds a 4-byte header (the writer's version, 2 bytes, and the
// size of the properties, 2 bytes) and the 5 property bytes before the raw
// LZMA stream. The stream ends at the declared size, or earlier at an end
// marker (flag bit 1 says the writer put one; both are accepted either way).
int32_t decodeLzma(PackedInput &input, UnpackedOutput &out, const MemberShape &shape)
{
    // The header is read through a Pieces of its own; the rest goes through the pump.
    class Rest : public PackedInput {
    public:
        explicit Rest(PackedInput &in) : pieces(in) {}
        bool next(const uint8_t *&p, size_t &n, int32_t &err) override
        {
            if (!pieces.fill(err))
                return false;
            p = pieces.data();
            n = pieces.size();
            pieces.consume(n);
            return true;
        }
        Pieces pieces;
    } rest(input);

    uint8_t header[4 + 5];
    int32_t err = kOk;
    if (!rest.pieces.read(header, 4, err))
        return err;
    if (zip::load16(header + 2) != 5)
        return kErrBadData;
    if (!rest.pieces.read(header + 4, 5, err))
        return err;

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, header + 4, 5) != LZMA_OK)
        return kErrBadData;
    const std::unique_ptr<void, void (*)(void *)> options(filters[0].options, free);
    auto *o = static_cast<lzma_options_lzma *>(filters[0].options);
    // The stream never reaches back further than it has written, so a
    // dictionary larger than the member is never needed.
    o->dict_size = static_cast<uint32_t>(
        std::clamp<uint64_t>(shape.declared, LZMA_DICT_SIZE_MIN, std::max<uint64_t>(o->dict_size, LZMA_DICT_SIZE_MIN)));
    if (o->dict_size > kMaxDictionary)
        return kErrNoMemory;
    o->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    o->ext_size_low = static_cast<uint32_t>(shape.declared);
    o->ext_size_high = static_cast<uint32_t>(shape.declared >> 32);

    lzma_stream s = LZMA_STREAM_INIT;
    const lzma_ret rc = lzma_raw_decoder(&s, filters);
    const std::unique_ptr<lzma_stream, LzmaEnd> end(&s);
    if (rc != LZMA_OK)
        return rc == LZMA_MEM_ERROR ? kErrNoMemory : kErrBadData;
    return pump(rest, out, [&](const uint8_t *p, size_t n, bool, uint8_t *b, size_t room, size_t &used, size_t &made) {
        return lzmaStep(s, p, n, b, room, used, made);
    });
}

int32_t decodeXz(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    lzma_stream s = LZMA_STREAM_INIT;
    const lzma_ret rc = lzma_stream_decoder(&s, kMaxDictionary, 0);
    const std::unique_ptr<lzma_stream, LzmaEnd> end(&s);
    if (rc != LZMA_OK)
        return kErrNoMemory;
    return pump(in, out, [&](const uint8_t *p, size_t n, bool, uint8_t *b, size_t room, size_t &used, size_t &made) {
        return lzmaStep(s, p, n, b, room, used, made);
    });
}

// A member may hold several frames one after the other (parallel writers
// make them); the data ends cleanly only where a frame ends.
int32_t decodeZstd(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    const std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream *)> d(ZSTD_createDStream(), ZSTD_freeDStream);
    if (!d)
        return kErrNoMemory;
    constexpr int kWindowLogMax = 30;
    static_assert(uint64_t(1) << kWindowLogMax == kMaxDictionary);
    if (ZSTD_isError(ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, kWindowLogMax)))
        return kErrNoMemory;
    bool atFrameEnd = false;
    return pump(in, out, [&](const uint8_t *p, size_t n, bool ended, uint8_t *b, size_t room, size_t &used,
                             size_t &made) {
        if (ended && atFrameEnd)
            return Step::End;
        ZSTD_inBuffer zin{p, n, 0};
        ZSTD_outBuffer zout{b, room, 0};
        const size_t rc = ZSTD_decompressStream(d.get(), &zout, &zin);
        used = zin.pos;
        made = zout.pos;
        if (ZSTD_isError(rc)) {
            const ZSTD_ErrorCode code = ZSTD_getErrorCode(rc);
            return code == ZSTD_error_memory_allocation || code == ZSTD_error_frameParameter_windowTooLarge
                       ? Step::NoMemory
                       : Step::Bad;
        }
        if (rc == 0)
            atFrameEnd = true;
        else if (used)
            atFrameEnd = false;
        return Step::More;
    });
}

} // namespace kavo::unzip
