// Fights between two players. Hard hits build up stress; when two
// opponents' stress passes the threshold and a human is involved, play stops
// and the two square up. A fight runs in exchanges: a spinning button prompt,
// a tug of war of button presses, then a punch shown by a cinematic that
// costs the loser of the exchange a point of health, until one fighter is
// down or time runs out. The manager decides, starts, runs and ends fights;
// the fighters' own behaviour lives with the players.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tEvent;
class tEventHandlerNode;
class tPlayer;
struct tGameData;

enum tFightState : int {
    FS_NOT_STARTED = 0,
    FS_INITIALIZED = 1,
    FS_GRAB_SEQUENCE = 2,
    FS_ACTIVE = 3,
    FS_TIMEOUT = 4,
    FS_WINNER = 5,
    FS_OVER = 6,
};

// The phase of the exchange under way.
enum eSpinState : int {
    eSpinState_None = 0,
    eSpinState_IsSpinning = 1,
    eSpinState_DoneSpinning = 2,
    eSpinState_TugOfWar = 3,
    eSpinState_WaitForPunch = 4,
    eSpinState_Punching = 5,
    eSpinState_DonePunching = 6,
};

enum eFightWin : int {
    eFightWin_Knockout = 0,
    eFightWin_Timeout = 1,
};

// One fighter's side of the fight.
struct tFighterData {
    int32_t nMashState = 0;
    int32_t mnNumPunches = 0;        // tug-of-war wins
    int32_t mnControllerId = -1;     // pad index; -1 for a computer fighter
    int32_t mnTeamControllerId = -1;  // the controller's index in his side's list
    int32_t mnUserId = 8;            // 8: no user
    float mfButtonTimer = 0.0f;      // since his last press
};

// The fight record. Fighter 0 is always the home one.
struct tFight {
    tPlayer* pFighters[2] = {nullptr, nullptr};
    int32_t nPunchQueue[2] = {0, 0};
    uint8_t bFightAlmostOverEventSent = 0;
    uint8_t bFightCloseFightEventSent = 0;
    tFighterData FighterData[2];
    tFightState eFightState = FS_NOT_STARTED;

    // 1 when home is worse off than away, else 0.
    int PickWinner() const;
    // The loser of an exchange loses a point of health; true on a knockout,
    // where his health is set to 0. With strict, a loser left with no more
    // health than the winner is knocked out too. The third argument is not
    // used.
    bool DamageFighter(int winner, int loser, int unused, bool strict);
    // Grabs are not part of this fight.
    void CheckForGrabs() {}
    // Each fighter's fist against the other's head while he punches.
    void CheckForPunchConnects();
};

class tFightManager {
public:
    // Registers its handler on the bus and makes the fight record; the
    // match's live data holds the fighters' health and energy.
    tFightManager();
    // Forgets the stored heights, leaves the bus and frees the fight record.
    ~tFightManager();
    tFightManager(const tFightManager&) = delete;
    tFightManager& operator=(const tFightManager&) = delete;

    static int EventHandler(void* manager, tEvent* event);

    // The per-level tuning, by the advanced fighting difficulty (0 to 4):
    // the chance in percent of a computer fighter's press when one is
    // allowed, and the least seconds between his presses.
    int GetDelay() const;
    float GetDifficulty() const;
    // The presses an exchange takes: 3 + the advanced fight length (0 to 5).
    int GetEnergyToPunch() const;
    bool GetCanTryPunch() const { return mSpinState == eSpinState_TugOfWar; }
    // The fighter of a side; nobody while no fight is staged.
    tPlayer* GetFighter(int side) const;

    // Whether a hit between the two should turn into a fight.
    bool PerhapsFight(tPlayer* a, tPlayer* b);
    // Stages the fight and stops play; always true.
    bool StartFight(tPlayer* initiator, tPlayer* initiatee);
    // One match step of the fight under way; always true.
    bool MonitorFight(float dt);
    void UpdateTugOfWar(float dt);
    // Picks the winner, sets the winner's side on fire on a knockout and
    // announces the result; always true.
    bool EndFight();
    // The fighters get their own looks back when the fight's closing
    // cinematic starts.
    void CleanupAfterFight();
    // The next faceoff's drop: no fight is under way any more.
    void ResetFight();
    // A side's players are about to be made anew: the fighters get their
    // own looks back first, and the side's fighter is forgotten.
    void ForgetPlayersOf(int side);

    // The fighters' health and energy, by side: the match's live data, or
    // the manager's own pair outside a match.
    float& Health(int side);
    float& Energy(int side);

    // Between its start and its end (FS_INITIALIZED to FS_WINNER).
    bool IsFightInProgress() const
    {
        return pCurrentFight != nullptr && pCurrentFight->eFightState > FS_NOT_STARTED &&
               pCurrentFight->eFightState < FS_OVER;
    }

    bVector2 vLocation{0.0f, 0.0f};  // where the fight is staged
    eSpinState mSpinState = eSpinState_None;
    float fSpinTime = 0.0f;       // in the current prompt or wait
    float fTotalSpinTime = 0.0f;  // spinning in this exchange
    int32_t mSpinButton[2] = {0, 0};  // per side, the button (0 to 3) shown to it
    float fTOWTime = 0.0f;
    float fWaitTime = 0.0f;
    int32_t mnNumBattles = 0;
    uint8_t bWaitingForNis = 0;  // a punch is being shown by a cinematic
    int32_t nFightThreshHold = 0;
    int32_t nNumFights = 0;
    tFight* pCurrentFight = nullptr;
    tPlayer* pLoser = nullptr;
    tPlayer* pWinner = nullptr;
    tPlayer* pInitiator = nullptr;
    tPlayer* pInitiatee = nullptr;
    float fWait = 0.0f;
    uint8_t bFightNow = 0;
    uint32_t uFighterHeight[2] = {0, 0};  // the fighters' own heights while they fight; 0 when none stored
    eFightWin meWinType = eFightWin_Knockout;
    tPlayer* mpPuncher = nullptr;  // won the last tug of war
    tGameData* pGameData = nullptr;
    tEventHandlerNode* m_pEventHandler = nullptr;

private:
    void OnHit(const tEvent& event);
    void OnGoal(const tEvent& event);
    void OnFightStart();
    void OnNisDone();
    // The fight's stoppage is over: each pad that drove a fighter before a
    // punch's cinematic drives him again, and the fight camera comes back.
    void NextExchange();
    // The record the manager made, whichever pCurrentFight names.
    tFight* mOwnFight = nullptr;
    float mOwnHealth[2] = {0.0f, 0.0f};
    float mOwnEnergy[2] = {0.0f, 0.0f};
};

extern tFightManager* pFightManager;

// The fight's own look on a fighter, asked of his drawable while he fights.
constexpr int FIGHTER_TEK = 0;
constexpr int FIGHTER_TEK_PRIORITY = 10;

// Where a punch aims: the player's head joint, raised to the middle of the
// head.
bVector3 FightHeadTarget(const tPlayer& p);
// A blow or sweat on the player: the firework at `at`, thrown up his side's
// end of the ice.
void PostFightFirework(const tPlayer& p, const bVector3& at);

// Tuning the fight reads that the players' handling does not hold.
extern int gFighterHeightDifference;
extern float gfFight_HudPunchTime;
extern float gfTOWTime;
extern int gUnevenFightCommentDifference;
