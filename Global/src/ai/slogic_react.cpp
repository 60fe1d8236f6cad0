// The skater's quick reactions: skating backwards, blocking or avoiding a
// shot, reaching for the puck and deking.

#include "Global/src/ai/skater.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Answers a player's quick-reaction questions from positions, headings, clocks and dice rolls; of
// these methods only InitiateAvoidShot starts an animation. Angles are 16-bit with 0x10000 as the
// full circle, and rules are written once for both attacking directions by multiplying with
// m_nDirection. Distances and bearings come through Between, which prefers the shared position
// table. The questions are not pure: several restart a clock that holds off the next attempt, and
// ShouldExitSkateBackwards sets the turn hint, so asking twice in one update can give two
// different answers.
int g_nOnFireDefeatsDeke = 1;

namespace {

// The bands beyond centre ice the backward-skating rules read: the blue line
// and five metres into the zone.
constexpr float kDeepInZone = 12.37f;
// A human skater with an opponent this close, and the puck farther off than
// the second figure, faces the man rather than backing off.
constexpr float kHumanOpponentNear = 4.0f;
constexpr float kHumanPuckFar = 3.0f;
// Only a shot that has been under way less than this is worth blocking.
constexpr float kBlockShotFreshness = 1.0f;
constexpr float kBlockShotLooseMinDistance = 2.5f;
constexpr float kBlockShotCarriedCorridor = 4.0f;
constexpr float kBlockShotLooseCorridor = 2.5f;
// A blocker stands within 5 m of his net; the angle is so small that all
// the ice in front of the goal line counts.
constexpr float kBlockShotNetDistance = 5.0f;
constexpr unsigned short kBlockShotNetAngle = 20;
constexpr float kAvoidShotCorridorSquared = 0.7f * 0.7f;
constexpr float kAvoidShotTime = 2.0f;
constexpr float kReachPuckMaxHeight = 0.2f;
constexpr float kReachLookAhead = 0.2f;
constexpr float kReboundShotReach = 3.0f;
constexpr int kTurnHint = 4;

// The size of the turn between two headings, 0 to 0x8000.
// A heading seen from the side's own end: a side attacking -y reads its
// angles turned round, so one band serves both.
unsigned AttackFrame(unsigned short heading, const tTeam* team)
{
    // Multiplying by -1 negates the angle, which swaps up-ice and down-ice and leaves the two
    // sideways headings alone: 0x4000 becomes 0xC000, while 0 and 0x8000 stay. So 0xC000 means
    // towards his own end for either side. This needs m_nDirection to be 1 or -1.
    return static_cast<unsigned short>(static_cast<int>(heading) * team->m_nDirection);
}

bool Beyond(const tTeam* team, float y, float line)
{
    // The line is passed as a positive distance from centre ice. A point exactly on it does not
    // count as beyond.
    return team->m_nDirection == 1 ? y > line : y < -line;
}

bVector2 Planar(tPlayer* p)
{
    const bVector4& at = p->Current().a.v4Position;
    return bVector2(at.x, at.y);
}

bVector2 PuckPlanar()
{
    // Reads pPuck without a test, as ToPuck does, so callers must have ruled out a null puck
    // first.
    const bVector4& at = pPuck->Current().v4Position;
    return bVector2(at.x, at.y);
}

// Distance and bearing from one thing on the ice to another: the match's
// table when both are in it, else worked out from the two positions.
bPolar Between(int from, const bVector2& fromAt, int to, const bVector2& toAt)
{
    if (pVtab != nullptr && pVtab->IsRegistered(from) && pVtab->IsRegistered(to))
        return *pVtab->GetEntry(from, to);
    // The vector runs from the first thing to the second, so swapping the arguments turns the
    // bearing by half a circle.
    const bVector2 d(toAt.x - fromAt.x, toAt.y - fromAt.y);
    bPolar polar;
    bToPolar(&polar, &d);
    return polar;
}

bPolar ToPlayer(tPlayer* from, tPlayer* to)
{
    return Between(from->m_VThandle, Planar(from), to->m_VThandle, Planar(to));
}

bPolar ToPuck(tPlayer* from)
{
    return Between(from->m_VThandle, Planar(from), pPuck->m_VThandle, PuckPlanar());
}

bool InHockeySchool()
{
    return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
}

const tAdvancedSettings* AdvancedSettings()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    // Null when there is no game database or it has no game settings; callers then fall back to a
    // setting of 0.
    return game != nullptr && game->GetGameSettings() != nullptr ? game->GetAdvancedSettings() : nullptr;
}

// A human skater keeps facing an opponent closing on him away from the puck:
// the nearest opponent other than the carrier, within 4 m, roughly where he
// is heading, with the puck more than 3 m off. That opponent, else null.
tPlayer* OpponentToFace(tSkater* me)
{
    // When the nearest opponent is the carrier the answer is null; the next nearest is not looked
    // for.
    tPlayer* opponent = me->GetClosestOpponent();
    if (opponent == nullptr || opponent == pPuck->pOwner)
        return nullptr;
    const bPolar toOpponent = ToPlayer(me, opponent);
    // 0x2000 is 45 degrees, so the opponent must lie within that much of the wanted heading, on
    // either side.
    if (ToPuck(me).r > kHumanPuckFar && toOpponent.r < kHumanOpponentNear &&
        bAngleDistance(me->m_aDesiredDirection, toOpponent.a) < 0x2000)
        return opponent;
    return nullptr;
}

void TurnHintTowards(tSkater* me, unsigned short bearing)
{
    // Only the sign follows the turn; the size is always 4. A difference of exactly zero gives the
    // negative hint.
    me->m_nTurnHint = bAngleDelta(bearing, me->m_aCurrentBodyDirection) > 0 ? kTurnHint : -kTurnHint;
}

bool Busy(const tPlayer* p)
{
    switch (p->m_eCurrentAction) {
    case A_LINKED_ANIMATION:
    case A_OFFICE:
    case A_FALLDOWN:
    case A_BLOCKSHOT:
    case A_BLOCKPASS:
    case A_SKATE_TO_BENCH:
    case A_HOP_OVER_BOARDS:
        return true;
    // A poke takes him out of play only in sub-state 1; in its other sub-states he still counts as
    // a threat in ShouldDeke.
    case A_POKING:
        return p->m_nActionSubState == 1;
    default:
        return false;
    }
}

bool PlayingAvoidShot(const tPlayer* p)
{
    const tAnimation* anim = p->pAnimations[0];
    if (anim == nullptr || anim->pAnimInfo == nullptr)
        return false;
    return anim->pAnimInfo->eAnimId == ANM_AVOID_SHOT_LEFT || anim->pAnimInfo->eAnimId == ANM_AVOID_SHOT_RIGHT;
}

}  // namespace

bool tSkater::ShouldSkateBackwards()
{
    if (pPuck == nullptr || m_pTeam == nullptr)
        return false;
    // The hold started by SwitchBackwards binds computer skaters only; a skater on a pad may go
    // straight back.
    if (m_pController == nullptr && ClockRunning(m_pDisableBackwardsClock))
        return false;
    if (m_bDisableBackwards)
        return false;
    if (pFEManager != nullptr && pFEManager->mFEArea == eFE_MINI_GAMES)
        return false;
    if (tGame::ePlaySubState != PSS_GAME_PLAY)
        return false;

    // The heading of his own end, in plain rink angles: down the -y axis for a side attacking +y,
    // else up the +y axis.
    const unsigned short back = m_pTeam->m_nDirection == 1 ? 0xC000 : 0x4000;
    const unsigned short wanted = m_aDesiredDirection;
    const float puckY = PuckPlanar().y;
    const tPlayer* carrier = pPuck->pOwner;

    if (carrier == this) {
        // 0x38E4 is 80 degrees. The speed limit is the same one smachine.cpp calls fast.
        const float speed = Current().fSpeed;
        // A fast carrier cutting hard across his own path would spin out.
        if (speed > 4.0f * STAND_DESIRED_SPEED && bAngleDistance(wanted, m_aActualDirection) >= 0x38E4)
            return false;
        // Holding the puck at the blue line: back in rather than turn round.
        if (m_bNearBlueline && speed < 4.0f * STAND_DESIRED_SPEED && m_fDesiredSpeed < STAND_DESIRED_SPEED)
            return true;
        // A carrier must be heading within 22.5 degrees of his own end.
        if (bAngleDistance(back, wanted) >= 0x1000)
            return false;
        // A carrier whose puck is outside this band does not get his answer here. He drops to the
        // last rule of the method, the one for a side in possession.
        if (Beyond(m_pTeam, puckY, RINK_BLUE_LINE_Y) && !Beyond(m_pTeam, puckY, kDeepInZone))
            return true;
    } else if (carrier == nullptr || carrier->m_pTeam != m_pTeam) {
        // The direction factor makes a larger value mean further up-ice for either side. With
        // direction -1, him at y -5 and the puck at 3, the test reads 5 > -3: the puck is behind
        // him and he must not back off.
        const float d = static_cast<float>(m_pTeam->m_nDirection);
        const float myY = Planar(this).y;
        if (d * myY > d * puckY)
            return false;
        if (m_pController != nullptr && OpponentToFace(this) != nullptr)
            return false;
        if (Beyond(m_pTeam, myY, RINK_BLUE_LINE_Y))
            return false;
        // The band runs from about 240 to 300 degrees, which is 30 either side of 0xC000. A side
        // attacking -y that wants 0x4000 reads 0xC000 here and passes.
        const unsigned a = AttackFrame(wanted, m_pTeam);
        return a >= 0xAAA9 && a < 0xD552;
    }

    // His side has the puck: only a computer skater backs off, heading for
    // his own end with the puck well off his course.
    if (m_pController != nullptr)
        return false;
    // Keeps headings that point at least about 11 degrees towards his own end, a far wider band
    // than the one used when his side lacks the puck.
    const unsigned a = AttackFrame(wanted, m_pTeam);
    if (a < 0x8801 || a >= 0xF800)
        return false;
    // The puck must bear more than about 101 degrees from his course, that is, somewhat behind
    // where he is going.
    return bAngleDistance(ToPuck(this).a, wanted) >= 0x4801;
}

// Decides when to turn forwards again. Its limits are looser than those of ShouldSkateBackwards,
// so a heading that wavers near one limit does not flip him to and fro. Before returning true for
// an opponent, an attack target or a puck behind him, it also sets m_nTurnHint towards that
// object.
bool tSkater::ShouldExitSkateBackwards()
{
    if (m_bDisableBackwards || pPuck == nullptr || m_pTeam == nullptr)
        return true;
    if (tGame::ePlaySubState != PSS_GAME_PLAY)
        return true;

    const unsigned short back = m_pTeam->m_nDirection == 1 ? 0xC000 : 0x4000;
    const unsigned short wanted = m_aDesiredDirection;
    const float puckY = PuckPlanar().y;
    const tPlayer* carrier = pPuck->pOwner;

    if (carrier == this) {
        if (m_bNearBlueline && m_fDesiredSpeed < STAND_DESIRED_SPEED)
            return false;
        // Twice the 0x1000 allowed on the way in.
        if (bAngleDistance(back, wanted) >= 0x2000)
            return true;
        // A carrier who gets past this line has the puck short of the blue line, and the general
        // rules below decide for him too.
        if (Beyond(m_pTeam, puckY, RINK_BLUE_LINE_Y))
            return false;
    }

    if (m_pController == nullptr) {
        if ((m_eCurrentDesire & D_ATTACK_PLAYER) != 0 && m_pAttackTarget != nullptr) {
            TurnHintTowards(this, ToPlayer(this, m_pAttackTarget).a);
            return true;
        }
    } else if (tPlayer* opponent = OpponentToFace(this)) {
        TurnHintTowards(this, ToPlayer(this, opponent).a);
        return true;
    }

    const float d = static_cast<float>(m_pTeam->m_nDirection);
    const float myY = Planar(this).y;
    // The puck got behind him: turn and chase it.
    if (d * myY > d * puckY) {
        TurnHintTowards(this, ToPuck(this).a);
        return true;
    }

    const unsigned a = AttackFrame(wanted, m_pTeam);
    // The heading band widens here to about 210 to 330 degrees, 60 either side of his own end
    // against 30 on the way in. Crossing the far blue line ends it as well.
    if (carrier == nullptr || carrier->m_pTeam != m_pTeam)
        return Beyond(m_pTeam, myY, RINK_BLUE_LINE_Y) || a < 0x9554 || a >= 0xEAA7;
    // With his side in possession a human skater turns at once. A computer skater turns when he
    // heads up-ice or straight across, or when the puck is less than about 79 degrees off his
    // course; starting took about 101.
    return m_pController != nullptr || a < 0x8001 || bAngleDistance(ToPuck(this).a, wanted) < 0x3801;
}

bool tSkater::ShouldBlockShot()
{
    if (m_pTeam == nullptr || pPuck == nullptr)
        return false;
    if (static_cast<unsigned>(m_pTeam->GetDifficultyLevel()) < gDifficultyLevelAllowBlockShot)
        return false;
    const bPolar toPuck = ToPuck(this);
    // The puck may be at most 90 degrees off the way his body faces.
    if (bAngleDistance(m_aCurrentBodyDirection, toPuck.a) > 0x4000)
        return false;
    // The net the opponents attack: the negative one for a side attacking +y.
    if (!IsInFrontOfNet(-m_pTeam->m_nDirection, kBlockShotNetDistance, kBlockShotNetAngle))
        return false;

    // Only one computer skater of a side goes down at a time. A teammate on a pad who is blocking
    // does not hold him back.
    for (int i = 0; i < m_pTeam->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        const tPlayer* mate = m_pTeam->m_aNowPlaying[i];
        if (mate != nullptr && mate != this && mate->m_pController == nullptr && mate->m_eCurrentAction == A_BLOCKSHOT)
            return false;
    }
    if (tPlayer* goalie = m_pTeam->GetGoalie()) {
        if (!BetweenPoints(PuckPlanar(), Planar(goalie)))
            return false;
    }

    const tTeam* them = m_pTeam->m_pOtherTeam;
    const tPlayer* carrier = pPuck->pOwner;
    bool shot;
    if (carrier == nullptr) {
        const tPlayer* shooter = pPuck->m_pPrevOwner;
        // A loose puck counts as a shot only if an opponent last had it, its shot clock is fresh
        // and it has hit nothing since release. A deflected puck is therefore ignored.
        shot = toPuck.r >= kBlockShotLooseMinDistance && shooter != nullptr && shooter->m_pTeam != m_pTeam &&
               ClockRunning(pPuck->m_pShotClock) && pPuck->m_pShotClock->counter < kBlockShotFreshness &&
               pPuck->m_nCollidedSinceRelease == 0;
    } else {
        shot = carrier->m_pTeam != m_pTeam && IsShooting(carrier);
    }
    if (!shot || them == nullptr)
        return false;

    bVector2 offset;
    if (!CalcDistance2ShotCorridor(offset))
        return false;
    // An offset of 2 by 2 gives 8 squared: inside the carried corridor (16), outside the loose one
    // (6.25).
    const float corridor = carrier != nullptr ? kBlockShotCarriedCorridor : kBlockShotLooseCorridor;
    if (offset.x * offset.x + offset.y * offset.y > corridor * corridor)
        return false;

    if (ClockRunning(m_pBlockShotClock))
        return false;
    // The clock starts before the roll, so a failed roll costs the wait too and he is not rolled
    // for again on each call. Coming last, it is not spent when position already ruled the block
    // out.
    RestartClock(m_pBlockShotClock, gBlockShotResetTime);
    // The odds rise with the opponents' level. His own side's level matters only at the gate near
    // the top.
    return GameRandomDebug(gDifficultyLevelMax, __FILE__, __LINE__) <=
           gBlockShotDifficultySkew + them->GetDifficultyLevel();
}

tAvoidType tSkater::ShouldAvoidShot()
{
    if (InHockeySchool() || ClockRunning(m_pAvoidShotClock) || pPuck == nullptr || m_pTeam == nullptr)
        return AT_NONE;
    // One skater ducking at a time is enough to read as a reaction.
    for (int i = 0; i < m_pTeam->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        // The loop does not leave himself out, so a dodge he is still playing also answers
        // AT_NONE.
        const tPlayer* mate = m_pTeam->m_aNowPlaying[i];
        if (mate != nullptr && PlayingAvoidShot(mate))
            return AT_NONE;
    }
    const tPlayer* shooter = pPuck->pOwner;
    // The shot he dodges is a teammate's, still on the stick; opponents' shots are left to
    // ShouldBlockShot.
    if (shooter == nullptr || shooter == this || shooter->m_pTeam != m_pTeam || !IsShooting(shooter))
        return AT_NONE;

    bVector2 offset;
    if (!CalcDistance2ShotCorridor(offset))
        return AT_NONE;
    // The limit is 0.49, so an offset of 0.5 by 0.5, which makes 0.5, is already too far to
    // bother.
    if (offset.x * offset.x + offset.y * offset.y > kAvoidShotCorridorSquared)
        return AT_NONE;
    // The side comes from the bearing of the corridor offset relative to his body; dead ahead
    // counts as right.
    return bAngleDelta(bATan(offset.x, offset.y), m_aCurrentBodyDirection) < 0 ? AT_AVOID_LEFT : AT_AVOID_RIGHT;
}

void tSkater::InitiateAvoidShot(tAvoidType type)
{
    // Anything but AT_AVOID_LEFT plays the right-hand dodge, so AT_NONE must be filtered out
    // before the call.
    NewAnimState(type == AT_AVOID_LEFT ? ANM_AVOID_SHOT_LEFT : ANM_AVOID_SHOT_RIGHT, false, true);
    m_eCurrentAction = A_INCIDENTALANIM;
    m_bTurboAction = false;
    NewStateMachine(SM_NONE, 0);
    // ShouldAvoidShot answers AT_NONE while this clock runs, which stops one dodge from leading
    // straight into another.
    RestartClock(m_pAvoidShotClock, kAvoidShotTime);
}

tReachType tPlayer::ShouldReachForPuck()
{
    if (pPuck == nullptr || pPuck->pOwner != nullptr || m_pTeam == nullptr)
        return RCH_NONE;
    if (pPuck->Current().v4Position.z > kReachPuckMaxHeight || ClockRunning(m_pReachForPuckClock))
        return RCH_NONE;

    // Restarted before the tests below, so being refused costs the same wait as a reach.
    RestartClock(m_pReachForPuckClock, gReachForPuckResetTime);
    // This is about the side, not the player: one pad on the team puts its computer skaters under
    // the human rules as well.
    const bool human = m_pTeam->m_nNumberControllers > 0;
    const int d = m_pTeam->GetDifficultyLevel();
    if (!CanPickupPuck())
        return RCH_NONE;
    if (!human && static_cast<unsigned>(d) < gDifficultyLevelAllowReachForPuck)
        return RCH_NONE;

    const tAdvancedSettings* settings = AdvancedSettings();
    // Puts the setting on a scale of ten: 0.5 becomes 5.
    const int interceptions = static_cast<int>(10.0f * (settings != nullptr ? settings->passInterceptions : 0.0f));
    const bool pass = pPuck->IsPassInProgress();
    if (pass && d < gDifficultyLevelBase[2] && interceptions < GameRandomDebug(10, __FILE__, __LINE__))
        return RCH_NONE;

    const tTeam* them = m_pTeam->m_pOtherTeam;
    const int theirs = them != nullptr ? them->GetDifficultyLevel() : 0;
    // For a side with a pad the chance falls as the opponents improve; a computer side uses its
    // own level. Were the maximum 100, opponents at 30 would give 80 against a roll out of 110.
    int chance = human ? gDifficultyLevelMax + 10 - theirs : d;
    if (pass && !human)
        chance += chance < gDifficultyLevelBase[2] ? interceptions : 10;
    if (chance < GameRandomDebug(gDifficultyLevelMax + 10, __FILE__, __LINE__))
        return RCH_NONE;

    const bVector4& puckAt = pPuck->Current().v4Position;
    const bVector4& puckVelocity = pPuck->Current().v4Velocity;
    const bVector4& at = Current().a.v4Position;
    const bVector4& velocity = Current().b.v4Velocity;
    // Compares where both will be in 0.2 s. A puck 3 m away coming at 5 m/s towards a standing
    // player counts as 2 m away.
    const float dx = (puckAt.x + kReachLookAhead * puckVelocity.x) - (at.x + kReachLookAhead * velocity.x);
    const float dy = (puckAt.y + kReachLookAhead * puckVelocity.y) - (at.y + kReachLookAhead * velocity.y);
    const float r2 = dx * dx + dy * dy;
    float least = gReachForMinPuckDist;
    float most = gReachForMaxPuckDist;
    tReachType reach = RCH_PICKUP;

    // A rebound lying near the net: swipe at it rather than gather it.
    tNet* net = GetTheirNet();
    if (net != nullptr && ClockRunning(pPuck->m_pReboundClock)) {
        const bVector2 goal = net->GetPositionVector2();
        const float gx = goal.x - puckAt.x, gy = goal.y - puckAt.y;
        const float toNet2 = gx * gx + gy * gy;
        // A side with a pad swipes freely only against weaker opponents; otherwise the puck must
        // lie within 3 m of the net.
        if (toNet2 < ZoneGoalLineY * ZoneGoalLineY &&
            (!human || theirs < gDifficultyLevelBase[1] || toNet2 < kReboundShotReach * kReboundShotReach)) {
            least = 0.0f;
            most = kReboundShotReach;
            // Cancels the wait started above, so he can try for the rebound again on the next call
            // even if the range test now fails.
            m_pReachForPuckClock->Stop();
            reach = RCH_SHOOT;
        }
    }

    // Both limits are strict, so a predicted gap of exactly 0 is refused even for a rebound.
    if (!(least * least < r2 && r2 < most * most))
        return RCH_NONE;
    const float closing = pVtab != nullptr && pVtab->IsRegistered(m_VThandle) && pVtab->IsRegistered(pPuck->m_VThandle)
                              ? pVtab->GetClosingSpeedEntry(m_VThandle, pPuck->m_VThandle)
                              : 0.0f;
    // Positive means the gap is shrinking. A puck already closing this fast reaches him without a
    // reach.
    return closing < gReachForPuckClosingSpeed ? reach : RCH_NONE;
}

tDekeType tPlayer::ShouldDeke()
{
    if (InHockeySchool() || ClockRunning(m_pDekeClock))
        return DT_NONE;
    if (pMyPuck == nullptr || m_pTeam == nullptr)
        return DT_NONE;
    if (m_eCurrentSmackAction == actSHOOT || m_eCurrentSmackAction == actPASS ||
        m_eCurrentSmackAction == actONETIMERSHOT)
        return DT_NONE;

    const int d = m_pTeam->GetDifficultyLevel();
    const float skill = static_cast<float>(d) / static_cast<float>(gDifficultyLevelMax);
    // Slides from the low to the high figure as the level goes from 0 to gDifficultyLevelMax.
    const float reaction =
        g_fDekeReactionTimeLowDifficulty + skill * (g_fDekeReactionTimeHighDifficulty - g_fDekeReactionTimeLowDifficulty);
    // A weak side needs a moment with the puck before it sees the check coming.
    if (d <= gDifficultyLevelBase[1] && pMyPuck->m_pPossessionClock->counter < reaction)
        return DT_NONE;

    cDBGame* game = cDBGame::mDBGameInstance;
    const int bodyShare = game != nullptr && game->mTeams != nullptr ? static_cast<int>(game->GetDeke(m_pTeam->m_nTeamType)) : 50;
    // One roll settles which check he guards against on this call, body or stick; the other kind
    // is not considered until the next try.
    const bool body = GameRandomDebug(100, __FILE__, __LINE__) <= bodyShare;
    if (!body && Current().fSpeed < g_fMinGuardPuckSpeed)
        return DT_NONE;

    const tTeam* them = m_pTeam->m_pOtherTeam != nullptr ? m_pTeam->m_pOtherTeam : m_pTeam;
    float threat = FLT_MAX;
    for (int i = 0; i < them->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* p = them->m_aNowPlaying[i];
        if (p == nullptr || p == this || p->pMyPuck != nullptr || Busy(p))
            continue;
        // A body check is measured to the man, a stick check to the puck.
        const bPolar e = body ? ToPlayer(p, this) : ToPuck(p);
        float closing;
        if (p->m_bBackwards) {
            // Skating backwards he gives ground: only the carrier's own
            // speed towards him closes the gap.
            const bVector4& v = Current().b.v4Velocity;
            const bPolar toHim = ToPlayer(this, p);
            // The part of the carrier's velocity that points at the opponent; moving away makes it
            // negative and the forecast distance grows.
            closing = v.x * bCos(toHim.a) + v.y * bSin(toHim.a);
        } else {
            closing = pVtab != nullptr && pVtab->IsRegistered(m_VThandle) && pVtab->IsRegistered(p->m_VThandle)
                          ? pVtab->GetClosingSpeedEntry(m_VThandle, p->m_VThandle)
                          : 0.0f;
        }
        // A computer opponent counts only if he faces his target within 90 degrees; one on a pad
        // counts whichever way he faces.
        if (p->m_pController == nullptr && bAngleDistance(p->m_aCurrentBodyDirection, e.a) >= 0x4000)
            continue;
        // Forecasts the gap: 5 m closing at 4 m/s with a predict time of 0.5 s counts as 3 m. It
        // is held at 0 so an overshoot does not go negative.
        const float distance = std::max(0.0f, e.r - closing * g_fTargetPredictTime);
        if (distance < threat)
            threat = distance;
    }

    tDekeType answer = DT_NONE;
    if (body && threat <= g_fBodyDekeMinDistance)
        answer = DT_DEKE_BODYCHECK;
    else if (!body && threat <= g_fStickDekeMinDistance)
        answer = DT_DEKE_STICKCHECK;

    if (answer == DT_NONE) {
        // With no threat the next look, and the next roll, come after the reaction time rather
        // than the longer-term reset below.
        RestartClock(m_pDekeClock, reaction);
        return DT_NONE;
    }
    const tAdvancedSettings* settings = AdvancedSettings();
    const float sooner = settings == nullptr ? 0.0f : body ? settings->dekeFrequency : settings->guardPuckFrequency;
    // A higher frequency setting is taken off the wait, so dekes can follow each other sooner.
    RestartClock(m_pDekeClock, g_fDekeResetTimeLowDifficulty +
                              skill * (g_fDekeResetTimeHighDifficulty - g_fDekeResetTimeLowDifficulty) - sooner);
    return answer;
}

bool tPlayer::IsDekeEffective()
{
    if (m_eCurrentAction != A_DEKE || pAnimations[0] == nullptr)
        return false;
    const float t = pAnimations[0]->fTvalue;
    // The deke works from its start to 0.6 of the animation, both ends included; the tail leaves
    // him open.
    if (t < 0.0f || t > 0.6f)
        return false;
    const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    return !(g_nOnFireDefeatsDeke != 0 && them != nullptr && them->m_bOnFire);
}
