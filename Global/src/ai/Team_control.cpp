// The side's human pads: a controller per pad the match gives the side, bound
// to one of its players on the ice and moved between them when the human
// switches, when players come and go and when a computer player takes the
// puck.

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"

namespace {

// The drawing bits the pads own: one per pad driving him, the carrier mark
// of a human and one more cleared with them.
constexpr unsigned PAD_BITS = 0xFFu;
constexpr unsigned HUMAN_CARRIER_BIT = 1u << 15;
constexpr unsigned CONTROL_BIT_19 = 1u << 19;
constexpr unsigned CONTROL_BITS = PAD_BITS | HUMAN_CARRIER_BIT | CONTROL_BIT_19;

// A player just left may not be picked over the others for this long.
constexpr float SELECT_HOLD_OFF = 0.5f;
// The goalie hold runs this long from a switch; past it the hold is over.
constexpr float GOALIE_SELECT_WINDOW = 2.0f;
// Where the play will be: the carrier's or the puck's place this far ahead.
constexpr float POINT_OF_PLAY_LEAD = 0.5f;
// The lowest skill at which a human may take the goalie in a regular match.
constexpr int GOALIE_SWITCH_MIN_SKILL = 2;
// The pads of the match data a shootout's shooter may be given.
constexpr int SHOOTOUT_PADS = 6;
// The positions a free pad tries, in order.
constexpr tPosition FREE_PAD_ORDER[] = {pCentre, pLeftDef, pRightDef, pLeftWing, pRightWing};

void ClearControlBits(tPlayer* p) { p->uDrawAttributes &= ~CONTROL_BITS; }

void LetGo(tController* c)
{
    if (c->pPlayer != nullptr) {
        c->pPlayer->SetController(nullptr);
        ClearControlBits(c->pPlayer);
    }
    c->pPlayer = nullptr;
    c->ResetActionMemory();
}

tGlobalPad* PadAt(int n)
{
    if (pPadManager == nullptr || n < 0 || n >= tGlobalPadManager::NUM_PADS)
        return nullptr;
    return pPadManager->m_aPads[n];
}

tGameData* MatchData()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->GetGameData() : nullptr;
}

int SkillLevel()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr && db->mGameSettings != nullptr ? db->mGameSettings->skillLevel : 0;
}

bVector2 Ahead(tPhysicsBiped& body)
{
    const bVector4& at = body.Current().a.v4Position;
    const bVector4& v = body.Current().b.v4Velocity;
    return bVector2(at.x + POINT_OF_PLAY_LEAD * v.x, at.y + POINT_OF_PLAY_LEAD * v.y);
}

// Where the human will want a player: with the carrier or the receiver of a
// pass, at the net right after a shot, else where the puck is going.
bVector2 PointOfPlay()
{
    tPuck* puck = pPuck;
    if (puck == nullptr)
        return bVector2(0.0f, 0.0f);
    if (puck->pOwner != nullptr)
        return Ahead(*puck->pOwner);
    if (puck->IsPassInProgress() && puck->m_pPassTarget != nullptr)
        return Ahead(*puck->m_pPassTarget);
    if (puck->m_nCollidedSinceRelease == 0 && puck->m_pPrevOwner != nullptr && puck->ShotReleased()) {
        if (tNet* net = puck->m_pPrevOwner->GetTheirNet())
            return net->GetPositionVector2();
    }
    const bVector4& at = puck->Current().v4Position;
    const bVector4& v = puck->Current().v4Velocity;
    return bVector2(at.x + POINT_OF_PLAY_LEAD * v.x, at.y + POINT_OF_PLAY_LEAD * v.y);
}

float DistanceSquared(tPlayer& p, const bVector2& point)
{
    const bVector4& at = p.Current().a.v4Position;
    const float dx = at.x - point.x, dy = at.y - point.y;
    return dx * dx + dy * dy;
}

// The old player may not be picked straight back, and his goalie hold ends.
void LeavePlayer(tPlayer* old)
{
    if (old == nullptr)
        return;
    RestartCountdown(old->m_pSelectClock, SELECT_HOLD_OFF);
    old->m_pGoalieSelectClock->Stop();
}

void StartGoalieHold(tPlayer* p)
{
    RestartClock(p->m_pGoalieSelectClock, GOALIE_SELECT_WINDOW);
}

}  // namespace

void tTeam::AssignControlToPlayer(int slot, int controllerIndex)
{
    if (slot < 0 || slot >= MAX_ON_ICE || controllerIndex < 0 || controllerIndex >= MAX_CONTROLLERS)
        return;
    tController* ctl = m_aControllers[controllerIndex];
    tPlayer* player = m_aNowPlaying[slot];
    if (ctl == nullptr || player == nullptr)
        return;
    if (tPlayer* old = ctl->pPlayer) {
        old->SetController(nullptr);
        ClearControlBits(old);
        // The human's meter lives with his pad; the player he leaves goes
        // back to the computer meter of the one he takes.
        if (!gbPlayerBasedTurbo && old != player)
            old->m_fComputerTurbo = player->m_fComputerTurbo;
    }
    if (player->m_pController != nullptr && player->m_pController != ctl)
        player->m_pController->pPlayer = nullptr;

    ClearControlBits(player);
    player->SetController(ctl);
    ctl->pPlayer = player;
    if (tGlobalPad* pad = ctl->GetPad())
        player->uDrawAttributes |= 1u << (pad->m_nGlobalPadNumber & 7);
    if (player->HasPuck())
        player->uDrawAttributes |= HUMAN_CARRIER_BIT;
}

void tTeam::FreeAllControllers()
{
    for (tController* c : m_aControllers)
        if (c != nullptr)
            LetGo(c);
}

void tTeam::ClaimControllers()
{
    // Keep the controllers whose pads still play for this side, in order.
    int kept = 0;
    for (int i = 0; i < m_nNumberControllers && i < MAX_CONTROLLERS; ++i) {
        tController* c = m_aControllers[i];
        if (c == nullptr)
            continue;
        tGlobalPad* pad = c->GetPad();
        if (pad != nullptr && pad->IsValid() && pad->m_nWhichTeam == m_nTeamType) {
            c->nListIndex = kept;
            m_aControllers[kept++] = c;
        } else {
            LetGo(c);
            delete c;
        }
    }
    for (int i = kept; i < MAX_CONTROLLERS; ++i)
        m_aControllers[i] = nullptr;

    // A controller for every pad of the side that has none yet. A pad that
    // is not there gets none: the next claim would only take it away again.
    for (int i = 0; i < tGlobalPadManager::NUM_PADS && kept < MAX_CONTROLLERS; ++i) {
        const int p = tGlobalPadManager::RemapPadIndex(i);
        tGlobalPad* pad = PadAt(p);
        if (pad == nullptr || pad->m_nWhichTeam != m_nTeamType || !pad->IsValid())
            continue;
        bool known = false;
        for (int k = 0; k < kept; ++k)
            known = known || m_aControllers[k]->GetUserID() == pad->m_nGlobalPadNumber;
        if (known)
            continue;
        tController* c = new tController(p);
        c->nListIndex = kept;
        m_aControllers[kept++] = c;
    }
    m_nNumberControllers = kept;

    // Outside running play a locked pad goes to the position its user chose,
    // read from the positions the skaters hold in running play.
    if (tGame::ePlaySubState != PSS_GAME_PLAY && MatchData() != nullptr) {
        tGameData* data = MatchData();
        for (int k = 0; k < kept; ++k) {
            tController* c = m_aControllers[k];
            tGlobalPad* pad = c->GetPad();
            if (pad == nullptr || !pad->m_Locked || c->nPadNumber < 0 || c->nPadNumber >= MAX_CONTROLLERS)
                continue;
            AssignPlayersToPositions(true);
            const int wanted = data->playerLocked[c->nPadNumber];
            auto onIceAt = [&](int position, bool allowPenalized) -> int {
                for (int s = 0; s < m_nNumOnIcePlayers && s < MAX_ON_ICE; ++s) {
                    tPlayer* p = m_aNowPlaying[s];
                    if (p != nullptr && p->m_ePosition == position &&
                        (allowPenalized || p->m_pPenaltyBoxEntry == nullptr))
                        return s;
                }
                return -1;
            };
            int slot = onIceAt(wanted, false);
            for (int position = pCentre; slot < 0 && position <= pRightWing; ++position) {
                bool named = false;
                for (int q = 0; q < MAX_CONTROLLERS; ++q)
                    named = named || data->playerLocked[q] == position;
                if (!named)
                    slot = onIceAt(position, false);
            }
            if (slot < 0)
                slot = onIceAt(wanted, true);
            for (int s = 0; slot < 0 && s < MAX_PLAYERS; ++s)
                if (m_aNowPlaying[s] != nullptr && m_aNowPlaying[s]->nRosterNumber == m_nPlayerLocked[c->nPadNumber])
                    slot = s;
            if (slot >= 0) {
                m_nPlayerLocked[c->nPadNumber] = m_aNowPlaying[slot]->nRosterNumber;
                AssignControlToPlayer(slot, k);
            }
            AssignPlayersToPositions(false);
        }
    }

    const bool bothHuman = pHome != nullptr && pAway != nullptr && pHome->m_nNumberControllers > 0 &&
                           pAway->m_nNumberControllers > 0;
    gStressAggressionMultiplier = bothHuman ? 1 : 2;
    UpdateGoalieFatigueMultiplier();
}

void tTeam::AssignFreeControllers()
{
    for (int k = 0; k < m_nNumberControllers && k < MAX_CONTROLLERS; ++k) {
        tController* c = m_aControllers[k];
        if (c == nullptr || c->pPlayer != nullptr)
            continue;
        bool placed = false;
        for (tPosition position : FREE_PAD_ORDER) {
            for (int s = 0; !placed && s < m_nNumOnIcePlayers && s < MAX_ON_ICE; ++s) {
                tPlayer* p = m_aNowPlaying[s];
                if (p != nullptr && p->m_ePosition == position && p->m_pController == nullptr) {
                    AssignControlToPlayer(s, k);
                    placed = true;
                }
            }
            if (placed)
                break;
        }
    }
}

void tTeam::AssignFreeControllersShootout()
{
    FreeAllControllers();
    // The one player the side has on the ice in an attempt stands in slot 0:
    // its shooter, or its goalie while the other side shoots.
    tGameData* data = MatchData();
    tPlayer* shooter = m_aNowPlaying[0];
    if (data == nullptr || shooter == nullptr)
        return;
    // A pad locked to his position takes him; otherwise the side's free pads
    // take him in turn, one a level.
    int chosen = -1;
    int freePads[SHOOTOUT_PADS];
    int numFree = 0;
    // In the game's numbering (on a link the master's pads first), so that
    // both linked consoles give the turn to the same man.
    for (int n = 0; n < SHOOTOUT_PADS; ++n) {
        const int pad = tGlobalPadManager::RemapPadIndex(n);
        if (pad < 0 || pad >= tGlobalPadManager::NUM_PADS)
            continue;
        if (data->padSides[pad] != m_nTeamType)
            continue;
        if (data->padLocked[pad] == 1) {
            if (chosen < 0 && data->playerLocked[pad] == shooter->GetControllerLockIndex())
                chosen = pad;
        } else {
            freePads[numFree++] = pad;
        }
    }
    if (chosen < 0 && numFree > 0) {
        const tNormalGame* game = pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL
                                      ? static_cast<const tNormalGame*>(pTheGame)
                                      : nullptr;
        const int level = game != nullptr ? game->m_nShootoutLevel : 0;
        chosen = freePads[level % numFree];
    }
    if (chosen < 0)
        return;
    for (int k = 0; k < m_nNumberControllers && k < MAX_CONTROLLERS; ++k) {
        if (m_aControllers[k] != nullptr && m_aControllers[k]->nPadNumber == chosen) {
            AssignControlToPlayer(0, k);
            return;
        }
    }
}

void tTeam::EnsureControl(int slot)
{
    if (slot < 0 || slot >= MAX_ON_ICE || m_aNowPlaying[slot] == nullptr || m_aNowPlaying[slot]->m_pController)
        return;
    for (int s = 0; s < m_nNumOnIcePlayers && s < MAX_ON_ICE; ++s) {
        tPlayer* p = m_aNowPlaying[s];
        if (p == nullptr || p->m_pController == nullptr || p->m_pController->IsLocked())
            continue;
        AssignControlToPlayer(slot, p->m_pController->nListIndex);
        return;
    }
}

void tTeam::SetPlayerLocked(int pad, int rosterNumber)
{
    if (pad >= 0 && pad < MAX_CONTROLLERS)
        m_nPlayerLocked[pad] = rosterNumber;
}

namespace {

// The index of a controller in the side's list, or -1 for another side's.
int IndexOf(const tTeam& side, const tController* c)
{
    for (int k = 0; k < side.m_nNumberControllers && k < tTeam::MAX_CONTROLLERS; ++k)
        if (side.m_aControllers[k] == c)
            return k;
    return -1;
}

}  // namespace

int tTeam::SwitchPlayers(tController* controller)
{
    const int index = IndexOf(*this, controller);
    if (index < 0)
        return 0;
    // One switch a frame: a second press in the same frame is the same press.
    if (controller->fLastChangeTime == gfRealTime)
        return -1;

    tPlayer* current = controller->pPlayer;
    const bVector2 play = PointOfPlay();
    int best = -1;
    float bestCount = 0.0f, bestDistance = 0.0f;
    for (int s = 0; s < m_nNumOnIcePlayers && s < MAX_ON_ICE; ++s) {
        tPlayer* p = m_aNowPlaying[s];
        if (p == nullptr || p == current || !p->IsSwitchable())
            continue;
        const float count = p->m_pSelectClock->counter;
        const float distance = DistanceSquared(*p, play);
        if (best < 0 || count > bestCount || (count == bestCount && distance < bestDistance)) {
            best = s;
            bestCount = count;
            bestDistance = distance;
        }
    }
    if (best < 0) {
        if (current != nullptr)
            StartGoalieHold(current);
        return -1;
    }

    LeavePlayer(current);
    controller->fLastChangeTime = gfRealTime;
    AssignControlToPlayer(best, index);
    tPlayer* chosen = m_aNowPlaying[best];
    StartGoalieHold(chosen);
    if (pEventManager != nullptr) {
        if (tEvent* e = pEventManager->MakeEvent(ET_SWITCH_PLAYERS)) {
            e->Team = m_nTeamType;
            e->Players[0] = chosen->nRosterNumber + 256 * m_nTeamType;
        }
    }
    return best;
}

int tTeam::SwitchToGoalie(tController* controller)
{
    const int index = IndexOf(*this, controller);
    if (index < 0)
        return 0;
    if (pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL)
        return -1;
    if ((pTheGame == nullptr || pTheGame->GetGameType() == GT_NORMAL) && SkillLevel() < GOALIE_SWITCH_MIN_SKILL)
        return -1;
    if (controller->fLastChangeTime == gfRealTime)
        return -1;
    tPlayer* goalie = GetGoalie();
    if (goalie == nullptr || goalie->m_pController != nullptr)
        return -1;

    int slot = -1;
    for (int s = 0; s < m_nNumOnIcePlayers && s < MAX_ON_ICE; ++s)
        if (m_aNowPlaying[s] == goalie)
            slot = s;
    LeavePlayer(controller->pPlayer);
    controller->fLastChangeTime = gfRealTime;
    AssignControlToPlayer(slot, index);
    return slot;
}

void tPlayer::HandControlToCarrier()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameSettings* settings = db != nullptr ? db->mGameSettings : nullptr;
    // A goalie the side leaves to the computer keeps his puck to himself.
    if (ObjectType == GOALIE && settings != nullptr && settings->goalieControl[m_pTeam == pHome ? 0 : 1] == 0)
        return;
    tPuck* puck = pPuck;
    tTeam* side = m_pTeam;
    if (puck == nullptr || side == nullptr || puck->m_bGiveAndGo || m_pController != nullptr)
        return;

    const bVector4& at = puck->Current().v4Position;
    const bVector2 puckAt(at.x, at.y);
    tController* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (int s = 0; s < side->m_nNumOnIcePlayers && s < tTeam::MAX_ON_ICE; ++s) {
        tPlayer* p = side->m_aNowPlaying[s];
        tController* c = p != nullptr ? p->m_pController : nullptr;
        if (c == nullptr || !c->IsValid() || c->IsLocked())
            continue;
        const float d = DistanceSquared(*p, puckAt);
        if (nearest == nullptr || d < nearestDistance) {
            nearest = c;
            nearestDistance = d;
        }
    }
    if (nearest == nullptr)
        return;
    const int index = IndexOf(*side, nearest);
    if (index >= 0)
        side->AssignControlToPlayer(m_nIndex, index);
}
