// The fighters: squaring up, the presses that win an exchange (a human's
// pad, a computer's timing and luck), the fighting state machine with its
// idle, punch, hit and knockout animations, whether a punch lands, and the
// blow taken.
#include <cmath>

#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/sound/Sound.h"

namespace {

// The fighting machine's states.
enum eFightingState : int {
    FIGHTING_IDLE = 0,
    FIGHTING_PUNCHING = 1,
    FIGHTING_HIT = 2,
    FIGHTING_KNOCKED_OUT = 3,
    NUM_FIGHTING_STATES = 4,
};

// A state's pad handler and its animation in each set: fighter 1 fights
// from the small set, fighter 0 from the medium one.
struct tFightAnimRow {
    tControllerContext context;
    int small;
    int medium;
};
const tFightAnimRow AnimLookup[NUM_FIGHTING_STATES] = {
    {&tPlayer::Joy_Fighting, ANM_SMALL_FIGHT_IDLE, ANM_MED_FIGHT_IDLE},
    {&tPlayer::Joy_Fighting, ANM_SMALL_LIGHT_PUNCH1, ANM_MED_LIGHT_PUNCH1},
    {&tPlayer::Joy_Fighting, ANM_SMALL_LPUNCH1_REACTION, ANM_MED_LPUNCH1_REACTION},
    {&tPlayer::Joy_Fighting, ANM_SMALL_BIG_KNOCKOUT, ANM_MED_BIG_KNOCKOUT},
};

// The light punch: which fist leads in each set, what it aims at, what it
// does to the man it lands on, and the frames in which it can land and in
// which a second punch asked for starts at once.
struct tPunch {
    eBipedJointIndex smallFist;
    eBipedJointIndex mediumFist;
    eBipedJointIndex target;
    bool headTarget;
    int victimState;
    float blockedDamage;
    float damage;
    float connectFirst, connectLast;
    float comboFirst, comboLast;
};
const tPunch& LightPunch()
{
    // The damage values are the handling's, read when the table is first
    // used.
    static const tPunch punch = {eBJI_L_Finger1, eBJI_R_Finger1, eBJI_Head, true, FIGHTING_HIT,
                                 gBlockedLightPunchDamage, gLightPunch1Damage, 0.0f, 4.0f, 6.0f, 12.0f};
    return punch;
}
// Frames of a hit reaction in which the victim cannot be hit again.
constexpr float HIT_GUARD_LAST = 2.0f;

// The buttons of a press, in the order of the prompt's button numbers.
constexpr int FIGHT_BUTTONS[4] = {PAD_LIGHT_PUNCH, PAD_HEAVY_PUNCH, PAD_BLOCK, PAD_GRAB};

constexpr float RUMBLE_KNOCKOUT = 1.0f;
constexpr float RUMBLE_PUNCH = 0.25f;
constexpr int PERCENT = 100;

bool SmallSet(const tPerson& p) { return p.m_nActionSubState == 2; }

int SetAnim(const tPerson& p, int state) { return SmallSet(p) ? AnimLookup[state].small : AnimLookup[state].medium; }

int Side(const tPlayer& p) { return p.nTeamType == 1 ? 1 : 0; }

// Presses count only in the tug of war of a fight under way.
bool PressesCount()
{
    return pFightManager != nullptr && pFightManager->pCurrentFight != nullptr &&
           pFightManager->pCurrentFight->eFightState == FS_ACTIVE && pFightManager->GetCanTryPunch();
}

// A press for the side: a step towards the punch, or a wrong one back
// (never below nothing); the prompt shows where the side stands.
void Press(int side, float step)
{
    float& energy = pFightManager->Energy(side);
    energy = std::fmax(0.0f, energy + step);
    if (tEvent* e = MakeClearedEvent(ET_FIGHT_TRYPUNCH)) {
        e->SubType = side;
        e->SubType2 = 0;
        e->Intensity = energy / static_cast<float>(pFightManager->GetEnergyToPunch());
    }
}


bVector3 Position3(tPlayer& p)
{
    const bVector4& at = p.Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

}  // namespace

void tPerson::AfterPunch()
{
    m_eAnimHint = AH_NONE;
    m_nActionTemp = 0;
}

void tPlayer::InitiateFight(tPlayer* opponent)
{
    m_eAnimHint = AH_NONE;
    bCanCollideWithBipeds = 0;
    const bVector4& at = Current().a.v4Position;
    m_vDesiredXY = bVector2(at.x, at.y);
    m_pActionOpponent = opponent;
    NewStateMachine(SM_FIGHTING, FIGHTING_IDLE);
    m_eCurrentDesire |= D_FIGHT;
    DetachProp(ebp_LeftGlove);
    DetachProp(ebp_RightGlove);
    AddTek(this, FIGHTER_TEK, FIGHTER_TEK_PRIORITY);
    if (m_pTeam != nullptr)
        m_pTeam->EnsureControl(m_nIndex);
}

void tPlayer::dFighting()
{
    if (m_pController == nullptr && gLogic != 0 && gbFight_AIFights != 0 && PressesCount()) {
        tFighterData& data = pFightManager->pCurrentFight->FighterData[Side(*this)];
        // The draw is made only once his hands are ready again.
        if (data.mfButtonTimer >= pFightManager->GetDifficulty() &&
            GameRandomDebug(PERCENT, __FILE__, __LINE__) < pFightManager->GetDelay()) {
            data.mfButtonTimer = 0.0f;
            Press(Side(*this), 1.0f);
        }
    }
    NewStateMachine(SM_FIGHTING, FIGHTING_IDLE);
    CallStateMachine();
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

void tPlayer::Joy_Fighting()
{
    if (m_pController == nullptr || !PressesCount())
        return;
    const int side = Side(*this);
    for (int button = 0; button < 4; ++button)
        if (m_pController->JustPressed(FIGHT_BUTTONS[button]))
            Press(side, button == pFightManager->mSpinButton[side] ? 1.0f : -1.0f);
}

void tPlayer::smFighting()
{
    const tPunch& punch = LightPunch();
    switch (m_nStateVariable) {
    case FIGHTING_IDLE:
        // A punch is only thrown through the fight's exchanges.
        if (m_eAnimHint == AH_HEAVY_PUNCH || m_eAnimHint == AH_LIGHT_PUNCH)
            m_eAnimHint = AH_NONE;
        break;
    case FIGHTING_PUNCHING:
        m_nActionTemp = 1;
        if (m_eAnimHint == AH_LIGHT_PUNCH) {
            if (CheckTriggerRange(punch.comboFirst, punch.comboLast)) {
                m_eAnimHint = AH_NONE;
                NewAnimState(SetAnim(*this, FIGHTING_PUNCHING), true, false);
            } else {
                m_eNextAnim = SetAnim(*this, FIGHTING_PUNCHING);
                m_nNextStateVariable = FIGHTING_PUNCHING;
            }
        } else {
            m_eNextAnim = SetAnim(*this, FIGHTING_IDLE);
            m_nNextStateVariable = FIGHTING_IDLE;
        }
        // Installed after a restart, which drops the clean-up of the punch
        // it cut short.
        fpAnimCleanupCallback = &tPerson::AfterPunch;
        break;
    case FIGHTING_HIT:
        if (m_pController == nullptr && !ClockRunning(m_pBlockClock) && m_eAnimHint == AH_BLOCK) {
            m_eAnimHint = AH_NONE;
        } else {
            m_eNextAnim = SetAnim(*this, FIGHTING_IDLE);
            m_nNextStateVariable = FIGHTING_IDLE;
        }
        break;
    default:
        break;
    }
    const int state = m_nStateVariable;
    if (state < 0 || state >= NUM_FIGHTING_STATES)
        return;
    m_pControllerContext = AnimLookup[state].context;
    NewAnimState(SetAnim(*this, state), false, false);
}

bool tPlayer::IsPunching(bool) const
{
    if (m_eCurrentStateMachine != SM_FIGHTING || m_nStateVariable != FIGHTING_PUNCHING)
        return false;
    const tPunch& punch = LightPunch();
    // The frame test only reads his animation.
    return const_cast<tPlayer*>(this)->CheckTriggerRange(punch.connectFirst, punch.connectLast);
}

void tFight::CheckForPunchConnects()
{
    const tPunch& punch = LightPunch();
    for (int side = 0; side < 2; ++side) {
        tPlayer* puncher = pFighters[side];
        tPlayer* victim = pFighters[1 - side];
        if (puncher == nullptr || victim == nullptr || !puncher->IsPunching(false))
            continue;
        if (victim->m_nStateVariable == FIGHTING_KNOCKED_OUT ||
            (victim->m_nStateVariable == FIGHTING_HIT && victim->CheckTriggerRange(0.0f, HIT_GUARD_LAST)))
            continue;
        const bVector3 fist = puncher->GetJointCentre(SmallSet(*puncher) ? punch.smallFist : punch.mediumFist);
        const bVector3 target = punch.headTarget ? FightHeadTarget(*victim) : victim->GetJointCentre(punch.target);
        const float reach = punch.headTarget ? gFistHeadConnectDist : gFistBodyConnectDist;
        const float dx = fist.x - target.x, dy = fist.y - target.y, dz = fist.z - target.z;
        // A fist that has gone past the target along the line between the
        // two fighters landed on its way.
        const float towards = victim->Current().a.v4Position.y - puncher->Current().a.v4Position.y;
        const bool passed = towards >= 0.0f ? fist.y > target.y : fist.y < target.y;
        if (dx * dx + dy * dy + dz * dz > reach * reach && !passed)
            continue;
        const bool knockout = pFightManager != nullptr && pFightManager->Health(1 - side) <= 0.0f;
        if (knockout)
            MakeClearedEvent(ET_FIGHT_OVER);
        victim->InitiatePunched(puncher, knockout, false);
        if (punch.headTarget)
            PostFightFirework(*puncher, target);
    }
}

void tPlayer::InitiatePunched(tPlayer* puncher, bool knockout, bool flag)
{
    const tPunch& punch = LightPunch();
    if (tEvent* e = MakeClearedEvent(ET_PUNCH_CONNECTED, puncher != nullptr ? Side(*puncher) : 0)) {
        e->SubType = flag ? 1 : 0;
        e->SubType2 = punch.damage > gMajorPunchDamage ? 1 : 0;
        e->Players[0] = puncher != nullptr ? PersonWord(*puncher) : -1;
        e->Players[1] = PersonWord(*this);
    }
    // Whatever his side had going is off.
    if (m_pTeam != nullptr)
        for (int i = 0; i < m_pTeam->m_nNumOnIcePlayers && i < tTeam::MAX_ON_ICE; ++i)
            if (tPlayer* p = m_pTeam->m_aNowPlaying[i])
                p->m_pActionClock->Reset(0.0f, p->m_pActionClock->end, p->m_pActionClock->fTimeScale);
    m_pBrainPC = nullptr;
    if (m_pController != nullptr)
        if (tEvent* e = MakeClearedEvent(ET_RUMBLE_HIT)) {
            e->SubType = m_pController->nPadNumber;
            e->Intensity = knockout ? RUMBLE_KNOCKOUT : RUMBLE_PUNCH;
        }
    if (pSndFX != nullptr && puncher != nullptr)
        pSndFX->PlaySoundEffect(ET_SE_ANIM_PUNCH_CONNECTED, Position3(*puncher), 0, nRosterNumber, nTeamType);
    m_nStateVariable = knockout ? FIGHTING_KNOCKED_OUT : punch.victimState;
    NewAnimState(SetAnim(*this, m_nStateVariable), true, false);
}
