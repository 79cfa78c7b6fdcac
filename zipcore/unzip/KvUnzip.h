#pragma once
// libkvunzip32.so: lists, tests and extracts ZIP archives. One entry:
//
//     extern "C" int32_t kvunzip(void *unzipBlock);   // an engine::UnzipBlock
//
// The block, the member record, the option flags, the message identifiers and
// the result codes are defined in engine/EngineContract.h. This header says
// what the library does with them where that file leaves a choice.
//
// Block. structSize must be sizeof(UnzipBlock) of this host (202 on x86-64);
// anything else returns kErrBadBlock without touching the block. Strings are
// NUL-terminated UTF-8. The library calls back only on the caller's thread,
// from inside the call.
//
// Actions.
//   1 uaCount        returnCount := number of members. Rewinds uaNextItem.
//   2 uaNextItem     fills the member record of the next member (archive
//                    order) and advances. The position is kept per archive
//                    in the library's cache of opened archives (up to four,
//                    keyed by path; reopening a changed file starts at 0).
//                    kErrEndOfList after the last member.
//   3 uaComment      returnCount := length of the archive comment (UTF-8;
//                    CP437 comments are converted); the comment becomes the
//                    string of action 6.
//   4 uaRewind       the next uaNextItem returns member 0.
//   5 uaForget       drops the cached directory of lpszZipFile (all archives
//                    when lpszZipFile is null).
//   6 uaReturnString copies the pending string (set by 3 or 9) into
//                    lpszReturnString, at most returnCount bytes plus the
//                    terminator; returnCount := bytes copied. kErrNoString
//                    without a buffer.
//   7 uaItemByIndex  fills the record of member `index`.
//   8 uaExtract      extracts the members matching lpszFileSpec (see
//                    MemberPattern.h: quoted names, DOS wildcards, "*.*" = all),
//                    or member `index` when the pattern is empty (its
//                    record is filled too). With testFlag nothing is written.
//                    With testFlag and decryptFlag the call is a password
//                    test (below). A missing destination folder is created;
//                    an empty one means the current folder.
//   9 uaVersion      returnCount := 100 (version 1.00); the text "kvunzip
//                    1.00" becomes the string of action 6.
//
// Member record. dateTime is "YYYY-MM-DD hh:mm" in local time (from the
// extended timestamp when present, else the MS-DOS time). attributes holds
// the MS-DOS attributes (read-only also from a Unix mode without owner write)
// with 0x20 for files; a folder member is exactly 0x30; bit 0x8000 marks an
// encrypted member. The library-data bytes carry the high halves of sizes and
// index, the CRC, the Unix mode, the method and the kItem... flags.
//
// Messages (msgId, mbType, p1, p2, text1, text2), answers in engine::Answer:
//   0  the last disk of a multi-disk set on a removable volume is wanted
//      (p1 = 0, p2 = -1); answer 1 when it is in, anything else cancels.
//   1  disk p1 of p2 is wanted (1-based); answer as for 0.
//   8  a file would be overwritten: text1 is the question, naming the file's
//      full path; text2 is that path. 6 overwrite, 7 keep it (also 0),
//      5 overwrite this and every later file of the call, 2 cancel the action.
//      Not sent with overWriteFlag; freshen and update decide by date instead.
//   9  password test: the password does not fit (sent even when quiet).
//   11 end of an extraction: p1 = 0 done, 48 cancelled, else the result code.
//   12 with diagnosticFlag: one notice per member (p1 = index, text1 = name).
//   13 an error: p1 = the result code (EngineError), text1 = the message,
//      text2 = the member name. p1 = 73 during a password test: the password
//      fits (sent even when quiet).
// quietFlag suppresses 11, 12 and 13 (not the password verdicts).
//
// Results. 0 success, else an EngineError (EngineContract.h). When several
// members of one call fail the first code is returned, or kErrSomeFailed when
// they differ; every failing member is reported by message 13 and the others
// go on. A member the user chose to keep is not a failure. Cancelling returns
// kErrCancelled.
//
// Safety. Names are split at '/' ('\' too in archives made on MS-DOS);
// absolute names, ".." components and NUL bytes are refused
// (kErrUnsafeName), as is any path through a symbolic link (folders are
// opened with O_NOFOLLOW from the destination). Symbolic links are created
// only when their target stays inside the destination. Each file is written
// to a temporary name in its folder and renamed over the real name only after
// its size, CRC (and AES code) check out. Existing read-only files are only
// replaced with USO_OVERWRITE_RO (else kErrSkipped). Set-id bits are never
// restored. Members whose data overlaps another member or the directory are
// refused (kErrOverlap); output never exceeds the declared size (kErrBadData).
//
// Memory. Members up to 16 MiB are inflated whole by libdeflate; larger ones
// stream through zlib with 256 KiB buffers; pages of the mapped archive are
// dropped from the resident set as they are read.
#include "engine/EngineContract.h"
