#pragma once
// Events the wizard's lists and combo boxes need that Qt's widgets do not
// report as such: a key released, a mouse press with its position, focus
// gained and lost.
#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

class TControlHooks : public QObject {
public:
    static TControlHooks *Of(QWidget *control);

    std::function<void(int key)> OnKeyUp;
    std::function<void(QPoint position)> OnMouseDown;  // left or right button, in the control's coordinates
    std::function<void(QPoint position)> OnMouseUp;    // left button
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TControlHooks(QWidget *control);
};

// The key codes the handlers compare with, mapped from the real key. Keys
// without one read VK_NONE: Qt's own code for "." is 46, Delete's number
// here, and a key that types text must never pass for one that deletes.
enum : int { VK_NONE = 0, VK_RETURN = 13, VK_SPACE = 32, VK_INSERT = 45, VK_DELETE = 46 };

// The code of a key: the ones above, letters and digits as their capital
// characters, VK_NONE for any other key.
int VirtualKey(int qtKey);
