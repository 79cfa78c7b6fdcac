// The "GetZip" page: a folder tree, the ZIP files of the chosen folder, the
// typed or remembered folder, and the archive named on the command line.
// The Update job starts on this page too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/BusyScope.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/PathText.h"
#include "app/wizard/RecordListView.h"
#include "app/wizard/Texts.h"
#include "shell/PropertiesDialog.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "framework/Application.h"
#include "framework/ButtonRoles.h"
#include "framework/ScreenCursor.h"
#include "engine/UnzipFile.h"
#include "support/FileOperator.h"
#include "support/ShellRoutines.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

using namespace Kavo;

namespace {

QIcon zipIcon()
{
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("application-zip"),
                                               QIcon::fromTheme(QStringLiteral("package-x-generic")));
    return icon;
}

} // namespace

void TfrmKavo::ListZipFiles(const QString &folder)
{
    TRecordListView *view = ui->ListView1;
    TRecordListModel &model = view->Rows();
    std::vector<TListRecord> rows;
    {
        const auto showRows = qScopeGuard([&] {
            model.Append(std::move(rows));
            view->FitColumns();
        });
        const quint32 zipType = model.TypeIndex(QString(), zipIcon());
        TLocalClock localTime;
        // Hidden files count; folders whose names end in ".zip" do not.
        QDirIterator files(folder, {QStringLiteral("*.zip")}, QDir::Files | QDir::Hidden | QDir::System);
        TMessagePump pump;
        while (files.hasNext()) {
            const QFileInfo info = files.nextFileInfo();
            pump.Poll();
            TListRecord row;
            row.Name = info.fileName();
            row.Type = zipType;
            row.Size = static_cast<quint64>(std::max<qint64>(0, info.size()));
            row.Time = localTime(info.lastModified().toSecsSinceEpoch());
            rows.push_back(std::move(row));
        }
    }
}

void TfrmKavo::SysTree1Change(TTreeNode *node)
{
    BusyScope busy(*this);
    // Whatever happens, the list shows sorted and the cursor comes back.
    const auto finish = qScopeGuard([this] {
        SortList(ui->ListView1);
        Screen::SetCursor(crDefault);
    });
    if (!node)
        return;
    // The node's folder is read first: while messages are processed the
    // folder watcher may read the node's parent again, which replaces the node.
    const QString folder = ui->SysTree1->GetNodePath(node);
    Screen::SetCursor(crHourGlass);
    Application().ProcessMessages();
    ui->btnNext->setEnabled(false);
    PopGetZipAutoPopup = true;
    ui->ListView1->clear();
    State.ZipFolder.clear();
    State.ZipFolder = folder;
    if (!State.ZipFolder.isEmpty()) {
        State.ZipFolder = WithSlash(State.ZipFolder);
        ui->ComboGetZip->setEditText(State.ZipFolder);
        ListZipFiles(State.ZipFolder);
    } else {
        ui->ComboGetZip->setEditText(QString());
    }
}

void TfrmKavo::SysTree1Click()
{
    if (!Busy)
        PopGetZipAutoPopup = false;
}

void TfrmKavo::ListView1Click()
{
    const int row = ui->ListView1->ChosenRow();
    if (row < 0)
        ui->btnNext->setEnabled(false);
    if (ui->ListView1->topLevelItemCount() == 0 || row < 0)
        return;
    const QString name = ui->ListView1->Rows().Record(row).Name;
    State.ZipFolder = WithSlash(State.ZipFolder);
    ui->ComboGetZip->setEditText(State.ZipFolder + name);
    State.ZipFileName = ui->ComboGetZip->currentText();
    setWindowTitle(State.WindowTitle + " - " + name);
    ui->btnNext->setEnabled(true);
}

void TfrmKavo::ListView1DblClick()
{
    if (ui->btnNext->isEnabled())
        btnNextClick();
}

void TfrmKavo::ListView1KeyUp(int key)
{
    if (ui->ListView1->ChosenRow() < 0)
        return;
    if (key == VK_RETURN)
        btnNextClick();
    else if (key == VK_DELETE)
        Delete1Click();
}

void TfrmKavo::ListView1Change() { PopGetZipAutoPopup = true; }

void TfrmKavo::ListView1Enter()
{
    TRecordListView *view = ui->ListView1;
    if (view->topLevelItemCount() == 0 || !view->SelectedRows().empty())
        return;
    view->SetCurrentRow(0);
}

void TfrmKavo::ComboGetZipKeyUp(int key)
{
    QString text = ui->ComboGetZip->currentText();
    if (text.isEmpty() || text == State.ZipFolder || key != VK_RETURN)
        return;
    ui->ListView1->clear();
    if (!text.contains('.') && !text.endsWith('/')) {
        text += '/';
        ui->ComboGetZip->setEditText(text);
    }
    const QString folder = FolderPart(text);
    if (IsDirectory(folder)) {
        ui->SysTree1->setFocus();
        if (WithSlash(ui->SysTree1->GetSelection()) != folder)
            ShowFolderInTree(folder);
        else
            ListZipFiles(State.ZipFolder);
        // Selecting the folder wrote it into the box; the typed path stays.
        ui->ComboGetZip->setEditText(text);
    }
    if (ui->ListView1->topLevelItemCount() > 0)
        ui->ListView1->setFocus();
}

void TfrmKavo::ComboGetZipClick()
{
    QString text = ui->ComboGetZip->currentText();
    if (Busy || text.isEmpty() || text == State.ZipFolder)
        return;
    ui->ListView1->clear();
    if (!text.contains('.') && !text.endsWith('/')) {
        text += '/';
        ui->ComboGetZip->setEditText(text);
    }
    const QString folder = FolderPart(text);
    if (!IsDirectory(folder))
        return;
    ui->SysTree1->setEnabled(false);
    {
        const auto enableTree = qScopeGuard([this] { ui->SysTree1->setEnabled(true); });
        ShowFolderInTree(folder);
    }
    ui->ComboGetZip->setFocus();
}

void TfrmKavo::Open3Click()
{
    if (ui->btnNext->isEnabled())
        btnNextClick();
}

void TfrmKavo::Delete1Click()
{
    DropStayOnTop();
    FileOp1->SetParentForm(this);
    FileOp1->SetSourceList(State.ZipFileName);
    FileOp1->SetOperation(foDelete);
    FileOp1->Execute();
    if (!State.ZipFileName.isEmpty() && !QFileInfo::exists(State.ZipFileName)) {
        ui->btnNext->setEnabled(false);
        ui->ListView1->clear();
        ListZipFiles(State.ZipFolder);
        SortList(ui->ListView1);
    }
    ApplyStayOnTop();
}

void TfrmKavo::Properties1Click()
{
    DropStayOnTop();
    kavo::shell::ShowItemProperties(State.ZipFileName, this);
}

void TfrmKavo::TwoWaySplitter1BarPosition()
{
    WriteSetting("SplitterPOS1", QString::number(ui->TwoWaySplitter1->BarPosition()));
}

void TfrmKavo::enterGetZip()
{
    setBackNext(1, 0);
    QDir::setCurrent(State.TempDir);
    ui->CheckCreateFolders->hide();
    ui->lblGetZip->setText(ui->UpdateArchiveOption->isChecked() ? Texts::GetZipUpdateHeading : Texts::GetZipHeading);
    setDefaultNext(false);
    setWindowTitle(State.WindowTitle);
    UnzipFile1->Options.Exclude(TUnzipFlag::DecryptFlag);
    State.ZipHasPassword = State.ZipHasAesMember = State.ZipHasNote = State.ZipHasSetup = false;
    ui->btnBack->setEnabled(true);
    ui->btnNext->setEnabled(false);
    ui->OptionGoToFolder->setEnabled(true);
    ui->OptionGoToFolder->setChecked(true);
    ListView1Click();
    ui->ListView1->setFocus();
}

// Selecting a folder in the tree lists its ZIP files (SysTree1Change).
void TfrmKavo::ShowFolderInTree(const QString &folder)
{
    if (folder.isEmpty())
        return;
    QString path = folder;
    if (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    // The folder shown already fires no change: list it again all the same,
    // since its files may have changed while another page was shown.
    TTreeNode *selected = ui->SysTree1->Selected();
    if (selected && WithSlash(ui->SysTree1->GetNodePath(selected)) == WithSlash(path)) {
        SysTree1Change(selected);
        return;
    }
    ui->SysTree1->SetSelection(path);
}

void TfrmKavo::ReselectArchiveRow()
{
    ShowFolderInTree(FolderPart(ui->ComboGetZip->currentText()));
    Application().ProcessMessages();
    selectArchiveRow(NamePart(State.ZipFileName));
}

void TfrmKavo::selectArchiveRow(const QString &name)
{
    TRecordListView *view = ui->ListView1;
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        if (view->Rows().Record(row).Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        view->SetCurrentRow(row);
        view->scrollTo(view->Rows().index(row, 0));
        ListView1Click();
        return;
    }
}

void TfrmKavo::ProcessCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        GoToPage(Page::Startup);
        return;
    }
    if (arguments.size() > 1) {
        // Several files start the Create job with them collected.
        ui->CreateArchiveOption->setChecked(true);
        CreateArchiveOptionDblClick();
        AddCommandLineFiles(arguments);
        GoToPage(Page::AddToZip);
        ui->btnNext->setEnabled(ui->ListView3->topLevelItemCount() > 0);
        return;
    }
    const QString argument = arguments.first();
    if (argument.toLower().startsWith(QLatin1String(".zip")))
        return;
    // Reading the archive lets messages through; a close asked for meanwhile
    // is carried out once it is read.
    BusyScope busy(*this);
    // Listing and selecting rows report the chosen row as they go: the
    // archive named stays the one chosen.
    const QString archive = QFileInfo(argument).absoluteFilePath();
    State.ZipFileName = archive;
    InitialZipFolder = FolderPart(State.ZipFileName);
    State.ZipFolder = InitialZipFolder;
    ListZipFiles(InitialZipFolder);
    SortList(ui->ListView1);
    // Its row is the one selected, in its folder, should the user go back to
    // "GetZip" (as after the association question).
    ShowFolderInTree(InitialZipFolder);
    selectArchiveRow(NamePart(archive));
    State.ZipFileName = archive;
    // The history is loaded first: saving adds to what the user had.
    ui->ComboGetZip->LoadHistory();
    ui->ComboGetZip->setEditText(InitialZipFolder);
    ui->ComboGetZip->SaveHistory();
    setWindowTitle(State.WindowTitle + " - " + NamePart(State.ZipFileName));
    if (!InspectZip())
        GoToPage(Page::ZipContents);
}
