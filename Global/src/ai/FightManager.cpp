/*
 * Decides when a body check turns into a fight, stages it and runs it exchange by exchange to a
 * winner. Events drive the outer course: hits and goals change the players' stress, a hit may lead
 * through PerhapsFight to StartFight, and later events start the bout, make it active and report
 * that a scene has finished. MonitorFight, given the time step, drives the inner course through
 * mSpinState: button prompts, a tug of war for energy, a punch, then the next exchange. Side 0 is
 * the home fighter and side 1 the away fighter in all the paired arrays. Health and energy live in
 * the game data when there is any and in the manager otherwise, so they are reached through Health
 * and Energy. CleanupAfterFight has to follow a fight, because StartFight may alter a height in
 * the roster itself.
 */
#include "Global/src/ai/FightManager.h"

#include <algorithm>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/ScreenEffects.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"

tFightManager* pFightManager = nullptr;

int gFighterHeightDifference = 10;
float gfFight_HudPunchTime = 0.6f;
float gfTOWTime = 10.0f;
int gUnevenFightCommentDifference = 6;

namespace {

// The zone lines: a fight beyond one is staged in that end.
constexpr float FIGHT_ZONE_LINE = 7.2349f;
constexpr float FIGHT_END_SPOT = 12.0f;
// The last seconds of the third period are for hockey.
constexpr float LATE_IN_THIRD = 30.0f;
constexpr int THIRD_PERIOD = 3;
// The now-playing slots of the spares who take the fighters' places.
constexpr int FIRST_FIGHT_SPARE = 7;
constexpr int LAST_FIGHT_SPARE = 8;
// The match's draws out of a hundred, and the prompt's buttons.
constexpr int PERCENT = 100;
constexpr int SPIN_BUTTONS = 4;
// The close-fight band, as shares of the advanced fight health.
constexpr float CLOSE_FIGHT_LOW = 0.45f;
constexpr float CLOSE_FIGHT_HIGH = 0.65f;
// The fight camera.
constexpr int FIGHT_CAMERA_SUBTYPE = 2;
constexpr int FIGHT_CAMERA_WORDS[2] = {4, 3};
// Sweat and punches light up with the same firework.
constexpr int FIREWORK_KIND = 20;
constexpr int FIREWORK_STYLE = 4;

const tAdvancedSettings& Advanced()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->GetGameSettings() != nullptr ? *db->GetAdvancedSettings()
                                                             : gDefaultAdvancedSettings;
}

// Clamped because the result indexes the delay and punch probability tables.
int Level() { return std::clamp(static_cast<int>(Advanced().fightingDifficulty), 0, 4); }

bool IsGoalie(const tPlayer& p) { return p.ObjectType == GOALIE || p.m_ePosition == pGoal; }

int Toughness(tPlayer& p) { return p.AdjustAttribute(eATTRIB_TOUGHNESS); }

// Stress and toughness together: what a player brings to a fight.
int FightReadiness(tPlayer& p) { return p.m_nStressLevel + (gStressAggressionMultiplier * Toughness(p)) / 5; }

// Both limits belong to the lower group: a toughness equal to gnFightGroup0 is still group 0.
int ToughnessGroup(int toughness)
{
    if (toughness <= gnFightGroup0)
        return 0;
    return toughness <= gnFightGroup1 ? 1 : 2;
}

// A side with a spare fit to come on for its fighter.
bool HasFitSpare(const tTeam& side)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    for (int slot = FIRST_FIGHT_SPARE; slot <= LAST_FIGHT_SPARE; ++slot) {
        const tPlayer* p = side.m_aNowPlaying[slot];
        if (p == nullptr)
            continue;
        // A spare whose injury cannot be looked up, for want of game data or a valid roster
        // number, counts as fit.
        const bool known = db != nullptr && db->GetGameData() != nullptr && p->nRosterNumber >= 0 &&
                           p->nRosterNumber < cDBGame::NUM_ROSTER_SLOTS;
        if (!known || !db->IsPlayerInjured(side.m_nTeamType, p->nRosterNumber))
            return true;
    }
    return false;
}

bool PenaltiesPending()
{
    // A penalty still waiting in the queue counts as much as one being served in either box.
    tNormalGame* game = RegularMatch();
    if (game != nullptr && !game->m_aPenaltyQueue.IsEmpty())
        return true;
    for (int side = 0; side < 2; ++side) {
        const tTeam* t = SideOf(side);
        if (t != nullptr && t->m_pPenaltyBox != nullptr && t->m_pPenaltyBox->nNumActivePenalties > 0)
            return true;
    }
    return false;
}

// The match is at a moment a fight may break out in: live, unhurried, the
// clock running and no chance or shot under way.
bool PlayAllowsFight()
{
    if (!tGame::PlayOn())
        return false;
    // A change of task state is on its way, so play is about to be left.
    if (pTaskManager != nullptr && pTaskManager->nCurrentState != pTaskManager->nPendingState)
        return false;
    if (!ClockRunning(tGame::pGameClock))
        return false;
    if (pGameMonitor != nullptr && pGameMonitor->IsGoodScoringChance())
        return false;
    if (pPuck != nullptr && pPuck->ShotReleased())
        return false;
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    // In the third period a counter of 29.9 refuses the fight and exactly 30 allows it. Other
    // periods have no such limit, and without game data the test is passed over.
    return !(data != nullptr && data->period == THIRD_PERIOD && tGame::pGameClock->counter < LATE_IN_THIRD);
}

void PostFightCamera()
{
    if (tEvent* e = MakeClearedEvent(ET_CAMERA_SELECT)) {
        e->SubType = FIGHT_CAMERA_SUBTYPE;
        e->d.TwoLongs[0] = FIGHT_CAMERA_WORDS[0];
        e->d.TwoLongs[1] = FIGHT_CAMERA_WORDS[1];
    }
}

// Hands the player its own roster entry again after heightCm in that entry has been changed.
void RefreshLooks(tPlayer& p) { p.SetRosterEntry(p.nTeamType, p.nRosterNumber, p.pRosterEntry); }

}  // namespace

// A blow lands or sweat flies: the firework over the head that took it.
void PostFightFirework(const tPlayer& p, const bVector3& at)
{
    tEvent* e = MakeClearedEvent(ET_FIREWORKS);
    if (e == nullptr)
        return;
    e->SubType = FIREWORK_KIND;
    e->SubType2 = FIREWORK_STYLE;
    e->v3Location = at;
    // The team's direction flips the y part of the vector: -1 turns 2 into -2. A player without a
    // team counts as direction 1.
    const float direction = p.m_pTeam != nullptr ? static_cast<float>(p.m_pTeam->m_nDirection) : 1.0f;
    e->v3ExtraVector = bVector3(-0.5f, 2.0f * direction, 0.0f);
}

bVector3 FightHeadTarget(const tPlayer& p)
{
    bVector3 head = p.GetJointCentre(eBJI_Head);
    head.z += gHeadHeightAdjust;
    return head;
}

// The side with more health wins; equal health, or no manager, gives side 0.
int tFight::PickWinner() const
{
    return pFightManager != nullptr && pFightManager->Health(0) < pFightManager->Health(1) ? 1 : 0;
}

// Takes one point from the loser on each call, whatever the third argument, and returns true when
// he is beaten, with his health set to exactly 0. The strict form also ends it once he is no
// longer healthier than the winner: from 5 against 4 he drops to 4 and is beaten, while the other
// form lets him go on. When the fight continues, both mash states start again.
bool tFight::DamageFighter(int winner, int loser, int, bool strict)
{
    if (pFightManager == nullptr)
        return false;
    float& lost = pFightManager->Health(loser);
    lost -= 1.0f;
    if (lost > 0.0f && (!strict || lost > pFightManager->Health(winner))) {
        FighterData[0].nMashState = FighterData[1].nMashState = 0;
        return false;
    }
    lost = 0.0f;
    return true;
}

tFightManager::tFightManager()
{
    pFightManager = this;
    // Doubled because PerhapsFight compares it with the readiness of two players added together.
    nFightThreshHold = 2 * gPlayerStressFightThreshold;
    cDBGame* db = cDBGame::mDBGameInstance;
    pGameData = db != nullptr ? db->GetGameData() : nullptr;
    if (pEventManager != nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_AI, 1);
    mOwnFight = new tFight;
    // mOwnFight is the one that gets deleted; pCurrentFight only points at it.
    pCurrentFight = mOwnFight;
}

tFightManager::~tFightManager()
{
    uFighterHeight[0] = uFighterHeight[1] = 0;
    // The handler was registered with this object's address, so it has to go before the fight is
    // deleted and the object disappears.
    if (pEventManager != nullptr && m_pEventHandler != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    delete mOwnFight;
    mOwnFight = pCurrentFight = nullptr;
    // A newer manager may have taken the global pointer by now, and then it is left alone.
    if (pFightManager == this)
        pFightManager = nullptr;
}

// Returns a reference, so callers change the stored value directly. A side other than 1 is treated
// as side 0.
float& tFightManager::Health(int side)
{
    const int s = side == 1 ? 1 : 0;
    return pGameData != nullptr ? pGameData->fighterHealth[s] : mOwnHealth[s];
}

float& tFightManager::Energy(int side)
{
    const int s = side == 1 ? 1 : 0;
    return pGameData != nullptr ? pGameData->fighterEnergy[s] : mOwnEnergy[s];
}

int tFightManager::GetDelay() const { return gnFightDelay[Level()]; }

float tFightManager::GetDifficulty() const { return gfPunchProbability[Level()]; }

// A length setting of 0-5 asks for 3 to 8 points of energy to win an exchange.
int tFightManager::GetEnergyToPunch() const { return 3 + std::clamp(static_cast<int>(Advanced().fightLength), 0, 5); }

tPlayer* tFightManager::GetFighter(int side) const
{
    if (pCurrentFight == nullptr || (side != 0 && side != 1))
        return nullptr;
    return pCurrentFight->pFighters[side];
}

// Only answers whether these two may fight now, and changes nothing itself apart from using up a
// random draw at the end. The tests on the match and the teams come first, those on the two men's
// temper last.
bool tFightManager::PerhapsFight(tPlayer* a, tPlayer* b)
{
    if (a == nullptr || b == nullptr || pCurrentFight == nullptr)
        return false;
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL)
        return false;
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = db != nullptr ? db->GetGameSettings() : nullptr;
    // A setting of 0 still allows one fight; it is settings->fighting that turns fights off
    // altogether.
    const int maxFights = std::clamp(static_cast<int>(Advanced().maxFightsPerGame), 1, 5);
    if (nNumFights >= maxFights || settings == nullptr || settings->fighting == 0 ||
        pCurrentFight->eFightState != FS_NOT_STARTED || !PlayAllowsFight())
        return false;
    if (PenaltiesPending() || IsGoalie(*a) || IsGoalie(*b))
        return false;
    // Both sides need a replacement, since both fighters' places have to be filled.
    if (pHome == nullptr || pAway == nullptr || !HasFitSpare(*pHome) || !HasFitSpare(*pAway))
        return false;
    // At least one of the two has to be under a controller.
    if (a->m_pController == nullptr && b->m_pController == nullptr)
        return false;
    if (a->nTeamType == b->nTeamType)
        return false;
    // The sum has to exceed the threshold, so merely reaching it is not enough. A non-zero
    // gAlwaysFight skips this test, but only the value 1 also skips the comparison of toughness
    // groups below.
    if (gAlwaysFight == 0 && FightReadiness(*a) + FightReadiness(*b) <= nFightThreshHold)
        return false;
    if (gAlwaysFight == 1 || ToughnessGroup(Toughness(*a)) == ToughnessGroup(Toughness(*b)))
        return true;
    // Men of different toughness groups fight only some of the time: gnFightNonGroupFreq is the
    // chance out of a hundred.
    return GameRandomDebug(PERCENT, __FILE__, __LINE__) < gnFightNonGroupFreq;
}

// Relies on PerhapsFight having accepted the pair: neither pointer is checked, and the two must
// come from opposite teams. It only prepares the fight and stops play; the bout itself waits for
// ET_FIGHT_START.
bool tFightManager::StartFight(tPlayer* initiator, tPlayer* initiatee)
{
    tFight& fight = *pCurrentFight;
    pWinner = pLoser = nullptr;
    pInitiator = initiator;
    pInitiatee = initiatee;
    fight.bFightAlmostOverEventSent = fight.bFightCloseFightEventSent = 0;

    // The initiator's place along the rink decides the spot: y = 9.5 puts the fight at (0, 12), y
    // = -9.5 at (0, -12) and y = 3 at the centre.
    const float y = initiator->Current().a.v4Position.y;
    if (y > FIGHT_ZONE_LINE)
        vLocation = bVector2(0.0f, FIGHT_END_SPOT);
    else if (y < -FIGHT_ZONE_LINE)
        vLocation = bVector2(0.0f, -FIGHT_END_SPOT);
    else
        vLocation = bVector2(0.0f, 0.0f);

    // The home man goes into slot 0 whoever started it, because a slot number doubles as a team
    // number throughout.
    const bool initiatorHome = initiator->nTeamType == 0;
    fight.pFighters[0] = initiatorHome ? initiator : initiatee;
    fight.pFighters[1] = initiatorHome ? initiatee : initiator;
    // A much taller man is brought within reach for the fight only.
    tFEPlayer* roster[2] = {fight.pFighters[0]->pRosterEntry, fight.pFighters[1]->pRosterEntry};
    if (roster[0] != nullptr && roster[1] != nullptr) {
        // Both heights are saved before either is changed; as non-zero values they also tell
        // CleanupAfterFight that there is something to restore.
        uFighterHeight[0] = roster[0]->heightCm;
        uFighterHeight[1] = roster[1]->heightCm;
        const int shorter = roster[0]->heightCm < roster[1]->heightCm ? 0 : 1;
        const int taller = 1 - shorter;
        // It is the shorter man's entry that changes: with a limit of 10, men of 200 and 180 cm
        // fight as 200 and 190.
        if (roster[taller]->heightCm - roster[shorter]->heightCm > gFighterHeightDifference) {
            roster[shorter]->heightCm = static_cast<uint8_t>(roster[taller]->heightCm - gFighterHeightDifference);
            RefreshLooks(*fight.pFighters[shorter]);
        }
    }
    // Fighter 0 fights from the medium set of animations, fighter 1 from the
    // small one.
    fight.pFighters[0]->m_nActionSubState = 0;
    fight.pFighters[1]->m_nActionSubState = 2;

    // Stress goes back to zero as well, so these two must build it up again before they can bring
    // about another fight.
    for (int side = 0; side < 2; ++side) {
        Health(side) = gfFight_FighterHealth;
        Energy(side) = 0.0f;
        fight.nPunchQueue[side] = 0;
        fight.FighterData[side].nMashState = 0;
        fight.pFighters[side]->m_nStressLevel = 0;
    }
    fWait = 2.0f;
    mSpinState = eSpinState_None;
    mnNumBattles = 0;
    fight.eFightState = FS_INITIALIZED;
    // Each fight raises the bar for the next one in the match.
    nFightThreshHold += gFightThresholdAddedPerFight;
    ++nNumFights;

    if (tEvent* e = MakeClearedEvent(ET_BREAKINPLAY)) {
        e->SubType = FR_FIGHT;
        e->Players[0] = PersonWord(*initiator);
        e->Players[1] = PersonWord(*initiatee);
        // Marks an uneven pair: with the limit at 6, toughness 15 against 8 differs by 7 and sets
        // it to 1.
        e->SubType2 = std::abs(Toughness(*initiator) - Toughness(*initiatee)) > gUnevenFightCommentDifference ? 1 : 0;
    }
    return true;
}

int tFightManager::EventHandler(void* object, tEvent* event)
{
    tFightManager* m = static_cast<tFightManager*>(object);
    if (m == nullptr || event == nullptr || m->pCurrentFight == nullptr)
        return 0;
    tFight& fight = *m->pCurrentFight;
    switch (event->m_type) {
    case ET_HIT_SUCCEEDED:
    case ET_HIT_CAUSED_STUMBLE:
        m->OnHit(*event);
        break;
    case ET_GOAL:
        m->OnGoal(*event);
        break;
    case ET_FIGHT_START:
        m->OnFightStart();
        break;
    // This takes the fight into FS_ACTIVE, the only state in which MonitorFight runs exchanges.
    case ET_FIGHT_COUNTDOWN_FINISHED:
        if (m->IsFightInProgress())
            fight.eFightState = FS_ACTIVE;
        break;
    case ET_FIGHT_OVER:
        if (m->IsFightInProgress())
            fight.eFightState = FS_WINNER;
        break;
    case ET_NIS_DONE:
        m->OnNisDone();
        break;
    // Fire restores a share of the advanced health setting to that team's fighter, and only while
    // the bout is active.
    case ET_TEAM_ON_FIRE:
        if (fight.eFightState == FS_ACTIVE && (event->Team == 0 || event->Team == 1))
            m->Health(event->Team) += static_cast<float>(Advanced().fightHealth) *
                                      (event->SubType2 != 0 ? gMaxHealthRegen : gMinHealthRegen);
        break;
    // The event's SubType names the player, and one that cannot be found is passed over.
    case ET_ANIM_DROP_STICK:
    case ET_ANIM_RIGHT_GLOVE_OFF:
    case ET_ANIM_LEFT_GLOVE_OFF:
        if (tPlayer* p = PlayerOfPersonWord(event->SubType)) {
            const ePropType prop = event->m_type == ET_ANIM_DROP_STICK        ? ebp_Stick
                                   : event->m_type == ET_ANIM_RIGHT_GLOVE_OFF ? ebp_RightGlove
                                                                              : ebp_LeftGlove;
            p->DetachProp(prop);
        }
        break;
    case ET_ANIM_SWEAT_SPRAY:
        if (const tPlayer* p = PlayerOfPersonWord(event->SubType))
            PostFightFirework(*p, FightHeadTarget(*p));
        break;
    default:
        break;
    }
    return 0;
}

// Players[0] took the hit and Players[1] gave it. Stress is added on every such hit, whether or
// not a fight can follow.
void tFightManager::OnHit(const tEvent& event)
{
    tPlayer* hit = PlayerOfPersonWord(event.Players[0]);
    tPlayer* hitter = PlayerOfPersonWord(event.Players[1]);
    if (hit == nullptr || hitter == nullptr)
        return;
    int stress = event.m_type == ET_HIT_SUCCEEDED ? gAddedStressForBigCheckReceived : gAddedStressForSmallCheckReceived;
    if (!hit->HasPuck())
        stress += gAddedStressForInterference;
    if (IsGoalie(*hitter))
        stress += gAddedStressForGoalieChecked;
    // Whoever hits a goalie gets the same total as the goalie. For a goalie without the puck, that
    // is the check, interference and goalie amounts together.
    if (IsGoalie(*hit)) {
        stress += gAddedStressForGoalieChecked;
        hitter->StressAdd(stress);
    }
    hit->StressAdd(stress);
    // Checked after the stress has been shared out, so hits that involve a goalie still count
    // towards later fights.
    if (event.SubType2 != 0 || IsGoalie(*hit) || IsGoalie(*hitter))
        return;
    if (PerhapsFight(hitter, hit))
        StartFight(hitter, hit);
}

void tFightManager::OnGoal(const tEvent& event)
{
    tTeam* scorer = SideOf(event.Team);
    if (scorer == nullptr)
        return;
    for (tTeam* side : {scorer->m_pOtherTeam, scorer}) {
        if (side == nullptr)
            continue;
        // The count is also held to the array's on-ice slots, so the spares behind them are not
        // touched.
        for (int i = 0; i < side->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i) {
            tPlayer* p = side->m_aNowPlaying[i];
            if (p == nullptr)
                continue;
            if (side == scorer)
                p->StressRelease(gReducedStressForGoalScored);
            else
                p->StressAdd(gAddedStressForGoalAllowed);
        }
    }
}

void tFightManager::OnFightStart()
{
    tFight& fight = *pCurrentFight;
    // The bell with nobody squared up (a fight already over) starts nothing.
    if (fight.pFighters[0] == nullptr || fight.pFighters[1] == nullptr || !IsFightInProgress())
        return;
    bAnimationMirroring = 0;
    // The sub-state clock limits the bout to gFightTimeout, in a normal game only.
    if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL && tGame::pSubStateClock != nullptr) {
        RestartClock(tGame::pSubStateClock, gFightTimeout);
    }
    tGame::SetPlaySubState(PSS_FIGHT);
    for (int side = 0; side < 2; ++side) {
        tPlayer* p = fight.pFighters[side];
        p->InitiateFight(fight.pFighters[1 - side]);
        // Who held each fighter is noted now so that NextExchange can give control back. Without a
        // controller both controller numbers are -1 and the user is 8.
        tFighterData& data = fight.FighterData[side];
        data.mnNumPunches = 0;
        const tController* pad = p->m_pController;
        data.mnControllerId = pad != nullptr ? pad->nPadNumber : -1;
        data.mnTeamControllerId = pad != nullptr ? pad->nListIndex : -1;
        data.mnUserId = pad != nullptr ? pad->GetUserID() : 8;
    }
    PostFightCamera();
    // Exchanges begin only when the answer, ET_FIGHT_COUNTDOWN_FINISHED, comes in.
    MakeClearedEvent(ET_FIGHT_COUNTDOWN);
}

// Called when a scene ends, whether or not it belonged to a fight; outside the states from
// FS_INITIALIZED to FS_WINNER it only clears the waiting flag.
void tFightManager::OnNisDone()
{
    // Lets the eSpinState_Punching step in MonitorFight go on.
    bWaitingForNis = 0;
    const tFightState state = pCurrentFight->eFightState;
    if (state < FS_INITIALIZED || state > FS_WINNER)
        return;
    bAnimationMirroring = 0;
    // With both men still standing, the scene gives way to a transition and the bout continues.
    if (Health(0) > 0.0f && Health(1) > 0.0f) {
        StartGlobalTransition(1);
        return;
    }
    // Has to be set before EndFight, which hands out team fire only for a knockout.
    meWinType = eFightWin_Knockout;
    EndFight();
    pCurrentFight->eFightState = FS_OVER;
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(ET_SE_MENU_SEA_ROSTER_DISAPPEAR, bVector3(0.0f, 0.0f, 0.0f), 0, -1, -1);
    LogoConfigure(eTransit_LogoExit);
    Transit.StartTransition(TS_Logo, LogoGetDuration());
}

bool tFightManager::MonitorFight(float dt)
{
    tFight& fight = *pCurrentFight;
    fWait = std::max(0.0f, fWait - dt);

    // The flag makes this a single announcement per fight; StartFight clears it.
    if (!fight.bFightAlmostOverEventSent && (Health(0) < gGrabDamage || Health(1) < gGrabDamage)) {
        fight.bFightAlmostOverEventSent = 1;
        // Doubling both sides avoids a division: the test is whether side 0 has less than
        // gGrabDamage plus half of gHeavyPunch2Damage.
        if (tEvent* e = MakeClearedEvent(ET_FIGHTER_NEAR_DOWN))
            e->SubType = 2.0f * Health(0) < 2.0f * gGrabDamage + gHeavyPunch2Damage ? 1 : 0;
    }
    const float full = static_cast<float>(Advanced().fightHealth);
    // Both ends are excluded: with a full value of 20, health must lie above 9 and below 13. Both
    // fighters have to be in the band at the same step.
    auto close = [&](float h) { return h > CLOSE_FIGHT_LOW * full && h < CLOSE_FIGHT_HIGH * full; };
    if (!fight.bFightCloseFightEventSent && close(Health(0)) && close(Health(1))) {
        fight.bFightCloseFightEventSent = 1;
        MakeClearedEvent(ET_FIGHT_CLOSE_FIGHT);
    }

    if (fight.eFightState == FS_ACTIVE) {
        fight.CheckForPunchConnects();
        fight.CheckForGrabs();
        switch (mSpinState) {
        case eSpinState_None:
            // Each exchange starts from zero energy and fresh timers, while health and the count
            // of punches carry over from one to the next.
            fSpinTime = fTotalSpinTime = fTOWTime = 0.0f;
            for (int side = 0; side < 2; ++side) {
                fight.FighterData[side].nMashState = 0;
                Energy(side) = 0.0f;
            }
            mSpinState = eSpinState_IsSpinning;
            if (tEvent* e = MakeClearedEvent(ET_FIGHT_NOW))
                e->SubType = 0;
            break;
        case eSpinState_IsSpinning:
            fSpinTime += dt;
            fTotalSpinTime += dt;
            // The total is tested first, so no new buttons are drawn on the step that ends the
            // spinning.
            if (fTotalSpinTime >= gfFight_TotalSpinTime) {
                mSpinState = eSpinState_DoneSpinning;
            } else if (fSpinTime >= gfFight_SpinTime) {
                fSpinTime = 0.0f;
                for (int side = 0; side < 2; ++side) {
                    // Each side gets its own draw of 0-3, so the two prompts may be the same or
                    // differ.
                    mSpinButton[side] = GameRandomDebug(SPIN_BUTTONS, __FILE__, __LINE__);
                    if (tEvent* e = MakeClearedEvent(ET_FIGHT_SPIN_BUTTONS, side))
                        e->SubType = mSpinButton[side];
                }
            }
            break;
        // Lasts a single step, which clears the timers so that the tug of war starts level.
        case eSpinState_DoneSpinning:
            fTOWTime = 0.0f;
            fight.FighterData[0].mfButtonTimer = fight.FighterData[1].mfButtonTimer = 0.0f;
            mSpinState = eSpinState_TugOfWar;
            if (tEvent* e = MakeClearedEvent(ET_FIGHT_NOW))
                e->SubType = 1;
            break;
        case eSpinState_TugOfWar:
            UpdateTugOfWar(dt);
            break;
        case eSpinState_WaitForPunch:
            // The same timer serves again here; UpdateTugOfWar set it to zero when the exchange
            // was won.
            fSpinTime += dt;
            if (fSpinTime >= gfFight_HudPunchTime) {
                MakeClearedEvent(ET_FIGHT_PUNCH);
                mSpinState = eSpinState_Punching;
            }
            break;
        case eSpinState_Punching:
            // UpdateTugOfWar raised this flag, and OnNisDone lowers it when the punch has been
            // shown.
            if (bWaitingForNis)
                break;
            if (Health(0) <= 0.0f || Health(1) <= 0.0f)
                fight.eFightState = FS_WINNER;
            else
                NextExchange();
            break;
        case eSpinState_DonePunching:
            break;
        }
    }
    // Stands outside the active block because a timed-out fight is no longer active. Nobody need
    // be down, so EndFight decides on the health left.
    if (fight.eFightState == FS_TIMEOUT) {
        meWinType = eFightWin_Timeout;
        EndFight();
        fight.eFightState = FS_OVER;
    }
    return true;
}

// Returns the exchange to its first step, which the next MonitorFight call carries out, and gives
// each fighter back to the pad that held him at the start.
void tFightManager::NextExchange()
{
    tFight& fight = *pCurrentFight;
    mSpinState = eSpinState_None;
    for (int side = 0; side < 2; ++side) {
        const tFighterData& data = fight.FighterData[side];
        tPlayer* p = fight.pFighters[side];
        // The pad number is used as an index just below, so -1 and numbers past the table must be
        // dropped here.
        if (data.mnControllerId < 0 || p == nullptr || p->m_pTeam == nullptr || pPadManager == nullptr ||
            data.mnControllerId >= tGlobalPadManager::NUM_PADS)
            continue;
        const tGlobalPad* pad = pPadManager->m_aPads[data.mnControllerId];
        // A pad that no longer belongs to this side is not given the fighter.
        if (pad != nullptr && pad->m_nWhichTeam == side)
            p->m_pTeam->AssignControlToPlayer(p->m_nIndex, data.mnTeamControllerId);
    }
    PostFightCamera();
}

// The first side to gather the needed energy wins the exchange and lands one blow. If gfTOWTime
// runs out first, a winner is picked anyway and the fight is finished at once.
void tFightManager::UpdateTugOfWar(float dt)
{
    tFight& fight = *pCurrentFight;
    const float needed = static_cast<float>(GetEnergyToPunch());
    fTOWTime += dt;
    fight.FighterData[0].mfButtonTimer += dt;
    fight.FighterData[1].mfButtonTimer += dt;

    int winner = -1;
    bool byTime = false;
    // Side 0 is tested first, so it wins when both reach the mark in the same step.
    if (Energy(0) >= needed) {
        winner = 0;
    } else if (Energy(1) >= needed) {
        winner = 1;
    } else if (fTOWTime >= gfTOWTime) {
        byTime = true;
        // Out of time, the blows landed so far decide, then the energy at this moment, and last an
        // even draw: 0-49 for side 0 and 50-99 for side 1.
        const int punches[2] = {fight.FighterData[0].mnNumPunches, fight.FighterData[1].mnNumPunches};
        if (punches[0] != punches[1])
            winner = punches[0] > punches[1] ? 0 : 1;
        else if (Energy(0) != Energy(1))
            winner = Energy(0) > Energy(1) ? 0 : 1;
        else
            winner = GameRandomDebug(PERCENT, __FILE__, __LINE__) >= 50 ? 1 : 0;
    }
    // Nobody has won yet, so the contest runs on into the next step.
    if (winner < 0)
        return;
    const int loser = 1 - winner;
    ++fight.FighterData[winner].mnNumPunches;
    // One blow for a normal win. Out of time, the loop below adds more until the loser has nothing
    // left: with health 3, this call leaves 2 and two more finish him. It must end, since each
    // blow takes a full point.
    bool knockout = fight.DamageFighter(winner, loser, 1, false);
    // Out of time, the exchange is fought to the end.
    while (byTime && !knockout) {
        ++fight.FighterData[winner].mnNumPunches;
        knockout = fight.DamageFighter(winner, loser, 1, false);
    }

    if (tEvent* e = MakeClearedEvent(ET_FIGHT_START_PUNCH, winner)) {
        e->SubType = 0;
        e->d.EightBytes[0] = static_cast<unsigned char>(fight.FighterData[winner].mnNumPunches);
        e->d.EightBytes[1] = static_cast<unsigned char>(fight.FighterData[loser].mnNumPunches);
        const tPlayer* w = fight.pFighters[winner];
        const tPlayer* l = fight.pFighters[loser];
        e->Players[0] = w != nullptr ? w->nRosterNumber : -1;
        e->Players[1] = l != nullptr ? l->nRosterNumber : -1;
    }
    // Holds the punch state until the scene has ended, so the health taken here is not acted on
    // before the blow has been seen.
    bWaitingForNis = 1;
    mpPuncher = fight.pFighters[winner];
    mSpinState = eSpinState_WaitForPunch;
    fSpinTime = 0.0f;
}

// Names the winner and loser and announces them. It leaves eFightState to its callers, who set
// FS_OVER afterwards, and reads meWinType, which they must set beforehand.
bool tFightManager::EndFight()
{
    tFight& fight = *pCurrentFight;
    const int w = fight.PickWinner();
    const int l = 1 - w;
    pWinner = fight.pFighters[w];
    pLoser = fight.pFighters[l];
    // A win on time changes neither team's fire.
    if (meWinType == eFightWin_Knockout) {
        if (tTeam* side = SideOf(w))
            side->InitiateFire(FC_WIN_FIGHT);
        if (tTeam* side = SideOf(l); side != nullptr && side->m_bOnFire)
            side->KillFire();
    }
    if (tEvent* e = MakeClearedEvent(ET_FIGHT_WINNER, w)) {
        e->Intensity = Health(w);
        const tPlayer* players[2] = {pWinner, pLoser};
        for (int k = 0; k < 2; ++k) {
            const tPlayer* p = players[k];
            if (p == nullptr)
                continue;
            // Players is filled in pairs, winner first: nicknames in 0 and 1, team indices in 2
            // and 3, roster numbers in 4 and 5. The loser's index, for instance, is in Players[3].
            e->Players[k] = p->pRosterEntry != nullptr ? p->pRosterEntry->nicknameID : -1;
            e->Players[2 + k] = p->m_nIndex;
            e->Players[4 + k] = p->nRosterNumber;
        }
        e->d.EightBytes[0] = static_cast<unsigned char>(fight.FighterData[w].mnUserId);
        e->d.EightBytes[1] = static_cast<unsigned char>(fight.FighterData[l].mnUserId);
    }
    return true;
}

// Gives back the heights StartFight saved and separates the two men. Zero heights mean there is
// nothing to undo, so a second call returns at once.
void tFightManager::CleanupAfterFight()
{
    if (uFighterHeight[0] == 0 || uFighterHeight[1] == 0)
        return;
    for (int side = 0; side < 2; ++side) {
        tPlayer* p = pCurrentFight->pFighters[side];
        if (p == nullptr)
            continue;
        if (p->pRosterEntry != nullptr)
            p->pRosterEntry->heightCm = static_cast<uint8_t>(uFighterHeight[side]);
        p->m_pActionOpponent = nullptr;
        // Must come after the height is back in the entry, or the player would keep the one from
        // the fight.
        RefreshLooks(*p);
        RemoveTek(p, FIGHTER_TEK, FIGHTER_TEK_PRIORITY);
    }
    uFighterHeight[0] = uFighterHeight[1] = 0;
}

// PerhapsFight accepts only FS_NOT_STARTED, so no further fight can begin until this has run. The
// number of fights and the raised threshold are kept.
void tFightManager::ResetFight()
{
    if (pCurrentFight != nullptr)
        pCurrentFight->eFightState = FS_NOT_STARTED;
}

void tFightManager::ForgetPlayersOf(int side)
{
    // Comes first because it finds the men through pFighters, which is emptied for this side
    // below.
    CleanupAfterFight();
    // Each pointer is followed to read the player's team, so this has to be called while the
    // side's players still exist.
    for (tPlayer** p : {&pLoser, &pWinner, &pInitiator, &pInitiatee, &mpPuncher})
        if (*p != nullptr && (*p)->nTeamType == side)
            *p = nullptr;
    if (pCurrentFight != nullptr && (side == 0 || side == 1))
        pCurrentFight->pFighters[side] = nullptr;
}
