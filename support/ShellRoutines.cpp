/*
 * Thin wrappers that convert QString paths to the local file-name encoding for the kavo platform
 * layer, plus number formatting in the current locale. RunProgram decides whether a file is
 * started as a program or opened with the desktop's default application.
 */
#include "support/ShellRoutines.h"

#include "platform/core/FileAttrs.h"
#include "platform/core/TempFolder.h"
#include "platform/drives/Drives.h"
#include "platform/launch/Launch.h"
#include "platform/launch/OpenWith.h"
#include "platform/properties/Properties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace kp = kavo::platform;

namespace {

// QFile::encodeName gives the bytes the local file system expects for the name.
std::string localPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

QLocale numberLocale() {
    QLocale locale;
    // The C locale leaves groups out unless told otherwise.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

int RunProgram(const QString &file, const QString &parameters, const QString &folder, int) {
    // An empty name fails at once, without calling the platform layer.
    if (file.isEmpty())
        return kp::LAUNCH_FILE_NOT_FOUND;
    // A bare name that exists in the folder means that file, not a program on PATH.
    QString target = file;
    // For example, "setup.sh" present in the folder becomes "./setup.sh". A name that already
    // contains '/' is left as it is.
    if (!file.contains('/') && QFileInfo::exists(QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(file)))
        target = QStringLiteral("./") + file;
    if (kp::IsExecutableProgram(target, folder))
        return kp::StartProgram(target, parameters, folder);
    return kp::OpenWithDefaultApplication(target, folder);
}



// An empty path and any kind not listed map to DK_OTHER (255).
int GetDriveKind(const QString &path) {
    if (path.isEmpty())
        return DK_OTHER;
    switch (kp::DesktopDriveKind(localPath(path))) {
    case kp::DRIVE_REMOVABLE: return DK_REMOVABLE;
    case kp::DRIVE_FIXED: return DK_FIXED;
    case kp::DRIVE_REMOTE: return DK_NETWORK;
    case kp::DRIVE_CDROM: return DK_CDROM;
    case kp::DRIVE_RAMDISK: return DK_RAMDISK;
    default: return DK_OTHER;
    }
}

// An empty path counts as ready.
bool DriveReady(const QString &path) { return path.isEmpty() || kp::DesktopDriveReady(localPath(path)); }

uint32_t GetFileAttrs(const QString &path) { return kp::GetFileAttrs(localPath(path)); }

bool SetFileAttrs(const QString &path, uint32_t attrs) { return kp::SetFileAttrs(localPath(path), attrs); }

int64_t FileSizeOf(const QString &path) { return kp::FileSizeOf(localPath(path)); }

QString GetTempFolder() { return QFile::decodeName(kp::GetTempFolder().c_str()); }

// For example, 1234567 gives "1,234,567" in a locale that groups with commas.
QString FormatNumber(int32_t number) { return numberLocale().toString(number); }

QChar ThousandsSeparator() {
    QString sep = numberLocale().groupSeparator();
    // When the locale has no group separator, ',' is returned.
    return sep.isEmpty() ? QChar(',') : sep.at(0);
}

QString RemoveChar(const QString &text, QChar ch) {
    QString out = text;
    out.remove(ch);
    return out;
}
