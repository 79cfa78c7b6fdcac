#pragma once
// TFileOperator: a non-visual wrapper around a copy / move / delete / rename of
// files as the desktop does it.  Deleting with undo allowed moves to the Trash;
// confirmations and errors go through the framework's dialogs as the flags allow.
#include "framework/Component.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

class QWidget;

enum TFileOperation : uint8_t { foCopy, foDelete, foMove, foRename };

enum TFileOperationFlag : uint8_t {
    foAllowUndo,
    foConfirmMouse,
    foFilesOnly,
    foMultiDestFiles,
    foNoConfirmation,
    foNoConfirmMkDir,
    foRenameOnCollision,
    foSilent,
    foSimpleProgress,
};

// A set of TFileOperationFlag: bit n is element n.
using TFileOperationFlags = uint16_t;
constexpr TFileOperationFlags FlagSet(std::initializer_list<TFileOperationFlag> flags) {
    TFileOperationFlags set = 0;
    for (TFileOperationFlag f : flags)
        set |= TFileOperationFlags(1u << f);
    return set;
}

enum : uint32_t { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };

enum : uint16_t {
    FOF_MULTIDESTFILES = 0x0001,
    FOF_CONFIRMMOUSE = 0x0002,
    FOF_SILENT = 0x0004,
    FOF_RENAMEONCOLLISION = 0x0008,
    FOF_NOCONFIRMATION = 0x0010,
    FOF_WANTMAPPINGHANDLE = 0x0020,
    FOF_ALLOWUNDO = 0x0040,
    FOF_FILESONLY = 0x0080,
    FOF_SIMPLEPROGRESS = 0x0100,
    FOF_NOCONFIRMMKDIR = 0x0200,
    FOF_NOERRORUI = 0x0400,
};

// The operation record.  pFrom and pTo are lists of names, each followed by a
// NUL, the whole ended by a further NUL.
struct TShFileOpStruct {
    QWidget *hwnd = nullptr;
    uint32_t wFunc = 0;
    const char *pFrom = nullptr;
    const char *pTo = nullptr;
    uint16_t fFlags = 0;
    bool fAnyOperationsAborted = false;
    void *hNameMappings = nullptr;
    const char *lpszProgressTitle = nullptr;
};

// Runs the operation the record describes; 0 on success, else an error code
// (1223 when the user declined a confirmation).
int ShellFileOperation(TShFileOpStruct &op);

class TFileOperator : public TComponent {
public:
    explicit TFileOperator(TComponent *owner = nullptr);

    TFileOperation Operation() const;
    void SetOperation(TFileOperation operation);
    TFileOperationFlags Flags() const;
    void SetFlags(TFileOperationFlags flags);
    void SetFlags(std::initializer_list<TFileOperationFlag> flags) { SetFlags(FlagSet(flags)); }
    bool WantMappingHandle() const { return m_record.fFlags & FOF_WANTMAPPINGHANDLE; }
    void SetWantMappingHandle(bool want);
    const QString &ProgressTitle() const { return m_progressTitle; }
    void SetProgressTitle(const QString &title) { m_progressTitle = title; }
    QWidget *ParentForm() const { return m_parentForm; }
    void SetParentForm(QWidget *form) { m_parentForm = form; }

    // Names or wildcard patterns separated by semicolons.
    void SetSourceList(const QString &list);
    void SetDestinationList(const QString &list);
    const QByteArray &SourceList() const { return m_sourceList; }
    const QByteArray &DestinationList() const { return m_destinationList; }

    const TShFileOpStruct &Record() const { return m_record; }
    uint16_t RawFlags() const { return m_record.fFlags; }

    // The stored form of the record ("data"): 32 bytes, the record's fields at
    // their 32-bit offsets; pointer fields are stored as zero.
    std::array<uint8_t, 32> Data() const;
    void SetData(const std::array<uint8_t, 32> &data);

    bool Execute();

private:
    TShFileOpStruct m_record;
    QByteArray m_sourceList;
    QByteArray m_destinationList;
    QString m_progressTitle = QStringLiteral("File Operation");
    QWidget *m_parentForm = nullptr;
};
