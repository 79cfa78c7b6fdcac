#pragma once
// File types from shared-mime-info: the content type of a name, its
// description ("Zip archive") and its themed icon names.  Results are cached
// per type for the life of the process.

#include <string>
#include <string_view>
#include <vector>

namespace kavo::shellns {

// Guessed from the name alone (no file is read), "inode/directory" for folders.
std::string ContentTypeOfName(std::string_view name, bool isDirectory);
std::string TypeDescription(const std::string &contentType);
const std::vector<std::string> &TypeIconNames(const std::string &contentType);

// The type name of a file on disk (folders, broken links included); empty
// when the path does not exist.
std::string TypeNameOfPath(const std::string &path);

} // namespace kavo::shellns
