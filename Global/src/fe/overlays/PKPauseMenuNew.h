// The pause frame of a match ("pause_menu_frame.fng"), loaded when the match
// starts and kept until it ends. It is the one place where a match is
// paused and resumed: it watches the pads for START, moves the task manager
// into the user pause, shows the frame with its options menu, answers the
// pause menus' messages (resume, quit, the controller overlay), pauses again
// on a player's behalf when a pad that plays for a side is pulled out, puts
// up the intermission screens, and in online matches runs the pause clock
// and the online-error overlay. It owns the pad-to-side table and the index
// of the pad that paused, which every screen opened from the pause reads.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEString;
class tEvent;
class tEventHandlerNode;
class tEventManager;

// The pad that paused the match; PAUSED_BY_NOBODY when nobody did (a pause
// the intermission or a pulled pad brought on).
extern uint32_t g_iPausedPadIndex;
inline constexpr uint32_t PAUSED_BY_NOBODY = 0xFFFFFFFFu;

enum eOnlineError {
    eNONE = 0,
    eCONNECTION_LOST = 1,
    eDESYNC = 2,
    eCONNECT_USER_FAILED = 3,
};

enum eUserPauseScreen {
    eUserPause_Default = 0,
    eUserPause_TutorialIntro = 1,
    eUserPause_TutorialDesc = 2,
    eUserPause_TutorialTips = 3,
    eUserPause_Count = 4,
};

class cPKPauseMenuNew : public cPackage {
public:
    // Seconds an online pause may last before every pad gets its input back.
    static constexpr float ONLINE_PAUSE_SECONDS = 60.0f;

    explicit cPKPauseMenuNew(const char* name);
    ~cPKPauseMenuNew() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    static int PauseEventHandler(void* self, tEvent* event);

    // The match's pad sides become the table the pause screens read, with
    // each pad's connection and the multitaps.
    static void StoreCurrentState();
    // The online pads (4 to 7) no longer play for a side.
    static void HandleNetPadDisconnect();
    // Bit i for every pad i that plays for a side.
    static unsigned GetPadsOnSideMask();
    // Every pad that plays for a side is plugged in (and the pad that
    // paused, when asked and somebody did).
    static bool AllActiveControllersConnected(bool includePausingPad);
    // The side of a pad in the match data; a pad number out of range (as
    // nobody's pause is) has no side.
    static int SideOfPad(uint32_t pad);

    // Disables (with its "UNSELECTABLE" look) or enables (back to "Normal")
    // a button of a package. A button the package gives nothing to do when
    // pressed stays disabled: the screen behind it is not in the game yet.
    static void EnableButton(const char* package, const char* object, bool enable);

    static int8_t mPadSides[8];
    static uint8_t mControllersConnected[8];
    static uint8_t mbMultiA;
    static uint8_t mbMultiB;
    static uint8_t mbPlayHockeySchoolMovie;

    tEventHandlerNode* mpvPauseEventHandler;
    uint8_t mbIsPaused;
    uint32_t mulActivePad;
    uint32_t mulPreviousState;
    FEObject* mpFrame;
    FEString* mpPauseClock;
    float mPauseTimer;
    uint8_t mbPauseTimedOut;
    uint8_t mbSelectResumeGame;
    uint8_t mbControllerStatusChanged;
    eOnlineError mOnlineError;
    uint8_t mbOnlineErrorDetected;
    uint8_t mbIgnoreControllerChanges;
    eUserPauseScreen mUserPauseScreen;
    eUserPauseScreen mPreviousUserPauseScreen;
    const char* mPauseMenuName;
    uint8_t mbModelessDialog;
    uint8_t mGotoChooseSidesMenu;

private:
    void HandleEvent(tEvent* event);
    void ShowPauseScreen(int newState, int oldState);
    void PauseFor(uint32_t pad);
    void Resume();
    void QuitMatch();
    void ExitGameConfirmed(unsigned controllerMask);
    void OptionsMenuShown();
    // REPLAY: the pressing pad drives the user replay.
    void StartUserReplay(unsigned controllerMask);
    void ControllerOverlayAccepted();
    void UpdateButtonsForPausingPad();
    void ResetCPULineChangeStatus();
    void UpdateControllerOverlay();
    // A pad that plays for a side is out while the match is paused: the
    // controller overlay goes over the pause screens until it is back.
    void ShowControllerOverlay();
    void CheckControllerStatusChange();
    void CheckOnlineErrorStatusChange();
    void ServicePaused(float deltaTime);
    // An intermission whose summary screen is not in the game yet goes
    // straight back to play.
    void SkipMissingIntermissionScreen();
    // Back on a screen the disc does not hold yet returns from it.
    void LeaveMissingScreenOnBack();
    void ServiceInGame();
    // The package a pulled pad or an online error is shown over: the top
    // one when the pause frame is under it, else the frame.
    const char* PackageToCover() const;
    unsigned ConnectedMask() const;
    bool SidePadsConnected() const;

    // The bus the handler was registered on, so that a later bus is not
    // asked to remove it.
    tEventManager* mEventOwner;
};
