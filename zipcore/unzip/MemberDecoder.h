#pragma once
// Decoding one member's data: decryption (traditional or AES),
// inflation, and the checks that make the result trustworthy: the output must
// be exactly the declared size (never more is produced), the CRC-32 and the
// AES authentication code must match, and the data must lie inside the
// archive without overlapping the next member.
//
// Deflated members up to kWholeInflateLimit bytes are inflated in one call by
// libdeflate into one buffer, the fastest way for them. Larger ones, and
// every other method, stream through their method decoder (MethodDecoder.h;
// deflate through ISA-L, StreamInflate.h) in pieces. A stored member bound
// for a plain file is copied by the kernel (StoredCopy.h). Either way memory
// holds state and buffers only, whatever the member size.
//
// The archive is read with pread, never through a map: another program may
// shrink it meanwhile, and that must give an error, not SIGBUS.
#include "zipcore/CentralDirectory.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kavo::unzip {

// Below this size libdeflate's whole-buffer call beats inflating in pieces
// (7-15% less CPU for members of 16 KiB to 1 MiB); from 4 MiB on the pieces
// win (7% less), and the call would need the member's compressed bytes and
// its result in memory.
inline constexpr uint64_t kWholeInflateLimit = 2u << 20;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Announces the size before any data (lets the sink pre-size its file).
    virtual void begin(uint64_t) {}
    // False stops decoding with kErrWrite.
    virtual bool write(const uint8_t *data, size_t size) = 0;
    // A descriptor of the sink's still empty file, open for reading and
    // writing, when the data may go there unchanged by the kernel's copy
    // instead of write(); -1 when not.
    virtual int plainFile() const { return -1; }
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
