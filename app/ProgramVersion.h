#pragma once
#include <QString>

// The program's version, the one in the top CMakeLists.txt (the package,
// the metainfo and --version carry the same).
QString ProgramVersion();
