/*
 * Lists the applications that can open a file and opens a file with a chosen one through GIO's
 * application registry. ContentTypeOf guesses a content type from the file name and its first 4096
 * bytes. ApplicationsForFile uses that type to list the default application first, then the
 * others, skipping repeated ids. OpenFileWith launches a file with an application named by such an
 * id.
 */
#include "platform/launch/OpenWith.h"

#include "platform/launch/Launch.h"

#include <QFile>
#include <QFileInfo>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace kavo::platform {
namespace {

QString iconNameOf(GAppInfo *app) {
    GIcon *icon = g_app_info_get_icon(app);
    // Only themed icons yield a name, and only the first of their names is kept; other icon types
    // give an empty name.
    if (!icon || !G_IS_THEMED_ICON(icon))
        return {};
    const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    return names && names[0] ? QString::fromUtf8(names[0]) : QString();
}

// Skips applications without an id. The linear id check keeps the default, listed first, from
// being added again without its isDefault flag.
void appendChoice(QList<AppChoice> &out, GAppInfo *app, bool isDefault) {
    const char *id = g_app_info_get_id(app);
    if (!id)
        return;
    QString appId = QString::fromUtf8(id);
    for (const AppChoice &c : out)
        if (c.id == appId)
            return;
    out.append({appId, QString::fromUtf8(g_app_info_get_display_name(app)), iconNameOf(app), isDefault});
}

} // namespace

QString ContentTypeOf(const QString &path) {
    QByteArray head;
    QFile file(path);
    // An unreadable file leaves `head` empty, so the type is guessed from the name alone.
    if (file.open(QIODevice::ReadOnly))
        head = file.read(4096);
    QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    gchar *type = g_content_type_guess(name.constData(), reinterpret_cast<const guchar *>(head.constData()),
                                       gsize(head.size()), nullptr);
    QString result = QString::fromUtf8(type);
    g_free(type);
    return result;
}

QList<AppChoice> ApplicationsForFile(const QString &path) {
    QList<AppChoice> out;
    QByteArray type = ContentTypeOf(path).toUtf8();
    // FALSE lets the default be an application that cannot take URIs.
    if (GAppInfo *def = g_app_info_get_default_for_type(type.constData(), FALSE)) {
        appendChoice(out, def, true);
        g_object_unref(def);
    }
    GList *all = g_app_info_get_all_for_type(type.constData());
    for (GList *l = all; l; l = l->next)
        appendChoice(out, G_APP_INFO(l->data), false);
    g_list_free_full(all, g_object_unref);
    return out;
}

int OpenFileWith(const QString &path, const QString &appId) {
    if (!QFileInfo::exists(path))
        return LAUNCH_FILE_NOT_FOUND;
    GDesktopAppInfo *app = g_desktop_app_info_new(appId.toUtf8().constData());
    // An unknown desktop id yields null and is reported as no association.
    if (!app)
        return LAUNCH_NO_ASSOCIATION;
    GFile *file = g_file_new_for_path(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
    // A one-element list on the stack, so no GList needs freeing.
    GList files = {file, nullptr, nullptr};
    GError *error = nullptr;
    // The error is discarded; any launch failure is reported as LAUNCH_NO_ASSOCIATION.
    gboolean ok = g_app_info_launch(G_APP_INFO(app), &files, nullptr, &error);
    g_clear_error(&error);
    g_object_unref(file);
    g_object_unref(app);
    return ok ? LAUNCH_OK : LAUNCH_NO_ASSOCIATION;
}

} // namespace kavo::platform
