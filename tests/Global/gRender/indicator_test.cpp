// Player captions: what each indicator setting shows and when, the impact
// players' font and the hero icons (never looked up for a person bound to
// no side), the glyph layout and its cache, the sides' effect pass behind
// the effect director's switch, and a picture of two users' players with
// their markers, gauges and captions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/skater.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/effects/EffectDirector.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/objects/OBTTFont.h"
#include "Global/src/gRender/Indicator.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/IndicatorPSX.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/Golden.h"
#include "tests/Global/gRender/MarkerFixture.h"
#include "tests/psx2/render/batch_picture.h"

namespace {

using markers::MarkerFixture;

constexpr int kSlot = 4;

class Captions : public MarkerFixture {
protected:
    void SetUp() override
    {
        MarkerFixture::SetUp();
        savedGame = cDBGame::mDBGameInstance;
        game = new cDBGame;
        cDBGame::mDBGameInstance = game;
        game->GetGameSettings()->indicator = 1;
        savedFE = pFEManager;
        frontEnd.mFEArea = eFE_ARCADE;
        pFEManager = &frontEnd;
        LoadIndicatorFonts();
        ASSERT_NE(cBaseIndicator::mNormalFont, nullptr);
        ASSERT_NE(cBaseIndicator::mImpactFont, nullptr);
        ASSERT_NE(cBaseIndicator::mNormalFont, cBaseIndicator::mImpactFont);

        std::memset(&player, 0, sizeof player);
        std::strcpy(player.lastName, "LAFLEUR");
        player.jerseyNum = 10;
        biped.pRosterEntry = &player;
        biped.nTeamType = 1;
        biped.nRosterNumber = kSlot;
        biped.uDrawAttributes = 0x2;
        Stand(biped, 0.0f, 0.0f);
    }
    void TearDown() override
    {
        FreeIndicatorFonts();
        pFEManager = savedFE;
        cDBGame::mDBGameInstance = savedGame;
        delete game;
        MarkerFixture::TearDown();
    }

    std::string Caption(cOBTTFont** font = nullptr, DadiTexture** icon = nullptr)
    {
        char text[INDICATOR_TEXT_MAX + 1] = "junk";
        cOBTTFont* f = nullptr;
        DadiTexture* i = nullptr;
        const bool shown = gIndicator.ChooseCaption(&biped, text, &f, &i);
        if (font != nullptr)
            *font = f;
        if (icon != nullptr)
            *icon = i;
        return shown ? std::string(text) : std::string("(none)");
    }

    cDBGame* game = nullptr;
    cDBGame* savedGame = nullptr;
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
    tFEPlayer player;
    tDrawableBiped biped{SKATER};
};

TEST(HeroIcons, EachItemShowsTheIconOfItsKindOfEquipment)
{
    const int expected[eHEROITEM_COUNT] = {4, 1, 5, 3, 5, 2, 1, 3, 4, 6, 5, 1, 2, 6, 4, 2, 4, 2, 3, 3};
    for (int item = 0; item < eHEROITEM_COUNT; ++item)
        EXPECT_EQ(cBaseIndicator::GetHeroIcon(static_cast<eHERO_ITEM>(item)), expected[item]) << item;
    for (int item : {-1, 20, 21, 22, 1000})
        EXPECT_EQ(cBaseIndicator::GetHeroIcon(static_cast<eHERO_ITEM>(item)), NO_HERO_ICON) << item;
}

TEST_F(Captions, TheSettingChoosesSurnameNumberOrUser)
{
    std::strncpy(game->mUsersGameStats[1].name, "ANNA", sizeof game->mUsersGameStats[1].name);
    struct Case {
        int setting;
        unsigned attributes;
        bool userActive;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0x2, true, "(none)"},      {1, 0x2, true, "LAFLEUR"}, {2, 0x2, true, "10"},
        {3, 0x2, true, "ANNA"},        {3, 0x2, false, "(none)"},  // his user is not playing
        {3, 0x8000, true, "(none)"},   // a computer carrier has no user
        {4, 0x2, true, "(none)"},      {2, 0x8000, true, "10"},
    };
    for (const Case& c : cases) {
        game->GetGameSettings()->indicator = static_cast<uint8_t>(c.setting);
        game->GetGameData()->usersActive = c.userActive ? 0x2 : 0;
        biped.uDrawAttributes = c.attributes;
        EXPECT_EQ(Caption(), c.shown) << "setting " << c.setting << std::hex << " attributes " << c.attributes;
    }
}

TEST_F(Captions, NamesThatFillTheirFieldsAreReadNoFurther)
{
    // Full fields with no end: the caption stops at the field.
    std::memset(player.lastName, 'W', sizeof player.lastName);
    EXPECT_EQ(Caption(), std::string(sizeof player.lastName, 'W'));
    game->GetGameSettings()->indicator = 3;
    game->GetGameData()->usersActive = 0x2;
    std::memset(game->mUsersGameStats[1].name, 'Z', sizeof game->mUsersGameStats[1].name);
    EXPECT_EQ(Caption(), std::string(sizeof game->mUsersGameStats[1].name, 'Z'));
}

TEST_F(Captions, HiddenOutsideLivePlayAndForUnmarkedPlayers)
{
    EXPECT_EQ(Caption(), "LAFLEUR");
    tGame::ePlaySubState = PSS_SHOOTOUT;
    EXPECT_EQ(Caption(), "LAFLEUR");
    for (tPlaySubState s : {PSS_DOING_FACEOFF, PSS_BLOW_WHISTLE, PSS_POST_WHISTLE}) {
        tGame::ePlaySubState = s;
        EXPECT_EQ(Caption(), "(none)") << s;
    }
    tGame::ePlaySubState = PSS_GAME_PLAY;
    for (int state : {nTS_USERREPLAY, nTS_AUTOREPLAY, nTS_USERPAUSE}) {
        EnterState(state);
        EXPECT_EQ(Caption(), "(none)") << state;
    }
    EnterState(nTS_INGAME);
    biped.uDrawAttributes = 0x1000 | 0x400;
    EXPECT_EQ(Caption(), "(none)");
    biped.uDrawAttributes = 0x80000;
    EXPECT_EQ(Caption(), "LAFLEUR");
}

TEST_F(Captions, ImpactPlayersAndHeroItemsOfTheirOwnSideOnly)
{
    game->mImpactPlayer[1][kSlot] = 1;
    game->mHeroItems[1][kSlot] = static_cast<eHERO_ITEM>(0);  // a stick: "hi_shoot"
    cOBTTFont* font = nullptr;
    DadiTexture* icon = nullptr;
    Caption(&font, &icon);
    EXPECT_EQ(font, cBaseIndicator::mImpactFont);
    EXPECT_EQ(icon, nullptr) << "no hero icon outside the franchise";

    frontEnd.mFEArea = eFE_FRANCHISE;
    gIndicator.Draw(&biped);  // the icons are fetched on the first draw
    Caption(&font, &icon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, tTextureManager::GetTexture("hi_shoot"));
    game->mHeroItems[1][kSlot] = eHEROITEM_INVALID;
    Caption(&font, &icon);
    EXPECT_EQ(icon, nullptr);

    // The other side's slot of the same number is not his.
    game->mImpactPlayer[1][kSlot] = 0;
    game->mImpactPlayer[0][kSlot] = 1;
    game->mHeroItems[0][kSlot] = static_cast<eHERO_ITEM>(9);
    Caption(&font, &icon);
    EXPECT_EQ(font, cBaseIndicator::mNormalFont);
    EXPECT_EQ(icon, nullptr);

    // A person bound to no side reads neither table.
    for (int side : {-1, 2, 3}) {
        biped.nTeamType = side;
        EXPECT_EQ(Caption(&font, &icon), "LAFLEUR") << side;
        EXPECT_EQ(font, cBaseIndicator::mNormalFont) << side;
        EXPECT_EQ(icon, nullptr) << side;
    }
    biped.nTeamType = 0;
    biped.nRosterNumber = -1;
    EXPECT_EQ(Caption(&font, &icon), "LAFLEUR");
    EXPECT_EQ(icon, nullptr);
}

class CaptionLayout : public Captions {
protected:
    void SetUp() override
    {
        Captions::SetUp();
        view.SetCamera(&camera.camera);
        DadiDevice::BeginFrame(0);
        view.BeginFrame();
        identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        gIndicator.mText[0] = '\0';
        gIndicator.mLayoutFont = nullptr;
    }
    void TearDown() override
    {
        DadiDevice::EndFrame(0);
        Captions::TearDown();
    }
    void DrawWith(cOBTTFont* font, const char* text)
    {
        cBaseIndicator::mFont = font;
        gIndicator.PlatDraw(text, identity, nullptr);
    }
    DadiView view;
    bMatrix4x4 identity;
};

TEST_F(CaptionLayout, GlyphsAreCentredInWholePixelsWithTheirTextureCells)
{
    cBaseIndicator::mFont = cBaseIndicator::mNormalFont;
    const int n = gIndicator.RebuildVertexList("10");
    ASSERT_EQ(n, 2);
    const bVector4* v = gIndicator.mVertexList;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(static_cast<int>(v[i].x) % 16, 0) << i;
        EXPECT_EQ(static_cast<int>(v[i].y) % 16, 0) << i;
        EXPECT_GE(gIndicator.mSTQ[i].x, 0.0f);
        EXPECT_LE(gIndicator.mSTQ[i].x, 1.0f);
        EXPECT_LE(gIndicator.mSTQ[i].y, 1.0f);
        EXPECT_EQ(gIndicator.mSTQ[i].z, 1.0f);
    }
    // Top-left, top-right, bottom-left, bottom-right.
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(v[g * 4].y, 0.0f);
        EXPECT_EQ(v[g * 4 + 1].y, 0.0f);
        EXPECT_GT(v[g * 4 + 2].y, 0.0f);
        EXPECT_LT(v[g * 4].x, v[g * 4 + 1].x);
        EXPECT_EQ(v[g * 4].x, v[g * 4 + 2].x);
        EXPECT_EQ(v[g * 4 + 1].x, v[g * 4 + 3].x);
    }
    EXPECT_LT(v[1].x, v[5].x);
    // Centred: the text runs about as far left of the point as right.
    const float width = cBaseIndicator::mNormalFont->GetStringWidth("10") * gIndicatorScaleX * 16.0f;
    EXPECT_NEAR(v[0].x, -width / 2.0f, 3 * 16.0f);
    EXPECT_NEAR(v[7].x, width / 2.0f, 3 * 16.0f);
    // Characters with no glyph take no place.
    EXPECT_EQ(gIndicator.RebuildVertexList("1\x01"), 1);
}

TEST_F(CaptionLayout, ALongTextIsLaidOutAsItsFirstNineteenCharacters)
{
    DrawWith(cBaseIndicator::mNormalFont, "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(gIndicator.mNumQuads, 19);
    EXPECT_STREQ(gIndicator.mText, "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(CaptionLayout, LayoutIsReusedWhileTextAndFontStay)
{
    cOBTTFont* normal = cBaseIndicator::mNormalFont;
    cOBTTFont* impact = cBaseIndicator::mImpactFont;
    const uint32_t start = gIndicator.mRebuilds;
    DrawWith(normal, "10");
    EXPECT_EQ(gIndicator.mRebuilds, start + 1);
    DrawWith(normal, "10");  // two players numbered alike
    EXPECT_EQ(gIndicator.mRebuilds, start + 1);
    const float normalRight = gIndicator.mVertexList[7].x;
    DrawWith(impact, "10");  // an impact player with the same number
    EXPECT_EQ(gIndicator.mRebuilds, start + 2);
    EXPECT_NE(gIndicator.mVertexList[7].x, normalRight);
    DrawWith(normal, "10");
    EXPECT_EQ(gIndicator.mRebuilds, start + 3);
    EXPECT_EQ(gIndicator.mVertexList[7].x, normalRight);
    DrawWith(normal, "11");
    EXPECT_EQ(gIndicator.mRebuilds, start + 4);
    // Fonts handed over anew (a new match) lay the same text out again.
    LoadIndicatorFonts();
    DrawWith(cBaseIndicator::mNormalFont, "11");
    EXPECT_EQ(gIndicator.mRebuilds, start + 5);
}

TEST_F(CaptionLayout, NothingIsDrawnWithoutAFontOrOutOfView)
{
    uint64_t* before = CURdbP;
    DrawWith(nullptr, "10");
    EXPECT_EQ(CURdbP, before);
    // Behind the camera: the registers go, the glyphs do not.
    bMatrix4x4 behind = identity;
    behind.m42 = -40.0f;
    cBaseIndicator::mFont = cBaseIndicator::mNormalFont;
    const uint32_t rebuilds = gIndicator.mRebuilds;
    gIndicator.PlatDraw("10", behind, nullptr);
    EXPECT_EQ(gIndicator.mRebuilds, rebuilds);
    FreeIndicatorFonts();
    EXPECT_EQ(cBaseIndicator::mNormalFont, nullptr);
    EXPECT_EQ(cBaseIndicator::mImpactFont, nullptr);
    EXPECT_EQ(cBaseIndicator::mFont, nullptr);
}

// The effect pass of the sides runs in game while the effect director shows
// indicators; cinematics switch it off.
TEST_F(Captions, SidesDrawTheirEffectsOnlyWhileIndicatorsAreShown)
{
    tTeam home, away;
    tSkater* skater = new tSkater(0, 1, 0);
    Stand(*skater, 1.0f, 1.0f);
    skater->uDrawAttributes = 0x8000;
    home.m_aNowPlaying[0] = skater;
    tTeam* savedHome = pHome;
    tTeam* savedAway = pAway;
    pHome = &home;
    pAway = &away;
    const bool savedShow = tEffectDirector::ShowIndicators;

    tEffectDirector::ShowIndicators = true;
    tEffectManager::Render(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(markers::BatchedVertexCount(), 4);
    batcher->EndFrame();
    tEffectDirector::ShowIndicators = false;
    tEffectManager::Render(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(markers::BatchedVertexCount(), 0);
    tEffectDirector::ShowIndicators = true;
    EnterState(nTS_AUTOREPLAY);
    tEffectManager::Render(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(markers::BatchedVertexCount(), 0);

    tEffectDirector::ShowIndicators = savedShow;
    pHome = savedHome;
    pAway = savedAway;
    home.m_aNowPlaying[0] = nullptr;
    delete skater;
}

// Two users' skaters and a computer carrier on the ice, seen from behind
// the home end: each user's gauge in his colour over his marker, user 1's
// fuller, the carrier's lit computer marker, the captions (the carrier an
// impact player), and user 0's hero icon in the franchise.
TEST_F(Captions, PictureOfTwoUsersWithGaugesAndCaptions)
{
    tGlobalPadManager pads;
    tController first(0), second(1);
    tSkater* a = new tSkater(0, 2, 0);
    tSkater* b = new tSkater(0, 3, 1);
    tSkater* carrier = new tSkater(1, 5, 0);
    tFEPlayer pa{}, pb{}, pc{};
    std::strcpy(pa.lastName, "BOURQUE");
    std::strcpy(pb.lastName, "ROY");
    std::strcpy(pc.lastName, "KURRI");
    a->pRosterEntry = &pa;
    b->pRosterEntry = &pb;
    carrier->pRosterEntry = &pc;
    a->SetController(&first);
    b->SetController(&second);
    a->uDrawAttributes = 0x1;
    b->uDrawAttributes = 0x2;
    carrier->uDrawAttributes = 0x8000;
    // Human players' turbo is their users' meter.
    game->GetGameData()->turbo[0] = 30.0f;
    game->GetGameData()->turbo[1] = 85.0f;
    Stand(*a, -1.6f, 0.5f);
    Stand(*b, 1.6f, 2.5f);
    Stand(*carrier, -0.5f, 6.0f);
    game->mImpactPlayer[1][5] = 1;
    // In the franchise, user 0's player wears a hero stick.
    frontEnd.mFEArea = eFE_FRANCHISE;
    for (auto& side : game->mHeroItems)
        for (eHERO_ITEM& item : side)
            item = eHEROITEM_INVALID;
    game->mHeroItems[0][2] = static_cast<eHERO_ITEM>(0);

    const bVector3 from(0.0f, -6.0f, 4.5f), at(0.0f, 2.5f, 0.0f);
    camera.Aim(from, at);
    GoldenPicture picture;
    ASSERT_NO_FATAL_FAILURE(TakeBatchPicture(
        *batcher, from, at, 0x00302010u,
        [&] {
            markers::DrawPlainIce();
            for (tSkater* s : {a, b, carrier})
                s->DrawEffects();
        },
        &picture));
    ExpectMatchesGolden(picture, KREXPRO_TEST_DATA_DIR, "markers_two_users.png");

    // Each user's gauge shows on the ice in his colour.
    int blue = 0, red = 0;
    for (int y = 0; y < picture.h; ++y)
        for (int x = 0; x < picture.w; ++x) {
            const uint32_t p = picture.at(x, y);
            const int r = p & 0xFF, g = (p >> 8) & 0xFF, bl = (p >> 16) & 0xFF;
            if (bl > 150 && r < 60 && g < 120)
                ++blue;
            if (r > 120 && g < 40 && bl < 40)
                ++red;
        }
    EXPECT_GT(blue, 50);
    EXPECT_GT(red, 50);

    for (tSkater* s : {a, b, carrier}) {
        s->SetController(nullptr);
        delete s;
    }
}

}  // namespace
