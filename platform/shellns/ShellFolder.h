#pragma once
// The shell namespace: a desktop root holding Home, the Desktop folder,
// Computer (the root "/" and every mounted volume) and the Trash.  Folders are
// reference-counted objects; every id list they return comes from the task
// allocator (Malloc.h) and belongs to the caller.

#include "platform/shellns/ItemId.h"
#include "platform/shellns/ShellTypes.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QString;
class QWidget;

namespace kavo::shellns {

class RefCounted {
public:
    void AddRef() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    std::atomic<int> m_refs{1};
};

// Holds one reference of a namespace object and drops it when it goes.
template <typename T> class RefPtr {
public:
    RefPtr() = default;
    explicit RefPtr(T *adopted) : m_object(adopted) {}
    ~RefPtr() { reset(); }
    RefPtr(const RefPtr &) = delete;
    RefPtr &operator=(const RefPtr &) = delete;
    RefPtr(RefPtr &&other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    RefPtr &operator=(RefPtr &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }

    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For out-parameters: drops the current object first.
    T **put()
    {
        reset();
        return &m_object;
    }
    void reset()
    {
        if (m_object)
            m_object->Release();
        m_object = nullptr;
    }

private:
    T *m_object = nullptr;
};

// Enumerates a folder one item id at a time.
class EnumIdList : public RefCounted {
public:
    // S_OK and a single-id list in *item, or S_FALSE at the end.
    virtual HRESULT Next(IdList *item) = 0;
};

struct MenuCommand {
    int id = 0;            // as numbered by QueryContextMenu
    std::string verb;      // "open", "openwith", "reveal", "rename", "delete", "properties"
    std::string text;      // menu text with its & accelerator
    bool isDefault = false;
};

struct InvokeInfo {
    QWidget *owner = nullptr;  // owner window of any dialog
    int verbIndex = 0;         // command id minus the first id given to QueryContextMenu
    // Starts renaming in the view that showed the menu; the "rename" verb
    // fails without it.
    std::function<bool()> startRename;
    // The dialogs are the caller's (the host layer shows none): the "openwith"
    // and "properties" verbs fail without them. Results as the launcher's.
    std::function<int(const QString &path)> chooseApplication;
    std::function<int(const QString &path)> showProperties;
};

class ContextMenu : public RefCounted {
public:
    // Appends the item's commands, numbered from firstId to at most lastId.
    virtual HRESULT QueryContextMenu(int firstId, int lastId, uint32_t flags,
                                     std::vector<MenuCommand> *commands) = 0;
    virtual HRESULT InvokeCommand(const InvokeInfo &info) = 0;
};

class ShellFolder : public RefCounted {
public:
    // A path (absolute, or relative to this folder) as an id list relative to
    // this folder; *attributes (optional) is the in/out mask of the last item.
    virtual HRESULT ParseDisplayName(const std::string &name, IdList *list, uint32_t *attributes) = 0;
    virtual HRESULT EnumObjects(uint32_t flags, EnumIdList **items) = 0;
    // The folder named by a relative list (one or more ids).
    virtual HRESULT BindToObject(ConstIdList relative, ShellFolder **folder) = 0;
    // Negative, zero or positive in the low 16 bits (as a signed short).
    virtual HRESULT CompareIDs(int column, ConstIdList a, ConstIdList b) = 0;
    // *attributes holds the wanted flags on entry and the item's on return.
    virtual HRESULT GetAttributesOf(ConstIdList relative, uint32_t *attributes) = 0;
    virtual HRESULT GetDisplayNameOf(ConstIdList relative, uint32_t flags, std::string *name) = 0;
    virtual HRESULT GetUIObjectOf(QWidget *owner, ConstIdList relative, ContextMenu **menu) = 0;
    // Renames the item; on success *newRelative (when given) is its new id.
    virtual HRESULT SetNameOf(QWidget *owner, ConstIdList relative, const std::string &newName,
                              uint32_t flags, IdList *newRelative) = 0;
};

HRESULT GetDesktopFolder(ShellFolder **folder);
// The absolute id list of a special folder; E_FAIL for one this system lacks.
HRESULT GetSpecialFolderLocation(int csidl, IdList *list);
// The file-system path of an absolute list; false for virtual items.
bool GetPathFromIdList(ConstIdList absolute, std::string *path);
// An absolute path as an absolute id list (Computer, volume, each folder).
HRESULT ParsePath(const std::string &path, IdList *list);

// Folder and name comparison helpers shared by the folders.
int CompareNames(std::string_view a, std::string_view b);

} // namespace kavo::shellns
