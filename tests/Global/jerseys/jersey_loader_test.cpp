// The jersey loader over a small hand-made archive: item names and the
// default fall-back, the caches, set stamps, stamped backs and damaged items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "Global/src/human/FaceLoaders.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/Global/jerseys/JerseyFixtures.h"
#include "tools/mkdisc/ArchiveWriter.h"

namespace {

using namespace jerseytest;

// Takes a std::string so that tests can join a name from parts before hashing it.
unsigned H(const std::string& name) { return JerseyLoader::GetHash(name.c_str()); }

// Side 0's logo. TestArchive holds its set except the small jersey, so this side mixes its own
// items with one default.
constexpr int kHomeLogo = 5;     // "LOGO005"
// Side 1's logo. The archive has nothing under its name, so this side lives on defaults.
constexpr int kSharedLogo = 40;  // "LOGO040": the common goalie gear

// Fills of the plain textures, to tell items apart.
constexpr uint8_t kDefaultFill = 0x11;
// One texel is enough to tell a team's item (0x22) from a default (0x11).
constexpr uint8_t kTeamFill = 0x22;

// Builds the archive in memory. Without the defaults, a team that lacks an item has nothing to
// fall back on. Stored and streamed entries are mixed so that both ways of reading are used.
Bytes TestArchive(bool withDefaults = true)
{
    ArchiveWriter w;
    if (withDefaults) {
        for (int kind = 0; kind < bt_Numbers; ++kind)
            w.Add(H(JerseyLoader::DEFAULT_ITEMS[kind]), PlainTexture(JerseyLoader::DEFAULT_ITEMS[kind], kDefaultFill),
                  ArchiveWriter::STREAM);
        // The two font kinds follow the plain textures in the kind order and need real font items,
        // so the loop above stops before them.
        w.Add(H("DEF_A09"), NumbersFont(), ArchiveWriter::STREAM);
        w.Add(H("DEF_AAZ"), LettersFont(), ArchiveWriter::STREAM);
    }
    // The home team's set, without its small jersey.
    for (const char* name : {"LOGO005_H", "LOGO005_GStickBlade", "LOGO005_GStick", "LOGO005_GMask",
                             "LOGO005_GPads", "LOGO005_GBlocker", "LOGO005_GGlove", "HELOGO005HA", "gl_LOGO005H"})
        w.Add(H(name), PlainTexture(name, kTeamFill), ArchiveWriter::STORED);
    w.Add(H("LOGO005_H09"), NumbersFont(), ArchiveWriter::STORED);
    w.Add(H("LOGO005_HAZ"), LettersFont(), ArchiveWriter::STREAM);
    // Jerseys of other teams for the cache tests, one of them large.
    for (int t = 10; t < 16; ++t) {
        // Works for two-digit numbers only: 10 gives "LOGO010". The fill is the team's number, so
        // a buffer's first texel names the item it holds.
        const std::string name = "LOGO0" + std::to_string(t) + "_H";
        w.Add(H(name), PlainTexture(name, uint8_t(t)), ArchiveWriter::STORED);
    }
    // 64 texels wide where the others are 8, so it does not fit in a block made for one of them.
    w.Add(H("LOGO020_H"), PlainTexture("LOGO020_H", 20, 64), ArchiveWriter::STORED);
    // A damaged texture: its header claims more texels than it carries.
    w.Add(H("LOGO021_H"), TextureItem("LOGO021_H", 8, 8, std::vector<uint8_t>(64, 3), 64), ArchiveWriter::STORED);
    // A team whose numbers font is cut short.
    Bytes cutFont = NumbersFont();
    // Drops the last 100 bytes, leaving the header claiming more than the item holds.
    cutFont.resize(cutFont.size() - 100);
    w.Add(H("LOGO022_H09"), cutFont, ArchiveWriter::STORED);
    return w.Write();
}

// Gives each test two sides with full rosters and line-ups, but does not start the loader. A test
// calls Start, or makes its own disc and calls Startup itself.
class JerseyLoaderTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        previousGame = cDBGame::mDBGameInstance;
        game = new cDBGame;
        cDBGame::mDBGameInstance = game;
        Team(0)->teamLogoIndex = kHomeLogo;
        Team(1)->teamLogoIndex = kSharedLogo;
        for (int side = 0; side < 2; ++side) {
            for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot) {
                tFEPlayer* p = game->GetPlayer(side, slot);
                // Distinct on both sides while a roster has at most 100 slots: side 0 slot 2 gets
                // 3, side 1 slot 0 gets 101. Backs are found by uid, so a clash would mix up
                // players.
                p->uid = uint16_t(100 * side + slot + 1);
                // Slot 2 wears number 4, which the back test looks for in the texels.
                p->jerseyNum = uint8_t(slot + 2);
                std::snprintf(p->lastName, sizeof p->lastName, "P%c", 'A' + slot);
            }
            tOnIce& onIce = game->mOnIce[side];
            for (int i = 0; i < 5; ++i) {
                // The line-up entries are the five skaters, 0-4 (slots 2-6), followed by the five
                // bench places, 5-9 (slots 7-11).
                onIce.skaters[i] = 2 + i;
                onIce.bench[i] = 7 + i;
            }
            // Slot 0 is the first goalie. Tests put slot 1 here to bring on the backup.
            onIce.goalie = 0;
        }
        // The list is static and would otherwise still hold notices, and buffer pointers, from the
        // test before.
        observed.clear();
        jerseyLoader.Callback = Observe;
    }
    void TearDown() override
    {
        // Shut down while the observer is still set and the game still exists; both are taken away
        // afterwards.
        jerseyLoader.Shutdown();
        jerseyLoader.Callback = nullptr;
        delete game;
        cDBGame::mDBGameInstance = previousGame;
        // The tests with damaged items turn warnings off. Turning them on here also covers a test
        // that an ASSERT ended early.
        eeSetWarningsQuiet(false);
        FileSystemTest::TearDown();
    }

    // A disc with the archive; the loader started on it with both sides
    // set and every read in.
    void Start(const Bytes& archive)
    {
        UseDataRootDisc({{"jerseys/jerseys.cmn", archive}});
        jerseyLoader.Startup();
        // An ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(jerseyLoader.pFile, nullptr);
        ASSERT_FALSE(jerseyLoader.IsLoading());
    }

    tFETeam* Team(int side) { return game->GetTeam(side); }
    tFEPlayer* Player(int side, int slot) { return game->GetPlayer(side, slot); }
    // The buffer last asked for in the list, or null after a purge.
    TextureBuffer* Recent(int side, BufferType type) { return jerseyLoader.List[side][type].pRecent; }

    // Keeps the pointer, not a copy: a buffer read through a notice shows its state now, not its
    // state when the notice was sent.
    static void Observe(TextureBuffer* buffer, JerseyAction action) { observed.push_back({buffer, action}); }
    struct Notice {
        TextureBuffer* buffer;
        JerseyAction action;
    };
    static std::vector<Notice> observed;

    cDBGame* game = nullptr;
    cDBGame* previousGame = nullptr;
};
std::vector<JerseyLoaderTest::Notice> JerseyLoaderTest::observed;

// A 256 x 256 back whose texels all hold `fill`.
struct TestBack {
    // The 1024 bytes after the texels are room for a palette of 256 entries of four bytes. They
    // get the same fill.
    explicit TestBack(uint8_t fill) : texels(256 * 256 + 1024, fill)
    {
        DadiTextureData h{};
        h.vramOver64 = -1;
        // 256 / 64 = 4, and 2 to the power 8 is 256; these fields must agree with the width and
        // height.
        h.widthOver64 = 4;
        h.pixelFormat = PSMT8;
        h.width = h.height = 256;
        h.log2width = h.log2height = 8;
        // The texture works on the vector's own memory, which is how At sees what was stamped. The
        // vector must not be resized afterwards.
        texture.SetTextureInfo(&h, texels.data(), false);
    }
    uint8_t At(int x, int y) const { return texels[size_t(y) * 256 + x]; }
    std::vector<uint8_t> texels;
    DadiTexture texture;
};

// Texel (i, j) of a glyph's box, counted from its top left in the font,
// lands at column 255 - x - i and row y + (height - 1 - j): half a turn.
void ExpectGlyph(const TestBack& back, int x, int y, int w, int h, uint8_t fill,
                 uint8_t (*texel)(int, int, int), int which, const char* what)
{
    // Checks the whole box, including the texels the glyph leaves clear. For a box 8 high at x =
    // 124, y = 10, texel (0, 0) is looked for at column 131, row 17.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t source = texel(which, i, j);
            // Source value 0 is transparent: the back must still show its fill there.
            const uint8_t expected = source != 0 ? source : fill;
            ASSERT_EQ(back.At(255 - x - i, y + (h - 1 - j)), expected) << what << " texel " << i << "," << j;
        }
}

// Counts the changed texels. Compared with the number a stamp should set, it catches anything
// written outside the glyph boxes.
int CountNot(const TestBack& back, uint8_t fill)
{
    int n = 0;
    // Covers the 256 x 256 texels only, not the palette bytes behind them.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            n += back.At(x, y) != fill;
    return n;
}

}  // namespace

// The hash is h x 33 + character in 32 bits, starting from all bits set, with letters lowered
// first.
TEST(JerseyHash, LowersLettersAndStartsWithAllBitsSet)
{
    EXPECT_EQ(JerseyLoader::GetHash(""), 0xFFFFFFFFu);
    // (2^32 - 1) x 33 + 'a' wraps to 'a' - 33.
    EXPECT_EQ(JerseyLoader::GetHash("a"), 64u);
    // Carries on from the hash of "a": 64 x 33 + 98 = 2210.
    EXPECT_EQ(JerseyLoader::GetHash("ab"), 64u * 33 + 'b');
    EXPECT_EQ(JerseyLoader::GetHash("LOGO005_H"), JerseyLoader::GetHash("logo005_h"));
    EXPECT_NE(JerseyLoader::GetHash("LOGO005_H"), JerseyLoader::GetHash("LOGO005_A"));
}

TEST_F(JerseyLoaderTest, ASetIsNamedFromTeamJerseyAndGoalieCodes)
{
    Start(TestArchive());
    // Side 0: "LOGO005" at home. Side 1: logo 40 away, whose goalie gear,
    // helmet and glove are the common ones.
    const char* const expected[2][bt_Back] = {
        {"LOGO005_H", "LOGO005_H_sm", "LOGO005_GStickBlade", "LOGO005_GStick", "LOGO005_GMask", "LOGO005_GPads",
         "LOGO005_GBlocker", "LOGO005_GGlove", "HELOGO005HA", "gl_LOGO005H", "LOGO005_H09", "LOGO005_HAZ"},
        {"LOGO040_A", "LOGO040_A_sm", "def_GStickBlade", "def_GStick", "def_GMask", "def_GPads", "def_GBlocker",
         "def_GGlove", "HEdefAA", "gl_defA", "LOGO040_A09", "LOGO040_AAZ"},
    };
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < bt_Back; ++kind) {
            const TextureBuffer* b = Recent(side, BufferType(kind));
            ASSERT_NE(b, nullptr) << side << " " << kind;
            // Checks the name asked for, not the item read. Side 1 has nothing of its own here,
            // yet DesiredID keeps its names after the fall-back.
            EXPECT_EQ(b->DesiredID, H(expected[side][kind])) << expected[side][kind];
        }
    // Holds the stamp of the set requested last, so side 1's is the one left.
    EXPECT_EQ(jerseyLoader.LoadingTeamTexID, H("LOGO040_A"));
}

TEST_F(JerseyLoaderTest, JerseyCodesComeFromTheJerseyAndTheHeritageTable)
{
    Start(TestArchive());
    Team(0)->id = 0;    // heritage 1995 and 1998
    Team(1)->id = 1;    // no heritage jerseys
    const struct {
        int side;
        JerseyID jersey;
        const char* code;
    } cases[] = {
        {0, JID_Home, "H"},        {0, JID_CustomHome, "H"}, {0, JID_Away, "A"},
        {0, JID_CustomAway, "A"},  {0, JID_Third, "3"},      {0, JID_Heritage1, "95"},
        {0, JID_Heritage2, "98"},
        {0, JID_Heritage3, "H"},   // not in the table: the home jersey
        {1, JID_Heritage1, "H"},
    };
    for (const auto& c : cases) {
        char team[JerseyLoader::CODE_SIZE], jersey[JerseyLoader::CODE_SIZE], goalie[JerseyLoader::CODE_SIZE];
        // Slot 0 is in goal on both sides, so the goalie code is empty, giving names such as
        // "LOGO005_GMask".
        jerseyLoader.ResolveTeamStrings(c.side, c.jersey, Team(c.side), team, jersey, goalie);
        EXPECT_STREQ(jersey, c.code) << c.jersey;
        EXPECT_STREQ(team, c.side == 0 ? "LOGO005" : "LOGO040");
        EXPECT_STREQ(goalie, "");
    }
    // A heritage set is loaded under its year.
    jerseyLoader.SetTeamJersey(0, JID_Heritage2, Team(0));
    // The year takes the place of the "H" or "A" in each name: "LOGO005" and "98" give
    // "LOGO005_98", and for the helmet "HELOGO00598A".
    EXPECT_EQ(Recent(0, bt_PlayerJersey)->DesiredID, H("LOGO005_98"));
    EXPECT_EQ(Recent(0, bt_Helmet)->DesiredID, H("HELOGO00598A"));
    // A logo past the table names nothing: the defaults.
    Team(1)->teamLogoIndex = 200;
    char team[JerseyLoader::CODE_SIZE], jersey[JerseyLoader::CODE_SIZE], goalie[JerseyLoader::CODE_SIZE];
    // An index past the end must give an empty code rather than read outside the logo table.
    jerseyLoader.ResolveTeamStrings(1, JID_Home, Team(1), team, jersey, goalie);
    EXPECT_STREQ(team, "");
}

TEST_F(JerseyLoaderTest, TeamHeadsAreAskedForTheNineDressedPlayers)
{
    ArchiveWriter faces;
    // The pack holds nothing but the default, so each player's own face is missing and the default
    // stands in for it.
    faces.Add(H("default"), PlainTexture("default", 1), ArchiveWriter::STORED);
    UseDataRootDisc({{"jerseys/jerseys.cmn", TestArchive()}, {"Heads/Faces.pck", faces.Write()}});
    // 23 buffers are more than the eight players asked for, so none is reused and the buffer order
    // is the order of asking.
    ASSERT_TRUE(faceTextureLoader.Init("Heads\\Faces.pck", 23));
    faceTextureLoader.DefaultHashValue = H("default");
    game->mOnIce[0].skaters[3] = -1;   // an empty entry is passed over
    // Startup is not run in this test, so the loader has to be given its game by hand.
    jerseyLoader.pDBGame = game;
    jerseyLoader.LoadTeamHeads(0);
    std::vector<uint32_t> asked;
    for (long i = 0; i < faceTextureLoader.BufferCount; ++i)
        if (faceTextureLoader.pBuffer[i].Status != BUF_FREE)
            asked.push_back(faceTextureLoader.pBuffer[i].PlayerID);
    // Entries 0-2 and 4 (slots 2-4 and 6), 7-9 (slots 9-11) and the goalie
    // (slot 0); entries 5 and 6 (slots 7 and 8) are not dressed.
    std::vector<uint32_t> expected;
    // The goalie comes last. Slot 5 is absent because its entry, skater 3, was emptied above.
    for (int slot : {2, 3, 4, 6, 9, 10, 11, 0})
        expected.push_back(ItemLoader::OwnerKey(Player(0, slot), 0));
    EXPECT_EQ(asked, expected);
    // The reads have to be finished before the face loader is closed.
    jerseyLoader.WaitFiles();
    EXPECT_FALSE(faceTextureLoader.IsBusy()) << "the wait covers the face loaders";
    // The fixture only shuts down the jersey loader, so a test that opens the face loader closes
    // it itself.
    faceTextureLoader.Close();
}

TEST_F(JerseyLoaderTest, AMissingItemLoadsItsKindsDefault)
{
    Start(TestArchive());
    const TextureBuffer* small = Recent(0, bt_PlayerJerseyLR);
    ASSERT_NE(small, nullptr);
    // DesiredID stays the team's name while LoadedID tells which item came in. Asking for the same
    // name again can therefore still be matched to this buffer.
    EXPECT_EQ(small->DesiredID, H("LOGO005_H_sm"));
    EXPECT_EQ(small->LoadedID, H("DEF_A_SM"));
    ASSERT_EQ(small->Status, BS_Loaded);
    ASSERT_NE(small->Texture(), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(small->Texture()->pTexels)[0], kDefaultFill);

    // The team's own item where it has one.
    const TextureBuffer* jersey = Recent(0, bt_PlayerJersey);
    EXPECT_EQ(jersey->LoadedID, jersey->DesiredID);
    // Index 63 is the last texel of the 8 x 8 texture, so the item was read to its end.
    EXPECT_EQ(static_cast<uint8_t*>(jersey->Texture()->pTexels)[63], kTeamFill);
    EXPECT_EQ(jerseyLoader.GetTexture(0, bt_PlayerJersey), jersey->Texture());
    EXPECT_EQ(jersey->Texture()->data.width, 8);
    // The fonts are fonts: their records and texture from the item.
    const tFontInfo* numbers = Recent(0, bt_Numbers)->Font();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->firstAscii, '0');
    EXPECT_EQ(numbers->numAscii, 10);
    EXPECT_EQ(numbers->GetU(), 64);
}

TEST_F(JerseyLoaderTest, NoItemAndNoDefaultGivesNull)
{
    Start(TestArchive(false));
    // With nothing to read, no buffer is handed out and no read is started, as the next check
    // shows.
    EXPECT_EQ(jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO099_H"), nullptr), nullptr);
    EXPECT_FALSE(jerseyLoader.IsLoading());
    // The side of logo 40 has nothing at all in this archive.
    EXPECT_EQ(jerseyLoader.GetTexture(1, bt_PlayerJersey), nullptr);
    // A stamp of 0 accepts a set with any stamp, yet a side without items still does not count as
    // loaded.
    EXPECT_FALSE(jerseyLoader.TeamTexturesLoaded(1, 0));
}

TEST_F(JerseyLoaderTest, TheBackupGoalieOnTheIceWearsTheSecondGear)
{
    Start(TestArchive());
    // LoadActiveGoalieJersey is told only the side, so the jerseys being worn are put in the game
    // first.
    game->mJerseys[0] = JID_Home;
    game->mJerseys[1] = JID_Away;
    const char* const team[2] = {"LOGO005", "def"};
    const char* const stamp[2] = {"LOGO005_H", "LOGO040_A"};
    // In the order of the goalie kinds from bt_GoalieBlade on, because g indexes both.
    const char* const pieces[6] = {"StickBlade", "Stick", "Mask", "Pads", "Blocker", "Glove"};
    for (int side = 0; side < 2; ++side) {
        game->mOnIce[side].goalie = 1;
        jerseyLoader.LoadActiveGoalieJersey(side);
        for (int g = 0; g < 6; ++g) {
            const std::string name = std::string(team[side]) + "_G2" + pieces[g];
            // The archive has no "_G2" items, so LoadedID would not show the choice of gear. The
            // name asked for does.
            EXPECT_EQ(Recent(side, BufferType(bt_GoalieBlade + g))->DesiredID, H(name)) << name;
        }
        // The goalie lists were emptied first: one buffer each in use.
        int inUse = 0;
        // Had the list not been emptied, the first goalie's blade would still be there and the
        // count would be 2.
        for (int i = 0; i < jerseyLoader.CacheSize; ++i)
            inUse += jerseyLoader.List[side][bt_GoalieBlade].pList[i].Status != BS_Free;
        EXPECT_EQ(inUse, 1);
        jerseyLoader.WaitFiles();
        // The new gear carries the side's stamp: the set is whole again.
        EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(side, H(stamp[side])));

        // The same gear again changes nothing.
        TextureBuffer* blade = Recent(side, bt_GoalieBlade);
        // The call has to notice that the gear is already right. Emptying the lists again would
        // put the goalie without textures until the reads were done.
        jerseyLoader.LoadActiveGoalieJersey(side);
        EXPECT_EQ(Recent(side, bt_GoalieBlade), blade);
        EXPECT_EQ(blade->Status, BS_Loaded);
        EXPECT_FALSE(jerseyLoader.IsLoading());
    }
}

TEST_F(JerseyLoaderTest, ARepeatedRequestWhileLoadingIsOneRead)
{
    Start(TestArchive());
    // Drops the notices from starting up, so the count below covers this test's item only.
    observed.clear();
    TextureBuffer* first = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO010_H"), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Status, BS_Loading);
    // The buffer is already the list's recent one, but its texture is withheld until the read is
    // in.
    EXPECT_EQ(jerseyLoader.GetTexture(0, bt_PlayerJersey), nullptr) << "a half-read item is not handed out";
    const uint32_t alloc = first->AllocNumber;
    TextureBuffer* second = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO010_H"), nullptr);
    EXPECT_EQ(second, first);
    // Each request gives the buffer a newer number, even one that starts no read. The age used for
    // reuse is therefore that of the last request, not of the load.
    EXPECT_EQ(second->AllocNumber, alloc + 1);
    jerseyLoader.WaitFiles();
    int loads = 0;
    for (const Notice& n : observed)
        loads += n.buffer == first && n.action == Action_Loaded;
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(static_cast<uint8_t*>(first->Texture()->pTexels)[0], 10);
}

TEST_F(JerseyLoaderTest, TheBufferRequestedLongestAgoIsReused)
{
    Start(TestArchive());
    // Side 0's jersey list holds "LOGO005_H" already; four more fill it.
    TextureBuffer* byTeam[16] = {};
    // Indexed by logo number. "LOGO005_H" was asked for at start-up and is the oldest of the five.
    byTeam[5] = Recent(0, bt_PlayerJersey);
    for (int t = 10; t < 14; ++t) {
        byTeam[t] = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO0" + std::to_string(t) + "_H"), nullptr);
        ASSERT_NE(byTeam[t], nullptr);
    }
    jerseyLoader.WaitFiles();
    for (int t : {5, 10, 11, 12, 13})
        for (int u : {5, 10, 11, 12, 13}) {
            if (t == u)
                continue;
            // Five items in five different buffers: nothing was reused while the list still had
            // room.
            ASSERT_NE(byTeam[t], byTeam[u]);
        }

    // Asking for 5 again makes 10 the oldest; 14 takes its buffer.
    EXPECT_EQ(jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO005_H"), nullptr), byTeam[5]);
    // The requests ran 5, 10, 11, 12, 13, 5, so the one longest ago is now 10.
    TextureBuffer* reused = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO014_H"), nullptr);
    EXPECT_EQ(reused, byTeam[10]);
    jerseyLoader.WaitFiles();
    EXPECT_EQ(static_cast<uint8_t*>(reused->Texture()->pTexels)[0], 14);
    // A larger item gets a larger block in the oldest buffer (now 11's).
    TextureBuffer* big = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO020_H"), nullptr);
    EXPECT_EQ(big, byTeam[11]);
    jerseyLoader.WaitFiles();
    EXPECT_EQ(big->Texture()->data.width, 64);
    // The last texel of 64 x 64, index 4095, shows that the whole larger item arrived.
    EXPECT_EQ(static_cast<uint8_t*>(big->Texture()->pTexels)[64 * 64 - 1], 20);
    EXPECT_GE(big->DataSize, big->ItemSize + 128);
}

TEST_F(JerseyLoaderTest, ABufferStillLoadingFinishesBeforeItsBlockIsReplaced)
{
    Start(TestArchive());
    // Asked for again below, so that it becomes the newest buffer and loading[0] the oldest.
    TextureBuffer* held = Recent(0, bt_PlayerJersey);
    TextureBuffer* loading[4] = {};
    for (int t = 10; t < 14; ++t)
        loading[t - 10] = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO0" + std::to_string(t) + "_H"), nullptr);
    EXPECT_EQ(jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO005_H"), nullptr), held);
    // Nothing has serviced the file system since the requests, so the reads are still under way.
    ASSERT_EQ(loading[0]->Status, BS_Loading);
    // From here on the first notice must come from the request for the large item.
    observed.clear();

    // The oldest buffer is still reading a small item when a large one
    // needs its place: the small read lands first, then the block goes.
    TextureBuffer* big = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO020_H"), nullptr);
    // LoadItem itself waits for the old read. Replacing the block earlier would leave that read
    // writing into memory already given up.
    ASSERT_EQ(big, loading[0]);
    ASSERT_FALSE(observed.empty());
    EXPECT_EQ(observed.front().buffer, big);
    EXPECT_EQ(observed.front().action, Action_Loaded);
    EXPECT_EQ(big->Status, BS_Loading);
    // The old block is set aside, not freed, until the new item is in and the texture has been
    // pointed at it.
    EXPECT_NE(big->pRetiredData, nullptr) << "the texture still points into the old block";
    jerseyLoader.WaitFiles();
    EXPECT_EQ(big->pRetiredData, nullptr);
    EXPECT_EQ(big->LoadedID, H("LOGO020_H"));
    EXPECT_EQ(big->Texture()->data.width, 64);
    EXPECT_EQ(static_cast<uint8_t*>(big->Texture()->pTexels)[64 * 64 - 1], 20);
    // The other buffer that was loading still receives its own item unharmed.
    EXPECT_EQ(static_cast<uint8_t*>(loading[1]->Texture()->pTexels)[0], 11);
}

TEST_F(JerseyLoaderTest, TheSetIsCompleteWhenEveryKindCarriesItsStamp)
{
    UseDataRootDisc({{"jerseys/jerseys.cmn", TestArchive()}});
    jerseyLoader.Startup();
    const unsigned stamp = H("LOGO005_H");
    jerseyLoader.SetTeamJersey(0, JID_Home, Team(0));
    // Asking for the set already held starts no reads, so it is whole at once.
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(0, stamp)) << "every item was in already";
    // 0 means whatever stamp the side carries.
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(0, 0));

    // Another jersey for side 0: not whole until its items are in, and the
    // old stamp no longer describes the side.
    Team(0)->teamLogoIndex = 10;
    jerseyLoader.SetTeamJersey(0, JID_Home, Team(0));
    EXPECT_FALSE(jerseyLoader.TeamTexturesLoaded(0, H("LOGO010_H")));
    jerseyLoader.WaitFiles();
    // Logo 10 has only a jersey in the archive. The other kinds are defaults, and they carry the
    // set's stamp just the same.
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(0, H("LOGO010_H")));
    EXPECT_FALSE(jerseyLoader.TeamTexturesLoaded(0, stamp));
    EXPECT_EQ(Recent(0, bt_PlayerJersey)->TeamTexID, H("LOGO010_H"));
}

TEST_F(JerseyLoaderTest, NumbersAreStampedCentredAndTurnedHalfATurn)
{
    Start(TestArchive());
    // The top row of the digits: the centre row less half their height.
    const int y = JerseyLoader::NUMERAL_CENTER_Y - kDigitH / 2;
    struct Case {
        unsigned number;
        int digits[2];
        int count;
    } cases[] = {
        {0, {0, 0}, 2},    // "00"
        {7, {7, 0}, 1},    // alone, centred on its own advance
        {42, {4, 2}, 2},   // the two advances centred
        {255, {2, 5}, 2},  // only the first two characters
    };
    for (const Case& c : cases) {
        // A fresh back for each number, so the count of changed texels is that number's alone.
        TestBack back(0x3F);
        jerseyLoader.StampJerseyNumber(c.number, 0, &back.texture);
        int width = DigitAdvance(c.digits[0]);
        if (c.count == 2)
            width += DigitAdvance(c.digits[1]);
        // The pen position before the half turn; ExpectGlyph turns it. Centring goes by the sum of
        // the advances, not by the width of the boxes.
        int x = 128 - width / 2;
        ExpectGlyph(back, x, y, kDigitW, kDigitH, 0x3F, DigitTexel, c.digits[0], "first digit");
        int stamped = 0;
        for (int j = 0; j < kDigitH; ++j)
            for (int i = 0; i < kDigitW; ++i)
                stamped += DigitTexel(c.digits[0], i, j) != 0;
        if (c.count == 2) {
            // The second digit starts one advance after the first, which need not be the width of
            // the glyph's box.
            x += DigitAdvance(c.digits[0]);
            ExpectGlyph(back, x, y, kDigitW, kDigitH, 0x3F, DigitTexel, c.digits[1], "second digit");
            for (int j = 0; j < kDigitH; ++j)
                for (int i = 0; i < kDigitW; ++i)
                    stamped += DigitTexel(c.digits[1], i, j) != 0;
        }
        // The count works because the digits' texels differ from the fill and the two boxes do not
        // cover each other.
        EXPECT_EQ(CountNot(back, 0x3F), stamped) << "number " << c.number << ": nothing else is touched";
    }
}

TEST_F(JerseyLoaderTest, ANameAdvancesFourAtABlankOrApostrophe)
{
    Start(TestArchive());
    const int y = JerseyLoader::NAME_CENTER_Y - 6 / 2;
    TestBack back(0x3F);
    // Lower and upper case are mixed on purpose: both are drawn with the capitals' glyphs.
    jerseyLoader.StampJerseyName("ab c'D", 0, &back.texture);
    // Width: four letters of 6 and two gaps of 4.
    int x = 128 - (4 * kLetterAdvance + 2 * 4) / 2;
    // Width 4 x 6 + 2 x 4 = 32, so the pen starts at 112. The letters then stand at 112, 118, 128
    // and 138, and the name ends at 144.
    const struct {
        char letter;
        int gapBefore;
    } letters[] = {{'A', 0}, {'B', 0}, {'C', 4}, {'D', 4}};
    for (const auto& l : letters) {
        x += l.gapBefore;
        ExpectGlyph(back, x, y, 4, 6, 0x3F, LetterTexel, l.letter - 'A', std::string(1, l.letter).c_str());
        x += kLetterAdvance;
    }
    // Each letter fills its whole 4 x 6 box, 24 texels, and the gaps draw nothing.
    EXPECT_EQ(CountNot(back, 0x3F), 4 * 24);
}

TEST_F(JerseyLoaderTest, ABackIsComposedOnceFontsAreInAndCachedPerPlayer)
{
    UseDataRootDisc({{"jerseys/jerseys.cmn", TestArchive()}});
    jerseyLoader.Startup();
    Team(0)->teamLogoIndex = 10;   // its fonts are the defaults
    jerseyLoader.SetTeamJersey(0, JID_Home, Team(0));
    // The fonts are only just asked for, which is the state the next two checks need.
    ASSERT_EQ(Recent(0, bt_Numbers)->Status, BS_Loading);
    EXPECT_EQ(jerseyLoader.BuildBack(0, Player(0, 2)), nullptr) << "the fonts are still loading";
    EXPECT_EQ(jerseyLoader.GetTexture(0, bt_Back, Player(0, 2)), nullptr);
    jerseyLoader.WaitFiles();

    TextureBuffer* back = jerseyLoader.BuildBack(0, Player(0, 2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Status, BS_Loaded);
    // The same buffer comes back for the same player instead of a second one.
    EXPECT_EQ(jerseyLoader.BuildBack(0, Player(0, 2)), back);
    DadiTexture* texture = jerseyLoader.GetTexture(0, bt_Back, Player(0, 2));
    ASSERT_EQ(texture, back->Texture());
    EXPECT_EQ(texture->data.width, 256);
    EXPECT_EQ(texture->data.pixelFormat, PSMT8);
    // The numbers font's palette, and the number 4 stamped where it belongs.
    EXPECT_EQ(std::memcmp(texture->GetClut(), Recent(0, bt_Numbers)->Font()->texture->GetClut(), 1024), 0);
    const uint8_t* texels = static_cast<uint8_t*>(texture->pTexels);
    const int x = 128 - DigitAdvance(4) / 2, y = JerseyLoader::NUMERAL_CENTER_Y - kDigitH / 2;
    // Texel (1, 0) is in the top row of the font's digit, and the half turn puts it in the bottom
    // row of the stamped one.
    EXPECT_EQ(texels[(y + kDigitH - 1) * 256 + 255 - x - 1], DigitTexel(4, 1, 0));

    // Eight more players fill the nine backs; a tenth gets none.
    for (int slot = 3; slot < 11; ++slot)
        ASSERT_NE(jerseyLoader.BuildBack(0, Player(0, slot)), nullptr) << slot;
    // Backs are not reused like items: when all nine are taken, a new player is refused.
    EXPECT_EQ(jerseyLoader.BuildBack(0, Player(0, 11)), nullptr);
    EXPECT_NE(jerseyLoader.BuildBack(0, Player(0, 5)), nullptr) << "a player with a back keeps it";

    // Purging frees every back; the textures stay for the next ones.
    jerseyLoader.Purge();
    for (int i = 0; i < JerseyLoader::NUM_BACKS; ++i) {
        const TextureBuffer& b = jerseyLoader.List[0][bt_Back].pList[i];
        EXPECT_EQ(b.Status, BS_Free);
        EXPECT_EQ(b.PlayerID, TextureBuffer::NO_ID);
        EXPECT_NE(b.pTexture, nullptr);
    }
    EXPECT_EQ(Recent(0, bt_Numbers), nullptr);
    // Backs are free again at this point, so the null can only come from the missing fonts.
    EXPECT_EQ(jerseyLoader.BuildBack(0, Player(0, 11)), nullptr) << "no fonts after a purge";
}

TEST_F(JerseyLoaderTest, ActiveBacksAreTheNineDressedPlayersOfEachSide)
{
    Start(TestArchive());
    // Bench place 1 is entry 6, and bench place 3 below is entry 8. Slots 8 and 10 are thus
    // emptied.
    game->mOnIce[0].bench[1] = -1;   // entry 6 is never dressed anyway
    game->mOnIce[0].bench[3] = -1;   // an empty entry is passed over
    jerseyLoader.BuildActiveBacks();
    std::vector<uint32_t> shown;
    for (int i = 0; i < JerseyLoader::NUM_BACKS; ++i) {
        // Backs are taken in list order, so reading the list from the front gives the order in
        // which they were built, goalie last.
        const TextureBuffer& b = jerseyLoader.List[0][bt_Back].pList[i];
        if (b.Status == BS_Loaded)
            shown.push_back(b.PlayerID);
    }
    // Entries 0-4 (slots 2-6), 7 (slot 9), 9 (slot 11) and the goalie (slot 0).
    const std::vector<uint32_t> expected = {Player(0, 2)->uid, Player(0, 3)->uid, Player(0, 4)->uid,
                                            Player(0, 5)->uid, Player(0, 6)->uid, Player(0, 9)->uid,
                                            Player(0, 11)->uid, Player(0, 0)->uid};
    EXPECT_EQ(shown, expected);
}

TEST_F(JerseyLoaderTest, PurgeKeepsTheFirstBufferOfEachKindAndTellsTheObserver)
{
    Start(TestArchive());
    TextureBuffer* other = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO010_H"), nullptr);
    jerseyLoader.WaitFiles();
    // The purge treats the first buffer of a list differently, so this test needs one that is not
    // the first.
    ASSERT_NE(other, &jerseyLoader.List[0][bt_PlayerJersey].pList[0]);
    TextureBuffer* first = &jerseyLoader.List[0][bt_PlayerJersey].pList[0];
    // Remembered to show that the same texture object stays, not that a new one is made.
    void* firstTexture = first->pTexture;
    observed.clear();
    jerseyLoader.Purge();
    bool toldOther = false;
    for (const Notice& n : observed)
        toldOther |= n.buffer == other && n.action == Action_BeforeDeletion;
    // The observer hears of it before the texture is deleted, while it can still let go of its own
    // pointers to it.
    EXPECT_TRUE(toldOther);
    EXPECT_EQ(other->Status, BS_Free);
    EXPECT_EQ(other->pTexture, nullptr);
    EXPECT_EQ(other->pData, nullptr);
    EXPECT_EQ(first->Status, BS_Free);
    EXPECT_EQ(first->DesiredID, TextureBuffer::NO_ID);
    EXPECT_EQ(first->pTexture, firstTexture) << "the first buffer keeps its texture";
    // The first buffer's block stays as well; only its status and ids are cleared.
    EXPECT_NE(first->pData, nullptr);

    // The set loads again into the buffers the purge left.
    jerseyLoader.LoadBothTeams();
    jerseyLoader.WaitFiles();
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(0, H("LOGO005_H")));
}

TEST_F(JerseyLoaderTest, ADamagedTextureItemGivesNoTexture)
{
    Start(TestArchive());
    eeSetWarningsQuiet(true);
    TextureBuffer* b = jerseyLoader.LoadItem(0, bt_PlayerJersey, H("LOGO021_H"), nullptr);
    ASSERT_NE(b, nullptr);
    jerseyLoader.WaitFiles();
    // Loaded tells only that the read is finished. The item's contents are checked after that, so
    // a buffer can be loaded and have no texture.
    EXPECT_EQ(b->Status, BS_Loaded);
    EXPECT_EQ(b->pTexture, nullptr);
    EXPECT_EQ(jerseyLoader.GetTexture(0, bt_PlayerJersey), nullptr);
}

TEST_F(JerseyLoaderTest, ADamagedFontStampsNoBack)
{
    Start(TestArchive());
    eeSetWarningsQuiet(true);
    Team(0)->teamLogoIndex = 22;
    jerseyLoader.SetTeamJersey(0, JID_Home, Team(0));
    jerseyLoader.WaitFiles();
    const TextureBuffer* numbers = Recent(0, bt_Numbers);
    // The default is used when an item is missing, not when it is damaged, so the team's own cut
    // font is the one in place.
    ASSERT_EQ(numbers->LoadedID, H("LOGO022_H09"));
    EXPECT_EQ(numbers->Status, BS_Loaded);
    ASSERT_NE(numbers->Font(), nullptr);
    // The font object exists but has no characters. Code that uses it must go by numAscii and not
    // only by the pointer.
    EXPECT_EQ(numbers->Font()->numAscii, 0);
    EXPECT_EQ(jerseyLoader.BuildBack(0, Player(0, 2)), nullptr);
    TestBack back(0x3F);
    jerseyLoader.StampJerseyNumber(42, 0, &back.texture);
    // Looking up a digit in the empty font finds no glyph, so the back is left untouched.
    EXPECT_EQ(CountNot(back, 0x3F), 0);
}

TEST_F(JerseyLoaderTest, ItemsHeldInBufferDataAreCheckedAgainstTheirSize)
{
    Start(TestArchive());
    eeSetWarningsQuiet(true);
    // A buffer whose data is a texture item cut short by one texel, and one
    // whose name chunk claims to run past the item.
    const Bytes good = PlainTexture("ok", 5);
    struct Case {
        const char* what;
        Bytes item;
        bool texture;
    } cases[] = {
        {"whole", good, true},
        {"cut short", Bytes(good.begin(), good.end() - 1), false},
        {"too short for a header", Bytes(good.begin(), good.begin() + 10), false},
    };
    Bytes wild = good;
    wild[13] = 0xF0;   // the name chunk's size, far past the item
    // Stands outside the loader, so the item check can be run on bytes in memory without an
    // archive.
    TextureBuffer buffer;
    for (Case& c : cases) {
        // The data still belongs to the case's vector; the buffer only borrows it.
        buffer.pData = reinterpret_cast<char*>(c.item.data());
        buffer.ItemSize = uint32_t(c.item.size());
        buffer.TextureLoaded();
        EXPECT_EQ(buffer.pTexture != nullptr, c.texture) << c.what;
        // Each texture is deleted and its pointer cleared, so the next case cannot pass on the
        // texture of the one before.
        delete buffer.Texture();
        buffer.pTexture = nullptr;
    }
    buffer.pData = reinterpret_cast<char*>(wild.data());
    buffer.ItemSize = uint32_t(wild.size());
    buffer.TextureLoaded();
    EXPECT_EQ(buffer.pTexture, nullptr);
    // The bytes belong to `wild`, so the pointer is taken out before the buffer itself goes away.
    buffer.pData = nullptr;
}
