#pragma once
// The one icon list of the namespace: every item's icon is an index into it.
// Entries are lists of themed icon names (best first), added on first use;
// the view side turns an index into a QIcon from the icon theme (SystemIcons.h).

#include "platform/shellns/ItemId.h"

#include <string>
#include <vector>

namespace kavo::shellns {

// The index of an entry with these names, added when new.
int IconIndexForNames(const std::vector<std::string> &names);
std::vector<std::string> IconNamesAt(int index);
int IconCount();

// The small icon of an absolute id list; `open` asks for an open folder's icon.
int GetIconIndex(ConstIdList absolute, bool open);

} // namespace kavo::shellns
