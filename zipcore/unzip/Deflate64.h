#pragma once
// Deflate64 ("enhanced deflate"): deflate with a 64 KiB window, length code
// 285 carrying 16 extra bits (lengths up to 65538) and distance codes 30 and
// 31 (from 32769 and 49153, 14 extra bits). No system library reads it.
#include "zipcore/unzip/MethodDecoder.h"

namespace kavo::unzip {

int32_t decodeDeflate64(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);

} // namespace kavo::unzip
