/*
 * Runs file work as one first-in, first-out queue of operations shared by all open files. Reads,
 * seeks, closes and callbacks are queued as entries, and bServiceFileSystem runs them from the
 * head until one reports that it is still busy. NumPendingAsync in each handle counts its
 * unfinished entries, which is what the waiting calls test. Chunked reads sit above the queue in
 * groups ordered by priority and feed it a chunk at a time, each chunk's callback starting the
 * next. Opening and writing go straight to the host link or the platform layer, as
 * bPSX2PlatformType decides.
 */
#include "bWare/inc/bFile.h"

#include <new>

#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPlatformFile.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bSlotPool.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"

unsigned char bFileRoundRobin = 1;
bList bFileList;
bList AsyncEntryList;
bList AsyncChunkPriList;

namespace {

// Handles and queue entries share one pool, so a slot must hold either.
constexpr int FILE_SLOT_SIZE =
    sizeof(bFilePlatform) > sizeof(AsyncEntry) ? sizeof(bFilePlatform) : sizeof(AsyncEntry);
constexpr int FILE_POOL_SLOTS = 32;
// Chunked reads are small and short-lived: low end, 32-byte aligned.
constexpr int CHUNK_MALLOC_FLAGS = 0x18;

// Null until first use and again after a reset, so code that allocates from it calls EnsurePool
// first.
SlotPool* bFileSlotPool = nullptr;
char szRootFilePath[BFILE_MAX_NAME];

bOpenError LastOpenError = BOPEN_OK;

// The chunked read being created: cleared when it finishes inside its own
// creation, so that bReadAsync does not hand back a freed record.
AsyncChunkEntry* CreatingChunkEntry = nullptr;

void EnsurePool()
{
    if (!bFileSlotPool)
        bFileSlotPool = bNewSlotPool(FILE_SLOT_SIZE, FILE_POOL_SLOTS, "bFile System", 0x10);
}

// Appends an operation with neutral fields and counts it against its file. Callers fill in the
// buffer, seek or callback fields after this returns, which works because nothing runs before the
// next bServiceFileSystem.
AsyncEntry* QueueEntry(bFile* file, bFileServiceFunction service)
{
    EnsurePool();
    AsyncEntry* entry = new (bOMalloc(bFileSlotPool)) AsyncEntry;
    entry->File = file;
    entry->Phase = 0;
    entry->NumErrors = 0;
    entry->ReadBuf = nullptr;
    entry->ReadNumBytes = 0;
    entry->PendingNumBytes = 0;
    entry->ReadFinishPosition = 0;
    entry->SeekPos = 0;
    entry->SeekMode = 0;
    entry->Callback = nullptr;
    entry->CallbackParam = 0;
    entry->ServiceFunction = service;
    if (file)
        ++file->NumPendingAsync;
    AsyncEntryList.AddTail(entry);
    return entry;
}

void FreeEntry(AsyncEntry* entry)
{
    entry->~AsyncEntry();
    bFree(bFileSlotPool, entry);
}

// Mode 0 counts from the start, mode 1 back from the end and mode 2 from the current position.
// With Size 1000 and SeekPos 100, mode 1 gives 900. An unknown mode leaves the position alone, and
// the operation finishes in one call either way.
int AsyncSeek(bFile* file, AsyncEntry* entry)
{
    switch (entry->SeekMode) {
    case 0:
        file->Position = entry->SeekPos;
        break;
    case 1:
        file->Position = file->Size - entry->SeekPos;
        break;
    case 2:
        file->Position += entry->SeekPos;
        break;
    default:
        break;
    }
    return -1;
}

int AsyncCallback(bFile* file, AsyncEntry* entry)
{
    // The callback may service the queue itself; finding this entry still in
    // phase 1 then, the nested pass must stop here rather than call it again.
    if (entry->Phase != 0)
        return 0;
    // The entry stays at the head of the queue until the callback returns, so operations queued by
    // the callback start afterwards. Waiting for them inside the callback, as bRead does, would
    // not end.
    entry->Phase = 1;
    entry->Callback(file, entry->CallbackParam);
    entry->Phase = 0;
    return -1;
}

// Chunked reads.

void DeleteChunkEntry(AsyncChunkEntry* entry)
{
    // An entry holds no pointer to its group, so the group is looked up by priority while the
    // entry still exists.
    AsyncChunkPri* group = nullptr;
    for (bNode* n = AsyncChunkPriList.GetHead(); n != AsyncChunkPriList.EndOfList(); n = n->GetNext()) {
        AsyncChunkPri* g = static_cast<AsyncChunkPri*>(n);
        if (g->priority == entry->priority) {
            group = g;
            break;
        }
    }
    if (entry->IsLinked())
        entry->Remove();
    if (entry == CreatingChunkEntry)
        CreatingChunkEntry = nullptr;
    entry->~AsyncChunkEntry();
    bFree(entry);
    // Empty groups must not stay listed, because StartNextChunk takes a group's first entry
    // without checking that there is one.
    if (group && group->AsyncChunkEntryList.IsEmpty()) {
        group->Remove();
        group->~AsyncChunkPri();
        bFree(group);
    }
}

void AsyncChunkEntryCallback(bFile* file, intptr_t param);

void Go(AsyncChunkEntry* entry)
{
    entry->state = bAsyncChunkReading;
    // A position of -1 means reading on from wherever the file stands, so no seek is queued.
    if (entry->position != -1)
        bSeek(entry->File, static_cast<int>(entry->position), 0);
    if (entry->highLevel == 1) {
        // From here the queued operations stand for the read.
        entry->highLevel = 0;
        --entry->File->NumPendingAsync;
    }
    // The last chunk may be short: 10000 bytes in chunks of 4096 are read as 4096, 4096 and 1808.
    int64_t n = entry->chunksize < entry->toread ? entry->chunksize : entry->toread;
    // This services the queue and may run the chunk and its callback at once, so the entry may
    // already be freed on return and must not be touched again.
    bReadAsync(entry->File, entry->buffer, static_cast<int>(n), AsyncChunkEntryCallback,
               reinterpret_cast<intptr_t>(entry));
}

// After every chunk the most urgent read continues.
void StartNextChunk()
{
    if (AsyncChunkPriList.IsEmpty())
        return;
    // Groups are kept in falling priority, so the first one is the most urgent. A more urgent read
    // that arrives during a chunk therefore goes next, ahead of the rest of the current read.
    AsyncChunkPri* group = static_cast<AsyncChunkPri*>(AsyncChunkPriList.GetHead());
    AsyncChunkEntry* entry = static_cast<AsyncChunkEntry*>(group->AsyncChunkEntryList.GetHead());
    if (entry->state != bAsyncChunkWaiting)
        return;
    // Moving the read to the tail makes reads of equal priority take turns. With the flag at 0 the
    // first read keeps its place until it is complete.
    if (bFileRoundRobin) {
        entry->Remove();
        group->AsyncChunkEntryList.AddTail(entry);
    }
    Go(entry);
}

void AsyncChunkEntryCallback(bFile* file, intptr_t param)
{
    AsyncChunkEntry* entry = reinterpret_cast<AsyncChunkEntry*>(param);
    entry->buffer += entry->chunksize;
    // A read that goes on from the file's position has no position to advance.
    if (entry->position != -1)
        entry->position += entry->chunksize;
    // The full chunk size is taken off even for a short last chunk, so the count can go below
    // zero: 10000 with chunks of 4096 goes to 5904, 1808 and -2288. The test for the end is
    // therefore "zero or less".
    entry->toread -= entry->chunksize;
    entry->state = bAsyncChunkWaiting;
    if (entry->toread <= 0) {
        // The entry is still listed while the caller's callback runs. A chunked read created there
        // finds the list in use and only joins it; StartNextChunk below then picks it up in its
        // turn.
        if (entry->callback)
            entry->callback(file, entry->callback_param);
        DeleteChunkEntry(entry);
    }
    StartNextChunk();
}

// The close waits behind everything queued earlier, so pending reads still have a valid handle.
// The caller must not use the handle after this, since it may already be freed.
void CloseQueuedAndService(bFile* file)
{
    if (file)
        QueueEntry(file, file->CloseFunction);
    bServiceFileSystem();
}

} // namespace

void bFileInit()
{
    // The pool doubles as the mark that start-up is done, which lets bOpen call this every time.
    if (bFileSlotPool)
        return;
    EnsurePool();
    InitializePlatformCD();
}

// The new handle is not yet in bFileList; bOpen adds it once the open has succeeded.
bFilePlatform* bFileNewHandle(bFileType type, bFileServiceFunction read, bFileServiceFunction close)
{
    EnsurePool();
    bFilePlatform* f = new (bOMalloc(bFileSlotPool)) bFilePlatform;
    f->Filename[0] = 0;
    f->Size = 0;
    f->Position = 0;
    f->NumPendingAsync = 0;
    f->Type = type;
    f->ReadFunction = read;
    f->CloseFunction = close;
    f->Fad = 0;
    f->FileDescriptor = -1;
    return f;
}

void bFileFreeHandle(bFile* file)
{
    if (!file)
        return;
    // A handle whose open failed was not listed yet, hence the check.
    if (file->IsLinked())
        file->Remove();
    bFilePlatform* f = static_cast<bFilePlatform*>(file);
    f->~bFilePlatform();
    bFree(bFileSlotPool, f);
}

bFile* bOpen(const char* name, int)
{
    // The longest name accepted has BFILE_MAX_NAME - 1 characters, which leaves room for the
    // closing zero.
    if (!name || bStrLen(name) >= BFILE_MAX_NAME) {
        LastOpenError = BOPEN_BAD_NAME;
        return nullptr;
    }
    bFileInit();
    bServiceFileSystem();
    // The platform's open says what it ran into; a file it does not find
    // and says nothing about is simply not there.
    LastOpenError = BOPEN_NOT_FOUND;
    bFile* file = bPSX2PlatformType == 1 ? OpenTambrilFile(name) : OpenPlatformFile(name);
    if (!file)
        return nullptr;
    LastOpenError = BOPEN_OK;
    bStrNCpy(file->Filename, name, BFILE_MAX_NAME - 1);
    file->Filename[BFILE_MAX_NAME - 1] = 0;
    bFileList.AddTail(file);
    return file;
}

bFile* bOpen(const char* name) { return bOpen(name, 0); }

bOpenError bLastOpenError() { return LastOpenError; }

// Lets the code that opens a file leave a reason for a failure. If the open succeeds after all,
// bOpen replaces the reason with BOPEN_OK.
void bNoteOpenError(bOpenError error) { LastOpenError = error; }

const char* bOpenErrorText(bOpenError error)
{
    switch (error) {
    case BOPEN_OK:
        return "it opened";
    case BOPEN_NOT_FOUND:
        return "it is not on the disc";
    case BOPEN_FOLDER:
        return "a folder stands where the file should be";
    case BOPEN_TOO_LARGE:
        return "it is 2 GB or larger, more than a file on the console can be";
    case BOPEN_UNREADABLE:
        return "it cannot be opened";
    case BOPEN_BAD_NAME:
        return "its name is too long or leads out of the disc's folder";
    }
    return "it cannot be opened";
}

void bClose(bFile* file) { CloseQueuedAndService(file); }

// Blocks until the file has no operations pending, including those queued before this read. The
// result is 1 in every case and is not a byte count. A null file waits for the whole queue to
// empty.
int bRead(bFile* file, void* buffer, int numBytes)
{
    if (file) {
        AsyncEntry* entry = QueueEntry(file, file->ReadFunction);
        entry->ReadBuf = static_cast<unsigned char*>(buffer);
        entry->ReadNumBytes = numBytes;
    }
    bServiceFileSystem();
    // The body is empty because bIsAsyncDone services the queue itself.
    while (!bIsAsyncDone(file)) {
    }
    return 1;
}

void bReadAsync(bFile* file, void* buffer, int numBytes, bFileCallback callback, intptr_t param)
{
    if (!file)
        return;
    AsyncEntry* entry = QueueEntry(file, file->ReadFunction);
    entry->ReadBuf = static_cast<unsigned char*>(buffer);
    entry->ReadNumBytes = numBytes;
    // The callback is an entry of its own directly behind the read, so queue order alone makes it
    // run after the bytes are in. It may run before this function returns.
    if (callback) {
        AsyncEntry* call = QueueEntry(file, AsyncCallback);
        call->Callback = callback;
        call->CallbackParam = param;
    }
    bServiceFileSystem();
}

AsyncChunkEntry* bReadAsync(bFile* file, int position, void* buffer, int size, int chunkSize, int priority,
                            bFileCallback callback, intptr_t param)
{
    if (!file)
        return nullptr;
    ++file->NumPendingAsync;
    AsyncChunkEntry* entry = new (bMalloc(sizeof(AsyncChunkEntry), CHUNK_MALLOC_FLAGS)) AsyncChunkEntry;
    entry->state = bAsyncChunkWaiting;
    entry->File = file;
    // A chunk of no bytes would never finish the read: read it whole instead.
    entry->chunksize = chunkSize > 0 ? chunkSize : (size > 0 ? size : 1);
    entry->toread = size;
    entry->position = position;
    entry->priority = priority;
    entry->buffer = static_cast<unsigned char*>(buffer);
    entry->callback = callback;
    entry->callback_param = param;
    entry->highLevel = 1;

    // Must be taken before the new group is added, which would make the list non-empty.
    bool wasEmpty = AsyncChunkPriList.IsEmpty();
    AsyncChunkPri* group = nullptr;
    // With groups 30 and 10 listed, priority 20 stops at 10 and goes in before it. If no lower
    // group exists, the new one goes to the end.
    bNode* before = AsyncChunkPriList.EndOfList();
    for (bNode* n = AsyncChunkPriList.GetHead(); n != AsyncChunkPriList.EndOfList(); n = n->GetNext()) {
        AsyncChunkPri* g = static_cast<AsyncChunkPri*>(n);
        if (g->priority == priority) {
            group = g;
            break;
        }
        if (g->priority < priority) {
            before = g;
            break;
        }
    }
    if (!group) {
        group = new (bMalloc(sizeof(AsyncChunkPri), CHUNK_MALLOC_FLAGS)) AsyncChunkPri;
        group->priority = priority;
        group->AddBefore(before);
    }
    group->AsyncChunkEntryList.AddTail(entry);

    // Another read is under way, and its chunk callback will reach this one.
    if (!wasEmpty)
        return entry;
    CreatingChunkEntry = entry;
    Go(entry);
    // Null here means that the read finished, and was freed, inside Go.
    AsyncChunkEntry* result = CreatingChunkEntry;
    CreatingChunkEntry = nullptr;
    return result;
}

// Only queues the move: Position is unchanged until the queue is next serviced, and reads queued
// earlier are not affected.
void bSeek(bFile* file, int offset, int mode)
{
    if (!file)
        return;
    AsyncEntry* entry = QueueEntry(file, AsyncSeek);
    entry->SeekPos = offset;
    entry->SeekMode = mode;
}

int bIsAsyncDone(bFile* file)
{
    bServiceFileSystem();
    if (!file)
        return AsyncEntryList.IsEmpty() ? 1 : 0;
    return file->NumPendingAsync == 0 ? 1 : 0;
}

void bServiceFileSystem()
{
    while (!AsyncEntryList.IsEmpty()) {
        AsyncEntry* entry = static_cast<AsyncEntry*>(AsyncEntryList.GetHead());
        // A negative result means finished. Anything else leaves the entry at the head and ends
        // the pass, so a slow operation holds back those behind it, whichever file they belong to.
        if (entry->ServiceFunction(entry->File, entry) >= 0)
            return;
        entry->Remove();
        // A close has freed its handle and cleared File.
        if (entry->File)
            --entry->File->NumPendingAsync;
        FreeEntry(entry);
    }
}

// Waits for the queue to empty; a file whose close was not requested stays open.
void bBlockUntilAllFilesClosed()
{
    while (!AsyncEntryList.IsEmpty())
        bServiceFileSystem();
}

int bFileSize(bFile* file) { return file ? file->Size : 0; }

int bFileSize(const char* name)
{
    bFile* file = bOpen(name);
    if (!file)
        return -1;
    // Copied first, because bClose may free the handle.
    int size = file->Size;
    bClose(file);
    return size;
}

int bFileExists(const char* name)
{
    bFile* file = bOpen(name);
    if (!file)
        return 0;
    bClose(file);
    return 1;
}

void* bGetFile(const char* name, int* size, int flags)
{
    bFile* file = bOpen(name);
    int n = file ? file->Size : 0;
    if (n < 0)
        n = 0;
    if (size)
        *size = n;
    // A buffer is requested even when the open failed, with a size of 0, so the returned pointer
    // does not tell whether the file was there. The caller owns the buffer.
    void* buffer = bMalloc(n, flags | 0x40);
    if (file) {
        AsyncEntry* entry = QueueEntry(file, file->ReadFunction);
        entry->ReadBuf = static_cast<unsigned char*>(buffer);
        entry->ReadNumBytes = n;
    }
    do {
        bServiceFileSystem();
    } while (file ? file->NumPendingAsync != 0 : !AsyncEntryList.IsEmpty());
    CloseQueuedAndService(file);
    return buffer;
}

// Writes bypass the queue and are not ordered against reads still pending.
void bWriteToFile(const char* name, void* data, int size)
{
    if (bPSX2PlatformType == 1)
        WriteTambrilFile(name, data, size, 0);
    else
        WritePlatformFile(name, data, size, 0);
}

void bAppendToFile(const char* name, void* data, int size)
{
    if (bPSX2PlatformType == 1)
        WriteTambrilFile(name, data, size, 1);
    else
        WritePlatformFile(name, data, size, 1);
}

void bSetFilePathRoot(const char* root)
{
    bStrNCpy(szRootFilePath, root ? root : "", BFILE_MAX_NAME - 1);
    szRootFilePath[BFILE_MAX_NAME - 1] = 0;
}

const char* bGetFilePathRoot() { return szRootFilePath; }

void bReportDataError(const char* fileName, const char* what)
{
    char message[512];
    bSNPrintf(message, sizeof message, "damaged file %s: %s", fileName ? fileName : "(unnamed)",
              what ? what : "unreadable");
    eeWarn(message);
}

// Drops pending work without calling its callbacks. The pool goes after the queue entries and
// handles, because both live in its slots.
void bFileSystemResetForTests()
{
    while (!AsyncChunkPriList.IsEmpty()) {
        AsyncChunkPri* group = static_cast<AsyncChunkPri*>(AsyncChunkPriList.GetHead());
        while (!group->AsyncChunkEntryList.IsEmpty()) {
            AsyncChunkEntry* e = static_cast<AsyncChunkEntry*>(group->AsyncChunkEntryList.RemoveHead());
            e->~AsyncChunkEntry();
            bFree(e);
        }
        group->Remove();
        group->~AsyncChunkPri();
        bFree(group);
    }
    while (!AsyncEntryList.IsEmpty())
        FreeEntry(static_cast<AsyncEntry*>(AsyncEntryList.RemoveHead()));
    // The platform layer closes the handles' descriptors first.
    bPlatformFileResetForTests();
    while (!bFileList.IsEmpty())
        bFileFreeHandle(static_cast<bFile*>(bFileList.GetHead()));
    bEmptyDirectoryTable();
    if (bFileSlotPool)
        bDeleteSlotPool(bFileSlotPool);
    bFileSlotPool = nullptr;
    CreatingChunkEntry = nullptr;
    LastOpenError = BOPEN_OK;
}
