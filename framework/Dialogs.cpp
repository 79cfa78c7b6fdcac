/*
 * Sends every modal dialog to one DialogService: the Qt-backed one unless another was installed
 * with SetDialogService. The free functions only forward to Dialogs(). The Qt service maps the
 * program's button sets, flags and answers onto QMessageBox and QFileDialog, and turns every way
 * of closing a box back into one of the program's answer codes.
 */
#include "framework/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

class QtDialogService final : public DialogService {
public:
    // The unnamed int is the help context, which this service does not use.
    int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int,
                   TMsgDlgButtons defaultButton) override
    {
        QMessageBox box(iconOf(type), MsgDlgTitle(type), text, QMessageBox::NoButton, QApplication::activeWindow());
        struct Choice { TMsgDlgBtn bit; const char *caption; QMessageBox::ButtonRole role; int result; };
        // The table fixes both the order in which buttons are added and the answer each returns;
        // mbHelp has no row, so it adds no button.
        static const Choice choices[] = {
            {mbYes, "&Yes", QMessageBox::YesRole, mrYes},
            {mbNo, "&No", QMessageBox::NoRole, mrNo},
            {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
            {mbCancel, "Cancel", QMessageBox::RejectRole, mrCancel},
            {mbAbort, "&Abort", QMessageBox::RejectRole, mrAbort},
            {mbRetry, "&Retry", QMessageBox::AcceptRole, mrRetry},
            {mbIgnore, "&Ignore", QMessageBox::AcceptRole, mrIgnore},
            {mbAll, "&All", QMessageBox::YesRole, mrAll},
            {mbNoToAll, "N&o to All", QMessageBox::NoRole, mrNoToAll},
            {mbYesToAll, "Yes to &All", QMessageBox::YesRole, mrYesToAll},
        };
        QList<QPair<QAbstractButton *, int>> made;
        QAbstractButton *chosenDefault = nullptr;
        for (const Choice &c : choices) {
            if (!(buttons & c.bit))
                continue;
            made.append({box.addButton(QString::fromUtf8(c.caption), c.role), c.result});
            if (defaultButton & c.bit)
                chosenDefault = made.last().first;
        }
        // With no listed bit set, e.g. buttons == mbHelp or 0, a lone OK button is shown so the
        // box can still be closed.
        if (made.isEmpty())
            made.append({box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk});
        // A default bit that names no shown button is ignored. For mbYes|mbNo with default mbNo,
        // No is the default; with default 0 the first shown button, Yes, is.
        box.setDefaultButton(qobject_cast<QPushButton *>(chosenDefault ? chosenDefault : made.first().first));
        box.exec();
        // Answers are matched by button pointer, since several buttons share a role.
        for (const auto &[button, result] : made)
            if (box.clickedButton() == button)
                return result;
        // Closed with Esc or the title bar: the Cancel answer the caller expects.
        return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
    }

    int systemMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) override
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Only the icon bits are read; any value other than the four listed shows no icon.
        switch (flags & MB_ICONMASK) {
        case MB_ICONHAND: icon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
        case MB_ICONASTERISK: icon = QMessageBox::Information; break;
        }
        QMessageBox::StandardButtons buttons;
        // Type codes other than the five listed, MB_OK included, give a single OK button.
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MB_ABORTRETRYIGNORE: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
        case MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; break;
        case MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
        default: buttons = QMessageBox::Ok; break;
        }
        QMessageBox box(icon, caption, text, buttons, owner ? owner->window() : QApplication::activeWindow());
        switch (box.exec()) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Abort: return IDABORT;
        case QMessageBox::Retry: return IDRETRY;
        case QMessageBox::Ignore: return IDIGNORE;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        // Any other result gives IDCANCEL, or IDOK when the box was a plain MB_OK one.
        default: return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        }
    }

    QStringList openFiles(QWidget *owner, const QString &title, const QString &folder, const QString &filter,
                          bool multi) override
    {
        if (multi)
            return QFileDialog::getOpenFileNames(owner, title, folder, filter);
        const QString file = QFileDialog::getOpenFileName(owner, title, folder, filter);
        // A cancelled single-file dialog returns an empty string, turned into an empty list so
        // both modes report a cancel the same way.
        return file.isEmpty() ? QStringList() : QStringList{file};
    }

    QString saveFile(QWidget *owner, const QString &title, const QString &folder, const QString &fileName,
                     const QString &filter) override
    {
        // Folder "docs" and name "a.txt" give "docs/a.txt"; when either one is empty, the other is
        // used alone.
        const QString start = fileName.isEmpty() ? folder : folder.isEmpty() ? fileName : folder + '/' + fileName;
        // The dialog itself asks nothing about overwriting an existing file.
        return QFileDialog::getSaveFileName(owner, title, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    }

private:
    static QMessageBox::Icon iconOf(TMsgDlgType type)
    {
        switch (type) {
        case TMsgDlgType::mtWarning: return QMessageBox::Warning;
        case TMsgDlgType::mtError: return QMessageBox::Critical;
        case TMsgDlgType::mtInformation: return QMessageBox::Information;
        case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
        case TMsgDlgType::mtCustom: break;
        }
        return QMessageBox::NoIcon;
    }
};

// Not owned; set and cleared only through SetDialogService.
DialogService *g_service = nullptr;

} // namespace

QString MsgDlgTitle(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    // mtCustom takes the application's display name as its title.
    return QApplication::applicationDisplayName();
}

void SetDialogService(DialogService *service) { g_service = service; }

DialogService &Dialogs()
{
    // The real service is built on first use; an installed service takes its place on every call
    // while it is set.
    static QtDialogService real;
    return g_service ? *g_service : real;
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
               TMsgDlgButtons defaultButton)
{
    return Dialogs().messageDlg(text, type, buttons, helpContext, defaultButton);
}

int SystemMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    return Dialogs().systemMessageBox(owner, text, caption, flags);
}

QStringList OpenFileDialog(QWidget *owner, const QString &title, const QString &folder, const QString &filter,
                           bool multi)
{
    return Dialogs().openFiles(owner, title, folder, filter, multi);
}

QString SaveFileDialog(QWidget *owner, const QString &title, const QString &folder, const QString &filter,
                       const QString &fileName)
{
    // fileName comes last in this function's parameters but before filter in the service call.
    return Dialogs().saveFile(owner, title, folder, fileName, filter);
}
