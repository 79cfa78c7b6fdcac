#include "tests/common/TestHome.h"

#include "framework/Application.h"
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    kavo::test::enterPrivateHome();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    // The program's own application object, so exceptions escaping a handler
    // reach Application().OnException as they do in the program.
    KavoApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
