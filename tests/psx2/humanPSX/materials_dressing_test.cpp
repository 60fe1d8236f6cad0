// The human material table and the dressing rules: names matched without
// regard to case, the groups that take one texture, which style materials
// show, how each kind of person is dressed, the special goalie helmets and
// the two coaches of a match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bMath.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanHelper.h"
#include "psx2/src/humanPSX/HumanMaterials.h"
#include "tests/common/TestDiscTree.h"

namespace {

// Texture identities only: the table never looks inside a texture.
DadiTexture* Tex(int n)
{
    // Tex(1) is 0x10100 and Tex(2) is 0x10200, so different numbers never compare equal and none
    // of those used here is null. Such a pointer must never be followed.
    return reinterpret_cast<DadiTexture*>(static_cast<uintptr_t>(0x10000 + 0x100 * n));
}

// The position in this list is the material's index. The style runs start at 2 for numbers, 9 for
// jerseys, 14 for skates and 19 for socks, and the tests reach them as kNames[9 + i] and the like.
// The spelling must match the table's letter for letter, because it is also compared with case in
// mind.
const char* const kNames[materialCount] = {
    "Pants",        "Numbers",      "NumberStyle0", "NumberStyle1", "NumberStyle2",    "NumberStyle3",
    "ShoulderNumbers", "Jersey",    "Sleeves",      "JerseyStyle0", "JerseyStyle1",    "JerseyStyle2",
    "JerseyStyle3", "skates",       "skateStyle0",  "skateStyle1",  "skateStyle2",     "skateStyle3",
    "socks",        "sockStyle0",   "sockStyle1",   "sockStyle2",   "sockStyle3",      "rightHand",
    "leftHand",     "rightGlove",   "leftGlove",    "face",         "hair",            "wrists",
    "teeth",        "glove",        "blocker",      "pads",         "fantHelmet",      "fantHead",
};

using NameSet = std::set<std::string>;

// These sets are compared whole with what WithTexture finds, so a material too many fails just as
// one too few does. ShoulderNumbers goes with the jersey, while Numbers and the four number styles
// do not.
const NameSet kJerseyGroup = {"Jersey",       "Pants",        "socks",        "Sleeves",      "JerseyStyle0",
                              "JerseyStyle1", "JerseyStyle2", "JerseyStyle3", "sockStyle0",   "sockStyle1",
                              "sockStyle2",   "sockStyle3",   "ShoulderNumbers"};
const NameSet kSkateGroup = {"skates", "skateStyle0", "skateStyle1", "skateStyle2", "skateStyle3"};
// The goalie's "glove" is left out on purpose of the comparison: it is dressed with his blocker
// and pads, not with this pair.
const NameSet kGloveGroup = {"leftGlove", "rightGlove"};
// The fantasy head counts as skin, but the fantasy helmet does not.
const NameSet kSkinGroup = {"face", "hair", "leftHand", "rightHand", "wrists", "teeth", "fantHead"};

// Hands out the live table entry, so writing through the reference changes what the dressing code
// sees. The name has to be one the table holds.
MaterialInfo& Mat(const char* name)
{
    MaterialInfo* m = HumanMaterials::GetMaterialByIndex(HumanMaterials::GetMaterialIndex(name));
    EXPECT_NE(m, nullptr) << name;
    return *m;
}

bool Hidden(const char* name)
{
    return (Mat(name).m_uFlags & HM_HIDDEN) != 0;
}

// Bare hands, or both gloves, and never both.
void ExpectHandsShown(bool hands)
{
    // Each hand is checked against the glove of the same side, so a rule that switches only one
    // side or only one of the two kinds is caught.
    EXPECT_EQ(Hidden("leftHand"), !hands);
    EXPECT_EQ(Hidden("rightHand"), !hands);
    EXPECT_EQ(Hidden("leftGlove"), hands);
    EXPECT_EQ(Hidden("rightGlove"), hands);
}

// The names whose texture is t.
NameSet WithTexture(DadiTexture* t)
{
    // Reads the global table and returns names in the table's own spelling. With a null argument
    // it returns the materials nobody has dressed.
    NameSet names;
    for (int i = 0; i < materialCount; ++i)
        if (humanMaterials[i].m_pTexture == t)
            names.insert(humanMaterials[i].m_szName);
    return names;
}

// Builds the expected set for a texture that covers several groups, as a fantasy character's does.
NameSet Union(std::initializer_list<NameSet> sets)
{
    NameSet all;
    for (const NameSet& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}

// The dressing rules read and write globals: the material table, the fantasy handler, the three
// kits and the coach details. The fixture starts each test from an empty table and copies the
// other globals, so a test may overwrite any of them and point them at its own locals.
class HumanMaterialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialize has to come first, since lookups by name need the table set up. Clear then
        // drops textures and flags, so that a test sees only what it caused itself.
        HumanMaterials::Initialize();
        Clear();
        saved = g_FantasyHandler;
        savedPlayer = HumanPLAYER;
        savedGoalie = HumanGOALIE;
        savedRef = HumanREF;
        savedCoaches = HumanHelper::CoachDetails;
        // All zero bytes mean jersey style 0, sock style 0 and an empty surname.
        std::memset(&record, 0, sizeof record);
    }
    void TearDown() override
    {
        Clear();
        // Tests leave pointers to their local models in the handler. Putting the copy back drops
        // them before another test can follow one.
        g_FantasyHandler = saved;
        HumanPLAYER = savedPlayer;
        HumanGOALIE = savedGoalie;
        HumanREF = savedRef;
        HumanHelper::CoachDetails = savedCoaches;
    }
    // Zero flags also mean not hidden, so after this every material shows. Tests that want to
    // prove something was shown must first set HM_HIDDEN themselves.
    static void Clear()
    {
        for (int i = 0; i < materialCount; ++i) {
            humanMaterials[i].m_pTexture = nullptr;
            humanMaterials[i].m_uFlags = 0;
        }
    }

    FantasyHandler saved;
    cHumanPlayer savedPlayer;
    cHumanGoalie savedGoalie;
    cHumanRef savedRef;
    HumanHelper::_CoachTexDesc savedCoaches;
    tFEPlayer record;
};

TEST_F(HumanMaterialsTest, TableHoldsTheThirtySixNamesWithTheirNumbers)
{
    // Listed in table order, so the variable at position i must hold i. Two swapped variables
    // would fail at both of their positions.
    const signed char* globals[materialCount] = {
        &matPants,         &matNumbers,       &matNumberStyle00, &matNumberStyle01, &matNumberStyle02,
        &matNumberStyle03, &matShoulderNumbers, &matJersey,      &matSleeves,       &matJerseyStyle00,
        &matJerseyStyle01, &matJerseyStyle02, &matJerseyStyle03, &matSkates,        &matSkateStyle00,
        &matSkateStyle01,  &matSkateStyle02,  &matSkateStyle03,  &matSocks,         &matSockStyle00,
        &matSockStyle01,   &matSockStyle02,   &matSockStyle03,   &matRightHand,     &matLeftHand,
        &matRightGlove,    &matLeftGlove,     &matFace,          &matHair,          &matWrists,
        &matTeeth,         &matTrapper,       &matBlocker,       &matGoaliePads,    &matFantHelmet,
        &matFantHead};
    for (int i = 0; i < materialCount; ++i) {
        SCOPED_TRACE(kNames[i]);
        EXPECT_STREQ(humanMaterials[i].m_szName, kNames[i]);
        EXPECT_EQ(*globals[i], i);
        EXPECT_EQ(HumanMaterials::GetMaterialIndex(kNames[i]), i);
    }
    // The arrays give the same indices by style number: jersey style 3, for example, is 9 + 3 =
    // 12, the last of its run.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(matNumberStyle[i], 2 + i);
        EXPECT_EQ(matJerseyStyle[i], 9 + i);
        EXPECT_EQ(matSkateStyle[i], 14 + i);
        EXPECT_EQ(matSockStyle[i], 19 + i);
    }
}

TEST_F(HumanMaterialsTest, NamesMatchWithoutRegardToLetterCase)
{
    // Besides the changes of case, a name one letter longer and one a letter shorter than "Jersey"
    // must both miss, which shows that the whole name is compared and not a prefix.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"JERSEY", 7},       {"jersey", 7},   {"jErSeY", 7},       {"SKATESTYLE3", 17},
                 {"Glove", 31},       {"BLOCKER", 32}, {"FANTHEAD", 35},    {"Pants", 0},
                 {"Jerseys", -1},     {"Jerse", -1},   {"", -1},            {"gloves", -1},
                 {"NumberStyle4", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HumanMaterials::GetMaterialIndex(c.name), c.index) << c.name;
    // A null name is answered like an unknown one.
    EXPECT_EQ(HumanMaterials::GetMaterialIndex(nullptr), -1);
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(-1), nullptr);
    // materialCount is the first index past the end, so the valid range is 0 to materialCount - 1.
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(materialCount), nullptr);
    EXPECT_EQ(HumanMaterials::GetMaterialByIndex(0), &humanMaterials[0]);
}

TEST_F(HumanMaterialsTest, AbsentMaterialChangesNothing)
{
    HumanMaterials::SetMaterialTexture(7, Tex(1));
    HumanMaterials::SetMaterialVisible(7, false);
    // -1 is what a failed lookup returns, so its result may be handed straight to the setters
    // without a check.
    HumanMaterials::SetMaterialTexture(-1, Tex(2));
    HumanMaterials::SetMaterialVisible(-1, false);
    EXPECT_EQ(WithTexture(Tex(1)), NameSet{"Jersey"});
    EXPECT_TRUE(WithTexture(Tex(2)).empty());
    for (int i = 0; i < materialCount; ++i)
        EXPECT_EQ(humanMaterials[i].m_uFlags, i == 7 ? HM_HIDDEN : 0) << kNames[i];
}

TEST_F(HumanMaterialsTest, VisibilityTouchesOnlyTheHiddenFlag)
{
    MaterialInfo& m = Mat("Jersey");
    // Another flag is set beforehand, so that a setter which overwrites the whole word instead of
    // changing one bit would be noticed.
    m.m_uFlags = HM_NOT_REFLECTED;
    HumanMaterials::SetMaterialVisible(matJersey, false);
    EXPECT_EQ(m.m_uFlags, HM_NOT_REFLECTED | HM_HIDDEN);
    // Hiding twice must leave the bit set; code that toggled it would show the jersey again.
    HumanMaterials::SetMaterialVisible(matJersey, false);
    EXPECT_EQ(m.m_uFlags, HM_NOT_REFLECTED | HM_HIDDEN);
    HumanMaterials::SetMaterialVisible(matJersey, true);
    EXPECT_EQ(m.m_uFlags, HM_NOT_REFLECTED);
}

TEST_F(HumanMaterialsTest, GroupsReceiveOneTextureTogether)
{
    // A different texture for each call makes any overlap visible: a material claimed by two
    // groups would keep only the later texture and be missing from the earlier set.
    HumanMaterials::SetJerseyTextures(Tex(1));
    HumanMaterials::SetSkateTextures(Tex(2));
    HumanMaterials::SetGloveTextures(Tex(3));
    HumanMaterials::SetSkinTextures(Tex(4));
    HumanMaterials::SetGoalieTextures(Tex(5), Tex(6), Tex(7));
    EXPECT_EQ(WithTexture(Tex(1)), kJerseyGroup);
    EXPECT_EQ(WithTexture(Tex(2)), kSkateGroup);
    EXPECT_EQ(WithTexture(Tex(3)), kGloveGroup);
    EXPECT_EQ(WithTexture(Tex(4)), kSkinGroup);
    EXPECT_EQ(WithTexture(Tex(5)), NameSet{"blocker"});
    EXPECT_EQ(WithTexture(Tex(6)), NameSet{"glove"});
    EXPECT_EQ(WithTexture(Tex(7)), NameSet{"pads"});
    // The rest belongs to no group.
    EXPECT_EQ(WithTexture(nullptr), (NameSet{"Numbers", "NumberStyle0", "NumberStyle1", "NumberStyle2",
                                             "NumberStyle3", "fantHelmet"}));
}

TEST_F(HumanMaterialsTest, OnlyThePlayersStylePairsShow)
{
    tDrawableBiped skater(SKATER);
    skater.nTeamType = 0;
    skater.pRosterEntry = &record;
    // The jersey style picks the jersey and number materials, the sock style the sock and skate
    // materials. Each column runs through 0 to 3 once and the two never agree within a case, so
    // mixing up the two fields cannot pass.
    const struct {
        int jersey, sock;
    } cases[] = {{2, 0}, {0, 3}, {3, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jersey " << c.jersey << " sock " << c.sock);
        // Everything starts hidden, so a style that shows was shown here.
        for (int i = 0; i < materialCount; ++i)
            humanMaterials[i].m_uFlags = HM_HIDDEN;
        record.jerseyStyle = static_cast<uint8_t>(c.jersey);
        record.sockStyle = static_cast<uint8_t>(c.sock);
        HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
        // With jersey 2 and sock 0 the visible ones are 9 + 2 = 11 and 2 + 2 = 4 for the jersey,
        // and 19 and 14 for the socks and skates. The other twelve stay hidden.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Hidden(kNames[9 + i]), i != c.jersey) << kNames[9 + i];
            EXPECT_EQ(Hidden(kNames[2 + i]), i != c.jersey) << kNames[2 + i];
            EXPECT_EQ(Hidden(kNames[19 + i]), i != c.sock) << kNames[19 + i];
            EXPECT_EQ(Hidden(kNames[14 + i]), i != c.sock) << kNames[14 + i];
        }
    }
    // A style number past the four the mesh has shows none of them.
    record.jerseyStyle = 4;
    // The flags are not reset here, so jersey style 1 and sock style 2 still show from the last
    // case and have to be hidden by this call.
    record.sockStyle = 200;
    HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Hidden(kNames[9 + i]));
        EXPECT_TRUE(Hidden(kNames[2 + i]));
        EXPECT_TRUE(Hidden(kNames[19 + i]));
        EXPECT_TRUE(Hidden(kNames[14 + i]));
    }
}

TEST_F(HumanMaterialsTest, SkaterWearsHisSidesJerseyAndGloves)
{
    // With a valid fantasy description the character's texture would replace everything set up
    // below.
    g_FantasyHandler.m_bFantasyDescValid = false;
    HumanPLAYER.pHomeTexture = Tex(1);
    HumanPLAYER.pAwayTexture = Tex(2);
    HumanPLAYER.pGLOVE_TEX_PH = Tex(3);
    HumanPLAYER.pGLOVE_TEX_PA = Tex(4);
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    tDrawableBiped skater(SKATER);
    skater.pRosterEntry = &record;
    // Sides outside 0 and 1 still get dressed: -1 falls to the home side and 2 to the away side.
    // The table is not cleared between cases, so each one also has to replace the textures of the
    // one before.
    const struct {
        int side;
        DadiTexture *jersey, *gloves;
    } cases[] = {{0, Tex(1), Tex(3)}, {1, Tex(2), Tex(4)}, {-1, Tex(1), Tex(3)}, {2, Tex(2), Tex(4)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        skater.nTeamType = c.side;
        HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
        EXPECT_EQ(WithTexture(c.jersey), kJerseyGroup);
        EXPECT_EQ(WithTexture(c.gloves), kGloveGroup);
        EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
    }
}

TEST_F(HumanMaterialsTest, FantasySkaterWearsHisCharacter)
{
    // The first value says whether the character has his own skate texture, the last is the
    // texture for the whole person. No mesh is needed, since only the material table is checked.
    FantasyModel own{1, nullptr, Tex(10)}, common{0, nullptr, Tex(11)};
    g_FantasyHandler.m_bFantasyDescValid = true;
    // The handler finds the character by side first and roster slot second, so side and slot of
    // the biped below must match these two entries.
    g_FantasyHandler.m_playerDesc[1][5] = &own;
    g_FantasyHandler.m_playerDesc[0][5] = &common;
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    HumanPLAYER.pHomeTexture = Tex(1);
    tDrawableBiped skater(SKATER);
    skater.nRosterNumber = 5;

    skater.nTeamType = 1;
    HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
    // With his own skates the one texture also covers the skate group, and the fantasy helmet is
    // dressed along with the rest.
    EXPECT_EQ(WithTexture(Tex(10)), Union({kJerseyGroup, kGloveGroup, kSkateGroup, {"fantHelmet"}}));

    skater.nTeamType = 0;
    HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
    // The same skater on the other side finds the character without skates of his own, so the
    // skate group falls back to the common texture.
    EXPECT_EQ(WithTexture(Tex(11)), Union({kJerseyGroup, kGloveGroup, {"fantHelmet"}}));
    EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
    // The rink jersey was set for the home side and must still not appear anywhere.
    EXPECT_TRUE(WithTexture(Tex(1)).empty());
}

// Dresses one goalie three times over: in rink gear, as a character on common skates and as a
// character with his own.
TEST_F(HumanMaterialsTest, GoalieWearsHisGearOrHisCharacter)
{
    HumanPLAYER.pHomeTexture = Tex(1);
    HumanPLAYER.pAwayTexture = Tex(2);
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    HumanGOALIE.pGLOVE0_TEX_G = Tex(6);
    HumanGOALIE.pGLOVE1_TEX_G = Tex(7);
    HumanGOALIE.pPAD_TEX_G = Tex(8);
    tDrawableBiped goalie(GOALIE);
    goalie.nTeamType = 1;
    g_FantasyHandler.m_bFantasyDescValid = false;
    HumanHelper::DrawGoalieUpdateTextures(&goalie);
    EXPECT_EQ(WithTexture(Tex(2)), kJerseyGroup);
    EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
    // The blocker takes the first glove texture and the trapper, named "glove", the second.
    // Swapping them would exchange what the goalie holds in each hand.
    EXPECT_EQ(WithTexture(Tex(6)), NameSet{"blocker"});
    EXPECT_EQ(WithTexture(Tex(7)), NameSet{"glove"});
    EXPECT_EQ(WithTexture(Tex(8)), NameSet{"pads"});

    FantasyModel keeper{0, nullptr, Tex(12)};
    g_FantasyHandler.m_bFantasyDescValid = true;
    g_FantasyHandler.m_playerDesc[1][0] = &keeper;
    goalie.nRosterNumber = 0;
    HumanHelper::DrawGoalieUpdateTextures(&goalie);
    // A goalie's character covers blocker, trapper and pads instead of the two skater gloves,
    // which is why the glove group is missing from the expected set.
    EXPECT_EQ(WithTexture(Tex(12)), Union({kJerseyGroup, {"blocker", "glove", "pads", "fantHelmet"}}));
    EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
    // The handler keeps a pointer to the model, so changing the local is enough for the next call
    // to see it.
    keeper.bOwnSkateTexture = 1;
    HumanHelper::DrawGoalieUpdateTextures(&goalie);
    EXPECT_EQ(WithTexture(Tex(12)), Union({kJerseyGroup, kSkateGroup, {"blocker", "glove", "pads", "fantHelmet"}}));
}

// The table keeps whatever the last person drawn left in it: a goalie shows
// the style pairs of his own record (style 0 without one), not those of the
// skater drawn before him, nor all four as the table has them before anybody
// was drawn.
TEST_F(HumanMaterialsTest, GoalieShowsHisOwnStylesWhoeverWasDrawnBefore)
{
    tFEPlayer skaterRecord;
    std::memset(&skaterRecord, 0, sizeof skaterRecord);
    // Neither number is 0, so styles left over from this skater cannot be mistaken for the default
    // a goalie without a record gets.
    skaterRecord.jerseyStyle = 2;
    skaterRecord.sockStyle = 1;
    tDrawableBiped skater(SKATER);
    skater.pRosterEntry = &skaterRecord;
    tDrawableBiped goalie(GOALIE);
    // The first case starts from a cleared table, where all four styles would show if nothing were
    // hidden. The second has the skater leave jersey 2 and sock 1, and the goalie must turn that
    // into 0 and 0. The fourth expects the same 0 and 0 without any record, and the last repeats
    // the second with fantasy characters.
    const struct {
        bool skaterBefore;
        bool hasRecord;
        int jersey, sock;
        bool fantasy;
    } cases[] = {
        {false, true, 0, 0, false}, {true, true, 0, 0, false}, {true, true, 3, 2, false},
        {true, false, 0, 0, false}, {false, true, 1, 3, false}, {true, true, 0, 0, true},
    };
    FantasyModel keeper{0, nullptr, Tex(12)}, character{0, nullptr, Tex(11)};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skater before " << c.skaterBefore << " record " << c.hasRecord
                                        << " jersey " << c.jersey << " sock " << c.sock << " fantasy "
                                        << c.fantasy);
        // Clearing per case keeps the goalie of one case from preparing the table for the next;
        // only the skater, where asked for, comes before him.
        Clear();
        g_FantasyHandler.m_bFantasyDescValid = c.fantasy;
        // Slot 0 is the goalie's and slot 5 the skater's, matching the roster numbers set below.
        // The entries are ignored while the description is not valid.
        g_FantasyHandler.m_playerDesc[0][0] = &keeper;
        g_FantasyHandler.m_playerDesc[0][5] = &character;
        skater.nTeamType = goalie.nTeamType = 0;
        skater.nRosterNumber = 5;
        goalie.nRosterNumber = 0;
        if (c.skaterBefore)
            HumanHelper::DrawPlayerUpdateStylesAndTextures(&skater, 0);
        record.jerseyStyle = static_cast<uint8_t>(c.jersey);
        record.sockStyle = static_cast<uint8_t>(c.sock);
        goalie.pRosterEntry = c.hasRecord ? &record : nullptr;
        HumanHelper::DrawGoalieUpdateTextures(&goalie);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Hidden(kNames[9 + i]), i != c.jersey) << kNames[9 + i];
            EXPECT_EQ(Hidden(kNames[2 + i]), i != c.jersey) << kNames[2 + i];
            EXPECT_EQ(Hidden(kNames[19 + i]), i != c.sock) << kNames[19 + i];
            EXPECT_EQ(Hidden(kNames[14 + i]), i != c.sock) << kNames[14 + i];
        }
    }
}

TEST_F(HumanMaterialsTest, RefereeShowsHandsInTheRinkAndGlovesInAFantasyArena)
{
    HumanREF.pJERSEY_TEX_R = Tex(20);
    HumanREF.pFACE_TEX_R = Tex(21);
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    tDrawableBiped ref(REFEREE);
    // Everything starts hidden, so hair and hands can only be visible below if the dressing showed
    // them.
    for (int i = 0; i < materialCount; ++i)
        humanMaterials[i].m_uFlags = HM_HIDDEN;
    g_FantasyHandler.m_bFantasyDescValid = false;
    HumanHelper::DrawRefUpdateTextures(&ref);
    EXPECT_EQ(WithTexture(Tex(20)), kJerseyGroup);
    EXPECT_EQ(WithTexture(Tex(21)), kSkinGroup);
    EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
    EXPECT_FALSE(Hidden("hair"));
    // The gloves were hidden to begin with, so this proves that the hands were switched on. The
    // fantasy half proves the switch the other way.
    ExpectHandsShown(true);

    // The referee has no roster slot to look up; he is always the first model the handler holds,
    // so the entry itself is filled in.
    FantasyModel& first = g_FantasyHandler.m_fantasyModel[eFI_PLAYER_A];
    first = FantasyModel{1, nullptr, Tex(22)};
    g_FantasyHandler.m_bFantasyDescValid = true;
    // The table is not cleared in between: the gloves hidden for the rink have to be shown again,
    // and the hands hidden.
    HumanHelper::DrawRefUpdateTextures(&ref);
    EXPECT_EQ(WithTexture(Tex(22)), Union({kJerseyGroup, kGloveGroup, kSkateGroup, {"fantHelmet"}}));
    ExpectHandsShown(false);
}

TEST_F(HumanMaterialsTest, CoachWearsHisSidesUniformAndTheRefereesFace)
{
    HumanHelper::CoachDetails.pUniform[0] = Tex(30);
    HumanHelper::CoachDetails.pUniform[1] = Tex(31);
    HumanREF.pFACE_TEX_R = Tex(21);
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    // A fantasy arena does not change the coaches.
    g_FantasyHandler.m_bFantasyDescValid = true;
    tDrawableBiped coach(COACH);
    // Hidden flags are set anew for each side but textures are not, so the away uniform must
    // replace the home one on every material of the jersey group.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        for (int i = 0; i < materialCount; ++i)
            humanMaterials[i].m_uFlags = HM_HIDDEN;
        coach.nTeamType = side;
        HumanHelper::DrawCoachUpdateTextures(&coach);
        EXPECT_EQ(WithTexture(Tex(30 + side)), kJerseyGroup);
        EXPECT_EQ(WithTexture(Tex(21)), kSkinGroup);
        EXPECT_EQ(WithTexture(Tex(5)), kSkateGroup);
        EXPECT_FALSE(Hidden("hair"));
        ExpectHandsShown(true);
    }
}

// The second call starts from what the first one left, so it has to undo both halves: show the
// gloves and hide the hands.
TEST_F(HumanMaterialsTest, HandsOrGloves)
{
    HumanHelper::DrawPlayerShowHandsNotGloves(true, 0);
    ExpectHandsShown(true);
    HumanHelper::DrawPlayerShowHandsNotGloves(false, 0);
    ExpectHandsShown(false);
    // The trapper is no glove of this rule.
    EXPECT_FALSE(Hidden("glove"));
}

TEST_F(HumanMaterialsTest, InitializeGameElementsClearsBothJerseys)
{
    HumanPLAYER.pHomeTexture = Tex(1);
    HumanPLAYER.pAwayTexture = Tex(2);
    HumanPLAYER.pSKATE_TEX_P = Tex(5);
    HumanHelper::InitializeGameElements();
    EXPECT_EQ(HumanPLAYER.pHomeTexture, nullptr);
    EXPECT_EQ(HumanPLAYER.pAwayTexture, nullptr);
    // Only the jerseys are dropped; the common skate texture has to survive.
    EXPECT_EQ(HumanPLAYER.pSKATE_TEX_P, Tex(5));
}

// Fills the four entries of the surname table. The first three stand for helmet type 1 and the
// fourth for type 2, and 0 means no special helmet.
class SpecialHelmetTest : public HumanMaterialsTest {
protected:
    void SetUp() override
    {
        HumanMaterialsTest::SetUp();
        HumanHelper::SetSpecialGoalieHelmetSurname(0, "Larkspur");
        HumanHelper::SetSpecialGoalieHelmetSurname(1, "Okafor");
        HumanHelper::SetSpecialGoalieHelmetSurname(2, "Vaillancourt");
        HumanHelper::SetSpecialGoalieHelmetSurname(3, "Brandvold");
    }
    void TearDown() override
    {
        // The base fixture keeps no copy of the surname table, so the entries are emptied here or
        // they would still match in later tests.
        for (int i = 0; i < HumanHelper::NUM_SPECIAL_HELMETS; ++i)
            HumanHelper::SetSpecialGoalieHelmetSurname(i, nullptr);
        HumanMaterialsTest::TearDown();
    }
    int TypeOf(const char* surname)
    {
        // Zeroing first removes the rest of a longer name from the call before. A surname as long
        // as the field is copied without a terminator, which the test of the full field depends
        // on.
        std::memset(record.lastName, 0, sizeof record.lastName);
        std::memcpy(record.lastName, surname, std::min(std::strlen(surname), sizeof record.lastName));
        tDrawableBiped goalie(GOALIE);
        goalie.pRosterEntry = &record;
        return HumanHelper::GetSpecialGoalieHelmetType(&goalie);
    }
};

TEST_F(SpecialHelmetTest, SurnamesMatchInAnyLetterCase)
{
    // "Larksp" and "Larkspurs" must both miss, so neither the table's name nor the record's may
    // match as a mere prefix of the other.
    const struct {
        const char* surname;
        int type;
    } cases[] = {{"Larkspur", 1}, {"LARKSPUR", 1}, {"okafor", 1},     {"vAILLANCOURT", 1}, {"Brandvold", 2},
                 {"BRANDVOLD", 2}, {"Larksp", 0},  {"Larkspurs", 0}, {"Smith", 0},        {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TypeOf(c.surname), c.type) << c.surname;
}

TEST_F(SpecialHelmetTest, TableIsConfigurable)
{
    EXPECT_EQ(TypeOf("Smith"), 0);
    // The type belongs to the entry, not to the name: the new surname in entry 3 gets type 2, and
    // the old one no longer matches.
    HumanHelper::SetSpecialGoalieHelmetSurname(3, "smith");
    EXPECT_EQ(TypeOf("SMITH"), 2);
    EXPECT_EQ(TypeOf("Brandvold"), 0);
    // Entries outside the table are ignored; an emptied entry matches nobody.
    HumanHelper::SetSpecialGoalieHelmetSurname(4, "Jones");
    HumanHelper::SetSpecialGoalieHelmetSurname(-1, "Jones");
    EXPECT_EQ(TypeOf("Jones"), 0);
    HumanHelper::SetSpecialGoalieHelmetSurname(0, "");
    // Both names are empty here and would compare equal, yet a goalie without a surname must not
    // get the helmet.
    EXPECT_EQ(TypeOf(""), 0);
    EXPECT_EQ(TypeOf("Larkspur"), 0);
}

TEST_F(SpecialHelmetTest, SurnameFillingItsWholeFieldIsRead)
{
    // Seventeen letters and no terminator inside the record's field.
    HumanHelper::SetSpecialGoalieHelmetSurname(1, "Abcdefghijklmnopq");
    EXPECT_EQ(TypeOf("ABCDEFGHIJKLMNOPQ"), 1);
    // This goalie has no record attached, and the call after it has no biped at all. Both must
    // give 0 rather than read a surname.
    tDrawableBiped nobody(GOALIE);
    EXPECT_EQ(HumanHelper::GetSpecialGoalieHelmetType(&nobody), 0);
    EXPECT_EQ(HumanHelper::GetSpecialGoalieHelmetType(nullptr), 0);
}

// The first seed whose two draws from 0 to 6 satisfy want.
template <class Want>
unsigned SeedWhere(Want want)
{
    for (unsigned seed = 1; seed < 100000; ++seed) {
        // Each draw advances the seed it is given, so the draws work on a copy and the untouched
        // starting value can be returned.
        unsigned copy = seed;
        const int a = bRandom(7, &copy);
        const int b = bRandom(7, &copy);
        if (want(a, b))
            return seed;
    }
    // The failure is recorded, and a usable seed still goes back so that the caller can finish.
    ADD_FAILURE() << "no seed found";
    return 1;
}

// The coaches are drawn at random from the shared default seed and their textures loaded from the
// test disc. A test picks a seed with SeedWhere, stores it in bDefaultSeed and can then tell
// beforehand which two coaches come up.
class CoachTest : public HumanMaterialsTest {
protected:
    void SetUp() override
    {
        HumanMaterialsTest::SetUp();
        StartOnTestDiscTree();
        savedSeed = bDefaultSeed;
    }
    void TearDown() override
    {
        // The textures are released before the disc tree is left and before the base fixture puts
        // back its copy of the coach details.
        HumanHelper::ReleaseCoachTextures();
        bDefaultSeed = savedSeed;
        LeaveTestDiscTree();
        HumanMaterialsTest::TearDown();
    }
    // The coach numbers the two sides got, read back from their names.
    void ExpectCoaches(int home, int away)
    {
        const int coach[2] = {home, away};
        Inventory* inventory = theInventory.FindInventory("cchinv");
        ASSERT_NE(inventory, nullptr);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            char texture[16], name[32];
            // Coach 3 has the texture "coach03" and the full name "coach_coach03". The part before
            // the underscore is returned as the last name and the part after it as the first name.
            std::snprintf(texture, sizeof texture, "coach%02d", coach[side]);
            std::snprintf(name, sizeof name, "coach_coach%02d", coach[side]);
            DadiTexture* uniform = HumanHelper::GetCoachTexture(side);
            ASSERT_NE(uniform, nullptr);
            // Compares pointers: the side must hold the very texture the inventory holds, not
            // another one that looks alike.
            EXPECT_EQ(uniform, inventory->FindTexture(texture));
            EXPECT_EQ(uniform->data.width, 64);
            EXPECT_STREQ(HumanHelper::GetCoachName(side), name);
            EXPECT_STREQ(HumanHelper::GetCoachFirstName(side), texture);
            EXPECT_STREQ(HumanHelper::GetCoachLastName(side), "coach");
        }
    }
    unsigned savedSeed = 0;
};

TEST_F(CoachTest, TwoDifferentCoachesFromTheDefaultSeed)
{
    const unsigned seed = SeedWhere([](int a, int b) { return a != b; });
    unsigned copy = seed;
    // The same two draws are repeated here to predict the result: the first is the home coach, the
    // second the away coach. Afterwards copy holds the state the shared seed must have reached.
    const int a = bRandom(7, &copy);
    const int b = bRandom(7, &copy);
    bDefaultSeed = seed;
    HumanHelper::InitializeCoachTextures();
    ExpectCoaches(a, b);
    // The draw used the shared seed.
    EXPECT_EQ(bDefaultSeed, copy);
    EXPECT_NE(HumanHelper::GetCoachTexture(0), HumanHelper::GetCoachTexture(1));
}

// Both sides never get the same coach. Two draws of 2 give coaches 2 and 3, and two draws of 6
// give 6 and 0, since 7 wraps around.
TEST_F(CoachTest, EqualDrawsGiveTheAwaySideTheNextCoach)
{
    const struct {
        const char* what;
        bool wraps;
    } cases[] = {{"below six", false}, {"six wraps to zero", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned seed =
            SeedWhere([&](int a, int b) { return a == b && (a == 6) == c.wraps; });
        unsigned copy = seed;
        // One draw is enough, because the seed was chosen so that the second equals it.
        const int a = bRandom(7, &copy);
        bDefaultSeed = seed;
        HumanHelper::InitializeCoachTextures();
        ExpectCoaches(a, (a + 1) % 7);
        // Releases the first case's coaches so that the second starts without any.
        HumanHelper::ReleaseCoachTextures();
    }
}

TEST_F(CoachTest, BipedsFindTheirSidesCoachAndReleaseForgetsBoth)
{
    // Different draws leave the two sides with different textures, so a biped sent to the wrong
    // side's coach would be noticed.
    bDefaultSeed = SeedWhere([](int a, int b) { return a != b; });
    HumanHelper::InitializeCoachTextures();
    tDrawableBiped home(COACH), away(COACH), stray(COACH);
    home.nTeamType = 0;
    away.nTeamType = 1;
    // Side 2 has no coach, so the stray gets a null texture and an empty name instead of an entry
    // past the two.
    stray.nTeamType = 2;
    EXPECT_EQ(HumanHelper::GetCoachTexture(&home), HumanHelper::GetCoachTexture(0));
    EXPECT_EQ(HumanHelper::GetCoachTexture(&away), HumanHelper::GetCoachTexture(1));
    EXPECT_STREQ(HumanHelper::GetCoachName(&away), HumanHelper::GetCoachName(1));
    EXPECT_STREQ(HumanHelper::GetCoachFirstName(&home), HumanHelper::GetCoachFirstName(0));
    EXPECT_STREQ(HumanHelper::GetCoachLastName(&away), "coach");
    EXPECT_EQ(HumanHelper::GetCoachTexture(&stray), nullptr);
    EXPECT_STREQ(HumanHelper::GetCoachName(&stray), "");
    EXPECT_EQ(HumanHelper::GetCoachTexture(-1), nullptr);

    // Taken before the reset to show that ResetCoachDetails forgets the home coach only.
    // ReleaseCoachTextures below clears both sides and removes the inventory as well.
    DadiTexture* away0 = HumanHelper::GetCoachTexture(1);
    HumanHelper::ResetCoachDetails();
    EXPECT_EQ(HumanHelper::GetCoachTexture(0), nullptr);
    EXPECT_EQ(HumanHelper::GetCoachTexture(1), away0);

    HumanHelper::ReleaseCoachTextures();
    EXPECT_EQ(theInventory.FindInventory("cchinv"), nullptr);
    EXPECT_EQ(HumanHelper::GetCoachTexture(0), nullptr);
    EXPECT_EQ(HumanHelper::GetCoachTexture(1), nullptr);
}

}  // namespace

namespace {

TEST(FantasyLookupTest, CharacterOfTheBipedsSideAndRosterSlot)
{
    // A handler of its own, so the global one needs no saving.
    FantasyHandler handler;
    FantasyModel home{0, nullptr, Tex(40)}, away{1, nullptr, Tex(41)};
    handler.m_playerDesc[0][0] = &home;
    handler.m_playerDesc[0][22] = &home;
    handler.m_playerDesc[1][7] = &away;
    // Slots 0 and 22 are the two ends of the valid range, 23 and -1 lie just outside it. Side 1
    // slot 8 is valid but empty. A miss of either kind gives no texture and no skates of his own.
    const struct {
        int side, slot;
        DadiTexture* texture;
        bool ownSkates;
    } cases[] = {{0, 0, Tex(40), false}, {0, 22, Tex(40), false}, {1, 7, Tex(41), true}, {1, 8, nullptr, false},
                 {0, 23, nullptr, false}, {0, -1, nullptr, false}, {2, 7, nullptr, false}, {-1, 0, nullptr, false}};
    tDrawableBiped biped(SKATER);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " slot " << c.slot);
        biped.nTeamType = c.side;
        biped.nRosterNumber = static_cast<int16_t>(c.slot);
        EXPECT_EQ(handler.GetPlayerTexture(&biped), c.texture);
        EXPECT_EQ(handler.BipedUsesOwnSkateTexture(&biped), c.ownSkates);
        // Null in every case: a miss has no model, and the models found here were built without a
        // mesh.
        EXPECT_EQ(handler.GetBipPolySkel(&biped), nullptr);
    }
    EXPECT_EQ(handler.GetPlayerTexture(nullptr), nullptr);
    // The referee is the first character, whatever the slots say.
    handler.m_fantasyModel[eFI_PLAYER_A] = FantasyModel{1, nullptr, Tex(42)};
    handler.m_fantasyModel[eFI_PLAYER_B] = FantasyModel{0, nullptr, Tex(43)};
    EXPECT_EQ(handler.GetRefTexture(), Tex(42));
    EXPECT_TRUE(handler.RefUsesOwnSkateTexture());
}

TEST(CoachFilesTest, SevenUniformsOnTheDiscEachInItsOwnColour)
{
    StartOnTestDiscTree();
    // Equal colours collapse into one entry, so the count at the end is seven only if no two
    // uniforms share a colour.
    std::set<uint32_t> colours;
    for (int coach = 0; coach < 7; ++coach) {
        char file[32], name[16];
        std::snprintf(file, sizeof file, "player/coach%02d.ps2", coach);
        std::snprintf(name, sizeof name, "coach%02d", coach);
        SCOPED_TRACE(file);
        ASSERT_EQ(theInventory.LoadFile(file, "coachfiles", 0), 1);
        Inventory* inventory = theInventory.FindInventory("coachfiles");
        ASSERT_NE(inventory, nullptr);
        DadiTexture* uniform = inventory->FindTexture(name);
        ASSERT_NE(uniform, nullptr);
        EXPECT_EQ(uniform->data.BitsPerPixel(), 32);
        // The first texel stands for the whole uniform.
        colours.insert(uniform->ColourAt(0, 0));
        // Drawn fully opaque.
        EXPECT_EQ(uniform->ColourAt(0, 0) >> 24, 0x80u);
        // Each file goes into the same inventory name, so it is emptied before the next one is
        // loaded.
        theInventory.FlushInventory("coachfiles");
    }
    EXPECT_EQ(colours.size(), 7u);
    LeaveTestDiscTree();
}

}  // namespace
