/*
 * Keeps up to four opened archives in a most-recent-first list guarded by one mutex. openArchive
 * reuses a cached entry while the file's identity is unchanged. For a prompted removable set it
 * keeps the entry and only rescans whatever medium is now in the drive. Otherwise it drops the
 * entry and calls openFresh, which finds the end record, asking for the last disk when it meets an
 * earlier one. openFresh then picks a single-disk, split-file or prompted disk set and reads the
 * central directory.
 */
#include "zipcore/unzip/OpenArchive.h"

#include "platform/core/Volumes.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"

#include <cerrno>
#include <ctime>
#include <list>
#include <mutex>

namespace kavo::unzip {

using namespace kavo::engine;
using namespace kavo::zip;

namespace {

constexpr size_t kCachedArchives = 4;
// Bounds both the request for the last disk and each request for a numbered disk; after that many
// OK answers without the right medium, the result is kErrDiskMissing.
constexpr int kMaxPrompts = 20;

std::mutex g_mutex;
// Entries are shared pointers, so an Archive already handed out stays alive after pop_back or
// forgetArchive drops it from the list.
std::list<std::shared_ptr<Archive>> g_cache; // most recent first

bool onRemovableVolume(const std::string &path)
{
    return kavo::platform::GetDriveKind(path) == kavo::platform::DRIVE_REMOVABLE;
}

// The disks of a multi-disk set on a removable volume: every disk carries the
// archive's name, so a wanted disk is asked for and the same path read again.
class PromptedDiskSet : public DiskSet {
public:
    // Starts with the caller's file as disk count - 1, since openFresh builds this set only after
    // finding the end record in that file.
    PromptedDiskSet(std::string path, uint32_t count, std::shared_ptr<const ArchiveFile> last)
        : m_path(std::move(path)), m_count(count), m_current(std::move(last)), m_currentDisk(count - 1)
    {
    }
    uint32_t count() const override { return m_count; }
    void setSession(Session *s) { m_session = s; }
    // The medium may have been changed between calls: find out what is in.
    void rescan(std::shared_ptr<const ArchiveFile> present)
    {
        m_current = std::move(present);
        EndRecord end;
        // A medium whose end record names the same disk count is taken as the last disk. Anything
        // else is marked unknown.
        m_currentDisk = (m_current && findEndRecord(*m_current, end) == kOk && end.diskCount() == m_count)
                            ? m_count - 1
                            : kUnknownDisk;
    }

    const ArchiveFile *disk(uint32_t k, int32_t &err) override
    {
        if (k >= m_count) {
            err = kErrBadCentralDir;
            return nullptr;
        }
        // An unknown medium is accepted for any non-last disk and then pinned to it. With 3 disks,
        // a request for disk 0 takes it and marks it 0, so a later request for disk 1 prompts.
        if (m_current && (m_currentDisk == k || (m_currentDisk == kUnknownDisk && k + 1 < m_count))) {
            m_currentDisk = k;
            return m_current.get();
        }
        for (int attempt = 0; attempt < kMaxPrompts; ++attempt) {
            const std::string text = "Please insert disk " + std::to_string(k + 1) + " of " + std::to_string(m_count);
            // Without a session no prompt is shown, and the answer of 0 goes through the same
            // check below.
            const int32_t answer =
                m_session ? m_session->message(kMsgInsertDiskOf, kMbOkCancel, static_cast<int32_t>(k + 1),
                                               static_cast<int32_t>(m_count), text.c_str(), m_path.c_str())
                          : 0;
            // Records the refusal so cancelled() reports it after this call, and cancels the
            // session too.
            if (answer != kAnswerOk) {
                m_cancelled = true;
                if (m_session)
                    m_session->cancel();
                err = kErrCancelled;
                return nullptr;
            }
            m_current.reset(); // never keep a map of a medium that was taken out
            int sysErr = 0;
            std::shared_ptr<const ArchiveFile> file = ArchiveFile::open(m_path, sysErr);
            // An empty drive or unreadable file just asks again, counting toward kMaxPrompts.
            if (!file)
                continue;
            EndRecord end;
            const bool isLast = findEndRecord(*file, end) == kOk;
            // Disks are told apart only as last or not last. Any medium without an end record is
            // accepted as disk k without checking its number.
            if (isLast != (k + 1 == m_count))
                continue; // not the disk we asked for
            m_current = std::move(file);
            m_currentDisk = k;
            return m_current.get();
        }
        err = kErrDiskMissing;
        return nullptr;
    }
    bool cancelled() const override { return m_cancelled; }

private:
    static constexpr uint32_t kUnknownDisk = UINT32_MAX;
    std::string m_path;
    uint32_t m_count;
    std::shared_ptr<const ArchiveFile> m_current;
    uint32_t m_currentDisk;
    Session *m_session = nullptr;
    bool m_cancelled = false;
};

bool looksLikeSpannedDisk(const ArchiveFile &file)
{
    uint8_t head[4];
    // Files shorter than four bytes or unreadable at offset 0 are not taken as spanned disks.
    if (file.size() < 4 || !file.read(0, head, sizeof head))
        return false;
    const uint32_t sig = load32(head);
    return sig == kSpanningSig || sig == kLocalHeaderSig || sig == kSpanningTempSig;
}

int32_t openFresh(const std::string &path, Session &session, std::unique_ptr<Archive> &out)
{
    int sysErr = 0;
    std::shared_ptr<const ArchiveFile> file = ArchiveFile::open(path, sysErr);
    if (!file)
        return kErrOpenArchive;
    EndRecord end;
    int32_t err = findEndRecord(*file, end);
    const bool removable = onRemovableVolume(path);
    // A disk of a set that is not the last one: ask for the last disk first.
    for (int attempt = 0; err == kErrNotZip && removable && looksLikeSpannedDisk(*file); ++attempt) {
        if (attempt >= kMaxPrompts)
            return kErrDiskMissing;
        const int32_t answer = session.message(kMsgInsertDisk, kMbOkCancel, 0, -1,
                                               "Please insert the last disk of the set", path.c_str());
        if (answer != kAnswerOk) {
            session.cancel();
            return kErrCancelled;
        }
        // The old handle refers to the medium that was just swapped out, so it is released before
        // the same path is opened again.
        file.reset();
        file = ArchiveFile::open(path, sysErr);
        if (!file)
            return kErrOpenArchive;
        err = findEndRecord(*file, end);
    }
    if (err != kOk)
        return err;

    auto archive = std::make_unique<Archive>();
    archive->path = path;
    archive->identity = file->identity();
    archive->last = file;
    // Split siblings next to the path are preferred to prompting. A multi-disk archive that is
    // neither split nor removable fails before its directory is read.
    if (end.diskCount() == 1) {
        archive->disks = std::make_unique<SingleDisk>(file);
    } else if (SplitFileSet::siblingsExist(path, end.diskCount())) {
        archive->disks = std::make_unique<SplitFileSet>(file, end.diskCount());
    } else if (removable) {
        auto set = std::make_unique<PromptedDiskSet>(path, end.diskCount(), file);
        set->setSession(&session);
        archive->disks = std::move(set);
        archive->prompted = true;
    } else {
        return kErrDiskMissing;
    }
    // On failure the partly built archive is dropped and nothing enters the cache.
    err = CentralDirectory::read(*archive->disks, end, archive->dir);
    if (err != kOk)
        return err;
    out = std::move(archive);
    return kOk;
}

} // namespace

static int64_t monotonicNs()
{
    struct timespec ts {};
    // Monotonic time is used only to measure the recheck window, so changes to the wall clock
    // cannot stretch or cut it.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int32_t openArchive(const char *path, Session &session, std::shared_ptr<Archive> &out, bool recordOnly)
{
    if (!path || !*path)
        return kErrNoArchiveName;
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string key(path);
    const int64_t nowNs = monotonicNs();
    // The fast path looks only at the front entry, and only for record reads within
    // kRecheckIntervalNs. It skips the fileIdentity stat. Prompted sets never take it, because
    // their medium may have changed.
    if (recordOnly && !g_cache.empty() && g_cache.front()->path == key && !g_cache.front()->prompted &&
        nowNs - g_cache.front()->checkedAtNs < kRecheckIntervalNs) {
        out = g_cache.front();
        return kOk;
    }
    FileIdentity now;
    const bool exists = fileIdentity(key, now);
    // Every branch for the first entry with this path ends the loop, so erasing it cannot leave
    // the loop holding a stale iterator.
    for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
        Archive &a = **it;
        if (a.path != key)
            continue;
        if (exists && a.identity == now) {
            a.checkedAtNs = nowNs;
            g_cache.splice(g_cache.begin(), g_cache, it);
            // The set holds a raw Session pointer from an earlier call, so it is pointed at this
            // call's session before use.
            if (a.prompted)
                static_cast<PromptedDiskSet &>(*a.disks).setSession(&session);
            out = *it;
            return kOk;
        }
        // A changed identity on a prompted set means a different disk is in the drive. The parsed
        // directory is kept and only the current medium is rescanned.
        if (a.prompted && exists) {
            // Another disk of the same set may be in the drive now.
            int sysErr = 0;
            auto &set = static_cast<PromptedDiskSet &>(*a.disks);
            set.setSession(&session);
            set.rescan(ArchiveFile::open(key, sysErr));
            a.identity = now;
            out = *it;
            g_cache.splice(g_cache.begin(), g_cache, it);
            return kOk;
        }
        // A changed or vanished plain file loses its entry; a changed one is then opened fresh.
        g_cache.erase(it);
        break;
    }
    if (!exists)
        return kErrOpenArchive;
    std::unique_ptr<Archive> fresh;
    const int32_t err = openFresh(key, session, fresh);
    if (err != kOk)
        return err;
    fresh->checkedAtNs = nowNs;
    g_cache.push_front(std::move(fresh));
    // Trims the list to kCachedArchives, dropping the least recently used entries.
    while (g_cache.size() > kCachedArchives)
        g_cache.pop_back();
    out = g_cache.front();
    return kOk;
}

void forgetArchive(const char *path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A null path empties the whole cache.
    if (!path) {
        g_cache.clear();
        return;
    }
    g_cache.remove_if([&](const std::shared_ptr<Archive> &a) { return a->path == path; });
}

} // namespace kavo::unzip
