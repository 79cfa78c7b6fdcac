// What a screen reader says for the controls that carry no text of their
// own: the visible label or heading that names them. Lists and boxes also
// say what they hold where the heading does not.
//
// A combo box is spoken by its value and the label it is labelled by (Qt's
// Linux bridge ignores its own name), so its heading becomes its buddy as
// well; the heading of "GetZip" changes with the job and is read when spoken.
#include "app/wizard/KavoForm.h"
#include "shell/SystemListView.h"  // ahead of the form: the tree view keeps a QPointer to it
#include "ui_KavoForm.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

QString withoutAccelerator(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

void nameBy(QWidget *control, QLabel *label, const QString &description = {})
{
    control->setAccessibleName(withoutAccelerator(label->text()));
    if (!label->buddy())
        label->setBuddy(control);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

void name(QWidget *control, const QString &name, const QString &description = {})
{
    control->setAccessibleName(name);
    if (!description.isEmpty())
        control->setAccessibleDescription(description);
}

} // namespace

void TfrmKavo::nameControls()
{
    Ui::KavoForm &u = *ui;
    nameBy(u.ComboGetZip, u.lblGetZip, QStringLiteral("The folder or ZIP file to open"));
    name(u.SysTree1, QStringLiteral("Folders"), QStringLiteral("The folders to look for ZIP files in"));
    name(u.ListView1, QStringLiteral("ZIP files"), QStringLiteral("The ZIP files in the chosen folder"));
    nameBy(u.MemoAutoNoteShow, u.lblAutoNoteShowTitle, u.lblAutoNoteShowText->text());
    nameBy(u.OptionRunSetup, u.lblRunSetup);
    nameBy(u.OptionViewContents, u.Label13);
    nameBy(u.ListView2, u.lblZipContentsTitle,
           QStringLiteral("The files in the ZIP file; only the checked ones are unzipped"));
    nameBy(u.ComboDest, u.lblDestTitle, QStringLiteral("The folder the files are unzipped to"));
    name(u.SysTree2, QStringLiteral("Folders"), QStringLiteral("The folder the files are unzipped to"));
    nameBy(u.NewZipTxt, u.lblZipNameTitle, QStringLiteral("The new ZIP file's folder and name"));
    nameBy(u.MemoAutoNoteAdd, u.lblAutoNoteAddTitle, u.lblAutoNoteAddText->text());
    nameBy(u.ListView3, u.lblAddToZipTitle, QStringLiteral("The files that go into the ZIP file"));
    name(u.TabNote1->tabBar(), withoutAccelerator(u.lblOptionsTitle->text()));
    nameBy(u.TrackBar1, u.lblCompLevel, u.lblCompText->text());
}
