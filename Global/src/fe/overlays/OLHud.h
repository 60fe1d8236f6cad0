// The heads-up display of a match, the screen of "hud_team_display.fng":
// logos, scores, clock and period, the penalty groups with their power-play
// icons, empty-net icons, fire bars, infraction meters, the main and mini
// message bars, the puck-speed meter, the story task bar and the cameraman
// prompts. The package manager builds it when the match loads its package
// and frees it with the package.
#pragma once

#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlays/OLHudLines.h"

class cOBSlider;
class FEObject;
class FEString;
class tClock;
class tEvent;
class tEventHandlerNode;
class tEventManager;
class tTeam;
struct tGameSettings;
struct tStoryTaskTracker;
enum eSIDES : int;

// The stoppage messages of the main bar, in the order of its text table.
enum eMainBarMessage {
    MainBM_INJURY = 0,
    MainBM_PENALTY = 1,
    MainBM_DELAYED_PENALTY = 2,
    MainBM_OFFSIDE = 3,
    MainBM_ICING = 4,
    MainBM_TWO_LINE_PASS = 5,
    MainBM_none = 6,
    MainBM_NumMessages = 7,
};

// The warnings of the mini bar under the scoreboard.
enum eMiniBarMessage {
    MiniBM_PENALTY = 0,
    MiniBM_FACEOFF = 1,
    MiniBM_PUCKOUTOFPLAY = 2,
    MiniBM_ICINGPOTENTIAL = 3,
    MiniBM_PLAYERSOFFSIDE = 4,
    MiniBM_DELAYEDOFFSIDE = 5,
    MiniBM_none = 6,
    MiniBM_NumMessages = 7,
};

extern const char* olHUD;

class cOLHud : public cPackage {
public:
    // Scales a shot's speed so that the puck's top speed reads 150.
    static const float PuckNormalization;

    // Links the package's objects, starts hidden with both bars empty and
    // listens to the overlays' events.
    explicit cOLHud(const char* packageName);
    ~cOLHud() override;

    void Service(float dt) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The match posts its messages without knowing whether a display is up:
    // with none, nothing happens.
    static void PostMessageToMainBar(eMainBarMessage msg);
    static void PostMessageToMiniBar(eMiniBarMessage msg, bool flash);
    static void ClearMiniBarMessage(eMiniBarMessage msg);
    // The display's listener on the bus (the display as the object); always 0.
    static int EventHandler(void* hud, tEvent* event);

    // The text the bars show for each message.
    static const char* MainBarText(eMainBarMessage msg);
    static const char* MiniBarText(eMiniBarMessage msg);

    // "%2d:%02d" from a minute up, "%2d.%d" in the last minute; false (and
    // nothing written) when the shown value has not changed.
    static bool FormatClock(int minutes, int seconds, int tenths, int* shownMinutes, int* shownSeconds,
                            int* shownTenths, char* out, unsigned size);
    // A penalty's time left, rounded up to whole seconds: "%d:%02d".
    static void FormatPenaltyTime(int minutes, int seconds, int tenths, char* out, unsigned size);
    // "SO", "%dST", "%dND", "%dRD", "OT", "%d OT".
    static void FormatPeriod(int period, bool shootout, char* out, unsigned size);

    tGameSettings* mGameSettings = nullptr;
    FEObject* mHomeHud = nullptr;
    FEObject* mHomeFireBarObject = nullptr;
    int mHomeFireState = 0;
    FEObject* mHomeFireBarObject2 = nullptr;
    cOBSlider* mHomeFireBar = nullptr;
    FEObject* mAwayHud = nullptr;
    FEObject* mAwayFireBarObject = nullptr;
    int mAwayFireState = 0;
    FEObject* mAwayFireBarObject2 = nullptr;
    cOBSlider* mAwayFireBar = nullptr;
    cOBSlider* mHomePenaltyBar = nullptr;
    cOBSlider* mAwayPenaltyBar = nullptr;
    FEString* mHomeNameString = nullptr;
    FEString* mAwayNameString = nullptr;
    FEString* mHomeScoreString = nullptr;
    FEString* mAwayScoreString = nullptr;
    FEObject* mClock = nullptr;
    FEString* mPeriodString = nullptr;
    FEString* mTimeString = nullptr;
    int mHomeScore = -1;
    int mAwayScore = -1;
    int mDisplayMinutes = -1;
    int mDisplaySeconds = -1;
    int mDisplayTenths = -1;
    FEObject* mPuckMeter = nullptr;
    FEString* mPuckSpeedString1 = nullptr;
    FEString* mPuckSpeedString2 = nullptr;
    unsigned char mPuckMeterHidden = 1;
    FEObject* mTaskBar = nullptr;
    FEString* mTaskBarMessage = nullptr;
    unsigned char mTaskBarHidden = 1;
    FEObject* mDelayedPenalty = nullptr;
    FEString* mDelayedPenaltyString = nullptr;
    eMainBarMessage currentMainMessage = MainBM_none;
    unsigned char mPenaltyGroupVisible[2] = {};
    FEObject* mPenaltyGroup[2] = {};
    FEString* mPenaltyTime[2] = {};
    FEObject* mPowerPlayIcon[2] = {};
    FEObject* mTwoManPPIcon[2] = {};
    tClock* mPenaltyClock[2] = {};
    FEObject* mHomeEmptyNet = nullptr;
    FEObject* mAwayEmptyNet = nullptr;
    FEObject* mUnderScoreBoard = nullptr;
    FEString* mUnderScoreBoardString = nullptr;
    eMiniBarMessage currentMiniMessage = MiniBM_none;
    FEObject* mBeCameraman = nullptr;
    FEObject* mCancelCameraman = nullptr;
    FEObject* mCancelButton = nullptr;
    FEString* mTaskGoalCount = nullptr;
    tStoryTaskTracker* mpTaskTracker = nullptr;
    int miPrevTaskValue = -1;
    unsigned char mbBeCameraMan = 0;
    unsigned char mbCancelCameraMan = 0;
    tEventHandlerNode* mEventHandler = nullptr;

    // The display while a match shows it; null otherwise, and every reader
    // takes null as a display with nothing on it.
    inline static cOLHud* gHud = nullptr;
    // Shown only while no cinematic (or fight), no menu and no letter box
    // wants it hidden.
    inline static unsigned char mHUDHidden = 1;
    inline static unsigned char mNISHideHud = 1;
    inline static unsigned char mGameHideHud = 0;
    inline static unsigned char mLetterBoxHideHud = 0;
    // The line-change display is off the screen: nobody is choosing lines.
    inline static unsigned char mIsLineChangesHidden = 1;
    inline static unsigned char mHighlightOverlayVisible = 0;
    inline static unsigned char mHighlightOfTheNightOverlayVisible = 0;
    inline static FEString* mDebug1 = nullptr;
    inline static FEString* mDebug2 = nullptr;

    // Line changes and coach menu
public:
    // The display's part in the match's faceoffs and the coach menus: the
    // link step finds their objects, the event handler hands on their events,
    // Service runs them every frame, and the destructor frees the sliders.
    void ResetLineChanges();
    void LinkLineChanges();
    void DeleteLineSliders();
    // True when the event was one of the line-change or coach events.
    bool LineChangeEvent(tEvent* event);

    void StartLineChanges();
    void EndLineChanges();
    void SetupLineChanges(eSIDES side);
    void SetupLines(cHudLines* lines, eSIDES side);
    void UpdateLineChanges(float dt);
    bool UpdateTeamLineChanges(eSIDES side);
    void SelectLine(cHudLines* lines, int line);
    void DisplayLines(cHudLines* lines, bool show);
    void DisplayLineMarker(cHudLines* lines);
    // The best line of the panel for a side: fit enough and the strongest;
    // `fallback` when none is fit enough.
    int BestLine(const cHudLines* lines, int fallback) const;

    void DisplayCoach(eSIDES side, bool show);
    bool CoachMenuClosed(eSIDES side) const;
    void ServiceCoachingControls(tTeam* team, bool menuClosed);
    void PlaceCoachCursor(eSIDES side);
    void RefreshCoachStyles(eSIDES side);

    float mfLineChangeTime = 0.0f;  // seconds since the display started
    cHudLines mLines[2];            // home, away
    unsigned char m_bAnalogPadAllowInput[8] = {};  // per pad port: the stick has come back to rest
    cHudCoach mCoach[2];                            // home, away
    int coachPad[2] = {};  // per side: the controller (of the side's list) that opened the menu
    inline static unsigned char mb_LnChangeOv_IsGamePaused = 0;
    // End of line changes and coach menu

private:
    // The named object of this package; null (and the package named once
    // on the error stream) when it has none.
    FEObject* Find(const char* name);
    FEString* FindString(const char* name);
    void LinkComponents();
    static void Play(FEObject* obj, const char* script);
    static void SetText(FEString* string, const char* text);
    void Broadcast(const char* message);

    void HideHud();
    void ShowHud();
    // Hidden while any reason wants it so, shown otherwise.
    void Reevaluate();
    void CloseCoachMenus();
    void WhistleBlown(int reason);

    void UpdateTime();
    void UpdatePeriod(bool shootout);
    void UpdateScores();
    void UpdatePowerPlayState();
    void UpdateEmptyNets();
    void UpdateFireBars();
    void UpdatePenaltyMeters();
    void UpdateTaskDisplay();
    void UpdatePenaltyClocks();
    void TaskPlayerMessage();
    void ShowPenaltyGroup(int side);
    void HidePenaltyGroup(int side);
    void PenaltyWhistle(int team);
    void Shot(const tEvent* event);
    void ExtraAttacker(const tEvent* event);
    void CameramanEvent(int type);
    void Highlights(const tEvent* event);

    tEventManager* mEventOwner = nullptr;  // the bus the handler is on
    bool mReportedMissing = false;
};
