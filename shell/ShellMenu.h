#pragma once
// Showing a namespace item's commands as a pop-up menu.

#include "platform/shellns/ShellFolder.h"

#include <QPoint>
#include <functional>
#include <vector>

class QWidget;

namespace kavo::shell {

using ShellMenuTracker = std::function<int(const std::vector<shellns::MenuCommand> &, const QPoint &)>;

// Shows the commands at `screenPoint` and returns the chosen command's id, 0
// when none was chosen.  An empty list shows nothing.
int TrackShellMenu(const std::vector<shellns::MenuCommand> &commands, const QPoint &screenPoint, QWidget *owner);

// Replaces the pop-up menu (tests choose a command this way); an empty
// function restores the real menu.
void SetShellMenuTracker(ShellMenuTracker tracker);

} // namespace kavo::shell
