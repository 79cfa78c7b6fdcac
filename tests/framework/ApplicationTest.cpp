/*
 * Checks that an exception thrown inside a handler wrapped by Guarded is delivered to
 * Application().OnException after a real click. It also checks that ScriptedDialogService records
 * each dialog call in order, with its caption and text, while answering from its queue.
 */
#include "framework/Application.h"
#include "framework/ScriptedDialogs.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Application, ExceptionFromAGuardedHandlerReachesOnException)
{
    std::string seen;
    // The hook rethrows the pointer to read the message. It is cleared at the end so later tests
    // do not write into this test's local.
    Application().OnException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            seen = ex.what();
        }
    };
    QPushButton button("x");
    QObject::connect(&button, &QPushButton::clicked, Guarded([] { throw std::runtime_error("from handler"); }));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(seen, "from handler");
    Application().OnException = nullptr;
}

TEST(ScriptedDialogs, RecordsAndAnswersInOrder)
{
    ScriptedDialogService dialogs;
    dialogs.answers = {mrNo};
    EXPECT_EQ(MessageDlg("Quit?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0), mrNo);
    EXPECT_EQ(SystemMessageBox(nullptr, "text", "Caption", MB_OK), IDOK);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    // A confirmation box is recorded with the caption "Confirm". The system box keeps the caption
    // it was given.
    EXPECT_EQ(dialogs.calls[0].caption, "Confirm");
    EXPECT_EQ(dialogs.calls[1].caption, "Caption");
    EXPECT_EQ(dialogs.calls[1].text, "text");
}
