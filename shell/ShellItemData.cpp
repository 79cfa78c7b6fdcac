/*
 * Creates and frees the records behind tree and list items, counting live ones in FolderDataCount
 * so the finalizer can throw ELeaking if any survive. A record holds one reference on its parent
 * folder and owns both id lists; the shell error types build their messages here, with result
 * codes shown in hex.
 */
#include "shell/ShellItemData.h"

#include "framework/Dialogs.h"

int FolderDataCount = 0;

TShellItemData *NewShellItemData(kavo::shellns::ShellFolder *folder, kavo::shell::IdList absolute,
                                 kavo::shell::IdList relative, uint32_t attributes)
{
    auto *data = new TShellItemData;
    data->ParentFolder = folder;
    if (folder)
        folder->AddRef();
    data->AbsoluteIdList = absolute;
    data->RelativeIdList = relative;
    data->Attributes = attributes;
    ++FolderDataCount;
    return data;
}

void FreeShellItemData(TShellItemData *data)
{
    // A null record returns before the count changes, so only records made by NewShellItemData
    // decrement it.
    if (!data)
        return;
    kavo::shell::FreeIdList(data->RelativeIdList);
    kavo::shell::FreeIdList(data->AbsoluteIdList);
    if (data->ParentFolder)
        data->ParentFolder->Release();
    delete data;
    --FolderDataCount;
}

void InitializeSystemTreeViewUnit() { FolderDataCount = 0; }

void FinalizeSystemTreeViewUnit()
{
    if (FolderDataCount > 0)
        throw ELeaking();
}

ENoFolderData::ENoFolderData() : EShellError(QStringLiteral("Could not get folder data.")) {}

EInvokeFailed::EInvokeFailed(int32_t result)
    : EShellError(QStringLiteral("InvokeCommand failed. Result = $") + kavo::shell::ResultText(result))
{
}

ENoUIObject::ENoUIObject(int32_t result)
    : EShellError(QStringLiteral("Could not get UI object. Result = $") + kavo::shell::ResultText(result))
{
}

ELeaking::ELeaking() : EShellError(QStringLiteral("Memory Leak Detected.  Not all folder data was freed.")) {}

namespace kavo::shell {

// Cast to unsigned first so a negative code prints as its 32-bit pattern: -1 gives FFFFFFFF.
QString ResultText(int32_t result) { return QString::number(static_cast<uint32_t>(result), 16).toUpper(); }

void ShowShellErrorBox(const char *message)
{
    MessageDlg(QString::fromStdString(message), TMsgDlgType::mtError, mbOK, 0);
}

} // namespace kavo::shell
