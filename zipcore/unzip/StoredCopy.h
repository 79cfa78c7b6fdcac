#pragma once
// A stored member copied from the archive to its file by the kernel, where
// the file system lets the new file share the archive's blocks.
//
// That needs a file system that shares blocks (XFS, btrfs, bcachefs), the
// two files on it, and the member's data starting on a block boundary of
// the archive (a writer that aligns its stored members). Then the copy is a
// change of block maps, and the CRC is read from the archive, whose pages
// are usually cached (the new file's are not): 100 MB in 0.08 s on XFS,
// against 0.13 s reading the new file back and 0.13 s through a buffer.
// Anywhere else the kernel copies page by page through a pipe, which
// measured slower than the program's own read/write loop (ext4: 0.087 s of
// CPU against 0.058 s; XFS, unaligned: 0.059 s against 0.038 s), so the
// caller streams the member through a buffer instead.
#include <cstdint>
#include <functional>

namespace kavo::unzip {

struct StoredCopyJob {
    int from = -1;        // the archive
    uint64_t offset = 0;  // where the member's bytes start in it
    uint64_t length = 0;
    int to = -1;          // the member's empty file, at offset 0
    // Progress in percent; true asks to cancel.
    std::function<bool(int percent)> progress;
};

// False when the new file cannot share the archive's blocks here: nothing
// has been written. True when the copy ran: err is an EngineError (kOk,
// kErrBadData when the archive is shorter than it was, kErrWrite,
// kErrCancelled) and crc the CRC-32 of the member's bytes when err is kOk.
bool copyStored(const StoredCopyJob &job, int32_t &err, uint32_t &crc);

} // namespace kavo::unzip
