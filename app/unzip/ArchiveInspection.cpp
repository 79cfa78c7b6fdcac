// Looking inside a chosen archive before anything is shown: is it
// encrypted, does it carry a note for the reader, does it hold a setup
// program?  The answers pick the next page.
// The Update job inspects its archive here too.
#include "app/unzip/UnzipTexts.h"
#include "app/wizard/BusyScope.h"
#include "app/wizard/KavoForm.h"
#include "app/wizard/MessagePump.h"
#include "app/wizard/Texts.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include "engine/UnzipFile.h"
#include "framework/Application.h"
#include "framework/ScreenCursor.h"

#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>


namespace {

// The library reads an archive's directory in one call, a million members in
// a good part of a second: that first read runs on a worker while the window
// handles its events, and the calls on this thread then find the directory
// in the library's cache. The worker's component has no one to ask a
// question (a disk of a set): such an archive is read again by the call on
// this thread, which can ask.
void readDirectoryAside(const QByteArray &zipFileName)
{
    std::atomic<bool> done{false};
    std::thread worker([&zipFileName, &done] {
        TUnzipFile reader;
        reader.lpszZipFile().SetText(zipFileName.constData());
        reader.Execute(TUnzipFile::uaCount);
        done = true;
    });
    const auto join = qScopeGuard([&worker] { worker.join(); });
    while (!done) {
        Application().ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The number of members, or 0 when the engine cannot read the archive.
int countMembers(TUnzipFile &unzip, const QString &zipFileName)
{
    const QByteArray name = zipFileName.toUtf8();
    readDirectoryAside(name);
    unzip.lpszZipFile().SetText(name.constData());
    Application().ProcessMessages();
    if (!unzip.Execute(TUnzipFile::uaCount))
        return 0;
    return unzip.ReturnCount;
}

// Whether text holds word (ASCII) in any case of its letters, as the lower
// case of a name holds the lower-case word.
bool containsAnyCase(std::string_view text, std::string_view word)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (word.size() > text.size())
        return false;
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < word.size() && lower(text[at + i]) == word[i])
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

} // namespace

bool TfrmKavo::InspectZip()
{
    BusyScope busy(*this);
    // Nothing of an archive looked at before may speak for this one.
    State.ZipHasPassword = State.ZipHasAesMember = State.ZipHasNote = State.ZipHasSetup = false;
    const int count = countMembers(*UnzipFile1, State.ZipFileName);
    State.ZipItemCount = count;
    State.ZipReadable = UnzipFile1->ErrorCode == 0;
    if (count == 0) {
        // Something the engine cannot read is worth a word; an empty archive is not.
        if (UnzipFile1->ErrorCode != 0 && UnzipFile1->ErrorCode != TUnzipFile::kNoLibrary)
            ShowMessageBox(Texts::NotAZipCaption, Texts::NotAZipText.arg(State.ZipFileName));
        return true;
    }
    {
        Screen::SetCursor(crHourGlass);
        const auto resetCursor = qScopeGuard([] { Screen::SetCursor(crDefault); });
        TMessagePump pump;
        for (int i = 0; i < count; ++i) {
            pump.Poll();
            if (!UnzipFile1->Execute(TUnzipFile::uaNextItem))
                continue;
            const TUnzipItemInfo &info = *UnzipFile1->ItemInfo();
            // The name's bytes are searched as they are: a text made of every
            // name of a million would cost more than the whole walk.
            const std::string_view name(info.fileName, qstrnlen(info.fileName, sizeof info.fileName));
            if (containsAnyCase(name, "setup") && containsAnyCase(name, ".exe")) {
                State.ZipHasSetup = true;
                State.SetupFileName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
            }
            if (containsAnyCase(name, "autonote.txt"))
                State.ZipHasNote = true;
            if (info.attributes & kavo::engine::kAttrEncrypted)
                State.ZipHasPassword = true;
            if (info.memberFlags & kavo::engine::kItemAes)
                State.ZipHasAesMember = true;
        }
    }
    if (ui->UpdateArchiveOption->isChecked()) {
        if (State.ZipHasPassword) {
            GoToPage(Page::Password);
            return true;
        }
        return false;
    }
    if (State.ZipHasPassword) {
        GoToPage(Page::Password);
    } else if (State.ZipHasNote) {
        LoadArchiveNote(ui->MemoAutoNoteShow);
        GoToPage(Page::AutoNoteShow);
    } else if (State.ZipHasSetup) {
        GoToPage(Page::SetupFound);
    } else {
        return false;
    }
    return true;
}

// Messages are processed while the members are read; the buttons must not
// start another step meanwhile.
void TfrmKavo::FillContentsList()
{
    BusyScope busy(*this);
    const int count = countMembers(*UnzipFile1, State.ZipFileName);
    if (count <= 0) {
        // No member rows and no note from an archive chosen before.
        if (ui->UpdateArchiveOption->isChecked())
            ListZipContents(0, ui->ListView3);
        return;
    }
    ListZipContents(count, ui->UnzipOption->isChecked() ? ui->ListView2 : ui->ListView3);
    // The list took the focus before it had rows: make the first one current
    // now, so that Space ticks it at once.
    if (ui->UnzipOption->isChecked())
        ListView2Enter();
}
