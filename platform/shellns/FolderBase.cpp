/*
 * Implements the ShellFolder calls that are shared by all folders. A single id is decoded and
 * passed to the subclass hooks (BindItem, ItemAttributes, ItemName, ItemTarget, RenameItem). A
 * longer list goes through onLastItem, which binds to the folder that holds the last id and
 * repeats the same public call there with that one id. BindToObject walks a list one id at a time
 * by recursion. CompareIDs and CompareItems define the sort order of ids, using CompareNames for
 * natural name order.
 */
#include "platform/shellns/FolderBase.h"

#include "platform/shellns/Malloc.h"

#include <cerrno>
#include <cstring>

namespace kavo::shellns {
namespace {

// True for a list of exactly one id followed by the terminator.
bool isSingle(ConstIdList list) { return !IsEmptyList(list) && IsEmptyList(NextItem(list)); }

// Desktop items sort first, volumes next, and every other kind after them; kinds that share a rank
// are then ordered by their kind byte.
int kindRank(uint8_t kind)
{
    switch (kind) {
    case KIND_DESKTOP_ITEM: return 0;
    case KIND_VOLUME: return 1;
    default: return 2;
    }
}

int asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

// Packs a positive errno into the low 16 bits of a failure code, e.g. ENOENT (2) gives 0x80070002;
// zero or negative values give E_FAIL.
HRESULT ResultFromErrno(int error)
{
    if (error <= 0)
        return E_FAIL;
    return static_cast<HRESULT>(0x80070000u | static_cast<uint32_t>(error & 0xFFFF));
}

// Returns -1, 0 or 1. Letters are compared without ASCII case and digit runs by value. Only when
// that finds no difference do the raw bytes decide, so "File" and "file" still differ and 0 means
// byte-equal names.
int CompareNames(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (isDigit(ca) && isDigit(cb)) {
            // Runs of digits compare by value: "file9" before "file10".
            size_t si = i, sj = j;
            // Leading zeros are skipped, so "007" and "7" have equal value and the loop goes on
            // past them; an all-zero run has length 0.
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && isDigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && isDigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // A longer significant run is the larger number: "file9" against "file10" compares
            // lengths 1 and 2 and returns -1 without looking at the digits.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            int digits = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        int la = asciiLower(ca), lb = asciiLower(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first it is a prefix in this order and sorts first, so "file" comes
    // before "file2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Byte tie-break for names that only differed in case or leading zeros: "file01" against
    // "file1" compares '0' with '1' and gives -1.
    int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

int CompareItems(const ItemView &a, const ItemView &b)
{
    if (a.kind != b.kind) {
        int ra = kindRank(a.kind), rb = kindRank(b.kind);
        if (ra != rb)
            return ra < rb ? -1 : 1;
        return a.kind < b.kind ? -1 : 1;
    }
    switch (a.kind) {
    case KIND_DESKTOP_ITEM:
        return a.which == b.which ? 0 : a.which < b.which ? -1 : 1;
    case KIND_VOLUME:
        if (a.name == b.name)
            return 0;
        // The root volume always comes before every other mount point.
        if (a.name == "/" || b.name == "/")
            return a.name == "/" ? -1 : 1;
        return CompareNames(a.name, b.name);
    default:
        if (a.name == b.name)
            return 0;
        // Within a folder, directories come before files, and only then does the name decide.
        if ((a.flags & ENTRY_DIR) != (b.flags & ENTRY_DIR))
            return (a.flags & ENTRY_DIR) ? -1 : 1;
        return CompareNames(a.name, b.name);
    }
}

// Hands fn either this folder with the decoded single id, or the parent of the last id with a null
// item and a pointer to that last id. Because the last id is followed by the list's terminator, it
// is itself a one-id list that the parent can be asked about directly.
template <typename Fn> HRESULT FolderBase::onLastItem(ConstIdList relative, Fn &&fn)
{
    if (IsEmptyList(relative))
        return E_INVALIDARG;
    if (isSingle(relative)) {
        ItemView item;
        if (!DecodeItem(relative, &item))
            return E_INVALIDARG;
        return fn(this, &item, relative);
    }
    ConstIdList last = relative;
    while (!IsEmptyList(NextItem(last)))
        last = NextItem(last);
    // The prefix is every id before the last one; the two extra bytes after the copied prefix end
    // the parent list.
    size_t prefix = static_cast<size_t>(last - relative);
    auto *parentList = static_cast<uint8_t *>(ShellAlloc(prefix + 2));
    if (!parentList)
        return E_OUTOFMEMORY;
    std::memcpy(parentList, relative, prefix);
    ShellFolder *parent = nullptr;
    // The prefix is resolved relative to this folder; the parent is released once fn has run, and
    // the temporary prefix list is freed right after binding.
    HRESULT hr = BindToObject(parentList, &parent);
    ShellFree(parentList);
    if (Failed(hr))
        return hr;
    hr = fn(parent, nullptr, last);
    parent->Release();
    return hr;
}

// Binds the first id through the subclass's BindItem, then passes the rest of the list to that
// child. Each intermediate folder is released after use, and only the innermost folder is returned
// to the caller in *folder.
HRESULT FolderBase::BindToObject(ConstIdList relative, ShellFolder **folder)
{
    if (!folder)
        return E_INVALIDARG;
    *folder = nullptr;
    ItemView item;
    if (IsEmptyList(relative) || !DecodeItem(relative, &item))
        return E_INVALIDARG;
    ShellFolder *child = nullptr;
    HRESULT hr = BindItem(item, &child);
    if (Failed(hr))
        return hr;
    ConstIdList rest = NextItem(relative);
    if (IsEmptyList(rest)) {
        *folder = child;
        return S_OK;
    }
    hr = child->BindToObject(rest, folder);
    child->Release();
    return hr;
}

// The column is ignored. The lists are compared id by id until one ends or two ids differ, and the
// result carries the order in its low 16 bits.
HRESULT FolderBase::CompareIDs(int, ConstIdList a, ConstIdList b)
{
    for (;;) {
        bool endA = IsEmptyList(a), endB = IsEmptyList(b);
        if (endA || endB)
            return endA == endB ? 0 : endA ? 0xFFFF : 1;
        ItemView va, vb;
        if (!DecodeItem(a, &va) || !DecodeItem(b, &vb))
            return E_INVALIDARG;
        int order = CompareItems(va, vb);
        // Casting through int16_t and uint16_t turns -1 into 0xFFFF and 1 into 1, matching the
        // prefix case above.
        if (order != 0)
            return static_cast<HRESULT>(static_cast<uint16_t>(static_cast<int16_t>(order)));
        a = NextItem(a);
        b = NextItem(b);
    }
}

HRESULT FolderBase::GetAttributesOf(ConstIdList relative, uint32_t *attributes)
{
    if (!attributes)
        return E_INVALIDARG;
    return onLastItem(relative, [&](ShellFolder *folder, const ItemView *item, ConstIdList last) {
        if (!item)
            return folder->GetAttributesOf(last, attributes);
        // On input *attributes holds the bits the caller asks about; the hook's full answer is
        // masked down to those bits. Asking only for SFGAO_FOLDER leaves at most that bit set.
        uint32_t wanted = *attributes;
        HRESULT hr = ItemAttributes(*item, attributes);
        if (Succeeded(hr))
            *attributes &= wanted;
        return hr;
    });
}

HRESULT FolderBase::GetDisplayNameOf(ConstIdList relative, uint32_t flags, std::string *name)
{
    if (!name)
        return E_INVALIDARG;
    return onLastItem(relative, [&](ShellFolder *folder, const ItemView *item, ConstIdList last) {
        return item ? ItemName(*item, flags, name) : folder->GetDisplayNameOf(last, flags, name);
    });
}

HRESULT FolderBase::GetUIObjectOf(QWidget *owner, ConstIdList relative, ContextMenu **menu)
{
    if (!menu)
        return E_INVALIDARG;
    *menu = nullptr;
    return onLastItem(relative, [&](ShellFolder *folder, const ItemView *item, ConstIdList last) {
        if (!item)
            return folder->GetUIObjectOf(owner, last, menu);
        Target target;
        HRESULT hr = ItemTarget(*item, &target);
        if (Failed(hr))
            return hr;
        // Every bit is requested so that the menu sees all of the item's attributes when it
        // chooses its commands.
        uint32_t attributes = 0xFFFFFFFFu;
        hr = ItemAttributes(*item, &attributes);
        if (Failed(hr))
            return hr;
        *menu = NewItemMenu(target, attributes);
        return *menu ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT FolderBase::SetNameOf(QWidget *owner, ConstIdList relative, const std::string &newName, uint32_t flags,
                              IdList *newRelative)
{
    if (newRelative)
        *newRelative = nullptr;
    return onLastItem(relative, [&](ShellFolder *folder, const ItemView *item, ConstIdList last) {
        if (item)
            return RenameItem(*item, newName, newRelative);
        IdList renamed = nullptr;
        HRESULT hr = folder->SetNameOf(owner, last, newName, flags, newRelative ? &renamed : nullptr);
        // The parent answers with a one-id list, so the caller's prefix is copied in front of it
        // to give a list of the same length as relative.
        if (Succeeded(hr) && newRelative) {
            // The new id replaces the last one of the caller's longer list.
            size_t prefix = static_cast<size_t>(last - relative);
            auto *combined = static_cast<uint8_t *>(ShellAlloc(prefix + ListSize(renamed)));
            if (combined) {
                std::memcpy(combined, relative, prefix);
                std::memcpy(combined + prefix, renamed, ListSize(renamed));
            }
            *newRelative = combined;
        }
        // The parent's one-id list is only an intermediate and is freed whether or not it was
        // combined.
        ShellFree(renamed);
        return hr;
    });
}

// Folders that do not override RenameItem cannot rename their own items.
HRESULT FolderBase::RenameItem(const ItemView &, const std::string &, IdList *) { return E_NOTIMPL; }

} // namespace kavo::shellns
