#include "shell/FileChangeThread.h"

#include "platform/shellns/ChangeNotification.h"

namespace {
std::atomic<int> g_live{0};
constexpr int kPollMilliseconds = 10;
} // namespace

TFileChangeThread::TFileChangeThread(const std::string &directory, TChangeFilters filter, bool watchSubtree)
    : TThread(true), Directory(directory), WatchSubtree(watchSubtree), Filter(filter)
{
    g_live.fetch_add(1);
    FreeOnTerminate = true;
    // Watching starts here, not on the worker: a change made right after
    // creation is never missed, however late the worker gets to run.
    ChangeHandle = std::make_unique<kavo::platform::DirectoryChangeNotification>(Directory, WatchSubtree,
                                                                                  NotifyFilter());
    Start();  // only now that every field is set
}

TFileChangeThread::~TFileChangeThread() { g_live.fetch_sub(1); }

int TFileChangeThread::LiveCount() { return g_live.load(); }

uint32_t TFileChangeThread::NotifyFilter() const
{
    using namespace kavo::platform;
    static constexpr uint32_t bits[] = {
        FILE_NOTIFY_CHANGE_FILE_NAME, FILE_NOTIFY_CHANGE_DIR_NAME, FILE_NOTIFY_CHANGE_ATTRIBUTES,
        FILE_NOTIFY_CHANGE_SIZE,      FILE_NOTIFY_CHANGE_LAST_WRITE, FILE_NOTIFY_CHANGE_SECURITY,
    };
    uint32_t filter = 0;
    for (int element = cfFileName; element <= cfSecurity; ++element) {
        if (Filter & (1u << element))
            filter |= bits[element];
    }
    return filter;
}

void TFileChangeThread::Run()
{
    using Wait = kavo::platform::DirectoryChangeNotification::WaitResult;
    for (;;) {
        Wait result = ChangeHandle->Wait(kPollMilliseconds);
        if (StopRequested()) {
            Stopped = true;
            return;
        }
        if (result != Wait::Timeout)
            return;  // a change, or a wait that failed
    }
}

void TFileChangeThread::Finish()
{
    ChangeHandle.reset();
    if (Stopped || StopRequested())
        return;
    // The stop request comes from the UI thread, so testing it there again
    // closes the gap between this test and the notice.
    Synchronize([this] {
        if (!StopRequested() && OnChanged)
            OnChanged(*this);
    });
}
