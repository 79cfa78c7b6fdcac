#include "zipcore/unzip/MemberDecoder.h"

#include "engine/EngineContract.h"
#include "zipcore/AesCipher.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/Crc32.h"
#include "zipcore/Format.h"
#include "zipcore/PkwareCipher.h"
#include "zipcore/unzip/MethodDecoder.h"
#include "zipcore/unzip/StoredCopy.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <new>
#include <vector>

namespace kavo::unzip {

using namespace kavo::engine;
using namespace kavo::zip;

namespace {

constexpr size_t kChunk = 256 * 1024;

// Reads a member's stored bytes in order, across disks when a set spans them.
// A read that comes up short means the archive shrank or changed while it
// was read: kErrBadData.
class SpanInput {
public:
    SpanInput(DiskSet &disks, const CentralDirectory &dir, uint32_t disk, const ArchiveFile *file, uint64_t offset,
              uint64_t length)
        : m_disks(disks), m_dir(dir), m_disk(disk), m_file(file), m_end(file->size()), m_offset(offset),
          m_left(length)
    {
    }

    uint64_t left() const { return m_left; }
    // Where the rest starts on the current disk.
    const ArchiveFile &file() const { return *m_file; }
    uint64_t offset() const { return m_offset; }
    // Whether the rest lies on the current disk.
    bool onOneDisk() const { return m_offset <= m_end && m_end - m_offset >= m_left; }

    // The next up to max bytes (max <= kChunk), in a buffer of its own.
    bool next(const uint8_t *&p, size_t &n, size_t max, int32_t &err)
    {
        n = static_cast<size_t>(std::min<uint64_t>(max, m_left));
        if (m_buffer.size() < n)
            m_buffer.resize(n);
        p = m_buffer.data();
        return read(m_buffer.data(), n, err);
    }

    // Copies exactly n bytes (n <= left()).
    bool read(uint8_t *out, size_t n, int32_t &err)
    {
        while (n) {
            if (m_offset >= m_end && !nextDisk(err))
                return false;
            const size_t take = static_cast<size_t>(std::min<uint64_t>(n, m_end - m_offset));
            if (!m_file->read(m_offset, out, take)) {
                err = kErrBadData;
                return false;
            }
            out += take;
            n -= take;
            m_offset += take;
            m_left -= take;
        }
        return true;
    }

    // Keeps the last n bytes out of what next() and read() deliver; 0 gives them back.
    void holdBack(uint64_t n)
    {
        m_left = m_left + m_held - n;
        m_held = n;
    }

private:
    bool nextDisk(int32_t &err)
    {
        // Stopped short of the disk's end by another member or the directory: shared data.
        if (m_end < m_file->size()) {
            err = kErrOverlap;
            return false;
        }
        if (m_disk + 1 >= m_disks.count()) {
            err = kErrBadData;
            return false;
        }
        m_file = m_disks.disk(++m_disk, err);
        if (!m_file)
            return false;
        m_offset = 0;
        m_end = std::min(m_file->size(), m_dir.continuationLimit(m_disk));
        return true;
    }

    DiskSet &m_disks;
    const CentralDirectory &m_dir;
    uint32_t m_disk;
    const ArchiveFile *m_file;
    uint64_t m_end; // where the member's bytes must stop on the current disk
    uint64_t m_offset;
    uint64_t m_left;
    uint64_t m_held = 0;
    std::vector<uint8_t> m_buffer;
};

// Decryption in the stream, whichever cipher the member uses.
class Decryptor {
public:
    virtual ~Decryptor() = default;
    virtual void decrypt(const uint8_t *in, uint8_t *out, size_t n) = 0;
};

class PkwareDecryptor : public Decryptor {
public:
    explicit PkwareDecryptor(const char *password) : m_cipher(password) {}
    PkwareCipher &cipher() { return m_cipher; }
    void decrypt(const uint8_t *in, uint8_t *out, size_t n) override { m_cipher.decrypt(in, out, n); }

private:
    PkwareCipher m_cipher;
};

class AesDecryptor : public Decryptor {
public:
    AesCipher &cipher() { return m_cipher; }
    void decrypt(const uint8_t *in, uint8_t *out, size_t n) override
    {
        if (in != out)
            memcpy(out, in, n);
        m_cipher.decrypt(out, n);
    }

private:
    AesCipher m_cipher;
};

// Output side: counts, checksums, bounds and forwards.
class Output : public UnpackedOutput {
public:
    Output(OutputSink *sink, uint64_t declared, const std::function<bool(int)> &progress)
        : m_sink(sink), m_declared(declared), m_progress(progress)
    {
    }
    int32_t put(const uint8_t *data, size_t n) override
    {
        if (n > m_declared - m_done)
            return kErrBadData; // the data would grow past its declared size
        m_crc = crc32(m_crc, data, n);
        m_done += n;
        if (m_sink && !m_sink->write(data, n))
            return kErrWrite;
        if (m_progress) {
            const int percent = m_declared ? static_cast<int>(m_done * 100 / m_declared) : 100;
            if (percent != m_lastPercent) {
                m_lastPercent = percent;
                if (m_progress(percent))
                    return kErrCancelled;
            }
        }
        return kOk;
    }
    uint64_t done() const { return m_done; }
    uint32_t crc() const { return m_crc; }

private:
    OutputSink *m_sink;
    uint64_t m_declared;
    const std::function<bool(int)> &m_progress;
    uint64_t m_done = 0;
    uint32_t m_crc = 0;
    int m_lastPercent = -1;
};

// The member's stored bytes, decrypted, as the method decoders read them.
class MemberInput : public PackedInput {
public:
    MemberInput(SpanInput &in, Decryptor *dec) : m_in(in), m_dec(dec), m_scratch(dec ? kChunk : 0) {}
    bool next(const uint8_t *&p, size_t &n, int32_t &err) override
    {
        n = 0;
        if (!m_in.left())
            return true;
        if (!m_in.next(p, n, kChunk, err))
            return false;
        if (m_dec) {
            m_dec->decrypt(p, m_scratch.data(), n);
            p = m_scratch.data();
        }
        return true;
    }
    // Encrypted data (AES) must be fed whole through the authentication
    // code, also what follows the end of the compressed stream.
    int32_t drain()
    {
        int32_t err = kOk;
        const uint8_t *p;
        size_t n;
        while (m_dec && m_in.left())
            if (!next(p, n, err))
                return err;
        return kOk;
    }

private:
    SpanInput &m_in;
    Decryptor *m_dec;
    std::vector<uint8_t> m_scratch;
};

struct InflaterDeleter {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

libdeflate_decompressor *threadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, InflaterDeleter> d(libdeflate_alloc_decompressor());
    return d.get();
}

int32_t inflateWhole(SpanInput &in, Decryptor *dec, Output &out, uint64_t declared)
{
    const uint64_t packed = in.left();
    int32_t err = kOk;
    try {
        const std::unique_ptr<uint8_t[]> input(new uint8_t[static_cast<size_t>(packed)]);
        if (!in.read(input.get(), static_cast<size_t>(packed), err))
            return err;
        if (dec)
            dec->decrypt(input.get(), input.get(), static_cast<size_t>(packed));
        const uint8_t *src = input.get();
        thread_local std::vector<uint8_t> buffer;
        if (buffer.size() < declared)
            buffer.resize(static_cast<size_t>(declared));
        size_t actualIn = 0, actualOut = 0;
        const libdeflate_result r = libdeflate_deflate_decompress_ex(
            threadDecompressor(), src, static_cast<size_t>(packed), buffer.data(), static_cast<size_t>(declared),
            &actualIn, &actualOut);
        if (r != LIBDEFLATE_SUCCESS)
            return kErrBadData; // damaged, or inflates past the declared size
        if (actualOut != declared)
            return kErrBadData;
        return out.put(buffer.data(), actualOut);
    } catch (const std::bad_alloc &) {
        return kErrNoMemory;
    }
}

} // namespace

int32_t decodeMember(const DecodeRequest &request)
{
    const Entry &e = (*request.dir)[request.index];
    if (e.flags & (kFlagStrongEncryption | kFlagMaskedHeaders))
        return kErrUnsupportedCrypt;
    if (e.rawMethod == kMethodAes && !e.aesStrength)
        return kErrUnsupportedCrypt;
    const MethodDecodeFn decodeMethod = methodDecoder(e.method);
    if (!decodeMethod)
        return kErrUnsupportedMethod;
    if (e.encrypted() && !request.password)
        return kErrNeedPassword;

    int32_t err = kOk;
    const ArchiveFile *file = request.disks->disk(e.diskStart, err);
    if (!file)
        return err;
    LocalHeader local;
    if (!locateData(*file, e, local, err))
        return err;
    const uint16_t localTime = local.time;
    if ((err = request.dir->checkDataRange(request.index, local.dataOffset, e.compressedSize, file->size())) != kOk)
        return err;
    SpanInput in(*request.disks, *request.dir, e.diskStart, file, local.dataOffset, e.compressedSize);
    file = nullptr; // the input may move to other disks

    std::unique_ptr<Decryptor> dec;
    bool aes = false;
    if (e.encrypted()) {
        if (e.aesStrength) {
            const size_t salt = AesCipher::saltSize(e.aesStrength);
            if (!salt || (e.aesVersion != 1 && e.aesVersion != 2))
                return kErrUnsupportedCrypt;
            if (in.left() < salt + kAesPasswordVerifierSize + kAesAuthCodeSize)
                return kErrBadData;
            uint8_t head[16 + 2];
            if (!in.read(head, salt + 2, err))
                return err;
            auto a = std::make_unique<AesDecryptor>();
            if (!a->cipher().init(request.password, e.aesStrength, head, head + salt))
                return kErrBadPassword;
            dec = std::move(a);
            aes = true;
        } else {
            if (in.left() < kPkwareHeaderSize)
                return kErrBadData;
            uint8_t head[kPkwareHeaderSize];
            if (!in.read(head, sizeof head, err))
                return err;
            auto p = std::make_unique<PkwareDecryptor>(request.password);
            if (!p->cipher().checkHeader(head, pkwareCheckByte(e.flags, e.crc, localTime)))
                return kErrBadPassword;
            dec = std::move(p);
        }
    }

    // For AES the authentication code follows the data: hold it back from the stream.
    const uint64_t tail = aes ? kAesAuthCodeSize : 0;
    in.holdBack(tail);
    const uint64_t dataLength = in.left();

    if (request.sink)
        request.sink->begin(e.uncompressedSize);
    Output out(request.sink, e.uncompressedSize, request.progress);
    const int plain = request.sink ? request.sink->plainFile() : -1;
    if (e.method == kMethodStored && !dec && plain >= 0 && dataLength == e.uncompressedSize && in.onOneDisk()) {
        StoredCopyJob job;
        job.from = in.file().fd();
        job.offset = in.offset();
        job.length = dataLength;
        job.to = plain;
        job.progress = request.progress;
        uint32_t crc = 0;
        if (copyStored(job, err, crc)) {
            if (err != kOk)
                return err;
            return crc == e.crc ? kOk : kErrCrc;
        }
    }
    if (e.method == kMethodStored && dataLength != e.uncompressedSize) {
        err = kErrBadData;
    } else if (e.method == kMethodDeflated && e.uncompressedSize <= kWholeInflateLimit &&
               dataLength <= kWholeInflateLimit + kWholeInflateLimit / 8) {
        err = inflateWhole(in, dec.get(), out, e.uncompressedSize);
    } else {
        MemberInput input(in, dec.get());
        MemberShape shape;
        shape.declared = e.uncompressedSize;
        shape.packed = dataLength;
        err = decodeMethod(input, out, shape);
        // AES: the code covers every stored byte, even after damaged data.
        if (err == kOk || (aes && err == kErrBadData)) {
            if (const int32_t drained = input.drain(); drained != kOk)
                err = drained;
        }
    }
    if (err == kOk && out.done() != e.uncompressedSize)
        err = kErrBadData;
    if (aes && (err == kOk || err == kErrBadData)) {
        // A changed byte of an AES member decrypts to damaged data: the code
        // tells it was changed (kErrCrc), as for a stored member.
        in.holdBack(0);
        uint8_t authCode[kAesAuthCodeSize];
        int32_t readErr = kOk;
        if (!in.read(authCode, sizeof authCode, readErr))
            return readErr;
        uint8_t expected[kAesAuthCodeSize];
        static_cast<AesDecryptor &>(*dec).cipher().finish(expected);
        if (memcmp(expected, authCode, sizeof expected) != 0)
            return kErrCrc;
        if (err != kOk)
            return err;
        // AE-2 leaves the CRC out (zero); AE-1 keeps it.
        if (e.aesVersion == 1 && out.crc() != e.crc)
            return kErrCrc;
        return kOk;
    }
    if (err != kOk)
        return err;
    if (out.crc() != e.crc)
        return kErrCrc;
    return kOk;
}

} // namespace kavo::unzip
