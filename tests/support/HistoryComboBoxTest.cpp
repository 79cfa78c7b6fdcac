// THistoryComboBox on the real registry store: loading, adding and
// saving as tables of cases, and the form's three instances.
#include "support/HistoryComboBox.h"

#include "platform/registry/Registry.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>

using namespace kavo::reg;
namespace fs = std::filesystem;

namespace {

// kKey is what each box receives through SetKey; kPath is the same key as the tests reach it
// directly under HKEY_CURRENT_USER, with Software in front, and the Load and Save cases depend on
// the two naming one key.
const char *kKey = "Velmar\\Kavo32\\GetZip";
const std::string kPath = "Software\\Velmar\\Kavo32\\GetZip";

// Converts UTF-8 literals, so that table entries with non-ASCII text such as "Ünïcødé" compare
// equal to the QStrings the box produces.
QStringList List(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *s : items)
        list << QString::fromUtf8(s);
    return list;
}

// One value written into the store before a case runs: name is the value name and text its string
// contents.
struct Stored {
    std::string name;
    std::string text;  // "<dword>" stores a REG_DWORD instead
};

class HistoryTest : public testing::Test {
protected:
    // Points XDG_CONFIG_HOME at a config folder inside this test's temporary directory, so each
    // test starts on an empty store and writes nothing outside it; TearDown puts back the
    // remembered value.
    void SetUp() override
    {
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old;
        setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1); }

    // Writes straight into the store, bypassing the box. Text goes in as REG_SZ and the "<dword>"
    // marker becomes a 4-byte REG_DWORD, so a case can put a non-text value among the Z names.
    static void Store(const std::string &path, const std::vector<Stored> &values)
    {
        HKEY k = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
        for (const Stored &v : values) {
            if (v.text == "<dword>") {
                const BYTE d[4] = {1, 0, 0, 0};
                ASSERT_EQ(RegSetValueEx(k, v.name, REG_DWORD, d, 4), ERROR_SUCCESS);
                continue;
            }
            // The text bytes followed by one NUL, so "beta" is stored as 5 bytes and "" as a
            // single zero byte.
            std::vector<BYTE> data(v.text.begin(), v.text.end());
            data.push_back(0);
            ASSERT_EQ(RegSetValueEx(k, v.name, REG_SZ, data.data(), DWORD(data.size())), ERROR_SUCCESS);
        }
        RegCloseKey(k);
    }

    // The values of the key in their stored order, as name=text.
    static std::vector<std::string> StoredValues(const std::string &path)
    {
        std::vector<std::string> out;
        HKEY k = 0;
        // A missing key yields the single entry "<no key>", which no expected vector contains, so
        // an absent key fails the comparison instead of passing as an empty list.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &k) != ERROR_SUCCESS)
            return {"<no key>"};
        ValueEntry v;
        for (DWORD i = 0; RegEnumValue(k, i, &v) == ERROR_SUCCESS; ++i)
            out.push_back(v.name + "=" + std::string(v.data.begin(), v.data.end() - (v.data.empty() ? 0 : 1)));
        RegCloseKey(k);
        // Sorting makes the result independent of the enumeration order, which is why the Save
        // table lists its expectations by name, e.g. "Other=kept" before "Z0=a".
        std::sort(out.begin(), out.end());
        return out;
    }

    // True only when the key opens for reading. It is used to check that loading creates no key
    // and that saving removes Software\FKey.
    static bool KeyExists(const std::string &path)
    {
        HKEY k = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }

    kavo::test::TempDir m_dir;
    std::string m_oldConfig;
};

TEST_F(HistoryTest, PropertiesAsTheFormSetsThem)
{
    THistoryComboBox box;
    EXPECT_TRUE(box.Key().isEmpty());
    EXPECT_EQ(box.MaxHistoryLength(), 10);

    // The form's three instances, set by name as a .ui file sets them.
    const struct {
        const char *control, *key;
        int length;
    } instances[] = {
        {"ComboGetZip", "Velmar\\Kavo32\\GetZip", 9},
        {"ComboDest", "Velmar\\Kavo32\\Destination", 10},
        {"NewZipTxt", "Velmar\\Kavo32\\NewZip", 9},
    };
    // Each instance gets a fresh box. setProperty returns true only for a declared Qt property, so
    // these asserts prove that Key and MaxHistoryLength can be set by name, as the form's .ui file
    // sets them.
    for (const auto &i : instances) {
        THistoryComboBox combo;
        combo.setObjectName(i.control);
        ASSERT_TRUE(combo.setProperty("Key", QString::fromUtf8(i.key)));
        ASSERT_TRUE(combo.setProperty("MaxHistoryLength", i.length));
        EXPECT_EQ(combo.Key(), QString::fromUtf8(i.key));
        EXPECT_EQ(combo.MaxHistoryLength(), i.length);
        EXPECT_EQ(combo.property("Key").toString(), QString::fromUtf8(i.key));
        EXPECT_EQ(combo.property("MaxHistoryLength").toInt(), i.length);
    }
    // Both spellings set the same key, and the later call wins, so Key reads "b".
    box.setKey(QStringLiteral("a"));
    box.SetKey(QStringLiteral("b"));
    box.setMaxHistoryLength(3);
    EXPECT_EQ(box.Key(), "b");
    EXPECT_EQ(box.MaxHistoryLength(), 3);
}

// ---- LoadHistory --------------------------------------------------------------

struct LoadCase {
    const char *what;
    std::vector<Stored> stored;  // none: the key does not exist
    int maxLength;
    QStringList expected;
};

// Makes gtest print only the description when a case fails, instead of the raw bytes of the
// struct.
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.what;
}

class Load : public HistoryTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(Load, ShowsTheStoredHistorySortedAndOnce)
{
    const LoadCase &c = GetParam();
    // A case with no stored values writes nothing, so the key does not exist. The "no key" case
    // and the check at the end of the test rely on this.
    if (!c.stored.empty())
        Store(kPath, c.stored);
    THistoryComboBox box;
    box.setEditable(true);
    box.SetKey(QString::fromUtf8(kKey));
    box.SetMaxHistoryLength(c.maxLength);
    // Neither "old entry" nor "typed" appears in any expected list, so every case also proves that
    // LoadHistory replaces the whole list and clears the edit text.
    box.addItems({QStringLiteral("old entry")});
    box.setEditText(QStringLiteral("typed"));
    box.LoadHistory();
    EXPECT_EQ(box.Items(), c.expected);
    EXPECT_EQ(box.currentText(), QString()) << "the edit text is cleared";
    if (c.stored.empty()) {
        EXPECT_FALSE(KeyExists(kPath)) << "loading does not create the key";
    }
}

// The table fixes the reading rule. Z0, Z1, … are read in order and reading stops at the first
// missing, empty or non-text value, or once maxLength values are read; the result is then sorted
// without case, and of duplicates that differ only in case the first one stays. Example: beta,
// Alpha, "", gamma stops at the empty Z2 and shows Alpha, beta.
INSTANTIATE_TEST_SUITE_P(
    Table, Load,
    testing::Values(
        LoadCase{"the Part's case: beta Alpha empty gamma",
                 {{"Z0", "beta"}, {"Z1", "Alpha"}, {"Z2", ""}, {"Z3", "gamma"}}, 10, List({"Alpha", "beta"})},
        LoadCase{"no key", {}, 10, {}},
        LoadCase{"stops at MaxHistoryLength", {{"Z0", "b"}, {"Z1", "A"}, {"Z2", "c"}}, 2, List({"A", "b"})},
        LoadCase{"duplicates without case, the first stays", {{"Z0", "x"}, {"Z1", "X"}, {"Z2", "y"}}, 10,
                 List({"x", "y"})},
        LoadCase{"a gap stops it", {{"Z0", "a"}, {"Z2", "c"}}, 10, List({"a"})},
        LoadCase{"no Z0", {{"Z1", "a"}}, 10, {}},
        LoadCase{"not a text counts as missing", {{"Z0", "a"}, {"Z1", "<dword>"}, {"Z2", "c"}}, 10, List({"a"})},
        LoadCase{"names without case", {{"z0", "b"}, {"Z1", "a"}}, 10, List({"a", "b"})},
        LoadCase{"paths and UTF-8", {{"Z0", "/home/me/Ünïcødé"}, {"Z1", "/home/me/apps"}, {"Z2", "/Home/me/b"}}, 10,
                 List({"/home/me/apps", "/Home/me/b", "/home/me/Ünïcødé"})},
        LoadCase{"MaxHistoryLength 0", {{"Z0", "a"}}, 0, {}}),
    [](const testing::TestParamInfo<LoadCase> &info) {
        // Replaces every byte that is not a letter or digit with '_', because gtest parameter
        // names allow only those characters. "no Z0" becomes "no_Z0", and UTF-8 bytes become
        // underscores as well.
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// With no key set, LoadHistory keeps both the list and the edit text, and SaveHistory neither adds
// the text nor touches the store.
TEST_F(HistoryTest, EmptyKeyDoesNothing)
{
    THistoryComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("a")});
    box.setEditText(QStringLiteral("typed"));
    box.LoadHistory();
    EXPECT_EQ(box.Items(), List({"a"}));
    EXPECT_EQ(box.currentText(), "typed");
    box.SaveHistory();
    EXPECT_EQ(box.Items(), List({"a"})) << "not even AddToHistory";
    // The whole config folder is checked, so any file the store wrote would be noticed.
    EXPECT_FALSE(fs::exists(m_dir.path() / "config")) << "nothing stored";
}

// ---- AddToHistory -------------------------------------------------------------

struct AddCase {
    const char *what;
    QStringList before;
    int maxLength;
    const char *added;
    QStringList after;
};

void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << c.what;
}

class Add : public HistoryTest, public testing::WithParamInterface<AddCase> {};

// AddToHistory changes only the items. The edit text stays as typed.
TEST_P(Add, PutsItOnTopOnceAndTrims)
{
    const AddCase &c = GetParam();
    THistoryComboBox box;
    box.setEditable(true);
    box.SetMaxHistoryLength(c.maxLength);
    box.addItems(c.before);
    box.setEditText(QStringLiteral("being typed"));
    box.AddToHistory(QString::fromUtf8(c.added));
    EXPECT_EQ(box.Items(), c.after);
    EXPECT_EQ(box.currentText(), "being typed") << "the text stays";
}

// Builds prefix+i for each i from from to to inclusive, so ("e", 1, 9) gives the nine entries e1 …
// e9.
QStringList Numbered(const char *prefix, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::fromUtf8(prefix) + QString::number(i);
    return list;
}

// The rule the table fixes: the added text goes to index 0; an entry equal to it without case is
// removed, and the new spelling wins; the list is then cut to maxLength; an empty text changes
// nothing. Example: e1 … e9 with length 9, plus "new", gives new, e1 … e8.
INSTANTIATE_TEST_SUITE_P(
    Table, Add,
    testing::Values(
        AddCase{"the Part's case: C:\\Temp over c:\\temp", List({"c:\\temp"}), 10, "C:\\Temp", List({"C:\\Temp"})},
        AddCase{"the Part's case: a tenth entry with 9", Numbered("e", 1, 9), 9, "new",
                QStringList{"new"} + Numbered("e", 1, 8)},
        AddCase{"a duplicate further down moves up", List({"a", "b", "c"}), 10, "B", List({"B", "a", "c"})},
        AddCase{"already on top", List({"a", "b"}), 10, "a", List({"a", "b"})},
        AddCase{"empty adds nothing", List({"a"}), 10, "", List({"a"})},
        AddCase{"into an empty list", {}, 10, "x", List({"x"})},
        AddCase{"trimmed to the length", List({"a", "b", "c"}), 2, "d", List({"d", "a"})},
        AddCase{"length 0 keeps nothing", List({"a"}), 0, "x", {}},
        AddCase{"Unicode without case", List({"/tmp/ÄRGER", "/tmp/b"}), 10, "/tmp/ärger",
                List({"/tmp/ärger", "/tmp/b"})}),
    [](const testing::TestParamInfo<AddCase> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// ---- SaveHistory --------------------------------------------------------------

struct SaveCase {
    const char *what;
    std::vector<Stored> storedBefore;
    QStringList list;
    const char *text;
    int maxLength;
    QStringList listAfter;
    std::vector<std::string> stored;  // sorted by name
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.what;
}

class Save : public HistoryTest, public testing::WithParamInterface<SaveCase> {};

// SaveHistory first puts the edit text on top by the AddToHistory rule and leaves the box newest
// first. It then stores the list sorted from Z0 on and removes stale Z values, and a second box
// loads the result as the next run would.
TEST_P(Save, StoresTheListSortedFromZ0)
{
    const SaveCase &c = GetParam();
    if (!c.storedBefore.empty())
        Store(kPath, c.storedBefore);
    THistoryComboBox box;
    box.setEditable(true);
    box.SetKey(QString::fromUtf8(kKey));
    box.SetMaxHistoryLength(c.maxLength);
    box.addItems(c.list);
    box.setEditText(QString::fromUtf8(c.text));
    box.SaveHistory();
    EXPECT_EQ(box.Items(), c.listAfter) << "newest on top within the run";
    EXPECT_EQ(StoredValues(kPath), c.stored);

    THistoryComboBox next;  // the next run
    next.SetKey(QString::fromUtf8(kKey));
    next.SetMaxHistoryLength(c.maxLength);
    next.LoadHistory();
    // Skipped when the list ends up empty: the earlier stored history then stays in the store, and
    // the load would not match the empty list.
    if (!c.listAfter.isEmpty()) {
        EXPECT_EQ(next.Items(), THistoryComboBox::SortedUnique(c.listAfter)) << "what is stored loads alphabetically";
    }
}

// Example from the first row: the list b, A, c with empty text stays b, A, c in the box but is
// stored as Z0=A, Z1=b, Z2=c. The fourth row shows that Z values beyond the new list, Z2, Z3 and
// Z7, are removed while "Other" is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Save,
    testing::Values(
        SaveCase{"the Part's case: empty text stores the list sorted", {}, List({"b", "A", "c"}), "", 10,
                 List({"b", "A", "c"}), {"Z0=A", "Z1=b", "Z2=c"}},
        SaveCase{"the text goes on top, stored sorted", {}, List({"c:\\temp", "z"}), "C:\\Temp", 10,
                 List({"C:\\Temp", "z"}), {"Z0=C:\\Temp", "Z1=z"}},
        SaveCase{"a new folder", {}, List({"/b/", "/a/"}), "/c/", 9, List({"/c/", "/b/", "/a/"}),
                 {"Z0=/a/", "Z1=/b/", "Z2=/c/"}},
        SaveCase{"a shorter list removes the stale values",
                 {{"Z0", "1"}, {"Z1", "2"}, {"Z2", "3"}, {"Z3", "4"}, {"Z7", "8"}, {"Other", "kept"}}, List({"b"}),
                 "a", 10, List({"a", "b"}), {"Other=kept", "Z0=a", "Z1=b"}},
        SaveCase{"an empty list with empty text leaves the stored history", {{"Z0", "old"}}, {}, "", 10, {},
                 {"Z0=old"}}),
    [](const testing::TestParamInfo<SaveCase> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(HistoryTest, SaveDeletesTheKeyFKeyWithItsSubKeys)
{
    // Three levels deep, so the check also proves that the key is deleted together with its whole
    // subtree.
    Store("Software\\FKey\\Sub\\Deeper", {{"x", "1"}});
    Store("Software\\Velmar\\Kavo32\\FKey", {{"y", "1"}});  // only the one directly under Software
    THistoryComboBox box;
    box.setEditable(true);
    box.SetKey(QString::fromUtf8(kKey));
    box.setEditText(QStringLiteral("a"));
    box.SaveHistory();
    EXPECT_FALSE(KeyExists("Software\\FKey"));
    EXPECT_TRUE(KeyExists("Software\\Velmar\\Kavo32\\FKey"));
    EXPECT_EQ(StoredValues(kPath), (std::vector<std::string>{"Z0=a"}));
}

// A box that is not editable: after loading nothing is selected. Saving takes the selected entry
// as the text to add, moves it to the top, keeps it current, and stores the list sorted.
TEST_F(HistoryTest, ADropDownListSavesItsSelectedEntry)
{
    Store("Software\\Velmar\\Kavo32\\NewZip", {{"Z0", "/z/b.zip"}, {"Z1", "/z/a.zip"}});
    THistoryComboBox box;  // NewZipTxt is a drop-down list only
    box.SetKey(QStringLiteral("Velmar\\Kavo32\\NewZip"));
    box.SetMaxHistoryLength(9);
    box.LoadHistory();
    EXPECT_EQ(box.Items(), List({"/z/a.zip", "/z/b.zip"}));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QString());
    box.setCurrentIndex(1);
    box.SaveHistory();
    EXPECT_EQ(box.Items(), List({"/z/b.zip", "/z/a.zip"}));
    EXPECT_EQ(box.currentText(), "/z/b.zip");
    EXPECT_EQ(StoredValues("Software\\Velmar\\Kavo32\\NewZip"),
              (std::vector<std::string>{"Z0=/z/a.zip", "Z1=/z/b.zip"}));
}

TEST_F(HistoryTest, AStoreThatCannotBeWrittenLeavesTheListAndSaysNothing)
{
    // No config folder can be created under /proc, so every store operation fails here. TearDown
    // restores the variable afterwards.
    setenv("XDG_CONFIG_HOME", "/proc/kavo-no-such-config", 1);
    THistoryComboBox box;
    box.setEditable(true);
    box.SetKey(QString::fromUtf8(kKey));
    box.LoadHistory();
    EXPECT_TRUE(box.Items().isEmpty());
    box.setEditText(QStringLiteral("/x/"));
    EXPECT_NO_THROW(box.SaveHistory());
    // The failed write does not undo the in-memory step: the text is still added to the list.
    EXPECT_EQ(box.Items(), List({"/x/"}));
}

TEST_F(HistoryTest, ChangingTheEntriesIsNoChangeOfText)
{
    Store(kPath, {{"Z0", "a"}});
    THistoryComboBox box;
    box.setEditable(true);
    box.SetKey(QString::fromUtf8(kKey));
    box.setEditText(QStringLiteral("typed"));
    // The spies are attached after setEditText, so setting "typed" is not counted. Only changes
    // caused by AddToHistory and LoadHistory are counted.
    QSignalSpy texts(&box, &QComboBox::editTextChanged);
    QSignalSpy indexes(&box, &QComboBox::currentIndexChanged);
    box.AddToHistory(QStringLiteral("x"));
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(indexes.count(), 0);
    box.LoadHistory();
    EXPECT_EQ(box.currentText(), QString());
    // LoadHistory emits editTextChanged exactly once, for clearing "typed"; refilling the items
    // emits nothing more.
    EXPECT_EQ(texts.count(), 1) << "clearing the text is a change";
}

}  // namespace
