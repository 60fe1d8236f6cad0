// One side of the match: its players (on the ice first, goalie last among
// them, spares after), its controllers, direction of attack and the state the
// players read and write: infractions, goal credits, shots and post hits.
#pragma once

#include "Global/src/clock/Clock.h"

class tDrawableBiped;
class tPlayer;
class tEvent;
class tController;
class tBench;
struct tPlay;
class tPenaltyBox;
class DadiTexture;
class cDBGame;
struct tGameData;

// The side's line selectors: which forward line and defence pair the next
// line-up is taken from.
enum eForward { SC1 = 0, SC2 = 1, CHK = 2, Fourth = 3 };
enum eDefensive { DP1 = 0, DP2 = 1, DP3 = 2 };
enum ePowerPlay { PP1 = 0, PP2 = 1 };
enum ePenaltyKill { PK1 = 0, PK2 = 1 };
enum tPosition : int;
enum ePenaltyReason : int;

// The fouls the infraction meter hears of.
enum eInfractionType {
    eIT_INTERFERENCE = 0,
    eIT_PASS_INTERFERENCE = 1,
    eIT_CHECK_FROM_BEHIND = 2,
    eIT_LOOSE_PUCK_INTERFERENCE = 3,
    eIT_HITTING_GOALIE = 4,
    eIT_TEST = 5,
};

// What may set a side on fire.
enum tFireContributors {
    FC_HIT = 0,
    FC_HIT_OFF_PUCK = 1,
    FC_POKE_CHECK = 2,
    FC_BLOCK_PASS = 3,
    FC_BLOCK_SHOT = 4,
    FC_BREAKAWAY_SAVE = 5,
    FC_PENALTY_KILL = 6,
    FC_OPPONENT_PENALTY = 7,
    FC_WIN_FIGHT = 8,
    FC_SCORE_SHORTHANDED = 9,
    FC_TIMEOUT = 10,
    FC_TEST = 11,
    FC_MAX_FIRE_CONTRIBUTORS = 12,
};

// Why the side's goalie is out of his net (GPR_IN_NET: he is not).
enum eGoaliePullReason {
    GPR_DELAYED_PENALTY = 0,
    GPR_EXTRA_ATTACKER = 1,
    GPR_USER_PULL = 2,
    GPR_IN_NET = 3,
};

// How a side's goalie has stood up this match: a computer coach reads it
// to decide whether to change him for the backup.
struct tGoaliePerformance {
    int m_nGoals = 0;        // goals against him
    int m_nGoalsInARow = 0;  // goals against since his side last scored
    float m_fTimeOfLastGoal = 0.0f;
    float m_fTimeOfGoal[10] = {};  // match times of goals against, a ring by goals in a row
    float m_fOverallScore = 100.0f;
    int m_nNumGoalieChanges = 0;
    float m_fScoreAdjustForGameSituation = 0.0f;
    // A change waiting for the overlay to announce it (numbers 0xFFFF and
    // side 3: none).
    inline static bool s_bGoalieChangePending = false;
    inline static int s_nNewGoalieRosterNumber = 0xFFFF;
    inline static int s_nOldGoalieRosterNumber = 0xFFFF;
    inline static int s_nTeamType = 3;
};

// The last toucher and the two assists, with their pad user ids (8: no pad).
struct tGoalCredits {
    int rosternum[3];
    int userid[3];
};

enum eObjectType : int;
typedef eObjectType tPlayerType;  // GOALIE or SKATER
struct tOnIce;

class tTeam {
public:
    static constexpr int MAX_PLAYERS = 9;  // dressed players a side
    static constexpr int MAX_ON_ICE = 6;
    static constexpr int FIRST_BENCH_SLOT = 6;
    static constexpr int MAX_CONTROLLERS = 8;
    static constexpr int FIRST_ON_ICE_GOALIE_SLOT = 5;  // after the five skaters of a line-up

    // An empty side with nobody on it, owning nothing yet.
    tTeam() = default;
    // The match's side 0 (home, attacking +y) or 1 (away): its clocks,
    // bench and penalty box, from the match's database and settings.
    explicit tTeam(int side);
    // Takes down everything the side holds, its players first.
    ~tTeam();
    tTeam(const tTeam&) = delete;
    tTeam& operator=(const tTeam&) = delete;

    // The players from the side's on-ice record: five skaters, the goalie,
    // then the spares seated on the bench; a pulled goalie's slot goes to
    // the first spare skater.
    void CreatePlayers();
    tPlayer* CreateSinglePlayer(int slot, int rosterSlot, tPlayerType type);
    // Every player, the puck and the bench made anew from the record.
    void KillOnIceData();
    void ResetOnIceData();
    // The drawn art follows the line-up: both sides' goalie jerseys (the
    // goalie in net may have changed) and the jersey backs of the players
    // now dressed, loaded before the next frame draws them.
    static void UpdatePlayerArt();
    void SetOnIceData(const tOnIce* record);

    tPlayer* m_aNowPlaying[MAX_PLAYERS] = {};
    int m_nNumOnIcePlayers = 0;
    int m_nNumOnIceSkaters = 0;  // the players on the ice without the goalie
    tController* m_aControllers[MAX_CONTROLLERS] = {};
    tGoalCredits m_aGoalCredits = {{-1, -1, -1}, {8, 8, 8}};
    float m_fAiPuckHoldTime = 0.5f;
    float m_fFatigueMultiplier = 1.0f;
    float m_fTimeInOffensiveZone = 0.0f;
    int m_nDirection = 1;  // +1: attacks towards +y
    int m_nFaceoffsWon = 0;
    int m_nNumShotsThisPossession = 0;
    int m_nOffensiveZoneHits = 0;
    int m_nOffensiveZoneSteals = 0;
    int m_nPostHits = 0;
    int m_nNumberControllers = 0;
    int m_nTeamType = 0;  // the team's side: 0 home, 1 away
    tBench* m_pBench = nullptr;
    tPlayer* m_pLastPassReceiver = nullptr;
    tTeam* m_pOtherTeam = nullptr;
    float m_fInfractionMeter = 0.0f;
    tPlay* m_pCurrentPlay = nullptr;
    tClock* m_pPlayClock = nullptr;
    unsigned char m_bOnFire = 0;
    eGoaliePullReason m_eIsGoaliePulled = GPR_IN_NET;
    int m_nCurrentGoalieRosterIndex = 0;
    tClock* m_pCreditClock = nullptr;  // 120 s down to 0 after each credit change; none until the side makes it
    int m_nPlayerLocked[MAX_CONTROLLERS] = {-1, -1, -1, -1, -1, -1, -1, -1};  // by pad: roster number a locked pad drives
    static constexpr int PLAY_MEMORY = 5;
    float m_fHotSpotX = 0.0f;  // the team record's hot spot, turned to the side's direction
    float m_fHotSpotY = 0.0f;
    int m_nTeamPlayStyle = 0;
    DadiTexture* m_pHotSpotTexture = nullptr;  // not read
    tPenaltyBox* m_pPenaltyBox = nullptr;
    int m_nMostRecentPlayInMemory = 0;  // 0..4, the slot of the last play ended
    int m_nPlayLastPuckZone = 0;        // the puck's zone when the current play began
    tPlay* m_pPlayMemory[PLAY_MEMORY] = {};
    cDBGame* m_pDBGame = nullptr;
    tGameData* m_pGameData = nullptr;
    int m_nFireMeter = 0;  // contributions are not counted: always 0
    tClock* m_pOnFireClock = nullptr;
    int m_aPreferredPositions[5] = {};  // not read
    eForward m_eForwardLine = SC1;
    eDefensive m_eDefensiveLine = DP1;
    ePowerPlay m_ePowerPlayLine = PP1;      // not read
    ePenaltyKill m_ePenaltyKillLine = PK1;  // not read
    unsigned char m_bLineChangePending = 0;
    tGoaliePerformance mGoaliePerformance;

    // The frame of the side's players, in the match step's order: before
    // thinking, the movement states, thinking (and turbo while the puck is
    // live), the animation logic of those who are seen, and the movement.
    void PreThink();
    void SetMovementStates();
    void Think();
    void UpdateAnimations(float dt);
    void ProcessMovementStates();
    // A loose puck nobody on the side goes for: the nearest computer skater
    // is sent after it (off unless gDisableWatchDog is cleared).
    void LoosePuckWatchdog();

    // The goalie on the ice: the last player on the ice when the team has
    // more players than skaters there and that player is a goalie.
    tPlayer* GetGoalie() const;
    // The side's difficulty: the match's level shifted by the home handicap
    // (added for home, taken off for away), within 0 to gDifficultyLevelMax.
    int GetDifficultyLevel() const;
    // Never immune in this game.
    bool IsImmuneToPenalties() const { return false; }
    // The side's line-change setting is off.
    bool IsLineChangesOff() const;
    // The side changes lines by itself (its setting is automatic).
    bool IsAutoLineChanges() const;
    // The side's player with that roster number, on the ice or not; null when none.
    tPlayer* GetPlayerFromRosterNumber(int rosterNumber) const;
    // The first player on the ice in that position / with that roster
    // number; null when none.
    tPlayer* GetPlayerFromPosition(tPosition position) const;
    tPlayer* GetOnIcePlayerFromRosterNumber(int rosterNumber) const;
    // The player a play's target names (tTarget bits, TG_OPPONENT ignored):
    // the puck's carrier for TG_CARRIER, whichever side he plays for, unless
    // he is a goalie; else the first on the ice in the role's position.
    tPlayer* GetPlayerFromTarget(unsigned int target) const;
    // Who comes over the boards for a player of that object type leaving:
    // for a skater the side's own goalie sitting on the bench (he was
    // pulled), for a goalie the first spare skater; null when none.
    tPlayer* GetExtraAttackerFromBench(int kind) const;
    // The first spare on the bench.
    tPlayer* GetReplacementPlayer() const;

    // The spares' seats: a player who has hopped off sits down beside the
    // rink, out of the physics; one called on gets up again.
    void AddPlayerToBench(tPlayer* player);
    void RemovePlayerFromBench(tPlayer* player);
    // A player leaves his slot: onto the ice he goes in at newSlot (a
    // negative slot puts a skater first and a goalie after the skaters),
    // off it at newSlot (negative: just after those on the ice). Both count
    // him and number the slots again.
    void MovePlayerOnIce(int slot, int newSlot);
    void MovePlayerOffIce(int slot, int newSlot);
    // The side starts its next play afresh: its skaters drop what the play
    // had them chase.
    void ResetPlay();
    // The on-ice skaters drop the desires a play gave them, and nothing
    // else of the play changes.
    void ResetPlayerActionClocks();
    // Plays.
    // The side's play becomes that play of the first playbook, one the
    // match sets by number (a faceoff, a fight); none without a play engine.
    void TakePlay(int id);
    // Every player's index is his slot again.
    void RenumberPlayers();
    // Starting from a random player on the ice, the first who is neither the
    // goalie nor held by a cinematic; null when none.
    tPlayer* GetNonNisPlayer() const;

    // Offside and two-line-pass marks: who is over the blue line (answers
    // whether anyone is), and who was over the red line when the side's
    // pass crossed it.
    bool SetBlueLineFlag();
    void CheckTwoLinePass();

    void HidePlayers();
    void ShowPlayers();
    void CalcScale();
    // A goal: everybody on the ice celebrates; against, each hangs his head
    // three times in ten.
    void InitiateGoalCelebration();
    void InitiateDisappointment();
    // Drawing: pose the seen players, draw those not hidden, then their
    // effects in world space.
    void AnimateTeam();
    void DrawTeam();
    void DrawTeamEffects();
    void CheckCoachingControls() {}

    // Faceoffs. The six positions by slot for the next faceoff (live: the
    // positions players keep in running play): a pulled goalie's side uses
    // the extra-skater row, a side short-handed in its own half the
    // penalty-kill row of the faceoff zone, equal sides with penalties in
    // the box swap wingers and defencemen.
    const tPosition* GetFaceoffPositions(bool live) const;
    void AssignPlayersToPositions(bool live);
    void PrepareForFaceoff();
    void WarpToFaceoff();
    void WhistleBlown();
    void EndFaceoff();
    void StartPeriod();
    // A fight begins: the fighters square up at the fight spot, the others
    // watch out of sight.
    void FightStarting();
    // A cinematic of that kind (an eAnimaticType) starts: the players it
    // casts are shown, the others stand hidden out of the way and the pads
    // let go (a faceoff cinematic binds them at once for the faceoff); the
    // spares on the bench are hidden too when hideBench is set.
    void NISStart(int kind, bool hideBench);
    // It ends: everybody back in sight, after a faceoff cinematic in his
    // faceoff idle at his spot, after a fight's start with the fight on.
    void NISEnd(int kind);
    // The play clock starts again for the side's current play.
    void RestartPlayClock();
    // The carrier becomes the only credit.
    void GoalCreditsReset(int rosterNumber);
    // A touch of the puck: the carrier becomes the last toucher, the last
    // toucher the first assist and the first assist the second, unless the
    // carrier touched it last already; a carrier who was the first assist
    // leaves no second one.
    void GoalCreditsChange(int rosterNumber);
    // Credits grow stale: each time the credit clock runs out the oldest
    // assist is forgotten.
    void GoalCreditsUpdate();

    // The two-line-pass marks of the players on the ice go when anyone takes
    // the puck.
    void ClearTwoLinePassFlags();
    // Credits the puck's offensive-zone possession time to this side when
    // the half the puck was in is the one it attacks: the half it is in at a
    // whistle, the one it just left in running play.
    void UpdateTimeInOffensiveZone();

    // The ice-time clocks of the players on the ice stop while play is
    // paused, so that a pause adds no ice time; stopping credits the time
    // counted to each player's match statistics, starting counts afresh.
    void StopTimeOnIceClocks();
    void StartTimeOnIceClocks();

    // The five skaters and the goalie of the next faceoff, from the side's
    // current forward line and defence pair, into the match's on-ice record.
    void SetPlayersOnIce();
    // A computer side wants fresh legs: its goalie is spent, or two of its
    // skaters are within two hits of falling from fatigue.
    bool NeedsLineChange();

    // Fouls fill the meter; a full meter (or a goalie run over in his crease)
    // queues a penalty. True when one was queued.
    bool AddInfraction(eInfractionType type, tPlayer* offender, tPlayer* victim);
    // The penalty a full meter calls for a check: from what the victim and
    // the offender are doing and how fast the offender came;
    // ePR_NUM_PENALTY_REASONS when the victim only stumbled.
    static ePenaltyReason ChooseCheckPenalty(const tPlayer* offender, const tPlayer* victim);
    // The referee forgets over time.
    void UpdateInfractionMeter(float dt);

    // On fire: one side at a time. A power play's fire lasts until the last
    // penalty of the other side runs out; a won fight's or a time-out's times out.
    void InitiateFire(tFireContributors contributor);
    void KillFire();
    void StartOnFireClocks();
    void StopOnFireClocks();
    // The fire meter does not count contributions.
    void UpdateFireMeter(tFireContributors contributor);
    void CheckOnFireConditions();
    // The on-fire clock's end: param1 is the side.
    static void FireCallback(unsigned long team, unsigned long unused);

    // A computer side two goals up in the third plays safe.
    void UpdatePlayStyle();

    // The side's pads: a controller for every pad the match gives the side,
    // each bound to at most one of its players on the ice.
    void ClaimControllers();
    // Slots 6 and above (the bench) are ignored.
    void AssignControlToPlayer(int slot, int controllerIndex);
    void AssignFreeControllers();
    // In a shootout the side's pad drives the shooter in slot 0.
    void AssignFreeControllersShootout();
    void EnsureControl(int slot);
    void FreeAllControllers();
    // The new player's slot; -1 when nobody takes the pad; 0 for a
    // controller that is not the side's.
    int SwitchPlayers(tController* controller);
    // The goalie's slot; -1 when refused; 0 for a controller that is not the side's.
    int SwitchToGoalie(tController* controller);
    void SetPlayerLocked(int pad, int rosterNumber);

    // Goalie management. A computer side trailing late pulls its goalie;
    // goals and saves against him (kind 1 a goal by `side`, 2 a save) may
    // get him changed, once a match.
    bool ShouldPullGoalie();
    void UpdateGoaliePerformance(int kind, int side);
    static bool IsGoalieChangePending();
    static void SetupGoalieChangeEventData(tEvent** event);
    // How fast the goalies tire, by the skill level and which sides are
    // human; asked again whenever the pads change hands.
    void UpdateGoalieFatigueMultiplier();
    // The record afresh for a new match, with no change left waiting.
    void ResetGoaliePerformance();
    // In running play with the goalie wanted back in net and nobody on the
    // way off yet, the computer skater nearest the bench door goes off so
    // that the goalie can come on.
    void CallGoalieBack();
    // At each whistle: whether the goalie stays pulled for the faceoff, and
    // his energy kept over the line-up; before the faceoff his rest.
    void SetGoaliePullAtWhistle();
    void SaveGoalieEnergy();
    void RestoreGoalieEnergy();
    // The side's fatigue multiplier before the goalie handicap scales it.
    float m_fBaseFatigueMultiplier = 1.0f;
};

// Added to the home side's difficulty and taken off the away side's.
extern int gHomeSkaterHandicap;

// How fast each side tires by the match's skill level, and the goalies'
// energy, one a side, full at 100.
extern float gFatigueBeginnerMultiplier;
extern float gFatigueRookieMultiplier;
extern float gFatigueProMultiplier;
extern float gFatigueAllstarMultiplier;
extern float gfGoalieFatigue[2];
// Goalie management: how long before the end a trailing computer side pulls
// its goalie (drawn afresh at every claim of the pads, per goal it trails
// by), and the home goalie's handicap, added for home and taken off for away
// within plus or minus gMaxHandicap.
extern float gfTimeToPullGoalie;
extern float gfTimeToPullGoalieStdDev;
extern int gHomeGoalieHandicap;
extern int gMaxHandicap;
// What each infraction adds to a side's meter and how fast the meter falls:
// start values, which the referee preset of the settings replaces at match
// start.
extern float g_fInfractionAmountInterference;
extern float g_fInfractionAmountPassInterference;
extern float g_fInfractionAmountLoosePuckInterference;
extern float g_fInfracitonAmountCheckFromBehind;
extern float g_fInfractionMeterLossPerSecond;
extern float g_fCleanCheckTime;
// Where a side's infraction meter calls a penalty.
extern float g_fInfractionMeterMax;
// Whether the computer changes each side's lines by itself, and the sides'
// play styles.
extern bool g_bHomeAutoLineChanges;
extern bool g_bAwayAutoLineChanges;
extern int gHomePlayStyle;
extern int gAwayPlayStyle;
// The loose-puck watchdog stays off (1) unless a tester turns it on; the
// computer's logic runs while gLogic is set.
extern int gDisableWatchDog;
extern int gLogic;

// The two sides of the match; null outside a match.
extern tTeam* pHome;
extern tTeam* pAway;
// The side a number names (0 home, 1 away); nobody for any other number,
// since sides arrive in events and files.
inline tTeam* SideOf(int side)
{
    return side == 0 ? pHome : side == 1 ? pAway : nullptr;
}
// A player as events and packets name him: roster number + 256 x side.
int PersonWord(const tDrawableBiped& p);
// The player a person word names: nobody for a negative word, a side other
// than home and away, or a roster number nobody of the side wears. The words
// come from the physics and from other consoles, so nothing is taken on
// trust.
tPlayer* PlayerOfPersonWord(int word);
// Whether a pad plays for the side (false for no side).
inline bool SideHasHuman(const tTeam* side)
{
    return side != nullptr && side->m_nNumberControllers > 0;
}
