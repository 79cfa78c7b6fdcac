/*
 * Maps ZIP compression method numbers to decoders and display names through one table. Each lookup
 * is a linear scan. A method listed with a null decoder still supplies its name to the refusal
 * text.
 */
#include "zipcore/unzip/MethodDecoder.h"

#include "zipcore/unzip/Deflate64.h"
#include "zipcore/unzip/LibraryDecoders.h"
#include "zipcore/unzip/PpmdDecoder.h"
#include "zipcore/unzip/StreamInflate.h"

namespace kavo::unzip {

namespace {

struct Method {
    uint16_t id;
    const char *name;
    MethodDecodeFn decode; // null: known by name only
};

// Every method the format assigns, so a refusal can say which one it is.
constexpr Method kMethods[] = {
    {0, "no compression", decodeStored},
    {1, "Shrink", nullptr},
    {2, "Reduce", nullptr},
    {3, "Reduce", nullptr},
    {4, "Reduce", nullptr},
    {5, "Reduce", nullptr},
    {6, "Implode", nullptr},
    {7, "Tokenize", nullptr},
    {8, "Deflate", inflateStream},
    {9, "Deflate64", decodeDeflate64},
    {10, "PKWARE DCL Implode", nullptr},
    {12, "bzip2", decodeBzip2},
    {14, "LZMA", decodeLzma},
    {16, "IBM z/OS CMPSC", nullptr},
    {18, "IBM TERSE", nullptr},
    {19, "IBM LZ77", nullptr},
    // 20 was Zstandard's number before 93; some writers still use it.
    {20, "Zstandard", decodeZstd},
    {93, "Zstandard", decodeZstd},
    {94, "MP3", nullptr},
    {95, "xz", decodeXz},
    {96, "JPEG", nullptr},
    {97, "WavPack", nullptr},
    {98, "PPMd", decodePpmd},
};

// The table's ids are distinct, so the first match is the only match.
const Method *find(uint16_t id)
{
    for (const Method &m : kMethods)
        if (m.id == id)
            return &m;
    return nullptr;
}

} // namespace

// Null both for a number missing from the table and for a listed method with no decoder;
// methodName tells the two apart.
MethodDecodeFn methodDecoder(uint16_t method)
{
    const Method *m = find(method);
    return m ? m->decode : nullptr;
}

const char *methodName(uint16_t method)
{
    const Method *m = find(method);
    return m ? m->name : nullptr;
}

// Method 1 gives "compressed with Shrink, which this program cannot read"; method 11, which is not
// in the table, gives "compressed with method 11, which this program cannot read".
std::string unreadableMethodText(uint16_t method)
{
    const char *name = methodName(method);
    return "compressed with " + (name ? std::string(name) : "method " + std::to_string(method)) +
           ", which this program cannot read";
}

} // namespace kavo::unzip
