// What a demo disc's menu program tells the game when it starts it: how long
// a visitor may play, how long the game may sit idle, and whether to run as
// an attract demo; and why the demo ended.
#pragma once

enum DemoEndReason {
    DEMO_END_NONE = 0,
    ROLLING_DEMO_INTERRUPTED = 1,
    ROLLING_DEMO_COMPLETE = 2,
    DEMO_INACTIVITY_TIMEOUT = 3,
    DEMO_GAMEPLAY_TIMEOUT = 4,
    DEMO_GAMEPLAY_DONE = 5,
    DEMO_QUIT = 6,
};

class DemoParameters {
public:
    virtual ~DemoParameters() {}
    virtual void Init(int argc, char** argv) = 0;
    virtual void Fini() = 0;
    virtual bool IsStandAloneDemo() = 0;

    unsigned int mGameplayTimeout = 300;  // seconds of play in all; 0 = no limit
    unsigned int mInactiveTimeout = 60;   // seconds without input; 0 = no limit
    unsigned int mVolumeLevel = 10;
    unsigned char mStartInDemoMode = 1;
    DemoEndReason mEndReason = DEMO_END_NONE;
};
