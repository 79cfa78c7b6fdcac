#pragma once
// Writing small, already verified members to their files on worker threads.
//
// Creating a small file is nearly all kernel work (inode, directory entry,
// rename), and that work runs in parallel across folders: two threads create
// a tree of tiny files in about 0.57 of the time one takes. The caller's
// thread keeps everything that must happen in member order (decisions,
// questions, decoding with its CRC check, callbacks) and hands each decoded
// member to a lane; members of one folder always take the same lane (the
// kernel serialises creation inside one folder anyway), and the queue is long
// enough to span several folders, so archives stored folder by folder keep
// both lanes busy. Failures are collected for the caller to report.
#include "platform/core/UniqueFd.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace kavo::unzip {

// A unique name for a member's file while it is written.
std::string temporaryName();
mode_t currentUmask();

// Writes data to a file that takes the name `name` in the folder only when it
// is complete, with mode and time. Returns an EngineError (kOk or kErrWrite);
// nothing is left behind on failure or when the process dies.
int32_t writeWholeFile(int folderFd, const std::string &name, const uint8_t *data, size_t size, mode_t mode,
                       int64_t mtime);

struct FileJob {
    size_t index = 0; // the member's index, for failures
    std::shared_ptr<const kavo::platform::UniqueFd> folder; // shared by the jobs of one folder, closed after the last
    std::string name;
    std::vector<uint8_t> data;
    mode_t mode = 0;
    int64_t mtime = 0;
};

class FileWriters {
public:
    explicit FileWriters(unsigned lanes);
    ~FileWriters();
    FileWriters(const FileWriters &) = delete;
    FileWriters &operator=(const FileWriters &) = delete;

    // Queues a job on the lane of its folder; waits while too much is queued.
    void submit(FileJob job, size_t folderHash);
    // Waits until every queued job is written.
    void drain();
    // The failures so far (member index, EngineError), oldest first.
    std::vector<std::pair<size_t, int32_t>> takeFailures();

    static constexpr size_t kMaxMemberSize = 1u << 20;

private:
    struct Lane {
        std::deque<FileJob> jobs;
        bool busy = false;
        std::thread thread;
    };
    void run(Lane &lane);

    std::mutex m_mutex;
    std::condition_variable m_work, m_room;
    std::vector<Lane> m_lanes;
    size_t m_queuedBytes = 0;
    size_t m_queuedJobs = 0;
    bool m_stopping = false;
    std::vector<std::pair<size_t, int32_t>> m_failures;
};

} // namespace kavo::unzip
