/*
 * Checks PendingFile, which creates a file under a folder descriptor that gets its name only when
 * commit is called. The tests open the folder with O_DIRECTORY, create the file and write through
 * fd(), then look at the folder listing before and after commit. A writer that is dropped without
 * commit, or killed, must leave no entry at all.
 */
#include "platform/core/PendingFile.h"

#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using kavo::platform::PendingFile;
using kavo::platform::UniqueFd;
using kavo::test::TempDir;

namespace {

// Lists every entry name, hidden ones included, so that a leftover temporary file would be
// counted.
std::vector<std::string> namesIn(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Returns true only when a single write call wrote the whole text.
bool writeText(int fd, const std::string &text) { return write(fd, text.data(), text.size()) == ssize_t(text.size()); }

} // namespace

TEST(PendingFile, TakesItsNameOnlyOnCommit)
{
    TempDir dir;
    dir.write("old.txt", "old content");
    UniqueFd folder(open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    struct Case {
        const char *name;
        bool exists;
    };
    // With an existing name, the old content stays readable until commit replaces it. With a new
    // name, nothing appears until commit.
    for (const Case c : {Case{"old.txt", true}, Case{"new.txt", false}}) {
        SCOPED_TRACE(c.name);
        PendingFile file;
        ASSERT_EQ(file.create(folder.get(), c.name, 0644), 0);
        ASSERT_TRUE(writeText(file.fd(), "new content"));
        // Until the commit the folder shows nothing of it.
        EXPECT_EQ(std::filesystem::exists(dir / c.name), c.exists);
        if (c.exists) {
            EXPECT_EQ(TempDir::read(dir / c.name), "old content");
        }
        EXPECT_EQ(file.commit(), 0);
        EXPECT_EQ(TempDir::read(dir / c.name), "new content");
    }
    // Exactly the two named files remain, so no temporary entry is left behind.
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);
}

TEST(PendingFile, AbandonedOrKilledLeavesNothing)
{
    TempDir dir;
    UniqueFd folder(open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    {
        PendingFile file;
        ASSERT_EQ(file.create(folder.get(), "a.txt", 0644), 0);
        ASSERT_TRUE(writeText(file.fd(), "never named"));
    }
    // Stdio buffers are flushed before fork so that the child does not hold a copy of pending
    // output.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PendingFile file;
        // SIGKILL after writing 1 MiB means no destructor or cleanup can run. If create or write
        // fails, the child exits with 1 instead, which the WIFSIGNALED check catches.
        if (file.create(folder.get(), "b.txt", 0644) == 0 && writeText(file.fd(), std::string(1 << 20, 'x')))
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}
