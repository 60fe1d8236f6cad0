// The arena's video board over centre ice: digit plates for the clock,
// score, period, hits and shots, eight screens (four for the home team's
// logo, four for the clips of goals, penalties and the like) and ribbon
// boards whose texture scrolls. The pieces are found by name in the arena
// script's geometry once it has loaded; every frame the board swaps their
// textures. Clips come from "stadii/Jumbotron/Animations.pck".
#pragma once

#include <cstdint>

#include "Global/src/jumbotron/JumboTronLoader.h"

enum eSIDES : int;
class tClock;
class tEvent;
class tEventHandlerNode;
class DadiTexture;
struct geomSOLID;
struct bVector2;

enum eJTAnim {
    jtGENERIC_00,
    jtGENERIC_01,
    jtGENERIC_03,
    jtGENERIC_04,
    jtGOAL_00,
    jtGOAL_01,
    jtGOAL_02,
    jtGOAL_03,
    jtGOAL_04,
    jtGOAL_05,
    jtPENALTY_00,
    jtPENALTY_01,
    jtPENALTY_02,
    jtPENALTY_03,
    jtPENALTY_04,
    jtPENALTY_05,
    jtPENALTY_06,
    jtTEXT_00,
    jtTEXT_01,
    jtTEXT_02,
    jtTEXT_03,
    jtTEXT_04,
    jtTEXT_05,
    jtTEXT_06,
    jtTEXT_07,
    jtWIN_01,
};

struct JTAnimDesc {
    eJTAnim animID;
    const char* animName;
    uint8_t frameRate;  // frames a second
    bool looping;
    int32_t soundHint;
};

constexpr int animDescCount = 26;
extern const JTAnimDesc animDesc[animDescCount];
// The descriptor of an animation; null for an id outside the table.
const JTAnimDesc* FindAnimDesc(eJTAnim id);

enum JTLoopState { ls_LOOPING, ls_ONESHOT, ls_EXPIRED };

// A ribbon board: its model and its texture coordinates as loaded.
struct tScrollBoardV {
    geomSOLID* m_pGeometry = nullptr;
    uint32_t* m_pUVArray = nullptr;
};

enum ScrollBoardDirection { SBD_INCREMENT, SBD_DECREMENT };

// The motion of the ribbon from one quarter to the next: it speeds up for
// half the travel time and slows to a stop on the target.
struct tScrollClock {
    float m_fValue = 0.0f;
    float m_fTarget = 0.0f;
    float m_fRemainingTime = 0.0f;
    float m_fTotalTime = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fAccelerationA = 0.0f;
    float m_fAccelerationB = 0.0f;
};

constexpr float fTravelDuration = 4.0f;
constexpr float fSignHoldTime = 5.0f;
constexpr float fTravelSpeed = 0.25f / fTravelDuration;

class tScrollBoardManager {
public:
    // The clock counts in live play and in replays.
    tScrollBoardManager();
    ~tScrollBoardManager();
    tScrollBoardManager(const tScrollBoardManager&) = delete;
    tScrollBoardManager& operator=(const tScrollBoardManager&) = delete;

    void Update(float dt);

    tClock* m_pClock = nullptr;
    float m_fLimit = 0.0f;
    float m_fDelta = 0.0f;
    ScrollBoardDirection m_nDirection = SBD_INCREMENT;
    tScrollClock gMotionHelper;
};

class tJumboTron {
public:
    static constexpr int kCopies = 8;
    static constexpr int kPlates = 21;
    static constexpr int kScreens = 8;
    // The plates of one copy, in slot order.
    enum {
        MINUTE_TENS, MINUTE_UNITS, SECOND_TENS, SECOND_UNITS,
        HOME_SCORE_TENS, HOME_SCORE_UNITS, AWAY_SCORE_TENS, AWAY_SCORE_UNITS,
        PERIOD,
        HOME_HITS_HUNDREDS, HOME_HITS_TENS, HOME_HITS_UNITS,
        AWAY_HITS_HUNDREDS, AWAY_HITS_TENS, AWAY_HITS_UNITS,
        HOME_SHOTS_HUNDREDS, HOME_SHOTS_TENS, HOME_SHOTS_UNITS,
        AWAY_SHOTS_HUNDREDS, AWAY_SHOTS_TENS, AWAY_SHOTS_UNITS,
    };
    static const char* const kPlateNames[kPlates];

    // Creates the board (its console form) at start-up, opens the clip
    // archive and starts loading the first clip; the board stays for the
    // whole run.
    static void Initialize();
    static bool IsInitialized() { return m_bInitialized; }

    // Joins the bus (the board hears its own events late, after the game's
    // listeners); leaves it when destroyed.
    tJumboTron();
    virtual ~tJumboTron();
    tJumboTron(const tJumboTron&) = delete;
    tJumboTron& operator=(const tJumboTron&) = delete;

    // The console part. A board without one finds no textures and changes
    // no model.
    virtual DadiTexture* GetTexture(const char* name);
    virtual void SetTextureOnGeometry(geomSOLID* geom, DadiTexture* texture);
    virtual void StoreUVCoordinates(tScrollBoardV* board);
    virtual void UpdateUVCoordinates(tScrollBoardV* board, bVector2& offset);
    virtual void ReleaseUVCoordinates(tScrollBoardV* board);

    // Finds the board's pieces in the arena script's geometry and starts
    // the logo and the intro clip; called once the script has loaded.
    void StoreGeometry();
    // Lets the pieces go; called when the arena script is deleted.
    void FreeGeometry();
    // Every frame from the arena script's update.
    void UpdateGeometry(float dt);

    // Cinematic scripts ask for clips; every request is answered with
    // ET_JUMBOTRON_ANIM_LOADED once the clip is on the board. Always 0.
    static int EventHandler(void* board, tEvent* event);

    void LoadGoalAnimation(eSIDES side);
    void LoadPenaltyAnimation(eSIDES side);
    void LoadEndGameAnimation(eSIDES side);
    void LoadGenericAnimation(bool runNow, bool noRare, bool forceRare);
    void UpdateScreenAnimations(float dt);
    void CreateScrollHandlers(const char* prefix);

    tEventHandlerNode* m_pEventHandler = nullptr;
    // The board's pieces have been found in the arena's geometry. Until they
    // are, there is nothing to load an animation onto.
    bool m_bGeoInitialized = false;
    DadiTexture* m_numbersTex[10] = {};
    geomSOLID* m_clockGeometry[kCopies][kPlates] = {};
    geomSOLID* m_screenGeometry[kScreens] = {};
    tScrollBoardV* m_pScrollBoardV = nullptr;  // not used
    tScrollBoardManager* m_pScrollBoardManager = nullptr;
    uint32_t m_uScrollBoardVCount = 0;
    tScrollBoardV* m_pScrollBoardArray = nullptr;
    DadiTexture* m_pBlackDummyTexture = nullptr;
    tJumboTronAnimation m_teamLogoAnim;
    tJumboTronAnimation m_dynamicAnim;
    // The dynamic animation advances.
    bool m_bRunDynamicAnim = false;

    // Rotation counters (each advanced before use) and the rare texts
    // already shown in this match.
    int homeGoalCounter = 0, awayGoalCounter = 0;
    int homePenaltyCounter = 0, awayPenaltyCounter = 0;
    int genericCounter = 0, rareCounter = 0;
    int homeEndGameCounter = 0, awayEndGameCounter = 0;
    bool rareAnimSeen[8] = {};

    JTLoopState dynamicLoopState = ls_LOOPING;
    const JTAnimDesc* pCurrentAnimDesc = nullptr;
    float fDynamicTimer = 0.0f;
    float fDynamicTimerMax = 0.01f;
    float fTeamLogoTimer = 0.0f;
    float fTeamLogoTimeMax = 0.1f;
    float fTeamLogoFrameRate = 10.0f;
    bool bDoUpdate = true;

    JumboTronLoader loader;

private:
    geomSOLID* FindPiece(const char* name) const;
    void ShowOnScreens(int first, DadiTexture* texture);
    // Starts loading a chosen clip; runNow starts it as soon as it is in.
    void StartDynamicAnimation(eJTAnim id, bool runNow);
    void ShowDigits();

    static bool m_bInitialized;
};

extern tJumboTron* g_pJumboTron;

constexpr const char* szINTRO_GAME_LOGO = "generic_01";

// The rotation tables of the clips.
extern const eJTAnim homeGoalAnim[5];
extern const eJTAnim awayGoalAnim[3];
extern const eJTAnim homePenaltyAnim[4];
extern const eJTAnim awayPenaltyAnim[3];
extern const eJTAnim genericAnim[4];
extern const eJTAnim rareAnim[8];
extern const eJTAnim homeEndGameAnim[1];
extern const eJTAnim awayEndGameAnim[1];
