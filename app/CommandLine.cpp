/*
 * Turns the program's arguments into a request before any window exists. ArgumentsOf decodes argv,
 * and ParseCommandLine walks the arguments in order, collecting file names until it meets an
 * option that ends the run. FinishCommandLine prints an Exit request's texts and picks the exit
 * status. A Run request carries only files; an Exit request carries only texts and a code.
 */
#include "app/CommandLine.h"

#include "app/ProgramVersion.h"

#include <QFile>

#include <cstdio>

namespace {

// Builds an Exit request with an empty file list, so a caller that stops at the action never sees
// half-parsed files.
CommandLineRequest exitWith(int code, const QString &out, const QString &err)
{
    CommandLineRequest request;
    request.action = CommandLineRequest::Action::Exit;
    request.exitCode = code;
    request.out = out;
    request.err = err;
    return request;
}

// Only an argument longer than one character can be an option: "-" alone is a file, while "-x" and
// "--" go on to be checked as options.
bool isOption(const QString &argument) { return argument.size() > 1 && argument.startsWith('-'); }

} // namespace

QString CommandLineUsage()
{
    return QStringLiteral(
        "Usage: kavo32 [OPTION]... [ARCHIVE]\n"
        "  or:  kavo32 [OPTION]... [--] FILE...\n"
        "Kavo Wizard leads you step by step through unzipping, creating and updating\n"
        "ZIP files. Given one ZIP file, it opens it to unzip; given several files, it\n"
        "starts a new ZIP file with them; given none, it asks what you want to do.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         end the options: every name after it is a file, even one that\n"
        "                 begins with '-'\n"
        "\n"
        "Exit status: 0 when the wizard ends normally, 1 when it cannot start,\n"
        "64 for an unknown option. More in: man kavo32\n");
}

CommandLineRequest ParseCommandLine(const QStringList &arguments)
{
    CommandLineRequest request;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Once "--" has been seen every argument is a file, so "-- --help" opens a file named
        // "--help".
        if (optionsEnded || !isOption(argument)) {
            request.files.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return exitWith(0, CommandLineUsage(), QString());
        if (argument == QLatin1String("--version"))
            return exitWith(0, QStringLiteral("kavo32 (Kavo Wizard) %1\n").arg(ProgramVersion()), QString());
        // Any other dash argument ends the parse with status 64, including a file name such as
        // "-notes.zip" given without a "--" before it; the usage follows the error on stderr.
        return exitWith(kUsageExitCode, QString(),
                        QStringLiteral("kavo32: unknown option '%1' (to open a file of that name, put -- before it)\n")
                                .arg(argument)
                            + CommandLineUsage());
    }
    return request;
}

QStringList ArgumentsOf(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program's own name, and decodes each argument with the local
    // file-name encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

int FinishCommandLine(const CommandLineRequest &request)
{
    const QByteArray out = request.out.toLocal8Bit();
    const QByteArray err = request.err.toLocal8Bit();
    std::fwrite(err.constData(), 1, err.size(), stderr);
    // Only stdout's write decides success. An empty out still counts as written, because fwrite
    // returns 0 and that equals the size 0.
    const bool written = std::fwrite(out.constData(), 1, out.size(), stdout) == size_t(out.size());
    // A failing flush also counts, so a write that was only buffered and fails when it is flushed
    // still gives status 1.
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "kavo32: could not write to the standard output\n");
        return 1;
    }
    return request.exitCode;
}
