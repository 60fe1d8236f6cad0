// The equipment catalogue of the equipment file (gloves, helmets, pads,
// skates and sticks in levels, for skaters and goalies) and, for each custom
// team, its hockey bag: how many items of each catalogue entry it owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Global/src/db/DBManager.h"

enum eFE_EQUIPMENT_TYPES : int {
    eEQUIPMENT_GLOVES = 0,
    eEQUIPMENT_HELMET = 1,
    eEQUIPMENT_PADS = 2,
    eEQUIPMENT_SKATES = 3,
    eEQUIPMENT_STICK = 4,
    eEQUIPMENT_TYPES_COUNT = 5,
};

constexpr int EQUIPMENT_LEVELS = 6;  // 0 basic to 5

// One catalogue entry; also the record of the equipment file.
struct tFEEquipment {
    uint8_t id;
    uint8_t level;     // 0 to 5
    uint8_t type;      // eFE_EQUIPMENT_TYPES
    uint8_t isGoalie;  // 1 for goalie equipment
    uint16_t gameModel;
    uint16_t gameTexture;
    char brand[32];
    char feModel[16];
    char gameModelNameX[16];
    char gameModelTexture[16];
};
static_assert(sizeof(tFEEquipment) == 88, "an equipment record is 88 bytes");
static_assert(offsetof(tFEEquipment, brand) == 8, "equipment layout");
static_assert(offsetof(tFEEquipment, gameModelTexture) == 72, "equipment layout");

constexpr int FE_EQUIPMENT_SIZE = 88;
void ReadFEEquipment(const uint8_t* in, tFEEquipment* out);  // 88 bytes
void WriteFEEquipment(const tFEEquipment& in, uint8_t* out);

// The bags count the first 252 catalogue entries.
constexpr int HOCKEY_BAG_ENTRIES = 252;
struct tFEHockeyBag {
    uint8_t equipmentCountX[HOCKEY_BAG_ENTRIES];
};
static_assert(sizeof(tFEHockeyBag) == 252, "a hockey bag is 252 bytes");

constexpr int NUM_EQUIPMENT_DISTRIBUTIONS = 15;
// Percentages of levels 0 to 5 for each prize row.
extern int32_t mEquipmentDistribution[NUM_EQUIPMENT_DISTRIBUTIONS][EQUIPMENT_LEVELS];
// The prize that raises every catalogue entry of a bag by one.
constexpr unsigned EQUIPMENT_DISTRIBUTION_ALL = 66;

class cDBEquipment : public cDB {
public:
    static cDBEquipment* mDBEquipmentInstance;
    static constexpr int NUM_BAGS = 16;  // one per custom team slot
    static constexpr uint8_t NO_EQUIPMENT = 255;

    tFEEquipment* mEquipmentDB = nullptr;
    uint32_t mDefaultEquipmentCount = 0;
    uint32_t mEquipmentCount[2][eEQUIPMENT_TYPES_COUNT][EQUIPMENT_LEVELS] = {};
    uint8_t mLevel0EquipmentIndex[2][eEQUIPMENT_TYPES_COUNT] = {};
    tFEHockeyBag mHockeyBags[NUM_BAGS] = {};
    tFEHockeyBag mHockeyBagsBackup[NUM_BAGS] = {};
    tFEHockeyBag mLatestWinnings = {};

    explicit cDBEquipment(const char* name);
    ~cDBEquipment() override;

    // Null for an index outside the catalogue.
    tFEEquipment* GetEquipment(unsigned index);
    unsigned char GetLevel0EquipmentIndex(eFE_EQUIPMENT_TYPES type, bool goalie) const;
    tFEHockeyBag* GetHockeyBag(unsigned customSlot) { return customSlot < NUM_BAGS ? &mHockeyBags[customSlot] : nullptr; }

    tFEHockeyBag WinHockeyBag(unsigned customSlot, unsigned distribution);
    void DeleteEquipment(unsigned customSlot);
    void BackupHockeyBags();
    void SetHockeyBag(unsigned customSlot, const tFEHockeyBag* bag);
    // The entries that passed their checks and count in the bags.
    uint32_t TakenEntries() const;

private:
    // The entries a bag can count.
    uint32_t BagEntries() const
    {
        return mDefaultEquipmentCount < HOCKEY_BAG_ENTRIES ? mDefaultEquipmentCount : HOCKEY_BAG_ENTRIES;
    }
    void GiveBasicEquipment(unsigned customSlot);
};
