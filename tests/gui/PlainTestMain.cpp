/*
 * Runs GoogleTest's tests after testenv::Setup has prepared the process's environment.
 */
#include <gtest/gtest.h>

#include "TestEnv.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testenv::Setup();
    return RUN_ALL_TESTS();
}
