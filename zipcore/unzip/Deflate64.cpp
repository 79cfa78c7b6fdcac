#include "zipcore/unzip/Deflate64.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

constexpr size_t kWindow = size_t(1) << 16;
constexpr size_t kMaxMatch = 65538;
// Output is handed on in pieces of this size; the window is kept in front of them.
constexpr size_t kFlushAt = kWindow + (size_t(512) << 10);
// A match may start just below kFlushAt; copies run up to 8 bytes past their end.
constexpr size_t kBufferSize = kFlushAt + kMaxMatch + 16;
constexpr unsigned kMaxCodeBits = 15;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,   3,   3,   4,   4,   5,   5,   6,   6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A table entry: bits 0-4 the code's length, 5-7 its kind, 8-15 the extra
// bits that follow it, 16-31 its value (a literal byte, a length or distance base).
enum Kind : uint32_t { kLiteral = 0, kMatch = 1, kEndOfBlock = 2, kLongCode = 3, kInvalid = 4 };
constexpr uint32_t entry(Kind kind, uint32_t value = 0, uint32_t extra = 0)
{
    return (value << 16) | (extra << 8) | (kind << 5);
}
constexpr uint32_t kindOf(uint32_t e) { return (e >> 5) & 7; }
constexpr unsigned lengthOf(uint32_t e) { return e & 31; }
constexpr unsigned extraOf(uint32_t e) { return (e >> 8) & 0xff; }
constexpr uint32_t valueOf(uint32_t e) { return e >> 16; }

uint32_t literalLengthEntry(unsigned symbol)
{
    if (symbol < 256)
        return entry(kLiteral, symbol);
    if (symbol == 256)
        return entry(kEndOfBlock);
    if (symbol <= 285)
        return entry(kMatch, kLengthBase[symbol - 257], kLengthExtra[symbol - 257]);
    return entry(kInvalid); // 286 and 287 take part in the code but mean nothing
}

uint32_t distanceEntry(unsigned symbol) { return entry(kMatch, kDistanceBase[symbol], kDistanceExtra[symbol]); }

unsigned reverseBits(unsigned code, unsigned length)
{
    unsigned r = 0;
    for (unsigned i = 0; i < length; ++i, code >>= 1)
        r = (r << 1) | (code & 1);
    return r;
}

// A canonical Huffman code: codes up to TableBits long are found with one
// lookup; the rare longer ones are walked code length by code length.
template <unsigned TableBits, unsigned MaxSymbols> class Huffman {
public:
    static constexpr uint32_t kMask = (1u << TableBits) - 1;

    // False for lengths that cannot form a code. An incomplete code is only
    // accepted with a single symbol of length 1, or none at all: what deflate
    // writers make for a block with one distance or none.
    bool build(const uint8_t *lengths, unsigned n, uint32_t (*entryFor)(unsigned))
    {
        m_count.fill(0);
        for (unsigned s = 0; s < n; ++s)
            ++m_count[lengths[s]];
        m_count[0] = 0;
        int left = 1;
        unsigned codes = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            left = (left << 1) - m_count[len];
            if (left < 0)
                return false;
            codes += m_count[len];
        }
        if (left > 0 && codes > 1)
            return false;
        if (left > 0 && codes == 1 && m_count[1] != 1)
            return false;

        std::array<uint16_t, kMaxCodeBits + 2> offset{};
        for (unsigned len = 1; len <= kMaxCodeBits; ++len)
            offset[len + 1] = static_cast<uint16_t>(offset[len] + m_count[len]);
        for (unsigned s = 0; s < n; ++s)
            if (lengths[s]) {
                m_symbols[offset[lengths[s]]++] = static_cast<uint16_t>(s);
                m_entries[s] = entryFor(s);
            }

        std::fill(m_table.begin(), m_table.end(), entry(kInvalid));
        unsigned code = 0, k = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len, code <<= 1) {
            for (unsigned i = 0; i < m_count[len]; ++i, ++code) {
                const unsigned reversed = reverseBits(code, len);
                if (len <= TableBits) {
                    const uint32_t e = m_entries[m_symbols[k]] | len;
                    for (unsigned j = reversed; j <= kMask; j += 1u << len)
                        m_table[j] = e;
                } else {
                    m_table[reversed & kMask] = entry(kLongCode);
                }
                ++k;
            }
        }
        return true;
    }

    // The entry for the code at the bottom of bits (at least 15 valid bits).
    uint32_t lookup(uint64_t bits) const
    {
        const uint32_t e = m_table[bits & kMask];
        return kindOf(e) == kLongCode ? walk(bits) : e;
    }

private:
    uint32_t walk(uint64_t bits) const
    {
        int code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len, bits >>= 1) {
            code |= static_cast<int>(bits & 1);
            const int count = m_count[len];
            if (code - count < first)
                return m_entries[m_symbols[index + (code - first)]] | len;
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return entry(kInvalid);
    }

    std::array<uint32_t, size_t(1) << TableBits> m_table;
    std::array<uint16_t, kMaxCodeBits + 1> m_count;
    std::array<uint16_t, MaxSymbols> m_symbols;
    std::array<uint32_t, MaxSymbols> m_entries;
};

using LiteralLengthCode = Huffman<11, 288>;
using DistanceCode = Huffman<9, 32>;
using CodeLengthCode = Huffman<7, 19>;

struct FixedCodes {
    LiteralLengthCode literalLength;
    DistanceCode distance;
    FixedCodes()
    {
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        literalLength.build(lengths, 288, literalLengthEntry);
        std::fill(lengths, lengths + 32, 5);
        distance.build(lengths, 32, distanceEntry);
    }
};

const FixedCodes &fixedCodes()
{
    static const FixedCodes codes;
    return codes;
}

class Inflater64 {
public:
    Inflater64(PackedInput &in, UnpackedOutput &out) : m_in(in), m_out(out) {}
    int32_t run();

private:
    // Keeps at least 56 bits in the buffer; past the end of the data they
    // are zeros, counted so that reading into them is caught.
    void refill()
    {
        if (m_end - m_p >= 8) {
            m_bits |= zip::load64(m_p) << m_count;
            m_p += (63 - m_count) >> 3;
            m_count |= 56;
        } else {
            refillSlowly();
        }
    }
    void refillSlowly();
    bool nextPiece();
    uint32_t take(unsigned n)
    {
        const uint32_t v = static_cast<uint32_t>(m_bits & ((uint64_t(1) << n) - 1));
        m_bits >>= n;
        m_count -= n;
        return v;
    }
    // Bits taken beyond the real data, or the data could not be read.
    bool overrun() const { return m_padded * 8 > m_count || m_readError != kOk; }
    int32_t overrunError() const { return m_readError != kOk ? m_readError : kErrBadData; }

    int32_t storedBlock();
    int32_t readDynamicCodes();
    template <typename LiteralCode, typename DistCode> int32_t codedBlock(const LiteralCode &lit, const DistCode &dist);
    int32_t flush();

    PackedInput &m_in;
    UnpackedOutput &m_out;
    // Bits not yet taken are at the bottom of m_bits; above m_count there
    // may be stream bits already loaded again by the next refill.
    uint64_t m_bits = 0;
    unsigned m_count = 0;
    const uint8_t *m_p = nullptr;
    const uint8_t *m_end = nullptr;
    size_t m_padded = 0;
    bool m_inputEnded = false;
    int32_t m_readError = kOk;

    uint8_t *m_buf = nullptr;
    size_t m_pos = 0;     // end of the decoded bytes in m_buf
    size_t m_flushed = 0; // how far they have been handed on

    LiteralLengthCode m_literalLength;
    DistanceCode m_distance;
};

bool Inflater64::nextPiece()
{
    if (m_inputEnded)
        return false;
    size_t n = 0;
    if (!m_in.next(m_p, n, m_readError) || n == 0) {
        m_inputEnded = true;
        m_p = m_end = nullptr;
        return false;
    }
    m_end = m_p + n;
    return true;
}

void Inflater64::refillSlowly()
{
    // Stops below 64: the fast refill shifts by the count.
    while (m_count < 56) {
        if (m_p == m_end && !nextPiece()) {
            ++m_padded;
            m_count += 8;
            continue;
        }
        m_bits |= uint64_t(*m_p++) << m_count;
        m_count += 8;
    }
}

int32_t Inflater64::flush()
{
    if (const int32_t err = m_out.put(m_buf + m_flushed, m_pos - m_flushed); err != kOk)
        return err;
    if (m_pos > kWindow) {
        memmove(m_buf, m_buf + m_pos - kWindow, kWindow);
        m_pos = kWindow;
    }
    m_flushed = m_pos;
    return kOk;
}

int32_t Inflater64::storedBlock()
{
    take(m_count & 7);
    refill();
    const uint32_t length = take(16);
    if (length != (~take(16) & 0xffff))
        return kErrBadData;
    if (overrun())
        return overrunError();
    // Whole bytes still in the bit buffer come first, then the input itself.
    uint32_t left = length;
    while (left && m_count >= 8) {
        if (m_pos >= kFlushAt)
            if (const int32_t err = flush(); err != kOk)
                return err;
        m_buf[m_pos++] = static_cast<uint8_t>(take(8));
        --left;
    }
    if (overrun())
        return overrunError();
    if (m_count == 0)
        m_bits = 0; // what lay above was loaded ahead; the input is read directly now
    while (left) {
        if (m_p == m_end && !nextPiece())
            return m_readError != kOk ? m_readError : kErrBadData;
        if (m_pos >= kFlushAt)
            if (const int32_t err = flush(); err != kOk)
                return err;
        const size_t n = std::min({size_t(left), static_cast<size_t>(m_end - m_p), kBufferSize - m_pos});
        memcpy(m_buf + m_pos, m_p, n);
        m_pos += n;
        m_p += n;
        left -= static_cast<uint32_t>(n);
    }
    return kOk;
}

int32_t Inflater64::readDynamicCodes()
{
    refill();
    const unsigned literals = take(5) + 257;
    const unsigned distances = take(5) + 1;
    const unsigned lengthCodes = take(4) + 4;
    if (literals > 286)
        return kErrBadData;
    uint8_t lengths[288 + 32] = {};
    for (unsigned i = 0; i < lengthCodes; ++i) {
        refill();
        lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(take(3));
    }
    CodeLengthCode codeLengths;
    if (!codeLengths.build(lengths, 19, [](unsigned s) { return entry(kLiteral, s); }))
        return kErrBadData;
    std::fill(lengths, lengths + 19, 0);

    const unsigned total = literals + distances;
    for (unsigned i = 0; i < total;) {
        refill();
        const uint32_t e = codeLengths.lookup(m_bits);
        if (kindOf(e) == kInvalid)
            return kErrBadData;
        take(lengthOf(e));
        const unsigned symbol = valueOf(e);
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0)
                return kErrBadData;
            value = lengths[i - 1];
            repeat = 3 + take(2);
        } else if (symbol == 17) {
            repeat = 3 + take(3);
        } else {
            repeat = 11 + take(7);
        }
        if (repeat > total - i)
            return kErrBadData;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    if (overrun())
        return overrunError();
    if (lengths[256] == 0)
        return kErrBadData; // a block must be able to end
    if (!m_literalLength.build(lengths, literals, literalLengthEntry) ||
        !m_distance.build(lengths + literals, distances, distanceEntry))
        return kErrBadData;
    return kOk;
}

template <typename LiteralCode, typename DistCode>
int32_t Inflater64::codedBlock(const LiteralCode &lit, const DistCode &dist)
{
    uint8_t *const buf = m_buf;
    for (;;) {
        if (m_pos >= kFlushAt) {
            if (const int32_t err = flush(); err != kOk)
                return err;
        }
        refill();
        if (m_padded && overrun())
            return overrunError();
        uint32_t e = lit.lookup(m_bits);
        // After one code of at most 15 bits, 41 of the 56 remain: room for a
        // second literal's code without a refill.
        if (kindOf(e) == kLiteral) {
            take(lengthOf(e));
            buf[m_pos++] = static_cast<uint8_t>(valueOf(e));
            e = lit.lookup(m_bits);
            if (kindOf(e) == kLiteral) {
                take(lengthOf(e));
                buf[m_pos++] = static_cast<uint8_t>(valueOf(e));
                continue;
            }
            refill();
        }
        if (kindOf(e) != kMatch) {
            if (kindOf(e) == kEndOfBlock) {
                take(lengthOf(e));
                return m_padded && overrun() ? overrunError() : kOk;
            }
            return kErrBadData;
        }
        take(lengthOf(e));
        const size_t length = valueOf(e) + take(extraOf(e));
        refill();
        const uint32_t d = dist.lookup(m_bits);
        if (kindOf(d) != kMatch)
            return kErrBadData;
        take(lengthOf(d));
        const size_t distance = valueOf(d) + take(extraOf(d));
        if (distance > m_pos)
            return kErrBadData; // reaches before the start of the data
        uint8_t *to = buf + m_pos;
        const uint8_t *from = to - distance;
        uint8_t *const end = to + length;
        m_pos += length;
        if (distance >= 8) {
            // Whole words, running past the end into the slack: each word
            // reads bytes at least 8 behind, already written.
            do {
                memcpy(to, from, 8);
                to += 8;
                from += 8;
            } while (to < end);
        } else if (distance == 1) {
            memset(to, *from, length);
        } else {
            do
                *to++ = *from++;
            while (to < end);
        }
    }
}

int32_t Inflater64::run()
{
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBufferSize]);
    if (!buffer)
        return kErrNoMemory;
    m_buf = buffer.get();
    bool last = false;
    while (!last) {
        refill();
        last = take(1);
        const uint32_t type = take(2);
        int32_t err;
        switch (type) {
        case 0: err = storedBlock(); break;
        case 1: err = codedBlock(fixedCodes().literalLength, fixedCodes().distance); break;
        case 2:
            err = readDynamicCodes();
            if (err == kOk)
                err = codedBlock(m_literalLength, m_distance);
            break;
        default: err = kErrBadData; break;
        }
        if (err != kOk)
            return err;
    }
    return flush();
}

} // namespace

int32_t decodeDeflate64(PackedInput &in, UnpackedOutput &out, const MemberShape &)
{
    // The codes' tables are large for the stack of a worker thread.
    std::unique_ptr<Inflater64> inflater(new (std::nothrow) Inflater64(in, out));
    if (!inflater)
        return kErrNoMemory;
    return inflater->run();
}

} // namespace kavo::unzip
