// The match's listener on the event bus: contacts, goals, draws, line
// changes, time-outs and pad changes turned into what they mean for the
// match: stoppages, goals with their credits, icing called off, passes cut
// out, fire, the catch-up difficulty and the sounds of the puck.
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/monitor/GameMonitor.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

// Contact bits the puck keeps since its last release.
constexpr int CONTACT_BOARDS = 1;
constexpr int CONTACT_NET = 2;
constexpr int CONTACT_PLAYER = 4;
constexpr int CONTACT_BLOCKED_SHOT = 8;

// A pass touched within this time of its release is still the passer's; a
// stick or body of the other side in its way has cut it out.
constexpr float PASS_INTERCEPT_TIME = 1.5f;
// A puck that crosses the line in the last tenth of the period went in
// after the horn.
constexpr float LAST_GOAL_TIME = 0.1f;
// The referee forgets a withdrawn penalty only halfway.
constexpr float WITHDRAWN_PENALTY_METER = 50.0f;
constexpr int MAX_CATCH_UP = 10;
constexpr int NO_USER = 8;
constexpr unsigned char NO_SLAPSHOT = 255;
// Payload byte 3 of a goal: the kind of shot for the statistics.
constexpr unsigned char BREAKAWAY_GOAL = 5;
constexpr unsigned char PLAIN_GOAL = 2;

cDBGame* Db()
{
    return cDBGame::mDBGameInstance;
}

const tGameSettings* Settings()
{
    return Db() != nullptr ? Db()->GetGameSettings() : nullptr;
}

tTeam* PackedSide(int word)
{
    return PlayerOfPersonWord(word) != nullptr ? SideOf(word >> 8) : nullptr;
}

void PlaySound(tSoundEventType type, const bVector3& at, float intensity)
{
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(type, at, tPhysicsEventSystem::SoundVolume(intensity), -1, -1);
}

// Home first, always: both consoles of an online match do things in one
// order.
tTeam* HomeThenAway(int k)
{
    return k == 0 ? pHome : pAway;
}

void WithdrawPenalty(tNormalGame& game, tPenalty* penalty)
{
    game.m_aPenaltyQueue.Remove(penalty);
    delete penalty;
}

// The settings come from a save: a skill beyond the table plays as the
// hardest.
int BaseDifficulty(const tGameSettings& s)
{
    return gDifficultyLevelBase[s.skillLevel < 4 ? s.skillLevel : 3];
}

unsigned ClampDifficulty(int level)
{
    return static_cast<unsigned>(level < 0 ? 0 : level > gDifficultyLevelMax ? gDifficultyLevelMax : level);
}

// The computer plays harder the further the human side leads: the lead is
// measured from `side`, whose goals count first, and seen from the human.
void CatchUp(tNormalGame& game, const tTeam& side, bool resumed)
{
    cDBGame* db = Db();
    const tGameSettings* s = Settings();
    if (db == nullptr || s == nullptr)
        return;
    if (s->advanced.catchUpLogic == 0) {
        if (resumed)
            game.nDifficultyLevel = ClampDifficulty(BaseDifficulty(*s));
        return;
    }
    const tTeam* other = side.m_pOtherTeam;
    const tTeamGameStats* stats = db->GetTeamGameStats();
    if (other == nullptr || stats == nullptr || (SideHasHuman(&side) && SideHasHuman(other)))
        return;
    int d = stats[side.m_nTeamType].goals - stats[other->m_nTeamType].goals;
    if (!SideHasHuman(&side))
        d = -d;
    d = d < -MAX_CATCH_UP ? -MAX_CATCH_UP : d > MAX_CATCH_UP ? MAX_CATCH_UP : d;
    game.nDifficultyLevel = ClampDifficulty(BaseDifficulty(*s) + d);
}

bool IsStickJoint(int joint)
{
    return joint == eBJI_R_Prop;
}

tSoundEventType GoalieSound(int joint)
{
    switch (joint) {
    case eBJI_R_Prop:
        return ET_SE_PUCKHITGOALIESTICK;
    case eBJI_R_Foot:
    case eBJI_L_Foot:
    case eBJI_R_Calf:
    case eBJI_L_Calf:
    case eBJI_R_Thigh:
    case eBJI_L_Thigh:
        return ET_SE_PUCKHITGOALIEPAD;
    case eBJI_R_Hand:
    case eBJI_R_Finger0:
    case eBJI_R_Finger01:
    case eBJI_R_Finger1:
    case eBJI_R_Finger11:
        return ET_SE_PUCKHITGOALIEBLOCKER;
    case eBJI_L_Hand:
    case eBJI_L_Finger0:
    case eBJI_L_Finger01:
    case eBJI_L_Finger1:
    case eBJI_L_Finger11:
        return ET_SE_PUCKHITGOALIEGLOVE;
    case eBJI_Head:
    case eBJI_Head_Prop:
        return ET_SE_PUCKHITGOALIEMASK;
    default:
        return ET_SE_PUCKHITGOALIECHEST;
    }
}

// A touch by the side that did not ice the puck calls the icing off.
void CancelIcing(const tNormalGame& game, const tPlayer& p)
{
    const bool home = p.nTeamType == 0;
    bool cancel = false;
    switch (pPuck->m_eIcingFlag) {
    case eIF_RELEASED_HOME:
        cancel = !home && game.IsRuleIcingOn();
        break;
    case eIF_RELEASED_AWAY:
    case eIF_ICING_AWAY:
        cancel = home;
        break;
    case eIF_ICING_HOME:
        cancel = !home;
        break;
    default:
        break;
    }
    if (!cancel)
        return;
    pPuck->m_eIcingFlag = eIF_NONE;
    if (tEvent* e = MakeClearedEvent(ET_PUCK_ICING_POTENTIAL, p.nTeamType))
        e->SubType = ICING_RESOLVED;
}

void PostBlock(tEventType type, const tPlayer& p)
{
    if (tEvent* e = MakeClearedEvent(type, p.nTeamType)) {
        e->Players[0] = p.nRosterNumber;
        e->d.EightBytes[0] = static_cast<unsigned char>(p.GetUserNumber());
    }
}

// The sound of the touch, and the blocks it counts as.
void PlayerTouchSound(const tPlayer& p, const tEvent& event)
{
    const bool stick = IsStickJoint(event.d.TwoLongs[0]);
    tSoundEventType sound = stick ? ET_SE_PUCKHITPLAYERSTICK : ET_SE_ANIM_PUCKHITPLAYERPAD;
    switch (p.m_eCurrentAction) {
    case A_BLOCKPASS:
        if (pPuck->m_nCollidedSinceRelease == 0 && pPuck->m_eReleaseType == RT_PASS)
            PostBlock(ET_BLOCKED_PASS, p);
        sound = stick ? ET_SE_BLOCK_PASS : ET_SE_ANIM_PUCKHITPLAYERPAD;
        break;
    case A_BLOCKSHOT:
        if ((pPuck->m_nCollidedSinceRelease == 0 || pPuck->m_nCollidedSinceRelease == CONTACT_PLAYER) &&
            IsShotRelease(pPuck->m_eReleaseType)) {
            pPuck->m_nCollidedSinceRelease |= CONTACT_BLOCKED_SHOT;
            PostBlock(ET_BLOCKED_SHOT, p);
        }
        sound = stick ? ET_SE_PUCKHITPLAYERSTICK : ET_SE_BLOCK_SHOT;
        break;
    case A_DEFLECTION:
        sound = stick ? ET_SE_ANIM_DEFLECTION : ET_SE_ANIM_PUCKHITPLAYERPAD;
        break;
    default:
        if (p.ObjectType == GOALIE)
            sound = GoalieSound(event.d.TwoLongs[0]);
        break;
    }
    PlaySound(sound, event.v3Location, event.Intensity);
}

void PuckHitPlayer(const tNormalGame& game, tPlayer& p, tTeam& side, const tEvent& event)
{
    CancelIcing(game, p);
    if (side.m_pOtherTeam != nullptr && pPuck->m_nTwoLinePassFlag == side.m_pOtherTeam->m_nTeamType)
        pPuck->m_nTwoLinePassFlag = -1;
    PlayerTouchSound(p, event);
    p.UpdateFatigue();

    // A young pass that meets the other side's stick or body is theirs.
    tClock* pass = pPuck->m_pPassClock;
    if (pPuck->m_pTeamInControl != nullptr && pPuck->m_pTeamInControl != &side && p.m_ePosition != pGoal &&
        ClockRunning(pass) && pass->counter < PASS_INTERCEPT_TIME) {
        pass->Stop();
        pPuck->m_pPassTarget = nullptr;
        p.SetDisablePickup(gShotDisablePickupMaxTime, false);
    }
    if (p.ShouldGetKnockedDownByPuck() && pVtab != nullptr)
        p.InitiateKnockedDownByPuck(pVtab->GetEntry(p.m_VThandle, pPuck->m_VThandle)->a);

    if (pPuck->m_pReleaseTeam == &side || pPuck->m_pTeamInControl == &side) {
        side.GoalCreditsChange(p.nRosterNumber);
    } else {
        // Where the other side last touched it: an over-the-glass faceoff
        // is taken from there.
        const bVector4& at = pPuck->Current().v4Position;
        pPuck->m_v2ReleaseXY = bVector2(at.x, at.y);
    }
}

void PuckContact(const tNormalGame& game, const tEvent& event)
{
    rPuckGravity = 9.8f;
    if (pPuck == nullptr)
        return;
    tTeam* side = PackedSide(event.Players[0]);
    // A shot off the post still works the goalie it was aimed at.
    const tTeam* shooter = pPuck->m_pPrevOwner != nullptr ? pPuck->m_pPrevOwner->m_pTeam : nullptr;
    if (event.m_type == ET_PUCKHITPOST && shooter != nullptr && shooter->m_pOtherTeam != nullptr)
        if (tPlayer* goalie = shooter->m_pOtherTeam->GetGoalie())
            goalie->UpdateFatigue();
    if (event.m_type == ET_PUCKHITPLAYER && side != nullptr)
        PuckHitPlayer(game, *PlayerOfPersonWord(event.Players[0]), *side, event);

    if (pPuck->m_pTeamInControl != side)
        pPuck->m_pTeamInControl = nullptr;
    if (pPuck->pOwner == nullptr) {
        switch (event.m_type) {
        case ET_PUCKHITBOARDS:
        case ET_PUCKHITGLASS:
            pPuck->m_nCollidedSinceRelease |= CONTACT_BOARDS;
            break;
        case ET_PUCKHITPLAYER:
            pPuck->m_nCollidedSinceRelease |= CONTACT_PLAYER;
            break;
        default:
            pPuck->m_nCollidedSinceRelease |= CONTACT_NET;
            break;
        }
    }
}

// The net a packed pointer names; null for anything that is not one of the
// match's two nets.
const tNet* NetOf(const tEvent& event)
{
    const tPhysicsNet* named = nullptr;
    std::memcpy(&named, event.d.EightBytes, sizeof(named));
    if (named == nullptr)
        return nullptr;
    if (pPositiveNet != nullptr && named == static_cast<const tPhysicsNet*>(pPositiveNet))
        return pPositiveNet;
    if (pNegativeNet != nullptr && named == static_cast<const tPhysicsNet*>(pNegativeNet))
        return pNegativeNet;
    return nullptr;
}

// A goal for a side with pads but no human credited: the first of its
// players whose pad is there and free takes it.
int ScorerUser(const tTeam& side)
{
    const int user = side.m_aGoalCredits.userid[0];
    if (user != NO_USER || side.m_nNumberControllers <= 0)
        return user;
    for (int i = 0; i < side.m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i) {
        const tPlayer* p = side.m_aNowPlaying[i];
        const tController* c = p != nullptr ? p->m_pController : nullptr;
        if (c != nullptr && c->IsValid() && !c->IsLocked())
            return c->GetUserID();
    }
    return user;
}

void PostGoal(tNormalGame& game, const tTeam& scorer)
{
    const tGoalCredits& credits = scorer.m_aGoalCredits;
    const tReleaseType release = pPuck->m_eReleaseType;
    // A pass or a loose puck that goes in was still a shot on goal.
    if (release == RT_PASS || release == RT_KNOCKEDLOOSE) {
        if (tEvent* e = MakeClearedEvent(ET_STATS_SHOT, scorer.m_nTeamType)) {
            e->Players[0] = credits.rosternum[0];
            e->Players[1] = credits.rosternum[1];
            e->d.EightBytes[0] = NO_USER;
        }
    }
    tEvent* e = MakeClearedEvent(ET_GOAL, scorer.m_nTeamType);
    if (e != nullptr) {
        e->SubType = release;
        e->SubType2 = scorer.m_bOnFire ? 1 : 0;
        for (int k = 0; k < 3; ++k)
            e->Players[k] = credits.rosternum[k];
        e->d.EightBytes[0] = static_cast<unsigned char>(ScorerUser(scorer));
        e->d.EightBytes[1] = static_cast<unsigned char>(credits.userid[1]);
        e->d.EightBytes[2] = static_cast<unsigned char>(credits.userid[2]);
        const bool breakaway = release == RT_BREAKAWAY || pPuck->m_bIsBreakawayShot;
        e->d.EightBytes[3] = breakaway ? BREAKAWAY_GOAL : PLAIN_GOAL;
        e->d.EightBytes[4] =
            release == RT_SLAPSHOT ? static_cast<unsigned char>(pPuck->m_eReleaseSubType) : NO_SLAPSHOT;
        e->v3Location = PuckPosition();
    }
    game.bGoalPending = 1;
}

void PostShootoutGoal(tNormalGame& game, const tTeam& shooting)
{
    const bool home = shooting.m_nTeamType == 0;
    const int* shooters = home ? game.m_nHomeShootoutRosterNumbers : game.m_nAwayShootoutRosterNumbers;
    const int index = game.m_nShootoutPlayerIndex;
    tEvent* e = MakeClearedEvent(ET_SHOOTOUT_GOAL, shooting.m_nTeamType);
    if (e != nullptr) {
        e->Players[0] = index >= 0 && index < 5 ? shooters[index] + 256 * shooting.m_nTeamType : -1;
        e->SubType = (home ? game.m_nHomeShootoutGoals : game.m_nAwayShootoutGoals) + 1;
        e->SubType2 = game.m_nShootoutLevel;
        e->v3Location = PuckPosition();
    }
    game.bGoalPending = 1;
}

void PuckWentInNet(tNormalGame& game, const tEvent& event)
{
    const tPlaySubState state = tGame::ePlaySubState;
    if (game.bGoalPending || (state != PSS_GAME_PLAY && state != PSS_SHOOTOUT) || gAllowGoals == 0 ||
        pPuck == nullptr || pPuck->pOwner != nullptr || tGame::pGameClock == nullptr ||
        tGame::pGameClock->counter < LAST_GOAL_TIME || pHome == nullptr || pAway == nullptr)
        return;
    const tNet* net = NetOf(event);
    if (net == nullptr)
        return;
    const tNet* homeAttacks = pHome->m_nDirection == 1 ? pPositiveNet : pNegativeNet;
    tTeam& scorer = net == homeAttacks ? *pHome : *pAway;

    if (game.QueuedPenaltyOf(scorer.m_nTeamType) != nullptr) {
        // The referee's arm was up: the whistle had to go first.
        if (tGame::SetPlaySubState(PSS_BLOW_WHISTLE)) {
            game.eFaceoffReason = FR_PENALTY;
            game.nOffendingTeam = scorer.m_nTeamType;
        }
        return;
    }
    if (state == PSS_SHOOTOUT && net != pPositiveNet)
        return;
    PlaySound(ET_SE_GOAL, PuckPosition(), 0.0f);
    if (state == PSS_SHOOTOUT)
        PostShootoutGoal(game, scorer);
    else
        PostGoal(game, scorer);
}

void Goal(tNormalGame& game, tTeam& scorer)
{
    tTeam* other = scorer.m_pOtherTeam;
    if (other == nullptr)
        return;
    scorer.UpdatePlayStyle();
    other->UpdatePlayStyle();
    scorer.KillFire();

    tPenaltyBox* box = other->m_pPenaltyBox;
    const int scorerServing = scorer.m_pPenaltyBox != nullptr ? scorer.m_pPenaltyBox->nNumActivePenalties : 0;
    if (tPenalty* delayed = game.QueuedPenaltyOf(other->m_nTeamType)) {
        if (box != nullptr && box->nNumActivePenalties > 0) {
            box->RemoveOldestPenalty();
        } else {
            WithdrawPenalty(game, delayed);
            other->m_fInfractionMeter = WITHDRAWN_PENALTY_METER;
        }
    } else if (box != nullptr && scorerServing < box->nNumActivePenalties) {
        // A power-play goal.
        box->RemoveOldestPenalty();
    }
    other->KillFire();
    CatchUp(game, scorer, false);

    tGame::ePlaySubState = PSS_BLOW_WHISTLE;
    game.eFaceoffReason = game.GameIsOver() ? FR_GAME_OVER : FR_GOAL;
    game.nOffendingTeam = scorer.m_nTeamType;
    scorer.InitiateGoalCelebration();
    other->InitiateDisappointment();
    game.bGoalPending = 0;
}

void TimeOut(int team)
{
    if (cDBGame* db = Db()) {
        db->ResetFatigue(eHOME);
        db->ResetFatigue(eAWAY);
    }
    tTeam* caller = SideOf(team);
    if (caller == nullptr)
        return;
    // The talk on the bench cools the other side down, or fires this one up.
    if (caller->m_pOtherTeam != nullptr && caller->m_pOtherTeam->m_bOnFire)
        caller->m_pOtherTeam->KillFire();
    else
        caller->InitiateFire(FC_TIMEOUT);
}

void ControllerChangedSide()
{
    if (pPadManager != nullptr)
        pPadManager->initPadData();
    for (int k = 0; k < 2; ++k)
        if (tTeam* side = HomeThenAway(k))
            side->ClaimControllers();
    const tGameData* data = Db() != nullptr ? Db()->GetGameData() : nullptr;
    const bool shootout = data != nullptr && data->tieBreaker == 1 && data->period == 4;
    for (int k = 0; k < 2; ++k) {
        tTeam* side = HomeThenAway(k);
        if (side != nullptr && shootout)
            side->AssignFreeControllersShootout();
        else if (side != nullptr)
            side->AssignFreeControllers();
    }
}

void BreakInPlay(tNormalGame& game, const tEvent& event)
{
    if (!tGame::SetPlaySubState(PSS_BLOW_WHISTLE))
        return;
    // A reason the whistle has no row for stops play all the same.
    game.eFaceoffReason = event.SubType >= FR_NONE && event.SubType <= FR_TWO_LINE_PASS
                              ? static_cast<tFaceoffReason>(event.SubType)
                              : FR_NONE;
    // The whistle names the side to everyone who hears it: only a side.
    game.nOffendingTeam = event.Team == 1 ? 1 : 0;
}

void HitSucceeded(const tEvent& event)
{
    tPlayer* hit = PlayerOfPersonWord(event.Players[0]);
    tPlayer* hitter = PlayerOfPersonWord(event.Players[1]);
    if (hit != nullptr && hit->HasPuck())
        hit->PuckKnockedAway();
    tTeam* side = hitter != nullptr ? SideOf(hitter->nTeamType) : nullptr;
    if (side != nullptr && event.v3Location.y * static_cast<float>(side->m_nDirection) > 0.0f)
        ++side->m_nOffensiveZoneHits;
}

void PeriodStart(tNormalGame& game)
{
    game.fRunningOutOfTime = 11.0f;
    if (pPadManager != nullptr)
        pPadManager->initPadData();
    if (pEffectManager != nullptr)
        pEffectManager->DeleteAllEffects();
    gEffectsSystem.EffectsRemoveAll();
    for (int k = 0; k < 2; ++k)
        if (tTeam* side = HomeThenAway(k))
            side->StartPeriod();
    tTeam::UpdatePlayerArt();
    for (int k = 0; k < 2; ++k)
        if (tTeam* side = HomeThenAway(k))
            side->UpdatePlayStyle();
}

// A player who reached the bench hands over to the one waiting there: first
// the newcomer, then the leaver.
void PostOnTheFly(tEventType type, int side, int in, int out)
{
    if (tEvent* e = MakeClearedEvent(type, side)) {
        e->Players[0] = in;
        e->Players[1] = out;
        e->d.EightBytes[0] = NO_USER;
    }
}

// A tired or pulled player reached the bench: the one waiting for him goes
// over the boards into his place.
void ChangePlayersOnTheFly(const tEvent& event)
{
    tTeam* side = SideOf(event.Team);
    if (side == nullptr)
        return;
    tPlayer* out = side->GetOnIcePlayerFromRosterNumber(event.Players[0]);
    tPlayer* in = side->GetPlayerFromRosterNumber(event.Players[1]);
    if (out == nullptr || in == nullptr || in == out || in->m_nIndex < side->m_nNumOnIcePlayers)
        return;
    side->RemovePlayerFromBench(in);
    in->ConnectToPhysicsEngine();
    side->MovePlayerOffIce(out->m_nIndex, in->m_nIndex);
    side->MovePlayerOnIce(in->m_nIndex, side->m_nNumOnIceSkaters);
    in->InitiateExtraAttackerLogic();
    side->AssignPlayersToPositions(true);
    side->ResetPlay();
    if (in->ObjectType == SKATER) {
        PostOnTheFly(ET_EXTRA_ATTACKER_ON_ICE, event.Team, in->nRosterNumber, out->nRosterNumber);
    } else {
        PostOnTheFly(ET_GOALIE_RETURN_TO_NET, event.Team, in->nRosterNumber, out->nRosterNumber);
        side->m_nCurrentGoalieRosterIndex = in->nRosterNumber;
    }
}

// The stick's owner comes first, the man it hit second; the physics names
// both by their bodies.
tPlayer* PlayerOfBody(const void* body)
{
    if (body == nullptr)
        return nullptr;
    tTeam* const sides[2] = {pHome, pAway};
    for (tTeam* side : sides)
        for (int i = 0; side != nullptr && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* p = side->m_aNowPlaying[i];
            if (p != nullptr && static_cast<const tBasePhysicsObject*>(static_cast<tDynamicPhysicsObject*>(p)) == body)
                return p;
        }
    return nullptr;
}

}  // namespace

int tNormalGame::GameEventHandler(tEvent* event)
{
    if (event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_READY_TO_ROCK:
        // A linked match is played out on both consoles: a demo disc's time
        // limits, counted on each console by itself, would end it on one
        // of them alone and leave the other out of step.
        if (pPadManager != nullptr && !cNetPadManager::m_bConnected)
            pPadManager->EnableDemoExit();
        break;
    case ET_TIMEOUT:
        TimeOut(event->Team);
        break;
    case ET_CHANGE_PLAYERS_ONTHEFLY:
        ChangePlayersOnTheFly(*event);
        break;
    case ET_DELAYED_PENALTY:
        // The side the penalty is against cannot score while it is delayed:
        // the other may trade its goalie for a skater.
        if (tTeam* side = SideOf(event->Team))
            if (side->m_pOtherTeam != nullptr)
                side->m_pOtherTeam->m_eIsGoaliePulled = GPR_DELAYED_PENALTY;
        break;
    case ET_PENALTY_EXPIRED:
        if (tTeam* side = SideOf(event->Team))
            side->UpdateFireMeter(FC_PENALTY_KILL);
        break;
    case ET_PBYP_SHOT_RESULT:
        if (event->SubType == SHOT_RESULT_SAVED && pPuck != nullptr &&
            (pPuck->m_eReleaseType == RT_BREAKAWAY || pPuck->m_bIsBreakawayShot))
            if (tTeam* shooting = SideOf(event->Team))
                if (shooting->m_pOtherTeam != nullptr)
                    shooting->m_pOtherTeam->UpdateFireMeter(FC_BREAKAWAY_SAVE);
        break;
    case ET_WINS_DRAW:
        if (tTeam* side = SideOf(event->Team))
            ++side->m_nFaceoffsWon;
        // A draw decided after the faceoff timed out or play was stopped
        // again must not start play a second time.
        if (ePlaySubState == PSS_DOING_FACEOFF)
            FaceoffWon();
        break;
    case ET_GAME_RESUMED:
        for (int k = 0; k < 2; ++k)
            if (tTeam* side = HomeThenAway(k))
                side->UpdateGoalieFatigueMultiplier();
        if (pHome != nullptr)
            CatchUp(*this, *pHome, true);
        break;
    case ET_SHOOTOUT_GOAL:
        if (SideOf(event->Team) != nullptr)
            ShootoutGoal(event->Team);
        break;
    case ET_GOAL:
        if (tTeam* side = SideOf(event->Team))
            Goal(*this, *side);
        break;
    case ET_PUCK_WENT_IN_NET:
        PuckWentInNet(*this, *event);
        break;
    case ET_CONTROLLER_CHANGED_SIDE:
        ControllerChangedSide();
        break;
    case ET_BREAKINPLAY:
        BreakInPlay(*this, *event);
        break;
    case ET_PUCK_WENT_OVER_GLASS:
        if (tEvent* e = MakeClearedEvent(ET_BREAKINPLAY, 0)) {
            e->SubType = FR_OVER_GLASS;
            e->v3Location = event->v3Location;
        }
        break;
    case ET_BLOCKED_SHOT:
        if (tTeam* side = SideOf(event->Team))
            side->UpdateFireMeter(FC_BLOCK_SHOT);
        break;
    case ET_BLOCKED_PASS:
        if (tTeam* side = SideOf(event->Team))
            side->UpdateFireMeter(FC_BLOCK_PASS);
        break;
    case ET_STICK_CHECK_SUCCEEDED:
        if (tTeam* side = PackedSide(event->Players[1]))
            side->UpdateFireMeter(FC_POKE_CHECK);
        break;
    case ET_HIT_SUCCEEDED:
        HitSucceeded(*event);
        break;
    case ET_PUCK_STOLEN:
        if (tTeam* side = SideOf(event->Team))
            if (event->v3Location.y * static_cast<float>(side->m_nDirection) > 0.0f)
                ++side->m_nOffensiveZoneSteals;
        break;
    case ET_PERIOD_START:
        PeriodStart(*this);
        break;
    case ET_PUCKHITBOARDS:
    case ET_PUCKHITGLASS:
    case ET_PUCKHITNET:
    case ET_PUCKHITPOST:
    case ET_PUCKHITPLAYER:
        PuckContact(*this, *event);
        break;
    case ET_PUCKHITICE:
        rPuckGravity = 9.8f;
        break;
    case ET_STICKHITPLAYER: {
        tPlayer* stick = PlayerOfBody(event->m_pBodies[0]);
        tPlayer* victim = PlayerOfBody(event->m_pBodies[1]);
        if (stick != nullptr && victim != nullptr && stick->nTeamType != victim->nTeamType)
            victim->StickHitPlayer(stick);
        break;
    }
    case ET_PERSONHITPERSON: {
        tPlayer* first = PlayerOfPersonWord(event->Players[0]);
        tPlayer* second = PlayerOfPersonWord(event->Players[1]);
        if (first != nullptr && second != nullptr) {
            first->CollidedWithPlayer(second, event->Intensity);
            second->CollidedWithPlayer(first, event->Intensity);
        }
        break;
    }
    case ET_ANIM_HELMET_OFF:
        if (tPlayer* p = PlayerOfPersonWord(event->SubType))
            p->DetachProp(ebp_Helmet);
        break;
    default:
        break;
    }
    return 0;
}
