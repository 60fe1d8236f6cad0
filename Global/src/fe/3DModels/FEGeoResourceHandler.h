// Three-dimensional models in screens (team logos): read in the background
// from one archive when a screen needs them, kept in a small cache of ready
// models evicted oldest-first, their textures shared between models by
// reference count. The handler knows items only by hash and hands raw item
// data to the platform layer, which turns it into something drawable.
#pragma once

#include <cstdint>

#include "bWare/inc/bVector.h"

class bFile;
class tAsyncResLiteFile;

// A drawing request (96 bytes).
struct SFEGeoRenderProperties {
    unsigned int ulFlags = 0;  // 2: no depth test; 4: parallel projection, else perspective
    bMatrix4x4 stTransform;
    float fRed = 1.0f;
    float fGreen = 1.0f;
    float fBlue = 1.0f;
    float fAlpha = 1.0f;
};
static_assert(sizeof(SFEGeoRenderProperties) == 96, "a drawing request is 96 bytes");

constexpr unsigned int FEGEO_NO_DEPTH_TEST = 2;
constexpr unsigned int FEGEO_PARALLEL = 4;

// The platform layer: raw items in, drawable models and textures out.
class IFEPlatGeoManager {
public:
    virtual ~IFEPlatGeoManager() {}
    virtual unsigned int GetRawNumTextures(void* raw, unsigned int size) = 0;
    virtual unsigned int GetRawTextureHash(void* raw, unsigned int size, unsigned int index) = 0;
    // Null when the item is damaged.
    virtual void* CreateTexture(void* raw, unsigned int size, unsigned int hash) = 0;
    virtual void DestroyTexture(void* texture) = 0;
    // Null when the item is damaged.
    virtual void* CreateGeometry(void* raw, unsigned int size) = 0;
    virtual void DestroyGeometry(void* geometry) = 0;
    virtual void ConnectTexture(void* geometry, void* texture, unsigned int index) = 0;
    virtual unsigned int GetNumTextures(void* geometry) = 0;
    virtual unsigned int GetTextureHash(void* geometry, unsigned int index) = 0;
    virtual void Render(void* geometry, SFEGeoRenderProperties* properties) = 0;
    virtual void RenderPerspective(bool) {}
};

// The console's layer (made beside its drawing code).
IFEPlatGeoManager* CreateFEPlatGeoManager();

enum eFEGeoState : uint8_t {
    FEGEO_FREE = 0,
    FEGEO_REQUESTED = 1,
    FEGEO_READING = 3,
    FEGEO_TEXTURES = 4,
    FEGEO_READY = 5,
    FEGEO_UNLOADED = 6,
    FEGEO_RESERVED = 7,
};

enum : uint8_t {
    FEGEO_USED_NOW = 1,
    FEGEO_USED_BEFORE = 2,
    FEGEO_WANTED = 4,
};

struct SFEGeometryRef {
    void* pvGeometry;
    // The texture slot (1-based, 0 for none) each of the model's textures
    // holds a reference to, so that unloading gives back exactly what
    // loading took, whatever stood in for a missing texture.
    uint16_t* pusTextureSlots;
    uint32_t ulHash;
    uint32_t ulSize;
    uint32_t ulPriority;
    uint32_t ulLastTime;
    uint16_t usNumTextures;
    uint8_t ucState;
    uint8_t ucFlags;
};

struct SFETextureRef {
    void* pvTexture;
    uint32_t ulHash;
    uint32_t ulRefCount;
    uint32_t ulState;  // 1 being read, 2 made
};

// Slots handed out from a free list in order; a slot given back goes to the
// end of the list.
template <class T> class CPreallocArray {
public:
    explicit CPreallocArray(unsigned int capacity);
    ~CPreallocArray();
    CPreallocArray(const CPreallocArray&) = delete;
    CPreallocArray& operator=(const CPreallocArray&) = delete;

    // The next slot's index, or -1 when every slot is out.
    int Take();
    void Give(unsigned int index);
    bool Full() const { return mulNumItems >= mulNumTotalItems; }
    // Every slot zeroed and back on the list, 0, 1, 2 ...
    void Reset();
    T& operator[](unsigned int i) { return mpobItems[i]; }

    unsigned int mulNumItems = 0;
    unsigned int mulNumTotalItems = 0;
    uint32_t* mpulIndices = nullptr;
    T* mpobItems = nullptr;
};

class CFEGeoResourceHandler {
public:
    // platform: the layer to use (the handler owns it); null for the console's.
    CFEGeoResourceHandler(const char* archive, unsigned int cacheSize, unsigned int geometries,
                          unsigned int textures, IFEPlatGeoManager* platform = nullptr);
    ~CFEGeoResourceHandler();
    CFEGeoResourceHandler(const CFEGeoResourceHandler&) = delete;
    CFEGeoResourceHandler& operator=(const CFEGeoResourceHandler&) = delete;

    // The 1-based slot of the model, its load started when needed; 0 when
    // the archive has no such item.
    unsigned int LoadGeometry(unsigned int hash, bool urgent);
    unsigned int FindGeometry(unsigned int hash, bool urgent);
    void Render(unsigned int slot, SFEGeoRenderProperties* properties);
    void Preallocate(unsigned int hash);
    bool IsFullyLoaded(unsigned int hash);
    void Update();
    void StartLoad();
    void AbortPendingLoads();
    void UnloadAll();

    static void CompleteFileLoadCB(bFile* file, intptr_t handler);

    // For the screens and tests that watch the cache.
    const SFEGeometryRef* Geometry(unsigned int slot) const;
    const SFETextureRef* TextureOf(unsigned int hash) const;
    unsigned int NumLoaded() const { return mulNumLoaded; }
    bool Reading() const { return mulGeoLoading != 0 || mulTexLoading != 0; }

    static constexpr unsigned int NAME_SIZE = 256;
    // Items above this are taken for damage: no logo needs more, and a size
    // read from a damaged archive must not take the whole heap.
    static constexpr int MAX_ITEM_SIZE = 4 << 20;

private:
    bool OpenArchive();
    void CloseArchive();
    int ItemSize(unsigned int hash);
    void HandleFileReadCompletion();
    void StartNewLoad();
    void HandleGeoAfterFileRead();
    unsigned int FindNewGeometry();
    void AssignPriority(unsigned int slot, bool urgent);
    unsigned int GetOldestReady(bool allowRecent);
    void UnloadResources(SFEGeometryRef* ref, bool clear);
    void UnloadTextureResource(unsigned int hash);
    int FindTexture(unsigned int hash) const;
    bool ReadTexture(unsigned int hash);
    void Request(SFEGeometryRef& ref);
    void DestroyTextureSlot(SFETextureRef& ref);

    tAsyncResLiteFile* mpobFile = nullptr;
    char macFileName[NAME_SIZE] = {};
    void* mpvGeometryData = nullptr;
    void* mpvTextureData = nullptr;
    IFEPlatGeoManager* mpobPlatManager = nullptr;
    CPreallocArray<SFEGeometryRef> mobGeometry;
    CPreallocArray<SFETextureRef> mobTextureRefs;
    unsigned int mulCacheSize = 0;
    unsigned int mulNumLoaded = 0;
    unsigned int mulGeoLoading = 0;
    unsigned int mulTexLoading = 0;
    unsigned int mulNumTextures = 0;
    unsigned int mulCurrentTexture = 0;
    unsigned int mulTextureSize = 0;
    bool mbDumping = false;
    unsigned int mulLastPriority = 0xFFFFFFFFu;
    unsigned int mulLastTime = 0;
    unsigned int mulDefaultHash = 0;
};

// The three-dimensional logos' archive and the cache size of ready models.
extern const char* const gLogoFileName;
extern unsigned int gLogoCacheSize;
