#pragma once
// Showing a namespace item's commands as a pop-up menu.

#include "platform/shellns/ShellFolder.h"

#include <cstdint>

#include <QPoint>
#include <functional>
#include <vector>

class QWidget;
struct TShellItemData;

namespace kavo::shell {

using ShellMenuTracker = std::function<int(const std::vector<shellns::MenuCommand> &, const QPoint &)>;

// Shows the commands at `screenPoint` and returns the chosen command's id, 0
// when none was chosen.  An empty list shows nothing.
int TrackShellMenu(const std::vector<shellns::MenuCommand> &commands, const QPoint &screenPoint, QWidget *owner);

// The item's context menu, for the folder tree and the folder list alike:
// asks the item's folder for its commands, shows them and runs the chosen
// one. Rename is left out of read-only controls. Returns whether a command ran.
bool RunItemContextMenu(const TShellItemData &data, QWidget *owner, uint32_t menuFlags, bool readOnly,
                        bool showErrorDialogs, const QPoint &screenPoint, std::function<bool()> startRename);

// Replaces the pop-up menu (tests choose a command this way); an empty
// function restores the real menu.
void SetShellMenuTracker(ShellMenuTracker tracker);

} // namespace kavo::shell
