#pragma once
#include <string>

namespace kavo::test {

// Gives the test process a fresh HOME with its own XDG folders and TMPDIR,
// so tests never read or write the user's real settings, trash or files.
// Called by the test mains before anything else runs.
void enterPrivateHome();

// The private HOME made by enterPrivateHome().
const std::string &privateHome();

// Absolute path of a file under tests/ in the source tree.
std::string sourcePath(const std::string &relative);

} // namespace kavo::test
