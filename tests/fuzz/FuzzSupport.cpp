/*
 * Shared helpers for the fuzz targets: a per-process scratch folder, writing the input bytes to a
 * file, and filling an UnzipBlock whose callbacks always answer Yes and carry on.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace kavo::fuzz {

using namespace kavo::engine;

namespace {

int32_t answerYes(uint32_t, uint32_t, int32_t, int32_t, const char *, const char *, void *) { return kAnswerYes; }
int32_t goOn(const char *, int32_t, void *) { return 0; }

} // namespace

const std::string &scratch()
{
    // Made once per process with mkdtemp. An unset or empty TMPDIR falls back to /tmp, and a
    // failure aborts because no target can run without the folder.
    static const std::string dir = [] {
        const char *base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            abort();
        return pattern;
    }();
    return dir;
}

bool writeInput(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = fwrite(data, 1, size, f) == size;
    // The fclose result is checked too, since buffered bytes may fail to reach the file only when
    // it is closed.
    return fclose(f) == 0 && written;
}

UnzipBlock unzipBlock(int32_t action, const char *zip, TUnzipItemInfo *info)
{
    UnzipBlock b{};
    b.structSize = kUnzipBlockSize;
    b.action = action;
    b.lpszZipFile = zip;
    b.lpItemInfo = info;
    b.messageCallback = reinterpret_cast<void *>(&answerYes);
    b.majorCallback = reinterpret_cast<void *>(&goOn);
    b.minorCallback = reinterpret_cast<void *>(&goOn);
    b.recurseFlag = 1;
    return b;
}

} // namespace kavo::fuzz
