/*
 * Turns icon-list indexes into Qt icons. SystemIcon tries each theme name from IconNamesAt in
 * order, falls back to a style pixmap chosen by name prefix, and caches the result per index.
 * SystemIconPair builds a two-state icon from two such icons and caches it per index pair. The
 * first uncached lookup also settles the fallback theme.
 */
#include "platform/shellns/SystemIcons.h"

#include "platform/shellns/IconList.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QStyle>

namespace kavo::shellns {
namespace {

// Runs at most once per process. It replaces only a fallback theme that is empty or hicolor, and
// only with Adwaita, when some theme search path holds an Adwaita folder.
void chooseFallbackTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop session the platform names no theme; use the one
    // every desktop installs.
    QString fallback = QIcon::fallbackThemeName();
    if (!fallback.isEmpty() && fallback != QLatin1String("hicolor"))
        return;
    for (const QString &base : QIcon::themeSearchPaths()) {
        if (QDir(base + QLatin1String("/Adwaita")).exists()) {
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

// Each name is tested against all prefixes before the next name is tried, so the first recognised
// name decides. For example {"folder-open", "folder"} gives SP_DirOpenIcon. A list with no
// recognised name gives SP_FileIcon.
QStyle::StandardPixmap genericIcon(const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        if (name.rfind("user-trash", 0) == 0)
            return QStyle::SP_TrashIcon;
        if (name.rfind("user-home", 0) == 0)
            return QStyle::SP_DirHomeIcon;
        if (name.rfind("user-desktop", 0) == 0)
            return QStyle::SP_DesktopIcon;
        if (name.rfind("computer", 0) == 0)
            return QStyle::SP_ComputerIcon;
        if (name.rfind("drive", 0) == 0 || name.rfind("media", 0) == 0)
            return QStyle::SP_DriveHDIcon;
        if (name.rfind("folder-open", 0) == 0)
            return QStyle::SP_DirOpenIcon;
        if (name.rfind("folder", 0) == 0 || name == "inode-directory")
            return QStyle::SP_DirIcon;
    }
    return QStyle::SP_FileIcon;
}

} // namespace

QIcon SystemIcon(int index)
{
    // Results are cached even when null (no theme icon and no application), so a later call never
    // retries the lookup for that index.
    static QHash<int, QIcon> cache;
    auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    chooseFallbackTheme();
    std::vector<std::string> names = IconNamesAt(index);
    QIcon icon;
    for (const std::string &name : names) {
        QString themed = QString::fromStdString(name);
        if (QIcon::hasThemeIcon(themed)) {
            icon = QIcon::fromTheme(themed);
            break;
        }
    }
    // The style needs a QApplication; without one the icon stays null.
    if (icon.isNull() && qApp)
        icon = QApplication::style()->standardIcon(genericIcon(names));
    cache.insert(index, icon);
    return icon;
}

QIcon SystemIconPair(int normal, int selected)
{
    // Equal indexes need no separate selected state, so the single cached icon serves.
    if (normal == selected)
        return SystemIcon(normal);
    static QHash<QPair<int, int>, QIcon> cache;
    auto key = qMakePair(normal, selected);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QIcon normalIcon = SystemIcon(normal), selectedIcon = SystemIcon(selected);
    QIcon pair;
    // Pixmaps exist only at these four sizes; requests at other sizes are served from them.
    for (int size : {16, 22, 24, 32}) {
        pair.addPixmap(normalIcon.pixmap(size, size), QIcon::Normal);
        pair.addPixmap(selectedIcon.pixmap(size, size), QIcon::Selected);
    }
    cache.insert(key, pair);
    return pair;
}

} // namespace kavo::shellns
