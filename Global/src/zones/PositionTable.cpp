/*
 * Answers who is where on the rink for a set of registered objects, and computes each answer only
 * when it is first asked for in a cycle. A query checks the handles, compares the stored stamp
 * with VectorCacheCycle, and on a mismatch asks the entries for fresh positions or velocities and
 * stamps the result. Pair answers are written for both directions at once. An object moved within
 * a cycle keeps its old answers until InvalidateEntry or the next cycle. Stamp 0 means not
 * computed, so the cycle must have left 0 before the first query.
 */
#include "Global/src/zones/PositionTable.h"

#include <cmath>
#include <cstring>

#include "Global/src/ai/net.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/phobject/PhysicsPuck.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"

tPositionTable* pVtab = nullptr;

// Height is dropped, as the table works in the plane of the ice. The returned reference is to
// vPos, which the next call overwrites.
const bVector2& tPlayerRegEntry::GetPositionVector()
{
    const bVector4& p = pPlayer->Current().a.v4Position;
    vPos = bVector2{p.x, p.y};
    return vPos;
}

bVector2 tPlayerRegEntry::GetVelocityVector()
{
    const bVector4& v = pPlayer->Current().b.v4Velocity;
    return bVector2{v.x, v.y};
}

const bVector2& tPuckRegEntry::GetPositionVector()
{
    vPos = pPuck->GetPositionVector2();
    return vPos;
}

bVector2 tPuckRegEntry::GetVelocityVector() { return pPuck->GetVelocityVector2(); }

const bVector2& tNetRegEntry::GetPositionVector()
{
    const bVector4& p = pNet->Current().v4Position;
    vPos = bVector2{p.x, p.y};
    return vPos;
}

bVector2 tNetRegEntry::GetVelocityVector()
{
    const bVector4& v = pNet->Current().v4Velocity;
    return bVector2{v.x, v.y};
}

// Reversing the index mirrors both row and column: zone 22 (row 5, column 2) becomes 9 (row 2,
// column 1).
const uint16_t zremap_direction[NUM_RINK_ZONES] = {31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                                   15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};

// Tests run from the lowest line upwards, so the first match decides. For example, (1, 10) lies in
// column 2 and between Hline2 and Hline1 in row 5, giving zone 4 * 5 + 2 = 22.
int GetZoneFromV2(const bVector2& p)
{
    int column;
    if (p.x < -ZoneColumnLineX)
        column = 0;
    else if (p.x < 0.0f)
        column = 1;
    else if (p.x < ZoneColumnLineX)
        column = 2;
    else
        column = 3;

    // The lines belong to the rows nearer the centre, so the halves are not
    // mirror images of each other at the boundaries.
    int row;
    if (p.y < -ZoneGoalLineY)
        row = 0;
    else if (p.y < -Hline1)
        row = 1;
    else if (p.y < -Hline2)
        row = 2;
    else if (p.y < 0.0f)
        row = 3;
    else if (p.y <= Hline2)
        row = 4;
    else if (p.y <= Hline1)
        row = 5;
    else if (p.y <= ZoneGoalLineY)
        row = 6;
    else
        row = 7;
    return 4 * row + column;
}

// Compares p only with the centre of the zone, not with its borders, so a caller who needs p
// inside the zone must test that separately. A point exactly on a centre line passes for either
// side, and a mask without side bits accepts any point.
bool CheckSubZone(const bVector2& p, int zone, unsigned char mask)
{
    if (zone < 0 || zone >= NUM_RINK_ZONES)
        return false;
    const float cx = ZoneCentreX[zone % 4];
    const float cy = ZoneCentreY[zone / 4];
    if (mask & szTop) {
        if (p.y < cy)
            return false;
    } else if (mask & szBottom) {
        if (p.y > cy)
            return false;
    }
    if (mask & szRight) {
        if (p.x < cx)
            return false;
    } else if (mask & szLeft) {
        if (p.x > cx)
            return false;
    }
    return true;
}

tPositionTable::tPositionTable()
{
    std::memset(rTable, 0, sizeof(rTable));
    std::memset(vTable, 0, sizeof(vTable));
    std::memset(nTimeStamp, 0, sizeof(nTimeStamp));
    std::memset(fClosingSpeed, 0, sizeof(fClosingSpeed));
    std::memset(nClosingTimeStamp, 0, sizeof(nClosingTimeStamp));
    std::memset(zTable, 0, sizeof(zTable));
    std::memset(nZoneTimeStamp, 0, sizeof(nZoneTimeStamp));
    VectorCacheCycle = 0;
}

tPositionTable::~tPositionTable()
{
    for (int i = 0; i < MAX_ENTRIES; ++i)
        UnregisterObject(i);
}

int tPositionTable::Register(tRegEntry* entry)
{
    for (int i = 0; i < MAX_ENTRIES; ++i) {
        if (rTable[i] == nullptr) {
            entry->nHandle = i;
            rTable[i] = entry;
            // Unregistering leaves the old cached answers behind, so a reused slot must be cleared
            // here or it would answer for its previous object within the same cycle.
            InvalidateEntry(i);
            return i;
        }
    }
    delete entry;
    return -1;
}

int tPositionTable::RegisterPlayer(tPhysicsBiped* body)
{
    return Register(bNEW(tPlayerRegEntry)(body));
}

int tPositionTable::RegisterPuck(tPhysicsPuck* puck)
{
    return Register(bNEW(tPuckRegEntry)(puck));
}

int tPositionTable::RegisterNet(tNet* net)
{
    return Register(bNEW(tNetRegEntry)(net));
}

void tPositionTable::UnregisterObject(int handle)
{
    if (!InRange(handle) || rTable[handle] == nullptr)
        return;
    // Only the entry is deleted; the body, puck or net it points to is left alone.
    delete rTable[handle];
    rTable[handle] = nullptr;
}

bPolar* tPositionTable::GetEntry(int i, int j)
{
    if (!IsRegistered(i) || !IsRegistered(j)) {
        // Reset on every miss, because the caller gets a writable pointer to this shared entry.
        mNoEntry = bPolar{0.0f, 0};
        return &mNoEntry;
    }
    if (nTimeStamp[i][j] == VectorCacheCycle)
        return &vTable[i][j];
    const bVector2 from = rTable[i]->GetPositionVector();
    const bVector2 to = rTable[j]->GetPositionVector();
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    const unsigned short a = bATan(dx, dy);
    vTable[i][j] = bPolar{r, a};
    // The way back is the same length and half a turn round; flipping the top bit adds 32768
    // modulo 65536, so 0x2000 becomes 0xA000.
    vTable[j][i] = bPolar{r, static_cast<unsigned short>(a ^ 0x8000)};
    nTimeStamp[i][j] = VectorCacheCycle;
    nTimeStamp[j][i] = VectorCacheCycle;
    return &vTable[i][j];
}

float tPositionTable::GetClosingSpeedEntry(int i, int j)
{
    if (!IsRegistered(i) || !IsRegistered(j))
        return 0.0f;
    if (nClosingTimeStamp[i][j] == VectorCacheCycle)
        return fClosingSpeed[i][j];
    const bVector2 from = rTable[i]->GetPositionVector();
    const bVector2 to = rTable[j]->GetPositionVector();
    bVector2 u{to.x - from.x, to.y - from.y};
    bNormalize(&u, &u);
    const bVector2 vi = rTable[i]->GetVelocityVector();
    const bVector2 vj = rTable[j]->GetVelocityVector();
    // Each velocity is projected on the unit vector from i to j: i at 5 m/s towards j and j at 3
    // m/s towards i give 5 - (-3) = 8. Swapping i and j flips both the vector and the subtraction,
    // so one value serves both directions.
    const float c = (vi.x * u.x + vi.y * u.y) - (vj.x * u.x + vj.y * u.y);
    fClosingSpeed[i][j] = c;
    fClosingSpeed[j][i] = c;
    nClosingTimeStamp[i][j] = VectorCacheCycle;
    nClosingTimeStamp[j][i] = VectorCacheCycle;
    ++HowOften;
    return c;
}

int tPositionTable::GetZoneEntry(int i)
{
    if (!IsRegistered(i))
        return 0;
    // Zone 0 is also a real corner zone, so the 0 returned above can only be told apart through
    // IsRegistered.
    if (nZoneTimeStamp[i] != VectorCacheCycle) {
        zTable[i] = GetZoneFromV2(rTable[i]->GetPositionVector());
        nZoneTimeStamp[i] = VectorCacheCycle;
    }
    return zTable[i];
}

void tPositionTable::InvalidateEntry(int i)
{
    if (!InRange(i))
        return;
    // Both the row and the column of i are cleared, since every pair is cached in both directions.
    for (int k = 0; k < MAX_ENTRIES; ++k) {
        nTimeStamp[i][k] = 0;
        nTimeStamp[k][i] = 0;
        nClosingTimeStamp[i][k] = 0;
        nClosingTimeStamp[k][i] = 0;
    }
    nZoneTimeStamp[i] = 0;
}
