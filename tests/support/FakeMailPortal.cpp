// A stand-in for the desktop portal's Email interface on a private session
// bus: answers ComposeEmail and writes what it was handed to a record file,
// one line each: "attachment|<O_PATH or not>|<the file's content through the
// descriptor>", "addresses|a,b", "subject|text". It answers the request with
// 0 (composer shown), or 1 (the user cancelled) for the subject "cancel".
//   fake_mail_portal RECORD_FILE
#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Path of the record file, set once from argv before the main loop runs.
std::string g_record;

// Declares only ComposeEmail and the version property; main registers this interface at the
// portal's object path.
const char *const kIntrospection =
    "<node><interface name='org.freedesktop.portal.Email'>"
    "<method name='ComposeEmail'><arg type='s' direction='in'/><arg type='a{sv}' direction='in'/>"
    "<arg type='o' direction='out'/></method>"
    "<property name='version' type='u' access='read'/></interface></node>";

// Reopens the file through /proc/self/fd, which works even for an O_PATH descriptor that cannot be
// read directly.
std::string ContentThrough(int fd)
{
    std::ifstream in("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Carries what Answer needs to emit Response after the method call has already returned.
struct PendingAnswer {
    GDBusConnection *bus;
    std::string sender, path;
    guint32 response;
};

// Emits Response to the caller alone on the request path, frees the answer, and returns
// G_SOURCE_REMOVE so the idle source runs only once.
gboolean Answer(gpointer data)
{
    auto *answer = static_cast<PendingAnswer *>(data);
    g_dbus_connection_emit_signal(answer->bus, answer->sender.c_str(), answer->path.c_str(),
                                  "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", answer->response, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                                  nullptr);
    delete answer;
    return G_SOURCE_REMOVE;
}

void OnCall(GDBusConnection *bus, const gchar *sender, const gchar *, const gchar *, const gchar *,
            GVariant *parameters, GDBusMethodInvocation *invocation, gpointer)
{
    // Opens in append mode, so calls within one test build up in the same record.
    std::ofstream record(g_record, std::ios::app);
    GVariant *options = g_variant_get_child_value(parameters, 1);
    GUnixFDList *fds = g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation));
    if (GVariant *handles = g_variant_lookup_value(options, "attachment_fds", G_VARIANT_TYPE("ah"))) {
        for (gsize i = 0; i < g_variant_n_children(handles); ++i) {
            gint32 handle = 0;
            g_variant_get_child(handles, i, "h", &handle);
            // Each handle indexes the message's fd list, and g_unix_fd_list_get returns a
            // duplicate, which is closed after reading.
            const int fd = fds ? g_unix_fd_list_get(fds, handle, nullptr) : -1;
            const bool pathOnly = fd >= 0 && (fcntl(fd, F_GETFL) & O_PATH) == O_PATH;
            record << "attachment|" << (pathOnly ? "O_PATH" : "not O_PATH") << "|" << (fd >= 0 ? ContentThrough(fd) : "")
                   << "\n";
            if (fd >= 0)
                close(fd);
        }
        g_variant_unref(handles);
    }
    std::string subject;
    if (const gchar **addresses = nullptr; g_variant_lookup(options, "addresses", "^a&s", &addresses)) {
        gchar *joined = g_strjoinv(",", const_cast<gchar **>(addresses));
        record << "addresses|" << joined << "\n";
        g_free(joined);
        g_free(addresses);
    }
    if (const gchar *text = nullptr; g_variant_lookup(options, "subject", "&s", &text)) {
        subject = text;
        record << "subject|" << subject << "\n";
    }
    const gchar *token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    // The request path uses the sender's unique name without its leading colon and with dots
    // turned into underscores, so :1.42 becomes 1_42, followed by handle_token or t.
    std::string name = sender + 1;
    for (char &c : name)
        if (c == '.')
            c = '_';
    const std::string path = std::string("/org/freedesktop/portal/desktop/request/") + name + "/" + token;
    g_variant_unref(options);
    // The record is closed before the reply, so the lines are written out by the time the caller
    // gets its answer.
    record.close();
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    // Response is deferred to an idle callback so that it follows the method return; the subject
    // cancel answers 1, and any other subject answers 0.
    g_idle_add(Answer, new PendingAnswer{bus, sender, path, subject == "cancel" ? 1u : 0u});
}

GVariant *OnProperty(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *, GError **,
                     gpointer)
{
    return g_variant_new_uint32(4);
}

} // namespace

int main(int argc, char **argv)
{
    // Needs exactly one argument, the record path, and otherwise exits with 64.
    if (argc != 2)
        return 64;
    g_record = argv[1];
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus)
        return 1;
    GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    const GDBusInterfaceVTable vtable{OnCall, OnProperty, nullptr, {}};
    if (!g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                           nullptr, nullptr, &error))
        return 1;
    // The name is claimed only after the object is registered, so the test's NameHasOwner poll
    // succeeds only once calls can be answered.
    g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                 nullptr, nullptr, nullptr);
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    // Runs until PrivateBus sends SIGTERM.
    g_main_loop_run(loop);
    return 0;
}
