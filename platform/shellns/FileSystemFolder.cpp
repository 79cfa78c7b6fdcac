/*
 * Implements a shell folder over one real directory: each item id holds an entry's name and flags,
 * and paths are rebuilt by joining that name onto the folder's path. Parsing splits a path
 * lexically and appends one entry id per component, checking each component on disk. Enumeration
 * reads the directory lazily through DirectoryEnum, which owns the DIR stream and closes it when
 * destroyed. Binding a directory item yields a new FileSystemFolder for the child path, and
 * renaming refuses to overwrite an existing name.
 */
#include "platform/shellns/FolderBase.h"
#include "platform/shellns/Malloc.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavo::shellns {
namespace {

// Example: with SHCONTF_FOLDERS alone, a plain file is refused and a visible directory is
// accepted. An entry flagged hidden also needs SHCONTF_INCLUDEHIDDEN, whatever its kind.
bool wantsEntry(uint32_t enumFlags, uint8_t entryFlags)
{
    if ((entryFlags & ENTRY_HIDDEN) && !(enumFlags & SHCONTF_INCLUDEHIDDEN))
        return false;
    return (entryFlags & ENTRY_DIR) ? (enumFlags & SHCONTF_FOLDERS) != 0 : (enumFlags & SHCONTF_NONFOLDERS) != 0;
}

// Entries of one directory as ids of `kind`, read as they are asked for.
class DirectoryEnum final : public EnumIdList {
public:
    DirectoryEnum(DIR *dir, uint32_t flags, bool parentWritable, ItemKind kind)
        : m_dir(dir), m_flags(flags), m_parentWritable(parentWritable), m_kind(kind) {}
    ~DirectoryEnum() override { closedir(m_dir); }

    // Returns S_OK with one new id, or S_FALSE once readdir runs out. Unwanted entries are skipped
    // in the loop rather than failing the call, and flags are read relative to the open
    // directory's descriptor.
    HRESULT Next(IdList *item) override
    {
        if (!item)
            return E_INVALIDARG;
        *item = nullptr;
        while (dirent *entry = readdir(m_dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // Dot names are dropped here before any flags are read; wantsEntry still applies
            // ENTRY_HIDDEN afterwards.
            if (name[0] == '.' && !(m_flags & SHCONTF_INCLUDEHIDDEN))
                continue;
            // A plain file is known from the entry alone: no stat when only folders are wanted.
            bool surelyNotFolder = entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
            if (surelyNotFolder && !(m_flags & SHCONTF_NONFOLDERS))
                continue;
            uint8_t flags = 0;
            if (!ReadEntryFlags(dirfd(m_dir), name, m_parentWritable, &flags))
                continue;  // gone since it was listed
            // Trash entries never report sub-folders, whatever is on disk.
            if (m_kind == KIND_TRASH_ENTRY)
                flags &= static_cast<uint8_t>(~ENTRY_HAS_SUBDIRS);
            if (!wantsEntry(m_flags, flags))
                continue;
            *item = MakeEntryItem(m_kind, flags, name);
            return *item ? S_OK : E_OUTOFMEMORY;
        }
        return S_FALSE;
    }

private:
    DIR *m_dir;
    uint32_t m_flags;
    bool m_parentWritable;
    ItemKind m_kind;
};

class FileSystemFolder final : public FolderBase {
public:
    explicit FileSystemFolder(std::string path) : m_path(std::move(path)) {}

    HRESULT ParseDisplayName(const std::string &name, IdList *list, uint32_t *attributes) override
    {
        if (!list)
            return E_INVALIDARG;
        *list = nullptr;
        std::string relative = name;
        // Example: with m_path /home/u, the name /home/u/docs/x splits to home, u, docs, x, and
        // entries are appended from index 2, giving docs then x. The folder's own path gives an
        // empty list, and a path outside the folder fails.
        if (!relative.empty() && relative[0] == '/') {
            // An absolute path is taken when it lies inside this folder.
            std::vector<std::string> mine, theirs;
            if (!SplitPath(m_path, &mine) || !SplitPath(relative, &theirs) || theirs.size() < mine.size() ||
                !std::equal(mine.begin(), mine.end(), theirs.begin()))
                return E_INVALIDARG;
            IdList parsed = AppendLists(nullptr, nullptr);
            HRESULT hr = parsed ? AppendEntries(m_path, theirs, mine.size(), &parsed) : E_OUTOFMEMORY;
            return finishParse(hr, parsed, list, attributes);
        }
        std::vector<std::string> components;
        // A relative name must leave at least one component after . and .. are resolved, so an
        // empty name or one like a/.. fails.
        if (relative.empty() || !SplitPath(relative, &components) || components.empty())
            return E_INVALIDARG;
        IdList parsed = AppendLists(nullptr, nullptr);
        HRESULT hr = parsed ? AppendEntries(m_path, components, 0, &parsed) : E_OUTOFMEMORY;
        return finishParse(hr, parsed, list, attributes);
    }

    HRESULT EnumObjects(uint32_t flags, EnumIdList **items) override
    {
        if (!items)
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        *items = NewDirectoryEnum(m_path, flags, KIND_FS_ENTRY, &hr);
        return hr;
    }

protected:
    HRESULT BindItem(const ItemView &item, ShellFolder **folder) override
    {
        if (item.kind != KIND_FS_ENTRY)
            return E_INVALIDARG;
        std::string path = childPath(item);
        struct stat st;
        // stat follows links, so a link to a directory binds as a folder.
        if (stat(path.c_str(), &st) != 0)
            return ResultFromErrno(errno);
        if (!S_ISDIR(st.st_mode))
            return E_INVALIDARG;
        *folder = NewFileSystemFolder(path);
        return S_OK;
    }

    HRESULT ItemAttributes(const ItemView &item, uint32_t *attributes) override
    {
        if (item.kind != KIND_FS_ENTRY)
            return E_INVALIDARG;
        *attributes = EntryAttributes(item.flags);
        return S_OK;
    }

    // Only a parsing name asked for outside the folder uses the full path; SHGDN_INFOLDER, or a
    // request that is not for parsing, gives the display form of the bare name.
    HRESULT ItemName(const ItemView &item, uint32_t flags, std::string *name) override
    {
        if (item.kind != KIND_FS_ENTRY)
            return E_INVALIDARG;
        *name = (flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER) ? childPath(item) : DisplayName(item.name);
        return S_OK;
    }

    HRESULT ItemTarget(const ItemView &item, Target *target) override
    {
        if (item.kind != KIND_FS_ENTRY)
            return E_INVALIDARG;
        target->kind = Target::FsEntry;
        target->path = childPath(item);
        target->flags = item.flags;
        target->name = std::string(item.name);
        return S_OK;
    }

    HRESULT RenameItem(const ItemView &item, const std::string &newName, IdList *newRelative) override
    {
        if (item.kind != KIND_FS_ENTRY)
            return E_INVALIDARG;
        if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
            newName.find('\0') != std::string::npos)
            return E_INVALIDARG;
        std::string from = childPath(item);
        std::string to = joined(newName);
        // When the new name equals the current one, no rename is made and only the new id is
        // built.
        if (from != to) {
            // RENAME_NOREPLACE makes the existence check and the move one step. EINVAL or ENOSYS
            // means the file system or kernel does not take the flag.
            if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
                if (errno != EINVAL && errno != ENOSYS)
                    return errno == EEXIST ? E_ALREADY_EXISTS : ResultFromErrno(errno);
                // A file system without no-replace renames: check, then rename.
                struct stat st;
                // lstat rather than stat, so a name held by a broken link still counts as taken.
                if (lstat(to.c_str(), &st) == 0)
                    return E_ALREADY_EXISTS;
                if (rename(from.c_str(), to.c_str()) != 0)
                    return ResultFromErrno(errno);
            }
        }
        if (!newRelative)
            return S_OK;
        // The new id starts from the old flags, which stay as they are if they cannot be reread
        // from the renamed path.
        uint8_t flags = item.flags;
        ReadPathFlags(to, &flags);
        *newRelative = MakeEntryItem(KIND_FS_ENTRY, flags, newName);
        return *newRelative ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::string joined(std::string_view name) const
    {
        std::string path = m_path;
        // The slash is added only when it is missing, so a folder at / joins etc as /etc.
        if (path.back() != '/')
            path += '/';
        path.append(name);
        return path;
    }
    std::string childPath(const ItemView &item) const { return joined(item.name); }

    // Takes ownership of parsed: it is freed on failure and handed to *list on success. Attributes
    // that cannot be read are reported as 0 rather than failing the parse.
    HRESULT finishParse(HRESULT hr, IdList parsed, IdList *list, uint32_t *attributes)
    {
        if (Failed(hr)) {
            ShellFree(parsed);
            return hr;
        }
        if (attributes && Failed(GetAttributesOf(parsed, attributes)))
            *attributes = 0;
        *list = parsed;
        return S_OK;
    }

    std::string m_path;
};

} // namespace

EnumIdList *NewDirectoryEnum(const std::string &path, uint32_t flags, ItemKind kind, HRESULT *result)
{
    DIR *dir = opendir(path.c_str());
    if (!dir) {
        *result = ResultFromErrno(errno);
        return nullptr;
    }
    *result = S_OK;
    // Writability of the directory is checked once here and applied to every entry's flags.
    return new DirectoryEnum(dir, flags, access(path.c_str(), W_OK) == 0, kind);
}

ShellFolder *NewFileSystemFolder(const std::string &path) { return new FileSystemFolder(path); }

bool SplitPath(const std::string &path, std::vector<std::string> *components)
{
    components->clear();
    size_t start = 0;
    // The <= lets the part after the last slash, possibly empty, be processed. Example:
    // /a/./b/../c gives a, c; /.. stays at the root with no components; a/../../b fails because
    // the second .. climbs past a relative start.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (components->empty()) {
                if (path.empty() || path[0] != '/')
                    return false;  // climbs out of a relative start
            } else {
                components->pop_back();
            }
        } else if (!part.empty() && part != ".") {
            components->push_back(std::move(part));
        }
        start = end + 1;
    }
    return true;
}

HRESULT AppendEntries(const std::string &base, const std::vector<std::string> &components, size_t first,
                      IdList *list)
{
    std::string path = base;
    for (size_t i = first; i < components.size(); ++i) {
        if (path.back() != '/')
            path += '/';
        path += components[i];
        uint8_t flags = 0;
        // A missing last component gives file-not-found; a missing or non-folder intermediate
        // component gives path-not-found.
        if (!ReadPathFlags(path, &flags))
            return i + 1 == components.size() ? E_FILE_NOT_FOUND : E_PATH_NOT_FOUND;
        if (i + 1 < components.size() && !(flags & ENTRY_DIR))
            return E_PATH_NOT_FOUND;
        IdList item = MakeEntryItem(KIND_FS_ENTRY, flags, components[i]);
        if (!item)
            return E_OUTOFMEMORY;
        // On any failure, *list still holds the ids appended so far, for the caller to free.
        IdList longer = AppendLists(*list, item);
        ShellFree(item);
        if (!longer)
            return E_OUTOFMEMORY;
        ShellFree(*list);
        *list = longer;
    }
    return S_OK;
}

} // namespace kavo::shellns
