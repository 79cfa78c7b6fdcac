#include "app/ProgramVersion.h"

// Only this file sees the number: a new version rebuilds it alone.
QString ProgramVersion() { return QStringLiteral(KAVO_VERSION); }
