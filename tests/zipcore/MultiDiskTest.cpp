// Multi-disk sets: split files side by side, and a set whose disks all carry
// the archive's name on a (simulated) removable volume, asked for last disk first.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::Message;
using kavo::test::TempDir;
using kavo::test::UnzipHarness;

namespace {

struct SplitSet {
    TempDir dir;
    std::vector<fs::path> disks; // in order, the last holds the directory
    SplitSet()
    {
        std::mt19937 rng(7);
        for (int i = 0; i < 6; ++i) {
            std::string data(60000, '\0');
            for (char &c : data)
                c = static_cast<char>(rng());
            dir.write("src/file" + std::to_string(i) + ".bin", data);
        }
        EXPECT_EQ(kavo::test::run("zip -q -r -0 -s 64k set.zip src", dir.path()), 0);
        for (int k = 1; fs::exists(dir / ("set.z" + std::string(k < 10 ? "0" : "") + std::to_string(k))); ++k)
            disks.push_back(dir / ("set.z" + std::string(k < 10 ? "0" : "") + std::to_string(k)));
        disks.push_back(dir / "set.zip");
    }
};

void expectSameFiles(const fs::path &src, const fs::path &out)
{
    for (const auto &e : fs::directory_iterator(src))
        EXPECT_EQ(TempDir::read(out / e.path().filename()), TempDir::read(e.path())) << e.path();
}

TEST(MultiDisk, SplitFilesSideBySide)
{
    SplitSet set;
    ASSERT_GE(set.disks.size(), 3u);
    UnzipHarness h;
    const auto items = h.list((set.dir / "set.zip").string());
    ASSERT_EQ(items.size(), 7u);
    for (const auto &i : items)
        EXPECT_TRUE(h.extractIndex((set.dir / "set.zip").string(), i.index, (set.dir / "out").string()))
            << i.fileName << " " << h.unzip.ErrorCode;
    expectSameFiles(set.dir / "src", set.dir / "out/src");
    EXPECT_EQ(h.countOf(kMsgInsertDisk) + h.countOf(kMsgInsertDiskOf), 0);

    // A missing part on a fixed drive: a clear code, no prompt.
    TempDir partial;
    for (size_t k = 1; k < set.disks.size(); ++k)
        fs::copy_file(set.disks[k], partial / set.disks[k].filename());
    UnzipHarness g;
    EXPECT_TRUE(g.list((partial / "set.zip").string()).empty());
    EXPECT_EQ(g.unzip.ErrorCode, kErrDiskMissing);
    EXPECT_EQ(g.countOf(kMsgInsertDisk) + g.countOf(kMsgInsertDiskOf), 0);
}

class Floppy : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_drive.path());
        const std::string volumes = m_drive.str() + "=1474560";
        setenv("KAVO_SIMULATED_REMOVABLE", volumes.c_str(), 1);
    }
    void TearDown() override { unsetenv("KAVO_SIMULATED_REMOVABLE"); }
    // Puts disk k (0-based) of the set into the drive, under the archive's name.
    void insert(const SplitSet &set, size_t k)
    {
        fs::copy_file(set.disks[k], m_drive / "new.tmp", fs::copy_options::overwrite_existing);
        fs::rename(m_drive / "new.tmp", m_drive / "set.zip");
        m_inserted = k;
    }
    TempDir m_drive;
    size_t m_inserted = 0;
};

TEST_F(Floppy, AsksForTheLastDiskFirstThenEachDiskByNumber)
{
    SplitSet set;
    const size_t n = set.disks.size();
    insert(set, 0);
    UnzipHarness h;
    h.onQuestion = [&](const Message &m) {
        if (m.id == kMsgInsertDisk && m.p2 == -1)
            insert(set, n - 1);
        else if (m.id == kMsgInsertDiskOf)
            insert(set, static_cast<size_t>(m.p1 - 1));
    };
    const std::string zip = (m_drive / "set.zip").string();
    const auto items = h.list(zip);
    ASSERT_EQ(items.size(), 7u) << h.unzip.ErrorCode;
    ASSERT_GE(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0].id, kMsgInsertDisk);
    EXPECT_NE(h.messages[0].p1, -1);
    EXPECT_EQ(h.messages[0].p2, -1);

    TempDir out;
    for (const auto &i : items)
        EXPECT_TRUE(h.extractIndex(zip, i.index, out.str())) << i.fileName << " " << h.unzip.ErrorCode;
    expectSameFiles(set.dir / "src", out / "src");
    const Message *ask = h.last(kMsgInsertDiskOf);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->p2, static_cast<int32_t>(n));
}

TEST_F(Floppy, RefusingADiskCancels)
{
    SplitSet set;
    insert(set, 0);
    UnzipHarness h;
    h.defaultAnswer = kAnswerCancel;
    EXPECT_TRUE(h.list((m_drive / "set.zip").string()).empty());
    EXPECT_EQ(h.unzip.ErrorCode, kErrCancelled);
    EXPECT_EQ(h.countOf(kMsgInsertDisk), 1);
}

} // namespace
