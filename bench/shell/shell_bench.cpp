// Times expanding a folder of 10,000 subfolders in the folder tree and
// filling the folder list from a folder of 10,000 files, each against
// `ls -l` of the same folder, and prints the ratios.
//
//   shell_bench WORK_DIR [REPS]

#include "shell/FileChangeThread.h"
#include "shell/SystemListView.h"
#include "shell/SystemTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Builds two folders of 10,000 entries each under the work folder, then times expanding the folder
// of subfolders in a tree view and filling a list view from the folder of files. Each time is the
// median of REPS runs and is set against spawning `ls -l` on the same folder. A new tree is made
// before every expand run, so no run finds the node already expanded by the one before. Before
// returning, the program waits up to about a second for file watcher threads to end.
extern char **environ;
namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 10000;

// Takes the vector by value so that sorting leaves the caller's copy unchanged. For an even count
// it returns the upper of the two middle values: four times give index 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Only run is timed; prepare runs untimed before each repetition.
double timeIt(int reps, const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(times);
}

// The child's standard output goes to /dev/null, so writing the listing to a terminal is not part
// of the time. When the spawn fails, nothing is waited for.
void lsLong(const std::string &folder)
{
    const char *argv[] = {"ls", "-l", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, const_cast<char **>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

void makeCorpus(const fs::path &work)
{
    // The last entry's presence stands for the whole set, so a corpus left by an earlier
    // invocation is reused rather than rebuilt.
    if (!fs::exists(work / "dirs/d09999")) {
        fs::create_directories(work / "dirs");
        for (int i = 0; i < kEntries; ++i) {
            char name[16];
            // "d%05d" yields d00000 to d09999, the last of which is the name checked above.
            std::snprintf(name, sizeof name, "d%05d", i);
            fs::create_directory(work / "dirs" / name);
        }
    }
    if (!fs::exists(work / "files/f09999.txt")) {
        fs::create_directories(work / "files");
        for (int i = 0; i < kEntries; ++i) {
            char name[20];
            std::snprintf(name, sizeof name, "f%05d.txt", i);
            std::ofstream(work / "files" / name) << "some text " << i << "\n";
        }
    }
}

// Searches only direct children by caption and returns null when none matches.
TTreeNode *childNamed(TTreeNode *node, const QString &text)
{
    for (int i = 0; i < node->Count(); ++i) {
        if (node->Child(i)->Text() == text)
            return node->Child(i);
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: shell_bench WORK_DIR [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path work = fs::absolute(argv[1]);
    // A REPS below 1 or one that does not parse becomes 1; without a REPS, 5 runs are made.
    int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    makeCorpus(work);
    InitializeSystemTreeViewUnit();

    std::unique_ptr<TSystemTreeView> tree;
    TTreeNode *dirs = nullptr, *files = nullptr;
    auto freshTree = [&] {
        tree = std::make_unique<TSystemTreeView>();
        tree->BeginLoading();
        tree->SetRootFolder(rfCustom);
        tree->SetCustomDir(QString::fromStdString(work.string()));
        tree->Loaded();
        tree->resize(400, 600);
        tree->show();
        QCoreApplication::processEvents();
        // Looked up again each time because both nodes belong to the tree that was just replaced.
        dirs = childNamed(tree->TopNode(0), "dirs");
        files = childNamed(tree->TopNode(0), "files");
    };

    double expand = timeIt(reps, freshTree, [&] {
        tree->ExpandNode(dirs);
        QCoreApplication::processEvents();  // the view lays out the new rows
    });
    if (dirs->Count() != kEntries)
        std::fprintf(stderr, "shell_bench: expanded %d folders, expected %d\n", dirs->Count(), kEntries);

    TSystemListView list;
    list.resize(600, 600);
    list.show();
    // A single tree serves every fill run: prepare is empty, so each run refills the same list
    // from the same node.
    freshTree();
    double fill = timeIt(reps, [] {}, [&] {
        list.FillFromNode(files);
        QCoreApplication::processEvents();
    });
    if (list.Count() != kEntries)
        std::fprintf(stderr, "shell_bench: listed %d files, expected %d\n", list.Count(), kEntries);
    list.clear();
    tree.reset();

    double lsDirs = timeIt(reps, [] {}, [&] { lsLong((work / "dirs").string()); });
    double lsFiles = timeIt(reps, [] {}, [&] { lsLong((work / "files").string()); });

    std::printf("%-44s %10s %10s %8s\n", "case (10,000 entries)", "ours s", "ls -l s", "ratio");
    // A ratio above 1 means slower than `ls -l`: 0.0300 against 0.0100 prints 3.00.
    std::printf("%-44s %10.4f %10.4f %8.2f\n", "tree: expand a folder of subfolders", expand, lsDirs, expand / lsDirs);
    std::printf("%-44s %10.4f %10.4f %8.2f\n", "list: fill from a folder of files", fill, lsFiles, fill / lsFiles);

    // Watchers asked to stop end within a poll interval.
    for (int i = 0; i < 100 && TFileChangeThread::LiveCount() > 0; ++i)
        QThread::msleep(10);
    return 0;
}
