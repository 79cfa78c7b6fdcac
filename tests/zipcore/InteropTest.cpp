// Archives made by other tools list and extract byte for byte: names, sizes,
// times, modes and links as in the files they were made from.
#include "tests/common/TempDir.h"
#include "tests/common/TestHome.h"
#include "tests/zipcore/UnzipHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kavo::engine;
using kavo::test::TempDir;
using kavo::test::UnzipHarness;

namespace {

// Used as both access and modification time of each source file and of folders b and b/d;
// expectSameTree expects it back on every extracted regular file.
constexpr time_t kStamp = 1622550896; // 2021-06-01, an even second

// The times are set last, after writing and chmod, because writing the content would change the
// modification time; the content is written before the mode is applied, so the 0444 file is still
// writable at that point.
void writeFile(const fs::path &p, const std::string &content, mode_t mode)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    chmod(p.c_str(), mode);
    const struct timespec t[2] = {{kStamp, 0}, {kStamp, 0}};
    utimensat(AT_FDCWD, p.c_str(), t, 0);
}

// A fixed seed gives the same bytes on every run; compressible data draws from only four letters,
// while the other mode gives full-range bytes that deflate barely shrinks.
std::string randomBytes(size_t n, unsigned seed, bool compressible)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = compressible ? static_cast<char>('a' + rng() % 4) : static_cast<char>(rng());
    return s;
}

// Holds a source tree of text, incompressible binary, an empty file in a nested folder, modes
// 0755, 0600 and 0444, a Unicode name and a relative symlink, all stamped with kStamp.
struct Source {
    TempDir dir;
    fs::path root;
    explicit Source(bool big)
    {
        root = dir / "src";
        std::string text;
        for (int i = 0; i < 500; ++i)
            text += "line " + std::to_string(i) + " of some text to compress\n";
        writeFile(root / "a.txt", text, 0644);
        writeFile(root / "b/c.bin", randomBytes(200000, 1, false), 0600);
        writeFile(root / "b/d/empty", "", 0644);
        writeFile(root / "exec.sh", "#!/bin/sh\necho hi\n", 0755);
        writeFile(root / "ro.txt", "read only\n", 0444);
        writeFile(root / "ünï 名.txt", text, 0644);
        // Above the whole-member bound: streams through zlib.
        if (big)
            writeFile(root / "big.bin", randomBytes(17u << 20, 2, true), 0644);
        // The link target is relative, so the test can compare it as stored text after extraction.
        symlink("a.txt", (root / "link").c_str());
        for (const char *d : {"b/d", "b"}) {
            const struct timespec t[2] = {{kStamp, 0}, {kStamp, 0}};
            utimensat(AT_FDCWD, (root / d).c_str(), t, 0);
        }
    }
};

Source &source(bool big)
{
    // Both trees are built on the first call, whatever big is, and are then shared by every case,
    // so no case may change them.
    static Source small(false), large(true);
    return big ? large : small;
}

// Compares what was extracted with the source files.
void expectSameTree(const fs::path &src, const fs::path &out, bool links, bool modes)
{
    // The walk goes over the source only, so extra extracted entries are not checked; the iterator
    // does not follow the symlink, and lstat inspects the link itself.
    for (auto it = fs::recursive_directory_iterator(src); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = it->path().lexically_relative(src);
        const fs::path got = out / rel;
        SCOPED_TRACE(rel.string());
        struct stat s {}, g {};
        ASSERT_EQ(lstat(it->path().c_str(), &s), 0);
        ASSERT_EQ(lstat(got.c_str(), &g), 0) << "missing";
        // When links are not kept, a source symlink falls through to the regular-file checks, so
        // the extracted entry must be a plain file holding the target's content.
        if (S_ISLNK(s.st_mode) && links) {
            ASSERT_TRUE(S_ISLNK(g.st_mode));
            EXPECT_EQ(fs::read_symlink(got), fs::read_symlink(it->path()));
            continue;
        }
        // Folders are only checked for existing as folders; their times and modes are not
        // compared.
        if (S_ISDIR(s.st_mode)) {
            EXPECT_TRUE(S_ISDIR(g.st_mode));
            continue;
        }
        ASSERT_TRUE(S_ISREG(g.st_mode));
        EXPECT_EQ(TempDir::read(got), TempDir::read(it->path()));
        EXPECT_EQ(g.st_mtim.tv_sec, kStamp);
        // Permission bits are compared only for regular files.
        if (modes && !S_ISLNK(s.st_mode)) {
            EXPECT_EQ(g.st_mode & 0777, s.st_mode & 0777);
        }
    }
}

struct Case {
    const char *name;
    const char *tool;
    const char *command; // run in the source's parent folder; makes out.zip from "src"
    const char *password;
    bool links;
    bool modes;
    bool big;
};

class Interop : public testing::TestWithParam<Case> {};

// Each tool builds out.zip from "src", and the harness lists it, extracts it member by member,
// then extracts it again as a whole; both results must match the source tree.
TEST_P(Interop, ListsAndExtractsByteForByte)
{
    const Case &c = GetParam();
    // Cases whose tool is missing are skipped rather than failed.
    if (!kavo::test::haveTool(c.tool))
        GTEST_SKIP() << c.tool << " is not installed";
    Source &src = source(c.big);
    TempDir work;
    const fs::path zip = work / "out.zip";
    ASSERT_EQ(kavo::test::run(std::string(c.command) + " '" + zip.string() + "' src", src.dir.path()), 0);

    UnzipHarness h;
    // The decryption flag and password are set before listing, so they apply to the listing and to
    // both extraction passes.
    if (c.password) {
        h.unzip.Options.Include(TUnzipFlag::DecryptFlag);
        h.unzip.lpszDecryptCode().SetText(c.password);
    }
    const auto items = h.list(zip.string());
    std::map<std::string, TUnzipItemInfo> byName;
    for (const auto &i : items)
        byName[i.fileName] = i;
    ASSERT_TRUE(byName.count("src/a.txt"));
    EXPECT_EQ(byName["src/a.txt"].uncompressedSizeFull(), fs::file_size(src.root / "a.txt"));
    if (c.big) {
        EXPECT_EQ(byName["src/big.bin"].uncompressedSizeFull(), 17u << 20);
    }
    ASSERT_TRUE(byName.count("src/ünï 名.txt"));
    // The encrypted attribute bit must be set exactly when the case uses a password.
    EXPECT_EQ(c.password != nullptr, (byName["src/a.txt"].attributes & kAttrEncrypted) != 0);
    EXPECT_STREQ(byName["src/b/"].fileName, "src/b/");
    // Only the low byte of the attributes is compared with the folder value.
    EXPECT_EQ(+byName["src/b/"].attributes & 0xff, kAttrFolderMember);

    // One call per member, as the wizard extracts.
    const fs::path out = work / "out";
    for (const auto &i : items)
        EXPECT_TRUE(h.extractIndex(zip.string(), i.index, out.string())) << i.fileName << " " << h.unzip.ErrorCode;
    // Member names carry the src/ prefix, so the tree is compared under out/src.
    expectSameTree(src.root, out / "src", c.links, c.modes);
    // The per-member calls into one folder must raise no error and no overwrite message.
    EXPECT_EQ(h.countOf(kMsgError), 0);
    EXPECT_EQ(h.countOf(kMsgOverwrite), 0);

    // Whole archive in one call with "*.*", into a fresh folder.
    const fs::path all = work / "all";
    EXPECT_TRUE(h.extractMatching(zip.string(), "*.*", all.string())) << h.unzip.ErrorCode;
    expectSameTree(src.root, all / "src", c.links, c.modes);

}

// Each case's name becomes its test name; only three cases use the large source with the 17 MiB
// member.
INSTANTIATE_TEST_SUITE_P(
    Tools, Interop,
    testing::Values(Case{"zip_plain", "zip", "zip -q -r -y", nullptr, true, true, true},
                    Case{"zip_encrypted", "zip", "zip -q -r -y -P 'sec ret'", "sec ret", true, true, true},
                    Case{"zip_zip64", "zip", "zip -q -r -y -fz", nullptr, true, true, false},
                    Case{"zip_stored", "zip", "zip -q -r -y -0", nullptr, true, true, false},
                    Case{"bsdtar", "bsdtar", "bsdtar --format zip -cf", nullptr, true, true, false},
                    Case{"sevenzip_aes256", "7z", "7z a -bd -tzip -mem=AES256 -p'sec ret'", "sec ret", true, true, true},
                    Case{"sevenzip_aes128", "7z", "7z a -bd -tzip -mem=AES128 -p'sec ret'", "sec ret", true, true, false},
                    Case{"sevenzip_deflate", "7z", "7z a -bd -tzip", nullptr, true, true, false}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

TEST(Interop, StreamedFromStandardInputUsesDataDescriptors)
{
    TempDir work;
    const std::string text(300000, 'x');
    work.write("in.txt", text);
    // Output to a pipe: zip cannot seek back, so sizes follow the data.
    ASSERT_EQ(kavo::test::run("zip -q < in.txt | cat > streamed.zip", work.path()), 0);
    UnzipHarness h;
    const auto items = h.list((work / "streamed.zip").string());
    ASSERT_EQ(items.size(), 1u);
    // zip reading standard input names its single member "-".
    EXPECT_STREQ(items[0].fileName, "-");
    EXPECT_TRUE(items[0].memberFlags & kItemDataDescriptor);
    ASSERT_TRUE(h.extractIndex((work / "streamed.zip").string(), 0, (work / "out").string()));
    EXPECT_EQ(TempDir::read(work / "out/-"), text);
}

TEST(Interop, EncryptedStreamUsesTimeCheckByte)
{
    TempDir work;
    work.write("in.txt", std::string(5000, 'y'));
    ASSERT_EQ(kavo::test::run("zip -q -P pw < in.txt | cat > s.zip", work.path()), 0);
    UnzipHarness h;
    // passwordFits is expected to accept the right password and reject a wrong one for this
    // streamed encrypted member.
    EXPECT_TRUE(h.passwordFits((work / "s.zip").string(), 0, "pw"));
    EXPECT_FALSE(h.passwordFits((work / "s.zip").string(), 0, "nope"));
    h.unzip.lpszDecryptCode().SetText("pw");
    ASSERT_TRUE(h.extractIndex((work / "s.zip").string(), 0, (work / "out").string()));
    EXPECT_EQ(TempDir::read(work / "out/-"), std::string(5000, 'y'));
}

// The script writes python.zip and many.zip into the working folder.
TEST(Interop, PythonZipfileArchives)
{
    TempDir work;
    ASSERT_EQ(kavo::test::run("python3 '" + kavo::test::sourcePath("fixtures/zip/python_made.py") + "' .",
                              work.path()),
              0);
    UnzipHarness h;
    const std::string zip = (work / "python.zip").string();
    const auto items = h.list(zip);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_STREQ(items[0].fileName, "stored.txt");
    // The unary plus makes gtest print the field as a number.
    EXPECT_EQ(+items[0].method, 0);
    EXPECT_STREQ(items[1].fileName, "deflated.txt");
    EXPECT_EQ(+items[1].method, 8);
    EXPECT_STREQ(items[1].dateTime, "2021-01-02 03:04");
    EXPECT_EQ(+items[2].uncompressedSize, 0);
    EXPECT_EQ(+items[3].attributes, kAttrFolderMember);
    EXPECT_STREQ(items[5].fileName, "ünïcødé/名前.txt");
    EXPECT_TRUE(items[5].memberFlags & kItemUtf8Name);
    ASSERT_TRUE(h.extractMatching(zip, "*.*", (work / "out").string())) << h.unzip.ErrorCode;
    // Python's zipfile checks that every file member was extracted with exactly the bytes it reads
    // itself, and that every folder member exists as a folder.
    EXPECT_EQ(kavo::test::run("python3 -c \"import zipfile,sys,os\n"
                              "z=zipfile.ZipFile('python.zip')\n"
                              "for i in z.infolist():\n"
                              "  p=os.path.join('out',i.filename)\n"
                              "  if i.is_dir(): assert os.path.isdir(p), p; continue\n"
                              "  assert open(p,'rb').read()==z.read(i), p\n\"",
                              work.path()),
              0);
    EXPECT_EQ(fs::file_size(work / "out/empty.txt"), 0u);

    // More than 65535 members: ZIP64 end records, indexes above 32767.
    const std::string many = (work / "many.zip").string();
    // The archive name stays set for both Execute calls below; IndexofItem selects the member for
    // uaItemByIndex.
    h.unzip.lpszZipFile().SetText(many.c_str());
    ASSERT_TRUE(h.unzip.Execute(TUnzipFile::uaCount));
    EXPECT_EQ(h.unzip.ReturnCount, 70000);
    h.unzip.IndexofItem = 69999;
    ASSERT_TRUE(h.unzip.Execute(TUnzipFile::uaItemByIndex));
    EXPECT_STREQ(h.unzip.ItemInfo()->fileName, "m/069999.txt");
    // indexFull gives the whole index of a member past 32767.
    EXPECT_EQ(h.unzip.ItemInfo()->indexFull(), 69999u);
    ASSERT_TRUE(h.extractIndex(many, 40000, (work / "many").string()));
    EXPECT_EQ(TempDir::read(work / "many/m/040000.txt"), "40000\n");
}

TEST(Interop, ArchivesWeExtractMatchInfoZipUnzip)
{
    // The crafted archives with odd but valid features: both tools agree.
    TempDir work;
    ASSERT_EQ(kavo::test::run("python3 '" + kavo::test::sourcePath("fixtures/zip/craft.py") + "' .", work.path()), 0);
    UnzipHarness h;
    const std::string zip = (work / "descriptors.zip").string();
    // The crafted descriptors.zip carries a prefix before its data, which unzip warns about.
    ASSERT_TRUE(h.extractMatching(zip, "*.*", (work / "ours").string())) << h.unzip.ErrorCode;
    // unzip warns (status 1) about the prefix.
    ASSERT_LE(kavo::test::run("unzip -qq -o descriptors.zip -d theirs", work.path()), 1);
    for (const char *f : {"sig.txt", "nosig.txt"})
        EXPECT_EQ(TempDir::read(work / "ours" / f), TempDir::read(work / "theirs" / f)) << f;
    // The archive name is set again before each Execute.
    h.unzip.lpszZipFile().SetText(zip.c_str());
    ASSERT_TRUE(h.unzip.Execute(kavo::engine::uaComment));
    h.unzip.lpszZipFile().SetText(zip.c_str());
    // After uaComment, uaReturnString hands back the archive comment through lpszReturnString.
    ASSERT_TRUE(h.unzip.Execute(TUnzipFile::uaReturnString));
    EXPECT_STREQ(h.unzip.lpszReturnString().GetText(), "archive comment");
}

} // namespace
