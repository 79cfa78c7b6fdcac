#pragma once
// Decoding one member's data: decryption (traditional or AES),
// inflation, and the checks that make the result trustworthy: the output must
// be exactly the declared size (never more is produced), the CRC-32 and the
// AES authentication code must match, and the data must lie inside the
// archive without overlapping the next member.
//
// Deflated members up to kWholeMemberLimit bytes are inflated in one go by
// libdeflate into one buffer. Larger ones go by libdeflate straight into
// their file through a memory map when the sink is a plain file
// (MappedInflate.h) and their compressed bytes, which libdeflate needs whole
// in memory, are at most kWholeInputLimit. Everything else, every other
// method included, streams through its method decoder (MethodDecoder.h) in
// small pieces; either way memory stays bounded whatever the member size.
//
// The archive is read with pread, never through a map: another program may
// shrink it meanwhile, and that must give an error, not SIGBUS.
#include "zipcore/CentralDirectory.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kavo::unzip {

inline constexpr uint64_t kWholeMemberLimit = 16u << 20;
// libdeflate holds a large member's compressed bytes whole in memory while
// it inflates them; beyond this, zlib streams them.
inline constexpr uint64_t kWholeInputLimit = 256u << 20;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Announces the size before any data (lets the sink pre-size its file).
    virtual void begin(uint64_t) {}
    // False stops decoding with kErrWrite.
    virtual bool write(const uint8_t *data, size_t size) = 0;
    // A descriptor of the sink's still empty file, open for reading and
    // writing, when the data may go there unchanged through a memory map
    // instead of write(); -1 when not.
    virtual int mappableFile() const { return -1; }
};

struct DecodeRequest {
    zip::DiskSet *disks = nullptr;
    const zip::CentralDirectory *dir = nullptr;
    size_t index = 0;
    const char *password = nullptr;       // null when no password is given
    OutputSink *sink = nullptr;           // null: test only
    // Progress in percent of the member; true stops decoding with kErrCancelled.
    std::function<bool(int percent)> progress;
};

// Returns an EngineError: kOk, kErrNeedPassword, kErrBadPassword, kErrCrc,
// kErrBadData, kErrOverlap, kErrBadCentralDir, kErrUnsupportedMethod,
// kErrUnsupportedCrypt, kErrWrite, kErrCancelled, kErrDiskMissing, kErrNoMemory.
int32_t decodeMember(const DecodeRequest &request);

} // namespace kavo::unzip
