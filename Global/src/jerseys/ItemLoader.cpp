#include "Global/src/jerseys/ItemLoader.h"
#include "Global/src/jerseys/JerseyLoader.h"

#include <cstring>
#include <functional>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "bWare/inc/bMemory.h"
#include "host/gs/libgraph.h"

namespace {

// The slot's owner key mixes the uid in with this factor.
constexpr uint32_t OWNER_UID_FACTOR = 40543;

// The record's index in the player table; a copy of a record made outside
// the table is known by its uid's record there, and one whose uid is not in
// the table by no index at all.
uint32_t PlayerTableIndex(const tFEPlayer* player)
{
    const cDBPlayers* table = cDBPlayers::mDBPlayersInstance;
    if (table == nullptr || table->mPlayerDB == nullptr)
        return DB_EMPTY_UID;
    const tFEPlayer* first = table->mPlayerDB;
    const tFEPlayer* last = first + table->GetTableSize();
    if (!std::less<const tFEPlayer*>()(player, first) && std::less<const tFEPlayer*>()(player, last))
        return static_cast<uint32_t>(player - first);
    return table->GetPlayerIndex(player->uid);
}

}  // namespace

// ---------------------------------------------------------------------------
// ItemLoader

ItemLoader::~ItemLoader()
{
    // At the program's exit the pool and the file queue may already be
    // gone; what they held goes with the process.
    if (MemoryInitialized)
        Close();
}

void ItemLoader::Close()
{
    PurgeItems();
    bFree(pBuffer);
    pBuffer = nullptr;
    BufferCount = BufferLimit = 0;
    if (pFile != nullptr) {
        pFile->~tAsyncResLiteFile();
        bFree(pFile);
        pFile = nullptr;
    }
    MaxBufferSize = 0;
}

bool ItemLoader::Init(const char* pack, long slots)
{
    Close();
    tAsyncResLiteFile* file = new (bMalloc(sizeof(tAsyncResLiteFile), 0x10)) tAsyncResLiteFile(pack, 0);
    if (file->file == nullptr) {
        file->~tAsyncResLiteFile();
        bFree(file);
        return false;
    }
    pFile = file;
    MaxBufferSize = static_cast<uint32_t>(file->GetLargestItemSize()) + 32;
    if (slots < 0)
        slots = 0;
    pBuffer = static_cast<ItemBuffer*>(bMalloc(static_cast<int>(slots * sizeof(ItemBuffer)), 0));
    for (long n = 0; n < slots; ++n)
        new (&pBuffer[n]) ItemBuffer();
    BufferCount = BufferLimit = slots;
    CurrentCycle = 0;
    return true;
}

uint32_t ItemLoader::OwnerKey(const tFEPlayer* player, unsigned int hash)
{
    if (player == nullptr)
        return hash;
    return PlayerTableIndex(player) ^ (uint32_t(player->uid) * OWNER_UID_FACTOR);
}

void ItemLoader::ClearSlot(ItemBuffer* buffer)
{
    buffer->PlayerID = NO_ID;
    buffer->ItemID = NO_ID;
    buffer->RealItemID = NO_ID;
    buffer->UserParam = 0;
    buffer->Status = BUF_FREE;
}

void* ItemLoader::LoadItem(tFEPlayer* player, unsigned int param)
{
    return LoadItem(player, JerseyLoader::GetHash(player), param, false);
}

void* ItemLoader::LoadItem(tFEPlayer* player, unsigned int hash, unsigned int param, bool permanent)
{
    if (pFile == nullptr || BufferCount <= 0)
        return nullptr;

    const uint32_t key = OwnerKey(player, hash);
    ItemBuffer* buffer = nullptr;
    for (long n = 0; n < BufferCount && buffer == nullptr; ++n)
        if (pBuffer[n].PlayerID == key)
            buffer = &pBuffer[n];
    for (long n = 0; n < BufferCount && buffer == nullptr; ++n)
        if (pBuffer[n].Status == BUF_FREE)
            buffer = &pBuffer[n];
    if (buffer == nullptr) {
        buffer = GetOldestBuffer();
        if (buffer == nullptr)
            return nullptr;
        ClearSlot(buffer);
    }

    buffer->PlayerID = key;
    buffer->PendingParam = param;
    buffer->LastUsed = ++CurrentCycle;
    buffer->ItemPermanent = permanent ? 1 : 0;

    if (buffer->ItemID == hash) {
        if (buffer->Status == BUF_LOADED)
            return buffer->pItem;
        if (buffer->Status == BUF_LOADING)
            return nullptr;
    }

    buffer->ItemID = hash;
    uint32_t used = hash;
    if (!pFile->IsItemInFile(hash))
        used = DefaultHashValue;
    if (used == 0 || !pFile->IsItemInFile(used)) {
        // Nothing to show: the slot must not go on answering with the item
        // it held before (nor one still on its way).
        buffer->RealItemID = NO_ID;
        buffer->Status = BUF_FREE;
        return nullptr;
    }
    if (buffer->Status == BUF_LOADED && buffer->RealItemID == used)
        return buffer->pItem;

    if (buffer->pItemData == nullptr)
        buffer->pItemData = static_cast<char*>(bMalloc(static_cast<int>(MaxBufferSize), BMALLOC_ALIGN_32));
    buffer->Status = BUF_LOADING;
    buffer->RealItemID = used;
    buffer->DataSize = static_cast<uint32_t>(pFile->GetItemSize(used));
    pFile->GetItemTo(used, buffer->pItemData, ItemLoaderCallback, reinterpret_cast<intptr_t>(buffer));
    return nullptr;
}

bool ItemLoader::IsItemInFile(unsigned int hash) const
{
    return pFile != nullptr && pFile->IsItemInFile(hash) != 0;
}

bool ItemLoader::IsBusy() const
{
    return pFile != nullptr && pFile->Busy();
}

ItemBuffer* ItemLoader::GetOldestBuffer()
{
    ItemBuffer* oldest = nullptr;
    uint32_t oldestAge = 0;
    bool oldestWrapped = false;
    for (long n = 0; n < BufferCount; ++n) {
        ItemBuffer* buffer = &pBuffer[n];
        if (buffer->Status != BUF_LOADED || buffer->ItemPermanent)
            continue;
        // A request made before the counter wrapped is older than any since.
        const bool wrapped = buffer->LastUsed > CurrentCycle;
        const uint32_t age = CurrentCycle - buffer->LastUsed;
        if (!wrapped && age == 0)
            continue;
        if (oldest == nullptr || (wrapped && !oldestWrapped) || (wrapped == oldestWrapped && age > oldestAge)) {
            oldest = buffer;
            oldestAge = age;
            oldestWrapped = wrapped;
        }
    }
    if (oldest != nullptr)
        return oldest;
    // A permanent slot stays, whatever else is asked for.
    for (long n = 0; n < BufferCount; ++n)
        if (!pBuffer[n].ItemPermanent)
            return &pBuffer[n];
    return nullptr;
}

void ItemLoader::LoadItemFinished(ItemBuffer* buffer)
{
    // A slot given up while its read was under way keeps nothing of it.
    if (buffer->Status == BUF_LOADING) {
        buffer->pItem = ItemLoaded(buffer->pItem, buffer->pItemData, buffer->DataSize, buffer->UserParam,
                                   buffer->PendingParam);
        buffer->UserParam = buffer->PendingParam;
        buffer->Status = BUF_LOADED;
    }
    bFree(buffer->pItemData);
    buffer->pItemData = nullptr;
}

void ItemLoader::PurgeItems()
{
    if (pFile != nullptr) {
        while (pFile->Busy()) {
            bServiceFileSystem();
            sceGsSyncV(0);
        }
    }
    for (long n = 0; n < BufferCount; ++n) {
        ItemBuffer* buffer = &pBuffer[n];
        if (buffer->pItem != nullptr)
            DeleteItem(buffer->pItem, buffer->UserParam);
        bFree(buffer->pItemData);
        *buffer = ItemBuffer();
    }
    CurrentCycle = 0;
}
