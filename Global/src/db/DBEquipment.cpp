/*
 * Holds the equipment catalogue and the hockey bags of the custom teams. The constructor decodes
 * the file into mEquipmentDB, counts the valid entries by goalie flag, type and level, notes the
 * basic item of each kind, then fills every bag. Those counts and indexes must exist before
 * WinHockeyBag or GiveBasicEquipment runs, since a draw picks among the counted entries.
 * WinHockeyBag draws items, then their levels, then concrete entries, and adds the result to a
 * bag. SetHockeyBag and DeleteEquipment replace a bag outright.
 */
#include "Global/src/db/DBEquipment.h"

#include <cstring>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBLittleEndian.h"
#include "Global/src/db/DBRosters.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

cDBEquipment* cDBEquipment::mDBEquipmentInstance = nullptr;

// Columns are levels 0 to 5, and each filled row sums to 100. WinHockeyBag subtracts the columns
// from a draw of 0 to 99 until one exceeds what is left. With row 1 a draw of 75 passes the 60 of
// level 1, leaves 15, and stops at the 30 of level 2. The all-zero rows give nothing.
int32_t mEquipmentDistribution[NUM_EQUIPMENT_DISTRIBUTIONS][EQUIPMENT_LEVELS] = {
    {0, 100, 0, 0, 0, 0}, {0, 60, 30, 10, 0, 0}, {0, 10, 60, 30, 0, 0}, {0, 0, 30, 60, 10, 0},
    {0, 0, 10, 60, 30, 0}, {0, 0, 0, 30, 60, 10}, {0, 0, 0, 20, 50, 30}, {0, 0, 0, 10, 40, 50},
    {}, {}, {}, {}, {}, {}, {},
};

// The field order is the file layout: four bytes, two 16-bit values and 80 bytes of text, 88 in
// all. WriteFEEquipment must keep the same order, or records no longer survive a round trip.
void ReadFEEquipment(const uint8_t* in, tFEEquipment* out)
{
    cDBByteReader r(in);
    out->id = r.U8();
    out->level = r.U8();
    out->type = r.U8();
    out->isGoalie = r.U8();
    out->gameModel = r.U16();
    out->gameTexture = r.U16();
    r.Bytes(out->brand, sizeof out->brand);
    r.Bytes(out->feModel, sizeof out->feModel);
    r.Bytes(out->gameModelNameX, sizeof out->gameModelNameX);
    r.Bytes(out->gameModelTexture, sizeof out->gameModelTexture);
}

void WriteFEEquipment(const tFEEquipment& in, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U8(in.id);
    w.U8(in.level);
    w.U8(in.type);
    w.U8(in.isGoalie);
    w.U16(in.gameModel);
    w.U16(in.gameTexture);
    w.Bytes(in.brand, sizeof in.brand);
    w.Bytes(in.feModel, sizeof in.feModel);
    w.Bytes(in.gameModelNameX, sizeof in.gameModelNameX);
    w.Bytes(in.gameModelTexture, sizeof in.gameModelTexture);
}

namespace {

// Skaters start with seven of each basic item, goalies with two.
constexpr uint8_t BASIC_SKATER_ITEMS = 7;
constexpr uint8_t BASIC_GOALIE_ITEMS = 2;
// No bag holds more than nine of one item.
constexpr uint8_t BAG_MAXIMUM = 9;
// A draw gives at most three skater items of one kind.
constexpr unsigned MAX_SKATER_ITEMS_OF_A_KIND = 3;
// Players a draw assumes for a custom team without a roster.
constexpr unsigned EMPTY_ROSTER_PLAYERS = 6;
// Items of one kind a draw can hold: every roster slot, and one.
constexpr unsigned MAX_ITEMS_OF_A_KIND = 24;

// These three fields index mEquipmentCount and mLevel0EquipmentIndex, so an entry failing this
// test must never reach either array.
bool validEntry(const tFEEquipment& e)
{
    return e.level < EQUIPMENT_LEVELS && e.type < eEQUIPMENT_TYPES_COUNT && e.isGoalie <= 1;
}

template <size_t N>
void terminate(char (&text)[N])
{
    text[N - 1] = 0;
}

} // namespace

// Equipment indexes are kept in bytes, with NO_EQUIPMENT marking none.
uint32_t cDBEquipment::TakenEntries() const
{
    // Refused entries were never counted, so the sum can be lower than mDefaultEquipmentCount.
    uint32_t n = 0;
    for (const auto& kind : mEquipmentCount)
        for (const auto& type : kind)
            for (uint32_t count : type)
                n += count;
    return n;
}

cDBEquipment::cDBEquipment(const char* name) : cDB(name, 0, false, FE_EQUIPMENT_SIZE, NO_EQUIPMENT)
{
    mDBEquipmentInstance = this;
    mDefaultEquipmentCount = mFileLength > 0 ? static_cast<uint32_t>(mFileLength) / FE_EQUIPMENT_SIZE : 0;
    // An empty or absent file still gets room for one zeroed record, so the allocation is never of
    // size zero.
    int bytes = static_cast<int>((mDefaultEquipmentCount ? mDefaultEquipmentCount : 1) * sizeof(tFEEquipment));
    mEquipmentDB = static_cast<tFEEquipment*>(bMalloc(bytes, 0x10));
    bMemSet(mEquipmentDB, 0, bytes);
    cDBMemUsage::mMemUsage += bytes;
    for (uint32_t e = 0; e < mDefaultEquipmentCount; ++e) {
        // The records are decoded from the loaded file, so FreeDBFile has to wait until this loop
        // is done.
        ReadFEEquipment(mDBFile + e * FE_EQUIPMENT_SIZE, &mEquipmentDB[e]);
        tFEEquipment& item = mEquipmentDB[e];
        // A text may fill its whole field in the file; its last character is given up for the
        // terminator.
        terminate(item.brand);
        terminate(item.feModel);
        terminate(item.gameModelNameX);
        terminate(item.gameModelTexture);
    }
    FreeDBFile();
    if (mDefaultEquipmentCount > HOCKEY_BAG_ENTRIES)
        bReportDataError(name, "more entries than a hockey bag counts; the entries beyond 252 are never won");

    // Filling with 255 marks each kind as having no basic item. Real indexes stay below 252, so
    // none can be mistaken for the marker.
    std::memset(mLevel0EquipmentIndex, NO_EQUIPMENT, sizeof mLevel0EquipmentIndex);
    for (uint32_t e = 0; e < BagEntries(); ++e) {
        const tFEEquipment& item = mEquipmentDB[e];
        if (!validEntry(item)) {
            char what[96];
            bSNPrintf(what, sizeof what, "entry %u: level %u, type %u, goalie flag %u refused", e, item.level,
                      item.type, item.isGoalie);
            bReportDataError(name, what);
            // A refused entry stays in mEquipmentDB and GetEquipment still returns it; it is only
            // kept out of the counts and the draws.
            continue;
        }
        ++mEquipmentCount[item.isGoalie][item.type][item.level];
        // When several level 0 entries share a kind, the last one in the file is kept.
        if (item.level == 0)
            mLevel0EquipmentIndex[item.isGoalie][item.type] = static_cast<uint8_t>(e);
    }

    // Teams start with the basic item of every kind, skaters' and goalies'.
    int missing = 0;
    for (const auto& kind : mLevel0EquipmentIndex)
        for (uint8_t index : kind)
            missing += index == NO_EQUIPMENT;
    if (missing > 0 && mDefaultEquipmentCount > 0) {
        char what[128];
        bSNPrintf(what, sizeof what, "%d of the %d kinds of equipment have no basic item; their wearers go without",
                  missing, static_cast<int>(sizeof mLevel0EquipmentIndex));
        bReportDataError(name, what);
    }

    for (int slot = 0; slot < NUM_BAGS; ++slot) {
        // Row 0 yields level 1 items only, so the basic counts set next do not overwrite anything
        // won here.
        WinHockeyBag(static_cast<unsigned>(slot), 0);
        GiveBasicEquipment(static_cast<unsigned>(slot));
    }
}

cDBEquipment::~cDBEquipment()
{
    bFree(mEquipmentDB);
    // A newer catalogue may have taken over the instance pointer; it is cleared only while it
    // still refers to this object.
    if (mDBEquipmentInstance == this)
        mDBEquipmentInstance = nullptr;
}

tFEEquipment* cDBEquipment::GetEquipment(unsigned index)
{
    // The limit is the whole catalogue, so entries past the 252 a bag counts can still be looked
    // up.
    return index < mDefaultEquipmentCount ? &mEquipmentDB[index] : nullptr;
}

unsigned char cDBEquipment::GetLevel0EquipmentIndex(eFE_EQUIPMENT_TYPES type, bool goalie) const
{
    if (type < 0 || type >= eEQUIPMENT_TYPES_COUNT)
        return NO_EQUIPMENT;
    return mLevel0EquipmentIndex[goalie ? 1 : 0][type];
}

void cDBEquipment::GiveBasicEquipment(unsigned customSlot)
{
    // The slot is not checked here; callers pass one below NUM_BAGS. The counts are set, not
    // added, so repeating the call changes nothing.
    tFEHockeyBag& bag = mHockeyBags[customSlot];
    for (int t = 0; t < eEQUIPMENT_TYPES_COUNT; ++t) {
        uint8_t skater = mLevel0EquipmentIndex[0][t];
        uint8_t goalie = mLevel0EquipmentIndex[1][t];
        if (skater != NO_EQUIPMENT)
            bag.equipmentCountX[skater] = BASIC_SKATER_ITEMS;
        if (goalie != NO_EQUIPMENT)
            bag.equipmentCountX[goalie] = BASIC_GOALIE_ITEMS;
    }
}

tFEHockeyBag cDBEquipment::WinHockeyBag(unsigned customSlot, unsigned distribution)
{
    tFEHockeyBag none = {};
    if (customSlot >= NUM_BAGS)
        return none;
    tFEHockeyBag& bag = mHockeyBags[customSlot];
    if (distribution == EQUIPMENT_DISTRIBUTION_ALL) {
        for (uint32_t e = 0; e < BagEntries(); ++e)
            ++bag.equipmentCountX[e];
        return none;
    }
    if (distribution >= NUM_EQUIPMENT_DISTRIBUTIONS)
        return none;
    const int32_t* row = mEquipmentDistribution[distribution];

    mLatestWinnings = {};
    unsigned items[2][eEQUIPMENT_TYPES_COUNT] = {};  // [goalie flag][type]
    // The first item is for a goalie, whatever the later draws bring. It stands for the first
    // player, which is why the loop over players starts at 1.
    ++items[1][bRandom(eEQUIPMENT_TYPES_COUNT, &bDefaultSeed)];

    unsigned n = 0;
    cDBRosters* rosters = cDBRosters::mDBRostersInstance;
    if (rosters) {
        // Custom teams follow the default rosters in the team table, so slot 2 is team
        // mDefaultRosterCount + 2.
        int team = rosters->mDefaultRosterCount + static_cast<int>(customSlot);
        if (team < rosters->GetTableSize())
            n = static_cast<unsigned>(rosters->GetPlayerCount(static_cast<unsigned>(team), eALL_TYPE));
    }
    if (n == 0)
        n = EMPTY_ROSTER_PLAYERS;
    for (unsigned i = 1; i < n; ++i) {
        // About one player in ten brings a goalie item, the others a skater item.
        if (bRandom(100, &bDefaultSeed) < 10) {
            unsigned t = static_cast<unsigned>(bRandom(eEQUIPMENT_TYPES_COUNT, &bDefaultSeed));
            if (items[1][t] < MAX_ITEMS_OF_A_KIND)
                ++items[1][t];
            continue;
        }
        // Once every kind holds its three skater items there is nothing left
        // to redraw for: the player goes without.
        bool room = false;
        // This check must precede the redraw loop below, which would never end with all five kinds
        // full.
        for (unsigned count : items[0])
            room = room || count < MAX_SKATER_ITEMS_OF_A_KIND;
        if (!room)
            continue;
        unsigned t;
        do {
            t = static_cast<unsigned>(bRandom(eEQUIPMENT_TYPES_COUNT, &bDefaultSeed));
        } while (items[0][t] >= MAX_SKATER_ITEMS_OF_A_KIND);
        ++items[0][t];
    }

    // Levels are drawn goalie flag first, the items by type first.
    uint8_t levels[2][eEQUIPMENT_TYPES_COUNT][MAX_ITEMS_OF_A_KIND];
    for (int g = 0; g < 2; ++g) {
        for (int t = 0; t < eEQUIPMENT_TYPES_COUNT; ++t) {
            for (unsigned k = 0; k < items[g][t]; ++k) {
                // The levels are stored because the next loops visit the kinds in another order.
                // Merging the two passes would change which random numbers go to which item.
                int r = bRandom(100, &bDefaultSeed);
                int level = 0;
                while (level < EQUIPMENT_LEVELS && row[level] <= r) {
                    r -= row[level];
                    ++level;
                }
                levels[g][t][k] = static_cast<uint8_t>(level);
            }
        }
    }
    for (int t = 0; t < eEQUIPMENT_TYPES_COUNT; ++t) {
        for (int g = 0; g < 2; ++g) {
            for (unsigned k = 0; k < items[g][t]; ++k) {
                int level = levels[g][t][k];
                // A row whose percentages never exceed the draw gives a level
                // past the last: there is no such item to give.
                if (level >= EQUIPMENT_LEVELS)
                    continue;
                // The draw is a position among the matching entries in file order: a pick of 2
                // skips two matches and takes the third. The filter below must accept exactly the
                // entries mEquipmentCount counted.
                int pick = bRandom(static_cast<int>(mEquipmentCount[g][t][level]), &bDefaultSeed);
                for (uint32_t e = 0; e < BagEntries(); ++e) {
                    const tFEEquipment& item = mEquipmentDB[e];
                    if (!validEntry(item) || item.type != t || item.level != level || item.isGoalie != g)
                        continue;
                    if (pick-- == 0) {
                        ++mLatestWinnings.equipmentCountX[e];
                        break;
                    }
                }
            }
        }
    }
    // The sum is formed in a wider type before the cap: 7 owned and 3 won become 9. The returned
    // winnings still show the full 3.
    for (uint32_t e = 0; e < BagEntries(); ++e) {
        unsigned count = bag.equipmentCountX[e] + mLatestWinnings.equipmentCountX[e];
        bag.equipmentCountX[e] = static_cast<uint8_t>(count > BAG_MAXIMUM ? BAG_MAXIMUM : count);
    }
    return mLatestWinnings;
}

void cDBEquipment::DeleteEquipment(unsigned customSlot)
{
    if (customSlot >= NUM_BAGS)
        return;
    mHockeyBags[customSlot] = {};
    GiveBasicEquipment(customSlot);
}

void cDBEquipment::BackupHockeyBags()
{
    std::memcpy(mHockeyBagsBackup, mHockeyBags, sizeof mHockeyBags);
}

void cDBEquipment::SetHockeyBag(unsigned customSlot, const tFEHockeyBag* bag)
{
    // All the bags are saved, not just this slot, and this happens even when the arguments are
    // then refused.
    BackupHockeyBags();
    if (bag && customSlot < NUM_BAGS)
        mHockeyBags[customSlot] = *bag;
}
