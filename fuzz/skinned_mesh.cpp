// Skinned meshes: arbitrary bytes as the payload of a mesh chunk, read, and
// when accepted converted, marked for reflection and drawn (pose and every
// cluster, with textures on every material) into a buffer. The chunk lies in
// memory the sanitiser watches and is exactly as large as the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bWare/inc/bChunk.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/PolySkel.h"
#include "psx2/src/humanPSX/HumanMaterials.h"

namespace {
volatile uint32_t gTouched;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DadiTexture* texture = [] {
        eeSetWarningsQuiet(true);
        HumanMaterials::Initialize();
        DadiTexture* t = new DadiTexture;
        t->isInVram = 1;
        t->TEX0 = 0x1234;
        for (int m = 0; m < materialCount; ++m)
            humanMaterials[m].m_pTexture = t;
        return t;
    }();
    (void)texture;
    if (size > (1u << 24))
        return 0;

    const size_t total = size + bChunk::HEADER_SIZE;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(total));
    const uint32_t id = 0x5850736B;
    const int32_t payload = static_cast<int32_t>(size);
    std::memcpy(block, &id, 4);
    std::memcpy(block + 4, &payload, 4);
    if (size)
        std::memcpy(block + 8, data, size);
    bChunk chunk(block, block + total, block + total, "fuzz.bin");

    PolySkel* mesh = new PolySkel;
    if (mesh->BuildFrom(&chunk)) {
        std::free(block);
        block = nullptr;
        mesh->ConvertPSX();
        mesh->BuildReflection(size > 0 && (data[0] & 1));
        uint32_t sum = 0;
        for (auto& group : mesh->bonePacket)
            for (int c = 0; c < group.count; ++c)
                for (uint32_t b = 0; b < group.clusters[c]->m_BufferSize; ++b)
                    sum += group.clusters[c]->m_DisplayPacketBuffer[b];

        std::vector<bMatrix4x4> posed(PolySkel::SKELETON_JOINTS);
        bMatrix4x4 world = {};
        mesh->pJM = posed.data();
        mesh->pWM = &world;
        std::vector<uint64_t> packet(2 * 4096);
        PolySkelPacketBuilder pose(packet.data(), 4096);
        mesh->WritePose(pose, 1.0f);
        PolySkelPacketBuilder draw(packet.data(), 4096);
        mesh->RenderInto(&draw, nullptr, 0, size > 1 && (data[1] & 1));
        sum += static_cast<uint32_t>(draw.At() - packet.data());
        gTouched = sum;
    }
    delete mesh;
    std::free(block);
    return 0;
}
