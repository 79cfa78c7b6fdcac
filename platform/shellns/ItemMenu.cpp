// The commands of an item's context menu, carried out through the platform's
// launching, Trash and properties services.

#include "platform/launch/Launch.h"
#include "platform/shellns/Folders.h"
#include "platform/trash/Trash.h"

#include <QString>

namespace kavo::shellns {
namespace {

// Results above 32 count as success and 0 as a cancel by the user; any other value is packed into
// a failure code the same way ResultFromErrno does.
HRESULT fromLaunchResult(int result)
{
    if (result > 32)
        return S_OK;
    if (result == 0)
        return S_FALSE;  // the user cancelled: nothing went wrong
    return static_cast<HRESULT>(0x80070000u | static_cast<uint32_t>(result));
}

class ItemMenu final : public ContextMenu {
public:
    ItemMenu(Target target, uint32_t attributes) : m_target(std::move(target)), m_attributes(attributes) {}

    HRESULT QueryContextMenu(int firstId, int lastId, uint32_t, std::vector<MenuCommand> *commands) override
    {
        if (!commands)
            return E_INVALIDARG;
        // Each call rebuilds the verb list, so InvokeCommand only accepts indexes from the most
        // recent QueryContextMenu.
        m_verbs.clear();
        // Trash entries have a path inside Trash/files, but they offer no reveal or open-with
        // commands.
        bool hasPath = !m_target.path.empty() && m_target.kind != Target::TrashEntry;
        bool isFile = m_target.kind == Target::FsEntry && !(m_target.flags & ENTRY_DIR);
        auto add = [&](const char *verb, const char *text) {
            // Command ids run on from firstId, one for each verb added. Once the next id would
            // pass lastId, that verb and every later one are left out. The first verb added is
            // marked as the default.
            int id = firstId + static_cast<int>(m_verbs.size());
            if (id > lastId)
                return;
            commands->push_back({id, verb, text, m_verbs.empty()});
            m_verbs.emplace_back(verb);
        };
        if (hasPath || m_target.kind == Target::Trash || m_target.kind == Target::TrashEntry)
            add("open", "&Open");
        if (isFile)
            add("openwith", "Open &With...");
        if (hasPath)
            add("reveal", "Show in the &File Manager");
        if (m_attributes & SFGAO_CANRENAME)
            add("rename", "Rena&me");
        if (m_target.kind == Target::FsEntry && (m_attributes & SFGAO_CANDELETE))
            add("delete", "Move to &Trash");
        if ((m_attributes & SFGAO_HASPROPSHEET) && !m_target.path.empty())
            add("properties", "P&roperties");
        return S_OK;
    }

    HRESULT InvokeCommand(const InvokeInfo &info) override
    {
        // verbIndex is the position in m_verbs, that is the command id minus firstId.
        if (info.verbIndex < 0 || info.verbIndex >= static_cast<int>(m_verbs.size()))
            return E_INVALIDARG;
        const std::string &verb = m_verbs[static_cast<size_t>(info.verbIndex)];
        // The path is rebuilt from its file-system bytes in the local 8-bit encoding, so names
        // that are not UTF-8 still reach the right file.
        QString path = QString::fromLocal8Bit(m_target.path.c_str());
        if (verb == "open") {
            if (m_target.kind == Target::Trash)
                return fromLaunchResult(platform::OpenWithDefaultApplication(QStringLiteral("trash:///")));
            return fromLaunchResult(platform::OpenWithDefaultApplication(path));
        }
        if (verb == "openwith")
            return info.chooseApplication ? fromLaunchResult(info.chooseApplication(path)) : E_NOTIMPL;
        if (verb == "reveal")
            return fromLaunchResult(platform::ShowInFileManager(path));
        if (verb == "rename")
            return info.startRename && info.startRename() ? S_OK : E_NOTIMPL;
        if (verb == "delete")
            return platform::MoveToTrash(path) ? S_OK : E_FAIL;
        if (verb == "properties")
            return info.showProperties ? fromLaunchResult(info.showProperties(path)) : E_NOTIMPL;
        return E_INVALIDARG;
    }

private:
    Target m_target;
    uint32_t m_attributes;
    std::vector<std::string> m_verbs;
};

} // namespace

ContextMenu *NewItemMenu(const Target &target, uint32_t attributes) { return new ItemMenu(target, attributes); }

} // namespace kavo::shellns
