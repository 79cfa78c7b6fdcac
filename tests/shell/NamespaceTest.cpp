/*
 * Tests the shell namespace: the desktop and its virtual children, absolute paths parsed into id
 * lists and back, and how file system entries are named, flagged, sorted, renamed, typed, given
 * icons and trashed. The enumerate and folderAt helpers turn a folder or an absolute path into its
 * items by going through the desktop's ParseDisplayName, BindToObject and EnumObjects. Every id
 * list a test obtains must be released with ShellFree. The fixture compares ShellLiveBlocks before
 * and after each test, so any list left unreleased fails the test that made it.
 */
#include "platform/shellns/FileTypes.h"
#include "platform/shellns/IconList.h"
#include "platform/shellns/Malloc.h"
#include "platform/shellns/ShellFolder.h"
#include "platform/shellns/SystemIcons.h"
#include "tests/common/TempDir.h"
#include "tests/shell/ShellTestUtil.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavo::shellns;
namespace fs = std::filesystem;

namespace {

// Every item of a folder with its display name and attributes.
std::map<std::string, uint32_t> enumerate(ShellFolder *folder, uint32_t flags)
{
    // Maps each display name to its attribute mask, so two items with one display name would
    // overwrite each other.
    std::map<std::string, uint32_t> items;
    RefPtr<EnumIdList> list;
    EXPECT_TRUE(Succeeded(folder->EnumObjects(flags, list.put())));
    IdList item = nullptr;
    // The loop stops at the first result other than S_OK, or at once when EnumObjects gave no
    // enumerator. Each item is freed right after use so the leak check in TearDown holds.
    while (list && list->Next(&item) == S_OK) {
        std::string name;
        // The attributes start with every bit set and keep whatever GetAttributesOf leaves in
        // them.
        uint32_t attributes = 0xFFFFFFFF;
        EXPECT_TRUE(Succeeded(folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name)));
        EXPECT_TRUE(Succeeded(folder->GetAttributesOf(item, &attributes)));
        items[name] = attributes;
        ShellFree(item);
    }
    return items;
}

RefPtr<ShellFolder> folderAt(const std::string &path)
{
    RefPtr<ShellFolder> desktop, folder;
    // The absolute path is parsed from the desktop, and the resulting list is bound to get the
    // folder object. On a parse failure the returned RefPtr stays empty.
    GetDesktopFolder(desktop.put());
    IdList list = nullptr;
    EXPECT_TRUE(Succeeded(desktop->ParseDisplayName(path, &list, nullptr))) << path;
    if (list)
        desktop->BindToObject(list, folder.put());
    ShellFree(list);
    return folder;
}

class NamespaceTest : public testing::Test {
protected:
    // The live block count is recorded here, so TearDown's check counts only this test's
    // allocations.
    void SetUp() override { liveBefore = ShellLiveBlocks(); }
    void TearDown() override { EXPECT_EQ(ShellLiveBlocks(), liveBefore) << "id lists leaked"; }

    kavo::test::TempDir dir;
    long liveBefore = 0;
};

} // namespace

TEST_F(NamespaceTest, DesktopHoldsHomeDesktopComputerAndTrash)
{
    RefPtr<ShellFolder> desktop;
    ASSERT_TRUE(Succeeded(GetDesktopFolder(desktop.put())));
    auto items = enumerate(desktop.get(), SHCONTF_FOLDERS);
    // There are exactly four folders. Computer is an ancestor of the file system and has
    // subfolders, but is not itself in the file system; Trash is neither.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(items["Home"] & SFGAO_FILESYSTEM);
    EXPECT_TRUE(items["Desktop"] & SFGAO_FILESYSTEM);
    EXPECT_EQ(items["Computer"] & (SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER),
              SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER);
    EXPECT_FALSE(items["Trash"] & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR));
    // The desktop has no non-folder items.
    EXPECT_TRUE(enumerate(desktop.get(), SHCONTF_NONFOLDERS).empty());

    std::string name;
    // A null item names the folder itself.
    EXPECT_TRUE(Succeeded(desktop->GetDisplayNameOf(nullptr, SHGDN_NORMAL, &name)));
    EXPECT_EQ(name, "Desktop");
}

TEST_F(NamespaceTest, ComputerListsTheRootFirst)
{
    IdList computer = nullptr;
    // Computer is reached through its special folder location, and its first enumerated item must
    // be the root volume, named File System.
    ASSERT_TRUE(Succeeded(GetSpecialFolderLocation(CSIDL_DRIVES, &computer)));
    RefPtr<ShellFolder> desktop, folder;
    GetDesktopFolder(desktop.put());
    ASSERT_TRUE(Succeeded(desktop->BindToObject(computer, folder.put())));
    ShellFree(computer);
    RefPtr<EnumIdList> list;
    ASSERT_TRUE(Succeeded(folder->EnumObjects(SHCONTF_FOLDERS, list.put())));
    IdList first = nullptr;
    ASSERT_EQ(list->Next(&first), S_OK);
    std::string name;
    folder->GetDisplayNameOf(first, SHGDN_NORMAL, &name);
    EXPECT_EQ(name, "File System");
    ShellFree(first);
}

TEST_F(NamespaceTest, PathsParseThroughComputerAndBack)
{
    fs::create_directories(dir / "a b/c");
    kavo::test::writeFile(dir / "a b/c/file.txt", "x");
    // The third spelling uses '.', '..' and a trailing slash. The round trip must equal the
    // canonical, lexically normal form, so the id list keeps the resolved path and not the
    // spelling.
    for (std::string path : {dir.str() + "/a b/c", dir.str() + "/a b/c/file.txt", dir.str() + "/a b/./c/../c/"}) {
        IdList list = nullptr;
        ASSERT_TRUE(Succeeded(ParsePath(path, &list))) << path;
        std::string back;
        ASSERT_TRUE(GetPathFromIdList(list, &back));
        EXPECT_EQ(fs::path(back), fs::weakly_canonical(fs::path(path)).lexically_normal());
        ShellFree(list);
    }
    struct Bad {
        std::string path;
        HRESULT result;
    } bad[] = {
        {dir.str() + "/missing", E_FILE_NOT_FOUND},
        {dir.str() + "/missing/deeper", E_PATH_NOT_FOUND},
        {dir.str() + "/a b/c/file.txt/inside", E_PATH_NOT_FOUND},
        {"relative/path", E_INVALIDARG},
        {"", E_INVALIDARG},
    };
    // A missing last part gives E_FILE_NOT_FOUND. A missing or non-folder part in the middle gives
    // E_PATH_NOT_FOUND. A relative or empty path gives E_INVALIDARG. Every failure leaves the
    // output list null.
    for (const Bad &b : bad) {
        IdList list = nullptr;
        EXPECT_EQ(ParsePath(b.path, &list), b.result) << b.path;
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(NamespaceTest, VirtualItemsHaveNoPath)
{
    // Computer, Trash and Desktop have locations but no file system path. The other listed special
    // folders cannot be located at all, and their output stays null.
    for (int csidl : {CSIDL_DRIVES, CSIDL_BITBUCKET, CSIDL_DESKTOP}) {
        IdList list = nullptr;
        ASSERT_TRUE(Succeeded(GetSpecialFolderLocation(csidl, &list)));
        std::string path;
        EXPECT_FALSE(GetPathFromIdList(list, &path)) << csidl;
        ShellFree(list);
    }
    for (int csidl : {CSIDL_CONTROLS, CSIDL_PRINTERS, CSIDL_NETWORK, CSIDL_RECENT, CSIDL_FAVORITES}) {
        IdList list = nullptr;
        EXPECT_TRUE(Failed(GetSpecialFolderLocation(csidl, &list))) << csidl;
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(NamespaceTest, EntriesCarryTheirAttributes)
{
    fs::create_directories(dir / "parent/child");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / ".hidden");
    kavo::test::writeFile(dir / "readonly.txt", "r");
    fs::permissions(dir / "readonly.txt", fs::perms::owner_read);
    // The link points to the parent folder through a relative target, while the broken link points
    // to a name that does not exist.
    fs::create_symlink("parent", dir / "link");
    fs::create_symlink("nowhere", dir / "broken");
    auto folder = folderAt(dir.str());
    ASSERT_TRUE(folder);

    auto all = enumerate(folder.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    // Six entries: parent, empty, .hidden, readonly.txt, link and broken. child is not listed
    // because enumeration goes one level deep.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_TRUE(all["parent"] & SFGAO_HASSUBFOLDER);
    EXPECT_TRUE(all["parent"] & SFGAO_FOLDER);
    EXPECT_FALSE(all["empty"] & SFGAO_HASSUBFOLDER);
    // Hidden entries appear only with SHCONTF_INCLUDEHIDDEN and are marked as ghosted.
    EXPECT_TRUE(all[".hidden"] & SFGAO_GHOSTED);
    EXPECT_TRUE(all["readonly.txt"] & SFGAO_READONLY);
    EXPECT_FALSE(all["readonly.txt"] & SFGAO_FOLDER);
    // A link to a folder carries both the link and folder bits. A dangling link carries only the
    // link bit, so it is listed with the non-folders.
    EXPECT_EQ(all["link"] & (SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK | SFGAO_FOLDER);
    EXPECT_EQ(all["broken"] & (SFGAO_LINK | SFGAO_FOLDER), SFGAO_LINK);
    for (const auto &[name, attributes] : all)
        EXPECT_TRUE(attributes & SFGAO_FILESYSTEM) << name;

    auto folders = enumerate(folder.get(), SHCONTF_FOLDERS);
    EXPECT_EQ(folders.size(), 3u);  // parent, empty, link: no hidden, no files
    auto files = enumerate(folder.get(), SHCONTF_NONFOLDERS);
    EXPECT_EQ(files.size(), 2u);  // readonly.txt, broken
}

TEST_F(NamespaceTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // The folder name holds bytes that are not valid UTF-8. Its display name must still be valid
    // UTF-8, while binding and the parsed path's round trip use the raw bytes.
    std::string raw = dir.str() + "/bad\xff\xfe" "name";
    ASSERT_EQ(mkdir(raw.c_str(), 0755), 0);
    auto folder = folderAt(dir.str());
    RefPtr<EnumIdList> list;
    ASSERT_TRUE(Succeeded(folder->EnumObjects(SHCONTF_FOLDERS, list.put())));
    IdList item = nullptr;
    ASSERT_EQ(list->Next(&item), S_OK);
    std::string name;
    folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name);
    EXPECT_TRUE(g_utf8_validate(name.c_str(), -1, nullptr));
    RefPtr<ShellFolder> child;
    EXPECT_TRUE(Succeeded(folder->BindToObject(item, child.put())));  // the real bytes are used
    ShellFree(item);

    IdList parsed = nullptr;
    ASSERT_TRUE(Succeeded(ParsePath(raw, &parsed)));
    std::string back;
    ASSERT_TRUE(GetPathFromIdList(parsed, &back));
    EXPECT_EQ(back, raw);
    ShellFree(parsed);
}

TEST_F(NamespaceTest, UnreadableFoldersFailToEnumerate)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    fs::create_directories(dir / "locked/inner");
    fs::permissions(dir / "locked", fs::perms::none);
    auto folder = folderAt(dir.str() + "/locked");
    RefPtr<EnumIdList> list;
    EXPECT_EQ(folder->EnumObjects(SHCONTF_FOLDERS, list.put()), E_ACCESSDENIED);
    // The permissions are restored so the temporary folder and its contents can be removed
    // afterwards.
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST_F(NamespaceTest, ComparisonIsNaturalFoldersFirstAndZeroOnlyForTheSameItem)
{
    // zdir is a file despite its name; zdir2 is the only folder.
    for (const char *name : {"file10", "file9", "File9b", "zdir"})
        kavo::test::writeFile(dir / name, "");
    fs::create_directories(dir / "zdir2");
    auto folder = folderAt(dir.str());
    std::map<std::string, IdList> ids;
    RefPtr<EnumIdList> list;
    folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, list.put());
    IdList item = nullptr;
    while (list->Next(&item) == S_OK) {
        std::string name;
        folder->GetDisplayNameOf(item, SHGDN_NORMAL, &name);
        // Enumerated ids are kept in the map and freed at the end of the test.
        ids[name] = item;
    }
    auto order = [&](const char *a, const char *b) {
        // Only the low 16 bits of the result are read, as a signed number; a negative value means
        // a sorts before b.
        return static_cast<int16_t>(folder->CompareIDs(0, ids[a], ids[b]) & 0xFFFF);
    };
    // Natural order compares digit runs by number, so file9 precedes file10; it also puts file9
    // before File9b.
    EXPECT_LT(order("file9", "file10"), 0);
    EXPECT_LT(order("file9", "File9b"), 0);
    EXPECT_LT(order("zdir2", "file9"), 0);  // folders before files
    EXPECT_GT(order("file10", "file9"), 0);
    EXPECT_EQ(order("file10", "file10"), 0);

    IdList parsed = nullptr;
    folder->ParseDisplayName("file10", &parsed, nullptr);
    // An id parsed from the name compares equal to the enumerated id for the same file, so
    // equality depends on the item and not on the pointer.
    EXPECT_EQ(folder->CompareIDs(0, parsed, ids["file10"]), 0);
    ShellFree(parsed);
    for (auto &[name, id] : ids)
        ShellFree(id);
}

TEST_F(NamespaceTest, RenameRefusesBadNamesAndExistingTargets)
{
    kavo::test::writeFile(dir / "old.txt", "1");
    kavo::test::writeFile(dir / "taken.txt", "2");
    auto folder = folderAt(dir.str());
    IdList item = nullptr;
    ASSERT_TRUE(Succeeded(folder->ParseDisplayName("old.txt", &item, nullptr)));
    // Empty names, names with a slash, and '.' or '..' are all refused with E_INVALIDARG.
    for (const char *bad : {"", "a/b", "..", "."})
        EXPECT_EQ(folder->SetNameOf(nullptr, item, bad, 0, nullptr), E_INVALIDARG) << bad;
    // An existing target gives E_ALREADY_EXISTS and leaves that file's content untouched.
    EXPECT_EQ(folder->SetNameOf(nullptr, item, "taken.txt", 0, nullptr), E_ALREADY_EXISTS);
    EXPECT_EQ(kavo::test::TempDir::read(dir / "taken.txt"), "2");

    IdList renamed = nullptr;
    // When an output pointer is given, the renamed item's new id is returned and shows the new
    // name.
    ASSERT_TRUE(Succeeded(folder->SetNameOf(nullptr, item, "new.txt", 0x20, &renamed)));
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    EXPECT_FALSE(fs::exists(dir / "old.txt"));
    std::string name;
    folder->GetDisplayNameOf(renamed, SHGDN_NORMAL, &name);
    EXPECT_EQ(name, "new.txt");
    ShellFree(item);
    ShellFree(renamed);
}

TEST_F(NamespaceTest, TypeNamesComeFromSharedMimeInfo)
{
    kavo::test::writeFile(dir / "a.zip", "PK");
    // The description comes from shared-mime-info; a path that does not exist gives an empty name.
    EXPECT_EQ(TypeNameOfPath(dir.str() + "/a.zip"), "Zip archive");
    EXPECT_EQ(TypeNameOfPath(dir.str()), "Folder");
    EXPECT_EQ(TypeNameOfPath(dir.str() + "/missing"), "");
}

TEST_F(NamespaceTest, IconsComeFromOneSharedList)
{
    fs::create_directories(dir / "sub");
    kavo::test::writeFile(dir / "x.zip", "");
    IdList sub = nullptr, zip = nullptr, computer = nullptr;
    ParsePath(dir.str() + "/sub", &sub);
    ParsePath(dir.str() + "/x.zip", &zip);
    GetSpecialFolderLocation(CSIDL_DRIVES, &computer);
    // One folder has different indices for its closed and open icons, and the closed icon's first
    // name is 'folder'. Repeated lookups for one file give the same index because all icons sit in
    // one shared list.
    int folder = GetIconIndex(sub, false), open = GetIconIndex(sub, true);
    EXPECT_NE(folder, open);
    EXPECT_EQ(IconNamesAt(folder).front(), "folder");
    EXPECT_EQ(GetIconIndex(zip, false), GetIconIndex(zip, false));
    EXPECT_NE(GetIconIndex(zip, false), folder);
    for (int index : {folder, open, GetIconIndex(zip, false), GetIconIndex(computer, false)})
        EXPECT_FALSE(SystemIcon(index).isNull()) << index;
    // An icon the theme does not have still gives an icon.
    EXPECT_FALSE(SystemIcon(IconIndexForNames({"no-such-icon-anywhere"})).isNull());
    ShellFree(sub);
    ShellFree(zip);
    ShellFree(computer);
}

TEST_F(NamespaceTest, ContextMenuOffersTheItemsCommandsAndTrashesFiles)
{
    kavo::test::writeFile(dir / "doomed.txt", "bye");
    auto folder = folderAt(dir.str());
    IdList item = nullptr;
    ASSERT_TRUE(Succeeded(folder->ParseDisplayName("doomed.txt", &item, nullptr)));
    RefPtr<ContextMenu> menu;
    ASSERT_TRUE(Succeeded(folder->GetUIObjectOf(nullptr, item, menu.put())));
    std::vector<MenuCommand> commands;
    // Command ids are assigned from the first argument upward, so the default verb, open, gets id
    // 1.
    ASSERT_TRUE(Succeeded(menu->QueryContextMenu(1, 0x7FFF, CMF_VERBSONLY, &commands)));
    std::vector<std::string> verbs;
    for (const MenuCommand &c : commands)
        verbs.push_back(c.verb);
    EXPECT_EQ(verbs, (std::vector<std::string>{"open", "openwith", "reveal", "rename", "delete", "properties"}));
    EXPECT_TRUE(commands.front().isDefault);
    EXPECT_EQ(commands.front().id, 1);

    InvokeInfo rename;
    // verbIndex counts from zero in the order checked above: 3 is rename and 4 is delete.
    rename.verbIndex = 3;
    EXPECT_EQ(menu->InvokeCommand(rename), E_NOTIMPL);  // nobody to rename in place

    InvokeInfo trash;
    trash.verbIndex = 4;
    ASSERT_EQ(menu->InvokeCommand(trash), S_OK);
    EXPECT_FALSE(fs::exists(dir / "doomed.txt"));
    // Delete moves the file into the Trash under the user data directory and writes a .trashinfo
    // record beside it in info.
    fs::path trashDir = fs::path(g_get_user_data_dir()) / "Trash";
    EXPECT_TRUE(fs::exists(trashDir / "files/doomed.txt"));
    EXPECT_TRUE(fs::exists(trashDir / "info/doomed.txt.trashinfo"));
    ShellFree(item);

    // The Trash shows it by its old name and gives it no path.
    IdList trashList = nullptr;
    GetSpecialFolderLocation(CSIDL_BITBUCKET, &trashList);
    RefPtr<ShellFolder> desktop, trashFolder;
    GetDesktopFolder(desktop.put());
    ASSERT_TRUE(Succeeded(desktop->BindToObject(trashList, trashFolder.put())));
    auto items = enumerate(trashFolder.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    EXPECT_EQ(items.count("doomed.txt"), 1u);
    EXPECT_FALSE(items["doomed.txt"] & SFGAO_FILESYSTEM);
    ShellFree(trashList);
}

TEST_F(NamespaceTest, ForgedIdsAreRefused)
{
    // An id whose name climbs out of its folder, and one with a bad count.
    const uint8_t climbing[] = {6, 0, KIND_FS_ENTRY, ENTRY_DIR, '.', '.', 0, 0};
    const uint8_t slash[] = {7, 0, KIND_FS_ENTRY, ENTRY_DIR, 'a', '/', 'b', 0, 0};
    const uint8_t shortId[] = {2, 0, 0, 0};
    auto folder = folderAt(dir.str());
    for (ConstIdList id : {ConstIdList(climbing), ConstIdList(slash), ConstIdList(shortId)}) {
        RefPtr<ShellFolder> child;
        // Both binding and attribute lookup must fail for each forged id.
        EXPECT_TRUE(Failed(folder->BindToObject(id, child.put())));
        uint32_t attributes = 0xFFFFFFFF;
        EXPECT_TRUE(Failed(folder->GetAttributesOf(id, &attributes)));
    }
}

TEST_F(NamespaceTest, AVolumeThatWentAwayFailsQuietly)
{
    IdList computerList = nullptr;
    GetSpecialFolderLocation(CSIDL_DRIVES, &computerList);
    RefPtr<ShellFolder> desktop, computer;
    GetDesktopFolder(desktop.put());
    ASSERT_TRUE(Succeeded(desktop->BindToObject(computerList, computer.put())));
    std::string gone = dir.str() + "/unmounted";
    // MakeVolumeItem builds an id for a mount point that does not exist. Binding it fails with
    // E_PATH_NOT_FOUND, yet its name, attributes and icon still succeed, and the name is the path
    // itself.
    IdList volume = MakeVolumeItem(gone);
    RefPtr<ShellFolder> folder;
    EXPECT_EQ(computer->BindToObject(volume, folder.put()), E_PATH_NOT_FOUND);
    std::string name;
    EXPECT_TRUE(Succeeded(computer->GetDisplayNameOf(volume, SHGDN_NORMAL, &name)));
    EXPECT_EQ(name, gone);
    uint32_t attributes = 0xFFFFFFFF;
    EXPECT_TRUE(Succeeded(computer->GetAttributesOf(volume, &attributes)));
    // The icon is looked up on the absolute list, formed from Computer's location followed by the
    // volume id.
    IdList absolute = AppendLists(computerList, volume);
    EXPECT_GE(GetIconIndex(absolute, false), 0);
    ShellFree(absolute);
    ShellFree(volume);
    ShellFree(computerList);
}
