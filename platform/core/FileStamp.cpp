#include "platform/core/FileStamp.h"

#include <sys/stat.h>

namespace kavo::platform {

FileStamp ReadFileStamp(const std::string &path)
{
    FileStamp stamp;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.folder = S_ISDIR(st.st_mode);
    stamp.size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
    return stamp;
}

} // namespace kavo::platform
