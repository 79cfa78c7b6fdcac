/*
 * Exercises the widget helpers. TNotebook switches the pages of a QStackedWidget by object name,
 * and TButtonRoles maps Enter and Escape to a default button and cancel buttons in a live window.
 * The tests also cover a double-click hook on a radio button and help contexts found on the
 * nearest widget outwards that has one. The Window fixture builds a shown, active window so that
 * key clicks reach the focused widget.
 */
#include "framework/ButtonRoles.h"
#include "framework/ControlEvents.h"
#include "framework/HelpContext.h"
#include "framework/Notebook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(Notebook, PageChangedFiresOnlyOnARealChange)
{
    QStackedWidget stack;
    for (const char *name : {"One", "Two"}) {
        auto *page = new QWidget;
        page->setObjectName(name);
        stack.addWidget(page);
    }
    TNotebook book(&stack);
    int changes = 0;
    book.OnPageChanged = [&] { ++changes; };
    EXPECT_TRUE(book.SetActivePage("Two"));
    // Selecting the page already shown still succeeds but must not fire OnPageChanged; together
    // with the miss below, changes stays at 1.
    EXPECT_TRUE(book.SetActivePage("Two"));
    EXPECT_FALSE(book.SetActivePage("Missing"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(book.ActivePage(), "Two");
}

namespace {
struct Window {
    QWidget window;
    QLineEdit *edit = new QLineEdit;
    QPlainTextEdit *memo = new QPlainTextEdit;
    QPushButton *back = new QPushButton("Back"), *about = new QPushButton("About"), *next = new QPushButton("Next");
    TButtonRoles *roles = new TButtonRoles(&window);
    int backs = 0, abouts = 0, nexts = 0;
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo), static_cast<QWidget *>(back),
                           static_cast<QWidget *>(about), static_cast<QWidget *>(next)})
            layout->addWidget(w);
        QObject::connect(back, &QPushButton::clicked, [this] { ++backs; });
        QObject::connect(about, &QPushButton::clicked, [this] { ++abouts; });
        QObject::connect(next, &QPushButton::clicked, [this] { ++nexts; });
        roles->SetDefault(next, true);
        roles->AddCancel(back);
        roles->AddCancel(about);
        window.show();
        // setFocus only takes effect in the active window, so the window is shown and activated
        // before any key is sent.
        QApplication::setActiveWindow(&window);
    }
    void key(QWidget *target, Qt::Key k)
    {
        target->setFocus();
        QTest::keyClick(target, k);
        QTest::qWait(150);  // animateClick fires after a short delay
    }
};
} // namespace

TEST(ButtonRoles, EnterPressesDefaultEscPressesFirstEnabledCancel)
{
    Window w;
    w.key(w.edit, Qt::Key_Return);
    EXPECT_EQ(w.nexts, 1);
    w.key(w.memo, Qt::Key_Return);  // a memo keeps Enter
    EXPECT_EQ(w.nexts, 1);
    w.key(w.edit, Qt::Key_Escape);
    EXPECT_EQ(w.backs, 1);
    // With Back disabled, Escape moves on to the next cancel button in the order they were added,
    // About.
    w.back->setEnabled(false);
    w.key(w.edit, Qt::Key_Escape);
    EXPECT_EQ(w.abouts, 1);
    // Clearing the default leaves Enter with no button to press, so the count stays at 1.
    w.roles->SetDefault(w.next, false);
    w.key(w.edit, Qt::Key_Return);
    EXPECT_EQ(w.nexts, 1);
}

TEST(ControlEvents, DoubleClickOnRadioButton)
{
    QRadioButton radio("choice");
    radio.show();
    int doubles = 0;
    OnDblClick(&radio, [&] { ++doubles; });
    QTest::mouseDClick(&radio, Qt::LeftButton);
    EXPECT_EQ(doubles, 1);
}

TEST(HelpContext, NearestNonZeroOutwards)
{
    QWidget page;
    auto *inner = new QWidget(&page);
    auto *control = new QLineEdit(inner);
    // No widget in the chain has a context yet, so the lookup yields 0. The page's 140 is then
    // found from the control two levels down, until the control's own 19 wins.
    EXPECT_EQ(NearestHelpContext(control), 0);
    SetHelpContext(&page, 140);
    EXPECT_EQ(NearestHelpContext(control), 140);
    SetHelpContext(control, 19);
    EXPECT_EQ(NearestHelpContext(control), 19);
}
