/*
 * Keeps one process-wide, append-only table of icon-name lists, where an item's icon is the index
 * of its list. g_entries holds the lists by index and g_index maps a list back to its index, both
 * under one mutex, so equal lists always share an index. GetIconIndex serves file-system and Trash
 * entries from their own id bytes, with a per-content-type cache, and resolves every other list to
 * a Target to choose fixed names.
 */
#include "platform/shellns/IconList.h"

#include "platform/shellns/FileTypes.h"
#include "platform/shellns/Locations.h"

#include <map>
#include <unordered_map>
#include <mutex>

namespace kavo::shellns {
namespace {

std::mutex g_mutex;
std::vector<std::vector<std::string>> g_entries;
std::map<std::vector<std::string>, int> g_index;

std::vector<std::string> volumeIcons(const std::string &mountPoint)
{
    for (const Volume &volume : ListVolumes()) {
        if (volume.mountPoint == mountPoint)
            return volume.iconNames;
    }
    return {"drive-harddisk"};
}

} // namespace

int IconIndexForNames(const std::vector<std::string> &names)
{
    std::lock_guard lock(g_mutex);
    auto found = g_index.find(names);
    if (found != g_index.end())
        return found->second;
    // The next index is the current size; entries are never removed, so an index stays valid for
    // the life of the process.
    int index = static_cast<int>(g_entries.size());
    g_entries.push_back(names);
    g_index.emplace(names, index);
    return index;
}

std::vector<std::string> IconNamesAt(int index)
{
    std::lock_guard lock(g_mutex);
    // An index that is out of range gives an empty list instead of failing.
    if (index < 0 || index >= static_cast<int>(g_entries.size()))
        return {};
    return g_entries[static_cast<size_t>(index)];
}

int IconCount()
{
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_entries.size());
}

static int entryIconIndex(const ItemView &entry, bool open)
{
    if (entry.flags & ENTRY_DIR)
        return open ? IconIndexForNames({"folder-open", "folder"}) : IconIndexForNames({"folder"});
    // The type cache has its own mutex. TypeIconNames and IconIndexForNames take their own locks
    // while it is held, so neither may call back into this function.
    static std::mutex mutex;
    static std::unordered_map<std::string, int> byType;
    // The type comes only from the name, so two files with the same extension share one cache
    // entry and one icon.
    std::string type = ContentTypeOfName(entry.name, false);
    std::lock_guard lock(mutex);
    auto found = byType.find(type);
    if (found != byType.end())
        return found->second;
    int index = IconIndexForNames(TypeIconNames(type));
    byType.emplace(std::move(type), index);
    return index;
}

int GetIconIndex(ConstIdList absolute, bool open)
{
    // Entries, by far the most items, are known from their own id.
    if (!IsEmptyList(absolute)) {
        ConstIdList last = absolute;
        while (!IsEmptyList(NextItem(last)))
            last = NextItem(last);
        ItemView entry;
        // Only the last id is decoded, so no path lookup happens for the common case of a file or
        // folder entry.
        if (DecodeItem(last, &entry) && (entry.kind == KIND_FS_ENTRY || entry.kind == KIND_TRASH_ENTRY))
            return entryIconIndex(entry, open);
    }
    Target target;
    // A list that cannot be resolved gets the generic file icon.
    if (!ResolveList(absolute, &target))
        return IconIndexForNames({"text-x-generic"});
    switch (target.kind) {
    case Target::Desktop:
    case Target::DesktopDir:
        return IconIndexForNames({"user-desktop", "folder"});
    case Target::Home:
        return IconIndexForNames({"user-home", "folder"});
    case Target::Computer:
        return IconIndexForNames({"computer"});
    case Target::Trash:
        // The Trash directory is checked on each call, so the icon follows the Trash emptying or
        // filling.
        return IconIndexForNames(TrashHasItems() ? std::vector<std::string>{"user-trash-full", "user-trash"}
                                                 : std::vector<std::string>{"user-trash"});
    case Target::Volume:
        return IconIndexForNames(volumeIcons(target.path));
    case Target::FsEntry:
    case Target::TrashEntry:  // handled above
    case Target::Invalid:
        break;
    }
    return IconIndexForNames({"text-x-generic"});
}

} // namespace kavo::shellns
