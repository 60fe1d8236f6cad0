// Stand-in for the head cluster packing until the skinned-mesh packing is
// in: strip counts and the packed-vector unpacking only, no packets.
#include <cstring>

#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/PolySkel.h"

BonePacketCluster::~BonePacketCluster()
{
    bFree(m_DisplayPacketBuffer);
}

HeadPacketCluster::HeadPacketCluster(unsigned int numIndices, int materialIndex)
{
    m_NumVerts = numIndices;
    m_MatIndex = materialIndex;
    // A strip holds 48 vertices, but each later one repeats two, so 46 are new. The rounded-up
    // count is one too high when the last strip would hold under three: 48 indices give 2, then 50
    // % 48 = 2 drops it to 1, while 49 keep 2.
    m_NumStrips = (numIndices + 45) / 46;
    if (m_NumStrips > 1 && (numIndices + 2 * (m_NumStrips - 1)) % 48 < 3)
        --m_NumStrips;
}

HeadPacketCluster::~HeadPacketCluster()
{
    bFree(m_PacketList);
}

void HeadPacketCluster::ConvertCluster(const uint16_t*, const void*, unsigned int) {}
void HeadPacketCluster::DrawCluster(uint64_t*&, bool, uint64_t, PolySkelMorph*) {}
void HeadPacketCluster::SkipCluster(PolySkelMorph*) {}
unsigned int HeadPacketCluster::CalcStripSize(unsigned int, unsigned int) { return 0; }

void ConvertXBoxPackedVertex(bVector3* out, unsigned int packed)
{
    auto field = [](unsigned int value, int bits) {
        // Sign-extends the field: eleven set bits read as 2047, and taking off 2048 gives -1.
        int v = static_cast<int>(value & ((1u << bits) - 1));
        if (v & (1 << (bits - 1)))
            v -= 1 << bits;
        return v;
    };
    // The divisors map the largest positive field to 1.0; the lowest, -1024, lands slightly below
    // -1.
    out->x = static_cast<float>(field(packed, 11)) / 1023.0f;
    out->y = static_cast<float>(field(packed >> 11, 11)) / 1023.0f;
    out->z = static_cast<float>(field(packed >> 22, 10)) / 511.0f;
}
