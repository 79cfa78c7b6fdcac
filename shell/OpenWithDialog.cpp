/*
 * Builds a modal chooser listing the applications the platform offers for a file, each row keeping
 * its application id under kAppIdRole. Open, or a double-click, goes through the overridden
 * accept, which launches the selected id with OpenFileWith and stores the result before closing;
 * ShowOpenWithDialog checks the file and the list first and maps the outcome to a launch code.
 */
#include "shell/OpenWithDialog.h"

#include "framework/Dialogs.h"
#include "platform/launch/Launch.h"
#include "platform/launch/OpenWith.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace kavo::shell {
namespace {
constexpr int kAppIdRole = Qt::UserRole + 1;
}

using namespace kavo::platform;

OpenWithDialog::OpenWithDialog(const QString &path, QWidget *parent) : QDialog(parent), m_path(path) {
    setWindowTitle(tr("Open With"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(tr("Choose the program you want to use to open this file:\n%1")
                                  .arg(QFileInfo(path).fileName()), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    m_list = new QListWidget(this);
    for (const AppChoice &c : ApplicationsForFile(path)) {
        auto *item = new QListWidgetItem(QIcon::fromTheme(c.iconName), c.name, m_list);
        item->setData(kAppIdRole, c.id);
    }
    // Preselecting the first row lets Open work at once without a click.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString OpenWithDialog::SelectedAppId() const {
    QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(kAppIdRole).toString() : QString();
}

void OpenWithDialog::accept() {
    QString id = SelectedAppId();
    // With no row chosen the dialog stays open and m_result stays 0.
    if (id.isEmpty())
        return;
    m_result = OpenFileWith(m_path, id);
    QDialog::accept();
}

int ShowOpenWithDialog(const QString &path, QWidget *owner) {
    if (!QFileInfo::exists(path))
        return LAUNCH_FILE_NOT_FOUND;
    OpenWithDialog dialog(path, owner);
    // The list is filled in the constructor, so an empty one means no application; the information
    // box is shown instead of an empty chooser.
    if (dialog.List()->count() == 0) {
        MessageDlg(QObject::tr("No program is installed that can open \"%1\".").arg(QFileInfo(path).fileName()),
                   TMsgDlgType::mtInformation, mbOK, 0);
        return LAUNCH_NO_ASSOCIATION;
    }
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.LaunchResult();
}

} // namespace kavo::shell
