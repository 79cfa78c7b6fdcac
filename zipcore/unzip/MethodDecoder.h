#pragma once
// The one interface every compression method is read through.
//
// A method decoder pulls the member's stored bytes (already decrypted) piece
// by piece and pushes what it decodes to the output, which checks the
// declared size, keeps the CRC, reports progress and answers a cancel. So
// memory stays bounded by the decoder's own state (its window or
// dictionary), never by the member's size, and a stream that would grow
// past its declared size stops at the first piece beyond it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kavo::unzip {

class PackedInput {
public:
    virtual ~PackedInput() = default;
    // The next piece of the member's data; n == 0 when none is left. False
    // with err (an EngineError) when the data cannot be read.
    virtual bool next(const uint8_t *&p, size_t &n, int32_t &err) = 0;
};

class UnpackedOutput {
public:
    virtual ~UnpackedOutput() = default;
    // kOk, or the EngineError that stops decoding: kErrBadData past the
    // declared size, kErrWrite, kErrCancelled.
    virtual int32_t put(const uint8_t *data, size_t n) = 0;
};

struct MemberShape {
    uint64_t declared = 0; // the uncompressed size the directory gives
    uint64_t packed = 0;   // the length of the compressed stream (encryption header and code left out)
};

// Decodes one member's whole stream. kOk when the stream ended where its
// format says; whether the size and CRC then match is the caller's check.
// Damaged data gives kErrBadData; a dictionary beyond what the process may
// allocate gives kErrNoMemory.
using MethodDecodeFn = int32_t (*)(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);

// The decoder of a compression method, or null when this program cannot
// read the method.
MethodDecodeFn methodDecoder(uint16_t method);

// The method's common name ("Deflate64", "PPMd"), or null for a number
// nobody assigned.
const char *methodName(uint16_t method);

// "compressed with PPMd, which this program cannot read" (the number when
// the method has no name).
std::string unreadableMethodText(uint16_t method);

} // namespace kavo::unzip
