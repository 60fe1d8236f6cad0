// The sides' plays: which situation a play is for, how well it suits the
// moment, when it must be dropped, who fills its roles and which decision
// scripts its players run.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class tNet;
class tPlayer;
class tTeam;
struct tFEPlayer;
class tEventHandlerNode;
class tEvent;
class tEventManager;
enum tPosition : int;

// Roles and things a condition can name.
enum tTarget : uint32_t {
    TG_INVALID = 0,
    TG_CENTRE = 1,
    TG_LEFTWINGER = 2,
    TG_RIGHTWINGER = 4,
    TG_EXTRASKATER = 8,
    TG_LEFTDEFENSE = 16,
    TG_RIGHTDEFENSE = 32,
    TG_GOALIE = 64,
    TG_CARRIER = 256,
    TG_NOTCARRIER = 512,
    TG_OPPONENT = 1024,
    TG_NET = 4096,
    TG_PUCK = 8192,
    TG_FINDSKATER = 65536,
};

struct tCondition;
typedef bool (*tTestConditionFn)(const tCondition& condition);

// One yes/no test of the match situation.
struct tCondition {
    uint8_t eType = 0;
    uint8_t eAttribute = 0;
    uint16_t cData = 0;
    uint16_t eSrcTarget = 0;
    uint16_t eDstTarget = 0;
    uint32_t zbArea = 0;  // bit z: zone z
    bVector2 v2BestSpot{0.0f, 0.0f};
    float fHotSpotRadius = 0.0f;
    tTestConditionFn pTestConditionFn = nullptr;  // bound by type when the playbook is read
};

// A conjunction of conditions with what passing it earns.
struct tPlayConstraint {
    static constexpr int MAX_CONDITIONS = 5;

    // 1 required, 3 optional bonus, 4 and 5 abort the play, 6-8 global
    // aborts for plays of type bit 4, 2 and 1.
    uint8_t eType = 0;
    uint8_t nConstraintId = 0;
    int8_t nScoreBonus = 0;   // at difficulty 0
    int8_t nScoreBonus2 = 0;  // at the top difficulty
    uint16_t eSetTarget = 0;  // the role the first matched player takes
    int16_t aConditionIndex[MAX_CONDITIONS] = {-1, -1, -1, -1, -1};
};

// One play of a playbook.
struct tPlay {
    static constexpr int NUM_ROLES = 6;  // pCentre .. pGoal
    static constexpr int MAX_CONSTRAINTS = 10;

    int32_t ePlayId = 0;
    // 1 loose puck, 2 the side has it, 4 the other side has it; 0x40 also
    // a loose puck while the goalie is in net; 8 never aborted.
    uint8_t eType = 0;
    uint8_t ePlaySet = 0;
    int8_t nScore = 0;
    uint8_t nTimesRun = 0;
    float fExpireTime = 0.0f;
    tPlayer* pMatchedPlayer[NUM_ROLES] = {};
    int16_t aConstraintIndex[MAX_CONSTRAINTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A playbook read from its file. It lives as long as the program: what the
// engine writes into it (matched players, run counts) outlasts a match.
struct tPlaybook {
    tPlay* pPlays = nullptr;
    tPlayConstraint* pGlobalConstraints = nullptr;
    tPlayConstraint* pConstraints = nullptr;
    tCondition* pConditions = nullptr;
    uint16_t nNumPlays = 0;
    uint16_t nNumGlobalConstraints = 0;
    uint16_t nNumConstraints = 0;
    uint16_t nNumConditions = 0;
};

constexpr int NUM_PLAYBOOKS = 3;  // five, four and three skaters

// The plays the match sets by number, all of the first playbook.
constexpr int MATCH_PLAY_FACEOFF = 0;  // every whistle and faceoff
constexpr int MATCH_PLAY_SIDE_CREATED = 1;
constexpr int MATCH_PLAY_SHOOTOUT_SHOOTING = 2;
constexpr int MATCH_PLAY_SHOOTOUT_DEFENDING = 3;
constexpr int MATCH_PLAY_FIGHT = 4;

// Runs the sides' playbooks. The match makes one and takes it down with it.
class tPlayEngine {
public:
    tPlayEngine();
    ~tPlayEngine();
    tPlayEngine(const tPlayEngine&) = delete;
    tPlayEngine& operator=(const tPlayEngine&) = delete;

    // The play of that id: flag 0x1000 reads the second playbook, 0x2000
    // the third, else the first. Null when the playbook has no such play.
    tPlay* GetPlay(tTeam* team, int id);
    // The decision-script image the player's side runs under its current
    // play, with its size in bytes; null when there is none.
    const uint8_t* GetSmack(const tPlayer* player, int* size) const;
    // Whether every condition of that constraint holds for the player the
    // decision scripts are running.
    bool TestConstraint(unsigned char set, int index);

    tPlay* PickNewPlay(tTeam* team);
    bool ShouldAbortPlay(tTeam* team, tPlay* play);
    int ScorePlay(tPlay* play);
    void AssignPlayMatches(tPlay* play);
    void RemoveMatchedPlayer(tPlayer* player);
    void AssertPlayValid(tPlay*) {}

    // What the condition tests read of roles and things, seen from
    // pCurrentTeam (the side running the playbook).
    static tPosition Target2Pos(uint32_t target);
    static uint32_t GetSingleTarget(uint32_t bits);
    int GetZoneFromTarget(uint32_t target, tTeam* team) const;
    bVector2 GetPositionFromTarget(uint32_t target, tTeam* team) const;
    bVector2 GetVelocity2FromTarget(uint32_t target, tTeam* team) const;
    static int GetAttribute(const tFEPlayer& record, int selector);
    // The puck's carrier unless he is a goalie, who never fills a play's
    // carrier role; null when nobody carries it.
    static tPlayer* SkaterCarrier();
    // The goal the side defends; null without nets.
    static tNet* OwnNet(const tTeam* team);

    tPlaybook* pPlaybook[NUM_PLAYBOOKS] = {};
    // The players that satisfied the conditions of the constraint under
    // test; the first takes the constraint's role.
    tPlayer* pMatchedPlayer[tPlay::NUM_ROLES] = {};
    // Set only while one pick, score, abort test or constraint test runs.
    tTeam* pCurrentTeam = nullptr;
    tPlayConstraint* pCurrentConstraint = nullptr;
    tPlay* pCurrentPlay = nullptr;
    static tEventHandlerNode* pEventHandlerNode;

    // Picking and scoring plays.
    // The engine hears nothing it acts on: it answers 0 to every event.
    static int EventHandler(tEvent* event);
    // The playbook a side fields from its skater count: three skaters the
    // third, four the second, any other number the first.
    static int PlaybookForSkaters(int skaters);
    // The situation of a side: 1 loose puck, 2 it has the puck, 4 the other side has it.
    static int Situation(const tTeam* team);
    // Every condition of the list holds (a constraint with none holds).
    bool AllConditionsHold(const tPlaybook& book, const tPlayConstraint& constraint) const;
    // One condition of the list holds.
    bool AnyConditionHolds(const tPlaybook& book, const tPlayConstraint& constraint) const;
    // The constraint of a play's list in its script set's playbook; null past the list.
    tPlayConstraint* PlayConstraint(const tPlay& play, int slot) const;
    void ClearScratch();

private:
    // The bus the handler was registered with, so that an engine outliving
    // it does not reach into a new one.
    tEventManager* m_pEventOwner = nullptr;
    tEventHandlerNode* m_pEventNode = nullptr;
};

// Binds a condition's test by its type. A type without a test gets one
// that never holds, so that a playbook naming it can neither call through
// an empty slot nor pass by accident.
void SetConditionTestFn(tCondition* condition);

// Null outside a match.
extern tPlayEngine* pPlayEngine;
