// Times the wizard from Next on "GetZip" to a filled "ZipContents" list on an
// archive of many members, against `unzip -l` of the same archive, and how
// long the window goes without handling its events meanwhile.
//
//   getzip_bench ARCHIVE MEMBERS [REPS]

#include "app/wizard/KavoForm.h"
#include "bench/common/LoopGap.h"
#include "framework/Application.h"
#include "shell/ShellItemData.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QElapsedTimer>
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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: getzip_bench ARCHIVE MEMBERS [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSystemTreeViewUnit();
    KavoApplication app(argc, argv);
    const QFileInfo archive(QString::fromLocal8Bit(argv[1]));
    const int members = std::atoi(argv[2]);
    const int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::vector<double> ours, peer, gaps;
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
            ours.push_back(TimeWithLongestGap([&form] { form.btnNextClick(); }, &gap));
            gaps.push_back(gap);
            if (form.ActivePage() != "ZipContents" || ui.ListView2->topLevelItemCount() != members) {
                std::fprintf(stderr, "getzip_bench: page %s with %d rows, expected ZipContents with %d\n",
                             qPrintable(form.ActivePage()), ui.ListView2->topLevelItemCount(), members);
                return 1;
            }
            peer.push_back(unzipList(archive.absoluteFilePath().toStdString()));
            form.btnBackClick();
        }
    }
    FinalizeSystemTreeViewUnit();

    const double us = median(ours), them = median(peer);
    std::printf("%-46s %10s %10s %8s %14s\n", "case", "ours s", "unzip -l s", "ratio", "longest gap ms");
    std::printf("%-46s %10.3f %10.3f %8.2f %14.1f\n",
                qPrintable(QStringLiteral("Next on GetZip to ZipContents, %L1 members").arg(members)), us, them,
                us / them, median(gaps));
    return 0;
}
