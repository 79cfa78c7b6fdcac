/*
 * Records each dialog request in calls and answers it from queues, so tests can script dialogs
 * without showing any. A message box takes the next queued int, then the responder's answer, then
 * a fallback. A file dialog takes the next queued list, or else gets nothing. Construction
 * installs the service through SetDialogService and destruction clears it.
 */
#include "framework/ScriptedDialogs.h"

ScriptedDialogService::ScriptedDialogService() { SetDialogService(this); }

ScriptedDialogService::~ScriptedDialogService() { SetDialogService(nullptr); }

int ScriptedDialogService::answer(const Call &call, int fallback)
{
    // The call is logged before any answer is chosen, so calls holds every request even when
    // nothing is queued.
    calls.push_back(call);
    if (!answers.empty()) {
        const int result = answers.front();
        answers.pop_front();
        return result;
    }
    return responder ? responder(call) : fallback;
}

QStringList ScriptedDialogService::fileAnswer(const Call &call)
{
    calls.push_back(call);
    if (fileAnswers.empty())
        return {};
    QStringList files = fileAnswers.front();
    fileAnswers.pop_front();
    return files;
}

int ScriptedDialogService::messageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                                      TMsgDlgButtons defaultButton)
{
    // An unanswered MessageDlg yields mrCancel, and the recorded caption is the title MsgDlgTitle
    // gives for the type.
    return answer({"MessageDlg", MsgDlgTitle(type), text, buttons, helpContext, defaultButton}, mrCancel);
}

int ScriptedDialogService::systemMessageBox(QWidget *, const QString &text, const QString &caption, unsigned flags)
{
    // A box whose MB_TYPEMASK bits equal MB_OK has a single button, so its fallback is IDOK; any
    // other box falls back to IDCANCEL.
    return answer({"SystemMessageBox", caption, text, flags, 0}, (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL);
}

QStringList ScriptedDialogService::openFiles(QWidget *, const QString &title, const QString &folder,
                                             const QString &, bool multi)
{
    // multi is recorded in the buttons field as 1 or 0.
    return fileAnswer({"OpenFiles", title, folder, multi ? 1u : 0u, 0});
}

QString ScriptedDialogService::saveFile(QWidget *, const QString &title, const QString &folder,
                                        const QString &, const QString &)
{
    const QStringList files = fileAnswer({"SaveFile", title, folder, 0, 0});
    // Only the first queued name is used; an empty or missing list gives an empty string.
    return files.isEmpty() ? QString() : files.first();
}
