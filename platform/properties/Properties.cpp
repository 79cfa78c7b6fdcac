#include "platform/properties/Properties.h"

#include "platform/launch/Launch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QUrl>
#include <QVBoxLayout>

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
    if (info.isSymLink() && !info.exists())
        return QObject::tr("Broken link");
    QByteArray name = QFile::encodeName(info.fileName());
    gchar *type = nullptr;
    if (info.isDir()) {
        type = g_strdup("inode/directory");
    } else {
        QByteArray head;
        QFile file(info.absoluteFilePath());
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
    for (int i = 0; i < 9; ++i)
        bits += (st.st_mode & (0400 >> i)) ? QChar(letters[i]) : QChar('-');
    return QStringLiteral("%1 (%2)").arg(bits).arg(st.st_mode & 07777, 4, 8, QChar('0'));
}

QString sizeText(const QFileInfo &info) {
    QLocale locale;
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

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent) {
    QFileInfo info(path);
    setWindowTitle(tr("%1 Properties").arg(info.fileName()));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto add = [&](const QString &label, const QString &value) {
        auto *field = new QLabel(value, this);
        field->setObjectName(label);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label + ":", field);
    };
    add(tr("Name"), info.fileName());
    add(tr("Type"), typeDescription(info));
    add(tr("Location"), info.absolutePath());
    add(tr("Size"), sizeText(info));
    add(tr("Modified"), QLocale().toString(info.lastModified(), QLocale::LongFormat));
    add(tr("Permissions"), permissionText(QFile::encodeName(info.absoluteFilePath())));
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString FilePropertiesDialog::Value(const QString &label) const {
    auto *field = findChild<QLabel *>(label);
    return field ? field->text() : QString();
}

int ShowItemProperties(const QString &path, QWidget *owner) {
    QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return LAUNCH_FILE_NOT_FOUND;
    if (askFileManager(info.absoluteFilePath()))
        return LAUNCH_OK;
    auto *dialog = new FilePropertiesDialog(path, owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return LAUNCH_OK;
}

} // namespace kavo::platform
