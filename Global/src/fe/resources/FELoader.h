// The front-end loader: turns one resource item held in memory into the
// object it describes. Only the bitmap-font metrics of the jersey lettering
// are made here so far.
#pragma once

#include <cstdint>

class bChunk;
class DadiTexture;
struct DadiTextureData;
struct tFontInfo;

class cFELoaderBase {
public:
    virtual ~cFELoaderBase() {}
};

// Where an image item's parts lie, once they are known to lie inside it.
struct tImageItemParts {
    DadiTextureData* header = nullptr;   // may be unaligned: copy it before use
    uint8_t* texels = nullptr;
    int texelBytes = 0;
    char* name = nullptr;                // terminated inside the item
};

class cFELoader : public cFELoaderBase {
public:
    static cFELoader* mFELoaderInstance;
    // Makes the singleton once.
    static void FELoaderInit();

    ~cFELoader() override {}

    // Bitmap-font metrics and glyph texture from a font item. A damaged
    // item (a table or texture running past its end) leaves the font with
    // no glyphs and no texels and gives false.
    virtual bool LoadFont(bChunk* item, tFontInfo* info);

    // The image item of size bytes at item: its name is cut at the first
    // "." in place. Null when every part lies inside the item, else why not.
    static const char* LocateImage(uint8_t* item, uint64_t size, tImageItemParts* out);
    // Points texture at an image item's header and texels (not owned) and
    // names it after the item.
    static void AttachImage(DadiTexture* texture, const tImageItemParts& parts);
};
