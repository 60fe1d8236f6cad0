// The test disc's jersey archive through the jersey loader: every league
// team's home and away set is there, a match's two sides load their own
// items, and a back stamped with a team's fonts is legible.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Global/src/db/DBFEHelpers.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/resources/FontInfo.h"
#include "Global/src/jerseys/JerseyLoader.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/JerseyFiles.h"
#include "tools/mkdisc/League.h"

namespace {

// Takes a std::string so that names joined from a team code and a piece can be hashed directly.
// Upper and lower case hash alike.
unsigned H(const std::string& name) { return JerseyLoader::GetHash(name.c_str()); }

// The literal names below rest on these numbers: team 3 is "LOGO003" and team 17 is "LOGO017".
// Change them together.
constexpr int kHomeTeam = 3, kAwayTeam = 17;

// Runs the global jerseyLoader on the built test disc. The loader and the current game outlive a
// single test, so TearDown has to undo both.
class JerseyDiscTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        // The disc directory has to be set before Startup, which opens the jersey archive and
        // reads from it.
        iopSetHostDirectory(KREXPRO_TEST_DISC_DIR);
        bFileInit();
        previousGame = cDBGame::mDBGameInstance;
        game = new cDBGame;
        // The game is made current and given its logos, players and goalies before Startup, which
        // loads both sides' sets from them.
        cDBGame::mDBGameInstance = game;
        // The teams file gives league team t logo t.
        game->GetTeam(0)->teamLogoIndex = kHomeTeam;
        game->GetTeam(1)->teamLogoIndex = kAwayTeam;
        for (int side = 0; side < 2; ++side) {
            // Roster slot 2 is the player whose back is stamped later. The uids differ, 10 and 11,
            // because a back is kept under its player's uid.
            tFEPlayer* p = game->GetPlayer(side, 2);
            p->uid = uint16_t(10 + side);
            p->jerseyNum = 27;
            std::strcpy(p->lastName, "Larsen");
            // Slot 0 in goal selects the first goalie's gear, named "_G". Slot 1 would select the
            // "_G2" items.
            game->mOnIce[side].goalie = 0;
        }
        // Comes last in the set-up. The tests look at the buffers straight afterwards without
        // waiting, so they rely on Startup having finished its reads.
        jerseyLoader.Startup();
    }
    void TearDown() override
    {
        // The loader is shut down while the game it was started on still exists. Only then is the
        // game deleted and the earlier instance put back.
        jerseyLoader.Shutdown();
        delete game;
        cDBGame::mDBGameInstance = previousGame;
        FileSystemTest::TearDown();
    }
    // The buffer last asked for in this list. It can be null, so tests check it before reading
    // through it.
    TextureBuffer* Recent(int side, BufferType type) { return jerseyLoader.List[side][type].pRecent; }

    cDBGame* game = nullptr;
    cDBGame* previousGame = nullptr;
};

}  // namespace

// Asks only the archive's index, so a missing item is reported by name without loading anything.
TEST_F(JerseyDiscTest, EveryLeagueTeamHasItsHomeAndAwaySets)
{
    ASSERT_NE(jerseyLoader.pFile, nullptr);
    tAsyncResLiteFile* file = jerseyLoader.pFile;
    for (const std::string& name : JerseyDefaultItemNames())
        EXPECT_TRUE(file->IsItemInFile(H(name))) << name;
    // One default for each kind before bt_Back. A back is composed from the two fonts, so it has
    // no item of its own.
    EXPECT_EQ(JerseyDefaultItemNames().size(), size_t(bt_Back));
    for (unsigned t = 0; t < kLeagueLeagueTeams; ++t) {
        const std::string code = gLogoNames[t];
        for (const char* jersey : {"H", "A"})
            for (const std::string& name : JerseySetItemNames(code, jersey))
                EXPECT_TRUE(file->IsItemInFile(H(name))) << name;
        // The gear worn when the backup is in goal, named by team code, "_G2" and piece, such as
        // "LOGO003_G2Mask".
        for (const char* piece : {"StickBlade", "Stick", "Mask", "Pads", "Blocker", "Glove"})
            EXPECT_TRUE(file->IsItemInFile(H(code + "_G2" + piece))) << code << " second goalie " << piece;
    }
}

TEST_F(JerseyDiscTest, BothSidesWearTheirOwnSets)
{
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind < bt_Back; ++kind) {
            const TextureBuffer* b = Recent(side, BufferType(kind));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->Status, BS_Loaded);
            // DesiredID is the item asked for and LoadedID the one read. After a fall-back
            // LoadedID is the default's hash, so equality shows the team's own item was found.
            EXPECT_EQ(b->LoadedID, b->DesiredID) << "side " << side << " kind " << kind << " fell back";
            EXPECT_NE(jerseyLoader.GetTexture(side, BufferType(kind)), nullptr) << side << " " << kind;
        }
    // A set's stamp is the hash of its jersey name, team code plus jersey code: home for side 0,
    // away for side 1.
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(0, H("LOGO003_H")));
    EXPECT_TRUE(jerseyLoader.TeamTexturesLoaded(1, H("LOGO017_A")));

    // The item as the loader has it is the item the disc writer made.
    const TextureBuffer* home = Recent(0, bt_PlayerJersey);
    const Bytes written = JerseyItem("LOGO003_H");
    // The sizes must agree before the bytes are compared, or memcmp could run past the shorter
    // block.
    ASSERT_EQ(home->ItemSize, written.size());
    EXPECT_EQ(std::memcmp(home->pData, written.data(), written.size()), 0);

    // The home jersey's body is light, the away jersey's the team's colour,
    // and the small twin is a quarter of the size.
    DadiTexture* homeJersey = jerseyLoader.GetTexture(0, bt_PlayerJersey);
    DadiTexture* awayJersey = jerseyLoader.GetTexture(1, bt_PlayerJersey);
    DadiTexture* homeSmall = jerseyLoader.GetTexture(0, bt_PlayerJerseyLR);
    EXPECT_EQ(homeSmall->data.width * 2, homeJersey->data.width);
    EXPECT_EQ(homeSmall->data.height * 2, homeJersey->data.height);
    // Sums the three colour bytes and leaves out the alpha in the top byte. The range is 0 to 765,
    // so a sum above 600 means an average above 200 per channel.
    auto brightness = [](uint32_t c) { return (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255); };
    // Samples a quarter of the way in from the top left, a point that lies on the jersey's body.
    const int bodyX = homeJersey->data.width / 4, bodyY = homeJersey->data.height / 4;
    EXPECT_GT(brightness(homeJersey->ColourAt(bodyX, bodyY)), 600u);
    EXPECT_NE(homeJersey->ColourAt(bodyX, bodyY) & 0xFFFFFF, awayJersey->ColourAt(bodyX, bodyY) & 0xFFFFFF);
    const JerseyColours away = TeamJerseyColours(kAwayTeam);
    EXPECT_EQ(awayJersey->ColourAt(bodyX, bodyY) & 0xFFFFFF, away.primary);
    // On this hardware an alpha of 0x80 stands for fully opaque, not 0xFF.
    EXPECT_EQ(awayJersey->ColourAt(bodyX, bodyY) >> 24, 0x80u);
}

TEST_F(JerseyDiscTest, TheFontsHoldEveryDigitAndLetterInsideTheirTextures)
{
    for (int side = 0; side < 2; ++side) {
        const tFontInfo* numbers = Recent(side, bt_Numbers)->Font();
        const tFontInfo* letters = Recent(side, bt_Letters)->Font();
        ASSERT_NE(numbers, nullptr);
        ASSERT_NE(letters, nullptr);
        // The lambda returns void because ASSERT needs that. A missing glyph ends the check of
        // that one character and the loops go on to the next.
        auto check = [](const tFontInfo* font, char c) {
            const tUVTable* g = font->GetAsciiEntry(c, eUPPER_CASE);
            ASSERT_NE(g, nullptr) << c;
            // Lower case is folded to capitals before the font's first character is taken off. In
            // a font starting at 'A', 'c' gives 99 - 97 + 65 - 65 = 2.
            EXPECT_EQ(font->IndexOf(c, eUPPER_CASE), c >= 'a' ? c - 'a' + 'A' - font->firstAscii : c - font->firstAscii);
            EXPECT_GT(g->printWidth, 0) << c;
            EXPECT_LT(g->u0, g->u1) << c;
            EXPECT_LT(g->v0, g->v1) << c;
            // A glyph never reaches the texture's last row.
            EXPECT_LT(g->v1, 1.0f) << c;
            EXPECT_LE(g->u1, 1.0f) << c;
        };
        for (char c = '0'; c <= '9'; ++c)
            check(numbers, c);
        for (char c = 'a'; c <= 'z'; ++c)
            check(letters, c);
        // Blank and apostrophe need entries too, as a name may contain them. They must advance by
        // the same gap the stamping code uses, or names would come out off centre.
        EXPECT_EQ(letters->GetAsciiEntry(' ', eUPPER_CASE)->printWidth, JerseyLoader::NAME_GAP_ADVANCE);
        EXPECT_EQ(letters->GetAsciiEntry('\'', eUPPER_CASE)->printWidth, JerseyLoader::NAME_GAP_ADVANCE);
    }
}

// Sorts every texel that is not clear into the number's rows, the name's rows or elsewhere, then
// checks the amounts, the centring and the palette.
TEST_F(JerseyDiscTest, AStampedBackShowsNumberAndNameInTheirRows)
{
    for (int side = 0; side < 2; ++side) {
        DadiTexture* back = jerseyLoader.GetTexture(side, bt_Back, game->GetPlayer(side, 2));
        ASSERT_NE(back, nullptr);
        const tFontInfo* numbers = Recent(side, bt_Numbers)->Font();
        const tFontInfo* letters = Recent(side, bt_Letters)->Font();
        const uint8_t* texels = static_cast<const uint8_t*>(back->pTexels);
        // The top row is the centre less half the font's height, the same sum the stamping uses.
        // The band runs from there for exactly the font's height.
        const int numberTop = JerseyLoader::NUMERAL_CENTER_Y - numbers->height / 2;
        const int nameTop = JerseyLoader::NAME_CENTER_Y - letters->height / 2;
        int inNumber = 0, inName = 0, elsewhere = 0, fill = 0;
        long columnSum = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // One byte per texel, a palette index, in rows of 256.
                const uint8_t t = texels[y * 256 + x];
                if (t == kLetterClear)
                    continue;
                fill += t == kLetterFill;
                if (y >= numberTop && y < numberTop + numbers->height) {
                    ++inNumber;
                    // Divided by inNumber this gives the mean column of the number's texels.
                    // Columns run from 0 to 255, so their middle is 127.5.
                    columnSum += x;
                } else if (y >= nameTop && y < nameTop + letters->height) {
                    ++inName;
                } else {
                    ++elsewhere;
                }
                EXPECT_TRUE(t == kLetterFill || t == kLetterOutline) << x << "," << y;
            }
        EXPECT_GT(inNumber, 500) << "side " << side;
        EXPECT_GT(inName, 300) << "side " << side;
        // A glyph stamped at the wrong height would leave texels outside both bands and show up
        // here.
        EXPECT_EQ(elsewhere, 0);
        EXPECT_GT(fill, 400);
        // "27" stands centred on the back's middle column.
        EXPECT_NEAR(double(columnSum) / inNumber, 127.5, 6.0);
        // The back's transparent entry is the one the texture clears to;
        // the fill and outline entries are opaque.
        EXPECT_EQ(back->ColourAt(0, 0) >> 24, 0u);
        // Palette entries are four bytes, the last being alpha.
        EXPECT_EQ(uint32_t(back->GetClut()[4 * kLetterFill + 3]), 0x80u);
    }
    // Home numbers are the team's colour on white, away numbers white.
    const DadiTexture* homeBack = jerseyLoader.GetTexture(0, bt_Back, game->GetPlayer(0, 2));
    const DadiTexture* awayBack = jerseyLoader.GetTexture(1, bt_Back, game->GetPlayer(1, 2));
    uint32_t homeFill, awayFill;
    // Copies one four-byte palette entry into an integer. Its low 24 bits are the colour.
    std::memcpy(&homeFill, homeBack->GetClut() + 4 * kLetterFill, 4);
    std::memcpy(&awayFill, awayBack->GetClut() + 4 * kLetterFill, 4);
    EXPECT_EQ(homeFill & 0xFFFFFF, TeamJerseyColours(kHomeTeam).primary);
    EXPECT_EQ(awayFill & 0xFFFFFF, 0xF0F0F0u);
}

// A font file's glyph boxes are floats from the disc: damaged ones (NaN,
// infinite, far outside the texture) stamp only what lies inside both
// textures, with no undefined conversion on the way.
TEST_F(JerseyDiscTest, DamagedGlyphBoxesStampOnlyInsideTheTextures)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each box is u0, v0, u1, v1. Between them they cover NaN, both infinities, reversed corners
    // and finite values too large for an int.
    const float boxes[][4] = {{nan, nan, nan, nan}, {-inf, -inf, inf, inf}, {-3.0e38f, 0.0f, 3.0e38f, 1.0e30f},
                              {inf, inf, -inf, -inf}, {0.5f, nan, 2.0e9f, 0.5f}, {-1.0e10f, 0.1f, 0.2f, 4.0e9f}};
    const char* const name = "LARSEN";
    // Writes into the loaded font itself. This must happen before the back is asked for, since a
    // composed back is kept for its player.
    tFontInfo* letters = const_cast<tFontInfo*>(Recent(0, bt_Letters)->Font());
    ASSERT_NE(letters, nullptr);
    for (size_t i = 0; name[i] != 0; ++i) {
        tUVTable* glyph = const_cast<tUVTable*>(letters->GetAsciiEntry(name[i], eUPPER_CASE));
        ASSERT_NE(glyph, nullptr) << name[i];
        // Six different letters meet six boxes, so each glyph gets its own kind of damage: 'L' the
        // NaN box, 'A' the infinite one, and so on.
        const float* box = boxes[i % (sizeof boxes / sizeof boxes[0])];
        glyph->u0 = box[0];
        glyph->v0 = box[1];
        glyph->u1 = box[2];
        glyph->v1 = box[3];
    }
    DadiTexture* back = jerseyLoader.GetTexture(0, bt_Back, game->GetPlayer(0, 2));
    ASSERT_NE(back, nullptr);
    const uint8_t* texels = static_cast<const uint8_t*>(back->pTexels);
    for (int at = 0; at < 256 * 256; ++at) {
        const uint8_t t = texels[at];
        // Any other value would have come from outside the font's texture. ASSERT stops at the
        // first one, so a bad back does not report thousands of texels.
        ASSERT_TRUE(t == kLetterClear || t == kLetterFill || t == kLetterOutline) << at;
    }
}
