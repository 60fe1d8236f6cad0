/*
 * Tracks front-end textures for lookup by name, and loads images and fonts from archives either
 * whole or one item at a time in the background. Load reads a file into one buffer and Parse makes
 * objects that use it in place. LoadItem instead hands out an unfilled object and queues a record;
 * ReadCallBack fills the object and starts the next read on the queue that the bundles share.
 * cResMan owns the bundles and looks among objects made or queued before it asks for a read.
 * Objects are freed before the buffers they use, and a bundle waits for reads in flight before it
 * goes.
 */
#include "Global/src/fe/resources/ResMan.h"

#include <cstdio>
#include <cstring>

#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/resources/FELoader.h"
#include "Global/src/fe/resources/Font.h"
#include "Global/src/nis/ResLite.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "host/gs/libgraph.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/platFE/platResources/PlatFont.h"

int gFeTexCount[FMTT_NUM_TYPES] = {};
int gFeTexMem[FMTT_NUM_TYPES] = {};
int gFeTexCountTotal = 0;
int gFeTexMemTotal = 0;
int gFeTexUntracked = 0;

namespace {

// Slots below s_FeTextureTrackCount are in use, in no lasting order because a removal fills its
// gap from the end. The list holds bare pointers, so a texture must be untracked before it is
// freed, or FindFeTexture would read freed memory.
DadiTexture* s_FeTextureTrackList[FE_MAX_TRACKED_TEXTURES];
int s_FeTextureTrackCount = 0;

int IndexOf(const DadiTexture* texture)
{
    for (int i = 0; i < s_FeTextureTrackCount; ++i)
        if (s_FeTextureTrackList[i] == texture)
            return i;
    return -1;
}

bool EndOfItemName(char c) { return c == '\0' || c == '.'; }

// Item names carry no extension once loaded, but callers may still ask with
// one ("logo.tga"): both sides are cut at their first ".".
bool SameItemName(const char* a, const char* b)
{
    // "Logo.tga" and "LOGO" match, since both end together after four equal letters. "logo" and
    // "logos" do not: at the fifth character only one side has ended.
    for (;; ++a, ++b) {
        if (EndOfItemName(*a) || EndOfItemName(*b))
            return EndOfItemName(*a) && EndOfItemName(*b);
        if (bToLower(*a) != bToLower(*b))
            return false;
    }
}

}  // namespace

void TrackFeTexture(DadiTexture* texture, bool add, FE_MEM_TRACK_TYPE kind)
{
    if (!texture || kind < 0 || kind >= FMTT_NUM_TYPES)
        return;
    // The size is read again on removal, so the texture must still be intact, with the size and
    // kind it was added with, for the totals to come back to where they were.
    const int bytes = texture->data.TextureSize();
    if (add) {
        if (s_FeTextureTrackCount >= FE_MAX_TRACKED_TEXTURES) {
            ++gFeTexUntracked;
            return;
        }
        s_FeTextureTrackList[s_FeTextureTrackCount++] = texture;
        gFeTexCount[kind] += 1;
        gFeTexMem[kind] += bytes;
        gFeTexCountTotal += 1;
        gFeTexMemTotal += bytes;
        return;
    }
    const int at = IndexOf(texture);
    if (at < 0)
        return;
    // With five entries and at = 1, the count drops to 4, entry 4 moves into slot 1 and slot 4 is
    // cleared. When the last entry itself is removed it is copied onto itself and then cleared.
    s_FeTextureTrackList[at] = s_FeTextureTrackList[--s_FeTextureTrackCount];
    s_FeTextureTrackList[s_FeTextureTrackCount] = nullptr;
    gFeTexCount[kind] -= 1;
    gFeTexMem[kind] -= bytes;
    gFeTexCountTotal -= 1;
    gFeTexMemTotal -= bytes;
}

DadiTexture* FindFeTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < s_FeTextureTrackCount; ++i) {
        DadiTexture* texture = s_FeTextureTrackList[i];
        // A texture without a name cannot be found. Of several with the same name, the one lowest
        // in the list wins.
        if (texture->name && SameItemName(texture->name, name))
            return texture;
    }
    return nullptr;
}

int FeTrackedTextureCount() { return s_FeTextureTrackCount; }

// ---------------------------------------------------------------------------
// Bundles

namespace {

constexpr const char* DEFAULT_ITEM = "default";

cFELoader* Loader()
{
    cFELoader::FELoaderInit();
    return cFELoader::mFELoaderInstance;
}

void Uncache(DadiTexture* texture)
{
    if (texture != nullptr && cFERender::mFERenderInstance != nullptr)
        cFERender::mFERenderInstance->UncacheTexture(texture);
}

// Copies at most size - 1 bytes and always terminates.
void CopyName(char* out, int size, const char* name)
{
    if (size <= 0)
        return;
    int n = 0;
    if (name != nullptr)
        for (; name[n] != '\0' && n < size - 1; ++n)
            out[n] = name[n];
    out[n] = '\0';
}

// Only names already folded and cut by ResItemName may come in here, or the hash would differ for
// another spelling of the same item. DEFAULT_ITEM is written in that form already.
unsigned ItemHash(const char* normalisedName) { return bStringHash(normalisedName); }

}  // namespace

void ResItemName(const char* name, char* out, int size)
{
    // The name is cut to size before the dot is looked for. "Logo01.TGA" becomes "logo01", and a
    // null name becomes an empty string.
    CopyName(out, size, name);
    for (char* p = out; *p != '\0'; ++p) {
        if (*p == '.') {
            *p = '\0';
            break;
        }
        *p = static_cast<char>(bToLower(*p));
    }
}

bPList<tAsynchRes>* cResBundle::mPendingReads = nullptr;
int cResBundle::mAsynchSize = 0;

void cResBundle::MakePendingQueue()
{
    if (mPendingReads == nullptr)
        mPendingReads = new bPList<tAsynchRes>();
}

cResBundle::cResBundle(const char* fileName, eResType type) : mResType(type)
{
    CopyName(mFileName, sizeof mFileName, fileName);
    MakePendingQueue();
}

cResBundle::~cResBundle()
{
    // ReleaseAll comes first because a read in flight still needs mpFile. The shared queue goes as
    // soon as it is empty, even if other bundles exist; they make it again through OpenArchive.
    ReleaseAll();
    delete mpFile;
    mpFile = nullptr;
    if (mPendingReads != nullptr && mPendingReads->IsEmpty()) {
        delete mPendingReads;
        mPendingReads = nullptr;
    }
}

void cResBundle::OpenArchive()
{
    if (mpFile == nullptr)
        mpFile = new tAsyncResLiteFile(mFileName, 0);
    // The queue may have been deleted by another bundle's destructor since this one was
    // constructed.
    MakePendingQueue();
}

// A font goes by the name of its glyph texture. One without a texture has no name, and GetItem
// passes over it.
const char* cResBundle::ObjectName(void* object) const
{
    DadiTexture* texture = mResType == eRES_FONTS ? static_cast<rFont*>(object)->GetTexture()
                                                  : static_cast<DadiTexture*>(object);
    return texture != nullptr ? texture->name : nullptr;
}

// For objects whose read never filled them in: they were not yet tracked, so a plain delete is
// enough. Objects in mList go through FreeObject instead.
void cResBundle::DestroyObject(void* object) const
{
    if (mResType == eRES_FONTS)
        delete static_cast<rFont*>(object);
    else
        delete static_cast<DadiTexture*>(object);
}

// An object that was made from an item: untracked, uncached and freed.
void cResBundle::FreeObject(void* object)
{
    // Untracking has to come first, as it reads the size from the live texture. The renderer then
    // drops the texture before the loader frees it.
    if (mResType == eRES_FONTS) {
        rFont* font = static_cast<rFont*>(object);
        TrackFeTexture(font->GetTexture(), false, FMTT_FONTS);
        Uncache(font->GetTexture());
        Loader()->FreeFont(font);
    } else {
        DadiTexture* texture = static_cast<DadiTexture*>(object);
        TrackFeTexture(texture, false, FMTT_IMAGES);
        Uncache(texture);
        Loader()->FreeTexture(texture);
    }
}

void cResBundle::Load()
{
    bFile* file = bOpen(mFileName);
    if (file == nullptr)
        return;
    const int size = bFileSize(file);
    mBufferSize = size > 0 ? size : 0;
    // An empty file still gets a 16-byte buffer, so a null mpBuffer after Load means that the file
    // could not be opened. RequireFonts relies on that.
    mpBuffer = bMalloc(mBufferSize > 0 ? mBufferSize : 16, 0x40);
    if (mBufferSize > 0)
        bRead(file, mpBuffer, mBufferSize);
    bClose(file);
    Parse();
}

void cResBundle::Parse()
{
    if (mpBuffer == nullptr)
        return;
    RLFile archive;
    // The index is checked against the file: every item lies inside it.
    archive.LoadResLiteImage(mpBuffer, mBufferSize, mFileName);
    uint8_t* base = static_cast<uint8_t*>(mpBuffer);
    char label[600];
    for (unsigned i = 0; i < archive.GetNumItems(); ++i) {
        const ResLiteItem* entry = archive.FindItemByIndex(i);
        std::snprintf(label, sizeof label, "%s (item %u)", mFileName, i);
        if (entry->compSize != 0) {
            // Items of a bundle read whole are used where they lie.
            bReportDataError(label, "a compressed item in a bundle that is used in place");
            continue;
        }
        // The chunk covers the item's bytes inside mpBuffer, without a copy. The buffer therefore
        // has to outlive the objects made from it, and ReleaseAll frees it after them.
        uint8_t* at = base + entry->offset;
        bChunk item(at, at + entry->size, at + entry->size, label);
        if (mResType == eRES_IMAGES) {
            DadiTexture* texture = Loader()->LoadImage(&item);
            // An item the loader refuses is left out and the rest are still made, so mList may
            // hold fewer objects than the archive has items.
            if (texture == nullptr)
                continue;
            TrackFeTexture(texture, true, FMTT_IMAGES);
            mList.AddTail(texture);
        } else {
            rFont* font = Loader()->LoadTTFont(&item);
            if (font == nullptr)
                continue;
            TrackFeTexture(font->GetTexture(), true, FMTT_FONTS);
            mList.AddTail(font);
        }
    }
}

void* cResBundle::GetItem(const char* name)
{
    char wanted[128];
    ResItemName(name, wanted, sizeof wanted);
    // Finished objects are searched first, by the name their texture carries. Queued ones are then
    // searched by the name they were asked for, as their textures are not filled in yet.
    for (bPNode* p = mList.GetHead(); p != mList.EndOfList(); p = p->GetNext()) {
        const char* objectName = ObjectName(p->Object);
        if (objectName == nullptr)
            continue;
        char have[128];
        ResItemName(objectName, have, sizeof have);
        if (std::strcmp(have, wanted) == 0)
            return p->Object;
    }
    if (mPendingReads == nullptr)
        return nullptr;
    for (bPNode* p = mPendingReads->GetHead(); p != mPendingReads->EndOfList(); p = p->GetNext()) {
        tAsynchRes* record = static_cast<tAsynchRes*>(p->Object);
        // The queue is shared, so a record of the same name that belongs to another bundle must
        // not match.
        if (record->pBundle == this && std::strcmp(record->name, wanted) == 0) {
            // Asked for again before its read came back: it lives on.
            record->bUnload = false;
            return record->pObject;
        }
    }
    return nullptr;
}

void* cResBundle::LoadItem(const char* name)
{
    OpenArchive();
    char wanted[128];
    ResItemName(name, wanted, sizeof wanted);
    unsigned hash = ItemHash(wanted);
    // For a missing name, a "default" already made or queued under that name is shared. Otherwise
    // the default item is read, but the record keeps the name asked for, so that GetItem finds it
    // while it is queued.
    if (!mpFile->IsItemInFile(hash)) {
        if (void* standIn = GetItem(DEFAULT_ITEM))
            return standIn;
        hash = ItemHash(DEFAULT_ITEM);
        if (!mpFile->IsItemInFile(hash))
            return nullptr;
    }
    void* buffer = mpFile->AllocateItem(hash, 0x40);
    if (buffer == nullptr)
        return nullptr;   // an empty item: nothing to read or make

    // The record is raw zeroed memory released with bFree, so no constructor or destructor runs
    // for it. Its fields have to stay plain data.
    tAsynchRes* record = static_cast<tAsynchRes*>(bMalloc(sizeof(tAsynchRes), 0x10));
    std::memset(record, 0, sizeof *record);
    CopyName(record->name, sizeof record->name, wanted);
    record->hash = hash;
    record->type = mResType;
    record->pBuffer = buffer;
    record->pBundle = this;
    record->size = mpFile->GetItemSize(hash);

    if (mResType == eRES_FONTS) {
        record->pObject = new rPlatFont();
    } else {
        DadiTexture* texture = new DadiTexture();
        // The caller holds this texture before any of its bytes have been read, so it starts out
        // marked as not ready.
        texture->isReady = 0;
        record->pObject = texture;
    }
    // The pair owns the buffer from here on; the record only borrows it. FreeDataByObject or
    // ReleaseAll frees it through the pair.
    tVoidPointer* pair = static_cast<tVoidPointer*>(bMalloc(sizeof(tVoidPointer), 0x10));
    pair->mData = buffer;
    pair->mpObject = record->pObject;
    mDataList.AddTail(pair);
    mPendingReads->AddTail(record);
    mAsynchSize += record->size;
    // A read that cannot start completes at once and frees its record.
    void* object = record->pObject;
    // Only a record that is alone in the queue is started here. With others ahead of it,
    // ReadCallBack starts it when its turn comes, which keeps one read in flight at a time.
    if (mPendingReads->GetHead()->Object == record && mPendingReads->GetHead()->GetNext() == mPendingReads->EndOfList())
        StartRead(record);
    return object;
}

void cResBundle::StartRead(tAsynchRes* record)
{
    // The record's own bundle is used, since the queue may have moved on to a record of a
    // different one. A read that cannot start goes straight to the callback, so the record may
    // already be freed when this returns.
    cResBundle* bundle = record->pBundle;
    bundle->OpenArchive();
    if (bundle->mpFile->GetItemTo(record->hash, record->pBuffer, ReadCallBack, reinterpret_cast<intptr_t>(record)) ==
        nullptr) {
        record->bFailed = true;
        ReadCallBack(nullptr, reinterpret_cast<intptr_t>(record));
    }
}

void cResBundle::ReadCallBack(bFile*, intptr_t param)
{
    tAsynchRes* record = reinterpret_cast<tAsynchRes*>(param);
    // The parameter is only a pointer value, so it is looked up in the queue before anything is
    // read through it.
    if (mPendingReads == nullptr || mPendingReads->Find(record) == nullptr)
        return;
    cResBundle* bundle = record->pBundle;
    // Released while in flight: the buffer could not be freed during the read, so the object and
    // its data go now. The object is neither made nor listed.
    if (record->bUnload) {
        bundle->DestroyObject(record->pObject);
        bundle->FreeDataByObject(record->pObject);
    } else {
        char label[700];
        std::snprintf(label, sizeof label, "%s item \"%s\"", bundle->mFileName, record->name);
        uint8_t* bytes = static_cast<uint8_t*>(record->pBuffer);
        bChunk item(bytes, bytes + record->size, bytes + record->size, label);
        bool made = false;
        if (!record->bFailed) {
            made = record->type == eRES_FONTS
                       ? Loader()->LoadTTFont(&item, static_cast<rFont*>(record->pObject))
                       : Loader()->LoadImage(&item, static_cast<DadiTexture*>(record->pObject));
        }
        const unsigned standIn = ItemHash(DEFAULT_ITEM);
        // The hash test ends the retries. A damaged default item fails it and falls through to be
        // listed as it is, instead of being read again without end.
        if (!made && record->hash != standIn && bundle->mpFile->IsItemInFile(standIn)) {
            // A damaged item is refused and the bundle's "default" takes its
            // place in the object already handed out.
            if (void* buffer = bundle->mpFile->AllocateItem(standIn, 0x40)) {
                // The pair must point at the new buffer before the old one is freed. Otherwise the
                // old buffer would be freed a second time with the object and the new one would be
                // lost.
                for (bPNode* p = bundle->mDataList.GetHead(); p != bundle->mDataList.EndOfList(); p = p->GetNext()) {
                    tVoidPointer* pair = static_cast<tVoidPointer*>(p->Object);
                    if (pair->mData == record->pBuffer)
                        pair->mData = buffer;
                }
                bFree(record->pBuffer);
                record->pBuffer = buffer;
                record->hash = standIn;
                record->size = bundle->mpFile->GetItemSize(standIn);
                record->bFailed = false;
                // The record stays at the head of the queue for this second read, so the reads
                // behind it keep waiting.
                StartRead(record);
                return;
            }
        }
        // Only an object that was really made is tracked. Freeing an untracked one later is
        // harmless, as TrackFeTexture ignores textures it does not list.
        if (made) {
            DadiTexture* texture = record->type == eRES_FONTS ? static_cast<rFont*>(record->pObject)->GetTexture()
                                                              : static_cast<DadiTexture*>(record->pObject);
            TrackFeTexture(texture, true, record->type == eRES_FONTS ? FMTT_FONTS : FMTT_IMAGES);
        }
        // Kept even when nothing could be made of it (it draws nothing), so
        // that it is freed with the bundle's other objects.
        bundle->mList.AddTail(record->pObject);
    }
    // The record leaves the queue before the next read starts, because a read that cannot start
    // calls back at once and must find its own record at the head.
    mPendingReads->Remove(record);
    bFree(record);
    if (!mPendingReads->IsEmpty())
        StartRead(static_cast<tAsynchRes*>(mPendingReads->GetHead()->Object));
}

int cResBundle::IsItemInFile(const char* name)
{
    OpenArchive();
    char wanted[128];
    ResItemName(name, wanted, sizeof wanted);
    return mpFile->IsItemInFile(ItemHash(wanted));
}

void cResBundle::FreeDataByObject(void* object)
{
    bPNode* p = mDataList.GetHead();
    while (p != mDataList.EndOfList()) {
        // The next node is taken first, since removing the pair takes its node out of the list.
        bPNode* next = p->GetNext();
        tVoidPointer* pair = static_cast<tVoidPointer*>(p->Object);
        if (pair->mpObject == object) {
            mDataList.Remove(pair);
            bFree(pair->mData);
            bFree(pair);
        }
        p = next;
    }
}

void cResBundle::Release(void* object)
{
    if (object == nullptr)
        return;
    // The object goes before the data it uses. In a bundle read whole, mDataList has no pair for
    // it, so its bytes stay in mpBuffer until ReleaseAll.
    while (mList.Remove(object)) {
        FreeObject(object);
        FreeDataByObject(object);
    }
    if (mPendingReads == nullptr)
        return;
    bPNode* p = mPendingReads->GetHead();
    bool first = true;
    while (p != mPendingReads->EndOfList()) {
        bPNode* next = p->GetNext();
        tAsynchRes* record = static_cast<tAsynchRes*>(p->Object);
        if (record->pObject == object) {
            // The head record is being read into its buffer, so it is only marked and ReadCallBack
            // cleans up. Asking for the item again before then clears the mark.
            if (first) {
                record->bUnload = true;
            } else {
                // This read has not started, so nothing writes to the buffer and all of it can go
                // now. The record is freed last because its pBundle is still used.
                mPendingReads->Remove(record);
                record->pBundle->DestroyObject(object);
                record->pBundle->FreeDataByObject(object);
                bFree(record);
            }
        }
        first = false;
        p = next;
    }
}

void cResBundle::ReleaseAll()
{
    if (mPendingReads != nullptr) {
        bPNode* p = mPendingReads->GetHead();
        bool first = true;
        while (p != mPendingReads->EndOfList()) {
            bPNode* next = p->GetNext();
            tAsynchRes* record = static_cast<tAsynchRes*>(p->Object);
            if (record->pBundle == this) {
                // As in Release, the head is only marked. Buffers of the records removed here are
                // left to the mDataList loop at the end.
                if (first) {
                    record->bUnload = true;
                } else {
                    mPendingReads->Remove(record);
                    DestroyObject(record->pObject);
                    bFree(record);
                }
            }
            first = false;
            p = next;
        }
    }
    // A read in flight writes into a buffer owned by mDataList and its callback uses this bundle,
    // so nothing below may be freed before it is done. Callbacks also start reads queued by other
    // bundles, which can lengthen the wait. Sound is kept updated once per vertical sync
    // meanwhile.
    while (!bIsAsyncDone(nullptr)) {
        if (bSnd != nullptr)
            bSnd->Update();
        sceGsSyncV(0);
    }
    // Objects go before mpBuffer and the item buffers, because their textures use those bytes in
    // place.
    while (!mList.IsEmpty())
        FreeObject(mList.RemoveHead());
    bFree(mpBuffer);
    mpBuffer = nullptr;
    mBufferSize = 0;
    while (!mDataList.IsEmpty()) {
        tVoidPointer* pair = mDataList.RemoveHead();
        bFree(pair->mData);
        bFree(pair);
    }
    mAsynchSize = 0;
}

void cResBundle::CloseResFile()
{
    // The queue covers all bundles, so a read queued by another one keeps this archive open too.
    // OpenArchive opens it again when it is next needed.
    if (mPendingReads != nullptr && mPendingReads->IsEmpty() && mpFile != nullptr) {
        delete mpFile;
        mpFile = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The resource manager

cResMan* cResMan::mResManagerInstance = nullptr;

namespace {

// Indexed by eASYNCH_FILE, so the order must follow that enum. Kinds 0, 11, 12 and 13 name the
// same file but have separate bundles, so a picture asked for through two of them is loaded twice.
const char* const kAsynchFiles[eASYNCH_FILE_TOTAL] = {
    "fe\\asynch.cmn",   "fe\\bg.cmn",      "fe\\loading.cmn", "fe\\logos_l.cmn", "fe\\logos_m.cmn",
    "fe\\logos_s.cmn",  "fe\\trans.cmn",   "fe\\logo_hud.cmn", "fe\\portrait.cmn", "fe\\p_logos.cmn",
    nullptr,            "fe\\asynch.cmn",  "fe\\asynch.cmn",  "fe\\asynch.cmn",
};

constexpr const char* kFontFile = "fe\\fonts.cmn";
constexpr const char* kImageFile = "fe\\images.cmn";
constexpr const char* kAsynchImageFile = "fe\\asynch.cmn";

// The screens draw every word with these fonts: a front end with none of
// them shows no text a player could follow, so the disc is taken as damaged.
void RequireFonts(const cResBundle& fonts, bOpenError openError)
{
    char message[200];
    if (fonts.mpBuffer == nullptr) {
        std::snprintf(message, sizeof message, "cannot open %s: %s; the screens cannot show text without it",
                      kFontFile, bOpenErrorText(openError));
        eeFatalDisc(message);
    }
    if (fonts.mList.IsEmpty()) {
        std::snprintf(message, sizeof message,
                      "damaged file %s: it holds no font that can be used; the screens cannot show text", kFontFile);
        eeFatalDisc(message);
    }
}

// The bundle read in the background only opens its archive's index here;
// an archive without one has no font to give.
void RequireFontArchive(cResBundle& fonts)
{
    // Called only because it opens the archive; the answer does not matter. The open error is
    // fetched right after it, before another open can replace it.
    fonts.IsItemInFile(DEFAULT_ITEM);
    const bOpenError openError = bLastOpenError();
    char message[200];
    if (fonts.mpFile->file == nullptr) {
        std::snprintf(message, sizeof message, "cannot open %s: %s; the screens cannot show text without it",
                      kFontFile, bOpenErrorText(openError));
        eeFatalDisc(message);
    }
    if (fonts.mpFile->pResLiteFile->GetNumItems() == 0) {
        std::snprintf(message, sizeof message,
                      "damaged file %s: it holds no font that can be used; the screens cannot show text", kFontFile);
        eeFatalDisc(message);
    }
}

}  // namespace

void cResMan::ResManagerInit()
{
    if (mResManagerInstance == nullptr) {
        mResManagerInstance = new cResMan();
        mResManagerInstance->mpLogoHandler = new CFEGeoResourceHandler(gLogoFileName, gLogoCacheSize, 256, 256);
    }
}

const char* cResMan::GetAsynchFile(eASYNCH_FILE kind)
{
    if (kind < 0 || kind >= eASYNCH_FILE_TOTAL)
        return nullptr;
    return kAsynchFiles[kind];
}

// Takes the pointer by reference so that the owner's slot becomes null, which lets SetBundles,
// SetAsynchBundles or KindBundle make the bundle afresh.
void cResMan::DestroyBundle(cResBundle*& bundle)
{
    if (bundle == nullptr)
        return;
    bundle->ReleaseAll();
    delete bundle;
    bundle = nullptr;
}

cResBundle* cResMan::KindBundle(eASYNCH_FILE kind)
{
    // A null file name covers both kinds out of range and the kind without a file, so
    // mAsynchBundles is not indexed with a bad kind.
    const char* file = GetAsynchFile(kind);
    if (file == nullptr)
        return nullptr;
    if (mAsynchBundles[kind] == nullptr)
        mAsynchBundles[kind] = new cResBundle(file, eRES_IMAGES);
    return mAsynchBundles[kind];
}

void cResMan::SetBundles()
{
    // A bundle that already exists is kept, so calling this again does not reload anything until
    // ResetBundles has cleared the pointers.
    if (mpPermanentFontRes == nullptr) {
        mpPermanentFontRes = new cResBundle(kFontFile, eRES_FONTS);
        mpPermanentFontRes->Load();
        RequireFonts(*mpPermanentFontRes, bLastOpenError());
    }
    if (mpPermanentImageRes == nullptr) {
        mpPermanentImageRes = new cResBundle(kImageFile, eRES_IMAGES);
        mpPermanentImageRes->Load();
    }
}

void cResMan::SetAsynchBundles()
{
    if (mpAsynchFontRes == nullptr) {
        mpAsynchFontRes = new cResBundle(kFontFile, eRES_FONTS);
        RequireFontArchive(*mpAsynchFontRes);
    }
    if (mpAsynchImageRes == nullptr)
        mpAsynchImageRes = new cResBundle(kAsynchImageFile, eRES_IMAGES);
}

void cResMan::ResetBundles()
{
    // Fonts and images handed out from these bundles are freed here, so callers must not keep
    // using them.
    DestroyBundle(mpPermanentFontRes);
    DestroyBundle(mpPermanentImageRes);
}

void cResMan::ResetAsynchBundles()
{
    for (int kind = 0; kind < eASYNCH_FILE_TOTAL; ++kind) {
        mAsynchReferenceCount[kind] = 0;
        DestroyBundle(mAsynchBundles[kind]);
    }
    DestroyBundle(mpAsynchFontRes);
    DestroyBundle(mpAsynchImageRes);
    if (mpLogoHandler != nullptr)
        mpLogoHandler->UnloadAll();
}

rFont* cResMan::GetFont(const char* name)
{
    // The permanent bundle wins when both have the name. A miss there goes on to the background
    // bundle, whose LoadItem may return a font that is not filled in yet; without that bundle the
    // result is null.
    if (mpPermanentFontRes != nullptr)
        if (void* font = mpPermanentFontRes->GetItem(name))
            return static_cast<rFont*>(font);
    if (mpAsynchFontRes == nullptr)
        return nullptr;
    if (void* font = mpAsynchFontRes->GetItem(name))
        return static_cast<rFont*>(font);
    return static_cast<rFont*>(mpAsynchFontRes->LoadItem(name));
}

DadiTexture* cResMan::GetImage(const char* name)
{
    if (mpPermanentImageRes != nullptr)
        if (void* image = mpPermanentImageRes->GetItem(name))
            return static_cast<DadiTexture*>(image);
    if (mpAsynchImageRes == nullptr)
        return nullptr;
    if (void* image = mpAsynchImageRes->GetItem(name))
        return static_cast<DadiTexture*>(image);
    return static_cast<DadiTexture*>(mpAsynchImageRes->LoadItem(name));
}

DadiTexture* cResMan::GetImage(eASYNCH_FILE kind, const char* name)
{
    // Only the kind's own bundle is searched, not the permanent images. The bundle is made on
    // first use.
    cResBundle* bundle = KindBundle(kind);
    if (bundle == nullptr)
        return nullptr;
    if (void* image = bundle->GetItem(name))
        return static_cast<DadiTexture*>(image);
    return static_cast<DadiTexture*>(bundle->LoadItem(name));
}

int cResMan::IsImageInFile(eASYNCH_FILE kind, const char* name)
{
    cResBundle* bundle = KindBundle(kind);
    return bundle != nullptr ? bundle->IsItemInFile(name) : 0;
}

void cResMan::FreeAsynchBundle(eASYNCH_FILE kind)
{
    // The bundle object stays and only its contents go, so a later GetImage of this kind reads its
    // items again.
    if (kind >= 0 && kind < eASYNCH_FILE_TOTAL && mAsynchBundles[kind] != nullptr)
        mAsynchBundles[kind]->ReleaseAll();
}

void cResMan::Update()
{
    if (mpLogoHandler != nullptr)
        mpLogoHandler->Update();
    if (mpAsynchFontRes != nullptr)
        mpAsynchFontRes->CloseResFile();
    if (mpAsynchImageRes != nullptr)
        mpAsynchImageRes->CloseResFile();
    for (cResBundle* bundle : mAsynchBundles)
        if (bundle != nullptr)
            bundle->CloseResFile();
}

void cResMan::WaitAndClose()
{
    // Waits without updating sound or the display. Update then closes the archives, provided the
    // shared queue is empty.
    while (!bIsAsyncDone(nullptr)) {
    }
    Update();
}
