#pragma once
// Paths as the wizard's boxes show them: folders end in '/'.
#include <QFileInfo>
#include <QString>

// The folder part of a path, with its '/'; empty when the path has none.
inline QString FolderPart(const QString &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

inline QString NamePart(const QString &path) { return path.mid(path.lastIndexOf('/') + 1); }

inline QString WithSlash(const QString &folder) { return folder.endsWith('/') ? folder : folder + '/'; }

inline bool IsDirectory(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }
