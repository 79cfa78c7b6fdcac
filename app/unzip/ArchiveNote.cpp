// The note an archive's creator left for its reader: a member named
// "autonote.txt"; a read-only one must be acknowledged before going on.
// The Create and Update jobs write the note through here too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/KavoForm.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "engine/ZipFile.h"
#include "support/ShellRoutines.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>
#include <vector>


namespace {
// Attribute words above this carry the read-only bit (read-only with archive is 33).
constexpr uint32_t kAcknowledgeAbove = 32;
constexpr uint32_t kNormalAttributes = 8;
constexpr uint32_t kReadOnlyAttributes = 1;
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

// The memo goes into the archive as its note: UTF-8, every line ended by
// CR LF, read-only when the reader must acknowledge it. An empty memo
// writes no note (and removes one from an archive being updated).
//
// An archive being updated keeps a note that did not change: each change
// rewrites the whole archive. A changed note replaces every old one, which
// may lie under another folder than the new one will.
void TfrmKavo::WriteArchiveNote()
{
    DeleteNoteFile();
    const bool update = ui->UpdateArchiveOption->isChecked();
    const QString text = ui->MemoAutoNoteAdd->toPlainText();
    if (update && State.ZipHasNote) {
        if (text == State.LoadedNote && ui->CheckForceAck->isChecked() == State.LoadedNoteAck)
            return;
        if (!RunZipCall(TZipFile::zaDelete, QStringLiteral("*autonote.txt")))
            return;
    }
    if (text.isEmpty())
        return;
    const QString file = State.TempDir + Texts::NoteFileName;
    QByteArray bytes;
    for (const QString &line : text.split('\n'))
        bytes += line.toUtf8() + "\r\n";
    QSaveFile note(file);
    if (!note.open(QIODevice::WriteOnly) || note.write(bytes) != bytes.size() || !note.commit())
        throw std::runtime_error(QStringLiteral("The note could not be written to %1: %2")
                                     .arg(file, note.errorString())
                                     .toStdString());
    SetFileAttrs(file, ui->CheckForceAck->isChecked() ? kReadOnlyAttributes : kNormalAttributes);
    if (update) {
        RunZipCall(TZipFile::zaAdd, '"' + file + '"');
        return;
    }
    // The run puts every row of the list into the archive; the note is not
    // one of the files the summary counts.
    const QString blank = QStringLiteral(" ");
    TRecordListModel &rows = ui->ListView3->Rows();
    std::vector<TListRecord> noteRow{rows.TextRow({Texts::NoteFileName, blank, blank, blank, blank, blank, State.TempDir})};
    rows.Append(std::move(noteRow));
    --State.AddCount;
    --State.ZipFileCount;
}
