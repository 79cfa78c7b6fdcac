// The Update job: an archive's members listed beside the files to add,
// members marked for removal there, and the run that removes members,
// replaces the note, refreshes members and adds files, each as an engine
// call of its own.
//
// Every call writes a complete archive and puts it in the old one's place
// only when it has succeeded, so a run stopped by a cancel or a failure
// leaves the archive with the earlier calls' changes and nothing half done.
// "Final" counts what the calls did, not what was planned.
//
// An archive keeps one password: when it has encrypted members, what the
// run refreshes or adds (the note too) is encrypted with the password the
// user proved on the "Password" page; an archive without one stays without,
// whatever an earlier Create run set. An update never weakens an archive:
// one AES member makes everything the run writes AES-256, and only an
// archive of traditional members alone gets traditional ones.
#include "app/create/AddListRows.h"
#include "app/create/CreateTexts.h"
#include "app/create/ItemsToAdd.h"
#include "app/unzip/UnzipTexts.h"
#include "app/update/UpdateTexts.h"
#include "app/wizard/BusyScope.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "engine/ZipFile.h"
#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"
#include "platform/core/ReplacedFileHold.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

using namespace Kavo;
using namespace kavo::engine;

namespace {

// "Remove 1 file", "Remove 0 files", "Remove 2 files".
QString countLabel(const QString &text, int count)
{
    QString label = text.arg(count);
    if (count != 1)
        label += 's';
    return label;
}

QString listEntry(const QString &path) { return '"' + path + QStringLiteral("\" "); }

QString withoutFinalBlank(QString list)
{
    if (list.endsWith(' '))
        list.chop(1);
    return list;
}

} // namespace

// An archive the run could not change is refused before any page asks the
// user for work.
bool TfrmKavo::CheckArchiveUpdatable()
{
    const QString archive = State.ZipFileName;
    // The new archive is written where a link leads, beside the real file.
    const QString real = QFileInfo(archive).canonicalFilePath();
    const QFileInfo file(real.isEmpty() ? archive : real);
    // By the mode as well: a privileged user may write anything, yet an
    // owner who took the write permission away meant the file to stay.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!file.isWritable() || !(file.permissions() & anyWrite)) {
        ShowMessageBox(Texts::UpdateRefusedCaption, Texts::ArchiveReadOnly.arg(archive));
        return false;
    }
    if (!QFileInfo(file.absolutePath()).isWritable()) {
        ShowMessageBox(Texts::UpdateRefusedCaption, Texts::ArchiveFolderReadOnly.arg(archive, file.absolutePath()));
        return false;
    }
    // Refreshing nothing opens the archive the way every change does and
    // writes nothing: the engine says whether it can change this archive at
    // all. A set of disks it cannot; the message handler tells the user.
    TZipFile &zip = *ZipFile1;
    zip.lpszZipFile().SetText(archive.toUtf8().constData());
    zip.lpszItemList().SetText(nullptr);
    const bool spanned = !zip.Execute(TZipFile::zaUpdate) && zip.ErrorCode == kErrSpanned;
    zip.lpszZipFile().SetText(nullptr);
    // Anything else it found is the listing's to report.
    CompressionFailure.clear();
    State.RunAborted = false;
    return !spanned;
}

void TfrmKavo::MarkForRemoval(int row)
{
    State.RemoveList += listEntry(RowPath(ui->ListView3->Rows(), row));
    ++State.RemoveCount;
}

// New files leave the list at once; each member is asked about, unless
// the user answered All in this pass.
void TfrmKavo::RemoveSelected1Click()
{
    DropStayOnTop();
    Screen::SetCursor(crHourGlass);
    TRecordListView *view = ui->ListView3;
    TRecordListModel &rows = view->Rows();
    std::vector<int> newFiles;
    std::vector<int> members;
    // The rows handled leave together, also when the user cancels part way:
    // one by one, a long selection would move the rows below it each time.
    const auto afterwards = qScopeGuard([&] {
        DropNewFileRows(newFiles);
        std::vector<int> leaving = newFiles;
        leaving.insert(leaving.end(), members.begin(), members.end());
        rows.Remove(std::move(leaving));
        Screen::SetCursor(crDefault);
        State.OverwriteAll = false;
        ApplyStayOnTop();
        if (view->topLevelItemCount() == 0)
            ui->btnNext->setEnabled(false);
    });
    const QString archiveName = NamePart(State.ZipFileName);
    std::vector<int> selected = view->SelectedRows();
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        if (IsNewFileRow(rows, *row)) {
            newFiles.push_back(*row);
            continue;
        }
        if (!State.OverwriteAll) {
            Screen::SetCursor(crDefault);
            const int answer = MessageDlg(Texts::RemoveQuestion.arg(rows.Record(*row).Name, archiveName),
                                          TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel | mbAll, 0);
            Screen::SetCursor(crHourGlass);
            if (answer == mrNo)
                continue;
            if (answer == mrAll)
                State.OverwriteAll = true;
            else if (answer != mrYes)
                return;  // Cancel, or the box closed: the rows handled so far stay handled
        }
        MarkForRemoval(*row);
        members.push_back(*row);
    }
}

void TfrmKavo::PrepareUpdate()
{
    BusyScope busy(*this);
    State.AddList.clear();
    State.UpdateList.clear();
    State.AddPaths.clear();
    int adds = 0;
    int updates = 0;
    const TRecordListModel &rows = ui->ListView3->Rows();
    State.AddCount = rows.Count();
    TMessagePump pump;
    for (int i = 0; i < rows.Count(); ++i) {
        pump.Poll();
        const TListRecord &record = rows.Record(i);
        const bool newFile = IsNewFileRow(rows, i);
        const QString path = RowPath(rows, i);
        // Empty files are neither refreshed nor added. A folder's row reads
        // 0 as well, yet stands for everything in it.
        const bool empty = record.Has(kRowTextOnly) ? rows.CellText(i, colSize) == QLatin1String("0") : record.Size == 0;
        if (empty && !(newFile && IsDirectory(path))) {
            --State.AddCount;
            continue;
        }
        if (newFile) {
            State.AddList += listEntry(path);
            State.AddPaths << path;
            ++adds;
        } else {
            State.UpdateList += listEntry(path);
            ++updates;
        }
    }
    State.UpdateList = withoutFinalBlank(State.UpdateList);
    State.AddList = withoutFinalBlank(State.AddList);
    ui->lblRemove->setText(countLabel(Texts::RemoveCount, State.RemoveCount));
    ui->lblAdd->setText(countLabel(Texts::AddCount, adds));
    ui->lblUpdate->setText(countLabel(Texts::UpdateCount, updates));
    ui->lblExtractTo->setText(Texts::UpdatedSummary.arg(State.RemoveCount).arg(adds).arg(updates));
}

bool TfrmKavo::RunZipCall(int action, const QString &items)
{
    // A cancel or a failure of an earlier call ends the run between calls.
    if (State.CancelPressed || State.RunAborted)
        return false;
    TZipFile &zip = *ZipFile1;
    ZipMembersChanged = 0;
    const kavo::platform::ReplacedFileHold replaced(State.ZipFileName.toStdString());
    zip.lpszItemList().SetText(items.toUtf8().constData());
    const bool done = zip.Execute(action);
    zip.lpszItemList().SetText(nullptr);
    if (done)
        return true;
    // The message handler keeps the engine's own words when it gave any.
    if (zip.ErrorCode != kErrCancelled && !State.RunAborted && CompressionFailure.isEmpty())
        CompressionFailure = Texts::EngineErrorCode.arg(zip.ErrorCode);
    State.RunAborted = true;
    return false;
}

void TfrmKavo::RunUpdate()
{
    BusyScope busy(*this);
    TZipFile &zip = *ZipFile1;
    // The Create job's password stays as its boxes set it.
    const char *createCode = zip.lpszEncryptCode().GetText();
    const bool createHasCode = createCode != nullptr;
    const QByteArray createPassword(createHasCode ? createCode : "");
    const bool createEncrypts = zip.ZipFormats.Contains(TZipFormat::EncryptFlag);
    int removed = 0;
    int updated = 0;
    int added = 0;
    auto finish = [&] {
        showUpdateSummary(removed, updated, added);
        zip.lpszIncludeFollowing().SetText(nullptr);
        zip.lpszItemList().SetText(nullptr);
        zip.lpszZipFile().SetText(nullptr);
        zip.lpszEncryptCode().SetText(createHasCode ? createPassword.constData() : nullptr);
        if (createEncrypts)
            zip.ZipFormats.Include(TZipFormat::EncryptFlag);
        else
            zip.ZipFormats.Exclude(TZipFormat::EncryptFlag);
        zip.Options.Exclude(TZipFlag::RecurseFlag);
        GoToPage(Page::Final);
        ui->lblTo->setText(Texts::ToLabel);
        Screen::SetCursor(crDefault);
    };
    try {
        runUpdateCalls(removed, updated, added);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    showRunProblems(Texts::UpdateFailedCaption, Texts::UpdateFailedText);
}

void TfrmKavo::runUpdateCalls(int &removed, int &updated, int &added)
{
    TZipFile &zip = *ZipFile1;
    State.CancelPressed = false;
    State.RunAborted = false;
    startZipRun();
    zip.Options.Include(TZipFlag::NoDirectoryEntriesFlag);
    const QString password = ui->txtZipPassword->text();
    if (State.ZipHasPassword && !State.PasswordFailed && !password.isEmpty()) {
        zip.ZipFormats.Include(TZipFormat::EncryptFlag);
        zip.lpszEncryptCode().SetText(password.toUtf8().constData());
        zip.EncryptKind = State.ZipHasAesMember ? kEncryptAes256 : kEncryptTraditional;
    } else {
        zip.ZipFormats.Exclude(TZipFormat::EncryptFlag);
        zip.lpszEncryptCode().SetText(nullptr);
    }

    ui->lblProgZipFile->SetFileName(State.ZipFileName);
    GoToPage(Page::ZipProgress);
    ui->lblProgTo->SetFileName(QString());
    ui->lblTo->setText(Texts::FromLabel);
    ui->KavoBook->repaint();
    State.ZipFileCount = 0;
    Screen::SetCursor(crHourGlass);
    // The unzip library lets go of the archive it listed: each call replaces
    // the file, and the old one is let go beside the next call (RunZipCall)
    // rather than held to the end while every call needs as much memory again.
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->Execute(TUnzipFile::uaForget);
    UnzipFile1->lpszZipFile().SetText(nullptr);
    zip.lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    auto showStep = [this](const QString &text) {
        ui->lblZipProgress->setText(text);
        ui->lblZipProgress->repaint();
    };

    showStep(Texts::RemovingFiles);
    if (!State.RemoveList.isEmpty()) {
        if (!RunZipCall(TZipFile::zaDelete, withoutFinalBlank(State.RemoveList)))
            return;
        removed = ZipMembersChanged;
    }

    WriteArchiveNote();

    // Refreshed and added members always keep their folder names.
    zip.Options.Exclude(TZipFlag::NoDirectoryNamesFlag);
    zip.Options.Exclude(TZipFlag::NoDirectoryEntriesFlag);
    ui->lblTo->setText(Texts::ToLabel);
    showStep(Texts::UpdatingFiles);
    if (!State.UpdateList.isEmpty()) {
        // Members with no file of their name on disk stay as they are, as
        // "UpdateSummary" said beforehand: the engine's word on each is no news.
        const qsizetype noticed = CompressionLeftOut.size();
        const bool done = RunZipCall(TZipFile::zaUpdate, State.UpdateList);
        CompressionLeftOut.resize(noticed);
        if (!done)
            return;
        updated = ZipMembersChanged;
    }

    QString items;
    for (const QString &path : std::as_const(State.AddPaths))
        if (AppendItemToAdd(path, items, CompressionLeftOut))
            zip.Options.Include(TZipFlag::RecurseFlag);
    zip.CompFactor = ui->TrackBar1->Position();
    showStep(Texts::AddingFiles);
    if (!items.isEmpty() && RunZipCall(TZipFile::zaAdd, withoutFinalBlank(items)))
        added = ZipMembersChanged;
}

void TfrmKavo::showUpdateSummary(int removed, int updated, int added)
{
    const QString archive = State.ZipFileName;
    ShowRunSummary(true);
    ui->lblExtractTo->setText(Texts::UpdatedSummary.arg(removed).arg(added).arg(updated));
    ui->lblExtractToFolder->SetFileName(archive);
    ui->lblSpaceUsed->setText(Texts::SpaceUsedPacked);
    ui->lblSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(QFileInfo(archive).size())));
    ui->lblAllSpaceUsed->setText(Texts::SpaceUsedUnpacked);
    ui->lblAllSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(std::max<qint64>(0, SumZipSizes(archive)))));
}
