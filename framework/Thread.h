#pragma once
#include <atomic>
#include <functional>
#include <thread>

// A worker thread with a stop request and synchronous notices on the UI
// thread. Run() is the body; Finish() runs on the worker after it, and by
// default delivers OnNotify on the UI thread while the worker waits.
// A FreeOnTerminate thread deletes itself when it ends: never WaitFor it.
class TThread {
public:
    explicit TThread(bool createSuspended);
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    void Start();
    void RequestStop() { m_stopRequested.store(true); }
    bool StopRequested() const { return m_stopRequested.load(); }
    bool Finished() const { return m_finished.load(); }
    // Waits for the thread to end; on the UI thread it keeps serving the
    // thread's Synchronize calls meanwhile, so the two never deadlock.
    void WaitFor();

    bool FreeOnTerminate = false;
    std::function<void(TThread &)> OnNotify;

    // Runs fn on the UI thread and waits until it has returned. Called on
    // the UI thread itself, it simply runs fn.
    static void Synchronize(const std::function<void()> &fn);
    // Serves pending Synchronize calls; the UI thread's event loop does this
    // on its own, long loops on the UI thread may call it.
    static void ServeSynchronizeQueue();

protected:
    virtual void Run() = 0;
    virtual void Finish();

private:
    void threadMain();

    std::thread m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    bool m_started = false;
};
