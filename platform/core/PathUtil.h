#pragma once
// Small path helpers of the platform core (POSIX, no Qt).

#include <string>

namespace kavo::platform {

// The path made absolute (against the current directory) with "." and ".."
// resolved lexically and no trailing '/' (except "/").  Empty for an empty path.
std::string NormalAbsolutePath(const std::string &path);

// The path with symbolic links resolved: the nearest existing ancestor resolved
// by realpath, the rest appended lexically.  Empty for an empty path.
std::string ResolvedPath(const std::string &path);

// The nearest ancestor of the path (or the path itself) that exists; empty when
// none does (cannot happen for an absolute path: "/" exists).
std::string NearestExistingAncestor(const std::string &path);

// True when path equals folder or lies below it (component-wise, both normal).
bool IsPathInside(const std::string &path, const std::string &folder);

// The folder part of a path: "." when it has no '/', "/" for a name at the root.
std::string FolderOf(const std::string &path);

// The part after the last '/' (the whole path when it has none).
std::string NameOf(const std::string &path);

// The folder of the running program, with a trailing '/'; empty when unknown.
std::string ProgramFolder();

} // namespace kavo::platform
