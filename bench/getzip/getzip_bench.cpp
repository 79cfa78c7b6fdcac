// Times the wizard from Next on "GetZip" to a filled and painted
// "ZipContents" list on an archive of many members, against `unzip -l` of the
// same archive, and how long the window goes without handling its events
// meanwhile; then sorting the list by size and by date, extracting a ticked
// subset against the engine's own calls for the same members, and the
// program's peak memory.
//
//   getzip_bench ARCHIVE MEMBERS OUTPUT_FOLDER [REPS]

#include "app/wizard/KavoForm.h"
#include "engine/UnzipFile.h"
#include "bench/common/LoopGap.h"
#include "framework/Application.h"
#include "shell/ShellItemData.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double unzipList(const std::string &archive)
{
    const char *argv[] = {"unzip", "-l", archive.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "unzip", &actions, nullptr, const_cast<char **>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
    const double seconds = timer.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

void selectRow(TRecordListView *list, const QString &caption)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->Rows().Record(row).Name == caption) {
            list->SetCurrentRow(row);
            return;
        }
    }
}

// Peak resident memory of this process so far, in MiB.
double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The engine on its own, as a program that knows which members it wants:
// by index, one extraction call per member, no callbacks.
double engineByIndex(const QString &archive, const std::vector<int> &members, const QString &destination)
{
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    TUnzipFile unzip;
    unzip.Options.Include(TUnzipFlag::RecurseFlag);
    unzip.lpszZipFile().SetText(archive.toUtf8().constData());
    unzip.lpszFileSpec().SetText(nullptr);
    unzip.lpszDestination().SetText(destination.toUtf8().constData());
    QElapsedTimer timer;
    timer.start();
    for (int member : members) {
        unzip.IndexofItem = member;
        if (!unzip.Execute(TUnzipFile::uaExtract)) {
            std::fprintf(stderr, "getzip_bench: the engine failed on member %d with %d\n", member, unzip.ErrorCode);
            break;
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

// The engine's one call for a set of members: their names as its pattern list.
double engineByNames(const QString &archive, const QStringList &names, const QString &destination)
{
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    QByteArray quoted;
    for (const QString &name : names)
        quoted += '"' + name.toUtf8() + "\" ";
    TUnzipFile unzip;
    unzip.lpszZipFile().SetText(archive.toUtf8().constData());
    unzip.lpszFileSpec().SetText(quoted.constData());
    unzip.lpszDestination().SetText(destination.toUtf8().constData());
    QElapsedTimer timer;
    timer.start();
    if (!unzip.Execute(TUnzipFile::uaExtract))
        std::fprintf(stderr, "getzip_bench: the engine's call naming the members failed with %d\n", unzip.ErrorCode);
    return timer.nsecsElapsed() / 1e9;
}

int filesUnder(const QString &folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: getzip_bench ARCHIVE MEMBERS OUTPUT_FOLDER [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSystemTreeViewUnit();
    KavoApplication app(argc, argv);
    const QFileInfo archive(QString::fromLocal8Bit(argv[1]));
    const int members = std::atoi(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    const int reps = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    // One member in this many is ticked for the extraction.
    const int tickEvery = 1000;

    std::vector<double> ours, peer, gaps, sortBySize, sortByDate, byIndexRatios, bySpecRatios;
    double extractOurs = 0, extractByIndex = 0, extractBySpec = 0;
    int ticked = 0;
    {
        TfrmKavo form;
        if (!form.UnzipEngineReady())
            return 1;
        form.show();
        Ui::KavoForm &ui = form.UI();
        ui.UnzipOption->setChecked(true);
        form.InitialZipFolder = archive.absolutePath() + '/';
        form.GoToPage("Startup");
        form.btnNextClick();
        for (int i = 0; i < reps; ++i) {
            selectRow(ui.ListView1, archive.fileName());
            double gap = 0;
            ours.push_back(TimeWithLongestGap(
                [&form] {
                    form.btnNextClick();
                    QCoreApplication::processEvents();  // the list painted
                },
                &gap));
            gaps.push_back(gap);
            if (form.ActivePage() != "ZipContents" || ui.ListView2->topLevelItemCount() != members) {
                std::fprintf(stderr, "getzip_bench: page %s with %d rows, expected ZipContents with %d\n",
                             qPrintable(form.ActivePage()), ui.ListView2->topLevelItemCount(), members);
                return 1;
            }
            peer.push_back(unzipList(archive.absoluteFilePath().toStdString()));
            // Sorting a list of this size, by a click on the header.
            QElapsedTimer sortTimer;
            sortTimer.start();
            form.ListView2ColumnClick(3);
            QCoreApplication::processEvents();
            sortBySize.push_back(sortTimer.nsecsElapsed() / 1e9);
            sortTimer.restart();
            form.ListView2ColumnClick(2);
            QCoreApplication::processEvents();
            sortByDate.push_back(sortTimer.nsecsElapsed() / 1e9);
            form.btnBackClick();
        }

        // A ticked subset, in the list's order after a sort by date: the
        // wizard's run against the engine's calls for the same members,
        // taking turns.
        selectRow(ui.ListView1, archive.fileName());
        form.btnNextClick();
        form.PopZipContentsDeSelectAllClick();
        TRecordListModel &rows = ui.ListView2->Rows();
        std::vector<int> members;
        QStringList names;
        for (int row = 0; row < rows.Count(); row += tickEvery) {
            rows.SetChecked(row, true);
            members.push_back(static_cast<int>(rows.Record(row).Tag));
            names << rows.Path(row);
        }
        ticked = static_cast<int>(members.size());
        form.btnNextClick();  // "DestFolder"
        const QString wizardOut = output + "/wizard", engineOut = output + "/engine";
        std::vector<double> oursExtract, byIndex, bySpec;
        for (int i = 0; i < reps; ++i) {
            const bool engineFirst = i % 2 == 1;
            if (engineFirst) {
                byIndex.push_back(engineByIndex(archive.absoluteFilePath(), members, engineOut));
                bySpec.push_back(engineByNames(archive.absoluteFilePath(), names, engineOut));
            }
            QDir(wizardOut).removeRecursively();
            QDir().mkpath(wizardOut);
            ui.ComboDest->setEditText(wizardOut + '/');
            QElapsedTimer timer;
            timer.start();
            form.btnNextClick();  // the run, to "Final"
            oursExtract.push_back(timer.nsecsElapsed() / 1e9);
            if (form.ActivePage() != "Final" || filesUnder(wizardOut) != ticked) {
                std::fprintf(stderr, "getzip_bench: page %s with %d files extracted, expected Final with %d\n",
                             qPrintable(form.ActivePage()), filesUnder(wizardOut), ticked);
                return 1;
            }
            if (!engineFirst) {
                byIndex.push_back(engineByIndex(archive.absoluteFilePath(), members, engineOut));
                bySpec.push_back(engineByNames(archive.absoluteFilePath(), names, engineOut));
            }
            byIndexRatios.push_back(oursExtract.back() / byIndex.back());
            bySpecRatios.push_back(oursExtract.back() / bySpec.back());
            form.GoToPage("DestFolder");  // for the next run, with the same ticks
        }
        extractOurs = median(oursExtract);
        extractByIndex = median(byIndex);
        extractBySpec = median(bySpec);
        QDir(wizardOut).removeRecursively();
        QDir(engineOut).removeRecursively();
    }
    FinalizeSystemTreeViewUnit();

    const double us = median(ours), them = median(peer);
    std::printf("%-56s %10s %10s %8s %14s\n", "case", "ours s", "peer s", "ratio", "longest gap ms");
    std::printf("%-56s %10.3f %10.3f %8.2f %14.1f\n",
                qPrintable(QStringLiteral("Next on GetZip to ZipContents, %L1 members (unzip -l)").arg(members)), us,
                them, us / them, *std::max_element(gaps.begin(), gaps.end()));
    std::printf("%-56s %10.3f\n", qPrintable(QStringLiteral("sort %L1 rows by size").arg(members)),
                median(sortBySize));
    std::printf("%-56s %10.3f\n", qPrintable(QStringLiteral("sort %L1 rows by date").arg(members)),
                median(sortByDate));
    std::printf("%-56s %10.3f %10.3f %8.2f\n",
                qPrintable(QStringLiteral("extract %L1 ticked (engine: one call, names)").arg(ticked)), extractOurs,
                extractBySpec, median(bySpecRatios));
    std::printf("%-56s %10.3f %10.3f %8.2f\n",
                qPrintable(QStringLiteral("extract %L1 ticked (engine: a call per index)").arg(ticked)), extractOurs,
                extractByIndex, median(byIndexRatios));
    std::printf("%-56s %10.1f\n", "peak memory MiB", peakMemoryMiB());
    return 0;
}
