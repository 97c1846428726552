// The test runner's entry on every back end: the back end set up, then GoogleTest.
#include "runtime/testing/testing.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    rt::testing::BackEnd backEnd(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
