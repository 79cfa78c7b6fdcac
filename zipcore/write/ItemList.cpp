// Item list parsing and expansion (see ItemList.h).
#include "zipcore/write/ItemList.h"

#include "engine/EngineContract.h"
#include "platform/core/PathUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

namespace kavo::zipwrite {

using namespace kavo::engine;
namespace plat = kavo::platform;

// Splits on spaces, tabs and line breaks; a double quote at the start of an item keeps blanks
// until the next quote or the end of the list. A null list, blanks only, or "" yield no items: `a
// "b c" ""` gives {"a", "b c"}.
std::vector<std::string> splitItemList(const char *list)
{
    std::vector<std::string> items;
    if (!list)
        return items;
    const char *p = list;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        if (!*p)
            break;
        std::string item;
        // A quote inside an unquoted item is kept as an ordinary character.
        if (*p == '"') {
            ++p;
            while (*p && *p != '"')
                item += *p++;
            if (*p == '"')
                ++p;
        } else {
            while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
                item += *p++;
        }
        if (!item.empty())
            items.push_back(std::move(item));
    }
    return items;
}

bool hasWildcards(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

// Greedy matching that remembers only the last '*': on a mismatch the star takes one more
// character and matching resumes after it. "a*c" against "abcbc" first matches "abc", fails with
// text left over, then lets the star take "bcb" and matches the final "c".
bool wildMatch(const std::string &pattern, const std::string &text)
{
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string memberNameOfPath(const std::string &absolutePath)
{
    // Paths built by the folder walk are normal already: skip the costly normalising.
    if (absolutePath.empty())
        return {};
    // Any "/." sends the path to the full normalising, even a name that merely starts with a dot;
    // the result is the same.
    const bool normalAlready = absolutePath.find("//") == std::string::npos &&
                               absolutePath.find("/.") == std::string::npos && absolutePath.back() != '/';
    std::string normal = normalAlready ? absolutePath
                                       : std::filesystem::path(absolutePath).lexically_normal().generic_string();
    // Leading slashes are cut: "/home/u/a.txt" gives "home/u/a.txt", and "/" alone gives the empty
    // string.
    size_t start = normal.find_first_not_of('/');
    return start == std::string::npos ? std::string() : normal.substr(start);
}

// The member name is left empty; size is counted only for regular files.
static SourceFile sourceOf(const std::string &path, const struct stat &st)
{
    SourceFile out;
    out.path = path;
    out.directory = S_ISDIR(st.st_mode);
    out.size = S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    out.mode = st.st_mode;
    out.mtime = st.st_mtim.tv_sec;
    out.atime = st.st_atim.tv_sec;
    return out;
}

// A link is followed: the result describes its target, viaLink records the link, and a dangling
// link returns false.
bool statSource(const std::string &path, SourceFile &out)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0)
        return false;
    out = sourceOf(path, st);
    out.viaLink = link;
    return true;
}

namespace {

// Collects the files of each item in turn; m_names rejects a member name seen before, and only the
// first error is kept.
class Expander {
public:
    explicit Expander(const ExpandOptions &o) : m_options(o) {}

    ExpandResult result;

    void addItem(const std::string &rawItem)
    {
        std::string item = std::filesystem::absolute(rawItem).lexically_normal().generic_string();
        std::string folder, pattern;
        std::string last = plat::NameOf(item);
        // An empty last component, "*" or "*.*" stands for the folder's whole content, walked with
        // no pattern.
        if (last == "*.*" || last == "*" || last.empty()) {
            folder = plat::FolderOf(item);
            pattern.clear();
        } else if (hasWildcards(last)) {
            folder = plat::FolderOf(item);
            pattern = last;
        } else {
            SourceFile f;
            if (!statSource(item, f)) {
                fail(kErrReadSource, item);
                return;
            }
            if (f.directory) {
                folder = item;
            } else {
                // A named file that is not regular or not readable fails the expansion, whereas
                // the walk skips non-regular entries silently.
                if (!S_ISREG(f.mode) || access(item.c_str(), R_OK) != 0) {
                    fail(kErrReadSource, item);
                    return;
                }
                addFile(std::move(f));
                return;
            }
        }
        if (folder.empty())
            folder.push_back('/');
        SourceFile dir;
        if (!statSource(folder, dir) || !dir.directory) {
            fail(kErrReadSource, folder);
            return;
        }
        // A pattern item adds no entry for its folder; a whole-folder item does, options
        // permitting.
        if (pattern.empty())
            addDirectoryEntry(dir);
        walk(folder, pattern);
    }

private:
    void fail(int32_t code, const std::string &path)
    {
        // Later failures leave the first code and path in place; a cancel records an empty path.
        if (result.error)
            return;
        result.error = code;
        result.errorPath = path;
    }

    std::string nameFor(const SourceFile &f) const
    {
        std::string name;
        // "/home/u/a.txt" becomes "home/u/a.txt", or "a.txt" when noDirectoryNames is set.
        if (m_options.noDirectoryNames)
            name = plat::NameOf(f.path);
        else
            name = memberNameOfPath(f.path);
        if (f.directory)
            name += '/';
        return name;
    }

    void addFile(SourceFile f)
    {
        f.name = nameFor(f);
        // The root folder's name comes out as "/" (the empty member name plus the slash), so it
        // never becomes a member.
        if (f.name.empty() || f.name == "/")
            return;
        // The first path wins a name; with bare names, two a.txt files in different folders
        // collide and the second goes to duplicates.
        if (!m_names.insert(f.name).second) {
            result.duplicates.push_back(f.path);
            return;
        }
        result.files.push_back(std::move(f));
        // Only accepted files count, so the callback runs at 2048, 4096 and so on; returning true
        // records kErrCancelled.
        if (m_options.onProgress && result.files.size() % kExpandProgressEvery == 0 && m_options.onProgress())
            fail(kErrCancelled, std::string());
    }

    void addDirectoryEntry(const SourceFile &dir)
    {
        if (m_options.noDirectoryNames || m_options.noDirectoryEntries)
            return;
        addFile(dir);
    }

    // Each folder is opened once and its entries looked at relative to it:
    // a full path lookup per file (three of them: lstat, stat, access) was
    // most of the time spent before the first member could be compressed.
    void walk(const std::string &folder, const std::string &pattern)
    {
        if (result.error)
            return;
        const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *d = dirFd >= 0 ? fdopendir(dirFd) : nullptr;
        if (!d) {
            // Once fdopendir succeeds the descriptor belongs to the DIR and closedir closes it;
            // only a failed fdopendir leaves it to close here.
            if (dirFd >= 0)
                close(dirFd);
            fail(kErrReadSource, folder);
            return;
        }
        std::vector<std::string> names;
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..")
                continue;
            if (n[0] == '.' && !m_options.includeHidden)
                continue;
            names.push_back(std::move(n));
        }
        // Sorting makes the order independent of the order readdir returns.
        std::sort(names.begin(), names.end());
        // For the root, base is empty so paths come out as "/name", not "//name".
        std::string base = folder == "/" ? std::string() : folder;
        std::vector<SourceFile> subfolders;
        for (const std::string &n : names) {
            struct stat st;
            if (fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished while we looked
            const bool link = S_ISLNK(st.st_mode);
            if (link && fstatat(dirFd, n.c_str(), &st, 0) != 0)
                continue; // a dangling link names nothing to store
            SourceFile f = sourceOf(base + "/" + n, st);
            f.viaLink = link;
            // Subfolders are walked after this folder's stream is closed, so one stream is open at
            // a time however deep the tree, and a folder's files come before its subfolders.
            if (f.directory) {
                // Folders reached through links are not entered: a link to an
                // ancestor would never end.
                if (m_options.recurse && !link)
                    subfolders.push_back(std::move(f));
                continue;
            }
            if (!S_ISREG(f.mode))
                continue; // devices, pipes and sockets hold no data to store
            // The pattern is matched against the bare name, at every level of a recursive walk;
            // folders are never filtered by it.
            if (!pattern.empty() && !wildMatch(pattern, n))
                continue;
            // One unreadable regular file stops the whole expansion.
            if (faccessat(dirFd, n.c_str(), R_OK, 0) != 0) {
                fail(kErrReadSource, f.path);
                closedir(d);
                return;
            }
            addFile(std::move(f));
        }
        closedir(d);
        for (SourceFile &sub : subfolders) {
            if (pattern.empty())
                addDirectoryEntry(sub);
            walk(sub.path, pattern);
            if (result.error)
                return;
        }
    }

    ExpandOptions m_options;
    std::unordered_set<std::string> m_names;
};

} // namespace

// Items are handled in list order and the first error ends the loop; the files found until then
// are returned with it.
ExpandResult expandItems(const std::vector<std::string> &items, const ExpandOptions &options)
{
    Expander ex(options);
    for (const std::string &item : items) {
        ex.addItem(item);
        if (ex.result.error)
            break;
    }
    return std::move(ex.result);
}

} // namespace kavo::zipwrite
