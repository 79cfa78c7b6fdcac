#pragma once
// Shared plumbing of the folders: lists of several ids are handled by binding
// to the folder that holds the last id and asking it.

#include "platform/shellns/Folders.h"

namespace kavo::shellns {

class FolderBase : public ShellFolder {
public:
    HRESULT BindToObject(ConstIdList relative, ShellFolder **folder) override;
    HRESULT CompareIDs(int column, ConstIdList a, ConstIdList b) override;
    HRESULT GetAttributesOf(ConstIdList relative, uint32_t *attributes) override;
    HRESULT GetDisplayNameOf(ConstIdList relative, uint32_t flags, std::string *name) override;
    HRESULT GetUIObjectOf(QWidget *owner, ConstIdList relative, ContextMenu **menu) override;
    HRESULT SetNameOf(QWidget *owner, ConstIdList relative, const std::string &newName, uint32_t flags,
                      IdList *newRelative) override;

protected:
    // One id of this folder, already decoded.
    virtual HRESULT BindItem(const ItemView &item, ShellFolder **folder) = 0;
    virtual HRESULT ItemAttributes(const ItemView &item, uint32_t *attributes) = 0;
    virtual HRESULT ItemName(const ItemView &item, uint32_t flags, std::string *name) = 0;
    virtual HRESULT ItemTarget(const ItemView &item, Target *target) = 0;
    virtual HRESULT RenameItem(const ItemView &item, const std::string &newName, IdList *newRelative);

private:
    template <typename Fn> HRESULT onLastItem(ConstIdList relative, Fn &&fn);
};

// Orders two ids of one folder: desktop items, volumes, then folders before
// files, names in natural order; 0 only for the same item.
int CompareItems(const ItemView &a, const ItemView &b);

} // namespace kavo::shellns
