// Times the wizard from Next on "ZipName" to "Final" on a folder of many
// small files, against the engine alone with the same item list, level and
// options, and how long the window goes without handling its events.
//
//   create_bench FOLDER OUTPUT_FOLDER FILES [REPS]

#include "app/wizard/KavoForm.h"
#include "bench/common/LoopGap.h"
#include "engine/ZipFile.h"
#include "framework/Application.h"
#include "shell/ShellItemData.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLevel = 6;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The engine on its own: the call the run makes, nothing around it.
double engineAlone(const QString &folder, const QString &archive)
{
    QFile::remove(archive);
    TZipFile zip;
    zip.Options = TZipFlags{TZipFlag::IncludeSysHiddenFlag, TZipFlag::NoDirectoryNamesFlag, TZipFlag::RecurseFlag};
    zip.wZipSubOptions = TZipSubOptions{TZipSubOption::ZSO_MINORCANCEL};
    zip.CompFactor = kLevel;
    zip.lpszZipFile().SetText(archive.toUtf8().constData());
    zip.lpszItemList().SetText(('"' + folder + "/*.*\" ").toUtf8().constData());
    QElapsedTimer timer;
    timer.start();
    const bool done = zip.Execute(TZipFile::zaAdd);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!done)
        std::fprintf(stderr, "create_bench: the engine failed with %d\n", zip.ErrorCode);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: create_bench FOLDER OUTPUT_FOLDER FILES [REPS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSystemTreeViewUnit();
    KavoApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int files = std::atoi(argv[3]);
    const int reps = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const QString wizardZip = output + "/wizard.zip";
    const QString engineZip = output + "/engine.zip";

    std::vector<double> ours, engine, gaps, ratios;
    double listSeconds = 0, listGap = 0;
    {
        TfrmKavo form;
        form.show();
        Ui::KavoForm &ui = form.UI();

        // Every file picked one by one, as from the Add Files dialog.
        QStringList picked;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            picked << it.next();
        form.GoToPage("Startup");
        ui.CreateArchiveOption->setChecked(true);
        form.btnNextClick();
        listSeconds = TimeWithLongestGap(
            [&] {
                form.AppendFilesToAdd(picked);
                form.AddFilesToList(form.State.FilesToAdd);
            },
            &listGap);
        if (ui.ListView3->topLevelItemCount() != files) {
            std::fprintf(stderr, "create_bench: %d rows listed, expected %d\n", ui.ListView3->topLevelItemCount(),
                         files);
            return 1;
        }
        for (int i = 0; i < reps; ++i) {
            QFile::remove(wizardZip);
            form.GoToPage("Startup");
            ui.CreateArchiveOption->setChecked(true);
            form.btnNextClick();
            form.AppendFilesToAdd({folder});
            form.AddFilesToList(form.State.FilesToAdd);
            form.btnNextClick();  // "AutoNoteAdd"
            form.btnNextClick();  // "Options"
            ui.TrackBar1->SetPosition(kLevel);
            ui.CheckBox2->setChecked(false);  // bare names, as the engine alone is asked for
            form.btnNextClick();  // "ZipName"
            ui.NewZipTxt->insertItem(0, wizardZip);
            ui.NewZipTxt->setCurrentIndex(0);
            // Every other pair the engine goes first, so that neither always
            // finds the files the other has just read.
            const bool engineFirst = i % 2 == 1;
            if (engineFirst)
                engine.push_back(engineAlone(folder, engineZip));
            double gap = 0;
            ours.push_back(TimeWithLongestGap([&form] { form.btnNextClick(); }, &gap));
            gaps.push_back(gap);
            const QString expected = QStringLiteral("%1 of %1 files were compressed to:").arg(files);
            if (form.ActivePage() != "Final" || ui.lblExtractTo->text() != expected) {
                std::fprintf(stderr, "create_bench: page %s saying \"%s\", expected Final with \"%s\"\n",
                             qPrintable(form.ActivePage()), qPrintable(ui.lblExtractTo->text()),
                             qPrintable(expected));
                return 1;
            }
            if (!engineFirst)
                engine.push_back(engineAlone(folder, engineZip));
            // The pair ran back to back, under the same load from others.
            ratios.push_back(ours.back() / engine.back());
        }
    }
    FinalizeSystemTreeViewUnit();

    const double us = median(ours), them = median(engine);
    std::printf("%-52s %10s %10s %8s %14s\n", "case", "wizard s", "engine s", "ratio", "longest gap ms");
    std::printf("%-52s %10.3f %10.3f %8.2f %14.1f\n",
                qPrintable(QStringLiteral("Next on ZipName to Final, %L1 files, level %2").arg(files).arg(kLevel)),
                us, them, median(ratios), *std::max_element(gaps.begin(), gaps.end()));
    std::printf("%-52s %10.3f %10s %8s %14.1f\n",
                qPrintable(QStringLiteral("%L1 picked files listed on AddToZip").arg(files)), listSeconds, "-", "-",
                listGap);
    return 0;
}
