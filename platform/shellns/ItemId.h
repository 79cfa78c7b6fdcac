#pragma once
// Item ids as bytes: a 16-bit little-endian count `cb` that counts itself,
// then cb - 2 private bytes; a cb of 0 ends a list.  The private bytes start
// with a kind byte:
//   0x1F  a desktop item: one byte, which (Home, Desktop folder, Computer, Trash)
//   0x2F  a volume under Computer: its mount point, as bytes
//   0x31  a file-system entry: a flags byte, then the name as bytes (no NUL)
//   0x71  an entry of the Trash: a flags byte, then its name in Trash/files
// Names are kept as the file system's bytes, so names that are not UTF-8
// survive unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::shellns {

using IdList = uint8_t *;
using ConstIdList = const uint8_t *;

enum ItemKind : uint8_t {
    KIND_DESKTOP_ITEM = 0x1F,
    KIND_VOLUME = 0x2F,
    KIND_FS_ENTRY = 0x31,
    KIND_TRASH_ENTRY = 0x71,
};

enum DesktopItem : uint8_t { ITEM_HOME = 1, ITEM_DESKTOP_DIR = 2, ITEM_COMPUTER = 3, ITEM_TRASH = 4 };

// Flags byte of file-system and Trash entries, taken when the id was made.
enum EntryFlags : uint8_t {
    ENTRY_DIR = 0x01,            // a directory (symbolic links followed)
    ENTRY_HIDDEN = 0x02,         // the name starts with a dot
    ENTRY_LINK = 0x04,           // a symbolic link
    ENTRY_BROKEN = 0x08,         // a symbolic link whose target is missing
    ENTRY_READONLY = 0x10,       // the owner may not write it
    ENTRY_PARENT_WRITABLE = 0x20,  // it can be renamed, moved, deleted
    ENTRY_HAS_SUBDIRS = 0x40,    // a directory that holds directories
};

inline uint16_t ItemSize(ConstIdList id)
{
    return id ? static_cast<uint16_t>(id[0] | (id[1] << 8)) : 0;
}
inline ConstIdList NextItem(ConstIdList id) { return id + ItemSize(id); }
inline bool IsEmptyList(ConstIdList list) { return !list || ItemSize(list) == 0; }

// One decoded item id; views point into the id's bytes.
struct ItemView {
    uint8_t kind = 0;
    uint8_t which = 0;   // desktop items
    uint8_t flags = 0;   // file-system and Trash entries
    std::string_view name;  // entry name or mount point
};

// Decodes the first id of a list; false for a malformed or empty id.
bool DecodeItem(ConstIdList id, ItemView *view);

// Single-id lists (the id and the terminator), from the task allocator;
// nullptr when the name is too long for an id or allocation fails.
IdList MakeDesktopItem(DesktopItem which);
IdList MakeVolumeItem(std::string_view mountPoint);
IdList MakeEntryItem(ItemKind kind, uint8_t flags, std::string_view name);

// Total size of a list including its terminator; 0 for nullptr.
size_t ListSize(ConstIdList list);
// A copy of the whole list; nullptr for nullptr or when allocation fails.
IdList CopyList(ConstIdList list);
// first (without its terminator) followed by second; either may be nullptr.
IdList AppendLists(ConstIdList first, ConstIdList second);
// A list of the first id only.
IdList CopyFirst(ConstIdList list);

} // namespace kavo::shellns
