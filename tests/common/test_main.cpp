// Every test program starts like the game: a headless console whose memory
// pool 0 holds one block before the first test runs.
#include <gtest/gtest.h>

#include "bWare/inc/bEntryPoint.h"
#include "host/ee/ee.h"

int main(int argc, char** argv)
{
    eeConfig config;
    config.headless = true;
    config.heapMegabytes = 64;
    eeInit(config);
    bEntryPoint();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
