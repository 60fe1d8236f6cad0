// The choose-sides screen: a column of eight pad icons in the middle, the
// away side on the left and the home side on the right. Left and right
// move the pressing pad's icon, the lock button cycles its position,
// accept keeps the sides and back leaves them as they are.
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

constexpr float kSideX = 170;  // the home column; the away one mirrors it

Bytes ChooseSidesPackage()
{
    FEPackageBuilder b("choose_sides_menu.fng", "choose_sides_menu.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);

    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = {{FEHashUpper("ChooseSidesInit"), TO_GAME, 0}};
    b.AddObject(FE_Image, 1, "sides_starter", 0, 0xFFFF).AddScript(start);
    Text(b, 2, "sides_title", At(0, -170, 1, 1), large, "SCR_CHOOSE_SIDES");
    Text(b, 3, "sides_away", At(-kSideX, -130, 1, 1), medium, "SCR_SIDE_AWAY");
    Text(b, 4, "sides_home", At(kSideX, -130, 1, 1), medium, "SCR_SIDE_HOME");
    Text(b, 5, "sides_help", At(0, 160, 1, 1), small, "SCR_CHOOSE_SIDES_HELP");

    for (uint32_t pad = 0; pad < 8; ++pad) {
        const uint32_t group = 10 + 5 * pad;
        const float y = -100 + 28.0f * pad;
        const std::string n = std::to_string(pad + 1);
        // The icon: the pad's number and its user's name, off the screen
        // while the pad is not plugged in.
        SidesPadEntry(b, group, group + 4, pad, y, kSideX, -50, small);
        Object(b, FE_String, group + 2, "PAD NAME " + n, At(0, 0, 1, 1), small, group + 1)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");

        const Pose lock = At(55, 0, 1, 1);
        FEBuildObject& l = Object(b, FE_String, group + 3, "Position_Lock_" + n, Tinted(lock, 255, 220, 90),
                                  small, group);
        l.data.LookupType(0).Justification(1).Text(u" ");
        l.AddScript(PoseScript("SHOW", Tinted(lock, 255, 220, 90), 10));
        l.AddScript(PoseScript("HIDE", Hidden(lock), 10));
    }
    Object(b, FE_Image, 50, "sides_panel", Backdrop(), panel);

    b.PackageResponses().Response(FEHashUpper("Pad_Left"), {ToGame("ChooseSidesLeft")});
    b.PackageResponses().Response(FEHashUpper("Pad_Right"), {ToGame("ChooseSidesRight")});
    ForwardToGame(b, {"Pad_Button0", "UpdateControllers"});
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame("ChooseSidesAccept"), Pop()});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("BackSoundFX"), Pop()});
    return b.Build();
}

}  // namespace

void AppendSidesPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"choose_sides_menu.fng", ChooseSidesPackage()});
}

void AppendSidesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_SIDE_AWAY", "AWAY"},
        {"SCR_SIDE_HOME", "HOME"},
        {"SCR_CHOOSE_SIDES_HELP", "Left / right: side   Square: lock a position   X: accept"},
    };
    for (const auto& t : texts)
        keyAndText.emplace_back(t.first, t.second);
}
