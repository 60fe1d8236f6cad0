/*
 * Manages the two nets: their place in the table pVtab, the vertex grid of each net's face, and
 * the test for whether a person or puck is in front. The person and puck queries get a distance
 * from EntryTo and pass it with the position to IsObjectInFrontOfNet. pVtab should be set before
 * CreateNets, because a net registers only in its constructor.
 */
#include "Global/src/ai/net.h"
#include "Global/src/ai/aipuck.h"

#include "Global/src/ai/person.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// CreateNets and DestroyNets own both nets; the pointers are null before the first and after the
// second.
tNet* pPositiveNet = nullptr;
tNet* pNegativeNet = nullptr;

namespace {

// A goalie this close to his net is tending it, wherever he stands.
constexpr float kGoalieInNetDistance = 1.0f;

}  // namespace

tNet::tNet(int whichEnd) : tPhysicsNet(whichEnd)
{
    m_fGoalLine = static_cast<float>(nWhichEndOfIce) * GOAL_LINE_Y;
    m_VThandle = pVtab != nullptr ? pVtab->RegisterNet(this) : -1;
    BuildNetFace();
}

tNet::~tNet()
{
    // The table may already be gone at this point, in which case there is nothing to unregister
    // from.
    if (m_VThandle >= 0 && pVtab != nullptr)
        pVtab->UnregisterObject(m_VThandle);
    m_VThandle = -1;
}

// Row 0 is the top and column 0 the negative x side. N vertices span N - 1 gaps, hence the
// divisors. The size offset widens the face at both sides and the top, while the bottom stays on
// the ice.
void tNet::BuildNetFace()
{
    const float left = -POST_X - sfNetSizeOffset;
    const float top = CROSSBAR_HEIGHT + sfNetSizeOffset;
    const float dx = 2.0f * (POST_X + sfNetSizeOffset) / static_cast<float>(NUM_FACE_COLUMNS - 1);
    const float dz = top / static_cast<float>(NUM_FACE_ROWS - 1);
    const float y = static_cast<float>(nWhichEndOfIce) * GOAL_LINE_Y;
    for (int row = 0; row < NUM_FACE_ROWS; ++row) {
        // The last row lies on the ice exactly, not a rounding step above it.
        const float z = row == NUM_FACE_ROWS - 1 ? 0.0f : top - dz * static_cast<float>(row);
        for (int col = 0; col < NUM_FACE_COLUMNS; ++col) {
            // Taking the last column as -left keeps the two edges exactly symmetric.
            const float x = col == NUM_FACE_COLUMNS - 1 ? -left : left + dx * static_cast<float>(col);
            NetVerts[row][col].pos = bVector3(x, y, z);
            NetVerts[row][col].occluded = 0;
            NetVerts[row][col].closestDistSquared = 0.0f;
        }
    }
}

bool tNet::IsObjectInFrontOfNet(float maxDist, unsigned short angle, const bVector2& pos, const bPolar& polar) const
{
    if (polar.r > maxDist || pos.y > GOAL_LINE_Y || pos.y < -GOAL_LINE_Y)
        return false;
    const int a1 = bATan(pos.x + POST_X, pos.y - m_fGoalLine);
    const int a2 = bATan(pos.x - POST_X, pos.y - m_fGoalLine);
    const int a = angle;
    // The angles are 16-bit, with 0x8000 a half turn, and are taken from each post. With angle =
    // 4096 the positive net needs a1 >= 36864 and a2 <= 61439; the negative net mirrors this with
    // a1 <= 28672 and a2 >= 4096.
    if (nWhichEndOfIce > 0)
        return a1 >= 0x8000 + a && a2 <= 0xFFFF - a;
    return a1 <= 0x8000 - a && a2 >= a;
}

bPolar tNet::EntryTo(int handle, const bVector2& pos) const
{
    // Both ends must be registered for the table's entry to be used; otherwise the vector from pos
    // to the net is worked out here.
    if (pVtab != nullptr && pVtab->IsRegistered(handle) && pVtab->IsRegistered(m_VThandle))
        return *pVtab->GetEntry(handle, m_VThandle);
    const bVector2& at = const_cast<tNet*>(this)->GetPositionVector2();
    const bVector2 toNet(at.x - pos.x, at.y - pos.y);
    bPolar polar;
    bToPolar(&polar, &toNet);
    return polar;
}

bool tNet::IsPersonInFrontOfNet(tPerson* person, float maxDist, unsigned short angle) const
{
    const bVector4& at = person->Current().a.v4Position;
    const bVector2 pos(at.x, at.y);
    const bPolar polar = EntryTo(person->m_VThandle, pos);
    // This comes before the other checks, so such a goalie passes even behind the goal line or
    // with a maxDist below 1 m.
    if (person->ObjectType == GOALIE && polar.r < kGoalieInNetDistance)
        return true;
    return IsObjectInFrontOfNet(maxDist, angle, pos, polar);
}

bool tNet::IsPuckInFrontOfNet(tPuck* puck, float maxDist, unsigned short angle) const
{
    const bVector4& at = puck->Current().v4Position;
    const bVector2 pos(at.x, at.y);
    return IsObjectInFrontOfNet(maxDist, angle, pos, EntryTo(puck->m_VThandle, pos));
}

void CreateNets()
{
    // Clearing first means a repeated call does not leak the old pair, but pointers to those nets
    // kept elsewhere become invalid.
    DestroyNets();
    pPositiveNet = new tNet(1);
    pNegativeNet = new tNet(-1);
}

void DestroyNets()
{
    delete pNegativeNet;
    delete pPositiveNet;
    // Nulling both makes a second call harmless, since deleting a null pointer does nothing.
    pPositiveNet = pNegativeNet = nullptr;
}
