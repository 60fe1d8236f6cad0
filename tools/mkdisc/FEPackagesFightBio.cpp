// Two in-game overlays of the test disc: the fight display
// ("fight_hud_2.fng": a panel for each fighter with name, logo, punch meter,
// a spinner of four buttons, win markers and a button box the code colours
// by pad) and the player bio strip ("goal_penalty_overlay.fng": a strip that
// slides in at the bottom of the screen and tells the game when it has slid
// off again).
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

using namespace fepkg;

namespace {

// A slide takes a quarter of a second (ticks are 1/1200 s).
constexpr uint32_t SLIDE_TICKS = 300;
// A strip is read in four seconds.
constexpr uint32_t BIO_HOLD_TICKS = 4800;
constexpr uint32_t FLASH_TICKS = 300;
constexpr uint32_t PUNCH_TICKS = 240;

Pose Image(float x, float y, float w, float h, int r, int g, int b, int a = 255)
{
    Pose p = At(x, y, w, h);
    p.uv = true;
    p.r = r;
    p.g = g;
    p.b = b;
    p.a = a;
    return p;
}

Pose Scaled(Pose p, float k)
{
    p.w *= k;
    p.h *= k;
    return p;
}

// A script that moves the pose by (dx, dy) over its length and holds there.
FEBuildScript Move(const std::string& name, const Pose& from, float dx, float dy, uint32_t ticks)
{
    FEBuildScript s = PoseScript(name, from, ticks);
    FEBuildTrack& position = s.tracks[FE_TRACK_POSITION];
    position.keys.push_back(FEBuildKey::Floats(0, {0, 0, 0}));
    position.keys.push_back(FEBuildKey::Floats(static_cast<int32_t>(ticks), {dx, dy, 0}));
    return s;
}

// A script that fades the pose out over its length.
FEBuildScript FadeOut(const std::string& name, const Pose& from, uint32_t ticks)
{
    FEBuildScript s = PoseScript(name, from, ticks);
    FEBuildTrack& colour = s.tracks[FE_TRACK_COLOR];
    colour.keys.push_back(FEBuildKey::Ints(0, {0, 0, 0, 0}));
    colour.keys.push_back(FEBuildKey::Ints(static_cast<int32_t>(ticks), {0, 0, 0, -from.a}));
    return s;
}

// An object shown or hidden by its "show" and "hide" scripts; its "Init"
// pose is the shown one unless it starts hidden.
FEBuildObject& Switchable(FEPackageBuilder& b, uint32_t type, uint32_t guid, const std::string& name, const Pose& p,
                          uint32_t resource, uint32_t parent, bool startsHidden)
{
    FEBuildObject& o = b.AddObject(type, guid, name, 0, resource, parent);
    o.AddScript(PoseScript("Init", startsHidden ? Hidden(p) : p));
    o.AddScript(PoseScript("show", p));
    o.AddScript(PoseScript("hide", Hidden(p)));
    return o;
}

// A text the overlay fills in, placed in its group.
void FilledText(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font,
                uint32_t parent)
{
    Object(b, FE_String, guid, name, p, font, parent).data.LookupType(0).Justification(1).Text(u"");
}

struct FightResources {
    uint32_t panel, logo, small, medium;
};

// One fighter's panel: "away_" on the left, "home_" on the right. The panel
// is a group; its pieces sit relative to it, mirrored on the right so that
// both spinners face the middle of the screen.
void FighterPanel(FEPackageBuilder& b, const FightResources& r, const char* prefix, uint32_t firstGuid,
                  uint32_t root, float x, bool mirrored)
{
    const auto n = [&](const char* rest) { return std::string(prefix) + rest; };
    uint32_t guid = firstGuid;
    const float m = mirrored ? -1.0f : 1.0f;
    const uint32_t panel = guid++;
    Object(b, FE_Group, panel, n("fight_display"), At(x, -110, 1, 1), 0xFFFF, root);

    FilledText(b, guid++, n("fighter"), At(m * 10, -40, 1, 1), r.medium, panel);
    Object(b, FE_Image, guid++, n("logo"), Image(m * -100, -30, 36, 36, 255, 255, 255), r.logo, panel);

    // The punch meter fills towards the middle of the screen.
    Object(b, FE_Image, guid++, n("punch_meter"), Image(0, -12, 220, 10, 230, 60, 20), r.panel, panel);

    const Pose crack = Image(m * -100, -30, 40, 40, 250, 250, 250, 220);
    Switchable(b, FE_Image, guid++, n("fight_crack"), crack, r.panel, panel, true);

    FEBuildObject& flash = b.AddObject(FE_Image, guid++, n("button_flash"), 0, r.panel, panel);
    const Pose flashPose = Image(0, -12, 230, 16, 255, 255, 255, 200);
    flash.AddScript(FadeOut("Init", flashPose, FLASH_TICKS));
    flash.AddScript(PoseScript("hide", Hidden(flashPose)));

    const Pose fist = Image(m * 100, -34, 28, 28, 220, 180, 140);
    FEBuildObject& block = b.AddObject(FE_Image, guid++, n("fight_block"), 0, r.panel, panel);
    block.AddScript(PoseScript("Init", fist));
    // Each landed punch throws the fist a little further towards the other
    // fighter and leaves it a little bigger.
    const char* const punches[3] = {"punch_2", "punch_3", "punch_4"};
    for (int k = 0; k < 3; ++k)
        block.AddScript(Move(punches[k], Scaled(fist, 1.0f + 0.2f * static_cast<float>(k + 1)),
                             m * 12.0f * static_cast<float>(k + 1), 0, PUNCH_TICKS));

    Switchable(b, FE_Image, guid++, n("red_glove"), Image(m * 70, -34, 20, 20, 220, 0, 0), r.panel, panel, true);

    // The spinner: four buttons in a row, each with a flash behind it.
    const char* const buttons[4] = {"accept", "secondary", "back", "secondary_2"};
    // The flash of button k sits on it; the names pair as the code pairs them.
    const char* const flashes[4] = {"accept_flash", "secondary_flash", "secondary_2_flash", "back_flash"};
    const int colours[4][3] = {{80, 120, 255}, {255, 120, 200}, {255, 80, 80}, {80, 220, 120}};
    for (int k = 0; k < 4; ++k) {
        const float bx = m * (-54.0f + 36.0f * static_cast<float>(k));
        const Pose button = Image(bx, 22, 24, 24, colours[k][0], colours[k][1], colours[k][2]);
        FEBuildObject& o = Switchable(b, FE_Image, guid++, n(buttons[k]), button, r.panel, panel, false);
        Pose lit = Scaled(button, 1.3f);
        lit.r = lit.g = 255;
        lit.b = 120;
        o.AddScript(PoseScript("highlight", lit));
        Switchable(b, FE_Image, guid++, n(flashes[k]), Image(bx, 22, 32, 32, 255, 255, 200, 160), r.panel, panel,
                   true);
    }
    for (int k = 0; k < 3; ++k) {
        const float wx = m * (40.0f + 18.0f * static_cast<float>(k));
        Switchable(b, FE_Image, guid++, n("win_") + std::to_string(k), Image(wx, -40, 12, 12, 255, 210, 0),
                   r.panel, panel, true);
    }
    Switchable(b, FE_String, guid++, n("ready"), At(0, 46, 1, 1), r.small, panel, true)
        .data.LookupType(1)
        .LookupId("OL_FIGHT_READY")
        .Justification(1);
    Switchable(b, FE_String, guid++, n("tap"), At(0, 46, 1, 1), r.small, panel, true)
        .data.LookupType(1)
        .LookupId("OL_FIGHT_TAP")
        .Justification(1);

    // The button box: a frame of twelve pieces round the spinner, in the
    // colour of the fighter's pad.
    const uint32_t box = guid++;
    Switchable(b, FE_Group, box, n("buttons"), At(0, 22, 1, 1), 0xFFFF, panel, true);
    const std::string piece = mirrored ? "bbh" : "bb";
    for (int k = 0; k < 12; ++k) {
        // Five along the top, five along the bottom, one at each end.
        float px, py;
        if (k < 5) {
            px = -64.0f + 32.0f * static_cast<float>(k);
            py = -20;
        } else if (k < 10) {
            px = -64.0f + 32.0f * static_cast<float>(k - 5);
            py = 20;
        } else {
            px = k == 10 ? -80.0f : 80.0f;
            py = 0;
        }
        Object(b, FE_Image, guid++, piece + std::to_string(k + 1), Image(px, py, 12, 6, 255, 255, 255), r.panel, box);
    }
    // Of objects at one depth the engine draws the last first: the backing
    // goes last, under the rest of the panel.
    Object(b, FE_Image, guid++, n("fight_backing"), Image(0, 0, 240, 110, 16, 24, 48, 200), r.panel, panel);
}

}  // namespace

Bytes FightOverlayPackage()
{
    FEPackageBuilder b("fight_hud_2.fng", "fight_hud_2.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    FightResources r;
    r.panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    r.logo = b.AddResource("default", 2, FE_RES_IMAGE);
    r.small = b.AddResource("font_small", 3, FE_RES_FONT);
    r.medium = b.AddResource("font_medium", 4, FE_RES_FONT);

    const uint32_t root = 1;
    FEBuildObject& meter = b.AddObject(FE_Group, root, "fight_meter");
    const Pose whole = At(0, 0, 1, 1);
    meter.AddScript(PoseScript("Init", whole));
    meter.AddScript(PoseScript("Appear", whole));
    meter.AddScript(PoseScript("Hide", Hidden(whole)));

    FighterPanel(b, r, "away_", 100, root, -128, false);
    FighterPanel(b, r, "home_", 200, root, 128, true);
    return b.Build();
}

Bytes BioOverlayPackage()
{
    FEPackageBuilder b("goal_penalty_overlay.fng", "goal_penalty_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    const uint32_t logo = b.AddResource("default", 2, FE_RES_IMAGE);
    const uint32_t medium = b.AddResource("font_medium", 3, FE_RES_FONT);
    const uint32_t small = b.AddResource("font_small", 4, FE_RES_FONT);

    // The strip rests at the bottom of the screen. It slides in from the
    // left (also when the package comes into the engine), stays a while,
    // slides out to the left and tells the game it is gone.
    const uint32_t bio = 1;
    const Pose rest = At(0, 130, 1, 1);
    Pose away = rest;
    away.x = -640;
    FEBuildObject& strip = b.AddObject(FE_Group, bio, "BIO");
    for (const char* in : {"Init", "SLIDE ON"}) {
        FEBuildScript on = Move(in, away, 640, 0, SLIDE_TICKS);
        on.chainTo = FEHashUpper("BIO HOLD");
        strip.AddScript(on);
    }
    FEBuildScript hold = PoseScript("BIO HOLD", rest, BIO_HOLD_TICKS);
    hold.chainTo = FEHashUpper("SLIDE OFF");
    strip.AddScript(hold);
    FEBuildScript off = Move("SLIDE OFF", rest, -640, 0, SLIDE_TICKS);
    off.events.push_back({FEHashUpper("BIO HIDDEN"), TO_GAME, SLIDE_TICKS});
    strip.AddScript(off);

    FilledText(b, 2, "BODY TEXT 1", At(0, -16, 1, 1), medium, bio);
    FilledText(b, 3, "BODY TEXT 2", At(0, 6, 1, 1), small, bio);
    FilledText(b, 4, "BODY TEXT 3", At(0, 24, 1, 1), small, bio);
    Object(b, FE_Image, 5, "TEAM LOGO", Image(-200, 0, 48, 48, 255, 255, 255), logo, bio);
    Object(b, FE_Image, 6, "PORTRAIT", Image(200, 0, 48, 48, 255, 255, 255, 0), logo, bio);
    // Drawn last first: the gradient and the backing go under the rest.
    Object(b, FE_Image, 7, "TEAM GRADIENT", Image(0, -30, 480, 12, 60, 90, 170, 220), panel, bio);
    Object(b, FE_Image, 8, "BIO BACKING", Image(0, 0, 480, 72, 12, 20, 40, 210), panel, bio);
    return b.Build();
}

void AppendFightBioTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("OL_FIGHT_READY", "READY");
    keyAndText.emplace_back("OL_FIGHT_TAP", "TAP!");
}
