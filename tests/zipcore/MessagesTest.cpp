// The questions and notices of an extraction, with the answers the wizard gives.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::TempDir;
using kavo::test::Message;
using kavo::test::UnzipHarness;

namespace {

// Builds the shared source tree and archive for each test. The archive holds src/one.txt,
// src/two.txt and src/three.txt, plus a folder entry for src/. prepareDest makes a destination
// that already holds all three files with the content "old" and an early timestamp, so every
// member meets an existing, older file.
struct Fixture {
    TempDir dir;
    std::string zip;
    Fixture()
    {
        dir.write("src/one.txt", "one new");
        dir.write("src/two.txt", "two new");
        // 3 << 20 = 3,145,728 bytes of 't'. This is the member that the minor-progress cancel test
        // extracts on its own.
        dir.write("src/three.txt", std::string(3 << 20, 't'));
        zip = (dir / "a.zip").string();
        // The zip tool runs inside dir, so member names are relative and start with src/. A
        // nonzero exit fails the test, but construction still finishes.
        EXPECT_EQ(kavo::test::run("zip -q -r a.zip src", dir.path()), 0);
    }
    fs::path prepareDest(const std::string &name)
    {
        const fs::path dest = dir / name;
        // Both entries, access time and modification time, get the same early second with zero
        // nanoseconds. FreshenFlag compares against this time.
        const struct timespec past[2] = {{946684800, 0}, {946684800, 0}};
        for (const char *f : {"one.txt", "two.txt", "three.txt"})
            utimensat(AT_FDCWD, dir.write(name + "/src/" + f, "old").c_str(), past, 0);
        return dest;
    }
};

TEST(Messages, OverwriteAnswers)
{
    Fixture f;
    struct Row {
        int32_t answer;
        const char *expectOne;
        int questions; // for the three files
    };
    // 6 replaces one file and asks again; 7 keeps it; 5 replaces this and every later file.
    for (const Row r : {Row{kAnswerYes, "one new", 3}, Row{kAnswerNo, "old", 3}, Row{kAnswerOverwriteAll, "one new", 1}}) {
        // Each answer gets its own folder, such as dest6, so files replaced in one row cannot
        // change what the next row finds.
        const fs::path dest = f.prepareDest("dest" + std::to_string(r.answer));
        UnzipHarness h;
        // The harness gives this answer to every question it is asked, because no answer list is
        // set.
        h.defaultAnswer = r.answer;
        EXPECT_TRUE(h.extractMatching(f.zip, "*.txt", dest.string())) << h.unzip.ErrorCode;
        EXPECT_EQ(TempDir::read(dest / "src/one.txt"), r.expectOne);
        EXPECT_EQ(h.countOf(kMsgOverwrite), r.questions);
        const Message *q = h.last(kMsgOverwrite);
        ASSERT_NE(q, nullptr);
        // text1 must contain the destination path, and text2 must start with it. rfind with
        // position 0 only matches at the start.
        EXPECT_NE(q->text1.find(dest.string()), std::string::npos);
        EXPECT_EQ(q->text2.rfind(dest.string(), 0), 0u);
        ASSERT_NE(h.last(kMsgEnd), nullptr);
        // An end message with p1 equal to 0 marks a finished extraction, even when files were
        // kept.
        EXPECT_EQ(h.last(kMsgEnd)->p1, 0);
    }
}

TEST(Messages, CancelAtAnOverwriteQuestionEndsWith48)
{
    Fixture f;
    const fs::path dest = f.prepareDest("dest");
    UnzipHarness h;
    // Answers are used in order: the first question gets Yes and replaces its file, and the second
    // gets Cancel and stops the run.
    h.answers = {kAnswerYes, kAnswerCancel};
    EXPECT_FALSE(h.extractMatching(f.zip, "*.txt", dest.string()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrCancelled);
    EXPECT_EQ(h.countOf(kMsgOverwrite), 2);
    ASSERT_NE(h.last(kMsgEnd), nullptr);
    EXPECT_EQ(h.last(kMsgEnd)->p1, kEndCancelledUnzip);
    // The count does not depend on which member the archive lists first, so the test never names
    // the replaced file.
    int replaced = 0;
    for (const char *name : {"one.txt", "two.txt", "three.txt"})
        replaced += TempDir::read(dest / "src" / name) != "old";
    EXPECT_EQ(replaced, 1);
}

TEST(Messages, OverwriteFlagAndFreshenAskNothing)
{
    Fixture f;
    const fs::path dest = f.prepareDest("dest");
    UnzipHarness h;
    // OverWriteFlag replaces files without asking. NoDirectoryNamesFlag drops the src/ prefix, so
    // each file lands directly in dest.
    h.unzip.Options.Include(TUnzipFlag::OverWriteFlag).Include(TUnzipFlag::NoDirectoryNamesFlag);
    EXPECT_TRUE(h.extractMatching(f.zip, "*.*", dest.string()));
    EXPECT_EQ(h.countOf(kMsgOverwrite), 0);
    EXPECT_EQ(TempDir::read(dest / "one.txt"), "one new"); // flat, without the folder

    // Freshen: only files that exist and are older.
    const fs::path fresh = f.prepareDest("fresh");
    // Freshen must not create a file that is missing, so two.txt has to stay absent.
    fs::remove(fresh / "src/two.txt");
    // three.txt becomes newer than its member, so it keeps "old". one.txt is still older, so it is
    // the only file replaced.
    const struct timespec future[2] = {{4000000000, 0}, {4000000000, 0}};
    utimensat(AT_FDCWD, (fresh / "src/three.txt").c_str(), future, 0);
    UnzipHarness g;
    g.unzip.Options.Include(TUnzipFlag::FreshenFlag);
    EXPECT_TRUE(g.extractMatching(f.zip, "*.*", fresh.string()));
    EXPECT_EQ(TempDir::read(fresh / "src/one.txt"), "one new");
    EXPECT_FALSE(fs::exists(fresh / "src/two.txt"));
    EXPECT_EQ(TempDir::read(fresh / "src/three.txt"), "old");
    EXPECT_EQ(g.countOf(kMsgOverwrite), 0);
}

TEST(Messages, CancelFromMinorProgressLeavesNoPartialFile)
{
    Fixture f;
    const fs::path dest = f.dir / "dest";
    UnzipHarness h;
    // The harness asks to cancel from the minor progress callback once it reaches its halfway
    // report. The quoted pattern selects exactly the large member.
    h.cancelMinorAt50 = true;
    EXPECT_FALSE(h.extractMatching(f.zip, "\"src/three.txt\"", dest.string()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrCancelled);
    EXPECT_FALSE(fs::exists(dest / "src/three.txt"));
    // Only the folder entry src/ remains; treeOf marks folders with a trailing slash. The
    // cancelled file must not leave a partial copy behind.
    EXPECT_EQ(kavo::test::treeOf(dest), std::vector<std::string>{"src/"});
    EXPECT_EQ(h.last(kMsgEnd)->p1, kEndCancelledUnzip);

    // Without USO_MINORCANCEL the minor answer is ignored.
    UnzipHarness g;
    g.cancelMinorAt50 = true;
    // Clearing the sub-options removes USO_MINORCANCEL. The same cancel request is then ignored
    // and the whole 3 MiB file is written.
    g.unzip.wUnzipSubOptions = {};
    EXPECT_TRUE(g.extractMatching(f.zip, "\"src/three.txt\"", dest.string()));
    EXPECT_EQ(fs::file_size(dest / "src/three.txt"), 3u << 20);
    // The major progress callback still runs when the minor cancel is ignored.
    EXPECT_GT(g.majorCalls, 0);
}

TEST(Messages, ReadOnlyFileNeedsTheSubOption)
{
    Fixture f;
    const fs::path dest = f.prepareDest("dest");
    // Mode 0444 makes the existing file read-only. OverWriteFlag alone is not enough to replace
    // it.
    chmod((dest / "src/one.txt").c_str(), 0444);
    UnzipHarness h;
    h.unzip.Options.Include(TUnzipFlag::OverWriteFlag);
    h.unzip.wUnzipSubOptions = {};
    EXPECT_FALSE(h.extractMatching(f.zip, "\"src/one.txt\"", dest.string()));
    // The read-only file is skipped, not failed: the call returns false with kErrSkipped, and the
    // old content stays.
    EXPECT_EQ(h.unzip.ErrorCode, kErrSkipped);
    EXPECT_EQ(TempDir::read(dest / "src/one.txt"), "old");
    // The same harness is reused with USO_OVERWRITE_RO as its only sub-option, which allows the
    // read-only file to be replaced.
    h.unzip.wUnzipSubOptions = TUnzipSubOptions{TUnzipSubOption::USO_OVERWRITE_RO};
    EXPECT_TRUE(h.extractMatching(f.zip, "\"src/one.txt\"", dest.string()));
    EXPECT_EQ(TempDir::read(dest / "src/one.txt"), "one new");
}

TEST(Messages, PasswordVerdictsForBothEncryptions)
{
    TempDir dir;
    dir.write("src/note.txt", std::string(10000, 'n'));
    // zip -P uses the traditional cipher. The 7z archive, made only when the tool exists, uses
    // AES-256, and two stored fixtures add AES-128 and AES-256.
    ASSERT_EQ(kavo::test::run("zip -q -r -P right pk.zip src", dir.path()), 0);
    std::vector<std::string> archives = {(dir / "pk.zip").string()};
    if (kavo::test::haveTool("7z")) {
        ASSERT_EQ(kavo::test::run("7z a -bd -tzip -mem=AES256 -pright aes.zip src", dir.path()), 0);
        archives.push_back((dir / "aes.zip").string());
    }
    archives.push_back(kavo::test::sourcePath("fixtures/zip/aes128.zip"));
    archives.push_back(kavo::test::sourcePath("fixtures/zip/aes256.zip"));
    for (const std::string &zip : archives) {
        SCOPED_TRACE(zip);
        UnzipHarness h;
        const auto items = h.list(zip);
        ASSERT_FALSE(items.empty());
        // The last listed item is the encrypted file. Earlier items may be the src/ folder entry,
        // which has no data to check.
        const int last = static_cast<int>(items.size()) - 1;
        EXPECT_TRUE(h.passwordFits(zip, last, "right"));
        EXPECT_FALSE(h.passwordFits(zip, last, "wrong"));
        // On a wrong password, the bad-password notice names the member in text2.
        EXPECT_EQ(h.last(kMsgBadPassword)->text2, std::string(items[static_cast<size_t>(last)].fileName));
        // An empty password must be rejected as well.
        EXPECT_FALSE(h.passwordFits(zip, last, ""));

        // Extracting with a wrong password fails with its code and writes nothing.
        TempDir out;
        h.unzip.lpszDecryptCode().SetText("wrong");
        EXPECT_FALSE(h.extractMatching(zip, "*.*", out.str()));
        // The traditional cipher checks one byte of its random header: one
        // wrong password in 256 passes it, and the data then fails to inflate
        // or fails its CRC instead.
        if (zip.ends_with("pk.zip")) {
            const int32_t code = h.unzip.ErrorCode;
            EXPECT_TRUE(code == kErrBadPassword || code == kErrBadData || code == kErrCrc) << code;
        } else {
            EXPECT_EQ(h.unzip.ErrorCode, kErrBadPassword);
        }
        // The tree holds one entry for each listed item except the file, so only folders were
        // made.
        EXPECT_EQ(kavo::test::treeOf(out.path()).size(), items.size() - 1); // only the folder(s)
        // Without DecryptFlag the member asks for a password.
        h.unzip.Options.Exclude(TUnzipFlag::DecryptFlag);
        EXPECT_FALSE(h.extractMatching(zip, "*.*", out.str()));
        EXPECT_EQ(h.unzip.ErrorCode, kErrNeedPassword);
    }
}

TEST(Messages, QuietSuppressesNoticesDiagnosticAddsThem)
{
    Fixture f;
    UnzipHarness h;
    h.unzip.Options.Include(TUnzipFlag::QuietFlag);
    // No member matches "nothing*". With QuietFlag the failure still sets kErrNoMatch but sends no
    // message at all, not even the end message.
    EXPECT_FALSE(h.extractMatching(f.zip, "nothing*", (f.dir / "d").string()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrNoMatch);
    EXPECT_TRUE(h.messages.empty());
    // The options are replaced as a whole. RecurseFlag is needed so that "*.*" reaches members
    // inside src/.
    h.unzip.Options = TUnzipFlags{TUnzipFlag::bDiagnostic, TUnzipFlag::RecurseFlag};
    EXPECT_TRUE(h.extractMatching(f.zip, "*.*", (f.dir / "d").string()));
    // 4 = one notice for the src/ folder plus one for each of the three files.
    EXPECT_EQ(h.countOf(kMsgNotice), 4); // the folder and three files
}

TEST(Messages, WildcardsWithoutRecurseStayInTheirFolder)
{
    Fixture f;
    UnzipHarness h;
    // With no flags, RecurseFlag is off. A wildcard then matches only names in its own folder, and
    // "*.txt" finds nothing at the archive root.
    h.unzip.Options = {};
    EXPECT_FALSE(h.extractMatching(f.zip, "*.txt", (f.dir / "d").string()));
    EXPECT_EQ(h.unzip.ErrorCode, kErrNoMatch);
    EXPECT_TRUE(h.extractMatching(f.zip, "src/*.txt", (f.dir / "d").string()));
    // Matching ignores case. The file is still written under the archive's own spelling,
    // src/one.txt.
    EXPECT_TRUE(h.extractMatching(f.zip, "SRC/ONE.*", (f.dir / "e").string()));
    EXPECT_TRUE(fs::exists(f.dir / "e/src/one.txt"));
}

TEST(Messages, LineEndingsConvertedForTextMembers)
{
    TempDir dir;
    dir.write("t.txt", "a\nb\r\nc\n");
    ASSERT_EQ(kavo::test::run("zip -q t.zip t.txt", dir.path()), 0); // zip marks it as text
    UnzipHarness h;
    // bLF2CRLFFlag turns each bare LF into CRLF and leaves an existing CRLF as it is, so
    // "a\nb\r\nc\n" becomes "a\r\nb\r\nc\r\n".
    h.unzip.Options.Include(TUnzipFlag::bLF2CRLFFlag);
    ASSERT_TRUE(h.extractMatching((dir / "t.zip").string(), "*.*", (dir / "out").string()));
    EXPECT_EQ(TempDir::read(dir / "out/t.txt"), "a\r\nb\r\nc\r\n");
}

} // namespace
