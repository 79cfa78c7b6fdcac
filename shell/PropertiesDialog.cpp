/*
 * Shows a file's properties, first asking the file manager and otherwise building a form of the
 * facts platform::FileFacts returns. Each value label is named after its row label, which is how
 * Value finds it again.
 */
#include "shell/PropertiesDialog.h"

#include "platform/launch/Launch.h"
#include "platform/properties/Properties.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kavo::shell {

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("%1 Properties").arg(QFileInfo(path).fileName()));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (const auto &[label, value] : platform::FileFacts(path)) {
        auto *field = new QLabel(value, this);
        field->setObjectName(label);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label + ":", field);
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString FilePropertiesDialog::Value(const QString &label) const
{
    auto *field = findChild<QLabel *>(label);
    return field ? field->text() : QString();
}

int ShowItemProperties(const QString &path, QWidget *owner)
{
    const QFileInfo info(path);
    // A broken symbolic link fails QFileInfo::exists but is still accepted, since isSymLink holds
    // for it.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return platform::LAUNCH_FILE_NOT_FOUND;
    if (platform::ShowPropertiesInFileManager(path))
        return platform::LAUNCH_OK;
    auto *dialog = new FilePropertiesDialog(path, owner);
    // Nothing keeps a pointer to the modeless sheet, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return platform::LAUNCH_OK;
}

} // namespace kavo::shell
