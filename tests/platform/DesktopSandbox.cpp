/*
 * Builds a sandboxed desktop for the tests, once per process. A recorder shell script is installed
 * both as recorder and as xdg-open, and a user application for text/plain is made the default in
 * mimeapps.list. The system XDG folders hold only the MIME database, and PATH finds the scripts
 * first. Each script launch appends a line to the record file, which tests clear with ClearRecords
 * and poll with WaitForRecords; SetXdgOpenStatus picks the exit status of the xdg-open script.
 */
#include "tests/platform/DesktopSandbox.h"

#include "tests/common/TestHome.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace kavo::test {
namespace {

void writeFile(const fs::path &path, const std::string &text, bool executable = false) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    if (executable)
        fs::permissions(path, fs::perms::owner_all);
}

// Records "<name>|<cwd>|<args...>" and exits with the status named for it.
std::string recorderScript(const std::string &record, const std::string &statusVar) {
    // Each run appends a line such as "recorder|/work|/tmp/a.zip". The exit status comes from the
    // named environment variable, or 0 when it is unset or empty.
    return "#!/bin/sh\n"
           "line=\"$(basename \"$0\")|$PWD\"\n"
           "for a in \"$@\"; do line=\"$line|$a\"; done\n"
           "printf '%s\\n' \"$line\" >> '" + record + "'\n"
           "exit ${" + statusVar + ":-0}\n";
}

} // namespace

DesktopSandbox &DesktopSandbox::Enter() {
    static DesktopSandbox *sandbox = [] {
        auto *s = new DesktopSandbox;
        fs::path home = privateHome().empty() ? fs::path(std::getenv("HOME")) : fs::path(privateHome());
        fs::path root = home / "sandbox";
        s->binDir = (root / "bin").string();
        s->recordFile = (root / "launches.txt").string();
        s->appId = "kavo-test-recorder.desktop";

        writeFile(root / "bin/xdg-open", recorderScript(s->recordFile, "KAVO_XDG_OPEN_STATUS"), true);
        writeFile(root / "bin/recorder", recorderScript(s->recordFile, "KAVO_RECORDER_STATUS"), true);

        // System folders hold nothing but the MIME database.
        fs::create_directories(root / "share");
        fs::create_directories(root / "etc-xdg");
        // create_directory_symlink fails on a path that already exists, so the link is made only
        // when absent.
        if (!fs::exists(root / "share/mime"))
            fs::create_directory_symlink("/usr/share/mime", root / "share/mime");
        setenv("XDG_DATA_DIRS", (root / "share").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "etc-xdg").c_str(), 1);

        const char *dataHome = std::getenv("XDG_DATA_HOME");
        const char *configHome = std::getenv("XDG_CONFIG_HOME");
        fs::path apps = fs::path(dataHome) / "applications";
        writeFile(apps / s->appId, "[Desktop Entry]\nType=Application\nName=Kavo Test Recorder\n"
                                   "Exec=" + s->binDir + "/recorder %f\nMimeType=text/plain;\n");
        writeFile(fs::path(configHome) / "mimeapps.list",
                  "[Default Applications]\ntext/plain=" + s->appId + "\n");

        std::string path = s->binDir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        return s;
    }();
    return *sandbox;
}

std::vector<std::string> DesktopSandbox::WaitForRecords(size_t count, double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::vector<std::string> lines;
        std::ifstream in(recordFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Returns once at least count lines exist or the deadline passes, so a shorter result
        // means the launch did not record in time. The file is reread in full every 20 ms.
        if (lines.size() >= count || std::chrono::steady_clock::now() >= deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void DesktopSandbox::ClearRecords() const { fs::remove(recordFile); }

void DesktopSandbox::SetXdgOpenStatus(int status) const {
    setenv("KAVO_XDG_OPEN_STATUS", std::to_string(status).c_str(), 1);
}

} // namespace kavo::test
