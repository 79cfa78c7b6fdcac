#include "zipcore/unzip/Extract.h"

#include "platform/core/PendingFile.h"
#include "zipcore/Format.h"
#include "zipcore/unzip/Destination.h"
#include "zipcore/unzip/FileWriters.h"
#include "zipcore/unzip/ItemRecord.h"
#include "zipcore/unzip/MemberDecoder.h"
#include "zipcore/unzip/MemberPattern.h"
#include "zipcore/unzip/MethodDecoder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavo::unzip {

using namespace kavo::engine;
using namespace kavo::zip;

namespace {

constexpr size_t kMaxLinkTarget = 4096;
// Below this many members a batch is written on the caller's thread alone.
constexpr size_t kParallelFrom = 32;
constexpr size_t kMaxQueuedNames = 65536;

// Writes a member into its temporary file, with CR added before LF when asked.
class FileSink : public OutputSink {
public:
    FileSink(int fd, bool lf2crlf) : m_fd(fd), m_lf2crlf(lf2crlf) {}
    int plainFile() const override { return m_lf2crlf ? -1 : m_fd; }
    bool write(const uint8_t *data, size_t size) override
    {
        if (!m_lf2crlf)
            return writeAll(data, size);
        std::string out;
        out.reserve(size + size / 16);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n' && m_last != '\r')
                out += '\r';
            out += static_cast<char>(data[i]);
            m_last = data[i];
        }
        return writeAll(reinterpret_cast<const uint8_t *>(out.data()), out.size());
    }

private:
    bool writeAll(const uint8_t *data, size_t size)
    {
        while (size) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    int m_fd;
    bool m_lf2crlf;
    uint8_t m_last = 0;
};

class BufferSink : public OutputSink {
public:
    bool write(const uint8_t *data, size_t size) override
    {
        if (m_data.size() + size > kMaxLinkTarget)
            return false;
        m_data.append(reinterpret_cast<const char *>(data), size);
        return true;
    }
    std::string m_data;
};

// The permissions a member's file gets.
mode_t fileMode(const Entry &e)
{
    const uint32_t mode = e.unixMode();
    mode_t perms;
    if (mode && S_ISREG(mode)) {
        perms = static_cast<mode_t>(mode & 0777); // set-id bits are never restored
    } else {
        perms = 0666 & ~currentUmask();
    }
    if (e.externalAttr & kDosReadOnly)
        perms &= ~mode_t(0222);
    return perms;
}

// Holds a small member whole until it has passed its checks.
class MemorySink : public OutputSink {
public:
    void begin(uint64_t size) override { m_data.reserve(static_cast<size_t>(size)); }
    bool write(const uint8_t *data, size_t size) override
    {
        m_data.insert(m_data.end(), data, data + size);
        return true;
    }
    std::vector<uint8_t> m_data;
};

struct Totals {
    uint64_t bytes = 0;
    uint64_t done = 0;
};

class Extraction {
public:
    Extraction(Session &s, Archive &a) : m_s(s), m_a(a), m_dir(*a.dir) {}

    int32_t run();

private:
    int32_t member(size_t index);
    int32_t mayReplace(size_t index, int folderFd, const std::string &final, const std::string &shown,
                       bool &write);
    int32_t writeFile(size_t index, const std::vector<std::string_view> &parts, const std::string &relative,
                      const std::string &shown);
    int32_t writeLink(size_t index, const std::vector<std::string_view> &parts, const std::string &shown);
    int32_t decode(size_t index, OutputSink *sink, const std::string &item);
    void fail(int32_t code, size_t index);
    std::string failureText(int32_t code, size_t index) const;
    void settleQueued(const std::string &relative);
    void reportWriterFailures();
    int32_t passwordTest(const std::vector<size_t> &chosen);

    Session &m_s;
    Archive &m_a;
    const CentralDirectory &m_dir;
    Destination m_dest;
    Totals m_totals;
    int32_t m_result = kOk;
    std::string m_name, m_item; // reused buffers for callback texts
    // Batches of many members write their small files on worker threads.
    std::unique_ptr<FileWriters> m_writers;
    std::unordered_set<std::string> m_queued; // files handed to the writers, relative paths
    std::shared_ptr<const kavo::platform::UniqueFd> m_queuedFolder; // of the last file handed over
    std::string m_queuedFolderPath;
};

// A member whose path runs into a file still queued (the same name twice, or
// a file and a folder of one name) waits until the writers are done, so it
// meets what the member before it left, as it would one at a time.
void Extraction::settleQueued(const std::string &relative)
{
    if (!m_writers || m_queued.empty())
        return;
    for (size_t end = relative.find('/');; end = relative.find('/', end + 1)) {
        if (m_queued.count(relative.substr(0, end))) {
            m_writers->drain();
            m_queued.clear();
            return;
        }
        if (end == std::string::npos)
            return;
    }
}

void Extraction::reportWriterFailures()
{
    if (!m_writers)
        return;
    for (const auto &[index, code] : m_writers->takeFailures())
        fail(code, index);
}

// A method this program cannot read is named, so that it is not taken for damage.
std::string Extraction::failureText(int32_t code, size_t index) const
{
    const std::string name(m_dir.name(index));
    if (code == kErrUnsupportedMethod)
        return name + " is " + unreadableMethodText(m_dir[index].method);
    return std::string(errorText(code)) + ": " + name;
}

void Extraction::fail(int32_t code, size_t index)
{
    if (code == kErrCancelled)
        return;
    m_s.error(code, failureText(code, index), std::string(m_dir.name(index)));
    if (m_result == kOk)
        m_result = code;
    else if (m_result != code)
        m_result = kErrSomeFailed;
}

int32_t Extraction::decode(size_t index, OutputSink *sink, const std::string &item)
{
    DecodeRequest r;
    r.disks = m_a.disks.get();
    r.dir = &m_dir;
    r.index = index;
    r.password = m_s.password();
    r.sink = sink;
    struct Progress {
        Extraction *self;
        size_t index;
        const std::string *item;
        uint64_t size, before;
        int lastMajor;
    } p{this, index, &item, m_dir[index].uncompressedSize, m_totals.done, -1};
    const uint64_t size = p.size, before = p.before;
    // Captures one pointer, so std::function keeps it without allocating.
    r.progress = [pp = &p](int percent) {
        Extraction &x = *pp->self;
        if (x.m_s.minor(*pp->item, percent))
            return true;
        if (x.m_totals.bytes) {
            const uint64_t done = pp->before + pp->size * static_cast<uint64_t>(percent) / 100;
            const int major = static_cast<int>(done * 100 / x.m_totals.bytes);
            if (major != pp->lastMajor) {
                pp->lastMajor = major;
                x.m_name.assign(x.m_dir.name(pp->index));
                return x.m_s.major(x.m_name, major);
            }
        }
        return false;
    };
    const int32_t err = decodeMember(r);
    m_totals.done = before + size;
    return err;
}

int32_t Extraction::writeLink(size_t index, const std::vector<std::string_view> &parts, const std::string &shown)
{
    BufferSink target;
    int32_t err = decode(index, &target, "Extracting " + shown);
    if (err != kOk)
        return err == kErrWrite ? kErrUnsafeName : err;
    const std::vector<std::string_view> folderParts(parts.begin(), parts.end() - 1);
    if ((err = m_dest.checkLinkTarget(folderParts, target.m_data)) != kOk)
        return err;
    int fd = -1;
    if ((err = m_dest.folder(parts, parts.size() - 1, fd)) != kOk)
        return err;
    const std::string final(parts.back());
    bool write = true;
    if ((err = mayReplace(index, fd, final, shown, write)) != kOk || !write)
        return err;
    const std::string tmp = temporaryName();
    if (symlinkat(target.m_data.c_str(), fd, tmp.c_str()) != 0)
        return kErrWrite;
    if (renameat(fd, tmp.c_str(), fd, final.c_str()) != 0) {
        unlinkat(fd, tmp.c_str(), 0);
        return kErrWrite;
    }
    const struct timespec times[2] = {{m_dir[index].mtime, 0}, {m_dir[index].mtime, 0}};
    utimensat(fd, final.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return kOk;
}

// Whether a member may take the name `final` in the folder: the overwrite
// question, freshen and update, and the read-only rule, for files and links
// alike. write is false when the existing file is kept.
int32_t Extraction::mayReplace(size_t index, int folderFd, const std::string &final, const std::string &shown,
                               bool &write)
{
    write = true;
    const UnzipBlock &b = m_s.block();
    struct stat st {};
    if (fstatat(folderFd, final.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        write = !b.freshenFlag; // freshen only replaces files that exist
        return kOk;
    }
    if (S_ISDIR(st.st_mode))
        return kErrWrite;
    write = false;
    if ((b.freshenFlag || b.updateFlag) && st.st_mtim.tv_sec >= m_dir[index].mtime)
        return kOk; // the file on disk is as new or newer: keep it
    if (!b.overWriteFlag && !m_s.overwriteAll && !b.freshenFlag && !b.updateFlag) {
        const std::string question = "Replace existing file \"" + shown + "\"?";
        const int32_t answer = m_s.message(kMsgOverwrite, kMbYesNoCancel | kMbIconQuestion, 0, 0,
                                           question.c_str(), shown.c_str());
        if (answer == kAnswerCancel) {
            m_s.cancel();
            return kErrCancelled;
        }
        if (answer == kAnswerOverwriteAll)
            m_s.overwriteAll = true;
        else if (answer != kAnswerYes)
            return kOk; // keep the existing file (also when nobody answers)
    }
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR) && !m_s.overwriteReadOnly())
        return kErrSkipped;
    write = true;
    return kOk;
}

int32_t Extraction::writeFile(size_t index, const std::vector<std::string_view> &parts,
                              const std::string &relative, const std::string &shown)
{
    const Entry &e = m_dir[index];
    int fd = -1;
    int32_t err = m_dest.folder(parts, parts.size() - 1, fd);
    if (err != kOk)
        return err;
    const std::string final(parts.back());
    bool write = true;
    if ((err = mayReplace(index, fd, final, shown, write)) != kOk || !write)
        return err;

    // Created with its final permissions (the descriptor may write even when
    // they have no write bit); chmod only what the umask took away.
    const mode_t mode = fileMode(e);
    const bool lf2crlf = m_s.block().lf2crlfFlag && (e.internalAttr & 1);
    if (m_writers && !lf2crlf && e.uncompressedSize <= FileWriters::kMaxMemberSize) {
        MemorySink whole;
        if ((err = decode(index, &whole, "Extracting " + shown)) != kOk)
            return err;
        const size_t slash = relative.rfind('/');
        const std::string_view folder =
            std::string_view(relative).substr(0, slash == std::string::npos ? 0 : slash);
        if (!m_queuedFolder || folder != m_queuedFolderPath) {
            // A descriptor of our own: the folder cache may close its one.
            const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (own < 0)
                return kErrWrite;
            m_queuedFolder = std::make_shared<const kavo::platform::UniqueFd>(own);
            m_queuedFolderPath.assign(folder);
        }
        FileJob job;
        job.index = index;
        job.folder = m_queuedFolder;
        job.name = final;
        job.data = std::move(whole.m_data);
        job.mode = mode;
        job.mtime = e.mtime;
        m_writers->submit(std::move(job), std::hash<std::string_view>{}(folder));
        // Names are only needed while their files may still be queued: let the
        // writers catch up now and then, so the set stays bounded.
        if (m_queued.size() >= kMaxQueuedNames) {
            m_writers->drain();
            m_queued.clear();
        }
        m_queued.insert(relative);
        return kOk;
    }
    // Named only when complete: a killed process leaves no partial file.
    kavo::platform::PendingFile file;
    if (file.create(fd, final, mode) != 0)
        return kErrWrite;
    const int out = file.fd();
    FileSink sink(out, lf2crlf);
    err = decode(index, &sink, "Extracting " + shown);
    if (err == kOk) {
        if (mode & currentUmask())
            fchmod(out, mode);
        const struct timespec times[2] = {{e.mtime, 0}, {e.mtime, 0}};
        futimens(out, times);
    }
    if (err == kOk && file.commit() != 0)
        err = kErrWrite;
    return err;
}

int32_t Extraction::member(size_t index)
{
    const Entry &e = m_dir[index];
    std::string name(m_dir.name(index));
    const bool isDir = e.isDirectory(name);
    const UnzipBlock &b = m_s.block();

    if (b.renameCallback) {
        DZRename r{};
        snprintf(r.oldName, sizeof r.oldName, "%s", name.c_str());
        snprintf(r.newName, sizeof r.newName, "%s", name.c_str());
        r.attributes = itemAttributes(m_dir, index);
        reinterpret_cast<RenameCallbackFn>(b.renameCallback)(&r, b.renameUserData);
        r.newName[sizeof r.newName - 1] = '\0';
        if (r.newName[0] && strcmp(r.newName, r.oldName) != 0)
            name = r.newName;
    }

    std::vector<std::string_view> parts;
    if (!splitMemberPath(name, parts))
        return kErrUnsafeName;
    if (b.diagnosticFlag)
        m_s.notice(kMsgNotice, kMbOk | kMbIconAsterisk, static_cast<int32_t>(index), 0, name, name);

    if (m_s.test()) {
        if (isDir)
            return kOk;
        m_item.assign("Testing ").append(name);
        return decode(index, nullptr, m_item);
    }

    if (b.noDirectoryNamesFlag) {
        if (isDir)
            return kOk;
        parts.erase(parts.begin(), parts.end() - 1);
    }
    // Every comparison of paths below uses this one spelling.
    const std::string relative = joinParts(parts, parts.size());
    settleQueued(relative);
    if (isDir) {
        if (b.noDirectoryItemsFlag)
            return kOk;
        int fd = -1;
        return m_dest.folder(parts, parts.size(), fd);
    }
    const std::string shown = m_dest.pathOf(relative);
    if (e.isSymlink())
        return writeLink(index, parts, shown);
    return writeFile(index, parts, relative, shown);
}

int32_t Extraction::passwordTest(const std::vector<size_t> &chosen)
{
    // The verdict needs an encrypted member: the chosen one, else the nearest encrypted one.
    size_t target = m_dir.size();
    const size_t from = chosen.empty() ? m_dir.size() : chosen.front();
    for (size_t d = 0; d < m_dir.size() && target == m_dir.size(); ++d) {
        if (from >= d && from - d < m_dir.size() && m_dir[from - d].encrypted())
            target = from - d;
        else if (from + d < m_dir.size() && m_dir[from + d].encrypted())
            target = from + d;
    }
    if (target == m_dir.size()) {
        m_s.message(kMsgError, kMbOk, kPasswordFits, 0, "The password fits", "");
        return kOk;
    }
    const std::string name(m_dir.name(target));
    const int32_t err = decode(target, nullptr, "Testing " + name);
    if (err == kOk) {
        m_s.message(kMsgError, kMbOk, kPasswordFits, 0, "The password fits", name.c_str());
        return kOk;
    }
    if (err == kErrBadPassword || err == kErrCrc || err == kErrBadData || err == kErrNeedPassword) {
        m_s.message(kMsgBadPassword, kMbOk | kMbIconExclamation, 0, 0, "The password does not fit", name.c_str());
        return kErrBadPassword;
    }
    if (err != kErrCancelled)
        m_s.error(err, failureText(err, target), name);
    return err;
}

int32_t Extraction::run()
{
    const UnzipBlock &b = m_s.block();
    std::vector<size_t> chosen;
    const MemberPattern pattern(b.lpszFileSpec, b.recurseFlag != 0);
    if (pattern.empty()) {
        if (b.index < 0 || static_cast<size_t>(b.index) >= m_dir.size())
            return kErrBadIndex;
        chosen.push_back(static_cast<size_t>(b.index));
        if (b.lpItemInfo)
            fillItemRecord(m_dir, chosen.front(), *b.lpItemInfo);
    } else {
        // A name kept as bytes answers to its bytes and to the form the list shows.
        for (size_t i = 0; i < m_dir.size(); ++i)
            if (pattern.matches(m_dir.name(i)) || (m_dir[i].nameAsBytes && pattern.matches(m_dir.shownName(i))))
                chosen.push_back(i);
        if (chosen.empty()) {
            m_s.error(kErrNoMatch, errorText(kErrNoMatch), b.lpszFileSpec);
            return kErrNoMatch;
        }
    }
    if (m_s.test() && m_s.decrypt())
        return passwordTest(chosen);

    if (!m_s.test()) {
        const int32_t err = m_dest.open(b.lpszDestination ? b.lpszDestination : "");
        if (err != kOk) {
            m_s.error(err, errorText(err), b.lpszDestination ? b.lpszDestination : "");
            return err;
        }
    }
    for (size_t i : chosen)
        m_totals.bytes += m_dir[i].uncompressedSize;
    if (!m_s.test() && chosen.size() >= kParallelFrom)
        m_writers = std::make_unique<FileWriters>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));

    for (size_t i : chosen) {
        m_name.assign(m_dir.name(i));
        if (m_s.major(m_name, m_totals.bytes ? static_cast<int>(m_totals.done * 100 / m_totals.bytes) : 0))
            break;
        const int32_t err = member(i);
        reportWriterFailures();
        if (m_s.cancelled())
            break;
        if (err != kOk)
            fail(err, i);
    }
    // Members already decoded and checked are written even after a cancel.
    if (m_writers) {
        m_writers->drain();
        reportWriterFailures();
    }
    if (m_s.cancelled())
        return kErrCancelled;
    m_s.major("", 100);
    return m_result;
}

} // namespace

int32_t extractAction(Session &session, Archive &archive)
{
    Extraction x(session, archive);
    const int32_t result = x.run();
    const int32_t p1 = result == kErrCancelled ? kEndCancelledUnzip : result;
    session.notice(kMsgEnd, kMbOk | kMbIconAsterisk, p1, 0, result == kOk ? "Done" : errorText(result), "");
    return result;
}

} // namespace kavo::unzip
