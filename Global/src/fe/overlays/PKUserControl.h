// The choose-sides screen: every connected pad is an icon its owner moves
// left to the away side, right to the home side, or back to the middle
// (no side); a pad on a side may lock itself to a playing position. Used
// before a match and from the pause menu. Each move is written into the
// match data at once; accept in a match re-binds the teams' controllers.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEObject;
class FEString;
class tEvent;
class tEventHandlerNode;
class tEventManager;
struct tGameData;

class cPKUserControl : public cPackage {
public:
    static constexpr int NUM_PADS = 8;
    static constexpr int SIDE_SLOTS = 5;
    static constexpr int EMPTY_SLOT = 9;
    // The directions of the move messages.
    static constexpr unsigned MOVE_LEFT = 2;
    static constexpr unsigned MOVE_RIGHT = 3;

    explicit cPKUserControl(const char* packageName);
    ~cPKUserControl() override;

    void Service(float) override {}
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    virtual void UpdatePadPositions();

    void InitVisuals();
    void UpdatePadVisuals();
    void SyncRealToVisual(bool clearUnlocked);
    void MovePad(unsigned direction, unsigned padMask);
    void Disconnect(unsigned pad);
    void HandleLockButtonPressed(unsigned padMask);
    bool IsDesiredPositionLockable(unsigned pad, int position, int team) const;
    static int EventHandler(void* object, tEvent* event);

    // The label of a lock position: "C", "LD", "RD", "LW", "RW"; a space
    // for none.
    static const char* LockLabel(int position);

    tGameData* mGameData;
    FEObject* mPadPos[NUM_PADS];
    FEObject* mPads[NUM_PADS];
    FEObject* mReady[NUM_PADS];
    FEString* mLockPosition[NUM_PADS];
    int32_t mCurrentLockPosition[NUM_PADS];
    uint8_t mPadsStatus[NUM_PADS];
    // Per side, home row first: the pads in arrival order.
    int32_t mSlotsOccupiedByPad[2][SIDE_SLOTS];
    tEventHandlerNode* mEventHandler;

private:
    void SetLabel(unsigned pad, int position);
    void DropLock(unsigned pad);
    bool JoinAllowed(unsigned pad, int side, ePKS_BUTTON_SOUNDS direction, bool* silent) const;
    void Join(unsigned pad, int side, ePKS_BUTTON_SOUNDS direction);
    void Leave(unsigned pad, int side);
    void Accept(unsigned padMask);
    // The bus the handler was registered on.
    tEventManager* mEventOwner;
};
