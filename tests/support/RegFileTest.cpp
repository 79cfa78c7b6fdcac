// TRegFile on the real registry store under a private
// XDG_CONFIG_HOME: the Part's edge cases, the kinds table, SplitValueName,
// the three messages, and settings kept by two copies at once.
#include "support/RegFile.h"

#include "platform/registry/FileStore.h"
#include "tests/common/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>

using namespace kavo::reg;
namespace fs = std::filesystem;

namespace {

// Path of the form's settings relative to the root key; SetUp points reg at it, so tests that do
// not call SetKey work there.
const QString kSettings = QStringLiteral("SOFTWARE\\Velmar\\Kavo32");

class RegFileTest : public testing::Test {
protected:
    // Gives each test a private store, and installs a reporter that ignores damaged files so the
    // damaged-file test can run quietly.
    void SetUp() override
    {
        if (const char *old = std::getenv("XDG_CONFIG_HOME"))
            m_oldConfig = old;
        setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
        FileProvider::SetDamageReporter([](const std::string &, const std::string &, const std::string &) {});
        reg.SetKey(kSettings);
    }
    void TearDown() override
    {
        // The reporter is reset before the environment is restored, so no test's no-op reporter
        // outlives it.
        FileProvider::SetDamageReporter(nullptr);
        setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
    }

    // The store keeps its files in kavo32 under the config folder; the settings test finds the
    // HKEY_CURRENT_USER section in user.reg.
    fs::path Folder() const { return m_dir.path() / "config" / "kavo32"; }
    fs::path UserFile() const { return Folder() / "user.reg"; }

    static bool KeyExists(HKEY root, const std::string &path)
    {
        HKEY k = 0;
        if (RegOpenKeyEx(root, path, KEY_READ, &k) != ERROR_SUCCESS)
            return false;
        RegCloseKey(k);
        return true;
    }

    // Type and data as stored.
    static LONG Stored(const std::string &path, const std::string &name, DWORD *type, std::vector<BYTE> *data)
    {
        HKEY k = 0;
        LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, path, KEY_READ, &k);
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = RegQueryValue(k, name, type, data);
        RegCloseKey(k);
        return rc;
    }

    // Writes a raw type and byte block, so reads can be tried on data TRegFile itself would never
    // write.
    static void Store(const std::string &path, const std::string &name, DWORD type, std::vector<BYTE> data)
    {
        HKEY k = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(k, name, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        RegCloseKey(k);
    }

    // Returns the ERegFileError message, or "<no error>" when nothing is thrown; any other
    // exception escapes and fails the test.
    static std::string MessageOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const ERegFileError &e) {
            return e.Message().toStdString();
        }
        return "<no error>";
    }

    kavo::test::TempDir m_dir;
    std::string m_oldConfig;
    // Declared after m_dir, so reg is destroyed before the temporary directory it works in.
    TRegFile reg;
};

TEST_F(RegFileTest, StartsOnTheCurrentUserAndBelongsToItsOwner)
{
    TRegFile plain;
    EXPECT_EQ(plain.RootKey(), hkCurrentUser);
    EXPECT_TRUE(plain.Key().isEmpty());
    EXPECT_EQ(plain.LastError(), 0);
    EXPECT_EQ(plain.CurrentKey(), 0u);

    auto *owner = new TComponent();
    // The owner receives the new object as its component, so FindComponent finds it by name and
    // deleting the owner frees it too.
    auto *owned = new TRegFile(owner);
    owned->SetName("Reg");
    EXPECT_EQ(owner->FindComponent("Reg"), owned);
    delete owner;  // frees Reg as well (checked by the sanitizer run)

    // Fixes the numbers of the first and of the hkDynData root values and the one-byte size of
    // TRootKey, so code that relies on them notices a change.
    EXPECT_EQ(hkClassesRoot, 0);
    EXPECT_EQ(hkDynData, 5);
    EXPECT_EQ(sizeof(TRootKey), 1u);
}

// ---- the Part's edge cases --------------------------------------------------

TEST_F(RegFileTest, ReadingAMissingValueGivesNullAndCreatesTheKey)
{
    // ReadValue opens Key with creation, so the key exists afterwards even though the value is
    // missing, and the missing value reads as null.
    reg.SetKey(kSettings + QStringLiteral("\\Fresh"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\Fresh"));
    const QVariant v = reg.ReadValue(QStringLiteral("Nothing"));
    EXPECT_TRUE(VarIsNull(v));
    EXPECT_EQ(VarType(v), varNull);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\Fresh"));
    EXPECT_EQ(reg.CurrentKey(), 0u) << "the key is closed after the call";
}

// ReadValueDef gives the default for a missing value and for a size-0 value of either type. An
// empty string written by WriteValue is not size 0, because it is stored as a single NUL and reads
// back as an empty string.
TEST_F(RegFileTest, ReadValueDefGivesTheDefaultForMissingAndEmptyValues)
{
    EXPECT_EQ(reg.ReadValueDef(QStringLiteral("Missing"), QStringLiteral("dflt")).toString(), "dflt");
    Store("SOFTWARE\\Velmar\\Kavo32", "SizeZeroText", REG_SZ, {});
    Store("SOFTWARE\\Velmar\\Kavo32", "SizeZeroBinary", REG_BINARY, {});
    EXPECT_EQ(reg.ReadValueDef(QStringLiteral("SizeZeroText"), 7).toInt(), 7);
    EXPECT_EQ(reg.ReadValueDef(QStringLiteral("SizeZeroBinary"), 7).toInt(), 7);

    reg.WriteValue(QStringLiteral("EmptyText"), QString());
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32", "EmptyText", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, std::vector<BYTE>{0}) << "an empty string occupies 1 byte";
    const QVariant back = reg.ReadValueDef(QStringLiteral("EmptyText"), QStringLiteral("dflt"));
    EXPECT_EQ(VarType(back), varString);
    EXPECT_EQ(back.toString(), QString());
}

// A Boolean is not stored as its own kind: true goes in as the DWORD -1 and reads back as the
// integer -1.
TEST_F(RegFileTest, ABooleanComesBackAsA32BitInteger)
{
    reg.WriteValue(QStringLiteral("Flag"), true);
    const QVariant v = reg.ReadValue(QStringLiteral("Flag"));
    EXPECT_EQ(VarType(v), varInteger);
    EXPECT_EQ(v.toInt(), -1) << "True converts to -1, as OLE converts it";
    reg.WriteValue(QStringLiteral("Flag"), false);
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Flag")).toInt(), 0);
}

// Layout of a double: bytes 0–1 are the kind code 5, little-endian; bytes 2–7 are zero; bytes 8–15
// hold the double itself.
TEST_F(RegFileTest, ADoubleIsA16ByteBinaryStartingWith5And0)
{
    reg.WriteValue(QStringLiteral("Ratio"), 2.5);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32", "Ratio", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(data[0], 5);
    EXPECT_EQ(data[1], 0);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(data[i], 0) << "reserved byte " << i;
    double payload;
    std::memcpy(&payload, data.data() + 8, 8);
    EXPECT_EQ(payload, 2.5);
    const QVariant v = reg.ReadValue(QStringLiteral("Ratio"));
    EXPECT_EQ(VarType(v), varDouble);
    EXPECT_EQ(v.toDouble(), 2.5);
}

TEST_F(RegFileTest, ASubKeyInTheNameExtendsKey)
{
    // The part before the last separator becomes a subkey of Key: 640 is 0x280, so Options gets
    // the DWORD bytes 80 02 00 00 and Kavo32 has no value named "Options\Width".
    reg.WriteValue(QStringLiteral("Options\\Width"), 640);
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Velmar\\Kavo32\\Options", KEY_READ, &k), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(RegQueryValue(k, "Width", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data, (std::vector<BYTE>{0x80, 0x02, 0, 0}));
    RegCloseKey(k);
    EXPECT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32", "Options\\Width", &type, &data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Options\\Width")).toInt(), 640);

    // WriteSetting's key ends in a backslash: the same key.
    reg.SetKey(kSettings + '\\');
    EXPECT_EQ(reg.ReadValue(QStringLiteral("Options\\Width")).toInt(), 640);
    // A name that begins with its only backslash addresses Key itself (the implementer's choice).
    reg.WriteValue(QStringLiteral("\\Lead"), QStringLiteral("x"));
    EXPECT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32", "Lead", &type, &data), ERROR_SUCCESS);
}

// Under hkLocalMachine the write fails with code 5, which appears in the message as eight digits.
// LastError keeps the code and the key is closed again.
TEST_F(RegFileTest, SystemError5ReadsWithEightDigits)
{
    reg.SetRootKey(hkLocalMachine);
    reg.SetKey(kSettings);
    EXPECT_EQ(MessageOf([&] { reg.WriteValue(QStringLiteral("x"), QStringLiteral("y")); }), "Reg Error: 00000005");
    EXPECT_EQ(reg.LastError(), 5);
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_EQ(MessageOf([&] { reg.ReadValue(QStringLiteral("x")); }), "Reg Error: 00000005")
        << "reading creates the key, which the machine root refuses";
}

// ---- the kinds table --------------------------------------------------------

struct KindCase {
    // One value written through WriteValue, the raw type and size expected in the store, and the
    // kind and value expected from ReadValue.
    const char *what;
    QVariant written;
    DWORD type;
    size_t size;
    uint16_t readKind;
    QVariant read;
};

void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.what;
}

class Kinds : public RegFileTest, public testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, StoredByKindAndReadBack)
{
    const KindCase &c = GetParam();
    reg.WriteValue(QStringLiteral("V"), c.written);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32", "V", &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data.size(), c.size);
    // Only binary images carry a header. Its first two bytes, read little-endian, must equal the
    // written value's kind.
    if (c.type == REG_BINARY) {
        EXPECT_EQ(data[0] | data[1] << 8, VarType(c.written)) << "the image starts with the kind code";
    }
    const QVariant back = reg.ReadValue(QStringLiteral("V"));
    EXPECT_EQ(VarType(back), c.readKind);
    EXPECT_EQ(back, c.read);
    EXPECT_EQ(reg.LastError(), 0);
}

// Integers, smallints and Booleans become 4-byte DWORDs that read back as integers; single,
// double, currency and date become 16-byte images that keep their kind; strings become UTF-8 plus
// a NUL. "Grüße" takes 8 bytes because ü and ß take two each, and currency 12.3456 comes back as
// the raw value 123456.
INSTANTIATE_TEST_SUITE_P(
    Table, Kinds,
    testing::Values(
        KindCase{"smallint", QVariant::fromValue(qint16(-7)), REG_DWORD, 4, varInteger, QVariant(-7)},
        KindCase{"integer", QVariant(123456), REG_DWORD, 4, varInteger, QVariant(123456)},
        KindCase{"integer min", QVariant(INT32_MIN), REG_DWORD, 4, varInteger, QVariant(INT32_MIN)},
        KindCase{"boolean true", QVariant(true), REG_DWORD, 4, varInteger, QVariant(-1)},
        KindCase{"boolean false", QVariant(false), REG_DWORD, 4, varInteger, QVariant(0)},
        KindCase{"single", QVariant::fromValue(1.5f), REG_BINARY, 16, varSingle, QVariant::fromValue(1.5f)},
        KindCase{"double", QVariant(-0.125), REG_BINARY, 16, varDouble, QVariant(-0.125)},
        KindCase{"currency", QVariant::fromValue(Currency::FromDouble(12.3456)), REG_BINARY, 16, varCurrency,
                 QVariant::fromValue(Currency{123456})},
        KindCase{"date", QVariant::fromValue(OleDate{45000.75}), REG_BINARY, 16, varDate,
                 QVariant::fromValue(OleDate{45000.75})},
        KindCase{"string", QVariant(QStringLiteral("text")), REG_SZ, 5, varString, QVariant(QStringLiteral("text"))},
        KindCase{"empty string", QVariant(QString()), REG_SZ, 1, varString, QVariant(QString())},
        KindCase{"C string", QVariant("plain"), REG_SZ, 6, varString, QVariant(QStringLiteral("plain"))},
        KindCase{"UTF-8 string", QVariant(QStringLiteral("Grüße")), REG_SZ, 8, varString,
                 QVariant(QStringLiteral("Grüße"))},
        KindCase{"path with backslashes", QVariant(QStringLiteral("C:\\Apps\\kavo32.exe \"%1\"")), REG_SZ, 24,
                 varString, QVariant(QStringLiteral("C:\\Apps\\kavo32.exe \"%1\""))}),
    [](const testing::TestParamInfo<KindCase> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

struct InvalidKindCase {
    const char *what;
    QVariant value;
};

void PrintTo(const InvalidKindCase &c, std::ostream *os)
{
    *os << c.what;
}

class InvalidKinds : public RegFileTest, public testing::WithParamInterface<InvalidKindCase> {};

// Kinds WriteValue has no storage for raise "Invalid variant type" and leave the key closed and
// the value unwritten.
TEST_P(InvalidKinds, RaiseInvalidVariantTypeWithTheKeyClosed)
{
    reg.SetKey(kSettings + QStringLiteral("\\Invalid"));
    EXPECT_EQ(MessageOf([&] { reg.WriteValue(QStringLiteral("V"), GetParam().value); }), "Invalid variant type");
    EXPECT_EQ(reg.CurrentKey(), 0u);
    DWORD type;
    std::vector<BYTE> data;
    EXPECT_EQ(Stored("SOFTWARE\\Velmar\\Kavo32\\Invalid", "V", &type, &data), ERROR_FILE_NOT_FOUND)
        << "nothing written (the key itself was opened, so it exists)";
}

// The names are used as they stand, since each description is already letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, InvalidKinds,
                         testing::Values(InvalidKindCase{"empty", QVariant()}, InvalidKindCase{"null", VarNull()},
                                         InvalidKindCase{"int64", QVariant(qint64(1))},
                                         InvalidKindCase{"unsigned", QVariant(1u)},
                                         InvalidKindCase{"bytes", QVariant(QByteArray("x"))},
                                         InvalidKindCase{"list", QVariant(QStringList{"a"})}),
                         [](const testing::TestParamInfo<InvalidKindCase> &info) { return info.param.what; });

// What stored data reads as; `dflt` tells whether ReadValueDef gives its default.
struct StoredCase {
    const char *what;
    DWORD type;
    std::vector<BYTE> data;
    uint16_t readKind;
    QVariant read;
    bool dflt;
};

void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << c.what;
}

class StoredData : public RegFileTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredData, ReadsByTypeAndSize)
{
    const StoredCase &c = GetParam();
    Store("SOFTWARE\\Velmar\\Kavo32", "V", c.type, c.data);
    const QVariant v = reg.ReadValue(QStringLiteral("V"));
    EXPECT_EQ(VarType(v), c.readKind);
    // For null and empty results only the kind is compared.
    if (c.readKind != varNull && c.readKind != varEmpty) {
        EXPECT_EQ(v, c.read);
    }
    const QVariant d = reg.ReadValueDef(QStringLiteral("V"), QStringLiteral("dflt"));
    // The expectation is whether ReadValueDef gives back its default. Only null results do; an
    // empty result does not.
    EXPECT_EQ(d.toString() == "dflt", c.dflt);
}

// Builds a 16-byte image: the kind code little-endian in bytes 0–1, zeros, and the payload from
// byte 8 on, as in the double layout above.
std::vector<BYTE> Image(uint16_t kind, std::vector<BYTE> payload = {})
{
    std::vector<BYTE> image(16, 0);
    image[0] = BYTE(kind);
    image[1] = BYTE(kind >> 8);
    std::copy(payload.begin(), payload.end(), image.begin() + 8);
    return image;
}

// Rules fixed by the table: REG_SZ reads up to the first NUL or the end of the data; a DWORD
// counts only at exactly 4 bytes and a binary image only at exactly 16, anything else reads as
// empty; size 0 and a null image read as null and get the default; the string images, the
// by-reference image and the other registry types read as empty.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredData,
    testing::Values(
        StoredCase{"text", REG_SZ, {'a', 'b', 0}, varString, QStringLiteral("ab"), false},
        StoredCase{"text without NUL", REG_SZ, {'a', 'b'}, varString, QStringLiteral("ab"), false},
        StoredCase{"text stops at NUL", REG_SZ, {'a', 0, 'b', 0}, varString, QStringLiteral("a"), false},
        StoredCase{"text of size 0", REG_SZ, {}, varNull, QVariant(), true},
        StoredCase{"dword", REG_DWORD, {0xfe, 0xff, 0xff, 0xff}, varInteger, QVariant(-2), false},
        StoredCase{"dword of 3 bytes", REG_DWORD, {1, 2, 3}, varEmpty, QVariant(), false},
        StoredCase{"dword of 8 bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, varEmpty, QVariant(), false},
        StoredCase{"binary of 15 bytes", REG_BINARY, std::vector<BYTE>(15, 0), varEmpty, QVariant(), false},
        StoredCase{"binary of 17 bytes", REG_BINARY, std::vector<BYTE>(17, 0), varEmpty, QVariant(), false},
        StoredCase{"binary of size 0", REG_BINARY, {}, varNull, QVariant(), true},
        StoredCase{"image of a smallint", REG_BINARY, Image(varSmallint, {0xff, 0xff}), varSmallint,
                   QVariant::fromValue(qint16(-1)), false},
        StoredCase{"image of an integer", REG_BINARY, Image(varInteger, {42}), varInteger, QVariant(42), false},
        StoredCase{"image of a Boolean", REG_BINARY, Image(varBoolean, {0xff, 0xff}), varBoolean, QVariant(true),
                   false},
        StoredCase{"image of empty", REG_BINARY, Image(varEmpty), varEmpty, QVariant(), false},
        StoredCase{"image of null", REG_BINARY, Image(varNull), varNull, QVariant(), true},
        StoredCase{"image of a string pointer", REG_BINARY, Image(varString, {1, 2, 3, 4}), varEmpty, QVariant(),
                   false},
        StoredCase{"image of an OLE string", REG_BINARY, Image(8, {1, 2, 3, 4}), varEmpty, QVariant(), false},
        StoredCase{"image by reference", REG_BINARY, Image(0x4005), varEmpty, QVariant(), false},
        StoredCase{"expandable text", REG_EXPAND_SZ, {'a', 0}, varEmpty, QVariant(), false},
        StoredCase{"multi text", REG_MULTI_SZ, {'a', 0, 0}, varEmpty, QVariant(), false},
        StoredCase{"qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, varEmpty, QVariant(), false},
        StoredCase{"none", REG_NONE, {1}, varEmpty, QVariant(), false}),
    [](const testing::TestParamInfo<StoredCase> &info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// ---- SplitValueName -----------------------------------------------------------

struct SplitCase {
    const char *name, *subPath, *valueName;
};

// The split is at the last single backslash, scanning from the end; the sub path gets a leading
// backslash, and doubled backslashes are never separators and stay in the value name. Example:
// "Options\Width" gives "\Options" and "Width", while "Width" gives an empty sub path.
TEST(RegFileSplit, SplitValueNameTable)
{
    const SplitCase cases[] = {
        {"", "", ""},
        {"Width", "", "Width"},
        {"Options\\Width", "\\Options", "Width"},
        {"\\Options\\Width", "\\Options", "Width"},
        {"a\\b\\c", "\\a\\b", "c"},
        {"\\Width", "\\", "Width"},
        {"Options\\", "\\Options", ""},
        {"a\\\\b", "", "a\\\\b"},                  // doubled: no separator, both backslashes stay
        {"a\\\\\\b", "\\a", "\\\\b"},              // from the end: the pair before b is skipped
        {"Opt\\a\\\\b", "\\Opt", "a\\\\b"},        // the doubled one is skipped, the single one before it splits
        {"\\\\", "", "\\\\"},
        {"x\\\\\\", "\\x", "\\\\"},                // the last two pair up, the first one splits
    };
    for (const SplitCase &c : cases) {
        QString sub, value;
        TRegFile::SplitValueName(QString::fromUtf8(c.name), &sub, &value);
        EXPECT_EQ(sub.toStdString(), c.subPath) << c.name;
        EXPECT_EQ(value.toStdString(), c.valueName) << c.name;
    }
}

// ---- errors -------------------------------------------------------------------

TEST_F(RegFileTest, CheckErrorFormatsEightUpperCaseHexDigits)
{
    // Any nonzero code throws with the code as eight upper-case hex digits: 234 gives 000000EA,
    // and -1 is shown as its 32-bit pattern, FFFFFFFF. LastError keeps the code, and a code of 0
    // throws nothing and resets LastError.
    const struct {
        int32_t code;
        const char *message;
    } cases[] = {
        {5, "Reg Error: 00000005"},   {2, "Reg Error: 00000002"},          {234, "Reg Error: 000000EA"},
        {-1, "Reg Error: FFFFFFFF"},  {0x1234ABCD, "Reg Error: 1234ABCD"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MessageOf([&] { reg.CheckError(c.code); }), c.message);
        EXPECT_EQ(reg.LastError(), c.code);
    }
    EXPECT_EQ(MessageOf([&] { reg.CheckError(0); }), "<no error>");
    EXPECT_EQ(reg.LastError(), 0);
}

TEST_F(RegFileTest, OpenKeyOpensCreatesOrSaysItCannot)
{
    // A second argument of true opens only: a missing key returns false and leaves CurrentKey at
    // 0.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("SOFTWARE\\Nothing"), true));
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Nothing")) << "open-only creates nothing";

    // A second argument of false creates the key when it is missing and leaves it open until
    // CloseKey.
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Made"), false));
    EXPECT_NE(reg.CurrentKey(), 0u);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "SOFTWARE\\Made"));
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_EQ(reg.LastError(), 0);
    EXPECT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\Made"), true));
    reg.CloseKey();
    EXPECT_TRUE(reg.OpenKey(QString(), false)) << "an empty path opens the root";
    reg.CloseKey();

    // The root opened with full access, the machine root refuses: "Can't open a Key".
    reg.SetRootKey(hkLocalMachine);
    EXPECT_EQ(MessageOf([&] { reg.OpenKey(QString(), false); }), "Can't open a Key");
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("SOFTWARE"), true));
    // HKEY_DYN_DATA is only ever opened, never created.
    reg.SetRootKey(hkDynData);
    EXPECT_EQ(MessageOf([&] { reg.OpenKey(QStringLiteral("PerfStats"), false); }), "Can't open a Key");
    // Under hkUsers the failure to create "x" is raised with its system code instead of the
    // generic message.
    reg.SetRootKey(hkUsers);
    EXPECT_EQ(MessageOf([&] { reg.OpenKey(QStringLiteral("x"), false); }), "Reg Error: 00000005");
}

// ---- as the form uses it --------------

QString ReadSetting(TRegFile &reg, const QString &name)
{
    try {
        reg.SetRootKey(hkCurrentUser);
        reg.SetKey(kSettings);
        return reg.ReadValueDef(name, QString()).toString();
    } catch (...) {
        return QString();
    }
}

// Mirrors how the form writes a setting, with a trailing backslash on the key; errors propagate to
// the caller.
void WriteSetting(TRegFile &reg, const QString &name, const QString &value)
{
    reg.SetRootKey(hkCurrentUser);
    reg.SetKey(kSettings + '\\');
    reg.WriteValue(name, value);
}

TEST_F(RegFileTest, SettingsAsTheFormKeepsThem)
{
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("SplitterPOS1")), QString());
    WriteSetting(reg, QStringLiteral("SplitterPOS1"), QStringLiteral("45"));
    WriteSetting(reg, QStringLiteral("Float"), QStringLiteral("0"));
    WriteSetting(reg, QStringLiteral("GetZipDir"), QStringLiteral("/home/me/Zips/"));
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("SplitterPOS1")), "45");
    // "float" finds the value written as "Float", so value names are matched without case.
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("float")), "0");
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("GetZipDir")), "/home/me/Zips/");
    // The settings appear in user.reg under the section header, in the order they were written,
    // each as a quoted name and quoted string.
    const std::string text = kavo::test::TempDir::read(UserFile());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Velmar\\Kavo32]\n"
                        "\"SplitterPOS1\"=\"45\"\n"
                        "\"Float\"=\"0\"\n"
                        "\"GetZipDir\"=\"/home/me/Zips/\"\n"),
              std::string::npos)
        << text;
}

TEST_F(RegFileTest, ADamagedSettingsFileGivesDefaultsAndTheNextWriteIsValid)
{
    fs::create_directories(Folder());
    // Unreadable content, including an unterminated section header and an unfinished value line.
    std::ofstream(UserFile()) << "\x01\x02 garbage [HKEY\n\"x\"=";
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("SplitterPOS1")), QString());
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("Float")), QString());
    WriteSetting(reg, QStringLiteral("SplitterPOS1"), QStringLiteral("45"));
    EXPECT_EQ(ReadSetting(reg, QStringLiteral("SplitterPOS1")), "45");
    int kept = 0;
    for (const auto &e : fs::directory_iterator(Folder()))
        kept += e.path().filename().string().rfind("user.reg.corrupt-", 0) == 0;
    EXPECT_EQ(kept, 1);
    // The file written after the damage is a fresh one that starts with the REGEDIT4 header.
    EXPECT_EQ(kavo::test::TempDir::read(UserFile()).rfind("REGEDIT4\n", 0), 0u);
}

TEST_F(RegFileTest, TwoCopiesWritingSettingsAtOnceLoseNothing)
{
    // The writer helper must sit beside the test binary. The test expects each copy to leave
    // <prefix><i> = i*3 for every i below kCount, and Float set to its own prefix.
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/kavo_settings_writer");
    ASSERT_TRUE(QFile::exists(writer)) << writer.toStdString();
    constexpr int kCount = 40;
    QProcess a, b;
    for (auto [process, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        // The children's error output goes to the test's own output, so a failing writer explains
        // itself in the test log.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(writer, {QString::fromLatin1(prefix), QString::number(kCount)});
    }
    for (QProcess *p : {&a, &b}) {
        // Waits at most 120000 ms, two minutes, for each copy.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }
    for (const char *prefix : {"A", "B"})
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(ReadSetting(reg, QString::fromLatin1(prefix) + QString::number(i)), QString::number(i * 3))
                << prefix << i;
    const QString last = ReadSetting(reg, QStringLiteral("Float"));
    // Both copies write Float, so either prefix may be last, but the value must be one of them.
    EXPECT_TRUE(last == "A" || last == "B") << last.toStdString();
}

}  // namespace
