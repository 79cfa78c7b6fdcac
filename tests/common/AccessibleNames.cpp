#include "tests/common/AccessibleNames.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTabWidget>
#include <QWidget>

namespace kavo::test {

namespace {

bool takesTab(const QWidget *control)
{
    return control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy();
}

// What Tab reaches: the shown page's controls and the buttons under it, and
// the controls on the other tabs of a shown tab widget, a Ctrl+Tab away.
QList<QWidget *> reachable(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *control : window->findChildren<QWidget *>())
        if (control->isVisible() && takesTab(control))
            controls += control;
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        if (!tabs->isVisible())
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            for (QWidget *control : tabs->widget(i)->findChildren<QWidget *>())
                if (tabs->isTabEnabled(i) && control->isVisibleTo(tabs->widget(i)) && takesTab(control) &&
                    !controls.contains(control))
                    controls += control;
    }
    return controls;
}

// A combo box speaks its value and the label it is labelled by, so the
// relation names it as well as a name does.
bool named(QWidget *control)
{
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(control);
    if (!spoken)
        return false;
    if (!spoken->text(QAccessible::Name).trimmed().isEmpty())
        return true;
    for (const auto &[label, relation] : spoken->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

QStringList UnnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *control : reachable(window))
        if (!named(control))
            unnamed += control->objectName() + " (" + control->metaObject()->className() + ')';
    return unnamed;
}

} // namespace kavo::test
