/*
 * Implements the zip-writing test helpers. ZipRun wraps a TZipFile whose major, minor and message
 * callbacks record each event into ZipRun's own members and answer questions, so a test sets
 * answer or the cancel counters, calls run, then checks messages with hasMessage. The free
 * functions read archives back through TUnzipFile, run external tools through popen to test what
 * was written, and build repeatable file contents from seeded mt19937 generators.
 */
#include "tests/zipwrite/ZipTestKit.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace kavo::test {

ZipRun::ZipRun()
{
    // majorCalls++ compares the count from before this call, so cancelAtMajor 0 cancels on the
    // first call, and the default -1 never matches a count that starts at 0.
    zip.SetOnMajorCallback([this](const char *item, int32_t, bool &cancel) {
        majorItems.push_back(item ? item : "");
        if (majorCalls++ == cancelAtMajor)
            cancel = true;
    });
    // Minor progress follows the same rule with its own counter and cancelAtMinor.
    zip.SetOnMinorCallback([this](const char *, int32_t, bool &cancel) {
        if (minorCalls++ == cancelAtMinor)
            cancel = true;
    });
    zip.SetOnMessageCallback([this](uint16_t id, uint16_t, int32_t p1, int32_t p2, const char *t1, const char *t2,
                                    int32_t &result) {
        // Null texts are stored as empty strings, so a RecordedMessage always holds valid strings.
        RecordedMessage m{id, p1, p2, t1 ? t1 : "", t2 ? t2 : ""};
        messages.push_back(m);
        // A set answer decides every message. Without one, ids 0, 6, 10, 11 and 12 get 1, and id
        // 13 with p1 277 gets 2. Any other message keeps the result the caller passed in.
        if (answer)
            result = answer(m);
        else if (id == 0 || id == 6 || id == 10 || id == 11 || id == 12)
            result = 1;
        else if (id == 13 && p1 == 277)
            result = 2;
    });
}

bool ZipRun::run(int action, const std::string &archive, const std::string &items)
{
    zip.lpszZipFile().SetText(archive.c_str());
    // An empty item string is passed as null rather than as an empty text.
    zip.lpszItemList().SetText(items.empty() ? nullptr : items.c_str());
    bool ok = zip.Execute(action);
    // The item list is cleared after every action, whatever its result, while the archive name
    // stays set.
    zip.lpszItemList().SetText(nullptr);
    return ok;
}

// Matches on id and p1 only, and any recorded message counts, however early. p2 and the texts are
// ignored.
bool ZipRun::hasMessage(uint16_t id, int32_t p1) const
{
    for (const RecordedMessage &m : messages)
        if (m.id == id && m.p1 == p1)
            return true;
    return false;
}

std::string itemList(const std::vector<std::string> &paths)
{
    std::string s;
    for (const std::string &p : paths)
        s += "\"" + p + "\" ";
    return s;
}

int shell(const std::string &command, std::string *out)
{
    // 2>&1 folds stderr into the captured text, so a failing command's messages reach out.
    FILE *f = popen((command + " 2>&1").c_str(), "r");
    if (!f)
        return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    int status = pclose(f);
    if (out)
        *out = text;
    // A process that did not exit normally yields -1, as a failed popen does. Otherwise the result
    // is its exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// command -v exits 0 only when the shell finds the name.
bool haveTool(const std::string &name) { return shell("command -v " + name + " >/dev/null") == 0; }

std::string peersReject(const std::string &archive, const std::string &password)
{
    std::string failures, out;
    std::string q = "'" + archive + "'";
    // Each installed tool is tried in turn, and a failure appends the tool's name with at most
    // 2000 characters of its output. Absent tools are skipped, so an empty result can also mean
    // that none ran.
    if (haveTool("unzip")) {
        std::string pw = password.empty() ? "" : " -P '" + password + "'";
        if (shell("unzip -tqq" + pw + " " + q, &out) != 0)
            failures += "unzip -t: " + out.substr(0, 2000) + "\n";
    }
    if (haveTool("python3")) {
        // Opening the archive or reading any non-directory member raises on damage, which ends the
        // script non-zero. testzip runs only when no password was passed as the second argument.
        std::string py = "import sys,zipfile\n"
                         "z=zipfile.ZipFile(sys.argv[1])\n"
                         "pw=sys.argv[2].encode() if len(sys.argv)>2 else None\n"
                         "bad=[i.filename for i in z.infolist() if not i.is_dir() and "
                         "z.read(i.filename,pwd=pw) is None]\n"
                         "r=z.testzip() if pw is None else None\n"
                         "sys.exit(1 if bad or r else 0)\n";
        // The script goes to one fixed name in the system temp folder and is rewritten before each
        // check.
        const std::string script = (std::filesystem::temp_directory_path() / "kvz_peer_check.py").string();
        writeFile(script, py);
        std::string pw = password.empty() ? "" : " '" + password + "'";
        if (shell("python3 '" + script + "' " + q + pw, &out) != 0)
            failures += "python zipfile: " + out.substr(0, 2000) + "\n";
    }
    if (haveTool("7z")) {
        // 7z always gets -p, with an empty password when none was given.
        std::string pw = " -p'" + password + "'";
        if (shell("7z t -bd" + pw + " " + q + " >/dev/null", &out) != 0)
            failures += "7z t: " + out.substr(0, 2000) + "\n";
    }
    return failures;
}

std::vector<std::string> listMembers(const std::string &archive)
{
    std::vector<std::string> names;
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    // Counts first, then fetches each item by index. A failure part way returns an empty list
    // rather than the names read so far.
    if (!unzip.Execute(TUnzipFile::uaCount))
        return names;
    int n = unzip.ReturnCount;
    for (int i = 0; i < n; ++i) {
        unzip.IndexofItem = i;
        if (!unzip.Execute(TUnzipFile::uaItemByIndex))
            return {};
        names.push_back(unzip.ItemInfo()->fileName);
    }
    return names;
}

bool extractAll(const std::string &archive, const std::string &destination, const std::string &password)
{
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.c_str());
    unzip.lpszDestination().SetText(destination.c_str());
    unzip.lpszFileSpec().SetText("*");
    unzip.Options = {TUnzipFlag::RecurseFlag, TUnzipFlag::OverWriteFlag};
    if (!password.empty()) {
        unzip.Options.Include(TUnzipFlag::DecryptFlag);
        unzip.lpszDecryptCode().SetText(password.c_str());
    }
    // Every message from the reader is answered 1.
    unzip.SetOnMessageCallback([](uint16_t, uint16_t, int32_t, int32_t, const char *, const char *,
                                  int32_t &r) { r = 1; });
    return unzip.Execute(TUnzipFile::uaExtract);
}

std::string readFile(const std::filesystem::path &p)
{
    // A file that can't be opened gives an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path &p, const std::string &content)
{
    // Missing parent folders are created first, and an existing file is truncated.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

std::string randomBytes(size_t n, uint32_t seed)
{
    // The same seed gives the same bytes. Each char takes the low eight bits of one generator
    // output.
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = char(rng());
    return s;
}

std::string textBytes(size_t n, uint32_t seed)
{
    static const char *words[] = {"zip ", "archive ", "member ", "deflate ", "stream ", "kavo ", "\n", "data ",
                                  "header ", "central "};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(n);
    // Whole words are appended until n is reached or passed, then the text is cut to exactly n
    // bytes, possibly mid-word.
    while (s.size() < n)
        s += words[rng() % 10];
    s.resize(n);
    return s;
}

} // namespace kavo::test
