#pragma once
// The real window on a desktop of the test's own (tests/platform/DesktopSandbox):
// the association, the file manager and the mail program it reaches are the
// sandbox's, and every program it starts is a recording stand-in.
#include "tests/app/FormFixture.h"
#include "tests/common/TempDir.h"
#include "tests/platform/DesktopSandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <functional>

class DesktopFormTest : public FormTest {
protected:
    // GIO reads the desktop's folders once: the sandbox comes first.
    static void SetUpTestSuite() { kavo::test::DesktopSandbox::Enter(); }
    static kavo::test::DesktopSandbox &sandbox() { return kavo::test::DesktopSandbox::Enter(); }

    void SetUp() override
    {
        FormTest::SetUp();
        sandbox().ClearRecords();
    }

    static QString readText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }
    static void writeText(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    // GIO learns of changed desktop files a moment later.
    static void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(done());
    }

    kavo::test::TempDir tmpDir;
    const QString folder = QString::fromStdString(tmpDir.str());
};
