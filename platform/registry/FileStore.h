#pragma once
// Providers whose keys live in one RegKey tree: the file store, and an empty
// read-only root.
#include "platform/registry/RegTree.h"

#include <functional>
#include <mutex>

namespace kavo::reg {

// Implements every Provider call on a tree: reads look at a fresh copy of the
// tree, writes change it through Modify.
class TreeProvider : public Provider {
public:
    LONG KeyExists(const KeyPath &path) override;
    LONG CreateKey(const KeyPath &path, bool *created) override;
    LONG DeleteKey(const KeyPath &path, bool withSubKeys) override;
    LONG ClearKey(const KeyPath &path) override;
    LONG QueryValue(const KeyPath &path, std::string_view name, DWORD *type, std::vector<BYTE> *data) override;
    LONG SetValues(const KeyPath &path, const std::vector<ValueEntry> &values,
                   const std::vector<std::string> &remove) override;
    LONG EnumKey(const KeyPath &path, DWORD index, std::string *name) override;
    LONG EnumValue(const KeyPath &path, DWORD index, ValueEntry *value) override;
    LONG QueryInfo(const KeyPath &path, DWORD *subKeys, DWORD *values) override;

protected:
    // The current tree (an unreadable store reads as empty).
    virtual RegKey Load() = 0;
    // Runs change on the current tree and stores the result when it reports a
    // change (sets its flag) and returns ERROR_SUCCESS, all as one step.
    virtual LONG Modify(const std::function<LONG(RegKey &tree, bool *changed)> &change) = 0;
};

// A root with no keys that cannot be written (HKEY_USERS and the like).
class EmptyProvider : public TreeProvider {
public:
    bool Writable() const override { return false; }

protected:
    RegKey Load() override { return RegKey(); }
    LONG Modify(const std::function<LONG(RegKey &, bool *)> &) override { return ERROR_ACCESS_DENIED; }
};

// One root in one file in the text format of RegTree.h.
//
// Reading takes no lock: the file is only ever replaced whole (a rename), so a
// reader sees the old or the new file, never a mix. A write takes an exclusive
// flock on "<file>.lock" beside the file, loads the file, changes it, writes a
// temporary file in the same folder, fsyncs it and renames it over the file;
// so two processes never lose each other's values and a crash never leaves a
// half-written file. The first write creates the folder
// (mode 0700) and the file (0600).
//
// A file that cannot be parsed or cannot be read (permissions, a folder in its
// place) reads as empty and, when the root is writable, is renamed aside to
// "<file>.corrupt-YYYYMMDD-HHMMSS" (with "-N" added when that exists) so that
// the next write starts a valid file without destroying what was there. A
// passing failure (out of descriptors or memory) neither sets the file aside
// nor lets a write replace it: the write fails with ERROR_CANTWRITE.
//
// A symbolic link in the file's place is followed: the target is replaced.
class FileProvider : public TreeProvider {
public:
    // path() is asked anew for every call, so it can follow the environment.
    FileProvider(std::string rootName, std::function<std::string()> path, bool writable);

    bool Writable() const override { return m_writable; }
    std::string Path() const { return m_path(); }

    // Called with (file, kept-aside name or "", reason) when a damaged file is
    // found; the default prints one line to stderr.
    static void SetDamageReporter(std::function<void(const std::string &, const std::string &, const std::string &)> reporter);

protected:
    RegKey Load() override;
    LONG Modify(const std::function<LONG(RegKey &, bool *)> &change) override;

private:
    enum class LoadStatus { Ok, Missing, Damaged, Failed };
    LoadStatus ReadTree(const std::string &file, RegKey *tree, std::string *why, int *error) const;
    LONG SetAside(const std::string &file, const std::string &why);

    std::string m_rootName;
    std::function<std::string()> m_path;
    bool m_writable;
    std::mutex m_mutex;  // one writer of this provider at a time within the process
};

}  // namespace kavo::reg
