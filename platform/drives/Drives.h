#pragma once
// Drive kind and readiness with the desktop's knowledge of drives: a mount whose
// drive GIO (UDisks2) reports removable or ejectable counts as removable even
// when sysfs says otherwise (USB sticks, card readers).  Everything else, and
// the simulated removable volumes of tests, come from platform/core/Volumes.h.

#include "platform/core/Volumes.h"

#include <string>

namespace kavo::platform {

DriveKind DesktopDriveKind(const std::string &path);
bool DesktopDriveReady(const std::string &path);
// The removable volume's root folder, or empty.
std::string DesktopRemovableRoot(const std::string &path);

} // namespace kavo::platform
