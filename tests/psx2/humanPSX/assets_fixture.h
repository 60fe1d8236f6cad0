// The people renderer's start-up load run on a disc: the test disc, or a
// small one made in the test. Every test gets fresh managers, an empty
// inventory and cleared asset holders.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/bWare/FileTestSupport.h"

namespace assetstest {

// An 8-bit indexed texture with texels and palette in pool 0, which a
// low-resolution companion can be made of.
DadiTexture* IndexedTexture(int width, int height, uint32_t seed);

class AssetsTest : public filetest::FileSystemTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The test disc, with the initial texture file already in "textures"
    // as the platform's initial load leaves it.
    void UseTestDisc();
    // Runs the start-up load the way the platform does: begin, poll until
    // nothing is outstanding (bounded), finish. False when the poll never
    // ended.
    bool RunStartUpLoad();

    // Textures the test made; deleted after the holders are cleared.
    DadiTexture* Owned(DadiTexture* texture)
    {
        owned.push_back(texture);
        return texture;
    }

    tEventManager* events = nullptr;
    tTextureManager* textures = nullptr;
    std::vector<DadiTexture*> owned;
};

// Clears everything the start-up load and the team set-up fill.
void ClearHumanAssets();

} // namespace assetstest
