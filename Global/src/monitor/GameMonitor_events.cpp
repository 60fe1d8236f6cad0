// Play-by-play of the plays between shots: hits, passes, steals, pick-ups
// and won draws.
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/monitor/GameMonitorInternal.h"

using namespace gamemonitor;

namespace {

// A hit is only worth a word near the puck; a human's hit is watched from
// further off, and a goalie flattened from further still.
constexpr float HIT_NEAR_PUCK = 23.0f;
// Both limits are squared distances, matched against SquaredDistanceXY: 64 means 8 units from the
// puck, 23 about 4.8.
constexpr float HUMAN_HIT_NEAR_PUCK = 64.0f;
// Multiplies a squared limit, so the distance itself only doubles: 4 x 64 = 256 is 16 units.
constexpr float GOALIE_HIT_REACH = 4.0f;
// The scramble for the draw is no hit to talk about.
constexpr float AFTER_FACEOFF = 0.75f;

// Flags of ET_PBYP_BODYCHECK_SUCCEEDED.
constexpr int HIT_FLAG_SMALL = 1;
// Small, medium and big exclude one another; the flags after them are added on top.
constexpr int HIT_FLAG_MEDIUM = 2;
constexpr int HIT_FLAG_BIG = 4;
constexpr int HIT_FLAG_MANY_IN_A_ROW = 8;
constexpr int HIT_FLAG_OVER_BOARDS = 0x10;
constexpr int HIT_FLAG_INTO_BOARDS = 0x20;
constexpr int HIT_FLAG_PUT_DOWN = 0x40;

}  // namespace

// Turns a reported hit into a body-check event in two stages: first decide whether it deserves a
// word, then fill in names, strength and flags. The event's SubType, SubType2 and Intensity supply
// the flags.
void tGameMonitor::HitComment(tEvent* event)
{
    cColorCommentaryMemory& memory = ColorCommentaryMemory;
    if (!tGame::PlayOn() || memory.GetEventsCount(-1, ET_FACEOFF_OVER, AFTER_FACEOFF) > 0)
        return;
    // The players report a hit as the player hit first, then the hitter.
    tPlayer* hit = Flagged(event->Players[0]);
    tPlayer* hitter = Flagged(event->Players[1]);
    if (hit == nullptr || hitter == nullptr)
        return;
    const bool goalieHit = PlaysGoal(hit);
    // Recorded before the distance test, so the memory counts a hit on a goalie even when it is
    // too far from the puck to be announced.
    if (goalieHit)
        memory.AddRecord(event->Team, CC_PLAYER_HIT_GOALIE);

    const float d2 = SquaredDistanceXY(PuckPosition(), event->v3Location);
    const float limit = hit->m_pController != nullptr || hitter->m_pController != nullptr ? HUMAN_HIT_NEAR_PUCK
                                                                                              : HIT_NEAR_PUCK;
    const bool nearPlay = d2 <= limit;
    // A goalie hit harder than a small one counts out to twice the usual distance; a small hit on
    // him must pass the ordinary limit.
    const bool goalieFlattened = goalieHit && event->Intensity > gSmallHitIntensity && d2 <= GOALIE_HIT_REACH * limit;
    if (!nearPlay && !goalieFlattened)
        return;

    tEvent* e = MakeClearedEvent(ET_PBYP_BODYCHECK_SUCCEEDED, SideNumber(hitter));
    if (e == nullptr)
        return;
    e->Players[0] = NameId(hit);
    e->Players[1] = NameId(hitter);
    // The incoming sub-type moves to the second slot because the first one carries the flags.
    e->SubType2 = event->SubType;
    e->d.EightBytes[0] = goalieHit ? 1 : 0;
    // The thresholds belong to the lower class: a hit of exactly gBigHitIntensity is medium. A
    // medium hit into the boards that leaves the player down gives 2 + 0x40 + 0x20 = 0x62.
    int flags = event->Intensity <= gSmallHitIntensity ? HIT_FLAG_SMALL
                : event->Intensity <= gBigHitIntensity ? HIT_FLAG_MEDIUM
                                                        : HIT_FLAG_BIG;
    // A small hit never gets the put-down flag, even if the player is down.
    if (flags != HIT_FLAG_SMALL && hit->IsDown())
        flags |= HIT_FLAG_PUT_DOWN;
    if (memory.bManyHitsInARow)
        flags |= HIT_FLAG_MANY_IN_A_ROW;
    if (event->SubType != 0)
        flags |= HIT_FLAG_INTO_BOARDS;
    if (event->SubType2 != 0)
        flags |= HIT_FLAG_OVER_BOARDS;
    e->SubType = flags;
}

void tGameMonitor::PassComment(tEvent* event)
{
    if (!tGame::PlayOn())
        return;
    const int direction = Direction(event->Team);
    tPlayer* receiver = OnSide(event->Players[0], event->Team);
    // The passer's word carries its own side, since on an interception he need not belong to
    // event->Team, which is the receiver's side.
    tPlayer* passer = Flagged(event->Players[1]);
    if (event->m_type == ET_PASSINTERCEPTED) {
        if (receiver == nullptr)
            return;
        if (tEvent* e = MakeClearedEvent(ET_PBYP_INTERCEPTED_PASS, event->Team)) {
            e->SubType = receiver->GetSituation();
            e->Players[0] = NameId(receiver);
            e->Players[1] = NameId(passer);
            e->d.EightBytes[1] = PlaysGoal(passer) ? 1 : 0;
            e->v3Location = event->v3Location;
            e->Intensity = PBYP_ChooseExcitementLevel(event, direction);
        }
        return;
    }
    // A completed pass is told only while somebody owns the puck.
    if (receiver == nullptr || passer == nullptr || pPuck == nullptr || pPuck->pOwner == nullptr)
        return;
    tEvent* e = MakeClearedEvent(ET_PBYP_PASS_COMPLETED, event->Team);
    if (e == nullptr)
        return;
    const bVector3 to = PositionOf(receiver);
    const bVector3 from = PositionOf(passer);
    e->Players[0] = NameId(passer);
    e->Players[1] = NameId(receiver);
    e->v3Location = to;
    // Rated from the new event, so its location, the receiver's spot, must be set first; the
    // interception above rates the incoming event instead.
    e->Intensity = PBYP_ChooseExcitementLevel(e, direction);
    // How far up the ice the pass went (positive forwards) and how far across.
    e->SubType = -direction * static_cast<int>(from.y - to.y);
    // Not turned by direction, unlike the length: x from 3 to -4.5 gives 7, the fraction being cut
    // off.
    e->SubType2 = static_cast<int>(from.x - to.x);
}

void tGameMonitor::PossessionChange(tEvent* event)
{
    if (!tGame::PlayOn())
        return;
    tPlayer* p = OnSide(event->Players[0], event->Team);
    if (p == nullptr)
        return;
    // Whatever is not a pick-up is told as a steal.
    const bool pickup = event->m_type == ET_PUCK_PICKED_UP;
    tEvent* e = MakeClearedEvent(pickup ? ET_PBYP_PICKUP_LOOSE_PUCK : ET_PBYP_PUCK_STOLEN, event->Team);
    if (e == nullptr)
        return;
    e->SubType = p->GetSituation();
    e->Players[0] = NameId(p);
    e->v3Location = event->v3Location;
    e->Intensity = PBYP_ChooseExcitementLevel(event, Direction(event->Team));
    if (pickup) {
        e->SubType2 = PlaysGoal(p) ? 1 : 0;
        return;
    }
    const tPlayer* loser = pPuck != nullptr ? pPuck->m_pPrevOwner : nullptr;
    // A player who regains his own puck is not named as the one who lost it.
    if (loser != nullptr && loser != p) {
        e->Players[1] = NameId(loser);
        e->d.EightBytes[1] = PlaysGoal(loser) ? 1 : 0;
    }
}

void tGameMonitor::WinsDraw(tEvent* event)
{
    // Restarted before any return, so the polled comments pause for a second even when the draw
    // itself goes untold.
    if (pCheckSendEventsClock != nullptr) {
        RestartClock(pCheckSendEventsClock, 1.0f);
    }
    // After a goal, a penalty or a fight there is more to talk about than
    // the draw.
    if (const tNormalGame* match = RegularMatch()) {
        const tFaceoffReason why = match->eFaceoffReason;
        if (why == FR_GOAL || why == FR_PENALTY || why == FR_FIGHT)
            return;
    }
    tPlayer* winner = OnSide(event->Players[0], event->Team);
    if (winner == nullptr)
        return;
    if (tEvent* e = MakeClearedEvent(ET_PBYP_WINS_DRAW, event->Team)) {
        e->Players[0] = NameId(winner);
        // The second word brings its own side flag, while the first and third are looked up on the
        // winner's side.
        e->Players[1] = NameId(Flagged(event->Players[1]));
        e->Players[2] = NameId(OnSide(event->Players[2], event->Team));
    }
}
