// A command-line front for libkvzip32.so, so the benchmark can time it the
// way it times the other tools.
//   kvzip_cli LIBRARY add|update|delete ARCHIVE LEVEL ITEM...
// A folder item is passed as "folder/*.*" with recursion, as the program does.
// KVZIP_ENCRYPT (the block's encryptFlag: 1 traditional, 2 AES-256) and
// KVZIP_PASSWORD encrypt what is written.
#include "engine/EngineContract.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace kavo::engine;

static int32_t message(uint32_t id, uint32_t, int32_t p1, int32_t, const char *t1, const char *t2, void *)
{
    if (id == kMsgError)
        fprintf(stderr, "kvzip: error %d: %s %s\n", p1, t1 ? t1 : "", t2 ? t2 : "");
    return kAnswerOk;
}

int main(int argc, char **argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: %s LIBRARY add|update|delete ARCHIVE LEVEL ITEM...\n", argv[0]);
        return 64;
    }
    void *lib = dlopen(argv[1], RTLD_NOW);
    auto entry = lib ? reinterpret_cast<KvZipFn>(dlsym(lib, kZipEntryName)) : nullptr;
    if (!entry) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    ZipBlock b{};
    b.structSize = kZipBlockSize;
    std::string action = argv[2];
    b.action = action == "add" ? zaAdd : action == "update" ? zaUpdate : zaDelete;
    b.lpszZipFile = argv[3];
    b.compFactor = atoi(argv[4]);
    b.includeSysHiddenFlag = 1;
    b.messageCallback = reinterpret_cast<void *>(&message);
    if (const char *kind = getenv("KVZIP_ENCRYPT")) {
        b.encryptFlag = atoi(kind);
        b.lpszEncryptCode = getenv("KVZIP_PASSWORD");
    }
    std::string items;
    for (int i = 5; i < argc; ++i) {
        struct stat st;
        std::string item = argv[i];
        if (b.action == zaAdd && stat(item.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            item += "/*.*";
            b.recurseFlag = 1;
        }
        items += "\"" + item + "\" ";
    }
    b.lpszItemList = items.c_str();
    int32_t rc = entry(&b);
    if (rc)
        fprintf(stderr, "kvzip: result %d\n", rc);
    return rc ? 1 : 0;
}
