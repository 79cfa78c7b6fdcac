#include "shell/ShellMenu.h"

#include <QMenu>

namespace kavo::shell {
namespace {
ShellMenuTracker g_tracker;
}

void SetShellMenuTracker(ShellMenuTracker tracker) { g_tracker = std::move(tracker); }

int TrackShellMenu(const std::vector<shellns::MenuCommand> &commands, const QPoint &screenPoint, QWidget *owner)
{
    if (commands.empty())
        return 0;
    if (g_tracker)
        return g_tracker(commands, screenPoint);
    QMenu menu(owner);
    for (const shellns::MenuCommand &command : commands) {
        QAction *action = menu.addAction(QString::fromStdString(command.text));
        action->setData(command.id);
        if (command.isDefault)
            menu.setDefaultAction(action);
    }
    QAction *chosen = menu.exec(screenPoint);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace kavo::shell
