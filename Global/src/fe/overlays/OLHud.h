// The heads-up display of a match. The overlay screen itself comes with the
// in-game overlays; until then the display keeps what its bars were told and
// whether it is shown, which is all the match and its readers ask of it.
#pragma once

#include "Global/src/fe/overlays/OLHudLines.h"

class tEvent;
class tTeam;
class tEventHandlerNode;
class tEventManager;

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

class cOLHud {
public:
    // The display of the match: both bars empty, hidden until the opening
    // cinematic lets it show, listening to the overlay's events.
    cOLHud();
    ~cOLHud();
    cOLHud(const cOLHud&) = delete;
    cOLHud& operator=(const cOLHud&) = delete;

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
    bool mIsLineChangesHidden = true;
    // The task bar is not up (the bio strip waits while it is).
    unsigned char mTaskBarHidden = 1;

    eMainBarMessage currentMainMessage = MainBM_none;
    eMiniBarMessage currentMiniMessage = MiniBM_none;

    // What the package would have been told, for whoever checks the display
    // without one: each bar's text and the scripts played, newest last.
    struct tPlayed {
        const char* object;  // "" for a broadcast to the whole package
        const char* script;
    };
    static constexpr int PLAYED_KEPT = 16;
    // The play `back` steps before the newest (0: the newest); null when
    // that many were never played or are no longer kept.
    const tPlayed* LastPlayed(int back = 0) const;
    const char* mMainText = " ";  // "MESSAGE 2"
    const char* mMiniText = " ";  // "MESSAGE 1"
    int mNumPlayed = 0;           // every script played since the display was made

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
    void Play(const char* object, const char* script);
    void HideHud();
    void ShowHud();
    void CloseCoachMenus();
    // Hidden while any reason wants it so, shown otherwise.
    void Reevaluate();
    void WhistleBlown(int reason);

    tPlayed mPlayed[PLAYED_KEPT] = {};
    tEventHandlerNode* mEventHandler = nullptr;
    tEventManager* mEventOwner = nullptr;  // the bus the handler is on
};
