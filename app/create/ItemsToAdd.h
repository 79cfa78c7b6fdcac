#pragma once
// The item list of a run that adds files to an archive; the Update job's
// runs use it too.
#include <QString>
#include <QStringList>

// Appends path to items, quoted, a folder with everything in it; a path
// that cannot be read now goes to leftOut with the reason instead, so that
// one of them does not cost the user all the others. True when the path
// is a folder: the run must then recurse.
bool AppendItemToAdd(const QString &path, QString &items, QStringList &leftOut);
