/*
 * Treats a QStackedWidget as pages looked up by object name. Every change of page goes through
 * SetPageIndex, which moves keyboard focus along and then raises OnPageChanged. Lookups by name
 * scan the pages in order, so with duplicate names the first page wins.
 */
#include "framework/Notebook.h"

#include <QApplication>
#include <QStackedWidget>

TNotebook::TNotebook(QStackedWidget *pages, QObject *parent)
    : QObject(parent), m_pages(pages)
{
}

QString TNotebook::ActivePage() const
{
    QWidget *page = m_pages->currentWidget();
    return page ? page->objectName() : QString();
}

int TNotebook::PageIndex() const { return m_pages->currentIndex(); }
int TNotebook::PageCount() const { return m_pages->count(); }

QString TNotebook::PageName(int index) const
{
    QWidget *page = m_pages->widget(index);
    return page ? page->objectName() : QString();
}

int TNotebook::IndexOfPage(const QString &name) const
{
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i)->objectName() == name)
            return i;
    return -1;
}

QWidget *TNotebook::Page(const QString &name) const
{
    const int index = IndexOfPage(name);
    return index < 0 ? nullptr : m_pages->widget(index);
}

bool TNotebook::SetActivePage(const QString &name)
{
    const int index = IndexOfPage(name);
    if (index < 0)
        return false;
    SetPageIndex(index);
    return true;
}

void TNotebook::SetPageIndex(int index)
{
    // Out-of-range indices and the current index are ignored, so neither moves focus nor raises
    // OnPageChanged.
    if (index < 0 || index >= m_pages->count() || index == m_pages->currentIndex())
        return;
    // Focus is read before switching, while it still sits on the old page.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInside = focus && m_pages->isAncestorOf(focus);
    m_pages->setCurrentIndex(index);
    if (focusInside) {
        // Focus follows into the new page, to its first focusable control.
        QWidget *page = m_pages->currentWidget();
        // Walks the focus chain from the page until it returns to the page or ends, and takes the
        // first enabled, visible, tab-focusable descendant. A page with none gives focus to the
        // stack itself.
        QWidget *next = page->nextInFocusChain();
        while (next && next != page && !(page->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(page)
                                         && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (next && next != page)
            next->setFocus(Qt::TabFocusReason);
        else
            m_pages->setFocus();
    }
    if (OnPageChanged)
        OnPageChanged();
}
