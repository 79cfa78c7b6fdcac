/*
 * Composes through the xdg-email command: it builds the arguments from a MailDraft, starts the
 * command without a shell and judges it by how it exits within five seconds. Exit status 0 means
 * Opened, while another exit, a signal or a failed spawn means Failed. A command still running at
 * the deadline counts as Opened and is reaped later on a detached thread.
 */
#include "platform/mapi/XdgEmail.h"

#include <glib.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace kavo::mapi {
namespace {

// Some mail programs keep xdg-email in the foreground until they close; past
// this wait the composer is taken to be up.
constexpr auto kVerdictWait = std::chrono::seconds(5);

// A draft with to a@x, cc b@y and subject Hi gives [program, --cc, b@y, --subject, Hi, a@x], with
// the program's full path as argv[0].
std::vector<std::string> Arguments(const std::string &program, const MailDraft &draft)
{
    std::vector<std::string> args{program};
    const auto add = [&args](const char *option, const std::string &value) {
        args.emplace_back(option);
        args.push_back(value);
    };
    for (const std::string &address : draft.cc)
        add("--cc", address);
    for (const std::string &address : draft.bcc)
        add("--bcc", address);
    if (!draft.subject.empty())
        add("--subject", draft.subject);
    if (!draft.body.empty())
        add("--body", draft.body);
    for (const std::string &path : draft.attachments)
        add("--attach", path);
    // Addresses last: xdg-email takes them as plain arguments, after the options.
    for (const std::string &address : draft.to)
        args.push_back(address);
    return args;
}

} // namespace

bool XdgEmailPresent()
{
    gchar *program = g_find_program_in_path("xdg-email");
    g_free(program);
    return program != nullptr;
}

ComposeResult ComposeWithXdgEmail(const MailDraft &draft)
{
    gchar *program = g_find_program_in_path("xdg-email");
    if (!program)
        return ComposeResult::Absent;
    const std::vector<std::string> args = Arguments(program, draft);
    g_free(program);
    std::vector<gchar *> argv;
    // argv borrows the strings of args; args lives to the end of the function, past the spawn.
    for (const std::string &arg : args)
        argv.push_back(const_cast<gchar *>(arg.c_str()));
    argv.push_back(nullptr);

    GPid pid = 0;
    GError *error = nullptr;
    // Not reaping the child lets waitpid below read its exit status.
    const auto flags = GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
    if (!g_spawn_async(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &pid, &error)) {
        g_clear_error(&error);
        return ComposeResult::Failed;
    }
    const auto deadline = std::chrono::steady_clock::now() + kVerdictWait;
    for (;;) {
        int status = 0;
        // Polled every 10 ms, about 500 times before the deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ComposeResult::Opened : ComposeResult::Failed;
        if (done < 0)
            return ComposeResult::Failed;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still running with the mail program: reap it whenever it ends.
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
            return ComposeResult::Opened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace kavo::mapi
