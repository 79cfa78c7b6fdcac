/*
 * Answers content-type questions through GIO: the type guessed from a name, a capitalized
 * description of a type, and the themed icon names of a type. Descriptions and icon lists are
 * cached per type in two maps that share one mutex, and entries are never removed, so a second
 * lookup of a type is only a map search. Every query first runs settleMimeFolders so GLib's mime
 * folders are set up before any type call.
 */
#include "platform/shellns/FileTypes.h"

#include "platform/shellns/FileDetails.h"

#include <gio/gio.h>

#include <mutex>
#include <unordered_map>

namespace kavo::shellns {
namespace {

std::mutex g_mutex;
std::unordered_map<std::string, std::string> g_descriptions;
std::unordered_map<std::string, std::vector<std::string>> g_icons;

// Settling GLib's mime folders before the first type call keeps it from
// setting them up twice (a description asked first made it drop the first set).
void settleMimeFolders()
{
    // call_once runs the setup exactly once, even when the first queries arrive from several
    // threads at the same moment.
    static std::once_flag once;
    std::call_once(once, [] { g_content_type_get_mime_dirs(); });
}

} // namespace

std::string ContentTypeOfName(std::string_view name, bool isDirectory)
{
    if (isDirectory)
        return "inode/directory";
    settleMimeFolders();
    std::string file(name);
    gboolean uncertain = FALSE;
    // Only the name is passed (no data, length 0), so the guess rests on the name's pattern or
    // extension; the uncertain flag is not used, and results here are not cached.
    char *type = g_content_type_guess(file.c_str(), nullptr, 0, &uncertain);
    std::string result = type ? type : "application/octet-stream";
    g_free(type);
    return result;
}

std::string TypeDescription(const std::string &contentType)
{
    settleMimeFolders();
    std::lock_guard lock(g_mutex);
    auto found = g_descriptions.find(contentType);
    if (found != g_descriptions.end())
        return found->second;
    char *text = g_content_type_get_description(contentType.c_str());
    std::string description = text ? text : "";
    g_free(text);
    // Only the first byte is raised, and only when it is an ASCII lowercase letter, so "zip
    // archive" becomes "Zip archive" while non-ASCII starts stay as they are.
    if (!description.empty() && g_ascii_islower(description[0]) && g_ascii_isalpha(description[0]))
        description[0] = g_ascii_toupper(description[0]);
    // An empty description is cached as well, so GIO is asked at most once per type.
    return g_descriptions.emplace(contentType, description).first->second;
}

const std::vector<std::string> &TypeIconNames(const std::string &contentType)
{
    settleMimeFolders();
    std::lock_guard lock(g_mutex);
    auto found = g_icons.find(contentType);
    if (found != g_icons.end())
        return found->second;
    std::vector<std::string> names;
    if (GIcon *icon = g_content_type_get_icon(contentType.c_str())) {
        if (G_IS_THEMED_ICON(icon)) {
            for (const gchar *const *n = g_themed_icon_get_names(G_THEMED_ICON(icon)); n && *n; ++n)
                names.emplace_back(*n);
        }
        g_object_unref(icon);
    }
    // A last-resort name goes at the end of every list, so it is never empty: "folder" for
    // directories and "text-x-generic" for anything else.
    names.emplace_back(contentType == "inode/directory" ? "folder" : "text-x-generic");
    // The caller keeps a reference into the map: entries are never erased, and unordered_map keeps
    // element references valid across rehashing.
    return g_icons.emplace(contentType, std::move(names)).first->second;
}

std::string TypeNameOfPath(const std::string &path) { return ReadFileDetails(path).typeName; }

} // namespace kavo::shellns
