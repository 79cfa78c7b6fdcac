#pragma once
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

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

// Wraps an event handler so that whatever it throws goes to OnException
// right there, before it could unwind through Qt's own frames (Qt's widget
// code is not built to be unwound through).
template <class Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)](auto &&...args) {
        try {
            // Signals may carry more arguments than the handler takes.
            if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (...) {
            Application().HandleException(std::current_exception());
        }
    };
}

// The last resort behind Guarded(): QApplication that never lets an exception unwind through Qt: whatever an
// event handler throws is caught in notify() and handed to OnException.
class KavoApplication : public QApplication {
public:
    KavoApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
