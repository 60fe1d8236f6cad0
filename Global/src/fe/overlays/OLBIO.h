// The player bio strip of a match ("goal_penalty_overlay.fng"): it slides in
// with a player's number and name, two lines of text and his side's logo for
// goals, penalties, goalie changes and the player of the game. It stays out
// of the engine's active list while hidden. A goal or a penalty that comes
// while the strip or the heads-up display's task bar is up waits in a small
// queue (the newest shows first) and shows when the strip has slid off.
#pragma once

#include <cstdint>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/Package.h"

class FEImage;
class FEObject;
class FEString;

class cOLBIO : public cPackage {
public:
    static constexpr int MAX_DELAYED_EVENTS = 4;

    explicit cOLBIO(const char* name);
    ~cOLBIO() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    static int EventHandler(void* overlay, tEvent* event);

    // Each prepares the strip's texts and logo and marks it ready.
    void ShowGoal(tEvent* event);
    void ShowPenalty(tEvent* event);
    void ShowGoalTendingChange(tEvent* event);
    void ShowPlayerOfTheGame();
    // Keeps a copy of the event for later; a fifth one is dropped.
    void AddDelayedBio(tEvent* event);

    FEString* mLine1 = nullptr;  // "BODY TEXT 1"
    FEString* mLine2 = nullptr;  // "BODY TEXT 2"
    FEString* mLine3 = nullptr;  // "BODY TEXT 3"
    FEImage* mPortrait = nullptr;
    FEImage* mTeamLogo = nullptr;
    FEImage* mTeamColour = nullptr;
    FEObject* mBioObject = nullptr;  // "BIO": slides on and off
    tEventHandlerNode* mEventHandler = nullptr;
    // Copies, never linked on the bus: they go nowhere when dropped.
    tEvent mDelayedEventList[MAX_DELAYED_EVENTS];
    int32_t mNumDelayedEvents = 0;
    int32_t mNextDelayedEvent = 0;
    int32_t mFreeDelayedEvent = 0;
    // The last penalty called, held on the bus until its strip is asked for.
    tEvent* pPenaltyEvent = nullptr;

    // The strip is out of the engine.
    inline static unsigned char mBioHidden = 1;
    // Texts are prepared and may be shown.
    inline static unsigned char BioOverlayReadyForDisplay = 0;
    inline static int32_t mNumFacesOffs = 0;  // faceoffs in the current period
    inline static unsigned char bShowFaceoffStats = 0;
    inline static unsigned char bHaveShownFaceoffStats = 0;

private:
    // Hidden, and the task bar (if there is a display) is not up.
    bool MayShow() const;
    // In the engine and asking the turbo meters to make room.
    void Show();
    void Hide();
    void DropDelayed();
    void ReleasePenalty();
    void SlideOffIfShown();
    void SetLogoOfSide(int side);
    FEObject* Own(const char* objectName);

    tEventManager* mEventOwner = nullptr;
    bool mMissingObject = false;
};

// The strip while a match shows it; null otherwise.
extern cOLBIO* gOLBio;
