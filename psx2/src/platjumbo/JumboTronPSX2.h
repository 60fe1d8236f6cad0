// The console part of the video board: textures by name from the texture
// manager, a model's texture swapped by its first material, and the ribbon
// boards' texture coordinates moved in place.
#pragma once

#include "Global/src/jumbotron/JumboTron.h"

class tJumboTronPSX2 : public tJumboTron {
public:
    // The texture of the name up to its first '.'; null when none is loaded.
    DadiTexture* GetTexture(const char* name) override;
    void SetTextureOnGeometry(geomSOLID* geom, DadiTexture* texture) override;
    // The first cluster's s and t words as loaded, their low bits (the
    // vertex colour the vertex format carries there) cleared.
    void StoreUVCoordinates(tScrollBoardV* board) override;
    // s and t = stored + offset, each word keeping its own low bits.
    void UpdateUVCoordinates(tScrollBoardV* board, bVector2& offset) override;
    void ReleaseUVCoordinates(tScrollBoardV* board) override;
};
