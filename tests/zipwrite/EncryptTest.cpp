// Encrypted archives, AES-256 (encryptFlag 2) and traditional (1): what our
// reader, 7-Zip, bsdtar and Info-ZIP unzip make of them, what a wrong
// password or a changed byte meets, and updates that must not weaken them.
#include "tests/common/TempDir.h"
#include "tests/zipwrite/ZipTestKit.h"

#include "zipcore/Format.h"
#include "zipcore/Pbkdf2Sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/time.h>

using namespace kavo::test;
using namespace kavo::engine;
namespace fs = std::filesystem;

namespace {

// 7-Zip reads a password from its command line in the locale's encoding.
const std::string k7z = "LC_ALL=C.UTF-8 7z";

// Wraps s in single quotes so the shell hands paths and passwords with spaces or non-ASCII bytes
// to the tool as one word.
std::string quoted(const std::string &s) { return "'" + s + "'"; }

// One round-trip case: a label for SCOPED_TRACE, the encryption kind, the password, and the
// compression level given to CompFactor; level 0 is expected to store members, which the
// data-length check relies on.
struct Encrypted {
    const char *what;
    int32_t kind; // kEncryptTraditional or kEncryptAes256
    std::string password;
    int level;
};

// Replaces ZipFormats with EncryptFlag alone, so any format set earlier is dropped; call it before
// the run it should affect.
void encryptWith(TZipFile &z, int32_t kind, const std::string &password)
{
    z.ZipFormats = {TZipFormat::EncryptFlag};
    z.EncryptKind = kind;
    z.lpszEncryptCode().SetText(password.c_str());
}

// What the central directory says of one member, with where its data lies.
struct Stored {
    std::string name;
    // Method from the central directory; AES members are expected to show 99 here, whatever
    // compression lies under the encryption.
    int method = 0;
    // CRC as recorded; for AES members under 20 bytes it is expected to be 0.
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t dataStart = 0;  // first byte after the local header
    uint64_t dataLength = 0; // compressed size, encryption overheads included
    // The version is the two bytes after the extra's 4-byte header, and the strength is byte 8 of
    // the extra.
    int aesVersion = 0;      // from the 0x9901 extra, 0 without one
    int aesStrength = 0;
};

// Gets each non-directory member's fields from a Python script that uses zipfile for the central
// directory. It reads the local header's name and extra lengths at offset 26, because the local
// extra can differ from the central one. Data then starts at header_offset + 30 + n + m; for
// example, a header at 0 with an 8-byte name and an 11-byte extra puts data at 49. It then walks
// the central extra for the 0x9901 block.
std::vector<Stored> storedMembers(const std::string &archive)
{
    const std::string script = (fs::temp_directory_path() / "kvz_stored_members.py").string();
    writeFile(script, "import struct,sys,zipfile\n"
                      "z=zipfile.ZipFile(sys.argv[1]);f=open(sys.argv[1],'rb')\n"
                      "for i in z.infolist():\n"
                      "  if i.is_dir(): continue\n"
                      "  f.seek(i.header_offset+26);n,m=struct.unpack('<HH',f.read(4))\n"
                      "  v=s=0;e=i.extra\n"
                      "  while len(e)>=4:\n"
                      "    t,l=struct.unpack('<HH',e[:4])\n"
                      "    if t==0x9901: v=struct.unpack('<H',e[4:6])[0];s=e[8]\n"
                      "    e=e[4+l:]\n"
                      "  print(i.compress_type,i.CRC,i.file_size,i.header_offset+30+n+m,i.compress_size,v,s,"
                      "i.filename)\n");
    std::string out;
    // If the script fails, the result is an empty vector, which the callers' size assertions then
    // catch.
    if (shell("python3 " + quoted(script) + " " + quoted(archive), &out) != 0)
        return {};
    std::vector<Stored> members;
    std::istringstream lines(out);
    std::string line;
    // Each line is one member in central-directory order, with the name last.
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        Stored m;
        in >> m.method >> m.crc >> m.size >> m.dataStart >> m.dataLength >> m.aesVersion >> m.aesStrength;
        // The name is the rest of the line after the leading whitespace, so a name with spaces
        // stays whole.
        std::getline(in >> std::ws, m.name);
        members.push_back(m);
    }
    return members;
}

// Reads the whole archive on each call and returns the n bytes at offset at, or an empty string
// when that range runs past the end of the file.
std::string bytesAt(const std::string &archive, uint64_t at, size_t n)
{
    const std::string all = readFile(archive);
    return at + n <= all.size() ? all.substr(at, n) : std::string();
}

// Changes the one byte at offset at in place. The stream is opened for reading and writing without
// truncation, so the file keeps its length.
void flipByte(const std::string &archive, uint64_t at)
{
    std::fstream f(archive, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(std::streamoff(at));
    char c = 0;
    f.get(c);
    // get moved the position past the byte, so the write position is set back to the same offset.
    f.seekp(std::streamoff(at));
    // XOR with a nonzero mask always yields a different byte.
    f.put(char(c ^ 0x5a));
}

// Extracts one member with our reader over whatever is there; the reader's code.
int32_t extractMember(const std::string &archive, const std::string &member, const fs::path &destination,
                      const std::string &password)
{
    // Returns ErrorCode, not Execute's result, so callers can compare it with a specific code such
    // as kErrBadPassword or kErrCrc.
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    unzip.lpszDestination().SetText(destination.c_str());
    unzip.lpszFileSpec().SetText(member.c_str());
    // NoDirectoryNamesFlag writes the member straight into destination, which is where callers
    // look for it by its bare name.
    unzip.Options = {TUnzipFlag::OverWriteFlag, TUnzipFlag::NoDirectoryNamesFlag, TUnzipFlag::DecryptFlag};
    unzip.lpszDecryptCode().SetText(password.c_str());
    unzip.SetOnMessageCallback([](uint16_t, uint16_t, int32_t, int32_t, const char *, const char *,
                                  int32_t &r) { r = 1; });
    unzip.Execute(TUnzipFile::uaExtract);
    return unzip.ErrorCode;
}

// Counts the members, then fetches each by index and copies its record. Members whose lookup fails
// are skipped, and a failed count gives an empty vector.
std::vector<TUnzipItemInfo> records(const std::string &archive)
{
    std::vector<TUnzipItemInfo> out;
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    if (!unzip.Execute(TUnzipFile::uaCount))
        return out;
    const int n = unzip.ReturnCount;
    for (int i = 0; i < n; ++i) {
        unzip.IndexofItem = i;
        if (unzip.Execute(TUnzipFile::uaItemByIndex))
            out.push_back(*unzip.ItemInfo());
    }
    return out;
}

// The files of one folder, each compared with the same name under another.
std::string differences(const fs::path &want, const fs::path &got)
{
    // Walks only the files in want, so extra files under got go unnoticed. The names that differ
    // are joined with trailing spaces, and an empty string means every file matched.
    std::string diff;
    for (const auto &e : fs::directory_iterator(want))
        if (readFile(e.path()) != readFile(got / e.path().filename()))
            diff += e.path().filename().string() + " ";
    return diff;
}

// Sizes around the AE-1/AE-2 line, text that deflates and bytes that do not.
fs::path makeFiles(const fs::path &root)
{
    // Six files, a number the member-count and refusal-count checks depend on. 19.txt and 20.txt
    // sit on either side of the 20-byte line between AE-2 and AE-1, and empty.dat and tiny.txt
    // also fall below it. random.bin does not deflate, so it is expected to be stored at any
    // level.
    writeFile(root / "text.txt", textBytes(5000, 1));
    writeFile(root / "random.bin", randomBytes(300000, 2));
    writeFile(root / "empty.dat", "");
    writeFile(root / "tiny.txt", "tiny");
    writeFile(root / "19.txt", std::string(19, 'n'));
    writeFile(root / "20.txt", std::string(20, 't'));
    return root;
}

} // namespace

TEST(ZipEncrypt, BothKindsRoundTripThroughOurReaderAndPeers)
{
    // AES is covered deflated and stored. Both kinds are covered with non-ASCII passwords, which
    // the peers must turn into the same bytes.
    const Encrypted cases[] = {
        {"AES, deflated", kEncryptAes256, "s3cret pass", 6},
        {"AES, stored", kEncryptAes256, "s3cret pass", 0},
        {"AES, e acute", kEncryptAes256, "\xc3\xa9", 6},
        {"AES, Chinese", kEncryptAes256, "\xe5\xaf\x86\xe7\xa0\x81", 0},
        {"traditional, e acute", kEncryptTraditional, "\xc3\xa9", 6},
        {"traditional, Chinese", kEncryptTraditional, "\xe5\xaf\x86\xe7\xa0\x81", 0},
    };
    for (const Encrypted &c : cases) {
        SCOPED_TRACE(c.what);
        const bool aes = c.kind == kEncryptAes256;
        TempDir dir;
        const fs::path src = makeFiles(dir.path() / "src");
        ZipRun r;
        // Members are stored under bare file names, so the flat folders that the tools extract
        // into can be compared file by file with src.
        r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
        r.zip.CompFactor = c.level;
        encryptWith(r.zip, c.kind, c.password);
        const std::string archive = (dir.path() / "enc.zip").string();
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({src.string() + "/*.*"}))) << r.zip.ErrorCode;

        // Our reader: the contents, and the record that tells AES apart.
        fs::path ours = dir.path() / "ours";
        fs::create_directories(ours);
        ASSERT_TRUE(extractAll(archive, ours.string(), c.password));
        EXPECT_EQ(differences(src, ours), "");
        // The reader reports every member as encrypted, sets kItemAes exactly for AES, and gives
        // the method beneath the encryption rather than 99.
        for (const TUnzipItemInfo &info : records(archive)) {
            SCOPED_TRACE(info.fileName);
            EXPECT_TRUE(info.attributes & kAttrEncrypted);
            EXPECT_EQ((info.memberFlags & kItemAes) != 0, aes);
            EXPECT_TRUE(info.method == kavo::zip::kMethodStored || info.method == kavo::zip::kMethodDeflated);
        }

        // The central directory: method 99, AES-256, AE-2 with CRC 0 below 20 bytes.
        const std::vector<Stored> stored = storedMembers(archive);
        // One entry per file from makeFiles.
        ASSERT_EQ(stored.size(), 6u);
        for (const Stored &m : stored) {
            SCOPED_TRACE(m.name);
            // Traditional members keep their real method and carry no 0x9901 extra.
            if (!aes) {
                EXPECT_NE(m.method, 99);
                EXPECT_EQ(m.aesVersion, 0);
                continue;
            }
            EXPECT_EQ(m.method, 99);
            // Strength 3 is the AES-256 value of that extra.
            EXPECT_EQ(m.aesStrength, 3);
            // For example, 19.txt has size 19, so it gets AE-2 with CRC 0, while 20.txt gets AE-1
            // and keeps its CRC.
            EXPECT_EQ(m.aesVersion, m.size < 20 ? 2 : 1);
            if (m.size < 20)
                EXPECT_EQ(m.crc, 0u);
            else
                EXPECT_NE(m.crc, 0u);
            // Salt, verifier and code around the data.
            if (c.level == 0 || m.name == "random.bin") {
                // 28 is the 16-byte salt, the 2-byte verifier and the 10-byte authentication code,
                // so stored random.bin should take 300028 bytes. This holds only when the data is
                // stored, not deflated.
                EXPECT_EQ(m.dataLength, m.size + 28);
            }
        }

        std::string log;
        const std::string pw = quoted(c.password);
        // -bd turns off 7-Zip's progress indicator, and -p takes the password with no space after
        // it.
        EXPECT_EQ(shell(k7z + " t -bd -p" + pw + " " + quoted(archive), &log), 0) << log;
        fs::path by7z = dir.path() / "7z";
        EXPECT_EQ(shell(k7z + " x -bd -p" + pw + " -o" + quoted(by7z.string()) + " " + quoted(archive), &log), 0)
            << log;
        EXPECT_EQ(differences(src, by7z), "");
        fs::path byTar = dir.path() / "bsdtar";
        fs::create_directories(byTar);
        EXPECT_EQ(shell("bsdtar --passphrase " + pw + " -xf " + quoted(archive) + " -C " + quoted(byTar.string()),
                        &log),
                  0)
            << log;
        EXPECT_EQ(differences(src, byTar), "");
        // Info-ZIP unzip knows traditional encryption only.
        fs::path byUnzip = dir.path() / "unzip";
        // Info-ZIP unzip is run for both kinds: for AES it must fail, and for traditional it must
        // reproduce every file.
        const int unzipped =
            shell("unzip -qq -P " + pw + " " + quoted(archive) + " -d " + quoted(byUnzip.string()), &log);
        if (aes) {
            EXPECT_NE(unzipped, 0);
        } else {
            EXPECT_EQ(unzipped, 0) << log;
            EXPECT_EQ(differences(src, byUnzip), "");
        }
    }
}

TEST(ZipEncrypt, AWrongPasswordOpensNoAesMember)
{
    TempDir dir;
    const fs::path src = makeFiles(dir.path() / "src");
    ZipRun r;
    r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
    encryptWith(r.zip, kEncryptAes256, "right");
    const std::string archive = (dir.path() / "enc.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({src.string() + "/*.*"}))) << r.zip.ErrorCode;

    std::string log;
    // 7-Zip must fail the archive as a whole when the password is wrong.
    EXPECT_NE(shell(k7z + " t -bd -pwrong " + quoted(archive), &log), 0);
    size_t refusals = 0;
    // Counts every occurrence of the message, restarting one byte past the last match.
    for (size_t at = log.find("Wrong password"); at != std::string::npos; at = log.find("Wrong password", at + 1))
        ++refusals;
    // One refusal per member, the empty and tiny files included.
    EXPECT_EQ(refusals, 6u) << log;

    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    for (const auto &e : fs::directory_iterator(src)) {
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        // The "*" prefix matches the member by its bare name. Each member must be refused with
        // kErrBadPassword, and no file may appear in out.
        EXPECT_EQ(extractMember(archive, "*" + name, out, "wrong"), kErrBadPassword);
        EXPECT_FALSE(fs::exists(out / name));
    }
}

TEST(ZipEncrypt, AChangedByteInTheDataOrTheCodeIsCaught)
{
    TempDir dir;
    const fs::path src = dir.path() / "src";
    writeFile(src / "text.txt", textBytes(5000, 3)); // AE-1: the CRC checks too
    writeFile(src / "tiny.txt", "tiny");              // AE-2: the code alone
    ZipRun r;
    // No RecurseFlag, because the two files are named directly.
    r.zip.Options = {TZipFlag::NoDirectoryNamesFlag};
    encryptWith(r.zip, kEncryptAes256, "pw");
    const std::string archive = (dir.path() / "enc.zip").string();
    ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({(src / "text.txt").string(), (src / "tiny.txt").string()})))
        << r.zip.ErrorCode;
    const std::vector<Stored> stored = storedMembers(archive);
    ASSERT_EQ(stored.size(), 2u);

    for (const Stored &m : stored) {
        const std::string name = fs::path(m.name).filename().string();
        struct Spot {
            const char *what;
            uint64_t at;
        };
        // For a member of length L, bytes 0 to 15 are salt, 16 and 17 are the verifier, 18 up to
        // L-10 are encrypted data, and the last 10 are the authentication code. The spots are
        // therefore 18, L-11 and L-1.
        const Spot spots[] = {
            {"first data byte", m.dataStart + 18},
            {"last data byte", m.dataStart + m.dataLength - 11},
            {"code", m.dataStart + m.dataLength - 1},
        };
        for (const Spot &s : spots) {
            SCOPED_TRACE(name + ", " + s.what);
            const std::string changed = (dir.path() / "changed.zip").string();
            // Each spot starts from a fresh copy, so exactly one byte differs from the good
            // archive.
            fs::copy_file(archive, changed, fs::copy_options::overwrite_existing);
            flipByte(changed, s.at);
            const fs::path out = dir.path() / "out";
            // A file already at the destination must survive, so a failed check may not replace it
            // with partial output.
            writeFile(out / name, "the file that was there");
            // Both members must fail with kErrCrc, including the AE-2 one whose CRC is 0 and where
            // only the authentication code can notice the change.
            EXPECT_EQ(extractMember(changed, "*" + name, out, "pw"), kErrCrc);
            EXPECT_EQ(readFile(out / name), "the file that was there");
            EXPECT_NE(shell(k7z + " t -bd -ppw " + quoted(changed) + " >/dev/null"), 0);
        }
    }
}

TEST(ZipEncrypt, EveryMemberOfEveryArchiveGetsASaltOfItsOwn)
{
    // Many small members, written twice with the same password: no salt repeats.
    TempDir dir;
    const fs::path src = dir.path() / "src";
    // 300 files with sizes 200 to 499 and a seed of their own, so no two sources match.
    const int count = 300;
    for (int i = 0; i < count; ++i)
        writeFile(src / ("f" + std::to_string(i) + ".txt"), textBytes(200 + size_t(i), uint32_t(i)));
    // Salts from both archives go into one set, so a repeat within an archive or across the two
    // shows as a smaller set.
    std::set<std::string> salts;
    for (const char *name : {"one.zip", "two.zip"}) {
        SCOPED_TRACE(name);
        ZipRun r;
        r.zip.Options = {TZipFlag::RecurseFlag, TZipFlag::NoDirectoryNamesFlag};
        encryptWith(r.zip, kEncryptAes256, "same password");
        const std::string archive = (dir.path() / name).string();
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({src.string() + "/*.*"}))) << r.zip.ErrorCode;
        const std::vector<Stored> stored = storedMembers(archive);
        ASSERT_EQ(stored.size(), size_t(count));
        for (const Stored &m : stored)
            salts.insert(bytesAt(archive, m.dataStart, 16));
        std::string log;
        EXPECT_EQ(shell(k7z + " t -bd -p'same password' " + quoted(archive), &log), 0) << log;
        const fs::path out = dir.path() / (std::string(name) + ".x");
        fs::create_directories(out);
        ASSERT_TRUE(extractAll(archive, out.string(), "same password"));
        EXPECT_EQ(differences(src, out), "");
    }
    // 600 distinct salts mean none repeated.
    EXPECT_EQ(salts.size(), size_t(2 * count));
}

TEST(ZipEncrypt, ChangingAnAesArchiveFromAnotherToolKeepsEveryMemberAes)
{
    // Unlike the other encryption tests, this one checks for 7z and skips when it is missing.
    if (!haveTool("7z"))
        GTEST_SKIP() << "7z is not installed";
    TempDir dir;
    const fs::path src = dir.path() / "src";
    for (const char *name : {"keep.txt", "refresh.txt", "remove.txt", "tiny.txt"})
        writeFile(src / name, std::string(name) == "tiny.txt" ? "small" : textBytes(3000, 9) + name);
    writeFile(src / "added.txt", textBytes(4000, 10));
    // The path without its leading slash. 7-Zip runs from / so it stores these relative names, and
    // the update and delete name members by the same string.
    const std::string rel = src.string().substr(1);
    const std::string archive = (dir.path() / "made-by-7z.zip").string();
    std::string log;
    ASSERT_EQ(shell("cd / && " + k7z + " a -bd -tzip -mem=AES256 -ppw " + quoted(archive) + " " +
                        quoted(rel + "/keep.txt") + " " + quoted(rel + "/refresh.txt") + " " +
                        quoted(rel + "/remove.txt") + " " + quoted(rel + "/tiny.txt"),
                    &log),
              0)
        << log;
    // Returns the raw bytes, salt through authentication code, of the first member whose name ends
    // in suffix, or an empty string when none does.
    const auto rawOf = [](const std::string &zip, const std::string &suffix) {
        for (const Stored &m : storedMembers(zip))
            if (m.name.size() >= suffix.size() && m.name.compare(m.name.size() - suffix.size(), suffix.size(), suffix) == 0)
                return bytesAt(zip, m.dataStart, size_t(m.dataLength));
        return std::string();
    };
    const std::string keptBefore = rawOf(archive, "/keep.txt");
    ASSERT_FALSE(keptBefore.empty());

    // A newer refresh.txt, then one file added and one member removed.
    writeFile(src / "refresh.txt", textBytes(6000, 11));
    // Access and modification times move 100 seconds ahead, so the update sees refresh.txt as
    // newer than its member.
    struct timeval later[2] = {{time(nullptr) + 100, 0}, {time(nullptr) + 100, 0}};
    ASSERT_EQ(utimes((src / "refresh.txt").c_str(), later), 0);
    {
        ZipRun r;
        encryptWith(r.zip, kEncryptAes256, "pw");
        ASSERT_TRUE(r.run(TZipFile::zaUpdate, archive, itemList({rel + "/refresh.txt"}))) << r.zip.ErrorCode;
        EXPECT_EQ(r.messages.back().p2, 1); // one member written from its file
    }
    {
        ZipRun r;
        encryptWith(r.zip, kEncryptAes256, "pw");
        ASSERT_TRUE(r.run(TZipFile::zaAdd, archive, itemList({(src / "added.txt").string()}))) << r.zip.ErrorCode;
    }
    {
        ZipRun r;
        // The delete sets no encryption, yet the members it keeps must stay AES.
        ASSERT_TRUE(r.run(TZipFile::zaDelete, archive, rel + "/remove.txt")) << r.zip.ErrorCode;
    }

    const std::vector<Stored> stored = storedMembers(archive);
    // keep, refresh, tiny and added remain.
    ASSERT_EQ(stored.size(), 4u);
    for (const Stored &m : stored) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.method, 99);
        EXPECT_EQ(m.aesStrength, 3);
    }
    EXPECT_TRUE(rawOf(archive, "/keep.txt") == keptBefore); // copied as it was, not encrypted again
    EXPECT_EQ(shell(k7z + " t -bd -ppw " + quoted(archive), &log), 0) << log;
    const fs::path out = dir.path() / "out";
    // 7-Zip's e command drops stored paths, so each file lands in out under its bare name.
    EXPECT_EQ(shell(k7z + " e -bd -ppw -o" + quoted(out.string()) + " " + quoted(archive), &log), 0) << log;
    for (const char *name : {"keep.txt", "refresh.txt", "tiny.txt", "added.txt"})
        EXPECT_EQ(readFile(out / name), readFile(src / name)) << name;
    EXPECT_FALSE(fs::exists(out / "remove.txt"));
}

TEST(ZipEncrypt, KeyDerivationMatchesLibcryptosOwn)
{
    struct Case {
        std::string password;
        size_t salt;
        unsigned iterations;
        size_t length;
    };
    // 66 is two 32-byte keys plus a 2-byte verifier; 34 and 50 follow the same rule for 16- and
    // 24-byte keys. None of these lengths is a multiple of SHA-1's 20 bytes, so the last block is
    // cut short. The 64- and 65-byte passwords sit on either side of HMAC's 64-byte block.
    const Case cases[] = {
        {"pw", 16, 1000, 66},                          // AES-256
        {"pw", 8, 1000, 34},                           // AES-128, as the reader meets it
        {"\xe5\xaf\x86\xe7\xa0\x81", 12, 1000, 50},     // AES-192, UTF-8
        {std::string(64, 'k'), 16, 2, 66},            // a key of exactly one block
        {std::string(65, 'k'), 16, 3, 66},            // longer keys are hashed first
        {std::string(200, 'x'), 16, 1, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.size());
        uint8_t salt[16];
        // Fills all 16 salt bytes; a case uses only its first c.salt bytes.
        for (size_t i = 0; i < sizeof salt; ++i)
            salt[i] = uint8_t(i * 37 + 1);
        // Both buffers start zeroed and are compared whole, so neither function may write past
        // c.length.
        uint8_t ours[80] = {}, theirs[80] = {};
        ASSERT_TRUE(kavo::zip::pbkdf2HmacSha1(reinterpret_cast<const uint8_t *>(c.password.data()), c.password.size(),
                                              salt, c.salt, c.iterations, ours, c.length));
        // OpenSSL returns 1 on success.
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(c.password.data(), int(c.password.size()), salt, int(c.salt),
                                         int(c.iterations), int(c.length), theirs),
                  1);
        EXPECT_EQ(std::string(ours, ours + sizeof ours), std::string(theirs, theirs + sizeof theirs));
    }
}
