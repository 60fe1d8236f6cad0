// The test disc's drawing screens pushed through the package manager, run
// by the engine with the game's interface and drawn by the front-end
// renderer, on both video standards: pictures from the permanent bundle,
// clamped and repeated, tinted, and the asynchronous bundle's "default"
// standing in for a picture the disc lacks; lines of text with colour
// markup and texts looked up by key; a list clipped by its view; nested
// groups passing on their colours and turns.
#include "tests/Global/fe/int_Fixture.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/fe/resources/Font.h"

namespace inttest {
namespace {

// The printable characters of a 16-bit text.
std::string Narrow(const short* text)
{
    std::string out;
    for (; text && *text; ++text)
        if (*text >= 32 && *text < 127)
            out += static_cast<char>(*text);
    return out;
}

struct Screen {
    const char* package;
    const char* golden;  // without the standard and extension
};

const Screen kScreens[] = {
    {"pkg_draw_images.fng", "int_images"},
    {"pkg_draw_text.fng", "int_text"},
    {"pkg_draw_list.fng", "int_list"},
    {"pkg_draw_groups.fng", "int_groups"},
};

const struct {
    bool pal;
    int height;
    const char* suffix;
} kStandards[] = {{false, 448, "_ntsc.png"}, {true, 512, "_pal.png"}};

class IntGolden : public FrontEndOnDisc, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(IntGolden, DiscScreenDrawn)
{
    const Screen& s = kScreens[std::get<0>(GetParam())];
    const auto& standard = kStandards[std::get<1>(GetParam())];
    StartFrontEnd(standard.pal);
    ASSERT_TRUE(started);
    pk->LoadPackage(s.package);
    ASSERT_NE(engine.PackList.FindPackage(s.package), nullptr);
    RunFrames(3);
    const GoldenPicture p = DrawFrame(standard.height);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, (std::string(s.golden) + standard.suffix).c_str());
}

INSTANTIATE_TEST_SUITE_P(Screens, IntGolden, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kScreens[std::get<0>(info.param)].golden + 4) +
                                    (std::get<1>(info.param) ? "Pal" : "Ntsc");
                         });

// The texts looked up by key come from the English locale file as the
// package is read: a key the file lacks shows as missing, in red.
TEST_F(FrontEndOnDisc, KeyedTextsComeFromTheLocaleFile)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    pk->LoadPackage("pkg_draw_text.fng");
    FEPackage* pkg = engine.PackList.FindPackage("pkg_draw_text.fng");
    ASSERT_NE(pkg, nullptr);
    const struct {
        const char* object;
        const char* text;
    } cases[] = {{"text_title", "Test Screen"}, {"text_help", "Press X to choose"}};
    for (const auto& c : cases) {
        auto* s = static_cast<FEString*>(pkg->FindObjectByName(c.object));
        ASSERT_NE(s, nullptr) << c.object;
        EXPECT_EQ(Narrow(s->GetString()), c.text) << c.object;
    }
    auto* title = static_cast<FEString*>(pkg->FindObjectByName("text_title"));
    title->SetLookupID("PKG_NO_SUCH_TEXT");
    char missing[64];
    std::snprintf(missing, sizeof missing, "ID 0x%08X MISSING", FEHashUpper("PKG_NO_SUCH_TEXT"));
    const std::string shown = Narrow(title->GetString());
    EXPECT_NE(shown.find(missing), std::string::npos) << shown;
}

// The screens' resources come through the bundles: pictures and fonts the
// permanent bundles hold by name, and a picture the disc lacks as the
// asynchronous bundle's "default", ready once its background read is in.
TEST_F(FrontEndOnDisc, ResourcesComeThroughTheBundles)
{
    StartFrontEnd(false);
    ASSERT_TRUE(started);
    pk->LoadPackage("pkg_draw_images.fng");
    pk->LoadPackage("pkg_draw_text.fng");
    RunFrames(1);
    const struct {
        const char* package;
        const char* resource;
        bool font;
        const char* texture;  // the name of the picture drawn
    } cases[] = {
        {"pkg_draw_images.fng", "white_panel_16x16", false, "white_panel_16x16"},
        {"pkg_draw_images.fng", "arrow_32", false, "arrow_32"},
        {"pkg_draw_images.fng", "pkg_missing_picture", false, "default"},
        {"pkg_draw_text.fng", "font_medium", true, "font_medium"},
        {"pkg_draw_text.fng", "font_large", true, "font_large"},
        {"pkg_draw_text.fng", "font_small", true, "font_small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        FEPackage* pkg = engine.PackList.FindPackage(c.package);
        ASSERT_NE(pkg, nullptr);
        const FEResourceRequest* request = nullptr;
        for (unsigned i = 0; i < pkg->NumRequests; ++i)
            if (pkg->pRequests[i].pFilename && std::string(pkg->pRequests[i].pFilename) == c.resource)
                request = &pkg->pRequests[i];
        ASSERT_NE(request, nullptr);
        ASSERT_NE(request->Handle, 0u);
        DadiTexture* t = c.font ? reinterpret_cast<rFont*>(request->Handle)->GetTexture()
                                : reinterpret_cast<DadiTexture*>(request->Handle);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isReady);
        ASSERT_NE(t->name, nullptr);
        EXPECT_EQ(std::string(t->name).substr(0, std::string(t->name).find('.')), c.texture);
    }
}

}  // namespace
}  // namespace inttest
