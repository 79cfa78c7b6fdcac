#pragma once
#include <QString>
#include <QStringList>

// What the command line asks for, decided before any window or display
// exists, so that --help and --version work on a text console too.
struct CommandLineRequest {
    // Run opens the window with the files; Exit prints and ends at once.
    enum class Action { Run, Exit };
    Action action = Action::Run;
    int exitCode = 0;
    QString out;  // for stdout
    QString err;  // for stderr
    QStringList files;
};

// The exit status of a command line that cannot be understood (EX_USAGE).
inline constexpr int kUsageExitCode = 64;

// Options come before "--", in any order with the files; the first option
// decides (so "--bogus --help" is an error, as with the usual tools). A
// lone "-" is a file name. Every argument after "--" is a file.
CommandLineRequest ParseCommandLine(const QStringList &arguments);

// argv as Qt would read it, without Qt's own options taken out.
QStringList ArgumentsOf(int argc, char **argv);

// The usage text that --help prints.
QString CommandLineUsage();

// Prints an Exit request's texts; its exit status, or 1 when stdout could
// not take the text (a --help into a full disk is no success).
int FinishCommandLine(const CommandLineRequest &request);
