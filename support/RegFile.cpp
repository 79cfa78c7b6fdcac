/*
 * Reads and writes single registry values through the kavo::reg layer, turning each value into a
 * QVariant and back. ReadValue and WriteValue each split the name with SplitValueName, open or
 * create Key plus the sub-path with OpenKey, move the data through FromData or ToData, then close
 * the key again. Only one key is ever held, in m_currentKey. Any failure closes that key quietly
 * and then raises ERegFileError, and CheckError keeps the last result code in LastError.
 */
#include "support/RegFile.h"

#include <vector>

using namespace kavo::reg;

ERegFileError::ERegFileError(const QString &message) : std::runtime_error(message.toStdString()) {}

TRegFile::TRegFile(TComponent *owner) : TComponent(owner) {}

// A destructor must not throw, so any key still open is closed without the error check that
// CloseKey does.
TRegFile::~TRegFile()
{
    CloseQuietly();
}

// A value outside the enum falls back to HKEY_CURRENT_USER, the same root as the default RootKey.
HKEY TRegFile::RootHandle(TRootKey rootKey)
{
    switch (rootKey) {
    case hkClassesRoot:
        return HKEY_CLASSES_ROOT;
    case hkCurrentUser:
        return HKEY_CURRENT_USER;
    case hkLocalMachine:
        return HKEY_LOCAL_MACHINE;
    case hkUsers:
        return HKEY_USERS;
    case hkCurrentConfig:
        return HKEY_CURRENT_CONFIG;
    case hkDynData:
        return HKEY_DYN_DATA;
    }
    return HKEY_CURRENT_USER;
}

// The code is stored even when it is 0. The cast makes a negative code print in two's complement,
// so 5 gives "Reg Error: 00000005" and -1 gives "Reg Error: FFFFFFFF".
void TRegFile::CheckError(int32_t code)
{
    m_lastError = code;
    if (code != 0)
        throw ERegFileError(QStringLiteral("Reg Error: ") +
                            QStringLiteral("%1").arg(static_cast<uint32_t>(code), 8, 16, QLatin1Char('0')).toUpper());
}

// The key is only opened when openOnly is set, when the path is empty or when the root is
// hkDynData; otherwise it is created. With openOnly a failure returns false and raises nothing.
// Without it, a failure raises "Can't open a Key" on the open branch, or the code through
// CheckError on the create branch. A successful open leaves LastError as it was.
bool TRegFile::OpenKey(const QString &keyPath, bool openOnly)
{
    // Closing quietly here drops a key left by an earlier call without raising a close failure in
    // place of the open.
    CloseQuietly();  // one key at a time
    const HKEY root = RootHandle(m_rootKey);
    const std::string path = keyPath.toStdString();
    HKEY key = 0;
    if (openOnly || keyPath.isEmpty() || m_rootKey == hkDynData) {
        const LONG rc = RegOpenKeyEx(root, path, KEY_ALL_ACCESS, &key);
        if (rc == ERROR_SUCCESS)
            m_currentKey = key;
        if (openOnly)
            return rc == ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            throw ERegFileError(QStringLiteral("Can't open a Key"));
        return true;
    }
    const LONG rc = RegCreateKeyEx(root, path, KEY_ALL_ACCESS, &key);
    if (rc == ERROR_SUCCESS)
        m_currentKey = key;
    CheckError(rc);
    return true;
}

void TRegFile::CloseKey()
{
    if (!m_currentKey)
        return;
    // The member is cleared before the close, so a close that raises still leaves no handle for
    // the destructor to close a second time.
    const HKEY key = m_currentKey;
    m_currentKey = 0;
    CheckError(RegCloseKey(key));
}

void TRegFile::CloseQuietly()
{
    if (m_currentKey) {
        RegCloseKey(m_currentKey);
        m_currentKey = 0;
    }
}

// The scan runs from the end and steps over backslash pairs. For example, "Sub\Val" gives the
// sub-path "\Sub" and the value "Val". "a\\b" has no separator, so the whole text, doubled
// backslash included, is the value name.
void TRegFile::SplitValueName(const QString &name, QString *subPath, QString *valueName)
{
    int separator = -1;
    for (int i = int(name.size()) - 1; i >= 0;) {
        if (name[i] == QLatin1Char('\\')) {
            if (i > 0 && name[i - 1] == QLatin1Char('\\')) {
                i -= 2;  // a doubled backslash is part of the name
                continue;
            }
            separator = i;
            break;
        }
        --i;
    }
    if (separator < 0) {
        subPath->clear();
        *valueName = name;
        return;
    }
    *subPath = name.left(separator);
    *valueName = name.mid(separator + 1);
    // The leading backslash is what joins the sub-path to m_key, as in "Soft\App" + "\Sub".
    if (!subPath->startsWith(QLatin1Char('\\')))
        subPath->prepend(QLatin1Char('\\'));
}

namespace {

QVariant FromData(DWORD type, const std::vector<BYTE> &data)
{
    switch (type) {
    // The text runs up to the first NUL, or over the whole buffer if there is none.
    case REG_SZ: {
        size_t length = 0;
        while (length < data.size() && data[length] != 0)
            ++length;
        return QString::fromUtf8(reinterpret_cast<const char *>(data.data()), qsizetype(length));
    }
    case REG_DWORD:
        // The four bytes are read little-endian, so 01 00 00 00 gives 1 and FF FF FF FF gives -1.
        // Any other size gives an empty variant, not null.
        if (data.size() == 4)
            return QVariant::fromValue(
                static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                     uint32_t(data[3]) << 24));
        return QVariant();
    case REG_BINARY:
        if (data.size() == 16)
            return VariantFromImage(data.data());
        return QVariant();
    default:
        return QVariant();
    }
}

// The registry type and data of a variant; false for an unsupported kind.
bool ToData(const QVariant &value, DWORD *type, std::vector<BYTE> *data)
{
    switch (VarType(value)) {
    case varSmallint:
    case varInteger:
    case varBoolean: {
        int32_t n;
        if (VarType(value) == varBoolean)
            n = value.toBool() ? -1 : 0;  // the OLE conversion of True
        else
            n = value.toInt();
        // The unsigned copy keeps the bit pattern, so -1 is stored as FF FF FF FF.
        const auto u = static_cast<uint32_t>(n);
        *type = REG_DWORD;
        *data = {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)};
        return true;
    }
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: {
        std::array<uint8_t, 16> image;
        VariantImage(value, &image);
        *type = REG_BINARY;
        data->assign(image.begin(), image.end());
        return true;
    }
    case varString: {
        const QByteArray utf8 = value.toString().toUtf8();
        *type = REG_SZ;
        data->assign(utf8.begin(), utf8.end());
        // The terminating NUL is counted in the stored size.
        data->push_back(0);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

QVariant TRegFile::ReadValue(const QString &name)
{
    QVariant result = VarNull();
    QString subPath, valueName;
    SplitValueName(name, &subPath, &valueName);
    // The open happens outside the try; if it fails, no key is held.
    OpenKey(m_key + subPath, false);
    try {
        const std::string value = valueName.toStdString();
        DWORD type = REG_NONE, size = 0;
        // The first query asks only for the size. A missing value or one of size 0 gives null.
        if (RegQueryValueEx(m_currentKey, value, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) {
            CloseKey();
            return result;
        }
        std::vector<BYTE> buffer(size);
        LONG rc;
        // Another copy of the program may have stored a longer value meanwhile.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Each attempt grows the buffer to the size the previous call reported.
            buffer.resize(size);
            rc = RegQueryValueEx(m_currentKey, value, &type, buffer.data(), &size);
            if (rc != ERROR_MORE_DATA)
                break;
        }
        // If all five attempts report ERROR_MORE_DATA, that code is raised here.
        CheckError(rc);
        // The buffer is trimmed to the byte count the last call actually returned.
        buffer.resize(size);
        result = FromData(type, buffer);
    } catch (...) {
        // The quiet close keeps the first exception from being replaced by a close failure before
        // it is raised again.
        CloseQuietly();
        throw;
    }
    // CloseKey raises if the close itself fails, even though the read succeeded.
    CloseKey();
    return result;
}

// Only null is replaced by the default. An empty result from an unknown registry type is returned
// as it is.
QVariant TRegFile::ReadValueDef(const QString &name, const QVariant &defaultValue)
{
    QVariant result = ReadValue(name);
    if (VarIsNull(result))
        return defaultValue;
    return result;
}

void TRegFile::WriteValue(const QString &name, const QVariant &value)
{
    QString subPath, valueName;
    SplitValueName(name, &subPath, &valueName);
    OpenKey(m_key + subPath, false);
    try {
        DWORD type;
        std::vector<BYTE> data;
        // The error is raised inside the try, so the opened key is still closed.
        if (!ToData(value, &type, &data))
            throw ERegFileError(QStringLiteral("Invalid variant type"));
        CheckError(RegSetValueEx(m_currentKey, valueName.toStdString(), type, data.data(),
                                 static_cast<DWORD>(data.size())));
    } catch (...) {
        CloseQuietly();
        throw;
    }
    CloseKey();
}
