// The game interface on its own: pad masks, resource requests, light
// objects, and what it asks of the renderer.
#include <cstring>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/lights/LightManager.h"
#include "pkg_Fixture.h"
#include "psx2/src/pad/PlatPad.h"

using namespace pkgtest;

namespace {

// Builds the least an object needs to be read as a light or model: a name, a type and cleared data
// with a colour and no rotation. The object joins `pkg`, and callers do not delete what they get
// back.
FEObject* Named(FEPackage* pkg, FEObjType type, const char* name, FEColor colour = FEColor(10, 20, 30, 255))
{
    FEObject* obj = new FEObject();
    obj->SetName(name);
    obj->Type = type;
    // Has to come before the writes below, which go through pData.
    obj->SetDataSize(sizeof(FEObjData));
    *obj->pData = FEObjData{};
    obj->pData->Col = colour;
    // The identity quaternion; the cleared 0, 0, 0, 0 would not be a rotation at all.
    obj->pData->Rot = FEQuaternion{0, 0, 0, 1};
    pkg->AddObject(obj);
    return obj;
}

}  // namespace

TEST(PkgFEng, PadMaskMapsFrontEndButtonsToEngineBits)
{
    cFEng game;
    struct Case {
        uint32_t feBits;
        unsigned engineBit;
    } cases[] = {
        {0x1, FE_PAD_UP},         {0x2, FE_PAD_DOWN},     {0x4, FE_PAD_LEFT},      {0x8, FE_PAD_RIGHT},
        {0x10, FE_PAD_ACCEPT},    {0x20, FE_PAD_BACK},    {0x40, FE_PAD_START},    {0x200, FE_PAD_LTRIGGER},
        {0x800, FE_PAD_RTRIGGER}, {0x80, FE_PAD_BUTTON0}, {0x100, FE_PAD_BUTTON1}, {0x400, FE_PAD_BUTTON2},
        {0x1000, FE_PAD_BUTTON3},
    };
    // One button at a time, since the two layouts order the buttons differently. The thirteen
    // cases cover front-end bits 0x1 to 0x1000, which is why all of them held together give 0x1FFF
    // below.
    for (const Case& c : cases) {
        cFEInputs::mButtons[3] = c.feBits;
        EXPECT_EQ(game.GetJoyPadMask(3), 1u << c.engineBit) << std::hex << c.feBits;
    }
    cFEInputs::mButtons[3] = 0x2000;  // reboot-back never reaches the engine
    EXPECT_EQ(game.GetJoyPadMask(3), 0u);
    cFEInputs::mButtons[3] = 0x1FFF;
    EXPECT_EQ(game.GetJoyPadMask(3), 0x1FFFu);
    // With the monkey on, engine bit 0x1000 is dropped: 0x1FFF becomes 0x0FFF. The flag is global,
    // so it goes back to 0 straight afterwards.
    gPadMonkey = 1;
    EXPECT_EQ(game.GetJoyPadMask(3), 0x0FFFu);
    gPadMonkey = 0;

    // Only the listening changes: mButtons[3] keeps its 0x1FFF throughout, so the same mask
    // returns after EnableAllJoyPadInput without the buttons being set again.
    game.DisableAllOtherJoyPads(2);
    EXPECT_EQ(game.GetJoyPadMask(3), 0u);  // held, but not listened to
    cFEInputs::mButtons[2] = 0x10;
    EXPECT_EQ(game.GetJoyPadMask(2), 1u << FE_PAD_ACCEPT);
    game.EnableAllJoyPadInput();
    EXPECT_EQ(game.GetJoyPadMask(3), 0x1FFFu);
    // One past the last of the eight pads, 0 to 7: it reads as nothing held.
    EXPECT_EQ(game.GetJoyPadMask(8), 0u);
    // The buttons are static, so a held one would carry over into later tests.
    std::memset(cFEInputs::mButtons, 0, sizeof cFEInputs::mButtons);
}

// The screens are drawn in the engine's own space: the view is the whole
// identity, whatever the caller's matrix held before (a stack matrix holds
// whatever was there, and one stray element puts every object behind the eye).
TEST(PkgFEng, ViewTransformationIsTheWholeIdentity)
{
    cFEng game;
    // 7 and -1 show up an element that is not cleared; 0 shows up a diagonal element that is not
    // set.
    for (float stale : {7.0f, -1.0f, 0.0f}) {
        bMatrix4 view;
        float* e = &view.v0.x;
        for (int i = 0; i < 16; ++i)
            e[i] = stale;
        game.GetViewTransformation(&view);
        // Elements 0, 5, 10 and 15 are the diagonal of the sixteen.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(e[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i << " after " << stale;
    }
}

TEST(PkgFEng, ResourceRequestsByType)
{
    cFEng game;
    // Writable arrays and not literals, because loading a model edits its name in place.
    char names[4][32] = {"fe\\Logos/Team.MDL", "dummy.xyz", "fe/name/only.txt", "pic.tga"};
    FEResourceRequest r[4] = {};
    r[0].pFilename = names[0];
    r[0].Type = FE_RES_MODEL;
    r[1].pFilename = names[1];
    r[1].Type = FE_RES_MODEL;
    r[2].pFilename = names[2];
    r[2].Type = FE_RES_NAME;
    r[3].pFilename = names[3];
    r[3].Type = 9;  // unknown: handle kept
    // Any value but zero will do, so that the check for 0 after loading proves the field was
    // reset.
    for (FEResourceRequest& q : r)
        q.UserParam = 77;
    r[3].Handle = 1234;
    FEPackage pkg;
    pkg.SetName("screen.fng");
    EXPECT_TRUE(game.LoadResources(&pkg, 4, r));
    // A model's name is cut and folded in place, as the handler looks it up.
    EXPECT_STREQ(names[0], "fe\\Logos/team");
    EXPECT_EQ(r[0].Handle, 0u);  // no geometry in the resources
    // A name request's handle is the address of the string itself, so the string must live as long
    // as the handle is used.
    EXPECT_EQ(r[2].Handle, reinterpret_cast<uintptr_t>(names[2]));
    EXPECT_EQ(r[3].Handle, 1234u);
    for (const FEResourceRequest& q : r)
        EXPECT_EQ(q.UserParam, 0u);

    // Packages of the table load no models: their names stay as written.
    char model[32] = "Team.MDL";
    FEResourceRequest m{};
    m.pFilename = model;
    m.Type = FE_RES_MODEL;
    FEPackage locker;
    // With the same kind of name, "screen.fng" above had its model's extension cut and its last
    // part folded to lower case.
    locker.SetName("lockerroom.fng");
    EXPECT_TRUE(game.LoadResources(&locker, 1, &m));
    EXPECT_STREQ(model, "Team.MDL");
    EXPECT_EQ(m.Handle, 0u);
}

TEST(PkgFEng, MarkedModelsBecomeLights)
{
    // The mark may stand anywhere in the name, as A_KREXLIGHTHEAD shows, and a more specific mark
    // wins over the bare KREXLIGHT: it gives 4 and not 9. 0xFFFFFFFF stands for ambient light
    // instead of a set of things to be lit.
    struct Case {
        const char* name;
        FEObjType type;
        uintptr_t userParam;
    } cases[] = {
        {"KREXLIGHTPLAYER_1", FE_Light, 6}, {"A_KREXLIGHTHEAD", FE_Light, 4}, {"KREXLIGHTBODY", FE_Light, 2},
        {"KREXLIGHTALL", FE_Light, 11},     {"KREXLIGHT", FE_Light, 9},       {"KREXAMBIENT", FE_Light, 0xFFFFFFFFu},
        {"plain model", FE_Model, 55},
    };
    LightInitializer init;
    for (const Case& c : cases) {
        FEObject obj;
        obj.SetName(c.name);
        obj.Type = FE_Model;
        // Not a value that any mark gives, so the plain model's 55 shows it was left alone.
        obj.UserParam = 55;
        init.Callback(&obj);
        EXPECT_EQ(obj.Type, c.type) << c.name;
        EXPECT_EQ(obj.UserParam, c.userParam) << c.name;
    }
    // An effect needs no mark: its parameter is cleared whatever its name, here from 9 to 0.
    FEObject effect;
    effect.Type = FE_Effect;
    effect.UserParam = 9;
    init.Callback(&effect);
    EXPECT_EQ(effect.UserParam, 0u);
}

TEST_F(PkgTest, PackageLightsReplaceTheSceneLightsInTheFrontEndOnly)
{
    RenderScope scope;
    FEPackage lit;
    lit.SetName("lit.fng");
    FEObject* key = Named(&lit, FE_Light, "KEY", FEColor(100, 150, 200, 255));
    key->UserParam = LIGHT_FULLPLAYERS;
    FEObject* amb = Named(&lit, FE_Light, "AMB", FEColor(1, 2, 3, 255));
    // This value makes the light the scene's ambient colour, so it is not counted in numLights:
    // two light objects give a count of 1. Its colour 1, 2, 3 arrives as floats on the same scale.
    amb->UserParam = 0xFFFFFFFFu;

    tLightManager::mGameControlsLighting = false;
    game.BeginPackageRendering(&lit);
    EXPECT_EQ(scope.render.clears, 1);
    EXPECT_EQ(gLights.numLights, 1);
    EXPECT_EQ(gLights.globalAmbient[0][0], 1.0f);
    EXPECT_EQ(gLights.globalAmbient[3][2], 3.0f);

    // A package without lights gets the front end's own.
    FEPackage dark;
    dark.SetName("dark.fng");
    game.BeginPackageRendering(&dark);
    // Still 1: the lights of `lit` were replaced and not added to.
    EXPECT_EQ(gLights.numLights, 1);
    EXPECT_NE(FELightHandle, -1);
    EXPECT_NE(FELight.influence & LIGHT_FE, 0u);
    EXPECT_EQ(gLights.globalAmbient[1][1], FEAmbient.y);

    // The game's lighting and other contexts are left alone.
    tLightManager::mGameControlsLighting = true;
    // `lit` would set the ambient to 1 if its lights were used; finding FEAmbient.x still there
    // shows that the call left the lighting as `dark` had set it.
    game.BeginPackageRendering(&lit);
    EXPECT_EQ(gLights.globalAmbient[0][0], FEAmbient.x);
    tLightManager::mGameControlsLighting = false;
    manager.mContext = eFE_IN_GAME;
    game.BeginPackageRendering(&lit);
    // Four packages were begun but only three cleared the depth buffer. The game controlling the
    // lighting does not stop the clear; being in a match does.
    EXPECT_EQ(scope.render.clears, 3);
    // gLights is global and would keep these lights for later tests.
    gLights.RemoveAllLights();
}

TEST_F(PkgTest, LoadedPackagesAreCachedAndUncachedByTheRenderer)
{
    RenderScope scope;
    pk->LoadPackage("pkg_menu.fng");
    FEPackage* pkg = Active("pkg_menu.fng");
    ASSERT_NE(pkg, nullptr);
    EXPECT_EQ(scope.render.cached, std::vector<FEPackage*>{pkg});
    // Unloaded through the engine and not the package manager, yet the manager's screen and
    // registration must go too. From here on `pkg` is only compared, never followed.
    engine.UnloadPackage(pkg);
    EXPECT_EQ(scope.render.uncached, std::vector<FEPackage*>{pkg});
    EXPECT_EQ(pk->FindPackage("pkg_menu.fng"), nullptr);
    EXPECT_EQ(pk->FindFEPackage("pkg_menu.fng"), nullptr);
}
