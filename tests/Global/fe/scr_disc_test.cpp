// The front end's own screens on the test disc's tree: their texts come from
// the English locale file, and the match-up shows the two teams' logos from
// the asynchronous bundle.
#include "tests/Global/fe/int_Fixture.h"

#include <string>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "tests/common/DBManagerTeardown.h"

namespace inttest {
namespace {

// A missing package or object gives an empty string, so the comparison fails with a readable
// message. The cast is not checked, so the name must belong to a text object.
std::string Shown(FEPackage* pkg, const char* object)
{
    auto* s = pkg ? static_cast<FEString*>(pkg->FindObjectByName(object)) : nullptr;
    std::string out;
    for (const short* c = s ? s->GetString() : nullptr; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

TEST_F(FrontEndOnDisc, OurScreensTextsComeFromTheLocaleFile)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    const struct {
        const char* package;
        const char* object;
        const char* text;
    } cases[] = {
        {"title.fng", "press_start", "PRESS START"},
        {"main_menu.fng", "btn_menu1", "ARCADE"},
        {"demo.fng", "demo_text", "DEMO"},
        {"z_tkb_legal.fng", "legal_name", "krexpro"},
        {"z_tkb_legal.fng", "legal_notice", "Not affiliated with the makers of the original game."},
    };
    for (const auto& c : cases) {
        pk->LoadPackage(c.package);
        FEPackage* pkg = engine.PackList.FindPackage(c.package);
        ASSERT_NE(pkg, nullptr) << c.package;
        EXPECT_EQ(Shown(pkg, c.object), c.text) << c.package;
        // Freed before the next case, so each package is found and read with no other case's
        // package loaded.
        pk->FreeAllPackages();
    }
}

TEST_F(FrontEndOnDisc, TheMatchupShowsBothTeamsLogos)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    // Made before the package loads, since the match-up takes its teams and names from the
    // database's game.
    cDBManager* db = new cDBManager;
    cDBGame* game = cDBGame::mDBGameInstance;
    ASSERT_NE(game, nullptr);
    pk->LoadPackage("begin_loading.fng");
    FEPackage* pkg = engine.PackList.FindPackage("begin_loading.fng");
    ASSERT_NE(pkg, nullptr);
    const char* const logos[2] = {"home_logo", "away_logo"};
    const char* const names[2] = {"home_name", "away_name"};
    uintptr_t shown[2] = {};
    // The side is also the index into the name arrays, which relies on eHOME and eAWAY being 0 and
    // 1.
    for (int side = eHOME; side <= eAWAY; ++side) {
        char logo[64];
        cPackage::BuildTeamLogoName(game->GetTeam(side), logo, sizeof logo);
        DadiTexture* wanted = cPackage::GetImage(logo);
        ASSERT_NE(wanted, nullptr) << logo << " is in the asynchronous bundle";
        FEObject* o = pkg->FindObjectByName(logos[side]);
        ASSERT_NE(o, nullptr);
        // The image object's handle holds the texture's address as an integer, so equality with
        // the looked-up pointer shows that this very texture is on the screen.
        shown[side] = o->Handle;
        EXPECT_EQ(shown[side], reinterpret_cast<uintptr_t>(wanted)) << logo;
        EXPECT_EQ(Shown(pkg, names[side]), game->GetTeam(side)->fullName);
    }
    // Guards against both sides showing one logo, which the loop alone would accept if both teams
    // were the same.
    EXPECT_NE(shown[0], shown[1]);
    // The packages are freed and one more frame runs before the database goes, so no screen is
    // left that could still read its teams.
    pk->FreeAllPackages();
    RunFrames(1);
    DeleteDBManagerForTest(db);
}

}  // namespace
}  // namespace inttest
