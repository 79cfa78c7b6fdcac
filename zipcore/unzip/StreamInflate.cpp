#include "zipcore/unzip/StreamInflate.h"

#include "engine/EngineContract.h"

#include <isa-l/igzip_lib.h>
#include <memory>
#include <new>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

// Big enough that ISA-L decodes straight into it rather than through its own
// small buffer, small enough to stay in the cache for the CRC and the write.
constexpr size_t kOutPiece = 512 * 1024;

struct Buffers {
    inflate_state state;
    uint8_t out[kOutPiece];
};

} // namespace

int32_t inflateStream(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    const std::unique_ptr<Buffers> b(new (std::nothrow) Buffers);
    if (!b)
        return kErrNoMemory;
    inflate_state &s = b->state;
    isal_inflate_init(&s);
    s.crc_flag = ISAL_DEFLATE; // raw deflate; the caller keeps the CRC
    bool ended = false;
    int32_t err = kOk;
    for (;;) {
        if (s.avail_in == 0 && !ended) {
            const uint8_t *p = nullptr;
            size_t n = 0;
            if (!in.next(p, n, err))
                return err;
            ended = n == 0;
            // Pieces are far below 4 GiB (ISA-L counts input in 32 bits).
            s.next_in = const_cast<uint8_t *>(p);
            s.avail_in = static_cast<uint32_t>(n);
        }
        const uint32_t inBefore = s.avail_in;
        s.next_out = b->out;
        s.avail_out = kOutPiece;
        if (isal_inflate(&s) != ISAL_DECOMP_OK)
            return kErrBadData;
        const size_t made = kOutPiece - s.avail_out;
        if (made && (err = out.put(b->out, made)) != kOk)
            return err;
        if (s.block_state == ISAL_BLOCK_FINISH)
            return kOk;
        // Nothing taken and nothing given: at the end of the data the stream
        // stops short of its last block, before it a damaged stream stalls.
        if (made == 0 && s.avail_in == inBefore && (ended || inBefore))
            return kErrBadData;
    }
}

} // namespace kavo::unzip
