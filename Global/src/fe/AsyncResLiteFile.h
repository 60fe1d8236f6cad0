// Archives kept open for background item reads. tAsyncResLiteFile delivers
// single items of a resource-lite archive into buffers the caller provides,
// through the file queue's prioritised chunked reads, and calls back when an
// item is complete. Stored items are read straight into their destination,
// several at a time; compressed items pass one at a time, in request order,
// through the file's staging buffer and the streaming decoder. A new request
// for a destination that is still being filled replaces the item going into
// it, so a screen that changes its mind quickly (a list scrolled past several
// logos) does not wait for items it no longer wants.
//
// A callback runs once its request is gone and, for a compressed item, once
// the next waiting compressed item has started reading: it may ask for more
// items (into its own destination too), give a waiting destination another
// item, or delete the file.
#pragma once

#include <cstdint>

#include "Global/src/nis/LZDecomp.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bList.h"

class RLFile;
class tAsyncBaseFile;
struct ASYNC_COMPLETED;

// Every background read of an archive item goes in chunks of this size at
// this priority; compressed items are staged through a buffer of the same size.
constexpr int ASYNC_FILE_CHUNK_SIZE = 0x42800;  // 272,384 bytes
constexpr int ASYNC_FILE_PRIORITY = 9;

// One per destination buffer being filled. Holds the item the destination
// should receive now; a redirect rewrites offset, size and compSize.
struct tAsyncPendingItem {
    int offset;                 // the item's offset in the file
    void* dest;
    int size;                   // expanded size
    bFileCallback callback;
    intptr_t param;
    int compRead;               // compressed bytes read so far
    int written;                // expanded bytes written so far
    int compSize;               // compressed size; 0 for a stored item
    ASYNC_COMPLETED* request;   // the request that serves this destination
};

// Reads abandoned when their file object was deleted: they finish unseen, and
// the last one closes the file and frees the staging buffer it was reading into.
struct tAsyncAbandonedReads {
    bFile* file;
    unsigned char* stagingBuf;
    int outstanding;
};

// One per request, travelling through the chunked read's callback parameter.
// src, size and CompSize name the item the transfer under way is reading.
struct ASYNC_COMPLETED {
    tAsyncBaseFile* file;   // null once the file object is gone
    int src;                // file offset being read
    void* dest;
    int size;
    bFileCallback callback;
    intptr_t param;
    int CompSize;
    tAsyncAbandonedReads* abandoned;
};

// The queue of compressed requests; the head is the one being expanded.
struct QueuedItem {
    ASYNC_COMPLETED* completed;
    QueuedItem* pNext;
};

class tAsyncBaseFile {
public:
    int type;                            // 1 for a resource-lite file
    bPList<tAsyncPendingItem> pending;   // one record per destination being filled
    char* fileName;                      // allocated copy
    int fileSize;
    int numItems;                        // not set by this class
    bFile* file;
    int priority;                        // kept; reads all go at ASYNC_FILE_PRIORITY

    static constexpr int TYPE_RESLITE = 1;

    // Opens the file and keeps a copy of its name, its size and the priority.
    tAsyncBaseFile(int type, const char* path, int priority);
    // Frees the name, closes the file and frees the pending list's nodes.
    virtual ~tAsyncBaseFile();
    tAsyncBaseFile(const tAsyncBaseFile&) = delete;
    tAsyncBaseFile& operator=(const tAsyncBaseFile&) = delete;

    // Starts loading the item into dest and returns dest; null when the item
    // is not in the file (nothing is read and no callback follows).
    virtual void* GetItemTo(unsigned hash, void* dest, bFileCallback callback, intptr_t param) = 0;
    virtual int IsItemInFile(unsigned hash) = 0;
    virtual int GetItemIndex(unsigned hash) = 0;    // -1 when absent
    virtual int GetItemSize(unsigned hash) = 0;     // expanded size, 0 when absent
    virtual int GetItemOffset(unsigned hash) = 0;   // -1 when absent

    // Whether any item is still pending.
    bool Busy() const { return !pending.IsEmpty(); }

    // A plain background read of the item's bytes as stored, for items
    // stored without compression; the callback follows the last chunk.
    // Nothing happens for an absent item.
    void GetItem(unsigned hash, void* dest, bFileCallback callback, intptr_t param);
    // Blocking: a new buffer (flags as given) holding the item as stored;
    // its size goes to *size. Null and size 0 when the item is absent.
    void* LoadItem(unsigned hash, int* size, int flags);
    // A buffer of the item's size; null when the item is absent or empty.
    void* AllocateItem(unsigned hash, int flags);

    // The item hash of a name: h = -1, then h = h * 33 + c for every
    // character taken as a signed byte.
    static unsigned BuildHash(const char* name);

protected:
    tAsyncPendingItem* FindPending(const void* dest);
};

class tAsyncResLiteFile : public tAsyncBaseFile {
public:
    LZDecomp Decomp;
    QueuedItem* pItemStack;      // compressed requests in request order
    RLFile* pResLiteFile;
    // This file's staging buffer, 128-byte aligned; made on the first
    // compressed request. Each file has its own so that two archives can
    // expand items at the same time.
    unsigned char* dataBuf;

    tAsyncResLiteFile(const char* path, int priority);
    ~tAsyncResLiteFile() override;

    void* GetItemTo(unsigned hash, void* dest, bFileCallback callback, intptr_t param) override;
    int IsItemInFile(unsigned hash) override;
    int GetItemIndex(unsigned hash) override;
    int GetItemSize(unsigned hash) override;
    int GetItemOffset(unsigned hash) override;
    int GetLargestItemSize();

    // Completion of a stored item's read, and of a staging-buffer load.
    static void AsyncCallBack(bFile* file, intptr_t completed);
    static void AsyncCompCallback(bFile* file, intptr_t completed);

private:
    void StartStoredRead(ASYNC_COMPLETED* request);
    void QueueCompressed(ASYNC_COMPLETED* request);
    void StartCompressedHead();
    void ReadCompressedBlock(ASYNC_COMPLETED* request, int compRead);
    void DropQueueHead();
    bool IsQueued(const ASYNC_COMPLETED* request) const;
    void ExpandBlock(tAsyncPendingItem* record, int n);
    void FinishCompressed(bFile* file, ASYNC_COMPLETED* request, tAsyncPendingItem* record);
    static void FinishAbandoned(ASYNC_COMPLETED* request);
};
