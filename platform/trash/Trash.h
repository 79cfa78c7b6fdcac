#pragma once
// Deleting files and folders: to the freedesktop Trash (g_file_trash), or for good.

#include <QString>

#include <string>

namespace kavo::platform {

// Moves a file or folder (a symbolic link itself, not its target) to the Trash.
// False with a reason in *error when the item is missing or its volume has no Trash.
bool MoveToTrash(const QString &path, QString *error = nullptr);

// Deletes a file, or a folder with everything in it, for good.  Symbolic links
// are removed, never followed.  False with a reason in *error when something
// could not be removed (what could be removed is gone).
bool DeletePermanently(const QString &path, QString *error = nullptr);

// The same on a path in the file system's own bytes (names that are not valid
// UTF-8 survive only this way).
bool MoveToTrash(const std::string &localPath, QString *error = nullptr);
bool DeletePermanently(const std::string &localPath, QString *error = nullptr);

} // namespace kavo::platform
