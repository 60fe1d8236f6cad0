// The arcade road between the team choice and the match-up. The sides and
// names: a column of eight pad panels in the middle, the away side on the
// left and the home side on the right, each panel with its user name.
// The team options: before a match both teams' players stand side by side
// with their jersey under them, arrows beside the jerseys a side can change;
// left and right change the jersey, a trigger lets a lone human side dress
// the other team, accept goes on to the match-up. From the pause menu three
// rows switch the pausing side's coaching display, strategy and goalie.
#include <string>
#include <tuple>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

constexpr float kSideX = 130;  // the home column; the away one mirrors it

// An arrow beside a jersey: shown while its side may change that jersey.
void Arrow(FEPackageBuilder& b, uint32_t guid, const std::string& name, float x, float y, uint32_t font,
           const char16_t* glyph)
{
    // Init, jersey and handicap all use the shown pose, so only hide changes the look. They stay
    // separate scripts because each state is asked for by its own name.
    const Pose shown = Tinted(At(x, y, 1, 1), 255, 220, 90);
    const Pose hidden = Hidden(shown);
    FEBuildObject& o = b.AddObject(FE_String, guid, name, 0, font);
    o.AddScript(PoseScript("Init", shown, 10));
    o.AddScript(PoseScript("hide", hidden, 10));
    o.AddScript(PoseScript("jersey", shown, 10));
    o.AddScript(PoseScript("handicap", shown, 10));
    // Each message has the name of the script it starts, so a message to the object is enough to
    // change its state. The names are hashed in upper case, while the scripts keep their small
    // letters.
    for (const char* script : {"hide", "jersey", "handicap"})
        o.AddResponse(FEHashUpper(script), {SetScript(script)});
    o.data.LookupType(0).Justification(1).Text(glyph);
}

Bytes TeamOptionsPackage()
{
    FEPackageBuilder b("teamoptions.fng", "teamoptions.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "teamoptions_title", At(0, -175, 1, 1), large, "SCR_TEAM_OPTIONS");
    Text(b, 2, "teamoptions_help", At(0, 165, 1, 1), small, "SCR_TEAM_OPTIONS_HELP");
    // In all five arrays index 0 is home and 1 is away, the order the loop below counts in.
    const char* const player[2] = {"HOME PLAYER", "AWAY PLAYER"};
    const char* const team[2] = {"home_team_name", "away_team_name"};
    const char* const jersey[2] = {"home_jersey_name", "away_jersey_name"};
    const char* const left[2] = {"ARROW HOME LEFT", "ARROW AWAY LEFT"};
    const char* const right[2] = {"ARROW HOME RIGHT", "ARROW AWAY RIGHT"};
    for (uint32_t side = 0; side < 2; ++side) {
        // Home stands at 130 and away at -130, the same places the match gives them in the side
        // choice: home right, away left.
        const float x = side == 0 ? kSideX : -kSideX;
        // Home takes ids 10 to 14 and away 20 to 24, clear of the backdrop at 40.
        const uint32_t guid = 10 + 10 * side;
        Field(b, guid, team[side], At(x, -135, 1, 1), medium);
        Field(b, guid + 1, jersey[side], At(x, 120, 1, 1), small);
        // The arrows stand 70 to either side of the jersey name: at 60 and 200 for home, at -200
        // and -60 for away.
        Arrow(b, guid + 2, left[side], x - 70, 120, small, u"<");
        Arrow(b, guid + 3, right[side], x + 70, 120, small, u">");
        // The screen gives the object its player. Upright: the player's
        // height is his z.
        Pose stand = At(x, 60, 60, 60);
        stand.z = 0.5f;
        FEBuildScript init = PoseScript("Init", stand);
        // The quaternion is a quarter turn about x, which raises a figure built along z. It
        // replaces the rotation PoseScript made, so it has to follow that call.
        init.tracks[3].keys = {FEBuildKey::Floats(-1, {0.70710678f, 0, 0, 0.70710678f})};
        // The same size on all three axes, as the player is a solid figure and not a flat picture.
        init.tracks[4].keys = {FEBuildKey::Floats(-1, {60, 60, 60})};
        // The object starts with 0xFFFF in place of a resource, since the player comes from the
        // screen.
        b.AddObject(FE_Image, guid + 4, player[side], 0, 0xFFFF).AddScript(init);
    }
    Object(b, FE_Image, 40, "teamoptions_backdrop", Backdrop(), panel);

    b.PackageResponses().Response(FEHashUpper("Pad_Left"), {ToGame("LEFT")});
    b.PackageResponses().Response(FEHashUpper("Pad_Right"), {ToGame("RIGHT")});
    // Both triggers send the same message, so the game learns that one was pressed but not which.
    b.PackageResponses().Response(FEHashUpper("Pad_LTrigger"), {ToGame("TRIGGER")});
    b.PackageResponses().Response(FEHashUpper("Pad_RTrigger"), {ToGame("TRIGGER")});
    // Accept does not move on by itself. The game answers "DONE" with one of the two messages
    // below, and that opens the next package.
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame("DONE")});
    // No stadium choice on this disc: both roads lead to the match-up.
    for (const char* next : {"Go To choose stadium", "Go To matchup"})
        b.PackageResponses().Response(FEHashUpper(next),
                                      {FEBuildResponse::Named(FE_RespPushChild, "begin_loading.fng")});
    PopOn(b, "Pad_Back");
    return b.Build();
}

// One row of the in-match screen: its label, and the value the screen
// writes; left and right on it switch the value.
void OptionRow(FEPackageBuilder& b, uint32_t guid, const char* button, const char* key, const char* value, float y,
               uint32_t font)
{
    const Pose at = At(0, y, 1, 1);
    // The row at rest is the same pose with its colour lowered to 160; the highlighted one keeps
    // the full colour of At.
    Pose normal = at;
    normal.r = normal.g = normal.b = 160;
    // A row uses three ids, guid for the button, then its label and its value, so callers must
    // leave room between rows; they step by ten. The button flag is what lets the row be made
    // active.
    FEBuildObject& row = b.AddObject(FE_String, guid, button, FE_OBJ_FLAG_BUTTON, font);
    row.AddScript(PoseScript("Init", normal));
    row.AddScript(PoseScript("Normal", normal, 30));
    row.AddScript(PoseScript("Highlight", at, 30));
    row.data.LookupType(0).Justification(1).Text(u"");
    // The scripts follow the button messages, so the highlight moves with the active row without
    // the game's help.
    row.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
    row.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
    // The responses sit on the row and not on the package. Every row sends the same two messages,
    // so the game has to know from the active button which option is meant.
    row.AddResponse(FEHashUpper("Pad_Left"), {ToGame("DecGameOption")});
    row.AddResponse(FEHashUpper("Pad_Right"), {ToGame("IncGameOption")});
    Text(b, guid + 1, std::string(button) + "_label", At(-90, y, 1, 1), font, key);
    Field(b, guid + 2, value, At(90, y, 1, 1), font);
}

Bytes TeamOptionsGamePackage()
{
    FEPackageBuilder b("team_options_menu.fng", "team_options_menu.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    // Makes object 10, the first row below, the active button as the package starts. The number
    // must follow if that row's id changes.
    start.events = {{FEMsg_ButtonSetActive, 10, 0}};
    b.AddObject(FE_Image, 1, "team_options_starter", 0, 0xFFFF).AddScript(start);
    Text(b, 2, "team_options_title", At(0, -120, 1, 1), large, "SCR_TEAM_OPTIONS");
    Text(b, 3, "team_options_help", At(0, 80, 1, 1), small, "SCR_TEAM_OPTIONS_GAME_HELP");
    OptionRow(b, 10, "coachdisplay_value", "SCR_COACHING_DISPLAY", "txtCoaching", -60, medium);
    OptionRow(b, 20, "strategy_value", "SCR_STRATEGY", "txtStrategy", -30, medium);
    OptionRow(b, 30, "goalie_status_value", "SCR_GOALIE", "txtGoalieStatus", 0, medium);
    // 260 high about y -20 the panel reaches from -150 to 110, enough to lie behind the title at
    // -120 and the help line at 80.
    Pose p = At(0, -20, 420, 260);
    p.uv = true;
    p.r = 20;
    p.g = 32;
    p.b = 64;
    p.a = 220;
    Object(b, FE_Image, 40, "team_options_panel", p, panel);
    // Back and accept do the same: the game is told first, so the sound can be asked for, and then
    // the package closes. The values were changed as the rows were used, so there is nothing to
    // confirm or undo here.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("BackSoundFX"), Pop()});
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame("BackSoundFX"), Pop()});
    return b.Build();
}

// A text of the panel that shows and hides.
void PanelMark(FEPackageBuilder& b, uint32_t guid, const std::string& name, float x, uint32_t font,
               const char16_t* text, uint32_t parent, bool shownAtStart)
{
    // The y is 0 because the mark is placed relative to its parent, which already stands at the
    // height of its pad's row.
    Pose shown = Tinted(At(x, 0, 1, 1), 255, 220, 90);
    const Pose hidden = Hidden(shown);
    FEBuildObject& o = b.AddObject(FE_String, guid, name, 0, font, parent);
    o.AddScript(PoseScript("Init", shownAtStart ? shown : hidden, 10));
    // Show and Hide have no responses, so they must be played on the object by name; a message to
    // it does not start them.
    o.AddScript(PoseScript("Show", shown, 10));
    o.AddScript(PoseScript("Hide", hidden, 10));
    o.data.LookupType(0).Justification(1).Text(text);
}

Bytes ChooseSidesPackage()
{
    FEPackageBuilder b("choosesides.fng", "choosesides.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "choosesides_title", At(0, -175, 1, 1), large, "SCR_CHOOSE_SIDES");
    Text(b, 2, "choosesides_away", At(-kSideX - 40, -140, 1, 1), medium, "SCR_SIDE_AWAY");
    Text(b, 3, "choosesides_home", At(kSideX + 40, -140, 1, 1), medium, "SCR_SIDE_HOME");
    Text(b, 4, "choosesides_help", At(0, 165, 1, 1), small, "SCR_CHOOSESIDES_HELP");
    // The highlight colour of a name being chosen, off the screen.
    Object(b, FE_Image, 5, "RANDOM UNUSEFUL NAME", Tinted(At(0, 1000, 1, 1), 255, 200, 0), panel);
    // The same 170 as the away and home headings use, so the panels come to rest beneath them.
    constexpr float kPanelX = kSideX + 40;
    for (uint32_t pad = 0; pad < 8; ++pad) {
        // Ten ids for each pad: 10 to 16 for the first, 80 to 86 for the eighth, below the
        // backdrop at 100.
        const uint32_t group = 10 + 10 * pad;
        // Names count from 1 although pads count from 0: pad 0 owns "USER NAME 1".
        const std::string n = std::to_string(pad + 1);
        // Panels are 30 apart, from y -110 for pad 0 to 100 for pad 7. The entry has to come
        // first, as the name and marks below are attached to group + 1.
        SidesPadEntry(b, group, group + 2, pad, -110 + 30.0f * pad, kPanelX, -75, small);
        Object(b, FE_String, group + 3, "USER NAME " + n, At(0, 0, 1, 1), small, group + 1)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");
        PanelMark(b, group + 4, "ARROWS NAME " + n, 0, small, u"<        >", group + 1, false);
        // READY and DUPLICATE share the same place, so they would print over each other if both
        // were shown at once.
        PanelMark(b, group + 5, "READY " + n, 75, small, u"OK", group + 1, false);
        PanelMark(b, group + 6, "DUPLICATE " + n, 75, small, u"TAKEN", group + 1, false);
    }
    Object(b, FE_Image, 100, "choosesides_backdrop", Backdrop(), panel);
    // Every key goes to the game under its own name, back and accept included. The package has no
    // pop of its own, so the screen decides when it ends.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back", "Pad_Button1"});
    return b.Build();
}

// The soundtrack: the tune now playing, six rows of tunes with their ON or
// OFF, arrows when the list scrolls. In the list, left and right switch the
// current tune, square plays it, circle cancels every change, back keeps
// them. The panel shows the same without answering.
Bytes SoundTrackPackage(const char* name, bool list)
{
    FEPackageBuilder b(name, name, FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    // Only the list gets a starter, which makes row 20, the first tune, the active button. The
    // panel has none, so nothing in it starts out highlighted.
    if (list) {
        FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
        start.events = {{FEMsg_ButtonSetActive, 20, 0}};
        b.AddObject(FE_Image, 1, "soundtrack_starter", 0, 0xFFFF).AddScript(start);
    }
    Text(b, 2, "soundtrack_title", At(0, -175, 1, 1), large, "SCR_SOUNDTRACK");
    Field(b, 3, "Tune_Type", At(0, -145, 1, 1), medium);
    Field(b, 4, "CurrentSongName", At(0, -115, 1, 1), small);
    Text(b, 5, "soundtrack_help", At(0, 165, 1, 1), small, "SCR_SOUNDTRACK_HELP");
    for (const auto& [arrow, y, glyph] : {std::tuple{"ARROW_UP", -90.0f, u"^"}, std::tuple{"ARROW_DOWN", 100.0f, u"v"}}) {
        const Pose shown = Tinted(At(0, y, 1, 1), 255, 220, 90);
        // The name is compared as a std::string so that the letters are compared and not the
        // pointers; the up arrow gets id 6, the down arrow 7.
        FEBuildObject& o = b.AddObject(FE_String, arrow == std::string("ARROW_UP") ? 6 : 7, arrow, 0, small);
        // Both arrows start hidden and blink only once PULSE is played, when there is more of the
        // list that way.
        o.AddScript(PoseScript("Init", Hidden(shown), 10));
        o.AddScript(PoseScript("HIDE", Hidden(shown), 10));
        o.AddScript(Blinking("PULSE", shown, 600));
        o.data.LookupType(0).Justification(1).Text(glyph);
    }
    for (uint32_t row = 0; row < 6; ++row) {
        const std::string n = std::to_string(row + 1);
        // Rows are five ids apart and use four: 20 to 23 for the first, 45 to 48 for the sixth,
        // below the backdrop at 60.
        const uint32_t guid = 20 + 5 * row;
        // Rows go from y -65 to 75 in steps of 28, between the arrows at -90 and 100.
        Pose at = At(0, -65 + 28.0f * row, 1, 1);
        // The group's place carries over to the texts inside it, so its z is put to 0 to leave
        // their own depth as it is.
        at.z = 0;
        Pose normal = at;
        normal.r = normal.g = normal.b = 160;
        FEBuildObject& g = b.AddObject(FE_Group, guid, "grpSong" + n, FE_OBJ_FLAG_BUTTON);
        g.AddScript(PoseScript("Init", normal, 10));
        g.AddScript(PoseScript("Normal", normal, 10));
        g.AddScript(PoseScript("Highlight", at, 10));
        // active and hide have no response, unlike the highlight pair, so the screen plays them by
        // name. hide lets it take a whole row away.
        g.AddScript(PoseScript("active", at, 10));
        g.AddScript(PoseScript("hide", Hidden(normal), 10));
        g.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
        g.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
        FEBuildObject& play = b.AddObject(FE_Group, guid + 1, "grpPlaySong" + n, 0, 0xFFFF, guid);
        Pose flat = At(0, 0, 1, 1);
        flat.z = 0;
        play.AddScript(PoseScript("Init", flat, 10));
        // Placed within the row's group, so every row uses the same x and a y of 0; the group
        // supplies the height. The ON or OFF text sits likewise at x 170.
        Object(b, FE_String, guid + 2, "txtSongName" + n, At(-40, 0, 1, 1), small, guid)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");
        Object(b, FE_String, guid + 3, "txtFlagSong" + n, At(170, 0, 1, 1), small, guid)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");
    }
    Object(b, FE_Image, 60, "soundtrack_backdrop", Backdrop(), panel);
    // The panel gets no pad responses at all: it neither changes a tune nor closes itself, and
    // whatever opened it has to take it down.
    if (list) {
        ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right"});
        b.PackageResponses().Response(FEHashUpper("Pad_Button0"), {ToGame("SAMPLE")});
        // The game is told before the pop, and the message is what sets this way out apart: circle
        // asks for the changes to be dropped, while back and accept do not.
        b.PackageResponses().Response(FEHashUpper("Pad_Button1"), {ToGame("CANCEL JUKEBOX"), Pop()});
        b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("Pad_Back"), Pop()});
        // Accept is passed on as "Pad_Back", so the game sees one way of leaving that keeps the
        // changes.
        b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame("Pad_Back"), Pop()});
    }
    return b.Build();
}

}  // namespace

void AppendTeamOptionsPackages(std::vector<FEPackageFile>& files)
{
    // The flag decides between the two: true builds the list that answers the pad, false the panel
    // that only shows.
    files.push_back({"sound_track_menu.fng", SoundTrackPackage("sound_track_menu.fng", true)});
    files.push_back({"sound_track.fng", SoundTrackPackage("sound_track.fng", false)});
    files.push_back({"choosesides.fng", ChooseSidesPackage()});
    files.push_back({"teamoptions.fng", TeamOptionsPackage()});
    files.push_back({"team_options_menu.fng", TeamOptionsGamePackage()});
}

void AppendTeamOptionsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // A key used by a package above and meant to be defined here goes into this table; the loop
    // below picks it up without further change.
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_TEAM_OPTIONS_HELP", "Left/right: jersey   L1/R1: other team   X: go on"},
        {"SCR_TEAM_OPTIONS_GAME_HELP", "Up/down: option   Left/right: change   X: back"},
        {"SCR_CHOOSESIDES_HELP", "Left/right: side   Circle: name   X: go on"},
        {"SCR_SOUNDTRACK_HELP", "Left/right: on/off   Square: play   Circle: cancel   X: keep"},
        {"SCR_COACHING_DISPLAY", "COACHING DISPLAY"},
        {"SCR_STRATEGY", "STRATEGY"},
        {"SCR_GOALIE", "GOALIE"},
    };
    // The entries are added behind those already in the vector, with no check for a key that is
    // there before.
    for (const auto& t : texts)
        keyAndText.emplace_back(t.first, t.second);
}
