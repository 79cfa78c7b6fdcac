#pragma once
// An archive being changed: its members as ranges of raw bytes that the new
// archive copies unchanged, with the central entries to write for them.

#include "platform/core/UniqueFd.h"
#include "zipcore/write/ZipRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavo::zip {
class ArchiveFile;
}

namespace kavo::zipwrite {

struct ExistingMember {
    CentralEntry central;   // offsets as in the old archive
    std::string name;       // decoded (UTF-8) name, for matching
    uint64_t start = 0;     // local header
    uint64_t end = 0;       // past the data and its descriptor
    int64_t mtime = 0;      // UTC seconds
    bool exactTime = false; // from a timestamp extra (else from the 2-second DOS time)
};

class ExistingArchive {
public:
    ExistingArchive();
    ~ExistingArchive();

    // Reads the archive. Returns an EngineError: kErrOpenArchive, kErrNotZip,
    // kErrBadCentralDir, kErrSpanned (a member of a multi-disk set).
    int32_t open(const std::string &path);

    int fd() const { return m_fd.get(); }
    const std::vector<ExistingMember> &members() const { return m_members; }
    const std::string &comment() const { return m_comment; }
    // Bytes before the first member (a self-extractor), copied on as they are.
    uint64_t prefixLength() const { return m_prefix; }

private:
    kavo::platform::UniqueFd m_fd;
    std::unique_ptr<kavo::zip::ArchiveFile> m_file;
    std::vector<ExistingMember> m_members;
    std::string m_comment;
    uint64_t m_prefix = 0;
};

} // namespace kavo::zipwrite
