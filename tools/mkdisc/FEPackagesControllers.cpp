// The controller screen: the connected pads down the left, the current
// pad's layout in the middle (its button labels with and without the
// puck), its vibration below. Up and down pick the pad, left and right the
// layout, square switches vibration; accept and back both keep the choice.
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

// A text of the locale, or one the screen fills in, inside a group.
void Label(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font, const char* key,
           uint32_t parent)
{
    // Does what Text does, but with a parent, so the pose is relative to the group and the label
    // moves with it.
    Object(b, FE_String, guid, name, p, font, parent).data.LookupType(1).LookupId(key).Justification(1);
}

// The grouped counterpart of Field: lookup type 0 means the text is set directly instead of found
// by a locale key.
void Blank(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font, uint32_t parent)
{
    Object(b, FE_String, guid, name, p, font, parent).data.LookupType(0).Justification(1).Text(u"");
}

Bytes ControllerOptionsPackage()
{
    FEPackageBuilder b("controller_options_menu.fng", "controller_options_menu.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    // The fonts hold resource ids 1 to 3, so the panel takes 4.
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);

    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    // This object has no image resource and serves to carry events: its "Init" script tells the
    // game to show the selector and to start the controller configuration. The events must be set
    // before the script is added below.
    start.events = {{FEHashUpper("ShowSelector"), TO_GAME, 0}, {FEHashUpper("go controller config"), TO_GAME, 0}};
    b.AddObject(FE_Image, 1, "controllers_starter", 0, 0xFFFF).AddScript(start);
    Text(b, 2, "controllers_title", At(0, -175, 1, 1), large, "SCR_CONTROLLERS");
    Text(b, 3, "controllers_help", At(0, 165, 1, 1), small, "SCR_CONTROLLERS_HELP");

    // The pads' rows.
    for (uint32_t pad = 0; pad < 8; ++pad) {
        // Each row uses two guids, the group and its name text: pad 3 has 16 and 17. Eight pads
        // fill 10 to 25, which leaves 30 onwards free for the layout group; a change in the number
        // of rows must keep clear of it.
        const uint32_t guid = 10 + 2 * pad;
        const std::string n = std::to_string(pad + 1);
        // Rows run from y = -120 to 62 in steps of 26.
        const Pose at = Flat(-200, -120 + 26.0f * pad);
        Pose away = at;
        away.y = 1000;
        FEBuildObject& row = b.AddObject(FE_Group, guid, "CTRL " + n, 0, 0xFFFF);
        // A row starts off the screen and stays there until another of its scripts is set, so pads
        // that are not connected need no action.
        row.AddScript(PoseScript("Init", away, 10));
        row.AddScript(PoseScript("hide", away, 10));
        row.AddScript(PoseScript("unhighlighted", at, 10));
        Pose bright = at;
        bright.x += 10;
        // The current pad's row is marked by a shift of 10 to the right, from x = -200 to -190,
        // not by colour.
        row.AddScript(PoseScript("highlighted", bright, 10));
        Blank(b, guid + 1, "CTRLNAME " + n, At(0, 0, 1, 1), small, guid);
    }

    // The current pad's layout.
    FEBuildObject& config = b.AddObject(FE_Group, 30, "CONFIG GROUP", 0, 0xFFFF);
    // Like the rows, the whole layout waits below the screen until "show" is set. Its children
    // need no scripts for this, since their poses are relative to the group.
    Pose hidden = Flat(0, 1000);
    config.AddScript(PoseScript("Init", hidden, 10));
    config.AddScript(PoseScript("hide", hidden, 10));
    config.AddScript(PoseScript("show", Flat(40, 0), 10));
    Blank(b, 31, "USER", At(0, -130, 1, 1), medium, 30);
    FEBuildObject& type = b.AddObject(FE_String, 32, "TYPE", 0, medium, 30);
    type.AddScript(PoseScript("Init", Tinted(At(0, -100, 1, 1), 255, 220, 90)));
    type.data.LookupType(0).Justification(1).Text(u"");
    Label(b, 33, "with_puck", At(-90, -65, 1, 1), small, "SCR_WITH_PUCK", 30);
    Label(b, 34, "without_puck", At(90, -65, 1, 1), small, "SCR_WITHOUT_PUCK", 30);
    // One line per button label, in two columns that share y from -40 to 70, just above the
    // vibration line at 110. Guids 40 to 45 and 50 to 55 leave room for at most ten lines before
    // the columns collide. With the group shown at x = 40, the columns stand at -50 and 130.
    for (uint32_t i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const float y = -40 + 22.0f * i;
        Blank(b, 40 + i, "buttext_w" + n, At(-90, y, 1, 1), small, 30);
        Blank(b, 50 + i, "buttext_wo" + n, At(90, y, 1, 1), small, 30);
    }
    Label(b, 35, "vibration_label", At(-40, 110, 1, 1), small, "SCR_VIBRATION", 30);
    Blank(b, 36, "VIBRATION", At(60, 110, 1, 1), small, 30);
    Object(b, FE_Image, 60, "controllers_panel", Backdrop(), panel);

    // The package keeps no choice of its own: pad messages become requests to the game, which has
    // to set the rows' and the layout's scripts and fill in the blank texts.
    b.PackageResponses().Response(FEHashUpper("Pad_Left"), {ToGame("PREV CONFIG")});
    b.PackageResponses().Response(FEHashUpper("Pad_Right"), {ToGame("NEXT CONFIG")});
    b.PackageResponses().Response(FEHashUpper("Pad_Up"), {ToGame("PREV USER")});
    b.PackageResponses().Response(FEHashUpper("Pad_Down"), {ToGame("NEXT USER")});
    b.PackageResponses().Response(FEHashUpper("Pad_Button0"), {ToGame("TOGGLE VIBRATION")});
    // Accept and back differ only in the sound. Both tell the game to leave the configuration
    // before the package is popped, so neither path discards the choice.
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"),
                                  {ToGame("accept sound"), ToGame("leave controller config"), Pop()});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                  {ToGame("back sound"), ToGame("leave controller config"), Pop()});
    return b.Build();
}

}  // namespace

void AppendControllerPackages(std::vector<FEPackageFile>& files)
{
    // The file name matches the names given to the builder; the archive key is taken from its base
    // name, so keep them the same.
    files.push_back({"controller_options_menu.fng", ControllerOptionsPackage()});
}

void AppendControllerPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // The keys must match the ones passed to Text and Label above, as the texts are looked up by
    // them.
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_CONTROLLERS_HELP", "Up/down: pad  Left/right: layout  Square: vibration"},
        {"SCR_WITH_PUCK", "WITH THE PUCK"},
        {"SCR_WITHOUT_PUCK", "WITHOUT THE PUCK"},
        {"SCR_VIBRATION", "VIBRATION"},
    };
    for (const auto& t : texts)
        keyAndText.emplace_back(t.first, t.second);
}
