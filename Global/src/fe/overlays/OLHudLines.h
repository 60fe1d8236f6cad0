// The heads-up display's two coaching pieces: the faceoff line-change panels
// (forward lines, then defence pairs, with an energy bar each) and the small
// play-style menu a human opens during play. Their records live inside the
// display; the display's own functions drive them.
#pragma once


enum eSIDES : int;
class cOBSlider;
class FEObject;
class FEImage;
class FEString;

enum eLineTypes {
    LineType_Offensive = 0,
    LineType_Defensive = 1,
    LineType_PowerPlay = 2,
    LineType_PenaltyKill = 3,
};

enum eLineChangeState {
    LCS_None = 0,
    LCS_Offensive = 1,
    LCS_Defensive = 2,
    LCS_Done = 3,
    LCS_Num = 4,
};

enum eLines {
    Line_SC1 = 0,
    Line_SC2 = 1,
    Line_CHK = 2,
    Line_4th = 3,
    Line_DP1 = 4,
    Line_DP2 = 5,
    Line_DP3 = 6,
    Line_PP1 = 7,
    Line_PP2 = 8,
    Line_PK1 = 9,
    Line_PK2 = 10,
};

// Lines a panel of each type offers, and the first of them.
constexpr int NUM_OFFENSIVE_LINES = 4;
constexpr int NUM_DEFENSIVE_LINES = 3;
constexpr int MAX_PANEL_LINES = 4;
int LinesOfType(eLineTypes type);
eLines FirstLineOfType(eLineTypes type);

// No pick is taken before this, so a press meant for the whistle's replay
// does not choose a line.
constexpr float gfLineChangeWaitTime = 0.65f;
// How long a side has for each panel: a human gets time to look, the
// computer only long enough for the marker to be seen moving.
constexpr float LINE_CHOICE_TIME_MANUAL = 3.9f;
constexpr float LINE_CHOICE_TIME_AUTO = 1.4f;
// Past these a human who is still choosing gets the computer's pick.
constexpr float LINE_CHANGE_LIMIT_MANUAL = 7.8f;
constexpr float LINE_CHANGE_LIMIT_AUTO = 2.8f;
// The display reads this once it has ended.
constexpr float LINE_CHANGES_ENDED_TIME = 99999.0f;

// One line of a panel.
struct cLineData {
    eLines meLine = Line_SC1;
    int mnPower = 0;         // energy shown for the line, 0-100
    int mnWeakestPower = 0;  // energy of its most tired player, 0-100
};

// One side's line-change panels.
struct cHudLines {
    // Back to the state the display starts a match in.
    void Reset();

    unsigned char mbSelected = 0;  // forwards and defence both chosen
    unsigned char mbIsHidden = 1;  // the current panel is off the screen
    int mnNumLines = 0;
    int miSelectorPos = 0;
    float mfEndTime = 0.0f;  // display time at which the current choice is taken
    FEObject* mpOffLineObject = nullptr;
    FEObject* mpDefLineObject = nullptr;
    FEObject* mSelector = nullptr;
    FEString* mpOffLineString[NUM_OFFENSIVE_LINES] = {};
    FEString* mpDefLineString[NUM_DEFENSIVE_LINES] = {};
    FEObject* mpOffLineEnergy[NUM_OFFENSIVE_LINES] = {};
    FEObject* mpDefLineEnergy[NUM_DEFENSIVE_LINES] = {};
    cOBSlider* mpOffLineEnergySlider[NUM_OFFENSIVE_LINES] = {};
    cOBSlider* mpDefLineEnergySlider[NUM_DEFENSIVE_LINES] = {};
    eSIDES meTeam = static_cast<eSIDES>(3);  // no side yet
    eLineTypes meLineType = LineType_Offensive;
    eLineChangeState meLineChangeState = LCS_None;
    cLineData mLines[MAX_PANEL_LINES] = {};
    char szSelectorScriptedPosition[MAX_PANEL_LINES][8] = {};
};

// One side's play-style menu.
struct cHudCoach {
    FEObject* mTeamHud = nullptr;
    FEObject* mObject = nullptr;
    FEObject* mCursor = nullptr;
    // [0] stands for style 1, [1] for style 0.
    FEObject* mStyleString[2] = {};
    FEImage* mLogo = nullptr;  // not set
    unsigned char mHidden = 1;
    int mCurrentStyle = 0;
    int* mOffStylePtr = nullptr;  // the side's play-style global
};
