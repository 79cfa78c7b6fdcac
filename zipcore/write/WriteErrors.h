#pragma once
// Results of kvzip beyond the shared engine codes of engine/EngineContract.h.
//
// kvzip returns one of the EngineError values or one of these; message 13
// carries the same number in p1 (except a spanned archive, which is reported
// with kSpannedNoUpdate, 277, and returns kErrSpanned), and message 11 ends
// every action with p1 = the result (kEndCancelledZip, 9, after a cancel).
//
// Codes kvzip uses:
//   kOk                   0  done
//   kErrBadBlock          1  null block, or structSize is not this library's block
//   kErrBadAction         2  action other than 2 (delete), 3 (update), 4 (add)
//   kErrNoArchiveName     3  lpszZipFile missing or empty
//   kErrOpenArchive       4  the existing archive cannot be opened or read
//   kErrNotZip            5  the existing file is not a ZIP archive
//   kErrBadCentralDir     6  the existing archive's directory is damaged
//   kErrUnsupportedCrypt 10  encryptFlag is none of kEncryptNone, kEncryptTraditional, kEncryptAes256
//   kErrNeedPassword     11  encryptFlag asks for encryption and lpszEncryptCode is null or empty
//   kErrBadPassword      12  the password is not valid UTF-8
//   kErrOverlap          15  the existing archive's members share data (as the reader refuses them)
//   kErrWrite            17  the new archive cannot be written
//   kErrNoDestination    18  the archive's folder does not exist
//   kErrNoMatch          19  delete: no member matches the list
//   kErrCancelled        20  a callback asked to stop (message 11 then has p1 = 9)
//   kErrDiskMissing      21  a disk of a multi-disk set could not be had
//   kErrNoMemory         22  an allocation failed
//   kErrInternal         29  also: the kernel gave no random bytes for an encryption salt
//   kErrSpanned          26  the archive spans disks and cannot be changed
//   kErrNoFiles          27  add: the item list names nothing to store
//   kErrReadSource       28  a file of the item list is missing or cannot be read
//   kErrUnsupportedOption 40 a flag, option or string this library does not implement
//   kErrDiskFull         41  the destination volume is full
//   kErrReadOnlyArchive  42  delete, update, add: the archive is read-only (permission denied)

#include "engine/EngineContract.h"

namespace kavo::zipwrite {

inline constexpr int32_t kErrUnsupportedOption = 40;
inline constexpr int32_t kErrDiskFull = 41;
inline constexpr int32_t kErrReadOnlyArchive = 42;

} // namespace kavo::zipwrite
