#include "zipcore/write/JoinableStream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kavo::zipwrite {

namespace {

constexpr unsigned kMaxCodeBits = 15;
constexpr unsigned kLitLenSymbols = 288;
constexpr unsigned kDistSymbols = 32;
constexpr unsigned kEndOfBlock = 256;

// Extra bits after length codes 257..285 and distance codes 0..29.
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which code-length code lengths are sent.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Reads bits LSB first. Reading past the end yields zeros and is caught by
// overrun(): one check per symbol instead of one per byte.
class BitReader {
public:
    BitReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    uint32_t peek(unsigned n) const { return static_cast<uint32_t>(peek64() & ((uint64_t(1) << n) - 1)); }
    // Up to 64 bits from the position on (57 or more unless near the end).
    uint64_t peek64() const
    {
        const size_t byte = static_cast<size_t>(m_pos >> 3);
        uint64_t word = 0;
        if (byte + 8 <= m_size) {
            memcpy(&word, m_data + byte, 8); // little-endian host, as the format
        } else {
            for (size_t i = 0; i < 8 && byte + i < m_size; ++i)
                word |= static_cast<uint64_t>(m_data[byte + i]) << (8 * i);
        }
        return word >> (m_pos & 7);
    }
    bool nearEnd() const { return (m_pos >> 3) + 8 > m_size; }
    uint64_t bitsLeft() const { return overrun() ? 0 : static_cast<uint64_t>(m_size) * 8 - m_pos; }
    void seek(uint64_t pos) { m_pos = pos; }
    void skip(uint64_t n) { m_pos += n; }
    uint32_t bits(unsigned n)
    {
        const uint32_t v = peek(n);
        m_pos += n;
        return v;
    }
    void alignToByte() { m_pos = (m_pos + 7) & ~uint64_t(7); }
    uint64_t position() const { return m_pos; }
    bool overrun() const { return m_pos > static_cast<uint64_t>(m_size) * 8; }

private:
    const uint8_t *m_data;
    size_t m_size;
    uint64_t m_pos = 0;
};

// A canonical Huffman code. Codes up to kFastBits long are found with one
// lookup of the next kFastBits bits (entry: symbol << 4 | length, 0 = none);
// the rare longer ones are decoded bit by bit from the counts per length.
// A small table keeps the cost of building one per block low: libdeflate
// starts a new block every few thousand symbols.
class HuffmanTable {
public:
    bool build(const uint8_t *lengths, unsigned count)
    {
        memset(m_perLength, 0, sizeof m_perLength);
        for (unsigned s = 0; s < count; ++s)
            ++m_perLength[lengths[s]];
        m_perLength[0] = 0;
        // Over-subscribed codes are invalid; incomplete ones are allowed.
        int left = 1;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            left = left * 2 - static_cast<int>(m_perLength[len]);
            if (left < 0)
                return false;
        }
        unsigned offset[kMaxCodeBits + 1] = {}, next[kMaxCodeBits + 1] = {};
        for (unsigned len = 1, code = 0; len <= kMaxCodeBits; ++len) {
            offset[len] = len > 1 ? offset[len - 1] + m_perLength[len - 1] : 0;
            code = (code + m_perLength[len - 1]) << 1;
            next[len] = code;
        }
        m_fast.fill(0);
        for (unsigned s = 0; s < count; ++s) {
            const unsigned len = lengths[s];
            if (!len)
                continue;
            m_sorted[offset[len]++] = static_cast<uint16_t>(s);
            const unsigned code = next[len]++;
            if (len > kFastBits)
                continue;
            const uint16_t entry = static_cast<uint16_t>(s << 4 | len);
            for (unsigned i = reverse(code, len); i < m_fast.size(); i += 1u << len)
                m_fast[i] = entry;
        }
        return true;
    }

    // The symbol whose code starts the (at least 15) bits, with the code's
    // length; -1 for bits that are no code.
    int lookup(uint32_t bits, unsigned &length) const
    {
        const uint16_t entry = m_fast[bits & ((1u << kFastBits) - 1)];
        if (entry) {
            length = entry & 15;
            return entry >> 4;
        }
        // Canonical decoding, one bit at a time (codes are sent MSB first).
        int code = 0, first = 0, index = 0;
        for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
            code |= (bits >> (len - 1)) & 1;
            const int count = static_cast<int>(m_perLength[len]);
            if (code - first < count) {
                length = len;
                return m_sorted[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    int decode(BitReader &in) const
    {
        unsigned length = 0;
        const int sym = lookup(in.peek(kMaxCodeBits), length);
        in.skip(length);
        return sym;
    }

private:
    static constexpr unsigned kFastBits = 10;
    static unsigned reverse(unsigned code, unsigned len)
    {
        unsigned r = 0;
        for (unsigned i = 0; i < len; ++i, code >>= 1)
            r = (r << 1) | (code & 1);
        return r;
    }
    std::array<uint16_t, 1u << kFastBits> m_fast{};
    uint16_t m_perLength[kMaxCodeBits + 1] = {};
    uint16_t m_sorted[kLitLenSymbols] = {};
};

struct BlockCodes {
    HuffmanTable litLen, dist;
};

bool readFixedCodes(BlockCodes &codes)
{
    uint8_t lengths[kLitLenSymbols];
    memset(lengths, 8, 144);
    memset(lengths + 144, 9, 112);
    memset(lengths + 256, 7, 24);
    memset(lengths + 280, 8, 8);
    uint8_t dist[kDistSymbols];
    memset(dist, 5, sizeof dist);
    return codes.litLen.build(lengths, kLitLenSymbols) && codes.dist.build(dist, kDistSymbols);
}

bool readDynamicCodes(BitReader &in, BlockCodes &codes)
{
    const unsigned litLenCount = in.bits(5) + 257;
    const unsigned distCount = in.bits(5) + 1;
    const unsigned codeLengthCount = in.bits(4) + 4;
    if (litLenCount > 286 || distCount > 30)
        return false;
    uint8_t codeLengthLengths[19] = {};
    for (unsigned i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in.bits(3));
    HuffmanTable &codeLengthCode = codes.dist; // free until the distance code is built
    if (!codeLengthCode.build(codeLengthLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {};
    const unsigned total = litLenCount + distCount;
    for (unsigned i = 0; i < total;) {
        const int sym = codeLengthCode.decode(in);
        if (sym < 0 || in.overrun())
            return false;
        if (sym < 16) {
            lengths[i++] = static_cast<uint8_t>(sym);
            continue;
        }
        unsigned repeat;
        uint8_t value = 0;
        if (sym == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + in.bits(2);
        } else if (sym == 17) {
            repeat = 3 + in.bits(3);
        } else {
            repeat = 11 + in.bits(7);
        }
        if (i + repeat > total)
            return false;
        memset(lengths + i, value, repeat);
        i += repeat;
    }
    if (!lengths[kEndOfBlock])
        return false;
    return codes.litLen.build(lengths, litLenCount) && codes.dist.build(lengths + litLenCount, distCount);
}

// Steps over the symbols of one Huffman block up to its end-of-block code.
// The hot loop of the walk: it keeps at least 48 bits in a local window,
// enough for the longest length code, distance code and their extra bits.
bool skipSymbols(BitReader &in, const BlockCodes &codes)
{
    uint64_t window = 0;
    unsigned have = 0;
    uint64_t pos = in.position();
    auto consume = [&](unsigned n) {
        window >>= n;
        have -= n;
        pos += n;
    };
    for (;;) {
        if (have < 48) {
            in.seek(pos);
            window = in.peek64();
            have = 64 - static_cast<unsigned>(pos & 7);
            if (in.nearEnd()) // the zero bits past the end must not be taken for codes
                have = std::min<uint64_t>(have, in.bitsLeft());
            if (have < 1)
                return false;
        }
        unsigned length = 0;
        const int sym = codes.litLen.lookup(static_cast<uint32_t>(window), length);
        if (sym < 0 || length > have)
            return false;
        consume(length);
        if (sym < 256)
            continue;
        if (sym == kEndOfBlock) {
            in.seek(pos);
            return true;
        }
        if (sym > 285)
            return false;
        const unsigned lengthExtra = kLengthExtra[sym - 257];
        if (lengthExtra > have)
            return false;
        consume(lengthExtra);
        const int dist = codes.dist.lookup(static_cast<uint32_t>(window), length);
        if (dist < 0 || dist > 29 || length + kDistExtra[dist] > have)
            return false;
        consume(length + kDistExtra[dist]);
    }
}

} // namespace

bool findFinalBlock(const uint8_t *data, size_t size, FinalBlock &block)
{
    BitReader in(data, size);
    BlockCodes codes;
    for (;;) {
        const uint64_t header = in.position();
        const bool final = in.bits(1);
        const unsigned type = in.bits(2);
        if (type == 0) {
            in.alignToByte();
            const uint32_t length = in.bits(16);
            const uint32_t check = in.bits(16);
            if (length != (~check & 0xffff))
                return false;
            in.skip(uint64_t(length) * 8);
        } else if (type == 1) {
            if (!readFixedCodes(codes) || !skipSymbols(in, codes))
                return false;
        } else if (type == 2) {
            if (!readDynamicCodes(in, codes) || !skipSymbols(in, codes))
                return false;
        } else {
            return false;
        }
        if (in.overrun())
            return false;
        if (final) {
            block.headerBit = header;
            block.endBit = in.position();
            // Nothing may follow the stream but the padding of its last byte.
            return (block.endBit + 7) / 8 == size;
        }
    }
}

bool makeJoinable(ByteBuffer &stream)
{
    FinalBlock block;
    if (stream.empty() || !findFinalBlock(stream.data(), stream.size(), block))
        return false;
    stream[block.headerBit / 8] &= static_cast<uint8_t>(~(1u << (block.headerBit % 8)));
    // The empty stored block's header (final 0, type 00) goes into the bits
    // after the end; a fresh zero byte when fewer than 3 are left.
    const unsigned used = static_cast<unsigned>(block.endBit % 8);
    if (used)
        stream.back() &= static_cast<uint8_t>((1u << used) - 1);
    const uint64_t spare = static_cast<uint64_t>(stream.size()) * 8 - block.endBit;
    if (spare < 3)
        stream.push_back(0);
    for (uint8_t b : {0x00, 0x00, 0xff, 0xff})
        stream.push_back(b);
    return true;
}

} // namespace kavo::zipwrite
