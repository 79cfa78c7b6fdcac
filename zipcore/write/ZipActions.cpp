// Delete, update and add (see ZipActions.h).
//
// Every action writes a complete new archive: members kept from the old one
// are copied byte for byte, new and refreshed ones come from the compression
// pipeline. The new archive replaces the old one only once it is complete and
// on the disk, so a failed or cancelled action leaves the old archive as it
// was. A cancelled creation keeps the members finished so far.
#include "zipcore/write/ZipActions.h"

#include "platform/core/PathUtil.h"
#include "platform/core/Volumes.h"
#include "zipcore/ByteOrder.h"
#include "zipcore/Format.h"
#include "zipcore/write/ArchiveWriter.h"
#include "zipcore/write/CompressPipeline.h"
#include "zipcore/write/ExistingArchive.h"
#include "zipcore/write/ItemList.h"
#include "zipcore/write/SpanSink.h"
#include "zipcore/write/WriteErrors.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kavo::zipwrite {

using namespace kavo::engine;

namespace {

// How much of the old archive one copy takes before progress is reported:
// about 30 ms of copying here.
constexpr uint64_t kCopyStretch = 64u << 20;

struct Op {
    bool copy = false;   // a member of the old archive, else a new source
    size_t index = 0;    // into the old members or the sources
};

bool isDirectory(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

int32_t openFailure(ZipSession &s, int32_t rc, const std::string &path)
{
    switch (rc) {
    case kErrSpanned:
        s.ask(kMsgError, kMbOk | kMbIconHand, kSpannedNoUpdate, 0, "A multi-disk archive cannot be changed", path);
        return kErrSpanned;
    case kErrNotZip:
        return s.fail(rc, "The file is not a ZIP archive", path);
    case kErrBadCentralDir:
        return s.fail(rc, "The archive is damaged", path);
    default:
        return s.fail(rc, "The archive cannot be read", path);
    }
}

int32_t sinkFailure(ZipSession &s, const ArchiveSink &sink, const std::string &path)
{
    int32_t code = sink.error() ? sink.error() : kErrWrite;
    if (code == kErrDiskFull)
        return s.fail(code, "The disk is full", path);
    if (code == kErrCancelled)
        return code;
    if (code == kErrDiskMissing)
        return s.fail(code, "The next disk was not inserted", path);
    return s.fail(code, "The archive cannot be written", path);
}

// Writes the archive the ops describe and commits it. keepOnCancel: a cancel
// still ends the archive with the members done so far (a new archive).
int32_t writeArchive(ZipSession &s, ArchiveSink &sink, const ExistingArchive *old, const std::vector<Op> &ops,
                     const std::vector<SourceFile> &sources, bool keepOnCancel)
{
    const ZipRequest &req = s.request();
    const std::vector<ExistingMember> *oldMembers = old ? &old->members() : nullptr;
    uint64_t total = 0;
    std::vector<size_t> toCompress;
    for (const Op &op : ops) {
        if (op.copy) {
            total += (*oldMembers)[op.index].end - (*oldMembers)[op.index].start;
        } else {
            total += sources[op.index].size;
            if (!sources[op.index].directory)
                toCompress.push_back(op.index);
        }
    }
    auto percentOf = [&](uint64_t done) { return total ? int(done * 100 / total) : 100; };

    CompressPipeline pipeline(sources, toCompress, req.level, req.encryption);
    ArchiveWriter writer(sink);
    if (old && old->prefixLength() && !writer.copyPrefix(old->fd(), old->prefixLength())) {
        sink.abandon();
        return sinkFailure(s, sink, req.zipFile);
    }

    uint64_t done = 0;
    uint32_t filesWritten = 0;
    int32_t failure = kOk;
    std::string failurePath;
    for (size_t i = 0; i < ops.size() && !failure && !s.cancelled(); ++i) {
        const Op &op = ops[i];
        if (op.copy) {
            // Members that lie side by side in the old archive go in one
            // copy, up to a stretch: between stretches the caller hears how
            // far the copy is, and may cancel it.
            std::vector<const ExistingMember *> run{&(*oldMembers)[op.index]};
            while (i + 1 < ops.size() && ops[i + 1].copy &&
                   (*oldMembers)[ops[i + 1].index].start == run.back()->end &&
                   run.back()->end - run.front()->start < kCopyStretch)
                run.push_back(&(*oldMembers)[ops[++i].index]);
            if (s.major(run.front()->name, percentOf(done)))
                break;
            if (!writer.copyRange(old->fd(), run.front()->start, run.back()->end, run)) {
                failure = -1;
                break;
            }
            done += run.back()->end - run.front()->start;
            continue;
        }
        const SourceFile &f = sources[op.index];
        if (s.major(f.path, percentOf(done)) || s.minor(f.name, 0))
            break;
        if (f.directory) {
            if (!writer.writeFolder(f))
                failure = -1;
            continue;
        }
        const MemberPlan &plan = pipeline.plan(op.index);
        CompressJob job;
        CompressResult result;
        if (!plan.chunked) {
            if (!pipeline.next(job, result)) {
                failure = kErrInternal;
                break;
            }
            if (result.error) {
                failure = result.error;
                failurePath = f.path;
                break;
            }
            if (!writer.writeWhole(f, result)) {
                failure = -1;
                break;
            }
            done += f.size;
            ++filesWritten;
            s.minor(f.name, 100);
            continue;
        }
        if (!writer.beginStream(f, plan, req.encryption)) {
            failure = -1;
            break;
        }
        for (size_t c = 0; c < plan.chunks; ++c) {
            if (!pipeline.next(job, result)) {
                failure = kErrInternal;
                break;
            }
            if (result.error) {
                failure = result.error;
                failurePath = f.path;
                break;
            }
            if (!writer.streamChunk(result)) {
                failure = -1;
                break;
            }
            done += result.inputLength;
            if (s.minor(f.name, int((c + 1) * 100 / plan.chunks)))
                break;
        }
        if (failure)
            break;
        if (s.cancelled()) {
            writer.dropStream();
            break;
        }
        if (!writer.endStream())
            failure = -1;
        else
            ++filesWritten;
    }
    pipeline.stop();

    // A creation cancelled before its first member was done leaves no file.
    if (failure == 0 && s.cancelled() && (!keepOnCancel || writer.memberCount() == 0)) {
        sink.abandon();
        return kErrCancelled;
    }
    if (failure == 0) {
        if (writer.finish(old ? old->comment() : std::string()) && sink.commit()) {
            s.setMembersChanged(filesWritten);
            if (s.cancelled())
                return kErrCancelled;
            s.major(req.zipFile, 100);
            return kOk;
        }
        failure = -1;
    }
    sink.abandon();
    if (failure == -1)
        return sinkFailure(s, sink, req.zipFile);
    if (failure == kErrReadSource)
        return s.fail(failure, "A file to add cannot be read", failurePath);
    if (failure == kErrNoMemory)
        return s.fail(failure, "Out of memory", failurePath);
    return s.fail(failure, "Internal error", failurePath);
}

int32_t checkArchiveName(ZipSession &s, bool folderMayFollow = false)
{
    const std::string &zip = s.request().zipFile;
    if (zip.empty())
        return s.fail(kErrNoArchiveName, "No archive was named");
    const std::string folder = kavo::platform::FolderOf(absolute(zip));
    if (!folderMayFollow && !isDirectory(folder))
        return s.fail(kErrNoDestination, "The archive's folder does not exist", folder);
    return kOk;
}

int32_t openExisting(ZipSession &s, ExistingArchive &old)
{
    const std::string &zip = s.request().zipFile;
    if (!exists(zip))
        return s.fail(kErrOpenArchive, "The archive does not exist", zip);
    int32_t rc = old.open(zip);
    return rc == kOk ? kOk : openFailure(s, rc, zip);
}

// Whether the owner made the file read-only. Checked by its mode as well:
// a privileged process may write anything, yet should change no archive
// whose owner took its write permission away.
bool isReadOnly(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    return access(path.c_str(), W_OK) != 0 || !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

int32_t commitWithFileSink(ZipSession &s, const ExistingArchive *old, const std::vector<Op> &ops,
                           const std::vector<SourceFile> &sources, bool keepOnCancel)
{
    // An archive reached through a symbolic link is replaced where it lies,
    // and the link stays.
    std::string target = absolute(s.request().zipFile);
    if (char *real = realpath(target.c_str(), nullptr)) {
        target = real;
        free(real);
    }
    // The new archive is renamed over the old one, which the folder's
    // permission allows even for a read-only file: refuse before anything is
    // written, as other archivers do.
    if (old && isReadOnly(target))
        return s.fail(kErrReadOnlyArchive, "The archive is read-only (permission denied)", s.request().zipFile);
    FileSink sink;
    if (!sink.open(target))
        return sinkFailure(s, sink, s.request().zipFile);
    return writeArchive(s, sink, old, ops, sources, keepOnCancel);
}

// Whether the file is the last disk of a multi-disk set (its end record names
// a disk after the first).
bool isLaterDisk(const std::string &path)
{
    ExistingArchive probe;
    int32_t rc = probe.open(path);
    if (rc != kErrSpanned)
        return false;
    uint8_t sig[4] = {};
    return !(pread(probe.fd(), sig, sizeof sig, 0) == 4 && kavo::zip::load32(sig) == kavo::zip::kSpanningSig);
}

// Before a set is written over a disk that holds a later disk of a set of the
// same name, the user is asked for the first disk (message 10).
int32_t waitForFirstDisk(ZipSession &s, const std::string &target)
{
    while (exists(target) && isLaterDisk(target)) {
        int32_t answer = s.ask(kMsgNotFirstDisk, kMbOkCancel | kMbIconExclamation, 0, 0,
                               "This is not the first disk of the set", target);
        if (answer != kAnswerOk) {
            s.cancel();
            return kErrCancelled;
        }
    }
    return kOk;
}

bool sameFile(const std::string &a, const struct stat &b)
{
    struct stat st;
    return stat(a.c_str(), &st) == 0 && st.st_dev == b.st_dev && st.st_ino == b.st_ino;
}

std::unordered_set<std::string_view> namesOf(const std::vector<ExistingMember> &members)
{
    std::unordered_set<std::string_view> names;
    names.reserve(members.size());
    for (const ExistingMember &m : members)
        names.insert(m.name);
    return names;
}

// An item is a pattern when it has wildcards and is not itself the name of
// a member: "a*b.txt" stored under that name means that member alone, never
// "axb.txt" beside it.
bool isPattern(const std::string &item, const std::unordered_set<std::string_view> &memberNames)
{
    return hasWildcards(item) && memberNames.count(item) == 0;
}

// Whether a stored name leads to the file it was made from and nowhere
// else: a name with "." or ".." parts, or an empty one, could point a
// refresh at a file the archive never held.
bool refreshableName(const std::string &name)
{
    if (name.empty() || name.back() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

int32_t runDelete(ZipSession &s)
{
    if (int32_t rc = checkArchiveName(s))
        return rc;
    ExistingArchive old;
    if (int32_t rc = openExisting(s, old))
        return rc;
    const auto &members = old.members();
    const std::unordered_set<std::string_view> memberNames = namesOf(members);
    // Plain names are looked up, patterns tried on every member: a list of
    // thousands of names must not cost thousands of passes over the members.
    std::unordered_set<std::string> names;
    std::vector<std::string> patterns;
    for (std::string p : splitItemList(s.request().itemList)) {
        while (!p.empty() && p[0] == '/')
            p.erase(0, 1);
        if (isPattern(p, memberNames)) {
            patterns.push_back(std::move(p));
        } else {
            names.insert(p + "/");  // the folder member of that name
            names.insert(std::move(p));
        }
    }
    std::vector<Op> ops;
    size_t removed = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        const std::string &name = members[i].name;
        bool hit = names.count(name) != 0;
        for (size_t k = 0; !hit && k < patterns.size(); ++k)
            hit = wildMatch(patterns[k], name) || name == patterns[k] + "/";
        if (hit)
            ++removed;
        else
            ops.push_back({true, i});
    }
    if (removed == 0)
        return s.fail(kErrNoMatch, "No member matches the list", s.request().itemList ? s.request().itemList : "");
    std::vector<SourceFile> none;
    const int32_t rc = commitWithFileSink(s, &old, ops, none, false);
    if (rc == kOk)
        s.setMembersChanged(uint32_t(removed));
    return rc;
}

int32_t runUpdate(ZipSession &s)
{
    if (int32_t rc = checkArchiveName(s))
        return rc;
    ExistingArchive old;
    if (int32_t rc = openExisting(s, old))
        return rc;
    const auto &members = old.members();
    const std::unordered_set<std::string_view> memberNames = namesOf(members);
    std::unordered_multimap<std::string_view, size_t> byName;
    byName.reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        if (!members[i].name.empty() && members[i].name.back() != '/')
            byName.emplace(members[i].name, i);

    std::unordered_map<size_t, size_t> replaced; // member index -> source index
    std::vector<SourceFile> sources;
    auto refresh = [&](size_t i) {
        const ExistingMember &m = members[i];
        if (replaced.count(i))
            return;
        // Stored names are paths from the root without the leading '/', and
        // that is where the current file is looked for.
        SourceFile f;
        if (!refreshableName(m.name) || !statSource("/" + m.name, f) || f.directory) {
            s.notice("No current file for this member; it is kept as it is", m.name);
            return;
        }
        int64_t stored = m.mtime + (m.exactTime ? 0 : 1);
        if (f.mtime <= stored)
            return; // not newer than the member
        // One unreadable file costs only its own member's refresh.
        if (access(f.path.c_str(), R_OK) != 0) {
            s.notice("The current file cannot be read; the member is kept as it is", f.path);
            return;
        }
        f.name = m.name;
        replaced[i] = sources.size();
        sources.push_back(std::move(f));
    };
    for (std::string item : splitItemList(s.request().itemList)) {
        while (!item.empty() && item[0] == '/')
            item.erase(0, 1);
        bool matched = false;
        if (isPattern(item, memberNames)) {
            for (size_t i = 0; i < members.size(); ++i) {
                if (members[i].name.empty() || members[i].name.back() == '/' || !wildMatch(item, members[i].name))
                    continue;
                matched = true;
                refresh(i);
            }
        } else {
            auto [first, last] = byName.equal_range(item);
            for (auto it = first; it != last; ++it) {
                matched = true;
                refresh(it->second);
            }
        }
        if (!matched)
            s.notice("No member of this name to update", item);
    }
    if (sources.empty())
        return kOk; // everything is current: the archive stays untouched
    std::vector<Op> ops;
    for (size_t i = 0; i < members.size(); ++i) {
        auto it = replaced.find(i);
        ops.push_back(it == replaced.end() ? Op{true, i} : Op{false, it->second});
    }
    return commitWithFileSink(s, &old, ops, sources, false);
}

int32_t runAdd(ZipSession &s)
{
    const ZipRequest &req = s.request();
    // A set on a removable volume may wait for its disk, which then gets the
    // archive's folder; elsewhere the folder must exist.
    const bool spanning = req.multiVolume && !req.zipFile.empty() &&
                          kavo::platform::GetDriveKind(absolute(req.zipFile)) == kavo::platform::DRIVE_REMOVABLE;
    if (int32_t rc = checkArchiveName(s, spanning))
        return rc;
    ExpandOptions options;
    options.recurse = req.recurse;
    options.noDirectoryNames = req.noDirectoryNames;
    options.noDirectoryEntries = req.noDirectoryEntries;
    options.includeHidden = req.includeHidden;
    options.onProgress = [&s] { return s.major(std::string(), 0); };
    ExpandResult expanded = expandItems(splitItemList(req.itemList), options);
    if (expanded.error == kErrCancelled)
        return kErrCancelled;
    if (expanded.error)
        return s.fail(kErrReadSource, "A file to add is missing or cannot be read", expanded.errorPath);
    for (const std::string &dup : expanded.duplicates)
        s.notice("Left out: another file has the same name in the archive", dup);

    const std::string target = absolute(req.zipFile);
    if (spanning) {
        if (int32_t rc = waitForFirstDisk(s, target))
            return rc;
    }
    bool replacing = exists(target);
    struct stat targetStat {};
    if (replacing)
        stat(target.c_str(), &targetStat);
    std::vector<SourceFile> sources;
    for (SourceFile &f : expanded.files) {
        if (replacing && !f.directory && sameFile(f.path, targetStat))
            continue; // the archive never holds itself
        sources.push_back(std::move(f));
    }
    if (sources.empty())
        return s.fail(kErrNoFiles, "Nothing to add");

    if (!replacing) {
        std::vector<Op> ops;
        for (size_t i = 0; i < sources.size(); ++i)
            ops.push_back({false, i});
        if (spanning) {
            SpanSink sink(s);
            if (!sink.open(target))
                return sinkFailure(s, sink, target);
            return writeArchive(s, sink, nullptr, ops, sources, true);
        }
        return commitWithFileSink(s, nullptr, ops, sources, true);
    }

    ExistingArchive old;
    if (int32_t rc = openExisting(s, old))
        return rc;
    std::unordered_map<std::string, size_t> byName;
    for (size_t i = 0; i < sources.size(); ++i)
        byName.emplace(sources[i].name, i);
    std::vector<Op> ops;
    std::vector<bool> placed(sources.size(), false);
    const auto &members = old.members();
    for (size_t i = 0; i < members.size(); ++i) {
        auto it = byName.find(members[i].name);
        if (it == byName.end()) {
            ops.push_back({true, i});
        } else if (!placed[it->second]) {
            // A file of the same name replaces the member where it stands.
            ops.push_back({false, it->second});
            placed[it->second] = true;
        }
    }
    for (size_t i = 0; i < sources.size(); ++i)
        if (!placed[i])
            ops.push_back({false, i});
    return commitWithFileSink(s, &old, ops, sources, false);
}

} // namespace kavo::zipwrite
