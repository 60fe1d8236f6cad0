/*
 * Loads logo models and their textures from an archive with one asynchronous read at a time, and
 * keeps a limited number of them in memory. Callers name a model by hash, get a slot number
 * counted from 1 (0 means none) and draw by slot; nothing is drawn until the slot is READY.
 * StartLoad sets the chain going: StartNewLoad picks a request and reads its model, then each read
 * completion continues with that model's textures and finally the next request. Textures sit in a
 * second table shared between models by reference count. Update ages the usage flags that decide
 * which model is dropped when room is needed.
 */
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"

#include <cstdio>
#include <cstring>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

const char* const gLogoFileName = "fe\\3DLogos.cmn";
unsigned int gLogoCacheSize = 8;

// mpulIndices works as a stack of free indices: entries from mulNumItems upwards are free, those
// below are taken. A capacity of 0 still allocates one element, which is never handed out.
template <class T> CPreallocArray<T>::CPreallocArray(unsigned int capacity) : mulNumTotalItems(capacity)
{
    mpulIndices = new uint32_t[capacity > 0 ? capacity : 1];
    mpobItems = new T[capacity > 0 ? capacity : 1];
    Reset();
}

template <class T> CPreallocArray<T>::~CPreallocArray()
{
    delete[] mpulIndices;
    delete[] mpobItems;
}

template <class T> int CPreallocArray<T>::Take()
{
    if (Full())
        return -1;
    return static_cast<int>(mpulIndices[mulNumItems++]);
}

// Puts an index back on top of the free stack, so it is the next one taken. With 0 and 1 taken,
// Give(0) lowers mulNumItems to 1 and writes 0 there, and the next Take returns 0. A double return
// is not detected.
template <class T> void CPreallocArray<T>::Give(unsigned int index)
{
    if (mulNumItems == 0 || index >= mulNumTotalItems)
        return;
    mpulIndices[--mulNumItems] = index;
}

// Zeroes the items without releasing what they point to, so the owner must destroy textures,
// geometries and slot lists first.
template <class T> void CPreallocArray<T>::Reset()
{
    mulNumItems = 0;
    for (unsigned int i = 0; i < mulNumTotalItems; ++i) {
        mpulIndices[i] = i;
        std::memset(static_cast<void*>(&mpobItems[i]), 0, sizeof(T));
    }
}

// The template bodies live in this source file, so the two element types in use are instantiated
// here.
template class CPreallocArray<SFEGeometryRef>;
template class CPreallocArray<SFETextureRef>;

namespace {

// Plain priorities count down from this value; 0 marks a slot that has no place in the queue.
constexpr uint32_t kTopPriority = 0xFFFFFFFFu;

// True for a geometry used since the last Update or in the interval before it. Such geometries are
// the last to be dropped.
bool Recent(const SFEGeometryRef& g)
{
    return (g.ucFlags & (FEGEO_USED_NOW | FEGEO_USED_BEFORE)) != 0;
}

// The states during which the read chain still works on the slot; FindNewGeometry must not hand
// such a slot to another model.
bool Loading(const SFEGeometryRef& g)
{
    return g.ucState == FEGEO_READING || g.ucState == FEGEO_TEXTURES;
}

}  // namespace

// Takes ownership of the platform manager, including one passed in by the caller: the destructor
// deletes it. At least one loaded geometry is allowed, whatever cache size is given.
CFEGeoResourceHandler::CFEGeoResourceHandler(const char* archive, unsigned int cacheSize, unsigned int geometries,
                                             unsigned int textures, IFEPlatGeoManager* platform)
    : mpobPlatManager(platform != nullptr ? platform : CreateFEPlatGeoManager()),
      mobGeometry(geometries),
      mobTextureRefs(textures),
      mulCacheSize(cacheSize > 0 ? cacheSize : 1)
{
    std::snprintf(macFileName, sizeof macFileName, "%s", archive != nullptr ? archive : "");
    mulDefaultHash = bStringHash("default");
}

CFEGeoResourceHandler::~CFEGeoResourceHandler()
{
    // Must come before the platform manager is deleted, because textures and geometries are
    // destroyed through it.
    UnloadAll();
    delete mpobPlatManager;
}

// The archive is opened on first need and stays open across a chain of reads;
// HandleFileReadCompletion closes it once nothing is being read.
bool CFEGeoResourceHandler::OpenArchive()
{
    if (mpobFile == nullptr)
        mpobFile = new tAsyncResLiteFile(macFileName, 0);
    return mpobFile != nullptr;
}

void CFEGeoResourceHandler::CloseArchive()
{
    delete mpobFile;
    mpobFile = nullptr;
}

// The size of an item, 0 when the archive lacks it or gives a size no logo
// can have.
int CFEGeoResourceHandler::ItemSize(unsigned int hash)
{
    if (!OpenArchive() || !mpobFile->IsItemInFile(hash))
        return 0;
    const int size = mpobFile->GetItemSize(hash);
    if (size <= 0 || size > MAX_ITEM_SIZE) {
        bReportDataError(macFileName, "a logo item has a size no logo can have");
        return 0;
    }
    return size;
}

const SFEGeometryRef* CFEGeoResourceHandler::Geometry(unsigned int slot) const
{
    if (slot == 0 || slot > mobGeometry.mulNumTotalItems)
        return nullptr;
    return &mobGeometry.mpobItems[slot - 1];
}

const SFETextureRef* CFEGeoResourceHandler::TextureOf(unsigned int hash) const
{
    const int i = FindTexture(hash);
    return i >= 0 ? &mobTextureRefs.mpobItems[i] : nullptr;
}

// Returns an index counted from 0, unlike the slot numbers kept in pusTextureSlots. Hash 0 marks
// an unused entry, so it is refused rather than matched against the first empty one.
int CFEGeoResourceHandler::FindTexture(unsigned int hash) const
{
    if (hash == 0)
        return -1;
    for (unsigned int i = 0; i < mobTextureRefs.mulNumTotalItems; ++i)
        if (mobTextureRefs.mpobItems[i].ulHash == hash)
            return static_cast<int>(i);
    return -1;
}

void CFEGeoResourceHandler::Request(SFEGeometryRef& ref)
{
    ref.ucState = FEGEO_REQUESTED;
    ref.ucFlags |= FEGEO_USED_NOW | FEGEO_WANTED;
}

// Looks for a geometry already in the table and marks it used. A RESERVED one becomes a real
// request here, since its size was not looked up when it was reserved.
unsigned int CFEGeoResourceHandler::FindGeometry(unsigned int hash, bool urgent)
{
    if (hash == 0)
        return 0;
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        SFEGeometryRef& ref = mobGeometry[i];
        if (ref.ulHash != hash)
            continue;
        ref.ucFlags |= FEGEO_USED_NOW;
        ref.ulLastTime = mulLastTime;
        if (ref.ucState == FEGEO_RESERVED) {
            ref.ulSize = static_cast<uint32_t>(ItemSize(hash));
            Request(ref);
        }
        if (urgent && (ref.ucState == FEGEO_REQUESTED || ref.ucState == FEGEO_UNLOADED))
            AssignPriority(i + 1, true);
        // While another read is under way a REQUESTED geometry simply waits its turn, but an
        // UNLOADED one keeps that state and has to be asked for again later.
        if (!Reading() && (ref.ucState == FEGEO_REQUESTED || ref.ucState == FEGEO_UNLOADED)) {
            Request(ref);
            StartLoad();
        }
        return i + 1;
    }
    return 0;
}

// Returns as soon as the request is queued, so a slot number does not mean that the model can be
// drawn yet.
unsigned int CFEGeoResourceHandler::LoadGeometry(unsigned int hash, bool urgent)
{
    if (hash == 0)
        return 0;
    if (unsigned int slot = FindGeometry(hash, urgent))
        return slot;
    // The size is checked before a slot is taken, so that a hash the archive lacks does not push
    // another model out.
    const int size = ItemSize(hash);
    if (size == 0)
        return 0;
    const unsigned int slot = FindNewGeometry();
    if (slot == 0)
        return 0;
    AssignPriority(slot, urgent);
    SFEGeometryRef& ref = mobGeometry[slot - 1];
    ref.ulHash = hash;
    ref.ulSize = static_cast<uint32_t>(size);
    ref.ucState = FEGEO_REQUESTED;
    ref.ucFlags = FEGEO_USED_NOW | FEGEO_WANTED;
    StartLoad();
    return slot;
}

// Finds a slot for a new model: first one never taken, then an existing one in order of least
// harm. Geometry slots are not given back to the free stack, so once it runs dry all reuse goes
// through these searches.
unsigned int CFEGeoResourceHandler::FindNewGeometry()
{
    const int fresh = mobGeometry.Take();
    if (fresh >= 0)
        return static_cast<unsigned int>(fresh) + 1;
    const unsigned int n = mobGeometry.mulNumTotalItems;
    auto first = [&](auto test) -> unsigned int {
        for (unsigned int i = 0; i < n; ++i)
            if (test(mobGeometry[i]))
                return i + 1;
        return 0;
    };
    // The order is free slots, READY models not used recently, REQUESTED ones not used recently,
    // anything not recent, and finally anything not loading. The result is 0 only when every slot
    // is loading.
    unsigned int slot = first([](const SFEGeometryRef& g) { return g.ucState == FEGEO_FREE; });
    if (slot == 0)
        slot = first([](const SFEGeometryRef& g) { return g.ucState == FEGEO_READY && !Recent(g); });
    if (slot == 0)
        slot = first([](const SFEGeometryRef& g) { return g.ucState == FEGEO_REQUESTED && !Recent(g); });
    if (slot == 0)
        slot = first([](const SFEGeometryRef& g) { return !Recent(g) && !Loading(g); });
    if (slot == 0)
        slot = first([](const SFEGeometryRef& g) { return !Loading(g); });
    // Clearing wipes the whole record, priority included, so callers assign the priority and fill
    // the fields afterwards.
    if (slot != 0)
        UnloadResources(&mobGeometry[slot - 1], true);
    return slot;
}

void CFEGeoResourceHandler::AssignPriority(unsigned int slot, bool urgent)
{
    SFEGeometryRef& ref = mobGeometry[slot - 1];
    ref.ulLastTime = mulLastTime;
    if (!urgent) {
        // Counting down puts plain requests made one after another in the order they were made:
        // the first gets 0xFFFFFFFF, the next 0xFFFFFFFE.
        ref.ulPriority = mulLastPriority--;
        return;
    }
    // The newest urgent request goes before every earlier one.
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i)
        if (mobGeometry[i].ulPriority != 0)
            --mobGeometry[i].ulPriority;
    // With urgent requests A and then B, A drops from 0xFFFFFFFF to 0xFFFFFFFE and B takes
    // 0xFFFFFFFF, so B is read first.
    ref.ulPriority = kTopPriority;
}

// Picks the READY geometry to drop, by smallest ulLastTime. Each pass accepts more than the one
// before: not recent, then not used since the last Update, then any.
unsigned int CFEGeoResourceHandler::GetOldestReady(bool allowRecent)
{
    const unsigned int n = mobGeometry.mulNumTotalItems;
    auto oldest = [&](auto test) -> unsigned int {
        unsigned int best = 0;
        uint32_t bestTime = 0xFFFFFFFFu;
        for (unsigned int i = 0; i < n; ++i) {
            const SFEGeometryRef& g = mobGeometry[i];
            if (g.ucState == FEGEO_READY && test(g) && g.ulLastTime < bestTime) {
                best = i + 1;
                bestTime = g.ulLastTime;
            }
        }
        return best;
    };
    if (unsigned int s = oldest([](const SFEGeometryRef& g) { return !Recent(g); }))
        return s;
    if (!allowRecent)
        return 0;
    if (unsigned int s = oldest([](const SFEGeometryRef& g) { return (g.ucFlags & FEGEO_USED_NOW) == 0; }))
        return s;
    if (unsigned int s = oldest([](const SFEGeometryRef&) { return true; }))
        return s;
    // The searches above compare with a strict less-than from 0xFFFFFFFF, so a geometry stamped
    // with exactly that time is found only here.
    for (unsigned int i = n; i-- > 0;)
        if (mobGeometry[i].ucState == FEGEO_READY)
            return i + 1;
    return 0;
}

void CFEGeoResourceHandler::DestroyTextureSlot(SFETextureRef& ref)
{
    if (ref.pvTexture != nullptr)
        mpobPlatManager->DestroyTexture(ref.pvTexture);
    std::memset(static_cast<void*>(&ref), 0, sizeof ref);
}

// Drops one geometry's hold on a texture. The texture is destroyed and its slot freed only when
// the last holder lets go.
void CFEGeoResourceHandler::UnloadTextureResource(unsigned int hash)
{
    const int i = FindTexture(hash);
    if (i < 0)
        return;
    SFETextureRef& ref = mobTextureRefs[static_cast<unsigned>(i)];
    if (ref.ulRefCount > 0)
        --ref.ulRefCount;
    if (ref.ulRefCount == 0) {
        DestroyTextureSlot(ref);
        mobTextureRefs.Give(static_cast<unsigned>(i));
    }
}

// With clear false a READY geometry becomes UNLOADED but keeps its hash, so that a later Render
// can bring it back under the same slot number. With clear true the slot forgets its model
// altogether.
void CFEGeoResourceHandler::UnloadResources(SFEGeometryRef* ref, bool clear)
{
    if (ref->ucState == FEGEO_READY) {
        // Each list entry holds one reference, even when two entries name the same texture, so
        // each is released separately. An entry of 0 is a batch that got no texture.
        for (unsigned int k = 0; ref->pusTextureSlots != nullptr && k < ref->usNumTextures; ++k) {
            const unsigned int t = ref->pusTextureSlots[k];
            if (t != 0)
                UnloadTextureResource(mobTextureRefs[t - 1].ulHash);
        }
        if (ref->pvGeometry != nullptr)
            mpobPlatManager->DestroyGeometry(ref->pvGeometry);
        ref->pvGeometry = nullptr;
        if (mulNumLoaded > 0)
            --mulNumLoaded;
        ref->ulPriority = 0;
        if (!clear) {
            ref->ucState = FEGEO_UNLOADED;
            ref->ucFlags = 0;
        }
    }
    if (ref->pusTextureSlots != nullptr && (clear || ref->ucState == FEGEO_UNLOADED)) {
        bFree(ref->pusTextureSlots);
        ref->pusTextureSlots = nullptr;
    }
    if (clear)
        std::memset(static_cast<void*>(ref), 0, sizeof *ref);
}

// Draws a READY geometry; for one that is not loaded it starts the load instead and draws nothing
// this time.
void CFEGeoResourceHandler::Render(unsigned int slot, SFEGeoRenderProperties* properties)
{
    if (slot == 0 || slot > mobGeometry.mulNumTotalItems)
        return;
    SFEGeometryRef& ref = mobGeometry[slot - 1];
    ref.ucFlags |= FEGEO_USED_NOW;
    if (ref.ulHash == 0)
        return;
    ref.ulLastTime = mulLastTime;
    switch (ref.ucState) {
    case FEGEO_READY:
        if (ref.pvGeometry != nullptr)
            mpobPlatManager->Render(ref.pvGeometry, properties);
        break;
    case FEGEO_UNLOADED:
        // Nothing is queued while a read is under way. The state stays UNLOADED, so a later Render
        // tries again.
        if (!Reading()) {
            AssignPriority(slot, true);
            Request(ref);
            StartLoad();
        }
        break;
    // A reservation is turned into a request even during another read, so the running chain can
    // pick it up when it finishes.
    case FEGEO_RESERVED:
        ref.ulSize = static_cast<uint32_t>(ItemSize(ref.ulHash));
        Request(ref);
        if (!Reading()) {
            AssignPriority(slot, true);
            StartLoad();
        }
        break;
    default:
        break;
    }
}

// Reserves a slot for a model likely to be needed, without opening the archive or starting a read.
// The load happens when a later StartNewLoad chooses the slot, or when the model is rendered or
// looked up.
void CFEGeoResourceHandler::Preallocate(unsigned int hash)
{
    if (hash == 0)
        return;
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        SFEGeometryRef& ref = mobGeometry[i];
        if (ref.ulHash != hash)
            continue;
        if (ref.ucState == FEGEO_REQUESTED || ref.ucState == FEGEO_RESERVED) {
            AssignPriority(i + 1, true);
            ref.ucFlags |= FEGEO_WANTED;
        } else if (ref.ucState == FEGEO_UNLOADED) {
            AssignPriority(i + 1, true);
            Request(ref);
        }
        return;
    }
    const unsigned int slot = FindNewGeometry();
    if (slot == 0)
        return;
    AssignPriority(slot, true);
    SFEGeometryRef& ref = mobGeometry[slot - 1];
    ref.ucState = FEGEO_RESERVED;
    ref.ulHash = hash;
    // USED_NOW is left out, so a reservation that nobody uses can give way to another model.
    ref.ucFlags = FEGEO_WANTED;
}

// Also true for the geometry whose load is under way; requests still waiting give false.
bool CFEGeoResourceHandler::IsFullyLoaded(unsigned int hash)
{
    if (hash == 0)
        return false;
    if (mulGeoLoading != 0 && mobGeometry[mulGeoLoading - 1].ulHash == hash)
        return true;
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i)
        if (mobGeometry[i].ulHash == hash && mobGeometry[i].ucState == FEGEO_READY)
            return true;
    return false;
}

// Moves USED_NOW into USED_BEFORE and drops the older mark. A geometry used at time 10 still
// counts as recent at 11, and no longer at 12 unless it is used again.
void CFEGeoResourceHandler::Update()
{
    ++mulLastTime;
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        SFEGeometryRef& ref = mobGeometry[i];
        const bool now = (ref.ucFlags & FEGEO_USED_NOW) != 0;
        ref.ucFlags = static_cast<uint8_t>((ref.ucFlags & ~(FEGEO_USED_NOW | FEGEO_USED_BEFORE)) |
                                           (now ? FEGEO_USED_BEFORE : 0));
    }
}

// With no read running, the completion handler has nothing to finish and goes straight on to
// choosing the next request.
void CFEGeoResourceHandler::StartLoad()
{
    if (!Reading())
        HandleFileReadCompletion();
}

// Cancels what is waiting but leaves a load in progress alone. Requested models keep their hash as
// UNLOADED and can be asked for again; reservations are forgotten.
void CFEGeoResourceHandler::AbortPendingLoads()
{
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        SFEGeometryRef& ref = mobGeometry[i];
        if (ref.ucState == FEGEO_REQUESTED) {
            ref.ucState = FEGEO_UNLOADED;
            ref.ucFlags = 0;
            ref.ulPriority = 0;
        } else if (ref.ucState == FEGEO_RESERVED) {
            ref.ucState = FEGEO_FREE;
            ref.ulHash = 0;
            ref.ulLastTime = 0;
        }
    }
    mulLastPriority = kTopPriority;
}

void CFEGeoResourceHandler::UnloadAll()
{
    // A read in flight writes into our buffers until it is done; its
    // completion is then discarded.
    mbDumping = true;
    while (Reading())
        bServiceFileSystem();
    mbDumping = false;
    CloseArchive();
    bFree(mpvGeometryData);
    bFree(mpvTextureData);
    mpvGeometryData = nullptr;
    mpvTextureData = nullptr;
    // Everything is destroyed directly, without counting references, because both tables are
    // emptied together.
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        SFEGeometryRef& ref = mobGeometry[i];
        if (ref.pvGeometry != nullptr)
            mpobPlatManager->DestroyGeometry(ref.pvGeometry);
        bFree(ref.pusTextureSlots);
    }
    for (unsigned int i = 0; i < mobTextureRefs.mulNumTotalItems; ++i)
        DestroyTextureSlot(mobTextureRefs[i]);
    mobGeometry.Reset();
    mobTextureRefs.Reset();
    mulNumLoaded = 0;
    mulGeoLoading = mulTexLoading = mulNumTextures = mulCurrentTexture = mulTextureSize = 0;
    mulLastPriority = kTopPriority;
    mulLastTime = 0;
}

// The handler value is the object's own address, passed along when the read was started.
void CFEGeoResourceHandler::CompleteFileLoadCB(bFile*, intptr_t handler)
{
    if (handler != 0)
        reinterpret_cast<CFEGeoResourceHandler*>(handler)->HandleFileReadCompletion();
}

// Runs after each read and also from StartLoad. It finishes the texture just read, if any, lets
// the geometry go on to its next texture, and starts another model once this one is done.
void CFEGeoResourceHandler::HandleFileReadCompletion()
{
    // Only the loading marks are cleared, which ends the wait in UnloadAll; the buffers are freed
    // there.
    if (mbDumping) {
        mulGeoLoading = 0;
        mulTexLoading = 0;
        return;
    }
    if (mulTexLoading != 0) {
        SFETextureRef& tex = mobTextureRefs[mulTexLoading - 1];
        tex.pvTexture = mpobPlatManager->CreateTexture(mpvTextureData, mulTextureSize, tex.ulHash);
        if (tex.pvTexture == nullptr)
            bReportDataError(macFileName, "a logo texture is damaged");
        // Set for a damaged texture as well: its entry stays in the table with a null pvTexture,
        // so models that share it do not read it again.
        tex.ulState = 2;
        if (mulGeoLoading != 0) {
            SFEGeometryRef& geo = mobGeometry[mulGeoLoading - 1];
            if (geo.pvGeometry != nullptr && tex.pvTexture != nullptr)
                mpobPlatManager->ConnectTexture(geo.pvGeometry, tex.pvTexture, mulCurrentTexture);
        }
        bFree(mpvTextureData);
        mpvTextureData = nullptr;
        // Advanced only after the texture is connected, because the counter is also the batch
        // position that the texture belongs to.
        ++mulCurrentTexture;
        mulTexLoading = 0;
    }
    if (mulGeoLoading != 0)
        HandleGeoAfterFileRead();
    if (mulGeoLoading == 0)
        StartNewLoad();
    // The queue has come to rest, so the priority countdown starts afresh and the archive need not
    // stay open.
    if (!Reading()) {
        mulLastPriority = kTopPriority;
        CloseArchive();
    }
}

void CFEGeoResourceHandler::StartNewLoad()
{
    unsigned int best = 0;
    for (unsigned int i = 0; i < mobGeometry.mulNumTotalItems; ++i) {
        const SFEGeometryRef& g = mobGeometry[i];
        if (g.ulHash == 0 || (g.ucState != FEGEO_REQUESTED && g.ucState != FEGEO_RESERVED))
            continue;
        if (best == 0) {
            best = i + 1;
            continue;
        }
        const SFEGeometryRef& b = mobGeometry[best - 1];
        // A later slot wins only if its priority is at least as high and it does not lack a WANTED
        // flag that the current choice has. On a full tie the later slot is taken.
        if (g.ulPriority >= b.ulPriority && (g.ucFlags & FEGEO_WANTED) >= (b.ucFlags & FEGEO_WANTED))
            best = i + 1;
    }
    if (best == 0)
        return;
    SFEGeometryRef& ref = mobGeometry[best - 1];
    if (ref.ucState == FEGEO_RESERVED) {
        ref.ulSize = static_cast<uint32_t>(ItemSize(ref.ulHash));
        Request(ref);
    }
    // Room is made before the read. With a cache size of 8 and 8 models loaded, one is unloaded to
    // leave 7, and the new one brings the count back to 8. If nothing is READY the load goes ahead
    // anyway.
    while (mulNumLoaded >= mulCacheSize) {
        const unsigned int oldest = GetOldestReady(true);
        if (oldest == 0)
            break;
        UnloadResources(&mobGeometry[oldest - 1], false);
    }
    // An item that has gone from the archive (or never had a usable size)
    // is forgotten rather than asked for again and again.
    if (ref.ulSize == 0 || !OpenArchive()) {
        UnloadResources(&ref, true);
        return;
    }
    // Set before the read begins, since the completion handler finds its geometry through this
    // number.
    mulGeoLoading = best;
    ref.ucState = FEGEO_READING;
    ref.ucFlags &= static_cast<uint8_t>(~FEGEO_WANTED);
    mpvGeometryData = bMalloc(static_cast<int>(ref.ulSize), BMALLOC_LOW_END | BMALLOC_ALIGN_32);
    if (mpobFile->GetItemTo(ref.ulHash, mpvGeometryData, CompleteFileLoadCB, reinterpret_cast<intptr_t>(this)) ==
        nullptr) {
        bFree(mpvGeometryData);
        mpvGeometryData = nullptr;
        mulGeoLoading = 0;
        UnloadResources(&ref, true);
    }
}

// Takes a texture slot for the hash and starts reading it; false when the
// table is full or the item cannot be read.
bool CFEGeoResourceHandler::ReadTexture(unsigned int hash)
{
    const int size = ItemSize(hash);
    if (size == 0)
        return false;
    const int slot = mobTextureRefs.Take();
    if (slot < 0)
        return false;
    SFETextureRef& tex = mobTextureRefs[static_cast<unsigned>(slot)];
    tex.ulHash = hash;
    // This first reference belongs to the geometry being loaded; other users of the texture add
    // their own.
    tex.ulRefCount = 1;
    tex.ulState = 1;
    tex.pvTexture = nullptr;
    SFEGeometryRef& geo = mobGeometry[mulGeoLoading - 1];
    // Stored as index plus 1, so that 0 can mean no texture.
    geo.pusTextureSlots[mulCurrentTexture] = static_cast<uint16_t>(slot + 1);
    mulTexLoading = static_cast<unsigned>(slot) + 1;
    mulTextureSize = static_cast<unsigned>(size);
    mpvTextureData = bMalloc(size, BMALLOC_LOW_END | BMALLOC_ALIGN_32);
    if (mpobFile->GetItemTo(hash, mpvTextureData, CompleteFileLoadCB, reinterpret_cast<intptr_t>(this)) == nullptr) {
        bFree(mpvTextureData);
        mpvTextureData = nullptr;
        mulTexLoading = 0;
        // A read that cannot start is undone completely, so the batch holds no reference to a slot
        // that has been given back.
        geo.pusTextureSlots[mulCurrentTexture] = 0;
        std::memset(static_cast<void*>(&tex), 0, sizeof tex);
        mobTextureRefs.Give(static_cast<unsigned>(slot));
        return false;
    }
    return true;
}

// Entered once when the model data arrives and again after each texture read. The READING branch
// runs only the first time; later calls resume the loop at mulCurrentTexture.
void CFEGeoResourceHandler::HandleGeoAfterFileRead()
{
    SFEGeometryRef& ref = mobGeometry[mulGeoLoading - 1];
    if (ref.ucState == FEGEO_READING) {
        ref.ucState = FEGEO_TEXTURES;
        ref.pvGeometry = mpobPlatManager->CreateGeometry(mpvGeometryData, ref.ulSize);
        unsigned int count = 0;
        // A damaged model still goes on to READY, with no textures and a null pvGeometry. Render
        // then skips it, and it is not read over and over.
        if (ref.pvGeometry == nullptr) {
            bReportDataError(macFileName, "a logo model is damaged and is not drawn");
        } else {
            count = mpobPlatManager->GetRawNumTextures(mpvGeometryData, ref.ulSize);
            // usNumTextures has 16 bits, so the count is capped to fit.
            if (count > 0xFFFFu)
                count = 0xFFFFu;
        }
        mulNumTextures = count;
        ref.usNumTextures = static_cast<uint16_t>(count);
        bFree(ref.pusTextureSlots);
        ref.pusTextureSlots = nullptr;
        if (count > 0) {
            ref.pusTextureSlots = static_cast<uint16_t*>(bMalloc(static_cast<int>(count * sizeof(uint16_t)), 0));
            std::memset(ref.pusTextureSlots, 0, count * sizeof(uint16_t));
        }
        mulCurrentTexture = 0;
        mulTextureSize = 0;
    }
    if (ref.ucState != FEGEO_TEXTURES)
        return;
    // Textures already in the table are connected at once; the loop leaves as soon as one has to
    // be read. For hashes A, B, A it reads A, then B, and the third batch finds A in the table and
    // raises its count to 2.
    while (mulCurrentTexture < mulNumTextures) {
        const unsigned int hash = mpobPlatManager->GetRawTextureHash(mpvGeometryData, ref.ulSize, mulCurrentTexture);
        const bool inArchive = hash != 0 && OpenArchive() && mpobFile->IsItemInFile(hash);
        // A texture the archive lacks is drawn with "default"; with neither,
        // the batch goes untextured rather than waiting for ever.
        const unsigned int use = inArchive || FindTexture(hash) >= 0 ? hash : mulDefaultHash;
        const int shared = FindTexture(use);
        if (shared >= 0) {
            SFETextureRef& tex = mobTextureRefs[static_cast<unsigned>(shared)];
            ++tex.ulRefCount;
            ref.pusTextureSlots[mulCurrentTexture] = static_cast<uint16_t>(shared + 1);
            // A shared texture that turned out damaged is counted but has nothing to connect.
            if (tex.pvTexture != nullptr)
                mpobPlatManager->ConnectTexture(ref.pvGeometry, tex.pvTexture, mulCurrentTexture);
            ++mulCurrentTexture;
            continue;
        }
        if (ReadTexture(use))
            return;
        ++mulCurrentTexture;
    }
    // The raw model data has to last until here, because the texture hashes are read from it on
    // each pass.
    bFree(mpvGeometryData);
    mpvGeometryData = nullptr;
    ref.ucState = FEGEO_READY;
    ref.ulPriority = 0;
    mulGeoLoading = mulTexLoading = mulNumTextures = mulCurrentTexture = 0;
    // Balanced by the decrement in UnloadResources, which likewise applies only to READY
    // geometries.
    ++mulNumLoaded;
}
