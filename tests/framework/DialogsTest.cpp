// The program's real dialogs as a screen reader meets them: what they say,
// and a name for every control Tab reaches in them.
#include "framework/Dialogs.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Everything the dialog's accessible tree says, names and descriptions.
QString spokenText(QAccessibleInterface *node, int depth = 0)
{
    if (!node || depth > 20)
        return {};
    QString text = node->text(QAccessible::Name) + '\n' + node->text(QAccessible::Description) + '\n';
    for (int i = 0; i < node->childCount(); ++i)
        text += spokenText(node->child(i), depth + 1);
    return text;
}

bool named(QWidget *control)
{
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(control);
    if (!spoken)
        return false;
    if (!spoken->text(QAccessible::Name).trimmed().isEmpty())
        return true;
    for (const auto &[label, relation] : spoken->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            return true;
    return false;
}

struct Heard {
    QString text;
    QStringList unnamed;
};

// Reads the modal dialog once it is up, then closes it.
void readAndClose(Heard &heard)
{
    QTimer::singleShot(50, [&heard] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        heard.text = spokenText(QAccessible::queryAccessibleInterface(dialog));
        for (QWidget *control : dialog->findChildren<QWidget *>())
            if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
                !control->focusProxy() && !named(control))
                heard.unnamed += control->objectName() + " (" + control->metaObject()->className() + ')';
        dialog->reject();
    });
}

} // namespace

TEST(RealDialogs, SpeakTheirTextAndNameTheirControls)
{
    SetDialogService(nullptr);
    Heard box;
    readAndClose(box);
    MessageDlg(QStringLiteral("Remove the file \"a.txt\"?"), TMsgDlgType::mtConfirmation, mbYes | mbNo, 0);
    EXPECT_TRUE(box.text.contains(QStringLiteral("Remove the file \"a.txt\"?"))) << box.text.toStdString();
    EXPECT_TRUE(box.unnamed.isEmpty()) << box.unnamed.join(", ").toStdString();

    Heard files;
    readAndClose(files);
    OpenFileDialog(nullptr, QStringLiteral("Add Files"), QDir::homePath(), QString(), true);
    EXPECT_TRUE(files.text.contains(QStringLiteral("Add Files"))) << files.text.toStdString();
    EXPECT_TRUE(files.unnamed.isEmpty()) << files.unnamed.join(", ").toStdString();
}
