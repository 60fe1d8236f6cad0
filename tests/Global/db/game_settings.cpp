// The match settings: defaults, the tuning block's bounds and steps, the
// referee presets, backup and restore, the login fields and the volume events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bBytes.h"

namespace {

// Checks the match settings both by field name and by raw byte offset, together with the rule
// globals and volume events that follow from them. Building the store already posts volume events,
// so the fixture creates the event manager first. Posted events wait until DeliverVolumes attaches
// RecordVolume and flushes them into gVolumeEvents, which the whole file shares. A test that wants
// only its own volumes therefore flushes once before it acts. The tuning block is checked from a
// table of offsets, read through ReadAdvanced.
struct VolumeEvent {
    int subType;
    int subType2;
    float intensity;
};
std::vector<VolumeEvent> gVolumeEvents;

// The handler is a plain function with no object behind it, so it leaves its results in the file's
// vector. It tests the type itself because a flush can carry other events too.
int RecordVolume(tEvent* event)
{
    if (event->m_type == ET_SET_VOLUME)
        gVolumeEvents.push_back({event->SubType, event->SubType2, event->Intensity});
    return 0;
}

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The event manager has to exist before the store, whose constructor posts to it, and
        // TearDown deletes the two in the opposite order.
        events = new tEventManager;
        gVolumeEvents.clear();
        game = new cDBGame;
        settings = game->GetGameSettings();
    }
    void TearDown() override
    {
        delete game;
        delete events;
        // One test points this global at a local front end; clearing it here keeps a dead pointer
        // from reaching the next test.
        pFEManager = nullptr;
    }
    // Delivers what was posted and keeps the volume events among it.
    std::vector<VolumeEvent> DeliverVolumes()
    {
        // Emptying the vector first limits the result to this flush. The handler is attached only
        // for the flush, and the caller gets a copy that later deliveries cannot change.
        gVolumeEvents.clear();
        tEventHandlerNode* node = events->AddEventHandler(RecordVolume, 0, ED_ALL, 0);
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
        events->RemoveEventHandler(node);
        return gVolumeEvents;
    }
    // A byte view of the live record, not a copy, so it shows changes made after the call.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(settings); }

    tEventManager* events = nullptr;
    cDBGame* game = nullptr;
    tGameSettings* settings = nullptr;
};

TEST_F(GameSettingsTest, DefaultsSitAtTheirRecordOffsets)
{
    struct Field {
        int offset;
        int size;
        uint32_t value;
    };
    const Field fields[] = {
        {0, 1, 0},  {1, 1, 0},  {2, 1, 10}, {3, 1, 0},  {5, 1, 0},   {6, 1, 1},  {7, 1, 0},  {8, 1, 0},
        {9, 1, 0},  {10, 1, 0}, {11, 1, 0}, {12, 1, 0}, {13, 1, 0},  {14, 2, 0}, {16, 2, 2}, {18, 2, 4},
        {20, 1, 1}, {21, 1, 1}, {22, 1, 1}, {23, 1, 0}, {24, 1, 0},  {25, 1, 1}, {26, 1, 0}, {27, 1, 0},
        {28, 1, 0}, {29, 1, 1}, {30, 1, 0}, {31, 1, 1}, {32, 1, 0},  {33, 1, 4}, {34, 1, 1}, {35, 1, 1},
        {36, 1, 1}, {37, 1, 1}, {38, 1, 1}, {39, 1, 3}, {40, 1, 0},  {41, 1, 0}, {42, 1, 2}, {43, 1, 15},
        {44, 1, 13}, {45, 1, 1}, {46, 1, 13}, {47, 1, 0}, {48, 1, 0}, {49, 1, 0}, {50, 2, 0}, {52, 4, 1},
        {56, 4, 1}, {60, 4, 2}, {992, 4, 0},
    };
    for (const Field& f : fields) {
        // Two-byte fields are put together low byte first, so the bytes 2, 0 at offset 16 read as
        // 2.
        uint32_t v = f.size == 1 ? Bytes()[f.offset]
                     : f.size == 2 ? static_cast<uint32_t>(Bytes()[f.offset] | (Bytes()[f.offset + 1] << 8))
                                   : bLoad32(Bytes() + f.offset);
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }
    // Only the four low song switches are checked here; the jukebox test below checks the whole
    // word after a reset from a cleared record.
    EXPECT_EQ(settings->jukebox.songStatus & 0xFu, 0xFu);
    EXPECT_EQ(g_nOffsides, 0);
    EXPECT_EQ(g_nIcing, 1);
    EXPECT_EQ(g_nTwoLinePass, 0);
}

TEST_F(GameSettingsTest, EveryPadGetsTheDefaultLayout)
{
    // Cross passes and square shoots with the puck; without it cross picks a
    // player and circle checks.
    const uint32_t withPuck[8] = {4, 7, 11, 12, 14, 13, 16, 17};
    const uint32_t withoutPuck[8] = {5, 9, 11, 6, 10, 13, 16, 17};
    for (int pad = 0; pad < 8; ++pad) {
        // The first 68 is where the pad records start and the second is their size: eight words
        // with the puck, eight without and one for rumble, 32 + 32 + 4. Pad 2 therefore starts at
        // 204.
        const uint8_t* p = Bytes() + 68 + 68 * pad;
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(bLoad32(p + 4 * k), withPuck[k]) << "pad " << pad << " button " << k;
            EXPECT_EQ(bLoad32(p + 32 + 4 * k), withoutPuck[k]) << "pad " << pad << " button " << k;
        }
        EXPECT_EQ(bLoad32(p + 64), 1u) << "rumble of pad " << pad;
    }
}

// Integers and floats share one table because a double holds either exactly. The float literals
// keep their f suffix so that they carry the same rounding as the stored floats.
struct AdvancedRow {
    int offset;
    const char* name;
    bool isFloat;
    double def, min, max, step;
};
// One row per four-byte field, in offset order: 79 rows, the last at 312, cover 316 bytes. The
// same offset is used in all four blocks, so a field added or moved in the struct shifts every row
// after it. The names serve only the failure messages.
const AdvancedRow kAdvancedRows[] = {
    {0, "controllerLatency", false, 0, 0, 59, 1},
    {4, "onFireEffect", false, 1, 0, 1, 1},
    {8, "onFireTrigger", false, 0, 0, 10, 1},
    {12, "staminaAffect", false, 0, 0, 10, 1},
    {16, "playerSpeed", false, 0, 0, 10, 1},
    {20, "turboSpeed", true, 1.0f, 0.0f, 2.0f, 0.1f},
    {24, "speedBurstLength", false, 0, 0, 10, 1},
    {28, "speedBurstPctg", false, 0, 0, 10, 1},
    {32, "openShotBonus", true, 1.0f, 0.0f, 3.0f, 0.1f},
    {36, "unused_hotSpotBonus", true, 0.0f, 0.0f, 2.0f, 0.1f},
    {40, "aggression", false, 0, 0, 10, 1},
    {44, "hittingPower", true, 1.0f, 0.0f, 2.0f, 0.1f},
    {48, "fallRecovery", false, 0, 0, 10, 1},
    {52, "stamina", false, 0, 0, 10, 1},
    {56, "afterWhistleTime", true, 3.0f, 1.0f, 8.0f, 1.0f},
    {60, "catchUpLogic", false, 0, 0, 1, 1},
    {64, "aiLearning", false, 0, 0, 1, 1},
    {68, "shotBlocking", false, 0, 0, 10, 1},
    {72, "passBlocking", false, 0, 0, 10, 1},
    {76, "pokeCheckFrequency", true, 0.0f, -1.0f, 1.0f, 0.1f},
    {80, "hittingFrequency", true, 0.0f, -1.0f, 1.0f, 0.1f},
    {84, "dekeFrequency", true, 0.0f, -1.0f, 1.0f, 0.1f},
    {88, "guardPuckFrequency", true, 0.0f, -1.0f, 1.0f, 0.1f},
    {92, "shooting", false, 0, -50, 50, 1},
    {96, "checking", false, 0, -50, 50, 1},
    {100, "passing", false, 0, -50, 50, 1},
    {104, "skating", false, 0, -50, 50, 1},
    {108, "p_toughness", false, 0, 0, 10, 1},
    {112, "agility", false, 0, 0, 10, 1},
    {116, "rebound", false, 0, 0, 10, 1},
    {120, "recovery", false, 0, 0, 10, 1},
    {124, "puckControl", false, 0, 0, 10, 1},
    {128, "g_toughness", false, 0, 0, 10, 1},
    {132, "unused_shotSpeed", true, 1.0f, 0.5f, 1.5f, 0.1f},
    {136, "shotAccuracy", true, 5.0f, 1.0f, 5.0f, 0.4f},
    {140, "unused_passSpeed", true, 1.0f, 0.5f, 1.5f, 0.1f},
    {144, "passAccuracy", true, 1.0f, 0.0f, 1.0f, 0.1f},
    {148, "passInterceptions", true, 0.0f, 0.0f, 1.0f, 0.1f},
    {152, "puckCollisions", true, 1.0f, 0.5f, 3.0f, 0.25f},
    {156, "puckRetention", true, 1.0f, 0.0f, 1.0f, 0.1f},
    {160, "puckOutOfPlay", false, 1, 0, 1, 1},
    {164, "shotTargeting", false, 0, 0, 1, 1},
    {168, "losingFightsOutForGame", false, 1, 0, 1, 1},
    {172, "losingFightsPenalty", false, 1, 0, 1, 1},
    {176, "noFakeShot", false, 0, 0, 1, 1},
    {180, "noOneTimers", false, 0, 0, 1, 1},
    {184, "fightingDifficulty", false, 2, 0, 4, 1},
    {188, "fightHealth", false, 100, 1, 100, 1},
    {192, "punchDamage", true, 1.0f, 0.2f, 2.0f, 0.1f},
    {196, "blockDamage", true, 1.0f, 0.0f, 2.0f, 0.1f},
    {200, "fightLength", false, 3, 0, 5, 1},
    {204, "maxFightsPerGame", false, 2, 1, 4, 1},
    {208, "g_fatigue", true, 1.0f, 0.0f, 2.0f, 0.1f},
    {212, "g_rebounds", true, 1.0f, 0.0f, 2.0f, 0.1f},
    {216, "g_fatigueBonusTime", true, 0.0f, 0.0f, 2.0f, 0.1f},
    {220, "g_fatigueBonusShots", true, 3.0f, 0.0f, 3.0f, 0.1f},
    {224, "g_fatigueBonusAttribute", true, 0.0f, 0.0f, 2.0f, 0.1f},
    {228, "g_fatigueBonusOneTimer", true, 1.2f, 0.0f, 4.0f, 0.1f},
    {232, "bigHeadPlayer", false, 0, 0, 2, 1},
    {236, "breakAwayBonus", true, 2.0f, 0.0f, 2.0f, 0.1f},
    {240, "bigHeadTeam", false, 0, 0, 2, 1},
    {244, "fakeShotBonus", true, 2.0f, 0.0f, 4.0f, 0.1f},
    {248, "puckEffect", false, 3, 0, 3, 1},
    {252, "puckGlow", false, 0, 0, 4, 1},
    {256, "puckSize", false, 0, 0, 10, 1},
    {260, "netRipple", false, 0, 0, 10, 1},
    {264, "crowd", false, 1, 0, 1, 1},
    {268, "snow", false, 0, 0, 1, 1},
    {272, "rain", false, 0, 0, 1, 1},
    {276, "puckShadow", false, 1, 0, 1, 1},
    {280, "puckElasticity", false, 0, 0, 10, 1},
    {284, "puckFriction", false, 0, 0, 10, 1},
    {288, "puckWeight", false, 0, 0, 10, 1},
    {292, "bulldozerPuck", false, 0, 0, 1, 1},
    {296, "gravity", false, 0, 0, 10, 1},
    {300, "boardGive", false, 0, 0, 10, 1},
    {304, "dominoEffect", false, 0, 0, 1, 1},
    {308, "glassBrittle", false, 0, 0, 10, 1},
    {312, "staminaLostDuringFights", false, 0, 0, 10, 1},
};

double ReadAdvanced(const tAdvancedSettings& block, const AdvancedRow& row)
{
    // The bytes are copied out with memcpy because casting the pointer to float or int would break
    // the aliasing rules. isFloat must match the field: a stored 1.0f read as an integer would
    // come back as 1065353216.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&block) + row.offset;
    if (row.isFloat) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    int32_t i;
    std::memcpy(&i, p, 4);
    return i;
}

TEST(AdvancedSettingsTables, DefaultsBoundsAndStepsOfEveryField)
{
    // Guards the table itself: a row dropped by accident would otherwise just leave its field
    // untested.
    ASSERT_EQ(sizeof(kAdvancedRows) / sizeof(kAdvancedRows[0]), 79u);
    for (const AdvancedRow& row : kAdvancedRows) {
        EXPECT_FLOAT_EQ(ReadAdvanced(gDefaultAdvancedSettings, row), row.def) << row.name;
        EXPECT_FLOAT_EQ(ReadAdvanced(gMinSettings, row), row.min) << row.name;
        EXPECT_FLOAT_EQ(ReadAdvanced(gMaxSettings, row), row.max) << row.name;
        EXPECT_FLOAT_EQ(ReadAdvanced(gSettingGradient, row), row.step) << row.name;
    }
}

TEST_F(GameSettingsTest, ResetPutsTheTuningBlockBack)
{
    // An integer and two further fields are moved off their defaults, among them shotAccuracy from
    // 5.0 to 1.4, so the reset has both kinds of value to put back.
    settings->advanced.fightHealth = 7;
    settings->advanced.shotAccuracy = 1.4f;
    settings->advanced.fightingDifficulty = 4;
    game->SetDefaultGameSettings(false);
    EXPECT_EQ(std::memcmp(&settings->advanced, &gDefaultAdvancedSettings, sizeof(tAdvancedSettings)), 0);
    // Compared with a literal as well, since the memcmp alone would still pass if the default
    // block itself had changed.
    EXPECT_EQ(settings->advanced.fightingDifficulty, 2);
}

TEST_F(GameSettingsTest, JukeboxFlagDecidesOnlyTheSongSwitches)
{
    // The login is set before both resets because neither of them may clear it.
    game->SetLoginSettings("skater", "secret");
    settings->jukebox.songStatus = 0x30;
    settings->speed = 20;
    game->SetDefaultGameSettings(false);
    // A copy is needed because the next reset writes to the same record.
    tGameSettings kept = *settings;
    EXPECT_EQ(kept.jukebox.songStatus, 0x30u);

    // The reset starts from a cleared record: the first four tunes only.
    game->SetDefaultGameSettings(true);
    EXPECT_EQ(settings->jukebox.songStatus, 0xFu);
    // With the song word evened out, the memcmp proves that the flag changed nothing else in the
    // record.
    settings->jukebox.songStatus = kept.jukebox.songStatus;
    EXPECT_EQ(std::memcmp(settings, &kept, sizeof(tGameSettings)), 0);
    EXPECT_STREQ(settings->userName, "skater");
    EXPECT_STREQ(settings->password, "secret");
}

TEST_F(GameSettingsTest, PeriodLengthSurvivesAResetOnlyDuringAMatch)
{
    cFEManager frontEnd;
    pFEManager = &frontEnd;
    struct Case {
        eFE_CONTEXT context;
        int expected;
    };
    const Case cases[] = {{eFE_IN_GAME, 5}, {eFE_FRONT_END, 3}, {eFE_LIMBO, 3}};
    for (const Case& c : cases) {
        frontEnd.mContext = c.context;
        // Set again for each case, since a reset outside a match has already brought it back to 3.
        settings->periodLength = 5;
        game->SetDefaultGameSettings(false);
        EXPECT_EQ(settings->periodLength, c.expected) << "context " << c.context;
    }
    // With no front end at all the reset must behave as it does outside a match. This also
    // detaches the local object before it goes out of scope.
    pFEManager = nullptr;
    settings->periodLength = 5;
    game->SetDefaultGameSettings(false);
    EXPECT_EQ(settings->periodLength, 3);
}

TEST_F(GameSettingsTest, RefereePresetsSetTheRuleTuning)
{
    struct Preset {
        uint8_t type;
        float interference, pass, loosePuck, fromBehind, meterLoss;
    };
    // Types 0 to 2 each have their own numbers. Type 7 stands for a value outside that range and
    // must get the numbers of type 0.
    const Preset presets[] = {
        {2, 80, 100, 20, 10, 0.5f},
        {1, 65, 80, 15, 0, 0.75f},
        {0, 50, 60, 10, 0, 1.0f},
        {7, 50, 60, 10, 0, 1.0f},
    };
    for (const Preset& p : presets) {
        // Neither global can keep -1 if InitGameData writes it. Without this, the 0 expected for
        // check-from-behind could be left over from an earlier case.
        g_fInfracitonAmountCheckFromBehind = -1.0f;
        g_fCleanCheckTime = -1.0f;
        settings->refereeType = p.type;
        game->InitGameData();
        EXPECT_EQ(g_fInfractionAmountInterference, p.interference) << int(p.type);
        EXPECT_EQ(g_fInfractionAmountPassInterference, p.pass) << int(p.type);
        EXPECT_EQ(g_fInfractionAmountLoosePuckInterference, p.loosePuck) << int(p.type);
        EXPECT_EQ(g_fInfracitonAmountCheckFromBehind, p.fromBehind) << int(p.type);
        EXPECT_EQ(g_fInfractionMeterLossPerSecond, p.meterLoss) << int(p.type);
        EXPECT_EQ(g_fCleanCheckTime, 1.0f) << int(p.type);
    }
}

// After type 2 has been applied, the reset returns to type 0 and its interference amount of 50,
// yet check-from-behind stays at 10. InitGameData with type 0 would write 0 there, so the two
// paths are not interchangeable.
TEST_F(GameSettingsTest, ResetLeavesTheCheckFromBehindAmountAlone)
{
    settings->refereeType = 2;
    game->InitGameData();
    settings->refereeType = 2;
    // Zeroed so that the 50 below must come from the reset.
    g_fInfractionAmountInterference = 0.0f;
    game->SetDefaultGameSettings(false);
    EXPECT_EQ(g_fInfractionAmountInterference, 50.0f);
    EXPECT_EQ(g_fInfracitonAmountCheckFromBehind, 10.0f);
    EXPECT_EQ(settings->refereeType, 0);
}

TEST_F(GameSettingsTest, SoundSettingsPostSixVolumesInOrder)
{
    DeliverVolumes();  // what the construction posted
    settings->musicVolume = 20;
    settings->sfxVolume = 10;
    settings->crowdVolume = 5;
    settings->broadcastVolume = 4;
    settings->broadcastSetting = 2;
    settings->announcerVolume = 1;
    game->InitSoundSettings();
    std::vector<VolumeEvent> got = DeliverVolumes();
    ASSERT_EQ(got.size(), 6u);
    // Intensity is the setting divided by 20, so 5 gives 0.25 and 1 gives 0.05. The crowd volume
    // is posted twice, with different second subtypes, which makes six events from five volumes.
    // The five settings differ, so a swapped order would be noticed.
    const int subTypes[6] = {2, 0, 3, 3, 5, 4};
    const float volumes[6] = {1.0f, 0.5f, 0.25f, 0.25f, 0.2f, 0.05f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i].subType, subTypes[i]) << i;
        EXPECT_FLOAT_EQ(got[i].intensity, volumes[i]) << i;
    }
    EXPECT_EQ(got[2].subType2, -1);
    EXPECT_EQ(got[3].subType2, 2);
    EXPECT_EQ(got[4].subType2, 2);
}

TEST_F(GameSettingsTest, ConstructionAppliesTheDefaultVolumes)
{
    // No flush comes first here, because the events left by the constructor are the ones wanted.
    // Exactly six also means that construction posts the set only once.
    std::vector<VolumeEvent> got = DeliverVolumes();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_FLOAT_EQ(got[0].intensity, 13.0f / 20.0f);
    EXPECT_FLOAT_EQ(got[1].intensity, 15.0f / 20.0f);
    EXPECT_FLOAT_EQ(got[2].intensity, 13.0f / 20.0f);
    EXPECT_FLOAT_EQ(got[5].intensity, 0.0f);
}

TEST_F(GameSettingsTest, PutSettingsAppliesSoundAndReferee)
{
    // Throws away the constructor's events, so the six counted below come from PutSettings alone.
    DeliverVolumes();
    tGameSettings in;
    // Starting from a copy of the current settings means that only the referee and the effects
    // volume change.
    game->GetSettings(&in);
    in.refereeType = 1;
    in.sfxVolume = 20;
    game->PutSettings(&in);
    EXPECT_EQ(std::memcmp(settings, &in, sizeof(in)), 0);
    EXPECT_EQ(g_fInfractionAmountInterference, 65.0f);
    std::vector<VolumeEvent> got = DeliverVolumes();
    ASSERT_EQ(got.size(), 6u);
    // The volume of 20 is the full scale, 20 / 20. Index 1 is the effects volume in the posting
    // order.
    EXPECT_FLOAT_EQ(got[1].intensity, 1.0f);
}

TEST_F(GameSettingsTest, RestoreKeepsLoginAndOptionallySound)
{
    game->Backup();
    tGameSettings backup = *settings;
    settings->speed = 1;
    settings->camera = 9;
    // Walks the sound settings as one run of bytes, which relies on the fields from speakerSetting
    // to broadcastSetting lying next to each other at offsets 42 to 49.
    for (uint8_t* p = &settings->speakerSetting; p <= &settings->broadcastSetting; ++p)
        *p = 7;
    game->SetLoginSettings("newname", "newpass");
    // Taken after all the changes, so it holds the values that Restore is expected to keep, while
    // backup holds those it should bring back.
    tGameSettings current = *settings;

    game->Restore(false);
    for (int offset = 0; offset < static_cast<int>(sizeof(tGameSettings)); ++offset) {
        // Bytes 42 to 49 are the sound settings and 928 to 991 the two 32-byte login fields. With
        // false both ranges keep their current values, and all other bytes, speed and camera
        // included, come from the backup.
        bool sound = offset >= 42 && offset <= 49;
        bool login = offset >= 928 && offset < 992;
        const uint8_t* expected = reinterpret_cast<const uint8_t*>(sound || login ? &current : &backup);
        ASSERT_EQ(Bytes()[offset], expected[offset]) << "offset " << offset;
    }

    *settings = current;
    // The changed settings were put back first, as the earlier Restore had already undone them.
    // With true the sound comes from the backup too, and only the login stays.
    game->Restore(true);
    for (int offset = 0; offset < static_cast<int>(sizeof(tGameSettings)); ++offset) {
        bool login = offset >= 928 && offset < 992;
        const uint8_t* expected = reinterpret_cast<const uint8_t*>(login ? &current : &backup);
        ASSERT_EQ(Bytes()[offset], expected[offset]) << "offset " << offset;
    }
}

TEST_F(GameSettingsTest, LoginFieldsStayTerminated)
{
    // At 36 characters the name is longer than the 32-byte field, so 31 are kept and the last byte
    // is the terminator.
    const char* longName = "abcdefghijklmnopqrstuvwxyz0123456789";
    game->SetLoginSettings(longName, longName);
    EXPECT_EQ(std::strlen(settings->userName), 31u);
    EXPECT_EQ(std::strncmp(settings->userName, longName, 31), 0);
    EXPECT_EQ(std::strlen(settings->password), 31u);
    game->SetLoginSettings("a", "b");
    EXPECT_STREQ(settings->userName, "a");
    EXPECT_STREQ(settings->password, "b");
    // The long name left an f at index 5. A zero there shows that a shorter name also clears the
    // old characters beyond its own terminator.
    EXPECT_EQ(settings->userName[5], 0);
}

}  // namespace
