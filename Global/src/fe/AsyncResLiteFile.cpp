#include "Global/src/fe/AsyncResLiteFile.h"

#include <cstring>
#include <new>

#include "Global/src/nis/ResLite.h"
#include "bWare/inc/bMemory.h"

namespace {

template <class T>
T* NewRecord()
{
    T* p = static_cast<T*>(bMalloc(sizeof(T), 0x10));
    std::memset(p, 0, sizeof(T));
    return p;
}

int Min(int a, int b) { return a < b ? a : b; }

// Whether the transfer under way still reads the item its destination wants.
bool SameItem(const ASYNC_COMPLETED* request, const tAsyncPendingItem* record)
{
    return request->src == record->offset && request->size == record->size && request->CompSize == record->compSize;
}

// The transfer switches to the item the destination was given meanwhile.
void TakeNewItem(ASYNC_COMPLETED* request, tAsyncPendingItem* record)
{
    request->src = record->offset;
    request->size = record->size;
    request->CompSize = record->compSize;
    record->compRead = 0;
    record->written = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// tAsyncBaseFile

tAsyncBaseFile::tAsyncBaseFile(int type_, const char* path, int priority_)
    : type(type_), fileName(nullptr), fileSize(0), numItems(0), file(nullptr), priority(priority_)
{
    int length = static_cast<int>(std::strlen(path));
    fileName = static_cast<char*>(bMalloc(length + 1, 0));
    std::memcpy(fileName, path, length + 1);
    file = bOpen(path);
    fileSize = bFileSize(file);
}

tAsyncBaseFile::~tAsyncBaseFile()
{
    bFree(fileName);
    if (file != nullptr)
        bClose(file);
    while (!pending.IsEmpty())
        pending.RemoveHead();
}

tAsyncPendingItem* tAsyncBaseFile::FindPending(const void* dest)
{
    for (bPNode* node = pending.GetHead(); node != pending.EndOfList(); node = node->GetNext()) {
        tAsyncPendingItem* record = bPList<tAsyncPendingItem>::ObjectOf(node);
        if (record->dest == dest)
            return record;
    }
    return nullptr;
}

void tAsyncBaseFile::GetItem(unsigned hash, void* dest, bFileCallback callback, intptr_t param)
{
    int offset = GetItemOffset(hash);
    if (offset < 0 || file == nullptr)
        return;
    bReadAsync(file, offset, dest, GetItemSize(hash), ASYNC_FILE_CHUNK_SIZE, ASYNC_FILE_PRIORITY, callback, param);
}

void* tAsyncBaseFile::LoadItem(unsigned hash, int* size, int flags)
{
    int offset = GetItemOffset(hash);
    if (offset < 0 || file == nullptr) {
        if (size != nullptr)
            *size = 0;
        return nullptr;
    }
    int n = GetItemSize(hash);
    void* buffer = bMalloc(n, "asynch", __LINE__, flags);
    bSeek(file, offset, 0);
    bRead(file, buffer, n);
    if (size != nullptr)
        *size = n;
    return buffer;
}

void* tAsyncBaseFile::AllocateItem(unsigned hash, int flags)
{
    if (!IsItemInFile(hash))
        return nullptr;
    int n = GetItemSize(hash);
    if (n <= 0)
        return nullptr;
    return bMalloc(n, flags);
}

unsigned tAsyncBaseFile::BuildHash(const char* name)
{
    unsigned h = 0xFFFFFFFFu;
    for (const char* p = name; *p != '\0'; ++p)
        h = h * 33u + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*p)));
    return h;
}

// ---------------------------------------------------------------------------
// tAsyncResLiteFile

tAsyncResLiteFile::tAsyncResLiteFile(const char* path, int priority_)
    : tAsyncBaseFile(TYPE_RESLITE, path, priority_), pItemStack(nullptr), pResLiteFile(nullptr), dataBuf(nullptr)
{
    pResLiteFile = bNEW(RLFile)();
    pResLiteFile->LoadResLiteFile(file);
}

tAsyncResLiteFile::~tAsyncResLiteFile()
{
    // Requests whose reads are still in flight cannot be called back: the
    // chunked reads finish unseen, and the last of them closes the file (the
    // queue would otherwise run them on a closed handle) and frees the
    // staging buffer they may be reading into. Requests merely waiting in
    // the compressed queue have nothing in flight and go at once.
    int inFlight = 0;
    for (bPNode* node = pending.GetHead(); node != pending.EndOfList(); node = node->GetNext()) {
        ASYNC_COMPLETED* request = bPList<tAsyncPendingItem>::ObjectOf(node)->request;
        bool waiting = IsQueued(request) && pItemStack->completed != request;
        if (!waiting)
            ++inFlight;
    }
    tAsyncAbandonedReads* abandoned = nullptr;
    if (inFlight > 0) {
        abandoned = NewRecord<tAsyncAbandonedReads>();
        abandoned->file = file;
        abandoned->outstanding = inFlight;
        file = nullptr;
        // Only the head of the compressed queue reads into the staging buffer.
        if (pItemStack != nullptr) {
            abandoned->stagingBuf = dataBuf;
            dataBuf = nullptr;
        }
    }
    while (!pending.IsEmpty()) {
        tAsyncPendingItem* record = pending.RemoveHead();
        ASYNC_COMPLETED* request = record->request;
        if (IsQueued(request) && pItemStack->completed != request) {
            bFree(request);
        } else {
            request->file = nullptr;
            request->abandoned = abandoned;
        }
        bFree(record);
    }
    while (pItemStack != nullptr) {
        QueuedItem* next = pItemStack->pNext;
        bFree(pItemStack);
        pItemStack = next;
    }
    if (pResLiteFile != nullptr) {
        pResLiteFile->~RLFile();
        bFree(pResLiteFile);
    }
    if (dataBuf != nullptr)
        bFree(dataBuf);
}

int tAsyncResLiteFile::IsItemInFile(unsigned hash)
{
    return pResLiteFile->FindItem(hash) != nullptr ? 1 : 0;
}

int tAsyncResLiteFile::GetItemIndex(unsigned hash)
{
    return pResLiteFile->FindItemIndex(hash);
}

int tAsyncResLiteFile::GetItemSize(unsigned hash)
{
    ResLiteItem* item = pResLiteFile->FindItem(hash);
    return item != nullptr ? static_cast<int>(item->size) : 0;
}

int tAsyncResLiteFile::GetItemOffset(unsigned hash)
{
    ResLiteItem* item = pResLiteFile->FindItem(hash);
    return item != nullptr ? static_cast<int>(item->offset) : -1;
}

int tAsyncResLiteFile::GetLargestItemSize()
{
    return static_cast<int>(pResLiteFile->GetLargestItemSize());
}

void* tAsyncResLiteFile::GetItemTo(unsigned hash, void* dest, bFileCallback callback, intptr_t param)
{
    ResLiteItem* item = pResLiteFile->FindItem(hash);
    if (item == nullptr || dest == nullptr || file == nullptr)
        return nullptr;
    int offset = static_cast<int>(item->offset);
    int size = static_cast<int>(item->size);
    int compSize = static_cast<int>(item->compSize);

    // A destination still being filled switches to the new item at the
    // transfer's next completion step; the first request's callback stays.
    if (tAsyncPendingItem* record = FindPending(dest)) {
        record->offset = offset;
        record->size = size;
        record->compSize = compSize;
        return dest;
    }

    tAsyncPendingItem* record = NewRecord<tAsyncPendingItem>();
    record->offset = offset;
    record->dest = dest;
    record->size = size;
    record->callback = callback;
    record->param = param;
    record->compSize = compSize;
    pending.AddTail(record);

    ASYNC_COMPLETED* request = NewRecord<ASYNC_COMPLETED>();
    request->file = this;
    request->src = offset;
    request->dest = dest;
    request->size = size;
    request->callback = callback;
    request->param = param;
    request->CompSize = compSize;
    record->request = request;

    if (compSize == 0)
        StartStoredRead(request);
    else
        QueueCompressed(request);
    return dest;
}

void tAsyncResLiteFile::StartStoredRead(ASYNC_COMPLETED* request)
{
    bReadAsync(file, request->src, request->dest, request->size, ASYNC_FILE_CHUNK_SIZE, ASYNC_FILE_PRIORITY,
               AsyncCallBack, reinterpret_cast<intptr_t>(request));
}

void tAsyncResLiteFile::ReadCompressedBlock(ASYNC_COMPLETED* request, int compRead)
{
    int n = Min(request->CompSize - compRead, ASYNC_FILE_CHUNK_SIZE);
    bReadAsync(file, request->src + compRead, dataBuf, n, ASYNC_FILE_CHUNK_SIZE, ASYNC_FILE_PRIORITY,
               AsyncCompCallback, reinterpret_cast<intptr_t>(request));
}

bool tAsyncResLiteFile::IsQueued(const ASYNC_COMPLETED* request) const
{
    for (const QueuedItem* q = pItemStack; q != nullptr; q = q->pNext)
        if (q->completed == request)
            return true;
    return false;
}

void tAsyncResLiteFile::QueueCompressed(ASYNC_COMPLETED* request)
{
    if (dataBuf == nullptr)
        dataBuf = static_cast<unsigned char*>(bMalloc(ASYNC_FILE_CHUNK_SIZE, "asynch staging", __LINE__, 0x40));
    QueuedItem* entry = NewRecord<QueuedItem>();
    entry->completed = request;
    entry->pNext = nullptr;
    bool wasEmpty = pItemStack == nullptr;
    if (wasEmpty) {
        pItemStack = entry;
    } else {
        QueuedItem* tail = pItemStack;
        while (tail->pNext != nullptr)
            tail = tail->pNext;
        tail->pNext = entry;
    }
    if (wasEmpty)
        StartCompressedHead();
}

void tAsyncResLiteFile::DropQueueHead()
{
    QueuedItem* head = pItemStack;
    pItemStack = head->pNext;
    bFree(head);
}

// Starts the first block of the request at the head of the queue. A waiting
// request takes whatever item its destination was given meanwhile, and one
// that now wants a stored item leaves the queue for a direct read.
void tAsyncResLiteFile::StartCompressedHead()
{
    while (pItemStack != nullptr) {
        ASYNC_COMPLETED* request = pItemStack->completed;
        tAsyncPendingItem* record = FindPending(request->dest);
        if (!SameItem(request, record))
            TakeNewItem(request, record);
        if (request->CompSize != 0) {
            ReadCompressedBlock(request, 0);
            return;
        }
        DropQueueHead();
        StartStoredRead(request);
    }
}

void tAsyncResLiteFile::AsyncCallBack(bFile* file, intptr_t completed)
{
    ASYNC_COMPLETED* request = reinterpret_cast<ASYNC_COMPLETED*>(completed);
    if (request->file == nullptr) {
        FinishAbandoned(request);
        return;
    }
    tAsyncResLiteFile* self = static_cast<tAsyncResLiteFile*>(request->file);
    tAsyncPendingItem* record = self->FindPending(request->dest);

    if (!SameItem(request, record)) {
        // The destination was given another item meanwhile: read that one,
        // the way its kind is read.
        TakeNewItem(request, record);
        if (request->CompSize == 0)
            self->StartStoredRead(request);
        else
            self->QueueCompressed(request);
        return;
    }

    self->pending.Remove(record);
    bFree(record);
    bFileCallback callback = request->callback;
    intptr_t param = request->param;
    bFree(request);
    if (callback != nullptr)
        callback(file, param);
}

void tAsyncResLiteFile::AsyncCompCallback(bFile* file, intptr_t completed)
{
    ASYNC_COMPLETED* request = reinterpret_cast<ASYNC_COMPLETED*>(completed);
    if (request->file == nullptr) {
        FinishAbandoned(request);
        return;
    }
    tAsyncResLiteFile* self = static_cast<tAsyncResLiteFile*>(request->file);
    tAsyncPendingItem* record = self->FindPending(request->dest);

    if (!SameItem(request, record)) {
        // The staged block belongs to an item the destination no longer
        // wants. Start the new item: a compressed one from its first block
        // (this request stays at the head of the queue), a stored one by a
        // direct read, letting the next compressed request have the staging
        // buffer.
        TakeNewItem(request, record);
        if (request->CompSize != 0) {
            self->ReadCompressedBlock(request, 0);
            return;
        }
        self->DropQueueHead();
        self->StartStoredRead(request);
        self->StartCompressedHead();
        return;
    }

    if (record->compRead == 0)
        self->Decomp.Reset();
    int n = Min(request->CompSize - record->compRead, ASYNC_FILE_CHUNK_SIZE);
    record->compRead += n;
    self->ExpandBlock(record, n);

    if (record->compRead < request->CompSize) {
        self->ReadCompressedBlock(request, record->compRead);
        return;
    }
    self->FinishCompressed(file, request, record);
}

// Feeds one staged block to the decoder, as far as the destination has room.
void tAsyncResLiteFile::ExpandBlock(tAsyncPendingItem* record, int n)
{
    unsigned char* out = static_cast<unsigned char*>(record->dest);
    unsigned fed = 0;
    int callsWithoutOutput = 0;
    while (fed < static_cast<unsigned>(n) && callsWithoutOutput < 2) {
        unsigned count = static_cast<unsigned>(record->size - record->written);
        fed += Decomp.Submit(dataBuf + fed, static_cast<unsigned>(n) - fed, out + record->written, &count);
        record->written += static_cast<int>(count);
        if (count == 0)
            ++callsWithoutOutput;
    }
}

// The last block is in. An item that did not expand to exactly its size is
// reported as damaged; the caller is still called back (nobody is left
// waiting) and finds the part the stream did not fill cleared to zero.
void tAsyncResLiteFile::FinishCompressed(bFile* file, ASYNC_COMPLETED* request, tAsyncPendingItem* record)
{
    if (record->written != record->size) {
        bReportDataError(fileName, "a compressed item does not expand to its size");
        std::memset(static_cast<unsigned char*>(record->dest) + record->written, 0, record->size - record->written);
    }
    pending.Remove(record);
    bFree(record);
    bFileCallback callback = request->callback;
    intptr_t param = request->param;
    bFree(request);
    DropQueueHead();
    // The next compressed item starts before the callback, which may queue
    // items of its own (or delete this file) and must find the queue settled.
    StartCompressedHead();
    if (callback != nullptr)
        callback(file, param);
}

void tAsyncResLiteFile::FinishAbandoned(ASYNC_COMPLETED* request)
{
    tAsyncAbandonedReads* abandoned = request->abandoned;
    bFree(request);
    if (--abandoned->outstanding > 0)
        return;
    bClose(abandoned->file);
    if (abandoned->stagingBuf != nullptr)
        bFree(abandoned->stagingBuf);
    bFree(abandoned);
}
