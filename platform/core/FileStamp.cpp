#include "platform/core/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo::platform {

namespace {

// Only whole seconds of the modification time are kept.
FileStamp stampOf(const struct stat &st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.folder = S_ISDIR(st.st_mode);
    stamp.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
    return stamp;
}

} // namespace

FileStamp ReadFileStamp(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return FileStamp();
    return stampOf(st);
}

TFileStamps::~TFileStamps()
{
    if (m_folderFd >= 0)
        close(m_folderFd);
}

FileStamp TFileStamps::Read(std::string_view path)
{
    const size_t slash = path.rfind('/');
    // A path ending in '/' has no name to look up inside a folder, so it goes through a plain
    // stat.
    if (slash == std::string_view::npos || slash + 1 == path.size())
        return ReadFileStamp(std::string(path));
    const std::string_view folder = path.substr(0, slash + 1);
    // The folder part keeps its trailing slash, so "a/x" and "a/y" share one descriptor.
    if (folder != m_folder) {
        if (m_folderFd >= 0)
            close(m_folderFd);
        m_folder.assign(folder);
        m_folderFd = open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    // After a failed open, m_folder still holds the folder with fd -1, so later paths in it go
    // straight to stat without retrying the open.
    if (m_folderFd < 0)
        return ReadFileStamp(std::string(path));
    const std::string name(path.substr(slash + 1));
    struct stat st;
    if (fstatat(m_folderFd, name.c_str(), &st, 0) != 0)
        return FileStamp();
    return stampOf(st);
}

} // namespace kavo::platform
