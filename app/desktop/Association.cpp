// ZIP files opened from the file manager start this program: the question of
// the "Associate" page, the start-up test and the Yes answer. The classes
// root is the desktop's own association (a desktop entry of ours and the
// user's default application for ZIP files), so every file manager agrees.
#include "app/wizard/KavoForm.h"
#include "app/wizard/Texts.h"
#include "platform/registry/DesktopEntry.h"
#include "support/RegFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
const QString kZipExtension = QStringLiteral(".ZIP");
const QString kZipClass = QStringLiteral("Kavo32");
// How the desktop names our class when it reads ".ZIP" back.
const QString kZipClassEntry = QStringLiteral("kavo32.desktop");

QString ProgramPath() { return QCoreApplication::applicationFilePath(); }

// Whether a command line starts this very program (links resolved on both
// sides, so a link on PATH to the program counts as the program).
bool RunsThisProgram(const QString &command)
{
    const std::string program = kavo::reg::desktop::ExecProgram(command.toStdString());
    if (program.empty())
        return false;
    const QString named = QFileInfo(QString::fromStdString(program)).canonicalFilePath();
    return !named.isEmpty() && named == QFileInfo(ProgramPath()).canonicalFilePath();
}

// The icon shipped with the program when it is installed beside it, else the
// theme's icon of that name.
QString ProgramIcon()
{
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVO_ICON_FROM_BIN);
    return QFileInfo::exists(installed) ? QFileInfo(installed).canonicalFilePath() : QStringLiteral("kavo32");
}
} // namespace

void TfrmKavo::CheckZipAssociation()
{
    Reg->SetRootKey(hkClassesRoot);
    Reg->SetKey(kZipExtension);
    const QString handler = Reg->ReadValue(QString()).toString();
    Reg->SetKey(kZipClass + QStringLiteral("\\Shell\\Open\\Command"));
    const QString command = Reg->ReadValue(QString()).toString();
    State.ZipAssociated = handler.compare(kZipClassEntry, Qt::CaseInsensitive) == 0 && RunsThisProgram(command);
}

// Write errors reach the guard of the caller; the page then stays.
void TfrmKavo::RegisterZipType()
{
    State.ZipAssociated = true;
    const auto write = [this](const QString &key, const QString &text) {
        Reg->SetRootKey(hkClassesRoot);
        Reg->SetKey(key);
        Reg->WriteValue(QString(), text);
    };
    write(kZipExtension, kZipClass);
    // The class's name is the application's name in the desktop's menus and
    // "Open With" lists, so it is the program's title.
    write(kZipClass, Texts::WindowTitle);
    write(kZipClass + QStringLiteral("\\DefaultIcon"), ProgramIcon());
    write(kZipClass + QStringLiteral("\\shell\\open\\command"), ProgramPath() + QStringLiteral(" \"%1\""));
    GoToPage(AssociateReturnPage);
}
