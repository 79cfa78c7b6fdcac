/*
 * Finds the control that gets the focus when a page shows. It walks the focus chain from the page,
 * skipping widgets outside the page or not reachable by Tab. For an option button, it hands over
 * the checked button of the button's sibling group instead.
 */
#include "app/wizard/PageFocus.h"

#include <QRadioButton>
#include <QWidget>

namespace {

bool takesTab(const QWidget *control, const QWidget *page)
{
    return control->isVisibleTo(page) && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) &&
           !control->focusProxy();
}

// Option buttons share a group when they share a parent, as Qt's own
// auto-exclusive buttons do.
QWidget *checkedSibling(QRadioButton *option, const QWidget *page)
{
    // A checked or non-exclusive button is its own answer, and so is an unchecked one with no
    // reachable checked sibling.
    if (option->isChecked() || !option->autoExclusive())
        return option;
    for (QRadioButton *sibling : option->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly))
        if (sibling->isChecked() && takesTab(sibling, page))
            return sibling;
    return option;
}

} // namespace

QWidget *FirstControl(QWidget *page)
{
    for (QWidget *control = page->nextInFocusChain(); control && control != page;
         control = control->nextInFocusChain()) {
        if (!page->isAncestorOf(control) || !takesTab(control, page))
            continue;
        if (auto *option = qobject_cast<QRadioButton *>(control))
            return checkedSibling(option, page);
        return control;
    }
    return nullptr;
}
