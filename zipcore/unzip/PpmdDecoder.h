#pragma once
// PPMd variant I revision 1 (method 98), read through libarchive's decoder.
//
// libarchive only ever sees one member's already decrypted stream, behind a
// local header we make up (no name of the archive's, no encryption): it never
// reads the archive, never names a file and never writes one. We check the
// parameter word first, so the model it allocates is the member's declared
// one and never above kMaxPpmdModel; the output goes through our own bounded
// output and CRC check like every other method. The library is loaded on
// the first PPMd member, so archives without one never pay for loading it.
#include "zipcore/unzip/MethodDecoder.h"

namespace kavo::unzip {

// The largest model the parameter word can ask for; a larger one is refused
// with kErrNoMemory.
inline constexpr uint64_t kMaxPpmdModel = uint64_t(256) << 20;

struct PpmdParameters {
    unsigned order = 0;     // 2..16
    uint64_t modelSize = 0; // bytes, 1..256 MiB
    unsigned restore = 0;   // 0 restart, 1 cut off
};

// Reads the 2-byte parameter word at the start of a PPMd member: kOk,
// kErrBadData for an order or restore method out of range, kErrNoMemory for
// a model above kMaxPpmdModel.
int32_t readPpmdParameters(const uint8_t word[2], PpmdParameters &out);

int32_t decodePpmd(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);

} // namespace kavo::unzip
