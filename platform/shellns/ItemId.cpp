/*
 * Builds, decodes and copies item-id lists in the byte layout described by ItemId.h. makeItem is
 * the single builder behind the three Make functions, and every new list ends with a zero
 * terminator. DecodeItem checks each kind's size and content before any view is used, and
 * ListSize, AppendLists and CopyFirst work on raw byte counts that come from ItemSize.
 */
#include "platform/shellns/ItemId.h"

#include "platform/shellns/Malloc.h"

#include <cstring>
#include <limits>

namespace kavo::shellns {
namespace {

IdList makeItem(const uint8_t *head, size_t headSize, std::string_view tail)
{
    // cb counts its own two bytes, the head and the tail: a desktop item is 2 + 2 = 4, stored in 6
    // bytes with the terminator. Requiring cb to stay at or below 65533 keeps cb + 2 within 16
    // bits.
    size_t cb = 2 + headSize + tail.size();
    if (cb > std::numeric_limits<uint16_t>::max() - 2)
        return nullptr;
    auto *list = static_cast<uint8_t *>(ShellAlloc(cb + 2));
    if (!list)
        return nullptr;
    list[0] = static_cast<uint8_t>(cb & 0xFF);
    list[1] = static_cast<uint8_t>(cb >> 8);
    std::memcpy(list + 2, head, headSize);
    if (!tail.empty())
        std::memcpy(list + 2 + headSize, tail.data(), tail.size());
    return list;  // the terminator is already zero
}

} // namespace

bool DecodeItem(ConstIdList id, ItemView *view)
{
    uint16_t cb = ItemSize(id);
    // Three bytes is the minimum for a count and a kind byte; a terminator (cb 0) is rejected here
    // too.
    if (cb < 3)
        return false;
    *view = ItemView{};
    view->kind = id[2];
    switch (view->kind) {
    case KIND_DESKTOP_ITEM:
        if (cb != 4)
            return false;
        view->which = id[3];
        return view->which >= ITEM_HOME && view->which <= ITEM_TRASH;
    case KIND_VOLUME:
        view->name = std::string_view(reinterpret_cast<const char *>(id + 3), cb - 3u);
        // A volume id must hold a non-empty mount point that starts with '/'.
        return !view->name.empty() && view->name[0] == '/';
    case KIND_FS_ENTRY:
    case KIND_TRASH_ENTRY:
        // Five bytes is count, kind, flags and at least one name byte, so an empty name is
        // rejected.
        if (cb < 5)
            return false;
        view->flags = id[3];
        view->name = std::string_view(reinterpret_cast<const char *>(id + 4), cb - 4u);
        // A name is one path component, never a way out of its folder.
        return view->name != "." && view->name != ".." &&
               view->name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
    default:
        return false;
    }
}

IdList MakeDesktopItem(DesktopItem which)
{
    const uint8_t head[2] = {KIND_DESKTOP_ITEM, which};
    return makeItem(head, sizeof head, {});
}

IdList MakeVolumeItem(std::string_view mountPoint)
{
    const uint8_t head[1] = {KIND_VOLUME};
    return makeItem(head, sizeof head, mountPoint);
}

IdList MakeEntryItem(ItemKind kind, uint8_t flags, std::string_view name)
{
    if (name.empty())
        return nullptr;
    const uint8_t head[2] = {kind, flags};
    return makeItem(head, sizeof head, name);
}

size_t ListSize(ConstIdList list)
{
    if (!list)
        return 0;
    size_t size = 0;
    for (ConstIdList p = list; ItemSize(p) != 0; p = NextItem(p))
        size += ItemSize(p);
    // The two extra bytes are the terminator, so an empty list has size 2.
    return size + 2;
}

IdList CopyList(ConstIdList list)
{
    return list ? AppendLists(nullptr, list) : nullptr;
}

IdList AppendLists(ConstIdList first, ConstIdList second)
{
    // The first list's terminator is dropped so that the second list follows it directly. When
    // second is nullptr, b is just the two bytes of a terminator and nothing is copied into them.
    size_t a = first ? ListSize(first) - 2 : 0;
    size_t b = second ? ListSize(second) : 2;
    auto *list = static_cast<uint8_t *>(ShellAlloc(a + b));
    if (!list)
        return nullptr;
    if (a)
        std::memcpy(list, first, a);
    if (second)
        std::memcpy(list + a, second, b);
    return list;
}

IdList CopyFirst(ConstIdList list)
{
    // cb is 0 for a null or empty list, and then the copy holds only the terminator.
    uint16_t cb = ItemSize(list);
    auto *copy = static_cast<uint8_t *>(ShellAlloc(size_t(cb) + 2));
    if (copy && cb)
        std::memcpy(copy, list, cb);
    return copy;
}

} // namespace kavo::shellns
