// Creating archives: what other tools and our reader find in them.
#include "tests/common/TempDir.h"
#include "tests/zipwrite/ZipTestKit.h"

#include "platform/core/FileAttrs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <thread>

using namespace kavo::test;
namespace fs = std::filesystem;

namespace {

// A small tree: text, random, empty, nested, hidden and UTF-8 names.
struct Tree {
    // Six files: text, incompressible random data, an empty file, a nested file, a dot-file and a
    // UTF-8 name.
    explicit Tree(const TempDir &dir) : root(dir.path() / "src")
    {
        writeFile(root / "a.txt", textBytes(5000, 1));
        writeFile(root / "random.bin", randomBytes(300000, 2));
        writeFile(root / "empty.dat", "");
        writeFile(root / "sub" / "deep" / "b.txt", textBytes(70000, 3));
        writeFile(root / ".hidden", "secret");
        writeFile(root / "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "utf-8 name");
    }
    std::string member(const std::string &rel) const
    {
        // Example: a root of /tmp/d/src gives tmp/d/src/a.txt. An empty rel gives tmp/d/src/, the
        // tree's own folder entry, because appending an empty path adds a separator.
        return (root / rel).string().substr(1); // stored from the root, without '/'
    }
    fs::path root;
};

// Takes the vector by value, so the caller's order is untouched.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Prints name=compress_type for each member, where 0 is stored and 8 is deflated. It uses the last
// path part, or the full name for folders, whose last part is empty.
std::string pyMethods(const std::string &archive)
{
    std::string out;
    shell("python3 -c \"import zipfile,sys;z=zipfile.ZipFile(sys.argv[1]);"
          "print(','.join('%s=%d' % (i.filename.rsplit('/',1)[-1] or i.filename, i.compress_type) "
          "for i in z.infolist()))\" '" + archive + "'",
          &out);
    return out;
}

} // namespace

TEST(ZipCreate, FolderTreeRoundTripsThroughReaderAndPeers)
{
    TempDir dir;
    Tree tree(dir);
    ZipRun r;
    // IncludeSysHiddenFlag lets the dot-file in.
    r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::IncludeSysHiddenFlag};
    r.zip.CompFactor = 6;
    std::string archive = (dir.path() / "out.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({tree.root.string() + "/*.*"}))) << r.zip.ErrorCode;
    EXPECT_EQ(peersReject(archive), "");
    // An end message with 0 as its first parameter must have been sent.
    EXPECT_TRUE(r.hasMessage(11, 0));

    std::vector<std::string> names = listMembers(archive);
    // Nine entries: the tree folder, sub/, sub/deep/ and the six files.
    std::vector<std::string> want = {tree.member("") ,
                                     tree.member(".hidden"),
                                     tree.member("a.txt"),
                                     tree.member("empty.dat"),
                                     tree.member("na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt"),
                                     tree.member("random.bin"),
                                     tree.member("sub/"),
                                     tree.member("sub/deep/"),
                                     tree.member("sub/deep/b.txt")};
    EXPECT_EQ(sorted(names), sorted(want));

    fs::path out = dir.path() / "x";
    fs::create_directories(out);
    ASSERT_TRUE(extractAll(archive, out.string()));
    // Content is compared for every file except the UTF-8 name, which is checked by the listings
    // below.
    for (const char *rel : {"a.txt", "random.bin", "empty.dat", "sub/deep/b.txt", ".hidden"})
        EXPECT_EQ(readFile(out / tree.member(rel)), readFile(tree.root / rel)) << rel;

    // Other tools see the UTF-8 name as it is.
    std::string listing;
    shell("python3 -c \"import zipfile,sys;print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\" '" +
              archive + "'",
          &listing);
    EXPECT_NE(listing.find("na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt"), std::string::npos) << listing;
    shell("unzip -l '" + archive + "'", &listing);
    EXPECT_NE(listing.find("na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt"), std::string::npos) << listing;
    // Incompressible data is stored, text deflated.
    std::string methods = pyMethods(archive);
    // random.bin must be stored (0) and a.txt deflated (8).
    EXPECT_NE(methods.find("random.bin=0"), std::string::npos) << methods;
    EXPECT_NE(methods.find("a.txt=8"), std::string::npos) << methods;
}

// A folder named in an older locale (Latin-1 here) goes in as its bytes and
// comes back out under them, shown readably in between.
TEST(ZipCreate, NamesThatAreNotUtf8RoundTripAsTheirBytes)
{
    TempDir dir;
    const fs::path root = dir.path() / "src";
    // Latin-1 bytes that are not valid UTF-8.
    writeFile(root / "d\xe9j\xe0" / "n\xf6te.txt", "note");
    ZipRun r;
    r.zip.Options = {TZipFlag::RecurseFlag};
    const std::string archive = (dir.path() / "out.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({root.string() + "/*.*"}))) << r.zip.ErrorCode;
    const std::vector<std::string> names = listMembers(archive);
    ASSERT_FALSE(names.empty());
    // The listing shows each byte that is not UTF-8 as U+FFFD.
    EXPECT_NE(names.back().find("d\uFFFDj\uFFFD/n\uFFFDte.txt"), std::string::npos) << names.back();

    const fs::path out = dir.path() / "x";
    fs::create_directories(out);
    ASSERT_TRUE(extractAll(archive, out.string()));
    // Extraction writes the original bytes; relative_path drops the leading '/', matching the
    // stored name.
    EXPECT_EQ(readFile(out / root.relative_path() / "d\xe9j\xe0" / "n\xf6te.txt"), "note");
}

TEST(ZipCreate, OptionsShapeTheMemberList)
{
    struct Case {
        const char *what;
        TZipFlags options;
        int level;
        std::vector<std::string> want; // relative to the tree, "" = the tree's own folder entry
        bool flat;
        int method; // expected for a.txt
    };
    // Expected members per case. Without IncludeSysHiddenFlag, .hidden is missing.
    // NoDirectoryEntries drops the three folder entries but keeps paths. NoDirectoryNames flattens
    // names, so b.txt appears bare. No recursion keeps only the top level plus its folder entry.
    // Level 0 stores a.txt.
    const Case cases[] = {
        {"hidden left out without IncludeSysHiddenFlag", {TZipFlag::RecurseFlag}, 6,
         {"", "a.txt", "empty.dat", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "random.bin", "sub/", "sub/deep/",
          "sub/deep/b.txt"},
         false, 8},
        {"no folder entries", {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryEntriesFlag}, 6,
         {"a.txt", "empty.dat", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "random.bin", "sub/deep/b.txt"}, false, 8},
        {"no folder names", {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag}, 6,
         {"a.txt", "b.txt", "empty.dat", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "random.bin"}, true, 8},
        {"no recursion", {}, 6,
         {"", "a.txt", "empty.dat", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "random.bin"}, false, 8},
        {"level 0 stores", {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag}, 0,
         {"a.txt", "b.txt", "empty.dat", "na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac.txt", "random.bin"}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Tree tree(dir);
        ZipRun r;
        r.zip.Options = c.options;
        r.zip.CompFactor = c.level;
        std::string archive = (dir.path() / "out.zip").string();
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({tree.root.string() + "/*.*"}))) << r.zip.ErrorCode;
        std::vector<std::string> want;
        for (const std::string &w : c.want)
            want.push_back(c.flat ? w : tree.member(w));
        EXPECT_EQ(sorted(listMembers(archive)), sorted(want));
        EXPECT_EQ(peersReject(archive), "");
        EXPECT_NE(pyMethods(archive).find("a.txt=" + std::to_string(c.method)), std::string::npos);
    }
}

TEST(ZipCreate, EncryptedArchiveOpensWithThePassword)
{
    TempDir dir;
    Tree tree(dir);
    ZipRun r;
    r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
    r.zip.ZipFormats = {TZipFormat::EncryptFlag};
    r.zip.lpszEncryptCode().SetText("s3cret pass");
    std::string archive = (dir.path() / "enc.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({tree.root.string() + "/*.*"}))) << r.zip.ErrorCode;
    EXPECT_EQ(peersReject(archive, "s3cret pass"), "");
    // Info-ZIP unzip must fail when given the wrong password.
    EXPECT_NE(shell("unzip -tqq -P wrong '" + archive + "'"), 0);

    fs::path out = dir.path() / "x";
    fs::create_directories(out);
    ASSERT_TRUE(extractAll(archive, out.string(), "s3cret pass"));
    // NoDirectoryNames puts b.txt at the top of the output folder.
    EXPECT_EQ(readFile(out / "b.txt"), readFile(tree.root / "sub/deep/b.txt"));
    EXPECT_EQ(readFile(out / "random.bin"), readFile(tree.root / "random.bin"));
}

TEST(ZipCreate, ReadOnlyFileComesBackReadOnly)
{
    TempDir dir;
    fs::path note = dir.path() / "tmp" / "autonote.txt";
    fs::path plain = dir.path() / "tmp" / "plain.txt";
    writeFile(note, "Read me first.\r\n");
    writeFile(plain, "plain\r\n");
    ASSERT_TRUE(kavo::platform::SetFileAttrs(note.string(), kavo::platform::FILE_ATTRIBUTE_READONLY));
    ZipRun r;
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    std::string archive = (dir.path() / "note.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({note.string(), plain.string()})));

    fs::path out = dir.path() / "x";
    fs::create_directories(out);
    ASSERT_TRUE(extractAll(archive, out.string()));
    // The read-only file must come back above 32 and the plain file at or below it.
    EXPECT_GT(kavo::platform::GetFileAttrs((out / "autonote.txt").string()), 32u);
    EXPECT_LE(kavo::platform::GetFileAttrs((out / "plain.txt").string()), 32u);
    // unzip restores the mode too.
    fs::path out2 = dir.path() / "y";
    ASSERT_EQ(shell("unzip -qq '" + archive + "' -d '" + out2.string() + "'"), 0);
    struct stat st;
    ASSERT_EQ(stat((out2 / "autonote.txt").c_str(), &st), 0);
    // No write bit remains for owner, group or others.
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

TEST(ZipCreate, CallbacksComeInMemberOrderOnTheCallersThread)
{
    // Sizes that make the workers finish out of order.
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        fs::path p = dir.path() / "src" / ("m" + std::to_string(100 + i));
        // Every third file (i = 0, 3, …, 39, fourteen in all) is 3,000,000 bytes and the rest 100,
        // so small later members finish before large earlier ones.
        writeFile(p, textBytes(i % 3 == 0 ? 3000000 : 100, i));
        paths.push_back(p.string());
    }
    ZipRun r;
    std::thread::id caller = std::this_thread::get_id();
    bool sameThread = true;
    std::vector<std::string> items;
    // Every call checks the thread; only the 100 percent call records the item, once per member.
    r.zip.SetOnMinorCallback([&](const char *item, int32_t percent, bool &) {
        sameThread &= std::this_thread::get_id() == caller;
        if (percent == 100)
            items.push_back(item);
    });
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    std::string archive = (dir.path() / "o.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList(paths)));
    EXPECT_TRUE(sameThread);
    ASSERT_EQ(items.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(items[i], fs::path(paths[i]).filename().string());
    EXPECT_EQ(listMembers(archive).size(), paths.size());
}
