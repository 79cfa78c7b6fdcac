// The note an archive's creator left for its reader: a member named
// "autonote.txt"; a read-only one must be acknowledged before going on.
#include "app/KavoForm.h"
#include "app/UnzipTexts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "support/ShellRoutines.h"

#include <QFile>


namespace {
// Attribute words above this carry the read-only bit (read-only with archive is 33).
constexpr uint32_t kAcknowledgeAbove = 32;
constexpr uint32_t kNormalAttributes = 8;
constexpr uint32_t kNoFile = 0xFFFFFFFFu;
} // namespace

void TfrmKavo::DeleteNoteFile()
{
    const QString file = State.TempDir + Texts::NoteFileName;
    SetFileAttrs(file, kNormalAttributes);
    QFile::remove(file);
}

void TfrmKavo::LoadArchiveNote(QPlainTextEdit *memo)
{
    if (!memo)
        memo = ui->MemoAutoNoteShow;
    DeleteNoteFile();
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryItemsFlag);
    UnzipFile1->Options.Include(TUnzipFlag::NoDirectoryNamesFlag);
    memo->clear();
    State.CancelPressed = false;
    UnzipFile1->lpszZipFile().SetText(State.ZipFileName.toUtf8().constData());
    UnzipFile1->lpszFileSpec().SetText("*autonote.txt");
    UnzipFile1->lpszDestination().SetText(State.TempDir.toUtf8().constData());
    UnzipFile1->Execute(TUnzipFile::uaExtract);
    UnzipFile1->lpszFileSpec().SetText(nullptr);

    const QString file = State.TempDir + Texts::NoteFileName;
    QFile note(file);
    if (!note.open(QIODevice::ReadOnly))
        return;  // nothing to show; the boxes keep their state
    QString text = QString::fromUtf8(note.readAll());
    note.close();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith('\n'))
        text.chop(1);
    memo->setPlainText(text);
    const uint32_t attributes = GetFileAttrs(file);
    if (attributes != kNoFile && attributes > kAcknowledgeAbove) {
        ui->CheckIAgree->setChecked(false);
        ui->CheckIAgree->show();
        ui->CheckForceAck->setChecked(true);
    } else {
        ui->CheckIAgree->hide();
        ui->CheckIAgree->setChecked(false);
        ui->CheckForceAck->setChecked(false);
    }
    DeleteNoteFile();
}
