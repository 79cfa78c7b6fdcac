#pragma once
// The folder classes behind ShellFolder.

#include "platform/shellns/Locations.h"
#include "platform/shellns/ShellFolder.h"

namespace kavo::shellns {

ShellFolder *NewDesktopFolder();
ShellFolder *NewComputerFolder();
ShellFolder *NewTrashFolder();
ShellFolder *NewFileSystemFolder(const std::string &path);

// Entries of a directory as ids of `kind`; nullptr with the reason in *result
// when the directory cannot be read.
EnumIdList *NewDirectoryEnum(const std::string &path, uint32_t flags, ItemKind kind, HRESULT *result);

// The context menu of one item; `attributes` decides which commands it offers.
ContextMenu *NewItemMenu(const Target &target, uint32_t attributes);

// Path components of `path` with "." dropped and ".." applied; false when
// ".." would climb above the start of a relative path.
bool SplitPath(const std::string &path, std::vector<std::string> *components);
// Ids for `components` below the existing folder `base`, appended to *list.
HRESULT AppendEntries(const std::string &base, const std::vector<std::string> &components, size_t first,
                      IdList *list);

} // namespace kavo::shellns
