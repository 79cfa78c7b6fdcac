/*
 * Turns a namespace item's context menu into a QMenu and runs the chosen command.
 * RunItemContextMenu asks the item's parent folder for a context menu object, gets its commands,
 * drops rename for read-only controls, lets TrackShellMenu pick one, then invokes it with
 * callbacks for renaming, choosing an application and showing properties. A tracker installed with
 * SetShellMenuTracker replaces the pop-up, so a command can be chosen without a menu.
 */
#include "shell/ShellMenu.h"

#include "shell/OpenWithDialog.h"
#include "shell/PropertiesDialog.h"
#include "shell/ShellItemData.h"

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
    // A dismissed menu returns no action, which maps to 0, the value meaning nothing chosen.
    return chosen ? chosen->data().toInt() : 0;
}

bool RunItemContextMenu(const TShellItemData &data, QWidget *owner, uint32_t menuFlags, bool readOnly,
                        bool showErrorDialogs, const QPoint &screenPoint, std::function<bool()> startRename)
{
    using namespace kavo::shellns;
    RefPtr<ContextMenu> menu;
    HRESULT hr = data.ParentFolder->GetUIObjectOf(owner, data.RelativeIdList, menu.put());
    if (Failed(hr) || !menu) {
        ReportShellError(showErrorDialogs, ENoUIObject(hr));
        return false;
    }
    std::vector<MenuCommand> commands;
    if (Failed(menu->QueryContextMenu(1, 0x7FFF, menuFlags, &commands)))
        return false;
    if (readOnly)
        std::erase_if(commands, [](const MenuCommand &c) { return c.verb == "rename"; });
    const int chosen = TrackShellMenu(commands, screenPoint, owner);
    if (chosen <= 0)
        return false;
    InvokeInfo info;
    info.owner = owner;
    // Ids were handed out from 1, so id 0 means nothing was chosen and id 3 becomes verb index 2.
    info.verbIndex = chosen - 1;
    info.startRename = std::move(startRename);
    info.chooseApplication = [owner](const QString &path) { return ShowOpenWithDialog(path, owner); };
    info.showProperties = [owner](const QString &path) { return ShowItemProperties(path, owner); };
    hr = menu->InvokeCommand(info);
    if (Failed(hr)) {
        ReportShellError(showErrorDialogs, EInvokeFailed(hr));
        return false;
    }
    return true;
}

} // namespace kavo::shell
