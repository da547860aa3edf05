// One application object for the whole test program, offscreen.
#include "ui/toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (InitUserInterface(argc, argv) < 0)
        return 1;
    return RUN_ALL_TESTS();
}
