/*
 * Checks InstanceLock, which tells whether another process already holds the lock for the same
 * program file name. OtherCopy forks a child that takes the lock and reports through one pipe
 * whether it found a previous holder. The child then blocks on a second pipe until Quit writes to
 * it, and Quit reaps it. The tests take locks in this process against that child. They also check
 * that a program started with fork and exec does not keep the lock alive once its holder is gone.
 */
#include "platform/instance/Instance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using kavo::platform::InstanceLock;

namespace {

// A second process that takes the lock and holds it until told to go.
struct OtherCopy {
    pid_t pid = -1;
    // The parent writes one byte here to let the child end. The child blocks reading it while it
    // holds the lock.
    int toChild[2] = {-1, -1};
    bool sawPrevious = false;

    // The constructor only returns after the child has answered, so the child's lock is held from
    // then on. If either pipe fails, pid stays -1.
    explicit OtherCopy(const std::string &program) {
        int fromChild[2];
        if (pipe(fromChild) != 0 || pipe(toChild) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            InstanceLock lock(program);
            // 'P' means a previous copy was found, 'H' means the child holds the lock itself, and
            // '?' means neither.
            char answer = lock.PreviousFound() ? 'P' : (lock.Holding() ? 'H' : '?');
            (void)!write(fromChild[1], &answer, 1);
            char go;
            (void)!read(toChild[0], &go, 1);
            // _exit ends the child without running the test framework's exit handlers.
            _exit(0);
        }
        // Closing the parent's copy of the write end lets read return end-of-file if the child
        // dies without answering. answer then stays 0 and sawPrevious stays false.
        close(fromChild[1]);
        char answer = 0;
        (void)!read(fromChild[0], &answer, 1);
        close(fromChild[0]);
        sawPrevious = answer == 'P';
    }
    void Quit() {
        if (pid <= 0)
            return;
        char go = 'x';
        (void)!write(toChild[1], &go, 1);
        int status;
        waitpid(pid, &status, 0);
        // Resetting pid makes the call from the destructor do nothing after an explicit Quit.
        pid = -1;
    }
    ~OtherCopy() { Quit(); }
};

} // namespace

// The lock is keyed by the file name alone: "/usr/bin/kavo32", "/opt/somewhere/kavo32" and
// "kavo32" all share one lock, while "kavo32-helper" has its own.
TEST(Instance, SecondCopyFindsTheFirstAndOnlyWhileItRuns) {
    {
        InstanceLock alone("/usr/bin/kavo32");
        EXPECT_FALSE(alone.PreviousFound()) << "started alone";
        EXPECT_TRUE(alone.Holding());
    }
    OtherCopy first("/opt/somewhere/kavo32");
    ASSERT_GT(first.pid, 0);
    EXPECT_FALSE(first.sawPrevious);
    {
        InstanceLock second("kavo32");
        EXPECT_TRUE(second.PreviousFound()) << "the lock is named by the program file, not its folder";
        EXPECT_FALSE(second.Holding());
        InstanceLock otherProgram("kavo32-helper");
        EXPECT_FALSE(otherProgram.PreviousFound());
    }
    first.Quit();
    InstanceLock afterwards("kavo32");
    EXPECT_FALSE(afterwards.PreviousFound()) << "a copy that ended leaves no lock behind";
}

// If the lock lived on in the started sleep process, next would still find a previous copy after
// lock.reset().
TEST(Instance, ProgramsWeStartDoNotInheritTheLock) {
    auto lock = std::make_unique<InstanceLock>("kavo32-inherit");
    ASSERT_TRUE(lock->Holding());
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "5", static_cast<char *>(nullptr));
        _exit(127);
    }
    // The pause gives the child time to exec before the lock is released.
    usleep(100 * 1000);
    lock.reset();  // we end; the program we started goes on running
    InstanceLock next("kavo32-inherit");
    EXPECT_FALSE(next.PreviousFound()) << "the started program kept the lock";
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}
