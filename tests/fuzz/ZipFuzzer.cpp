// Fuzz target for the zip library: the input is an existing archive, from
// which one member is deleted and to which a file is added, whose member is
// then refreshed from a newer file. The add and the refresh are encrypted
// as the input chooses: not at all, traditionally or with AES-256. Every
// archive the library writes must read back with the unzip library, keep
// members that tested sound still sound, and grow by no more than what was
// added (copying must never multiply the input).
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
const std::string &addedFile()
{
    static const std::string path = [] {
        std::string text;
        while (text.size() < kAddedSize)
            text += "added line\n";
        text.resize(kAddedSize);
        const std::string p = scratch() + "/added.txt";
        if (!kavo::fuzz::writeInput(p, reinterpret_cast<const uint8_t *>(text.data()), text.size()))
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
// whether every member tests sound, and the first member's name.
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
    for (int32_t i = 0; i < r.count; ++i) {
        UnzipBlock next = unzipBlock(uaNextItem, zip.c_str(), &info);
        if (kvunzip(&next) != kOk)
            return r;
        if (i == 0)
            r.firstName = info.fileName;
    }
    r.opens = true;
    r.sound = true;
    if (r.count == 0)
        return r; // nothing to test (a test of no member says nothing matched)
    UnzipBlock test = unzipBlock(uaExtract, zip.c_str(), &info);
    test.testFlag = 1;
    test.lpszFileSpec = "*.*";
    test.decryptFlag = 1;
    test.lpszDecryptCode = kPassword;
    r.sound = kvunzip(&test) == kOk;
    return r;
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
    if (!kavo::fuzz::writeInput(zip, data, size) ||
        !change(zip, zaAdd, "\"" + added + "\"", encryptionOf(data, size, 0), before, size, kAddedSize))
        return 0;
    // The member is refreshed under the same or another kind of encryption.
    setAddedTime(added, kRefreshedAt);
    change(zip, zaUpdate, "\"" + added.substr(1) + "\"", encryptionOf(data, size, 1), before, size,
           2 * kAddedSize);
    return 0;
}
