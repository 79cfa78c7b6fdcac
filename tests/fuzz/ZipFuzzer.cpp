// Fuzz target for the zip library: the input is an existing archive, from
// which one member is deleted and to which a file is added. Every archive
// the library writes must read back with the unzip library, keep members
// that tested sound still sound, and grow by no more than what was added
// (copying must never multiply the input).
//
// Built with libFuzzer when KAVO_FUZZ is on; the regular tests replay the
// seed corpus through the same function (FuzzerReplayTest.cpp).
#include "engine/EngineContract.h"
#include "tests/fuzz/FuzzSupport.h"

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
    r.sound = kvunzip(&test) == kOk;
    return r;
}

int32_t runZip(int32_t action, const std::string &zip, const std::string &items)
{
    ZipBlock b{};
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

// Runs one change on a fresh copy of the input and checks what it wrote.
void change(const uint8_t *data, size_t size, int32_t action, const std::string &items, const Reading &before,
            uint64_t added)
{
    const std::string zip = scratch() + "/archive.zip";
    if (!kavo::fuzz::writeInput(zip, data, size))
        return;
    if (runZip(action, zip, items) != kOk)
        return;
    const Reading after = readBack(zip);
    require(after.opens, "the written archive does not read back");
    require(!before.sound || after.sound, "members that tested sound no longer do");
    // Central entries may gain a ZIP64 field each; the input's size bounds that.
    require(sizeOf(zip) <= 2 * uint64_t(size) + added + 4096, "the written archive grew past its input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = scratch() + "/input.zip";
    if (!kavo::fuzz::writeInput(input, data, size))
        return 0;
    const Reading before = readBack(input);

    if (!before.firstName.empty())
        change(data, size, zaDelete, "\"" + before.firstName + "\"", before, 0);
    change(data, size, zaAdd, "\"" + addedFile() + "\"", before, kAddedSize);
    return 0;
}
