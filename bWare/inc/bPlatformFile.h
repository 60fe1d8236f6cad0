// The console layer beneath the file handles: whether a game disc is in the
// drive, the I/O processor's reboot and modules, the disc directory, and the
// reads themselves, either from the disc by sector (read chains take care of
// a start or end that is not on a sector boundary) or from the I/O
// processor's file system (the development host when there is no disc).
#pragma once

#include "bWare/inc/bFile.h"

constexpr int CD_SECTOR_SIZE = 2048;

// A handle of the platform layer: every handle of the program is one.
class bFilePlatform : public bFile {
public:
    int Fad;             // first sector of a disc file
    int FileDescriptor;  // descriptor of a file opened through the I/O processor
};

// One transfer of a read: up to three per read (head, middle, tail).
struct ReadChainTag {
    int Position;                  // byte position in the file
    int Fad;                       // first sector
    int NumBytes;                  // wanted bytes
    unsigned char* pTransferBuf;   // where the sectors land
    unsigned char* pCopyBuf;       // where the wanted bytes start inside it
    unsigned char* pDestBuf;       // where they go; null when they land in place
};

enum CompletionStatus {
    COMPLETION_STATUS_DONE = 0,
    COMPLETION_STATUS_IN_PROGRESS = 1,
    COMPLETION_STATUS_ERROR = 2,
};

extern int ThereIsADiscInTheDVD;
extern int IOPHasBeenRebooted;
extern int DontBeUsingTheRealCD;
// Sector buffers for the partial sectors at either end of a read.
extern unsigned char MisalignedSectorFront[CD_SECTOR_SIZE];
extern unsigned char MisalignedSectorRear[CD_SECTOR_SIZE];

// Called with the drive's error code before every retry from the fourth
// failure of one read on. The console has no recovery; tests replace it.
typedef void (*bFatalCDErrorFunctionType)(int errorCode);
extern bFatalCDErrorFunctionType bFatalCDErrorFunction;
// Checks the disc once more and stops the program, naming the error and the file.
void DefaultFatalCDErrorFunction(int errorCode);

int bCheckIfDiskInDrive();
int bIsThereACDInTheDrive();
const char* bGetIOPFileSystemPrefix();
// Reboots the I/O processor with folder + image and loads the modules from
// the same folder in order. 0 when every module loaded; the modules after
// a failed one are still loaded.
int bRebootPS2(const char* folder, const char* image, char** modules, int count);
// After a bRebootPS2 that returned non-zero: the first module that failed
// and why ("<path>: <cause>"), and whether the cause is the disc (the file
// is missing or unreadable) rather than the module's own start. Empty and
// false after a reboot that loaded everything.
const char* bRebootFailure();
bool bRebootFailureIsDisc();
void InitializePlatformCD();

// Loads "DIR.BIN" as the directory of the archive "DATA.BIN".
void bLoadDirectoryFile(const char* directoryName, const char* archiveName);
// Walks the disc's ISO-9660 tree into the directory table: from the root
// (startSector 0) or from the one directory sector at startSector.
void LoadDirectory(int recursive, int startSector);

bFile* OpenPlatformFile(const char* name);
void WritePlatformFile(const char* name, void* data, int size, int append);
int bFileGetFrameAddress(bFile* file);

// The tags of a read of numBytes at position of the file starting at fad,
// into dest. Returns the number of tags (0 for an empty read).
int BuildReadChain(int fad, int position, int numBytes, unsigned char* dest, ReadChainTag tags[3]);

CompletionStatus CheckForCDCompletion(int* errorCount);

// Service functions for the file queue.
int AsyncRealCDRead(bFile* file, AsyncEntry* entry);
int AsyncRealCDClose(bFile* file, AsyncEntry* entry);
int AsyncSonyToolRead(bFile* file, AsyncEntry* entry);
int AsyncSonyToolClose(bFile* file, AsyncEntry* entry);

// Host-link files (development kit only).
bFile* OpenTambrilFile(const char* name);
int AsyncTambrilRead(bFile* file, AsyncEntry* entry);
int AsyncTambrilClose(bFile* file, AsyncEntry* entry);
void WriteTambrilFile(const char* name, void* data, int size, int append);

// Tests only: forgets the disc state so that the next bFileInit looks at the
// drive again, and restores the default fatal hook.
void bPlatformFileResetForTests();
