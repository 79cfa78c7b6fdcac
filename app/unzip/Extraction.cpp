// The end of the Unzip job: the password, the destination folder and the
// extraction run with its progress, questions and summary.
// The Update job proves an archive's password here too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/BusyScope.h"
#include "app/wizard/ControlHooks.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/ListTexts.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/PathText.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "framework/Application.h"
#include "framework/ButtonRoles.h"
#include "framework/Dialogs.h"
#include "framework/ScreenCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using namespace Kavo;
using namespace kavo::engine;

namespace {

// At most this many failed members are named in the notice after a run.
constexpr int kFailuresShown = 8;

} // namespace

// Tests the typed password on UnzipFile2 and leaves the verdict in State.PasswordFailed, which
// only UnzipFile2MessageCallback sets while the extract runs. If neither of its two messages
// arrives, the flag keeps whatever value it had before. TestFlag is removed afterwards, but
// DecryptFlag and the decrypt code stay set on UnzipFile2.
void TfrmKavo::VerifyPassword()
{
    TUnzipFile &unzip = *UnzipFile2;
    unzip.lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    unzip.Options.Include(TUnzipFlag::DecryptFlag);
    unzip.Options.Include(TUnzipFlag::TestFlag);
    unzip.lpszDecryptCode().SetText(ui->txtZipPassword->text().toUtf8().constData());
    // The last member is tried, by index; an archive with zero items gives an index of -1.
    unzip.IndexofItem = State.ZipItemCount - 1;
    // The item is chosen by index first; the extract that follows runs on it with TestFlag
    // included.
    unzip.Execute(TUnzipFile::uaItemByIndex);
    unzip.Execute(TUnzipFile::uaExtract);
    unzip.Options.Exclude(TUnzipFlag::TestFlag);
}

// A bad-password message marks the password failed, and an error message whose p1 is kPasswordFits
// clears the mark. Every message is answered Ok so the test run goes on to its end.
void TfrmKavo::UnzipFile2MessageCallback(uint16_t MsgID, int32_t p1, int32_t &RtnResult)
{
    if (MsgID == kMsgBadPassword)
        State.PasswordFailed = true;
    else if (MsgID == kMsgError && p1 == kPasswordFits)
        State.PasswordFailed = false;
    RtnResult = kAnswerOk;
}

// Each edit of the password box tests the password again. Only a proven password is copied to
// UnzipFile1 together with DecryptFlag. A failing one strips both from UnzipFile1 and keeps Next
// disabled, so the extraction never runs with an unproven code.
void TfrmKavo::txtZipPasswordChange()
{
    VerifyPassword();
    if (State.PasswordFailed) {
        ui->lblPasVerified->hide();
        ui->btnNext->setEnabled(false);
        UnzipFile1->lpszDecryptCode().SetText(nullptr);
        UnzipFile1->Options.Exclude(TUnzipFlag::DecryptFlag);
        return;
    }
    UnzipFile1->lpszDecryptCode().SetText(ui->txtZipPassword->text().toUtf8().constData());
    UnzipFile1->Options.Include(TUnzipFlag::DecryptFlag);
    ui->btnNext->setEnabled(true);
    setDefaultNext(true);
    ui->lblPasVerified->show();
    State.PasswordFailed = false;
}

void TfrmKavo::SysTree2Change(TTreeNode *node)
{
    if (!node)
        return;
    BusyScope busy(*this);
    Screen::SetCursor(crHourGlass);
    // The guard restores the cursor on every way out, a throw from GetNodePath included.
    const auto resetCursor = qScopeGuard([] { Screen::SetCursor(crDefault); });
    if (IsDirectory(ui->ComboDest->currentText()))
        ui->btnNext->setEnabled(true);
    ui->ComboDest->setEditText(ui->SysTree2->GetNodePath(node));
    // Whatever was enabled above, Next ends enabled exactly when the combo holds a non-empty path.
    ui->btnNext->setEnabled(!ui->ComboDest->currentText().isEmpty());
}

void TfrmKavo::SysTree2Click()
{
    if (!Busy && IsDirectory(ui->ComboDest->currentText()))
        ui->btnNext->setEnabled(true);
}

// The tree is disabled while it walks to the typed path. The inner scope makes the guard enable it
// again before setFocus, because a disabled widget cannot take focus.
void TfrmKavo::ComboDestClick()
{
    const QString text = ui->ComboDest->currentText();
    if (Busy || text.isEmpty())
        return;
    Screen::SetCursor(crHourGlass);
    ui->SysTree2->setEnabled(false);
    {
        const auto enableTree = qScopeGuard([this] {
            ui->SysTree2->setEnabled(true);
            Screen::SetCursor(crDefault);
        });
        ui->SysTree2->SetSelection(text);
    }
    ui->SysTree2->setFocus();
}

// Only Enter acts, and only on a non-empty path. Next stays disabled while the folder is made and
// selected.
void TfrmKavo::ComboDestKeyUp(int key)
{
    QString text = ui->ComboDest->currentText();
    if (text.isEmpty() || key != VK_RETURN)
        return;
    Screen::SetCursor(crHourGlass);
    ui->btnNext->setEnabled(false);
    // A typed folder that does not exist yet is made, with its parents; a
    // failure is not reported here: Next then tells what went wrong.
    if (!IsDirectory(text)) {
        // The trailing slash marks the text as a folder in the combo; mkpath makes every missing
        // parent as well.
        if (!text.endsWith('/'))
            text += '/';
        ui->ComboDest->setEditText(text);
        QDir().mkpath(text);
    }
    // The tree is given the path without its last slash: "D:/out/" becomes "D:/out". A bare "/" is
    // left whole so the root is not turned into an empty path.
    ui->SysTree2->SetSelection(text.size() > 1 && text.endsWith('/') ? text.chopped(1) : text);
    ui->ComboDest->setEditText(text);
    ui->btnNext->setEnabled(true);
    Screen::SetCursor(crDefault);
}

// Extracts each ticked member of ListView2 into the combo's folder, one engine call per member by
// its index. It then fills the summary labels with the written count and byte totals. The
// per-member fields m_memberKept and m_memberProblem are reset before each call because
// UnzipFile1MessageCallback sets them during it.
void TfrmKavo::RunExtraction()
{
    BusyScope busy(*this);
    State.CancelPressed = false;
    ExtractionFailures.clear();
    ui->PBar1->setValue(0);
    ui->PBar2->setValue(0);
    ui->lblpercentTot->setText(QStringLiteral("0%"));
    ui->lblFrom->setText(Texts::FromLabel);
    Screen::SetCursor(crHourGlass);
    State.ExtractedCount = 0;
    qint64 unpackedTotal = 0;
    qint64 packedTotal = 0;
    const TRecordListModel &model = ui->ListView2->Rows();
    const int total = model.Count();
    // Only the ticked members are visited: a few ticked among a million rows
    // cost a few engine calls, not a million passes through the loop.
    const std::vector<int> ticked = model.CheckedRows();
    const QString destination = ui->ComboDest->currentText();
    try {
        TUnzipFile &unzip = *UnzipFile1;
        unzip.lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
        unzip.lpszFileSpec().SetText(nullptr);
        unzip.lpszDestination().SetText(destination.toUtf8().constData());
        ui->lblProgTo->SetFileName(destination);
        // Folder names are kept when the box is ticked or hidden. When the members are flattened
        // into one folder instead, OverWriteFlag is included; the folder-keeping run excludes it.
        if (ui->CheckCreateFolders->isChecked() || ui->CheckCreateFolders->isHidden()) {
            unzip.Options.Exclude(TUnzipFlag::NoDirectoryNamesFlag);
            unzip.Options.Exclude(TUnzipFlag::NoDirectoryItemsFlag);
            unzip.Options.Exclude(TUnzipFlag::OverWriteFlag);
        } else {
            unzip.Options.Include(TUnzipFlag::NoDirectoryNamesFlag);
            unzip.Options.Include(TUnzipFlag::NoDirectoryItemsFlag);
            unzip.Options.Include(TUnzipFlag::OverWriteFlag);
        }
        unzip.Options.Include(TUnzipFlag::RecurseFlag);
        // The bar is drawn at once when its value changes: it moves only when
        // events are let through, not for every member.
        auto showPercent = [this](qint64 done, qint64 all) {
            // With done 3 and all 8 this shows 37. A zero total shows 100 rather than dividing by
            // zero.
            const int percent = all > 0 ? static_cast<int>(done * 100 / all) : 100;
            ui->PBar1->setValue(percent);
            ui->lblpercentTot->setText(QString::number(percent) + '%');
        };
        TMessagePump pump;
        for (size_t i = 0; i < ticked.size(); ++i) {
            if (pump.Due()) {
                // The count is one ahead of i, so the fifth of twenty members shows 25%.
                showPercent(qint64(i) + 1, qint64(ticked.size()));
                pump.Poll();
            }
            // Both flags are checked before each member; the callbacks and the Cancel button set
            // them while events are let through.
            if (State.RunAborted || State.CancelPressed)
                break;
            const int row = ticked[i];
            const TListRecord &record = model.Record(row);
            // The member by its index, which also fills its record for the totals.
            unzip.IndexofItem = static_cast<int32_t>(record.Tag);
            m_memberKept = false;
            m_memberProblem.clear();
            const bool extracted = unzip.Execute(TUnzipFile::uaExtract);
            // Only members really written count: kept, failed and cancelled ones do not.
            if (!extracted || m_memberKept) {
                // A failure is named by the engine's error text when it gave one, else by the
                // member's path. Cancelled members are left out of the notice.
                if (!extracted && unzip.ErrorCode != kErrCancelled)
                    ExtractionFailures.append(m_memberProblem.isEmpty() ? model.Path(row) : m_memberProblem);
                continue;
            }
            ++State.ExtractedCount;
            // The sizes come from ItemInfo, which the extract by index filled for this member.
            unpackedTotal += static_cast<qint64>(unzip.ItemInfo()->uncompressedSizeFull());
            packedTotal += static_cast<qint64>(unzip.ItemInfo()->compressedSizeFull());
        }
        // The bar is filled only after a run that was not stopped and had rows. The summary below
        // counts written members against all rows, not against the ticked ones.
        if (!State.RunAborted && !State.CancelPressed && total > 0)
            showPercent(1, 1);
        ui->lblExtractTo->setText(Texts::FilesExtractedTo.arg(State.ExtractedCount).arg(total));
        ui->lblExtractToFolder->SetFileName(destination);
        ui->lblSpaceUsed->setText(Texts::SpaceUsedPacked);
        ui->lblSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(packedTotal)));
        ui->lblAllSpaceUsed->setText(Texts::SpaceUsedUnpacked);
        ui->lblAllSpaceUsedFile->setText(Texts::Bytes.arg(FormatSize(unpackedTotal)));
        if (!ExtractionFailures.isEmpty()) {
            // With twelve failures, the first eight are named and a ninth line "..." stands for
            // the rest.
            QStringList shown = ExtractionFailures.mid(0, kFailuresShown);
            if (ExtractionFailures.size() > kFailuresShown)
                shown.append(QStringLiteral("..."));
            ShowMessageBox(Texts::ExtractProblemsCaption, Texts::ExtractProblemsText.arg(shown.join('\n')));
        }
    } catch (...) {
        // The run is over either way; the error itself is shown by the caller's guard.
        Screen::SetCursor(crDefault);
        // The wizard is moved to its last page before the exception leaves; BusyScope still ends
        // as the stack unwinds.
        GoToPage(Page::Final);
        throw;
    }
    Screen::SetCursor(crDefault);
}

// Answers the engine's questions during Unzip and Update runs. Stay-on-top is dropped while a
// dialog is up so the dialog is not hidden behind the form. Every case sets RtnResult.
void TfrmKavo::UnzipFile1MessageCallback(uint16_t MsgID, uint16_t, int32_t p1, int32_t p2, const char *lpsz1,
                                         const char *lpsz2, int32_t &RtnResult)
{
    const QString text1 = QString::fromUtf8(lpsz1 ? lpsz1 : "");
    auto askForDisk = [&](const QString &text) {
        if (MessageDlg(text, TMsgDlgType::mtInformation, mbOK | mbCancel, 0) == mrOk) {
            RtnResult = kAnswerOk;
        } else {
            RtnResult = kAnswerCancel;
            State.RunAborted = true;
        }
    };
    // No disk is asked for in the Update job: a set of disks cannot be updated.
    auto refuseDiskSet = [&] {
        MessageDlg(Texts::MultiSpanNoUpdate, TMsgDlgType::mtInformation, mbOK, 0);
        RtnResult = kAnswerCancel;
        State.RunAborted = true;
    };
    switch (MsgID) {
    case kMsgInsertDisk:
        DropStayOnTop();
        if (ui->UpdateArchiveOption->isChecked()) {
            refuseDiskSet();
        } else if (p1 == -1) {
            askForDisk(Texts::InsertFirstDisk);
        } else if (p2 == -1) {
            askForDisk(Texts::InsertLastDisk);
        } else {
            askForDisk(Texts::InsertDiskN.arg(p1));
        }
        ApplyStayOnTop();
        return;
    case kMsgInsertDiskOf:
        DropStayOnTop();
        if (ui->UpdateArchiveOption->isChecked())
            refuseDiskSet();
        else
            askForDisk(Texts::InsertDiskNofM.arg(p1).arg(p2));
        ApplyStayOnTop();
        return;
    case kMsgOverwrite: {
        const QString path = QString::fromUtf8(lpsz2 ? lpsz2 : "");
        const QString named = path.isEmpty() ? text1 : path;
        DropStayOnTop();
        // Files under the work folder, compared without case, are overwritten without asking, as
        // is everything once All was chosen. After an abort, each further question is answered
        // Cancel.
        if (named.toLower().contains(State.TempDir.toLower()) || State.OverwriteAll) {
            RtnResult = kAnswerOverwriteAll;
            return;
        }
        if (State.RunAborted) {
            RtnResult = kAnswerCancel;
            return;
        }
        switch (MessageDlg(text1, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel | mbAll, 0)) {
        case mrYes:
            RtnResult = kAnswerYes;
            break;
        case mrNo:
            RtnResult = kAnswerNo;
            // No keeps the old file, and the mark stops RunExtraction from counting the member or
            // listing it as failed.
            m_memberKept = true;
            break;
        case mrAll:
            RtnResult = kAnswerOverwriteAll;
            State.OverwriteAll = true;
            break;
        default:
            RtnResult = kAnswerCancel;
            State.RunAborted = true;
            break;
        }
        ApplyStayOnTop();
        return;
    }
    case kMsgEnd:
        // Only the cancelled end code changes the title and stops the loop.
        if (p1 == kEndCancelledUnzip) {
            setWindowTitle(State.WindowTitle + Texts::ExtractionCanceled);
            State.RunAborted = true;
        }
        RtnResult = kAnswerOk;
        return;
    case kMsgError:
        // The engine's own words for a member it could not write.
        m_memberProblem = text1;
        RtnResult = kAnswerOk;
        return;
    default:
        RtnResult = kAnswerOk;
        return;
    }
}

// The cancel answer is read before and after Poll, since Poll is where a Cancel click gets
// handled. Display work is throttled by the pump shared with the major callback. The label shows
// the item text after its first blank, or the whole text when there is none.
void TfrmKavo::UnzipFile1MinorCallback(const char *item, int32_t percent, bool &doCancel)
{
    doCancel = State.CancelPressed;
    if (!m_extractionPump.Due())
        return;
    ui->lblpercentCur->setText(QString::number(percent) + '%');
    ui->lblpercentCur->repaint();
    ui->PBar2->setValue(percent);
    const QString text = QString::fromUtf8(item ? item : "");
    const int blank = text.indexOf(' ');
    ui->lblProgTo->SetFileName(blank < 0 ? text : text.mid(blank + 1));
    ui->lblProgTo->repaint();
    m_extractionPump.Poll();
    doCancel = State.CancelPressed;
}

void TfrmKavo::UnzipFile1MajorCallback(const char *, int32_t percent, bool &doCancel)
{
    if (m_extractionPump.Due()) {
        // While the run goes on, this callback caps the bar at 98: 97 shows 97, and 99 shows 98.
        const int shown = percent > 97 ? 98 : percent;
        ui->PBar1->setValue(shown);
        ui->lblpercentTot->setText(QString::number(shown) + '%');
        m_extractionPump.Poll();
    }
    // A cancel seen here also marks the run aborted, so RunExtraction's loop stops before its next
    // member.
    doCancel = State.CancelPressed;
    if (doCancel)
        State.RunAborted = true;
}
