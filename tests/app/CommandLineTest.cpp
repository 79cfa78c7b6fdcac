// The command line as the program reads it before any window exists.
#include "app/CommandLine.h"
#include "app/ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

using Action = CommandLineRequest::Action;

// One expected parse. files is compared in every case, so rows whose action is Exit must expect an
// empty list.
struct Case {
    QStringList arguments;
    Action action;
    int exitCode;
    QStringList files;  // for Run
};

} // namespace

TEST(CommandLine, OptionsFilesAndTheEndOfOptions)
{
    // Each row pairs the arguments with an action, an exit code and the files. Names that came
    // before an option are dropped once that option ends the run: {"a.zip", "--version"} gives
    // Exit with no files.
    const Case cases[] = {
        {{}, Action::Run, 0, {}},
        {{"a.zip"}, Action::Run, 0, {"a.zip"}},
        {{"a.txt", "b.txt"}, Action::Run, 0, {"a.txt", "b.txt"}},
        // A lone dash and an empty name are names, as they were.
        {{"-"}, Action::Run, 0, {"-"}},
        {{""}, Action::Run, 0, {""}},
        {{"--help"}, Action::Exit, 0, {}},
        {{"-h"}, Action::Exit, 0, {}},
        {{"--version"}, Action::Exit, 0, {}},
        {{"a.zip", "--version"}, Action::Exit, 0, {}},
        // The first option decides.
        {{"--help", "--bogus"}, Action::Exit, 0, {}},
        {{"--bogus", "--help"}, Action::Exit, kUsageExitCode, {}},
        {{"--bogus"}, Action::Exit, kUsageExitCode, {}},
        {{"-x"}, Action::Exit, kUsageExitCode, {}},
        {{"--help=all"}, Action::Exit, kUsageExitCode, {}},
        {{"--hel"}, Action::Exit, kUsageExitCode, {}},
        {{"-help"}, Action::Exit, kUsageExitCode, {}},
        // After "--" everything is a file, a second "--" too.
        {{"--", "--help"}, Action::Run, 0, {"--help"}},
        {{"--", "--", "-x"}, Action::Run, 0, {"--", "-x"}},
        {{"a.txt", "--", "--version", "b.txt"}, Action::Run, 0, {"a.txt", "--version", "b.txt"}},
        {{"--"}, Action::Run, 0, {}},
        {{"--bogus", "--", "a.zip"}, Action::Exit, kUsageExitCode, {}},
    };
    // Each failure is tagged with its row's arguments joined by spaces. A row with no arguments is
    // traced as an empty string.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLineRequest request = ParseCommandLine(c.arguments);
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.exitCode, c.exitCode);
        EXPECT_EQ(request.files, c.files);
        // A parse that runs must print nothing, so out and err are checked only for Run.
        if (request.action == Action::Run) {
            EXPECT_TRUE(request.out.isEmpty() && request.err.isEmpty());
        }
    }
}

TEST(CommandLine, HelpAndVersionGoToStdoutAndAnErrorToStderrWithTheUsage)
{
    const CommandLineRequest help = ParseCommandLine({"--help"});
    EXPECT_EQ(help.out, CommandLineUsage());
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_TRUE(help.out.startsWith("Usage: kavo32 ")) << help.out.toStdString();

    const CommandLineRequest version = ParseCommandLine({"--version"});
    // The version line ends in exactly one newline after the version text.
    EXPECT_EQ(version.out, "kavo32 (Kavo Wizard) " + ProgramVersion() + '\n');
    EXPECT_TRUE(version.err.isEmpty());

    // One line that names the option, then the usage.
    const CommandLineRequest bogus = ParseCommandLine({"--bogus"});
    EXPECT_TRUE(bogus.out.isEmpty());
    // err must hold a newline after a first line that is not empty. The first line names the
    // option, and everything after the newline must equal the usage text exactly.
    const qsizetype lineEnd = bogus.err.indexOf('\n');
    ASSERT_GT(lineEnd, 0);
    EXPECT_TRUE(bogus.err.left(lineEnd).startsWith("kavo32: unknown option '--bogus'")) << bogus.err.toStdString();
    EXPECT_EQ(bogus.err.mid(lineEnd + 1), CommandLineUsage());
}

TEST(CommandLine, ArgumentsAreReadAsUtf8WithoutTheProgramName)
{
    char program[] = "kavo32";
    char first[] = "Gr\xc3\xbc\xc3\x9f" "e.zip";
    char second[] = "--";
    // argv ends with a null pointer, as a C main receives it. argc 3 counts the program name,
    // which ArgumentsOf leaves out.
    char *argv[] = {program, first, second, nullptr};
    // The raw bytes of first must decode as UTF-8 to equal the name built with fromUtf8. "--"
    // comes back as it is, because ArgumentsOf only converts and does not parse options.
    EXPECT_EQ(ArgumentsOf(3, argv), QStringList({QString::fromUtf8("Grüße.zip"), "--"}));
}
