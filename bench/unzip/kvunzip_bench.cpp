// Drives libkvunzip32.so for the benchmark, the way the wizard does:
//   kvunzip_bench LIB list ZIP            count, then the record of every member
//   kvunzip_bench LIB test ZIP            test every member ("*.*")
//   kvunzip_bench LIB extract ZIP DEST    extract everything in one call
//   kvunzip_bench LIB each ZIP DEST       record by index, then extract it, per member
#include "engine/EngineContract.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace kavo::engine;

namespace {

KvUnzipFn g_entry;
TUnzipItemInfo g_info;

int32_t answer(uint32_t, uint32_t, int32_t, int32_t, const char *, const char *, void *) { return kAnswerYes; }
int32_t progress(const char *, int32_t, void *) { return 0; }

UnzipBlock block(int32_t action, const char *zip)
{
    UnzipBlock b{};
    b.structSize = kUnzipBlockSize;
    b.action = action;
    b.lpszZipFile = zip;
    b.lpItemInfo = &g_info;
    b.recurseFlag = 1;
    b.subOptions = kUsoOverwriteRo | kUsoMinorCancel;
    b.messageCallback = reinterpret_cast<void *>(&answer);
    b.majorCallback = reinterpret_cast<void *>(&progress);
    b.minorCallback = reinterpret_cast<void *>(&progress);
    return b;
}

int fail(const char *what, int32_t code)
{
    fprintf(stderr, "kvunzip_bench: %s failed with %d\n", what, code);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 64;
    void *lib = dlopen(argv[1], RTLD_NOW);
    if (!lib || !(g_entry = reinterpret_cast<KvUnzipFn>(dlsym(lib, "kvunzip"))))
        return fail("loading", -1);
    const std::string mode = argv[2];
    const char *zip = argv[3];
    const char *dest = argc > 4 ? argv[4] : "";

    if (mode == "list" || mode == "each") {
        UnzipBlock count = block(uaCount, zip);
        if (int32_t rc = g_entry(&count))
            return fail("count", rc);
        unsigned long long bytes = 0;
        for (int32_t i = 0; i < count.returnCount; ++i) {
            UnzipBlock b = block(mode == "list" ? uaNextItem : uaItemByIndex, zip);
            b.index = i;
            if (int32_t rc = g_entry(&b))
                return fail("record", rc);
            bytes += g_info.uncompressedSizeFull();
            if (mode == "each") {
                UnzipBlock x = block(uaExtract, zip);
                x.index = i;
                x.lpszDestination = dest;
                x.overWriteFlag = 1;
                if (int32_t rc = g_entry(&x))
                    return fail("extract", rc);
            }
        }
        if (mode == "list")
            printf("%d members, %llu bytes\n", count.returnCount, bytes);
        return 0;
    }
    UnzipBlock x = block(uaExtract, zip);
    x.lpszFileSpec = "*.*";
    x.lpszDestination = dest;
    x.overWriteFlag = 1;
    x.testFlag = mode == "test";
    if (int32_t rc = g_entry(&x))
        return fail(mode.c_str(), rc);
    return 0;
}
