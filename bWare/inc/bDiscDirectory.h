// The hashed directory of every file on the disc. It comes either from the
// prepared directory file "DIR.BIN", which lists the files packed in the
// archive "DATA.BIN", or from a walk of the disc's ISO-9660 directory tree.
#pragma once

#include <cstdint>

// One file of the disc; also the 12-byte record of "DIR.BIN", little-endian.
struct DirectoryEntry {
    uint32_t Hash;  // bDirectoryKey of the file's path
    uint32_t Fad;   // first sector as a frame address (logical block + 150)
    uint32_t Size;  // bytes
};
static_assert(sizeof(DirectoryEntry) == 12, "a directory record is 12 bytes");

constexpr int DIRECTORY_ENTRY_SIZE = 12;
// Frame addresses count from the start of the disc's lead-in, 150 sectors
// before logical block 0.
constexpr int DISC_FAD_OFFSET = 150;

// The look-up key of a path: bStringHash of the path with its letters upper-
// cased and '/' turned into '\', so "fe/players.db" and "FE\PLAYERS.DB"
// are one file.
unsigned int bDirectoryKey(const char* name);

DirectoryEntry bReadDirectoryEntry(const unsigned char* record);
void bWriteDirectoryEntry(unsigned char* record, const DirectoryEntry& entry);

extern DirectoryEntry* DirectoryTable;
extern int NumDirectoryEntries;
// The whole tree or the directory file has been read: a name missing from
// the table is not on the disc.
extern int EntireDirectoryLoaded;
// The disc's directory has been loaded once.
extern int RealCDDirectoryLoaded;
// The sector the drive read last, and the sum of the seek distances the
// look-up chose (a statistic).
extern int CurrentFad;
extern long long TotalDeltaFad;

// Takes a "DIR.BIN" image as the new table. block comes from bMalloc and is
// kept as the table (or freed). Records are size / 12; a partial record at
// the end is ignored. archiveFad is the frame address of "DATA.BIN" (0 when
// it was not found) and is added to every entry; when archiveSize is not
// negative, an entry whose data would not lie inside the archive is dropped.
// Damage is reported under fileName. Returns the number of entries kept.
// A directory that cannot find the disc's files at all (no entry, none that
// lies inside the archive, or every entry naming one file) is also reported,
// unless `unusable` is given: then what is wrong goes there instead (null
// when the directory can be used), for a caller that stops on it.
int bInstallDirectoryFile(void* block, int size, unsigned int archiveFad, long long archiveSize,
                          const char* fileName, const char** unusable = nullptr);

// Replaces the table with a copy of count entries (a walk's result).
void bSetDirectoryTable(const DirectoryEntry* entries, int count, int entireDirectory);

// Frees the table: no file is known any more.
void bEmptyDirectoryTable();

// The look-up among the loaded entries only: 1 with the entry nearest the
// drive head (see OpenCDFile), 0 when the key is absent. Adds the distance
// to TotalDeltaFad.
int bFindDirectoryEntry(const char* name, int* fad, int* size);

// The directory look-up of the disc layer: like bFindDirectoryEntry, but a
// name missing from a partly loaded directory makes the whole disc be walked
// and the name looked up again. Names of 80 characters or more are not
// looked up.
int OpenCDFile(int* fad, int* size, const char* name);
