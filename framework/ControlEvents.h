#pragma once
#include <QObject>
#include <functional>

class QWidget;

// Click and double-click events for controls that have none of their own
// (radio buttons, labels). A double click on a radio button also checks it
// first, as the first click of the pair does.
class TControlEvents : public QObject {
    Q_OBJECT
public:
    static TControlEvents *Of(QWidget *control);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TControlEvents(QWidget *control);
};

inline void OnClick(QWidget *control, std::function<void()> handler)
{
    TControlEvents::Of(control)->OnClick = std::move(handler);
}
inline void OnDblClick(QWidget *control, std::function<void()> handler)
{
    TControlEvents::Of(control)->OnDblClick = std::move(handler);
}
