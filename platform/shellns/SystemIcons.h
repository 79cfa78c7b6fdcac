#pragma once
// The icon list as Qt icons: an index from IconList.h becomes the first of its
// names that the icon theme has, or a generic icon of the style when the
// theme has none of them.

#include <QIcon>

namespace kavo::shellns {

QIcon SystemIcon(int index);
// One icon showing `normal`, and `selected` while its item is selected (a
// folder's open icon).
QIcon SystemIconPair(int normal, int selected);

} // namespace kavo::shellns
