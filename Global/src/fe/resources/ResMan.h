// The front end's textures: every texture a resource bundle makes (images,
// fonts' glyph pages) or the 3-D screens and indicator fonts make is tracked
// here from when it is made until it is freed, so that the rest of the
// program can find a front-end texture by name.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"

class CFEGeoResourceHandler;
class DadiTexture;
class rFont;
class tAsyncResLiteFile;
class bFile;

enum FE_MEM_TRACK_TYPE {
    FMTT_IMAGES = 0,
    FMTT_FONTS = 1,
    FMTT_3DMODELS = 2,
    FMTT_VRAM = 3,
    FMTT_NUM_TYPES = 4,
};

// At most this many textures are tracked at once.
constexpr int FE_MAX_TRACKED_TEXTURES = 1024;
// Textures that came while the list was full and were left untracked.
extern int gFeTexUntracked;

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

// Resource bundles: res-lite archives whose items are images or glyph fonts.
enum eResType : int {
    eRES_IMAGES = 0,
    eRES_FONTS = 1,
};

// The kinds of asynchronous picture bundles, each with its own bundle object.
enum eASYNCH_FILE : int {
    eASYNCHRONOUS_FILE = 0,
    eBG_FILE = 1,
    eLOADING_LOGO_FILE = 2,
    eLARGE_LOGO_FILE = 3,
    eMEDIUM_LOGO_FILE = 4,
    eSMALL_LOGO_FILE = 5,
    eTRANSITION_LOGO_FILE = 6,
    eHUD_LOGO_FILE = 7,
    ePORTRAIT_FILE = 8,
    ePORTRAIT_LOGO_FILE = 9,
    eHOCKEY_SHOP_FILE = 10,
    eSTADIUM_ICON_FILE = 11,
    eUNLOCKABLES_FILE = 12,
    eCALENDAR_FILE = 13,
    eASYNCH_FILE_TOTAL = 14,
};

class cResBundle;

// An item buffer read in the background and the object made from it: the
// buffer lives as long as the object.
struct tVoidPointer {
    void* mData;
    void* mpObject;
};

// One queued background read.
struct tAsynchRes {
    char name[128];        // as asked for: lower case, without extension
    unsigned hash;         // the item read (the "default" item's for a missing name)
    eResType type;
    void* pBuffer;
    void* pObject;         // handed out already
    cResBundle* pBundle;   // the bundle that asked
    bool bUnload;          // released while its read was in flight
    bool bFailed;          // the read could not be started
    int size;
};

// Item names are compared in lower case and without extension: the name is
// cut at its first "." and folded. The result is cut to fit out (size bytes).
void ResItemName(const char* name, char* out, int size);

class cResBundle {
public:
    cResBundle(const char* fileName, eResType type);
    ~cResBundle();
    cResBundle(const cResBundle&) = delete;
    cResBundle& operator=(const cResBundle&) = delete;

    // Permanent use: the whole file read and every item made now.
    void Load();
    void Parse();
    // The object made or being read for the name; null when neither.
    void* GetItem(const char* name);
    // Queues a background read and returns its object at once (the
    // "default" item's when the name is missing; null without one).
    void* LoadItem(const char* name);
    int IsItemInFile(const char* name);
    void Release(void* object);
    void ReleaseAll();
    void FreeDataByObject(void* object);
    // Closes the archive when no read of any bundle is queued.
    void CloseResFile();
    static void ReadCallBack(bFile* file, intptr_t param);

    eResType mResType;
    char mFileName[512];
    void* mpBuffer = nullptr;
    int mBufferSize = 0;
    bPList<void> mList;
    tAsyncResLiteFile* mpFile = nullptr;
    bPList<tVoidPointer> mDataList;

    // The one queue of background reads of all bundles; the head is in flight.
    static bPList<tAsynchRes>* mPendingReads;
    // Bytes queued since the last ReleaseAll.
    static int mAsynchSize;

private:
    void OpenArchive();
    static void MakePendingQueue();
    static void StartRead(tAsynchRes* record);
    void DestroyObject(void* object) const;
    void FreeObject(void* object);
    const char* ObjectName(void* object) const;
};

class cResMan {
public:
    static cResMan* mResManagerInstance;
    static void ResManagerInit();

    void SetBundles();
    void SetAsynchBundles();
    void ResetBundles();
    void ResetAsynchBundles();
    rFont* GetFont(const char* name);
    DadiTexture* GetImage(const char* name);
    DadiTexture* GetImage(eASYNCH_FILE kind, const char* name);
    int IsImageInFile(eASYNCH_FILE kind, const char* name);
    void FreeAsynchBundle(eASYNCH_FILE kind);
    void Update();
    void WaitAndClose();
    void PreloadMemCards() {}
    void PreloadCups() {}
    void PreloadIcons() {}
    void PreloadLogos() {}
    // The bundle file of a kind; null for the hockey shop and unknown kinds.
    static const char* GetAsynchFile(eASYNCH_FILE kind);

    cResBundle* mpPermanentFontRes = nullptr;
    cResBundle* mpPermanentImageRes = nullptr;
    cResBundle* mpAsynchFontRes = nullptr;
    cResBundle* mpAsynchImageRes = nullptr;
    // The 3-D logo handler, made with the manager.
    CFEGeoResourceHandler* mpLogoHandler = nullptr;
    int mAsynchReferenceCount[eASYNCH_FILE_TOTAL] = {};
    cResBundle* mAsynchBundles[eASYNCH_FILE_TOTAL] = {};

private:
    cResBundle* KindBundle(eASYNCH_FILE kind);
    static void DestroyBundle(cResBundle*& bundle);
};
