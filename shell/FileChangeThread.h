#pragma once
// A worker that waits for one change in one directory, tells its owner on the
// UI thread, and ends.  It frees itself: after RequestStop() the owner never
// touches it again, and a stopped watcher never delivers its notice.

#include "framework/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kavo::platform {
class DirectoryChangeNotification;
}

enum TChangeFilter : uint8_t { cfFileName, cfDirName, cfAttributes, cfSize, cfLastWrite, cfSecurity };
// A set of TChangeFilter: bit (1 << element).
using TChangeFilters = uint8_t;
constexpr TChangeFilters ChangeFilterBit(TChangeFilter f) { return static_cast<TChangeFilters>(1u << f); }

class TFileChangeThread : public TThread {
public:
    TFileChangeThread(const std::string &directory, TChangeFilters filter, bool watchSubtree);
    ~TFileChangeThread() override;

    // The notice, run on the UI thread while the worker waits.  Assign it right
    // after creation; it is read on the UI thread only.
    std::function<void(TFileChangeThread &)> OnChanged;

    bool Stopped = false;
    const std::string Directory;
    const bool WatchSubtree;
    const TChangeFilters Filter;

    // The platform filter: the OR of the selected kinds' bits.
    uint32_t NotifyFilter() const;

    // Watchers alive in this process (ended ones have freed themselves).
    static int LiveCount();

protected:
    void Run() override;
    void Finish() override;

private:
    std::unique_ptr<kavo::platform::DirectoryChangeNotification> ChangeHandle;
};
