/*
 * Opens documents, folders and URIs with the desktop's default application, starts programs
 * without waiting, checks whether a program is executable and reveals items in the file manager,
 * all reporting LaunchError codes. Relative paths are first made absolute against the caller's
 * folder by absoluteIn. A missing target is reported as a missing file or a missing folder by
 * notFoundCode. Opening tries GIO first and falls back to running xdg-open and reading its exit
 * status. ShowInFileManager falls back to OpenWithDefaultApplication when the D-Bus call gets no
 * reply.
 */
#include "platform/launch/Launch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace kavo::platform {
namespace {

// How long xdg-open may take before we stop waiting for its verdict: some
// openers stay in the foreground until the application closes.
constexpr auto kOpenerVerdictWait = std::chrono::seconds(5);

// cleanPath drops "." and ".." without resolving symlinks: "../a.txt" in /home/u/docs gives
// /home/u/a.txt.
QString absoluteIn(const QString &path, const QString &folder) {
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    QString base = folder.isEmpty() ? QDir::currentPath() : folder;
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// "http://...", "mailto:..." and the like; a path never has a scheme here.
bool looksLikeUri(const QString &text) {
    if (text.startsWith('/'))
        return false;
    QUrl url(text, QUrl::StrictMode);
    // A one-letter scheme is rejected, so text such as "c:notes" is treated as a path.
    return url.isValid() && url.scheme().size() > 1;
}

// The result depends on whether the parent folder exists: /x/y/z.txt with /x/y present gives
// LAUNCH_FILE_NOT_FOUND, and without /x/y gives LAUNCH_PATH_NOT_FOUND.
int notFoundCode(const QString &absolute) {
    return QFileInfo(QFileInfo(absolute).path()).isDir() ? LAUNCH_FILE_NOT_FOUND : LAUNCH_PATH_NOT_FOUND;
}

// Child-watch callback: GLib has already reaped the child, so only the pid is closed.
void reapChild(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

// Runs `xdg-open target` and turns its exit status into a launch result.
int openWithXdgOpen(const QByteArray &target) {
    gchar *opener = g_find_program_in_path("xdg-open");
    if (!opener)
        return LAUNCH_NO_ASSOCIATION;
    gchar *argv[] = {opener, const_cast<gchar *>(target.constData()), nullptr};
    GPid pid = 0;
    GError *error = nullptr;
    gboolean spawned = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error);
    g_free(opener);
    if (!spawned) {
        g_clear_error(&error);
        return LAUNCH_OUT_OF_RESOURCES;
    }
    // Polls with WNOHANG every 10 ms until the deadline, so the call blocks at most about
    // kOpenerVerdictWait.
    auto deadline = std::chrono::steady_clock::now() + kOpenerVerdictWait;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return LAUNCH_OK;
            // xdg-open: 2 = the file does not exist, 3 = no tool for it, others failed.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
                return LAUNCH_FILE_NOT_FOUND;
            return LAUNCH_NO_ASSOCIATION;
        }
        // A waitpid failure is reported as no association.
        if (done < 0)
            return LAUNCH_NO_ASSOCIATION;
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still running: it found something to run. Reap it whenever it ends.
            g_child_watch_add(pid, reapChild, nullptr);
            return LAUNCH_OK;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// True for a file starting with "#!", or with the four ELF magic bytes; a shorter file fails the
// ELF test.
bool hasProgramMagic(const QByteArray &path) {
    FILE *f = fopen(path.constData(), "rb");
    if (!f)
        return false;
    unsigned char head[4] = {};
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n >= 2 && head[0] == '#' && head[1] == '!')
        return true;
    return n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
}

} // namespace

int OpenWithDefaultApplication(const QString &path, const QString &folder) {
    if (path.isEmpty())
        return LAUNCH_FILE_NOT_FOUND;
    QByteArray uri;
    QByteArray target;
    // URI-looking text is opened as a URI only when no file of that name exists relative to
    // folder. Otherwise it is a path that must exist and is converted to a file URI.
    if (looksLikeUri(path) && !QFileInfo::exists(absoluteIn(path, folder))) {
        uri = path.toUtf8();
        target = uri;
    } else {
        QString absolute = absoluteIn(path, folder);
        if (!QFileInfo::exists(absolute))
            return notFoundCode(absolute);
        target = QFile::encodeName(absolute);
        gchar *fileUri = g_filename_to_uri(target.constData(), nullptr, nullptr);
        if (!fileUri)
            return LAUNCH_FILE_NOT_FOUND;
        uri = fileUri;
        g_free(fileUri);
    }
    GError *error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error))
        return LAUNCH_OK;
    g_clear_error(&error);
    // xdg-open receives the raw path or URI in `target`, not the file URI built for GIO.
    return openWithXdgOpen(target);
}

bool IsExecutableProgram(const QString &program, const QString &folder) {
    if (program.isEmpty())
        return false;
    // A bare name is only looked up on PATH; the other checks apply to paths.
    if (!program.contains('/')) {
        gchar *found = g_find_program_in_path(QFile::encodeName(program).constData());
        bool ok = found != nullptr;
        g_free(found);
        return ok;
    }
    QByteArray path = QFile::encodeName(absoluteIn(program, folder));
    struct stat st;
    return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0 &&
           hasProgramMagic(path);
}

// Validation order: the working folder must be a directory, then a path program must exist, be
// executable and not be a directory, and a bare name must be found on PATH. A relative path
// resolves against the working folder.
int StartProgram(const QString &program, const QString &parameters, const QString &folder) {
    if (program.isEmpty())
        return LAUNCH_FILE_NOT_FOUND;
    QByteArray workDir;
    if (!folder.isEmpty()) {
        if (!QFileInfo(folder).isDir())
            return LAUNCH_PATH_NOT_FOUND;
        workDir = QFile::encodeName(folder);
    }
    QByteArray executable;
    if (program.contains('/')) {
        QString absolute = absoluteIn(program, folder);
        QByteArray path = QFile::encodeName(absolute);
        if (!QFileInfo::exists(absolute))
            return notFoundCode(absolute);
        if (access(path.constData(), X_OK) != 0 || QFileInfo(absolute).isDir())
            return LAUNCH_ACCESS_DENIED;
        executable = path;
    } else {
        gchar *found = g_find_program_in_path(QFile::encodeName(program).constData());
        if (!found)
            return LAUNCH_FILE_NOT_FOUND;
        executable = found;
        g_free(found);
    }

    gchar **args = nullptr;
    QByteArray params = parameters.trimmed().toUtf8();
    // Shell rules split `-a "b c"` into -a and b c; on a parse failure the whole text becomes one
    // argument.
    if (!params.isEmpty() && !g_shell_parse_argv(params.constData(), nullptr, &args, nullptr)) {
        // Unbalanced quotes: pass the text whole rather than guess.
        args = g_new0(gchar *, 2);
        args[0] = g_strdup(params.constData());
    }
    guint count = args ? g_strv_length(args) : 0;
    // count+2 slots: the executable, the parameters and the NULL terminator g_strfreev needs.
    gchar **argv = g_new0(gchar *, count + 2);
    argv[0] = g_strdup(executable.constData());
    for (guint i = 0; i < count; ++i)
        argv[i + 1] = g_strdup(args[i]);
    g_strfreev(args);

    GError *error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib detaches the program, so it leaves no zombie.
    gboolean ok = g_spawn_async(workDir.isEmpty() ? nullptr : workDir.constData(), argv, nullptr,
                                G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    g_strfreev(argv);
    if (ok)
        return LAUNCH_OK;
    // Only an EACCES spawn error maps to access denied; every other failure is reported as out of
    // resources.
    int code = error && error->code == G_SPAWN_ERROR_ACCES ? LAUNCH_ACCESS_DENIED : LAUNCH_OUT_OF_RESOURCES;
    g_clear_error(&error);
    return code;
}

int ShowInFileManager(const QString &path) {
    QString absolute = absoluteIn(path, {});
    // A dangling symlink still counts as existing, so it can be shown.
    if (!QFileInfo::exists(absolute) && !QFileInfo(absolute).isSymLink())
        return notFoundCode(absolute);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                           "org.freedesktop.FileManager1", "ShowItems");
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        // Blocks up to 5000 ms; an error reply or timeout falls through to the fallback.
        QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return LAUNCH_OK;
    }
    QFileInfo info(absolute);
    // Opens a real directory itself; a file or any symlink, even one to a folder, opens its
    // containing folder.
    return OpenWithDefaultApplication(info.isDir() && !info.isSymLink() ? absolute : info.absolutePath());
}

} // namespace kavo::platform
