/*
 * Provides the application object as one function-local static, reached through Application().
 * Exceptions from event handlers reach HandleException either through Guarded() or when
 * KavoApplication::notify catches what escaped. The QApplication subclass also turns the
 * application becoming active into OnActivate.
 */
#include "framework/Application.h"

#include <QGuiApplication>
#include <cstdio>

TApplication &Application()
{
    static TApplication app;
    return app;
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TApplication::HelpCommand(int command, int data)
{
    return OnHelp ? OnHelp(command, data) : false;
}

void TApplication::HandleException(std::exception_ptr error)
{
    if (OnException) {
        // A faulty handler must not take the program down either.
        try {
            OnException(error);
        } catch (...) {
        }
        return;
    }
    // Without a handler the exception is rethrown only so its type can be matched and its message
    // printed; nothing propagates further.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kavo32: unhandled error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kavo32: unhandled error\n");
    }
}

KavoApplication::KavoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The lambda looks OnActivate up on every activation, so it may be set or replaced after
    // construction.
    QObject::connect(this, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && Application().OnActivate)
            Application().OnActivate();
    });
}

bool KavoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleException(std::current_exception());
        return false;
    }
}
