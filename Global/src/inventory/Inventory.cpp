/*
 * Holds loaded assets in named groups and brings chunk files into them, at once or through a queue
 * of background reads. A load checks the size, places the file behind some head room, writes a
 * pseudo chunk header just before the data and parses the whole as one root chunk. Memory for the
 * loaders goes to the active group, the tail of the group list, so the right group must be active
 * before a parse starts. A group owns the kept images and loader memory that its objects point
 * into, and frees them last.
 */
#include "Global/src/inventory/Inventory.h"

#include <climits>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/PolySkel.h"

MasterInventory theInventory;
// While this is zero, LoadFileAsync loads on the spot; any other value sends its requests to the
// background queue.
unsigned char gAsyncLoads = 0;

namespace {

// This is a marker compared as a whole value, not a set of flags. It has to be recognised before
// it is replaced by DISCARD_ALLOCATION_FLAGS, since afterwards nothing in the flags tells that the
// image is to be discarded.
constexpr unsigned DISCARD_POLICY = 0xFFFFFFFFu;
constexpr unsigned DISCARD_ALLOCATION_FLAGS = 0x18;
constexpr uint32_t PSEUDO_CHUNK_ID = 0xFFFFFFFFu;
// Above this a loader's allocation is first checked against the pool, so
// that a damaged count is refused rather than stopping the program.
constexpr uint64_t LARGE_ALLOCATION = 64 * 1024;
// The largest request any heap can grant: a block's size less room for its
// header and alignment.
constexpr int64_t LARGEST_REQUEST = MemoryPool::MAX_BLOCK - 256;

// Walks the untyped base list, because the end marker is not a T: a node is cast only once it is
// known not to be the end. The match must not unlink or delete the element, as the walk reads its
// Next afterwards.
template <class T, class Match>
T* FindInList(bTList<T>& list, Match match)
{
    bList& nodes = list;
    for (bNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->Next) {
        T* element = static_cast<T*>(n);
        if (match(element))
            return element;
    }
    return nullptr;
}

template <class T>
T* TailOf(bTList<T>& list)
{
    bList& nodes = list;
    return nodes.IsEmpty() ? nullptr : static_cast<T*>(nodes.GetTail());
}

template <class T, class Match>
T* FindInPointerList(bPTList& list, Match match)
{
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        T* element = static_cast<T*>(n->Object);
        if (match(element))
            return element;
    }
    return nullptr;
}

template <class T>
void DeleteAll(bTList<T>& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

} // namespace

// The highest flag wins: 0x60 gives 128, 0x20 gives 64 and 0x10 gives 32. DISCARD_POLICY has all
// bits set and gives 128, while the 0x18 that replaces it would give 32. Callers therefore work
// this out once, before the swap, and use the same figure for the allocation and the data offset.
int InventoryHeadRoom(unsigned flags)
{
    if (flags & 0x40)
        return 128;
    if (flags & 0x20)
        return 64;
    return 32;
}

// Works in place and cuts at the first dot, not the last: "Rink.Big.tga" becomes "rink". A name
// that starts with a dot becomes empty.
void LowerCaseNoExtension(char* name)
{
    for (char* c = name; *c; ++c) {
        if (*c == '.') {
            *c = 0;
            return;
        }
        *c = bToLower(*c);
    }
}

MemoryNodeX::~MemoryNodeX()
{
    bFree(memory);
}

// Only the hash of the name is kept, so two names with the same hash would lead to the same group.
Inventory::Inventory(const char* name) : inventoryID(bStringHash(name)) {}

// The entries of crowd, cameras and feResTable are unlinked without deleting what they refer to.
// The memory lists must stay at the end, or the destructors run before them could touch freed
// data.
Inventory::~Inventory()
{
    while (!baseGeometries.IsEmpty())
        delete baseGeometries.RemoveHead();
    while (!crowd.IsEmpty())
        crowd.RemoveHead();
    while (!cameras.IsEmpty())
        cameras.RemoveHead();
    while (!feResTable.IsEmpty())
        feResTable.RemoveHead();
    // Trees and animations are built by the loaders here, not laid over the
    // file image, so they go with their group.
    while (!animtrees.IsEmpty())
        delete static_cast<DadiTreeES*>(animtrees.RemoveHead());
    while (!animations.IsEmpty())
        delete static_cast<DadiAnimSkeletonQ*>(animations.RemoveHead());
    DeleteAll(textures);
    DeleteAll(lights);
    DeleteAll(geometries);
    DeleteAll(materials);
    // Last the memory everything above pointed into.
    DeleteAll(invmemory);
    DeleteAll(loaderMemory);
}

// Ignores case and passes over textures that have no name. The result is null when nothing
// matches.
DadiTexture* Inventory::FindTexture(const char* name)
{
    return FindInList(textures, [name](DadiTexture* t) { return t->name && bStrICmp(t->name, name) == 0; });
}

DadiAnimSkeletonQ* Inventory::FindAnimation(unsigned id)
{
    return FindInPointerList<DadiAnimSkeletonQ>(animations, [id](DadiAnimSkeletonQ* a) { return a->ID == id; });
}

DadiAnimSkeletonQ* Inventory::FindAnimation(const char* name)
{
    return FindInPointerList<DadiAnimSkeletonQ>(
        animations, [name](DadiAnimSkeletonQ* a) { return a->AnimName && bStrICmp(a->AnimName, name) == 0; });
}

// Compares hashes rather than text, as a tree is looked up by its ID alone.
DadiTreeES* Inventory::FindTree(const char* name)
{
    unsigned id = bStringHash(name);
    return FindInPointerList<DadiTreeES>(animtrees, [id](DadiTreeES* t) { return t->ID == id; });
}

CameraAnimation* Inventory::FindCamera(int id)
{
    return FindInPointerList<CameraAnimation>(cameras, [id](CameraAnimation* c) { return c->id == id; });
}

HockeyMat* Inventory::LastMaterial()
{
    return TailOf(materials);
}

DadiGeometry* Inventory::LastGeometry()
{
    return TailOf(geometries);
}

DadiAnimSkeletonQ* Inventory::LastAnimation()
{
    return animations.IsEmpty() ? nullptr : static_cast<DadiAnimSkeletonQ*>(animations.GetTail()->Object);
}

// The flush runs in the destructor body, while inventoryLoader still exists, because
// DeleteInventory calls into it.
MasterInventory::~MasterInventory()
{
    FlushAllInventories();
}

Inventory* MasterInventory::FindInventory(const char* name)
{
    unsigned id = bStringHash(name);
    return FindInList(inventories, [id](Inventory* g) { return g->inventoryID == id; });
}

// The tail of the list is the active group. The result is null when there are no groups.
Inventory* MasterInventory::GetActiveInventory()
{
    return TailOf(inventories);
}

// The group must already be linked in a list, since it is unlinked before it goes to the tail.
void MasterInventory::MakeActive(Inventory* group)
{
    group->Remove();
    inventories.AddTail(group);
}

// Compares addresses without reading through the pointer, so it can be asked about a group that
// may have been deleted meanwhile.
bool MasterInventory::IsInList(const Inventory* group)
{
    return FindInList(inventories, [group](Inventory* g) { return g == group; }) != nullptr;
}

Inventory* MasterInventory::ActivateInventory(const char* name)
{
    Inventory* group = FindInventory(name);
    if (group)
        MakeActive(group);
    else
        group = inventories.AddTail(new Inventory(name));
    return group;
}

void (*pInventoryUnloadHook)(Inventory* group) = nullptr;

// The hook runs first, while the group is still linked and whole. The sector and named-position
// pointers are cleared if this group owned them, and queued loads lose their pointer to it. Only
// then is the group deleted, so none of these is left pointing at it.
void MasterInventory::DeleteInventory(Inventory* group)
{
    if (pInventoryUnloadHook)
        pInventoryUnloadHook(group);
    group->Remove();
    if (sectorOwner == group) {
        numSectorVerts = numSectorFaces = 0;
        sectorVerticies = nullptr;
        sectorFaces = nullptr;
        sectorOwner = nullptr;
    }
    if (namedGeoOwner == group) {
        numNamedGeos = 0;
        namedGeoPos = nullptr;
        namedGeoOwner = nullptr;
    }
    inventoryLoader.ForgetInventory(group);
    delete group;
}

void MasterInventory::FlushInventory(const char* name)
{
    Inventory* group = FindInventory(name);
    if (group)
        DeleteInventory(group);
}

void MasterInventory::FlushAllInventories()
{
    bList& groups = inventories;
    while (!groups.IsEmpty())
        DeleteInventory(static_cast<Inventory*>(groups.GetHead()));
}

// Searches from the head, so the active group comes last. If two groups hold the same ID, the
// texture in the group activated longer ago is returned.
DadiTexture* MasterInventory::FindTexture(unsigned hash)
{
    bList& groups = inventories;
    for (bNode* n = groups.GetHead(); n != groups.EndOfList(); n = n->Next) {
        Inventory* group = static_cast<Inventory*>(n);
        DadiTexture* texture = FindInList(group->textures, [hash](DadiTexture* t) { return t->ID == hash; });
        if (texture)
            return texture;
    }
    return nullptr;
}

int MasterInventory::LoadTexturesAndFixGeometries(const char*)
{
    return 1;
}

int MasterInventory::LoadFile(const char* file, const char* inventoryName, unsigned flags)
{
    ActivateInventory(inventoryName);
    return LoadFile(file, flags);
}

// Only the latest message is kept, cut to fit the buffer. The last byte is set by hand, so the
// text is terminated even when it fills the space.
void MasterInventory::NoteFailure(const char* what)
{
    bStrNCpy(mLastFailure, what, sizeof mLastFailure - 1);
    mLastFailure[sizeof mLastFailure - 1] = 0;
}

// Returns null when the load can go ahead, otherwise the message it has also reported and stored.
// A size no heap could satisfy counts as a fault of the file and lets the program go on; a size
// that merely finds no free block now ends in eeFatalMemory.
const char* MasterInventory::CheckLoadSize(int64_t size, unsigned flags, const char* fileName)
{
    const unsigned allocation = (flags == DISCARD_POLICY ? DISCARD_ALLOCATION_FLAGS : flags) | 0x40;
    const int64_t headRoom = InventoryHeadRoom(flags);
    char what[160];
    // Checked first so that size plus head room fits an int in the later bMalloc call. With a head
    // room of 32, the largest size let through is INT_MAX - 32. A negative size is refused here
    // too.
    if (size < 0 || size > INT_MAX - headRoom) {
        bSNPrintf(what, sizeof what, "its size (%lld bytes) is not one a chunk file can have",
                  static_cast<long long>(size));
    } else if (size + headRoom > LARGEST_REQUEST) {
        // No heap the game can be given holds it: the file is at fault,
        // whatever memory this run has.
        bSNPrintf(what, sizeof what, "its %lld bytes are more than any memory the game can have",
                  static_cast<long long>(size));
    } else {
        int64_t largest = bLargestMalloc(static_cast<int>(allocation));
        if (size + headRoom <= largest)
            return nullptr;
        // A file a larger heap would hold: it is the memory that ran out.
        char message[240];
        bSNPrintf(message, sizeof message,
                  "out of memory: %s needs %lld bytes and the largest block free is %lld bytes (give the game "
                  "more with --heap-mb)",
                  fileName ? fileName : "a file", static_cast<long long>(size + headRoom),
                  static_cast<long long>(largest));
        // This branch relies on the call not returning, because the text reported below is filled
        // in only by the two branches above.
        eeFatalMemory(message);
    }
    bReportDataError(fileName, what);
    NoteFailure(what);
    return mLastFailure;
}

int MasterInventory::LoadFile(const char* file, unsigned flags)
{
    // The overload called here activates "Default" before it comes back, so the list is no longer
    // empty the second time and the recursion ends.
    if (inventories.IsEmpty())
        return LoadFile(file, "Default", 0x10);
    bFile* handle = bOpen(file);
    if (!handle) {
        NoteFailure(bOpenErrorText(bLastOpenError()));
        return 0;
    }
    return LoadImage(handle, nullptr, bFileSize(handle), file, flags);
}

int MasterInventory::LoadFromMemory(const void* bytes, int size, const char* fileName, unsigned flags)
{
    if (inventories.IsEmpty())
        ActivateInventory("Default");
    return LoadImage(nullptr, bytes, size, fileName, flags);
}

// Takes its data from file when that is set, otherwise from bytes, and closes the file on both the
// refused and the successful path. At least one group must exist, which both callers see to. The
// result tells that the image was loaded and handed to the parser, not that every chunk was
// accepted.
int MasterInventory::LoadImage(bFile* file, const void* bytes, int size, const char* fileName, unsigned flags)
{
    const bool discard = flags == DISCARD_POLICY;
    const int headRoom = InventoryHeadRoom(flags);
    if (CheckLoadSize(size, flags, fileName)) {
        bClose(file);
        return 0;
    }
    if (discard)
        flags = DISCARD_ALLOCATION_FLAGS;

    Inventory* group = GetActiveInventory();
    uint8_t* buffer = static_cast<uint8_t*>(bMalloc(size + headRoom, static_cast<int>(flags | 0x40)));
    // A kept image belongs to the group from here on and lives as long as it does. A discarded one
    // stays with this function, which frees it after the parse.
    if (!discard)
        group->invmemory.AddTail(new MemoryNodeX(buffer));
    group->bDiscard = discard ? 1 : 0;

    uint8_t* data = buffer + headRoom;
    if (file) {
        bRead(file, data, size);
        bClose(file);
    } else if (size > 0) {
        std::memcpy(data, bytes, size);
    }
    ParseFileImage(data, size, fileName, discard);
    if (discard)
        bFree(buffer);
    return 1;
}

// The caller must leave room for a chunk header directly before data; the smallest head room is 32
// bytes. The pseudo header makes the file's top-level chunks children of one root, so the ordinary
// child walk covers them, bounded by data + size.
void MasterInventory::ParseFileImage(uint8_t* data, int size, const char* fileName, bool discard)
{
    bChunkHeader pseudo = {PSEUDO_CHUNK_ID, size};
    std::memcpy(data - bChunk::HEADER_SIZE, &pseudo, sizeof pseudo);
    bChunk root(data - bChunk::HEADER_SIZE, data + size, data + size, fileName);
    bChunk first = root.GetFirstChunk();

    // The old value is put back afterwards, so a parse started from inside another does not change
    // how the outer one treats its data.
    const bool wasDiscarding = mDiscardImage;
    mDiscardImage = discard;
    ParseChunks(&first, &root);
    mDiscardImage = wasDiscarding;
}

// The group is created and made active at once, even if the file is only queued. Without
// background loading, the callback runs before this function returns.
void MasterInventory::LoadFileAsync(const char* file, const char* inventoryName, InventoryLoadCallback success,
                                    InventoryLoadCallback failure, unsigned param, unsigned flags)
{
    Inventory* group = ActivateInventory(inventoryName);
    if (gAsyncLoads) {
        inventoryLoader.QueueRequest(group, file, flags, success, failure, param);
        return;
    }
    if (LoadFile(file, flags)) {
        if (success)
            success(param);
    } else if (failure) {
        failure(param);
    }
}

// The block belongs to the active group and is freed with it, so callers must not free it. Null
// comes back when there is no group, for a size of 0 or above INT_MAX, and for a large size the
// pool cannot hold. Exactly 65536 bytes still skips the pool check; 65537 does not.
void* MasterInventory::AllocForGroup(uint64_t size)
{
    Inventory* group = GetActiveInventory();
    if (!group || size == 0 || size > static_cast<uint64_t>(INT_MAX))
        return nullptr;
    if (size > LARGE_ALLOCATION && static_cast<int64_t>(size) > bLargestMalloc(0))
        return nullptr;
    void* block = bMalloc(static_cast<int>(size), 0);
    group->loaderMemory.AddTail(new MemoryNodeX(block));
    return block;
}

// Gives loaders a pointer that outlives the parse. Data in a kept image is used where it lies if
// it is aligned: with an alignment of 16, address 0x1010 is returned as it is, while 0x1014 is
// copied. Data in a discarded image is copied whatever its address. Null means either a size of 0
// or a failed allocation, so a caller has to look at the size to tell them apart.
void* MasterInventory::KeepData(const void* p, uint64_t size, uint64_t alignment)
{
    if (size == 0)
        return nullptr;
    if (!mDiscardImage && reinterpret_cast<uintptr_t>(p) % alignment == 0)
        return const_cast<void*>(p);
    void* copy = AllocForGroup(size);
    if (copy)
        std::memcpy(copy, p, size);
    return copy;
}

CAsyncInventoryLoader::~CAsyncInventoryLoader()
{
    // A request whose read is under way cannot be taken back: its buffer
    // and record are freed when the read completes.
    while (mobRequests.mCurrentSize > 0) {
        // A set pvData marks a request whose read has been started. Changing its callback makes
        // the completion free the request without touching this loader, which will be gone by
        // then.
        SInventoryRequest* request = mobRequests.mArray[mobRequests.mCurrentSize - 1];
        if (request->pvData)
            request->pLoaderCallback = InventoryLoaderDiscardEverything;
        else
            bFree(request);
        --mobRequests.mCurrentSize;
    }
    bFree(mobRequests.mArray);
}

// New requests go in at index 0 and are served from the other end, so they run in the order
// queued: A, B, C are stored as C, B, A, and A is loaded first.
void CAsyncInventoryLoader::QueueRequest(Inventory* inventory, const char* file, unsigned flags,
                                         InventoryLoadCallback success, InventoryLoadCallback failure,
                                         unsigned param)
{
    SInventoryRequest* request = static_cast<SInventoryRequest*>(bMalloc(sizeof(SInventoryRequest), 0x18));
    // Clearing the record keeps acName terminated, as the copy stops one byte short, and leaves
    // pvData null to show that no read has begun.
    std::memset(request, 0, sizeof *request);
    bStrNCpy(request->acName, file, sizeof request->acName - 1);
    request->ulMemory = flags;
    request->pLoaderSuccessCallback = success;
    request->pLoaderFailureCallback = failure;
    request->pobInventory = inventory;
    request->ulParam = param;
    request->pobLoader = this;

    RequestArray& a = mobRequests;
    if (!a.mArray)
        a.mArray = static_cast<SInventoryRequest**>(bMalloc(a.mMaxSize * sizeof(SInventoryRequest*), 0));
    if (a.mCurrentSize == a.mMaxSize) {
        int grown = a.mMaxSize + a.mGrowingSize;
        auto* array = static_cast<SInventoryRequest**>(bMalloc(grown * sizeof(SInventoryRequest*), 0));
        std::memcpy(array, a.mArray, a.mCurrentSize * sizeof(SInventoryRequest*));
        bFree(a.mArray);
        a.mArray = array;
        a.mMaxSize = grown;
    }
    std::memmove(a.mArray + 1, a.mArray, a.mCurrentSize * sizeof(SInventoryRequest*));
    a.mArray[0] = request;
    ++a.mCurrentSize;
    // Starts a read only if the queue was empty. Otherwise an earlier request is still in the
    // array, and the next one is started when that is done. This also covers requests queued from
    // a callback, since the request being handled is still counted then.
    if (a.mCurrentSize == 1)
        StartNewRequest();
}

void CAsyncInventoryLoader::DropLastRequest()
{
    bFree(mobRequests.mArray[--mobRequests.mCurrentSize]);
}

// Starts at most one read. Requests that cannot be opened or have an unusable size are reported to
// their failure callback and dropped, and the loop goes on to the next.
void CAsyncInventoryLoader::StartNewRequest()
{
    while (mobRequests.mCurrentSize > 0) {
        SInventoryRequest* request = mobRequests.mArray[mobRequests.mCurrentSize - 1];
        bFile* file = bOpen(request->acName);
        int size = file ? bFileSize(file) : -1;
        const int headRoom = InventoryHeadRoom(request->ulMemory);
        if (!file) {
            mpMaster->NoteFailure(bOpenErrorText(bLastOpenError()));
        } else if (mpMaster->CheckLoadSize(size, request->ulMemory, request->acName)) {
            bClose(file);
            file = nullptr;
        }
        if (!file) {
            // The callback may queue more requests; they go to the front, so
            // this one is still the last.
            if (request->pLoaderFailureCallback)
                request->pLoaderFailureCallback(request->ulParam);
            DropLastRequest();
            continue;
        }

        // From here the choice to discard is carried by pLoaderCallback alone, because ulMemory
        // now holds plain allocation flags.
        if (request->ulMemory == DISCARD_POLICY) {
            request->pLoaderCallback = InventoryLoaderDiscard;
            request->ulMemory = DISCARD_ALLOCATION_FLAGS;
        } else {
            request->pLoaderCallback = InventoryLoaderDontDiscard;
        }
        uint8_t* buffer =
            static_cast<uint8_t*>(bMalloc(size + headRoom, static_cast<int>(request->ulMemory | 0x40)));
        request->pvData = buffer;
        request->pobChunk = buffer + headRoom - bChunk::HEADER_SIZE;
        // The header also carries the size to HandleFileParsing, as the request has no other
        // record of it.
        bChunkHeader pseudo = {PSEUDO_CHUNK_ID, size};
        std::memcpy(request->pobChunk, &pseudo, sizeof pseudo);
        bReadAsync(file, buffer + headRoom, size, FileCompletionCallback, reinterpret_cast<intptr_t>(request));
        return;
    }
}

void CAsyncInventoryLoader::FileCompletionCallback(bFile* file, intptr_t param)
{
    SInventoryRequest* request = reinterpret_cast<SInventoryRequest*>(param);
    // Both values are read before the callback, which frees the request.
    CAsyncInventoryLoader* loader = request->pobLoader;
    // An orphan's loader is gone: nothing but the request itself is left.
    const bool orphan = request->pLoaderCallback == InventoryLoaderDiscardEverything;
    request->pLoaderCallback(request);
    if (!orphan)
        loader->StartNewRequest();
    bClose(file);
}

// Runs once the data has arrived: parses it into the request's group, calls the success or failure
// callback, restores the active group and frees the request. The request stays in the array until
// its callback has returned, so that QueueRequest does not start a read in the middle.
void CAsyncInventoryLoader::HandleFileParsing(SInventoryRequest* request)
{
    MasterInventory& master = *mpMaster;
    Inventory* previous = master.GetActiveInventory();
    // This local copy is needed later. If a callback flushes the group, ForgetInventory clears
    // pobInventory, but the buffer has by then been handed to the group and freed with it.
    Inventory* group = request->pobInventory;
    const bool discard = request->pLoaderCallback == InventoryLoaderDiscard;
    uint8_t* data = request->pobChunk + bChunk::HEADER_SIZE;
    bChunkHeader pseudo;
    std::memcpy(&pseudo, request->pobChunk, sizeof pseudo);

    if (group) {
        master.MakeActive(group);
        group->bDiscard = discard ? 1 : 0;
        if (!discard)
            group->invmemory.AddTail(new MemoryNodeX(request->pvData));
        master.ParseFileImage(data, pseudo.Size, request->acName, discard);
        master.LoadTexturesAndFixGeometries(request->acName);
        if (request->pLoaderSuccessCallback)
            request->pLoaderSuccessCallback(request->ulParam);
    } else {
        // The group was flushed while its file was on the way.
        master.NoteFailure("its inventory was let go while it loaded");
        if (request->pLoaderFailureCallback)
            request->pLoaderFailureCallback(request->ulParam);
    }
    // Here group is only tested for null, never followed, as the success callback may have deleted
    // it. Without a group no one has taken the buffer over, so it is freed here.
    if (discard || !group)
        bFree(request->pvData);

    // Requests queued by the callbacks went to the front: this one is last.
    --mobRequests.mCurrentSize;
    // A background load does not change which group is active.
    if (previous && master.IsInList(previous))
        master.MakeActive(previous);
    // Last, because the steps above still read the request. InventoryLoaderDiscardEverything
    // likewise frees the buffer before the record that points to it.
    bFree(request);
}

void CAsyncInventoryLoader::InventoryLoaderDontDiscard(SInventoryRequest* request)
{
    request->pobLoader->HandleFileParsing(request);
}

void CAsyncInventoryLoader::InventoryLoaderDiscard(SInventoryRequest* request)
{
    request->pobLoader->HandleFileParsing(request);
}

void CAsyncInventoryLoader::InventoryLoaderDiscardEverything(SInventoryRequest* request)
{
    bFree(request->pvData);
    bFree(request);
}

// Clears the group pointer but leaves the requests queued, so each one still gets its file read
// and then its failure callback, and the array order stays intact.
void CAsyncInventoryLoader::ForgetInventory(Inventory* inventory)
{
    for (int i = 0; i < mobRequests.mCurrentSize; ++i)
        if (mobRequests.mArray[i]->pobInventory == inventory)
            mobRequests.mArray[i]->pobInventory = nullptr;
}
