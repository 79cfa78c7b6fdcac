#pragma once
// Where the namespace's items live on this system, and what an absolute id
// list stands for.

#include "platform/shellns/ItemId.h"

#include <string>
#include <vector>

namespace kavo::shellns {

struct Volume {
    std::string mountPoint;              // "/" first, then every mounted volume
    std::string name;                    // display name
    std::vector<std::string> iconNames;  // themed icon names, best first
    bool readOnly = false;
};

bool IsDirectory(const std::string &path);  // symbolic links followed
std::string HomeDir();
// The user's Desktop folder; empty when it does not exist or is Home itself.
std::string DesktopDir();
// The home Trash ($XDG_DATA_HOME/Trash) with its files/ and info/ folders.
std::string TrashDir();
// Whether the Trash holds anything.
bool TrashHasItems();
// "/" and the mounted volumes a user should see, "/" first.
std::vector<Volume> ListVolumes();

// What an absolute id list names.
struct Target {
    enum Kind { Invalid, Desktop, Home, DesktopDir, Computer, Trash, Volume, FsEntry, TrashEntry };
    Kind kind = Invalid;
    std::string path;   // file-system path (Home, Desktop folder, volumes, entries); the
                        // real file for a Trash entry
    uint8_t flags = 0;  // of the last entry
    std::string name;   // last entry's name (bytes)
};
bool ResolveList(ConstIdList absolute, Target *target);

// Entry flags for `name` in the open directory `dirFd`; false when the entry
// cannot be read at all.
bool ReadEntryFlags(int dirFd, const char *name, bool parentWritable, uint8_t *flags);
// Entry flags for a full path.
bool ReadPathFlags(const std::string &path, uint8_t *flags);

// Attributes of a file-system directory that is not an entry (Home, volumes).
uint32_t DirectoryAttributes(const std::string &path);
uint32_t EntryAttributes(uint8_t flags);

// The display form of a file name that may not be UTF-8.
std::string DisplayName(std::string_view name);

} // namespace kavo::shellns
