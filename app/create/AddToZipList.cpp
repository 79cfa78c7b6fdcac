// The "AddToZip" list's own handling, in the Create job and in the Update
// job, which lists the archive's members there too: keys, clicks, opening a
// row, sorting and the pop-up menu. Removing rows is the Update job's
// (UpdateJob.cpp), since a member's removal is asked about.
#include "app/create/AddListRows.h"
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/KavoForm.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QAction>

void TfrmKavo::ListView3KeyUp(int key)
{
    if (key == VK_INSERT)
        btnAddFilesClick();
    else if (key == VK_DELETE)
        RemoveSelected1Click();
}

void TfrmKavo::ListView3Click()
{
    if (ui->ListView3->topLevelItemCount() > 0 && !ui->ListView3->SelectedRows().empty())
        MainMenu1AutoPopup = true;
}

void TfrmKavo::ListView3DblClick() { OpenZipMember(ui->ListView3); }

void TfrmKavo::Open4Click() { OpenZipMember(ui->ListView3); }

// Coming to the list by keyboard selects its first row, which the menu key
// then acts on, as a click would.
void TfrmKavo::ListView3Enter()
{
    TRecordListView *view = ui->ListView3;
    if (view->topLevelItemCount() == 0 || !view->SelectedRows().empty())
        return;
    view->SetCurrentRow(0);
    MainMenu1AutoPopup = true;
}

void TfrmKavo::ListView3Exit() { MainMenu1AutoPopup = false; }

void TfrmKavo::ListView3MouseDown()
{
    if (!Busy && ui->ListView3->SelectedRows().empty())
        MainMenu1AutoPopup = false;
}

void TfrmKavo::ListView3ColumnClick(int column) { SortByColumn(ui->ListView3, column); }

void TfrmKavo::MainMenu1Popup()
{
    const int row = ui->ListView3->ChosenRow();
    if (row >= 0)
        Open4->setText(HasOpenCommand(ui->ListView3->Rows().Record(row).Name) ? Texts::OpenCaption
                                                                             : Texts::OpenWithCaption);
}

void TfrmKavo::SelectAll1Click() { ui->ListView3->selectAll(); }

void TfrmKavo::DeselectAll1Click() { ui->ListView3->clearSelection(); }
