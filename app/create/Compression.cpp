// The compression run of the Create job: the engine component, the run on
// the progress page with its callbacks and disk prompts, and the summary.
// The Update job's calls go through the same component and callbacks.
#include "app/create/AddListRows.h"
#include "app/create/CreateTexts.h"
#include "app/create/ItemsToAdd.h"
#include "app/create/NewArchive.h"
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
#include "framework/Application.h"
#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"
#include "support/ShellRoutines.h"

#include <QFileInfo>
#include <QScopeGuard>

using namespace Kavo;
using namespace kavo::engine;

namespace {

// At most this many left-out paths are named in the notice after a run.
constexpr int kLeftOutShown = 8;
// The overall bar stops below this: the last steps close the archive.
constexpr int kMajorShownBelow = 98;

} // namespace

void TfrmKavo::CreateZipComponents()
{
    ZipFile1 = std::make_unique<TZipFile>();
    ZipFile1->Options = TZipFlags{TZipFlag::IncludeSysHiddenFlag};
    ZipFile1->ZipFormats = TZipFormats{};
    ZipFile1->wZipSubOptions = TZipSubOptions{};
    ZipFile1->SetOnMajorCallback(
        [this](const char *item, int32_t percent, bool &cancel) { ZipFile1MajorCallback(item, percent, cancel); });
    ZipFile1->SetOnMinorCallback(
        [this](const char *item, int32_t percent, bool &cancel) { ZipFile1MinorCallback(item, percent, cancel); });
    ZipFile1->SetOnMessageCallback([this](uint16_t id, uint16_t type, int32_t p1, int32_t p2, const char *text1,
                                          const char *text2, int32_t &result) {
        ZipFile1MessageCallback(id, type, p1, p2, text1, text2, result);
    });
}

// The floppy run's flags; erasing only when asked for in this run.
void TfrmKavo::PrepareFloppyRun(bool eraseDisks)
{
    TZipFile &zip = *ZipFile1;
    zip.ZipFormats.Include(TZipFormat::QuietFlag);
    zip.wMultiVolControl.Exclude(TMultiVolFlag::MV_CDFIRST);
    zip.wMultiVolControl.Include(TMultiVolFlag::MV_USEMULTI);
    for (TMultiVolFlag flag : {TMultiVolFlag::MV_WIPE, TMultiVolFlag::MV_SUBDIR, TMultiVolFlag::MV_SYSHIDE}) {
        if (eraseDisks)
            zip.wMultiVolControl.Include(flag);
        else
            zip.wMultiVolControl.Exclude(flag);
    }
    // A set of disks never gets a password.
    zip.lpszEncryptCode().SetText(nullptr);
    ui->lblPassSet->hide();
}

qint64 TfrmKavo::SumZipSizes(const QString &archive)
{
    TUnzipFile &unzip = *UnzipFile1;
    unzip.lpszZipFile().SetText(archive.toUtf8().constData());
    const auto forget = qScopeGuard([&unzip] { unzip.lpszZipFile().SetText(nullptr); });
    if (!unzip.Execute(TUnzipFile::uaCount))
        return 0;
    qint64 total = 0;
    const int count = unzip.ReturnCount;
    TMessagePump pump;
    for (int i = 0; i < count; ++i) {
        pump.Poll();
        unzip.IndexofItem = i;
        if (!unzip.Execute(TUnzipFile::uaItemByIndex))
            continue;
        const TUnzipItemInfo &info = *unzip.ItemInfo();
        total += static_cast<qint64>(info.uncompressedSizeFull());
        const QByteArray name(info.fileName, qstrnlen(info.fileName, sizeof info.fileName));
        if (!name.endsWith('/'))
            ++State.ZipFileCount;
    }
    return total;
}

void TfrmKavo::RunCompression()
{
    BusyScope busy(*this);
    TZipFile &zip = *ZipFile1;
    repaint();
    State.CancelPressed = false;
    Screen::SetCursor(crHourGlass);
    // Whatever happens, the next run starts without this run's password,
    // recursion, quiet mode or disk flags.
    const auto cleanUp = qScopeGuard([this, &zip] {
        Screen::SetCursor(crDefault);
        zip.lpszEncryptCode().SetText(nullptr);
        zip.lpszItemList().SetText(nullptr);
        zip.lpszZipFile().SetText(nullptr);
        zip.Options.Exclude(TZipFlag::RecurseFlag);
        zip.ZipFormats.Exclude(TZipFormat::QuietFlag);
        zip.wMultiVolControl = TMultiVolFlags{};
    });
    startZipRun();
    const bool spanning = zip.wMultiVolControl.Contains(TMultiVolFlag::MV_USEMULTI);
    TNewArchive target(State.NewZipFileName, spanning);
    State.AddCount = 0;
    State.ZipFileCount = 0;
    ui->lblZipProgress->setText(Texts::CheckingIntegrity);
    zip.Options.Exclude(TZipFlag::NoDirectoryEntriesFlag);
    if (ui->lblPassSet->isHidden())
        zip.ZipFormats.Exclude(TZipFormat::EncryptFlag);
    else
        zip.ZipFormats.Include(TZipFormat::EncryptFlag);
    zip.EncryptKind = ChosenEncryptKind();

    WriteArchiveNote();

    // Paths that cannot be read now are left out and named afterwards: one
    // of them must not cost the user all the others.
    QString items;
    TMessagePump pump;
    const TRecordListModel &rows = ui->ListView3->Rows();
    for (int i = 0; i < rows.Count() && !State.RunAborted; ++i) {
        pump.Poll();
        if (AppendItemToAdd(RowPath(rows, i), items, CompressionLeftOut))
            zip.Options.Include(TZipFlag::RecurseFlag);
    }

    bool written = false;
    if (!State.RunAborted && !items.isEmpty()) {
        if (!target.Prepare()) {
            CompressionFailure = target.Error();
        } else {
            zip.lpszZipFile().SetText(target.WorkPath().toUtf8().constData());
            zip.lpszItemList().SetText(items.toUtf8().constData());
            zip.CompFactor = ui->TrackBar1->Position();
            ui->lblZipProgress->setText(Texts::CompressingFiles);
            const bool executed = zip.Execute(TZipFile::zaAdd);
            if (!executed && CompressionFailure.isEmpty() && zip.ErrorCode != kErrCancelled && !State.RunAborted)
                CompressionFailure = Texts::EngineErrorCode.arg(zip.ErrorCode);
            written = executed && !State.RunAborted;
            zip.lpszItemList().SetText(nullptr);
            if (written && !target.Commit()) {
                written = false;
                CompressionFailure = target.Error();
            }
        }
    }
    // A set of disks cut short keeps the disks it finished, unless it was
    // to replace a file, which then comes back.
    const bool partialSet = !written && spanning && !target.ReplacesFile();
    if (!written)
        target.Discard();

    const QString archive = State.NewZipFileName;
    const bool summed = (written || partialSet) && QFileInfo::exists(archive);
    const qint64 total = summed ? SumZipSizes(archive) : 0;
    const qint64 zipBytes = summed ? QFileInfo(archive).size() : 0;

    ui->lblExtractTo->setText(total == 0 ? Texts::NoFilesAdded : Texts::FilesCompressedTo.arg(State.ZipFileCount));
    ui->lblExtractToFolder->SetFileName(archive);
    ui->lblSpaceUsed->setText(Texts::SpaceUsedPacked);
    ui->lblSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(zipBytes)));
    ui->lblAllSpaceUsed->setText(Texts::SpaceUsedUnpacked);
    ui->lblAllSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(total)));
    showRunProblems(Texts::ZipFailedCaption, Texts::ZipFailedText);
}

// What every run of ZipFile1 starts from: nothing to report yet, the bars
// at nought, and the folder names as "Options" says.
void TfrmKavo::startZipRun()
{
    TZipFile &zip = *ZipFile1;
    CompressionLeftOut.clear();
    CompressionFailure.clear();
    m_progressPump = TMessagePump();
    m_majorShown = 0;
    ui->lblpercentTot->setText(QStringLiteral("0%"));
    ui->lblpercentCur->setText(QStringLiteral("0%"));
    ui->PBar1->setValue(0);
    ui->PBar2->setValue(0);
    ui->lblFrom->setText(Texts::FileLabel);
    if (ui->CheckBox2->isChecked())
        zip.Options.Exclude(TZipFlag::NoDirectoryNamesFlag);
    else
        zip.Options.Include(TZipFlag::NoDirectoryNamesFlag);
    zip.Options.Include(TZipFlag::IncludeSysHiddenFlag);
    zip.Options.Exclude(TZipFlag::RecurseFlag);
    zip.wZipSubOptions.Include(TZipSubOption::ZSO_MINORCANCEL);
}

// After the run, one notice for what went wrong: why the run did not
// finish, and which paths were left out.
void TfrmKavo::showRunProblems(const QString &failureCaption, const QString &failureText)
{
    Screen::SetCursor(crDefault);
    if (!CompressionFailure.isEmpty())
        ShowMessageBox(failureCaption, failureText.arg(CompressionFailure));
    if (CompressionLeftOut.isEmpty())
        return;
    QStringList shown = CompressionLeftOut.mid(0, kLeftOutShown);
    if (CompressionLeftOut.size() > kLeftOutShown)
        shown.append(QStringLiteral("..."));
    ShowMessageBox(Texts::LeftOutCaption, Texts::LeftOutText.arg(shown.join('\n')));
}

// The callbacks come once or twice per member; with thousands of small
// members, painting each would cost more than compressing them. The page
// shows where the run stands every few milliseconds, and Cancel is heard
// as often.
void TfrmKavo::ZipFile1MinorCallback(const char *item, int32_t percent, bool &doCancel)
{
    if (m_progressPump.Due()) {
        ui->lblpercentCur->setText(QString::number(percent) + '%');
        ui->PBar2->setValue(percent);
        State.ZipCurrentItem = QString::fromUtf8(item ? item : "");
        ui->lblProgZipFile->SetFileName(State.ZipCurrentItem);
        m_progressPump.Poll();
    }
    doCancel = State.CancelPressed;
}

void TfrmKavo::ZipFile1MajorCallback(const char *, int32_t percent, bool &doCancel)
{
    if (percent < kMajorShownBelow)
        m_majorShown = percent;
    if (m_progressPump.Due()) {
        ui->PBar1->setValue(m_majorShown);
        ui->lblpercentTot->setText(QString::number(m_majorShown) + '%');
        m_progressPump.Poll();
    }
    doCancel = State.CancelPressed;
    if (doCancel)
        State.RunAborted = true;
}

void TfrmKavo::ZipFile1MessageCallback(uint16_t MsgID, uint16_t, int32_t p1, int32_t p2, const char *lpsz1,
                                       const char *lpsz2, int32_t &RtnResult)
{
    const QString text1 = QString::fromUtf8(lpsz1 ? lpsz1 : "");
    const QString text2 = QString::fromUtf8(lpsz2 ? lpsz2 : "");
    auto askForDisk = [&](const QString &text) {
        DropStayOnTop();
        if (MessageDlg(text, TMsgDlgType::mtInformation, mbOK | mbCancel, 0) == mrOk) {
            RtnResult = kAnswerOk;
        } else {
            RtnResult = kAnswerCancel;
            State.RunAborted = true;
        }
        ApplyStayOnTop();
    };
    switch (MsgID) {
    case kMsgInsertDisk:
        if (p1 == -1)
            askForDisk(Texts::InsertFirstDisk);
        else if (p2 == -1)
            askForDisk(Texts::InsertLastDisk);
        else
            askForDisk(Texts::InsertDiskN.arg(p1));
        return;
    case kMsgContinueDisk:
        DropStayOnTop();
        MessageDlg(Texts::InsertDiskToContinue.arg(p1), TMsgDlgType::mtInformation, mbOK, 0);
        ApplyStayOnTop();
        RtnResult = kAnswerOk;
        return;
    case kMsgNotFirstDisk:
        askForDisk(Texts::NotFirstDisk);
        return;
    case kMsgEnd:
        DropStayOnTop();
        if (p1 == kEndCancelledZip)
            setWindowTitle(State.WindowTitle + (ui->UpdateArchiveOption->isChecked() ? Texts::ZipUpdateCanceled
                                                                                     : Texts::ZipCreationCanceled));
        ZipMembersChanged = p2;
        RtnResult = kAnswerOk;
        return;
    case kMsgNotice:
        // Files the engine left out (a name taken twice) are named after the run.
        CompressionLeftOut << (text2.isEmpty() ? text1 : text2 + " (" + text1 + ')');
        RtnResult = kAnswerOk;
        return;
    case kMsgError:
        if (p1 == kSpannedNoUpdate) {
            MessageDlg(Texts::MultiSpanNoUpdate, TMsgDlgType::mtInformation, mbOK, 0);
            RtnResult = kAnswerCancel;
            State.RunAborted = true;
            return;
        }
        // The engine's words for a failed run, shown once the run is over.
        CompressionFailure = text2.isEmpty() ? text1 : text1 + ": " + text2;
        return;
    default:
        setWindowTitle(State.WindowTitle);
        return;
    }
}
