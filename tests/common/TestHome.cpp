/*
 * Once per process, makes a private home folder with mkdtemp under the incoming TMPDIR and points
 * HOME, the XDG variables and TMPDIR into it. Each subfolder is created with owner-only
 * permissions. privateHome reports that folder, and sourcePath builds paths under tests/ in the
 * source tree.
 */
#include "tests/common/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kavo::test {
namespace {
std::string g_home;

void makeDir(const fs::path &path)
{
    fs::create_directories(path);
    // replace sets exactly owner read, write and execute, whatever the umask left.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}
} // namespace

void enterPrivateHome()
{
    // g_home doubles as the done flag, so a second call keeps the first home.
    if (!g_home.empty())
        return;
    // TMPDIR is read before being repointed below, so the home lands in the caller's temp folder.
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kavo-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a private test HOME");
    g_home = pattern;
    const fs::path home(g_home);
    const struct { const char *var; const char *sub; } dirs[] = {
        {"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},   {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},
    };
    setenv("HOME", g_home.c_str(), 1);
    for (const auto &d : dirs) {
        makeDir(home / d.sub);
        setenv(d.var, (home / d.sub).c_str(), 1);
    }
    makeDir(home / "Desktop");
    // No session bus in tests: every D-Bus path must take its fall-back.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

const std::string &privateHome() { return g_home; }

std::string sourcePath(const std::string &relative)
{
    const char *src = std::getenv("KAVO_SOURCE_DIR");
    // Without KAVO_SOURCE_DIR the path is relative to the working directory.
    return std::string(src ? src : ".") + "/tests/" + relative;
}

} // namespace kavo::test
