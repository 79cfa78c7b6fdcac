#pragma once
// The contract between the engine components and the two engine libraries
// (libkvunzip32.so, entry kvunzip; libkvzip32.so, entry kvzip).
//
// Everything that crosses the library boundary is defined here once: the two
// control blocks, the 310-byte member record, the action codes, the option
// elements with their bits and block values, the message identifiers and the
// answers, the callback signatures and the error codes the libraries return.
//
// Layout rules. The blocks are packed little-endian records whose fields
// follow each other without gaps. Flag fields are int32_t (1 or 0), option
// words uint16_t, strings NUL-terminated UTF-8. Pointer fields take the width
// of the pointer type the layout is instantiated with: the host layouts
// (UnzipBlock, ZipBlock) use real pointers, so on x86-64 they are 202 and 260
// bytes; the same templates instantiated with Pointers32 give the classic
// 142 and 188 bytes. A library refuses a block whose structSize is not the
// size of its host layout (EngineError::BadBlock).
//
// Plain C++ with no dependencies, so that both libraries, the components and
// any other program can include it.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace kavo::engine {

// ---------------------------------------------------------------------------
// Callback signatures (C calling convention; the last argument is the user
// pointer stored next to the callback address in the block).

extern "C" {
// Progress: item text (owned by the library, valid during the call), percent
// 0..100. A nonzero result asks the library to cancel.
typedef int32_t (*StatusCallbackFn)(const char *item, int32_t percent, void *user);
// Question or notice: msgId and mbType use their low 16 bits. The result is
// the answer (see Answer).
typedef int32_t (*MessageCallbackFn)(uint32_t msgId, uint32_t mbType, int32_t p1, int32_t p2,
                                     const char *text1, const char *text2, void *user);
// Rename notice: renameRecord points to a DZRename owned by the library.
typedef int32_t (*RenameCallbackFn)(void *renameRecord, void *user);

// The two library entries. The block is an UnzipBlock / ZipBlock.
typedef int32_t (*KvUnzipFn)(void *unzipBlock);
typedef int32_t (*KvZipFn)(void *zipBlock);
}

inline constexpr const char kUnzipLibraryName[] = "libkvunzip32.so";
inline constexpr const char kUnzipEntryName[] = "kvunzip";
inline constexpr const char kZipLibraryName[] = "libkvzip32.so";
inline constexpr const char kZipEntryName[] = "kvzip";

// ---------------------------------------------------------------------------
// Pointer models. A layout is instantiated with one of these: HostPointers for
// the blocks actually exchanged, Pointers32 to check the classic sizes.

struct HostPointers {
    template <typename T> using Ptr = T *;
    using Fn = void *;
};

struct Pointers32 {
    template <typename T> using Ptr = uint32_t;
    using Fn = uint32_t;
};

// ---------------------------------------------------------------------------
// Action codes. Only the numbers cross to the library.

enum UnzipAction : int32_t {
    uaCount = 1,        // returnCount := number of members; rewinds uaNextItem
    uaNextItem = 2,     // member record of the next member in archive order
    uaComment = 3,      // returnCount := length of the archive comment; it becomes the string of code 6
    uaRewind = 4,       // next uaNextItem yields member 0 again
    uaForget = 5,       // drop the library's cached central directory of lpszZipFile
    uaReturnString = 6, // copy the pending string into lpszReturnString (returnCount = room - 1)
    uaItemByIndex = 7,  // member record of the member at index
    uaExtract = 8,      // extract (or test) members matching lpszFileSpec, or the one at index
    uaVersion = 9,      // returnCount := library version (major*100+minor); version text becomes the string of code 6
};

enum ZipAction : int32_t {
    zaDelete = 2,
    zaUpdate = 3,
    zaAdd = 4,
};

inline constexpr int32_t kFirstActionCode = 1;
inline constexpr int32_t kLastActionCode = 9;

// ---------------------------------------------------------------------------
// Option elements. Each element type is a scoped enum whose value n is the
// element's bit in its set (TSet); the block carries either one int32_t flag
// field per element or, for the sub-option and multi-volume words, the sum of
// the block values listed below.

template <typename E, typename Storage> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> elements)
    {
        for (E e : elements)
            Include(e);
    }
    static constexpr TSet FromBits(Storage bits)
    {
        TSet s;
        s.m_bits = bits;
        return s;
    }
    constexpr bool Contains(E e) const { return (m_bits >> static_cast<int>(e)) & 1u; }
    constexpr TSet &Include(E e)
    {
        m_bits = static_cast<Storage>(m_bits | (1u << static_cast<int>(e)));
        return *this;
    }
    constexpr TSet &Exclude(E e)
    {
        m_bits = static_cast<Storage>(m_bits & ~(1u << static_cast<int>(e)));
        return *this;
    }
    constexpr Storage Bits() const { return m_bits; }
    constexpr bool Empty() const { return m_bits == 0; }
    friend constexpr bool operator==(TSet a, TSet b) { return a.m_bits == b.m_bits; }

private:
    Storage m_bits = 0;
};

enum class TUnzipFlag : int {
    FreshenFlag = 0,           // only replace files that exist and are older than the member
    UpdateFlag = 1,            // replace older files and create missing ones
    OverWriteFlag = 2,         // replace existing files without asking (no message 8)
    QuietFlag = 3,             // no notices (messages 11, 12 and 13 other than the password verdict)
    TestFlag = 4,              // check members (CRC, size, password), write nothing
    NoDirectoryNamesFlag = 5,  // write every member flat into the destination
    RecurseFlag = 6,           // wildcards in lpszFileSpec also match across '/'
    NoDirectoryItemsFlag = 7,  // create no folder for folder members
    bDiagnostic = 8,           // a message 12 notice for every member handled
    bLF2CRLFFlag = 9,          // text members (internal attribute bit 0) get CR before LF
    DecryptFlag = 10,          // lpszDecryptCode is the password
};
using TUnzipFlags = TSet<TUnzipFlag, uint16_t>;

enum class TUnzipSubOption : int {
    USO_OVERWRITE_RO = 0,      // 0x0001: existing read-only files may be replaced
    USO_MINORCANCEL = 1,       // 0x0002: a cancel answer of the minor callback is honoured
    USO_EXTERNALPROG = 2,      // 0x0004: accepted, no effect
    USO_EXTPROGCANCEL = 3,     // 0x0008: accepted, no effect
    USO_IGNORELONGNAMES = 4,   // 0x0010: accepted, no effect (long names are native here)
    USO_MANGLELONGNAMES = 5,   // 0x0020: accepted, no effect
};
using TUnzipSubOptions = TSet<TUnzipSubOption, uint8_t>;

// Bits of the unzip block's subOptions word.
inline constexpr uint16_t kUsoOverwriteRo = 0x0001;
inline constexpr uint16_t kUsoMinorCancel = 0x0002;

enum class TZipFlag : int {
    RecurseFlag = 0,
    PathForTempFlag = 1,
    FixFlag = 2,
    FixHarderFlag = 3,
    IncludeVolumeFlag = 4,
    DeleteOriginalFlag = 5,
    GrowExistingFlag = 6,
    NoDirectoryNamesFlag = 7,
    AddCommentFlag = 8,
    AfterDateFlag = 9,
    OldAsLatestFlag = 10,
    IncludeOnlyFollowingFlag = 11,
    ExcludeFollowingFlag = 12,
    NoDirectoryEntriesFlag = 13,
    IncludeSysHiddenFlag = 14,
    bDiagnostic = 15,
};
using TZipFlags = TSet<TZipFlag, uint16_t>;

enum class TZipFormat : int {
    DosifyFlag = 0,
    EncryptFlag = 1,
    DontCompressTheseSuffixesFlag = 2,
    ConvertLFtoCRLFFlag = 3,
    QuietFlag = 4,
};
using TZipFormats = TSet<TZipFormat, uint8_t>;

enum class TMultiVolFlag : int {
    MV_USEMULTI = 0,  // 0x8000
    MV_FORMAT = 1,    // 0x0001
    MV_LOWDENSE = 2,  // 0x0002
    MV_WIPE = 3,      // 0x0100
    MV_SUBDIR = 4,    // 0x0200
    MV_SYSHIDE = 5,   // 0x0400
    MV_CDFIRST = 6,   // 0x1000
};
using TMultiVolFlags = TSet<TMultiVolFlag, uint8_t>;

// Bits of the zip block's multiVolControl word (they do not follow the set's order).
inline constexpr uint16_t kMvUseMulti = 0x8000;
inline constexpr uint16_t kMvFormat = 0x0001;
inline constexpr uint16_t kMvLowDense = 0x0002;
inline constexpr uint16_t kMvWipe = 0x0100;
inline constexpr uint16_t kMvSubdir = 0x0200;
inline constexpr uint16_t kMvSysHide = 0x0400;
inline constexpr uint16_t kMvCdFirst = 0x1000;
inline constexpr uint16_t kMultiVolValue[7] = {kMvUseMulti, kMvFormat, kMvLowDense, kMvWipe,
                                               kMvSubdir,   kMvSysHide, kMvCdFirst};

enum class TZipSubOption : int {
    ZSO_RELATIVEPATH = 0,    // 0x0001
    ZSO_MINORCANCEL = 1,     // 0x0002
    ZSO_EXTERNALPROG = 2,    // 0x0004
    ZSO_EXTPROGCANCEL = 3,   // 0x0008
    ZSO_IGNORELONGNAMES = 4, // 0x0010
    ZSO_MANGLELONGNAMES = 5, // 0x0020
};
using TZipSubOptions = TSet<TZipSubOption, uint8_t>;

// Sub-option words: element n adds 1 << n, for both components.
template <typename E> constexpr uint16_t subOptionWord(TSet<E, uint8_t> set)
{
    return static_cast<uint16_t>(set.Bits() & 0x3f);
}

constexpr uint16_t multiVolWord(TMultiVolFlags set)
{
    uint16_t word = 0;
    for (int e = 0; e < 7; ++e)
        if (set.Contains(static_cast<TMultiVolFlag>(e)))
            word = static_cast<uint16_t>(word | kMultiVolValue[e]);
    return word;
}

static_assert(multiVolWord({TMultiVolFlag::MV_USEMULTI, TMultiVolFlag::MV_WIPE, TMultiVolFlag::MV_SUBDIR,
                            TMultiVolFlag::MV_SYSHIDE}) == 0x8700);
static_assert(multiVolWord({TMultiVolFlag::MV_FORMAT, TMultiVolFlag::MV_LOWDENSE, TMultiVolFlag::MV_CDFIRST}) ==
              0x1003);

// Values of the zip block's encryptFlag. 1 is what EncryptFlag in ZipFormats
// has always meant; 2 asks for AES-256 (method 99, extra 0x9901, AE-1, or
// AE-2 for members under 20 bytes). Both take lpszEncryptCode as UTF-8
// bytes and refuse an empty one (kErrNeedPassword); any other value is
// refused (kErrUnsupportedCrypt), never taken as "no encryption". Members
// copied from an existing archive keep their bytes, and so their encryption.
inline constexpr int32_t kEncryptNone = 0;
inline constexpr int32_t kEncryptTraditional = 1;
inline constexpr int32_t kEncryptAes256 = 2;

// ---------------------------------------------------------------------------
// Messages (msgId of the message callback) and answers.

enum EngineMessage : uint32_t {
    kMsgInsertDisk = 0,      // both: p1 = disk number (1-based) or -1 for the first; p2 = -1 when the last is wanted
    kMsgInsertDiskOf = 1,    // kvunzip: insert disk p1 of p2 (1-based)
    kMsgContinueDisk = 6,    // kvzip: insert disk p1 to continue
    kMsgOverwrite = 8,       // kvunzip: text1 = question naming the file, text2 = its bare path
    kMsgBadPassword = 9,     // kvunzip: during a password test the password does not fit
    kMsgNotFirstDisk = 10,   // kvzip: the inserted disk is not the first of the set
    kMsgEnd = 11,            // both: end notice; p1 = 0 done, kEndCancelledUnzip/kEndCancelledZip, else an EngineError;
                             // kvzip: p2 = members removed (delete) or written from files (update, add)
    kMsgNotice = 12,         // both: notice; text1 = text
    kMsgError = 13,          // both: error notice, p1 = code (an EngineError, or one of the codes below)
};

inline constexpr int32_t kEndCancelledUnzip = 48; // p1 of message 11 from kvunzip after a cancel
inline constexpr int32_t kEndCancelledZip = 9;    // p1 of message 11 from kvzip after a cancel
inline constexpr int32_t kPasswordFits = 73;      // p1 of message 13 from kvunzip: the tested password fits
inline constexpr int32_t kSpannedNoUpdate = 277;  // p1 of message 13 from kvzip: a spanned archive cannot be updated

enum Answer : int32_t {
    kAnswerNone = 0,
    kAnswerOk = 1,         // ready / go on
    kAnswerCancel = 2,     // cancel the action
    kAnswerOverwriteAll = 5,
    kAnswerYes = 6,        // overwrite this file
    kAnswerNo = 7,         // keep the existing file
};

// mbType values the libraries send (the classic message-box style bits).
enum MessageBoxStyle : uint32_t {
    kMbOk = 0x00,
    kMbOkCancel = 0x01,
    kMbYesNoCancel = 0x03,
    kMbIconHand = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconAsterisk = 0x40,
};

// ---------------------------------------------------------------------------
// Results of kvunzip and kvzip (ErrorCode of the components). 0 is success.
// Message 13 carries the same numbers in p1. Codes below 48 so that they never
// collide with the end and verdict codes above.

enum EngineError : int32_t {
    kOk = 0,
    kErrBadBlock = 1,          // null block or structSize is not the library's own
    kErrBadAction = 2,         // action code not supported by this library
    kErrNoArchiveName = 3,     // lpszZipFile missing or empty
    kErrOpenArchive = 4,       // the archive cannot be opened or read (errno-level failure)
    kErrNotZip = 5,            // no end-of-central-directory record: not a ZIP archive
    kErrBadCentralDir = 6,     // central directory truncated, damaged or inconsistent
    kErrBadIndex = 7,          // index out of range
    kErrEndOfList = 8,         // uaNextItem after the last member
    kErrUnsupportedMethod = 9, // compression method other than stored and deflated
    kErrUnsupportedCrypt = 10, // strong encryption or an unknown AES variant; kvzip: an encryptFlag it does not know
    kErrNeedPassword = 11,     // encrypted member and no password given (DecryptFlag clear);
                               // kvzip: encryptFlag set and lpszEncryptCode null or empty
    kErrBadPassword = 12,      // the password does not fit; kvzip: the password is not valid UTF-8
    kErrCrc = 13,              // CRC-32 or authentication code mismatch
    kErrBadData = 14,          // compressed data damaged, or larger/smaller than declared
    kErrOverlap = 15,          // members share data or lie outside the archive
    kErrUnsafeName = 16,       // absolute name, '..' or a path through a link: refused
    kErrWrite = 17,            // a destination file or folder cannot be written
    kErrNoDestination = 18,    // destination missing and cannot be created
    kErrNoMatch = 19,          // no member matches the member pattern
    kErrCancelled = 20,        // the user cancelled (a callback answered cancel)
    kErrDiskMissing = 21,      // a disk of a multi-disk set is not available
    kErrNoMemory = 22,         // an allocation failed
    kErrSkipped = 23,          // at least one member was skipped (kept existing file, read-only, etc.)
    kErrSomeFailed = 24,       // several members failed with different errors
    kErrNoString = 25,         // uaReturnString with no lpszReturnString
    kErrSpanned = 26,          // kvzip: a spanned archive cannot be updated
    kErrNoFiles = 27,          // kvzip: nothing to add
    kErrReadSource = 28,       // kvzip: a file to add cannot be read
    kErrInternal = 29,
};

// ---------------------------------------------------------------------------
// The member record, 310 bytes, filled by uaNextItem, uaItemByIndex and (for
// the selected member) uaExtract. No pointers, so one layout for all models.

#pragma pack(push, 1)

struct TUnzipItemInfo {
    int16_t index;              // low 16 bits of the member index (full index: indexFull())
    int32_t uncompressedSize;   // low 32 bits of the size
    int32_t compressedSize;     // low 32 bits of the packed size (encryption header included)
    // Library data 1: the high halves, so sizes above 2 GiB and indexes above
    // 32767 stay exact.
    uint32_t uncompressedSizeHigh;
    uint32_t compressedSizeHigh;
    uint16_t indexHigh;
    char dateTime[18];          // "YYYY-MM-DD hh:mm" local time, NUL-terminated
    char fileName[260];         // UTF-8, '/' separators, folders end in '/'; truncated names end in "..."
    int32_t attributes;         // see kAttr...; exactly 0x30 for a folder member
    // Library data 2.
    uint32_t crc32;
    uint16_t unixMode;          // st_mode of the member (type and permissions), 0 when unknown
    uint8_t method;             // 0 stored, 8 deflated, other values as found; for an AES member (method 99)
                                // the real method from its 0x9901 extra, so kItemAes tells AES apart
    uint8_t memberFlags;        // kItem... bits

    uint64_t uncompressedSizeFull() const
    {
        return (uint64_t(uncompressedSizeHigh) << 32) | uint32_t(uncompressedSize);
    }
    uint64_t compressedSizeFull() const
    {
        return (uint64_t(compressedSizeHigh) << 32) | uint32_t(compressedSize);
    }
    uint32_t indexFull() const { return (uint32_t(indexHigh) << 16) | uint16_t(index); }
};

#pragma pack(pop)

static_assert(sizeof(TUnzipItemInfo) == 310);
static_assert(offsetof(TUnzipItemInfo, uncompressedSize) == 2);
static_assert(offsetof(TUnzipItemInfo, compressedSize) == 6);
static_assert(offsetof(TUnzipItemInfo, dateTime) == 20);
static_assert(offsetof(TUnzipItemInfo, fileName) == 38);
static_assert(offsetof(TUnzipItemInfo, attributes) == 298);
static_assert(offsetof(TUnzipItemInfo, crc32) == 302);

// attributes: low byte = MS-DOS attributes.
enum ItemAttribute : int32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrFolderMember = 0x30, // the whole word for a folder member
    kAttrEncrypted = 0x8000,
};

// memberFlags bits. An archive has AES members when a record of it has
// kItemAes (attributes then also have kAttrEncrypted); an encrypted member
// without kItemAes uses traditional encryption.
enum ItemFlag : uint8_t {
    kItemUtf8Name = 0x01,       // the name came from UTF-8 (bit 11 or the 0x7075 extra)
    kItemDataDescriptor = 0x02,
    kItemAes = 0x04,            // AES encryption (method 99 with a 0x9901 extra); method then holds the real method
    kItemSymlink = 0x08,
    kItemZip64 = 0x10,
    kItemNameTruncated = 0x20,  // fileName holds a shortened name
    kItemText = 0x40,           // internal attribute: text
};

// The rename record passed to the rename callback (DZRename). kvunzip sends one
// before writing each member when a rename callback is set: oldName is the
// member path, newName starts equal to it; a handler may write another relative
// name into newName (same safety rules apply).
#pragma pack(push, 1)
struct DZRename {
    char oldName[260];
    char newName[260];
    int32_t attributes;
};
#pragma pack(pop)

// ---------------------------------------------------------------------------
// The unzip control block. Offsets with Pointers32 are the classic ones
// (checked in tests); with HostPointers every pointer field is pointer-sized.

#pragma pack(push, 1)

template <typename P> struct UnzipBlockT {
    int32_t structSize;                       // 0
    int32_t action;                           // 4
    typename P::template Ptr<const char> lpszZipFile;     // 8
    typename P::template Ptr<TUnzipItemInfo> lpItemInfo;  // 12
    typename P::template Ptr<const char> lpszFileSpec;    // 16
    int32_t index;                            // 20
    typename P::template Ptr<const char> lpszDestination; // 24
    int32_t freshenFlag;                      // 28
    int32_t updateFlag;                       // 32
    int32_t overWriteFlag;                    // 36
    int32_t quietFlag;                        // 40
    int32_t testFlag;                         // 44
    int32_t noDirectoryNamesFlag;             // 48
    int32_t recurseFlag;                      // 52
    int32_t noDirectoryItemsFlag;             // 56
    typename P::Fn minorCallback;             // 60  StatusCallbackFn
    typename P::template Ptr<void> minorUserData;         // 64
    typename P::Fn majorCallback;             // 68  StatusCallbackFn
    typename P::template Ptr<void> majorUserData;         // 72
    int32_t returnCount;                      // 76  in and out
    typename P::template Ptr<char> lpszReturnString;      // 80
    int32_t diagnosticFlag;                   // 84
    int32_t lf2crlfFlag;                      // 88
    int32_t decryptFlag;                      // 92
    typename P::template Ptr<const char> lpszDecryptCode; // 96
    typename P::Fn messageCallback;           // 100 MessageCallbackFn
    typename P::template Ptr<void> messageUserData;       // 104
    uint16_t subOptions;                      // 108
    uint8_t reserved1[8];                     // 110
    typename P::Fn renameCallback;            // 118 RenameCallbackFn
    typename P::template Ptr<void> renameUserData;        // 122
    typename P::template Ptr<const char> lpszExtProgTitle;// 126
    int32_t reserved2[3];                     // 130
};                                            // 142

template <typename P> struct ZipBlockT {
    int32_t structSize;                       // 0
    int32_t action;                           // 4
    typename P::template Ptr<const char> lpszZipFile;     // 8
    typename P::template Ptr<const char> lpszItemList;    // 12
    typename P::Fn majorCallback;             // 16
    typename P::template Ptr<void> majorUserData;         // 20
    typename P::Fn minorCallback;             // 24
    typename P::template Ptr<void> minorUserData;         // 28
    int32_t dosifyFlag;                       // 32
    int32_t recurseFlag;                      // 36
    int32_t compFactor;                       // 40
    int32_t quietFlag;                        // 44
    int32_t pathForTempFlag;                  // 48
    typename P::template Ptr<const char> lpszTempPath;    // 52
    int32_t fixFlag;                          // 56
    int32_t fixHarderFlag;                    // 60
    int32_t includeVolumeFlag;                // 64
    int32_t deleteOriginalFlag;               // 68
    int32_t growExistingFlag;                 // 72
    int32_t noDirectoryNamesFlag;             // 76
    int32_t convertLFtoCRLFFlag;              // 80
    int32_t addCommentFlag;                   // 84
    typename P::template Ptr<const char> lpszComment;     // 88
    int32_t afterDateFlag;                    // 92
    typename P::template Ptr<const char> lpszDate;        // 96
    int32_t oldAsLatestFlag;                  // 100
    int32_t includeOnlyFollowingFlag;         // 104
    typename P::template Ptr<const char> lpszIncludeFollowing; // 108
    int32_t excludeFollowingFlag;             // 112
    typename P::template Ptr<const char> lpszExcludeFollowing; // 116
    int32_t noDirectoryEntriesFlag;           // 120
    int32_t includeSysHiddenFlag;             // 124
    int32_t dontCompressTheseSuffixesFlag;    // 128
    typename P::template Ptr<const char> lpszStoreSuffixes;    // 132
    int32_t diagnosticFlag;                   // 136
    int32_t encryptFlag;                      // 140 kEncryptNone, kEncryptTraditional or kEncryptAes256
    typename P::template Ptr<const char> lpszEncryptCode;      // 144
    typename P::Fn messageCallback;           // 148
    typename P::template Ptr<void> messageUserData;       // 152
    uint16_t multiVolControl;                 // 156
    uint16_t subOptions;                      // 158
    uint8_t reserved1[8];                     // 160
    typename P::Fn renameCallback;            // 168
    typename P::template Ptr<void> renameUserData;        // 172
    typename P::template Ptr<const char> lpszExtProgTitle;// 176
    int32_t reserved2[2];                     // 180
};                                            // 188

#pragma pack(pop)

using UnzipBlock = UnzipBlockT<HostPointers>;
using ZipBlock = ZipBlockT<HostPointers>;
using UnzipBlock32 = UnzipBlockT<Pointers32>;
using ZipBlock32 = ZipBlockT<Pointers32>;

static_assert(sizeof(UnzipBlock32) == 142);
static_assert(sizeof(ZipBlock32) == 188);
static_assert(sizeof(UnzipBlock) == 142 + 15 * (sizeof(void *) - 4));
static_assert(sizeof(ZipBlock) == 188 + 18 * (sizeof(void *) - 4));

// The structSize each library expects on this host.
inline constexpr int32_t kUnzipBlockSize = static_cast<int32_t>(sizeof(UnzipBlock));
inline constexpr int32_t kZipBlockSize = static_cast<int32_t>(sizeof(ZipBlock));

} // namespace kavo::engine

// The entries as exported (declared here for programs that link directly).
extern "C" int32_t kvunzip(void *unzipBlock);
extern "C" int32_t kvzip(void *zipBlock);
