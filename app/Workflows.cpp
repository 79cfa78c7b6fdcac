// Entry points of the archive workflows that navigation calls. The archive
// jobs themselves (inspection, extraction, compression, update, the final
// actions that launch other programs) arrive with the engine; until then
// these do the page bookkeeping only and never pretend a job ran.
#include "app/KavoForm.h"
#include "app/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/ButtonRoles.h"

using namespace Wizard;

bool TfrmKavo::InspectZip() { return false; }
void TfrmKavo::FillContentsList() {}
void TfrmKavo::LoadArchiveNote() {}
void TfrmKavo::RunExtraction() {}
void TfrmKavo::RunSetupProgram() {}
void TfrmKavo::RunCompression() {}
void TfrmKavo::PrepareUpdate() {}
void TfrmKavo::RunUpdate() {}
void TfrmKavo::ListZipFiles(const QString &) {}
void TfrmKavo::ProcessCommandLine(const QStringList &) {}
void TfrmKavo::PrepareUnzipBlock() {}
void TfrmKavo::PrepareFloppyRun(bool) {}
void TfrmKavo::ResetEngineFlagsOnFinal() {}
void TfrmKavo::ShowFolderInTree(const QString &) {}
void TfrmKavo::ReselectArchiveRow() {}
void TfrmKavo::CheckZipAssociation() {}
void TfrmKavo::AttachSystemImageList() {}

void TfrmKavo::RegisterZipType()
{
    ZipAssociated = true;
    GoToPage("Startup");
}

void TfrmKavo::ClearFilesToAdd() { FilesToAdd.clear(); }

void TfrmKavo::SetDropAcceptance(bool accept) { setAcceptDrops(accept); }

void TfrmKavo::EnterGetZip()
{
    ui->lblGetZip->setText(ui->UpdateArchiveOption->isChecked() ? Texts::GetZipUpdateHeading : Texts::GetZipHeading);
    m_roles->SetDefault(ui->btnNext, false);
    setWindowTitle(WindowTitle);
    ZipHasPassword = ZipHasNote = ZipHasSetup = false;
    ui->OptionGoToFolder->setEnabled(true);
    ui->OptionGoToFolder->setChecked(true);
    QTreeWidgetItem *row = ui->ListView1->currentItem();
    ui->btnNext->setEnabled(row && row->isSelected());
    ui->ListView1->setFocus();
}
