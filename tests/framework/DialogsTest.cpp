// The program's real dialogs as a screen reader meets them: what they say,
// and a name for every control Tab reaches in them.
#include "framework/Dialogs.h"
#include "tests/common/AccessibleNames.h"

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
        heard.unnamed = kavo::test::UnnamedControls(dialog);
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
