#pragma once
#include "framework/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

// A dialog service for tests: records every dialog and answers it from a
// queue (or a responder), never showing anything. Installs itself while alive.
class ScriptedDialogService final : public DialogService {
public:
    struct Call {
        QString kind;     // "MessageDlg", "SystemMessageBox", "OpenFiles", "SaveFile"
        QString caption;  // title (MessageDlg: from the kind)
        QString text;
        unsigned buttons = 0;  // TMsgDlgButtons or MB_* flags
        int helpContext = 0;
        unsigned defaultButton = 0;  // MessageDlg: the button Enter presses, 0 for the first
    };

    ScriptedDialogService();
    ~ScriptedDialogService() override;

    // Answers used in order; when empty, the responder decides, else a
    // cancel-like answer (mrCancel / IDOK for an OK-only box / no file).
    std::deque<int> answers;
    std::deque<QStringList> fileAnswers;
    std::function<int(const Call &)> responder;
    std::vector<Call> calls;

    int messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                   TMsgDlgButtons defaultButton) override;
    int systemMessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags) override;
    QStringList openFiles(QWidget *owner, const QString &title, const QString &folder, const QString &filter,
                          bool multi) override;
    QString saveFile(QWidget *owner, const QString &title, const QString &folder, const QString &fileName,
                     const QString &filter) override;

private:
    int answer(const Call &call, int fallback);
    QStringList fileAnswer(const Call &call);
};
