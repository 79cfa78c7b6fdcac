#include "zipcore/unzip/PpmdDecoder.h"

#include "engine/EngineContract.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <dlfcn.h>
#include <memory>

namespace kavo::unzip {

using namespace kavo::engine;

namespace {

// The few calls we make, looked up once. Their types come from the header,
// so a mismatch with the library's declarations does not compile.
struct ArchiveLibrary {
    decltype(&archive_read_new) readNew = nullptr;
    decltype(&archive_read_support_format_zip_streamable) supportZip = nullptr;
    decltype(&archive_read_set_format_option) setFormatOption = nullptr;
    decltype(&archive_read_open) open = nullptr;
    decltype(&archive_read_next_header) nextHeader = nullptr;
    decltype(&archive_read_data_block) dataBlock = nullptr;
    decltype(&archive_errno) error = nullptr;
    decltype(&archive_read_free) free = nullptr;
};

template <typename Fn> bool bind(void *handle, const char *symbol, Fn &fn)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return fn != nullptr;
}

// Loading it drags in a dozen libraries (some milliseconds): only an archive
// with a PPMd member should pay that, not every listing.
const ArchiveLibrary *archiveLibrary()
{
    static const ArchiveLibrary *const library = []() -> const ArchiveLibrary * {
        void *handle = dlopen("libarchive.so.13", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return nullptr;
        static ArchiveLibrary lib;
        if (bind(handle, "archive_read_new", lib.readNew) &&
            bind(handle, "archive_read_support_format_zip_streamable", lib.supportZip) &&
            bind(handle, "archive_read_set_format_option", lib.setFormatOption) &&
            bind(handle, "archive_read_open", lib.open) && bind(handle, "archive_read_next_header", lib.nextHeader) &&
            bind(handle, "archive_read_data_block", lib.dataBlock) && bind(handle, "archive_errno", lib.error) &&
            bind(handle, "archive_read_free", lib.free))
            return &lib;
        return nullptr;
    }();
    return library;
}

// What libarchive reads: a local header of our own making, the parameter
// word, then the member's stream piece by piece as the input gives it.
class Feed {
public:
    Feed(PackedInput &in, const uint8_t word[2], const uint8_t *rest, size_t restSize, uint64_t packed,
         uint64_t declared)
        : m_in(in), m_rest(rest), m_restSize(restSize)
    {
        using namespace kavo::zip;
        const bool wide = packed >= 0xffffffff || declared >= 0xffffffff;
        uint8_t *h = m_header;
        store32(h, kLocalHeaderSig);
        store16(h + 4, 63);
        store16(h + 6, 0);  // no encryption, sizes here
        store16(h + 8, 98); // PPMd
        store16(h + 10, 0);
        store16(h + 12, 0x21); // 1980-01-01, a valid DOS date
        store32(h + 14, 0);    // the CRC is checked by our own output
        store32(h + 18, wide ? 0xffffffff : static_cast<uint32_t>(packed));
        store32(h + 22, wide ? 0xffffffff : static_cast<uint32_t>(declared));
        store16(h + 26, 1);
        store16(h + 28, wide ? 20 : 0);
        h[30] = 'm';
        size_t size = 31;
        if (wide) {
            store16(h + size, kExtraZip64);
            store16(h + size + 2, 16);
            store64(h + size + 4, declared);
            store64(h + size + 12, packed);
            size += 20;
        }
        h[size] = word[0];
        h[size + 1] = word[1];
        m_headerSize = size + 2;
    }

    static la_ssize_t read(struct archive *, void *self, const void **buffer)
    {
        return static_cast<Feed *>(self)->next(*buffer);
    }

    // The input's own failure (a short read, a missing disk) outranks
    // libarchive's view of it.
    int32_t inputError() const { return m_err; }

private:
    la_ssize_t next(const void *&buffer)
    {
        if (m_stage == 0) {
            m_stage = 1;
            buffer = m_header;
            return static_cast<la_ssize_t>(m_headerSize);
        }
        if (m_stage == 1) {
            m_stage = 2;
            if (m_restSize) {
                buffer = m_rest;
                return static_cast<la_ssize_t>(m_restSize);
            }
        }
        const uint8_t *p = nullptr;
        size_t n = 0;
        if (!m_in.next(p, n, m_err))
            return ARCHIVE_FATAL;
        buffer = p;
        return static_cast<la_ssize_t>(n);
    }

    PackedInput &m_in;
    const uint8_t *m_rest;
    size_t m_restSize;
    uint8_t m_header[kavo::zip::kLocalHeaderSize + 1 + 20 + 2];
    size_t m_headerSize = 0;
    int m_stage = 0;
    int32_t m_err = kOk;
};

} // namespace

int32_t readPpmdParameters(const uint8_t word[2], PpmdParameters &out)
{
    const unsigned w = zip::load16(word);
    out.order = (w & 0x0f) + 1;
    out.modelSize = uint64_t(((w >> 4) & 0xff) + 1) << 20;
    out.restore = w >> 12;
    if (out.order < 2 || out.restore > 1)
        return kErrBadData;
    // Eight bits cannot ask for more; the check keeps the bound true if the field ever grows.
    if (out.modelSize > kMaxPpmdModel)
        return kErrNoMemory;
    return kOk;
}

int32_t decodePpmd(PackedInput &in, UnpackedOutput &out, const MemberShape &shape)
{
    // The parameter word, which may arrive split across pieces.
    uint8_t word[2];
    size_t have = 0;
    const uint8_t *p = nullptr;
    size_t n = 0;
    int32_t err = kOk;
    while (have < 2) {
        if (!in.next(p, n, err))
            return err;
        if (n == 0)
            // An empty file may be stored as no stream at all.
            return have == 0 && shape.declared == 0 && shape.packed == 0 ? kOk : kErrBadData;
        const size_t take = std::min(n, 2 - have);
        memcpy(word + have, p, take);
        have += take;
        p += take;
        n -= take;
    }
    PpmdParameters parameters;
    if ((err = readPpmdParameters(word, parameters)) != kOk)
        return err;
    if (shape.packed < 2)
        return kErrBadData;

    const ArchiveLibrary *lib = archiveLibrary();
    if (!lib)
        return kErrUnsupportedMethod;
    const std::unique_ptr<struct archive, decltype(lib->free)> a(lib->readNew(), lib->free);
    if (!a)
        return kErrNoMemory;
    // Our output keeps the CRC (and AE-2 members carry none).
    if (lib->supportZip(a.get()) != ARCHIVE_OK ||
        lib->setFormatOption(a.get(), "zip", "ignorecrc32", "1") != ARCHIVE_OK)
        return kErrNoMemory;
    Feed feed(in, word, p, n, shape.packed, shape.declared);
    auto failure = [&]() -> int32_t {
        if (feed.inputError() != kOk)
            return feed.inputError();
        return lib->error(a.get()) == ENOMEM ? kErrNoMemory : kErrBadData;
    };
    if (lib->open(a.get(), &feed, nullptr, &Feed::read, nullptr) != ARCHIVE_OK)
        return failure();
    struct archive_entry *entry = nullptr;
    if (lib->nextHeader(a.get(), &entry) != ARCHIVE_OK)
        return failure();
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // WARN comes with the last block when the stream ended at another
        // size than declared, or short of the member's data: damage.
        const int r = lib->dataBlock(a.get(), &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return kOk;
        if (r != ARCHIVE_OK)
            return failure();
        if (size && (err = out.put(static_cast<const uint8_t *>(block), size)) != kOk)
            return err;
    }
}

} // namespace kavo::unzip
