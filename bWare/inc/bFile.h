// File handles and the one queue of pending file operations. Opening is
// immediate; reads, seeks, closes and completion callbacks are queued and
// carried out in strict order by bServiceFileSystem, which the task
// "Service File System" calls every frame. Large background reads are cut
// into chunks so that a more urgent read can overtake them between chunks.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"

enum bFileType {
    BFILE_TAMBRIL = 0,   // development host through the host link
    BFILE_CODESCAPE = 1,
    BFILE_REALCD = 2,    // the disc, read by sector
    BFILE_PSYQ = 3,
    BFILE_WINDOWS = 4,
    BFILE_SONYTOOL = 5,  // the I/O processor's file system (host or disc device)
    BFILE_GAMECUBE = 6,
};

class bFile;
struct AsyncEntry;
struct AsyncChunkEntry;

// Completion callbacks get the file and the caller's parameter. The
// parameter is pointer-sized: callers pass their request records through it.
typedef void (*bFileCallback)(bFile* file, intptr_t param);
// A queued operation's service function: negative when finished, zero or
// positive while still in progress.
typedef int (*bFileServiceFunction)(bFile* file, AsyncEntry* entry);

constexpr int BFILE_MAX_NAME = 200;

class bFile : public bTNode<bFile> {
public:
    char Filename[BFILE_MAX_NAME];
    int Size;
    int Position;
    int NumPendingAsync;  // queued operations plus chunked reads not yet started
    bFileType Type;
    bFileServiceFunction ReadFunction;
    bFileServiceFunction CloseFunction;
};

// One queued operation. Its service function is called each time the entry
// is at the head of the queue, until it reports that it has finished.
struct AsyncEntry : public bTNode<AsyncEntry> {
    bFile* File;         // null for entries of no file; a close clears it
    int Phase;           // 0 when queued
    int NumErrors;       // failed disc reads of this operation, over all retries
    unsigned char* ReadBuf;
    int ReadNumBytes;
    int PendingNumBytes;
    int ReadFinishPosition;
    int SeekPos;
    int SeekMode;
    bFileCallback Callback;
    intptr_t CallbackParam;
    bFileServiceFunction ServiceFunction;
};

enum AsyncChunkState {
    bAsyncChunkWaiting = 0,
    bAsyncChunkReading = 1,
};

// A chunked background read.
struct AsyncChunkEntry : public bTNode<AsyncChunkEntry> {
    AsyncChunkState state;
    bFile* File;
    int64_t chunksize;
    int64_t toread;
    int64_t position;  // -1: read on from the file's current position
    int64_t priority;
    unsigned char* buffer;
    bFileCallback callback;
    intptr_t callback_param;
    int highLevel;     // 1 until the first chunk starts
};

// The chunked reads of one priority, in arrival order.
struct AsyncChunkPri : public bTNode<AsyncChunkPri> {
    long priority;
    bList AsyncChunkEntryList;
};

void bFileInit();
// Names of BFILE_MAX_NAME characters or more, and files that are not found,
// give null; bLastOpenError says why. The flags are not used.
bFile* bOpen(const char* name, int flags);
bFile* bOpen(const char* name);

// Why the last bOpen that gave null failed. A file's size is a signed word,
// so a file of 2 GB or more is refused as too large rather than opened with a
// size that wrapped.
enum bOpenError {
    BOPEN_OK = 0,
    BOPEN_NOT_FOUND,   // not on the disc (or not in its directory)
    BOPEN_FOLDER,      // a folder stands where the file should be
    BOPEN_TOO_LARGE,   // 2 GB or more
    BOPEN_UNREADABLE,  // there, but it cannot be opened or its size read
    BOPEN_BAD_NAME,    // a name too long, or one leading out of the disc's folder
};
bOpenError bLastOpenError();
// The error in words that finish a sentence naming the file: "it is not on
// the disc", "it is 2 GB or larger, more than a file on the console can be".
const char* bOpenErrorText(bOpenError error);
// For the platform layer: what the open under way ran into.
void bNoteOpenError(bOpenError error);
void bClose(bFile* file);
// Blocks until the bytes have arrived; returns 1.
int bRead(bFile* file, void* buffer, int numBytes);
// Queues a read and, when callback is given, a call of callback(file, param)
// behind it.
void bReadAsync(bFile* file, void* buffer, int numBytes, bFileCallback callback, intptr_t param);
// A chunked background read of size bytes from position (-1: from the
// current position); the callback runs once, after the last chunk. Returns
// the read's record, or null when there is no file or when the read already
// finished inside this call (an empty read on an idle queue): the record is
// gone once its callback has run.
AsyncChunkEntry* bReadAsync(bFile* file, int position, void* buffer, int size, int chunkSize,
                            int priority, bFileCallback callback, intptr_t param);
// Queued, but the queue is not serviced. Mode 0 from the start, 1 back from
// the end, 2 from the current position.
void bSeek(bFile* file, int offset, int mode);
// Services the queue; 1 when the file has nothing pending (for null: when
// the queue is empty).
int bIsAsyncDone(bFile* file);
void bServiceFileSystem();
void bBlockUntilAllFilesClosed();
int bFileSize(bFile* file);
// -1 when the file does not open.
int bFileSize(const char* name);
int bFileExists(const char* name);
// The whole file in a new block (flags | 0x40) that the caller frees. A file
// that does not open gives a block of the minimum size and *size 0.
void* bGetFile(const char* name, int* size, int flags);
void bWriteToFile(const char* name, void* data, int size);
void bAppendToFile(const char* name, void* data, int size);
void bSetFilePathRoot(const char* root);
const char* bGetFilePathRoot();

// Tells the user that a file from the disc is damaged:
// "krexpro: damaged file <name>: <what>" on the error stream.
void bReportDataError(const char* fileName, const char* what);

// When set, chunked reads of equal priority take turns chunk by chunk.
extern unsigned char bFileRoundRobin;

// The open handles, the queue (head = the operation in progress) and the
// groups of chunked reads by descending priority.
extern bList bFileList;
extern bList AsyncEntryList;
extern bList AsyncChunkPriList;

// For the platform layer: handles come from the "bFile System" pool.
class bFilePlatform;
bFilePlatform* bFileNewHandle(bFileType type, bFileServiceFunction read, bFileServiceFunction close);
// Unlinks the handle (when linked) and returns it to the pool.
void bFileFreeHandle(bFile* file);

// Tests only: drops every queued operation, chunked read and handle (closing
// their descriptors), empties the directory table and forgets the disc, so
// that the next open starts from scratch.
void bFileSystemResetForTests();
