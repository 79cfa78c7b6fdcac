/*
 * Runs a TThread body on a std::thread and lets workers run functions on the UI thread through a
 * global queue of SyncCall pointers. One mutex and one condition variable guard that queue.
 * Synchronize queues a call, posts ServeSynchronizeQueue to the application, and blocks until the
 * UI thread marks the call done. WaitFor on the UI thread drains that queue while polling for the
 * worker's end, so a worker blocked in Synchronize can still finish. The same condition variable
 * signals both finished threads and completed calls.
 */
#include "framework/Thread.h"

#include "framework/Application.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct SyncCall {
    const std::function<void()> *fn;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_cv;
std::deque<SyncCall *> g_queue;

bool onUiThread()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object every thread counts as the UI thread, so Synchronize runs fn
    // directly.
    return !app || QThread::currentThread() == app->thread();
}

void runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        // Exceptions from fn go to the application's handler rather than escaping into the worker
        // or the event loop.
        Application().HandleException(std::current_exception());
    }
}

} // namespace

TThread::TThread(bool createSuspended)
{
    if (!createSuspended)
        Start();
}

TThread::~TThread()
{
    if (m_thread.joinable()) {
        // The destructor is running on the thread itself, and joining a thread from inside it
        // cannot succeed.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();  // a FreeOnTerminate thread deleting itself
        else {
            RequestStop();
            WaitFor();
        }
    }
}

void TThread::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread = std::thread(&TThread::threadMain, this);
}

void TThread::threadMain()
{
    Run();
    Finish();
    // This is set only after Finish, so WaitFor keeps serving the queue while OnNotify is being
    // delivered.
    m_finished.store(true);
    g_cv.notify_all();
    if (FreeOnTerminate)
        delete this;
}

void TThread::Finish()
{
    if (OnNotify)
        Synchronize([this] { OnNotify(*this); });
}

void TThread::WaitFor()
{
    if (!m_thread.joinable())
        return;
    if (onUiThread()) {
        std::unique_lock lock(g_mutex);
        while (!m_finished.load()) {
            lock.unlock();
            ServeSynchronizeQueue();
            lock.lock();
            // The 5 ms timeout rechecks both the queue and m_finished even if a notification
            // arrives between unlocking and waiting.
            g_cv.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    m_thread.join();
}

void TThread::Synchronize(const std::function<void()> &fn)
{
    if (onUiThread()) {
        runGuarded(fn);
        return;
    }
    // The call lives on this worker's stack; the queued pointer stays valid because the worker
    // does not return until done is set.
    SyncCall call{&fn};
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(&call);
    }
    g_cv.notify_all();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ServeSynchronizeQueue(); }, Qt::QueuedConnection);
    std::unique_lock lock(g_mutex);
    g_cv.wait(lock, [&] { return call.done; });
}

void TThread::ServeSynchronizeQueue()
{
    for (;;) {
        SyncCall *call = nullptr;
        {
            std::lock_guard lock(g_mutex);
            if (g_queue.empty())
                return;
            call = g_queue.front();
            g_queue.pop_front();
        }
        runGuarded(*call->fn);
        {
            std::lock_guard lock(g_mutex);
            // done is set under the mutex so that the worker's wait predicate sees it.
            call->done = true;
        }
        g_cv.notify_all();
    }
}
