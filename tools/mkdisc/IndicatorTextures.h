// The player markers' textures of the test disc: the seventeen marker
// sprites, the turbo gauge and the seven hero-item icons.
#pragma once

#include "tools/mkdisc/ChunkWriter.h"

void WriteIndicatorTextures(ChunkWriter& w);
