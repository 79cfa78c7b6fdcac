// Looking inside a chosen archive before anything is shown: is it
// encrypted, does it carry a note for the reader, does it hold a setup
// program?  The answers pick the next page.
#include "app/KavoForm.h"
#include "app/MessagePump.h"
#include "app/Texts.h"
#include "app/UnzipTexts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "framework/Application.h"
#include "framework/ScreenCursor.h"

#include <QScopeGuard>

using namespace Wizard;

namespace {

// The number of members, or 0 when the engine cannot read the archive.
int countMembers(TUnzipFile &unzip, const QString &zipFileName)
{
    unzip.lpszZipFile().SetText(zipFileName.toUtf8().constData());
    Application().ProcessMessages();
    if (!unzip.Execute(TUnzipFile::uaCount))
        return 0;
    return unzip.ReturnCount;
}

} // namespace

bool TfrmKavo::InspectZip()
{
    Busy = true;
    try {
        const int count = countMembers(*UnzipFile1, ZipFileName);
        ZipItemCount = count;
        if (count == 0) {
            // Something the engine cannot read is worth a word; an empty archive is not.
            if (UnzipFile1->ErrorCode != 0 && UnzipFile1->ErrorCode != TUnzipFile::kNoLibrary)
                ShowMessageBox(Texts::NotAZipCaption, Texts::NotAZipText.arg(ZipFileName));
            Busy = false;
            return true;
        }
        Screen::SetCursor(crHourGlass);
        TMessagePump pump;
        for (int i = 0; i < count; ++i) {
            pump.Poll();
            if (!UnzipFile1->Execute(TUnzipFile::uaNextItem))
                continue;
            const TUnzipItemInfo &info = *UnzipFile1->ItemInfo();
            const QString name = QString::fromUtf8(info.fileName, qstrnlen(info.fileName, sizeof info.fileName));
            const QString lower = name.toLower();
            if (lower.contains(QLatin1String("setup")) && lower.contains(QLatin1String(".exe"))) {
                ZipHasSetup = true;
                SetupFileName = name;
            }
            if (lower.contains(QLatin1String("autonote.txt")))
                ZipHasNote = true;
            if (info.attributes & kavo::engine::kAttrEncrypted)
                ZipHasPassword = true;
        }
        Screen::SetCursor(crDefault);
        if (ui->UpdateArchiveOption->isChecked()) {
            if (ZipHasPassword) {
                GoToPage("Password");
                return true;
            }
            return false;
        }
        bool result = true;
        if (ZipHasPassword) {
            GoToPage("Password");
        } else if (ZipHasNote) {
            LoadArchiveNote(ui->MemoAutoNoteShow);
            GoToPage("AutoNoteShow");
        } else if (ZipHasSetup) {
            GoToPage("SetupFound");
        } else {
            result = false;
        }
        Busy = false;
        return result;
    } catch (...) {
        Screen::SetCursor(crDefault);
        Busy = false;
        return true;
    }
}

void TfrmKavo::FillContentsList()
{
    // Messages are processed while the members are read; the buttons must not
    // start another step meanwhile (the inspection before has let go of Busy).
    const bool wasBusy = Busy;
    Busy = true;
    const auto letGo = qScopeGuard([this, wasBusy] { Busy = wasBusy; });
    const int count = countMembers(*UnzipFile1, ZipFileName);
    if (count > 0)
        ListZipContents(count, ui->UnzipOption->isChecked() ? ui->ListView2 : ui->ListView3);
}
