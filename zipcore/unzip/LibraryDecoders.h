#pragma once
// Methods read through the system's compression libraries: stored (a copy),
// bzip2 (libbz2), LZMA and xz (liblzma), Zstandard (libzstd). Deflate has
// its own streaming decoder (StreamInflate.h).
#include "zipcore/unzip/MethodDecoder.h"

namespace kavo::unzip {

// The largest dictionary or window a member may ask for: beyond it the
// member is refused with kErrNoMemory rather than allocated.
inline constexpr uint64_t kMaxDictionary = uint64_t(1) << 30;

int32_t decodeStored(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);
int32_t decodeBzip2(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);
int32_t decodeLzma(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);
int32_t decodeXz(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);
int32_t decodeZstd(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);

} // namespace kavo::unzip
