#include "Global/src/ai/Team.h"
#include "Global/src/ai/handling.h"

#include <algorithm>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"

tTeam* pHome = nullptr;
tTeam* pAway = nullptr;
int gHomeSkaterHandicap = 0;
float gFatigueBeginnerMultiplier = 3.0f;
float gFatigueRookieMultiplier = 1.25f;
float gFatigueProMultiplier = 1.1f;
float gFatigueAllstarMultiplier = 0.9f;
float gfGoalieFatigue[2] = {100.0f, 100.0f};
bool g_bHomeAutoLineChanges = false;
bool g_bAwayAutoLineChanges = false;
int gHomePlayStyle = 0;
int gAwayPlayStyle = 0;
int gDisableWatchDog = 1;
int gLogic = 1;

tPlayer* tTeam::GetGoalie() const
{
    if (m_nNumOnIcePlayers <= m_nNumOnIceSkaters || m_nNumOnIcePlayers <= 0 || m_nNumOnIcePlayers > MAX_ON_ICE)
        return nullptr;
    tPlayer* last = m_aNowPlaying[m_nNumOnIcePlayers - 1];
    if (last == nullptr || last->m_ePosition != pGoal)
        return nullptr;
    return last;
}

void tTeam::ClearTwoLinePassFlags()
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->m_bTwoLinePassFlag = false;
}

void tTeam::UpdateTimeInOffensiveZone()
{
    if (pPuck == nullptr || pPuck->m_pOffensiveZonePossessionClock == nullptr)
        return;
    const int halfNow = pPuck->Current().v4Position.y > 0.0f ? 1 : -1;
    int half;
    if (tGame::ePlaySubState == PSS_BLOW_WHISTLE)
        half = halfNow;
    else if (tGame::ePlaySubState == PSS_GAME_PLAY)
        half = -halfNow;
    else
        return;
    if (half * m_nDirection > 0)
        m_fTimeInOffensiveZone += pPuck->m_pOffensiveZonePossessionClock->counter;
}

int tTeam::GetDifficultyLevel() const
{
    const int match = pTheGame != nullptr ? static_cast<int>(pTheGame->nDifficultyLevel) : 10;
    const int level = match + (m_nTeamType == 0 ? gHomeSkaterHandicap : -gHomeSkaterHandicap);
    if (level < 0)
        return 0;
    return level > gDifficultyLevelMax ? gDifficultyLevelMax : level;
}

namespace {
constexpr float GOAL_CREDIT_SECONDS = 120.0f;
constexpr int NO_CREDIT = -1;
constexpr int NO_USER = 8;
}  // namespace

tPlayer* tTeam::GetPlayerFromRosterNumber(int rosterNumber) const
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr && p->nRosterNumber == rosterNumber)
            return p;
    return nullptr;
}

void tTeam::GoalCreditsReset(int rosterNumber)
{
    const tPlayer* carrier = GetPlayerFromRosterNumber(rosterNumber);
    m_aGoalCredits = {{rosterNumber, NO_CREDIT, NO_CREDIT},
                      {carrier != nullptr ? carrier->GetUserNumber() : NO_USER, NO_USER, NO_USER}};
    if (m_pCreditClock != nullptr) {
        m_pCreditClock->Reset(GOAL_CREDIT_SECONDS, 0.0f, -1.0f);
        m_pCreditClock->Start();
    }
}

void tTeam::GoalCreditsChange(int rosterNumber)
{
    tGoalCredits& c = m_aGoalCredits;
    if (c.rosternum[0] != rosterNumber) {
        if (c.rosternum[1] == rosterNumber) {
            c.rosternum[2] = NO_CREDIT;
            c.userid[2] = NO_USER;
        } else {
            c.rosternum[2] = c.rosternum[1];
            c.userid[2] = c.userid[1];
        }
        c.rosternum[1] = c.rosternum[0];
        c.userid[1] = c.userid[0];
    }
    const tPlayer* carrier = GetPlayerFromRosterNumber(rosterNumber);
    c.rosternum[0] = rosterNumber;
    c.userid[0] = carrier != nullptr ? carrier->GetUserNumber() : NO_USER;
    if (m_pCreditClock != nullptr) {
        m_pCreditClock->Reset(GOAL_CREDIT_SECONDS, 0.0f, -1.0f);
        m_pCreditClock->Start();
    }
}

void tTeam::GoalCreditsUpdate()
{
    if (m_pCreditClock == nullptr || m_pCreditClock->eStatus != CLOCK_DONE)
        return;
    tGoalCredits& c = m_aGoalCredits;
    const int oldest = c.rosternum[2] != NO_CREDIT ? 2 : 1;
    c.rosternum[oldest] = NO_CREDIT;
    c.userid[oldest] = NO_USER;
    m_pCreditClock->Reset(GOAL_CREDIT_SECONDS, 0.0f, -1.0f);
    m_pCreditClock->Start();
}

namespace {
// The least time a computer carrier holds the puck, and how much longer he
// holds it on the easiest level.
constexpr float MINIMUM_HOLD_TIME = 0.0f;
constexpr float ADDITIONAL_HOLD_TIME = 0.5f;
}  // namespace

void tTeam::PreThink()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->PreThink();
    if (cDBGame::mDBGameInstance != nullptr)
        cDBGame::mDBGameInstance->UpdateFatigue(static_cast<eSIDES>(m_nTeamType), gfElapsedTime);
}

void tTeam::SetMovementStates()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->SetMovementState();
}

void tTeam::Think()
{
    // A computer carrier holds the puck longer on the easier levels.
    m_fAiPuckHoldTime = MINIMUM_HOLD_TIME + ADDITIONAL_HOLD_TIME * (1.0f - GetDifficultyLevel() / 20.0f);
    for (tPlayer* p : m_aNowPlaying) {
        if (p == nullptr)
            continue;
        p->Think();
        if (tGame::PlayOn())
            p->UpdateTurbo(gfElapsedTime);
    }
}

void tTeam::UpdateAnimations(float dt)
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr && p->bVisible)
            p->UpdateAnimLogic(dt);
}

void tTeam::ProcessMovementStates()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->ProcessMovementState();
    // Spares who are not seated on the bench (skating to or from it) move a
    // second step, as the game always did.
    for (int i = FIRST_BENCH_SLOT; i < MAX_PLAYERS; ++i)
        if (m_aNowPlaying[i] != nullptr && !m_aNowPlaying[i]->bIsBenchGuy)
            m_aNowPlaying[i]->ProcessMovementState();
}

tPlayer* tTeam::GetPlayerFromPosition(tPosition position) const
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->m_ePosition == position)
            return m_aNowPlaying[i];
    return nullptr;
}

tPlayer* tTeam::GetOnIcePlayerFromRosterNumber(int rosterNumber) const
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->nRosterNumber == rosterNumber)
            return m_aNowPlaying[i];
    return nullptr;
}

tPlayer* tTeam::GetExtraAttackerFromBench(int kind) const
{
    for (int i = FIRST_BENCH_SLOT; i < MAX_PLAYERS; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        // The extra attacker going off brings the side's own goalie back;
        // the goalie going off brings on a skater.
        if (kind == SKATER ? p->ObjectType == GOALIE && p->nRosterNumber == m_nCurrentGoalieRosterIndex
                           : p->ObjectType == SKATER)
            return p;
    }
    return nullptr;
}

tPlayer* tTeam::GetReplacementPlayer() const
{
    for (int i = FIRST_BENCH_SLOT; i < MAX_PLAYERS; ++i)
        if (m_aNowPlaying[i] != nullptr)
            return m_aNowPlaying[i];
    return nullptr;
}

void tTeam::AddPlayerToBench(tPlayer* player)
{
    if (player == nullptr)
        return;
    if (m_pBench != nullptr) {
        m_pBench->AddPlayerToBench(player);
        return;
    }
    // A side without bench seats still takes him out of the play, beyond
    // the side boards.
    const bVector4& at = player->Current().a.v4Position;
    player->Teleport(bVector3(13.15f, at.y, 0.0f));
}

void tTeam::RemovePlayerFromBench(tPlayer* player)
{
    if (m_pBench != nullptr)
        m_pBench->RemovePlayerFromBench(player);
}

namespace {
// Takes the player out of slot, closing the gap; the last slot empties.
tPlayer* TakeSlot(tPlayer* (&players)[tTeam::MAX_PLAYERS], int slot)
{
    tPlayer* p = players[slot];
    for (int i = slot; i + 1 < tTeam::MAX_PLAYERS; ++i)
        players[i] = players[i + 1];
    players[tTeam::MAX_PLAYERS - 1] = nullptr;
    return p;
}

// Puts the player in at slot, moving those from there on up one.
void PutSlot(tPlayer* (&players)[tTeam::MAX_PLAYERS], int slot, tPlayer* p)
{
    slot = std::clamp(slot, 0, tTeam::MAX_PLAYERS - 1);
    for (int i = tTeam::MAX_PLAYERS - 1; i > slot; --i)
        players[i] = players[i - 1];
    players[slot] = p;
}
}  // namespace

void tTeam::MovePlayerOnIce(int slot, int newSlot)
{
    if (slot < 0 || slot >= MAX_PLAYERS || m_aNowPlaying[slot] == nullptr)
        return;
    tPlayer* p = TakeSlot(m_aNowPlaying, slot);
    const bool skater = p->ObjectType != GOALIE;
    PutSlot(m_aNowPlaying, newSlot >= 0 ? newSlot : skater ? 0 : m_nNumOnIceSkaters, p);
    ++m_nNumOnIcePlayers;
    if (skater)
        ++m_nNumOnIceSkaters;
    RenumberPlayers();
}

void tTeam::MovePlayerOffIce(int slot, int newSlot)
{
    if (slot < 0 || slot >= MAX_PLAYERS || m_aNowPlaying[slot] == nullptr)
        return;
    tPlayer* p = TakeSlot(m_aNowPlaying, slot);
    --m_nNumOnIcePlayers;
    if (p->ObjectType != GOALIE)
        --m_nNumOnIceSkaters;
    PutSlot(m_aNowPlaying, newSlot >= 0 ? newSlot : m_nNumOnIcePlayers, p);
    p->m_ePosition = pNoPosition;
    RenumberPlayers();
}

void tTeam::RenumberPlayers()
{
    for (int i = 0; i < MAX_PLAYERS; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->SetIndex(i);
    // The goalie on the ice keeps the net whatever slot he came in at.
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->ObjectType == GOALIE)
            m_aNowPlaying[i]->m_ePosition = m_aNowPlaying[i]->m_ePreferredPosition = pGoal;
}

void tTeam::ResetPlay()
{
    m_pCurrentPlay = nullptr;
    m_pLastPassReceiver = nullptr;
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->m_eCurrentDesire &= ~D_MOVEMENT_MASK;
}
