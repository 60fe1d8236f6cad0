/*
 * Turns the match's events and per-frame state into time-stamped facts, and decides from them when
 * a colour comment is due. Events enter through OnEvent and puck contacts through OnPuckHitPlayer;
 * both store facts with AddRecord, stamped with the shared CurrentTime. Update moves that clock
 * from the game clock, then checks the five holes, the on-ice counts and the timed remarks.
 * Decisions such as rebound goals and fight remarks query the ring backwards over a window, and a
 * query also leaves the newest match in m_LastEventTime, which the next query overwrites. Erase
 * must run before use, because it also tells the two five-hole watchers whose goalie they watch.
 */
#include "Global/src/monitor/ColorCommentaryMemory.h"

#include <cmath>
#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitorInternal.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/sound/BroadcastSpeech.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "Global/src/sound/Sound.h"

namespace {

// Windows and distances of the commentary, in seconds and metres.
constexpr float BREAKAWAY_MEMORY = 3.0f;
constexpr float REBOUND_WINDOW = 2.0f;
constexpr float SHOT_TOUCH_WINDOW = 3.0f;
constexpr float SAME_TOUCH_WINDOW = 0.15f;
constexpr float SHOT_RELEASE_WINDOW = 0.1f;
// A goalie touch closer to the shot's own direction than this is the puck
// going on as shot, not the goalie getting a piece of it.
constexpr float GOALIE_TOUCH_TURN = 0.35f;
constexpr float CORNER_PASS_Y = 21.831f;  // within 2 m of a goal line, or behind it
constexpr float OUT_OF_CREASE = 4.0f;
// Compared with |dx| + |dy|, not the straight distance: a puck 2 m off in both x and y adds up to
// 4 and is too far.
constexpr float FIVE_HOLE_NEAR = 3.0f;
constexpr float FEET_ON_ICE_Z = -0.1f;
constexpr float POWERPLAY_ENDING_LEFT = 3.0f;
constexpr float POWERPLAY_ENDING_REPEAT = 10.0f;
constexpr float KILLING_TIME_POSSESSION = 10.0f;
constexpr float NEUTRAL_ZONE_Y = RINK_BLUE_LINE_Y;
constexpr float NO_PUNCHES_AFTER = 10.0f;
constexpr float QUICK_ADVANTAGE_WITHIN = 7.0f;

// Sub-types of ET_FIGHT_COLOR_COMMENTARY.
constexpr int FIGHT_CC_QUICK_ADVANTAGE = 0;
constexpr int FIGHT_CC_USING_COMBOS = 1;
constexpr int FIGHT_CC_NO_PUNCHES = 2;
constexpr int FIGHT_CC_SAME_PUNCH = 3;

constexpr int PUCK_HIT_PLAYER = 4;  // the kind of contact the monitor reports

// Any side other than 0 gives the away team, and the result is null while that team does not
// exist.
tTeam* SideTeam(int side)
{
    return side == 0 ? pHome : pAway;
}

tGameData* LiveData()
{
    return cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameData() : nullptr;
}

// The puck's direction of travel; a puck at rest keeps its (tiny) velocity.
bVector3 PuckDirection()
{
    const bVector4& v = pPuck->Current().v4Velocity;
    bVector3 dir(v.x, v.y, v.z);
    const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // A nearly still puck is left unscaled, since dividing by a length near zero would blow the
    // vector up.
    if (length > 1e-6f) {
        dir.x /= length;
        dir.y /= length;
        dir.z /= length;
    }
    return dir;
}

void PostFightComment(int side, int subType)
{
    if (tEvent* e = MakeClearedEvent(ET_FIGHT_COLOR_COMMENTARY, side))
        e->SubType = subType;
}

// A range test: it holds only while the combo types stay contiguous in the event enum, between
// these two ends.
bool IsFightEvent(int type)
{
    return type >= ET_FIGHT_COMBO_LPUNCH && type <= ET_FIGHT_COMBO_HPUNCH_2H_3L_4L;
}

// The slot a step back from `slot` in the ring.
int Older(int slot)
{
    // Wraps at the start: the step back from slot 0 is slot 255.
    return slot > 0 ? slot - 1 : cMemory::MEMORY_SIZE - 1;
}

}  // namespace

cMemory::cMemory()
{
    // A zeroed Time would pass for a fact of the match's first seconds, so an empty slot has to be
    // marked as far too old.
    for (cMemoryRecord& r : MemoryArr)
        r.Time = ERASED_TIME;
}

// Overwrites the oldest fact once the ring has gone round, so no more than the last 256 are
// remembered. Facts must be added with a clock that does not run backwards, because CountFacts
// stops at the first one that is too old.
void cMemory::AddRecord(int team, int event)
{
    cMemoryRecord& r = MemoryArr[NumRecords];
    r.Time = CurrentTime;
    r.Team = team;
    r.Event = event;
    if (++NumRecords >= MEMORY_SIZE)
        NumRecords = 0;
}

// Walks from the newest slot to the oldest, at most once round the ring. A fact exactly as old as
// the window still counts. With the clock at 100 and a window of 3, facts at 99 and 97 are looked
// at and one at 96.5 ends the walk.
int cMemory::CountFacts(bool anySide, int team, int eventA, int eventB, float window)
{
    m_LastEventTime = NO_EVENT_TIME;
    int count = 0;
    int slot = NumRecords;
    // Facts go in in time order, so the first one too old ends the walk.
    for (int n = 0; n < MEMORY_SIZE; ++n) {
        slot = Older(slot);
        const cMemoryRecord& r = MemoryArr[slot];
        if (CurrentTime - r.Time > window)
            break;
        if ((r.Event != eventA && r.Event != eventB) || (!anySide && r.Team != team))
            continue;
        // The walk meets the newest match first, so only that one sets m_LastEventTime.
        if (count++ == 0)
            m_LastEventTime = r.Time;
    }
    return count;
}

int cMemory::GetEventsCount(int team, int event, float window)
{
    return CountFacts(team == -1, team, event, event, window);
}

int cMemory::GetEventsCount2(int team, int eventA, int eventB, float window)
{
    return CountFacts(false, team, eventA, eventB, window);
}

bool cPluckerLine::Intersects(bVector3& p1, bVector3& p2, bVector3& p3)
{
    // With hardly any movement in x and y there is no usable direction, so a puck that stands
    // still crosses nothing.
    if (LengthApprox < 0.0001f)
        return false;
    const float* L = plucker;
    // Which way round the line passes the edge from u to v.
    auto side = [L](const bVector3& u, const bVector3& v) {
        return L[0] * (u.z - v.z) + L[1] * (v.y - u.y) + L[2] * (u.y * v.z - v.y * u.z) + L[3] * (u.x - v.x) +
               L[4] * (u.x * v.y - v.x * u.y) + L[5] * (u.x * v.z - v.x * u.z);
    };
    // The line goes through the triangle when it passes all three edges on the same side. One that
    // just touches an edge gives 0 there and counts as a miss.
    const float s1 = side(p1, p2), s2 = side(p2, p3), s3 = side(p3, p1);
    return (s1 > 0.0f && s2 > 0.0f && s3 > 0.0f) || (s1 < 0.0f && s2 < 0.0f && s3 < 0.0f);
}

// Tests the puck's path since the last check against a triangle made of the goalie's two feet and
// pelvis. It needs a position from the check just before, so the first check near the goalie only
// stores one and returns false.
bool cCheckPuckWentFiveHole::WentIn()
{
    PuckPositionWasValid = PuckPositionValid;
    // Cleared before the early returns: a check that leaves early makes the next one start afresh
    // instead of drawing a line from an old position.
    PuckPositionValid = 0;
    if (pHome == nullptr || pAway == nullptr || pPuck == nullptr)
        return false;
    tPlayer* goalie = SideTeam(Team)->GetGoalie();
    if (goalie == nullptr)
        return false;
    const bVector3 p = PuckPosition();
    const bVector4& g = goalie->Current().a.v4Position;
    // Far from his legs, or a goalie never placed: nothing to watch, and the
    // last position stays as it was.
    if (!(std::fabs(g.x - p.x) + std::fabs(g.y - p.y) < FIVE_HOLE_NEAR) || g.y == 0.0f)
        return false;

    bool through = false;
    if (PuckPositionWasValid) {
        bVector3 a = goalie->GetJointCentre(eBJI_L_Foot);
        bVector3 b = goalie->GetJointCentre(eBJI_R_Foot);
        bVector3 h = goalie->GetJointCentre(eBJI_Pelvis);
        // The pelvis over the gap between the skates: the legs make an arch.
        if ((a.x <= h.x && h.x <= b.x) || (b.x <= h.x && h.x <= a.x)) {
            // Both feet are put slightly below z = 0, so that a puck sliding along the ice passes
            // above the triangle's lower edge and not along it.
            a.z = b.z = FEET_ON_ICE_Z;
            const bVector3& q = gPuckPrevPos;
            cPluckerLine line;
            line.plucker[0] = q.x * p.y - p.x * q.y;
            line.plucker[1] = q.x * p.z - p.x * q.z;
            line.plucker[2] = q.x - p.x;
            line.plucker[3] = q.y * p.z - p.y * q.z;
            line.plucker[4] = q.z - p.z;
            line.plucker[5] = p.y - q.y;
            line.LengthApprox = std::fabs(q.x - p.x) + std::fabs(q.y - p.y);
            // Intersects treats the line as endless, so the puck must also have moved from one
            // side of the pelvis to the other in y. With the pelvis at y = 25, a step from 24.8 to
            // 25.3 crosses, while one from 24.0 to 24.5 only points at the gap.
            const bool crossed = (q.y >= h.y && h.y >= p.y) || (q.y <= h.y && h.y <= p.y);
            through = line.Intersects(a, h, b) && crossed;
        }
    }
    gPuckPrevPos = p;
    PuckPositionValid = 1;
    return through;
}

bool cColorCommentaryMemory::Breakaway(int side)
{
    return GetEventsCount(side, ET_BREAKAWAY, BREAKAWAY_MEMORY) > 0;
}

// Sorts one event into facts and counters. Fight moves store their fact first and then run
// MakeFightCommentary for both sides, so the new move is already in the counts.
void cColorCommentaryMemory::OnEvent(tEvent* event)
{
    if (event == nullptr)
        return;
    // Any side but home is the away side, here as for pTeam: the counters
    // have room for two sides only.
    const int side = event->Team == 0 ? 0 : 1;
    pTeam = SideTeam(side);
    const int type = event->m_type;

    if (IsFightEvent(type)) {
        AddRecord(side, CC_COMBO);
        MakeFightCommentary(0);
        MakeFightCommentary(1);
        return;
    }
    switch (type) {
    case ET_PASSFAILED:
        // The failed pass belongs to the passing side, so the interception goes to the other one:
        // a failed home pass, side 0, is stored for side 1.
        AddRecord(1 - side, ET_PASSINTERCEPTED);
        RecordBadPassByGoalie(event);
        break;
    case ET_SHOT:
        RecordShot(event, side);
        break;
    case ET_SHOT_DEFLECTED:
    case ET_TURNOVER:
    case ET_PASSCOMPLETED:
    case ET_BREAKAWAY:
    case ET_PBYP_TEAM_PRESSURE:
        AddRecord(side, type);
        break;
    case ET_FACEOFF_OVER:
        // Stored for both sides, so a query for either one finds the face-off.
        AddRecord(0, ET_FACEOFF_OVER);
        AddRecord(1, ET_FACEOFF_OVER);
        break;
    case ET_PUCKHITPOST:
        // A post hit by a shot in live play; the first payload word marks
        // the other kinds of post contact.
        if (ClockRunning(tGame::pGameClock) && pPuck != nullptr && pPuck->m_pPrevOwner != nullptr &&
            pPuck->m_pPrevOwner->m_pTeam != nullptr && event->d.TwoLongs[0] == 0)
            AddRecord(pPuck->m_pPrevOwner->m_pTeam->m_nTeamType, CC_PUCK_HIT_POST);
        break;
    case ET_PASSRELEASED:
        if (pTeam != nullptr) {
            tPlayer* passer = pTeam->GetPlayerFromRosterNumber(event->Players[0] & 0xFF);
            // Only the low byte is used for the lookup, so the whole word is checked here: a
            // negative or oversized one could otherwise match a real roster number by its low
            // byte.
            if (event->Players[0] >= 0 && event->Players[0] <= 0xFFFF && passer != nullptr &&
                std::fabs(passer->Current().a.v4Position.y) >= CORNER_PASS_Y)
                AddRecord(side, CC_PASS_FROM_CORNER);
        }
        break;
    case ET_PUNCH_CONNECTED:
        AddRecord(side, event->SubType != 0 ? CC_PUNCH_LO : CC_PUNCH_HI);
        MakeFightCommentary(0);
        MakeFightCommentary(1);
        break;
    case ET_GRAB_SUCCESSFUL:
        AddRecord(side, CC_GRAB);
        MakeFightCommentary(0);
        MakeFightCommentary(1);
        break;
    case ET_HIT_SUCCEEDED:
        AddRecord(side, ET_HIT_SUCCEEDED);
        if (event->SubType2 != 0)
            AddRecord(side, CC_PLAYER_GO_OVERBOARD);
        MakeFightCommentary(0);
        MakeFightCommentary(1);
        break;
    case ET_WHISTLE_BLOWN:
        if (event->SubType == FR_ICING) {
            ++Icings[side];
            AddRecord(side, CC_ICING);
        } else if (event->SubType == FR_OFFSIDE) {
            ++Offsides[side];
            AddRecord(side, CC_OFFSIDE);
        }
        break;
    case ET_GUARD_PUCK_INITIATED:
        ++GuardPucks[side];
        break;
    case ET_GOAL:
        RecordGoal(event, side);
        break;
    default:
        break;
    }
}

// The passer's word is the only one a failed pass carries: a goalie who
// threw the puck away is found there, not in the entries after it, which
// still hold whatever the event's last use left.
void cColorCommentaryMemory::RecordBadPassByGoalie(const tEvent* event)
{
    const int word = event->Players[0];
    // A low byte of 0xFF means that the event names no passer.
    if ((word & 0xFF) == 0xFF)
        return;
    const tPlayer* passer = gamemonitor::Flagged(word);
    if (passer == nullptr)
        return;
    // Moves pTeam from the event's side to the passer's own team, whether or not he turns out to
    // be the goalie.
    pTeam = gamemonitor::TeamOf(passer);
    if (passer->ObjectType == GOALIE)
        AddRecord(gamemonitor::SideNumber(passer), CC_BAD_PASS_GOALIE);
}

// Keeps the situation at the moment of the shot. LastShootTime, LastShooterTeam and
// LastShotPuckDir are what OnPuckHitPlayer later measures a contact against.
void cColorCommentaryMemory::RecordShot(const tEvent* event, int side)
{
    LastShootTime = CurrentTime;
    LastShooterTeam = side;
    // A backhand is stored in place of ET_SHOT, not beside it, so a query for every shot has to
    // ask for both kinds, as RecordGoal does with GetEventsCount2.
    AddRecord(side, event->SubType == SHOT_BACKHAND ? static_cast<int>(CC_SHOT_BACKHAND) : ET_SHOT);
    WasGolieScreened = 0;
    WasNoDefenders = 0;
    WasDefenseOutnumbered = 0;
    if (pPuck != nullptr) {
        LastShotPuckDir = PuckDirection();
        WasGolieScreened = pPuck->m_bLastShotGoalieScreened;
        // At most one of the two flags is set: no defenders gives only WasNoDefenders, one against
        // two gives only WasDefenseOutnumbered, and two against two gives neither.
        if (pPuck->m_nNumberOfDefendersInZone == 0)
            WasNoDefenders = 1;
        else if (pPuck->m_nNumberOfDefendersInZone < pPuck->m_nNumberOfOffendersInZone)
            WasDefenseOutnumbered = 1;
    }
    tTeam* defenders = SideTeam(1 - side);
    const tPlayer* goalie = defenders != nullptr ? defenders->GetGoalie() : nullptr;
    if (goalie != nullptr &&
        (goalie->m_eCurrentStateMachine == SM_ONASS_MOVEMENT || goalie->m_eCurrentStateMachine == SM_SAVE_ONASS))
        AddRecord(1 - side, CC_GOALIE_ON_ASS);
    // 100 is the puck's word for no breakaway at all.
    if (pPuck != nullptr && pPuck->m_fLastBreakawayDistance > 1.5f && pPuck->m_fLastBreakawayDistance != 100.0f)
        ++Breakaways[side];
}

void cColorCommentaryMemory::RecordGoal(const tEvent* event, int side)
{
    WasTeamOnFire = event->SubType2 != 0;

    // A rebound: the beaten goalie touched the puck after anybody's last
    // pass, and the scorers shot again after that touch.
    const int other = 1 - side;
    // The counts are thrown away; the queries are made for m_LastEventTime, which has to be copied
    // before the next one replaces it.
    GetEventsCount(side, ET_PASSCOMPLETED, REBOUND_WINDOW);
    const float ownPass = m_LastEventTime;
    GetEventsCount(other, ET_PASSCOMPLETED, REBOUND_WINDOW);
    const float theirPass = m_LastEventTime;
    GetEventsCount(other, CC_PUCK_HIT_GOALIE, REBOUND_WINDOW);
    const float goalieTouch = m_LastEventTime;
    GetEventsCount2(side, CC_SHOT_BACKHAND, ET_SHOT, REBOUND_WINDOW);
    const float shot = m_LastEventTime;
    // A pass that was not found has the time 1e-11 and so comes before a real touch. With a touch
    // at 120.0, a shot at 121.2, no pass and the goal at 121.5, this is a rebound. Without a touch
    // goalieTouch is 1e-11 itself, and a missing pass is not less than that, so nothing is
    // counted.
    if (ownPass < goalieTouch && theirPass < goalieTouch && shot > goalieTouch)
        ++ReboundGoals[side];

    // Cleared before the search for the goalie, so that a goal without one does not keep the flags
    // of an earlier goal.
    bGoalieInPositionAtTimeOfGoal = 0;
    bGoalieMissedPokeAtTimeOfGoal = 0;
    bGoalieOutOfCreaseAtTimeOfGoal = 0;
    // OnEvent has set pTeam to the scoring side, so its opponent is the side that let the goal in.
    tTeam* beaten = pTeam != nullptr ? pTeam->m_pOtherTeam : nullptr;
    tPlayer* player = beaten != nullptr ? beaten->GetGoalie() : nullptr;
    if (player == nullptr || player->ObjectType != GOALIE)
        return;
    tGoalie* goalie = static_cast<tGoalie*>(player);
    bGoalieInPositionAtTimeOfGoal = goalie->m_bInPositionForSave;
    if (tNet* net = goalie->GetMyNet(); net != nullptr)
        bGoalieOutOfCreaseAtTimeOfGoal =
            plogic::EntryToNet(goalie, net).r > OUT_OF_CREASE && !goalie->m_bInPositionForSave;
    // The goalie's stick check clock still running at the goal is taken as a poke that missed.
    bGoalieMissedPokeAtTimeOfGoal = ClockRunning(goalie->m_pStickCheckClock);
}

// Stores who was touched by the puck after a shot. Only contacts less than 3 s after the last shot
// count, and the fact is filed under the defending side even when the player touched is one of the
// shooters.
void cColorCommentaryMemory::OnPuckHitPlayer(int kind, int side, tPlayer* player)
{
    if (kind != PUCK_HIT_PLAYER || player == nullptr)
        return;
    if (!(CurrentTime < LastShootTime + SHOT_TOUCH_WINDOW))
        return;
    const int defending = LastShooterTeam == 0 ? 1 : 0;
    int fact;
    if (player->m_ePosition == pGoal) {
        if (pPuck == nullptr)
            return;
        const bVector3 dir = PuckDirection();
        const float dx = dir.x - LastShotPuckDir.x, dy = dir.y - LastShotPuckDir.y, dz = dir.z - LastShotPuckDir.z;
        // Both are normally unit vectors, so a difference of 0.35 is a turn of about 20 degrees.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= GOALIE_TOUCH_TURN)
            return;
        fact = CC_PUCK_HIT_GOALIE;
    } else {
        const int playerSide = player->m_pTeam != nullptr ? player->m_pTeam->m_nTeamType : side;
        fact = playerSide == defending ? CC_PUCK_HIT_TEAMMATE : CC_PUCK_HIT_OPPONENT;
    }

    // One touch makes several contacts over a few frames: keep the first.
    const int newest = Older(NumRecords);
    // Two slots are looked at, so one other fact stored in between does not let the same touch in
    // again.
    for (int slot : {newest, Older(newest)}) {
        const cMemoryRecord& r = MemoryArr[slot];
        if (r.Team == defending && r.Event == fact && CurrentTime - r.Time < SAME_TOUCH_WINDOW)
            return;
    }
    // Contacts in the first 0.1 s after the shot are dropped, while the puck is still leaving the
    // shooter.
    if (CurrentTime - LastShootTime < SHOT_RELEASE_WINDOW)
        return;
    AddRecord(defending, fact);
}

void cColorCommentaryMemory::CountFightMoves(int side, float window, int* grabs, int* low, int* high, int* combos)
{
    *grabs = GetEventsCount(side, CC_GRAB, window);
    *low = GetEventsCount(side, CC_PUNCH_LO, window);
    *high = GetEventsCount(side, CC_PUNCH_HI, window);
    *combos = GetEventsCount(side, CC_COMBO, window);
}

// Judges a fighter's style from his moves within the fight clock's reading. A side without a
// controller gets no remark, and neither does one with fewer than five moves. Once the same-punch
// remark has been made, this method posts nothing more for either side.
void cColorCommentaryMemory::MakeFightCommentary(int side)
{
    const tTeam* team = SideTeam(side);
    if (team == nullptr || team->m_nNumberControllers == 0 || tGame::pSubStateClock == nullptr)
        return;
    const float fightTime = tGame::pSubStateClock->counter;
    int g, l, h, c;
    CountFightMoves(side, fightTime, &g, &l, &h, &c);
    const int n = g + l + h + c;
    if (n < 5 || bCommentMadeAboutSamePuch)
        return;

    const tGameData* data = LiveData();
    const bool losing = data != nullptr && data->fighterHealth[side] < data->fighterHealth[1 - side];
    // Needs a fighter who is behind on health and whose moves were all grabs, all low punches or
    // all high punches.
    if (losing && (g == n || l == n || h == n)) {
        PostFightComment(side, FIGHT_CC_SAME_PUNCH);
        bCommentMadeAboutSamePuch = 1;
    }
    // A fighter who mixes everything: grabs, punches and combos each make up
    // a quarter to a half of what he threw.
    const int half = n / 2, quarter = n / 4;
    const auto mixed = [half, quarter](int k) { return k >= quarter && k <= half; };
    if (mixed(l + h) && mixed(g) && mixed(c) && !bCommentMadeAboutUsingCombo) {
        PostFightComment(side, FIGHT_CC_USING_COMBOS);
        bCommentMadeAboutUsingCombo = 1;
    }
}

// Covers what no event can trigger: a fighter who does nothing for 10 s, and a clear lead in
// health during the first 7 s.
void cColorCommentaryMemory::UpdateFight()
{
    if (tGame::ePlaySubState != PSS_FIGHT || tGame::pSubStateClock == nullptr)
        return;
    const float fightTime = tGame::pSubStateClock->counter;

    for (int side = 0; side < 2; ++side) {
        const tTeam* team = SideTeam(side);
        // The flag is shared by both sides and home is looked at first, so if neither fighter has
        // moved only the home side gets the remark.
        if (team == nullptr || team->m_nNumberControllers == 0 || bCommentMadeAboutNoPunches ||
            !(fightTime > NO_PUNCHES_AFTER))
            continue;
        int g, l, h, c;
        CountFightMoves(side, fightTime, &g, &l, &h, &c);
        if (g + l + h + c == 0) {
            PostFightComment(side, FIGHT_CC_NO_PUNCHES);
            bCommentMadeAboutNoPunches = 1;
        }
    }

    const tGameData* data = LiveData();
    if (bCommentMadeAboutQuickAdvantage || !(fightTime < QUICK_ADVANTAGE_WITHIN) || data == nullptr)
        return;
    const auto human = [](int side) {
        const tTeam* team = SideTeam(side);
        return team != nullptr && team->m_nNumberControllers != 0;
    };
    const float* health = data->fighterHealth;
    // A lead means that the other fighter has less than half the leader's health: at 100 against
    // 40 home leads, since 40 is below 50, and at 100 against 50 it does not. The leader must also
    // have a controller.
    const bool homeLeads = health[1] < 0.5f * health[0] && human(0);
    const bool awayLeads = health[0] < 0.5f * health[1] && human(1);
    if (!homeLeads && !awayLeads)
        return;
    PostFightComment(homeLeads ? 0 : 1, FIGHT_CC_QUICK_ADVANTAGE);
    bCommentMadeAboutQuickAdvantage = 1;
}

void cColorCommentaryMemory::Update()
{
    const tGameClock* clock = tGame::pGameClock;
    const tGameData* data = LiveData();
    if (clock != nullptr && data != nullptr) {
        const float period = static_cast<float>(data->period);
        // The clock's counter is the time left, so this grows during play. With periods of 300 s
        // the first runs from 0 to 300 and the second starts at 60 + 600 - 300 = 360. The extra 60
        // s keep short windows from reaching back into the period before.
        CurrentTime = 60.0f * (period - 1.0f) + clock->m_fPeriodLen * period - clock->counter;
    }
    if (tGame::ePlaySubState != PSS_GAME_PLAY)
        return;

    for (cCheckPuckWentFiveHole* hole : {&HomeGoalieHole, &AwayGoalieHole}) {
        const bool through = hole->WentIn();
        // Only the change from not through to through is stored; if the next frame tests true as
        // well, the same passage is not counted twice.
        if (through && !hole->WentTrough)
            AddRecord(hole->Team, CC_GOAL_INTO_FIVEHOLE);
        hole->WentTrough = through;
    }
    if (pHome == nullptr || pAway == nullptr)
        return;
    // Has to come before the test below, which compares the counts that this call refreshes.
    WatchManAdvantage();
    if (PenaltyTime == NO_EVENT_TIME && NumHomePlayers != NumAwayPlayers && clock != nullptr && data != nullptr) {
        // The side with fewer players on the ice is taken as the penalised one.
        PenaltyTeam = NumHomePlayers < NumAwayPlayers ? 0 : 1;
        PowerplayTeam = 1 - PenaltyTeam;
        PenaltyTime = clock->m_fPeriodLen * static_cast<float>(data->period) - clock->counter;
        bCommentMadeAboutKillingTimeForPenalty = 0;
    }
    if (PenaltyTime != NO_EVENT_TIME && ClockRunning(clock)) {
        AnnouncePowerplayEnding();
        AnnounceKillingTime();
    }
    CommentOnMidPeriod();
}

void cColorCommentaryMemory::WatchManAdvantage()
{
    int32_t* seen[2] = {&NumHomePlayers, &NumAwayPlayers};
    bool wentDown[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
        const int now = SideTeam(side)->m_nNumOnIcePlayers;
        int32_t& before = *seen[side];
        // On the first look after Erase the present count becomes the starting point, so the
        // teams' arrival is not taken for a penalty that ended.
        if (before == -1)
            before = now;
        if (now < before) {
            AddRecord(side, CC_PENALTY_STARTED);
            wentDown[side] = true;
        } else if (now > before) {
            AddRecord(side, CC_PENALTY_ENDED);
        }
        before = now;
    }
    // Both sides losing a player in the same frame sets the flag, and one side alone clears it. A
    // frame in which nobody goes down leaves it as it was, so it lasts while the penalties are
    // served.
    if (wentDown[0] && wentDown[1])
        DoublePenalty = 1;
    else if (wentDown[0] || wentDown[1])
        DoublePenalty = 0;
}

void cColorCommentaryMemory::AnnouncePowerplayEnding()
{
    // The last announcement is set to 0 by Erase, so nothing is said in the first 10 s of the
    // memory clock either.
    if (DoublePenalty || !(CurrentTime - LastTimeAnnouncedPowerplayAboutToEnd > POWERPLAY_ENDING_REPEAT))
        return;
    // Equal counts fall to home here; the test for exactly one player fewer further down turns
    // that case away.
    const int shortSide = NumAwayPlayers < NumHomePlayers ? 1 : 0;
    const tTeam* shortTeam = SideTeam(shortSide);
    const tTeam* powerplay = SideTeam(1 - shortSide);
    const tPenaltyBox* box = shortTeam->m_pPenaltyBox;
    if (box == nullptr || box->nNumActivePenalties == 0 || box->aActivePenalties[0] == nullptr)
        return;
    const tNormalGame* game = plogic::RegularMatch();
    if (game != nullptr && game->bDelayedPenalty)
        return;
    const tClock* served = box->aActivePenalties[0]->pPenaltyClock;
    // Served time counts up to end: with end at 120 and the counter at 117.5 there are 2.5 s left,
    // and the announcement is due.
    if (served == nullptr || !(served->end - served->counter < POWERPLAY_ENDING_LEFT))
        return;
    if (shortTeam->m_nNumOnIcePlayers != powerplay->m_nNumOnIcePlayers - 1)
        return;
    // Noted even without an announcer, so the 10 s wait starts either way.
    LastTimeAnnouncedPowerplayAboutToEnd = CurrentTime;
    if (g_pBroadcastAnnouncer != nullptr)
        g_pBroadcastAnnouncer->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 1 - shortSide, 0.0f);
}

// Speaks once when the short-handed side has held the puck for more than 10 s. Update clears the
// flag when it starts to track a man advantage.
void cColorCommentaryMemory::AnnounceKillingTime()
{
    if (pPuck == nullptr || bCommentMadeAboutKillingTimeForPenalty)
        return;
    const tPlayer* owner = pPuck->pOwner;
    const tClock* possession = pPuck->m_pPossessionClock;
    if (owner == nullptr || owner->m_pTeam == nullptr || owner->m_pTeam->m_pOtherTeam == nullptr ||
        possession == nullptr || !(possession->counter > KILLING_TIME_POSSESSION))
        return;
    const tTeam* team = owner->m_pTeam;
    if (team->m_nNumOnIcePlayers >= team->m_pOtherTeam->m_nNumOnIcePlayers)
        return;
    if (g_pBroadcastAnnouncer != nullptr)
        g_pBroadcastAnnouncer->AddCCSentenceWithTeamName(KillingTime_TeamPenaltyKillN, team->m_nTeamType, 0.0f);
    bCommentMadeAboutKillingTimeForPenalty = 1;
}

void cColorCommentaryMemory::CommentOnMidPeriod()
{
    const tGameClock* clock = tGame::pGameClock;
    if (bCommentMadeAboutMidPeriod || pPuck == nullptr || clock == nullptr)
        return;
    if (!(std::fabs(pPuck->Current().v4Position.y) < NEUTRAL_ZONE_Y))
        return;
    const float length = clock->m_fPeriodLen, left = clock->counter;
    // With a period of 300 s and a delay of 0.1, the time left must be between 150 and 180. A
    // larger delay raises the lower limit and so closes the window earlier.
    if (!(left > length * (0.4f + MidPeriodCommentDelay) && left < 0.6f * length))
        return;
    const float middle = 0.45f * length;
    // For 300 s the middle is 135 s left: a puck first seen between the blue lines at 170 gives
    // the early remark, and at 130, which needs a small delay, the late one.
    SendCommentaryEvent(left > middle    ? eCOMMENT_CC_EarlyMidPeriod
                        : left == middle ? eCOMMENT_CC_MidPeriod
                                         : eCOMMENT_CC_LateMidPeriod);
    bCommentMadeAboutMidPeriod = 1;
}

void cColorCommentaryMemory::Erase()
{
    NumRecords = 0;
    // The clock is shared by all memories, so erasing one sets it back for every other.
    CurrentTime = 0.0f;
    for (cMemoryRecord& r : MemoryArr)
        r.Time = ERASED_TIME;
    PassReleaseTeam = -1;
    // -1 makes WatchManAdvantage take the next counts as its starting point.
    NumHomePlayers = -1;
    NumAwayPlayers = -1;
    for (int side = 0; side < 2; ++side) {
        Icings[side] = 0;
        Offsides[side] = 0;
        GuardPucks[side] = 0;
        ReboundGoals[side] = 0;
        Breakaways[side] = 0;
    }
    HomeTeamPenalties = 0;
    AwayTeamPenalties = 0;
    nNumStoryLineComments = 0;
    LastTimeAnnouncedPowerplayAboutToEnd = 0.0f;
    LastShooterTeam = 0;
    LastShootTime = 0.0f;
    WasGolieScreened = 0;
    WasNoDefenders = 0;
    WasDefenseOutnumbered = 0;
    bManyHitsInARow = 0;
    DoublePenalty = 0;
    bGoalieInPositionAtTimeOfGoal = 1;
    PenaltyTime = NO_EVENT_TIME;
    LastMultipleHitCommentTime = 1e8f;
    for (cCheckPuckWentFiveHole* hole : {&HomeGoalieHole, &AwayGoalieHole}) {
        // Without a valid position the next check only stores where the puck is, so no line is
        // drawn from before the reset.
        hole->PuckPositionValid = 0;
        hole->PuckPositionWasValid = 0;
        hole->WentTrough = 0;
    }
    // Both watchers start out with Team 0; without these two lines the away one would watch the
    // home goalie too.
    HomeGoalieHole.Team = 0;
    AwayGoalieHole.Team = 1;
}
