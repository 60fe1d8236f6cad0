/*
 * Listens to the match's events and turns them into play-by-play and sound, feeding the colour
 * commentary's memory on the way. The constructor sets pGameMonitor and, in a normal match,
 * registers an update task and two static handlers, which reach the object through that pointer.
 * PlayByPlayEventHandler passes each event to OnEvent, which lets the memory see it first and then
 * picks the reaction by type. Events that must outlive their handler are held through Watch and
 * given back through ReleaseMonitoredEvent, so every hold needs its release. The small helpers in
 * gamemonitor decode packed player words and cope with missing players and teams.
 */
#include "Global/src/monitor/GameMonitor.h"

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitorInternal.h"
#include "Global/src/taskman/TaskMan.h"

tGameMonitor* pGameMonitor = nullptr;

// Taken from the tuning's initial values, before anything can change them:
// the tuning globals are constant-initialised, so they are set by now.
float gBigHitIntensity = gfLevel2HitIntensity + 200.0f;
// The four thresholds are worked out once at start-up; a later change to the tuning values does
// not move them.
float gSmallHitIntensity = gfLevel1HitIntensity - 20.0f;
float gWeakShotSpeed = 1.03f * gShotSpeedLowBound;
float gHardShotSpeed = 1.1f * gShotSpeedHighBound;
float gPuckTravelDistanceForDumpComment = 8.5f;

tTask* tGameMonitor::pUpdateTask = nullptr;
tEventHandlerNode* tGameMonitor::pPlayByPlayEventHandlerNode = nullptr;
tEventHandlerNode* tGameMonitor::pEvMatcherMonitorEventHandlerNode = nullptr;
tClock* tGameMonitor::pShotResultClock = nullptr;
tClock* tGameMonitor::pCheckSendEventsClock = nullptr;
tEvent* tGameMonitor::pCurrentShotEvent = nullptr;
bPList<tEvent> tGameMonitor::mMonitoredEventList;

namespace {

constexpr int MONITOR_HANDLER_PRIORITY = 2;
constexpr int MONITOR_TASK_PRIORITY = 18;
constexpr float SHOT_RESULT_TIME = 2.0f;
constexpr float POLL_TIME = 1.0f;
// Older than anything the memory's windows reach back to.
constexpr float FORGOTTEN = -100000.0f;
// A dump the commentary may follow has to travel this far.
constexpr float DUMP_COMMENT_TRAVEL = 16.461f;
// How much of the period's middle the mid-period comment may skip: it
// comes at a different moment each period.
constexpr float MID_PERIOD_DELAY_RANGE = 0.15f;

}  // namespace

namespace gamemonitor {

// Only the low byte picks the player and the side comes from the caller, so any side marked in the
// word itself is ignored.
tPlayer* OnSide(int word, int side)
{
    // The words come from the physics, the players and the other console
    // alike: nothing outside a packed 16-bit id is taken for a player.
    if (word < 0 || word > 0xFFFF)
        return nullptr;
    tTeam* team = SideOf(side);
    return team != nullptr ? team->GetPlayerFromRosterNumber(word & 0xFF) : nullptr;
}

// Here the high byte picks the side: 0x0005 is roster number 5 of the home team and 0x0105 is
// number 5 of the away team.
tPlayer* Flagged(int word)
{
    if (word < 0 || word > 0xFFFF)
        return nullptr;
    return OnSide(word, (word >> 8) != 0 ? 1 : 0);
}

// Gives -1 for a missing player or roster entry, so an event can carry the result without a check
// by the caller.
int NameId(const tPlayer* p)
{
    return p != nullptr && p->pRosterEntry != nullptr ? p->pRosterEntry->nicknameID : -1;
}

bool PlaysGoal(const tPlayer* p)
{
    return p != nullptr && p->m_ePosition == pGoal;
}

tTeam* TeamOf(const tPlayer* p)
{
    if (p == nullptr)
        return nullptr;
    // A player not yet tied to a team object is placed by his own side number.
    return p->m_pTeam != nullptr ? p->m_pTeam : SideOf(p->nTeamType);
}

int SideNumber(const tPlayer* p)
{
    const tTeam* team = TeamOf(p);
    if (team != nullptr)
        return team->m_nTeamType;
    return p != nullptr && p->nTeamType == 1 ? 1 : 0;
}

// Falls back to 1 when the side has no team, so the result can be used as a factor without a test
// for zero.
int Direction(int side)
{
    const tTeam* team = SideOf(side);
    return team != nullptr && team->m_nDirection < 0 ? -1 : 1;
}

bVector3 PositionOf(const tPlayer* p)
{
    if (p == nullptr)
        return bVector3(0.0f, 0.0f, 0.0f);
    // The cast is there only to call Current() on a const player; the position is read and not
    // changed.
    const bVector4& at = const_cast<tPlayer*>(p)->Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

float PuckSpeed()
{
    if (pPuck == nullptr)
        return 0.0f;
    const bVector4& v = pPuck->Current().v4Velocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Leaves out the square root, so a limit must be squared too: within 3 m means a result below 9.
float SquaredDistanceXY(const bVector3& a, const bVector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A missing player or net also gives 0, the same as standing right at the net, so a caller that
// cares has to check for null first.
float SquaredDistanceTo(const tPlayer* p, const tNet* net)
{
    if (p == nullptr || net == nullptr)
        return 0.0f;
    const bVector2& at = const_cast<tNet*>(net)->GetPositionVector2();
    return SquaredDistanceXY(PositionOf(p), bVector3(at.x, at.y, 0.0f));
}

void PlayEffect(tSoundEventType type, const bVector3& at, unsigned int value)
{
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(type, at, value, -1, -1);
}

}  // namespace gamemonitor

using namespace gamemonitor;

tGameMonitor::tGameMonitor()
{
    for (cMemoryRecord& record : ColorCommentaryMemory.MemoryArr)
        record.Time = FORGOTTEN;
    // Runs before any handler is registered, so the first event finds the memory reset and the
    // five-hole watchers assigned to their sides.
    ColorCommentaryMemory.Erase();
    mEventMatcherMonitor.mpOwner = nullptr;
    mGameStory.pStory = nullptr;
    pGameMonitor = this;
    pUpdateTask = nullptr;
    pPlayByPlayEventHandlerNode = nullptr;
    pEvMatcherMonitorEventHandlerNode = nullptr;
    pShotResultClock = nullptr;
    pCheckSendEventsClock = nullptr;
    pCurrentShotEvent = nullptr;

    // Made before the game type is checked, so this clock exists in a lesson as well, while the
    // other two stay null there.
    pBreakAwayClock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, nullptr, false);
    ResetStoryLine();
    // A lesson of the hockey school is no match to comment on.
    if (pTheGame != nullptr && pTheGame->GetGameType() != GT_NORMAL)
        return;

    pShotResultClock = new tClock(0.0f, SHOT_RESULT_TIME, 1.0f, nTS_INGAME, nullptr, false);
    pCheckSendEventsClock = new tClock(0.0f, POLL_TIME, 1.0f, nTS_INGAME, nullptr, false);
    if (pTaskManager != nullptr)
        pUpdateTask = pTaskManager->CreateTask(Update, "Play Monitor", MONITOR_TASK_PRIORITY, nTS_INGAME);
    if (pEventManager != nullptr) {
        // Of two handlers of one priority the later one is called first: the
        // event matchers must see a puck contact before the play-by-play
        // ends the shot it stops.
        pPlayByPlayEventHandlerNode =
            pEventManager->AddEventHandler(PlayByPlayEventHandler, MONITOR_HANDLER_PRIORITY, ED_GAME_MONITOR, 1);
        pEvMatcherMonitorEventHandlerNode = pEventManager->AddEventHandler(
            EvMatcherMonitorEventHandler, MONITOR_HANDLER_PRIORITY, ED_GAME_MONITOR, 1);
    }
}

// Takes the task and the handlers away first, so that neither can run while the clocks are being
// deleted. After a lesson these pointers are null, and the checks and delete accept that.
tGameMonitor::~tGameMonitor()
{
    if (pTaskManager != nullptr && pUpdateTask != nullptr)
        pTaskManager->DeleteTask(pUpdateTask);
    if (pEventManager != nullptr) {
        if (pPlayByPlayEventHandlerNode != nullptr)
            pEventManager->RemoveEventHandler(pPlayByPlayEventHandlerNode);
        if (pEvMatcherMonitorEventHandlerNode != nullptr)
            pEventManager->RemoveEventHandler(pEvMatcherMonitorEventHandlerNode);
    }
    pUpdateTask = nullptr;
    pPlayByPlayEventHandlerNode = nullptr;
    pEvMatcherMonitorEventHandlerNode = nullptr;
    delete pBreakAwayClock;
    delete pShotResultClock;
    delete pCheckSendEventsClock;
    pBreakAwayClock = nullptr;
    pShotResultClock = nullptr;
    pCheckSendEventsClock = nullptr;
    ReleaseMonitoredEvents();
    // Cleared only if it still points here, so a monitor created in the meantime keeps its place.
    if (pGameMonitor == this)
        pGameMonitor = nullptr;
}

// Gives back one hold. An event that is not in the list is not unlocked, so a second call for the
// same event does not take away somebody else's hold.
void tGameMonitor::ReleaseMonitoredEvent(tEvent* event)
{
    if (event == nullptr)
        return;
    const bool held = mMonitoredEventList.Remove(event);
    if (event == pCurrentShotEvent)
        pCurrentShotEvent = nullptr;
    // Only the monitor's own hold is given back; the events belong to the
    // bus, and without it there is nothing to give them back to.
    if (held && pEventManager != nullptr && event->m_ReferenceCount > 0)
        event->UnlockEvent();
}

void tGameMonitor::ReleaseMonitoredEvents()
{
    // Each call removes the head from the list, which is what brings the loop to its end.
    while (!mMonitoredEventList.IsEmpty())
        ReleaseMonitoredEvent(bPList<tEvent>::ObjectOf(mMonitoredEventList.GetHead()));
    pCurrentShotEvent = nullptr;
}

// Forgets the shot without reporting a result. The clock is stopped as well, so it does not run on
// for a shot that is gone.
void tGameMonitor::DropPendingShot()
{
    if (pShotResultClock != nullptr)
        pShotResultClock->Stop();
    ReleaseMonitoredEvent(pCurrentShotEvent);
    pCurrentShotEvent = nullptr;
}

// Raises the reference count by hand so that the event stays alive after its handlers are done;
// the list entry is what later entitles ReleaseMonitoredEvent to lower it.
void tGameMonitor::Watch(tEvent* event)
{
    ++event->m_ReferenceCount;
    mMonitoredEventList.AddTail(event);
}

int tGameMonitor::EvMatcherMonitorEventHandler(tEvent* event)
{
    tGameMonitor* monitor = pGameMonitor;
    if (monitor == nullptr || event == nullptr)
        return 0;
    if (event->m_type == ET_ANIM_FACEOFF_BEGIN) {
        monitor->mEventMatcherMonitor.mpOwner = nullptr;
    } else if (event->m_type == ET_PUCKHITPLAYER && pCurrentShotEvent != nullptr) {
        // A puck contact counts as a save only while a shot is pending and only if the player
        // touched is in goal. The new event keeps the packed player word and the place of the
        // contact.
        tPlayer* goalie = Flagged(event->Players[0]);
        if (PlaysGoal(goalie)) {
            if (tEvent* e = MakeClearedEvent(ET_EVM_SAVE, SideNumber(goalie))) {
                e->Players[0] = event->Players[0];
                e->v3Location = event->v3Location;
            }
        }
    }
    return 0;
}

int tGameMonitor::PlayByPlayEventHandler(tEvent* event)
{
    if (pGameMonitor != nullptr && event != nullptr)
        pGameMonitor->OnEvent(event);
    return 0;
}

void tGameMonitor::OnEvent(tEvent* event)
{
    cColorCommentaryMemory& memory = ColorCommentaryMemory;
    // Comes first, so the reactions below find the memory already updated by this same event.
    memory.OnEvent(event);
    switch (event->m_type) {
    case ET_PENALTY:
        if (event->Team == 0)
            ++memory.HomeTeamPenalties;
        else
            ++memory.AwayTeamPenalties;
        break;
    case ET_PERIOD_START:
        // The story, the mid-period remark and the icing and offside counts start again with each
        // period; the penalty counts are left alone and go on.
        mGameStory.pStory = nullptr;
        memory.bCommentMadeAboutMidPeriod = 0;
        memory.nNumStoryLineComments = 0;
        for (int side = 0; side < 2; ++side) {
            memory.Icings[side] = 0;
            memory.Offsides[side] = 0;
        }
        // From the match's stream, so that both consoles of an online match
        // make the same comment at the same moment.
        memory.MidPeriodCommentDelay = GameRandomDebug(MID_PERIOD_DELAY_RANGE, __FILE__, __LINE__);
        break;
    case ET_HIT_SUCCEEDED:
    case ET_HIT_CAUSED_STUMBLE:
        HitComment(event);
        break;
    case ET_PASSINTERCEPTED:
    case ET_PASSCOMPLETED:
        PassComment(event);
        break;
    case ET_STICK_CHECK_SUCCEEDED:
        if (tEvent* e = MakeClearedEvent(ET_PBYP_POKECHECK_SUCCEEDED, event->Team)) {
            e->v3Location = event->v3Location;
            // The new event carries nickname ids, not packed player words, and -1 where no player
            // was found.
            e->Players[0] = NameId(Flagged(event->Players[0]));
            e->Players[1] = NameId(Flagged(event->Players[1]));
        }
        PlayEffect(ET_SE_POKECHECK, event->v3Location, 0);
        break;
    case ET_PUCK_DUMPED:
    case ET_PUCK_DUMPED_ALONG_BOARDS:
        // For a dump, Intensity is compared as the distance travelled: one of 20 is held for a
        // later comment and one of 10 is let go.
        if (tGame::PlayOn() && event->Intensity > DUMP_COMMENT_TRAVEL)
            Watch(event);
        break;
    case ET_SHOT:
        ShotTaken(event);
        break;
    case ET_SHOT_DEFLECTED:
        ShotDeflected(event);
        break;
    case ET_GOAL:
        GoalScored(event);
        break;
    case ET_TURNOVER:
    case ET_PUCK_STOLEN:
    case ET_PUCK_PICKED_UP:
        PossessionChange(event);
        break;
    case ET_PUCKHITPOST:
        // The post ends a pending shot as wide; without one the contact is not reported.
        if (pCurrentShotEvent != nullptr)
            PBYP_SendShotResultEvent(event, SHOT_RESULT_WIDE, 0);
        break;
    case ET_GOALIE_SAVE:
        if (pCurrentShotEvent != nullptr)
            PBYP_SendShotResultEvent(event, SHOT_RESULT_SAVED, event->d.TwoLongs[0]);
        break;
    case ET_PUCKHITPLAYER:
        PuckHitPlayer(event);
        break;
    case ET_WINS_DRAW:
        WinsDraw(event);
        break;
    case ET_WHISTLE_BLOWN:
        // The pending shot goes first, together with its clock; the second call then lets go of
        // whatever else is still held, such as a dump.
        DropPendingShot();
        ReleaseMonitoredEvents();
        break;
    default:
        break;
    }
}
