// The streamed item cache: per-player items (face shapes, face textures,
// goalie masks) read on demand from a pack into a fixed number of slots.
// A caller asks every frame for a player's item and gets the built item, or
// null while it loads; when every slot is taken, the one requested longest
// ago is reused. Derived loaders say how their kind of item is made, built
// from the read bytes and deleted.
#pragma once

#include <cstdint>

#include "bWare/inc/bFile.h"

class tAsyncResLiteFile;
struct tFEPlayer;

enum BufStatus : int {
    BUF_FREE = 0,
    BUF_LOADING = 1,
    BUF_LOADED = 2,
};

struct ItemBuffer {
    void* pItem = nullptr;          // the built item; kept when the slot is reused
    char* pItemData = nullptr;      // the read buffer while loading
    uint32_t UserParam = 0;         // the caller's parameter of the built item
    uint32_t PendingParam = 0;      // ... and of the item being read
    uint32_t PlayerID = 0xFFFFFFFFu;   // the owner key
    uint32_t ItemID = 0xFFFFFFFFu;     // the hash asked for
    uint32_t RealItemID = 0xFFFFFFFFu; // the hash read (the default when the asked one is missing)
    BufStatus Status = BUF_FREE;
    uint32_t LastUsed = 0;          // the loader's cycle at the last request
    uint32_t DataSize = 0;          // bytes of the item being read
    uint8_t ItemPermanent = 0;      // never chosen for reuse
};

class ItemLoader {
public:
    static constexpr uint32_t NO_ID = 0xFFFFFFFFu;

    tAsyncResLiteFile* pFile = nullptr;
    ItemBuffer* pBuffer = nullptr;
    long BufferCount = 0;
    long BufferLimit = 0;
    uint32_t CurrentCycle = 0;
    uint32_t DefaultHashValue = 0;  // 0: no default item
    uint32_t MaxBufferSize = 0;     // the pack's largest item + 32 bytes
    bFileCallback ItemLoaderCallback = nullptr;

    explicit ItemLoader(bFileCallback callback = nullptr) : ItemLoaderCallback(callback) {}
    // Purges, frees the slots and deletes the pack.
    virtual ~ItemLoader();
    ItemLoader(const ItemLoader&) = delete;
    ItemLoader& operator=(const ItemLoader&) = delete;

    // A new item for a slot that has none.
    virtual void* AllocateItem(unsigned int param) = 0;
    virtual void DeleteItem(void* item, unsigned int param) = 0;
    // Builds the item from the size bytes read at data, into item (the
    // slot's previous item, or null); returns the item the slot keeps.
    virtual void* ItemLoaded(void* item, char* data, unsigned int size, unsigned int oldParam,
                             unsigned int newParam) = 0;

    // Opens the pack and makes the slots (a pack opened before is closed
    // first); false, the loader staying unusable, when the pack cannot be
    // opened.
    bool Init(const char* pack, long slots);

    // The player's own item (GetHash of the player).
    void* LoadItem(tFEPlayer* player, unsigned int param);
    // The item of hash for the player's slot: the built item, or null while
    // it loads (and for an item the pack lacks when there is no default).
    void* LoadItem(tFEPlayer* player, unsigned int hash, unsigned int param, bool permanent);

    bool IsItemInFile(unsigned int hash) const;
    // A read of the pack is outstanding.
    bool IsBusy() const;
    // Waits until no read is outstanding, then deletes every item and
    // empties every slot.
    void PurgeItems();
    // The loaded, not permanent slot asked for longest ago (before this
    // cycle); else the first slot that is not permanent; null when all are.
    ItemBuffer* GetOldestBuffer();
    // A read has finished: the slot's item is built from it.
    void LoadItemFinished(ItemBuffer* buffer);
    void DumpStatus(const char*) {}

    // The owner key of a player's slots: the record's index in the player
    // table XOR its uid x 40543. Two records never share a key through
    // their uid alone. A request without a player is owned by its item.
    static uint32_t OwnerKey(const tFEPlayer* player, unsigned int hash);

    // Purges, frees the slots and deletes the pack: the loader is unusable
    // until it is opened again.
    void Close();

private:
    static void ClearSlot(ItemBuffer* buffer);
};
