// What the "Final" page offers after a job: the result's folder, another
// archive, mailing the archive, leaving.
#include "app/KavoForm.h"
#include "app/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"
#include "support/ShellRoutines.h"

#include <QDir>


namespace {
QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf('/') + 1);
}
} // namespace

void TfrmKavo::OptionGoToFolderDblClick()
{
    Screen::SetCursor(crHourGlass);
    const QString target = ui->lblExtractToFolder->FileName();
    // The file manager shows the folder; a failed launch is not reported.
    RunProgram(ui->UnzipOption->isChecked() ? target : folderOf(target), QString(), QString(), SW_SHOW);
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

// No mail service is available to the program yet, so sending always fails
// with the one notice the page has for that.
void TfrmKavo::OptionEmailDblClick()
{
    ui->OptionAnotherZipWiz->setChecked(true);
    DropStayOnTop();
    MessageDlg(Texts::NoMailText, TMsgDlgType::mtInformation, mbOK, 0);
    ApplyStayOnTop();
}

void TfrmKavo::SetUpEmailOption() { ui->OptionEmail->setEnabled(false); }

void TfrmKavo::OptionExitDblClick() { close(); }

// Opens the file manager, from which files can be dragged onto the window.
void TfrmKavo::lblExplorerClick()
{
    if (RunProgram(QDir::homePath(), QString(), QString(), SW_SHOW) <= 32)
        RunProgram(QStringLiteral("xdg-open"), QDir::homePath(), QString(), SW_SHOW);
}
