#pragma once
// Scoped update and cursor brackets: restored however the scope is left.

#include <QCursor>
#include <QWidget>

namespace kavo::shell {

// Remembers only the widget's own setting: a parent that has updates off for
// a moment (a stacked widget switching pages does) must not leave this widget
// switched off for good once the parent turns them back on.
class UpdateBracket {
public:
    explicit UpdateBracket(QWidget *widget)
        : m_widget(widget), m_was(!widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdateBracket() { m_widget->setUpdatesEnabled(m_was); }
    UpdateBracket(const UpdateBracket &) = delete;
    UpdateBracket &operator=(const UpdateBracket &) = delete;

private:
    QWidget *m_widget;
    bool m_was;
};

// The hour-glass on one control.
class HourGlass {
public:
    explicit HourGlass(QWidget *widget)
        : m_widget(widget), m_had(widget->testAttribute(Qt::WA_SetCursor)), m_cursor(widget->cursor())
    {
        m_widget->setCursor(Qt::WaitCursor);
    }
    ~HourGlass()
    {
        if (m_had)
            m_widget->setCursor(m_cursor);
        else
            m_widget->unsetCursor();
    }
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;

private:
    QWidget *m_widget;
    bool m_had;
    QCursor m_cursor;
};

} // namespace kavo::shell
