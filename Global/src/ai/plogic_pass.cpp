// Passing: whom a passer picks, when a computer carrier passes, how the
// pass starts and how the puck leaves the stick, and the lane geometry the
// defence reads a pass by.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Chooses a team-mate to pass to, starts the passing animation and gives the puck its velocity at
// the release frame. The choice travels in m_pPassTarget and m_aPassDirection: the pickers score
// against the direction, InitiatePass aims at the target, aPassing waits for the release frame,
// and ReleasePass or FaceoffPass shoots. A null target means the puck goes along m_aPassDirection,
// so the direction must be set before picking or releasing. The computer side rates receivers for
// rules, pressure and opponents in the lane before it commits. The closing functions measure how
// opponents and defenders stand to a passing lane.
float passWeight = 0.45f;

// Faceoff-receiver penalty by position (centre, defence, wings), in units of
// 0x2000: a draw goes back to the defence before a winger, to a winger
// before the centre.
int g_nFaceoffWeightings[5] = {2, 0, 0, 1, 1};

// Indexed by the sector of the aim relative to the body, as gPassAnimLookup is, so that the row
// InitiatePass stores finds the same entry again in aPassing. Neighbouring sectors share an
// animation.
const tPassGlue gFakeShotPassAnimLookup[NUM_DIRECTION_SECTORS] = {
    {ANM_FAKE_SHOT_PASS1200, 1.0f}, {ANM_FAKE_SHOT_PASS1200, 1.0f}, {ANM_FAKE_SHOT_PASS0900, 1.0f},
    {ANM_FAKE_SHOT_PASS0900, 1.0f}, {ANM_FAKE_SHOT_PASS0600, 1.0f}, {ANM_FAKE_SHOT_PASS0600, 1.0f},
    {ANM_FAKE_SHOT_PASS0300, 1.0f}, {ANM_FAKE_SHOT_PASS0300, 1.0f},
};
// Used by aPassing in sub-state 2 whatever the stored row is; the puck leaves at frame 8.5 instead
// of 1.
const tPassGlue gPassBehindNetLookup[1] = {{ANM_WRAPAROUND_BEHIND_FORE, 8.5f}};

namespace {

using plogic::Beyond;
using plogic::EntryToNet;
using plogic::EntryToPlayer;
using plogic::EntryToPuck;
using plogic::Planar;
using plogic::PlanarVelocity;
using plogic::RegularMatch;

// A draw leaves at this speed whatever the winner's passing rating, unlike PassSpeed.
constexpr float kFaceoffPassSpeed = 10.0f;
// Within two metres of a goal line, where a pass across the end may run
// into the cage.
constexpr float kNearGoalLine = 21.831f;
// The receiver's distance score reaches zero this far away (60 yards).
constexpr float kFarthestReceiver = 54.864f;
// Closer than this a team-mate is scored as if he stood the same distance
// beyond it: nobody wants the puck from a man beside him.
constexpr float kCrowdedReceiver = 6.0f;
// RatePassReceiver turns down a receiver nearer than this before it looks at anything else.
constexpr float kTooCloseToPass = 3.0f;
constexpr float kUnaimedPassPickupBlock = 0.5f;
constexpr float kUnaimedPassClock = 0.5f;
// Most of a computer carrier's passes leave at once; the least skilled side
// thinks five seconds between them.
constexpr float kSlowestPassDecision = 5.0f;
constexpr float kPassDecisionRange = 4.9f;
constexpr float kPossessionBeforePass = 0.5f;
// The release leads both men by a sixth of a second of wind-up.
constexpr float kReleaseLead = 1.0f / 6.0f;
// An inaccurate pass that would miss the receiver by more than 3 m is
// given up as a pass to him.
constexpr float kMissedReceiverSquared = 9.0f;
// Worse than any lane on the ice: where the search for the likeliest starts.
constexpr float kNoLane = 10000.0f;

// Falls back to the default settings when there is no database or it holds no game settings, so
// callers can use the reference without a test.
const tAdvancedSettings& Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings() : gDefaultAdvancedSettings;
}


// Angles are 16-bit with 65536 to the turn: 0x4000 is 90 degrees, towards positive y, and 0xC000
// is the opposite way. A direction other than 1 counts as attacking negative y.
unsigned short AttackAngle(int direction) { return direction == 1 ? 0x4000 : 0xC000; }

bVector2 PuckAt(tPuck& puck)
{
    const bVector4& at = puck.Current().v4Position;
    return bVector2(at.x, at.y);
}

float Dot(const bVector2& a, const bVector2& b) { return a.x * b.x + a.y * b.y; }
bVector2 Sub(const bVector2& a, const bVector2& b) { return bVector2(a.x - b.x, a.y - b.y); }
bVector2 Add(const bVector2& a, const bVector2& b) { return bVector2(a.x + b.x, a.y + b.y); }
bVector2 Scale(const bVector2& a, float s) { return bVector2(a.x * s, a.y * s); }
bVector3 Flat(const bVector2& a) { return bVector3(a.x, a.y, 0.0f); }

bool IsHockeySchool() { return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL; }

// Prefers the zone held in the position table and works it out from the position when the player
// is not registered there.
int ZoneOf(tPlayer& p)
{
    if (pVtab != nullptr && pVtab->IsRegistered(p.m_VThandle))
        return pVtab->GetZoneEntry(p.m_VThandle);
    return GetZoneFromV2(Planar(p));
}

int FaceoffWeighting(tPosition position)
{
    // The extra skater takes a winger's place.
    if (position < pCentre || position > pRightWing)
        return g_nFaceoffWeightings[pLeftWing];
    return g_nFaceoffWeightings[position];
}

// Runs linearly between the two bounds: a rating of 50 gives the speed halfway between them. A
// player without a roster entry passes at the low bound.
float PassSpeed(const tPlayer& p)
{
    const float rating = p.pRosterEntry != nullptr ? static_cast<float>(p.pRosterEntry->passing[0]) : 0.0f;
    return gPassSpeedLowBound + rating / 100.0f * (gPassSpeedHighBound - gPassSpeedLowBound);
}

bVector3 AlongAim(unsigned short aim, float speed) { return bVector3(speed * bCos(aim), speed * bSin(aim), 0.0f); }

// Recalculates when the stored value is older than the current real time, so that rating several
// mates at one moment need not repeat the work for the passer.
void RefreshPressure(tPlayer& p)
{
    if (p.m_fLastPCalc < gfRealTime)
        p.CalcPressure();
}

// How pressed a player is, 0 (free) to 1 and more (a man on him).
float PressureShare(const tPlayer& p) { return std::max(0.0f, 1.0f - (p.m_nPressure - 1.5f) / 4.5f); }

// The second of the EightBytes is 8 for a pass to nobody and the user number for a controlled
// receiver; for a computer receiver it is left as MakeEvent delivered it.
void PostPassReleased(tPlayer& passer, const tPlayer* receiver)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_PASSRELEASED);
    if (e == nullptr)
        return;
    e->Team = passer.nTeamType;
    e->Players[0] = passer.nRosterNumber;
    e->SubType = 0;
    const bVector4& at = passer.Current().a.v4Position;
    e->v3Location = bVector3(at.x, at.y, at.z);
    e->Players[1] = receiver != nullptr ? receiver->nRosterNumber : -1;
    e->d.EightBytes[0] = static_cast<unsigned char>(passer.GetUserNumber());
    if (receiver == nullptr)
        e->d.EightBytes[1] = 8;
    else if (receiver->m_pController != nullptr)
        e->d.EightBytes[1] = static_cast<unsigned char>(receiver->GetUserNumber());
}

// The offset from a point at `me` to the line through `from` along dir.
bVector2 OffsetToLine(const bVector2& me, const bVector2& from, const bVector2& dir)
{
    // The result points from `me` to the nearest point of the line. With me (3, 4), from (0, 0)
    // and dir (10, 0), k is 30 / 100 = 0.3 and the offset is (3, 0) - (3, 4) = (0, -4). A
    // direction of almost no length has no line, so k = 1 gives roughly the way to `from` and
    // avoids a division by zero.
    const bVector2 v = Sub(me, from);
    const float dd = Dot(dir, dir);
    const float k = dd > 1e-8f ? Dot(v, dir) / dd : 1.0f;
    return Sub(Scale(dir, k), v);
}

}  // namespace

// The loser is taken to be the centre of the other team, and a missing loser or receiver is sent
// as -1. The user ids go winner's side first; a winner without a team counts as home.
void PostWinsDraw(const tPlayer& winner, const tPlayer* receiver)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_WINS_DRAW);
    if (e == nullptr)
        return;
    e->Team = winner.nTeamType;
    e->Players[0] = PersonWord(winner);
    e->SubType = winner.m_eNextAction;
    const tTeam* other = winner.m_pTeam != nullptr ? winner.m_pTeam->m_pOtherTeam : nullptr;
    const tPlayer* loser = other != nullptr ? other->GetPlayerFromPosition(pCentre) : nullptr;
    e->Players[1] = loser != nullptr ? PersonWord(*loser) : -1;
    e->SubType2 = loser != nullptr ? loser->m_eNextAction : A_NONE;
    e->Players[2] = receiver != nullptr ? PersonWord(*receiver) : -1;
    const bool home = winner.m_pTeam == nullptr || winner.m_pTeam->m_nTeamType == 0;
    e->d.EightBytes[0] = static_cast<unsigned char>(home ? g_nFaceoffHomeUserID : g_nFaceoffAwayUserID);
    e->d.EightBytes[1] = static_cast<unsigned char>(home ? g_nFaceoffAwayUserID : g_nFaceoffHomeUserID);
}

// Rules out goalies, players who are down and those fighting or watching a fight. The pickers ask
// this before scoring, and StartCompPass asks again because its target may have been set
// beforehand.
bool tPlayer::CanReceivePass() const
{
    if (m_ePosition == pGoal || IsDown())
        return false;
    return (m_eCurrentDesire & (D_FIGHT | D_WATCH_FIGHT)) == 0;
}

// Blends distance and direction by passWeight into a score of at most 100; 0 rules the receiver
// out. With the full cone, a mate 27.432 m away and 8192 units (45 degrees) off the aim has a
// distance score of 50 and a direction score of 75, giving 22 + 41 = 63. Beyond kFarthestReceiver
// the distance part turns negative and eats into the direction part.
int tPlayer::ScoreReceiverUser(tPlayer* receiver, bool checkDirection)
{
    if (receiver == nullptr)
        return 0;
    // Equal signs of y put the receiver in the same half as the goalie, so the zone test leaves
    // men at the far end alone.
    if (ObjectType == GOALIE && Planar(*this).y * Planar(*receiver).y > 0.0f) {
        // Straight behind his own net the puck would have to go through it.
        const int zone = ZoneOf(*receiver);
        if (zone == 1 || zone == 2 || zone == 29 || zone == 30)
            return 0;
    }
    if (!receiver->CanReceivePass())
        return 0;
    float cone = 32768.0f;
    // The cone is the largest angle allowed to either side. Accuracy 1 leaves the full half turn,
    // while accuracy 0 narrows it to 4096 units, or 22.5 degrees.
    if (checkDirection)
        cone = 32768.0f * (0.125f + 0.875f * Settings().passAccuracy);
    const bPolar e = EntryToPlayer(this, receiver);
    const float off = static_cast<float>(bAngleDistance(e.a, m_aPassDirection));
    if (off > cone)
        return 0;
    const float directionScore = 100.0f * (cone - off) / cone;
    const float d = e.r < kCrowdedReceiver ? kCrowdedReceiver - e.r : e.r;
    const float distanceScore = 100.0f * (kFarthestReceiver - d) / kFarthestReceiver;
    return static_cast<int>(distanceScore * passWeight) + static_cast<int>(directionScore * (1.0f - passWeight));
}

namespace {

// How a passer scores a team-mate: the pickers' score (with or without the
// stick's cone) or a computer carrier's rating.
typedef int (*tMateScore)(tPlayer& passer, tPlayer& mate, bool checkDirection);
int UserScore(tPlayer& passer, tPlayer& mate, bool checkDirection)
{
    return passer.ScoreReceiverUser(&mate, checkDirection);
}
int ComputerRating(tPlayer& passer, tPlayer& mate, bool) { return passer.RatePassReceiver(&mate); }

// The best-scored team-mate on the ice who can take a pass, or null when
// none scores above 0; a later mate beats the best only with a strictly
// higher score, which is left in bestScore.
tPlayer* BestMate(tPlayer& passer, tMateScore score, bool checkDirection, bool aheadOnly, int& bestScore)
{
    bestScore = 0;
    const tTeam* side = passer.m_pTeam;
    if (side == nullptr)
        return nullptr;
    const int direction = side->m_nDirection;
    const float myY = Planar(passer).y;
    tPlayer* best = nullptr;
    for (int i = 0; i < side->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == &passer || !mate->CanReceivePass())
            continue;
        // The difference in y is judged by the side's attacking direction, so a mate level with or
        // behind the passer is dropped for a lead pass.
        if (aheadOnly && !Beyond(Planar(*mate).y - myY, direction, 0.0f))
            continue;
        const int value = score(passer, *mate, checkDirection);
        if (value > bestScore) {
            bestScore = value;
            best = mate;
        }
    }
    return best;
}

tPlayer* PickBestMate(tPlayer& passer, bool checkDirection, bool aheadOnly)
{
    int bestScore = 0;
    return BestMate(passer, UserScore, checkDirection, aheadOnly, bestScore);
}

}  // namespace

// The stick's cone applies when a user controls the passer; a computer passer may pick in any
// direction. Either way m_aPassDirection must already hold the wanted aim.
tPlayer* tPlayer::PickPassReceiver() { return PickBestMate(*this, m_pController != nullptr, false); }

// Overwrites m_aPassDirection with its own aim, then picks among mates ahead of the passer without
// the cone.
tPlayer* tPlayer::PickLeadPassReceiver()
{
    // Straight up the ice, turned 22.5 degrees towards the middle when he is
    // out wide.
    const int direction = AttackDirection(*this);
    // The sums rely on wrapping to 16 bits. Attacking positive y at x = 10, -0x3000 - 0x8000
    // becomes 0x5000, or 112.5 degrees, which leans towards lower x; at x = -10 the aim is 0x3000,
    // or 67.5 degrees.
    const float x = Planar(*this).x;
    if (x < -8.0f)
        m_aPassDirection = static_cast<unsigned short>(direction * 0x3000);
    else if (x > 8.0f)
        m_aPassDirection = static_cast<unsigned short>(direction * -0x3000 - 0x8000);
    else
        m_aPassDirection = static_cast<unsigned short>(direction * 0x4000);
    return PickBestMate(*this, false, true);
}

// Here the lowest cost wins: the angle off the aim plus 45 degrees for each point of position
// weighting. A centre must therefore lie more than 90 degrees closer to the aim than a defenceman
// to be chosen. On equal costs the earlier man in the list stays.
tPlayer* tPlayer::PickPassReceiverFaceoff()
{
    const tTeam* side = m_pTeam;
    if (side == nullptr)
        return nullptr;
    tPlayer* best = nullptr;
    // Above the greatest possible cost, 0x8000 for the angle plus 2 * 0x2000, so the first
    // eligible mate is accepted.
    int bestCost = 0x10000;
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == this || !mate->CanReceivePass())
            continue;
        const int cost =
            bAngleDistance(EntryToPlayer(this, mate).a, m_aPassDirection) + FaceoffWeighting(mate->m_ePosition) * 0x2000;
        if (cost < bestCost) {
            bestCost = cost;
            best = mate;
        }
    }
    return best;
}

// Adds up a quarter of the user score, the lane, the pressure and the ground gained. The rule
// checks reject with -1, but the sum can also fall below 0, and callers treat both as a refusal.
// It changes m_aPassDirection, so a caller that still needs the old aim must set it again.
int tPlayer::RatePassReceiver(tPlayer* receiver)
{
    const bPolar e = EntryToPlayer(this, receiver);
    if (e.r < kTooCloseToPass)
        return -1;
    const int direction = AttackDirection(*this);
    const unsigned short attack = AttackAngle(direction);
    tPuck* puck = pPuck;
    const bVector2 puckAt = puck != nullptr ? PuckAt(*puck) : Planar(*this);
    const bVector2 receiverAt = Planar(*receiver);
    const bool puckInZone = Beyond(puckAt.y, direction, RINK_BLUE_LINE_Y);

    tNormalGame* game = RegularMatch();
    // The rule checks below apply to computer receivers in a regular match; a user is left to
    // judge offside for himself.
    if (receiver->m_pController == nullptr && game != nullptr) {
        // The puck's previous position decides whether it is still behind the passer's own blue
        // line; a receiver past centre would then make it a two-line pass.
        const float prevY = puck != nullptr ? puck->m_v3PrevPosition.y : puckAt.y;
        if (game->IsRuleTwoLinePassOn() && !Beyond(prevY, direction, -RINK_BLUE_LINE_Y) &&
            Beyond(receiverAt.y, direction, 0.0f))
            return -1;
        if (game->IsRuleOffsidesOn()) {
            if (!puckInZone && receiver->m_bOverBlueLine)
                return -1;
            // Carrying it hard at the line himself, he takes it in.
            if (Beyond(puckAt.y, direction, 0.0f) && !puckInZone &&
                bAngleDistance(GetAngleToNet(), attack) < 0x2000 && Current().fSpeed > 4.0f)
                return -1;
        }
        // Never back out of the zone.
        if (puckInZone && !Beyond(receiverAt.y, direction, RINK_BLUE_LINE_Y))
            return -1;
    }

    // Scores from the way the body faces, replacing the aim StartCompPass set; InitiatePass writes
    // the final one. The shift keeps this share to 25 at most, so pressure and lanes can outweigh
    // it.
    m_aPassDirection = m_aCurrentBodyDirection;
    int score = ScoreReceiverUser(receiver, false) >> 2;

    // Multiplies the cost of opponents in the lane. A receiver 12 m away and 0x6000 units off the
    // body adds (12 / 3) * 1.5 * 0.5 = 3, so the risk goes from 0.5 to 3.5.
    float laneRisk = 0.5f;
    const int offBody = bAngleDistance(m_aPassDirection, e.a);
    if (offBody > 0x4000) {
        // Behind his shoulders: a blind pass, the riskier the farther.
        score -= 10;
        laneRisk += (e.r / 3.0f) * 1.5f * static_cast<float>(offBody - 0x4000) / 16384.0f;
    }
    // Moving at speed away from the receiver costs more than the blind pass itself.
    if (bAngleDistance(m_aActualDirection, e.a) > 0x4000 && Current().fSpeed > 2.0f)
        score -= 50;

    // Favours moving the puck from a pressed man to a freer one: shares of 0.7 for the passer and
    // 0.2 for the receiver add 90, and the reverse takes 90 off. It is left out inside the
    // attacking zone and for passes well behind the body.
    float pressure = 0.0f;
    if (!puckInZone && offBody < 0x5000) {
        RefreshPressure(*this);
        RefreshPressure(*receiver);
        pressure = -180.0f * (PressureShare(*receiver) - PressureShare(*this));
    }

    // Ten metres nearer the net earns the full bonus, 50 outside the zone and 10 inside. A
    // receiver 6 m nearer outside it brings 30, and one farther away costs nothing because the
    // gain is clamped at 0.
    float advance = 0.0f;
    if (tNet* net = GetTheirNet()) {
        const float gain = (EntryToNet(this, net).r - EntryToNet(receiver, net).r) / 10.0f;
        advance = std::clamp(gain, 0.0f, 1.0f) * (puckInZone ? 10.0f : 50.0f);
    }

    // An opponent between the two costs up to 200 times the lane risk, fading to nothing 45
    // degrees off the line of the pass. One 2048 units off at a risk of 0.5 costs 0.75 * 200 * 0.5
    // = 75, and several add up.
    float interception = 0.0f;
    const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    const bVector2 me = Planar(*this);
    for (int i = 0; them != nullptr && i < them->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* opponent = them->m_aNowPlaying[i];
        if (opponent == nullptr || !opponent->BetweenPoints(me, receiverAt))
            continue;
        const float off = static_cast<float>(bAngleDistance(e.a, EntryToPlayer(this, opponent).a));
        interception += (1.0f - std::min(1.0f, off / 8192.0f)) * -200.0f * laneRisk;
    }

    // Along the goal line the cage itself cuts the lane.
    tNet* endNet = me.y > 0.0f ? pPositiveNet : pNegativeNet;
    // Looks at the net in the passer's half, and just when the puck or the receiver is near a goal
    // line. The limit of 2.25 is a squared distance, 1.5 m.
    if (endNet != nullptr && (std::fabs(puckAt.y) > kNearGoalLine || std::fabs(receiverAt.y) > kNearGoalLine)) {
        const bVector2 netAt = endNet->GetPositionVector2();
        if (::BetweenPoints(netAt, puckAt, receiverAt) &&
            CalcDistSquaredFromRayToPoint(Flat(netAt), Flat(puckAt), Flat(receiverAt)) < 2.25f)
            return -1;
    }

    // The setting scales the whole lane cost; at 0 opponents in the way no longer count.
    interception *= Settings().passInterceptions;
    return score + static_cast<int>(interception) + static_cast<int>(pressure) + static_cast<int>(advance);
}

// Returns the mate to pass to or null, and starts no pass itself. The tests before the clock is
// reset leave it alone; after that, even a refusal uses up the wait.
tPlayer* tSkater::ShouldPass()
{
    tPuck* puck = pPuck;
    if (puck == nullptr || puck->pOwner != this || ClockRunning(m_pShouldPassClock))
        return nullptr;
    if (pGameMonitor != nullptr && pGameMonitor->mCurrentSituation == PSIT_BREAKAWAY)
        return nullptr;
    const int level = m_pTeam != nullptr ? m_pTeam->GetDifficultyLevel() : 0;
    // Restarted before the possession test and the rating, so that a carrier who decides against
    // passing does not roll again on the next call.
    m_pShouldPassClock->Reset(0.0f,
                              kSlowestPassDecision - kPassDecisionRange * static_cast<float>(level) /
                                                         static_cast<float>(gDifficultyLevelMax),
                              1.0f);
    m_pShouldPassClock->Start();
    if (m_pTeam == nullptr || puck->m_pPossessionClock->counter < kPossessionBeforePass)
        return nullptr;

    int bestScore = 0;
    tPlayer* best = BestMate(*this, ComputerRating, false, false, bestScore);
    if (best == nullptr)
        return nullptr;
    // The rating works as a percentage chance: a best score of 40 leads to a pass in about four
    // draws of ten.
    const float r = GameRandomDebug(100.0f, __FILE__, __LINE__);
    return r < static_cast<float>(bestScore) ? best : nullptr;
}

// Asks a computer carrier on the same side, busy with no other action, for the puck. StartCompPass
// still applies its own checks and may refuse.
bool tSkater::RequestPass(bool leadPass)
{
    tPuck* puck = pPuck;
    if (puck == nullptr || m_pTeam == nullptr || puck->m_pTeamInControl != m_pTeam)
        return false;
    tPlayer* owner = puck->pOwner;
    if (owner == nullptr || owner == this || owner->m_pController != nullptr || owner->m_eCurrentAction != A_NONE)
        return false;
    if (leadPass && !Beyond(Planar(*this).y - Planar(*owner).y, m_pTeam->m_nDirection, 0.0f))
        return false;
    // Setting the target first makes StartCompPass skip its pickers. The owner's own team is
    // searched by position, and the caller himself stands in when the owner has no team.
    owner->m_pPassTarget = owner->m_pTeam != nullptr ? owner->m_pTeam->GetPlayerFromPosition(m_ePosition) : this;
    owner->StartCompPass(false, false, false);
    return false;
}

// Returns true once the passing action has begun. A target already in m_pPassTarget is kept and
// still has to pass the checks below.
bool tPlayer::StartCompPass(bool leadPass, bool callForPass, bool fakeShot)
{
    tPuck* puck = pPuck;
    if (!HasPuck() || puck == nullptr)
        return false;
    // The team's hold time delays the pass, except for a one-timer pass, which may go at once. A
    // give-and-go in progress blocks it in either case.
    const float holdTime = m_pTeam != nullptr ? m_pTeam->m_fAiPuckHoldTime : 0.0f;
    const bool heldLongEnough =
        puck->m_pPossessionClock->counter >= holdTime || m_eCurrentSmackAction == actONETIMERPASS;
    if (!heldLongEnough || puck->m_bGiveAndGo)
        return false;

    // Must come before the pickers, which measure candidates against this direction; the lead
    // picker then replaces it with its own.
    m_aPassDirection = m_aDesiredBodyDirection;
    if (m_pPassTarget == nullptr)
        m_pPassTarget = leadPass ? PickLeadPassReceiver() : PickPassReceiver();
    tPlayer* receiver = m_pPassTarget;
    // The rating is skipped for a faked shot, in the tutorial and for a user receiver, who would
    // otherwise be refused for reasons meant for computer play.
    if (!fakeShot && !IsHockeySchool() && receiver != nullptr && receiver->m_pController == nullptr &&
        RatePassReceiver(receiver) < 0) {
        m_pPassTarget = nullptr;
        return false;
    }
    if (receiver == nullptr || !receiver->CanReceivePass())
        return false;
    // A user whose controller is locked gets the puck just when he called for it.
    if (receiver->m_pController != nullptr && receiver->m_pController->IsLocked() && !callForPass)
        return false;

    const bPolar e = EntryToPlayer(this, receiver);
    unsigned short aim = e.a;
    const float accuracy = Settings().passAccuracy;
    const int r = GameRandomDebug(10, __FILE__, __LINE__);
    // Decides whether the pass may be inaccurate at all: accuracy 1 makes the threshold 0, and
    // accuracy 0.5 lets about half through to the scatter.
    if (r < static_cast<int>(10.0f * (1.0f - accuracy))) {
        RefreshPressure(*this);
        // A lower m_nPressure means a closer opponent, and from 5 upwards the scatter vanishes.
        // With m_nPressure 3, passing 50 and accuracy 0.5, sigma is 0.35 * 9.5 * 2 / 0.55, about
        // 12 degrees.
        const float pressed = 5.0f - std::min(m_nPressure, 5.0f);
        const float skill = 0.1f + 0.9f * static_cast<float>(AdjustAttribute(eATTRIB_PASSING)) / 100.0f;
        const float sigma = 0.35f * (10.0f - accuracy) * pressed / skill;
        const float degrees = GaussianRandom(0.0f, sigma);
        const unsigned short wide =
            static_cast<unsigned short>(aim + static_cast<int>(65536.0f * degrees) / 360);
        // The miss is measured between the true and the wide end point at the receiver's distance.
        // At 20 m an error of 10 degrees misses by about 3.5 m and drops the target; 5 degrees
        // misses by about 1.7 m, and the error is then discarded.
        const float dx = e.r * (bCos(wide) - bCos(aim));
        const float dy = e.r * (bSin(wide) - bSin(aim));
        if (dx * dx + dy * dy > kMissedReceiverSquared) {
            m_pPassTarget = nullptr;
            aim = wide;
        }
    }
    InitiatePass(aim, false, fakeShot);
    return true;
}

// The given direction counts when there is no target; otherwise the lead computed below replaces
// it. Nothing is shot here: the puck stays with the passer until aPassing reaches the release
// frame.
void tSkater::InitiatePass(unsigned short direction, bool, bool fakeShot)
{
    m_eCurrentAction = A_PASSING;
    m_bTurboAction = 0;
    m_nActionTemp = 0;
    unsigned short aim = direction;
    // The lead covers the flight as well as the wind-up: 15 m at a speed of 30 gives 0.5 + 0.167 =
    // 0.667 seconds. Both men are moved on by that time, since the passer skates too.
    if (tPlayer* receiver = m_pPassTarget) {
        // Aimed where the two will be when the puck leaves the stick.
        const float t = kReleaseLead + EntryToPlayer(this, receiver).r / PassSpeed(*this);
        const bVector2 from = Add(Planar(*this), Scale(PlanarVelocity(*this), t));
        const bVector2 to = Add(Planar(*receiver), Scale(PlanarVelocity(*receiver), t));
        aim = bATan(to.x - from.x, to.y - from.y);
    }
    if (pPuck != nullptr)
        pPuck->SetIntendedReceiver(m_pPassTarget);
    m_aPassDirection = aim;
    // The sector is relative to the body, so turning between aim and animation would need a new
    // row. One handedness uses the table as it stands and the other goes through the mapping.
    int row = DirectionSector(aim, m_aCurrentBodyDirection);
    if (bHandedness == 1)
        row = gMapPassAnimsLeftToRight[row];
    NewStateMachine(SM_NONE, 0);
    // Kept for aPassing, which must read the release frame from the same row as the animation
    // started here.
    m_nStateVariable = row;
    m_nActionSubState = fakeShot ? 1 : 0;
    const tPassGlue* table = fakeShot ? gFakeShotPassAnimLookup : gPassAnimLookup;
    NewAnimState(table[row].Left, false, true);
    m_pControllerContext = &tPlayer::Joy_Passing;
}

// Drives the pass after InitiatePass: it watches for the release frame, keeps the passer looking
// at his target and lines up the animation to follow. A row outside the table falls back to 0.
void tSkater::aPassing()
{
    const int row = m_nStateVariable >= 0 && m_nStateVariable < NUM_DIRECTION_SECTORS ? m_nStateVariable : 0;
    const tPassGlue* glue;
    if (m_nActionSubState == 0)
        glue = &gPassAnimLookup[row];
    else if (m_nActionSubState == 2)
        glue = &gPassBehindNetLookup[0];
    else
        glue = &gFakeShotPassAnimLookup[row];
    if (m_nActionSubState == 2)
        TurnBodyToDesired(gfElapsedTime);

    // Until the release frame, the pass from behind the net carries the player along with
    // m_v3ActionXY; afterwards that push stops.
    if (CheckTrigger(glue->ReleaseFrame))
        ReleasePass(true);
    else if (m_nActionSubState == 2 && !CheckTriggerGreaterThan(glue->ReleaseFrame))
        m_v3PlaybackAdditiveVelocity = m_v3ActionXY;

    // Tested after the release, because ReleasePass clears the target when the puck goes to
    // nobody.
    if (m_pPassTarget != nullptr) {
        const bVector4& at = m_pPassTarget->Current().a.v4Position;
        SetObjectOfInterest(bVector3(at.x, at.y, at.z), 0xFFFF);
    }
    m_eNextAnim = m_fDesiredSpeed <= 4.0f ? ANM_STAND : ANM_SKATE;
    m_nNextStateVariable = -1;
    CallStateMachine();
    CallControllerContext();
}

// Does nothing when the player has lost the puck during the wind-up. Otherwise it settles whether
// the receiver can meet the pass, then posts the event, clears the owner and shoots.
void tPlayer::ReleasePass(bool sendEvent)
{
    tPuck* puck = pPuck;
    if (!HasPuck() || puck == nullptr)
        return;
    float speed = PassSpeed(*this);
    puck->m_bBadPass = false;
    tPlayer* receiver = m_pPassTarget;

    // ObjectType is tested first because the cast to tGoalie depends on it.
    if (ObjectType == GOALIE && receiver != nullptr && static_cast<tGoalie*>(this)->m_bInPositionForSave) {
        // A man standing in front of his own net is no target for a goalie.
        tNet* own = GetMyNet();
        // A receiver within 45 degrees of the line to the goalie's own net is dropped, and the
        // puck goes along m_aPassDirection instead.
        if (own != nullptr && bAngleDistance(EntryToNet(this, own).a, EntryToPlayer(this, receiver).a) < 0x2000) {
            const unsigned short attack = AttackAngle(AttackDirection(*this));
            if (bAngleDelta(m_aDesiredBodyDirection, attack) > 0x4000)
                m_aDesiredBodyDirection = attack;
            m_pPassTarget = receiver = nullptr;
        }
    }

    bVector3 velocity(0.0f, 0.0f, 0.0f);
    if (receiver != nullptr) {
        // The angle from the receiver to the puck, turned by half a circle, is the way from the
        // puck to the receiver.
        const unsigned short toReceiver = static_cast<unsigned short>(EntryToPuck(receiver, puck).a + 0x8000);
        const int off = bAngleDistance(m_aCurrentBodyDirection, toReceiver);
        // How far the body faces away from the receiver, scaled by the setting, so a low
        // passInterceptions forgives blind passes.
        const unsigned short bad =
            static_cast<unsigned short>(static_cast<int>(static_cast<float>(off) * Settings().passInterceptions));
        if (m_eLastStateMachine == SM_SMOTHER)
            speed *= 0.7f;
        // Starts beyond 135 degrees. A pass straight backwards with the setting at 1 has a cosine
        // of -1 and leaves at 0.75 of the speed.
        if (bad > 0x6000) {
            speed *= 0.875f + 0.125f * bCos(bad);
            puck->m_bBadPass = true;
        }
        // A receiver who cannot meet it leaves the puck to go along the aim,
        // as a pass to nobody.
        if (!receiver->InitiateReceivePass(speed, velocity, false))
            m_pPassTarget = receiver = nullptr;
    }
    if (receiver == nullptr)
        velocity = AlongAim(m_aPassDirection, speed);

    // Posted after the receiver has accepted or refused, so the event does not name a man who was
    // dropped above.
    if (sendEvent)
        PostPassReleased(*this, receiver);
    puck->SetIntendedReceiver(receiver);
    puck->ClearOwner(RT_PASS);
    bVector3 offset(0.0f, 0.0f, 0.0f);

    // A pass to nobody leaves neither side in control. The passer is kept off the puck for half a
    // second, so that he does not pick it straight up again.
    if (receiver == nullptr) {
        RestartClock(puck->m_pPassClock, kUnaimedPassClock);
        puck->m_pPassTarget = nullptr;
        puck->m_pTeamInControl = nullptr;
        m_pPassTarget = nullptr;
        puck->Shoot(velocity, offset);
        SetDisablePickup(kUnaimedPassPickupBlock, false);
        return;
    }
    if (puck->m_bBadPass)
        offset.z = GameRandomDebug(1.0f, __FILE__, __LINE__) / 1000.0f;
    puck->Shoot(velocity, offset);
    SetDisablePickup(gShotDisablePickupMaxTime, false);
    // A computer receiver is set up to shoot at once; a user receiver is left to do it himself.
    const bool oneTimer = m_eCurrentSmackAction == actFAKESHOTONETIMER || m_eCurrentSmackAction == actONETIMERSHOT ||
                          m_nActionTemp == 1;
    if (oneTimer && receiver->m_pController == nullptr)
        receiver->InitiateOneTimer();
}

// Works like ReleasePass at a fixed speed, without the checks for a bad pass. The target and
// m_aPassDirection must be set before the draw is won.
void tPlayer::FaceoffPass()
{
    tPuck* puck = pPuck;
    if (!HasPuck() || puck == nullptr)
        return;
    tPlayer* receiver = m_pPassTarget;
    bVector3 velocity(0.0f, 0.0f, 0.0f);
    // A draw made with the turbo is lifted over the sticks.
    if (receiver != nullptr && !receiver->InitiateReceivePass(kFaceoffPassSpeed, velocity, m_bTurboAction != 0))
        m_pPassTarget = receiver = nullptr;
    if (receiver == nullptr)
        velocity = AlongAim(m_aPassDirection, kFaceoffPassSpeed);
    // Waits until the receiver has accepted or been dropped, so the event carries the man the puck
    // really goes to.
    PostWinsDraw(*this, receiver);
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(ET_SE_ANIM_STICK_SCRAPE, bVector3(0.0f, 0.0f, 0.0f), 1, -1, -1);
    puck->SetIntendedReceiver(receiver);
    if (receiver != nullptr) {
        RestartClock(receiver->m_pDisablePuckCollision, 2.0f);
    }
    puck->ClearOwner(RT_PASS);
    puck->Shoot(velocity, bVector3(-0.01f, 0.0f, 0.0f));
    SetDisablePickup(gShotDisablePickupMaxTime, false);
}

// Counts the opponents who can cut a lane laneWidth wide within passTime, so 0 means a clear lane.
// A null receiver or a lane of no length also gives 0, and asking about himself gives 1.
int tPlayer::IsPlayerOpen(tPlayer* receiver, float passTime, float laneWidth)
{
    if (receiver == this)
        return 1;
    if (receiver == nullptr)
        return 0;
    const bVector2 S = HasPuck() && pPuck != nullptr ? PuckAt(*pPuck) : Planar(*this);
    // The lane ends where the receiver will be after passTime at his present velocity, not where
    // he stands now.
    const bVector2 R = Add(Planar(*receiver), Scale(PlanarVelocity(*receiver), passTime));
    const bVector2 D = Sub(R, S);
    const float length = std::sqrt(Dot(D, D));
    if (!(length > 0.0f))
        return 0;
    // Perpendicular to the lane and half its width long. For D (0, 20) and a width of 2, N is (1,
    // 0), so P1 and P2 start the edges 1 m to either side of S.
    const bVector2 N = Scale(bVector2(D.y, -D.x), laneWidth / (2.0f * length));
    const bVector2 P1 = Add(S, N);
    const bVector2 P2 = Sub(S, N);

    const tTeam* them = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    int count = 0;
    for (int i = 0; them != nullptr && i < them->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* opponent = them->m_aNowPlaying[i];
        if (opponent == nullptr)
            continue;
        // Opponents right beside either man are left out of the count.
        if (EntryToPlayer(this, opponent).r < gIngnoreOpponentPassRadius ||
            EntryToPlayer(receiver, opponent).r < gIngnoreOpponentPassRadius)
            continue;
        const bVector2 O = Planar(*opponent);
        const bVector2 O2 = Add(O, Scale(PlanarVelocity(*opponent), passTime));
        // Keeps opponents whose present position lies alongside the lane, not behind its start or
        // past its end.
        if (!(Dot(Sub(O, S), D) > 0.0f) || Dot(Sub(O, R), D) > 0.0f)
            continue;
        // Bits 8 and 4 say the opponent is now inside the P2 and the P1 edge; 2 and 1 say the same
        // of where he will be. Inside both edges now gives 12 plus at least one later bit, hence
        // 13 or more. Codes 6 and 7 enter across the P2 edge, 9 and 11 across the P1 edge, and 5
        // and 10 stay outside on one side.
        const int code = 8 * (Dot(Sub(O, P2), N) > 0.0f) + 4 * (Dot(Sub(O, P1), N) < 0.0f) +
                         2 * (Dot(Sub(O2, P2), N) > 0.0f) + 1 * (Dot(Sub(O2, P1), N) < 0.0f);
        if (code >= 13) {
            ++count;
            continue;
        }
        bVector2 edge;
        if (code == 6 || code == 7)
            edge = P2;
        else if (code == 9 || code == 11)
            edge = P1;
        else
            continue;
        tSegCheck s{O.x, O.y, O2.x, O2.y, edge.x, edge.y, edge.x + D.x, edge.y + D.y, 0.0f, 0.0f};
        if (!SegmentsIntersect(s, true))
            continue;
        // He cuts the lane when he gets to the crossing no later than the
        // puck does: both take passTime over their whole paths.
        const bVector2 cross(s.Ix, s.Iy);
        const bVector2 run = Sub(O2, O);
        const float runLength = std::sqrt(Dot(run, run));
        const bVector2 gone = Sub(cross, O);
        const float his = runLength > 0.0f ? std::sqrt(Dot(gone, gone)) / runLength : 0.0f;
        // Both shares are fractions of passTime. A crossing 12 m along a 20 m lane gives the puck
        // 0.6; an opponent who needs 0.4 of his run to get there is counted, one who needs 0.7 is
        // not.
        const float puckShare = Dot(Sub(cross, edge), D) / (length * length);
        if (his <= puckShare)
            ++count;
    }
    return count;
}

// Gives a vector from the player to the puck's line, not a length, so a defender can move along
// it. Without a puck the line starts at the player himself.
void tPlayer::CalcDistance2Corridor(const bVector2& puckDirection, bVector2& retval)
{
    const bVector2 puckAt = pPuck != nullptr ? PuckAt(*pPuck) : Planar(*this);
    retval = OffsetToLine(Planar(*this), puckAt, puckDirection);
}

// With an owned puck the likeliest lane is guessed from the owner; with a loose one the lane runs
// to the pass target's m_v2ActionXY. Use the results after a true return, since v2PuckDirection
// may be written before a refusal.
bool tPlayer::CalcDistance2PassCorridor(bVector2& retval, bVector2& v2PuckDirection)
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return false;
    if (puck->pOwner != nullptr)
        return CalcDistance2PassCorridorFromPuckOwner(retval, v2PuckDirection);
    tPlayer* target = puck->m_pPassTarget;
    // A defender farther from the puck than its target is not asked to cut the pass.
    if (target == nullptr || EntryToPuck(this, puck).r > EntryToPuck(target, puck).r)
        return false;
    const bVector2 puckAt = PuckAt(*puck);
    const bVector2 dir = Sub(target->m_v2ActionXY, puckAt);
    v2PuckDirection = dir;
    // A negative product means the puck has already gone past him.
    if (Dot(Sub(Planar(*this), puckAt), dir) < 0.0f)
        return false;
    CalcDistance2Corridor(dir, retval);
    return true;
}

// Searches the owner's skaters for the lane this player is best placed to close, and leaves both
// results untouched when it finds none.
bool tPlayer::CalcDistance2PassCorridorFromPuckOwner(bVector2& v2Me2PassCorridor, bVector2& v2PuckDirection)
{
    tPuck* puck = pPuck;
    tPlayer* owner = puck != nullptr ? puck->pOwner : nullptr;
    if (owner == nullptr || owner->m_pTeam == nullptr)
        return false;
    const tTeam* side = owner->m_pTeam;
    const bVector2 from = puck->m_v2DampenedPosition;
    const bVector2 puckAt = PuckAt(*puck);
    const bVector2 me = Planar(*this);
    float best = kNoLane;
    bool found = false;
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == owner || mate == this)
            continue;
        // The lane ends at the mate's stick blade, where he would take the puck, rather than at
        // his body.
        const bVector3 blade3 = mate->GetStickBladeInWorldSpace();
        const bVector2 blade(blade3.x, blade3.y);
        if (!BetweenPoints(blade, from))
            continue;
        const bVector2 dir = Sub(blade, from);
        const bVector2 offset = OffsetToLine(me, puckAt, dir);
        // The short lanes are the likelier passes.
        const float metric = Dot(offset, offset) + Dot(dir, dir) / 16.0f;
        if (metric < best) {
            best = metric;
            v2Me2PassCorridor = offset;
            v2PuckDirection = dir;
            found = true;
        }
    }
    return found;
}
