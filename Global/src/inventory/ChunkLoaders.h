// The standard chunk ids and their loaders. Start-up registers the loaders
// with MasterInventory::InstallStandardLoadHandlers, in the order below.
#pragma once

#include <cstdint>

// Forward declarations are enough here, because the loaders take the inventory by reference and
// the chunk by pointer. A source file that uses either one needs its full header.
class MasterInventory;
class bChunk;

// Each value is a whole 32-bit id, and the fixed unsigned type holds those with the top bit set,
// such as 0x80012001, without a sign. The values are not in numeric order, and two equal ones
// would compile without an error, so check a new id against both enums. It must also differ from
// 0xFFFFFFFF, which the inventory code puts in the pseudo header in front of a whole file.
enum : uint32_t {
    BCHUNK_RES_TABLE = 0x00015400,
    BCHUNK_MATERIAL = 0x80012001,
    BCHUNK_TEXTURE = 0x80012004,
    HCHUNK_BGEOM = 0x80020200,
    HCHUNK_BGEOM_DATA = 0x00020207,
    HCHUNK_BGEOM_VLIST = 0x00020201,
    HCHUNK_BGEOM_LLIST = 0x00020209,
    HCHUNK_BGEOM_EXTENTS = 0x00020208,
    HCHUNK_BLIGHT = 0x00020A00,
    HCHUNK_BANIM_TREE = 0x80020100,
    HCHUNK_BANIM = 0x80020300,
    HCHUNK_BANIM_NODE = 0x80020301,
    HCHUNK_BANIM_ROT_LIST = 0x00020303,
    HCHUNK_BANIM_POS_LIST = 0x00020305,
    HCHUNK_BANIM_ROOT_TRANS = 0x00020311,
    HCHUNK_BANIM_ROOT_ROT = 0x00020312,
    HCHUNK_BANIM_NEXT_ROT_LIST = 0x00020319,
    HCHUNK_BANIM_NEXT_POS_LIST = 0x00020320,
    HCHUNK_BANIM_STREAM_ANIM_ID = 0x00030004,
    HCHUNK_DC_GEO = 0x00020000,
    HCHUNK_DC_GEO_VFIXTBL = 0x00020001,
    HCHUNK_DC_SECTORINFO = 0x00020002,
    HCHUNK_CAMERA_FLASH = 0x00020500,
    // Stored low byte first, the value is 6B 73 50 58, which are the characters k, s, P, X.
    HCHUNK_PSX2_POLYSKEL = 0x5850736B,   // "ksPX" as stored bytes
    HCHUNK_PGEOM_MORPH_TARGET = 0x0002060E,
    HCHUNK_NAMEDPOS = 0x00020501,
    BCHUNK_VORK_PS2_TEXTURE = 0x80028000,
    HCHUNK_BCAMERA = 0x80020700,
    BCHUNK_CROWD_SEAT = 0x00026100,
};

// Sub-chunks that the loaders check by id.
enum : uint32_t {
    // The ids in this second enum have no loader declared below.
    BCHUNK_MATERIAL_ID = 0x00012003,        // first inside a material: the id
    BCHUNK_MATERIAL_NAME = 0x00010103,      // optional second: the name
    // The chain does not follow the numbers: 0x00012009 comes before 0x00012008, and 0x00012005
    // after both. Sorting these lines would lose the file order they record.
    BCHUNK_TEXTURE_TYPE = 0x00012006,       // the texture chain, in this order
    BCHUNK_TEXTURE_AMOUNT = 0x00012007,
    BCHUNK_TEXTURE_VALUE = 0x00012009,
    BCHUNK_TEXTURE_COLOUR = 0x00012008,
    BCHUNK_TEXTURE_ID = 0x00012005,
    BCHUNK_TEXTURE_NAME = 0x00010102,       // optional last: the texture's file name
    HCHUNK_BANIM_HANDY = 0x00020314,        // left hand-contact keys; the right ones follow
    // A table with three entries, for example, is followed by three HCHUNK_BANIM_CHANNEL chunks.
    HCHUNK_BANIM_CHANNEL_LIST = 0x00020316, // the channel table; one channel chunk per entry follows
    HCHUNK_BANIM_CHANNEL = 0x00020317,
};

// These declarations run in step with the first enum, each named after its id, so a new chunk type
// needs an id, a loader and a registration. A loader that wants to hold on to chunk data should
// take the pointer from MasterInventory::KeepData, because a discarded file image is freed as soon
// as its parse ends.
bool BCHUNK_RES_TABLE_Loader(MasterInventory& master, bChunk* chunk);
bool BCHUNK_MATERIAL_Loader(MasterInventory& master, bChunk* chunk);
bool BCHUNK_TEXTURE_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BGEOM_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BGEOM_DATA_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BGEOM_VLIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BGEOM_LLIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BGEOM_EXTENTS_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BLIGHT_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_TREE_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_NODE_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_ROT_LIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_POS_LIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_ROOT_TRANS_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_ROOT_ROT_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_NEXT_ROT_LIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_NEXT_POS_LIST_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BANIM_STREAM_ANIM_ID_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_DC_GEO_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_DC_GEO_VFIXTBL_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_DC_SECTORINFO_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_CAMERA_FLASH_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_PSX2_POLYSKEL_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_PGEOM_MORPH_TARGET_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_NAMEDPOS_Loader(MasterInventory& master, bChunk* chunk);
bool BCHUNK_VORK_PS2_TEXTURE_Loader(MasterInventory& master, bChunk* chunk);
bool HCHUNK_BCAMERA_Loader(MasterInventory& master, bChunk* chunk);
bool BCHUNK_CROWD_SEAT_Loader(MasterInventory& master, bChunk* chunk);
