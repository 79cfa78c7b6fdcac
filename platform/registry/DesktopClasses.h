#pragma once
// HKEY_CLASSES_ROOT as the desktop's own file associations (GIO), so that the
// program's type questions get the answer every file manager would give:
//
//   .ext                          exists when the MIME database knows the
//                                 extension; its default value names the
//                                 default application of that type (its
//                                 desktop id, e.g. "org.gnome.gedit.desktop")
//   <class>                       an application by desktop id ("kavo32" and
//                                 "kavo32.desktop" name the same one); default
//                                 value: its name
//   <class>\DefaultIcon           default value: its icon
//   <class>\shell\open\command    default value: its command line (Exec)
//
// Writing these default values writes the application's desktop file in the
// user's own folder, $XDG_DATA_HOME/applications/<class>.desktop (class name
// in lower case), and writing ".ext" makes the class the default application
// of the extension's type. A class becomes an application once it has a
// command; a default asked for before that is applied then. An application
// installed in a system folder is never rewritten: the user's copy of its
// file, in the user's folder, overrides it, as a per-user class overrides the
// machine's. Nothing can be deleted here.
//
// What reads back is the desktop's view: a class written as "Kavo32" reads
// back from ".zip" as "kavo32.desktop", and the command as an Exec line.
#include "platform/registry/Registry.h"

#include <map>
#include <mutex>
#include <set>

namespace kavo::reg {

class DesktopClassesProvider : public Provider {
public:
    bool Writable() const override { return true; }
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

private:
    LONG MakeDefault(const std::string &className, const std::string &contentType);
    LONG WriteEntryKey(const std::string &className, const char *key, const std::string &text);

    std::mutex m_mutex;  // one writer at a time
    // Types to hand to a class once it has a command, by desktop id.
    std::map<std::string, std::set<std::string>> m_pendingDefaults;
};

}  // namespace kavo::reg
