#pragma once
// The user's own desktop files ($XDG_DATA_HOME/applications), as the classes
// root writes them.
#include <set>
#include <string>
#include <string_view>

namespace kavo::reg::desktop {

// $XDG_DATA_HOME/applications/<id>, as GLib sees that folder.
std::string UserEntryPath(const std::string &id);

// Sets `key` of the [Desktop Entry] group of the user's file `id` to `value`
// and adds `mimeTypes` to its MimeType list. A missing file starts as a copy
// of `installed` (the same application's file in a system folder) when one is
// named, else as an application called `name`. The file is replaced whole (a
// temporary file renamed over it); a file that cannot be parsed is left
// alone. False on failure.
bool UpdateUserEntry(const std::string &id, const std::string &name, const char *key, const std::string &value,
                     const std::set<std::string> &mimeTypes, const std::string &installed = {});

// Refreshes the MIME cache of the user's applications folder, from which the
// desktop lists the applications of a type, when update-desktop-database is
// installed. False only when it ran and failed.
bool RefreshUserDatabase();

// The Exec line of a command written the registry's way: a program path
// (quoted or not, spaces and all) and an optional "%1" for the file to open.
// Empty when no program is named.
std::string ExecLine(std::string_view command);

// The program an Exec line runs, as a path: its first argument unquoted, a
// bare name looked up on PATH. Empty when there is none or it cannot be found.
std::string ExecProgram(std::string_view exec);

}  // namespace kavo::reg::desktop
