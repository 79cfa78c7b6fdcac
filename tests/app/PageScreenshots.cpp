// Pictures of every page for looking at by eye; runs only when
// KAVO_SCREENSHOT_DIR names a folder (e.g. under Xvfb with QT_QPA_PLATFORM=xcb).
#include "tests/app/FormFixture.h"

#include "framework/Notebook.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

TEST_F(FormTest, PageScreenshots)
{
    const QString folder = qEnvironmentVariable("KAVO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set KAVO_SCREENSHOT_DIR to take the pictures";
    QDir().mkpath(folder);
    for (int i = 0; i < form().KavoBook().PageCount(); ++i) {
        const QString name = form().KavoBook().PageName(i);
        go(name);
        QTest::qWait(100);
        form().grab().save(QStringLiteral("%1/%2-%3.png").arg(folder).arg(i, 2, 10, QChar('0')).arg(name));
    }
}
