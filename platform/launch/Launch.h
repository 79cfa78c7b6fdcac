#pragma once
// Opening documents and folders with the user's applications, and starting
// programs.  Results follow the shell's convention: above 32 is success, 32 or
// less an error code (LaunchError).  Texts are passed whole, never truncated.

#include <QString>

namespace kavo::platform {

enum LaunchError : int {
    LAUNCH_OUT_OF_RESOURCES = 0,
    LAUNCH_FILE_NOT_FOUND = 2,   // SE_ERR_FNF
    LAUNCH_PATH_NOT_FOUND = 3,   // SE_ERR_PNF
    LAUNCH_ACCESS_DENIED = 5,    // SE_ERR_ACCESSDENIED
    LAUNCH_NO_ASSOCIATION = 31,  // SE_ERR_NOASSOC
    LAUNCH_OK = 42,              // any value above 32 means success
};

// Opens a document or folder with the desktop's default application: through
// GIO (g_app_info_launch_default_for_uri), else by running `xdg-open` and
// reading its exit status.  A relative path is taken relative to `folder`
// (the current directory when empty).
int OpenWithDefaultApplication(const QString &path, const QString &folder = {});

// Starts a program with a parameter text (split like a shell command line) in
// the working folder `folder` (inherited when empty), without waiting for it.
// `program` is a path or a name looked up on PATH.
int StartProgram(const QString &program, const QString &parameters, const QString &folder = {});

// True when `program` names an executable file (a path with an executable
// regular file, or a name found on PATH).
bool IsExecutableProgram(const QString &program, const QString &folder = {});

// Shows the item selected in the user's file manager
// (org.freedesktop.FileManager1.ShowItems over D-Bus); without a file manager
// on the bus, opens the item's folder with the default application.
int ShowInFileManager(const QString &path);

} // namespace kavo::platform
