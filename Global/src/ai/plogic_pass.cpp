// Passing: for now only the centre's pass off a won draw. The passer picks
// the team-mate nearest the aim of his stick, the defence first, and the
// puck leaves the stick along that aim.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Faceoff-receiver penalty by position (centre, defence, wings), in units of
// 0x2000: a draw goes back to the defence before a winger, to a winger
// before the centre.
int g_nFaceoffWeightings[5] = {2, 0, 0, 1, 1};

namespace {

constexpr float kFaceoffPassSpeed = 10.0f;

// The bearing from one player to another, from the position table when both
// are in it.
unsigned short BearingTo(tPlayer& from, tPlayer& to)
{
    if (pVtab != nullptr && pVtab->IsRegistered(from.m_VThandle) && pVtab->IsRegistered(to.m_VThandle))
        return pVtab->GetEntry(from.m_VThandle, to.m_VThandle)->a;
    const bVector4& a = from.Current().a.v4Position;
    const bVector4& b = to.Current().a.v4Position;
    return bATan(b.x - a.x, b.y - a.y);
}

int FaceoffWeighting(tPosition position)
{
    // The extra skater takes a winger's place.
    if (position < pCentre || position > pRightWing)
        return g_nFaceoffWeightings[pLeftWing];
    return g_nFaceoffWeightings[position];
}

}  // namespace

void PostWinsDraw(const tPlayer& winner, const tPlayer* receiver)
{
    if (pEventManager == nullptr)
        return;
    tEvent* e = pEventManager->MakeEvent(ET_WINS_DRAW);
    if (e == nullptr)
        return;
    e->Team = winner.nTeamType;
    e->Players[0] = winner.nRosterNumber + 256 * winner.nTeamType;
    e->SubType = winner.m_eNextAction;
    const tTeam* other = winner.m_pTeam != nullptr ? winner.m_pTeam->m_pOtherTeam : nullptr;
    const tPlayer* loser = other != nullptr ? other->GetPlayerFromPosition(pCentre) : nullptr;
    e->Players[1] = loser != nullptr ? loser->nRosterNumber + 256 * loser->nTeamType : -1;
    e->SubType2 = loser != nullptr ? loser->m_eNextAction : A_NONE;
    e->Players[2] = receiver != nullptr ? receiver->nRosterNumber + 256 * receiver->nTeamType : -1;
    const bool home = winner.m_pTeam == nullptr || winner.m_pTeam->m_nTeamType == 0;
    e->d.EightBytes[0] = static_cast<unsigned char>(home ? g_nFaceoffHomeUserID : g_nFaceoffAwayUserID);
    e->d.EightBytes[1] = static_cast<unsigned char>(home ? g_nFaceoffAwayUserID : g_nFaceoffHomeUserID);
}

tPlayer* tPlayer::PickPassReceiverFaceoff()
{
    const tTeam* side = m_pTeam;
    if (side == nullptr)
        return nullptr;
    tPlayer* best = nullptr;
    int bestCost = 0x10000;
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_ON_ICE; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == this || !mate->IsOnIce() || mate->IsDown())
            continue;
        const int off = std::abs(static_cast<int16_t>(static_cast<unsigned short>(BearingTo(*this, *mate) - m_aPassDirection)));
        const int cost = off + FaceoffWeighting(mate->m_ePosition) * 0x2000;
        if (cost < bestCost) {
            bestCost = cost;
            best = mate;
        }
    }
    return best;
}

void tPlayer::FaceoffPass()
{
    tPuck* puck = pPuck;
    if (!HasPuck() || puck == nullptr)
        return;
    tPlayer* receiver = m_pPassTarget;
    PostWinsDraw(*this, receiver);
    const bVector3 velocity(kFaceoffPassSpeed * bCos(m_aPassDirection), kFaceoffPassSpeed * bSin(m_aPassDirection),
                            0.0f);
    if (receiver != nullptr)
        receiver->InitiateReceivePass(kFaceoffPassSpeed, velocity, m_bTurboAction != 0);
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(ET_SE_ANIM_STICK_SCRAPE, bVector3(0.0f, 0.0f, 0.0f), 1, -1, -1);
    puck->SetIntendedReceiver(receiver);
    if (receiver != nullptr) {
        receiver->m_pDisablePuckCollision->Reset(0.0f, 2.0f, 1.0f);
        receiver->m_pDisablePuckCollision->Start();
    }
    puck->ClearOwner(RT_PASS);
    puck->Shoot(velocity, bVector3(-0.01f, 0.0f, 0.0f));
    SetDisablePickup(gShotDisablePickupMaxTime, false);
}

// ---------------------------------------------------------------------------
// The pass lanes, as a defender who would cut one reads them.

namespace {

// Distance from one body to another: the position table's when both are in
// it, else from the two positions.
float DistanceBetween(int from, const bVector2& fromAt, int to, const bVector2& toAt)
{
    if (pVtab != nullptr && pVtab->IsRegistered(from) && pVtab->IsRegistered(to))
        return pVtab->GetEntry(from, to)->r;
    return std::hypot(toAt.x - fromAt.x, toAt.y - fromAt.y);
}

bVector2 PlanarOf(const bVector4& at) { return bVector2(at.x, at.y); }

}  // namespace

void tPlayer::CalcDistance2Corridor(const bVector2& puckDirection, bVector2& retval)
{
    const bVector2 puck = PlanarOf(pPuck->Current().v4Position);
    const bVector2 me = PlanarOf(Current().a.v4Position);
    const bVector2 v(me.x - puck.x, me.y - puck.y);
    const float dd = puckDirection.x * puckDirection.x + puckDirection.y * puckDirection.y;
    const float k = dd > 1e-8f ? (v.x * puckDirection.x + v.y * puckDirection.y) / dd : 1.0f;
    retval = bVector2(k * puckDirection.x - v.x, k * puckDirection.y - v.y);
}

bool tPlayer::CalcDistance2PassCorridor(bVector2& retval, bVector2& v2PuckDirection)
{
    if (pPuck == nullptr)
        return false;
    if (pPuck->pOwner != nullptr)
        return CalcDistance2PassCorridorFromPuckOwner(retval, v2PuckDirection);
    tPlayer* target = pPuck->m_pPassTarget;
    if (target == nullptr)
        return false;
    const bVector2 puck = PlanarOf(pPuck->Current().v4Position);
    const bVector2 me = PlanarOf(Current().a.v4Position);
    const float mine = DistanceBetween(m_VThandle, me, pPuck->m_VThandle, puck);
    const float theirs =
        DistanceBetween(target->m_VThandle, PlanarOf(target->Current().a.v4Position), pPuck->m_VThandle, puck);
    if (mine > theirs)
        return false;
    const bVector2 dir(target->m_v2ActionXY.x - puck.x, target->m_v2ActionXY.y - puck.y);
    v2PuckDirection = dir;
    // Behind the puck he can only chase it.
    if ((me.x - puck.x) * dir.x + (me.y - puck.y) * dir.y < 0.0f)
        return false;
    CalcDistance2Corridor(dir, retval);
    return true;
}

bool tPlayer::CalcDistance2PassCorridorFromPuckOwner(bVector2& v2Me2PassCorridor, bVector2& v2PuckDirection)
{
    const tPlayer* owner = pPuck != nullptr ? pPuck->pOwner : nullptr;
    const tTeam* side = owner != nullptr ? owner->m_pTeam : nullptr;
    if (side == nullptr)
        return false;
    const bVector2 from = pPuck->m_v2DampenedPosition;
    float best = 10000.0f;
    bool found = false;
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == owner || mate == this)
            continue;
        const bVector3 blade = mate->GetStickBladeInWorldSpace();
        const bVector2 b(blade.x, blade.y);
        if (!BetweenPoints(b, from))
            continue;
        const bVector2 dir(b.x - from.x, b.y - from.y);
        bVector2 offset;
        CalcDistance2Corridor(dir, offset);
        // A near lane counts for more than a long one the same distance off.
        const float metric = offset.x * offset.x + offset.y * offset.y + (dir.x * dir.x + dir.y * dir.y) / 16.0f;
        if (metric < best) {
            best = metric;
            v2Me2PassCorridor = offset;
            v2PuckDirection = dir;
            found = true;
        }
    }
    return found;
}
