// When two players touch, a stick meets a body or the puck meets a player:
// whether the touch counts as a hit, whom it puts down and how hard, into or
// over the boards, whether he keeps the puck, tires or was fouled; and, for
// the play-by-play, whether a player blocked a shot.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/skater.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMath.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/stadium/Stadium.h"

using plogic::EntryToPlayer;
using plogic::Planar;
using plogic::RegularMatch;

const int32_t mapHitReactionsLeftToRight4[NUM_HIT_DIRECTIONS4] = {0, 3, 2, 1};
const int32_t mapHitReactionsLeftToRight8[NUM_HIT_DIRECTIONS8] = {0, 7, 6, 5, 4, 3, 2, 1};

float gBoardHitOffset = -0.32f;

namespace {

// Every skater reaction starts him stumbling and can knock the puck loose;
// the rest of a table's fields are the same in each of its entries.
constexpr tHitReaction Reaction(int anim, float rumble, int event, int subState, int16_t adjust, bool helmet,
                                int directions)
{
    return {anim,
            HS_STUMBLE,
            rumble,
            0,
            event,
            subState,
            adjust,
            static_cast<uint8_t>(helmet ? 1 : 0),
            1,
            event == ET_HIT_CAUSED_STUMBLE ? -1.0f : 20.0f,
            directions,
            directions == NUM_HIT_DIRECTIONS8 ? 13 : 14,
            directions == NUM_HIT_DIRECTIONS8 ? mapHitReactionsLeftToRight8 : mapHitReactionsLeftToRight4};
}

constexpr tHitReaction Four(int anim, float rumble, int event, int subState, int16_t adjust = 0, bool helmet = false)
{
    return Reaction(anim, rumble, event, subState, adjust, helmet, NUM_HIT_DIRECTIONS4);
}

}  // namespace

tHitReaction aStumbles[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_STUMBLE_FROM_F, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Four(ANM_STUMBLE_FROM_L, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Four(ANM_STUMBLE_FROM_B, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
    Four(ANM_STUMBLE_FROM_R, 0.0f, ET_HIT_CAUSED_STUMBLE, HIT_STUMBLE),
};
tHitReaction aHitsLevel1[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_HIT_SMALL_F, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Four(ANM_HIT_SMALL_L, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Four(ANM_HIT_SMALL_B, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
    Four(ANM_HIT_SMALL_R, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1),
};
// The big hits of the middle level come from eight directions, yet count as
// small hits for the fall and for fatigue.
tHitReaction aHitsLevel2[NUM_HIT_DIRECTIONS8] = {
    Reaction(ANM_BIG_HIT1_FRONT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_FRONTLEFT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_LEFT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_BACKLEFT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_BACK, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_BACKRIGHT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_RIGHT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
    Reaction(ANM_BIG_HIT1_FRONTRIGHT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL1, 0, false, NUM_HIT_DIRECTIONS8),
};
tHitReaction aHitsLevel3[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_BIG_HIT2_FRONT, 1.0f, ET_HIT_SUCCEEDED, HIT_LEVEL3, 0, true),
    Four(ANM_BIG_HIT2_LEFT, 1.0f, ET_HIT_SUCCEEDED, HIT_LEVEL3, 0, true),
    Four(ANM_BIG_HIT2_BACK, 1.0f, ET_HIT_SUCCEEDED, HIT_LEVEL3, 0, true),
    Four(ANM_BIG_HIT2_RIGHT, 1.0f, ET_HIT_SUCCEEDED, HIT_LEVEL3, 0, true),
};
tHitReaction aHitByGoalie[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_BIG_HIT1_FRONT, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Four(ANM_BIG_HIT1_LEFT, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Four(ANM_BIG_HIT1_BACK, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
    Four(ANM_BIG_HIT1_RIGHT, 0.75f, ET_HIT_SUCCEEDED, HIT_LEVEL2),
};
tHitReaction aSlashHits[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_GET_SLASHED_LEFT, 0.5f, ET_STICK_CHECK_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_GET_SLASHED_LEFT, 0.5f, ET_STICK_CHECK_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_GET_SLASHED_RIGHT, 0.5f, ET_STICK_CHECK_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_GET_SLASHED_RIGHT, 0.5f, ET_STICK_CHECK_SUCCEEDED, HIT_LEVEL3),
};
tHitReaction aSlashedByGoalie[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_BIG_HIT1_BACK, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_GET_SLASHED_LEFT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_STUMBLE_FROM_F, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL3),
    Four(ANM_GET_SLASHED_RIGHT, 0.5f, ET_HIT_SUCCEEDED, HIT_LEVEL3),
};
// With the boards behind him (entries 0 and 3) he keeps facing the rink;
// with them in front he is turned to face them.
tHitReaction aHitsAgainstBoards[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_HIT_BOARDS_BACK, 1.0f, ET_HIT_SUCCEEDED, HIT_BOARDS, 0, true),
    Four(ANM_HIT_BOARDS_FRONT, 1.0f, ET_HIT_SUCCEEDED, HIT_BOARDS, -32768, true),
    Four(ANM_HIT_BOARDS_FRONT, 1.0f, ET_HIT_SUCCEEDED, HIT_BOARDS, -32768, true),
    Four(ANM_HIT_BOARDS_BACK, 1.0f, ET_HIT_SUCCEEDED, HIT_BOARDS, 0, true),
};
tHitReaction aHitsOverBoards[NUM_HIT_DIRECTIONS4] = {
    Four(ANM_HIT_OVER_BOARDS_FRONT, 1.0f, ET_HIT_SUCCEEDED, HIT_OVER_BOARDS, 0, true),
    Four(ANM_HIT_OVER_BOARDS_BACK, 1.0f, ET_HIT_SUCCEEDED, HIT_OVER_BOARDS, -32768, true),
    Four(ANM_HIT_OVER_BOARDS_BACK, 1.0f, ET_HIT_SUCCEEDED, HIT_OVER_BOARDS, -32768, true),
    Four(ANM_HIT_OVER_BOARDS_FRONT, 1.0f, ET_HIT_SUCCEEDED, HIT_OVER_BOARDS, 0, true),
};

namespace {

template <int N>
void SetFatigue(tHitReaction (&table)[N], int amount)
{
    for (tHitReaction& r : table)
        r.fatigueAmount = amount;
}

// The fatigue weights are tuning, read once the tuning is in.
void SetHitFatigueAmounts()
{
    SetFatigue(aStumbles, 0);
    SetFatigue(aHitsLevel1, g_nHitLevel1FatigueAmount);
    SetFatigue(aHitsLevel2, g_nHitLevel1FatigueAmount);
    SetFatigue(aHitsLevel3, g_nHitLevel3FatigueAmount);
    SetFatigue(aHitByGoalie, g_nHitLevel2FatigueAmount);
    SetFatigue(aSlashHits, g_nSlashFatigueAmount);
    SetFatigue(aSlashedByGoalie, g_nSlashFatigueAmount);
    SetFatigue(aHitsAgainstBoards, g_nHitIntoBoardsFatigueAmount);
    SetFatigue(aHitsOverBoards, g_nHitThroughGlassFatigueAmount);
}

[[maybe_unused]] const bool sHitTablesReady = (SetHitFatigueAmounts(), true);

// Inside a check's impact window nearly any touch lands.
constexpr float kCheckContactImpulse = 1.0f;
// A hit faster than this by the hitter makes a big hit of a hard one.
constexpr float kBigHitSpeed = 8.0f;
// A stumbling carrier keeps the puck only between these speeds.
constexpr float kKeepPuckMinSpeed = 6.0f;
constexpr float kKeepPuckMaxSpeed = 12.0f;
constexpr float kKeepPuckChance = 30.0f;
// The accumulated intensity of recent hits never passes ten seconds' loss.
constexpr float kAdditiveHitSeconds = 10.0f;
// Along the near boards beside the benches, no one goes over.
constexpr float kBenchStretchHalfLength = 4.25f;
constexpr float kBoardHitReach = 1.0f;
constexpr int kBoardHitCone = 8192;
// A hit during a stoppage sends the victim after the hitter for a while; one
// over the boards keeps him busy a shorter while.
constexpr float kStoppageHitTime = 4.0f;
constexpr float kOverBoardsHitTime = 2.0f;
// A puck that fast or slower stops on anybody it meets.
constexpr float kBlockedPuckSpeed = 3.0f;
// A shot this young can still knock a skater off his feet.
constexpr float kKnockDownShotAge = 0.5f;
// The deke that beats a check does so in the first part of its animation.
constexpr float kDekeBeatsCheckUntil = 0.6f;
// A kneeling shot blocker's slide is marked in the action's scratch value.
constexpr int kSlidingBlock = 1;
constexpr int kHoldingBlock = 2;
// The pass target's icing is called off with this reason.
constexpr int kIcingPassTargetHit = 3;

const tAdvancedSettings& Settings()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings() : gDefaultAdvancedSettings;
}

bool IsPlayerBody(const tPhysicsBiped* body)
{
    return body != nullptr && (body->ObjectType == SKATER || body->ObjectType == GOALIE);
}


bVector3 Position3(tPhysicsBiped& body)
{
    const bVector4& at = body.Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

// An event naming two players, with their pads' users in the payload.
tEvent* PostPair(tEventType type, const tPlayer& first, const tPlayer& second, int team, const bVector3& at)
{
    tEvent* e = MakeClearedEvent(type);
    if (e == nullptr)
        return nullptr;
    e->Team = team;
    e->v3Location = at;
    e->Players[0] = PersonWord(first);
    e->Players[1] = PersonWord(second);
    e->d.EightBytes[0] = static_cast<unsigned char>(first.GetUserNumber());
    e->d.EightBytes[1] = static_cast<unsigned char>(second.GetUserNumber());
    return e;
}

bool IsGoalieInCrease(const tPlayer& p)
{
    return p.ObjectType == GOALIE && !static_cast<const tGoalie&>(p).m_bIsOutofCrease;
}

// Whether he is body-checking with his check's animation in the frames in
// which a contact lands.
bool InCheckImpactWindow(tPlayer& p)
{
    if (p.m_eCurrentAction != A_THROWCHECK || p.m_pGlue == nullptr)
        return false;
    const tBodyCheckGlue& first = static_cast<const tBodyCheckGlue*>(p.m_pGlue)[0];
    return p.CheckTriggerRange(first.impactRangeStart, first.impactRangeEnd);
}

float GameClockCounter() { return tGame::pGameClock != nullptr ? tGame::pGameClock->counter : 0.0f; }

// One entry of a reaction table, by the relative angle and the victim's hand.
const tHitReaction& EntryFor(const tHitReaction* table, int relative, bool mirror)
{
    int k = (table->nDirections - 1) & (static_cast<int16_t>(relative) >> table->nShift);
    if (mirror)
        k = table->pRemapLeftToRight[k];
    return table[k];
}

// A fall takes a step off the player's freshness when it tires him.
float FatigueStep(float fatigue)
{
    if (fatigue > Fatigue::fHitFatigueLevel2)
        return Fatigue::fHitFatigueLevel2;
    if (fatigue > Fatigue::fHitFatigueLevel3)
        return Fatigue::fHitFatigueLevel3;
    return Fatigue::fHitFatigueLevelBottom;
}

}  // namespace

bool ArenaAllowsOverBoards(unsigned arenaIndex)
{
    return arenaIndex < static_cast<unsigned>(NUM_STADIUMS) &&
           (gStadiumFlags[arenaIndex] & STADIUM_BOARDS_AND_GLASS) != 0;
}

bool tPlayer::TriggerContactEvent(const tPhysicsBiped* other, const tCollisionContact* c, float invMassSum,
                                  float restitution, float& impulse)
{
    // A check counts whatever the quarter it was thrown into: the window is
    // the first entry's of the checker's table.
    tPlayer* them = IsPlayerBody(other) ? const_cast<tPlayer*>(static_cast<const tPlayer*>(other)) : nullptr;
    const bool active = InCheckImpactWindow(*this) || (them != nullptr && InCheckImpactWindow(*them));
    // Outside a check only a hard collision of closing bodies is a hit.
    if (!active)
        return tPhysicsBiped::TriggerContactEvent(other, c, invMassSum, restitution, impulse);
    impulse = -(1.0f + restitution) * c->rNormalSpeed / invMassSum;
    return c->nResponseCount == 0 && std::fabs(impulse) > kCheckContactImpulse;
}

void tPlayer::CollidedWithPlayer(tPlayer* guyHit, float intensity)
{
    tPlayer* other = guyHit;
    if (other == nullptr || !CanBeChecked())
        return;
    const unsigned short toOther = EntryToPlayer(this, other).a;
    const float hitting = 1000.0f * Settings().hittingPower;

    // A poke that meets a guarded puck: the guard is credited once.
    if (other->m_eCurrentAction == A_POKING && m_eCurrentAction == A_GUARD_PUCK && other->ObjectType == SKATER) {
        if (m_nActionTemp == 1) {
            m_nActionTemp = 0;
            PostPair(ET_GUARD_PUCK_SUCCEEDED, *this, *other, nTeamType, PuckPosition());
        }
        return;
    }

    // A carrier dekeing through this player's check.
    const tAnimation* deke = other->pAnimations[0];
    const bool dekeEarly = other->m_eCurrentAction == A_DEKE && deke != nullptr && deke->fTvalue >= 0.0f &&
                           deke->fTvalue <= kDekeBeatsCheckUntil;
    const bool onFire = g_nOnFireDefeatsDeke != 0 && m_pTeam != nullptr && m_pTeam->m_bOnFire;
    if (dekeEarly && !onFire && other->HasPuck() && other->m_pActionOpponent == this && m_eCurrentAction != A_POKING) {
        if (m_eCurrentAction == A_THROWCHECK && (ObjectType == SKATER || !IsGoalieInCrease(*this)))
            InitiateKnockedDown(other, gfLevel1HitIntensity, toOther);
        // A goalie in his crease or a fighter stays up; the deke is credited
        // all the same, once.
        if (m_eCurrentAction == A_THROWCHECK && other->m_nActionTemp == 1) {
            other->m_nActionTemp = 0;
            PostPair(ET_DEKE_SUCCEEDED, *other, *this, other->nTeamType, bVector3(0.0f, 0.0f, 0.0f));
            const float d = m_pTeam != nullptr ? static_cast<float>(m_pTeam->GetDifficultyLevel()) : 0.0f;
            const float reset = g_fCheckResetTimeLowDifficulty +
                                (g_fCheckResetTimeHighDifficulty - g_fCheckResetTimeLowDifficulty) * d /
                                    static_cast<float>(gDifficultyLevelMax);
            RestartClock(m_pCheckClock, 2.0f * reset);
        }
        return;
    }

    // His body check lands on this player.
    if (other->m_eCurrentAction == A_THROWCHECK && other->m_pActionOpponent == this) {
        if (!InCheckImpactWindow(*other))
            return;
        if (m_eCurrentAction == A_THROWCHECK && m_pActionOpponent == other && InCheckImpactWindow(*this))
            other->InitiateKnockedDown(this, intensity + hitting * static_cast<float>(AdjustAttribute(eATTRIB_CHECKING)) / 100.0f,
                                       static_cast<unsigned short>(toOther + 32768));
        InitiateKnockedDown(other, intensity + hitting * static_cast<float>(other->AdjustAttribute(eATTRIB_CHECKING)) / 100.0f,
                            toOther);
        return;
    }

    // A carrier who runs into the other side's goalie.
    if (HasPuck() && m_pTeam != nullptr && m_pTeam->m_pOtherTeam != nullptr &&
        other == m_pTeam->m_pOtherTeam->GetGoalie()) {
        InitiateKnockedDown(other, ObjectType == GOALIE ? gGoalieBigStumbleIntensity : gfStumbleIntensity, toOther);
        return;
    }

    // A skater who runs into the other side's goalie standing in front of
    // his net.
    if (other->m_ePosition == pGoal && m_eCurrentAction != A_THROWCHECK && other->nTeamType != nTeamType) {
        tNet* net = other->GetMyNet();
        if (net != nullptr && net->IsPersonInFrontOfNet(other, gGInFrontOfNetDistance, gGInFrontOfNetAngle)) {
            InitiateKnockedDown(other, gfStumbleIntensity, toOther);
            return;
        }
    }

    // A bump hard enough for the carrier's grip jars the puck loose.
    if (other->ObjectType == SKATER && other->m_eCurrentAction == A_NONE && other->HasPuck() &&
        other->nTeamType != nTeamType && (1.0f - Settings().puckRetention) * intensity > 100.0f) {
        other->PuckKnockedAway();
        SetDisablePickup(gPokeDisablePickupMaxTime, false);
    }
}

void tPlayer::StickHitPlayer(tPlayer* guyWithStick)
{
    if (guyWithStick == nullptr || IsDown() || !CanBeSlashed())
        return;
    if (HasPuck()) {
        if (tEvent* e = PostPair(ET_STICK_CHECK_SUCCEEDED, *this, *guyWithStick, guyWithStick->nTeamType,
                                 PuckPosition()))
            e->SubType = 2;
        // His slash or poke connected: its end reports no miss.
        guyWithStick->m_nActionTemp = 1;
    }
    const float intensity = guyWithStick->m_eCurrentAction == A_POKING ? gfStumbleIntensity : gfLevel1HitIntensity;
    InitiateKnockedDown(guyWithStick, intensity, EntryToPlayer(this, guyWithStick).a);
}

const tHitReaction* tPlayer::ChooseHitReactionAnim(tPlayer* whoHitMe, float intensity)
{
    if (whoHitMe != nullptr) {
        // A stick: a goalie's poke trips, a skater's slash cuts.
        if (whoHitMe->m_eCurrentAction == A_SLASHING || whoHitMe->m_eCurrentAction == A_POKING)
            return whoHitMe->ObjectType == GOALIE ? aSlashedByGoalie : aSlashHits;
        if (whoHitMe->m_ePosition == pGoal && whoHitMe->m_eCurrentAction == A_THROWCHECK)
            return aHitByGoalie;
    }
    if (intensity >= gfLevel3HitIntensity)
        return aHitsLevel3;
    if (intensity >= gfLevel2HitIntensity)
        return aHitsLevel2;
    if (intensity >= gfLevel1HitIntensity)
        return aHitsLevel1;
    if (intensity >= gfStumbleIntensity)
        return aStumbles;
    return nullptr;
}

void tPlayer::InitiateKnockedDown(tPlayer* whoHitMe, float intensity, unsigned short hitDirection)
{
    if ((m_eCurrentDesire & D_FIGHT) != 0 || whoHitMe == nullptr)
        return;
    tPlayer* hitter = whoHitMe;
    const bool slash = hitter->m_eCurrentAction == A_SLASHING;

    // Hits in quick succession hurt more.
    float I = intensity;
    if (!slash) {
        I += m_fAdditiveHitIntensity;
        m_fAdditiveHitIntensity =
            std::min(m_fAdditiveHitIntensity + gfAdditiveHitIntensity, kAdditiveHitSeconds * gfAdditiveHitLossPerSecond);
    }

    unsigned short boardNormal = 0;
    float boardDistance = 0.0f;
    const bool boards = IsHitIntoBoards(&boardNormal, &boardDistance, hitDirection) && I >= gfLevel1HitIntensity && !slash;
    const tHitReaction* table = nullptr;
    if (boards) {
        const bVector2 at = Planar(*this);
        const unsigned arena = pFEManager != nullptr ? pFEManager->mArenaIndex : static_cast<unsigned>(NUM_STADIUMS);
        const bool overAllowed =
            ArenaAllowsOverBoards(arena) && !(std::fabs(at.y) <= kBenchStretchHalfLength && at.x < 0.0f);
        table = I >= gfLevel2HitIntensity && overAllowed ? aHitsOverBoards : aHitsAgainstBoards;
    } else {
        if (I < gfStumbleIntensity)
            return;
        table = ChooseHitReactionAnim(hitter, I);
        if (table == nullptr)
            return;
    }

    // Tiring: enough hits make him get up slowly after this fall.
    m_fActionTemp = -1.0f;
    tNormalGame* match = RegularMatch();
    cDBGame* db = cDBGame::mDBGameInstance;
    if (match != nullptr && !match->IsLineChangesOff() && ObjectType != GOALIE && db != nullptr &&
        (nTeamType == 0 || nTeamType == 1) && db->mPlayerGameStats[nTeamType] != nullptr &&
        db->WillHitFatigue(static_cast<eSIDES>(nTeamType), static_cast<unsigned>(nRosterNumber),
                           static_cast<char>(table->fatigueAmount))) {
        tPlayerGameStats* stats = db->GetPlayerGameStats(nTeamType, nRosterNumber);
        stats->fFatiguePercent = FatigueStep(stats->fFatiguePercent);
        m_fActionTemp = table->fDizzyFrame;
    }

    const tHitReaction* entry = nullptr;
    if (boards) {
        entry = &EntryFor(table, static_cast<int16_t>(boardNormal - m_aCurrentBodyDirection), false);
        if (entry->actionSubstate == HIT_OVER_BOARDS) {
            bCanCollideWithBoards = 0;
            RestartClock(m_pHitClock, kOverBoardsHitTime);
        }
        const unsigned short heading = static_cast<unsigned short>(boardNormal + entry->orientationAdjust);
        SetOrientationT1(heading);
        m_aDesiredDirection = m_aDesiredBodyDirection = heading;
        // Put against the boards, short of them, standing still.
        float c = 0.0f, s = 0.0f;
        bSinCos(&s, &c, static_cast<unsigned short>(boardNormal + 32768));
        const bVector2 at = Planar(*this);
        const float reach = boardDistance + gBoardHitOffset;
        const bVector2 spot(at.x + reach * c, at.y + reach * s);
        m_vDesiredXY = spot;
        m_fSlideToDestTime = 0.15f;
        Teleport(bVector3(spot.x, spot.y, 0.0f));
        SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
        rOneOverMass = 1.0f / gOverBoardsMass;
    } else {
        int relative = static_cast<int16_t>(hitDirection - m_aCurrentBodyDirection);
        // Centred on straight ahead, but for a slash, which cuts from a side.
        if (!slash)
            relative += 32768 / table->nDirections;
        entry = &EntryFor(table, relative, bHandedness == 1);
    }
    const bool overBoards = boards && entry->actionSubstate == HIT_OVER_BOARDS;

    if (tGame::ePlaySubState == PSS_GAME_PLAY && (overBoards || I >= gfLevel2HitIntensity) &&
        (I >= gfLevel3HitIntensity || hitter->Current().fSpeed > kBigHitSpeed) && m_eCurrentAction != A_THROWCHECK &&
        pEventManager != nullptr) {
        if (tEvent* e = MakeClearedEvent(ET_EVM_BIGHIT)) {
            e->Players[0] = PersonWord(*this);
            e->Players[1] = PersonWord(*hitter);
            e->v3Location = Position3(*hitter);
        }
    }

    if (entry->rumbleIntensity > 0.0f && m_pController != nullptr && pEventManager != nullptr) {
        if (tEvent* e = MakeClearedEvent(ET_RUMBLE_HIT)) {
            e->SubType = m_pController->nPadNumber;
            e->Intensity = entry->rumbleIntensity;
            e->d.TwoLongs[0] = 0;
        }
    }

    if (entry->detachProps != 0 && !g_FantasyHandler.m_bFantasyDescValid) {
        if (pProps[ebp_Helmet] == nullptr)
            SendCommentaryEvent(eCOMMENT_CC_Hit_HelmetOffAPlayer);
        if (ObjectType != GOALIE)
            DetachProp(ebp_Helmet);
    }

    if (entry->loosePuck != 0 && HasPuck()) {
        bool lose = entry->actionSubstate != HIT_STUMBLE;
        if (!lose) {
            // A stumbler may hold on, if he skates on at a fair pace.
            const float speed = Current().fSpeed;
            const float keep = static_cast<float>(AdjustAttribute(eATTRIB_SKATING)) / 100.0f * kKeepPuckChance *
                               (0.5f + 0.5f * Settings().puckRetention);
            lose = speed < kKeepPuckMinSpeed || speed > kKeepPuckMaxSpeed ||
                   GameRandomDebug(100.0f, __FILE__, __LINE__) > keep;
        }
        if (lose) {
            PuckKnockedAway();
            if (pPuck != nullptr)
                pPuck->m_pStealClock->Stop();
        }
    }

    const bool victimChecking = m_eCurrentAction == A_THROWCHECK;
    tEventType type = static_cast<tEventType>(entry->eventType);
    if (hitter->m_eCurrentAction == A_DEKE) {
        type = ET_DEKE_CAUSED_STUMBLE;
        if (victimChecking && pSndFX != nullptr)
            pSndFX->PlaySoundEffect(ET_SE_ANIM_DEKE_SUCCESSFUL, Position3(*this),
                                    hitter->m_pTeam != nullptr && hitter->m_pTeam->m_bOnFire ? 127u : 0u,
                                    nRosterNumber, nTeamType);
    }
    if (hitter->m_eCurrentAction != A_POKING) {
        if (tEvent* e = PostPair(type, *this, *hitter, hitter->nTeamType, Position3(*hitter))) {
            e->SubType = boards ? 1 : 0;
            e->SubType2 = entry->actionSubstate == HIT_OVER_BOARDS ? 1 : 0;
            e->Intensity = I;
        }
        if (type == ET_HIT_SUCCEEDED)
            hitter->m_fLastSuccessfulHitTime = GameClockCounter();
    }

    NewAnimState(entry->anim, false, true);
    if (IsGoalieInCrease(*this) && entry->startstate == HS_GET_UP_FROM_BACK) {
        m_eCurrentDesire &= ~D_GUARD_CORNER;
        NewStateMachine(SM_ONASS_MOVEMENT, 0);
    } else {
        NewStateMachine(SM_FALLDOWN, entry->startstate);
    }
    m_eCurrentAction = A_FALLDOWN;
    m_bTurboAction = 0;
    m_nActionTemp = 0;
    m_nActionSubState = entry->actionSubstate;
    m_nNextActionSubState = 0;

    // During a stoppage the victim goes after the man who hit him.
    if (!ClockRunning(tGame::pGameClock)) {
        RestartClock(m_pHitClock, kStoppageHitTime);
        m_pAttackTarget = hitter;
    }

    if (hitter->m_eCurrentAction == A_THROWCHECK && hitter->nTeamType != nTeamType) {
        if (ObjectType == GOALIE) {
            if (hitter->m_pTeam != nullptr)
                hitter->m_pTeam->AddInfraction(eIT_HITTING_GOALIE, hitter, this);
        } else {
            hitter->RuleOnInterference(this);
            if (pPuck != nullptr && pPuck->m_pPassTarget == this && match != nullptr && match->IsRuleIcingOn() &&
                pPuck->m_eIcingFlag != eIF_NONE) {
                pPuck->m_eIcingFlag = eIF_NONE;
                if (tEvent* e = MakeClearedEvent(ET_PUCK_ICING_POTENTIAL))
                    e->SubType = kIcingPassTargetHit;
            }
        }
    }
}

bool tPlayer::DidBlockShot(tPlayer* shooter)
{
    if (shooter == nullptr || shooter->nTeamType == nTeamType)
        return false;
    if (m_eCurrentAction == A_BLOCKSHOT)
        return true;
    if (pPuck == nullptr)
        return false;
    const bVector4& v = pPuck->Current().v4Velocity;
    if (pPuck->Current().rSpeed < kBlockedPuckSpeed)
        return true;
    // Turned back the way his side attacks.
    const bool upIce = m_pTeam == nullptr || m_pTeam->m_nDirection != -1;
    return upIce ? v.y > 0.0f : v.y < 0.0f;
}

bool tSkater::IsHitIntoBoards(unsigned short* boardNormalAngle, float* distanceFromBoards, unsigned short hitDirection)
{
    *distanceFromBoards = 99.9f;
    const bVector3 at = Position3(*this);
    const int zone = tCollisionEngine::CalculateCollisionZone(at, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone == tCollisionEngine::OPEN_ICE_ZONE)
        return false;
    bVector3 normal(0.0f, 0.0f, 0.0f);
    *distanceFromBoards =
        tCollisionEngine::CalculateBoardContactInformation(normal, at, zone, tCollisionEngine::SKATER_BOARD_RADIUS);
    *boardNormalAngle = bATan(normal.x, normal.y);
    return std::fabs(*distanceFromBoards) <= kBoardHitReach &&
           std::abs(static_cast<int16_t>(hitDirection - *boardNormalAngle)) <= kBoardHitCone;
}

bool tSkater::ShouldGetKnockedDownByPuck()
{
    const bool standingBlock = m_eCurrentAction == A_BLOCKSHOT && m_nActionTemp != kSlidingBlock;
    if (Settings().bulldozerPuck == 0 && !standingBlock)
        return false;
    if (pPuck == nullptr || pPuck->pOwner != nullptr || pPuck->m_pPrevOwner == nullptr)
        return false;
    return ClockRunning(pPuck->m_pShotClock) && pPuck->m_pShotClock->counter < kKnockDownShotAge;
}

void tSkater::InitiateKnockedDownByPuck(unsigned short hitDirection)
{
    if ((m_eCurrentDesire & D_FIGHT) != 0)
        return;
    if (m_eCurrentAction == A_BLOCKSHOT && m_nActionSubState == kHoldingBlock) {
        NewAnimState(ANM_BLOCK_HIT_BY_PUCK, false, true);
        NewStateMachine(SM_FALLDOWN, HS_STUMBLE);
    } else {
        const tHitReaction& entry =
            EntryFor(aHitsLevel2, static_cast<int16_t>(4096 + hitDirection - m_aCurrentBodyDirection), bHandedness == 1);
        NewAnimState(entry.anim, false, true);
        NewStateMachine(SM_FALLDOWN, entry.startstate);
        // The fall reads its sub-state for the boards; whatever the last
        // action left there is no hit of this one.
        m_nActionSubState = entry.actionSubstate;
    }
    m_eCurrentAction = A_FALLDOWN;
    m_bTurboAction = 0;
    m_nActionTemp = 0;
    m_fActionTemp = -1.0f;
    m_nNextActionSubState = 0;
}
