#pragma once
// Inflating a large member straight into its file through a shared memory map.
//
// libdeflate inflates several times faster than zlib but only whole streams
// into one buffer. Mapping the output file gives it that buffer without a
// buffer of the member's size: the pages are the file's own page cache. The
// call runs on a worker thread while the caller's thread watches how far it
// has got, reports progress, and drops the pages well behind the writing
// point from this process's resident set, so the output takes no memory
// whatever the member size (dropping a page of a shared file mapping loses
// nothing: a later touch maps it again from the page cache). The input is the
// caller's, in memory.
//
// The watcher learns the writing point from the first page of the map that
// this process has not touched yet (libdeflate writes in order and reads back
// 32 KiB at most, far less than what is kept mapped behind that point).
//
// A cancel answered during the call takes effect when libdeflate returns
// (about a second per gigabyte); the half-written file is the caller's to
// remove.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace kavo::unzip {

struct MappedInflateJob {
    const uint8_t *input = nullptr; // the whole deflate stream, in memory
    size_t inputLength = 0;
    int fd = -1;            // the member's (empty) file, open for reading and writing
    uint64_t declared = 0;  // the member's size; the stream must produce exactly this
    // Progress in percent, on the caller's thread; true asks to cancel.
    std::function<bool(int percent)> progress;
};

// False when the file cannot be preallocated or mapped here: nothing has been
// written and the caller streams instead. True when the job ran: err is an
// EngineError (kOk, kErrBadData, kErrWrite, kErrCancelled, kErrNoMemory) and
// crc the CRC-32 of the written data when err is kOk.
bool inflateIntoFile(const MappedInflateJob &job, int32_t &err, uint32_t &crc);

} // namespace kavo::unzip
