/*
 * Turns the state of the game pads into words of menu buttons, one set per pad, and runs the
 * registered triggers from them. Service has ReadPad rebuild the words of each pad, stick
 * directions included, and then, when mFilterAutoRepeat is set, thins held buttons down to a press
 * and timed repeats, calling FireButton for each. The state is static and indexed by pad, so a
 * pad's words stand until it is read again. Pads come from pPadManager; without a manager or a
 * pad, nothing reads as pressed.
 */
#include "Global/src/fe/FEInputs.h"

#include "Global/src/pad/GlobalPadManager.h"
#include "bWare/inc/bMemory.h"

unsigned int cFEInputs::mActivePads = 0xFF;
unsigned int cFEInputs::mPadsID[NUM_PADS] = {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80};
unsigned char cFEInputs::mReadPad = 1;
unsigned char cFEInputs::mAnalogMenuInput = 1;
unsigned char cFEInputs::mFilterAutoRepeat = 0;
unsigned int cFEInputs::mWhichPad = 0;
bPList<tInputTrigger> cFEInputs::mTriggerList;
unsigned int cFEInputs::mButtons[NUM_PADS];
unsigned int cFEInputs::mRisingButtons[NUM_PADS];
unsigned int cFEInputs::mFallingButtons[NUM_PADS];
unsigned int cFEInputs::mIconButtons[NUM_PADS];
unsigned int cFEInputs::mPadScratch[NUM_PADS][NUM_REPEAT_BUTTONS];
unsigned int cFEInputs::mAutoFireState[NUM_PADS][NUM_REPEAT_BUTTONS];
unsigned int cFEInputs::mAutoFireCount[NUM_PADS][NUM_REPEAT_BUTTONS];
float cFEInputs::mAutoFireDelay[NUM_PADS][NUM_REPEAT_BUTTONS];
tFEAnalogStick cFEInputs::mAnalogStick1[NUM_PADS];
tFEAnalogStick cFEInputs::mAnalogStick2[NUM_PADS];
cFEInputs* cFEInputs::mFEInputs = nullptr;

namespace {

// The button word's actions in bit order; the edge words use the first
// thirteen, whose bits are 1 << (action - PAD_FE_UP).
constexpr ePadActions kButtonActions[] = {
    PAD_FE_UP,           PAD_FE_DOWN,           PAD_FE_LEFT,           PAD_FE_RIGHT,          PAD_FE_ACCEPT,
    PAD_FE_BACK,         PAD_FE_START,          PAD_FE_OPTIONAL1,      PAD_FE_OPTIONAL2,      PAD_FE_LEFT_TRIGGER1,
    PAD_FE_LEFT_TRIGGER2, PAD_FE_RIGHT_TRIGGER1, PAD_FE_RIGHT_TRIGGER2, PAD_FE_REBOOT_BACK,
};
constexpr int kEdgeActions = PAD_FE_RIGHT_TRIGGER2 - PAD_FE_UP + 1;

// A held button repeats first after this long, then at the shorter period.
constexpr float kFirstRepeatDelay = 0.26666668f;
constexpr float kRepeatPeriod = 0.1f;

// Outside a radius of 64 from the centre a stick counts as moved; past 64
// along an axis it also reads as a direction.
constexpr int kDeadZoneSquared = 4096;
constexpr int kDirectionThreshold = 64;

// Null covers a missing manager and an index out of range, and the table entry itself may be null,
// so callers test the result before using it.
tGlobalPad* PadOf(unsigned short pad)
{
    if (!pPadManager || pad >= cFEInputs::NUM_PADS)
        return nullptr;
    return pPadManager->m_aPads[pad];
}

}  // namespace

void cFEInputs::Initialize()
{
    // A repeated call stops here and leaves the button state in use untouched.
    if (mFEInputs)
        return;
    mFEInputs = bNEW(cFEInputs)();
    ResetButtonStates();
    for (int pad = 0; pad < NUM_PADS; ++pad)
        mPadsID[pad] = 1u << pad;
}

// Also forgets the holds, so with repeats on, a button still down counts as a new press at the
// next Service. mAutoFireDelay needs no clearing because Service sets it when a hold begins,
// before counting it down.
void cFEInputs::ResetButtonStates()
{
    for (int pad = 0; pad < NUM_PADS; ++pad) {
        mButtons[pad] = 0;
        mRisingButtons[pad] = 0;
        mFallingButtons[pad] = 0;
        mIconButtons[pad] = 0;
        for (int b = 0; b < NUM_REPEAT_BUTTONS; ++b) {
            mPadScratch[pad][b] = 0;
            mAutoFireState[pad][b] = 0;
            mAutoFireCount[pad][b] = 0;
        }
    }
}

tGlobalPad* cFEInputs::ConnectedActivePad(unsigned short pad)
{
    if (!IsPadActive(pad))
        return nullptr;
    tGlobalPad* p = PadOf(pad);
    if (!p || !p->IsConnected())
        return nullptr;
    return p;
}

// Unlike the overload that takes a pad, this asks each existing pad without checking that it is
// connected or active.
bool cFEInputs::IsPadPressed(ePadActions action)
{
    for (unsigned short pad = 0; pad < NUM_PADS; ++pad) {
        tGlobalPad* p = PadOf(pad);
        if (p && p->IsPressed(action, true))
            return true;
    }
    return false;
}

bool cFEInputs::IsPadPressed(unsigned short pad, ePadActions action)
{
    tGlobalPad* p = ConnectedActivePad(pad);
    return p && p->IsPressed(action, true);
}

bool cFEInputs::IsPadJustPressed(unsigned short pad, ePadActions action)
{
    tGlobalPad* p = ConnectedActivePad(pad);
    return p && p->JustPressed(action, true);
}

bool cFEInputs::IsAnyButtonPressed()
{
    for (unsigned short pad = 0; pad < NUM_PADS; ++pad) {
        tGlobalPad* p = PadOf(pad);
        if (!p || !p->IsConnected())
            continue;
        if (IsPadActive(pad)) {
            for (int action = 0; action < PAD_NUM_ACTIONS; ++action)
                if (p->IsPressed(action, true))
                    return true;
        }
        // Sticks count even on a connected pad that is not active. With mAnalogMenuInput at 0 both
        // reads return 0, leaving only the buttons to count.
        if (ReadAnalog2(pad) || ReadAnalog1(pad))
            return true;
    }
    return false;
}

// Stores the stick's offset from the centre and returns its direction bits. The stored offset uses
// a round dead zone, the bits a limit per axis, so the two can differ: offsets of 50 and 50 give
// 5000, above 4096, and are stored, yet neither passes 64 and no direction is returned. An x of
// 200 with y at 127 stores 72 and 0 and returns FEB_RIGHT.
unsigned int cFEInputs::ReadStick(int x, int y, tFEAnalogStick& stick)
{
    const int dx = x - 128;
    const int dy = (255 - y) - 128;  // up is positive
    if (dx * dx + dy * dy > kDeadZoneSquared) {
        stick.x = static_cast<short>(dx);
        stick.y = static_cast<short>(dy);
    } else {
        stick.x = 0;
        stick.y = 0;
    }
    if (!mAnalogMenuInput)
        return 0;
    unsigned int bits = 0;
    if (dx < -kDirectionThreshold)
        bits |= FEB_LEFT;
    else if (dx > kDirectionThreshold)
        bits |= FEB_RIGHT;
    if (dy < -kDirectionThreshold)
        bits |= FEB_DOWN;
    else if (dy > kDirectionThreshold)
        bits |= FEB_UP;
    return bits;
}

unsigned int cFEInputs::ReadAnalog1(unsigned short pad)
{
    tGlobalPad* p = PadOf(pad);
    if (!p)
        return 0;
    return ReadStick(p->Analog1x(), p->Analog1y(), mAnalogStick1[pad]);
}

unsigned int cFEInputs::ReadAnalog2(unsigned short pad)
{
    tGlobalPad* p = PadOf(pad);
    if (!p)
        return 0;
    return ReadStick(p->Analog2x(), p->Analog2y(), mAnalogStick2[pad]);
}

void cFEInputs::ReadPad(unsigned short pad)
{
    if (pad >= NUM_PADS)
        return;
    // Cleared before the pad is looked up, so a pad that is unplugged or made inactive reads as
    // nothing held instead of keeping its last words.
    mButtons[pad] = 0;
    mRisingButtons[pad] = 0;
    mFallingButtons[pad] = 0;
    mIconButtons[pad] = 0;
    tGlobalPad* p = ConnectedActivePad(pad);
    if (!p)
        return;

    unsigned int buttons = 0;
    for (unsigned int bit = 0; bit < sizeof(kButtonActions) / sizeof(kButtonActions[0]); ++bit)
        if (IsPadPressed(pad, kButtonActions[bit]))
            buttons |= 1u << bit;
    // The left stick steers the menus as the direction pad does.
    buttons |= ReadAnalog2(pad);
    mButtons[pad] = buttons;

    // Only the lowest action is kept: if bits 0 and 4 go down together, the word is 1. The falling
    // word works the same way.
    for (int bit = 0; bit < kEdgeActions; ++bit) {
        if (p->JustPressed(PAD_FE_UP + bit, true)) {
            mRisingButtons[pad] = 1u << bit;
            break;
        }
    }
    for (int bit = 0; bit < kEdgeActions; ++bit) {
        if (p->JustReleased(PAD_FE_UP + bit, true)) {
            mFallingButtons[pad] = 1u << bit;
            break;
        }
    }
    // Here the releases are all gathered, so bits 0 and 4 let go together give 0x11.
    for (int bit = 0; bit < kEdgeActions; ++bit)
        if (p->JustReleased(PAD_FE_UP + bit, true))
            mIconButtons[pad] |= 1u << bit;
}

// Runs the action of each trigger whose criteria accept the pad. The next node is fetched after
// the action returns, so an action must leave its own trigger in the list. The result is true even
// when no trigger acted.
bool cFEInputs::FireButton(int pad)
{
    mWhichPad = static_cast<unsigned int>(pad);
    for (bPNode* node = mTriggerList.GetHead(); node != mTriggerList.EndOfList(); node = node->GetNext()) {
        tInputTrigger* trigger = bPList<tInputTrigger>::ObjectOf(node);
        if (trigger && trigger->Criteria && trigger->Criteria(pad) && trigger->Action)
            trigger->Action(pad, 0, 0, trigger->actionParam);
    }
    return true;
}

// With calls 0.05 seconds apart, a held button fires at once, again on the sixth call after that,
// when 0.267 has run below zero, and then on every second call.
bool cFEInputs::Service(float seconds)
{
    bool fired = false;
    for (unsigned short pad = 0; pad < NUM_PADS; ++pad) {
        ReadPad(pad);
        // A pad with nothing held and no edges ends its holds, so the next press fires at once
        // instead of resuming an old countdown.
        if ((mButtons[pad] | mRisingButtons[pad] | mFallingButtons[pad] | mIconButtons[pad]) == 0) {
            for (int b = 0; b < NUM_REPEAT_BUTTONS; ++b)
                mPadScratch[pad][b] = 0;
            continue;
        }
        // Without the filter, held bits stay set on each call and no trigger is run from here.
        if (!mFilterAutoRepeat)
            continue;
        for (int b = 0; b < NUM_REPEAT_BUTTONS; ++b) {
            const unsigned int bit = 1u << b;
            if ((mButtons[pad] & bit) == 0)
                continue;
            if (mAutoFireState[pad][b] && mPadScratch[pad][b] == 1) {
                mAutoFireDelay[pad][b] -= seconds;
                if (mAutoFireDelay[pad][b] > 0.0f) {
                    // Hidden between repeats, so code that reads mButtons after Service sees the
                    // button only on the calls where it fires.
                    mButtons[pad] &= ~bit;
                    continue;
                }
                // The delay restarts from the full period; time overshot by a long frame is
                // dropped, so one call never fires a button twice.
                mAutoFireDelay[pad][b] = kRepeatPeriod;
            } else {
                mPadScratch[pad][b] = 1;
                mAutoFireState[pad][b] = 1;
                mAutoFireDelay[pad][b] = kFirstRepeatDelay;
                mAutoFireCount[pad][b] = 0;
            }
            fired = FireButton(pad);
        }
    }
    return fired;
}
