/*
 * Keeps a file-operation record whose fields its setters fill, then runs it through
 * ShellFileOperation. Source and destination lists are stored as NUL-separated byte arrays and the
 * progress title as text; Execute points the record at them only for the call and clears the
 * pointers afterwards. Fixed tables translate the framework's operation and flag enums to and from
 * the record's function code and flag bits. Data and SetData copy the function code, the flags and
 * the aborted result to and from a 32-byte block.
 */
#include "support/FileOperator.h"

#include <QWidget>

#include <cstring>

namespace {

struct FlagBit {
    TFileOperationFlag flag;
    uint16_t bit;
};
// Flags and SetFlags deal only with these nine bits; others, such as FOF_WANTMAPPINGHANDLE, pass
// through untouched.
constexpr FlagBit kFlagBits[] = {
    {foAllowUndo, FOF_ALLOWUNDO},         {foConfirmMouse, FOF_CONFIRMMOUSE},
    {foFilesOnly, FOF_FILESONLY},         {foMultiDestFiles, FOF_MULTIDESTFILES},
    {foNoConfirmation, FOF_NOCONFIRMATION}, {foNoConfirmMkDir, FOF_NOCONFIRMMKDIR},
    {foRenameOnCollision, FOF_RENAMEONCOLLISION}, {foSilent, FOF_SILENT},
    {foSimpleProgress, FOF_SIMPLEPROGRESS},
};

// "a;b" -> "a\0b\0\0": the form the operation record takes (both final NULs
// are part of the list, not left to the terminator).
QByteArray nulSeparated(const QString &list) {
    // Example: "a;b" becomes "a\0b\0\0". A ';' is always a separator, so a name containing one
    // cannot be listed.
    QByteArray out = list.toUtf8();
    out.replace(';', '\0');
    out.append('\0');
    out.append('\0');
    return out;
}

// Field offsets of the stored record (32-bit layout, natural alignment).
enum : size_t { kWFunc = 4, kFFlags = 16, kAborted = 20 };

} // namespace

TFileOperator::TFileOperator(TComponent *owner) : TComponent(owner) {
    // New operators send deletes to the Trash and create missing folders without asking.
    m_record.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR;
}

TFileOperation TFileOperator::Operation() const {
    switch (m_record.wFunc) {
    case FO_DELETE: return foDelete;
    case FO_MOVE: return foMove;
    case FO_RENAME: return foRename;
    // Any other code, including one loaded by SetData, reads as foCopy.
    default: return foCopy;
    }
}

void TFileOperator::SetOperation(TFileOperation operation) {
    static constexpr uint32_t kFunc[] = {FO_COPY, FO_DELETE, FO_MOVE, FO_RENAME};
    // The enum value indexes the table directly, so it must be one of the table's four entries.
    m_record.wFunc = kFunc[operation];
}

TFileOperationFlags TFileOperator::Flags() const {
    TFileOperationFlags set = 0;
    for (const FlagBit &fb : kFlagBits)
        if (m_record.fFlags & fb.bit)
            set |= FlagSet({fb.flag});
    return set;
}

void TFileOperator::SetFlags(TFileOperationFlags flags) {
    // Clears only the table's bits and then sets the requested ones, so other bits keep their
    // value.
    uint16_t kept = m_record.fFlags;
    for (const FlagBit &fb : kFlagBits)
        kept &= uint16_t(~fb.bit);
    for (const FlagBit &fb : kFlagBits)
        if (flags & FlagSet({fb.flag}))
            kept |= fb.bit;
    m_record.fFlags = kept;
}

void TFileOperator::SetWantMappingHandle(bool want) {
    if (want)
        m_record.fFlags |= FOF_WANTMAPPINGHANDLE;
    else
        m_record.fFlags &= uint16_t(~FOF_WANTMAPPINGHANDLE);
}

void TFileOperator::SetSourceList(const QString &list) { m_sourceList = nulSeparated(list); }

void TFileOperator::SetDestinationList(const QString &list) { m_destinationList = nulSeparated(list); }

std::array<uint8_t, 32> TFileOperator::Data() const {
    // Bytes outside the three fields stay zero, and the aborted flag is widened to four bytes.
    std::array<uint8_t, 32> data{};
    uint32_t aborted = m_record.fAnyOperationsAborted ? 1 : 0;
    std::memcpy(&data[kWFunc], &m_record.wFunc, 4);
    std::memcpy(&data[kFFlags], &m_record.fFlags, 2);
    std::memcpy(&data[kAborted], &aborted, 4);
    return data;
}

void TFileOperator::SetData(const std::array<uint8_t, 32> &data) {
    uint32_t aborted = 0;
    // Only these three fields are restored; lists, title and parent window stay as they are.
    std::memcpy(&m_record.wFunc, &data[kWFunc], 4);
    std::memcpy(&m_record.fFlags, &data[kFFlags], 2);
    std::memcpy(&aborted, &data[kAborted], 4);
    m_record.fAnyOperationsAborted = aborted != 0;
}

bool TFileOperator::Execute() {
    QByteArray title = m_progressTitle.toUtf8();
    // An empty list is passed as two NULs, which the operation reads as no names.
    static const char kEmptyList[2] = {0, 0};
    // title is local, so the record must not keep this pointer once the call returns.
    m_record.lpszProgressTitle = title.constData();
    m_record.pFrom = m_sourceList.isEmpty() ? kEmptyList : m_sourceList.constData();
    m_record.pTo = m_destinationList.isEmpty() ? kEmptyList : m_destinationList.constData();
    m_record.hwnd = m_parentForm;
    int result = ShellFileOperation(m_record);
    // The texts live only for this call.
    m_record.lpszProgressTitle = nullptr;
    m_record.pFrom = m_record.pTo = nullptr;
    // Any nonzero code, cancellation included, gives false; the aborted flag is left in the
    // record.
    return result == 0;
}
