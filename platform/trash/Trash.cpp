/*
 * Removes files and folders either through GIO's trash or outright. The QString overloads encode
 * the path into file-system bytes and hand off to the std::string ones, which first check with
 * lstat that the item itself exists. Permanent deletion unlinks a non-folder directly and walks a
 * folder bottom-up with nftw, removing what it can and reporting only the first failure, which the
 * walk callback leaves in thread-local state that each call resets.
 */
#include "platform/trash/Trash.h"

#include <QFile>

#include <gio/gio.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavo::platform {
namespace {

// nftw has no user pointer: the walk's first failure is kept here.
thread_local int g_firstError = 0;
thread_local std::string g_firstFailed;

// Called by nftw for every entry; returning 0 keeps the walk going after a failure, and only the
// first errno and path are kept.
int removeEntry(const char *path, const struct stat *, int type, struct FTW *) {
    // FTW_DEPTH delivers a folder as FTW_DP after its contents, so it is already empty when rmdir
    // runs; every other entry, links included, is unlinked.
    int rc = (type == FTW_DP) ? rmdir(path) : unlink(path);
    if (type == FTW_DNR || type == FTW_NS)
        rc = -1, errno = EACCES;
    if (rc != 0 && g_firstError == 0) {
        g_firstError = errno;
        g_firstFailed = path;
    }
    return 0;  // keep going: remove what can be removed
}

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

} // namespace

bool MoveToTrash(const QString &path, QString *error) {
    return MoveToTrash(QFile::encodeName(path).toStdString(), error);
}

bool DeletePermanently(const QString &path, QString *error) {
    return DeletePermanently(QFile::encodeName(path).toStdString(), error);
}

bool MoveToTrash(const std::string &name, QString *error) {
    struct stat st;
    if (name.empty() || lstat(name.c_str(), &st) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    GFile *file = g_file_new_for_path(name.c_str());
    GError *gerror = nullptr;
    gboolean ok = g_file_trash(file, nullptr, &gerror);
    if (!ok)
        setError(error, QString::fromUtf8(gerror ? gerror->message : "cannot move to the Trash"));
    g_clear_error(&gerror);
    g_object_unref(file);
    return ok;
}

bool DeletePermanently(const std::string &name, QString *error) {
    struct stat st;
    if (name.empty() || lstat(name.c_str(), &st) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (unlink(name.c_str()) == 0)
            return true;
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Reset per call: the thread-local values would otherwise still hold an earlier deletion's
    // failure on this thread.
    g_firstError = 0;
    g_firstFailed.clear();
    // Depth first, links not followed, never into another mounted file system.
    if (nftw(name.c_str(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) != 0 && g_firstError == 0) {
        // A failure of the walk itself, with no entry having failed, is charged to the top path.
        g_firstError = errno;
        g_firstFailed = name;
    }
    if (g_firstError == 0)
        return true;
    setError(error, QFile::decodeName(g_firstFailed.c_str()) + ": " +
                        QString::fromLocal8Bit(std::strerror(g_firstError)));
    return false;
}

} // namespace kavo::platform
