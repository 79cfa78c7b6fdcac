#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QStackedWidget;
class QWidget;

// A notebook of named pages over a QStackedWidget (the page's objectName is
// its name). Selecting the page already shown, or no page, changes nothing
// and raises no OnPageChanged.
class TNotebook : public QObject {
    Q_OBJECT
public:
    explicit TNotebook(QStackedWidget *pages, QObject *parent = nullptr);

    QString ActivePage() const;
    int PageIndex() const;
    int PageCount() const;
    QString PageName(int index) const;
    int IndexOfPage(const QString &name) const;
    QWidget *Page(const QString &name) const;
    QStackedWidget *Pages() const { return m_pages; }

    // Returns false when no page has that name.
    bool SetActivePage(const QString &name);
    void SetPageIndex(int index);

    std::function<void()> OnPageChanged;

private:
    QStackedWidget *m_pages;
};
