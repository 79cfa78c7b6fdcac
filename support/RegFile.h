#pragma once
// TRegFile: reads and writes single registry values as variants.
// A root and a key path are set as properties; each read or write names one
// value, opens the key for that one call and closes it again.
#include "framework/Component.h"
#include "platform/registry/Registry.h"
#include "support/Variant.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

// The predefined roots, in the design's order.
enum TRootKey : uint8_t {
    hkClassesRoot,
    hkCurrentUser,
    hkLocalMachine,
    hkUsers,
    hkCurrentConfig,
    hkDynData,
};

// Raised for every registry failure: "Reg Error: %8.8X", "Can't open a Key",
// "Invalid variant type".
class ERegFileError : public std::runtime_error {
public:
    explicit ERegFileError(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

class TRegFile : public TComponent {
public:
    explicit TRegFile(TComponent *owner = nullptr);
    ~TRegFile() override;

    // Published: RootKey (stored default hkCurrentUser), Key (below the root,
    // without a leading backslash; backslashes separate the components).
    TRootKey RootKey() const { return m_rootKey; }
    void SetRootKey(TRootKey rootKey) { m_rootKey = rootKey; }
    const QString &Key() const { return m_key; }
    void SetKey(const QString &key) { m_key = key; }

    int32_t LastError() const { return m_lastError; }
    // The key open during one read or write; 0 otherwise.
    kavo::reg::HKEY CurrentKey() const { return m_currentKey; }

    // Null when the value does not exist or is empty (size 0). Reading creates
    // a missing key. REG_SZ gives a string, REG_DWORD a 32-bit integer, a
    // 16-byte REG_BINARY the variant whose image it is; anything else empty.
    QVariant ReadValue(const QString &name);
    // ReadValue, and Default when that gives null (not when it gives empty).
    QVariant ReadValueDef(const QString &name, const QVariant &defaultValue);
    // Writes one value, creating the key when missing: 16/32-bit integers and
    // Booleans as REG_DWORD (True is -1, as OLE converts it), single, double,
    // currency and date as their 16-byte image in a REG_BINARY, strings as
    // REG_SZ with a terminating NUL; any other kind raises "Invalid variant type".
    void WriteValue(const QString &name, const QVariant &value);

    // Opens (openOnly) or creates the key path below the root as the current key.
    virtual bool OpenKey(const QString &keyPath, bool openOnly);
    virtual void CloseKey();
    // LastError := code; raises "Reg Error: %8.8X" when code is not 0.
    void CheckError(int32_t code);

    // Splits Name at its last single backslash into a sub-path (given a
    // leading backslash) and the value name; a doubled backslash is no
    // separator. Without a separator the sub-path is empty.
    static void SplitValueName(const QString &name, QString *subPath, QString *valueName);

    static kavo::reg::HKEY RootHandle(TRootKey rootKey);

private:
    void CloseQuietly();

    TRootKey m_rootKey = hkCurrentUser;
    QString m_key;
    kavo::reg::HKEY m_currentKey = 0;
    int32_t m_lastError = 0;
};
