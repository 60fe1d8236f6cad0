// The shot in flight: announced when it leaves the stick, then followed
// until a goal, a save, a block, a deflection, the post, the boards behind
// the net or the clock tells how it ended.
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/monitor/GameMonitorInternal.h"
#include "Global/src/phobject/PhysicsNet.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"

using namespace gamemonitor;

namespace {

constexpr float SHOT_RESULT_TIME = 2.0f;
constexpr float DEFLECTION_TIME = 0.8f;  // more for a turned shot
// Where a shot would cross the goal line, and the posts seen from the
// commentator's box: just wide, wide, well wide.
constexpr float GOAL_LINE_HALF_WIDTH = RINK_HALF_WIDTH;
constexpr float JUST_WIDE_X = 1.129f;
constexpr float WIDE_X = 1.379f;
constexpr float WELL_WIDE_X = 1.879f;
constexpr float SHOT_LOOK_AHEAD = 0.25f;  // seconds of the puck's flight
// The crossbar and the heights above it a shot goes over by.
constexpr float CROSSBAR = 1.2192f;
constexpr float JUST_OVER = 1.4692f;
constexpr float OVER = 1.7192f;
constexpr float WELL_OVER = 2.2192f;
// Squared distances from the net: close in, from the slot, from far out.
constexpr float CLOSE_SHOT = 289.0f;
constexpr float SLOT_SHOT = 625.0f;
constexpr float WEAK_SHOT_FACTOR = 0.15f;
constexpr float LAST_SAVE_TIME = 5.0f;

// Flags in the second sub-type of ET_PBYP_SHOT.
constexpr int SHOT_CLOSE = 1;
constexpr int SHOT_FROM_SLOT = 2;
constexpr int SHOT_FROM_FAR = 4;
constexpr int SHOT_MEDIUM = 16;
constexpr int SHOT_WEAK = 32;
constexpr int SHOT_HARD = 64;

// Second sub-types of a shot gone wide, over or deflected away.
constexpr int WIDE_OFF_POST = 5;
constexpr int WIDE_OFF_CROSSBAR = 1;
constexpr int WIDE_OFF_FRAME = 0;
constexpr int WIDE_JUST = 6;
constexpr int WIDE_BY_SOME = 7;
constexpr int WIDE_BY_FAR = 9;
constexpr int OVER_JUST = 2;
constexpr int OVER_BY_SOME = 3;
constexpr int OVER_BY_FAR = 4;

// Rink zones (row x 4 + column, rows from the end the attack starts at):
// the own half and blue-line row, the row before the attacked circles, the
// circles' row before the slot, the slot.
constexpr int LAST_OWN_ZONE = 11;
constexpr int LAST_NEUTRAL_ZONE = 15;

// Where the segment from p to q crosses the goal line at y, within the
// rink's width; false when it does not.
bool GoalLineCrossing(const bVector3& p, const bVector3& q, float y, float& x)
{
    const float dp = p.y - y, dq = q.y - y;
    if ((dp > 0.0f && dq > 0.0f) || (dp < 0.0f && dq < 0.0f) || p.y == q.y)
        return false;
    x = p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y);
    return std::fabs(x) <= GOAL_LINE_HALF_WIDTH;
}

// How far outside the posts the shot is heading, for the commentator.
int ShotLine(int direction)
{
    if (pPuck == nullptr)
        return 0;
    const bVector3 p = PuckPosition();
    const bVector4& v = pPuck->Current().v4Velocity;
    const bVector3 q(p.x + SHOT_LOOK_AHEAD * v.x, p.y + SHOT_LOOK_AHEAD * v.y, p.z);
    float x = 0.0f;
    if (!GoalLineCrossing(p, q, tNet::GOAL_LINE_Y * static_cast<float>(direction), x))
        return 0;
    const float ax = std::fabs(x);
    if (ax > WELL_WIDE_X)
        return WIDE_BY_FAR;
    if (ax > WIDE_X)
        return WIDE_BY_SOME;
    if (ax > JUST_WIDE_X)
        return WIDE_JUST;
    return 0;
}

// The side a result is told for. A puck contact comes from the physics,
// which names the player touched but no side; a post names neither.
int CauseSide(const tEvent* cause, int shooterSide)
{
    if (cause->m_type == ET_PUCKHITPLAYER) {
        tPlayer* p = Flagged(cause->Players[0]);
        return p != nullptr ? SideNumber(p) : shooterSide;
    }
    if (cause->m_type == ET_PUCKHITPOST)
        return shooterSide;
    return cause->Team;
}

void WideOrOver(tEvent& result, const tEvent& cause, const tEvent& shot, int shooterSide)
{
    if (cause.m_type == ET_PUCKHITPOST) {
        const int part = cause.d.TwoLongs[0];
        result.SubType2 = part == NM_Post ? WIDE_OFF_POST : part == NM_CrossBar ? WIDE_OFF_CROSSBAR : WIDE_OFF_FRAME;
        result.Team = shooterSide;
        return;
    }
    if (shot.SubType == SHOT_WRAPAROUND) {
        result.SubType2 = WIDE_JUST;
        return;
    }
    const bVector3 at = PuckPosition();
    const float ax = std::fabs(at.x);
    if (ax < WIDE_X) {
        result.SubType2 = WIDE_JUST;
        if (at.z > CROSSBAR && at.z < WELL_OVER) {
            result.SubType = SHOT_RESULT_OVER;
            result.SubType2 = at.z < JUST_OVER ? OVER_JUST : at.z < OVER ? OVER_BY_SOME : OVER_BY_FAR;
        }
    } else {
        result.SubType2 = ax > WELL_WIDE_X ? WIDE_BY_FAR : WIDE_BY_SOME;
    }
}

void Saved(tEvent& result, const tEvent& cause, const tPlayer* shooter, int shooterSide, int extra)
{
    tPlayer* keeper = Flagged(cause.Players[0]);
    if (keeper == nullptr)
        return;
    if (tTeam* team = TeamOf(keeper))
        team->UpdateGoaliePerformance(2, shooterSide);
    result.Players[1] = NameId(keeper);
    result.d.TwoLongs[0] = extra;
    if (keeper->ObjectType != GOALIE)
        return;
    tGoalie* goalie = static_cast<tGoalie*>(keeper);
    float intensity = result.Intensity;
    result.SubType2 = goalie->GeneratePlayByPlaySaveEvent(extra, &intensity);
    // A save from far out is nothing to shout about.
    if (shooter != nullptr && SquaredDistanceTo(shooter, shooter->GetTheirNet()) > SLOT_SHOT)
        intensity = 0.0f;
    result.Intensity = intensity;
    result.d.TwoLongs[1] = ClockRunning(goalie->m_pLastSaveClock) ? 1 : 0;
    if (goalie->m_pLastSaveClock != nullptr) {
        RestartClock(goalie->m_pLastSaveClock, LAST_SAVE_TIME);
    }
}

void Scored(tEvent& result, const tEvent& cause)
{
    // The goal names the scorer and his assistants by roster number.
    result.Players[0] = NameId(OnSide(cause.Players[0], cause.Team));
    const tPlayer* first = OnSide(cause.Players[1], cause.Team);
    if (first == nullptr)
        return;
    result.Players[1] = NameId(first);
    result.Players[2] = NameId(OnSide(cause.Players[2], cause.Team));
}

}  // namespace

float tGameMonitor::PBYP_ChooseExcitementLevel(const tEvent* event, int direction)
{
    if (event == nullptr)
        return 0.0f;
    int zone = GetZoneFromV2(bVector2(event->v3Location.x, event->v3Location.y));
    if (zone < 0 || zone >= NUM_RINK_ZONES)
        return 0.0f;
    if (direction == -1)
        zone = zremap_direction[zone];
    if (zone <= LAST_OWN_ZONE)
        return 0.0f;
    if (zone <= LAST_NEUTRAL_ZONE)
        return 0.5f;
    switch (zone) {
    case 21:
    case 22:
        return 2.0f;
    case 25:
    case 26:
        return 2.5f;
    default:
        return 1.0f;
    }
}

void tGameMonitor::ShotTaken(tEvent* event)
{
    if (!tGame::PlayOn() && tGame::ePlaySubState != PSS_DOING_FACEOFF)
        return;
    const bool deflection = event->SubType == SHOT_DEFLECTION;
    if (pCurrentShotEvent != nullptr)
        PBYP_SendShotResultEvent(event, deflection ? SHOT_RESULT_DEFLECTED : SHOT_RESULT_TIMEOUT, 0);
    // A deflection was announced as the shot it turned.
    if (!deflection)
        PBYP_SendShotEvent(event);
    if (event->Team != 0 && event->Team != 1)
        return;
    // From behind the net there is no shot on goal to follow.
    if (pPuck != nullptr && pPuck->BehindNet(1 - event->Team))
        return;
    Watch(event);
    pCurrentShotEvent = event;
    if (pShotResultClock != nullptr) {
        RestartClock(pShotResultClock, SHOT_RESULT_TIME);
    }
}

void tGameMonitor::PBYP_SendShotEvent(tEvent* shot)
{
    tEvent* e = MakeClearedEvent(ET_PBYP_SHOT, shot->Team);
    if (e == nullptr)
        return;
    const tPlayer* shooter = OnSide(shot->Players[0], shot->Team);
    const int direction = Direction(shot->Team);
    e->SubType = shot->SubType;
    e->Players[0] = NameId(shooter);
    e->v3Location = shot->v3Location;
    e->Intensity = PBYP_ChooseExcitementLevel(shot, direction);
    int flags = shot->SubType2;
    if (shooter != nullptr) {
        const float d2 = SquaredDistanceTo(shooter, shooter->GetTheirNet());
        flags |= d2 <= CLOSE_SHOT ? SHOT_CLOSE : d2 <= SLOT_SHOT ? SHOT_FROM_SLOT : SHOT_FROM_FAR;
    }
    if (shot->Intensity < WEAK_SHOT_FACTOR * gWeakShotSpeed)
        flags |= SHOT_WEAK;
    else if (shot->Intensity <= gHardShotSpeed)
        flags |= SHOT_MEDIUM;
    else
        flags |= SHOT_HARD;
    e->SubType2 = flags;
    e->d.EightBytes[2] = static_cast<unsigned char>(ShotLine(direction));
}

void tGameMonitor::PBYP_SendShotResultEvent(tEvent* cause, tShotResult result, int extra)
{
    tEvent* shot = pCurrentShotEvent;
    if (shot == nullptr || cause == nullptr)
        return;
    if (!tGame::PlayOn()) {
        DropPendingShot();
        return;
    }
    if (pShotResultClock != nullptr)
        pShotResultClock->Stop();

    const int shooterSide = shot->Team;
    const tPlayer* shooter = OnSide(shot->Players[0], shooterSide);
    if (tEvent* e = MakeClearedEvent(ET_PBYP_SHOT_RESULT, CauseSide(cause, shooterSide))) {
        e->SubType = result;
        e->Players[0] = NameId(shooter);
        e->v3Location = cause->v3Location;
        e->Intensity = PBYP_ChooseExcitementLevel(cause, Direction(shooterSide));
        switch (result) {
        case SHOT_RESULT_GOAL:
            Scored(*e, *cause);
            break;
        case SHOT_RESULT_SAVED:
            Saved(*e, *cause, shooter, shooterSide, extra);
            break;
        case SHOT_RESULT_BLOCKED:
            e->SubType2 = shot->SubType2;
            e->Players[1] = NameId(Flagged(cause->Players[0]));
            break;
        case SHOT_RESULT_WIDE:
            WideOrOver(*e, *cause, *shot, shooterSide);
            break;
        default:
            break;
        }
    }
    // Shots on goal are the ones that scored or were stopped.
    if (result == SHOT_RESULT_GOAL || result == SHOT_RESULT_SAVED) {
        if (tEvent* stats = MakeClearedEvent(ET_STATS_SHOT, shooterSide)) {
            stats->Players[0] = shot->Players[0];
            stats->Players[1] = shot->Players[1];
            stats->d.TwoLongs[0] = shot->d.TwoLongs[0];
            stats->d.TwoLongs[1] = shot->d.TwoLongs[1];
            stats->SubType = pPuck != nullptr ? pPuck->m_eReleaseType : RT_NONE;
            stats->SubType2 = shot->SubType;
        }
    }
    ReleaseMonitoredEvent(shot);
    pCurrentShotEvent = nullptr;
}

void tGameMonitor::GoalScored(tEvent* event)
{
    tTeam* scorers = SideOf(event->Team);
    tTeam* beaten = scorers != nullptr ? scorers->m_pOtherTeam : nullptr;
    tPlayer* keeper = beaten != nullptr ? beaten->GetGoalie() : nullptr;
    if (keeper != nullptr && keeper->ObjectType == GOALIE) {
        tGoalie* goalie = static_cast<tGoalie*>(keeper);
        // A soft shot that bounced about before a tired goalie let it in.
        if (pPuck != nullptr && pPuck->m_fLastShotSpeed < gHardShotSpeed && pPuck->m_nCollidedSinceRelease >= 3 &&
            goalie->m_fFatigueMeter > 0.8f * gFatigueLevelMax)
            goalie->m_bAllowedBadGoal = true;
        if (event->d.EightBytes[3] == RT_BREAKAWAY)
            goalie->m_bAllowedBreakawayGoal = true;
    }
    if (pHome != nullptr)
        pHome->UpdateGoaliePerformance(1, event->Team);
    if (pAway != nullptr)
        pAway->UpdateGoaliePerformance(1, event->Team);
    if (pCurrentShotEvent != nullptr)
        PBYP_SendShotResultEvent(event, SHOT_RESULT_GOAL, 0);
}

void tGameMonitor::PuckHitPlayer(tEvent* event)
{
    tPlayer* player = Flagged(event->Players[0]);
    if (player == nullptr)
        return;
    if (tGame::PlayOn())
        ColorCommentaryMemory.OnPuckHitPlayer(4, SideNumber(player), player);
    tEvent* shot = pCurrentShotEvent;
    if (shot == nullptr)
        return;
    if (PlaysGoal(player)) {
        PBYP_SendShotResultEvent(event, SHOT_RESULT_SAVED, event->d.TwoLongs[0]);
        return;
    }
    tPlayer* shooter = OnSide(shot->Players[0], shot->Team);
    if (player->m_eCurrentAction == A_DEFLECTION && SideNumber(player) == shot->Team) {
        Deflected(event, player);
        return;
    }
    if (shooter != nullptr && player->DidBlockShot(shooter))
        PBYP_SendShotResultEvent(event, SHOT_RESULT_BLOCKED, 0);
}

void tGameMonitor::Deflected(tEvent* contact, tPlayer* deflector)
{
    tEvent* shot = pCurrentShotEvent;
    if (tEvent* e = MakeClearedEvent(ET_SHOT_DEFLECTED, shot->Team)) {
        e->SubType = shot->SubType;
        e->SubType2 = shot->SubType2;
        for (int k = 0; k < 12; ++k)
            e->Players[k] = shot->Players[k];
        e->Goalies[0] = shot->Goalies[0];
        e->Goalies[1] = shot->Goalies[1];
        e->Intensity = shot->Intensity;
        e->v3Location = shot->v3Location;
        e->d = shot->d;
        e->Players[1] = contact->Players[0];
        e->v3ExtraVector = contact->v3Location;
    }
    if (tTeam* shooters = SideOf(shot->Team))
        shooters->GoalCreditsChange(deflector->nRosterNumber);
}

void tGameMonitor::ShotDeflected(tEvent* deflection)
{
    if (!tGame::PlayOn() || pCurrentShotEvent == nullptr)
        return;
    // The turned shot is the one followed from here: where it goes decides
    // how the deflection ended. It is taken when the bus hands it out, so
    // that everybody else hears it first.
    if (deflection != pCurrentShotEvent) {
        ReleaseMonitoredEvent(pCurrentShotEvent);
        Watch(deflection);
        pCurrentShotEvent = deflection;
    }
    if (pShotResultClock != nullptr) {
        RestartClock(pShotResultClock, DEFLECTION_TIME);
    }
}

bool tGameMonitor::IsGoodScoringChance()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL || !tGame::PlayOn())
        return false;
    tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    if (carrier == nullptr)
        return false;
    switch (carrier->GetSituation()) {
    case PSIT_2ON1:
    case PSIT_IN_FRONT:
    case PSIT_BREAKAWAY:
    case PSIT_IN_FRONT_ALONE:
        return true;
    default:
        return false;
    }
}
