#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Message dialog kinds; the kind also gives the dialog's title.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9, mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;

enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

// System message box flags and answers, with their customary values.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40, MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

QString MsgDlgTitle(TMsgDlgType type);

// Every modal dialog of the program goes through one service, so that tests
// can answer dialogs and see what was asked.
class DialogService {
public:
    virtual ~DialogService() = default;
    // defaultButton: the one Enter presses; 0 for the first one shown.
    virtual int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                           TMsgDlgButtons defaultButton) = 0;
    virtual int systemMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) = 0;
    virtual QStringList openFiles(QWidget *owner, const QString &title, const QString &folder,
                                  const QString &filter, bool multi) = 0;
    virtual QString saveFile(QWidget *owner, const QString &title, const QString &folder,
                             const QString &fileName, const QString &filter) = 0;
};

// Installs a service (not owned); nullptr restores the real dialogs.
void SetDialogService(DialogService *service);
DialogService &Dialogs();

// A question whose first answer destroys something passes the harmless one
// as its default button.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
               TMsgDlgButtons defaultButton = 0);
int SystemMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags);
QStringList OpenFileDialog(QWidget *owner, const QString &title, const QString &folder,
                           const QString &filter, bool multi);
QString SaveFileDialog(QWidget *owner, const QString &title, const QString &folder,
                       const QString &filter, const QString &fileName = {});
