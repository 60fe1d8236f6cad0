// A model file's block that holds no objects still has a texture-name table
// to end it: an empty block that is whole adds nothing, one that is damaged
// refuses the whole file like any other damaged block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bWare/inc/bMemory.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "tests/common/LittleEndian.h"

namespace {

using testbytes::Bytes;
using testbytes::U32;

// A block of one object "Solo" with one cluster of three vertices, and one
// texture name.
Bytes OneObjectBlock()
{
    Bytes b;
    U32(b, SLD_MAGIC);
    U32(b, 0);
    U32(b, 1);
    char name[SLD_NAME_BYTES] = "Solo";
    b.insert(b.end(), name, name + SLD_NAME_BYTES);
    U32(b, 1);      // clusters
    U32(b, 0);      // material
    U32(b, 3);      // vertices
    for (int i = 0; i < 3 * 3 * 4; ++i)
        U32(b, 0);
    U32(b, 1);
    char texture[SLD_NAME_BYTES] = "soloTex";
    b.insert(b.end(), texture, texture + SLD_NAME_BYTES);
    const uint32_t size = static_cast<uint32_t>(b.size());
    std::memcpy(b.data() + 4, &size, 4);
    return b;
}

// A block without objects: the header, then `tail` (its name table, or what
// is left of it).
Bytes EmptyBlock(const Bytes& tail)
{
    Bytes b;
    U32(b, SLD_MAGIC);
    U32(b, static_cast<uint32_t>(12 + tail.size()));
    U32(b, 0);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

Bytes Cat(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(SldEmptyBlock, WholeEmptyBlocksAddNothingDamagedOnesRefuseTheFile)
{
    Bytes noNames;
    U32(noNames, 0);
    Bytes oneName;
    U32(oneName, 1);
    oneName.resize(oneName.size() + SLD_NAME_BYTES, 'x');
    Bytes namesPastTheBlock;
    U32(namesPastTheBlock, 2);
    namesPastTheBlock.resize(namesPastTheBlock.size() + SLD_NAME_BYTES, 'x');

    const struct {
        const char* what;
        Bytes file;
        int objects;   // -1: refused
    } cases[] = {
        {"empty block without names after a model", Cat(OneObjectBlock(), EmptyBlock(noNames)), 1},
        {"empty block with a name before a model", Cat(EmptyBlock(oneName), OneObjectBlock()), 1},
        {"empty block alone", EmptyBlock(noNames), 0},
        {"empty block without its name count", Cat(OneObjectBlock(), EmptyBlock({})), -1},
        {"empty block with a cut name count", Cat(OneObjectBlock(), EmptyBlock({0, 0})), -1},
        {"empty block whose names run past it", Cat(OneObjectBlock(), EmptyBlock(namesPastTheBlock)), -1},
        {"damaged empty block before a model", Cat(EmptyBlock(namesPastTheBlock), OneObjectBlock()), -1},
    };
    eeSetWarningsQuiet(true);
    for (const auto& c : cases) {
        Bytes file = c.file;
        const int freeBefore = bCountFreeMemory(0);
        geomSOLID* model = loadSOLIDSFromBuffer(file.data(), static_cast<int>(file.size()), LM_DIRECTIONAL, "t.sld");
        if (c.objects < 0) {
            EXPECT_EQ(model, nullptr) << c.what;
        } else {
            EXPECT_EQ(GetNumSOLID(model), c.objects) << c.what;
            if (c.objects) {
                EXPECT_NE(GetSOLIDObject(model, "Solo"), nullptr) << c.what;
            }
        }
        removeSOLID(model);
        // Nothing of a refused file stays allocated.
        EXPECT_EQ(bCountFreeMemory(0), freeBefore) << c.what;
    }
    eeSetWarningsQuiet(false);
}

} // namespace
