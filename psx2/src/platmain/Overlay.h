// The overlay slots: two fixed regions of memory shared by four overlay
// files. Slot 1 holds the front-end screens while the menus run and the
// in-game memory pool during a match; slot 2 holds the network stack while
// online play is up, or the stand-alone pool for offline matches.
//
// The code of every overlay stays resident in this program. Loading an
// overlay still reads its file into the slot and checks its header, lends
// and withdraws the pools' memory at the same moments, and gives the
// overlay's static data its fresh start (OverlayStatic.h); addresses read
// from a file are never called.
#pragma once

#include <cstdint>

// Slot sizes in bytes.
constexpr int OVERLAY_SLOT1_SIZE = 2826496;
constexpr int OVERLAY_SLOT2_SIZE = 497792;

// The file header: 64 bytes of little-endian words. The console's loader
// reads the words at 20, 24 and 28. The test disc's builder also writes its
// magic, the link address, the image's length and its checksum, which say
// what a whole file of its own looks like, so that a damaged one is
// refused; an original disc's overlays, which the console's linker wrote,
// have none of these and are checked by the three words and their sizes.
constexpr int OVERLAY_HEADER_SIZE = 64;
constexpr int OVERLAY_HEADER_MAGIC = 0;          // OVERLAY_MAGIC
constexpr int OVERLAY_HEADER_LINK_ADDRESS = 4;   // the slot's base the image is linked for
constexpr int OVERLAY_HEADER_IMAGE_SIZE = 8;     // bytes of the file: header, code and data
constexpr int OVERLAY_HEADER_CHECKSUM = 12;      // dmOverlayChecksum of the image
constexpr int OVERLAY_HEADER_ZERO_SIZE = 20;     // bytes to clear after the image
constexpr int OVERLAY_HEADER_CTORS_START = 24;   // address of the first static-constructor entry
constexpr int OVERLAY_HEADER_CTORS_END = 28;     // address just past the last entry
constexpr uint32_t OVERLAY_MAGIC = 0x564F584B;   // "KXOV"

// The pool overlays: a 256-byte image followed by the array they lend.
constexpr int POOL_OVERLAY_IMAGE_SIZE = 256;
constexpr int GAME_OVERLAY_MEM_POOL_SIZE = 2826240;
constexpr int STANDALONE_OVERLAY_MEMORY_SIZE = 491520;

extern const char* szFEOverlayFilename;
extern const char* szGameOverlayFilename;
extern const char* szNetOverlayFilename;
extern const char* szAloneOverlayFilename;

// The slot table: slot 1 and slot 2 base addresses.
extern unsigned char* OverlaySlots[2];

// What slot 2 holds: 0 nothing, 1 the stand-alone pool overlay, 2 the
// network overlay. Never set back to 0.
extern int NetOverlayState;

// Loads one overlay file into the slot at `slot`: 1 on success; 0 when the
// file could not be read, or when it is refused (not one of the slots, an
// image plus zero area larger than the slot, a header that does not fit the
// file), with a warning naming the file and the fault.
int dmLoadOverlay(const char* path, void* slot);

// The header words the check reads.
struct tOverlayHeader {
    bool built;  // the header is this program's builder's (OVERLAY_MAGIC)
    uint32_t linkAddress;
    uint32_t imageSize;
    uint32_t zeroSize;
    uint32_t ctorsStart;
    uint32_t ctorsEnd;
};

// The CRC-32 of an image of `size` bytes with its checksum word taken as
// zero: what the builder writes at OVERLAY_HEADER_CHECKSUM.
uint32_t dmOverlayChecksum(const unsigned char* image, int size);

// The check of an overlay image of `size` bytes read for a slot of
// `slotSize` bytes: null when it is an overlay that fits, with its header
// words in *header; else what is wrong with it. Every image fits its slot
// with its zero area, and its static-constructor table holds whole entries
// within it. One of the test disc's builder (the magic) is also as long as
// its header says, each entry is the address of a word of its code, and its
// bytes give its checksum. An original disc's overlays are checked against
// their known sizes by the loader, which knows which overlay it reads.
const char* dmCheckOverlayImage(const unsigned char* image, int size, int slotSize, tOverlayHeader* header);

// The loads of the program's own overlay files below stop it (exit 3,
// naming the file and the fault) when a file is missing or refused.
void LoadFECodeOverlay();
// Match set-up: the in-game pool replaces the front end in slot 1 and is
// lent to pool 0; offline, the stand-alone pool's memory is lent too.
void LoadInGameOverlays();
// Match tear-down: the pools' memory is withdrawn and the front end comes
// back into slot 1 with its static data fresh.
void UnloadInGameOverlays();
void LoadNetOverlay();
int GetNetOverlayState();

// The pool overlays' functions: they lend their array to pool 0 and take it
// back. Every block carved from it must be free by the time of the remove.
void GameOverlayMemPoolAddMemory();
void GameOverlayMemPoolRemoveMemory();
void StandaloneAddMemory();
void StandaloneRemoveMemory();

// How many times each overlay file has been read (tests, reports); indexes
// as eOverlay in OverlayStatic.h.
int OverlayLoadCount(int overlay);
// Tests: both slots empty, NetOverlayState 0, counts cleared. Memory still
// lent is withdrawn first.
void OverlayResetForTests();
