// The "Options" page (folder structure, password, compression level) and
// the "ZipName" page (the new archive's name), shared by the Create and
// Update jobs where the pages are.
#include "app/create/CreateTexts.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/PathText.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/ZipFile.h"

#include <QDir>
#include <QScopeGuard>

void TfrmKavo::TabNote1Click()
{
    switch (ui->TabNote1->currentIndex()) {
    case 0:
        ui->CheckBox2->setFocus();
        break;
    case 1:
        if (!ui->pnlPassword->isHidden())
            ui->txtPass->setFocus();
        break;
    case 2:
        ui->TrackBar1->setFocus();
        break;
    default:
        break;
    }
}

void TfrmKavo::TrackBar1Change() { ui->lblCompRatio->setText(QString::number(ui->TrackBar1->Position())); }

// The password counts only when both boxes hold the same text, letter case included.
void TfrmKavo::txtPassChange()
{
    const QString password = ui->txtPass->text();
    if (password.isEmpty() || password != ui->txtConfirmPass->text()) {
        ZipFile1->lpszEncryptCode().SetText(nullptr);
        ui->lblPassSet->hide();
        return;
    }
    ZipFile1->lpszEncryptCode().SetText(password.toUtf8().constData());
    ui->lblPassSet->show();
    ui->btnNext->setFocus();
}

// The choice outlives the window: the next archive gets the same kind.
void TfrmKavo::EncryptionChoiceClick()
{
    WriteSetting("Encryption", ui->OptionTraditional->isChecked() ? kTraditionalSetting : kAes256Setting);
}

int32_t TfrmKavo::ChosenEncryptKind() const
{
    return ui->OptionTraditional->isChecked() ? kavo::engine::kEncryptTraditional : kavo::engine::kEncryptAes256;
}

void TfrmKavo::NewZipTxtChange()
{
    const bool named = !ui->NewZipTxt->currentText().isEmpty();
    ui->btnNext->setEnabled(named);
    if (named)
        ui->btnNext->setFocus();
}

void TfrmKavo::btnSaveAsClick()
{
    DropStayOnTop();
    // The next Save As starts where this one ended, never in the work
    // folder: that is emptied at the next start, with any archive put there.
    const auto afterwards = qScopeGuard([this] {
        QDir::setCurrent(State.TempDir);
        ApplyStayOnTop();
    });
    const QString current = ui->NewZipTxt->currentText();
    if (!current.isEmpty()) {
        SaveArchiveDialog.InitialDir = FolderPart(current);
        SaveArchiveDialog.FileName = NamePart(current);
    }
    if (!SaveArchiveDialog.Execute(this))
        return;
    const QString chosen = SaveArchiveDialog.FileName;
    SaveArchiveDialog.InitialDir = FolderPart(chosen);
    ui->btnNext->setEnabled(true);
    ui->btnNext->setFocus();
    ui->NewZipTxt->LoadHistory();
    // File names differ by letter case here: an entry is the same file only
    // when it is spelled the same.
    int entry = ui->NewZipTxt->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) {
        ui->NewZipTxt->insertItem(0, chosen);
        entry = 0;
    }
    ui->NewZipTxt->setCurrentIndex(entry);
}

// A name the run can write: not a folder, a ZIP file's extension, a folder
// that exists and takes new files (on a removable disk the folder is the
// disk's, which may not be in the drive yet). Says what is wrong otherwise.
bool TfrmKavo::checkNewZipName(const QString &name, bool removable)
{
    const QString folder = FolderPart(name);
    QString problem;
    if (IsDirectory(name))
        problem = Texts::NameIsFolder.arg(name);
    else if (QFileInfo(NamePart(name)).suffix().isEmpty())
        problem = Texts::NameWithoutExtension.arg(name);
    else if (!removable && !IsDirectory(folder))
        problem = Texts::FolderMissing.arg(folder);
    else if (!removable && !QFileInfo(folder).isWritable())
        problem = Texts::FolderReadOnly.arg(folder);
    if (problem.isEmpty())
        return true;
    ShowMessageBox(Texts::ZipNameCaption, problem);
    return false;
}
