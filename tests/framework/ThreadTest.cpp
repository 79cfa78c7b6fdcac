/*
 * Checks TThread through a Worker that counts loops until asked to stop. A suspended worker stays
 * idle until Start. The OnNotify handler is invoked on the application's own thread while that
 * thread waits in WaitFor. Synchronize called from that thread runs its function before returning.
 */
#include "framework/Thread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace {

class Worker : public TThread {
public:
    explicit Worker(bool suspended) : TThread(suspended) {}
    // Stopping and joining here keeps the thread from touching loops after the object is gone.
    ~Worker() override { RequestStop(); WaitFor(); }
    std::atomic<int> loops{0};

protected:
    void Run() override
    {
        while (!StopRequested())
            ++loops, std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

} // namespace

TEST(Thread, NoticeRunsOnTheUiThreadWhileTheUiThreadWaits)
{
    Worker worker(true);
    QThread *noticeThread = nullptr;
    worker.OnNotify = [&](TThread &) { noticeThread = QThread::currentThread(); };
    worker.Start();
    while (worker.loops < 3)
        std::this_thread::yield();
    worker.RequestStop();
    worker.WaitFor();  // must serve the notice instead of deadlocking
    EXPECT_EQ(noticeThread, QCoreApplication::instance()->thread());
}

TEST(Thread, SuspendedThreadDoesNotRunUntilStarted)
{
    Worker worker(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worker.loops, 0);
    EXPECT_FALSE(worker.Finished());
}

TEST(Thread, SynchronizeFromTheUiThreadRunsAtOnce)
{
    bool ran = false;
    TThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}
