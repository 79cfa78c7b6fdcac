/*
 * Shows the program's HTML help pages in one top-level window. Command turns a topic number, a
 * contents request or a quit request into calls on that window. Instance makes the window only
 * when asked to, and TopicUrl turns a topic number into a page path, falling back to the contents
 * page.
 */
#include "app/desktop/HelpWindow.h"

#include "framework/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Becomes null once the window deletes itself on close (WA_DeleteOnClose), so the next
// Instance(true) builds a fresh window.
QPointer<THelpWindow> g_window;
}

// The help pages are installed beside the program's folder (the build
// folder mirrors that).
QString THelpWindow::HelpFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" KAVO_HELP_FROM_BIN)) + '/';
}

QString THelpWindow::TopicUrl(int topic)
{
    const QString page = HelpFolder() + QStringLiteral("topic-%1.html").arg(topic);
    // Topic 12 gives "topic-12.html" in the help folder when that file exists; any other number
    // gives "index.html".
    return QFile::exists(page) ? page : HelpFolder() + QStringLiteral("index.html");
}

THelpWindow::THelpWindow()
    : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Kavo Wizard Help"));
    setAttribute(Qt::WA_QuitOnClose, false);  // the help never keeps the program alive
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(560, 480);
}

THelpWindow *THelpWindow::Instance(bool create)
{
    if (!g_window && create)
        g_window = new THelpWindow();
    return g_window;
}

void THelpWindow::ShowTopic(const QString &page)
{
    m_browser->setSource(QUrl::fromLocalFile(page));
    show();
    raise();
    activateWindow();
}

bool THelpWindow::Command(int command, int data)
{
    switch (command) {
    case HELP_CONTEXT:
        Instance(true)->ShowTopic(TopicUrl(data));
        return true;
    case HELP_FINDER:
        Instance(true)->ShowTopic(HelpFolder() + QStringLiteral("index.html"));
        return true;
    case HELP_QUIT:
        // Instance(false) never creates a window, so quitting with no help shown does nothing.
        if (THelpWindow *window = Instance(false))
            window->close();
        return true;
    default:
        // Commands not handled here return false.
        return false;
    }
}
