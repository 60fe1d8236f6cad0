// The asset inventory: everything loaded from chunked asset files, grouped in
// named Inventory objects that are loaded together and thrown away together.
// The last group in the list is the active one, into which the chunk loaders
// put what they build.
//
// A file is read whole into one image. With the keep policy the image lives
// as long as its group and the loaders' objects point into it; with the
// discard policy (flags -1) the image is freed after the parse, so the
// loaders copy whatever their objects point at into memory that the group
// owns. Either way every object a loader makes belongs to the group that was
// active during the parse and is freed with it.
#pragma once

#include <cstdint>

#include "bWare/inc/bChunk.h"
#include "bWare/inc/bList.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/fe/resources/tResItem.h"
#include "Global/src/inventory/HockeyMat.h"
#include "psx2/dadi/inc/DadiGeometry.h"
#include "psx2/dadi/inc/DadiPSX2BaseGeo.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/stadium/CrowdSeat.h"
#include "psx2/src/stadium/NamedGeoPos.h"
#include "psx2/src/stadium/VisableVertex.h"

class bFile;
class MasterInventory;
struct sMaxLightData;

// A block of memory kept for a group; deleting the node frees it.
class MemoryNodeX : public bTNode<MemoryNodeX> {
public:
    void* memory;

    explicit MemoryNodeX(void* block) : memory(block) {}
    ~MemoryNodeX();
};

class tInvLight : public bTNode<tInvLight> {
public:
    sMaxLightData* pData = nullptr;
    void* pKeys = nullptr;
};

enum LoadClass {
    bSystemLoader = 0,
    bUserLoader = 1,
};

// A chunk loader: true when it consumed the chunk (no later loader is offered
// it and the walk does not descend into it).
typedef bool (*LoadCallbackFunction)(MasterInventory& master, bChunk* chunk);

class LoadCallback : public bTNode<LoadCallback> {
public:
    uint32_t startID;   // the range of chunk ids it is offered, inclusive
    uint32_t endID;
    uint32_t flags;     // LoadClass << 24
    void* data;
    LoadCallbackFunction pfb;
};

class Inventory : public bTNode<Inventory> {
public:
    bTList<MemoryNodeX> invmemory;          // file images kept for this group
    bTList<HockeyMat> materials;
    bTList<DadiGeometry> geometries;
    bTList<tInvLight> lights;
    bTList<DadiTexture> textures;
    bPTList animtrees;                      // DadiTreeES
    bPTList animations;                     // DadiAnimSkeletonQ
    bPList<tResItem> feResTable;
    bPList<CameraAnimation> cameras;
    bPTList crowd;                          // tCrowdSeatBlock
    bTList<DadiPSX2BaseGeo> baseGeometries;
    uint32_t loadCounter = 0;               // joint index of the animation node loaders
    uint32_t inventoryID;                   // bStringHash of the name
    void* data = nullptr;                   // camera-flash records, 16 bytes each
    uint32_t dataSize = 0;
    uint8_t bDiscard = 0;                   // the last file was loaded with the discard policy
    // Memory the loaders allocated for this group's objects: copies of what
    // a discarded image held, node arrays, key tables, resource entries.
    bTList<MemoryNodeX> loaderMemory;

    explicit Inventory(const char* name);
    ~Inventory();

    // Each returns null when nothing matches.
    DadiTexture* FindTexture(const char* name);          // name ignoring case
    DadiAnimSkeletonQ* FindAnimation(unsigned id);
    DadiAnimSkeletonQ* FindAnimation(const char* name);  // AnimName ignoring case
    DadiTreeES* FindTree(const char* name);              // id = bStringHash(name)
    CameraAnimation* FindCamera(int id);

    // The last material, geometry or animation, or null.
    HockeyMat* LastMaterial();
    DadiGeometry* LastGeometry();
    DadiAnimSkeletonQ* LastAnimation();
};

typedef void (*InventoryLoadCallback)(unsigned param);

struct SInventoryRequest;
typedef void (*InventoryCompletionPolicy)(SInventoryRequest* request);

struct SInventoryRequest {
    char acName[512];
    InventoryLoadCallback pLoaderSuccessCallback;
    InventoryLoadCallback pLoaderFailureCallback;
    Inventory* pobInventory;        // null once the group was flushed
    unsigned ulParam;
    unsigned ulMemory;              // allocation flags
    InventoryCompletionPolicy pLoaderCallback;
    void* pvData;                   // the buffer, null until the read starts
    uint8_t* pobChunk;              // the pseudo chunk header in front of the data
    class CAsyncInventoryLoader* pobLoader;
};

// The queue of background loads. New requests go to the front of the array
// and the request in progress is the last element, so requests run first in,
// first out, one at a time.
class CAsyncInventoryLoader {
public:
    struct RequestArray {
        SInventoryRequest** mArray = nullptr;
        int mCurrentSize = 0;
        int mMaxSize = 64;
        int mGrowingSize = 1;
    } mobRequests;

    explicit CAsyncInventoryLoader(MasterInventory* master) : mpMaster(master) {}
    ~CAsyncInventoryLoader();
    CAsyncInventoryLoader(const CAsyncInventoryLoader&) = delete;
    CAsyncInventoryLoader& operator=(const CAsyncInventoryLoader&) = delete;

    void QueueRequest(Inventory* inventory, const char* file, unsigned flags, InventoryLoadCallback success,
                      InventoryLoadCallback failure, unsigned param);
    void StartNewRequest();
    static void FileCompletionCallback(bFile* file, intptr_t request);
    void HandleFileParsing(SInventoryRequest* request);
    static void InventoryLoaderDontDiscard(SInventoryRequest* request);
    static void InventoryLoaderDiscard(SInventoryRequest* request);
    static void InventoryLoaderDiscardEverything(SInventoryRequest* request);

    // A flushed group: its waiting and running requests load into nothing.
    void ForgetInventory(Inventory* inventory);
    int NumRequests() const { return mobRequests.mCurrentSize; }

private:
    void DropLastRequest();

    MasterInventory* mpMaster;
};

// When set, LoadFileAsync uses the background queue. Clear in this system:
// every load is synchronous.
extern unsigned char gAsyncLoads;

class MasterInventory {
public:
    CAsyncInventoryLoader inventoryLoader;
    bTList<Inventory> inventories;
    bTList<LoadCallback> loadCallbackList;
    int64_t numSectorVerts = 0;
    int64_t numSectorFaces = 0;
    VisableVertex* sectorVerticies = nullptr;
    VisableFace* sectorFaces = nullptr;
    int64_t numNamedGeos = 0;
    NamedGeoPos* namedGeoPos = nullptr;
    uint8_t quitParsing = 0;

    MasterInventory() : inventoryLoader(this) {}
    ~MasterInventory();
    MasterInventory(const MasterInventory&) = delete;
    MasterInventory& operator=(const MasterInventory&) = delete;

    Inventory* FindInventory(const char* name);
    Inventory* GetActiveInventory();
    // Finds the named group or creates it at the end of the list; an existing
    // group is moved to the end. Either way it becomes the active group.
    Inventory* ActivateInventory(const char* name);

    // 1 when the file loaded, 0 when it does not open or is too large to
    // load (refused before anything is allocated for it). flags: allocation
    // flags of the image (0x20 / 0x40 choose 64 / 128 bytes of head room), or
    // -1 for the discard policy.
    int LoadFile(const char* file, const char* inventoryName, unsigned flags);
    int LoadFile(const char* file, unsigned flags);
    // LoadFile for a file image the caller already holds: the bytes are
    // copied into a new image, then loaded the same way. fileName names the
    // image in damage reports.
    int LoadFromMemory(const void* bytes, int size, const char* fileName, unsigned flags);
    void LoadFileAsync(const char* file, const char* inventoryName, InventoryLoadCallback success,
                       InventoryLoadCallback failure, unsigned param, unsigned flags);
    // Why the last load that failed did so, for the message of a caller
    // that cannot go on without the file ("it is not on the disc", ...).
    const char* LastLoadFailure() const { return mLastFailure; }
    void FlushInventory(const char* name);
    // Every group, for tests and a tidy shut-down.
    void FlushAllInventories();

    // Searches every group, least recently activated first.
    DadiTexture* FindTexture(unsigned hash);

    void ParseChunks(bChunk* first, bChunk* parent);
    void InstallStandardLoadHandlers();
    void AddLoadCallback(uint32_t startID, uint32_t endID, LoadClass loadClass, void* data,
                         LoadCallbackFunction function);
    int LoadTexturesAndFixGeometries(const char* file);

    // For the chunk loaders. Memory that lives as long as the active group:
    // null when there is no active group or the memory could not be had.
    void* AllocForGroup(uint64_t size);
    // What an object may point at in place of [p, p + size) of the image
    // being parsed: p itself when the image is kept and p is aligned, else a
    // copy owned by the active group. Null for size 0 or when AllocForGroup
    // fails.
    void* KeepData(const void* p, uint64_t size, uint64_t alignment);
    // The sector and named-position data point into a group's memory; the
    // group that holds them clears them when it is flushed.
    void SetSectorOwner(Inventory* group) { sectorOwner = group; }
    void SetNamedGeoOwner(Inventory* group) { namedGeoOwner = group; }

    // Parses a file image: data is preceded by 8 bytes of head room for the
    // pseudo header that makes the whole file one container chunk.
    void ParseFileImage(uint8_t* data, int size, const char* fileName, bool discard);

private:
    friend class CAsyncInventoryLoader;

    int LoadImage(bFile* file, const void* bytes, int size, const char* fileName, unsigned flags);
    void Walk(const bChunk& first, const uint8_t* end, int depth);
    bool OfferChunk(bChunk* chunk);
    void MakeActive(Inventory* group);
    bool IsInList(const Inventory* group);
    void DeleteInventory(Inventory* group);

    // Null when the file's size can be loaded with these flags, else why
    // not (also kept as the last failure).
    const char* CheckLoadSize(int64_t size, unsigned flags, const char* fileName);
    void NoteFailure(const char* what);

    bool mDiscardImage = false;
    char mLastFailure[160] = "";
    Inventory* sectorOwner = nullptr;
    Inventory* namedGeoOwner = nullptr;
};

extern MasterInventory theInventory;

// Called with a group just before it is freed, so that code keeping pointers
// to the group's objects (the animation records) can let go of them.
extern void (*pInventoryUnloadHook)(Inventory* group);

// Lower-cases ASCII capitals in place and cuts the name at its first '.'.
void LowerCaseNoExtension(char* name);

// The head room in front of a file image for these allocation flags.
int InventoryHeadRoom(unsigned flags);
