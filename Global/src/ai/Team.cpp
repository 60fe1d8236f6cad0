/*
 * Runs one side of a match: it owns the side's players, bench, penalty box and clocks, and passes
 * each step of thinking, moving and drawing on to the players. Nearly everything hangs on one slot
 * array, with the skaters on the ice first, a goalie on the ice after them and the spares last,
 * and two counters that mark where those groups end. Think drops or picks the side's play before
 * the players think, so they act on the current one. Rebuilding a line-up has a fixed order:
 * KillOnIceData empties the slots and counters, CreatePlayers fills them from the database's
 * on-ice record, and only then are controllers handed out.
 */
#include "Global/src/ai/Team.h"
#include "Global/src/ai/handling.h"

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/skater.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBGame.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"

tTeam* pHome = nullptr;
tTeam* pAway = nullptr;
int gHomeSkaterHandicap = 0;
// The constructor picks one of these four by the skill setting: 1 takes rookie, 2 pro, 3 all-star,
// and 0, an unknown value or missing settings take beginner.
float gFatigueBeginnerMultiplier = 3.0f;
float gFatigueRookieMultiplier = 1.25f;
float gFatigueProMultiplier = 1.1f;
float gFatigueAllstarMultiplier = 0.9f;
// Indexed by side, 0 for home and 1 for away; building a side sets its entry back to 100.
float gfGoalieFatigue[2] = {100.0f, 100.0f};
bool g_bHomeAutoLineChanges = false;
bool g_bAwayAutoLineChanges = false;
int gHomePlayStyle = 0;
int gAwayPlayStyle = 0;
// While this is non-zero, LoosePuckWatchdog returns at once. It also needs gLogic to be non-zero.
int gDisableWatchDog = 1;
int gLogic = 1;

// Relies on the slot order: a goalie on the ice stands in the last on-ice slot and is not counted
// as a skater. With 6 players and 5 skaters he is in slot 5; with 6 and 6 the net is empty and the
// result is null.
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
    // During play the half opposite the puck is credited, at a whistle the half the puck is in.
    // For a side with direction 1 and the puck at y = -5, halfNow is -1: in play half becomes 1
    // and the clock's count is added, while at a whistle half stays -1 and nothing is added.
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
    // The handicap moves the two sides apart: with a match level of 10 and a handicap of 2, home
    // gets 12 and away gets 8. Without a game the base is 10. The result is held between 0 and
    // gDifficultyLevelMax.
    const int match = pTheGame != nullptr ? static_cast<int>(pTheGame->nDifficultyLevel) : 10;
    const int level = match + (m_nTeamType == 0 ? gHomeSkaterHandicap : -gHomeSkaterHandicap);
    if (level < 0)
        return 0;
    return level > gDifficultyLevelMax ? gDifficultyLevelMax : level;
}

namespace {
constexpr float GOAL_CREDIT_SECONDS = 120.0f;
constexpr int NO_CREDIT = -1;
// The same value a player's user number starts with when no human drives him.
constexpr int NO_USER = 8;
}  // namespace

// Packs side and roster slot into one number: slot 5 of side 1 gives 5 + 256 = 261, and
// PlayerOfPersonWord gets back 261 >> 8 = 1 and 261 & 0xFF = 5. The roster slot must stay below
// 256 or it spills into the side.
int PersonWord(const tDrawableBiped& p)
{
    return p.nRosterNumber + 256 * p.nTeamType;
}

tPlayer* PlayerOfPersonWord(int word)
{
    // A negative word names nobody, and the test has to come before the shift, which would turn it
    // into a negative side.
    if (word < 0)
        return nullptr;
    tTeam* side = SideOf(word >> 8);
    return side != nullptr ? side->GetPlayerFromRosterNumber(word & 0xFF) : nullptr;
}

// Searches the spares as well as the players on the ice; GetOnIcePlayerFromRosterNumber stops at
// the on-ice count. The result is null when the roster slot has no player object at the moment.
tPlayer* tTeam::GetPlayerFromRosterNumber(int rosterNumber) const
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr && p->nRosterNumber == rosterNumber)
            return p;
    return nullptr;
}

// Starts the list over with one carrier and two empty places. The user number is copied here, so a
// controller that changes hands later does not alter an entry already made.
void tTeam::GoalCreditsReset(int rosterNumber)
{
    const tPlayer* carrier = GetPlayerFromRosterNumber(rosterNumber);
    m_aGoalCredits = {{rosterNumber, NO_CREDIT, NO_CREDIT},
                      {carrier != nullptr ? carrier->GetUserNumber() : NO_USER, NO_USER, NO_USER}};
    if (m_pCreditClock != nullptr) {
        RestartCountdown(m_pCreditClock, GOAL_CREDIT_SECONDS);
    }
}

// Keeps the last three different carriers, newest first. From 7, 4, 9 a touch by 12 gives 12, 7,
// 4. A touch by 4 instead gives 4, 7 and an empty place, because 4 must not be listed twice. A
// repeat touch by 7 moves nothing and only refreshes his user number and the countdown.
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
        RestartCountdown(m_pCreditClock, GOAL_CREDIT_SECONDS);
    }
}

// Each time the countdown runs out without a new touch, the oldest earlier carrier is forgotten:
// 12, 7, 4 becomes 12, 7 and, 120 seconds later, 12 alone. The newest entry is never cleared here.
void tTeam::GoalCreditsUpdate()
{
    if (m_pCreditClock == nullptr || m_pCreditClock->eStatus != CLOCK_DONE)
        return;
    tGoalCredits& c = m_aGoalCredits;
    const int oldest = c.rosternum[2] != NO_CREDIT ? 2 : 1;
    c.rosternum[oldest] = NO_CREDIT;
    c.userid[oldest] = NO_USER;
    RestartCountdown(m_pCreditClock, GOAL_CREDIT_SECONDS);
}

namespace {
// The least time a computer carrier holds the puck, and how much longer he
// holds it on the easiest level.
constexpr float MINIMUM_HOLD_TIME = 0.0f;
// Scaled by how far the level is below 20: level 0 holds the puck 0.5 seconds, level 10 holds it
// 0.25 and level 20 does not hold it at all.
constexpr float ADDITIONAL_HOLD_TIME = 0.5f;
// Drawing attributes: the puck carrier of a side on fire, and a player who
// is not drawn.
constexpr unsigned ON_FIRE_CARRIER_BIT = 1u << 26;
constexpr unsigned HIDDEN_BIT = 1u << 8;
}  // namespace

// Fatigue is updated for the whole side by the elapsed time, so calling this more than once in a
// frame would count that time again.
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
    // This has to precede the picking below: outside the hockey school ResetPlay leaves the
    // current play null, so a replacement is chosen in the same call and the players never think
    // without a play as long as the engine supplies one.
    if (pPlayEngine != nullptr && pPlayEngine->ShouldAbortPlay(this, m_pCurrentPlay))
        ResetPlay();
    if (tGame::ePlaySubState == PSS_GAME_PLAY && ShouldPullGoalie())
        m_eIsGoaliePulled = GPR_EXTRA_ATTACKER;
    if (m_pCurrentPlay == nullptr && pPlayEngine != nullptr) {
        m_pCurrentPlay = pPlayEngine->PickNewPlay(this);
        // Remembered so that ResetPlay can tell whether the puck changed zone during the play, in
        // which case the players' scripts start over.
        if (pPuck != nullptr)
            m_nPlayLastPuckZone = pPuck->m_nZone;
        RestartPlayClock();
    }
    if (m_pBench != nullptr)
        m_pBench->Update();
    const tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    const bool carrierIsOurs = carrier != nullptr && carrier->m_pTeam == this;
    for (tPlayer* p : m_aNowPlaying) {
        if (p == nullptr)
            continue;
        p->Think();
        if (tGame::PlayOn())
            p->UpdateTurbo(gfElapsedTime);
        // A side on fire shows it on whoever carries its puck.
        if (carrierIsOurs && m_bOnFire) {
            if (p == carrier)
                p->uDrawAttributes |= ON_FIRE_CARRIER_BIT;
            else
                p->uDrawAttributes &= ~ON_FIRE_CARRIER_BIT;
        }
    }
    CallGoalieBack();
    LoosePuckWatchdog();
    if (pPuck != nullptr) {
        pPuck->m_bPassedLastFrame = pPuck->m_bPassedThisFrame;
        pPuck->m_bPassedThisFrame = false;
    }
}

void tTeam::LoosePuckWatchdog()
{
    // Acts only on a loose puck that the other side, or nobody, controls, while play is on and the
    // current play's type has one of the three low bits set.
    if (gDisableWatchDog != 0 || gLogic == 0 || m_pCurrentPlay == nullptr || pPuck == nullptr)
        return;
    if ((m_pCurrentPlay->eType & (1 | 2 | 4)) == 0 || !tGame::PlayOn() || pPuck->pOwner != nullptr ||
        pPuck->m_pTeamInControl == this)
        return;
    const bVector4& pv = pPuck->Current().v4Velocity;
    // A puck moving at 20 or faster is left alone.
    if (std::hypot(pv.x, pv.y) >= 20.0f)
        return;
    // Where the puck and each skater will be half a second on; a human's
    // distance counts double, so the computer goes for pucks the humans
    // are not about to take.
    const bVector4& pp = pPuck->Current().v4Position;
    const float px = pp.x + 0.5f * pv.x, py = pp.y + 0.5f * pv.y;
    tPlayer* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr)
            continue;
        const bVector4& at = p->Current().a.v4Position;
        const bVector4& v = p->Current().b.v4Velocity;
        const float dx = at.x + 0.5f * v.x - px, dy = at.y + 0.5f * v.y - py;
        float d = dx * dx + dy * dy;
        // The doubling applies to the squared distance, so a human 10 away ranks level with a
        // computer player about 14.1 away.
        if (p->m_pController != nullptr)
            d *= 2.0f;
        if (nearest == nullptr || d < best) {
            nearest = p;
            best = d;
        }
    }
    // Nothing changes when the nearest man is already after the puck or is driven by a human; in
    // the second case teammates who are chasing it keep doing so.
    if (nearest == nullptr || (nearest->m_eCurrentDesire & D_GET_PUCK) != 0 || nearest->m_pController != nullptr)
        return;
    // Leaves a single chaser: the others lose the desire and have its clock stopped before the
    // nearest man gets both, with 0.7 seconds to act on it.
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p != nullptr && p != nearest && (p->m_eCurrentDesire & D_GET_PUCK) != 0) {
            p->m_eCurrentDesire &= ~D_GET_PUCK;
            p->m_pDesireClock->Stop();
        }
    }
    nearest->m_eCurrentDesire |= D_GET_PUCK;
    RestartClock(nearest->m_pDesireClock, 0.7f);
}

void tTeam::AnimateTeam()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr && p->bVisible)
            p->Animate();
}

void tTeam::DrawTeam()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr && (p->uDrawAttributes & HIDDEN_BIT) == 0)
            p->Draw();
}

void tTeam::DrawTeamEffects()
{
    // The effects start from an identity world matrix, so a transform left over from earlier
    // drawing does not move them.
    bMatrix4x4 identity;
    bIdentityMatrix(&identity);
    DadiMatrixSystem::SetTransform(ARESTRANSFORMSTATE_WORLD, identity);
    DadiMatrixSystem::RebuildCTM(0);
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->DrawEffects();
}

// Picks a skater on the ice who is not under A_NISCONTROL. The search starts at a random slot and
// wraps round: with six players and a start of 4 it tries 4, 5, 0, 1, 2, 3. Null means nobody
// qualified.
tPlayer* tTeam::GetNonNisPlayer() const
{
    if (m_nNumOnIcePlayers <= 0)
        return nullptr;
    const int n = std::min(m_nNumOnIcePlayers, static_cast<int>(MAX_ON_ICE));
    const int first = GameRandomDebug(m_nNumOnIcePlayers, __FILE__, __LINE__) % n;
    for (int k = 0; k < n; ++k) {
        tPlayer* p = m_aNowPlaying[(first + k) % n];
        if (p != nullptr && p->m_ePosition != pGoal && p->m_eCurrentAction != A_NISCONTROL)
            return p;
    }
    return nullptr;
}

// The puck carrier is passed over, so his own flag keeps its earlier value and he does not count
// towards the result.
bool tTeam::SetBlueLineFlag()
{
    bool anyOver = false;
    for (tPlayer* p : m_aNowPlaying) {
        if (p == nullptr || p->HasPuck())
            continue;
        p->m_bOverBlueLine = p->IsOverLine(RINK_BLUE_LINE_Y);
        anyOver = anyOver || p->m_bOverBlueLine;
    }
    return anyOver;
}

void tTeam::CheckTwoLinePass()
{
    const int onIce = std::min(m_nNumOnIcePlayers, static_cast<int>(MAX_ON_ICE));
    // A flagged player who has come back behind the centre line is cleared first, whatever the
    // puck is doing.
    for (int i = 0; i < onIce; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p != nullptr && p->m_bTwoLinePassFlag && !p->IsOverLine(0.0f))
            p->m_bTwoLinePassFlag = false;
    }
    if (pPuck == nullptr || pPuck->pOwner != nullptr || pPuck->m_nTwoLinePassFlag != m_nTeamType)
        return;
    // Which half the puck was in last frame and is in now, seen from this
    // side: positive is the half it attacks.
    const float d = static_cast<float>(m_nDirection);
    // Multiplying by the direction lets one test serve both sides. For direction -1, a puck going
    // from y = 0.4 to -0.3 reads as -0.4 to 0.3 and has entered the attacking half, so teammates
    // already over the line are flagged. A puck exactly on the line counts as still in the side's
    // own half.
    const float before = pPuck->m_v3PrevPosition.y * d, now = pPuck->Current().v4Position.y * d;
    if (before <= 0.0f && now > 0.0f) {
        for (int i = 0; i < onIce; ++i)
            if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->IsOverLine(0.0f))
                m_aNowPlaying[i]->m_bTwoLinePassFlag = true;
    } else if (before > 0.0f && now <= 0.0f) {
        ClearTwoLinePassFlags();
    }
}

void tTeam::HidePlayers()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->Hide();
}

void tTeam::ShowPlayers()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->Show();
}

void tTeam::CalcScale()
{
    for (tPlayer* p : m_aNowPlaying)
        if (p != nullptr)
            p->CalcScaleFactors();
}

void tTeam::InitiateGoalCelebration()
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->InitiateGoalCelebration();
    if (m_pBench != nullptr)
        m_pBench->GoalScored(true);
}

void tTeam::InitiateDisappointment()
{
    // Each player on the ice gets a roll of his own, so anything from none to all of them may
    // react.
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr && GameRandomDebug(100, __FILE__, __LINE__) < 30)
            m_aNowPlaying[i]->InitiateDisappointment();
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

// The opponent bit is only stripped here, so the caller must already have chosen the right side to
// ask. For the carrier target the answer comes from the play engine and does not depend on this
// side.
tPlayer* tTeam::GetPlayerFromTarget(unsigned int target) const
{
    const unsigned int bare = target & ~static_cast<unsigned int>(TG_OPPONENT);
    if (bare == TG_CARRIER)
        return tPlayEngine::SkaterCarrier();
    return GetPlayerFromPosition(tPlayEngine::Target2Pos(bare));
}

tPlayer* tTeam::GetOnIcePlayerFromRosterNumber(int rosterNumber) const
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr && m_aNowPlaying[i]->nRosterNumber == rosterNumber)
            return m_aNowPlaying[i];
    return nullptr;
}

// Here kind is the type of the player leaving the ice, not of the one wanted. The lowest matching
// bench slot wins, and null means no spare fits.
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
    // Only x changes to a fixed spot; he keeps his place along the rink.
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
    // Taking slot 1 out of A, B, C, D leaves A, C, D and an empty last slot, so slot numbers above
    // the removed one drop by one.
    tPlayer* p = players[slot];
    for (int i = slot; i + 1 < tTeam::MAX_PLAYERS; ++i)
        players[i] = players[i + 1];
    players[tTeam::MAX_PLAYERS - 1] = nullptr;
    return p;
}

// Puts the player in at slot, moving those from there on up one.
void PutSlot(tPlayer* (&players)[tTeam::MAX_PLAYERS], int slot, tPlayer* p)
{
    // Whoever stands in the last slot is overwritten, so a slot must have been freed first,
    // normally with TakeSlot, or that player is lost without being deleted.
    slot = std::clamp(slot, 0, tTeam::MAX_PLAYERS - 1);
    for (int i = tTeam::MAX_PLAYERS - 1; i > slot; --i)
        players[i] = players[i - 1];
    players[slot] = p;
}
}  // namespace

// Meant for a spare, since both counters go up without checking where he came from. A negative
// newSlot puts a skater in slot 0 and a goalie right behind the skaters: with five skaters he
// lands in slot 5, where GetGoalie looks. A given newSlot is counted after the player has been
// taken out.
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
    // The count has already gone down, so the default is the first slot past those still on the
    // ice: from six players, the man leaving goes to slot 5.
    PutSlot(m_aNowPlaying, newSlot >= 0 ? newSlot : m_nNumOnIcePlayers, p);
    p->m_ePosition = pNoPosition;
    RenumberPlayers();
}

void tTeam::RenumberPlayers()
{
    // Slots shift with every move, and CreatePlayers uses a player's m_nIndex as his slot, so the
    // indexes must be brought up to date after each change.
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
    // The memory is a ring: the play being dropped overwrites the oldest entry. The remainder of a
    // negative number stays negative in C++, hence the guard before it is used as an index.
    m_nMostRecentPlayInMemory = (m_nMostRecentPlayInMemory + 1) % PLAY_MEMORY;
    if (m_nMostRecentPlayInMemory < 0)
        m_nMostRecentPlayInMemory = 0;
    m_pPlayMemory[m_nMostRecentPlayInMemory] = m_pCurrentPlay;
    // The hockey school's lessons set their plays themselves.
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_TUTORIAL)
        m_pCurrentPlay = nullptr;
    m_pLastPassReceiver = nullptr;
    ResetPlayerActionClocks();
    // Scripts waiting for a spot in another part of the rink start over.
    if (pPuck != nullptr && pPuck->m_nZone != m_nPlayLastPuckZone)
        for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i)
            if (m_aNowPlaying[i] != nullptr)
                m_aNowPlaying[i]->m_pBrainPC = nullptr;
}

void tTeam::ResetPlayerActionClocks()
{
    // Only the movement desires of the skaters on the ice are dropped; the desire clocks
    // themselves are not touched, and neither is a goalie in net.
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i)
        if (m_aNowPlaying[i] != nullptr)
            m_aNowPlaying[i]->m_eCurrentDesire &= ~D_MOVEMENT_MASK;
}

bool tTeam::IsLineChangesOff() const
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* s = db != nullptr ? db->GetGameSettings() : nullptr;
    // A setting of 0 means off, while the constructor reads 1 as automatic. Without a database or
    // settings the answer is false, so line changes count as allowed.
    return s != nullptr && (m_nTeamType == 0 ? s->lineChangeHome : s->lineChangeAway) == 0;
}

bool tTeam::IsAutoLineChanges() const { return m_nTeamType == 0 ? g_bHomeAutoLineChanges : g_bAwayAutoLineChanges; }

void tTeam::UpdatePlayerArt()
{
    // Loads both goalies' jerseys whichever side is asked, and waits for the files before
    // returning.
    jerseyLoader.LoadActiveGoalieJersey(0);
    jerseyLoader.LoadActiveGoalieJersey(1);
    jerseyLoader.BuildActiveBacks();
    jerseyLoader.WaitFiles();
}

void tTeam::TakePlay(int id)
{
    // Without a play engine the side is left with no play, which Think accepts.
    m_pCurrentPlay = pPlayEngine != nullptr ? pPlayEngine->GetPlay(this, id) : nullptr;
}

namespace {
constexpr float GOAL_CREDIT_CLOCK = 120.0f;
// Until a real goalie is recorded, this value matches no roster slot, so GetExtraAttackerFromBench
// finds no goalie to bring back.
constexpr int NO_GOALIE_CHOSEN = 0xFFFF;
}  // namespace

tTeam::tTeam(int side)
{
    // Side and direction come first because the code below depends on them: the hot spots are
    // mirrored by the direction and GetDifficultyLevel reads the side.
    m_nTeamType = side;
    m_nDirection = side == 0 ? 1 : -1;
    m_pDBGame = cDBGame::mDBGameInstance;
    m_pGameData = m_pDBGame != nullptr ? m_pDBGame->GetGameData() : nullptr;
    if (m_pDBGame != nullptr && (side == 0 || side == 1)) {
        const tFETeam* record = m_pDBGame->GetTeam(side);
        // An away side attacks the other way, so both coordinates change sign: a hot spot at 3, 10
        // becomes -3, -10.
        m_fHotSpotX = static_cast<float>(record->hotSpotX * m_nDirection);
        m_fHotSpotY = static_cast<float>(record->hotSpotY * m_nDirection);
    }
    if (side == 0 || side == 1)
        gfGoalieFatigue[side] = 100.0f;
    m_eIsGoaliePulled = GPR_IN_NET;
    m_nCurrentGoalieRosterIndex = NO_GOALIE_CHOSEN;
    ResetGoaliePerformance();
    m_fAiPuckHoldTime = MINIMUM_HOLD_TIME + ADDITIONAL_HOLD_TIME * (1.0f - GetDifficultyLevel() / 20.0f);

    const tGameSettings* settings = m_pDBGame != nullptr ? m_pDBGame->GetGameSettings() : nullptr;
    switch (settings != nullptr ? settings->skillLevel : 0) {
    case 1:
        m_fFatigueMultiplier = gFatigueRookieMultiplier;
        break;
    case 2:
        m_fFatigueMultiplier = gFatigueProMultiplier;
        break;
    case 3:
        m_fFatigueMultiplier = gFatigueAllstarMultiplier;
        break;
    default:
        m_fFatigueMultiplier = gFatigueBeginnerMultiplier;
        break;
    }
    m_fBaseFatigueMultiplier = m_fFatigueMultiplier;

    m_pCreditClock = new tClock(GOAL_CREDIT_CLOCK, 0.0f, -1.0f, nTS_INGAME, nullptr, false);
    m_pPlayClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
    m_pOnFireClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, FireCallback, false);
    // The clock carries a plain pointer to this side and so must not outlive it; the destructor
    // deletes it.
    m_pOnFireClock->ulCallbackParam1 = reinterpret_cast<unsigned long>(this);
    TakePlay(MATCH_PLAY_SIDE_CREATED);

    // The bench is on the far side of the rink from the home side's goal:
    // home sits on its -y half.
    m_pBench = new tBench(side == 0 ? -1 : 1);
    m_pPenaltyBox = new tPenaltyBox(this);

    m_nFireMeter = 0;
    m_bOnFire = 0;
    m_nTeamPlayStyle = 0;
    (side == 0 ? gHomePlayStyle : gAwayPlayStyle) = 0;
    const bool autoChanges =
        settings != nullptr && (side == 0 ? settings->lineChangeHome : settings->lineChangeAway) == 1;
    (side == 0 ? g_bHomeAutoLineChanges : g_bAwayAutoLineChanges) = autoChanges;
}

tTeam::~tTeam()
{
    m_eIsGoaliePulled = GPR_IN_NET;
    // The pads let go of their players before the players go; the side's
    // controllers go with it.
    FreeAllControllers();
    for (tController*& c : m_aControllers) {
        delete c;
        c = nullptr;
    }
    // The bench and the fight manager have to drop their players before the loop below deletes
    // them, or they would be left holding dead pointers.
    if (m_pBench != nullptr)
        m_pBench->ClearBench();
    if (pFightManager != nullptr)
        pFightManager->ForgetPlayersOf(m_nTeamType);
    for (int i = MAX_PLAYERS - 1; i >= 0; --i) {
        delete m_aNowPlaying[i];
        m_aNowPlaying[i] = nullptr;
    }
    delete m_pPlayClock;
    delete m_pCreditClock;
    delete m_pOnFireClock;
    delete m_pBench;
    delete m_pPenaltyBox;
}

// Expects empty slots and counters at zero, as in a new side or after KillOnIceData, because
// CreateSinglePlayer overwrites slots and adds to the counters.
void tTeam::CreatePlayers()
{
    const int onRoster =
        m_pDBGame != nullptr ? m_pDBGame->GetPlayerCount(m_nTeamType, eALL_TYPE) : 0;
    // A roster shorter than the slot array leaves the last slots null, which is why the loops over
    // it test for null.
    const int n = std::min(static_cast<int>(MAX_PLAYERS), onRoster);
    const tOnIce* onIce = m_pDBGame != nullptr ? &m_pDBGame->mOnIce[m_nTeamType] : nullptr;
    for (int slot = 0; slot < n && onIce != nullptr; ++slot) {
        int rosterSlot;
        tPlayerType type;
        if (slot < FIRST_ON_ICE_GOALIE_SLOT) {
            rosterSlot = onIce->skaters[slot];
            type = SKATER;
        } else if (slot == FIRST_ON_ICE_GOALIE_SLOT) {
            rosterSlot = onIce->goalie;
            type = GOALIE;
        } else {
            // Roster slots 0 and 1 hold the goalies.
            rosterSlot = onIce->bench[slot - FIRST_BENCH_SLOT];
            type = rosterSlot == 0 || rosterSlot == 1 ? GOALIE : SKATER;
        }
        CreateSinglePlayer(slot, rosterSlot, type);
    }

    if (m_eIsGoaliePulled != GPR_IN_NET) {
        // The first spare skater plays in the goalie's slot, and the goalie
        // waits at the end of the list.
        tPlayer* extra = GetExtraAttackerFromBench(GOALIE);
        tPlayer* goalie = m_aNowPlaying[FIRST_ON_ICE_GOALIE_SLOT];
        if (extra != nullptr && goalie != nullptr) {
            // The spare is taken out first: he sits above the goalie's slot, so removing him does
            // not shift the goalie. The other order would move the spare down one and make his
            // saved index wrong.
            const int from = extra->m_nIndex;
            TakeSlot(m_aNowPlaying, from);
            TakeSlot(m_aNowPlaying, FIRST_ON_ICE_GOALIE_SLOT);
            PutSlot(m_aNowPlaying, FIRST_ON_ICE_GOALIE_SLOT, extra);
            int last = 0;
            // Two players were taken out and one put back, so an empty slot is sure to exist.
            while (last < MAX_PLAYERS && m_aNowPlaying[last] != nullptr)
                ++last;
            PutSlot(m_aNowPlaying, last, goalie);
            // The number on the ice stays the same while one more of them is a skater. From six
            // with five skaters it becomes six with six, and GetGoalie then reports an empty net.
            ++m_nNumOnIceSkaters;
            RenumberPlayers();
            goalie->m_ePosition = pNoPosition;
        }
    }
    // Seating waits until any swap for a pulled goalie is done, so that he gets a seat and the
    // extra attacker does not.
    for (int slot = FIRST_BENCH_SLOT; slot < MAX_PLAYERS; ++slot)
        if (m_aNowPlaying[slot] != nullptr)
            AddPlayerToBench(m_aNowPlaying[slot]);
    GetFaceoffPositions(false);
    if (m_aNowPlaying[0] != nullptr)
        GoalCreditsReset(m_aNowPlaying[0]->nRosterNumber);
}

tPlayer* tTeam::CreateSinglePlayer(int slot, int rosterSlot, tPlayerType type)
{
    if (slot < 0 || slot >= MAX_PLAYERS)
        return nullptr;
    tPlayer* p = type == GOALIE ? static_cast<tPlayer*>(new tGoalie(m_nTeamType, rosterSlot, slot))
                                : new tSkater(m_nTeamType, rosterSlot, slot);
    // The side owns the new player and deletes him in KillOnIceData or the destructor. The slot
    // must be empty, since an earlier occupant is not freed here.
    m_aNowPlaying[slot] = p;
    if (slot < FIRST_BENCH_SLOT) {
        ++m_nNumOnIcePlayers;
        if (type != GOALIE)
            ++m_nNumOnIceSkaters;
    }
    return p;
}

void tTeam::KillOnIceData()
{
    // A new puck: the old one may still name players about to go.
    delete pPuck;
    // The puck belongs to the match, not to this side, so pointers to the old one kept anywhere
    // else are dead after this call.
    pPuck = new tPuck;
    for (tController* c : m_aControllers)
        if (c != nullptr && c->pPlayer != nullptr) {
            // The link is cut at both ends, but the controllers themselves survive to be given to
            // the new players; the destructor deletes them.
            c->pPlayer->m_pController = nullptr;
            c->pPlayer = nullptr;
        }
    if (m_pBench != nullptr)
        m_pBench->ClearBench();
    if (pFightManager != nullptr)
        pFightManager->ForgetPlayersOf(m_nTeamType);
    // The last pass's receiver goes with the others. Only a faceoff's
    // ResetPlay would forget him, and the star of the game is dressed with
    // no faceoff after it.
    m_pLastPassReceiver = nullptr;
    for (int i = MAX_PLAYERS - 1; i >= 0; --i) {
        delete m_aNowPlaying[i];
        m_aNowPlaying[i] = nullptr;
    }
    // CreateSinglePlayer counts up from these, so old values would make the new line-up look
    // larger than it is.
    m_nNumOnIcePlayers = 0;
    m_nNumOnIceSkaters = 0;
    delete m_pBench;
    m_pBench = new tBench(m_nTeamType == 0 ? -1 : 1);
}

void tTeam::ResetOnIceData()
{
    // The event needs the goalie's roster slot, so it is made before KillOnIceData deletes him. It
    // is sent only when he is still on the ice although the state says he is pulled.
    const tPlayer* goalie = GetGoalie();
    if (goalie != nullptr && m_eIsGoaliePulled != GPR_IN_NET && pEventManager != nullptr) {
        if (tEvent* e = pEventManager->MakeEvent(ET_PULL_GOALIE)) {
            e->Team = m_nTeamType;
            e->Players[0] = goalie->nRosterNumber;
        }
    }
    KillOnIceData();
    SetPlayersOnIce();
    CreatePlayers();
    ClaimControllers();
    AssignFreeControllers();
    // CreatePlayers has already started the credits, but before controllers were assigned. Doing
    // it again records the user number the first player has now.
    if (m_aNowPlaying[0] != nullptr)
        GoalCreditsReset(m_aNowPlaying[0]->nRosterNumber);
    m_bLineChangePending = 0;
}

void tTeam::SetOnIceData(const tOnIce* record)
{
    KillOnIceData();
    // A null record keeps the database's present line-up and simply rebuilds the players from it.
    // Unlike ResetOnIceData, this neither calls SetPlayersOnIce nor clears a pending line change.
    if (record != nullptr && m_pDBGame != nullptr)
        m_pDBGame->mOnIce[m_nTeamType] = *record;
    CreatePlayers();
    ClaimControllers();
    AssignFreeControllers();
    if (m_aNowPlaying[0] != nullptr)
        GoalCreditsReset(m_aNowPlaying[0]->nRosterNumber);
}
