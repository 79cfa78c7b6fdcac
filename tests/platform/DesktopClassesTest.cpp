// HKEY_CLASSES_ROOT as the desktop's associations: read through the registry
// calls in a desktop sandbox (one application of the user's for text/plain,
// one installed in the system folders for image/png), and the file type
// association written the way the wizard writes it.
#include "platform/registry/DesktopEntry.h"
#include "platform/registry/Registry.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace kavo::reg;
using kavo::test::DesktopSandbox;
using kavo::test::TempDir;
namespace fs = std::filesystem;

namespace {

const char *const kViewerId = "kavo-test-viewer.desktop";

// The user's applications folder under XDG_DATA_HOME, where written associations and user copies
// of installed entries are expected.
fs::path UserApplications() { return fs::path(std::getenv("XDG_DATA_HOME")) / "applications"; }

// The sandbox, plus an application of the system folders. GIO reads its
// folders once, so everything is in place before the first GIO call.
DesktopSandbox &Sandbox()
{
    // A function-local static makes this setup run once, on the first fixture that asks for it,
    // whatever order the tests run in.
    static DesktopSandbox &sandbox = []() -> DesktopSandbox & {
        DesktopSandbox &s = DesktopSandbox::Enter();
        const fs::path system = fs::path(std::getenv("XDG_DATA_DIRS")) / "applications";
        fs::create_directories(system);
        // The --view argument makes this entry's command differ from the text application's, which
        // the key table below checks.
        std::ofstream(system / kViewerId) << "[Desktop Entry]\nType=Application\nName=Kavo Test Viewer\n"
                                             "Icon=image-x-generic\nExec="
                                          << s.binDir << "/recorder --view %f\nMimeType=image/png;\n";
        // As a package installation leaves it (update-desktop-database): GIO reads types from here.
        std::ofstream(system / "mimeinfo.cache") << "[MIME Cache]\nimage/png=" << kViewerId << ";\n";
        return s;
    }();
    return sandbox;
}

// The default value of a key, or the error of opening or reading it.
struct Read {
    // rc is the registry error code; text stays empty whenever rc is not ERROR_SUCCESS.
    LONG rc;
    std::string text;
};

Read DefaultValue(const std::string &key)
{
    HKEY handle = 0;
    // A nonzero result from opening is returned as it is, with no handle to close.
    if (const LONG rc = RegOpenKeyEx(HKEY_CLASSES_ROOT, key, KEY_READ, &handle))
        return {rc, {}};
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG rc = RegQueryValue(handle, "", &type, &data);
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS)
        return {rc, {}};
    EXPECT_EQ(type, REG_SZ) << key;
    // REG_SZ data is expected to end in a NUL, which the returned text leaves out: the bytes
    // "abc\0" give "abc".
    EXPECT_FALSE(data.empty() || data.back() != 0) << key << ": not NUL-terminated";
    return {ERROR_SUCCESS, std::string(data.begin(), data.end() - 1)};
}

LONG WriteDefault(const std::string &key, const std::string &text)
{
    HKEY handle = 0;
    if (const LONG rc = RegCreateKeyEx(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, &handle))
        return rc;
    // The size counts the terminating NUL, so "Kavo32" is written as 7 bytes.
    const LONG rc = RegSetValueEx(handle, "", REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
    return rc;
}

class DesktopClasses : public testing::Test {
protected:
    // Each fixture takes the shared sandbox before anything else, so GIO sees the sandbox's
    // folders on first use.
    DesktopSandbox &sandbox = Sandbox();
    TempDir tmp;
};

} // namespace

TEST_F(DesktopClasses, KeysReadAsTheDesktopAnswers)
{
    const std::string recorder = sandbox.binDir + "/recorder";
    // Each row pairs a key under HKEY_CLASSES_ROOT with the error and default value expected.
    // Extensions map to the default application's desktop id, and keys match without regard to
    // case. An id's shell\open\command gives its Exec line with %f kept.
    const struct {
        std::string key;
        LONG rc;
        std::string text;
    } rows[] = {
        {".txt", ERROR_SUCCESS, sandbox.appId},
        {".TXT", ERROR_SUCCESS, sandbox.appId},
        {".png", ERROR_SUCCESS, kViewerId},  // installed in the system folders
        {".pdf", ERROR_FILE_NOT_FOUND, ""},  // a known type that nothing opens
        {".zzqxv", ERROR_FILE_NOT_FOUND, ""},  // not a type at all
        {sandbox.appId + "\\shell\\open\\command", ERROR_SUCCESS, recorder + " %f"},
        {"KAVO-TEST-RECORDER\\Shell\\Open\\Command", ERROR_SUCCESS, recorder + " %f"},
        {sandbox.appId, ERROR_SUCCESS, "Kavo Test Recorder"},
        {std::string(kViewerId) + "\\DefaultIcon", ERROR_SUCCESS, "image-x-generic"},
        {std::string(kViewerId) + "\\shell\\open\\command", ERROR_SUCCESS, recorder + " --view %f"},
        {sandbox.appId + "\\shell\\edit\\command", ERROR_FILE_NOT_FOUND, ""},
        {"no-such-app.desktop\\shell\\open\\command", ERROR_FILE_NOT_FOUND, ""},
        {".txt\\ShellNew", ERROR_FILE_NOT_FOUND, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        const Read read = DefaultValue(row.key);
        EXPECT_EQ(read.rc, row.rc);
        EXPECT_EQ(read.text, row.text);
    }

    // The shell key lists exactly one verb, open: index 0 names it and index 1 runs out.
    HKEY shell = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, sandbox.appId + "\\shell", KEY_READ, &shell), ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(RegEnumKeyEx(shell, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "open");
    EXPECT_EQ(RegEnumKeyEx(shell, 1, &name), ERROR_NO_MORE_ITEMS);
    RegCloseKey(shell);
}

// The wizard's start-up check, its four writes, and a ZIP file then opened by
// the desktop with the program they name (a path with a space).
TEST_F(DesktopClasses, AssociationWritesADesktopFileThatOpensZipFiles)
{
    // The wizard's class name Kavo32 is expected to land as kavo32.desktop in the user's
    // applications folder.
    const fs::path entry = UserApplications() / "kavo32.desktop";
    const fs::path program = tmp / "my apps/kavo32";
    fs::create_directories(program.parent_path());
    // The program's folder has a space in its name, so the written Exec line must quote the path.
    fs::copy_file(sandbox.binDir + "/recorder", program);

    // Checking creates the keys it reads but writes nothing.
    EXPECT_EQ(DefaultValue(".ZIP").rc, ERROR_FILE_NOT_FOUND);
    // Creating the command key succeeds, yet its value reads as ERROR_KEY_DELETED, and no desktop
    // file exists afterwards.
    HKEY command = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "Kavo32\\Shell\\Open\\Command", KEY_ALL_ACCESS, &command),
              ERROR_SUCCESS);
    std::vector<BYTE> data;
    EXPECT_EQ(RegQueryValue(command, "", nullptr, &data), ERROR_KEY_DELETED);
    RegCloseKey(command);
    EXPECT_FALSE(fs::exists(entry));

    // Registering twice checks that the second round of writes replaces the first file instead of
    // failing on it.
    for (int registration = 0; registration < 2; ++registration) {
        SCOPED_TRACE(registration ? "again, over the file of the first time" : "first time");
        ASSERT_EQ(WriteDefault(".ZIP", "Kavo32"), ERROR_SUCCESS);
        ASSERT_EQ(WriteDefault("Kavo32", "Kavo32 ZIP file"), ERROR_SUCCESS);
        ASSERT_EQ(WriteDefault("Kavo32\\DefaultIcon", program.string()), ERROR_SUCCESS);
        // The registry's "%1" becomes %f and the quoting moves to the program path: /tmp/x/my
        // apps/kavo32 "%1" reads back as "/tmp/x/my apps/kavo32" %f.
        ASSERT_EQ(WriteDefault("Kavo32\\shell\\open\\command", program.string() + " \"%1\""), ERROR_SUCCESS);

        const std::string text = TempDir::read(entry);
        EXPECT_NE(text.find("Exec=\"" + program.string() + "\" %f\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Name=Kavo32 ZIP file\n"), std::string::npos) << text;
        EXPECT_NE(text.find("MimeType=application/zip;\n"), std::string::npos) << text;
        // The class is also made the default for application/zip in mimeapps.list under
        // XDG_CONFIG_HOME.
        const std::string mimeapps = TempDir::read(fs::path(std::getenv("XDG_CONFIG_HOME")) / "mimeapps.list");
        EXPECT_NE(mimeapps.find("application/zip=kavo32.desktop\n"), std::string::npos) << mimeapps;

        // Read back, .ZIP names the desktop id and not the class name written to it.
        EXPECT_EQ(DefaultValue(".ZIP").text, "kavo32.desktop");
        EXPECT_EQ(DefaultValue("Kavo32\\Shell\\Open\\Command").text, "\"" + program.string() + "\" %f");
        EXPECT_EQ(DefaultValue("Kavo32\\DefaultIcon").text, program.string());
    }

    sandbox.ClearRecords();
    // The archive's name has a space too, so the launched path must arrive as a single argument.
    const fs::path archive = tmp.write("a b.zip", "PK\x05\x06" + std::string(18, '\0'));
    gchar *uri = g_filename_to_uri(archive.c_str(), nullptr, nullptr);
    EXPECT_TRUE(g_app_info_launch_default_for_uri(uri, nullptr, nullptr));
    g_free(uri);
    const auto records = sandbox.WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    // The record's first field is the script's name, copied as kavo32. Its last field is the
    // archive path, whole despite the space.
    EXPECT_EQ(records[0].substr(0, 7), "kavo32|");
    EXPECT_EQ(records[0].substr(records[0].rfind('|') + 1), archive.string());
}

// A per-user class overrides the machine's: the installed file stays as it
// is, and the user's copy of it keeps all it says but the value written.
TEST_F(DesktopClasses, AnInstalledApplicationIsOverriddenByTheUsersCopy)
{
    const std::string viewer = std::string(kViewerId) + "\\shell\\open\\command";
    const fs::path installed = fs::path(std::getenv("XDG_DATA_DIRS")) / "applications" / kViewerId;
    const std::string before = TempDir::read(installed);
    // The value written is stored as Exec=/bin/true %f, with the quotes dropped because the path
    // has no space.
    ASSERT_EQ(WriteDefault(viewer, "/bin/true \"%1\""), ERROR_SUCCESS);
    EXPECT_EQ(TempDir::read(installed), before);
    const std::string copy = TempDir::read(UserApplications() / kViewerId);
    for (const char *line : {"Name=Kavo Test Viewer\n", "Icon=image-x-generic\n", "MimeType=image/png;\n",
                             "Exec=/bin/true %f\n"})
        EXPECT_NE(copy.find(line), std::string::npos) << line << " in\n" << copy;
    EXPECT_EQ(DefaultValue(viewer).text, "/bin/true %f");
    EXPECT_EQ(DefaultValue(std::string(kViewerId) + "\\DefaultIcon").text, "image-x-generic");
}

TEST_F(DesktopClasses, WhatTheDesktopCannotHoldIsRefused)
{
    // Writes the desktop cannot represent fail: an extension that is no known type, a command with
    // no program, and a verb other than open.
    EXPECT_EQ(WriteDefault(".zzqxv", "Kavo32"), ERROR_ACCESS_DENIED) << "not a type";
    EXPECT_EQ(WriteDefault("Kavo32\\shell\\open\\command", "\"%1\""), ERROR_INVALID_PARAMETER) << "no program";
    EXPECT_EQ(WriteDefault("Kavo32\\shell\\print\\command", "/bin/true"), ERROR_ACCESS_DENIED);

    HKEY txt = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, ".txt", KEY_ALL_ACCESS, &txt), ERROR_SUCCESS);
    const std::string type = "text/plain";
    // Only the default value maps onto the desktop, so setting another value of .txt and deleting
    // its default are both refused.
    EXPECT_EQ(RegSetValueEx(txt, "Content Type", REG_SZ, reinterpret_cast<const BYTE *>(type.c_str()),
                            static_cast<DWORD>(type.size() + 1)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(txt, ""), ERROR_ACCESS_DENIED);
    RegCloseKey(txt);
    // An existing application class cannot be deleted, while a missing one reports not found;
    // afterwards .txt still maps to the sandbox's application.
    EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, sandbox.appId), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "no-such-app.desktop"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DefaultValue(".txt").text, sandbox.appId);
}

TEST(DesktopExecLine, CommandsOfTheRegistrysFormBecomeExecLines)
{
    const struct {
        const char *command;
        const char *exec;
    } rows[] = {
        {"/usr/bin/kavo32 \"%1\"", "/usr/bin/kavo32 %f"},
        {"/opt/my apps/kavo32 \"%1\"", "\"/opt/my apps/kavo32\" %f"},
        {"\"/opt/my apps/kavo32\" %1", "\"/opt/my apps/kavo32\" %f"},
        {"  /usr/bin/kavo32  ", "/usr/bin/kavo32"},
        {"/opt/100%/kavo32 \"%1\"", "/opt/100%%/kavo32 %f"},
        {"/opt/$x\"y`z\\/kavo32", "\"/opt/\\$x\\\"y\\`z\\\\/kavo32\""},
        {"/opt/a%1", "/opt/a%%1"},
        {"\"%1\"", ""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(desktop::ExecLine(row.command), row.exec) << row.command;
}
