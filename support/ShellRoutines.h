#pragma once
// Handing files to the desktop (open, "Open With", properties) and small file,
// drive and text routines used across the program.
#include <QString>

#include <cstdint>

class QWidget;

// Show commands; accepted for the callers' sake, a desktop launch has no say.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Opens `file`: a program (a name on PATH, or an executable file starting with
// "#!" or an ELF header) is started with `parameters` in `folder`; anything else
// (a document, a folder, a URL) opens with the desktop's default application.
// The texts are used whole.  Above 32 means success, 32 or less failure.
int RunProgram(const QString &file, const QString &parameters, const QString &folder, int showCmd);

// Drive kind of the volume holding the path: 1 removable, 2 fixed, 3 network,
// 4 CD-ROM, 5 RAM disk, 255 anything else (an empty path, an unknown kind).
enum : int { DK_REMOVABLE = 1, DK_FIXED = 2, DK_NETWORK = 3, DK_CDROM = 4, DK_RAMDISK = 5, DK_OTHER = 255 };
int GetDriveKind(const QString &path);

// False only for a removable volume that cannot be queried (no medium).
bool DriveReady(const QString &path);

// The attribute word of the file (FILE_ATTRIBUTE_* values: 0x01 read-only, 0x02
// hidden, 0x10 directory, 0x20 archive, always set for regular files), or
// 0xFFFFFFFF when the file does not exist.  So a read-only file reads above 32
// and a writable one at 32 or less.
uint32_t GetFileAttrs(const QString &path);
// Only the read-only bit has an effect.  False when the file does not exist or
// its permissions cannot be changed.
bool SetFileAttrs(const QString &path, uint32_t attrs);

// Size in bytes; -1 when the file does not exist, 0 when it is not a regular file.
int64_t FileSizeOf(const QString &path);

// The temporary folder without a trailing '/'; empty when there is none.
QString GetTempFolder();

// The number with the locale's thousands separator and no decimals ("#,##0").
QString FormatNumber(int32_t number);
// The separator FormatNumber puts between groups of digits.
QChar ThousandsSeparator();

// The text with every occurrence of `ch` removed.
QString RemoveChar(const QString &text, QChar ch);
