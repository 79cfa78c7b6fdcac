#include "platform/core/TempFolder.h"
#include "support/GetAppInst.h"
#include "tests/common/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Starts the real program offscreen, waits until it has finished starting
// (its settings are written then), and ends it.
void runProgramBriefly()
{
    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kavo32/user.reg";
    QFile::remove(settings);
    QProcess program;
    program.setProgram(QCoreApplication::applicationDirPath() + "/kavo32");
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(settings) && timer.elapsed() < 30000)
        QThread::msleep(50);
    QThread::msleep(500);  // the work folder is prepared right after the settings
    program.kill();
    program.waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(settings)) << "the program did not start";
}

} // namespace

TEST(SecondCopy, EmptiesTheWorkFolderOnlyWhenAlone)
{
    const QString work = QString::fromStdString(
        kavo::platform::PrivateWorkFolder(kavo::platform::GetTempFolder())) + '/';
    const QString note = work + "in-use.txt";

    QFile(note).open(QIODevice::WriteOnly);
    runProgramBriefly();
    EXPECT_FALSE(QFile::exists(note)) << "a lone copy clears old work files";

    // This process now runs as the first copy; the program starts second.
    DetectPreviousInstance("kavo32");
    QFile(note).open(QIODevice::WriteOnly);
    runProgramBriefly();
    EXPECT_TRUE(QFile::exists(note)) << "a second copy must leave the first copy's files";
}
