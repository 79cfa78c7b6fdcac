#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

// Help commands understood by the help window the program installs.
enum THelpCommand : int { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_FINDER = 11 };

// The application object: title, help file, the one place where exceptions
// escaping an event handler end up, the activate event, and a way to let
// pending events run from inside a long handler.
class TApplication {
public:
    QString Title;
    QString HelpFile;
    std::function<void(std::exception_ptr)> OnException;
    std::function<void()> OnActivate;
    // Shows help; installed by the program (a help window of its own).
    std::function<bool(int command, int data)> OnHelp;

    void ProcessMessages();
    bool HelpCommand(int command, int data);
    bool HelpContext(int context) { return HelpCommand(HELP_CONTEXT, context); }
    // Hands an exception to OnException, or reports it on stderr without one.
    void HandleException(std::exception_ptr error);
};

TApplication &Application();

// QApplication that never lets an exception unwind through Qt: whatever an
// event handler throws is caught in notify() and handed to OnException.
class KavoApplication : public QApplication {
public:
    KavoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
