/*
 * Hands a MailDraft to the desktop portal's Email interface and waits for its verdict.
 * ComposeWithPortal opens a private session-bus connection and checks that the portal runs or can
 * be started. It packs the attachments as a descriptor list and the rest of the draft as an
 * options dictionary. It subscribes to the Response signal of a request path it names in advance,
 * calls ComposeEmail, then spins a private main context until the answer comes or a 60-second
 * timer fires. Calls share nothing but the token counter.
 */
#include "platform/mapi/PortalMail.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace kavo::mapi {
namespace {

constexpr const char *kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char *kPortalPath = "/org/freedesktop/portal/desktop";
// The portal answers once the composer is up (or refused); a user choosing a
// mail program in a dialog of the portal's takes a while.
constexpr guint kAnswerSeconds = 60;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using ConnectionPtr = std::unique_ptr<GDBusConnection, Unref>;

// A connection of our own to the session bus, never the process's shared one,
// and never one started on the fly (autolaunch): without a bus there is no
// portal.
ConnectionPtr SessionBus()
{
    // DBUS_SESSION_BUS_ADDRESS wins when it is non-empty; otherwise the socket in the runtime
    // folder is used, e.g. /run/user/1000 gives "unix:path=/run/user/1000/bus". When no usable
    // address is found, the function returns null without trying to connect.
    std::string address;
    if (const char *env = g_getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) {
        address = env;
    } else {
        gchar *socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
        if (g_file_test(socket, G_FILE_TEST_EXISTS))
            address = std::string("unix:path=") + socket;
        g_free(socket);
    }
    if (address.empty() || !g_dbus_is_supported_address(address.c_str(), nullptr))
        return nullptr;
    // As a message-bus connection it registers on connect and so gets the unique name that
    // RequestPath needs; a failed connect returns null.
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GError *error = nullptr;
    GDBusConnection *bus = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    g_clear_error(&error);
    return ConnectionPtr(bus);
}

// Calls the bus daemon with a 5-second timeout; a reply not of replyType, or any error, gives
// null. A non-null reply is the caller's to unref.
GVariant *CallBus(GDBusConnection *bus, const char *method, GVariant *arguments, const char *replyType)
{
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, arguments,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                  &error);
    g_clear_error(&error);
    return reply;
}

bool PortalOnBus(GDBusConnection *bus)
{
    // A running owner answers at once; failing that, a portal the bus can start on demand also
    // counts.
    if (GVariant *owned = CallBus(bus, "NameHasOwner", g_variant_new("(s)", kPortalName), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has)
            return true;
    }
    GVariant *names = CallBus(bus, "ListActivatableNames", nullptr, "(as)");
    if (!names)
        return false;
    const gchar **list = nullptr;
    // ^a&s borrows the strings from the reply, so only the array is freed, and that before the
    // reply goes.
    g_variant_get(names, "(^a&s)", &list);
    const bool activatable = list && g_strv_contains(list, kPortalName);
    g_free(list);
    g_variant_unref(names);
    return activatable;
}

GVariant *StringArray(const std::vector<std::string> &items)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const std::string &item : items)
        g_variant_builder_add(&builder, "s", item.c_str());
    return g_variant_builder_end(&builder);
}

// The request object the portal will answer on, named by our token
// (org.freedesktop.portal.Request): known before the call, so the answer
// cannot arrive before we listen for it.
std::string RequestPath(GDBusConnection *bus, const std::string &token)
{
    // ":1.42" with token "kavo4711_3" gives
    // /org/freedesktop/portal/desktop/request/1_42/kavo4711_3: the colon is dropped and the dots
    // become underscores.
    const char *unique = g_dbus_connection_get_unique_name(bus);
    std::string sender = unique && *unique == ':' ? unique + 1 : "";
    for (char &c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// response starts at 2, so an answer never filled in maps to Failed, like any code other than 0 or
// 1.
struct Answer {
    bool received = false;
    guint32 response = 2;
};

// received is set last, which ends the wait loop; the results dictionary is not used and is freed
// at once.
void OnResponse(GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *, GVariant *parameters,
                gpointer data)
{
    auto *answer = static_cast<Answer *>(data);
    GVariant *results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &answer->response, &results);
    g_variant_unref(results);
    answer->received = true;
}

gboolean OnTimeout(gpointer data)
{
    *static_cast<bool *>(data) = true;
    return G_SOURCE_REMOVE;
}

// Opens each attachment as the portal takes it: a path descriptor of the
// file itself. False when one cannot be opened.
bool AddAttachments(const MailDraft &draft, GUnixFDList *fds, GVariantBuilder *handles)
{
    for (const std::string &path : draft.attachments) {
        // O_PATH refers to the file without opening its contents; O_CLOEXEC keeps the descriptor
        // out of programs started meanwhile.
        const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return false;
        // The list keeps a duplicate and returns its index; that index is the handle sent, so two
        // attachments give handles 0 and 1.
        const gint index = g_unix_fd_list_append(fds, fd, nullptr);
        close(fd);  // the list holds its own copy
        if (index < 0)
            return false;
        g_variant_builder_add(handles, "h", index);
    }
    return true;
}

} // namespace

bool PortalPresent()
{
    const ConnectionPtr bus = SessionBus();
    return bus && PortalOnBus(bus.get());
}

ComposeResult ComposeWithPortal(const MailDraft &draft)
{
    const ConnectionPtr bus = SessionBus();
    if (!bus || !PortalOnBus(bus.get()))
        return ComposeResult::Absent;

    // The process id plus a per-process counter keep tokens distinct, e.g. "kavo4711_3", using
    // only characters an object path element allows.
    static std::atomic<unsigned> counter{0};
    const std::string token = "kavo" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::unique_ptr<GUnixFDList, Unref> fds(g_unix_fd_list_new());
    GVariantBuilder handles;
    g_variant_builder_init(&handles, G_VARIANT_TYPE("ah"));
    if (!AddAttachments(draft, fds.get(), &handles)) {
        g_variant_builder_clear(&handles);
        return ComposeResult::Failed;
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "attachment_fds", g_variant_builder_end(&handles));
    if (!draft.to.empty())
        g_variant_builder_add(&options, "{sv}", "addresses", StringArray(draft.to));
    if (!draft.cc.empty())
        g_variant_builder_add(&options, "{sv}", "cc", StringArray(draft.cc));
    if (!draft.bcc.empty())
        g_variant_builder_add(&options, "{sv}", "bcc", StringArray(draft.bcc));
    if (!draft.subject.empty())
        g_variant_builder_add(&options, "{sv}", "subject", g_variant_new_string(draft.subject.c_str()));
    if (!draft.body.empty())
        g_variant_builder_add(&options, "{sv}", "body", g_variant_new_string(draft.body.c_str()));

    // The answer is dispatched in a context of our own, so that waiting for it
    // runs nothing else of the program's.
    GMainContext *context = g_main_context_new();
    // Pushed before subscribing: GDBus delivers a subscription's signals in the context that was
    // thread-default when it was made, which is what lets the wait loop dispatch OnResponse.
    g_main_context_push_thread_default(context);
    Answer answer;
    const auto listen = [&](const char *requestPath) {
        return g_dbus_connection_signal_subscribe(bus.get(), nullptr, "org.freedesktop.portal.Request", "Response",
                                                  requestPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse,
                                                  &answer, nullptr);
    };
    const std::string requestPath = RequestPath(bus.get(), token);
    // Subscribed before the call, so a Response sent right after the reply is not lost.
    guint subscription = listen(requestPath.c_str());

    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), kPortalName, kPortalPath, "org.freedesktop.portal.Email", "ComposeEmail",
        g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 30000, fds.get(),
        nullptr, nullptr, &error);
    // Any call error, whether a missing interface or a 30-second timeout, yields Absent, so
    // Compose falls back to xdg-email.
    ComposeResult result = ComposeResult::Absent;  // no Email interface: another way may work
    if (reply) {
        // A portal older than request tokens names its request only now.
        const gchar *handle = nullptr;
        // &o borrows from the reply, so the comparison and the resubscription come before the
        // reply is unreffed.
        g_variant_get(reply, "(&o)", &handle);
        if (requestPath != handle) {
            g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
            subscription = listen(handle);
        }
        g_variant_unref(reply);
        bool timedOut = false;
        GSource *timeout = g_timeout_source_new_seconds(kAnswerSeconds);
        g_source_set_callback(timeout, OnTimeout, &timedOut, nullptr);
        g_source_attach(timeout, context);
        // Blocks until OnResponse or the timer sets its flag; the timer is destroyed afterwards so
        // it cannot fire later.
        while (!answer.received && !timedOut)
            g_main_context_iteration(context, TRUE);
        g_source_destroy(timeout);
        g_source_unref(timeout);
        // 0 means the composer opened and 1 that the user cancelled; any other code, or no answer
        // in time, is Failed.
        result = !answer.received        ? ComposeResult::Failed
                 : answer.response == 0 ? ComposeResult::Opened
                 : answer.response == 1 ? ComposeResult::Cancelled
                                        : ComposeResult::Failed;
    } else {
        g_clear_error(&error);
    }
    // Reached on every path, so no subscription outlives the local Answer its callback writes to.
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    g_main_context_pop_thread_default(context);
    // Let the unsubscription's clean-up run before the context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_unref(context);
    return result;
}

} // namespace kavo::mapi
