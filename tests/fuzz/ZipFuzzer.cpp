// Fuzz target for the zip library: the input is an existing archive, from
// which one member is deleted and to which a file is added, whose member is
// then refreshed from a newer file. The add and the refresh are encrypted
// as the input chooses: not at all, traditionally or with AES-256. Every
// archive the library writes must read back with the unzip library, keep
// members that tested sound still sound, give the added member back with
// the password, and grow by no more than what was added (copying must
// never multiply the input).
//
// Built with libFuzzer when KAVO_FUZZ is on; the regular tests replay the
// seed corpus through the same function (FuzzerReplayTest.cpp).
#include "engine/EngineContract.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kavo::engine;
using kavo::fuzz::scratch;
using kavo::fuzz::unzipBlock;

namespace {

constexpr size_t kAddedSize = 4096;
constexpr char kPassword[] = "fuzz p\xc3\xa4ss";
// The added file's time for the add, and a later one for the refresh.
constexpr time_t kAddedAt = 1700000000;
constexpr time_t kRefreshedAt = kAddedAt + 100;

// The encryption of a call, from the input's bytes: kEncryptNone,
// kEncryptTraditional or kEncryptAes256.
int32_t encryptionOf(const uint8_t *data, size_t size, size_t pick)
{
    return size ? int32_t(data[(size / 2 + pick) % size] % 3) : kEncryptNone;
}

void setAddedTime(const std::string &path, time_t when)
{
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The file every run adds: text that compresses.
const std::string &addedText()
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < kAddedSize)
            t += "added line\n";
        t.resize(kAddedSize);
        return t;
    }();
    return text;
}

const std::string &addedFile()
{
    static const std::string path = [] {
        const std::string p = scratch() + "/added.txt";
        if (!kavo::fuzz::writeInput(p, reinterpret_cast<const uint8_t *>(addedText().data()), addedText().size()))
            abort();
        return p;
    }();
    return path;
}

int32_t answer(uint32_t, uint32_t, int32_t, int32_t, const char *, const char *, void *) { return kAnswerOk; }

uint64_t sizeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// What the unzip library makes of the archive: whether it opens and lists,
// whether every member without encryption tests sound, and the first
// member's name.
struct Reading {
    bool opens = false;
    bool sound = false;
    int32_t count = 0;
    std::string firstName;
};

Reading readBack(const std::string &zip)
{
    Reading r;
    TUnzipItemInfo info{};
    UnzipBlock forget = unzipBlock(uaForget, nullptr, &info);
    kvunzip(&forget); // the path is reused with new bytes
    UnzipBlock count = unzipBlock(uaCount, zip.c_str(), &info);
    if (kvunzip(&count) != kOk)
        return r;
    r.count = count.returnCount;
    std::vector<int32_t> plain;
    for (int32_t i = 0; i < r.count; ++i) {
        UnzipBlock next = unzipBlock(uaNextItem, zip.c_str(), &info);
        if (kvunzip(&next) != kOk)
            return r;
        if (i == 0)
            r.firstName = info.fileName;
        if (!(info.attributes & kAttrEncrypted))
            plain.push_back(i);
    }
    r.opens = true;
    // Members without encryption are tested one by one: a test with a
    // password tries it on one member only, and one without fails every
    // encrypted member, the added one too.
    r.sound = true;
    for (int32_t i : plain) {
        UnzipBlock test = unzipBlock(uaExtract, zip.c_str(), &info);
        test.testFlag = 1;
        test.index = i;
        if (kvunzip(&test) != kOk) {
            r.sound = false;
            break;
        }
    }
    return r;
}

// Whether the added member comes out of the archive, decrypted with the
// password, as the file it was made from. (A test with a password only
// tries the password on one member, so the member is extracted.)
bool addedReadsBack(const std::string &zip, const std::string &member)
{
    static const std::string out = [] {
        const std::string dir = scratch() + "/out";
        mkdir(dir.c_str(), 0700);
        return dir;
    }();
    const std::string extracted = out + "/added.txt";
    unlink(extracted.c_str());
    TUnzipItemInfo info{};
    UnzipBlock x = unzipBlock(uaExtract, zip.c_str(), &info);
    x.lpszFileSpec = member.c_str();
    x.lpszDestination = out.c_str();
    x.noDirectoryNamesFlag = 1;
    x.overWriteFlag = 1;
    x.decryptFlag = 1;
    x.lpszDecryptCode = kPassword;
    if (kvunzip(&x) != kOk)
        return false;
    FILE *f = fopen(extracted.c_str(), "rb");
    if (!f)
        return false;
    std::string got(kAddedSize + 1, '\0');
    got.resize(fread(got.data(), 1, got.size(), f));
    fclose(f);
    return got == addedText();
}

int32_t runZip(int32_t action, const std::string &zip, const std::string &items, int32_t encryption)
{
    ZipBlock b{};
    b.encryptFlag = encryption;
    b.lpszEncryptCode = kPassword;
    b.structSize = kZipBlockSize;
    b.action = action;
    b.lpszZipFile = zip.c_str();
    b.lpszItemList = items.c_str();
    b.compFactor = 6;
    b.messageCallback = reinterpret_cast<void *>(&answer);
    return kvzip(&b);
}

// A broken promise of the library: libFuzzer reports it like a crash.
void require(bool holds, const char *what)
{
    if (holds)
        return;
    fprintf(stderr, "zip fuzzer: %s\n", what);
    abort();
}

// Runs one change on the archive and checks what it wrote; true when the
// library changed it.
bool change(const std::string &zip, int32_t action, const std::string &items, int32_t encryption,
            const Reading &before, uint64_t inputSize, uint64_t added)
{
    if (runZip(action, zip, items, encryption) != kOk)
        return false;
    const Reading after = readBack(zip);
    require(after.opens, "the written archive does not read back");
    require(!before.sound || after.sound, "members that tested sound no longer do");
    // Central entries may gain a ZIP64 field each; the input's size bounds that.
    require(sizeOf(zip) <= 2 * inputSize + added + 4096, "the written archive grew past its input");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = scratch() + "/input.zip";
    if (!kavo::fuzz::writeInput(input, data, size))
        return 0;
    const Reading before = readBack(input);
    const std::string zip = scratch() + "/archive.zip";

    if (!before.firstName.empty() && kavo::fuzz::writeInput(zip, data, size))
        change(zip, zaDelete, "\"" + before.firstName + "\"", kEncryptNone, before, size, 0);

    const std::string &added = addedFile();
    setAddedTime(added, kAddedAt);
    const std::string member = added.substr(1);
    if (!kavo::fuzz::writeInput(zip, data, size) ||
        !change(zip, zaAdd, "\"" + added + "\"", encryptionOf(data, size, 0), before, size, kAddedSize))
        return 0;
    require(addedReadsBack(zip, member), "the added member does not read back");
    // The member is refreshed under the same or another kind of encryption.
    setAddedTime(added, kRefreshedAt);
    if (change(zip, zaUpdate, "\"" + member + "\"", encryptionOf(data, size, 1), before, size, 2 * kAddedSize))
        require(addedReadsBack(zip, member), "the refreshed member does not read back");
    return 0;
}
