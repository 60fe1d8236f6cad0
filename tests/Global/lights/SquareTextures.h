// Plain square PSMCT32 textures loaded into an inventory of their own, as a
// texture file on the disc would bring them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "Global/src/inventory/Inventory.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/TextureSamples.h"

// Every texel `fill` in all four channels; the file is named `file`.
inline void LoadSquareTextures(const char* inventory, const char* file, std::initializer_list<const char*> names,
                               int side, uint8_t fill)
{
    Bytes pixels(static_cast<size_t>(side) * side * 4, fill);
    ChunkWriter w;
    for (const char* name : names)
        WritePS2Texture(w, name, SampleTextureHeader(PSMCT32, side, side), pixels);
    const Bytes bytes = w.Finish();
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
    theInventory.ActivateInventory(inventory);
    ASSERT_EQ(theInventory.LoadFromMemory(bytes.data(), int(bytes.size()), file, 0), 1) << file;
}
