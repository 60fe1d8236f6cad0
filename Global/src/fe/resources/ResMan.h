// The front end's textures: every texture a resource bundle makes (images,
// fonts' glyph pages) or the 3-D screens and indicator fonts make is tracked
// here from when it is made until it is freed, so that the rest of the
// program can find a front-end texture by name.
#pragma once

#include <cstdint>

class DadiTexture;

enum FE_MEM_TRACK_TYPE {
    FMTT_IMAGES = 0,
    FMTT_FONTS = 1,
    FMTT_3DMODELS = 2,
    FMTT_VRAM = 3,
    FMTT_NUM_TYPES = 4,
};

// At most this many textures are tracked at once.
constexpr int FE_MAX_TRACKED_TEXTURES = 1024;

// Per kind and overall: how many textures are tracked and their pixel and
// palette bytes.
extern int gFeTexCount[FMTT_NUM_TYPES];
extern int gFeTexMem[FMTT_NUM_TYPES];
extern int gFeTexCountTotal;
extern int gFeTexMemTotal;

// add: lists the texture and counts it; once the list is full a texture is
// neither listed nor counted, so the counts always match the list. Removing
// takes it out of the list, the last entry moving into its place, and counts
// it off; a texture that is not listed is left alone. A null texture is
// ignored.
void TrackFeTexture(DadiTexture* texture, bool add, FE_MEM_TRACK_TYPE kind);

// The tracked texture of that name, compared as the front end compares its
// item names: up to the first "." and ignoring case. Null when none.
DadiTexture* FindFeTexture(const char* name);

// Textures now listed.
int FeTrackedTextureCount();

class CFEGeoResourceHandler;
class rFont;

// The kinds of asynchronous image bundles.
enum eASYNCH_FILE : int;

// The front end's resources: fonts, images and logos by item name.
class cResMan {
public:
    static cResMan* mResManagerInstance;

    DadiTexture* GetImage(const char* name);
    DadiTexture* GetImage(eASYNCH_FILE kind, const char* name);
    rFont* GetFont(const char* name);
    void SetBundles();
    void ResetBundles();

    CFEGeoResourceHandler* mpLogoHandler = nullptr;
};
