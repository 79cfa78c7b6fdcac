/*
 * Keeps registry trees in text files. TreeProvider implements the key and value operations on top
 * of two primitives, Load and Modify. Each operation first checks or applies its change on a
 * freshly loaded copy and returns early when the key is missing or nothing would change, so reads
 * and no-op writes take no lock and write nothing. Only then does Modify re-read the file under a
 * thread mutex and an exclusive file lock, rerun the same check and replace the file atomically. A
 * file that exists but cannot be read or parsed is renamed aside with a timestamp and reported,
 * and the tree starts empty.
 */
#include "platform/registry/FileStore.h"

#include "platform/core/PathUtil.h"
#include "platform/core/PendingFile.h"
#include "platform/core/UniqueFd.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo::reg {

// ---- TreeProvider ----------------------------------------------------------

LONG TreeProvider::KeyExists(const KeyPath &path)
{
    RegKey tree = Load();
    return tree.Find(path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG TreeProvider::CreateKey(const KeyPath &path, bool *created)
{
    // Set inside the Modify callback and copied to *created only when Modify succeeds.
    bool made = false;
    {
        RegKey tree = Load();
        // An existing key is found with no lock or write, even on a read-only provider.
        if (tree.Find(path)) {
            if (created)
                *created = false;
            return ERROR_SUCCESS;
        }
    }
    if (!Writable())
        return ERROR_ACCESS_DENIED;
    const LONG rc = Modify([&](RegKey &tree, bool *changed) {
        tree.Create(path, &made);
        *changed = made;
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS && created)
        *created = made;
    return rc;
}

LONG TreeProvider::DeleteKey(const KeyPath &path, bool withSubKeys)
{
    if (path.empty())
        return ERROR_ACCESS_DENIED;  // a root cannot be deleted
    const KeyPath parent(path.begin(), path.end() - 1);
    // Run once on a loaded copy to fail early and again inside Modify, since the file may change
    // between the two reads.
    auto check = [&](RegKey &tree) -> LONG {
        RegKey *key = tree.Find(path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        if (!withSubKeys && !key->subKeys.empty())
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    };
    {
        RegKey tree = Load();
        if (const LONG rc = check(tree))
            return rc;
    }
    if (!Writable())
        return ERROR_ACCESS_DENIED;
    return Modify([&](RegKey &tree, bool *changed) -> LONG {
        if (const LONG rc = check(tree))
            return rc;
        // The parent exists because check just found the key under it. Sub-keys are stored under
        // their folded name, so that folded name is what gets erased.
        tree.Find(parent)->subKeys.erase(FoldName(path.back()));
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG TreeProvider::ClearKey(const KeyPath &path)
{
    {
        RegKey tree = Load();
        RegKey *key = tree.Find(path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        // Already empty: success without touching the file.
        if (key->values.empty() && key->subKeys.empty())
            return ERROR_SUCCESS;
    }
    if (!Writable())
        return ERROR_ACCESS_DENIED;
    return Modify([&](RegKey &tree, bool *changed) -> LONG {
        RegKey *key = tree.Find(path);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
        *changed = !key->values.empty() || !key->subKeys.empty();
        key->values.clear();
        key->subKeys.clear();
        return ERROR_SUCCESS;
    });
}

LONG TreeProvider::QueryValue(const KeyPath &path, std::string_view name, DWORD *type, std::vector<BYTE> *data)
{
    RegKey tree = Load();
    RegKey *key = tree.Find(path);
    // A missing key gives ERROR_KEY_DELETED, kept apart from a missing value, which gives
    // ERROR_FILE_NOT_FOUND.
    if (!key)
        return ERROR_KEY_DELETED;
    const ValueEntry *v = key->FindValue(name);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = v->type;
    if (data)
        *data = v->data;
    return ERROR_SUCCESS;
}

LONG TreeProvider::SetValues(const KeyPath &path, const std::vector<ValueEntry> &values,
                             const std::vector<std::string> &remove)
{
    // Every name is validated before anything is applied, so one bad name rejects the whole batch.
    for (const ValueEntry &v : values)
        if (!ValidName(v.name))
            return ERROR_INVALID_PARAMETER;
    // Changes nothing (and writes nothing) when the values already stand so.
    auto apply = [&](RegKey &key) {
        bool changed = false;
        for (const ValueEntry &v : values) {
            const ValueEntry *old = key.FindValue(v.name);
            // The stored name is compared too, so a value that FindValue returns under a different
            // spelling counts as changed and is rewritten with v's name.
            if (!old || old->name != v.name || old->type != v.type || old->data != v.data) {
                key.SetValue(v);
                changed = true;
            }
        }
        for (const std::string &name : remove)
            changed |= key.DeleteValue(name);
        return changed;
    };
    {
        RegKey tree = Load();
        RegKey *key = tree.Find(path);
        if (!key)
            return ERROR_KEY_DELETED;
        // This dry run on the loaded copy decides: nothing to change means success with no lock
        // and no write, even when the provider is not writable.
        if (!apply(*key))
            return ERROR_SUCCESS;
    }
    if (!Writable())
        return ERROR_ACCESS_DENIED;
    return Modify([&](RegKey &tree, bool *changed) -> LONG {
        RegKey *key = tree.Find(path);
        if (!key)
            return ERROR_KEY_DELETED;
        *changed = apply(*key);
        return ERROR_SUCCESS;
    });
}

LONG TreeProvider::EnumKey(const KeyPath &path, DWORD index, std::string *name)
{
    RegKey tree = Load();
    RegKey *key = tree.Find(path);
    if (!key)
        return ERROR_KEY_DELETED;
    // index counts in the order subKeys iterates; ERROR_NO_MORE_ITEMS past the end is what ends an
    // enumeration.
    if (index >= key->subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = key->subKeys.begin();
    std::advance(it, index);
    if (name)
        *name = it->second->name;
    return ERROR_SUCCESS;
}

LONG TreeProvider::EnumValue(const KeyPath &path, DWORD index, ValueEntry *value)
{
    RegKey tree = Load();
    RegKey *key = tree.Find(path);
    if (!key)
        return ERROR_KEY_DELETED;
    if (index >= key->values.size())
        return ERROR_NO_MORE_ITEMS;
    if (value)
        *value = key->values[index];
    return ERROR_SUCCESS;
}

LONG TreeProvider::QueryInfo(const KeyPath &path, DWORD *subKeys, DWORD *values)
{
    RegKey tree = Load();
    RegKey *key = tree.Find(path);
    if (!key)
        return ERROR_KEY_DELETED;
    if (subKeys)
        *subKeys = static_cast<DWORD>(key->subKeys.size());
    if (values)
        *values = static_cast<DWORD>(key->values.size());
    return ERROR_SUCCESS;
}

// ---- FileProvider ----------------------------------------------------------

namespace {

// Checked both against the size fstat reports and against the bytes actually read, since the file
// can grow while it is read.
constexpr off_t kMaxFileSize = 16 * 1024 * 1024;  // a settings file beyond this is damaged

std::mutex g_reporterMutex;
// Called with the file, the name it was kept as (empty when nothing was moved) and the reason;
// when unset, Report prints to stderr instead.
std::function<void(const std::string &, const std::string &, const std::string &)> g_reporter;

void Report(const std::string &file, const std::string &keptAs, const std::string &why)
{
    std::lock_guard lock(g_reporterMutex);
    if (g_reporter) {
        g_reporter(file, keptAs, why);
        return;
    }
    // The key joins all three parts, so each new kept-aside name is printed again.
    static std::set<std::string> said;  // one line per file and reason
    if (!said.insert(file + '\n' + keptAs + '\n' + why).second)
        return;
    if (keptAs.empty())
        std::fprintf(stderr, "kavo32: settings file %s is damaged (%s); its values are not used\n", file.c_str(),
                     why.c_str());
    else
        std::fprintf(stderr, "kavo32: settings file %s was damaged (%s); kept as %s, defaults apply\n",
                     file.c_str(), why.c_str(), keptAs.c_str());
}

LONG FromErrno(int e)
{
    // Maps errno to the nearest Win32 error code; anything not listed becomes ERROR_CANTWRITE.
    switch (e) {
    case 0:
        return ERROR_SUCCESS;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case ENOMEM:
        return ERROR_OUTOFMEMORY;
    default:
        return ERROR_CANTWRITE;
    }
}

// The folder and its missing parents, made private as the XDG base directory rules ask.
int MakeFolders(const std::string &dir)
{
    struct stat st;
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // Only a missing folder is made; any other stat failure is returned as it is.
    if (errno != ENOENT)
        return errno;
    const std::string parent = platform::FolderOf(dir);
    // Recursion stops once FolderOf gives back the same path.
    if (parent != dir)
        if (int e = MakeFolders(parent))
            return e;
    // EEXIST is accepted because another process may create the folder between stat and mkdir.
    // Only folders made here get mode 0700.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// A symbolic link in the file's place is followed, so that a linked settings
// file (dotfile managers do this) is updated rather than replaced by a file.
std::string FollowLink(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    // realpath resolves the whole chain; when it fails, as for a dangling link, the link's own
    // path is used.
    if (realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

bool WriteAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        // Short writes continue from where they stopped, and EINTR retries.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes text to a file without a name in `file`'s folder, flushes it to disk
// and renames it into place. After a crash the file is the old one or the new
// one, whole, and a process killed while writing leaves nothing behind. (The
// folder is not flushed as well: that would only make the rename itself
// survive a crash, at twice the cost of every write.)
int ReplaceFile(const std::string &file, const std::string &text)
{
    const platform::UniqueFd folder(open(platform::FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return errno;
    platform::PendingFile pending;
    if (int e = pending.create(folder.get(), platform::NameOf(file), 0600))
        return e;
    // fchmod sets exactly 0600 whatever the umask is; fsync makes the content durable before the
    // rename can expose it.
    if (fchmod(pending.fd(), 0600) != 0 || !WriteAll(pending.fd(), text) || fsync(pending.fd()) != 0)
        return errno; // the pending file goes with it
    return pending.commit();
}

// Holds an exclusive flock on a separate lock file rather than on the settings file. ReplaceFile
// puts a new file in the settings file's place, so a lock on the old one would no longer keep
// writers apart. O_NOFOLLOW makes open fail when a symbolic link stands at the lock path.
class FileLock {
public:
    explicit FileLock(const std::string &path)
    {
        m_fd.reset(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!m_fd) {
            m_error = errno;
            return;
        }
        // Blocks until the lock is free, retrying when a signal interrupts the wait.
        while (flock(m_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                break;
            }
        }
    }
    int Error() const { return m_error; }

private:
    platform::UniqueFd m_fd;  // closing it releases the lock
    int m_error = 0;
};

}  // namespace

// Replaces the stderr output of Report for every provider; the mutex keeps it from changing while
// a report is in progress.
void FileProvider::SetDamageReporter(
    std::function<void(const std::string &, const std::string &, const std::string &)> reporter)
{
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(reporter);
}

FileProvider::FileProvider(std::string rootName, std::function<std::string()> path, bool writable)
    : m_rootName(std::move(rootName)), m_path(std::move(path)), m_writable(writable)
{
}

FileProvider::LoadStatus FileProvider::ReadTree(const std::string &file, RegKey *tree, std::string *why,
                                                int *error) const
{
    *tree = RegKey();
    // Non-blocking, so that a FIFO in the file's place cannot hang the program.
    const platform::UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        *error = errno;
        // A missing file or folder is an empty tree, not damage.
        if (errno == ENOENT || errno == ENOTDIR)
            return LoadStatus::Missing;
        // Permission errors and link loops count as damage so that the user is told; other open
        // failures are plain failures.
        if (errno == EACCES || errno == EPERM || errno == ELOOP) {
            *why = std::string("unreadable: ") + std::strerror(errno);
            return LoadStatus::Damaged;
        }
        return LoadStatus::Failed;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0) {
        *error = errno;
        return LoadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a folder stands in its place" : "not a regular file";
        return LoadStatus::Damaged;
    }
    if (st.st_size > kMaxFileSize) {
        *why = "too large";
        return LoadStatus::Damaged;
    }
    std::string text;
    char buf[65536];
    while (true) {
        const ssize_t n = read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            // EAGAIN can come from the non-blocking open; both it and EINTR retry the read.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            *error = errno;
            // Only I/O errors count as damage; other read errors remain plain failures.
            const bool ioError = errno == EIO || errno == EISDIR;
                if (ioError) {
                *why = std::string("unreadable: ") + std::strerror(*error);
                return LoadStatus::Damaged;
            }
            return LoadStatus::Failed;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxFileSize)) {
                *why = "too large";
            return LoadStatus::Damaged;
        }
    }
    ParseResult parsed = ParseRegText(text, m_rootName);
    // The parser's error text is appended to the reason, and *tree stays empty.
    if (!parsed.root) {
        *why = "not a settings file, " + parsed.error;
        return LoadStatus::Damaged;
    }
    *tree = std::move(*parsed.root);
    return LoadStatus::Ok;
}

LONG FileProvider::SetAside(const std::string &file, const std::string &why)
{
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // The stamp is local time, year to second. A name already taken, by a file or a link, gets -2,
    // -3 and so on appended.
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string target = file + ".corrupt-" + stamp;
    struct stat st;
    for (int n = 2; lstat(target.c_str(), &st) == 0; ++n)
        target = file + ".corrupt-" + stamp + "-" + std::to_string(n);
    // When the rename fails, the damaged file stays in place and the error is returned, so Modify
    // never writes over it.
    if (rename(file.c_str(), target.c_str()) != 0) {
        const int e = errno;
        Report(file, "", why + "; could not keep it aside: " + std::strerror(e));
        return FromErrno(e);
    }
    Report(file, target, why);
    return ERROR_SUCCESS;
}

RegKey FileProvider::Load()
{
    const std::string path = m_path();
    // No path means no file and an empty tree.
    if (path.empty())
        return RegKey();
    RegKey tree;
    std::string why;
    int error = 0;
    // A damaged file yields an empty tree, since ReadTree clears it first.
    if (ReadTree(FollowLink(path), &tree, &why, &error) == LoadStatus::Damaged) {
        // The no-op change leaves changed false, so Modify only sets the file aside and writes
        // nothing; a read-only provider can only report it.
        if (m_writable)
            Modify([](RegKey &, bool *) { return ERROR_SUCCESS; });  // sets it aside under the lock
        else
            Report(path, "", why);
    }
    return tree;
}

LONG FileProvider::Modify(const std::function<LONG(RegKey &, bool *)> &change)
{
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    // The mutex keeps this process's threads apart and the file lock keeps other processes apart;
    // the folder must exist before the lock file can be made in it.
    std::lock_guard guard(m_mutex);
    const std::string path = m_path();
    if (path.empty())
        return ERROR_PATH_NOT_FOUND;
    if (int e = MakeFolders(platform::FolderOf(path)))
        return FromErrno(e);
    FileLock lock(path + ".lock");
    if (lock.Error())
        return FromErrno(lock.Error());

    // The link is resolved under the lock, so the file that is read and replaced is the link's
    // target.
    const std::string file = FollowLink(path);
    RegKey tree;
    std::string why;
    int error = 0;
    switch (ReadTree(file, &tree, &why, &error)) {
    case LoadStatus::Ok:
    case LoadStatus::Missing:
        break;
    case LoadStatus::Damaged:
        if (const LONG rc = SetAside(file, why))
            return rc;  // never overwrite what could not be kept
        // Once the damaged file has been kept aside, the change applies to an empty tree.
        tree = RegKey();
        break;
    case LoadStatus::Failed:
        // Only an out-of-memory read is told apart; other read failures become ERROR_CANTWRITE.
        return error == ENOMEM ? ERROR_OUTOFMEMORY : ERROR_CANTWRITE;
    }
    bool changed = false;
    const LONG rc = change(tree, &changed);
    // A failed change or one that changes nothing writes no file and returns its own code.
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    if (int e = ReplaceFile(file, FormatRegText(tree, m_rootName)))
        return FromErrno(e);
    return ERROR_SUCCESS;
}

}  // namespace kavo::reg
