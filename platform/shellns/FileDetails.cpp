/*
 * Fills a FileDetails from one stat, falling back to lstat when the target cannot be reached, so
 * that a broken link still shows as existing with the symlink type.
 */
#include "platform/shellns/FileDetails.h"

#include "platform/shellns/FileTypes.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kavo::shellns {

FileDetails ReadFileDetails(const std::string &path)
{
    FileDetails details;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        details.exists = lstat(path.c_str(), &st) == 0;
        if (details.exists)
            details.typeName = TypeDescription("inode/symlink");
        return details;
    }
    details.exists = true;
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string::npos ? std::string_view(path)
                                                       : std::string_view(path).substr(slash + 1);
    details.typeName = TypeDescription(ContentTypeOfName(name, S_ISDIR(st.st_mode)));
    // Size and times stay zero for anything but a regular file, and for files that access() says
    // this user cannot read; access checks with the real user and group ids.
    if (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0)
        return details;
    details.readable = true;
    details.size = st.st_size;
    details.modified = st.st_mtim.tv_sec;
    details.modifiedNanoseconds = static_cast<int32_t>(st.st_mtim.tv_nsec);
    return details;
}

} // namespace kavo::shellns
