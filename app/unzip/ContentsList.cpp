// The member list of an archive, with a check box per member, and what can
// be done with one member: open it, or run the archive's setup program.
// Opening a member serves the Update job's list too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/FileTypeLookup.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/RecordListView.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/Texts.h"
#include "shell/OpenWithDialog.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "framework/Application.h"
#include "app/wizard/BusyScope.h"
#include "framework/ScreenCursor.h"
#include "platform/registry/Registry.h"
#include "platform/shellns/SystemIcons.h"
#include "support/ShellRoutines.h"

#include <QScopeGuard>
#include <QDir>
#include <QHeaderView>
#include <QAction>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Kavo;

namespace {

// Rows read before they join the list.
constexpr size_t kRowsPerJoin = 50000;

// Texts the list shows while it reads a long archive.
QString readingText(int done, int count)
{
    return Texts::ReadingMembers.arg(QLocale().toString(done), QLocale().toString(count));
}

} // namespace

void TfrmKavo::ListZipContents(int count, TRecordListView *view)
{
    const bool contents = view == ui->ListView2;
    view->UseLayout(contents ? TListLayout::Members : TListLayout::FilesToAdd);
    TRecordListModel &model = view->Rows();
    Screen::SetCursor(crHourGlass);
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryItemsFlag);
    bool inFolders = false;
    bool noteFound = false;
    // Rows join the view in stretches while the archive is read: a million
    // joining at once would hold the window while the view takes them in.
    std::vector<TListRecord> rows;
    {
        // Whatever the reading throws, the rows read so far join the view.
        const auto showRows = qScopeGuard([&] {
            view->ShowProgress(QString());
            model.Append(std::move(rows));
            view->FitColumns();
            Screen::SetCursor(crDefault);
        });
        QDir().mkpath(State.TempDir);
        view->clear();
        model.Reserve(static_cast<size_t>(std::max(count, 0)));
        rows.reserve(kRowsPerJoin);
        TListTypes types(State, model);
        const std::string noteName = Texts::NoteFileName.toStdString();
        std::string lastFolderBytes;
        quint32 lastFolder = 0;
        bool haveFolder = false;
        TMessagePump pump;
        for (int i = 0; i < count; ++i) {
            if (pump.Due()) {
                view->ShowProgress(readingText(i, count));
                pump.Poll();
            }
            if (!UnzipFile1->Execute(TUnzipFile::uaNextItem))
                continue;
            const TUnzipItemInfo &info = *UnzipFile1->ItemInfo();
            if (info.attributes == kavo::engine::kAttrFolderMember)
                continue;
            // The name's bytes are split before any text is made: only the
            // caption is made for each member, and a folder once per folder.
            const std::string_view name(info.fileName, qstrnlen(info.fileName, sizeof info.fileName));
            if (name.find(noteName) != std::string_view::npos) {
                noteFound = true;
                continue;
            }
            if (name.find("/~kavo~/") != std::string_view::npos)
                continue;  // a leftover of the work folder
            const size_t slash = name.rfind('/');
            const size_t captionFrom = slash == std::string_view::npos ? 0 : slash + 1;
            const std::string_view folderBytes = name.substr(0, captionFrom);
            if (!haveFolder || folderBytes != lastFolderBytes) {
                lastFolderBytes.assign(folderBytes);
                lastFolder = model.FolderIndex(
                    QString::fromUtf8(folderBytes.data(), static_cast<qsizetype>(folderBytes.size())));
                haveFolder = true;
            }
            TListRecord row;
            row.Name = QString::fromUtf8(name.data() + captionFrom, static_cast<qsizetype>(name.size() - captionFrom));
            row.Folder = lastFolder;
            row.Type = types.OfFile(row.Name);
            row.Size = info.uncompressedSizeFull();
            row.Packed = info.compressedSizeFull();
            row.Tag = info.indexFull();
            // Every member starts ticked in "ZipContents"; the Update job's list has no marks.
            row.Flags = kRowMember | (contents ? kRowChecked : 0);
            const qsizetype timeSize = qstrnlen(info.dateTime, sizeof info.dateTime);
            if (const std::optional<ListTime> time = MemberListTime(info.dateTime, timeSize)) {
                row.Time = *time;
            } else {
                row.Time = model.OddTimeIndex(QString::fromLatin1(info.dateTime, timeSize));
                row.Flags |= kRowNoTime;
            }
            inFolders = inFolders || captionFrom > 0;
            rows.push_back(std::move(row));
            if (rows.size() >= kRowsPerJoin) {
                model.Append(std::move(rows));
                rows.clear();
                rows.reserve(kRowsPerJoin);
            }
        }
        // The rows join, and the window catches up before the columns are fitted.
        model.Append(std::move(rows));
        pump.Poll();
    }
    // The Update job edits the archive's note; it is read once the member
    // walk is over, which a read of one member in its middle would disturb.
    if (!contents) {
        ui->MemoAutoNoteAdd->clear();
        ui->CheckForceAck->setChecked(false);
        State.ZipHasNote = noteFound;
        if (noteFound)
            LoadArchiveNote(ui->MemoAutoNoteAdd);
        State.LoadedNote = ui->MemoAutoNoteAdd->toPlainText();
        State.LoadedNoteAck = ui->CheckForceAck->isChecked();
    }
    if (contents) {
        ui->CheckCreateFolders->setVisible(inFolders);
        if (inFolders)
            ui->CheckCreateFolders->setChecked(true);
    }
}

// The check box and the icon take the first part of the row; a click there
// flips the mark, a click further right only selects.
void TfrmKavo::ListView2Click(const QPoint &position)
{
    TRecordListView *view = ui->ListView2;
    if (view->topLevelItemCount() == 0)
        return;
    const int row = view->rowAt(position.y());
    if (row >= 0) {
        const int left = view->header()->sectionViewportPosition(0);
        const int indicator = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int icon = view->iconSize().isValid()
                             ? view->iconSize().width()
                             : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        const int iconRight = left + margin + indicator + margin + icon;
        if (position.x() <= iconRight - 10) {
            view->SetCurrentRow(row);
            TRecordListModel &model = view->Rows();
            if (model.IsChecked(row)) {
                model.SetChecked(row, false);
                PopZipContentsSelectAll->setEnabled(true);
            } else {
                model.SetChecked(row, true);
                PopZipContentsDeSelectAll->setEnabled(true);
            }
        }
    }
    PopupZipContentsAutoPopup = true;
    Open1->setEnabled(view->SelectedRows().size() == 1);
}

void TfrmKavo::ListView2KeyUp(int key)
{
    const int row = ui->ListView2->ChosenRow();
    if (key != VK_SPACE || row < 0)
        return;
    TRecordListModel &model = ui->ListView2->Rows();
    model.SetChecked(row, !model.IsChecked(row));
}

void TfrmKavo::ListView2DblClick() { OpenZipMember(ui->ListView2); }

void TfrmKavo::ListView2Enter()
{
    TRecordListView *view = ui->ListView2;
    if (view->topLevelItemCount() == 0 || !view->SelectedRows().empty())
        return;
    view->SetCurrentRow(0);
}

void TfrmKavo::ListView2Exit() { PopupZipContentsAutoPopup = false; }

void TfrmKavo::ListView2MouseDown()
{
    if (!Busy && ui->ListView2->SelectedRows().empty())
        PopupZipContentsAutoPopup = false;
}

void TfrmKavo::PopZipContentsSelectAllClick()
{
    ui->ListView2->Rows().SetAllChecked(true);
    PopZipContentsSelectAll->setEnabled(false);
    PopZipContentsDeSelectAll->setEnabled(true);
}

void TfrmKavo::PopZipContentsDeSelectAllClick()
{
    ui->ListView2->Rows().SetAllChecked(false);
    PopZipContentsSelectAll->setEnabled(true);
    PopZipContentsDeSelectAll->setEnabled(false);
}

void TfrmKavo::PopupZipContentsPopup()
{
    const int row = ui->ListView2->ChosenRow();
    if (row >= 0)
        Open1->setText(HasOpenCommand(ui->ListView2->Rows().Record(row).Name) ? Texts::OpenCaption
                                                                             : Texts::OpenWithCaption);
}

void TfrmKavo::OpenZipMember(TRecordListView *view)
{
    const int row = view->ChosenRow();
    if (row < 0)
        return;
    const TRecordListModel &model = view->Rows();
    const TListRecord &record = model.Record(row);
    const QString path = model.Path(row);
    if (!ui->UnzipOption->isChecked() && !record.Has(kRowMember)) {
        // A file on disk, not yet in the archive.
        if (RunProgram(path, QString(), QString(), SW_SHOWNORMAL) <= 32) {
            DropStayOnTop();
            kavo::shell::ShowOpenWithDialog(path, this);
        }
        return;
    }
    if (!QDir().mkpath(State.TempDir)) {
        ShowMessageBox(Texts::TempDirCaption, Texts::TempDirText);
        return;
    }
    const auto resetCursor = qScopeGuard([] { Screen::SetCursor(crDefault); });
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryNamesFlag);
    // The member by its index: a name pattern could match others.
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->lpszFileSpec().SetText(nullptr);
    UnzipFile1->IndexofItem = static_cast<int32_t>(record.Tag);
    UnzipFile1->lpszDestination().SetText(State.TempDir.toUtf8().constData());
    const bool extracted = UnzipFile1->Execute(TUnzipFile::uaExtract);
    const QString file = State.TempDir + record.Name;
    if (extracted && RunProgram(file, QString(), QString(), SW_SHOWNORMAL) <= 32) {
        DropStayOnTop();
        kavo::shell::ShowOpenWithDialog(file, this);
    }
}

// Whether the desktop names a program that opens files of this kind.
bool TfrmKavo::HasOpenCommand(const QString &fileName)
{
    namespace reg = kavo::reg;
    auto defaultValue = [](const std::string &key) {
        reg::HKEY handle = 0;
        if (reg::RegOpenKeyEx(reg::HKEY_CLASSES_ROOT, key, reg::KEY_QUERY_VALUE, &handle) != reg::ERROR_SUCCESS)
            return std::string();
        std::vector<reg::BYTE> data;
        reg::DWORD type = 0;
        const reg::LONG result = reg::RegQueryValue(handle, "", &type, &data);
        reg::RegCloseKey(handle);
        if (result != reg::ERROR_SUCCESS || type != reg::REG_SZ)
            return std::string();
        std::string text(data.begin(), data.end());
        text.resize(strnlen(text.c_str(), text.size()));
        return text;
    };
    const int dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return false;
    const std::string className = defaultValue(fileName.mid(dot).toStdString());
    if (className.empty())
        return false;
    return !defaultValue(className + "\\Shell\\Open\\Command").empty();
}

void TfrmKavo::RunSetupProgram()
{
    BusyScope busy(*this);
    Screen::SetCursor(crHourGlass);
    Application().ProcessMessages();
    UnzipFile1->Options.Exclude(TUnzipFlag::NoDirectoryNamesFlag);
    UnzipFile1->Options.Exclude(TUnzipFlag::NoDirectoryItemsFlag);
    UnzipFile1->Options.Include(TUnzipFlag::RecurseFlag);
    State.CancelPressed = false;
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->lpszFileSpec().SetText("*.*");
    UnzipFile1->lpszDestination().SetText(State.TempDir.toUtf8().constData());
    UnzipFile1->Execute(TUnzipFile::uaExtract);
    UnzipFile1->lpszFileSpec().SetText(nullptr);
    RunProgram(State.TempDir + State.SetupFileName, QString(), State.TempDir, SW_SHOWNORMAL);
    Screen::SetCursor(crDefault);
}
