// What the "Final" page offers after a job: the result's folder, another
// archive, mailing the archive, leaving.
#include "app/wizard/KavoForm.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"
#include "platform/launch/Launch.h"
#include "support/Email.h"
#include "support/ShellRoutines.h"

#include <QDir>
#include <QScopeGuard>

// The archive the job wrote: the new one after Create, the updated one after
// Update; none after Unzip.
QString TfrmKavo::WrittenArchive() const
{
    if (ui->CreateArchiveOption->isChecked())
        return State.NewZipFileName;
    if (ui->UpdateArchiveOption->isChecked())
        return State.ZipFileName;
    return QString();
}

// After Unzip the destination folder itself; after Create and Update the
// archive's folder, with the archive selected where the file manager can do
// that. A failed launch is not reported.
void TfrmKavo::OptionGoToFolderDblClick()
{
    Screen::SetCursor(crHourGlass);
    if (ui->UnzipOption->isChecked())
        RunProgram(ui->lblExtractToFolder->FileName(), QString(), QString(), SW_SHOW);
    else
        kavo::platform::ShowInFileManager(WrittenArchive());
    ui->OptionExit->setChecked(true);
    Screen::SetCursor(crDefault);
}

void TfrmKavo::OptionAnotherZipWizDblClick()
{
    ShowRunSummary(true);
    setWindowTitle(State.WindowTitle);
    State.FilesToAdd.clear();
    GoToPage(Page::Startup);
    ui->ListView1->clear();
    ListZipFiles(State.ZipFolder);
    SortList(ui->ListView1);
    ui->btnNext->setText(Texts::NextCaption);
    ui->btnCancel->setText(Texts::CancelCaption);
}

// The mail program shows its own compose window with the archive attached,
// for the user to address and send.
void TfrmKavo::OptionEmailDblClick()
{
    ui->OptionAnotherZipWiz->setChecked(true);
    DropStayOnTop();
    const auto restore = qScopeGuard([this] { ApplyStayOnTop(); });
    Email1->Attachment = QStringList{WrittenArchive()};
    if (Email1->SendMail() != 0)
        MessageDlg(Texts::NoMailText, TMsgDlgType::mtInformation, mbOK, 0);
}

void TfrmKavo::SetUpEmailOption() { ui->OptionEmail->setEnabled(TEmail::MAPIavail()); }

void TfrmKavo::OptionExitDblClick() { close(); }

// Opens the file manager, from which files can be dragged onto the window.
void TfrmKavo::lblExplorerClick()
{
    if (RunProgram(QDir::homePath(), QString(), QString(), SW_SHOW) <= 32)
        RunProgram(QStringLiteral("xdg-open"), QDir::homePath(), QString(), SW_SHOW);
}

// The maker's web page and a new message to the maker, in the user's browser
// and mail program.
void TfrmKavo::lblAboutInternetClick() { RunProgram(Texts::MakerWebPage, QString(), QString(), SW_SHOWNORMAL); }

void TfrmKavo::lblAboutEmailClick()
{
    RunProgram(QStringLiteral("mailto:") + Texts::MakerMailAddress, QString(), QString(), SW_SHOWNORMAL);
}
