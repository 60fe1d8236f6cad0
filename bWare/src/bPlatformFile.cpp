#include "bWare/inc/bPlatformFile.h"

#include <new>

#include "bWare/inc/bBytes.h"
#include "bWare/inc/bDiscDirectory.h"
#include "bWare/inc/bEntryPoint.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/cdvd/cdvd.h"
#include "host/ee/ee.h"
#include "host/iop/iop.h"

int ThereIsADiscInTheDVD = 0;
int IOPHasBeenRebooted = 0;
int DontBeUsingTheRealCD = 0;
alignas(64) unsigned char MisalignedSectorFront[CD_SECTOR_SIZE];
alignas(64) unsigned char MisalignedSectorRear[CD_SECTOR_SIZE];
bFatalCDErrorFunctionType bFatalCDErrorFunction = DefaultFatalCDErrorFunction;

namespace {

constexpr int MAX_PATH_TEXT = 512;
// From this failure of one read on, the fatal hook runs before each retry.
constexpr int FATAL_CD_ERROR_COUNT = 4;
// The console retries the reboot for ever; on the host a missing image
// never appears, so give up with a message instead of hanging.
constexpr int MAX_REBOOT_TRIES = 100;
constexpr long MAX_SYNC_POLLS = 1000000;
// A directory file larger than this is not a directory of any disc.
constexpr int MAX_DIRECTORY_FILE = 16 * 1024 * 1024;
// Directory extents of more than this are taken for damage.
constexpr unsigned int MAX_DIRECTORY_EXTENT = 1024 * 1024;
// ISO 9660 nests at most eight levels; allow some slack, but never follow
// a loop for ever.
constexpr int MAX_DIRECTORY_DEPTH = 32;
constexpr int MIN_DIRECTORY_RECORD = 34;
constexpr int DIRECTORY_READ_TRIES = 3;
constexpr int PVD_SECTOR = 16;

// Read mode: the drive's default retries, nominal spindle speed, 2048-byte sectors.
const sceCdRMode ReadMode = {0, 0, 0, 0};

ReadChainTag ReadChainTags[3];
int NumReadChainTags = 0;
// The drive reads the chain when the read completes, so it must outlive the call.
sceCdRChain ChainTags[4];

// The file whose disc read is in progress, named by the fatal hook.
const bFile* CDReadFile = nullptr;

// The first module that the last reboot failed to load, and why.
char RebootFailure[MAX_PATH_TEXT + 96];
bool RebootFailureIsDisc = false;

// What a failed module load's error says to a user; true when the disc is
// to blame.
bool DescribeModuleError(int error, char* out, int size, const char* path)
{
    switch (error) {
    case IOP_ENOENT:
        bSNPrintf(out, size, "%s: the module file is not on the disc", path);
        return true;
    case IOP_EIO:
        bSNPrintf(out, size, "%s: the module file cannot be read", path);
        return true;
    case IOP_EISDIR:
        bSNPrintf(out, size, "%s: a folder stands where the module file should be", path);
        return true;
    case IOP_EFTYPE:
        bSNPrintf(out, size, "%s: the module file is empty or damaged", path);
        return true;
    case IOP_ENOEXEC:
        bSNPrintf(out, size, "%s: no module of that name is built into this program", path);
        return false;
    default:
        bSNPrintf(out, size, "%s: the module did not start (error %d)", path, error);
        return false;
    }
}

void CheckDisc()
{
    sceCdInit(0);
    ThereIsADiscInTheDVD = bCheckIfDiskInDrive();
    sceFsReset();
}

void CopyBytes(unsigned char* dst, const unsigned char* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i];
}

// Every read issued notes its sector as the drive head's place.
bool IssueChain()
{
    for (int i = 0; i < NumReadChainTags; ++i) {
        const ReadChainTag& t = ReadChainTags[i];
        ChainTags[i].lbn = static_cast<unsigned int>(t.Fad - DISC_FAD_OFFSET);
        ChainTags[i].sectors = static_cast<unsigned int>((t.NumBytes + CD_SECTOR_SIZE - 1) / CD_SECTOR_SIZE);
        ChainTags[i].buffer = t.pTransferBuf;
        CurrentFad = t.Fad;
    }
    ChainTags[NumReadChainTags].lbn = 0xFFFFFFFFu;
    ChainTags[NumReadChainTags].sectors = 0xFFFFFFFFu;
    ChainTags[NumReadChainTags].buffer = reinterpret_cast<void*>(~uintptr_t(0));
    return sceCdReadChain(ChainTags, &ReadMode) != 0;
}

// A refused read (the drive is busy) is treated like a failed one, so that
// it is issued again and a drive that never takes it ends at the fatal hook.
void RefusedRead(AsyncEntry* entry)
{
    ++entry->NumErrors;
    if (entry->NumErrors >= FATAL_CD_ERROR_COUNT)
        bFatalCDErrorFunction(-1);
}

// Waits until no open host file has an operation executing.
void WaitForHostFiles()
{
    for (bNode* n = bFileList.GetHead(); n != bFileList.EndOfList(); n = n->GetNext()) {
        bFilePlatform* f = static_cast<bFilePlatform*>(static_cast<bFile*>(n));
        if (f->Type != BFILE_SONYTOOL || f->FileDescriptor < 0)
            continue;
        int executing;
        do {
            executing = 0;
            sceIoctl(f->FileDescriptor, SCE_FS_EXECUTING, &executing);
        } while (executing);
    }
}

bool HostOperationExecuting(bFilePlatform* f)
{
    int executing = 0;
    sceIoctl(f->FileDescriptor, SCE_FS_EXECUTING, &executing);
    return executing != 0;
}

bFile* OpenDiscFile(const char* name)
{
    if (!RealCDDirectoryLoaded)
        LoadDirectory(1, 0);
    int fad = 0;
    int size = 0;
    int found = OpenCDFile(&fad, &size, name);
    // A table made by walking the disc holds paths from the disc's root,
    // while the game names its files from the data root.
    const char* root = bGetFilePathRoot();
    if (!found && root[0]) {
        char full[MAX_PATH_TEXT];
        if (bSNPrintf(full, sizeof full, "%s%s", root, name) < static_cast<int>(sizeof full))
            found = OpenCDFile(&fad, &size, full);
    }
    if (!found)
        return nullptr;
    // A disc file's size is an unsigned word; a handle's is a signed one.
    if (static_cast<unsigned int>(size) > 0x7FFFFFFFu) {
        bNoteOpenError(BOPEN_TOO_LARGE);
        return nullptr;
    }
    bFilePlatform* f = bFileNewHandle(BFILE_REALCD, AsyncRealCDRead, AsyncRealCDClose);
    f->Size = size;
    f->Fad = fad;
    return f;
}

// What a failed open or size query of the I/O processor's file system says.
bOpenError HostOpenError(int error)
{
    switch (error) {
    case IOP_ENOENT:
        return BOPEN_NOT_FOUND;
    case IOP_EISDIR:
        return BOPEN_FOLDER;
    case IOP_EFBIG:
        return BOPEN_TOO_LARGE;
    case IOP_EACCES:
        return BOPEN_BAD_NAME;
    default:
        return BOPEN_UNREADABLE;
    }
}

bFile* OpenHostFile(const char* name)
{
    char path[MAX_PATH_TEXT];
    if (bSNPrintf(path, sizeof path, "host:%s%s", bGetFilePathRoot(), name) >= static_cast<int>(sizeof path)) {
        bNoteOpenError(BOPEN_BAD_NAME);
        return nullptr;
    }
    WaitForHostFiles();
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0) {
        bNoteOpenError(HostOpenError(fd));
        return nullptr;
    }
    int size = sceLseek(fd, 0, SCE_SEEK_END);
    sceClose(fd);
    if (size < 0) {
        bNoteOpenError(HostOpenError(size));
        return nullptr;
    }
    WaitForHostFiles();
    fd = sceOpen(path, SCE_RDONLY | SCE_NOWAIT);
    if (fd < 0) {
        bNoteOpenError(HostOpenError(fd));
        return nullptr;
    }
    bFilePlatform* f = bFileNewHandle(BFILE_SONYTOOL, AsyncSonyToolRead, AsyncSonyToolClose);
    f->Size = size;
    f->FileDescriptor = fd;
    return f;
}

// The directory walk.

struct TempDirectoryEntry : public bTNode<TempDirectoryEntry> {
    char* Filename;
    int Fad;
    unsigned int Size;
};

struct DirectoryWalk {
    bList Entries;           // TempDirectoryEntry, in the order of the walk
    unsigned int DiscSectors;  // the volume's size
    unsigned int* Visited;   // extents of the directories read so far
    int NumVisited;
    int MaxVisited;
};

bool AlreadyVisited(DirectoryWalk& walk, unsigned int extent)
{
    for (int i = 0; i < walk.NumVisited; ++i)
        if (walk.Visited[i] == extent)
            return true;
    if (walk.NumVisited == walk.MaxVisited) {
        int grown = walk.MaxVisited ? walk.MaxVisited * 2 : 64;
        unsigned int* bigger = static_cast<unsigned int*>(bMalloc(grown * static_cast<int>(sizeof(unsigned int)), 0));
        for (int i = 0; i < walk.NumVisited; ++i)
            bigger[i] = walk.Visited[i];
        if (walk.Visited)
            bFree(walk.Visited);
        walk.Visited = bigger;
        walk.MaxVisited = grown;
    }
    walk.Visited[walk.NumVisited++] = extent;
    return false;
}

bool InsideDisc(const DirectoryWalk& walk, unsigned int extent, unsigned int size)
{
    unsigned long long sectors = (static_cast<unsigned long long>(size) + CD_SECTOR_SIZE - 1) / CD_SECTOR_SIZE;
    return extent + sectors <= walk.DiscSectors;
}

// Reads sectors at a logical block into buffer and waits, trying a few
// times; the walk has nobody to hand a failure to but the report.
bool ReadDirectorySectors(unsigned int lsn, int sectors, void* buffer)
{
    for (int attempt = 0; attempt < DIRECTORY_READ_TRIES; ++attempt) {
        CDReadFile = nullptr;
        if (!sceCdRead(lsn, static_cast<unsigned int>(sectors), buffer, &ReadMode))
            continue;
        int errors = 0;
        CompletionStatus status;
        while ((status = CheckForCDCompletion(&errors)) == COMPLETION_STATUS_IN_PROGRESS) {
        }
        if (status == COMPLETION_STATUS_DONE)
            return true;
    }
    return false;
}

void AddFile(DirectoryWalk& walk, const char* path, unsigned int extent, unsigned int size)
{
    int length = bStrLen(path);
    TempDirectoryEntry* e = new (bMalloc(sizeof(TempDirectoryEntry), 0)) TempDirectoryEntry;
    e->Filename = static_cast<char*>(bMalloc(length + 1, 0));
    bStrCpy(e->Filename, path);
    e->Fad = static_cast<int>(extent + DISC_FAD_OFFSET);
    e->Size = size;
    walk.Entries.AddTail(e);
}

void RecurseDirectory(DirectoryWalk& walk, int fad, unsigned int size, const char* path, int recursive, int depth);

// One directory record at rec (length bytes, already checked to lie inside
// its sector and to hold its name).
void WalkRecord(DirectoryWalk& walk, const unsigned char* rec, const char* path, int recursive, int depth)
{
    int nameLength = rec[32];
    const char* name = reinterpret_cast<const char*>(rec + 33);
    unsigned int extent = bLoad32(rec + 2);
    unsigned int size = bLoad32(rec + 10);
    bool isDirectory = (rec[25] & 2) != 0;

    // A name that makes the path too long for a handle could never be opened.
    int pathLength = bStrLen(path);
    if (pathLength + nameLength + 2 > BFILE_MAX_NAME)
        return;
    char child[BFILE_MAX_NAME + 2];
    bStrCpy(child, path);
    for (int i = 0; i < nameLength; ++i)
        child[pathLength + i] = name[i];
    child[pathLength + nameLength] = 0;

    // A file of 2 GB or more stays in the table, so that opening it says it
    // is too large rather than that it is not there.
    if (!InsideDisc(walk, extent, size)) {
        char what[BFILE_MAX_NAME + 64];
        bSNPrintf(what, sizeof what, "the record of %s lies outside the disc", child);
        bReportDataError(path[0] ? path : "\\", what);
        return;
    }

    if (isDirectory) {
        // The "." and ".." names are no folders to go into.
        if (!recursive || (nameLength == 1 && (name[0] == 0 || name[0] == 1)))
            return;
        child[pathLength + nameLength] = '\\';
        child[pathLength + nameLength + 1] = 0;
        RecurseDirectory(walk, static_cast<int>(extent + DISC_FAD_OFFSET), size, child, recursive, depth + 1);
        return;
    }

    // Drop the version, ";1": the game names its files without it. A name
    // without an extension keeps the '.' that the disc's format demands in
    // front of the version, and loses it with the version.
    int length = pathLength + nameLength;
    for (int i = pathLength; i < length; ++i) {
        if (child[i] == ';') {
            length = i;
            if (length > pathLength + 1 && child[length - 1] == '.')
                --length;
            break;
        }
    }
    child[length] = 0;
    AddFile(walk, child, extent, size);
}

void RecurseDirectory(DirectoryWalk& walk, int fad, unsigned int size, const char* path, int recursive, int depth)
{
    const char* where = path[0] ? path : "\\";
    unsigned int extent = static_cast<unsigned int>(fad - DISC_FAD_OFFSET);
    if (depth > MAX_DIRECTORY_DEPTH) {
        bReportDataError(where, "the disc's folders nest too deeply; the walk stops here");
        return;
    }
    if (size == 0 || size > MAX_DIRECTORY_EXTENT || !InsideDisc(walk, extent, size)) {
        bReportDataError(where, "the folder's extent is not a sane size inside the disc");
        return;
    }
    if (AlreadyVisited(walk, extent))
        return;

    int sectors = static_cast<int>((size + CD_SECTOR_SIZE - 1) / CD_SECTOR_SIZE);
    int bytes = sectors * CD_SECTOR_SIZE;
    unsigned char* buffer = static_cast<unsigned char*>(bMalloc(bytes, 0x20));
    if (!ReadDirectorySectors(extent, sectors, buffer)) {
        bReportDataError(where, "the folder's sectors cannot be read; its files are left out");
        bFree(buffer);
        return;
    }

    int index = 0;
    int offset = 0;
    while (offset < bytes) {
        int length = buffer[offset];
        int sectorEnd = (offset / CD_SECTOR_SIZE + 1) * CD_SECTOR_SIZE;
        if (length == 0) {
            offset = sectorEnd;
            continue;
        }
        // A record never crosses a sector; one that seems to cannot be
        // trusted, nor can the rest of its sector.
        if (length < MIN_DIRECTORY_RECORD || offset + length > sectorEnd) {
            char what[96];
            bSNPrintf(what, sizeof what, "a folder record at byte %d has a bad length (%d)", offset, length);
            bReportDataError(where, what);
            offset = sectorEnd;
            continue;
        }
        const unsigned char* rec = buffer + offset;
        int nameLength = rec[32];
        if (nameLength == 0 || 33 + nameLength > length) {
            char what[96];
            bSNPrintf(what, sizeof what, "a folder record at byte %d has a bad name length (%d)", offset, nameLength);
            bReportDataError(where, what);
            offset += length;
            continue;
        }
        // The first two records are the folder itself and its parent.
        if (index++ >= 2)
            WalkRecord(walk, rec, path, recursive, depth);
        offset += length;
    }
    bFree(buffer);
}

[[noreturn]] void StopOnDirectoryFile(const char* directoryName, const char* what)
{
    char message[MAX_PATH_TEXT + 160];
    bSNPrintf(message, sizeof message, "damaged file %s: %s; the disc's packed files cannot be found without it",
              directoryName, what);
    eeFatalDisc(message);
}

} // namespace

int bCheckIfDiskInDrive()
{
    int type = sceCdGetDiskType();
    if (type >= 0x10 && type <= 0x13) {
        sceCdMmode(CDVD_MEDIA_CD);
        return 1;
    }
    if (type == CDVD_TYPE_PS2_DVD) {
        sceCdMmode(CDVD_MEDIA_DVD);
        return 1;
    }
    return 0;
}

int bIsThereACDInTheDrive() { return ThereIsADiscInTheDVD; }

const char* bGetIOPFileSystemPrefix()
{
    if (ThereIsADiscInTheDVD)
        return "cdrom:\\";
    if (bPSX2PlatformType == 1)
        return "cdrom:TAMBRIL_";
    return "host:";
}

int bRebootPS2(const char* folder, const char* image, char** modules, int count)
{
    if (bPSX2PlatformType == 1)
        DontBeUsingTheRealCD = 1;
    sceSifInitRpc(0);
    if (!DontBeUsingTheRealCD)
        CheckDisc();

    char path[MAX_PATH_TEXT];
    bSNPrintf(path, sizeof path, "%s%s%s", bGetIOPFileSystemPrefix(), folder, image);
    int tries = 0;
    // The reboot is refused only when its image file cannot be found.
    while (!sceSifRebootIop(path)) {
        // An image that is there but damaged stays damaged: no retry helps.
        if (const char* damage = iopRebootRefusal()) {
            char message[MAX_PATH_TEXT + 120];
            bSNPrintf(message, sizeof message, "cannot reboot the I/O processor with its image %s: %s", path, damage);
            eeFatalDisc(message);
        }
        if (++tries == MAX_REBOOT_TRIES) {
            char message[MAX_PATH_TEXT + 80];
            bSNPrintf(message, sizeof message, "cannot reboot the I/O processor: its image %s is not on the disc",
                      path);
            eeFatalDisc(message);
        }
    }
    long polls = 0;
    while (!sceSifSyncIop()) {
        if (++polls == MAX_SYNC_POLLS) {
            char message[MAX_PATH_TEXT + 80];
            bSNPrintf(message, sizeof message, "the I/O processor did not come back after its reboot with %s", path);
            eeFatal(message);
        }
    }

    sceSifInitRpc(0);
    if (!DontBeUsingTheRealCD)
        CheckDisc();

    int failed = 0;
    RebootFailure[0] = 0;
    RebootFailureIsDisc = false;
    for (int i = 0; i < count; ++i) {
        bSNPrintf(path, sizeof path, "%s%s%s", bGetIOPFileSystemPrefix(), folder, modules[i]);
        int result = sceSifLoadModule(path, 0, nullptr);
        if (result >= 0)
            continue;
        if (!failed)
            RebootFailureIsDisc = DescribeModuleError(result, RebootFailure, sizeof RebootFailure, path);
        failed = 1;
    }
    IOPHasBeenRebooted = 1;
    return failed;
}

const char* bRebootFailure() { return RebootFailure; }

bool bRebootFailureIsDisc() { return RebootFailureIsDisc; }

void InitializePlatformCD()
{
    if (IOPHasBeenRebooted)
        return;
    if (bPSX2PlatformType == 1)
        DontBeUsingTheRealCD = 1;
    sceSifInitRpc(0);
    if (!DontBeUsingTheRealCD)
        CheckDisc();
}

void bLoadDirectoryFile(const char* directoryName, const char* archiveName)
{
    if (!ThereIsADiscInTheDVD) {
        int size = 0;
        void* block = bGetFile(directoryName, &size, 0x10);
        if (size <= 0) {
            bFree(block);
            return;
        }
        bInstallDirectoryFile(block, size, 0, -1, directoryName);
        return;
    }

    char path[MAX_PATH_TEXT];
    if (bSNPrintf(path, sizeof path, "cdrom:\\%s;1", directoryName) >= static_cast<int>(sizeof path))
        return;
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0)
        return;
    // With the archive on the disc, its files are found through this file
    // alone: a directory that is there but cannot be used would make every
    // packed file seem missing, so it stops the program, named, instead.
    int size = sceLseek(fd, 0, SCE_SEEK_END);
    if (size < 0 || size > MAX_DIRECTORY_FILE || sceLseek(fd, 0, SCE_SEEK_SET) != 0) {
        sceClose(fd);
        StopOnDirectoryFile(directoryName, "its size is not that of a directory file");
    }
    void* block = bMalloc(size, 0x10);
    int got = size ? sceRead(fd, block, size) : 0;
    sceClose(fd);
    if (got != size) {
        bFree(block);
        StopOnDirectoryFile(directoryName, "it cannot be read whole");
    }

    unsigned int archiveFad = 0;
    long long archiveSize = -1;
    sceCdlFILE archive;
    if (bSNPrintf(path, sizeof path, "\\%s;1", archiveName) < static_cast<int>(sizeof path) &&
        sceCdSearchFile(&archive, path)) {
        archiveFad = archive.lsn + DISC_FAD_OFFSET;
        archiveSize = archive.size;
    }
    const char* unusable = nullptr;
    bInstallDirectoryFile(block, size, archiveFad, archiveSize, directoryName, &unusable);
    if (unusable)
        StopOnDirectoryFile(directoryName, unusable);
}

void LoadDirectory(int recursive, int startSector)
{
    // The walk is a first open's work, normally on an idle drive; a queued
    // read still in the drive is let finish so that the walk's reads are taken.
    sceCdSync(0);
    unsigned char* pvd = static_cast<unsigned char*>(bMalloc(CD_SECTOR_SIZE, 0x20));
    bool ok = ReadDirectorySectors(PVD_SECTOR, 1, pvd);
    if (!ok || pvd[0] != 1 || pvd[1] != 'C' || pvd[2] != 'D' || pvd[3] != '0' || pvd[4] != '0' || pvd[5] != '1' ||
        pvd[156] < MIN_DIRECTORY_RECORD) {
        bFree(pvd);
        bReportDataError("\\", "the disc has no readable primary volume descriptor; its folders cannot be walked");
        return;
    }

    DirectoryWalk walk;
    walk.DiscSectors = bLoad32(pvd + 80);
    walk.Visited = nullptr;
    walk.NumVisited = 0;
    walk.MaxVisited = 0;
    int fad;
    unsigned int size;
    if (startSector) {
        fad = startSector + DISC_FAD_OFFSET;
        size = CD_SECTOR_SIZE;
    } else {
        fad = static_cast<int>(bLoad32(pvd + 158) + DISC_FAD_OFFSET);
        size = bLoad32(pvd + 166);
    }
    bFree(pvd);
    RecurseDirectory(walk, fad, size, "", recursive, 0);

    int count = walk.Entries.CountElements();
    DirectoryEntry* entries = static_cast<DirectoryEntry*>(
        bMalloc((count ? count : 1) * static_cast<int>(sizeof(DirectoryEntry)), 0));
    int i = 0;
    while (!walk.Entries.IsEmpty()) {
        TempDirectoryEntry* e = static_cast<TempDirectoryEntry*>(walk.Entries.RemoveHead());
        // The disc's names are upper case already; folding them anyway lets a
        // disc mastered in lower case be found by the game's names.
        entries[i].Hash = bDirectoryKey(e->Filename);
        entries[i].Fad = static_cast<uint32_t>(e->Fad);
        entries[i].Size = e->Size;
        ++i;
        bFree(e->Filename);
        e->~TempDirectoryEntry();
        bFree(e);
    }
    bSetDirectoryTable(entries, count, recursive);
    bFree(entries);
    if (walk.Visited)
        bFree(walk.Visited);
}

bFile* OpenPlatformFile(const char* name)
{
    if (!name)
        return nullptr;
    return ThereIsADiscInTheDVD ? OpenDiscFile(name) : OpenHostFile(name);
}

void WritePlatformFile(const char* name, void* data, int size, int append)
{
    // Only a debug console writes, to the development host.
    if (bPSX2PlatformType != 2 || !name || size < 0)
        return;
    char path[MAX_PATH_TEXT];
    if (bSNPrintf(path, sizeof path, "host:%s", name) >= static_cast<int>(sizeof path))
        return;
    int fd = sceOpen(path, SCE_WRONLY | SCE_CREAT | (append ? 0 : SCE_TRUNC));
    if (fd < 0)
        return;
    if (append)
        sceLseek(fd, 0, SCE_SEEK_END);
    sceWrite(fd, data, size);
    sceClose(fd);
}

int bFileGetFrameAddress(bFile* file)
{
    if (!file || file->Type != BFILE_REALCD)
        return -1;
    return static_cast<bFilePlatform*>(file)->Fad;
}

int BuildReadChain(int fad, int position, int numBytes, unsigned char* dest, ReadChainTag tags[3])
{
    int n = 0;
    int pos = position;
    int left = numBytes;
    unsigned char* dst = dest;
    int offset = pos % CD_SECTOR_SIZE;
    if (offset != 0 && left > 0) {
        int bytes = CD_SECTOR_SIZE - offset;
        if (bytes > left)
            bytes = left;
        tags[n++] = {pos, fad + pos / CD_SECTOR_SIZE, bytes, MisalignedSectorFront, MisalignedSectorFront + offset, dst};
        pos += bytes;
        dst += bytes;
        left -= bytes;
    }
    if (left >= CD_SECTOR_SIZE) {
        int bytes = left / CD_SECTOR_SIZE * CD_SECTOR_SIZE;
        tags[n++] = {pos, fad + pos / CD_SECTOR_SIZE, bytes, dst, dst, nullptr};
        pos += bytes;
        dst += bytes;
        left -= bytes;
    }
    if (left > 0)
        tags[n++] = {pos, fad + pos / CD_SECTOR_SIZE, left, MisalignedSectorRear, MisalignedSectorRear, dst};
    return n;
}

CompletionStatus CheckForCDCompletion(int* errorCount)
{
    if (sceCdSync(1))
        return COMPLETION_STATUS_IN_PROGRESS;
    int error = sceCdGetError();
    if (error == 0)
        return COMPLETION_STATUS_DONE;
    // The count is not reset between retries of one read.
    ++*errorCount;
    if (*errorCount >= FATAL_CD_ERROR_COUNT)
        bFatalCDErrorFunction(error);
    return COMPLETION_STATUS_ERROR;
}

void DefaultFatalCDErrorFunction(int errorCode)
{
    int type = sceCdGetDiskType();
    const char* name = CDReadFile ? CDReadFile->Filename : "the disc's folders";
    char message[BFILE_MAX_NAME + 160];
    bSNPrintf(message, sizeof message, "fatal disc error %d (0x%x) while reading %s (disc type 0x%02x): the disc cannot be read",
              errorCode, static_cast<unsigned int>(errorCode), name, static_cast<unsigned int>(type));
    eeFatalDisc(message);
}

int AsyncRealCDRead(bFile* file, AsyncEntry* entry)
{
    bFilePlatform* f = static_cast<bFilePlatform*>(file);
    CDReadFile = file;
    for (;;) {
        switch (entry->Phase) {
        case 0: {
            int n = entry->ReadNumBytes;
            // Nothing to read, or a position that no sector holds: the read
            // ends with nothing transferred.
            if (n <= 0 || file->Position < 0 || file->Position > 0x7FFFFFFF - n)
                return -1;
            entry->ReadFinishPosition = file->Position + n;
            entry->PendingNumBytes = n;
            // Always one chained read, wherever the destination lies: the
            // drive takes a chain into any memory, and a read that went step
            // by step into a buffer the pool happened to place off a 64-byte
            // line would take more frames, so that how much memory the game
            // was given would change when its files arrive, and the match.
            NumReadChainTags = BuildReadChain(f->Fad, file->Position, n, entry->ReadBuf, ReadChainTags);
            if (!IssueChain()) {
                RefusedRead(entry);
                return 0;
            }
            entry->Phase = 1;
            return 0;
        }
        case 1: {  // the chain is in the drive
            CompletionStatus s = CheckForCDCompletion(&entry->NumErrors);
            if (s == COMPLETION_STATUS_IN_PROGRESS)
                return 0;
            if (s == COMPLETION_STATUS_ERROR) {
                entry->Phase = 0;
                break;
            }
            for (int i = 0; i < NumReadChainTags; ++i) {
                const ReadChainTag& t = ReadChainTags[i];
                if (t.pDestBuf)
                    CopyBytes(t.pDestBuf, t.pCopyBuf, t.NumBytes);
                file->Position += t.NumBytes;
                entry->PendingNumBytes -= t.NumBytes;
            }
            return -1;
        }
        default:
            return -1;
        }
    }
}

int AsyncRealCDClose(bFile* file, AsyncEntry* entry)
{
    if (CDReadFile == file)
        CDReadFile = nullptr;
    bFileFreeHandle(file);
    entry->File = nullptr;
    return -1;
}

int AsyncSonyToolRead(bFile* file, AsyncEntry* entry)
{
    bFilePlatform* f = static_cast<bFilePlatform*>(file);
    for (;;) {
        switch (entry->Phase) {
        case 0:
            if (entry->ReadNumBytes < 0 || file->Position < 0)
                return -1;
            sceLseek(f->FileDescriptor, file->Position, SCE_SEEK_SET);
            entry->Phase = 1;
            return 0;
        case 1:
            if (HostOperationExecuting(f))
                return 0;
            entry->Phase = 2;
            break;
        case 2:
            sceRead(f->FileDescriptor, entry->ReadBuf, entry->ReadNumBytes);
            entry->Phase = 3;
            return 0;
        case 3:
            if (HostOperationExecuting(f))
                return 0;
            file->Position += entry->ReadNumBytes;
            return -1;
        default:
            return -1;
        }
    }
}

int AsyncSonyToolClose(bFile* file, AsyncEntry* entry)
{
    bFilePlatform* f = static_cast<bFilePlatform*>(file);
    if (f->FileDescriptor >= 0)
        sceClose(f->FileDescriptor);
    bFileFreeHandle(file);
    entry->File = nullptr;
    return -1;
}

void bPlatformFileResetForTests()
{
    // A read still in the drive would land in memory that the next test owns.
    sceCdSync(0);
    for (bNode* n = bFileList.GetHead(); n != bFileList.EndOfList(); n = n->GetNext()) {
        bFilePlatform* f = static_cast<bFilePlatform*>(static_cast<bFile*>(n));
        if (f->Type == BFILE_SONYTOOL && f->FileDescriptor >= 0) {
            sceClose(f->FileDescriptor);
            f->FileDescriptor = -1;
        }
    }
    ThereIsADiscInTheDVD = 0;
    IOPHasBeenRebooted = 0;
    DontBeUsingTheRealCD = 0;
    RebootFailure[0] = 0;
    RebootFailureIsDisc = false;
    CurrentFad = 0;
    TotalDeltaFad = 0;
    NumReadChainTags = 0;
    CDReadFile = nullptr;
    bFatalCDErrorFunction = DefaultFatalCDErrorFunction;
}
