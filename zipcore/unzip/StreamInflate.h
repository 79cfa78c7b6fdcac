#pragma once
// Deflate read in pieces through ISA-L's inflater.
//
// ISA-L keeps its whole state (tables and the 32 KiB window) in one block of
// about 85 KiB and takes input and output buffers of any size, so a member of
// any size inflates in a few hundred KiB; on this machine it inflates within
// 5-10% of libdeflate's whole-buffer call, which needs the whole stream and
// the whole result in memory. Members below kWholeInflateLimit still go
// through libdeflate in one call (MemberDecoder.cpp), where it is faster.
#include "zipcore/unzip/MethodDecoder.h"

namespace kavo::unzip {

int32_t inflateStream(PackedInput &in, UnpackedOutput &out, const MemberShape &shape);

} // namespace kavo::unzip
