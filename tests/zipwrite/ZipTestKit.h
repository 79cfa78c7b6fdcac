#pragma once
// Helpers of the zip-writing tests: driving TZipFile with recorded messages,
// reading archives back through TUnzipFile, and asking other ZIP tools to
// test what we wrote.

#include "engine/UnzipFile.h"
#include "engine/ZipFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kavo::test {

struct RecordedMessage {
    uint16_t id;
    int32_t p1, p2;
    std::string text1, text2;
};

// A TZipFile with every event bound: messages are recorded and answered by
// answer (default: 1 for questions), progress can cancel after a count.
class ZipRun {
public:
    ZipRun();

    TZipFile zip;
    std::vector<RecordedMessage> messages;
    std::vector<std::string> majorItems;
    int majorCalls = 0;
    int minorCalls = 0;
    int cancelAtMajor = -1;   // answer cancel on this major call (0-based)
    int cancelAtMinor = -1;
    std::function<int32_t(const RecordedMessage &)> answer;

    // Sets the archive and item list and runs one action.
    bool run(int action, const std::string &archive, const std::string &items);
    bool hasMessage(uint16_t id, int32_t p1) const;
};

// Quoted item list of the paths, as the program builds it.
std::string itemList(const std::vector<std::string> &paths);

// Runs a shell command; returns its exit status, output in out.
int shell(const std::string &command, std::string *out = nullptr);
bool haveTool(const std::string &name);

// Tests the archive with unzip -t, Python's zipfile and 7-Zip (those
// installed); returns the failures, empty when all pass.
std::string peersReject(const std::string &archive, const std::string &password = {});

// The member names as our reader lists them (empty on failure).
std::vector<std::string> listMembers(const std::string &archive);
// Extracts everything with our reader; true on success.
bool extractAll(const std::string &archive, const std::string &destination, const std::string &password = {});

std::string readFile(const std::filesystem::path &p);
void writeFile(const std::filesystem::path &p, const std::string &content);
std::string randomBytes(size_t n, uint32_t seed);
std::string textBytes(size_t n, uint32_t seed);

} // namespace kavo::test
