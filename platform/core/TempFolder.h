#pragma once
// The temporary folder and the program's private work folder in it.

#include <string>

namespace kavo::platform {

// $TMPDIR when it names a directory, else $XDG_RUNTIME_DIR when it does, else
// /tmp; without a trailing '/'.  Empty when none of them is a directory.
std::string GetTempFolder();

// The private work folder "<tempFolder>/<name>/" (with the trailing '/'),
// created with mode 0700 when missing.  An existing one is used only when it is
// a real directory (not a symbolic link) owned by this user and writable by
// nobody else; otherwise "<name>-<uid>" is tried the same way, and failing that
// a fresh folder made by mkdtemp.  Empty (errno set) when nothing can be made.
std::string PrivateWorkFolder(const std::string &tempFolder, const std::string &name = "~kavo~");

} // namespace kavo::platform
