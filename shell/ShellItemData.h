#pragma once
// The record behind every folder-tree node and folder-list item, the count of
// live records, and the errors of the folder tree and list.

#include "platform/shellns/ShellFolder.h"
#include "shell/IdList.h"

#include <QString>
#include <stdexcept>

struct TShellItemData {
    bool Enumerated = false;
    kavo::shellns::ShellFolder *ParentFolder = nullptr;  // one reference held
    kavo::shell::IdList RelativeIdList = nullptr;        // owned
    kavo::shell::IdList AbsoluteIdList = nullptr;        // owned
    uint32_t Attributes = 0;
};

// Live TShellItemData records, tree and list together.
extern int FolderDataCount;

// Takes a reference on `folder` and ownership of both lists.
TShellItemData *NewShellItemData(kavo::shellns::ShellFolder *folder, kavo::shell::IdList absolute,
                                 kavo::shell::IdList relative, uint32_t attributes);
// Frees the lists, drops the reference and the record; nullptr does nothing.
void FreeShellItemData(TShellItemData *data);

// Unit start and end: the record count starts at 0; at the end every record
// must have been freed (every tree and list destroyed), else ELeaking.
void InitializeSystemTreeViewUnit();
void FinalizeSystemTreeViewUnit();

class EShellError : public std::runtime_error {
public:
    explicit EShellError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
class ENoFolderData : public EShellError {
public:
    ENoFolderData();
};
class EInvokeFailed : public EShellError {
public:
    explicit EInvokeFailed(int32_t result);
};
class ENoUIObject : public EShellError {
public:
    explicit ENoUIObject(int32_t result);
};
class ELeaking : public EShellError {
public:
    ELeaking();
};

namespace kavo::shell {

// The failing result code in upper-case hex without leading zeros.
QString ResultText(int32_t result);

void ShowShellErrorBox(const char *message);

// Shows `error`'s message in an error box when showDialogs, else throws it.
template <typename Error> void ReportShellError(bool showDialogs, const Error &error)
{
    if (!showDialogs)
        throw error;
    ShowShellErrorBox(error.what());
}

} // namespace kavo::shell
