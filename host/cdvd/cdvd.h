// The disc drive as the game's disc layer sees it: presence and type of the
// disc, file search, single and chained 2048-byte sector reads that complete
// asynchronously, and the console's real-time clock. The disc is an ISO-9660
// image, a file on the host or a block of memory.
//
// Reads behave like the drive's: a read is accepted only while the drive is
// idle, the drive is still busy at the first sceCdSync(1) poll after it and
// done at the next, and the data lands in the buffers when the read
// completes. Code that forgets to wait therefore finds its buffer unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

// Disc types reported by sceCdGetDiskType.
enum {
    CDVD_TYPE_NODISC = 0x00,
    CDVD_TYPE_DETECTING = 0x01,
    CDVD_TYPE_PS_CD = 0x10,       // 0x10-0x13: PlayStation and PlayStation 2 CDs
    CDVD_TYPE_PS2_CD = 0x12,
    CDVD_TYPE_PS2_DVD = 0x14,
    CDVD_TYPE_UNKNOWN = 0x05,
};

// Media modes for sceCdMmode.
enum { CDVD_MEDIA_CD = 1, CDVD_MEDIA_DVD = 2 };

// Error codes of sceCdGetError.
enum {
    CDVD_ERR_NONE = 0x00,
    CDVD_ERR_ABORT = 0x01,     // the disc was taken out during the read
    CDVD_ERR_NO_DISC = 0x02,
    CDVD_ERR_READ = 0x30,      // unreadable sector, or a sector past the end of the disc
};

// sceCdDiskReady answers.
enum { CDVD_READY = 2, CDVD_NOT_READY = 6 };

constexpr int CDVD_SECTOR_SIZE = 2048;
// The longest read chain the drive takes, ending tag not counted.
constexpr int CDVD_MAX_CHAIN_TAGS = 64;

struct sceCdlFILE {
    unsigned int lsn;   // first logical sector (frame address - 150)
    unsigned int size;  // bytes
    char name[16];      // the file's own name, truncated
};

struct sceCdRMode {
    unsigned char trycount;     // 0 = the drive's default
    unsigned char spindlctrl;   // 0 = nominal speed
    unsigned char datapattern;  // 0 = 2048-byte sectors
    unsigned char pad;
};

// One tag of a chained read; the chain ends with a tag whose lbn is 0xFFFFFFFF.
struct sceCdRChain {
    unsigned int lbn;
    unsigned int sectors;
    void* buffer;
};

struct sceCdCLOCK {  // BCD digits, as the drive reports them
    unsigned char stat;
    unsigned char second;
    unsigned char minute;
    unsigned char hour;
    unsigned char pad;
    unsigned char day;
    unsigned char month;
    unsigned char year;  // years since 2000
};

int sceCdInit(int mode);              // 1 when the drive answers
int sceCdGetDiskType();
int sceCdMmode(int media);            // 1
int sceCdDiskReady(int mode);         // CDVD_READY with a disc and an idle drive
// name like "\\KREXPRO\\DATA.BIN;1" (case and the ";1" do not matter); 1 when
// a file (not a folder) of that path is on the disc.
int sceCdSearchFile(sceCdlFILE* file, const char* name);
// Start reads; 1 when accepted, 0 when the drive is busy or the request is
// bad (no buffer, no sectors, a chain without its end tag within
// CDVD_MAX_CHAIN_TAGS). Without a disc a read is accepted and ends with
// CDVD_ERR_NO_DISC, so that the caller's retry path sees the failure.
int sceCdRead(unsigned int lbn, unsigned int sectors, void* buffer, const sceCdRMode* mode);
int sceCdReadChain(const sceCdRChain* tags, const sceCdRMode* mode);
// mode 0: wait for the command to end, returns 0; mode 1: 1 while busy, 0 when idle.
int sceCdSync(int mode);
int sceCdGetError();                  // 0 = the last command succeeded
// The drive's clock. Headless runs start at 2004-01-01 00:00:00 and advance
// with console time so that they repeat; otherwise the host's local time.
int sceCdReadClock(sceCdCLOCK* clock);

// Host side (not console calls): the image that stands in for the disc.
// Returns false with a message in error (at most errorSize bytes) when the
// file cannot be used as a disc image; the drive is then left as it was.
bool cdvdInsertImage(const char* path, char* error, int errorSize);
// The same over an image held in memory (tests and fuzzing); the bytes are
// copied.
bool cdvdInsertImageMemory(const void* data, long size, char* error, int errorSize);
// Takes the disc out: a read in progress ends with CDVD_ERR_ABORT. Also
// clears failure injection, which makes it the drive's reset for tests.
void cdvdEjectImage();
bool cdvdHasImage();
// Tests: the next `count` reads end with error `code` (the data is not read).
// A chained read counts as one read.
void cdvdFailNextReads(int count, int code);

// Host side access for the I/O processor's "cdrom:" device.
// Finds a file like sceCdSearchFile; '/' is taken for '\', the leading '\'
// is optional. Gives its first sector and size.
bool cdvdFindFile(const char* name, unsigned int* lsn, unsigned int* size);
// Copies bytes of the image; false (nothing copied) when any part of the
// range lies outside it.
bool cdvdReadImageBytes(uint64_t offset, void* buffer, size_t bytes);

// The clock's reading secondsSinceStart seconds after the headless start
// time; exposed so that the date arithmetic can be tested.
void cdvdClockFromSeconds(double secondsSinceStart, sceCdCLOCK* clock);
