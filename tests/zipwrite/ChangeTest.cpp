// Deleting, refreshing and adding members of an existing archive.
#include "tests/common/TempDir.h"
#include "tests/zipwrite/ZipTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <utime.h>

using namespace kavo::test;
namespace fs = std::filesystem;

namespace {

// Five files zipped with their folder names, as the program's creation does.
struct Fixture {
    // Builds f0.txt to f4.txt, of 20,000 + i × 1,000 bytes each, and zips them with their full
    // folder paths using ZipRun's defaults.
    Fixture()
    {
        for (int i = 0; i < 5; ++i) {
            fs::path p = dir.path() / "src" / ("f" + std::to_string(i) + ".txt");
            writeFile(p, textBytes(20000 + i * 1000, i));
            files.push_back(p);
            // Back-date the files so a rewrite is plainly newer.
            struct utimbuf t {1600000000, 1600000000};
            // utime sets both the access and modification times to the same fixed past moment.
            utime(p.c_str(), &t);
        }
        archive = (dir.path() / "a.zip").string();
        ZipRun r;
        // EXPECT instead of ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void, and a constructor does not qualify.
        EXPECT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(paths())));
    }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> v;
        for (const fs::path &p : files)
            v.push_back(p.string());
        return v;
    }
    // The stored name is the absolute path without its leading '/'. Example: /tmp/t/src/f1.txt
    // becomes tmp/t/src/f1.txt.
    std::string member(int i) const { return files[i].string().substr(1); }

    TempDir dir;
    std::vector<fs::path> files;
    std::string archive;
};

std::string extracted(const std::string &archive, const TempDir &dir, const std::string &member)
{
    fs::path out = dir.path() / "out";
    // Emptying out first keeps files from an earlier extraction from answering the read.
    fs::remove_all(out);
    fs::create_directories(out);
    EXPECT_TRUE(extractAll(archive, out.string()));
    return readFile(out / member);
}

} // namespace

TEST(ZipChange, DeleteAtStartMiddleAndEnd)
{
    // Deletes the first, a middle and the last member, so every position gets a turn.
    for (int victim : {0, 2, 4}) {
        SCOPED_TRACE(victim);
        Fixture f;
        ZipRun r;
        ASSERT_TRUE(r.run(TZipFile::zaDelete, f.archive, itemList({f.member(victim)}))) << r.zip.ErrorCode;
        std::vector<std::string> names = listMembers(f.archive);
        ASSERT_EQ(names.size(), 4u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(std::count(names.begin(), names.end(), f.member(i)), i == victim ? 0 : 1);
        EXPECT_EQ(peersReject(f.archive), "");
        // The following member, wrapping to f0 when f4 is deleted, must still extract intact after
        // the rewrite.
        EXPECT_EQ(extracted(f.archive, f.dir, f.member((victim + 1) % 5)), readFile(f.files[(victim + 1) % 5]));
    }
}

TEST(ZipChange, DeleteByPatternFindsTheNoteInAnyFolder)
{
    Fixture f;
    fs::path note = f.dir.path() / "work" / "autonote.txt";
    writeFile(note, "note\r\n");
    ZipRun add;
    ASSERT_TRUE(add.run(TZipFile::zaAdd, f.archive, itemList({note.string()})));
    ASSERT_EQ(listMembers(f.archive).size(), 6u);
    ZipRun del;
    // The pattern is passed as a plain string; its leading '*' spans the folder part of the note's
    // stored name.
    ASSERT_TRUE(del.run(TZipFile::zaDelete, f.archive, "*autonote.txt"));
    EXPECT_EQ(listMembers(f.archive).size(), 5u);
    EXPECT_EQ(peersReject(f.archive), "");
}

TEST(ZipChange, UpdateReplacesNewerFilesInPlace)
{
    for (int victim : {0, 2, 4}) {
        SCOPED_TRACE(victim);
        Fixture f;
        // Rewriting gives this file a modification time newer than the back-dated member.
        writeFile(f.files[victim], "changed content " + textBytes(3000, 99));
        // Content of a neighbour before the update, for comparison afterwards.
        std::string before = extracted(f.archive, f.dir, f.member((victim + 1) % 5));
        ZipRun r;
        // The update list holds every member; only the newer file is taken.
        std::vector<std::string> members;
        for (int i = 0; i < 5; ++i)
            members.push_back(f.member(i));
        ASSERT_TRUE(r.run(TZipFile::zaUpdate, f.archive, itemList(members))) << r.zip.ErrorCode;
        // Member order in the listing is archive order, so the replaced member must keep its
        // index.
        EXPECT_EQ(listMembers(f.archive)[victim], f.member(victim)); // same place
        EXPECT_EQ(extracted(f.archive, f.dir, f.member(victim)), readFile(f.files[victim]));
        EXPECT_EQ(extracted(f.archive, f.dir, f.member((victim + 1) % 5)), before);
        EXPECT_EQ(peersReject(f.archive), "");
    }
}

TEST(ZipChange, UpdateWithNothingNewerLeavesTheArchiveAlone)
{
    Fixture f;
    std::string before = readFile(f.archive);
    struct stat st0;
    stat(f.archive.c_str(), &st0);
    ZipRun r;
    // Nothing has changed since the fixture zipped the files, so no member is newer.
    ASSERT_TRUE(r.run(TZipFile::zaUpdate, f.archive, itemList({f.member(1), f.member(3)})));
    struct stat st1;
    stat(f.archive.c_str(), &st1);
    EXPECT_EQ(readFile(f.archive), before);
    // The same inode shows the archive file was left in place, not replaced by a new file.
    EXPECT_EQ(st0.st_ino, st1.st_ino);
}

TEST(ZipChange, UpdateOfAMissingFileKeepsTheMemberWithANotice)
{
    Fixture f;
    fs::remove(f.files[1]);
    ZipRun r;
    ASSERT_TRUE(r.run(TZipFile::zaUpdate, f.archive, itemList({f.member(1)})));
    EXPECT_EQ(listMembers(f.archive).size(), 5u);
    bool noticed = false;
    for (const RecordedMessage &m : r.messages)
        noticed |= m.id == 12 && m.text2 == f.member(1);
    EXPECT_TRUE(noticed);
}

TEST(ZipChange, AddReplacesSameNameAndAppendsNew)
{
    Fixture f;
    writeFile(f.files[2], "new two");
    fs::path extra = f.dir.path() / "src" / "z.txt";
    writeFile(extra, "zzz");
    ZipRun r;
    ASSERT_TRUE(r.run(TZipFile::zaAdd, f.archive, itemList({f.files[2].string(), extra.string()})));
    std::vector<std::string> names = listMembers(f.archive);
    ASSERT_EQ(names.size(), 6u);
    // A same-name add keeps index 2; the new file is appended as the sixth member.
    EXPECT_EQ(names[2], f.member(2));
    EXPECT_EQ(names[5], extra.string().substr(1));
    EXPECT_EQ(extracted(f.archive, f.dir, f.member(2)), "new two");
    EXPECT_EQ(peersReject(f.archive), "");
}

TEST(ZipChange, ArchivesOfOtherToolsCanBeChanged)
{
    if (!haveTool("zip"))
        GTEST_SKIP() << "Info-ZIP zip not installed";
    Fixture f;
    std::string theirs = (f.dir.path() / "theirs.zip").string();
    // zip runs inside src, so members carry bare names such as f3.txt; the second zip -z reads an
    // archive comment from standard input.
    ASSERT_EQ(shell("cd '" + (f.dir.path() / "src").string() + "' && zip -qr '" + theirs +
                    "' . && echo comment | zip -qz '" + theirs + "'"),
              0);
    ZipRun r;
    ASSERT_TRUE(r.run(TZipFile::zaDelete, theirs, "f3.txt")) << r.zip.ErrorCode;
    EXPECT_EQ(listMembers(theirs).size(), 4u);
    EXPECT_EQ(peersReject(theirs), "");
    std::string out;
    shell("unzip -z '" + theirs + "'", &out);
    // The archive comment must survive the rewrite.
    EXPECT_NE(out.find("comment"), std::string::npos);
}

TEST(ZipChange, ArchiveBehindALinkIsChangedWhereItLies)
{
    Fixture f;
    fs::path link = f.dir.path() / "link.zip";
    fs::create_symlink(f.archive, link);
    ZipRun r;
    ASSERT_TRUE(r.run(TZipFile::zaDelete, link.string(), itemList({f.member(0)})));
    // The link is still a link, and the target behind it lost a member, so the archive was
    // rewritten where it lies.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(listMembers(f.archive).size(), 4u);
}

// The end message counts what a call changed, for a caller that must say
// what was really done: members removed, or written from files.
TEST(ZipChange, EndMessageCountsTheMembersChanged)
{
    Fixture f;
    writeFile(f.files[3], "newer " + textBytes(100, 7));
    const fs::path extra = f.dir.path() / "src" / "extra.txt";
    writeFile(extra, "extra");
    struct Step {
        int action;
        std::vector<std::string> items;
        int32_t changed;
    };
    // The steps run in order on the same archive. Delete f0 and f1 changes 2. Update f2 to f4
    // writes only f3, rewritten above, giving 1. Updating f2 again gives 0. Adding extra and f4
    // gives 2, since add writes both.
    const Step steps[] = {
        {TZipFile::zaDelete, {f.member(0), f.member(1)}, 2},
        {TZipFile::zaUpdate, {f.member(2), f.member(3), f.member(4)}, 1},  // only the newer file
        {TZipFile::zaUpdate, {f.member(2)}, 0},                          // nothing newer: nothing written
        {TZipFile::zaAdd, {extra.string(), f.files[4].string()}, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.action);
        ZipRun r;
        ASSERT_TRUE(r.run(step.action, f.archive, itemList(step.items))) << r.zip.ErrorCode;
        ASSERT_FALSE(r.messages.empty());
        // The final message must be id 11, with 0 in p1 and the count of changed members in p2.
        EXPECT_EQ(r.messages.back().id, 11);
        EXPECT_EQ(r.messages.back().p1, 0);
        EXPECT_EQ(r.messages.back().p2, step.changed);
    }
    // A call that fails changed nothing.
    ZipRun failed;
    // The delete fails because no member has that name.
    EXPECT_FALSE(failed.run(TZipFile::zaDelete, f.archive, itemList({"no/such/member"})));
    EXPECT_EQ(failed.messages.back().p2, 0);
}
