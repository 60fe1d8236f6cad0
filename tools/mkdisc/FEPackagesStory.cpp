// The statistic cards over a match and the two club screens of the same
// family: the story card, the scoreboard between periods, the power-play
// card, the equipment bag and the home-arena chooser. The screens fill the
// texts and pictures; the packages show the cards and take them away.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

constexpr uint32_t TO_PACKAGE = static_cast<uint32_t>(FE_MsgPackageAndTargets);
// Engine ticks: 1200 a second.
constexpr uint32_t FADE_TICKS = 300;
constexpr uint32_t CARD_TICKS = 4800;  // a power-play card stays four seconds

// The pose with its colour going from one alpha to another over the
// script's length, then held.
FEBuildScript Fade(const std::string& name, const Pose& p, int fromAlpha, int toAlpha, uint32_t ticks)
{
    FEBuildScript s = PoseScript(name, p, ticks);
    // Keys after the base key add to it: the base holds the colour, the
    // two timed keys the alpha at either end.
    FEBuildTrack& colour = s.tracks[0];
    colour.interpType = FE_INTERP_LINEAR;
    colour.keys = {FEBuildKey::Ints(-1, {p.b, p.g, p.r, 0}), FEBuildKey::Ints(0, {0, 0, 0, fromAlpha}),
                   FEBuildKey::Ints(static_cast<int32_t>(ticks), {0, 0, 0, toAlpha})};
    return s;
}

// A group holding a card: hidden at first, "appear" fades it in and
// "disappear" out.
FEBuildObject& Card(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p,
                    uint32_t parent = 0)
{
    FEBuildObject& o = b.AddObject(FE_Group, guid, name, 0, 0xFFFF, parent);
    o.AddScript(PoseScript("Init", Hidden(p)));
    o.AddScript(Fade("appear", p, 0, 255, FADE_TICKS));
    o.AddScript(Fade("disappear", p, 255, 0, FADE_TICKS));
    return o;
}

// The dark strip a card's texts sit on; added after them, so drawn under.
void Strip(FEPackageBuilder& b, uint32_t guid, const std::string& name, uint32_t panel, uint32_t parent, float w,
           float h)
{
    Pose p = At(0, 0, w, h);
    p.uv = true;
    p.r = 16;
    p.g = 24;
    p.b = 48;
    p.a = 200;
    Object(b, FE_Image, guid, name, p, panel, parent);
}

FEBuildObject& Logo(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& at, uint32_t logo,
                    uint32_t parent)
{
    Pose p = at;
    p.uv = true;
    return Object(b, FE_Image, guid, name, p, logo, parent);
}

FEBuildObject& ChildField(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& p, uint32_t font,
                          uint32_t parent)
{
    FEBuildObject& o = Object(b, FE_String, guid, name, p, font, parent);
    o.data.LookupType(0).Justification(1).Text(u"");
    return o;
}

// Where the match's cards stand: the lower third, clear of the scores.
constexpr float CARD_Y = 120;

// The story's team or player card.
void Card101(FEPackageBuilder& b, uint32_t base, uint32_t small, uint32_t medium, uint32_t logo, uint32_t panel)
{
    Card(b, base, "ol_101", At(0, CARD_Y, 1, 1));
    Logo(b, base + 1, "101_team_logo", At(-150, 0, 40, 40), logo, base);
    ChildField(b, base + 2, "101_text1", At(20, -14, 1, 1), medium, base);
    ChildField(b, base + 3, "101_text2", At(20, 8, 1, 1), small, base);
    ChildField(b, base + 4, "101_text3", At(20, 24, 1, 1), small, base);
    Strip(b, base + 5, "101_strip", panel, base, 360, 64);
}

// The story's two teams side by side under a title.
void Comparison(FEPackageBuilder& b, uint32_t base, const std::string& id, uint32_t small, uint32_t medium,
                uint32_t panel)
{
    Card(b, base, "ol_" + id, At(0, CARD_Y, 1, 1));
    ChildField(b, base + 1, id + "_title", At(0, -22, 1, 1), medium, base);
    ChildField(b, base + 2, id + "_home_team", At(-80, 0, 1, 1), small, base);
    ChildField(b, base + 3, id + "_away_team", At(80, 0, 1, 1), small, base);
    ChildField(b, base + 4, id + "_home_stat", At(-80, 18, 1, 1), medium, base);
    ChildField(b, base + 5, id + "_away_stat", At(80, 18, 1, 1), medium, base);
    Strip(b, base + 9, id + "_strip", panel, base, 320, 72);
}

Bytes StoryPackage()
{
    FEPackageBuilder b("story_overlays.fng", "story_overlays.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t small = b.AddResource("font_small", 1, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 2, FE_RES_FONT);
    uint32_t logo = b.AddResource("default", 3, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);

    // The timeline: its length is the screen's (five seconds with a card,
    // none without); when it ends the screen is told, the card fades, and
    // the package goes.
    FEBuildObject& events = b.AddObject(FE_Group, 1, "EVENTS");
    events.AddScript(PoseScript("Init", Hidden(At(0, 0, 1, 1)), 1));
    FEBuildScript timeline;
    timeline.name = "TIMELINE";
    timeline.length = 6000;
    timeline.chainTo = FEHashUpper("TIMELINE END");
    events.AddScript(timeline);
    FEBuildScript end;
    end.name = "TIMELINE END";
    end.length = FADE_TICKS + 60;
    end.events = {{FEHashUpper("STORY OVERLAY EXPIRED"), TO_GAME, 0},
                  {FEHashUpper("STORY OVERLAY DONE"), TO_PACKAGE, FADE_TICKS + 60}};
    events.AddScript(end);
    PopOn(b, "STORY OVERLAY DONE");

    Card101(b, 10, small, medium, logo, panel);
    Comparison(b, 30, "608", small, medium, panel);
    Pose bottom = At(0, 40, 1, 1);
    FEBuildObject& tonight = Object(b, FE_String, 38, "608_bottom", bottom, small, 30);
    tonight.data.LookupType(1).LookupId("OL_STORY_TONIGHT").Justification(1);
    tonight.AddScript(PoseScript("show", bottom, 1));
    tonight.AddScript(PoseScript("hide", Hidden(bottom), 1));

    // The by-period table: up to five columns; the last two are laid out
    // only when the table has them.
    Card(b, 50, "ol_604", At(0, CARD_Y, 1, 1));
    ChildField(b, 51, "sog_title", At(0, -36, 1, 1), medium, 50);
    ChildField(b, 52, "sog_home_team", At(-130, 2, 1, 1), small, 50);
    ChildField(b, 53, "sog_away_team", At(-130, 24, 1, 1), small, 50);
    std::vector<uint32_t> lateColumns;
    for (int k = 1; k <= 5; ++k) {
        const float x = -40 + 48.0f * static_cast<float>(k - 1);
        const std::string n = std::to_string(k);
        const uint32_t guid = 60 + 3 * static_cast<uint32_t>(k - 1);
        const char* names[3] = {"sog_title", "sog_home_score", "sog_away_score"};
        const float ys[3] = {-16, 2, 24};
        for (int i = 0; i < 3; ++i) {
            Pose p = At(x, ys[i], 1, 1);
            FEBuildObject& o = ChildField(b, guid + i, names[i] + n, p, small, 50);
            if (k < 4)
                continue;
            lateColumns.push_back(guid + i);
            o.AddScript(PoseScript("hide", Hidden(p), 1));
            o.AddScript(PoseScript("show", p, 1));
            for (int columns = 3; columns <= 5; ++columns)
                o.AddResponse(FEHashUpper(("SOG COLUMNS " + std::to_string(columns)).c_str()),
                              {SetScript(columns >= k ? "show" : "hide")});
        }
    }
    for (int columns = 3; columns <= 5; ++columns)
        b.AddTargetList(FEHashUpper(("SOG COLUMNS " + std::to_string(columns)).c_str()), lateColumns);
    Strip(b, 59, "sog_strip", panel, 50, 400, 100);
    return b.Build();
}

Bytes ScoreboardPackage()
{
    FEPackageBuilder b("scoreboard_overlay.fng", "scoreboard_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t small = b.AddResource("font_small", 1, FE_RES_FONT);
    uint32_t large = b.AddResource("font_large", 2, FE_RES_FONT);
    uint32_t logo = b.AddResource("default", 3, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);

    // The whole card hangs from "EVENTS": it fades in as the package opens
    // and out on "TIMELINEDONE", after which the package goes.
    const Pose card = At(0, -40, 1, 1);
    FEBuildObject& events = b.AddObject(FE_Group, 1, "EVENTS");
    events.AddScript(Fade("Init", card, 0, 255, FADE_TICKS));
    FEBuildScript done = Fade("TIMELINEDONE", card, 255, 0, FADE_TICKS);
    done.events = {{FEHashUpper("SCOREBOARD DONE"), TO_PACKAGE, FADE_TICKS}};
    events.AddScript(done);
    PopOn(b, "SCOREBOARD DONE");

    Pose shadow = At(3, 3, 64, 64);
    shadow.r = shadow.g = shadow.b = 0;
    shadow.a = 128;
    shadow.uv = true;
    Logo(b, 2, "702_away_logo", At(-120, -20, 64, 64), logo, 1);
    Logo(b, 3, "702_home_logo", At(120, -20, 64, 64), logo, 1);
    ChildField(b, 4, "702_away_team_name", At(-120, 30, 1, 1), small, 1);
    ChildField(b, 5, "702_home_team_name", At(120, 30, 1, 1), small, 1);
    ChildField(b, 6, "702_away_team_score", At(-40, -20, 1, 1), large, 1);
    ChildField(b, 7, "702_home_team_score", At(40, -20, 1, 1), large, 1);
    ChildField(b, 8, "702_period_string", At(0, 70, 1, 1), small, 1);
    shadow.x = -117;
    shadow.y = -17;
    Object(b, FE_Image, 9, "702_away_logo_shadow", shadow, logo, 1);
    shadow.x = 123;
    Object(b, FE_Image, 10, "702_home_logo_shadow", shadow, logo, 1);
    Strip(b, 11, "702_strip", panel, 1, 360, 180);
    return b.Build();
}

// The power-play cards run on by themselves: "appear" goes on to "shown"
// and then to "disappear", whose end closes the package; with no card to
// show the screen asks to quit.
Bytes PowerPlayPackage()
{
    FEPackageBuilder b("powerplay_overlay.fng", "powerplay_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t small = b.AddResource("font_small", 1, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 2, FE_RES_FONT);
    uint32_t logo = b.AddResource("default", 3, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    const Pose at = At(0, CARD_Y, 1, 1);
    for (const auto& [guid, name] : {std::pair<uint32_t, const char*>{10, "ol_101"}, {30, "ol_609"}}) {
        FEBuildObject& o = b.AddObject(FE_Group, guid, name);
        o.AddScript(PoseScript("Init", Hidden(at)));
        FEBuildScript appear = Fade("appear", at, 0, 255, FADE_TICKS);
        appear.chainTo = FEHashUpper("shown");
        o.AddScript(appear);
        FEBuildScript shown = PoseScript("shown", at, CARD_TICKS);
        shown.chainTo = FEHashUpper("disappear");
        o.AddScript(shown);
        FEBuildScript gone = Fade("disappear", at, 255, 0, FADE_TICKS);
        gone.events = {{FEHashUpper("PP OVERLAY DONE"), TO_PACKAGE, FADE_TICKS}};
        o.AddScript(gone);
    }
    Logo(b, 11, "101_team_logo", At(-150, 0, 40, 40), logo, 10);
    ChildField(b, 12, "101_text1", At(20, -14, 1, 1), medium, 10);
    ChildField(b, 13, "101_text2", At(20, 8, 1, 1), small, 10);
    Strip(b, 15, "101_strip", panel, 10, 360, 64);
    ChildField(b, 32, "609_home_team", At(-80, -8, 1, 1), small, 30);
    ChildField(b, 33, "609_away_team", At(80, -8, 1, 1), small, 30);
    ChildField(b, 34, "609_home_stat", At(-80, 14, 1, 1), medium, 30);
    ChildField(b, 35, "609_away_stat", At(80, 14, 1, 1), medium, 30);
    Strip(b, 39, "609_strip", panel, 30, 320, 64);
    PopOn(b, "QUIT PP OVERLAY");
    PopOn(b, "PP OVERLAY DONE");
    return b.Build();
}

Bytes EquipmentPackage()
{
    FEPackageBuilder b("equipment_overlay.fng", "equipment_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group, FE_CodeList});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    uint32_t arrow = b.AddResource("arrow_32", 3, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "MESSAGE", At(0, -130, 1, 1), medium, "OL_BAG_TITLE");
    constexpr unsigned VISIBLE = 6, BUFFER = 1, ROWS = VISIBLE + 2 * BUFFER;
    // A list is drawn centred on its place.
    FEBuildObject& list = Object(b, FE_CodeList, 2, "CODE LIST", At(0, 10, 1, 1), small);
    FEObjectTags& t = list.data;
    t.CodeListDimensions(1, VISIBLE, 0, BUFFER).Column(540, 0);
    for (unsigned r = 0; r < ROWS; ++r)
        t.Row(24, 0);
    t.View(540, 24.0f * VISIBLE).SelectionSpeed(1, 1).AutoWrap(false).SelectionlessScroll(true).Strings(ROWS, 80);
    for (unsigned r = 0; r < ROWS; ++r)
        t.CellColor(0xFFFFFFFFu).CellScale(1, 1);
    // The arrow picture points right: a quarter turn either way.
    for (const auto& [guid, name, y, qz] :
         {std::tuple<uint32_t, const char*, float, float>{3, "ARROW_UP", -80, -0.70710678f}, {4, "ARROW_DOWN", 100, 0.70710678f}}) {
        Pose p = At(255, y, 16, 16);
        p.uv = true;
        p.qz = qz;
        p.qw = 0.70710678f;
        FEBuildObject& o = Object(b, FE_Image, guid, name, Hidden(p), arrow);
        o.AddScript(PoseScript("HIDE", Hidden(p), 1));
        FEBuildScript pulse = Fade("PULSE", p, 255, 64, 600);
        pulse.flags = FE_SCRIPT_LOOP;
        o.AddScript(pulse);
    }
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    // The list scrolls with the pad; accept or back closes the bag.
    b.PackageResponses().Response(FEHashUpper("Pad_Up"), {FEBuildResponse::Value(FE_RespSendMessage, FEMsg_ScrollUp, 2)});
    b.PackageResponses().Response(FEHashUpper("Pad_Down"),
                                  {FEBuildResponse::Value(FE_RespSendMessage, FEMsg_ScrollDown, 2)});
    PopOn(b, "Pad_Accept");
    PopOn(b, "Pad_Back");
    return b.Build();
}

Bytes HomeStadiumPackage()
{
    FEPackageBuilder b("choose_home_stadium.fng", "choose_home_stadium.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t preview = b.AddResource("default", 4, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 5, FE_RES_IMAGE);
    Text(b, 1, "stadium_title", At(0, -150, 1, 1), large, "OL_STADIUM_TITLE");
    Field(b, 2, "STADIUM NAME", At(0, -110, 1, 1), medium);
    Pose picture = At(-130, 10, 192, 144);
    picture.uv = true;
    Object(b, FE_Image, 3, "PREVIEW", picture, preview);
    // The five slots one under another, the selected one in the middle and
    // brighter.
    for (int slot = 0; slot < 5; ++slot) {
        Pose p = At(130, -54 + 32.0f * static_cast<float>(slot), 1, 1);
        if (slot != 2)
            p.r = p.g = p.b = 150;
        Field(b, 10 + static_cast<uint32_t>(slot), "STADIUM " + std::to_string(slot + 1), p,
              slot == 2 ? medium : small);
    }
    Text(b, 4, "stadium_help", At(0, 150, 1, 1), small, "OL_STADIUM_HELP");
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    // The slots stand one under another: down and right step on, up and
    // left back.
    for (const char* pad : {"Pad_Right", "Pad_Down"})
        b.PackageResponses().Response(FEHashUpper(pad),
                                      {ToGame("NEXT STADIUM")});
    for (const char* pad : {"Pad_Left", "Pad_Up"})
        b.PackageResponses().Response(FEHashUpper(pad),
                                      {ToGame("PREV STADIUM")});
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"),
                                  {ToGame("ACCEPT STADIUM"),
                                   Pop()});
    PopOn(b, "Pad_Back");
    return b.Build();
}

}  // namespace

void AppendStoryPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"story_overlays.fng", StoryPackage()});
    files.push_back({"scoreboard_overlay.fng", ScoreboardPackage()});
    files.push_back({"powerplay_overlay.fng", PowerPlayPackage()});
    files.push_back({"equipment_overlay.fng", EquipmentPackage()});
    files.push_back({"choose_home_stadium.fng", HomeStadiumPackage()});
}

void AppendStoryPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("OL_STORY_TONIGHT", "TONIGHT");
    keyAndText.emplace_back("OL_BAG_TITLE", "EQUIPMENT WON");
    keyAndText.emplace_back("OL_STADIUM_TITLE", "CHOOSE HOME ARENA");
    keyAndText.emplace_back("OL_STADIUM_HELP", "Arrows: arena   X: make it home");
}
