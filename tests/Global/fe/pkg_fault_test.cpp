// Package bookkeeping under the awkward sequences a game produces: copies
// of a package that is already loaded, packages that push each other, a
// screen hidden and pushed again, many screens, and database look-ups out
// of range.
#include <cctype>
#include <cstring>
#include <utility>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/PKDefault.h"
#include "Global/src/fe/resources/ResMan.h"
#include "bWare/inc/bStrings.h"
#include "pkg_Fixture.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/FEPackageBuilder.h"

using namespace pkgtest;

namespace {

// One panel; each name in `pushes` is pushed as a child on its own button.
Bytes Pushing(const char* name, std::initializer_list<const char*> pushes)
{
    FEPackageBuilder b(name, name);
    b.AddObject(FE_Image, 1, std::string(name) + "_panel").AddScript(Script("Init"));
    const char* buttons[] = {"Pad_Button0", "Pad_Button1", "Pad_Button2"};
    int i = 0;
    for (const char* child : pushes)
        b.PackageResponses().Response(FEHashUpper(buttons[i++]), {FEBuildResponse::Named(FE_RespPushChild, child)});
    return b.Build();
}

}  // namespace

class PkgFaultTest : public PkgTest {
protected:
    // The test disc's packages with `extra` added (one of the same name
    // replaces the disc's own).
    void UseArchiveWith(std::initializer_list<std::pair<const char*, Bytes>> extra)
    {
        cPKManager::Shutdown();
        ArchiveWriter writer;
        auto keyOf = [](const std::string& fileName) {
            std::string key = fileName.substr(0, fileName.find('.'));
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return key;
        };
        for (const FEPackageFile& f : FEPackageFiles()) {
            // The drawing packages are not needed here.
            bool replaced = f.fileName.rfind("pkg_draw_", 0) == 0;
            for (const auto& e : extra)
                replaced |= keyOf(e.first) == keyOf(f.fileName);
            if (!replaced)
                writer.Add(bStringHash(keyOf(f.fileName).c_str()), f.image, ArchiveWriter::STREAM);
        }
        for (const auto& e : extra)
            writer.Add(bStringHash(keyOf(e.first).c_str()), e.second, ArchiveWriter::STREAM);
        Bytes archive = writer.Write();
        UseDataRootDisc({{"fe/packages.cmn", archive}});
        cPKManager::Initialize();
        pk = cPKManager::mpPKManagerInstance;
    }

    bool OnIdleList(const FEPackage* pkg)
    {
        for (FEPackage* p = engine.GetFirstIdle(); p; p = p->GetNext())
            if (p == pkg)
                return true;
        return false;
    }

    size_t ScreensNamed(const char* name)
    {
        size_t n = 0;
        for (bPNode* node = pk->mPackageList->GetHead(); node != pk->mPackageList->EndOfList(); node = node->GetNext())
            n += std::strcmp(bPList<cPackage>::ObjectOf(node)->GetName(), name) == 0;
        return n;
    }

    // The registered package shown, then a second, unregistered copy of it
    // preloaded onto the idle list (a push target loaded while it shows).
    std::pair<FEPackage*, FEPackage*> ShownWithIdleCopy(const char* name)
    {
        pk->LoadPackage(name);
        FEPackage* original = Active(name);
        game.LoadPackage(name);
        FEPackage* copy = Idle(name);
        EXPECT_NE(original, nullptr);
        EXPECT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(pk->FindFEPackage(name), original);
        return {original, copy};
    }
};

TEST_F(PkgFaultTest, PackagesThatPushEachOtherArePreloadedOnce)
{
    UseArchiveWith({{"pkg_cycle_a.fng", Pushing("pkg_cycle_a.fng", {"pkg_cycle_b.fng"})},
                    {"pkg_cycle_b.fng", Pushing("pkg_cycle_b.fng", {"pkg_cycle_a.fng", "pkg_cycle_c.fng"})},
                    {"pkg_cycle_c.fng", Pushing("pkg_cycle_c.fng", {"pkg_cycle_b.fng"})}});
    pk->LoadPackage("pkg_cycle_a.fng");
    FEPackage* a = Active("pkg_cycle_a.fng");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pk->FindFEPackage("pkg_cycle_a.fng"), a);
    // b and c wait on the idle list, once each; a is not loaded a second time.
    EXPECT_EQ(engine.IdleList.GetNumElements(), 2u);
    EXPECT_NE(Idle("pkg_cycle_b.fng"), nullptr);
    EXPECT_NE(Idle("pkg_cycle_c.fng"), nullptr);
    EXPECT_EQ(Idle("pkg_cycle_a.fng"), nullptr);

    // Pushing b from the idle list preloads its own pushes again: a (shown)
    // comes as an idle copy, whose push back to b stops there.
    pk->LoadPackage("pkg_cycle_b.fng");
    EXPECT_NE(Active("pkg_cycle_b.fng"), nullptr);
    EXPECT_EQ(engine.IdleList.GetNumElements(), 2u);
    EXPECT_NE(Idle("pkg_cycle_c.fng"), nullptr);

    // Freeing them all does not chase the cycle either.
    pk->FreeAllPackages();
    EXPECT_TRUE(pk->mFEPackageList->IsEmpty());
    EXPECT_EQ(engine.PackList.GetNumPackages(), 0u);
}

TEST_F(PkgFaultTest, ShowingOrResumingAPackageTakesItOffTheIdleListPastACopy)
{
    struct Case {
        const char* what;
        void (*hide)(cPKManager*, const char*);
        void (*show)(cPKManager*, const char*);
    } cases[] = {
        {"show", [](cPKManager* m, const char* n) { m->RemPackageFromFeng(n); },
         [](cPKManager* m, const char* n) { m->AddPackageToFeng(n, true); }},
        {"resume", [](cPKManager* m, const char* n) { m->PausePackageInFeng(n, true); },
         [](cPKManager* m, const char* n) { m->PausePackageInFeng(n, false); }},
    };
    for (const Case& c : cases) {
        const char* name = "pkg_child_b.fng";
        auto [original, copy] = ShownWithIdleCopy(name);
        c.hide(pk, name);
        ASSERT_EQ(engine.IdleList.GetNumElements(), 2u) << c.what;
        ASSERT_EQ(engine.GetFirstIdle(), copy) << c.what;  // the copy is found first by name
        c.show(pk, name);
        EXPECT_EQ(Active(name), original) << c.what;
        EXPECT_FALSE(OnIdleList(original)) << c.what;
        EXPECT_EQ(engine.IdleList.GetNumElements(), 1u) << c.what;
        EXPECT_EQ(engine.GetFirstIdle(), copy) << c.what;
        pk->FreeAllPackages();
        engine.IdleList.DeleteAll();
    }
}

TEST_F(PkgFaultTest, FreeingAPackageKeptIdleFreesItAndNotACopyOfTheSameName)
{
    // Preloaded by its parent, then shown: the package keeps to the idle list.
    pk->LoadPackage("pkg_parent.fng");
    const char* name = "pkg_child_b.fng";
    auto [original, copy] = ShownWithIdleCopy(name);
    ASSERT_EQ(original->bUseIdleList, 1);
    pk->FreePackage(name);
    EXPECT_EQ(Active(name), nullptr);
    EXPECT_EQ(pk->FindFEPackage(name), nullptr);
    EXPECT_EQ(pk->FindPackage(name), nullptr);
    EXPECT_EQ(Idle(name), copy);  // the copy stays where it was
    EXPECT_TRUE(OnIdleList(copy));
}

TEST_F(PkgFaultTest, UnloadingACopyLeavesTheOriginalsScreenAndRegistration)
{
    RenderScope scope;
    const char* name = "pkg_child_b.fng";
    auto [original, copy] = ShownWithIdleCopy(name);
    cPackage* screen = pk->FindPackage(name);
    ASSERT_NE(screen, nullptr);
    copy->bUseIdleList = 0;
    engine.RemoveFromIdleList(copy);
    engine.PackList.AddPackage(copy);
    EXPECT_TRUE(engine.UnloadPackage(copy));
    EXPECT_EQ(scope.render.uncached, std::vector<FEPackage*>{copy});
    EXPECT_EQ(pk->FindPackage(name), screen);
    EXPECT_EQ(pk->FindFEPackage(name), original);
    EXPECT_EQ(Active(name), original);
    EXPECT_EQ(engine.IdleList.GetNumElements(), 0u);
}

TEST_F(PkgFaultTest, LeavingTheBonusScreenUnloadsUnregisteredIdlePackagesThroughTheInterface)
{
    RenderScope scope;
    const char* name = "pkg_child_b.fng";
    auto [original, copy] = ShownWithIdleCopy(name);
    {
        // The bonus screen switches the resource bundles: keep the
        // resource manager other tests left out of it.
        cResMan* savedRes = cResMan::mResManagerInstance;
        cResMan::mResManagerInstance = nullptr;
        delete new cPKDefault("postbonus.fng");
        cResMan::mResManagerInstance = savedRes;
    }
    EXPECT_EQ(engine.IdleList.GetNumElements(), 0u);
    EXPECT_EQ(Active(name), nullptr);
    EXPECT_EQ(pk->FindFEPackage(name), nullptr);
    EXPECT_EQ(pk->FindPackage(name), nullptr);
    // Both were unloaded through the game interface, so the renderer let both go.
    auto has = [&](FEPackage* p) {
        for (FEPackage* u : scope.render.uncached)
            if (u == p)
                return true;
        return false;
    };
    EXPECT_TRUE(has(original));
    EXPECT_TRUE(has(copy));
}

TEST_F(PkgFaultTest, HiddenPackagePushedAgainKeepsItsOneScreen)
{
    const char* name = "pkg_child_b.fng";
    pk->LoadPackage(name);
    FEPackage* pkg = Active(name);
    ASSERT_NE(pkg, nullptr);
    RecordingScreen* screen = nullptr;
    {
        // Stand a recording screen in for the package's own.
        pk->RemPackage(name);
        screen = AddRecorder(name);
    }
    pk->RemPackageFromFeng(name);
    EXPECT_EQ(screen->deactivations, 1);
    pk->LoadPackage(name);
    EXPECT_EQ(Active(name), pkg);
    EXPECT_EQ(ScreensNamed(name), 1u);
    EXPECT_EQ(pk->FindPackage(name), screen);
    EXPECT_EQ(screen->activations, 1);
}

TEST_F(PkgFaultTest, HelpScreenBuiltAgainAddsItsEventsOnce)
{
    FEPackageBuilder b("h_again.fng", "h_again.fng");
    FEBuildObject& master = b.AddObject(FE_Image, 1, "HELP MASTER");
    master.AddScript(Script("Init"));
    master.AddScript(Script("CALL"));
    master.AddScript(Script("SEND"));
    Bytes image = b.Build();
    FEPackage* p = engine.LoadPackage(image.data(), static_cast<unsigned>(image.size()));
    ASSERT_NE(p, nullptr);
    p->bUseIdleList = 1;
    engine.AddToIdleList(p);
    pk->LoadPackage("h_again.fng");
    ASSERT_EQ(Active("h_again.fng"), p);
    // Hidden and pushed again, or a screen built for it a second time.
    engine.UnloadPackage(p);
    ASSERT_EQ(Idle("h_again.fng"), p);
    pk->LoadPackage("h_again.fng");
    delete new cPKDefault("h_again.fng");
    FEObject* help = p->FindObjectByName("HELP MASTER");
    EXPECT_EQ(help->FindScript(FEHashUpper("CALL"))->Events.Count, 1);
    EXPECT_EQ(help->FindScript(FEHashUpper("SEND"))->Events.Count, 1);
}

TEST_F(PkgFaultTest, ButtonWithoutAnUnselectableScriptKeepsItsScript)
{
    FEPackageBuilder b("stats_central_menu.fng", "stats_central_menu.fng");
    b.AddObject(FE_Image, 1, "user_stats_button", FE_OBJ_FLAG_BUTTON).AddScript(Script("Init"));
    Bytes image = b.Build();
    FEPackage* p = engine.LoadPackage(image.data(), static_cast<unsigned>(image.size()));
    ASSERT_NE(p, nullptr);
    p->bUseIdleList = 1;
    engine.AddToIdleList(p);
    pk->LoadPackage("stats_central_menu.fng");
    ASSERT_EQ(Active("stats_central_menu.fng"), p);
    FEObject* button = p->FindObjectByName("user_stats_button");
    EXPECT_TRUE(button->IsButtonDisabled());
    ASSERT_NE(button->pCurrentScript, nullptr);
    EXPECT_EQ(button->pCurrentScript->ID, FE_SCRIPT_INIT);
    Frame();  // and it still animates
}

TEST_F(PkgFaultTest, AStandInForAPackageWithoutModelsLoadsNoModels)
{
    FEPackageBuilder def("default", "default");
    def.AddResource("Team.Logo3D", 1, FE_RES_MODEL);
    def.AddObject(FE_Image, 1, "default_panel").AddScript(Script("Init"));
    UseArchiveWith({{"default", def.Build()}});
    struct Case {
        const char* asked;
        const char* modelName;  // as the request holds it afterwards
    } cases[] = {
        {"lockerroom.fng", "Team.Logo3D"},  // listed: the request is left alone
        {"pkg_unlisted.fng", "team"},       // cut and folded for the model handler
    };
    for (const Case& c : cases) {
        pk->LoadPackage(c.asked);
        FEPackage* p = Active(c.asked);
        ASSERT_NE(p, nullptr) << c.asked;
        ASSERT_EQ(p->NumRequests, 1u) << c.asked;
        EXPECT_STREQ(p->pRequests[0].pFilename, c.modelName) << c.asked;
        EXPECT_EQ(p->pRequests[0].Handle, 0u) << c.asked;
    }
}

TEST_F(PkgFaultTest, EveryScreenHearsAMessageHoweverManyThereAre)
{
    std::vector<RecordingScreen*> screens;
    for (int i = 0; i < 300; ++i)
        screens.push_back(AddRecorder());
    pk->NotificationMessage(FEHashUpper("PKG_FAN_OUT"), nullptr, 0, nullptr);
    for (size_t i = 0; i < screens.size(); ++i)
        EXPECT_EQ(screens[i]->Count(FEHashUpper("PKG_FAN_OUT")), 1u) << i;
}

TEST_F(PkgFaultTest, RosterLookUpsStayInsideTheTables)
{
    cDBRosters* savedRosters = cDBRosters::mDBRostersInstance;
    cDBPlayers* savedPlayers = cDBPlayers::mDBPlayersInstance;
    {
        cDBPlayers players("fe\\players.db");
        cDBRosters rosters("fe\\rosters.db", &players);
        cDBRosters::mDBRostersInstance = &rosters;
        cDBPlayers::mDBPlayersInstance = &players;
        const unsigned teams = static_cast<unsigned>(rosters.GetTableSize());
        ASSERT_GT(teams, 0u);
        EXPECT_EQ(cPackage::GetRoster(teams - 1), rosters.GetRoster(teams - 1));
        EXPECT_EQ(cPackage::GetRoster(teams), nullptr);
        EXPECT_EQ(cPackage::GetRoster(0xFFFFFFFFu), nullptr);
        EXPECT_EQ(cPackage::GetPlayer(teams, 0), nullptr);
        EXPECT_EQ(cPackage::GetPlayerTotalStats(teams, 0), nullptr);
        EXPECT_EQ(cPackage::GetPlayerTotalStats(0, 0), &rosters.GetRosterStats(0)->season[0]);
        // The roster has 23 slots: the table's spare entry is not one.
        EXPECT_EQ(cPackage::GetPlayerTotalStats(0, FE_ROSTER_SLOTS - 1),
                  &rosters.GetRosterStats(0)->season[FE_ROSTER_SLOTS - 1]);
        EXPECT_EQ(cPackage::GetPlayerTotalStats(0, FE_ROSTER_SLOTS), nullptr);
        rosters.GetRoster(0)->players[FE_ROSTER_SLOTS] = 0;
        EXPECT_EQ(cPackage::GetPlayer(0, FE_ROSTER_SLOTS), nullptr);

        // Without the tables nothing is found.
        tFERoster* table = rosters.mRosterDB;
        rosters.mRosterDB = nullptr;
        EXPECT_EQ(cPackage::GetRoster(0), nullptr);
        EXPECT_EQ(cPackage::GetPlayer(0, 0), nullptr);
        rosters.mRosterDB = table;
    }
    cDBRosters::mDBRostersInstance = savedRosters;
    cDBPlayers::mDBPlayersInstance = savedPlayers;
}
