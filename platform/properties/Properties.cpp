/*
 * Gives a file's properties in two ways: it asks the file manager over the session bus to show its
 * own sheet, or it gathers labelled facts for a sheet shown elsewhere. FileFacts takes names,
 * paths and dates from QFileInfo and the rest from three helpers: a GIO type description, an lstat
 * permission string and a locale-formatted size.
 */
#include "platform/properties/Properties.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <gio/gio.h>
#include <sys/stat.h>

namespace kavo::platform {
namespace {

bool askFileManager(const QString &absolute) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItemProperties");
    call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QString typeDescription(const QFileInfo &info) {
    // Checked first because exists() follows the link, so a dangling link has nothing to describe.
    if (info.isSymLink() && !info.exists())
        return QObject::tr("Broken link");
    QByteArray name = QFile::encodeName(info.fileName());
    gchar *type = nullptr;
    if (info.isDir()) {
        type = g_strdup("inode/directory");
    } else {
        QByteArray head;
        QFile file(info.absoluteFilePath());
        // Up to 4096 bytes of content aid the guess; an unreadable file is guessed by its name
        // alone.
        if (file.open(QIODevice::ReadOnly))
            head = file.read(4096);
        type = g_content_type_guess(name.constData(), reinterpret_cast<const guchar *>(head.constData()),
                                    gsize(head.size()), nullptr);
    }
    gchar *description = g_content_type_get_description(type);
    QString result = QString::fromUtf8(description);
    g_free(description);
    g_free(type);
    return result;
}

QString permissionText(const QByteArray &path) {
    struct stat st;
    if (lstat(path.constData(), &st) != 0)
        return {};
    const char letters[] = "rwxrwxrwx";
    QString bits;
    // lstat reports a link's own mode, and 0400 >> i walks from owner read down to others execute.
    // So mode 0100644 gives "rw-r--r-- (0644)", the octal part masked to 07777 and padded to four
    // digits.
    for (int i = 0; i < 9; ++i)
        bits += (st.st_mode & (0400 >> i)) ? QChar(letters[i]) : QChar('-');
    return QStringLiteral("%1 (%2)").arg(bits).arg(st.st_mode & 07777, 4, 8, QChar('0'));
}

QString sizeText(const QFileInfo &info) {
    QLocale locale;
    // Group separators are forced on, so 1536 bytes read "1,536 bytes (1.50 KiB)" in an English
    // locale; a folder counts its entries, hidden ones included, without . and ..
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (info.isDir()) {
        qsizetype count = QDir(info.absoluteFilePath())
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                              .size();
        return QObject::tr("%1 items").arg(locale.toString(qlonglong(count)));
    }
    return QObject::tr("%1 bytes (%2)")
        .arg(locale.toString(info.size()), locale.formattedDataSize(info.size()));
}

} // namespace

bool ShowPropertiesInFileManager(const QString &path) { return askFileManager(QFileInfo(path).absoluteFilePath()); }

QList<QPair<QString, QString>> FileFacts(const QString &path) {
    const QFileInfo info(path);
    return {
        {QObject::tr("Name"), info.fileName()},
        {QObject::tr("Type"), typeDescription(info)},
        {QObject::tr("Location"), info.absolutePath()},
        {QObject::tr("Size"), sizeText(info)},
        {QObject::tr("Modified"), QLocale().toString(info.lastModified(), QLocale::LongFormat)},
        {QObject::tr("Permissions"), permissionText(QFile::encodeName(info.absoluteFilePath()))},
    };
}

} // namespace kavo::platform
