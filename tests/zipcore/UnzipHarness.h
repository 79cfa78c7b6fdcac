#pragma once
// Drives libkvunzip32.so through TUnzipFile the way the wizard does, records
// every message and answers from a script.
#include "engine/UnzipFile.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kavo::test {

struct Message {
    uint16_t id;
    uint16_t mbType;
    int32_t p1, p2;
    std::string text1, text2;
};

class UnzipHarness {
public:
    UnzipHarness();

    TUnzipFile unzip;
    std::vector<Message> messages;
    std::deque<int32_t> answers;   // given to questions (0, 1, 8) in order
    int32_t defaultAnswer = 1;
    // Called for each question before the answer is taken (tests swap disks here).
    std::function<void(const Message &)> onQuestion;
    // Called with the item of each major progress call (tests change the archive here).
    std::function<void(const std::string &item)> onMajor;
    bool cancelMinorAt50 = false;
    int majorCalls = 0, minorCalls = 0;

    // Count + NextItem for every member, as the wizard lists.
    std::vector<kavo::engine::TUnzipItemInfo> list(const std::string &zip);
    // ItemByIndex + Extract, as the wizard extracts one member.
    bool extractIndex(const std::string &zip, int index, const std::string &dest);
    bool extractMatching(const std::string &zip, const std::string &pattern, const std::string &dest);
    bool testIndex(const std::string &zip, int index);
    // The password test of the wizard: true when the verdict is "fits".
    bool passwordFits(const std::string &zip, int index, const std::string &password);

    int countOf(uint16_t id) const;
    const Message *last(uint16_t id) const;
};

// Runs a shell command in a folder; returns its exit status.
int run(const std::string &command, const std::filesystem::path &folder = {});
bool haveTool(const std::string &name);
// Every regular file, folder and link under root, relative, sorted (folders end in '/').
std::vector<std::string> treeOf(const std::filesystem::path &root);

} // namespace kavo::test
