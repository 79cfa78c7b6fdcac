// Times the wizard's Update job on a large archive (one member removed, one
// file added) from Next on "UpdateSummary" to "Final", against `zip -d` then
// `zip` making the same two changes to another copy, and how long the window
// goes without handling its events meanwhile. Every run starts from a fresh
// full copy of the archive, and its result is listed and tested before its
// time counts, so that a run that failed is never taken for a fast one.
//
//   update_bench ARCHIVE MEMBERS REMOVED_MEMBER NEW_FILE WORK_FOLDER [REPS]

#include "app/wizard/KavoForm.h"
#include "bench/common/LoopGap.h"
#include "framework/Application.h"
#include "framework/ScriptedDialogs.h"
#include "shell/ShellItemData.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ProgramRun {
    int status = -1;  // -1: did not start or did not exit normally
    double seconds = 0;
};

ProgramRun runProgram(std::vector<std::string> args, const std::string &output = "/dev/null")
{
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// A full copy (no shared extents), written out to disk together with whatever
// earlier runs left unwritten, so that no timed run pays for another's writes.
bool freshCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (runProgram({"cp", "--reflink=never", from.toStdString(), to.toStdString()}).status != 0)
        return false;
    const int fd = open(QFile::encodeName(to).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool written = syncfs(fd) == 0;
    close(fd);
    return written;
}

struct Change {
    int members = 0;  // as many after the update as before: one out, one in
    QString removed;  // the member's stored name
    QString added;    // the new file's name; the wizard stores it under its folders
};

// Empty when the archive lost the removed member, gained the new file and kept
// the rest, and every member tests sound; otherwise what is wrong.
QString whatIsWrong(const QString &archive, const Change &change, const QString &listFile)
{
    if (runProgram({"unzip", "-Z1", archive.toStdString()}, listFile.toStdString()).status != 0)
        return QStringLiteral("unzip -Z1 could not list it");
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("its listing could not be read");
    const QStringList names = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (names.size() != change.members)
        return QStringLiteral("%1 members, expected %2").arg(names.size()).arg(change.members);
    if (names.contains(change.removed))
        return QStringLiteral("it still holds %1").arg(change.removed);
    const bool added = std::any_of(names.begin(), names.end(), [&](const QString &name) {
        return name == change.added || name.endsWith('/' + change.added);
    });
    if (!added)
        return QStringLiteral("it lacks %1").arg(change.added);
    if (runProgram({"unzip", "-tqq", archive.toStdString()}).status != 0)
        return QStringLiteral("unzip -t finds it damaged");
    return {};
}

struct PeerRun {
    double remove = 0, add = 0;
};

// `zip` stores a file under the path it is given: -j stores the bare name.
bool peers(const QString &archive, const QString &removed, const QString &newFile, PeerRun *run)
{
    const ProgramRun removal = runProgram({"zip", "-q", "-d", archive.toStdString(), removed.toStdString()});
    const ProgramRun addition = runProgram({"zip", "-q", "-j", archive.toStdString(), newFile.toStdString()});
    *run = {removal.seconds, addition.seconds};
    if (removal.status != 0 || addition.status != 0) {
        std::fprintf(stderr, "update_bench: zip -d ended with %d, zip with %d\n", removal.status, addition.status);
        return false;
    }
    return true;
}

bool selectRow(TRecordListView *list, const QString &caption)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->Rows().Record(row).Name == caption) {
            list->SetCurrentRow(row);
            return true;
        }
    }
    return false;
}

bool onPage(const TfrmKavo &form, const char *page, int rows = -1)
{
    const int listed = form.UI().ListView3->topLevelItemCount();
    if (form.ActivePage() == page && (rows < 0 || listed == rows))
        return true;
    std::fprintf(stderr, "update_bench: on %s with %d rows, expected %s", qPrintable(form.ActivePage()), listed, page);
    if (rows >= 0)
        std::fprintf(stderr, " with %d", rows);
    std::fprintf(stderr, "\n");
    return false;
}

// The Update job through the real window up to "UpdateSummary", then its
// Next timed. False when the window went astray or asked anything.
bool wizard(const QString &archive, const Change &change, const QString &newFile, double *seconds, double *gap)
{
    ScriptedDialogService dialogs;  // answers nothing but Cancel: nothing should be asked
    TfrmKavo form;
    if (!form.UnzipEngineReady())
        return false;
    form.show();
    Ui::KavoForm &ui = form.UI();
    form.InitialZipFolder = QFileInfo(archive).absolutePath() + '/';
    form.GoToPage("Startup");
    ui.UpdateArchiveOption->setChecked(true);
    form.btnNextClick();
    if (!onPage(form, "GetZip"))
        return false;
    if (!selectRow(ui.ListView1, QFileInfo(archive).fileName())) {
        std::fprintf(stderr, "update_bench: GetZip does not list %s\n", qPrintable(archive));
        return false;
    }
    form.btnNextClick();
    if (!onPage(form, "AddToZip", change.members))
        return false;

    ui.ListView3->clearSelection();
    if (!selectRow(ui.ListView3, QFileInfo(change.removed).fileName())) {
        std::fprintf(stderr, "update_bench: AddToZip does not list %s\n", qPrintable(change.removed));
        return false;
    }
    form.State.OverwriteAll = true;  // removes without asking, as after the answer All
    form.RemoveSelected1Click();
    form.AppendFilesToAdd({newFile});
    form.AddFilesToList(form.State.FilesToAdd);
    if (!onPage(form, "AddToZip", change.members))
        return false;
    form.btnNextClick();  // "AutoNoteAdd"
    form.btnNextClick();  // "Options"
    form.btnNextClick();  // "UpdateSummary"
    if (!onPage(form, "UpdateSummary"))
        return false;
    *seconds = TimeWithLongestGap([&form] { form.btnNextClick(); }, gap);
    if (!onPage(form, "Final"))
        return false;
    for (const ScriptedDialogService::Call &call : dialogs.calls)
        std::fprintf(stderr, "update_bench: the window asked \"%s\": %s\n", qPrintable(call.caption),
                     qPrintable(call.text));
    return dialogs.calls.empty();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: update_bench ARCHIVE MEMBERS REMOVED_MEMBER NEW_FILE WORK_FOLDER [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSystemTreeViewUnit();
    KavoApplication app(argc, argv);
    const QString archive = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const Change change{std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QFileInfo(QString::fromLocal8Bit(argv[4])).fileName()};
    const QString newFile = QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath();
    // Absolute: the window makes its work folder the current one.
    const QString work = QFileInfo(QString::fromLocal8Bit(argv[5])).absoluteFilePath();
    const int reps = argc > 6 ? std::max(1, std::atoi(argv[6])) : 3;
    // Each side in a folder of its own: "GetZip" lists the wizard's folder.
    QDir().mkpath(work + "/wizard");
    QDir().mkpath(work + "/peers");
    const QString wizardCopy = work + "/wizard/" + QFileInfo(archive).fileName();
    const QString peerCopy = work + "/peers/" + QFileInfo(archive).fileName();
    const QString listFile = work + "/listing.txt";

    std::vector<double> ours, removals, additions, gaps, ratios;
    std::printf("%-6s %10s %10s %8s %10s %8s %14s\n", "pair", "wizard s", "zip -d s", "zip s", "peers s", "ratio",
                "longest gap ms");
    try {
        for (int i = 0; i < reps; ++i) {
            // Every other pair the peers go first, so that neither always
            // follows the other's writes.
            const bool peersFirst = i % 2 == 1;
            PeerRun peer;
            double seconds = 0, gap = 0;
            for (int turn = 0; turn < 2; ++turn) {
                const bool peerTurn = (turn == 0) == peersFirst;
                const QString &copy = peerTurn ? peerCopy : wizardCopy;
                if (!freshCopy(archive, copy)) {
                    std::fprintf(stderr, "update_bench: could not copy %s\n", qPrintable(archive));
                    return 1;
                }
                const bool ran = peerTurn ? peers(copy, change.removed, newFile, &peer)
                                          : wizard(copy, change, newFile, &seconds, &gap);
                const QString wrong = ran ? whatIsWrong(copy, change, listFile) : QStringLiteral("the run failed");
                if (!wrong.isEmpty()) {
                    std::fprintf(stderr, "update_bench: %s after the %s: %s\n", qPrintable(copy),
                                 peerTurn ? "peers" : "wizard", qPrintable(wrong));
                    return 1;
                }
                QFile::remove(copy);
            }
            ours.push_back(seconds);
            gaps.push_back(gap);
            removals.push_back(peer.remove);
            additions.push_back(peer.add);
            // The pair ran back to back, under the same load from others.
            ratios.push_back(seconds / (peer.remove + peer.add));
            std::printf("%-6d %10.3f %10.3f %8.3f %10.3f %8.2f %14.1f\n", i + 1, seconds, peer.remove, peer.add,
                        peer.remove + peer.add, ratios.back(), gap);
            std::fflush(stdout);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "update_bench: %s\n", error.what());
        return 1;
    }
    FinalizeSystemTreeViewUnit();

    std::vector<double> peerTotals;
    for (size_t i = 0; i < removals.size(); ++i)
        peerTotals.push_back(removals[i] + additions[i]);
    std::printf("%-6s %10.3f %10.3f %8.3f %10.3f %8.2f %14.1f\n", "median", median(ours), median(removals),
                median(additions), median(peerTotals), median(ratios), median(gaps));
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("Update job on %s of %d members: %s removed, %s added; ratio = wizard / (zip -d + zip)\n",
                qPrintable(QFileInfo(archive).fileName()), change.members, qPrintable(change.removed),
                qPrintable(change.added));
    std::printf("peak memory of the wizard's process: %.0f MiB\n", self.ru_maxrss / 1024.0);
    return 0;
}
