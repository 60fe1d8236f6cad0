/*
 * Keeps the one global demo parameter object, which sceeDemoStart fills and sceeDemoEnd finishes;
 * the language and aspect numbers are parsed but not kept.
 */
#include "psx2/src/demo/PSX2DemoParameters.h"

#include "psx2/src/demo/sceeDemo.h"

PSX2DemoParameters DemoParams;

void PSX2DemoParameters::Init(int argc, char** argv)
{
    mGameplayTimeout = 300;
    mInactiveTimeout = 60;
    mVolumeLevel = 10;
    mStartInDemoMode = 1;
    mEndReason = DEMO_END_NONE;
    // An ordinary start from the disc has only the program's own path.
    if (argc < 2)
        return;
    unsigned short language = 0, aspect = 0, playMode = 0, inactive = 0, gameplay = 0;
    if (!sceeDemoStart(argc, argv, &language, &aspect, &playMode, &inactive, &gameplay))
        return;
    mGameplayTimeout = gameplay;
    mInactiveTimeout = inactive;
    // Only play mode 1 selects demo mode; 0, 2 or any other number gives 0.
    mStartInDemoMode = playMode == 1 ? 1 : 0;
}

void PSX2DemoParameters::Fini()
{
    sceeDemoEnd();
}
