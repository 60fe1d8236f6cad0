// The side's state that changes over a match: the line-up taken before each
// faceoff, whether a computer side wants a change, the infraction meter, the
// on-fire state, the players' ice time and the side's play style.
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLineups.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"

float g_fInfractionAmountInterference = 50.0f;
float g_fInfractionAmountPassInterference = 50.0f;
float g_fInfractionAmountLoosePuckInterference = 10.0f;
float g_fInfracitonAmountCheckFromBehind = 0.0f;
float g_fInfractionMeterLossPerSecond = 0.3f;
float g_fCleanCheckTime = 0.5f;
float g_fInfractionMeterMax = 100.0f;

namespace {

constexpr int EMPTY_SLOT = 0xFFFF;
constexpr int NUM_SKATER_SLOTS = 5;
// Line members centre, left wing, right wing take these skater slots; the
// defence pair takes slots 1 and 2.
constexpr int FORWARD_SLOTS[3] = {0, 3, 4};
constexpr int NUM_FORWARD_LINES = 4;
constexpr int NUM_DEFENCE_PAIRS = 3;
constexpr int FIRST_SKATER_ROSTER_SLOT = 2;

constexpr int g_nPenaltiesOn = 1;
// Within this distance of his net a goalie run into is a penalty...
constexpr float GOALIE_CREASE_DISTANCE = 2.5f;
// ...unless he has played the puck himself for longer than this.
constexpr float GOALIE_PUCK_HOLD_EXEMPTION = 3.0f;
// A check at this speed or faster is charging.
constexpr float CHARGING_SPEED = 10.0f;

// A spent goalie is changed once his energy drops below this, as long as the
// other side is not tiring him at more than the Pro level's rate.
constexpr float GOALIE_SPENT_ENERGY = 10.0f;
// Skaters this close to falling from fatigue want a change.
constexpr int TIRED_HITS_LEFT = 2;
constexpr int TIRED_SKATERS_FOR_CHANGE = 2;

constexpr float ON_FIRE_SECONDS = 30.0f;
constexpr float TIME_ON_ICE_END = 10000.0f;

// Skill levels at which a computer side changes its style by the score, and
// the lead in the third period that makes it play safe.
constexpr int FIRST_STYLE_SKILL = 2;
constexpr int LAST_STYLE_SKILL = 3;
constexpr int SAFE_LEAD = 2;
constexpr int THIRD_PERIOD = 3;

cDBGame* Db() { return cDBGame::mDBGameInstance; }

const tGameSettings* Settings()
{
    cDBGame* db = Db();
    return db != nullptr ? db->GetGameSettings() : nullptr;
}

bool ValidRosterSlot(int slot) { return slot >= 0 && slot < cDBGame::NUM_ROSTER_SLOTS; }

// The roster slot holds a player of the side's match roster.
bool RosterSlotFilled(cDBGame* db, int side, int slot)
{
    return ValidRosterSlot(slot) && db->mPlayers[side] != nullptr &&
           db->mPlayers[side][slot].uid != cDBGame::EMPTY_UID;
}

bool Injured(cDBGame* db, int side, int slot)
{
    return ValidRosterSlot(slot) && db->GetGameData() != nullptr && db->IsPlayerInjured(side, slot);
}

int AnimOf(const tPlayer* p)
{
    const tAnimation* anim = p != nullptr ? p->pAnimations[0] : nullptr;
    return anim != nullptr && anim->pAnimInfo != nullptr ? anim->pAnimInfo->eAnimId : ANM_NONE;
}

float PlanarSpeed(const tPlayer* p)
{
    const bVector4& v = const_cast<tPlayer*>(p)->Current().b.v4Velocity;
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float DistanceToNet(tPlayer* p, tNet* net)
{
    if (pVtab != nullptr && pVtab->IsRegistered(p->m_VThandle) && pVtab->IsRegistered(net->m_VThandle))
        return pVtab->GetEntry(p->m_VThandle, net->m_VThandle)->r;
    const bVector4& at = p->Current().a.v4Position;
    const bVector2& n = net->GetPositionVector2();
    return std::hypot(n.x - at.x, n.y - at.y);
}

// Roster slots of the line-up's players, for one team of the tables.
struct tLineupSource {
    unsigned team;
    const tFELineup* lineup;
    cDBRosters* rosters;

    int SlotOf(unsigned uid) const
    {
        if (rosters == nullptr || uid == EMPTY_SLOT)
            return EMPTY_SLOT;
        return static_cast<int>(rosters->GetRosterIndex(team, uid));
    }
    int Forward(int line, int member) const
    {
        return lineup != nullptr ? SlotOf(lineup->forwards[line].skaters[member]) : EMPTY_SLOT;
    }
    int Defender(int pair, int member) const
    {
        return lineup != nullptr ? SlotOf(lineup->defense[pair].skaters[member]) : EMPTY_SLOT;
    }
};

bool OnLine(const tOnIce& onIce, int slot)
{
    for (int i = 0; i < NUM_SKATER_SLOTS; ++i)
        if (onIce.skaters[i] == slot)
            return true;
    return false;
}

void TakeLines(tOnIce& onIce, const tLineupSource& src, int line, int firstPair)
{
    for (int m = 0; m < 3; ++m)
        onIce.skaters[FORWARD_SLOTS[m]] = src.Forward(line, m);

    // A forward dressed on a defence pair too plays forward; his place on
    // defence goes to the same side of the next pair.
    for (int m = 0; m < 2; ++m) {
        int pair = firstPair;
        int slot = EMPTY_SLOT;
        for (int tries = 0; tries < NUM_DEFENCE_PAIRS; ++tries) {
            slot = src.Defender(pair, m);
            if (slot != onIce.skaters[0] && slot != onIce.skaters[3] && slot != onIce.skaters[4])
                break;
            pair = (pair + 1) % NUM_DEFENCE_PAIRS;
        }
        onIce.skaters[1 + m] = slot;
    }
}

// A penalized player never takes the faceoff: a penalized centre swaps with
// a wing. One who is not on this line still has to exist as a player for
// the box to hold him, so he takes a wing's place; a wing already holding a
// penalized player is left to him. A goalie's penalty is served by a skater
// (the box takes the last one), so a goalie is never dressed as a skater.
void DressPenalized(tOnIce& onIce, const tPenaltyBox* box)
{
    const int penalties = box != nullptr ? box->nNumActivePenalties : 0;
    auto penalized = [&](int slot) {
        for (int k = 0; k < penalties; ++k)
            if (box->aActivePenalties[k]->nRosterNumber == slot)
                return true;
        return false;
    };
    for (int k = 0; k < penalties; ++k) {
        const int r = box->aActivePenalties[k]->nRosterNumber;
        if (onIce.skaters[0] == r) {
            const int wing = k == 0 ? 3 : 4;
            onIce.skaters[0] = onIce.skaters[wing];
            onIce.skaters[wing] = r;
        }
    }
    for (int k = 0; k < penalties; ++k) {
        const int r = box->aActivePenalties[k]->nRosterNumber;
        if (OnLine(onIce, r) || r < FIRST_SKATER_ROSTER_SLOT)
            continue;
        for (int wing = 3; wing <= 4; ++wing)
            if (!penalized(onIce.skaters[wing])) {
                onIce.skaters[wing] = r;
                break;
            }
    }
}

// A place the line-up leaves empty takes the first fit skater not yet on
// the ice.
void FillEmptyPlaces(tOnIce& onIce, cDBGame* db, int side)
{
    for (int i = 0; i < NUM_SKATER_SLOTS; ++i) {
        if (onIce.skaters[i] != EMPTY_SLOT)
            continue;
        for (int slot = FIRST_SKATER_ROSTER_SLOT; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot)
            if (!OnLine(onIce, slot) && RosterSlotFilled(db, side, slot) && !Injured(db, side, slot)) {
                onIce.skaters[i] = slot;
                break;
            }
    }
}

// The player of the game takes the last bow on the ice: in net, or at
// centre (moving there rather than appearing twice when already on the line).
void StarTakesTheIce(tOnIce& onIce, cDBGame* db, int side)
{
    tNormalGame* match = RegularMatch();
    if (match == nullptr || !match->GameIsOver())
        return;
    const tPlayerRelation star = db->PickPlayerOfTheGame();
    const int slot = static_cast<int>(star.rosterIndex);
    if (static_cast<int>(star.teamIndex) != side || !ValidRosterSlot(slot))
        return;
    if (slot < FIRST_SKATER_ROSTER_SLOT) {
        onIce.goalie = slot;
        return;
    }
    for (int i = 1; i < NUM_SKATER_SLOTS; ++i)
        if (onIce.skaters[i] == slot)
            onIce.skaters[i] = onIce.skaters[0];
    onIce.skaters[0] = slot;
}

}  // namespace

void tTeam::SetPlayersOnIce()
{
    cDBGame* db = Db();
    if (db == nullptr)
        return;
    const int side = m_nTeamType;
    tOnIce& onIce = db->mOnIce[side];
    const unsigned team = db->mGameTeams[side];
    const tLineupSource src{team,
                            cDBLineups::mspInstance != nullptr ? cDBLineups::mspInstance->GetLineup(team) : nullptr,
                            cDBRosters::mDBRostersInstance};

    // Compared as numbers: a line read back from a save may hold any value.
    const int forward = static_cast<int>(m_eForwardLine), defence = static_cast<int>(m_eDefensiveLine);
    const int line = forward >= 0 && forward < NUM_FORWARD_LINES ? forward : SC1;
    const int pair = defence >= 0 && defence < NUM_DEFENCE_PAIRS ? defence : DP1;
    TakeLines(onIce, src, line, pair);
    DressPenalized(onIce, m_pPenaltyBox);
    FillEmptyPlaces(onIce, db, side);

    // The goalie stays in net once chosen. An injured goalie gives way to
    // the other goalie slot when that slot holds a fit goalie of the roster.
    if (m_nCurrentGoalieRosterIndex == EMPTY_SLOT) {
        m_nCurrentGoalieRosterIndex = src.lineup != nullptr ? src.SlotOf(src.lineup->goalie) : EMPTY_SLOT;
        if (!RosterSlotFilled(db, side, m_nCurrentGoalieRosterIndex) && src.rosters != nullptr)
            m_nCurrentGoalieRosterIndex = src.rosters->GetBestGoalie(team);
    }
    if ((m_nCurrentGoalieRosterIndex == 0 || m_nCurrentGoalieRosterIndex == 1) &&
        Injured(db, side, m_nCurrentGoalieRosterIndex)) {
        const int other = m_nCurrentGoalieRosterIndex ^ 1;
        if (RosterSlotFilled(db, side, other) && !Injured(db, side, other))
            m_nCurrentGoalieRosterIndex = other;
    }
    onIce.goalie = m_nCurrentGoalieRosterIndex;

    StarTakesTheIce(onIce, db, side);
    db->SetBenchPlayers(static_cast<eSIDES>(side));
}

bool tTeam::NeedsLineChange()
{
    if (m_nNumberControllers > 0)
        return false;
    cDBGame* db = Db();
    if (db == nullptr || db->GetGameSettings() == nullptr)
        return false;

    tPlayer* goalie = GetGoalie();
    if (goalie != nullptr && goalie->ObjectType == GOALIE && m_pOtherTeam != nullptr) {
        const float tiring =
            m_pOtherTeam->m_fFatigueMultiplier * (gMaxSettings.g_fatigue - db->GetAdvancedSettings()->g_fatigue);
        if (static_cast<tGoalie*>(goalie)->m_fFatigueMeter < GOALIE_SPENT_ENERGY && tiring <= gFatigueProMultiplier)
            return true;
    }

    if (IsLineChangesOff())
        return false;
    int tired = 0;
    for (int i = 0; i < m_nNumOnIceSkaters && i < MAX_ON_ICE; ++i) {
        const tPlayer* p = m_aNowPlaying[i];
        if (p != nullptr && p->ObjectType != GOALIE &&
            db->GetHitsToFullFatigue(static_cast<eSIDES>(m_nTeamType), static_cast<unsigned>(p->nRosterNumber)) <
                TIRED_HITS_LEFT)
            ++tired;
    }
    return tired >= TIRED_SKATERS_FOR_CHANGE;
}

void tTeam::UpdateInfractionMeter(float dt)
{
    m_fInfractionMeter -= g_fInfractionMeterLossPerSecond * dt;
    if (m_fInfractionMeter < 0.0f)
        m_fInfractionMeter = 0.0f;
}

ePenaltyReason tTeam::ChooseCheckPenalty(const tPlayer* offender, const tPlayer* victim)
{
    switch (AnimOf(victim)) {
    case ANM_STUMBLE_FROM_F:
    case ANM_STUMBLE_FROM_L:
    case ANM_STUMBLE_FROM_B:
    case ANM_STUMBLE_FROM_R:
        return ePR_NUM_PENALTY_REASONS;
    case ANM_HIT_BOARDS_FRONT:
    case ANM_HIT_BOARDS_BACK:
    case ANM_HIT_OVER_BOARDS_FRONT:
    case ANM_HIT_OVER_BOARDS_BACK:
        return ePR_BOARDING;
    default:
        break;
    }
    if (PlanarSpeed(offender) >= CHARGING_SPEED)
        return ePR_CHARGING;
    switch (AnimOf(offender)) {
    case ANM_GRAB_FROM_BEHIND_0300:
    case ANM_GRAB_FROM_BEHIND_0900:
        return ePR_ROUGHING;
    case ANM_CROSSCHECK_STANDING:
    case ANM_CROSSCHECK_1200_PHASE_L:
    case ANM_CROSSCHECK_1200_PHASE_R:
        // Not every cross-check is seen for what it is.
        return GameRandomDebug(2, __FILE__, __LINE__) != 0 ? ePR_CROSSCHECK : ePR_INTERFERENCE;
    default:
        return ePR_INTERFERENCE;
    }
}

bool tTeam::AddInfraction(eInfractionType type, tPlayer* offender, tPlayer* victim)
{
    tNormalGame* match = RegularMatch();
    if (!g_nPenaltiesOn || tGame::ePlaySubState != PSS_GAME_PLAY || match == nullptr || offender == nullptr ||
        offender->ObjectType == GOALIE)
        return false;
    // A side two players short is not made shorter.
    if (m_pOtherTeam != nullptr && m_nNumOnIcePlayers - m_pOtherTeam->m_nNumOnIcePlayers <= -2)
        return false;

    switch (type) {
    case eIT_INTERFERENCE:
        m_fInfractionMeter += g_fInfractionAmountInterference;
        break;
    case eIT_PASS_INTERFERENCE:
        m_fInfractionMeter += g_fInfractionAmountPassInterference;
        break;
    case eIT_CHECK_FROM_BEHIND:
        m_fInfractionMeter += g_fInfracitonAmountCheckFromBehind;
        break;
    case eIT_LOOSE_PUCK_INTERFERENCE:
        m_fInfractionMeter += g_fInfractionAmountLoosePuckInterference;
        break;
    case eIT_HITTING_GOALIE: {
        tPlayer* goalie = m_pOtherTeam != nullptr ? m_pOtherTeam->GetGoalie() : nullptr;
        tNet* net = m_pOtherTeam != nullptr && m_pOtherTeam->m_nDirection == 1 ? pNegativeNet : pPositiveNet;
        bool inCrease = goalie != nullptr && net != nullptr && DistanceToNet(goalie, net) <= GOALIE_CREASE_DISTANCE;
        // A goalie who came out to play the puck and kept it is fair game.
        if (inCrease && pPuck != nullptr && pPuck->m_pPrevOwner == goalie && pPuck->m_pPossessionClock != nullptr &&
            pPuck->m_pPossessionClock->counter > GOALIE_PUCK_HOLD_EXEMPTION)
            inCrease = false;
        if (inCrease) {
            m_fInfractionMeter += g_fInfractionMeterMax;
            return match->QueuePenalty(ePR_GOALIE_INTERFERENCE, offender);
        }
        SendCommentaryEvent(eCOMMENT_CC_NoPenalty_HitTheGoalie);
        break;
    }
    default:
        break;
    }

    if (m_fInfractionMeter < g_fInfractionMeterMax)
        return false;
    const ePenaltyReason reason = ChooseCheckPenalty(offender, victim);
    m_fInfractionMeter = g_fInfractionMeterMax;
    if (reason == ePR_NUM_PENALTY_REASONS)
        return false;
    return match->QueuePenalty(reason, offender);
}

void tTeam::InitiateFire(tFireContributors contributor)
{
    if (m_bOnFire)
        return;
    m_bOnFire = 1;
    if (m_pOnFireClock != nullptr) {
        // A power play's fire does not time out: the clock stands still
        // until the opponent's last penalty puts it out.
        if (contributor == FC_OPPONENT_PENALTY)
            m_pOnFireClock->Reset(0.0f, ON_FIRE_SECONDS, 0.0f);
        else if (contributor == FC_WIN_FIGHT || contributor == FC_TIMEOUT)
            m_pOnFireClock->Reset(0.0f, ON_FIRE_SECONDS, 1.0f);
    }
    if (m_pOtherTeam != nullptr)
        m_pOtherTeam->KillFire();
}

void tTeam::KillFire() { m_bOnFire = 0; }

void tTeam::StartOnFireClocks()
{
    if (m_bOnFire && m_pOnFireClock != nullptr)
        m_pOnFireClock->Start();
}

void tTeam::StopOnFireClocks()
{
    if (m_pOnFireClock != nullptr)
        m_pOnFireClock->Stop();
}

void tTeam::UpdateFireMeter(tFireContributors) {}

void tTeam::CheckOnFireConditions() {}

void tTeam::FireCallback(unsigned long team, unsigned long)
{
    if (team != 0)
        reinterpret_cast<tTeam*>(team)->m_bOnFire = 0;
}

void tTeam::StartTimeOnIceClocks()
{
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        if (p == nullptr || p->m_pTimeOnIceClock == nullptr)
            continue;
        RestartClock(p->m_pTimeOnIceClock, TIME_ON_ICE_END);
    }
}

void tTeam::StopTimeOnIceClocks()
{
    cDBGame* db = Db();
    const tGameSettings* s = Settings();
    // Ice time is kept as a share of the whole match.
    const float matchSeconds = s != nullptr ? 3.0f * 60.0f * static_cast<float>(s->periodLength) : 0.0f;
    for (int i = 0; i < m_nNumOnIcePlayers && i < MAX_ON_ICE; ++i) {
        tPlayer* p = m_aNowPlaying[i];
        // A clock already stopped was credited when it stopped.
        if (p == nullptr || p->m_pTimeOnIceClock == nullptr || p->m_pTimeOnIceClock->eStatus == CLOCK_OFF)
            continue;
        if (db != nullptr && matchSeconds > 0.0f && db->mPlayerGameStats[m_nTeamType] != nullptr &&
            ValidRosterSlot(p->nRosterNumber))
            db->GetPlayerGameStats(m_nTeamType, p->nRosterNumber)->timeOnIce +=
                p->m_pTimeOnIceClock->counter / matchSeconds;
        p->m_pTimeOnIceClock->Stop();
    }
}

void tTeam::UpdatePlayStyle()
{
    cDBGame* db = Db();
    const tGameSettings* s = Settings();
    if (s == nullptr || s->skillLevel < FIRST_STYLE_SKILL || s->skillLevel > LAST_STYLE_SKILL ||
        m_nNumberControllers > 0)
        return;
    const tGameData* data = db->GetGameData();
    const tTeamGameStats* stats = db->GetTeamGameStats();
    if (data == nullptr || stats == nullptr || m_pOtherTeam == nullptr) {
        m_nTeamPlayStyle = 0;
        return;
    }
    const int lead = stats[m_nTeamType].goals - stats[m_pOtherTeam->m_nTeamType].goals;
    m_nTeamPlayStyle = data->period == THIRD_PERIOD && lead >= SAFE_LEAD ? 1 : 0;
}
