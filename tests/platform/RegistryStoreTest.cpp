// The registry store through its Win32-style calls, on real files under a
// private XDG_CONFIG_HOME: keys and values, errors, read-only roots, damaged
// files, and several writers at once.
#include "platform/registry/FileStore.h"
#include "platform/registry/Registry.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kavo::reg;
namespace fs = std::filesystem;

namespace {

// Builds REG_SZ data: the bytes of s plus a terminating NUL, so "45" becomes the three bytes '4',
// '5', 0, and the size SetText passes on counts that NUL.
std::vector<BYTE> Text(std::string_view s)
{
    std::vector<BYTE> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// Stores text as a REG_SZ value through the public setter and returns its Win32 code unchanged, so
// tests compare it with ERROR_* constants.
LONG SetText(HKEY key, std::string_view name, std::string_view text)
{
    const std::vector<BYTE> data = Text(text);
    return RegSetValueEx(key, name, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
}

std::string GetText(HKEY key, std::string_view name, LONG *rc = nullptr)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG r = RegQueryValue(key, name, &type, &data);
    if (rc)
        *rc = r;
    if (r != ERROR_SUCCESS || type != REG_SZ || data.empty())
        return "<none>";
    // Empty data was handled above, so there is always a final byte to drop here, the NUL that
    // Text adds.
    return std::string(data.begin(), data.end() - 1);
}

// One call of the damage reporter as the fixture records it: the damaged file's path, where it was
// moved (empty when it was left in place) and the reason text.
struct Damage {
    std::string file, keptAs, why;
};

// Points XDG_CONFIG_HOME at a fresh temporary folder for each test so the user store lands there,
// and records every damage report; TearDown undoes the process-wide settings before the next test.
class RegistryStore : public testing::Test {
protected:
    void SetUp() override
    {
        // Remembers the previous value so TearDown can put it back.
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old;
        setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
        // The reporter captures this, so TearDown must clear it before the fixture goes away;
        // later reports would otherwise reach a destroyed vector.
        FileProvider::SetDamageReporter([this](const std::string &file, const std::string &keptAs, const std::string &why) {
            m_damage.push_back({file, keptAs, why});
        });
    }
    void TearDown() override
    {
        FileProvider::SetDamageReporter(nullptr);
        // Tests give these two roots providers of their own that point into the temporary folder;
        // resetting them keeps later tests from reaching files that no longer exist.
        SetRootProvider(HKEY_LOCAL_MACHINE, nullptr);
        SetRootProvider(HKEY_CLASSES_ROOT, nullptr);
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }

    // The folder the store is expected to derive from XDG_CONFIG_HOME, with "kavo32" appended.
    fs::path Folder() const { return m_dir.path() / "config" / "kavo32"; }
    fs::path UserFile() const { return Folder() / "user.reg"; }

    // Lists folder entries whose names start with prefix (rfind at position 0 is a prefix test); a
    // missing folder gives an empty list, since the error_code overload does not throw.
    std::vector<fs::path> FolderEntries(const std::string &prefix) const
    {
        std::vector<fs::path> found;
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(Folder(), ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(e.path());
        return found;
    }

    // Creates or opens a key with full access; a failure is recorded with the path, and key then
    // stays 0 unless the call wrote it.
    HKEY Create(HKEY root, std::string_view path)
    {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key), ERROR_SUCCESS) << path;
        return key;
    }

    // Parses the user file as a fresh process would.
    RegKey ReadBack() const
    {
        // Reads the raw bytes and parses them without the in-process cache, so values that were
        // only held in memory would be missing here.
        ParseResult r = ParseRegText(kavo::test::TempDir::read(UserFile()), "HKEY_CURRENT_USER");
        EXPECT_TRUE(r.root.has_value()) << r.error;
        // On a parse failure the EXPECT above has already failed the test; an empty RegKey still
        // lets the caller continue.
        return r.root ? std::move(*r.root) : RegKey();
    }

    kavo::test::TempDir m_dir;
    std::string m_oldConfig;
    std::vector<Damage> m_damage;
};

TEST_F(RegistryStore, FirstWriteCreatesThePrivateFolderAndFile)
{
    // Computing the folder touches nothing on disk.
    EXPECT_EQ(UserStoreFolder(), Folder().string());
    HKEY key = 0;
    // Opening a missing key must fail, leave the handle 0 and, as the next check shows, create no
    // config folder.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_FALSE(fs::exists(m_dir.path() / "config")) << "reading creates nothing";

    DWORD disposition = 0;
    // disposition tells whether the key was made or already there; the second, case-changed create
    // below expects REG_OPENED_EXISTING_KEY.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32", KEY_ALL_ACCESS, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(SetText(key, "SplitterPOS1", "45"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "Float", "0"), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    ASSERT_TRUE(fs::is_regular_file(UserFile()));
    struct stat st;
    ASSERT_EQ(stat(Folder().c_str(), &st), 0);
    // Folder 0700 and file 0600, so only the owner can read or change the settings.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The header and two comment lines, a blank line, then one section for every key on the path,
    // parents included, each followed by a blank line, with values in the order they were set.
    EXPECT_EQ(kavo::test::TempDir::read(UserFile()),
              "REGEDIT4\n"
              "; Kavo Wizard settings (UTF-8), written by kavo32.\n"
              "; Edit only while kavo32 is not running.\n"
              "\n"
              "[HKEY_CURRENT_USER\\SOFTWARE]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Velmar]\n\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\n"
              "\"SplitterPOS1\"=\"45\"\n"
              "\"Float\"=\"0\"\n\n");
    // Writing goes through a temporary file; none may remain once the call returns.
    EXPECT_TRUE(FolderEntries("user.reg.tmp").empty()) << "no temporary file is left behind";

    // The same path in other case reaches the existing key, and value names match regardless of
    // case as well.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\velmar\\KAVO32", KEY_ALL_ACCESS, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetText(key, "splitterpos1"), "45");
    RegCloseKey(key);
}

TEST_F(RegistryStore, KeyPathsIgnoreEmptyComponentsAndCase)
{
    // The trailing separator is ignored, so this creates the same key as without it.
    HKEY a = Create(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\");
    ASSERT_EQ(SetText(a, "x", "1"), ERROR_SUCCESS);
    // Each path differs from the created one only by leading, doubled or trailing separators or by
    // case, and each must reach the same key.
    const char *same[] = {"SOFTWARE\\Velmar\\Kavo32", "\\SOFTWARE\\Velmar\\Kavo32", "SOFTWARE\\\\Velmar\\Kavo32\\\\",
                          "software\\VELMAR\\kavo32"};
    for (const char *path : same) {
        HKEY k = 0;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &k), ERROR_SUCCESS) << path;
        EXPECT_EQ(GetText(k, "X"), "1") << path;
        RegCloseKey(k);
    }
    // Opening below an open key, and the key itself again with an empty path.
    HKEY velmar = 0, again = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Velmar", KEY_READ, &velmar), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(velmar, "kavo32", KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_EQ(GetText(again, "x"), "1");
    RegCloseKey(again);
    // An empty sub-path opens the key itself, a second handle to the parent whose only sub-key is
    // then enumerated.
    ASSERT_EQ(RegOpenKeyEx(velmar, "", KEY_READ, &again), ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(RegEnumKeyEx(again, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Kavo32") << "keys keep the case they were created with";
    RegCloseKey(again);
    RegCloseKey(velmar);
    RegCloseKey(a);
}

TEST_F(RegistryStore, QueryValueFollowsWin32BufferRules)
{
    HKEY k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Test");
    ASSERT_EQ(SetText(k, "Name", "hello"), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // With a null buffer the call reports the type and the size needed: "hello" plus its NUL is 6
    // bytes.
    EXPECT_EQ(RegQueryValueEx(k, "Name", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    BYTE small[3];
    size = sizeof small;
    // A 3-byte buffer is too small, so the call fails with ERROR_MORE_DATA and still sets size to
    // the 6 bytes needed.
    EXPECT_EQ(RegQueryValueEx(k, "Name", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    BYTE buffer[16] = {};
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(k, "Name", &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(reinterpret_cast<const char *>(buffer), "hello");
    // A buffer without a size pointer is refused.
    EXPECT_EQ(RegQueryValueEx(k, "Name", &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(k, "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // The default (unnamed) value, and a value of size 0.
    EXPECT_EQ(RegQueryValueEx(k, "", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetText(k, "", "Kavo32"), ERROR_SUCCESS);
    EXPECT_EQ(GetText(k, ""), "Kavo32");
    // Null data with size 0 is a valid empty value, while null data with size 4 is refused below.
    ASSERT_EQ(RegSetValueEx(k, "Zero", REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(k, "Zero", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RegSetValueEx(k, "Bad", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    const BYTE dword[4] = {0x2a, 0, 0, 0};
    // Raw bytes stored as REG_DWORD must come back from the file byte for byte.
    ASSERT_EQ(RegSetValueEx(k, "Count", REG_DWORD, dword, 4), ERROR_SUCCESS);
    RegCloseKey(k);

    // Parsing the file shows the values reached disk, not only memory.
    RegKey back = ReadBack();
    RegKey *test = back.Find({"SOFTWARE", "Test"});
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->FindValue("Count")->data, std::vector<BYTE>(dword, dword + 4));
    EXPECT_EQ(test->FindValue("")->data, Text("Kavo32"));
}

TEST_F(RegistryStore, SettingReplacesWhateverTheCaseAndEnumerationKeepsOrder)
{
    HKEY k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Enum");
    // Setting "ZETA" after "Zeta" replaces that value in place: it keeps position 0 but takes the
    // new name's case and data, so two values remain.
    ASSERT_EQ(SetText(k, "Zeta", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(k, "alpha", "2"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(k, "ZETA", "3"), ERROR_SUCCESS);
    // Sub-keys are made in the order b, C, a.
    for (const char *sub : {"b", "C", "a"})
        RegCloseKey(Create(k, sub));

    DWORD subKeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKey(k, &subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(values, 2u);

    ValueEntry v;
    ASSERT_EQ(RegEnumValue(k, 0, &v), ERROR_SUCCESS);
    EXPECT_EQ(v.name, "ZETA");
    EXPECT_EQ(v.data, Text("3"));
    ASSERT_EQ(RegEnumValue(k, 1, &v), ERROR_SUCCESS);
    EXPECT_EQ(v.name, "alpha");
    EXPECT_EQ(RegEnumValue(k, 2, &v), ERROR_NO_MORE_ITEMS);

    std::vector<std::string> names;
    std::string name;
    for (DWORD i = 0; RegEnumKeyEx(k, i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    // They come back as a, b, C: neither creation order nor byte order, which would put "C" first,
    // while values above kept the order they were set in.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C"}));
    RegCloseKey(k);
}

TEST_F(RegistryStore, DeletingValuesAndKeys)
{
    HKEY k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Del");
    RegCloseKey(Create(k, "Leaf"));
    RegCloseKey(Create(k, "Tree\\Deep\\Deeper"));
    ASSERT_EQ(SetText(k, "v", "1"), ERROR_SUCCESS);

    // Deletion matches the name regardless of case, so the second attempt finds nothing.
    EXPECT_EQ(RegDeleteValue(k, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(k, "v"), ERROR_FILE_NOT_FOUND);
    // RegDeleteKey removes only a key without sub-keys; Tree still holds Deep.
    EXPECT_EQ(RegDeleteKey(k, "Tree"), ERROR_ACCESS_DENIED) << "a key with sub-keys needs RegDeleteTree";
    EXPECT_EQ(RegDeleteKey(k, "leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(k, "Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(k, "Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(k, "Tree"), ERROR_FILE_NOT_FOUND);
    // An empty path from a root names the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a root stays";

    // RegDeleteTree with no sub-key empties the key but keeps it.
    RegCloseKey(Create(k, "Again"));
    ASSERT_EQ(SetText(k, "w", "2"), ERROR_SUCCESS);
    // With an empty sub-key RegDeleteTree clears k's sub-keys and values but k remains; the counts
    // start at 9 so an untouched output would fail.
    EXPECT_EQ(RegDeleteTree(k, ""), ERROR_SUCCESS);
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKey(k, &subKeys, &values), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);

    // A handle whose key was deleted meanwhile.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Del"), ERROR_SUCCESS);
    LONG rc;
    GetText(k, "w", &rc);
    EXPECT_EQ(rc, ERROR_KEY_DELETED);
    EXPECT_EQ(SetText(k, "w", "3"), ERROR_KEY_DELETED);
    RegCloseKey(k);
}

TEST_F(RegistryStore, HandlesRightsAndNames)
{
    const BYTE one[1] = {0};
    // A number the API never handed out is not a handle, for writes or for closing.
    EXPECT_EQ(RegSetValueEx(0x1234567, "x", REG_SZ, one, 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(0x1234567), ERROR_INVALID_HANDLE);
    HKEY k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Rights");
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // A second close of the same handle fails, but closing a predefined root succeeds and the root
    // stays usable below.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    HKEY readOnly = 0, sub = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Rights", KEY_READ, &readOnly), ERROR_SUCCESS);
    // A KEY_READ handle can neither set values nor create sub-keys.
    EXPECT_EQ(SetText(readOnly, "x", "1"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(readOnly, "New", KEY_ALL_ACCESS, &sub), ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);

    HKEY writeOnly = 0;
    // KEY_SET_VALUE alone allows writing but not reading back.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Rights", KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    EXPECT_EQ(SetText(writeOnly, "x", "1"), ERROR_SUCCESS);
    LONG rc;
    GetText(writeOnly, "x", &rc);
    EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
    RegCloseKey(writeOnly);

    // Line breaks are refused in key names and, below, in value names.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\a\nb", KEY_ALL_ACCESS, &sub), ERROR_INVALID_PARAMETER);
    k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Rights");
    EXPECT_EQ(SetText(k, "line\nbreak", "1"), ERROR_INVALID_PARAMETER);
    // Non-ASCII letters and the brackets, quotes and backslashes that appear as syntax in the file
    // must survive a round trip.
    EXPECT_EQ(SetText(k, "Grüße [x] \"y\" \\z", "ünïcødé"), ERROR_SUCCESS);
    // Case folding maps "ü" to "Ü" but does not turn "ß" into "SS", so only the letter-by-letter
    // uppercase name matches.
    EXPECT_EQ(GetText(k, "GRÜSSE [x] \"y\" \\z"), "<none>") << "ß does not fold to SS";
    EXPECT_EQ(GetText(k, "GRÜßE [X] \"Y\" \\Z"), "ünïcødé");
    RegCloseKey(k);
    // The parsed tree also matches the lowercased path and name.
    EXPECT_EQ(ReadBack().Find({"software", "rights"})->FindValue("grüße [x] \"y\" \\z")->data, Text("ünïcødé"));
}

TEST_F(RegistryStore, EachRootHasItsOwnStore)
{
    // The classes root is the desktop's (DesktopClassesTest); a file stands in for it here.
    SetRootProvider(HKEY_CLASSES_ROOT, std::make_shared<FileProvider>(
                                           "HKEY_CLASSES_ROOT", [this] { return (Folder() / "classes.reg").string(); },
                                           true));
    // The key and its unnamed value go to classes.reg under a section for that root, with "@" for
    // the unnamed value, and the user store does not see it.
    HKEY cr = Create(HKEY_CLASSES_ROOT, ".ZIP");
    ASSERT_EQ(SetText(cr, "", "Kavo32"), ERROR_SUCCESS);
    RegCloseKey(cr);
    EXPECT_TRUE(fs::exists(Folder() / "classes.reg"));
    EXPECT_NE(kavo::test::TempDir::read(Folder() / "classes.reg").find("[HKEY_CLASSES_ROOT\\.ZIP]\n@=\"Kavo32\""),
              std::string::npos);
    HKEY k = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, ".ZIP", KEY_READ, &k), ERROR_FILE_NOT_FOUND);

    // These roots have no store: opening finds nothing, and creating or asking for full access is
    // refused.
    for (HKEY root : {HKEY_USERS, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA}) {
        EXPECT_EQ(RegOpenKeyEx(root, "Anything", KEY_READ, &k), ERROR_FILE_NOT_FOUND) << RootName(root);
        EXPECT_EQ(RegCreateKeyEx(root, "Anything", KEY_READ, &k), ERROR_ACCESS_DENIED) << RootName(root);
        EXPECT_EQ(RegOpenKeyEx(root, "", KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED) << RootName(root);
    }
    // This value is not accepted as a root handle.
    EXPECT_EQ(RegOpenKeyEx(0x80000004u, "x", KEY_READ, &k), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryStore, LocalMachineIsReadFromEtcAndNeverWritten)
{
    // By default the local-machine root is a FileProvider on the fixed /etc path that reports
    // itself not writable, so even creating a key fails.
    auto defaultProvider = std::dynamic_pointer_cast<FileProvider>(RootProvider(HKEY_LOCAL_MACHINE));
    ASSERT_NE(defaultProvider, nullptr);
    EXPECT_EQ(defaultProvider->Path(), "/etc/kavo32/system.reg");
    EXPECT_FALSE(defaultProvider->Writable());
    HKEY k = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmar\\Kavo32", KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED);

    const fs::path system = m_dir.write("etc/system.reg", "REGEDIT4\n\n"
                                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmar\\Kavo32]\n"
                                                          "\"Site\"=\"shared\"\n");
    // A provider on the test file, built with false just as Writable() of the default reports,
    // keeps this root read-only.
    SetRootProvider(HKEY_LOCAL_MACHINE,
                    std::make_shared<FileProvider>("HKEY_LOCAL_MACHINE", [system] { return system.string(); }, false));
    const std::string before = kavo::test::TempDir::read(system);

    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmar\\Kavo32", KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(GetText(k, "Site"), "shared");
    EXPECT_EQ(SetText(k, "Site", "mine"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(k, "Site"), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    // Creating an existing key with KEY_READ only opens it; full access or a new key is refused,
    // while opening a missing key with full access reports not found.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmar\\Kavo32", KEY_READ, &k), ERROR_SUCCESS)
        << "an existing key opens for reading";
    RegCloseKey(k);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmar\\Kavo32", KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", KEY_READ, &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmar\\Kavo32", KEY_ALL_ACCESS, &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", KEY_ALL_ACCESS, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE"), ERROR_ACCESS_DENIED);
    // The file is left byte for byte as it was.
    EXPECT_EQ(kavo::test::TempDir::read(system), before);

    // A damaged system file reads as empty and is left where it is.
    m_dir.write("etc/system.reg", "not a settings file\n");
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(kavo::test::TempDir::read(system), "not a settings file\n");
    ASSERT_FALSE(m_damage.empty());
    EXPECT_EQ(m_damage.back().keptAs, "");
}

TEST_F(RegistryStore, WritesThatChangeNothingLeaveTheFileAlone)
{
    HKEY k = Create(HKEY_CURRENT_USER, "SOFTWARE\\Same");
    ASSERT_EQ(SetText(k, "x", "1"), ERROR_SUCCESS);
    // Inode and modification time show whether the file was rewritten: an identical set,
    // re-creating an existing key and deleting a missing value must all leave them alone.
    struct stat before, after;
    ASSERT_EQ(stat(UserFile().c_str(), &before), 0);
    ASSERT_EQ(SetText(k, "x", "1"), ERROR_SUCCESS);
    RegCloseKey(Create(HKEY_CURRENT_USER, "SOFTWARE\\Same"));
    EXPECT_EQ(RegSetValues(k, {}, {"missing"}), ERROR_SUCCESS);
    ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    ASSERT_EQ(SetText(k, "x", "2"), ERROR_SUCCESS);
    ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
    // A real change gives a new inode, as the content is written to another file and moved into
    // place.
    EXPECT_NE(before.st_ino, after.st_ino) << "a change replaces the file";
    RegCloseKey(k);
}

TEST_F(RegistryStore, SeveralValuesAtOnce)
{
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Velmar\\Kavo32\\GetZip");
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(SetText(k, "Z" + std::to_string(i), "old"), ERROR_SUCCESS);
    // One call sets Z0 and Z1 and deletes Z2, z3 (by case) and Z4, ignoring Z9 which does not
    // exist; five values less three leaves two.
    ASSERT_EQ(RegSetValues(k, {{"Z0", REG_SZ, Text("a")}, {"Z1", REG_SZ, Text("b")}}, {"Z2", "z3", "Z4", "Z9"}),
              ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(k, nullptr, &values), ERROR_SUCCESS);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(GetText(k, "Z1"), "b");
    // A control character in one name fails the whole call.
    EXPECT_EQ(RegSetValues(k, {{"bad\x01", REG_SZ, Text("a")}}), ERROR_INVALID_PARAMETER);
    RegCloseKey(k);
}

TEST_F(RegistryStore, HandWrittenFileIsRead)
{
    // CRLF line endings, no blank lines and no sections for parent keys must still parse without a
    // damage report.
    m_dir.write("config/kavo32/user.reg", "REGEDIT4\r\n"
                                          "[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\r\n"
                                          "\"GetZipDir\"=\"/home/me/zips/\"\r\n"
                                          "\"Float\"=\"1\"\r\n");
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32", KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(GetText(k, "GetZipDir"), "/home/me/zips/");
    EXPECT_EQ(GetText(k, "Float"), "1");
    RegCloseKey(k);
    EXPECT_TRUE(m_damage.empty());
}

TEST_F(RegistryStore, ALinkedSettingsFileStaysALink)
{
    // The settings file is a symlink to a file elsewhere; a write must go through to the target
    // and leave the link as a link.
    const fs::path target = m_dir.write("dotfiles/user.reg", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n");
    fs::create_directories(Folder());
    fs::create_symlink(target, UserFile());
    HKEY k = Create(HKEY_CURRENT_USER, "A");
    EXPECT_EQ(GetText(k, "x"), "1");
    ASSERT_EQ(SetText(k, "y", "2"), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_TRUE(fs::is_symlink(UserFile()));
    EXPECT_NE(kavo::test::TempDir::read(target).find("\"y\"=\"2\""), std::string::npos);
}

TEST_F(RegistryStore, RelativeConfigHomeIsIgnored)
{
    // A relative XDG_CONFIG_HOME is not used; the folder falls back to $HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    const char *home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(UserStoreFolder(), std::string(home) + "/.config/kavo32");
}

// ---- damaged files ---------------------------------------------------------

struct DamageCase {
    // Label of the case, also used for the test name.
    const char *what;
    // Builds the damaged thing at the settings path.
    std::function<void(const fs::path &file)> make;
    // Set where the damage is only a permission that root would not notice.
    bool needsNonRoot;
};

// Lets gtest print a case by its label instead of its raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.what;
}

class DamagedFile : public RegistryStore, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, ReadsGiveDefaultsTheFileIsKeptAsideAndTheNextWriteIsValid)
{
    const DamageCase &c = GetParam();
    if (c.needsNonRoot && geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    fs::create_directories(Folder());
    c.make(UserFile());
    // Only a regular file has content to compare; the folder and FIFO cases do not.
    const bool regular = fs::is_regular_file(UserFile());
    std::string original;
    if (regular) {
        struct stat st;
        ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
        // Read access is granted just long enough to capture the "unreadable" bytes, then the
        // exact mode is restored so the store still meets the damage.
        chmod(UserFile().c_str(), 0600);
        original = kavo::test::TempDir::read(UserFile());
        chmod(UserFile().c_str(), st.st_mode & 07777);
    }

    HKEY k = 0;
    // The damaged file reads as if empty, is moved to exactly one "user.reg.corrupt-" entry and is
    // reported once with both paths.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32", KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // symlink_status makes a FIFO or folder count as still present rather than following or
    // failing on it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(UserFile()))) << "set aside, not left to be overwritten";
    const auto kept = FolderEntries("user.reg.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    if (regular) {
        // A moved file keeps its mode, 0 in the "unreadable" case, so it is opened up before
        // comparing.
        chmod(kept[0].c_str(), 0600);
        EXPECT_EQ(kavo::test::TempDir::read(kept[0]), original);
    }
    ASSERT_EQ(m_damage.size(), 1u);
    EXPECT_EQ(m_damage[0].file, UserFile().string());
    EXPECT_EQ(m_damage[0].keptAs, kept[0].string());

    // The next write makes a fresh valid file, and the copy set aside stays the only one.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32", KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    EXPECT_EQ(SetText(k, "SplitterPOS1", "45"), ERROR_SUCCESS);
    RegCloseKey(k);
    RegKey back = ReadBack();
    ASSERT_NE(back.Find({"SOFTWARE", "Velmar", "Kavo32"}), nullptr);
    EXPECT_EQ(back.Find({"SOFTWARE", "Velmar", "Kavo32"})->FindValue("SplitterPOS1")->data, Text("45"));
    EXPECT_EQ(FolderEntries("user.reg.corrupt-").size(), 1u);
}

void WriteFile(const fs::path &file, std::string_view content)
{
    // Binary mode writes the bytes exactly, including NULs; the temporary stream closes at the end
    // of the statement.
    std::ofstream(file, std::ios::binary) << content;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    testing::Values(
        DamageCase{"garbage", [](const fs::path &f) { WriteFile(f, "this is not a settings file\n"); }, false},
        DamageCase{"binary", [](const fs::path &f) { WriteFile(f, std::string("\x7f" "ELF\x02\x01\x00\x00\xff", 9)); },
                   false},
        DamageCase{"cut off mid-line",
                   [](const fs::path &f) {
                       // Ends inside a value name with no closing quote or newline.
                       WriteFile(f, "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\n\"Split");
                   },
                   false},
        DamageCase{"another root's file", [](const fs::path &f) { WriteFile(f, "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"); },
                   false},
        DamageCase{"far too large", [](const fs::path &f) { WriteFile(f, std::string(17 << 20, '\n')); }, false},
        DamageCase{"a folder in its place",
                   [](const fs::path &f) {
                       // A non-empty folder where the file should be must be moved aside whole.
                       fs::create_directories(f);
                       WriteFile(f / "inside", "kept");
                   },
                   false},
        DamageCase{"a FIFO in its place", [](const fs::path &f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
        DamageCase{"unreadable",
                   [](const fs::path &f) {
                       // Valid content, so only mode 0 makes it damaged; root skips this case
                       // because it reads any file.
                       WriteFile(f, "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n");
                       chmod(f.c_str(), 0);
                   },
                   true}),
    [](const testing::TestParamInfo<DamageCase> &info) {
        // Non-alphanumerics become '_', so "cut off mid-line" becomes "cut_off_mid_line".
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(RegistryStore, DamageTwiceInOneSecondKeepsBoth)
{
    fs::create_directories(Folder());
    HKEY k = 0;
    // Two damaged files set aside in quick succession need two distinct names, so the second does
    // not overwrite the first.
    for (int i = 0; i < 2; ++i) {
        WriteFile(UserFile(), "damaged " + std::to_string(i));
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    }
    const auto kept = FolderEntries("user.reg.corrupt-");
    ASSERT_EQ(kept.size(), 2u);
    std::set<std::string> contents;
    for (const auto &p : kept)
        contents.insert(kavo::test::TempDir::read(p));
    EXPECT_EQ(contents, (std::set<std::string>{"damaged 0", "damaged 1"}));
}

TEST_F(RegistryStore, WriteIntoAFolderItMayNotChangeFailsWithAccessDenied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    HKEY k = Create(HKEY_CURRENT_USER, "A");
    ASSERT_EQ(SetText(k, "x", "1"), ERROR_SUCCESS);
    const std::string before = kavo::test::TempDir::read(UserFile());
    // With 0500 the file stays readable but no new file can be made beside it, so the write fails
    // with ERROR_ACCESS_DENIED, the held value stays "1" and the file is unchanged.
    chmod(Folder().c_str(), 0500);
    EXPECT_EQ(SetText(k, "x", "2"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetText(k, "x"), "1");
    // Restoring the mode lets the temporary folder be removed.
    chmod(Folder().c_str(), 0700);
    EXPECT_EQ(kavo::test::TempDir::read(UserFile()), before);
    RegCloseKey(k);

    // A config folder that cannot be made at all.
    setenv("XDG_CONFIG_HOME", "/proc/kavo-no-such-config", 1);
    EXPECT_NE(RegCreateKeyEx(HKEY_CURRENT_USER, "A", KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
}

// ---- several writers -------------------------------------------------------

constexpr int kWritesPerWriter = 60;

// One writer: distinct values of its own, a key of its own, and a value both write.
int WriteMany(const std::string &prefix)
{
    // Failures are counted rather than asserted, since this runs in forked children and threads
    // whose gtest results would not reach the parent.
    int failures = 0;
    for (int i = 0; i < kWritesPerWriter; ++i) {
        HKEY k = 0;
        // Reopens the key each round so every round goes through creating the key as well as
        // setting values.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\Race", KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) {
            ++failures;
            continue;
        }
        // Each writer's own values, e.g. "B3" with "21" (3 times 7).
        failures += SetText(k, prefix + std::to_string(i), std::to_string(i * 7)) != ERROR_SUCCESS;
        // Every writer sets this one, so whichever write lands last wins.
        failures += SetText(k, "Shared", prefix) != ERROR_SUCCESS;
        RegCloseKey(k);
        // At i = 0, 20 and 40: three sub-keys per writer.
        if (i % 20 == 0) {
            HKEY own = 0;
            failures += RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\Race\\" + prefix + std::to_string(i),
                                       KEY_ALL_ACCESS, &own) != ERROR_SUCCESS;
            RegCloseKey(own);
        }
    }
    return failures;
}

void ExpectEverythingOf(const RegKey &root, const std::vector<std::string> &prefixes)
{
    // Find is not const; the tree is only read.
    RegKey &tree = const_cast<RegKey &>(root);
    RegKey *race = tree.Find({"SOFTWARE", "Velmar", "Kavo32", "Race"});
    ASSERT_NE(race, nullptr);
    int found = 0;
    for (const std::string &prefix : prefixes) {
        for (int i = 0; i < kWritesPerWriter; ++i) {
            const ValueEntry *v = race->FindValue(prefix + std::to_string(i));
            // Every value of every writer must be there with its own data.
            if (v && v->data == Text(std::to_string(i * 7)))
                ++found;
            else
                ADD_FAILURE() << "lost " << prefix << i;
            if (i % 20 == 0) {
                EXPECT_NE(race->Find({prefix + std::to_string(i)}), nullptr) << prefix << i;
            }
        }
        // found accumulates over writers, so after each writer it must be a whole multiple of 60.
        EXPECT_EQ(found % kWritesPerWriter, 0);
    }
    const ValueEntry *shared = race->FindValue("Shared");
    ASSERT_NE(shared, nullptr);
    bool oneOfThem = false;
    for (const std::string &prefix : prefixes)
        oneOfThem |= shared->data == Text(prefix);
    EXPECT_TRUE(oneOfThem);
}

TEST_F(RegistryStore, TwoProcessesWritingAtOnceLoseNothing)
{
    int go[2];
    // A start gate: each child blocks in read until the parent closes the write end, then read
    // returns 0 and both begin together.
    ASSERT_EQ(pipe(go), 0);
    const std::vector<std::string> prefixes = {"A", "B"};
    std::vector<pid_t> children;
    for (const std::string &prefix : prefixes) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child closes its copy of the write end, or its own read would never see end of
            // file.
            close(go[1]);
            char c;
            while (read(go[0], &c, 1) < 0 && errno == EINTR) {
            }  // both start when the parent closes the pipe
            // _exit skips the test framework's teardown in the child; the exit status alone
            // carries the result.
            _exit(WriteMany(prefix) == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    // Both writers' values survive, with no temporary or damaged file left behind.
    ExpectEverythingOf(ReadBack(), prefixes);
    EXPECT_TRUE(FolderEntries("user.reg.tmp").empty());
    EXPECT_TRUE(FolderEntries("user.reg.corrupt").empty());
}

TEST_F(RegistryStore, ThreadsWritingAtOnceLoseNothing)
{
    const std::vector<std::string> prefixes = {"T0", "T1", "T2"};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (const std::string &prefix : prefixes)
        threads.emplace_back([&failures, prefix] { failures += WriteMany(prefix); });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    ExpectEverythingOf(ReadBack(), prefixes);
}

}  // namespace
