// The front-end loader: turns one resource item held in memory into the
// object it describes (a texture, a glyph font, an indicator font or the
// bitmap-font metrics of the jersey lettering), makes empty movie textures,
// and frees what it made. Items come from the disc: every offset and count
// is checked against the item before use, and a damaged item makes nothing.
#pragma once

#include <cstdint>

class bChunk;
class DadiTexture;
class cOBTTFont;
class rFont;
struct DadiTextureData;
struct tFontInfo;

// What an image item becomes when loaded for a movie or a screen picture.
struct tTextureData {
    int width = 0;
    int height = 0;
    void* pixels = nullptr;
    int bbp = 0;
    DadiTexture* texture = nullptr;
};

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

    // An empty 16-bit texture for a movie frame, owning its cleared texels.
    virtual DadiTexture* CreateMovieTexture(char* name, float width, float height);
    // Bitmap-font metrics and glyph texture from a font item. A damaged
    // item (a table or texture running past its end) leaves the font with
    // no glyphs and no texels and gives false.
    virtual bool LoadFont(bChunk* item, tFontInfo* info);
    // A new texture over the item's texels; false (nothing made) when damaged.
    virtual bool LoadImage(bChunk* item, tTextureData* out);
    // An indicator font: glyph tables and texture; false when damaged.
    virtual bool LoadTTFont(bChunk* item, cOBTTFont* font);
    // Fills an existing texture and marks it ready; false (the texture left
    // as it was) when damaged.
    virtual bool LoadImage(bChunk* item, DadiTexture* texture);
    // Gives a glyph font its tables and a new texture; false when damaged.
    virtual bool LoadTTFont(bChunk* item, rFont* font);
    // A new texture over the item; null when damaged.
    virtual DadiTexture* LoadImage(bChunk* item);
    // A new glyph font; null when damaged.
    virtual rFont* LoadTTFont(bChunk* item);
    virtual void FreeVRAMTexture(DadiTexture* texture);
    virtual void FreeTexture(DadiTexture* texture);
    // Destroys the font, then its texture.
    virtual void FreeFont(rFont* font);

    // The image item of size bytes at item: its name is cut at the first
    // "." in place. Null when every part lies inside the item, else why not.
    static const char* LocateImage(uint8_t* item, uint64_t size, tImageItemParts* out);
    // Points texture at an image item's header and texels (not owned) and
    // names it after the item.
    static void AttachImage(DadiTexture* texture, const tImageItemParts& parts);
};
