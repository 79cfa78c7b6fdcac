/*
 * Wraps one TUnzipFile so tests can list, extract, test and check passwords the way the wizard
 * does, while every library message is copied in arrival order into messages. The constructor
 * installs three callbacks. The message callback records each message; for the disk and overwrite
 * questions it calls onQuestion and then answers from the answers queue, or from defaultAnswer
 * once the queue is empty. The progress callbacks count calls, pass items to onMajor and can
 * cancel at 50 percent. All helpers share the one unzip object, so its properties carry over
 * between calls. run, haveTool and treeOf are separate shell and filesystem helpers.
 */
#include "tests/zipcore/UnzipHarness.h"

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;
using namespace kavo::engine;

namespace kavo::test {

UnzipHarness::UnzipHarness()
{
    unzip.SetOnMessageCallback([this](uint16_t id, uint16_t mb, int32_t p1, int32_t p2, const char *t1,
                                      const char *t2, int32_t &result) {
        // Null texts become empty strings, so a recorded Message never holds a null pointer.
        Message m{id, mb, p1, p2, t1 ? t1 : "", t2 ? t2 : ""};
        messages.push_back(m);
        // Scripted answers are taken first in, first out, and only by these three ids. Example:
        // with answers {0, 8} and three overwrite prompts, the replies are 0, then 8, then
        // defaultAnswer (1).
        if (id == kMsgInsertDisk || id == kMsgInsertDiskOf || id == kMsgOverwrite) {
            // onQuestion runs before the answer is taken, so a test can swap a disk or push the
            // answer for this very question.
            if (onQuestion)
                onQuestion(m);
            if (!answers.empty()) {
                result = answers.front();
                answers.pop_front();
            } else {
                result = defaultAnswer;
            }
        } else {
            // Every message that is not a question is answered with 1.
            result = 1;
        }
    });
    unzip.SetOnMajorCallback([this](const char *item, int32_t, bool &) {
        ++majorCalls;
        if (onMajor)
            onMajor(item ? item : "");
    });
    // The minor callback ignores the item; cancelling depends only on cancelMinorAt50 and the
    // percent.
    unzip.SetOnMinorCallback([this](const char *, int32_t percent, bool &cancel) {
        ++minorCalls;
        if (cancelMinorAt50 && percent >= 50)
            cancel = true;
    });
    unzip.Options = TUnzipFlags{TUnzipFlag::RecurseFlag};
    unzip.wUnzipSubOptions = TUnzipSubOptions{TUnzipSubOption::USO_OVERWRITE_RO, TUnzipSubOption::USO_MINORCANCEL};
}

std::vector<TUnzipItemInfo> UnzipHarness::list(const std::string &zip)
{
    std::vector<TUnzipItemInfo> items;
    unzip.lpszZipFile().SetText(zip.c_str());
    // The count must succeed before walking; when it fails, an empty list is returned.
    if (!unzip.Execute(TUnzipFile::uaCount))
        return items;
    const int n = unzip.ReturnCount;
    // One uaNextItem per counted member; a failed step is skipped, so the list can be shorter than
    // ReturnCount.
    for (int i = 0; i < n; ++i)
        if (unzip.Execute(TUnzipFile::uaNextItem))
            items.push_back(*unzip.ItemInfo());
    return items;
}

bool UnzipHarness::extractIndex(const std::string &zip, int index, const std::string &dest)
{
    unzip.lpszZipFile().SetText(zip.c_str());
    unzip.lpszDestination().SetText(dest.c_str());
    // Clears any pattern left by extractMatching; here the member is chosen through IndexofItem
    // and uaItemByIndex.
    unzip.lpszFileSpec().SetText(nullptr);
    unzip.IndexofItem = index;
    // Extraction is attempted only after the index selects a member.
    if (!unzip.Execute(TUnzipFile::uaItemByIndex))
        return false;
    return unzip.Execute(TUnzipFile::uaExtract);
}

bool UnzipHarness::extractMatching(const std::string &zip, const std::string &pattern, const std::string &dest)
{
    unzip.lpszZipFile().SetText(zip.c_str());
    unzip.lpszDestination().SetText(dest.c_str());
    unzip.lpszFileSpec().SetText(pattern.c_str());
    return unzip.Execute(TUnzipFile::uaExtract);
}

bool UnzipHarness::testIndex(const std::string &zip, int index)
{
    // TestFlag is on only for this call and removed afterwards, so later extractions write files
    // again.
    unzip.Options.Include(TUnzipFlag::TestFlag);
    const bool ok = extractIndex(zip, index, "");
    unzip.Options.Exclude(TUnzipFlag::TestFlag);
    return ok;
}

bool UnzipHarness::passwordFits(const std::string &zip, int index, const std::string &password)
{
    // Starts as not fitting, so a call that produces neither verdict message returns false.
    bool failed = true;
    // Only messages added by this call count toward the verdict.
    const size_t before = messages.size();
    unzip.Options.Include(TUnzipFlag::DecryptFlag).Include(TUnzipFlag::TestFlag);
    unzip.lpszDecryptCode().SetText(password.c_str());
    // The extract result is ignored; the verdict comes only from the messages.
    extractIndex(zip, index, "");
    unzip.Options.Exclude(TUnzipFlag::TestFlag);
    // Messages are scanned in order, so whichever verdict message comes last decides.
    for (size_t i = before; i < messages.size(); ++i) {
        if (messages[i].id == kMsgBadPassword)
            failed = true;
        if (messages[i].id == kMsgError && messages[i].p1 == kPasswordFits)
            failed = false;
    }
    return !failed;
}

int UnzipHarness::countOf(uint16_t id) const
{
    // Counts over every message since construction; the list is never cleared here.
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [id](const Message &m) { return m.id == id; }));
}

const Message *UnzipHarness::last(uint16_t id) const
{
    // Walks backwards to return the newest match; the pointer stays valid only until messages
    // grows and may reallocate.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

int run(const std::string &command, const fs::path &folder)
{
    // With a folder, the command runs after changing into it.
    const std::string full = folder.empty() ? command : "cd '" + folder.string() + "' && " + command;
    // The parentheses make one subshell, so both streams of the whole command chain go to
    // /dev/null.
    const int status = std::system(("( " + full + " ) >/dev/null 2>&1").c_str());
    // A command ended by a signal yields -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// command -v exits 0 only when the shell can find the name.
bool haveTool(const std::string &name) { return run("command -v " + name) == 0; }

std::vector<std::string> treeOf(const fs::path &root)
{
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code form stops at the first error instead of throwing, so a missing root gives an
    // empty list.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root).string();
        // The link test comes first because is_directory follows links; a link to a folder is
        // marked '@', not '/'.
        if (it->is_symlink())
            rel += "@";
        else if (it->is_directory())
            rel += "/";
        out.push_back(rel);
    }
    // Sorting makes the list independent of traversal order, so trees can be compared directly.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace kavo::test
