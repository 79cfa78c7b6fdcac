// The user's settings of the wizard, kept under one registry key.
#include "app/wizard/KavoForm.h"

#include "support/RegFile.h"

namespace {
const QString kSettingsKey = QStringLiteral("SOFTWARE\\Velmar\\Kavo32");
}

QString TfrmKavo::ReadSetting(const QString &name)
{
    try {
        Reg->SetRootKey(hkCurrentUser);
        Reg->SetKey(kSettingsKey);
        return Reg->ReadValueDef(name, QString()).toString();
    } catch (const ERegFileError &) {
        return QString();  // a setting that cannot be read reads as empty
    }
}

// Errors are left to the caller's guard.
void TfrmKavo::WriteSetting(const QString &name, const QString &value)
{
    Reg->SetRootKey(hkCurrentUser);
    Reg->SetKey(kSettingsKey + '\\');
    Reg->WriteValue(name, value);
}
