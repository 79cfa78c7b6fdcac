#pragma once
// Lays members out on a sink and ends the archive with its central directory.
// Members are new (whole or streamed in chunks), folders, or byte ranges
// copied unchanged from an existing archive.

#include "zipcore/write/AesEncrypt.h"
#include "zipcore/write/ArchiveSink.h"
#include "zipcore/write/CompressPipeline.h"
#include "zipcore/write/ExistingArchive.h"
#include "zipcore/write/Encryption.h"
#include "zipcore/write/ItemList.h"
#include "zipcore/write/PkEncrypt.h"
#include "zipcore/write/ZipRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace kavo::zipwrite {

class ArchiveWriter {
public:
    explicit ArchiveWriter(ArchiveSink &sink) : m_sink(sink) {}

    // Copies [start, end) of the old archive, which holds exactly these members.
    bool copyRange(int fd, uint64_t start, uint64_t end, const std::vector<const ExistingMember *> &members);
    bool copyPrefix(int fd, uint64_t length);

    bool writeFolder(const SourceFile &f);
    bool writeWhole(const SourceFile &f, const CompressResult &r);

    // A member too large to hold: its header, then its chunks in order, then
    // its data descriptor.
    bool beginStream(const SourceFile &f, const MemberPlan &plan, const EncryptionChoice &encryption);
    bool streamChunk(CompressResult &r);
    bool endStream();
    // Forgets the member being streamed and the bytes written for it.
    void dropStream();

    bool finish(const std::string &comment);

    size_t memberCount() const { return m_central.size(); }

private:
    CentralEntry centralFor(const SourceFile &f) const;
    bool writeLocal(const LocalHeader &h, CentralEntry &c);

    ArchiveSink &m_sink;
    std::vector<CentralEntry> m_central;

    struct Stream {
        CentralEntry central;
        bool zip64 = false;
        uint32_t crc = 0;
        uint64_t in = 0;
        uint64_t out = 0;
        uint32_t disk = 0;
        uint64_t start = 0;
        std::unique_ptr<PkEncryptor> cipher;
        // AES: the keys come with the first chunk (derived by its worker),
        // whose salt and verifier then go first.
        bool aes = false;
        std::unique_ptr<AesEncryptor> aesCipher;
    };
    std::unique_ptr<Stream> m_stream;
};

// Whether a name needs the UTF-8 flag: not plain ASCII, and valid UTF-8.
bool needsUtf8Flag(const std::string &name);

} // namespace kavo::zipwrite
