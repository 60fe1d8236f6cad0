// The memory-card library as the game sees it: two card ports, each with up
// to four slots through a multitap. Every operation but the last two below
// is started by its call and finishes later, on the I/O processor; the game
// collects the result with sceMcSync. One operation runs at a time.
//
// Card paths: "/FOLDER/FILE" or "FOLDER/FILE" (at most 31 characters a
// name); the card's root holds folders, a folder holds files.
#pragma once

#include <cstdint>

// Function numbers reported by sceMcSync for the operation that finished.
enum {
    sceMcFuncNoCardInfo = 1,
    sceMcFuncNoOpen = 2,
    sceMcFuncNoClose = 3,
    sceMcFuncNoSeek = 4,
    sceMcFuncNoRead = 5,
    sceMcFuncNoWrite = 6,
    sceMcFuncNoMkdir = 11,
    sceMcFuncNoGetDir = 13,
    sceMcFuncNoDelete = 15,
    sceMcFuncNoFormat = 16,
    sceMcFuncNoUnformat = 17,
};

// Results of finished operations (the result word sceMcSync hands back).
enum {
    sceMcResSucceed = 0,
    sceMcResChangedCard = -1,  // card info: the card was (re)inserted since the last query
    sceMcResNoFormat = -2,     // the card is not formatted
    sceMcResFullDevice = -3,   // no room left on the card
    sceMcResNoEntry = -4,      // no such file or folder (open, read dir); exists already (mkdir)
    sceMcResDeniedPermit = -5, // wrong access for the descriptor, or a name the card refuses
    sceMcResNotEmpty = -6,     // deleting a folder that still holds files
    sceMcResUpLimitHandle = -7,// every descriptor is in use
    sceMcResNoCard = -11,      // no card in the position (any result below -10 means the card went)
};

// sceMcSync answers.
enum {
    sceMcExecIdle = -1,   // nothing was pending
    sceMcExecRun = 0,     // the operation is still running (mode 1 only)
    sceMcExecFinish = 1,  // it finished: *cmd and *result are set
};

// Card types reported by sceMcGetInfo.
enum {
    sceMcTypeNoCard = 0,
    sceMcTypePS = 1,    // a card of the earlier console
    sceMcTypePS2 = 2,
    sceMcTypePDA = 3,   // the pocket-sized organiser card
};

// Open modes.
enum {
    SCE_MC_RDONLY = 0x0001,
    SCE_MC_WRONLY = 0x0002,
    SCE_MC_RDWR = 0x0003,
    SCE_MC_CREAT = 0x0200,
};

// File attributes in a directory entry.
enum : uint16_t {
    sceMcFileAttrReadable = 0x0001,
    sceMcFileAttrWriteable = 0x0002,
    sceMcFileAttrExecutable = 0x0004,
    sceMcFileAttrFile = 0x0010,
    sceMcFileAttrSubdir = 0x0020,
    sceMcFileAttrClosed = 0x0080,
    sceMcFileAttrExists = 0x8000,
};

struct sceMcStDateTime {
    uint8_t Resv2;
    uint8_t Sec;
    uint8_t Min;
    uint8_t Hour;
    uint8_t Day;
    uint8_t Month;
    uint16_t Year;
};
static_assert(sizeof(sceMcStDateTime) == 8);

// One entry of a directory listing.
struct sceMcTblGetDir {
    sceMcStDateTime _Create;
    sceMcStDateTime _Modify;
    uint32_t FileSizeByte;
    uint16_t AttrFile;
    uint16_t Reserve1;
    uint32_t Reserve2;
    uint32_t PdaAplNo;
    unsigned char EntryName[32];
};
static_assert(sizeof(sceMcTblGetDir) == 64);

// Capacity of a formatted card, and what an unformatted one reports.
constexpr int MC_CARD_KILOBYTES = 8000;
constexpr int MC_MAX_NAME = 31;

// 0 on success.
int sceMcInit();

// Starters: 0 when the operation was accepted, negative when refused (one is
// already running, the port or slot does not exist, a bad argument).
// When the info query finishes, type, free space (kilobytes) and the
// formatted flag (1/0) are written through the non-null pointers.
int sceMcGetInfo(int port, int slot, int* type, int* free, int* format);
// Finishes with a descriptor (>= 0) or a negative result. Opening a folder
// read-only succeeds. A file opened for writing is replaced as a whole when
// it is closed: until then the card still holds the previous file, and a
// card pulled out before the close keeps it.
int sceMcOpen(int port, int slot, const char* name, int mode);
int sceMcClose(int fd);
// Finish with the bytes moved or a negative result.
int sceMcRead(int fd, void* buffer, int size);
int sceMcWrite(int fd, const void* buffer, int size);
int sceMcMkdir(int port, int slot, const char* name);
// Lists the entries of a folder that match the last part of name ('*' any
// run, '?' one character); a pattern with a wildcard lists the folder's "."
// and ".." first. Finishes with the number of entries written (at most
// maxEntries).
int sceMcGetDir(int port, int slot, const char* name, unsigned mode, int maxEntries, sceMcTblGetDir* table);
int sceMcDelete(int port, int slot, const char* name);
int sceMcFormat(int port, int slot);
int sceMcUnformat(int port, int slot);

// Slots the port offers at this moment: 4 with a multitap plugged in, else
// 1; negative for a port that does not exist. Answers at once.
int sceMcGetSlotMax(int port);

// Mode 0 waits for the running operation, mode 1 only looks. See the
// sceMcExec answers above.
int sceMcSync(int mode, int* cmd, int* result);
