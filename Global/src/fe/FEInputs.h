// The front end's view of the eight pads: per pad, the front-end buttons
// held, the first one that went down or came up this frame, every one that
// came up, and both sticks. Read once a frame before the screens and the
// engine look at it.
#pragma once

#include "Global/src/pad/GlobalPad.h"
#include "bWare/inc/bList.h"

// A reaction to a repeated button: Criteria picks the pads it applies to.
struct tInputTrigger {
    bool (*Criteria)(int pad);
    void (*Action)(int pad, int, int, int param);
    unsigned int mysef;
    unsigned int ptr;
    int actionParam;
};

struct tFEAnalogStick {
    short x, y;
};

// Front-end button word bits, one per PAD_FE_ action from PAD_FE_UP on.
enum {
    FEB_UP = 0x1,
    FEB_DOWN = 0x2,
    FEB_LEFT = 0x4,
    FEB_RIGHT = 0x8,
    FEB_ACCEPT = 0x10,
    FEB_BACK = 0x20,
    FEB_START = 0x40,
    FEB_OPTIONAL1 = 0x80,
    FEB_OPTIONAL2 = 0x100,
    FEB_LEFT_TRIGGER1 = 0x200,
    FEB_LEFT_TRIGGER2 = 0x400,
    FEB_RIGHT_TRIGGER1 = 0x800,
    FEB_RIGHT_TRIGGER2 = 0x1000,
    FEB_REBOOT_BACK = 0x2000,
};

class cFEInputs {
public:
    static constexpr int NUM_PADS = 8;
    static constexpr int NUM_REPEAT_BUTTONS = 14;

    static void Initialize();
    static void ResetButtonStates();
    // True when a trigger pass ran.
    static bool Service(float seconds);
    static void ReadPad(unsigned short pad);
    static unsigned int ReadAnalog1(unsigned short pad);
    static unsigned int ReadAnalog2(unsigned short pad);
    // Any pad, active or not, connected or not.
    static bool IsPadPressed(ePadActions action);
    static bool IsPadPressed(unsigned short pad, ePadActions action);
    static bool IsPadJustPressed(unsigned short pad, ePadActions action);
    static bool IsAnyButtonPressed();
    static void SetReadPad(bool read) { mReadPad = read; }

    static void SetPadsAsActive(unsigned int mask) { mActivePads = mask; }
    static bool IsPadActive(unsigned short pad) { return pad < NUM_PADS && (mActivePads & mPadsID[pad]) != 0; }

    static unsigned int mActivePads;
    static unsigned int mPadsID[NUM_PADS];
    static unsigned char mReadPad;
    static unsigned char mAnalogMenuInput;
    static unsigned char mFilterAutoRepeat;
    static unsigned int mWhichPad;
    static bPList<tInputTrigger> mTriggerList;
    static unsigned int mButtons[NUM_PADS];
    static unsigned int mRisingButtons[NUM_PADS];
    static unsigned int mFallingButtons[NUM_PADS];
    static unsigned int mIconButtons[NUM_PADS];
    static unsigned int mPadScratch[NUM_PADS][NUM_REPEAT_BUTTONS];
    static unsigned int mAutoFireState[NUM_PADS][NUM_REPEAT_BUTTONS];
    static unsigned int mAutoFireCount[NUM_PADS][NUM_REPEAT_BUTTONS];
    static float mAutoFireDelay[NUM_PADS][NUM_REPEAT_BUTTONS];
    static tFEAnalogStick mAnalogStick1[NUM_PADS];
    static tFEAnalogStick mAnalogStick2[NUM_PADS];

    // The token the front-end manager keeps; made once by Initialize.
    static cFEInputs* mFEInputs;

private:
    static tGlobalPad* ConnectedActivePad(unsigned short pad);
    static unsigned int ReadStick(int x, int y, tFEAnalogStick& stick);
    static bool FireButton(int pad);
};
