// Times the Create job's "AddToZip" list taking every file of a large folder,
// as picked in the Add Files dialog, until the list is filled and painted,
// against `find` listing the same folder (names only, and with the sizes and
// times the list shows), and how long the window goes without handling its
// events meanwhile.
//
//   addlist_bench FOLDER FILES [REPS]

#include "app/wizard/KavoForm.h"
#include "bench/common/LoopGap.h"
#include "framework/Application.h"
#include "shell/ShellItemData.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QDirIterator>
#include <QElapsedTimer>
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

// `find FOLDER`, or with the size and time of every file when `withStat`:
// the list shows those, and `find` reads them with a stat per file too.
double findList(const std::string &folder, bool withStat)
{
    const char *plain[] = {"find", folder.c_str(), nullptr};
    const char *stat[] = {"find", folder.c_str(), "-printf", "%s %T@ %p\n", nullptr};
    const char **argv = withStat ? stat : plain;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char **>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
    const double seconds = timer.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: addlist_bench FOLDER FILES [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSystemTreeViewUnit();
    KavoApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int files = std::atoi(argv[2]);
    const int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::vector<double> ours, peer, peerStat, gaps, ratios, statRatios;
    {
        TfrmKavo form;
        form.show();
        Ui::KavoForm &ui = form.UI();
        // Every file picked one by one, as from the Add Files dialog.
        QStringList picked;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            picked << it.next();
        for (int i = 0; i < reps; ++i) {
            form.GoToPage("Startup");
            ui.CreateArchiveOption->setChecked(true);
            form.btnNextClick();  // "AddToZip", empty
            // Every other pair `find` goes first.
            const bool peerFirst = i % 2 == 1;
            if (peerFirst) {
                peer.push_back(findList(folder.toStdString(), false));
                peerStat.push_back(findList(folder.toStdString(), true));
            }
            double gap = 0;
            ours.push_back(TimeWithLongestGap(
                [&] {
                    form.AppendFilesToAdd(picked);
                    form.AddFilesToList(form.State.FilesToAdd);
                    QCoreApplication::processEvents();  // the list painted
                },
                &gap));
            gaps.push_back(gap);
            if (!peerFirst) {
                peer.push_back(findList(folder.toStdString(), false));
                peerStat.push_back(findList(folder.toStdString(), true));
            }
            ratios.push_back(ours.back() / peer.back());
            statRatios.push_back(ours.back() / peerStat.back());
            if (form.ActivePage() != "AddToZip" || ui.ListView3->topLevelItemCount() != files) {
                std::fprintf(stderr, "addlist_bench: page %s with %d rows, expected AddToZip with %d\n",
                             qPrintable(form.ActivePage()), ui.ListView3->topLevelItemCount(), files);
                return 1;
            }
        }
    }
    FinalizeSystemTreeViewUnit();

    std::printf("%-60s %10s %10s %8s %14s\n", "case", "ours s", "find s", "ratio", "longest gap ms");
    std::printf("%-60s %10.3f %10.3f %8.2f %14.1f\n",
                qPrintable(QStringLiteral("%L1 picked files listed on AddToZip (find)").arg(files)), median(ours),
                median(peer), median(ratios), *std::max_element(gaps.begin(), gaps.end()));
    std::printf("%-60s %10.3f %10.3f %8.2f\n",
                qPrintable(QStringLiteral("%L1 picked files listed on AddToZip (find -printf %s %T@)").arg(files)),
                median(ours), median(peerStat), median(statRatios));
    return 0;
}
