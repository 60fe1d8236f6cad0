// Chunk and tag ids of the two front-end package layouts, shared by the
// readers and by the test-disc builder so that both speak of one format.
//
// Ids are stored first character first, so the 32-bit value read from the
// little-endian file has the first character in its low byte. A container
// chunk is marked by bit 31: the top bit of its fourth byte.
#pragma once

#include <cstdint>

constexpr uint32_t FEPkgChunkId(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return a | (b << 8) | (c << 16) | (d << 24);
}
constexpr uint32_t FEPkgContainerId(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return FEPkgChunkId(a, b, c, d | 0x80u);
}
constexpr uint16_t FEPkgTagId(uint32_t a, uint32_t b) { return static_cast<uint16_t>(a | (b << 8)); }

constexpr uint32_t FEPKG_CONTAINER_BIT = 0x80000000u;

// ---- Tagged layout ------------------------------------------------------

// The lowest header version the tagged reader accepts.
constexpr uint32_t FEPKG_TAGGED_MIN_VERSION = 0x20000u;

enum : uint32_t {
    FEPKG_ROOT = FEPkgContainerId('F', 'E', 'n', 'g'),        // 46 45 6E E7
    FEPKG_HEADER = FEPkgChunkId('P', 'k', 'H', 'd'),
    FEPKG_TYPE_SIZES = FEPkgChunkId('T', 'y', 'p', 'S'),
    FEPKG_RESOURCES = FEPkgContainerId('R', 'e', 's', 'L'),   // 52 65 73 CC
    FEPKG_RESOURCE_NAMES = FEPkgChunkId('R', 's', 'N', 'm'),
    FEPKG_RESOURCE_REQUESTS = FEPkgChunkId('R', 's', 'R', 'q'),
    FEPKG_OBJECTS = FEPkgContainerId('O', 'b', 'j', 'L'),     // 4F 62 6A CC
    FEPKG_BUTTONS = FEPkgChunkId('B', 'u', 't', 'n'),
    FEPKG_OBJECT = FEPkgContainerId('F', 'O', 'b', 'j'),      // 46 4F 62 EA
    FEPKG_OBJECT_DATA = FEPkgChunkId('O', 'b', 'j', 'D'),
    FEPKG_SCRIPT = FEPkgChunkId('S', 'c', 'r', 'p'),
    FEPKG_MESSAGE_RESPONSES = FEPkgChunkId('M', 's', 'g', 'R'),
    FEPKG_PACKAGE_RESPONSES = FEPkgChunkId('P', 'k', 'g', 'R'),
    FEPKG_TARGETS = FEPkgChunkId('T', 'a', 'r', 'g'),
};

// Sizes of the fixed records of the tagged layout.
constexpr uint32_t FEPKG_HEADER_FIXED_SIZE = 24;    // before the package name
constexpr uint32_t FEPKG_TYPE_SIZE_RECORD = 8;      // {ID, Size}
constexpr uint32_t FEPKG_REQUEST_RECORD = 24;       // one resource request
constexpr uint32_t FEPKG_TAG_HEADER = 4;            // {uint16 ID, uint16 Size}
constexpr uint32_t FEPKG_EVENT_RECORD = 12;         // {EventID, Target, tTime}

// Tags of "ObjD".
enum : uint16_t {
    FETAG_OBJ_TYPE = FEPkgTagId('O', 't'),
    FETAG_OBJ_PARENT = FEPkgTagId('P', 'A'),
    FETAG_OBJ_PROPERTIES = FEPkgTagId('O', 'P'),
    FETAG_OBJ_NAME = FEPkgTagId('O', 'n'),
    FETAG_IMAGE_FLAGS = FEPkgTagId('I', 'f'),
    // text objects
    FETAG_STRING_LOOKUP_ID = FEPkgTagId('S', 'S'),
    FETAG_STRING_LOOKUP_TYPE = FEPkgTagId('S', 'B'),
    FETAG_STRING_LEADING = FEPkgTagId('S', 'l'),
    FETAG_STRING_JUSTIFICATION = FEPkgTagId('S', 'j'),
    FETAG_STRING_TEXT = FEPkgTagId('S', 't'),
    FETAG_STRING_BUFFER_LENGTH = FEPkgTagId('S', 'b'),
    // list boxes
    FETAG_LIST_DIMENSIONS = FEPkgTagId('L', 'd'),
    FETAG_LIST_COLUMN = FEPkgTagId('L', 'c'),
    FETAG_LIST_ROW = FEPkgTagId('L', 'r'),
    FETAG_LIST_VIEW = FEPkgTagId('L', 'v'),
    FETAG_LIST_SELECTION_SPEED = FEPkgTagId('L', 's'),
    FETAG_LIST_AUTO_WRAP = FEPkgTagId('L', 'w'),
    FETAG_CELL_COLOR = FEPkgTagId('C', 'c'),
    FETAG_CELL_SCALE = FEPkgTagId('C', 's'),
    FETAG_CELL_RESOURCE = FEPkgTagId('C', 'r'),
    FETAG_CELL_TYPE = FEPkgTagId('C', 'T'),
    FETAG_CELL_TEXT = FEPkgTagId('C', 't'),
    FETAG_CELL_RECT = FEPkgTagId('C', 'i'),
    // code list boxes (with the column, row, view, speed, wrap and the two
    // cell tags of the list boxes)
    FETAG_CODELIST_DIMENSIONS = FEPkgTagId('L', 'D'),
    FETAG_CODELIST_SCROLL_FROM_CENTER = FEPkgTagId('S', 'r'),
    FETAG_CODELIST_SELECTIONLESS = FEPkgTagId('L', 'l'),
    FETAG_CODELIST_STRINGS = FEPkgTagId('S', 'I'),
};

// Tags of "Scrp".
enum : uint16_t {
    FETAG_SCRIPT_NAME = FEPkgTagId('S', 'n'),
    FETAG_SCRIPT_HEADER = FEPkgTagId('S', 'h'),
    FETAG_SCRIPT_CHAIN = FEPkgTagId('S', 'c'),
    FETAG_TRACK_INFO = FEPkgTagId('F', 'I'),
    FETAG_TRACK_KEYS = FEPkgTagId('K', 'd'),
    FETAG_SCRIPT_EVENTS = FEPkgTagId('E', 'V'),
};

// Tags of "MsgR" and "PkgR".
enum : uint16_t {
    FETAG_MESSAGE_ID = FEPkgTagId('M', 'i'),
    FETAG_RESPONSE_COUNT = FEPkgTagId('M', 'C'),
    FETAG_RESPONSE_ID = FEPkgTagId('R', 'i'),
    FETAG_RESPONSE_PARAM = FEPkgTagId('R', 'u'),
    FETAG_RESPONSE_TEXT = FEPkgTagId('R', 's'),
    FETAG_RESPONSE_TARGET = FEPkgTagId('R', 't'),
};

// Tags of "Targ".
enum : uint16_t {
    FETAG_TARGET_COUNT = FEPkgTagId('T', 'c'),
    FETAG_TARGET_LIST = FEPkgTagId('M', 't'),
};

// ---- Nested-chunk layout -------------------------------------------------

// The two header versions the nested-chunk reader accepts.
constexpr uint32_t FEPKG_NESTED_VERSION_1 = 0x10001u;
constexpr uint32_t FEPKG_NESTED_VERSION_2 = 0x10002u;
// A chunk's data starts at the first boundary of this size at or after the
// end of its header, counted from the start of the image.
constexpr uint32_t FEPKG_NESTED_DATA_ALIGN = 16;

enum : uint32_t {
    // leaves shared by many records
    FECHUNK_NUMB = FEPkgChunkId('N', 'U', 'M', 'B'),
    FECHUNK_FLOT = FEPkgChunkId('F', 'L', 'O', 'T'),
    FECHUNK_PONT = FEPkgChunkId('P', 'O', 'N', 'T'),
    FECHUNK_RECT = FEPkgChunkId('R', 'E', 'C', 'T'),
    FECHUNK_GUID = FEPkgChunkId('G', 'U', 'I', 'D'),
    FECHUNK_WSTR = FEPkgChunkId('W', 'S', 'T', 'R'),
    FECHUNK_JUST = FEPkgChunkId('J', 'U', 'S', 'T'),
    FECHUNK_LEAD = FEPkgChunkId('L', 'E', 'A', 'D'),
    FECHUNK_ONAM = FEPkgChunkId('O', 'N', 'A', 'M'),
    // the tree
    FECHUNK_PKHD = FEPkgChunkId('P', 'K', 'H', 'D'),
    FECHUNK_RLST = FEPkgContainerId('R', 'L', 'S', 'T'),
    FECHUNK_RESOURCE_NAMES = 1,
    FECHUNK_RQAR = FEPkgChunkId('R', 'Q', 'A', 'R'),
    FECHUNK_OLST = FEPkgContainerId('O', 'L', 'S', 'T'),
    FECHUNK_BOBJ = FEPkgContainerId('B', 'O', 'B', 'J'),
    FECHUNK_CRSL = FEPkgContainerId('C', 'R', 'S', 'L'),
    FECHUNK_CRSP = FEPkgContainerId('C', 'R', 'S', 'P'),
    FECHUNK_CMRS = FEPkgContainerId('C', 'M', 'R', 'S'),
    FECHUNK_NRSL = FEPkgContainerId('N', 'R', 'S', 'L'),
    FECHUNK_NRSP = FEPkgChunkId('N', 'R', 'S', 'P'),
    FECHUNK_RSPL = FEPkgContainerId('R', 'S', 'P', 'L'),
    FECHUNK_MSGR = FEPkgChunkId('M', 'S', 'G', 'R'),
    FECHUNK_MTLA = FEPkgContainerId('M', 'T', 'L', 'A'),
    FECHUNK_MTAR = FEPkgContainerId('M', 'T', 'A', 'R'),
    FECHUNK_BUTM = FEPkgContainerId('B', 'U', 'T', 'M'),
    FECHUNK_OTYP = FEPkgChunkId('O', 'T', 'Y', 'P'),
    FECHUNK_ODAT = FEPkgContainerId('O', 'D', 'A', 'T'),
    FECHUNK_OTPI = FEPkgChunkId('O', 'T', 'P', 'I'),
    FECHUNK_SCRL = FEPkgContainerId('S', 'C', 'R', 'L'),
    FECHUNK_SCRT = FEPkgContainerId('S', 'C', 'R', 'T'),
    FECHUNK_SCRD = FEPkgChunkId('S', 'C', 'R', 'D'),
    FECHUNK_STRK = FEPkgChunkId('S', 'T', 'R', 'K'),
    FECHUNK_EVTL = FEPkgChunkId('E', 'V', 'T', 'L'),
    FECHUNK_GLST = FEPkgContainerId('G', 'L', 'S', 'T'),
    FECHUNK_LIST = FEPkgContainerId('L', 'I', 'S', 'T'),
    FECHUNK_CLST = FEPkgContainerId('C', 'L', 'S', 'T'),
    FECHUNK_LSEA = FEPkgContainerId('L', 'S', 'E', 'A'),
    FECHUNK_LSED = FEPkgContainerId('L', 'S', 'E', 'D'),
    FECHUNK_LSCA = FEPkgContainerId('L', 'S', 'C', 'A'),
    FECHUNK_LSCD = FEPkgContainerId('L', 'S', 'C', 'D'),
    FECHUNK_CLCA = FEPkgContainerId('C', 'L', 'C', 'A'),
    FECHUNK_CLCD = FEPkgContainerId('C', 'L', 'C', 'D'),
};

// The most button GUIDs a nested-chunk package's "BUTM" is read for.
constexpr uint32_t FEPKG_MAX_BUTTON_GUIDS = 64;
// The parameter a package-loading response read without its name gets.
constexpr const char* FEPKG_UNSAVED_RESPONSE_NAME = "RESPONSE NAME NOT SAVED!";
