#pragma once
// The item list of kvzip and what it names on disk.
//
// The list is a run of entries separated by blanks; an entry in double quotes
// may hold blanks. An entry is a path (absolute, or relative to the current
// folder); a last component with '*' or '?' is a pattern over the names in
// its folder, and a folder given as "folder/*.*" (or just "folder") stands for
// the files in it, and with recursion for those in every folder below.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavo::zipwrite {

std::vector<std::string> splitItemList(const char *list);

// '*' matches any run of characters ('/' included), '?' any one character.
bool wildMatch(const std::string &pattern, const std::string &text);
bool hasWildcards(const std::string &s);

struct SourceFile {
    std::string path;        // on disk
    std::string name;        // member name as stored ('/' separators; folders end in '/')
    bool directory = false;
    uint64_t size = 0;
    uint32_t mode = 0;       // st_mode
    int64_t mtime = 0;
    int64_t atime = 0;
    bool viaLink = false;    // named through a symbolic link, which is followed
};

struct ExpandOptions {
    bool recurse = false;
    bool noDirectoryNames = false;   // store the bare file name
    bool noDirectoryEntries = false; // no members for folders
    bool includeHidden = false;      // names starting with a dot found in folders
    // Called every kExpandProgressEvery files found, so that a caller's
    // window stays live while a large tree is walked; true stops the walk
    // (the result's error is then kErrCancelled).
    std::function<bool()> onProgress;
};

inline constexpr size_t kExpandProgressEvery = 2048;

struct ExpandResult {
    int32_t error = 0;               // an EngineError or 0
    std::string errorPath;
    std::vector<SourceFile> files;   // in list order, folders walked in name order
    std::vector<std::string> duplicates; // paths left out because their member name was taken
};

ExpandResult expandItems(const std::vector<std::string> &items, const ExpandOptions &options);

// The member name a path is stored under when folder names are kept: the
// absolute path without its leading '/', with "." and ".." resolved.
std::string memberNameOfPath(const std::string &absolutePath);

bool statSource(const std::string &path, SourceFile &out);

} // namespace kavo::zipwrite
