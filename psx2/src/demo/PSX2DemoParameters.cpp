#include "psx2/src/demo/PSX2DemoParameters.h"

#include "host/ee/ee.h"

PSX2DemoParameters DemoParams;

namespace {

// The menu program's numbers: decimal, not validated, kept to 16 bits.
unsigned short ParseDemoNumber(const char* text)
{
    unsigned short value = 0;
    for (const char* p = text; p && *p; ++p)
        value = static_cast<unsigned short>(value * 10 + (*p - 48));
    return value;
}

} // namespace

void PSX2DemoParameters::Init(int argc, char** argv)
{
    mGameplayTimeout = 300;
    mInactiveTimeout = 60;
    mVolumeLevel = 10;
    mStartInDemoMode = 1;
    mEndReason = DEMO_END_NONE;
    // Language, aspect, play mode and both time-outs come together or not at all.
    if (argc < 6 || !argv)
        return;
    unsigned short playMode = ParseDemoNumber(argv[3]);
    mInactiveTimeout = ParseDemoNumber(argv[4]);
    mGameplayTimeout = ParseDemoNumber(argv[5]);
    mStartInDemoMode = playMode == 1 ? 1 : 0;
}

void PSX2DemoParameters::Fini()
{
    eeRequestExit();
}
