// The heads-up display of a match, "hud_team_display.fng": a scoreboard strip
// along the top of the screen (logos, scores, clock and period, the fire bars
// and infraction meters under each side), the penalty groups below it, the
// two message bars, the puck-speed meter, the story task bar, the cameraman
// prompts and the two highlight banners. Everything the display shows starts
// hidden and is brought in by the display's scripts; "HUD HIDE" and
// "HUD SHOW" take the whole strip away and back, the main bar excepted.
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"
#include "tools/mkdisc/FEPackagesHudLines.h"

namespace {

using namespace fepkg;

// Ticks of the scripts: 1200 a second. A text hangs below its position, so
// the backings under texts sit half a line lower.
constexpr uint32_t SECOND = 1200;

struct Images {
    uint32_t panel, logo, arrow;
};

// The scripts that bring an object in and take it away: "Init" as given
// (hidden or shown), the shown names at full colour, the hidden ones clear.
void AddShowHide(FEBuildObject& o, const Pose& shown, std::initializer_list<const char*> show,
                 std::initializer_list<const char*> hide)
{
    for (const char* name : show)
        o.AddScript(PoseScript(name, shown, 30));
    for (const char* name : hide)
        o.AddScript(PoseScript(name, Hidden(shown), 30));
}

// A script that shows the pose and blinks it, twice a second, for good.
FEBuildScript Flashing(const std::string& name, const Pose& p)
{
    return Blinking(name, p, SECOND / 2);
}

// A script that shows the pose for a while, then hides it and tells the
// game so.
FEBuildScript ShownFor(const std::string& name, const Pose& p, uint32_t ticks, const char* doneMessage)
{
    FEBuildScript s = PoseScript(name, p, ticks);
    FEBuildTrack& colour = s.tracks[0];
    colour.interpType = FE_INTERP_NONE;
    colour.keys = {FEBuildKey::Ints(0, {p.b, p.g, p.r, p.a}), FEBuildKey::Ints(static_cast<int32_t>(ticks), {p.b, p.g, p.r, 0})};
    if (doneMessage != nullptr)
        s.events = {{FEHashUpper(doneMessage), TO_GAME, ticks}};
    return s;
}

class HudBuilder {
public:
    HudBuilder() : b(olHUDName(), olHUDName())
    {
        TypeSizes(b, {FE_Image, FE_String, FE_Group});
        fonts = AddFonts(b);
        images.panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
        images.logo = b.AddResource("default", 5, FE_RES_IMAGE);
        images.arrow = b.AddResource("arrow_32", 6, FE_RES_IMAGE);
    }

    static const char* olHUDName() { return "hud_team_display.fng"; }

    Bytes Build()
    {
        // Of objects at one depth the engine draws the last first: the
        // backings go after what sits on them.
        const uint32_t root = Group("HUD", At(0, 0, 1, 1), 0);
        FEBuildObject& r = *last;
        r.AddScript(PoseScript("HUD SHOW", At(0, 0, 1, 1), 30));
        r.AddScript(PoseScript("HUD HIDE", Hidden(At(0, 0, 1, 1)), 30));
        r.AddResponse(FEHashUpper("HUD HIDE"), {SetScript("HUD HIDE")});
        r.AddResponse(FEHashUpper("HUD SHOW"), {SetScript("HUD SHOW")});
        b.AddTargetList(FEHashUpper("HUD HIDE"), {root});
        b.AddTargetList(FEHashUpper("HUD SHOW"), {root});

        Side(root, "HOME", "home", -212);
        Side(root, "AWAY", "away", -112);
        ClockGroup(root);
        // Deeper than the strip's contents, which sit in groups of their own.
        Pose board = Tinted(At(-107, -176, 286, 34), 20, 30, 60);
        board.z = 8;
        Image("SCOREBOARD", board, images.panel, root);

        MiniBar(root);
        PuckMeter(root);
        TaskBar(root);
        Field(b, Next(), "DEBUG 1", Hidden(At(-300, 210, 1, 1)), fonts.small);
        Field(b, Next(), "DEBUG 2", Hidden(At(-300, 220, 1, 1)), fonts.small);

        MainBar();
        Cameraman();
        Banner("SOUNDS OF THE GAME", "HUD_SOUNDS_OF_THE_GAME", "evg_show_sounds_of_the_game",
               "evg_hide_sounds_of_the_game", -120);
        Banner("HIGHLIGHT OF THE NIGHT", "HUD_HIGHLIGHT_OF_THE_NIGHT", "evg_show_highlight_of_the_night",
               "evg_hide_highlight_of_the_night", -90);
        // The faceoff line-change panels and the coach menus.
        AddHudLineChangeObjects(b, fonts.small, images.panel, guid + 1);
        guid += 64;
        return b.Build();
    }

private:
    uint32_t Next() { return ++guid; }

    uint32_t Group(const std::string& name, const Pose& p, uint32_t parent)
    {
        const uint32_t id = Next();
        last = &Object(b, FE_Group, id, name, p, 0xFFFF, parent);
        return id;
    }
    uint32_t Image(const std::string& name, Pose p, uint32_t resource, uint32_t parent)
    {
        p.uv = true;
        const uint32_t id = Next();
        last = &Object(b, FE_Image, id, name, p, resource, parent);
        return id;
    }
    uint32_t Label(const std::string& name, const Pose& p, uint32_t font, const char* key, uint32_t parent)
    {
        const uint32_t id = Next();
        last = &b.AddObject(FE_String, id, name, 0, font, parent);
        last->AddScript(PoseScript("Init", p));
        last->data.LookupType(1).LookupId(key).Justification(1);
        return id;
    }
    uint32_t Filled(const std::string& name, const Pose& p, uint32_t font, uint32_t parent)
    {
        const uint32_t id = Next();
        last = &b.AddObject(FE_String, id, name, 0, font, parent);
        last->AddScript(PoseScript("Init", p));
        last->data.LookupType(0).Justification(1).Text(u"");
        return id;
    }

    // A side's logo and score on the strip, the fire bar and its frame and
    // the infraction meter under them, and the penalty group below.
    void Side(uint32_t root, const std::string& upper, const std::string& lower, float x)
    {
        const uint32_t side = Group(upper + " GROUP", At(x, -176, 1, 1), root);
        Image(upper + " LOGO", At(-24, 0, 24, 24), images.logo, side);
        Filled(upper + " TEAM SCORE", Tinted(At(18, 0, 1, 1), 255, 255, 255), fonts.medium, side);

        Pose fire = Tinted(At(0, 11, 80, 3), 255, 140, 0);
        Image(lower + "_on_fire_meter", fire, images.panel, side);
        last->AddScript(Flashing("on_fire", Tinted(fire, 255, 60, 0)));
        Pose frame = Tinted(At(0, 11, 84, 5), 90, 60, 20);
        Image(lower + "_frame_fire", frame, images.panel, side);
        last->AddScript(Flashing("on_fire", Tinted(frame, 255, 200, 0)));
        Pose meter = Tinted(At(0, 15, 80, 2), 220, 40, 40);
        Image(lower + "_penalty_meter", meter, images.panel, side);
        last->AddScript(Flashing("pulse", Tinted(meter, 255, 120, 120)));

        const Pose whistle = Hidden(Tinted(At(40, 0, 8, 8), 255, 255, 0));
        Image(lower + "_whistle", whistle, images.panel, side);
        last->AddScript(ShownFor("penalty", Tinted(At(40, 0, 8, 8), 255, 255, 0), SECOND, nullptr));

        const Pose emptyNet = At(0, 64, 1, 1);
        Label(upper + " EMPTY NET", Hidden(emptyNet), fonts.small, "HUD_EMPTY_NET", side);
        AddShowHide(*last, emptyNet, {"APPEAR"}, {"HIDE"});

        const uint32_t penalty = Group(upper + " PENALTY GROUP", Hidden(At(0, 50, 1, 1)), side);
        AddShowHide(*last, At(0, 50, 1, 1), {"SHOW"}, {"HIDE"});
        Filled(upper + " TIME", At(12, 0, 1, 1), fonts.small, penalty);
        Label(upper + " PP ICON", Hidden(At(-22, 0, 1, 1)), fonts.small, "HUD_POWER_PLAY", penalty);
        AddShowHide(*last, Tinted(At(-22, 0, 1, 1), 255, 220, 0), {"SHOW"}, {"HIDE"});
        Label(upper + " 2MAN ICON", Hidden(At(-22, 10, 1, 1)), fonts.small, "HUD_TWO_MAN", penalty);
        AddShowHide(*last, Tinted(At(-22, 10, 1, 1), 255, 120, 0), {"SHOW"}, {"HIDE"});
        Image(upper + " PENALTY BACKING", Tinted(At(0, 6, 70, 16), 60, 20, 20), images.panel, penalty);
    }

    void ClockGroup(uint32_t root)
    {
        const Pose at = At(-24, -176, 1, 1);
        const uint32_t clock = Group("CLOCK", Hidden(at), root);
        AddShowHide(*last, at, {"APPEAR"}, {"LEAVE"});
        Filled("TIME", Tinted(At(0, 0, 1, 1), 255, 255, 160), fonts.medium, clock);
        Filled("PERIOD", Tinted(At(42, 0, 1, 1), 160, 200, 255), fonts.small, clock);
    }

    // The mini bar under the scoreboard: the rule warnings.
    void MiniBar(uint32_t root)
    {
        const Pose at = At(-122, -150, 1, 1);
        const uint32_t bar = Group("UNDER SCOREBOARD", Hidden(at), root);
        AddShowHide(*last, at, {"APPEAR"}, {"LEAVE", "HIDE"});
        last->AddScript(Flashing("APPEAR FLASH", at));
        Filled("MESSAGE 1", Tinted(At(0, 0, 1, 1), 255, 255, 255), fonts.small, bar);
        Image("MESSAGE 1 BACKING", Tinted(At(0, 8, 200, 18), 120, 30, 30), images.panel, bar);
    }

    // The shot's speed, for a couple of seconds after a hard one.
    void PuckMeter(uint32_t root)
    {
        const Pose at = At(210, -176, 1, 1);
        const uint32_t meter = Group("PUCK METER", Hidden(at), root);
        last->AddScript(ShownFor("APPEAR", at, 2 * SECOND, "Meter Hidden"));
        Filled("PUCK SPEED 1", Tinted(At(0, 0, 1, 1), 255, 255, 255), fonts.medium, meter);
        Filled("PUCK SPEED 2", Tinted(At(0, 14, 1, 1), 200, 200, 200), fonts.small, meter);
        Image("PUCK METER BACKING", Tinted(At(0, 6, 60, 34), 20, 30, 60), images.panel, meter);
    }

    // The story game's task: its counter and description, and a word when
    // it is done.
    void TaskBar(uint32_t root)
    {
        const Pose at = At(170, 190, 1, 1);
        const uint32_t task = Group("TASK BAR", Hidden(at), root);
        last->AddScript(ShownFor("APPEAR", at, 3 * SECOND, "TASKBAR HIDDEN"));
        last->AddResponse(FEHashUpper("SHOW TASK"), {SetScript("APPEAR")});
        b.AddTargetList(FEHashUpper("SHOW TASK"), {task});
        Filled("TASK BAR MESSAGE", At(0, 0, 1, 1), fonts.small, task);
        Filled("TASK COUNTER", At(0, 12, 1, 1), fonts.small, task);
        Filled("TASK HUD TEXT", At(0, -12, 1, 1), fonts.small, task);
    }

    // The main bar over the bottom of the screen: the stoppages, shown even
    // while the rest is away.
    void MainBar()
    {
        const Pose at = At(0, 140, 1, 1);
        const uint32_t bar = Group("DELAYED PENALTY", Hidden(at), 0);
        AddShowHide(*last, at, {"APPEAR"}, {"LEAVE", "HIDE"});
        Filled("MESSAGE 2", Tinted(At(0, 0, 1, 1), 255, 255, 255), fonts.large, bar);
        Image("MESSAGE 2 BACKING", Tinted(At(0, 14, 280, 30), 20, 30, 60), images.panel, bar);
    }

    // The prompts of an automatic replay: take the camera, give it back.
    void Cameraman()
    {
        const Pose be = At(0, 130, 1, 1);
        Label("be_cameraman", Hidden(be), fonts.medium, "HUD_BE_CAMERAMAN", 0);
        AddShowHide(*last, be, {"show"}, {"hide"});
        const Pose cancel = At(0, 130, 1, 1);
        const uint32_t group = Group("cancel_cameraman", Hidden(cancel), 0);
        AddShowHide(*last, cancel, {"show"}, {"hide"});
        Label("CANCEL CAMERAMAN TEXT", At(0, 0, 1, 1), fonts.medium, "HUD_CANCEL_CAMERAMAN", group);
        Filled("TILT CONTROL", At(0, 16, 1, 1), fonts.small, group);
        const Pose back = At(-110, 130, 16, 16);
        Image("back_button", Hidden(back), images.arrow, 0);
        AddShowHide(*last, back, {"show"}, {"hide"});
    }

    void Banner(const std::string& name, const char* key, const std::string& show, const std::string& hide, float y)
    {
        const Pose at = At(0, y, 1, 1);
        const uint32_t id = Label(name, Hidden(at), fonts.large, key, 0);
        AddShowHide(*last, Tinted(at, 255, 220, 120), {"SHOW"}, {"HIDE"});
        last->AddResponse(FEHashUpper(("<-" + show).c_str()),
                          {SetScript("SHOW")});
        last->AddResponse(FEHashUpper(("<-" + hide).c_str()),
                          {SetScript("HIDE")});
        b.AddTargetList(FEHashUpper(("<-" + show).c_str()), {id});
        b.AddTargetList(FEHashUpper(("<-" + hide).c_str()), {id});
    }

    FEPackageBuilder b;
    Fonts fonts{};
    Images images{};
    uint32_t guid = 0;
    FEBuildObject* last = nullptr;
};

}  // namespace

Bytes HudPackage()
{
    return HudBuilder().Build();
}

void AppendHudPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("HUD_EMPTY_NET", "EMPTY NET");
    keyAndText.emplace_back("HUD_POWER_PLAY", "PP");
    keyAndText.emplace_back("HUD_TWO_MAN", "5 ON 3");
    keyAndText.emplace_back("HUD_BE_CAMERAMAN", "Press X to be the cameraman");
    keyAndText.emplace_back("HUD_CANCEL_CAMERAMAN", "Press triangle to stop");
    keyAndText.emplace_back("HUD_SOUNDS_OF_THE_GAME", "SOUNDS OF THE GAME");
    keyAndText.emplace_back("HUD_HIGHLIGHT_OF_THE_NIGHT", "HIGHLIGHT OF THE NIGHT");
}
