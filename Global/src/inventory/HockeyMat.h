// Materials of the asset inventory: a material id and name with one texture
// entry per map type.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"

class DadiTexture;

class HockeyTexture : public bTNode<HockeyTexture> {
public:
    int type = 0;
    float amount = 0.0f;
    uint32_t colour = 0xFFFF00FF;   // until the file sets it
    float value = 0.0f;
    uint32_t textID = 0;
    char* textureName = nullptr;    // own copy
    DadiTexture* pTexture = nullptr;

    ~HockeyTexture();
    // Keeps a copy of the name.
    void SetName(const char* name);
};

class HockeyMat : public bTNode<HockeyMat> {
public:
    uint32_t materialID = 0;
    char* materialName = nullptr;   // own copy
    bTList<HockeyTexture> textureList;

    explicit HockeyMat(uint32_t id) : materialID(id) {}
    ~HockeyMat();
    void SetName(const char* name);

    // The entry of that type, created and appended when there is none yet.
    HockeyTexture* AddTextureMap(int type);
};
