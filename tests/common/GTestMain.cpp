/*
 * Runs every Google Test case after first switching to a private HOME.
 */
#include "tests/common/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    kavo::test::enterPrivateHome();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
