// The monitor's look at the ice once a frame: who carries the puck and in
// what situation, where the dumps and the pending shot went, the polled
// comments, the count-down tone and the two stoppages it calls.
#include <cmath>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/monitor/GameMonitorInternal.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"

using namespace gamemonitor;

namespace {

constexpr float LAST_SECONDS = 10.0f;
constexpr float POLL_TIME = 1.0f;
constexpr float CHANCE_COOL_DOWN = 3.0f;
constexpr float PRESSURE_COOL_DOWN = 6.0f;
// Pressure: the attack has held the zone this long, the puck is this near
// the net, and this many shots came in this window.
constexpr float PRESSURE_ZONE_TIME = 10.0f;
// A plain distance, compared with the square-rooted result of DistanceToNet, unlike CORNER_REACH
// further down.
constexpr float PRESSURE_NET_DISTANCE = 16.461f;
constexpr int PRESSURE_SHOTS = 2;
constexpr float PRESSURE_SHOT_WINDOW = 8.0f;
// A scramble: a slow loose puck this near a net, not behind it.
constexpr float SCRAMBLE_NET_DISTANCE = 6.0f;
constexpr float SCRAMBLE_PUCK_SPEED = 5.0f;
// Many hits: the match's total and those in the window.
constexpr int MANY_HITS_IN_MATCH = 21;
constexpr int MANY_HITS_IN_WINDOW = 6;
constexpr float MANY_HITS_WINDOW = 15.0f;
// The corners a deflection dies in.
constexpr float CORNER_X = RINK_HALF_WIDTH;
constexpr float CORNER_Y = RINK_HALF_LENGTH;
// Compared with SquaredDistanceXY, so the radius is the root of this, about 7.7. Changing the
// reach means squaring the new radius first.
constexpr float CORNER_REACH = 59.059f;  // squared
constexpr int DEFLECTED_WIDE = 7;
constexpr int DEFLECTED_INTO_CORNER = 8;
constexpr float BREAKAWAY_INTENSITY = 2.0f;

// Compares pointers only and does not read through p, so it can be asked about a player whose
// line-up has since been replaced.
bool IsPlayerOfMatch(const tPlayer* p)
{
    for (const tTeam* team : {pHome, pAway}) {
        if (team == nullptr)
            continue;
        for (const tPlayer* q : team->m_aNowPlaying)
            if (q == p)
                return true;
    }
    return false;
}

// The carrier's side: the net he attacks.
float DistanceToNet(const bVector3& at, tNet* net)
{
    // With no net the distance is made huge, so each "near enough" test of the callers fails
    // without a null check of its own.
    if (net == nullptr)
        return 1.0e30f;
    const bVector2& n = net->GetPositionVector2();
    return std::sqrt(SquaredDistanceXY(at, bVector3(n.x, n.y, 0.0f)));
}

// Sums both sides' hits. Without statistics the sum is 0, which keeps the many-hits flag off.
int HitsThisMatch()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->GetTeamGameStats() == nullptr)
        return 0;
    return db->GetTeamGameStats(0)->hits + db->GetTeamGameStats(1)->hits;
}

}  // namespace

// The carrier and the fight are followed even while play is stopped; the rest needs play to be on.
// WatchSituation has to run before PolledComments, which reads the situation it stores and the
// clock it may have restarted.
void tGameMonitor::Update(tTask*, float, float)
{
    tGameMonitor* monitor = pGameMonitor;
    if (monitor == nullptr)
        return;
    monitor->WatchCarrier();
    monitor->ColorCommentaryMemory.UpdateFight();
    if (!tGame::PlayOn())
        return;
    monitor->ColorCommentaryMemory.Update();
    monitor->CountDownTone();
    monitor->StoryLineWindow();
    monitor->WatchMonitoredEvents();
    monitor->WatchSituation();
    monitor->PolledComments();
    monitor->CallStoppages();
}

void tGameMonitor::WatchCarrier()
{
    // A reference, so each assignment below changes the owner kept in the event matcher from frame
    // to frame.
    tPlayer*& owner = mEventMatcherMonitor.mpOwner;
    // A line-up made anew takes its players with it.
    if (owner != nullptr && !IsPlayerOfMatch(owner))
        owner = nullptr;
    tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    // The first carrier after an empty slot is only noted: with nobody to lose the puck there is
    // no turnover to report.
    if (owner == nullptr) {
        owner = carrier;
        return;
    }
    // A loose puck or a carrier of the same side leaves the stored owner alone, so a turnover is
    // sent only once the other side has the puck, however long it lay free in between.
    if (carrier == nullptr || TeamOf(carrier) == TeamOf(owner))
        return;
    if (tEvent* e = MakeClearedEvent(ET_EVM_TURNOVER, SideNumber(carrier))) {
        // Side and roster number share one value: number 17 of side 1 becomes 17 + 256 = 273,
        // while side 0 keeps the bare number.
        e->Players[0] = carrier->nRosterNumber + 256 * SideNumber(carrier);
        e->Players[1] = owner->nRosterNumber + 256 * SideNumber(owner);
        e->v3Location = PuckPosition();
    }
    owner = carrier;
}

void tGameMonitor::CountDownTone()
{
    tGameClock* clock = tGame::pGameClock;
    if (pTheGame == nullptr || clock == nullptr)
        return;
    // fRunningOutOfTime is the clock reading at which the next tone is due, so a frame that comes
    // before it stays silent.
    if (clock->counter > LAST_SECONDS || clock->counter > pTheGame->fRunningOutOfTime)
        return;
    // Moves the next tone one second on: sounded at 9.6, it is due again at 8.6. Without this the
    // tone would start anew each frame.
    pTheGame->fRunningOutOfTime = clock->counter - 1.0f;
    // The last argument grows as the time shrinks: 9 with ten seconds displayed, 90 with one.
    PlayEffect(ET_SE_CLOCK_COUNT_TONE, g_vCenterOfIce, static_cast<unsigned int>(9 * (11 - clock->m_nDisplaySeconds)));
}

void tGameMonitor::StoryLineWindow()
{
    // One story in the last quarter of the first period; later, one once the
    // period's first tenth is gone and a second in its last 30%, never more.
    bStoryLineActive = 0;
    // The flag was cleared first, so a missing clock or database leaves the window shut.
    const tGameClock* clock = tGame::pGameClock;
    cDBGame* db = cDBGame::mDBGameInstance;
    if (clock == nullptr || db == nullptr || db->GetGameData() == nullptr)
        return;
    const unsigned int told = ColorCommentaryMemory.nNumStoryLineComments;
    // The counter holds the time left. In a later period of 300 seconds the first story may come
    // below 270 and the second below 90; CheckForGameStory raises the count of those told.
    const float c = clock->counter;
    const float length = clock->m_fPeriodLen;
    if (db->GetGameData()->period == 1)
        bStoryLineActive = told == 0 && c < 0.25f * length;
    else
        bStoryLineActive = (told == 0 && c < 0.9f * length) || (told == 1 && c < 0.3f * length);
}

void tGameMonitor::WatchMonitoredEvents()
{
    bPList<tEvent>& list = mMonitoredEventList;
    for (bPNode* n = list.GetHead(); n != list.EndOfList();) {
        // Fetched before the event is handled, because a release may take the node out of the list
        // and the walk could not go on from it.
        bPNode* next = n->GetNext();
        tEvent* e = bPList<tEvent>::ObjectOf(n);
        if (e->m_type == ET_PUCK_DUMPED || e->m_type == ET_PUCK_DUMPED_ALONG_BOARDS) {
            if (WatchDump(e))
                ReleaseMonitoredEvent(e);
        } else if (e == pCurrentShotEvent && (e->m_type == ET_SHOT || e->m_type == ET_SHOT_DEFLECTED)) {
            WatchPendingShot(e);
        } else {
            // Everything else goes, including a shot that is no longer the current one, so no
            // stale shot is watched.
            ReleaseMonitoredEvent(e);
        }
        n = next;
    }
}

// Returns true when the dump needs no more watching, whether it was commented on or given up; the
// caller then releases it.
bool tGameMonitor::WatchDump(tEvent* dump)
{
    const tTeam* team = SideOf(dump->Team);
    // The net is reached through the team's first player, so an empty first place ends the watch.
    const tPlayer* first = team != nullptr ? team->m_aNowPlaying[0] : nullptr;
    const tNet* net = first != nullptr ? first->GetTheirNet() : nullptr;
    if (pPuck == nullptr || pVtab == nullptr || net == nullptr)
        return true;
    // This is the table's range between the puck and the attacked net, so it shrinks as the dump
    // goes in.
    const float travelled = pVtab->GetEntry(pPuck->m_VThandle, net->m_VThandle)->r;
    // The dump's Intensity serves as the starting range. If that were 40 and the needed travel 15,
    // the comment would come once the range fell below 25. A SubType of 0 gets no comment.
    if (dump->SubType != 0 && travelled < dump->Intensity - gPuckTravelDistanceForDumpComment) {
        if (tEvent* e = MakeClearedEvent(ET_PBYP_PUCK_DUMPED, dump->Team)) {
            e->Players[0] = NameId(OnSide(dump->Players[0], dump->Team));
            e->SubType = dump->SubType;
            e->SubType2 = dump->SubType2;
        }
        return true;
    }
    // Given up without a word when somebody takes the puck or it ends up farther from the net than
    // the starting range.
    return pPuck->pOwner != nullptr || travelled > dump->Intensity;
}

void tGameMonitor::WatchPendingShot(tEvent* shot)
{
    if (pPuck == nullptr)
        return;
    const bool timedOut = !ClockRunning(pShotResultClock);
    bVector3 at = PuckPosition();
    // Rising faster than the glass is high, the puck may still leave the rink.
    const bool belowGlass = 2.0f * pPuck->Current().v4Velocity.z <= Stadium_GetGlassHeight(&at);
    const bool behindNet = pPuck->BehindNet(1 - shot->Team);
    // For a plain shot the time-out is tested first. Otherwise it counts as wide once the puck is
    // behind the net and not rising too fast; until then the shot stays pending.
    if (shot->m_type == ET_SHOT) {
        if (timedOut)
            PBYP_SendShotResultEvent(shot, SHOT_RESULT_TIMEOUT, 0);
        else if (belowGlass && behindNet)
            PBYP_SendShotResultEvent(shot, SHOT_RESULT_WIDE, 0);
        return;
    }
    if (timedOut) {
        // Written before the call, so that the shot handed over already carries how the deflection
        // ended.
        shot->SubType2 = DEFLECTED_WIDE;
        PBYP_SendShotResultEvent(shot, SHOT_RESULT_DEFLECTED, 0);
        return;
    }
    if (!belowGlass)
        return;
    // The signs of the position pick the corner of the puck's own quarter, so one distance test
    // covers all four.
    const float cx = at.x < 0.0f ? -CORNER_X : CORNER_X;
    const float cy = at.y < 0.0f ? -CORNER_Y : CORNER_Y;
    // The corner comes before the net test, because a puck in the corner may be behind the net too
    // and would then be reported as wide.
    if (SquaredDistanceXY(at, bVector3(cx, cy, 0.0f)) < CORNER_REACH) {
        shot->SubType2 = DEFLECTED_INTO_CORNER;
        PBYP_SendShotResultEvent(shot, SHOT_RESULT_DEFLECTED, 0);
    } else if (behindNet) {
        shot->SubType2 = DEFLECTED_WIDE;
        PBYP_SendShotResultEvent(shot, SHOT_RESULT_DEFLECTED, 0);
    }
}

void tGameMonitor::WatchSituation()
{
    tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    const int s = carrier != nullptr ? carrier->GetSituation() : PSIT_NONE;
    // Events are sent only on a change, so a situation that lasts many frames is announced once.
    if (s == mCurrentSituation)
        return;
    if (mCurrentSituation == PSIT_BREAKAWAY)
        MakeClearedEvent(ET_BREAKAWAY_OVER, 0);
    // A breakaway that flickers off and on again within gBreakawayDuration is not announced a
    // second time.
    if (s == PSIT_BREAKAWAY && !ClockRunning(pBreakAwayClock)) {
        if (tEvent* e = MakeClearedEvent(ET_BREAKAWAY, SideNumber(carrier))) {
            e->Players[0] = carrier->nRosterNumber;
            e->v3Location = PositionOf(carrier);
            e->Intensity = BREAKAWAY_INTENSITY;
            e->SubType = PSIT_BREAKAWAY;
            e->d.EightBytes[0] = static_cast<unsigned char>(carrier->GetUserNumber());
        }
        // Holds back the polled comments for as long as the breakaway is expected to last, so they
        // don't talk over it.
        RestartClock(pCheckSendEventsClock, gBreakawayDuration);
        RestartClock(pBreakAwayClock, gBreakawayDuration);
    }
    mCurrentSituation = s;
}

void tGameMonitor::PolledComments()
{
    // Polled once the cool-down has run out; a clock never started has none.
    if (pCheckSendEventsClock == nullptr || pCheckSendEventsClock->eStatus == CLOCK_ON ||
        pCheckSendEventsClock->eStatus == CLOCK_PAUSED || !tGame::PlayOn())
        return;
    // The shortest wait, for a poll that finds nothing to say. The branches below restart the same
    // clock with 3 or 6 seconds, and the last restart counts.
    RestartClock(pCheckSendEventsClock, POLL_TIME);
    cColorCommentaryMemory& memory = ColorCommentaryMemory;
    // Both limits must be met: 21 hits in the match alone do not set the flag unless 6 of them
    // fell in the last 15 seconds. It is worked out anew at each poll, so it also drops again.
    memory.bManyHitsInARow = HitsThisMatch() >= MANY_HITS_IN_MATCH &&
                             memory.GetEventsCount(-1, ET_HIT_SUCCEEDED, MANY_HITS_WINDOW) >= MANY_HITS_IN_WINDOW;

    tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    const int s = mCurrentSituation;
    if (carrier != nullptr) {
        const int side = SideNumber(carrier);
        if (s == PSIT_CARRY_THROUGH_CENTER) {
            RestartClock(pCheckSendEventsClock, CHANCE_COOL_DOWN);
            if (tEvent* e = MakeClearedEvent(ET_PBYP_CARRY_THROUGH_CENTER, side)) {
                e->SubType = s;
                e->Players[0] = NameId(carrier);
                e->v3Location = PositionOf(carrier);
            }
        } else if (s == PSIT_2ON1 || s == PSIT_IN_FRONT_ALONE || s == PSIT_IN_FRONT) {
            RestartClock(pCheckSendEventsClock, CHANCE_COOL_DOWN);
            if (tEvent* e = MakeClearedEvent(ET_PBYP_IN_ALL_ALONE, side)) {
                e->SubType = s;
                e->Players[0] = NameId(carrier);
                e->v3Location = PositionOf(carrier);
                // Asked for last, since the choice is handed the event and should find its other
                // fields filled in.
                e->Intensity = PBYP_ChooseExcitementLevel(e, Direction(side));
            }
        }
        // Tested besides the situations above, not instead of them: one poll may send both events,
        // and the longer pressure cool-down then replaces the chance's.
        const tClock* zoneTime = pPuck->m_pOffensiveZonePossessionClock;
        if (zoneTime != nullptr && zoneTime->counter > PRESSURE_ZONE_TIME &&
            DistanceToNet(PuckPosition(), carrier->GetTheirNet()) <= PRESSURE_NET_DISTANCE &&
            memory.GetEventsCount2(side, ET_SHOT, CC_SHOT_BACKHAND, PRESSURE_SHOT_WINDOW) >= PRESSURE_SHOTS) {
            RestartClock(pCheckSendEventsClock, PRESSURE_COOL_DOWN);
            MakeClearedEvent(ET_PBYP_TEAM_PRESSURE, side);
        }
    } else if (pPuck != nullptr) {
        const bVector3 at = PuckPosition();
        // The sign of y tells which half the puck is in, so only that half's net needs measuring.
        tNet* nearer = at.y > 0.0f ? pPositiveNet : pNegativeNet;
        if (DistanceToNet(at, nearer) <= SCRAMBLE_NET_DISTANCE && PuckSpeed() < SCRAMBLE_PUCK_SPEED &&
            !pPuck->BehindNet(0) && !pPuck->BehindNet(1)) {
            RestartClock(pCheckSendEventsClock, PRESSURE_COOL_DOWN);
            SendCommentaryEvent(eCOMMENT_Scramble_InFront);
        }
    }
    if (IsGoodScoringChance())
        MakeClearedEvent(ET_CROWD_ANTICIPATE, 0);
}

void tGameMonitor::CallStoppages()
{
    if (pPuck == nullptr)
        return;
    // A puck on top of the net is tested first, so a frame in which both hold calls one stoppage,
    // not two.
    if (pPuck->bStuckOnTopOfNet) {
        if (tEvent* e = MakeClearedEvent(ET_BREAKINPLAY, 0)) {
            e->SubType = FR_PUCK_ON_NET;
            e->v3Location = PuckPosition();
        }
    } else if (pPuck->IsSmothered()) {
        tPlayer* carrier = pPuck->pOwner;
        // The event is booked to the side holding the puck, or to side 0 when nobody holds it.
        if (tEvent* e = MakeClearedEvent(ET_BREAKINPLAY, carrier != nullptr ? SideNumber(carrier) : 0)) {
            e->SubType = FR_GOALIE_SMOTHER;
            e->v3Location = PuckPosition();
        }
    }
}
