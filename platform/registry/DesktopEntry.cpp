/*
 * Reads and writes the user's desktop files with GLib's key-file parser, and converts between
 * registry-style commands and Exec lines. UpdateUserEntry loads the user's copy of an entry, or
 * starts it from an installed copy or a bare application. It then sets one key in the [Desktop
 * Entry] group, merges MIME types and saves the file. RefreshUserDatabase afterwards rebuilds the
 * MIME cache of that folder. ExecLine and ExecProgram work in opposite directions: the first
 * quotes a program path and turns a trailing %1 into %f, and the second parses an Exec line back
 * to an absolute program path.
 */
#include "platform/registry/DesktopEntry.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace kavo::reg::desktop {
namespace {

constexpr const char *kGroup = G_KEY_FILE_DESKTOP_GROUP;

// Strips only spaces and tabs from both ends; other whitespace stays.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// One argument of an Exec line: '%' doubled (it starts field codes), and the
// whole in double quotes when it holds a character the desktop entry format
// reserves, with " ` $ \ escaped inside.
std::string ExecArgument(std::string_view argument)
{
    // Any of these characters forces quoting: /opt/My App/run becomes "/opt/My App/run", while
    // 100% becomes 100%% without quotes.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool quote = argument.find_first_of(reserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        if (c == '%')
            out += '%';
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
    }
    if (quote)
        out += '"';
    return out;
}

// Returns the key's list, or an empty one when the key is missing or unreadable, since no GError
// is asked for.
std::vector<std::string> StringList(GKeyFile *file, const char *key)
{
    std::vector<std::string> list;
    gsize length = 0;
    if (gchar **items = g_key_file_get_string_list(file, kGroup, key, &length, nullptr)) {
        for (gsize i = 0; i < length; ++i)
            list.emplace_back(items[i]);
        g_strfreev(items);
    }
    return list;
}

// Keeps the existing MimeType list in its order and appends only the types it lacks. An empty set
// returns early, so no empty MimeType key is created. The c_str pointers in items stay valid
// because list outlives the set call.
void AddMimeTypes(GKeyFile *file, const std::set<std::string> &mimeTypes)
{
    if (mimeTypes.empty())
        return;
    std::vector<std::string> list = StringList(file, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE);
    for (const std::string &type : mimeTypes)
        if (std::find(list.begin(), list.end(), type) == list.end())
            list.push_back(type);
    std::vector<const gchar *> items;
    for (const std::string &type : list)
        items.push_back(type.c_str());
    g_key_file_set_string_list(file, kGroup, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, items.data(), items.size());
}

}  // namespace

std::string UserEntryPath(const std::string &id)
{
    gchar *path = g_build_filename(g_get_user_data_dir(), "applications", id.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

bool UpdateUserEntry(const std::string &id, const std::string &name, const char *key, const std::string &value,
                     const std::set<std::string> &mimeTypes, const std::string &installed)
{
    const std::string path = UserEntryPath(id);
    std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
    // Comments and translations are kept, so rewriting one key leaves the rest of the file as it
    // was.
    const auto flags = GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    GError *error = nullptr;
    if (!g_key_file_load_from_file(file.get(), path.c_str(), flags, &error)) {
        const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
        g_clear_error(&error);
        // Any error other than a missing file, such as bad syntax or no permission, returns here
        // without writing, so an unparsable file is never overwritten.
        if (!missing)
            return false;
        // The user's copy of an installed application keeps everything else
        // it says (translations, categories), as the desktop shows it.
        if (installed.empty() || !g_key_file_load_from_file(file.get(), installed.c_str(), flags, &error)) {
            g_clear_error(&error);
            // Reached when no installed copy is named or it could not be loaded: a minimal
            // Application entry named after the class.
            g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_TYPE,
                                  G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
            g_key_file_set_string(file.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_NAME, name.c_str());
        }
    }
    g_key_file_set_string(file.get(), kGroup, key, value.c_str());
    AddMimeTypes(file.get(), mimeTypes);

    gchar *folder = g_path_get_dirname(path.c_str());
    // Zero also when the folder already exists; folders made here are private to the user.
    const bool haveFolder = g_mkdir_with_parents(folder, 0700) == 0;
    g_free(folder);
    if (!haveFolder)
        return false;
    // Saved through g_file_set_contents: a temporary file renamed into place.
    const bool saved = g_key_file_save_to_file(file.get(), path.c_str(), &error);
    if (!saved)
        g_clear_error(&error);
    return saved;
}

bool RefreshUserDatabase()
{
    // Without the tool there is no cache to refresh, and that counts as success.
    gchar *program = g_find_program_in_path("update-desktop-database");
    if (!program)
        return true;
    // Any id will do here, because only the folder of the path is kept.
    gchar *folder = g_path_get_dirname(UserEntryPath("x.desktop").c_str());
    gchar *argv[] = {program, const_cast<gchar *>("-q"), folder, nullptr};
    gint status = 0;
    // Runs to completion before returning, with the tool's standard output discarded; a nonzero
    // exit status makes g_spawn_check_wait_status return false.
    const bool ran = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr,
                                  nullptr, &status, nullptr);
    g_free(folder);
    g_free(program);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

std::string ExecProgram(std::string_view exec)
{
    gchar **argv = nullptr;
    // Shell quoting is undone here; a line that cannot be parsed gives an empty result.
    if (!g_shell_parse_argv(std::string(exec).c_str(), nullptr, &argv, nullptr))
        return std::string();
    std::string program;
    if (argv[0] && g_path_is_absolute(argv[0])) {
        // "%%" stands for a "%" of the path itself.
        for (const char *c = argv[0]; *c; ++c) {
            program += *c;
            if (c[0] == '%' && c[1] == '%')
                ++c;
        }
    } else if (argv[0] && !std::strchr(argv[0], '/')) {
        // A bare name is searched on PATH; a relative path containing a slash matches neither
        // branch and yields an empty result.
        if (gchar *found = g_find_program_in_path(argv[0])) {
            program = found;
            g_free(found);
        }
    }
    g_strfreev(argv);
    return program;
}

std::string ExecLine(std::string_view command)
{
    std::string_view program = Trimmed(command);
    bool takesFile = false;
    // The quoted form is tried first so a trailing "%1" loses its quotes too. For example,
    // "/opt/My App/run" "%1" leaves "/opt/My App/run", which is unquoted and then requoted into
    // "/opt/My App/run" %f.
    for (std::string_view file : {std::string_view("\"%1\""), std::string_view("%1")}) {
        if (program.size() < file.size() || program.substr(program.size() - file.size()) != file)
            continue;
        const std::string_view before = program.substr(0, program.size() - file.size());
        // The marker must stand alone after whitespace, so prog%1 is kept whole as the program
        // name.
        if (!before.empty() && before.back() != ' ' && before.back() != '\t')
            continue;
        program = Trimmed(before);
        takesFile = true;
        break;
    }
    if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
        program = program.substr(1, program.size() - 2);
    // A command that was only "%1", or only quotes, leaves nothing and returns empty.
    if (program.empty())
        return std::string();
    std::string exec = ExecArgument(program);
    if (takesFile)
        exec += " %f";
    return exec;
}

}  // namespace kavo::reg::desktop
