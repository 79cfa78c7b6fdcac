/*
 * Stores a control's help context as a dynamic Qt property; missing and zero both read as 0,
 * meaning none.
 */
#include "framework/HelpContext.h"

#include <QVariant>
#include <QWidget>

static const char *const kHelpContext = "helpContext";

void SetHelpContext(QWidget *control, int context)
{
    control->setProperty(kHelpContext, context);
}

int HelpContextOf(const QWidget *control)
{
    return control->property(kHelpContext).toInt();
}

int NearestHelpContext(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (const int context = HelpContextOf(w))
            return context;
        // The search stops at the enclosing window, so a dialog never takes its owner's context.
        if (w->isWindow())
            break;
    }
    return 0;
}
