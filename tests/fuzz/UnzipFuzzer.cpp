// Fuzz target: open an archive, list every member, test every member with a
// password, and extract the members into a scratch folder.
//
// Built with libFuzzer when KAVO_FUZZ is on; the regular tests replay the
// seed corpus through the same function (FuzzerReplayTest.cpp).
#include "engine/EngineContract.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <string>
#include <unistd.h>

using namespace kavo::engine;
using kavo::fuzz::scratch;
using kavo::fuzz::unzipBlock;

namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string zip = scratch() + "/input.zip";
    const std::string out = scratch() + "/out";
    if (!kavo::fuzz::writeInput(zip, data, size))
        return 0;

    TUnzipItemInfo info{};
    UnzipBlock forget = unzipBlock(uaForget, nullptr, &info);
    kvunzip(&forget); // the same path with new bytes must never hit the cache

    UnzipBlock count = unzipBlock(uaCount, zip.c_str(), &info);
    if (kvunzip(&count) != kOk)
        return 0;
    const int32_t n = count.returnCount;
    for (int32_t i = 0; i < n && i < 4096; ++i) {
        UnzipBlock next = unzipBlock(uaNextItem, zip.c_str(), &info);
        if (kvunzip(&next) != kOk)
            break;
    }
    UnzipBlock comment = unzipBlock(uaComment, zip.c_str(), &info);
    if (kvunzip(&comment) == kOk) {
        char buffer[64];
        UnzipBlock text = unzipBlock(uaReturnString, zip.c_str(), &info);
        text.lpszReturnString = buffer;
        text.returnCount = sizeof buffer - 1;
        kvunzip(&text);
    }
    // A password test on the last member, then a full test.
    UnzipBlock test = unzipBlock(uaExtract, zip.c_str(), &info);
    test.testFlag = 1;
    test.decryptFlag = 1;
    test.lpszDecryptCode = "password";
    test.index = n - 1;
    kvunzip(&test);
    test.decryptFlag = 0;
    test.lpszFileSpec = "*.*";
    kvunzip(&test);
    // Real extraction of small archives (writing files costs time), up to
    // enough members that a batch writes on worker threads.
    if (n <= 40) {
        UnzipBlock x = unzipBlock(uaExtract, zip.c_str(), &info);
        x.lpszDestination = out.c_str();
        x.lpszFileSpec = "*.*";
        x.overWriteFlag = 1;
        x.decryptFlag = 1;
        x.lpszDecryptCode = "password";
        kvunzip(&x);
        nftw(out.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    return 0;
}
