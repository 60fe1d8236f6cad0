// What a play's roles and things are on the ice: the position a role names,
// the player, place, speed and rink zone of a target, and a player's
// ratings as the condition tests compare them.
#include "Global/src/ai/PlayEngine.h"

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/zones/PositionTable.h"

namespace {

using plogic::Planar;
using plogic::PlanarVelocity;
using plogic::ZoneOf;

// The roles whose player moves with his own velocity; an extra skater is
// not among them and reads as standing still.
constexpr uint32_t MOVING_ROLES = TG_CENTRE | TG_LEFTWINGER | TG_RIGHTWINGER | TG_LEFTDEFENSE | TG_RIGHTDEFENSE |
                                  TG_GOALIE;

// The order in which a set of target bits is taken apart: the skaters
// first, so that a play's roles are matched before the things it names.
constexpr uint32_t SINGLE_TARGET_ORDER[] = {TG_CENTRE,       TG_LEFTWINGER,  TG_RIGHTWINGER, TG_LEFTDEFENSE,
                                            TG_RIGHTDEFENSE, TG_EXTRASKATER, TG_CARRIER,     TG_PUCK,
                                            TG_NET,          TG_GOALIE};

}  // namespace

tPlayer* tPlayEngine::SkaterCarrier()
{
    if (pPuck == nullptr || pPuck->pOwner == nullptr || pPuck->pOwner->ObjectType == GOALIE)
        return nullptr;
    return pPuck->pOwner;
}

tNet* tPlayEngine::OwnNet(const tTeam* team)
{
    if (team == nullptr)
        return nullptr;
    return team->m_nDirection == -1 ? pPositiveNet : pNegativeNet;
}

tPosition tPlayEngine::Target2Pos(uint32_t target)
{
    switch (target) {
    case TG_CENTRE:
        return pCentre;
    case TG_LEFTDEFENSE:
        return pLeftDef;
    case TG_RIGHTDEFENSE:
        return pRightDef;
    case TG_LEFTWINGER:
        return pLeftWing;
    case TG_RIGHTWINGER:
        return pRightWing;
    case TG_GOALIE:
        return pGoal;
    case TG_EXTRASKATER:
        return pExtraSkater;
    case TG_CARRIER:
        if (tPlayer* carrier = SkaterCarrier())
            return carrier->m_ePosition;
        return pInvalid;
    default:
        return pInvalid;
    }
}

uint32_t tPlayEngine::GetSingleTarget(uint32_t bits)
{
    for (uint32_t one : SINGLE_TARGET_ORDER) {
        if ((bits & one) == 0)
            continue;
        // A goalie with the puck ends the list: he is never a play's carrier.
        if (one == TG_CARRIER && pPuck != nullptr && pPuck->pOwner != nullptr && pPuck->pOwner->ObjectType == GOALIE)
            return 0;
        return one;
    }
    return 0;
}

int tPlayEngine::GetZoneFromTarget(uint32_t target, tTeam* team) const
{
    const uint32_t bare = target & ~static_cast<uint32_t>(TG_OPPONENT);
    int zone = -1;
    if ((bare & (TG_PUCK | TG_CARRIER)) != 0 && pPuck != nullptr) {
        zone = pPuck->pOwner != nullptr ? ZoneOf(*pPuck->pOwner) : pPuck->m_nZone;
    } else if (team != nullptr) {
        if (tPlayer* p = team->GetPlayerFromTarget(bare))
            zone = ZoneOf(*p);
    }
    if (zone < 0 || zone >= NUM_RINK_ZONES)
        zone = team == pCurrentTeam ? 0 : NUM_RINK_ZONES - 1;
    // Into the frame of the side running the playbook: once for a side
    // attacking towards -y, once more for a side that is not the one asking.
    if (team != nullptr && team->m_nDirection == -1)
        zone = zremap_direction[zone];
    if (team != pCurrentTeam)
        zone = zremap_direction[zone];
    return zone;
}

bVector2 tPlayEngine::GetPositionFromTarget(uint32_t target, tTeam* team) const
{
    const uint32_t bare = target & ~static_cast<uint32_t>(TG_OPPONENT);
    if ((bare & TG_PUCK) != 0) {
        if (pPuck == nullptr)
            return bVector2(0.0f, 0.0f);
        // A pass under way is as good as in its receiver's hands.
        if (pPuck->IsPassInProgress())
            return Planar(*pPuck->m_pPassTarget);
        if (pPuck->pOwner != nullptr)
            return Planar(*pPuck->pOwner);
        return pPuck->GetPositionVector2();
    }
    if ((bare & TG_NET) != 0) {
        tNet* net = OwnNet(team);
        if (net == nullptr)
            return bVector2(0.0f, 0.0f);
        const bVector4& at = net->Current().v4Position;
        return bVector2(at.x, at.y);
    }
    if ((bare & TG_CARRIER) != 0) {
        if (pPuck == nullptr)
            return bVector2(0.0f, 0.0f);
        return pPuck->pOwner != nullptr ? Planar(*pPuck->pOwner) : pPuck->GetPositionVector2();
    }
    tPlayer* p = team != nullptr ? team->GetPlayerFromTarget(bare) : nullptr;
    return p != nullptr ? Planar(*p) : bVector2(0.0f, 0.0f);
}

bVector2 tPlayEngine::GetVelocity2FromTarget(uint32_t target, tTeam* team) const
{
    const uint32_t bare = target & ~static_cast<uint32_t>(TG_OPPONENT);
    if ((bare & TG_NET) != 0)
        return bVector2(0.0f, 0.0f);
    if ((bare & TG_PUCK) != 0)
        return pPuck != nullptr ? pPuck->GetVelocityVector2() : bVector2(0.0f, 0.0f);
    if ((bare & TG_CARRIER) != 0) {
        if (pPuck == nullptr)
            return bVector2(0.0f, 0.0f);
        return pPuck->pOwner != nullptr ? PlanarVelocity(*pPuck->pOwner) : pPuck->GetVelocityVector2();
    }
    if ((bare & MOVING_ROLES) == 0 || team == nullptr)
        return bVector2(0.0f, 0.0f);
    tPlayer* p = team->GetPlayerFromTarget(bare);
    return p != nullptr ? PlanarVelocity(*p) : bVector2(0.0f, 0.0f);
}

int tPlayEngine::GetAttribute(const tFEPlayer& record, int selector)
{
    // The current rating of each, which every computation reads.
    switch (selector) {
    case 0:
        return record.overall;
    case 1:
        return record.speed[0];
    case 2:
        return record.balance[0];
    case 3:
        return record.passing[0];
    case 4:
        return record.checking[0];
    case 6:
        return record.aggressive[0];
    case 7:
        return record.shooting[0];
    default:
        return 0;
    }
}
