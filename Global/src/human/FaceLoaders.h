// The three face loaders on the streamed item cache: face shapes (offset
// arrays in the reference head's strip order), face textures and goalie
// masks. Each has one global instance whose reads complete through its own
// callback.
#pragma once

#include "Global/src/jerseys/ItemLoader.h"

class FaceGeoLoader : public ItemLoader {
public:
    FaceGeoLoader();
    ~FaceGeoLoader() override;
    // An offset array of the reference head's size for parameter 0;
    // nothing for any other.
    void* AllocateItem(unsigned int param) override;
    void DeleteItem(void* item, unsigned int param) override;
    void* ItemLoaded(void* item, char* data, unsigned int size, unsigned int oldParam, unsigned int newParam) override;
};

class FaceTextureLoader : public ItemLoader {
public:
    FaceTextureLoader();
    ~FaceTextureLoader() override;
    // An empty texture.
    void* AllocateItem(unsigned int param) override;
    void DeleteItem(void* item, unsigned int param) override;
    // A slot's texture keeps its object and, while the new texels fit, its
    // texel buffer. A damaged item leaves the slot without a texture.
    void* ItemLoaded(void* item, char* data, unsigned int size, unsigned int oldParam, unsigned int newParam) override;

protected:
    explicit FaceTextureLoader(bFileCallback callback) : ItemLoader(callback) {}
};

// Masks are texture items as faces are.
class MaskTextureLoader : public FaceTextureLoader {
public:
    MaskTextureLoader();
};

void FaceGeoLoaderCallback(bFile* file, intptr_t data);
void FaceTextureLoaderCallback(bFile* file, intptr_t data);
void MaskTextureLoaderCallback(bFile* file, intptr_t data);

extern const char kFaceGeoPack[];
extern const char kFaceTexturePack[];
extern const char kMaskTexturePack[];

extern FaceGeoLoader faceGeoLoader;
extern FaceTextureLoader faceTextureLoader;
extern MaskTextureLoader maskTextureLoader;
