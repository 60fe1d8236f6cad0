// The yes/no tests of a playbook's conditions. Each reads the play engine's
// context (the side running the playbook, the constraint and play under
// test); the tests over several targets also collect the players that
// satisfied them, so that a passing constraint can hand its role to the
// first of them.
#include "Global/src/ai/PlayEngine.h"

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"

namespace {

using plogic::CurrentPressure;
using plogic::Planar;
using plogic::PressureLevel;

// A constraint names a role when one of the six role bits is set.
constexpr uint16_t ROLE_TARGET_BITS = TG_CENTRE | TG_LEFTWINGER | TG_RIGHTWINGER | TG_EXTRASKATER | TG_LEFTDEFENSE |
                                      TG_RIGHTDEFENSE;
// Where the opponents' blue line is, from centre ice.
// How far ahead a race to a target is judged, and what lying on the ice
// costs a candidate in it (added to his squared distance).
constexpr float CLOSER_LOOK_AHEAD = 0.3f;
constexpr float CLOSER_DOWN_HANDICAP = 1.0f;
// A team selector naming nobody: "nobody has the puck".
constexpr uint16_t NO_TEAM = 0xFFFF;

tTeam* PlaybookSide()
{
    return pPlayEngine != nullptr ? pPlayEngine->pCurrentTeam : nullptr;
}

// The side a target's roles are on.
tTeam* TargetSide(uint32_t target)
{
    tTeam* side = PlaybookSide();
    if (side != nullptr && (target & TG_OPPONENT) != 0)
        return side->m_pOtherTeam;
    return side;
}

// A team test's selector: 0 home, 1 away, 2 the side running the playbook,
// 3 its opponent.
tTeam* Selected(uint16_t selector)
{
    tTeam* side = PlaybookSide();
    switch (selector) {
    case 0:
        return pHome;
    case 1:
        return pAway;
    case 2:
        return side;
    case 3:
        return side != nullptr ? side->m_pOtherTeam : nullptr;
    default:
        return nullptr;
    }
}

tPlayer* TargetPlayer(uint32_t target)
{
    tTeam* side = TargetSide(target);
    return side != nullptr ? side->GetPlayerFromTarget(target) : nullptr;
}

int PlaybookDirection()
{
    tTeam* side = PlaybookSide();
    return side != nullptr ? side->m_nDirection : 1;
}

// Where a target is. False for a role nobody fills (and for a target that
// names nothing), so that an empty role never stands at centre ice.
bool Locate(uint32_t target, bVector2* at)
{
    tTeam* side = TargetSide(target);
    if (side == nullptr || pPlayEngine == nullptr)
        return false;
    const uint32_t bare = target & ~static_cast<uint32_t>(TG_OPPONENT);
    bool found = false;
    if ((bare & (TG_PUCK | TG_CARRIER)) != 0)
        found = pPuck != nullptr;
    else if ((bare & TG_NET) != 0)
        found = tPlayEngine::OwnNet(side) != nullptr;
    else
        found = side->GetPlayerFromTarget(bare) != nullptr;
    if (found)
        *at = pPlayEngine->GetPositionFromTarget(bare, side);
    return found;
}

// The carrier stands for the puck in a comparison of places.
bool LocateCarrierFirst(uint32_t target, bVector2* at)
{
    if ((target & TG_PUCK) != 0 && pPuck != nullptr && pPuck->pOwner != nullptr) {
        *at = Planar(*pPuck->pOwner);
        return true;
    }
    return Locate(target, at);
}

bool Velocity(uint32_t target, bVector2* v)
{
    bVector2 at(0.0f, 0.0f);
    if (!Locate(target, &at))
        return false;
    *v = pPlayEngine->GetVelocity2FromTarget(target, TargetSide(target));
    return true;
}

float PlanarDistance(const bVector2& a, const bVector2& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The attribute of a player's record; a player without one rates 0.
int Attribute(const tPlayer& p, int selector)
{
    return p.pRosterEntry != nullptr ? tPlayEngine::GetAttribute(*p.pRosterEntry, selector) : 0;
}

const tTeamGameStats* Stats()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetTeamGameStats() : nullptr;
}

const tGameSettings* Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

// The scratch list of the constraint under test: a player who satisfied it
// goes to its end once, one who did not leaves it. Only the playbook side's
// skaters can take its roles.
void MatchPlayer(tPlayer* p, bool matched)
{
    tPlayEngine& engine = *pPlayEngine;
    tTeam* side = engine.pCurrentTeam;
    if (p == nullptr || side == nullptr)
        return;
    const tPlayConstraint* constraint = engine.pCurrentConstraint;
    const bool namesRole = constraint != nullptr && (constraint->eSetTarget & ROLE_TARGET_BITS) != 0;
    if (!matched || !namesRole || p->ObjectType == GOALIE || p->m_pTeam != side) {
        engine.RemoveMatchedPlayer(p);
        return;
    }
    int n = side->m_nNumOnIceSkaters;
    n = n < 0 ? 0 : n > tPlay::NUM_ROLES ? tPlay::NUM_ROLES : n;
    for (int i = 0; i < n; ++i) {
        if (engine.pMatchedPlayer[i] == p)
            return;
        if (engine.pMatchedPlayer[i] == nullptr) {
            engine.pMatchedPlayer[i] = p;
            return;
        }
    }
}

// One target of a multi-target test: its bits, its side, its player (null
// for the puck, a net or an empty role) and where it is.
struct tOneTarget {
    uint32_t bits;
    tTeam* side;
    tPlayer* player;
    bVector2 at;
};
typedef bool (*tOneTargetTest)(const tCondition& c, const tOneTarget& t, const bVector2& centre);

// Tries each single target of eSrcTarget in turn. Once one has passed the
// test holds, and every later player that exists counts as matched too.
bool TestEachTarget(const tCondition& c, tOneTargetTest test, const bVector2& centre)
{
    tTeam* side = TargetSide(c.eSrcTarget);
    if (side == nullptr || pPlayEngine == nullptr)
        return false;
    uint32_t bits = c.eSrcTarget;
    bool result = false;
    for (int k = 0; k < side->m_nNumOnIceSkaters; ++k) {
        const uint32_t one = tPlayEngine::GetSingleTarget(bits);
        if (one == 0)
            break;
        bits &= ~one;
        tOneTarget t{one, side, side->GetPlayerFromTarget(one), bVector2(0.0f, 0.0f)};
        if ((c.eSrcTarget & TG_NOTCARRIER) != 0 && t.player != nullptr && pPuck != nullptr &&
            t.player == pPuck->pOwner)
            continue;
        if (Locate(one | (c.eSrcTarget & TG_OPPONENT), &t.at) && test(c, t, centre))
            result = true;
        MatchPlayer(t.player, result);
    }
    return result;
}

bool InZone(const tCondition& c, const tOneTarget& t, const bVector2&)
{
    const int zone = pPlayEngine->GetZoneFromTarget(t.bits, t.side);
    return ((c.zbArea >> zone) & 1u) != 0;
}

bool Outside(const tCondition& c, const tOneTarget& t, const bVector2& centre)
{
    return PlanarDistance(t.at, centre) > c.fHotSpotRadius;
}

bool Inside(const tCondition& c, const tOneTarget& t, const bVector2& centre)
{
    return PlanarDistance(t.at, centre) <= c.fHotSpotRadius;
}

// The radius tests about the eDstTarget's place.
bool AboutTarget(const tCondition& c, tOneTargetTest test)
{
    bVector2 centre(0.0f, 0.0f);
    if (!Locate(c.eDstTarget, &centre))
        return false;
    return TestEachTarget(c, test, centre);
}

// The radius tests about a spot of the playbook, drawn for a side
// attacking towards +y.
bool AboutSpot(const tCondition& c, tOneTargetTest test)
{
    const float d = static_cast<float>(PlaybookDirection());
    return TestEachTarget(c, test, bVector2(c.v2BestSpot.x * d, c.v2BestSpot.y * d));
}

bool CTF_Zone(const tCondition& c)
{
    return TestEachTarget(c, InZone, bVector2(0.0f, 0.0f));
}

// The way a target's side attacks: a player's own side (the carrier may
// play for either), else the side the target is read for.
float AttackDirection(uint32_t target)
{
    const tPlayer* p = TargetPlayer(target);
    const tTeam* side = p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam : TargetSide(target);
    return side != nullptr ? static_cast<float>(side->m_nDirection) : 1.0f;
}

bool CTF_InOpponentZone(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    if (p == nullptr)
        return false;
    return Planar(*p).y * AttackDirection(c.eSrcTarget) > RINK_BLUE_LINE_Y;
}

bool CTF_OverCenter(const tCondition& c)
{
    bVector2 at(0.0f, 0.0f);
    if (!Locate(c.eSrcTarget, &at))
        return false;
    return at.y * AttackDirection(c.eSrcTarget) > 0.0f;
}

bool CTF_OutsideTargetRadiusV2(const tCondition& c)
{
    return AboutTarget(c, Outside);
}

bool CTF_InsideTargetRadiusV2(const tCondition& c)
{
    return AboutTarget(c, Inside);
}

bool CTF_OutsidePositionRadiusV2(const tCondition& c)
{
    return AboutSpot(c, Outside);
}

bool CTF_InsidePositionRadiusV2(const tCondition& c)
{
    return AboutSpot(c, Inside);
}

// The X and Y radius tests and the open-for-pass test always hold.
bool CTF_Always(const tCondition&)
{
    return true;
}

bool CTF_PlayerHasPuck(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    if (p == nullptr || pPuck == nullptr)
        return false;
    return pPuck->pOwner == p || (pPuck->m_pPassTarget == p && pPuck->IsPassInProgress());
}

bool CTF_PlayerHasNoPuck(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    return pPuck == nullptr || pPuck->pOwner == nullptr || p == nullptr || pPuck->pOwner != p;
}

bool CTF_OffensivePlayStyle(const tCondition& c)
{
    tTeam* side = PlaybookSide();
    return side != nullptr && side->m_nTeamPlayStyle == c.eSrcTarget;
}

bool CTF_TeamHasPuck(const tCondition& c)
{
    if (pPuck == nullptr)
        return false;
    if (c.eSrcTarget == NO_TEAM)
        return pPuck->pOwner == nullptr;
    tTeam* side = Selected(c.eSrcTarget);
    if (side == nullptr)
        return false;
    return (pPuck->pOwner != nullptr && pPuck->pOwner->m_pTeam == side) || pPuck->m_pTeamInControl == side;
}

// The selected side's average attribute over everybody it has on the ice,
// its goalie among them; false when it has nobody there.
bool TeamAverage(const tCondition& c, int* average)
{
    tTeam* side = Selected(c.eSrcTarget);
    if (side == nullptr)
        return false;
    int sum = 0, count = 0;
    for (int i = 0; i < side->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i) {
        if (const tPlayer* p = side->m_aNowPlaying[i]) {
            sum += Attribute(*p, c.eAttribute);
            ++count;
        }
    }
    if (count == 0)
        return false;
    *average = sum / count;
    return true;
}

bool CTF_TeamAttributeGreaterThan(const tCondition& c)
{
    int average = 0;
    return TeamAverage(c, &average) && c.cData < average;
}

bool CTF_TeamAttributeLessThan(const tCondition& c)
{
    int average = 0;
    return TeamAverage(c, &average) && average < c.cData;
}

bool CTF_PlayerAttributeGreaterThan(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && Attribute(*p, c.eAttribute) > c.cData;
}

bool CTF_PlayerAttributeLessThan(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && Attribute(*p, c.eAttribute) < c.cData;
}

bool CTF_AttributeGreaterThanTarget(const tCondition& c)
{
    const tPlayer* a = TargetPlayer(c.eSrcTarget);
    const tPlayer* b = TargetPlayer(c.eDstTarget);
    return a != nullptr && b != nullptr && Attribute(*a, c.eAttribute) > Attribute(*b, c.eAttribute);
}

bool CTF_AttributeLessThanTarget(const tCondition& c)
{
    const tPlayer* a = TargetPlayer(c.eSrcTarget);
    const tPlayer* b = TargetPlayer(c.eDstTarget);
    return a != nullptr && b != nullptr && Attribute(*a, c.eAttribute) < Attribute(*b, c.eAttribute);
}

bool CTF_PuckJustPassed(const tCondition&)
{
    return pPuck != nullptr && pPuck->m_bPassedLastFrame;
}

bool CTF_PuckState(const tCondition& c)
{
    if (pPuck == nullptr)
        return false;
    const tReleaseType release = pPuck->m_eReleaseType;
    if (release == static_cast<int>(c.eSrcTarget))
        return true;
    // A pass that lost its receiver is a loose puck.
    if (c.eSrcTarget == RT_KNOCKEDLOOSE)
        return release == RT_PASS && pPuck->m_pPassTarget == nullptr;
    if (c.eSrcTarget == RT_SCRIPTS_TEST_SHOT)
        return release == RT_WRISTSHOT || release == RT_SLAPSHOT || release == RT_DEFLECTED ||
               release == RT_ONETIMER || release == RT_BREAKAWAY || release == RT_WRAPAROUND;
    return false;
}

bool CTF_PlayerDown(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && p->IsDown();
}

bool CTF_PlayerNotDown(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p == nullptr || !p->IsDown();
}

bool CTF_PlayerAhead(const tCondition& c)
{
    bVector2 a(0.0f, 0.0f), b(0.0f, 0.0f);
    if (!LocateCarrierFirst(c.eSrcTarget, &a) || !LocateCarrierFirst(c.eDstTarget, &b))
        return false;
    return (a.y - b.y) * static_cast<float>(PlaybookDirection()) >= 0.0f;
}

bool CTF_PlayerLeftMost(const tCondition& c)
{
    bVector2 a(0.0f, 0.0f), b(0.0f, 0.0f);
    if (!LocateCarrierFirst(c.eSrcTarget, &a) || !LocateCarrierFirst(c.eDstTarget, &b))
        return false;
    return (a.x - b.x) * static_cast<float>(PlaybookDirection()) < 0.0f;
}

bool CTF_PlayerReceivingPass(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && pPuck != nullptr && pPuck->pOwner == nullptr && pPuck->m_pPassTarget == p &&
           pPuck->m_pTeamInControl == p->m_pTeam;
}

bool CTF_PlayerGettingPuck(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && (p->m_eCurrentDesire & D_GET_PUCK) != 0;
}

bool CTF_MissedPass(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    if (p == nullptr || pPuck == nullptr || pPuck->pOwner != nullptr)
        return false;
    return pPuck->m_eReleaseType != RT_PASS || !p->IsPassReceivable(true);
}

bool CTF_PlayerShooting(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    if (p == nullptr)
        return false;
    const eAction a = p->m_eCurrentAction;
    return a == A_WRISTSHOT || a == A_SLAPSHOT || a == A_DUMP || a == A_DUMP_ALONG_BOARDS;
}

// A dump is shooting to the test above but not to this one.
bool CTF_PlayerNotShooting(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && p->m_eCurrentAction != A_WRISTSHOT && p->m_eCurrentAction != A_SLAPSHOT;
}

// The playbook side's goals less the other side's; false without a score.
bool Lead(int* lead)
{
    tTeam* side = PlaybookSide();
    const tTeamGameStats* stats = Stats();
    if (side == nullptr || side->m_pOtherTeam == nullptr || stats == nullptr)
        return false;
    const int us = side->m_nTeamType, them = side->m_pOtherTeam->m_nTeamType;
    if (us < 0 || us > 1 || them < 0 || them > 1)
        return false;
    *lead = static_cast<int>(stats[us].goals) - static_cast<int>(stats[them].goals);
    return true;
}

bool CTF_WinningBy(const tCondition& c)
{
    int lead = 0;
    return Lead(&lead) && lead >= static_cast<int>(c.cData);
}

bool CTF_LosingBy(const tCondition& c)
{
    int lead = 0;
    return Lead(&lead) && -lead >= static_cast<int>(c.cData);
}

bool CTF_PossesionClock(const tCondition& c)
{
    return pPuck != nullptr && pPuck->m_pTeamPossessionClock != nullptr &&
           pPuck->m_pTeamPossessionClock->counter > static_cast<float>(c.cData);
}

bool CTF_PlayerPossesionClock(const tCondition& c)
{
    return pPuck != nullptr && pPuck->m_pPossessionClock != nullptr &&
           pPuck->m_pPossessionClock->counter > static_cast<float>(c.cData);
}

bool CTF_ShorthandedStatus(const tCondition& c)
{
    tTeam* side = PlaybookSide();
    if (side == nullptr || side->m_pOtherTeam == nullptr)
        return false;
    const tPenaltyBox* box = side->m_pOtherTeam->m_pPenaltyBox;
    const int active = box != nullptr ? box->nNumActivePenalties : 0;
    return active == static_cast<int>(c.cData);
}

// A target's place a moment ahead, and the handicap of its player lying on
// the ice.
bool LookAhead(uint32_t target, bVector2* at, float* handicap)
{
    bVector2 v(0.0f, 0.0f);
    if (!Locate(target, at) || !Velocity(target, &v))
        return false;
    at->x += CLOSER_LOOK_AHEAD * v.x;
    at->y += CLOSER_LOOK_AHEAD * v.y;
    const tPlayer* p = TargetPlayer(target);
    *handicap = p != nullptr && p->IsDown() ? CLOSER_DOWN_HANDICAP : 0.0f;
    return true;
}

bool CTF_CloserToTarget(const tCondition& c)
{
    bVector2 a(0.0f, 0.0f), b(0.0f, 0.0f), goal(0.0f, 0.0f);
    float ha = 0.0f, hb = 0.0f, unused = 0.0f;
    if (!LookAhead(c.eSrcTarget, &a, &ha) || !LookAhead(c.eDstTarget, &b, &hb) || !LookAhead(c.cData, &goal, &unused))
        return false;
    const float da = PlanarDistance(a, goal), db = PlanarDistance(b, goal);
    return da * da + ha <= db * db + hb;
}

// A target's row in the position table; -1 when it has none.
int TableHandle(uint32_t target)
{
    tTeam* side = TargetSide(target);
    const uint32_t bare = target & ~static_cast<uint32_t>(TG_OPPONENT);
    if (side == nullptr)
        return -1;
    if ((bare & TG_PUCK) != 0)
        return pPuck != nullptr ? pPuck->m_VThandle : -1;
    if ((bare & TG_NET) != 0) {
        const tNet* net = tPlayEngine::OwnNet(side);
        return net != nullptr ? net->m_VThandle : -1;
    }
    const tPlayer* p = side->GetPlayerFromTarget(bare);
    return p != nullptr ? p->m_VThandle : -1;
}

bool ClosingSpeed(const tCondition& c, float* speed)
{
    const int a = TableHandle(c.eSrcTarget), b = TableHandle(c.eDstTarget);
    if (pVtab == nullptr || !pVtab->IsRegistered(a) || !pVtab->IsRegistered(b))
        return false;
    *speed = pVtab->GetClosingSpeedEntry(a, b);
    return true;
}

// Standing still against each other counts as both closing and not.
bool CTF_TargetClosing(const tCondition& c)
{
    float speed = 0.0f;
    return ClosingSpeed(c, &speed) && speed >= 0.0f;
}

bool CTF_TargetNotClosing(const tCondition& c)
{
    float speed = 0.0f;
    return ClosingSpeed(c, &speed) && speed <= 0.0f;
}

bool CTF_UserTeam(const tCondition& c)
{
    return SideHasHuman(Selected(c.eSrcTarget));
}

bool CTF_CPUTeam(const tCondition& c)
{
    const tTeam* side = Selected(c.eSrcTarget);
    return side != nullptr && side->m_nNumberControllers == 0;
}

bool CTF_IsUser(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && p->m_pController != nullptr;
}

// The target's velocity along the playbook side's attack (y) or across it
// (x, to its right).
bool Moving(const tCondition& c, bool acrossIce, float* speed)
{
    bVector2 v(0.0f, 0.0f);
    if (!Velocity(c.eSrcTarget, &v))
        return false;
    *speed = (acrossIce ? v.x : v.y) * static_cast<float>(PlaybookDirection());
    return true;
}

bool CTF_MovingUpIce(const tCondition& c)
{
    float s = 0.0f;
    return Moving(c, false, &s) && s > c.fHotSpotRadius;
}

bool CTF_MovingDownIce(const tCondition& c)
{
    float s = 0.0f;
    return Moving(c, false, &s) && s < -c.fHotSpotRadius;
}

bool CTF_MovingRightIce(const tCondition& c)
{
    float s = 0.0f;
    return Moving(c, true, &s) && s > c.fHotSpotRadius;
}

bool CTF_MovingLeftIce(const tCondition& c)
{
    float s = 0.0f;
    return Moving(c, true, &s) && s < -c.fHotSpotRadius;
}

bool CTF_PrefersPos(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    const uint32_t role = c.eDstTarget & ~static_cast<uint32_t>(TG_OPPONENT);
    return p != nullptr && p->m_ePreferredPosition == tPlayEngine::Target2Pos(role);
}

bool CTF_PrefersForward(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    if (p == nullptr)
        return false;
    const tPosition pos = p->m_ePreferredPosition;
    return pos == pCentre || pos == pLeftWing || pos == pRightWing;
}

bool CTF_PrefersDefence(const tCondition& c)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && (p->m_ePreferredPosition == pLeftDef || p->m_ePreferredPosition == pRightDef);
}

bool CTF_Pressured(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && PressureLevel(CurrentPressure(*p)) >= static_cast<int>(c.cData);
}

// The pressure value is a distance: the larger, the freer he is.
bool CTF_PressuredLessThan(const tCondition& c)
{
    tPlayer* a = TargetPlayer(c.eSrcTarget);
    tPlayer* b = TargetPlayer(c.eDstTarget);
    return a != nullptr && b != nullptr && CurrentPressure(*a) > CurrentPressure(*b);
}

bool CTF_NotPressured(const tCondition& c)
{
    tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && PressureLevel(CurrentPressure(*p)) <= static_cast<int>(c.cData);
}

bool CTF_SkillLevel(const tCondition& c)
{
    const tGameSettings* s = Settings();
    return s != nullptr && s->skillLevel == c.cData;
}

bool SkillStatus(const tCondition& c, tSkillPlayerStatus status)
{
    const tPlayer* p = TargetPlayer(c.eSrcTarget);
    return p != nullptr && p->m_eSkillPlayerStatus == status;
}

bool CTF_SkillIsPlayerActive(const tCondition& c)
{
    return SkillStatus(c, SPS_ACTIVE);
}

bool CTF_SkillIsPlayerDeactive(const tCondition& c)
{
    return SkillStatus(c, SPS_DEACTIVE);
}

bool CTF_SkillIsPlayerWaiting(const tCondition& c)
{
    return SkillStatus(c, SPS_WAITING);
}

bool CTF_AssignTargets(const tCondition&)
{
    if (pPlayEngine != nullptr && pPlayEngine->pCurrentPlay != nullptr)
        pPlayEngine->AssignPlayMatches(pPlayEngine->pCurrentPlay);
    return true;
}

// A type the playbooks never use: it never holds.
bool CTF_NoTest(const tCondition&)
{
    return false;
}

// By condition type; null where the type has no test.
constexpr tTestConditionFn kTests[] = {
    CTF_Zone,                        // 0
    CTF_Zone,                        // 1
    CTF_InOpponentZone,              // 2
    CTF_OverCenter,                  // 3
    CTF_OutsideTargetRadiusV2,       // 4
    CTF_Always,                      // 5 CTF_OutsideTargetRadiusX
    CTF_Always,                      // 6 CTF_OutsideTargetRadiusY
    CTF_InsideTargetRadiusV2,        // 7
    CTF_Always,                      // 8 CTF_InsideTargetRadiusX
    CTF_Always,                      // 9 CTF_InsideTargetRadiusY
    CTF_OutsidePositionRadiusV2,     // 10
    nullptr,                         // 11
    nullptr,                         // 12
    CTF_InsidePositionRadiusV2,      // 13
    nullptr,                         // 14
    nullptr,                         // 15
    CTF_PlayerHasPuck,               // 16
    CTF_PlayerHasNoPuck,             // 17
    nullptr,                         // 18
    CTF_OffensivePlayStyle,          // 19
    CTF_TeamHasPuck,                 // 20
    CTF_TeamAttributeGreaterThan,    // 21
    CTF_TeamAttributeLessThan,       // 22
    CTF_PlayerAttributeGreaterThan,  // 23
    CTF_PlayerAttributeLessThan,     // 24
    CTF_AttributeGreaterThanTarget,  // 25
    CTF_AttributeLessThanTarget,     // 26
    CTF_PuckJustPassed,              // 27
    CTF_PuckState,                   // 28
    CTF_PlayerDown,                  // 29
    CTF_PlayerNotDown,               // 30
    CTF_PlayerAhead,                 // 31
    CTF_PlayerLeftMost,              // 32
    CTF_Always,                      // 33 CTF_PlayerOpenForPass
    CTF_PlayerReceivingPass,         // 34
    CTF_PlayerGettingPuck,           // 35
    CTF_MissedPass,                  // 36
    CTF_PlayerShooting,              // 37
    CTF_PlayerNotShooting,           // 38
    CTF_WinningBy,                   // 39
    CTF_LosingBy,                    // 40
    CTF_PossesionClock,              // 41
    CTF_PlayerPossesionClock,        // 42
    CTF_ShorthandedStatus,           // 43
    CTF_CloserToTarget,              // 44
    CTF_TargetClosing,               // 45
    CTF_TargetNotClosing,            // 46
    CTF_UserTeam,                    // 47
    CTF_CPUTeam,                     // 48
    CTF_IsUser,                      // 49
    CTF_MovingUpIce,                 // 50
    CTF_MovingDownIce,               // 51
    CTF_MovingRightIce,              // 52
    CTF_MovingLeftIce,               // 53
    CTF_PrefersPos,                  // 54
    CTF_PrefersForward,              // 55
    CTF_PrefersDefence,              // 56
    CTF_Pressured,                   // 57
    CTF_PressuredLessThan,           // 58
    CTF_NotPressured,                // 59
    CTF_SkillLevel,                  // 60
    CTF_SkillIsPlayerActive,         // 61
    CTF_SkillIsPlayerDeactive,       // 62
    CTF_SkillIsPlayerWaiting,        // 63
    CTF_AssignTargets,               // 64
};
constexpr int NUM_TESTS = static_cast<int>(sizeof(kTests) / sizeof(kTests[0]));
static_assert(NUM_TESTS == 65, "condition types 0 to 64");

}  // namespace

void SetConditionTestFn(tCondition* condition)
{
    if (condition == nullptr)
        return;
    const int type = condition->eType;
    tTestConditionFn test = type < NUM_TESTS ? kTests[type] : nullptr;
    condition->pTestConditionFn = test != nullptr ? test : CTF_NoTest;
}
