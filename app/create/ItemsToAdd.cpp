#include "app/create/ItemsToAdd.h"

#include "app/create/CreateTexts.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a path cannot go into the archive, empty when it can. Folders need to
// be listed and entered; anything else must be a readable file (pipes and
// devices hold no data to store).
QString unreadableReason(const QByteArray &local, const QString &path, bool &folder)
{
    struct stat st;
    if (stat(local.constData(), &st) != 0)
        return Texts::Missing.arg(path);
    folder = S_ISDIR(st.st_mode);
    if (folder)
        return access(local.constData(), R_OK | X_OK) == 0 ? QString() : Texts::CannotRead.arg(path);
    if (!S_ISREG(st.st_mode))
        return Texts::NotAFile.arg(path);
    return access(local.constData(), R_OK) == 0 ? QString() : Texts::CannotRead.arg(path);
}

} // namespace

bool AppendItemToAdd(const QString &path, QString &items, QStringList &leftOut)
{
    bool folder = false;
    if (const QString reason = unreadableReason(QFile::encodeName(path), path, folder); !reason.isEmpty()) {
        leftOut << reason;
        return false;
    }
    items += '"' + path + (folder ? QStringLiteral("/*.*\" ") : QStringLiteral("\" "));
    return folder;
}
