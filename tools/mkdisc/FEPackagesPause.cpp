// The screens of a paused match and the options hub: the pause frame and
// its menus, the quit confirmation, the controller and online-error
// overlays, the tie-breaker, and the hub the pause menu and the main menu
// open. A button whose screen is not in the game yet has nothing to do when
// pressed, and disables itself (its "UNSELECTABLE" look) when its package
// starts.
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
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

// Messages the pause screen answers that carry no name.
constexpr uint32_t MSG_RESUME = 0x9e6f788au;
constexpr uint32_t MSG_QUIT_MATCH = 0x51d8d713u;
constexpr uint32_t MSG_OPTIONS_MENU_SHOWN = 0x0053f9cfu;
constexpr uint32_t MSG_CONTROLLER_OVERLAY_ACCEPTED = 0x054fac11u;
constexpr uint32_t MSG_CONTROLLER_OVERLAY_REFRESH = 0xa729f268u;
constexpr uint32_t MSG_REPLAY = 0x71cc10f5u;

constexpr int kDim = 70;       // an unselectable entry
constexpr int kNormal = 160;   // an entry
constexpr int kBright = 255;   // the current entry

Pose Grey(Pose p, int level)
{
    p.r = p.g = p.b = level;
    return p;
}

// A menu entry: a text that brightens while it is the current button. With
// no answer to pressing it, it disables itself as its package starts.
FEBuildObject& Button(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& at, uint32_t font,
                      const char* key, const std::vector<FEBuildResponse>& pressed, uint32_t parent = 0)
{
    FEBuildObject& o = b.AddObject(FE_String, guid, name, FE_OBJ_FLAG_BUTTON, font, parent);
    FEBuildScript init = PoseScript("Init", Grey(at, kNormal));
    if (pressed.empty())
        init.events = {{FEMsg_ButtonDisable, guid, 0}};
    o.AddScript(init);
    o.AddScript(PoseScript("Normal", Grey(at, kNormal), 30));
    o.AddScript(PoseScript("Highlight", Grey(at, kBright), 30));
    o.AddScript(PoseScript("UNSELECTABLE", Grey(at, kDim), 30));
    o.data.LookupType(1).LookupId(key).Justification(1);
    o.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
    o.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
    o.AddResponse(FEMsg_ButtonDisable, {SetScript("UNSELECTABLE")});
    if (!pressed.empty())
        o.AddResponse(FEMsg_ButtonPressed, pressed);
    return o;
}

// An invisible object whose start tells the game, or a button, something.
void Starter(FEPackageBuilder& b, uint32_t guid, const std::vector<FEBuildEvent>& events)
{
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = events;
    b.AddObject(FE_Image, guid, "menu_starter", 0, 0xFFFF).AddScript(start);
}

Pose Panel(float x, float y, float w, float h)
{
    Pose p = At(x, y, w, h);
    p.uv = true;
    p.r = 20;
    p.g = 32;
    p.b = 64;
    p.a = 220;
    return p;
}

// The frame over the paused match: hidden during play, shown with its title
// and who paused. The options menus are its children.
Bytes PauseFramePackage()
{
    FEPackageBuilder b("pause_menu_frame.fng", "pause_menu_frame.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    uint32_t large = b.AddResource("font_large", 2, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 3, FE_RES_FONT);

    // Off the screen and clear while the match plays.
    Pose hidden = At(0, 1000, 1, 1);
    hidden.a = 0;
    Pose shown = At(0, 0, 1, 1);
    FEBuildObject& frame = b.AddObject(FE_Group, 1, "PAUSE FRAME");
    frame.AddScript(PoseScript("Init", hidden));
    frame.AddScript(PoseScript("HIDE", hidden, 30));
    frame.AddScript(PoseScript("APPEAR", shown, 30));
    // The hockey school's pause has its own, shorter menu.
    FEBuildScript school = PoseScript("APPEAR TUTORIAL", shown, 30);
    school.events = {{FEHashUpper("SHOW TUTORIAL MENU"), 0, 0}};
    frame.AddScript(school);
    // The end of the match shows its own, shorter menu.
    FEBuildScript end = PoseScript("APPEAR END", shown, 30);
    end.events = {{FEHashUpper("SHOW END MENU"), 0, 0}};
    frame.AddScript(end);
    frame.AddResponse(FEHashUpper("PAUSE MENU END"), {SetScript("HIDE")});
    // The user replay shows the ice; its own overlay takes over.
    frame.AddResponse(FEHashUpper("launch_replay"), {SetScript("HIDE")});

    Object(b, FE_String, 3, "paused", At(0, -178, 1, 1), large, 1)
        .data.LookupType(1)
        .LookupId("SCR_PAUSED")
        .Justification(1);
    Object(b, FE_String, 4, "paused_by_player_x", At(0, -150, 1, 1), small, 1)
        .data.LookupType(0)
        .Justification(1)
        .Text(u"");
    // The online pause clock, shown only online.
    Pose clockHidden = At(120, -178, 1, 1);
    clockHidden.a = 0;
    FEBuildObject& clock = Object(b, FE_String, 5, "PAUSE TIMER", clockHidden, small, 1);
    clock.data.LookupType(0).Justification(1).Text(u"");
    clock.AddScript(PoseScript("SHOW", At(120, -178, 1, 1), 30));
    clock.AddScript(PoseScript("HIDE", clockHidden, 30));
    // Of objects at one depth the last is drawn first: the panel goes under
    // the texts.
    Object(b, FE_Image, 2, "pause_panel", Panel(0, 10, 300, 400), panel, 1);

    b.PackageResponses().Response(FEHashUpper("PAUSE MENU BEGIN"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "pause_menu_options.fng")});
    b.PackageResponses().Response(FEHashUpper("SHOW END MENU"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "pause_menu_options_end.fng")});
    b.PackageResponses().Response(FEHashUpper("SHOW TUTORIAL MENU"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "pause_menu_options_tutorial.fng")});
    b.PackageResponses().Response(FEHashUpper("<-evg_exit_game"), {ToGame(MSG_QUIT_MATCH)});
    return b.Build();
}

struct MenuEntry {
    const char* name;
    const char* key;
    std::vector<FEBuildResponse> pressed;
};

// Entries one under the other from y; up and down wrap.
void Entries(FEPackageBuilder& b, uint32_t font, float y, const std::vector<MenuEntry>& entries)
{
    uint32_t guid = 10;
    for (const MenuEntry& e : entries) {
        Button(b, guid++, e.name, At(0, y, 1, 1), font, e.key, e.pressed);
        y += 24;
    }
}

// The pause menu: RESUME GAME first and current, QUIT GAME last.
Bytes PauseOptionsPackage()
{
    FEPackageBuilder b("pause_menu_options.fng", "pause_menu_options.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    // Back from the user replay the pads are off until the menu is up.
    Starter(b, 1,
            {{MSG_OPTIONS_MENU_SHOWN, TO_GAME, 0},
             {FEHashUpper("evg_pause_menu_options_loaded"), TO_GAME, 0},
             {FEHashUpper("ENABLE INPUTS"), TO_GAME, 0}});
    Entries(b, medium, -122,
            {
                {"resume_game_button", "SCR_RESUME_GAME", {ToGame(MSG_RESUME)}},
                {"stats_button", "SCR_STATISTICS",
                 {FEBuildResponse::Named(FE_RespPushChild, "stats_central_menu.fng")}},
                {"options_button", "SCR_OPTIONS",
                 {FEBuildResponse::Named(FE_RespPushChild, "options_sub_menu.fng")}},
                {"game_options_button", "SCR_GAME_OPTIONS",
                 {FEBuildResponse::Named(FE_RespPushChild, "game_options_menu.fng")}},
                {"controllers_button", "SCR_CONTROLLERS",
                 {FEBuildResponse::Named(FE_RespPushChild, "controller_options_menu.fng")}},
                {"choose_sides_button", "SCR_CHOOSE_SIDES",
                 {FEBuildResponse::Named(FE_RespPushChild, "choose_sides_menu.fng")}},
                {"team_options_button", "SCR_TEAM_OPTIONS",
                 {FEBuildResponse::Named(FE_RespPushChild, "team_options_menu.fng")}},
                {"edit_lines_button", "SCR_EDIT_LINES",
                 {FEBuildResponse::Named(FE_RespPushChild, "edit_lines_menu.fng")}},
                {"soundtrack_button", "SCR_SOUNDTRACK",
                 {FEBuildResponse::Named(FE_RespPushChild, "sound_track_menu.fng")}},
                {"replay_button", "SCR_REPLAY", {ToGame(MSG_REPLAY)}},
                {"quit_game_button", "SCR_QUIT_GAME",
                 {FEBuildResponse::Named(FE_RespPushChild, "overlay_end_game.fng")}},
            });
    // What the last settings save said.
    Field(b, 2, "CARD MESSAGE", At(0, 180, 1, 1), medium);
    // START or back on the menu resumes, as its first entry does.
    b.PackageResponses().Response(FEHashUpper("Pad_Start"), {ToGame("QuickResume")});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("QuickResume")});
    PopOn(b, "PAUSE MENU END");
    PopOn(b, "launch_replay");
    // A pulled pad brought the pause on: once this menu is up, straight on
    // to the sides.
    b.PackageResponses().Response(FEHashUpper("launch_choose_sides_menu"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "choose_sides_menu.fng")});
    return b.Build();
}

// The menu over a finished match: its statistics, or on to the card.
Bytes PauseOptionsEndPackage()
{
    FEPackageBuilder b("pause_menu_options_end.fng", "pause_menu_options_end.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    Starter(b, 1, {{FEMsg_ButtonSetActive, 10, 0}});
    Entries(b, medium, -60,
            {
                {"stats_button", "SCR_STATISTICS",
                 {FEBuildResponse::Named(FE_RespPushChild, "stats_central_menu.fng")}},
                {"quit_game_button", "SCR_QUIT_GAME", {ToGame(MSG_QUIT_MATCH)}},
            });
    return b.Build();
}

// The hockey school's pause: back to the lesson, or out of the school.
Bytes PauseOptionsTutorialPackage()
{
    FEPackageBuilder b("pause_menu_options_tutorial.fng", "pause_menu_options_tutorial.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    Starter(b, 1, {{MSG_OPTIONS_MENU_SHOWN, TO_GAME, 0}, {FEHashUpper("ENABLE INPUTS"), TO_GAME, 0}});
    Entries(b, medium, -60,
            {
                {"resume_game_button", "SCR_RESUME_GAME", {ToGame(MSG_RESUME)}},
                {"controllers_button", "SCR_CONTROLLERS",
                 {FEBuildResponse::Named(FE_RespPushChild, "controller_options_menu.fng")}},
                {"quit_game_button", "SCR_QUIT_GAME",
                 {FEBuildResponse::Named(FE_RespPushChild, "overlay_end_game.fng")}},
            });
    b.PackageResponses().Response(FEHashUpper("Pad_Start"), {ToGame("QuickResume")});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("QuickResume")});
    PopOn(b, "PAUSE MENU END");
    return b.Build();
}

// "Are you sure?": NO first and current, YES below it.
Bytes EndGameOverlayPackage()
{
    FEPackageBuilder b("overlay_end_game.fng", "overlay_end_game.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 2, FE_RES_IMAGE);
    Starter(b, 1, {{FEMsg_ButtonSetActive, 10, 0}, {FEHashUpper("END GAME OVERLAY INIT"), TO_GAME, 0}});
    Field(b, 2, "MESSAGE", At(0, -40, 1, 1), medium);
    Entries(b, medium, 20,
            {
                {"no_button", "SCR_NO", {Pop()}},
                {"yes_button", "SCR_YES", {ToGame("evg_exit_game_confirmed")}},
            });
    Object(b, FE_Image, 3, "end_game_panel", Panel(0, 0, 360, 150), panel);
    PopOn(b, "Pad_Back");
    return b.Build();
}

// Which pads play for a side and which of them are out; accept is refused
// until they are all back.
Bytes ControllerOverlayPackage()
{
    FEPackageBuilder b("controller_overlay.fng", "controller_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 3, FE_RES_IMAGE);
    Starter(b, 1, {{MSG_CONTROLLER_OVERLAY_REFRESH, TO_GAME, 0}});
    Text(b, 2, "controller_title", At(0, -150, 1, 1), medium, "SCR_CONTROLLER_REMOVED");
    Text(b, 3, "controller_help", At(0, 150, 1, 1), small, "SCR_CONTROLLER_HELP");
    for (uint32_t pad = 0; pad < 8; ++pad) {
        const uint32_t group = 10 + 2 * pad;
        const Pose at = At(0, -105 + 30.0f * pad, 1, 1);
        FEBuildObject& g = b.AddObject(FE_Group, group, "P GROUP " + std::to_string(pad + 1));
        g.AddScript(PoseScript("Init", at));
        g.AddScript(PoseScript("SHOW", at, 30));
        Pose faded = Grey(at, 110);
        g.AddScript(PoseScript("FADE", faded, 30));
        g.AddScript(Blinking("BLINK", at, 600));
        Object(b, FE_String, group + 1, "CONTROLLER " + std::to_string(pad + 1), At(0, 0, 1, 1), small, group)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");
    }
    Object(b, FE_Image, 30, "controller_panel", Panel(0, 0, 420, 360), panel);
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame(MSG_CONTROLLER_OVERLAY_ACCEPTED)});
    return b.Build();
}

Bytes OnlineErrorOverlayPackage()
{
    FEPackageBuilder b("online_error_overlay.fng", "online_error_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 3, FE_RES_IMAGE);
    Starter(b, 1, {{FEHashUpper("evg_update_online_error_overlay"), TO_GAME, 0}});
    Field(b, 2, "MESSAGE", At(0, -20, 1, 1), medium);
    Text(b, 3, "error_continue", At(0, 50, 1, 1), small, "SCR_PRESS_ACCEPT");
    Object(b, FE_Image, 4, "error_panel", Panel(0, 0, 400, 160), panel);
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"), {ToGame("Online_Error_Overlay_Pad_Accept")});
    return b.Build();
}

// Sudden death or a shootout, then on to the period summary.
Bytes TieBreakerPackage()
{
    FEPackageBuilder b("tiebreaker.fng", "tiebreaker.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t large = b.AddResource("font_large", 1, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 2, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 3, FE_RES_IMAGE);
    Starter(b, 1, {{FEMsg_ButtonSetActive, 10, 0}});
    Text(b, 2, "tiebreaker_title", At(0, -80, 1, 1), large, "SCR_TIE_BREAKER");
    Entries(b, medium, -20,
            {
                {"sudden_death_button", "SCR_SUDDEN_DEATH", {ToGame("Sudden Death"), ToGame("Pick Package")}},
                {"shootout_button", "SCR_SHOOTOUT", {ToGame("Shootout"), ToGame("Pick Package")}},
            });
    Object(b, FE_Image, 3, "tiebreaker_panel", Panel(0, -30, 360, 170), panel);
    for (const char* next : {"Go To User Period Summary", "Go To Team Period Summary"})
        b.PackageResponses().Response(FEHashUpper(next),
                                      {FEBuildResponse::Named(FE_RespSwitch, "period_team_summary.fng")});
    return b.Build();
}

// The options hub: CONTROLLERS opens the controller screen; the entries
// whose screens are still to come are unselectable; back returns.
Bytes OptionsHubPackage()
{
    FEPackageBuilder b("main_options.fng", "main_options.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "options_title", At(0, -150, 1, 1), large, "SCR_OPTIONS");
    Text(b, 2, "options_help", At(0, 160, 1, 1), small, "SCR_OPTIONS_HELP");
    Starter(b, 5, {{FEMsg_ButtonSetActive, 10, 0}});
    auto push = [](const char* package) {
        return std::vector<FEBuildResponse>{FEBuildResponse::Named(FE_RespPushChild, package)};
    };
    Entries(b, medium, -120,
            {
                {"game_options_button", "SCR_GAME_OPTIONS", push("game_options_menu.fng")},
                {"display_options_button", "SCR_DISPLAY_OPTIONS", push("display_options_menu.fng")},
                {"sound_options_button", "SCR_SOUND_OPTIONS", push("sound_options_menu.fng")},
                {"advanced_options_button", "SCR_ADVANCED_OPTIONS", push("advanceoptions.fng")},
                {"controllers_button", "SCR_CONTROLLERS", push("controller_options_menu.fng")},
                {"soundtrack_button", "SCR_SOUNDTRACK", push("sound_track_menu.fng")},
                {"user_profiles_button", "SCR_USER_PROFILES", {}},
                {"manage_team_button", "SCR_MANAGE_TEAMS", push("edit_lines_menu.fng")},
                {"records_button", "SCR_RECORDS", {}},
                {"save_load_button", "SCR_MEMORY_CARD", push("savesettings.fng")},
                {"credits_button", "SCR_CREDITS", {}},
            });
    // What the last settings save said.
    Field(b, 6, "CARD MESSAGE", At(0, 140, 1, 1), small);
    Object(b, FE_Image, 3, "options_panel", Backdrop(), panel);
    b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                  {ToGame("BackSoundFX"), Pop()});
    return b.Build();
}

}  // namespace

void AppendMainMenuItems(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    fepkg::MenuEntry(b, 12, 2, "SCR_OPTIONS", font, fepkg::MainMenuRow(first, 1));
}

void ForwardMainMenuItems(FEPackageBuilder& b)
{
    ForwardToGame(b, {"MM_ITEM_ACCEPTED_2"});
}

// The user replay's overlay: a help panel with the replay's buttons, shown
// as the replay starts; L2 hides and shows it, START goes back to the
// pause menu.
Bytes ReplayOverlayPackage()
{
    FEPackageBuilder b("replay_overlay.fng", "replay_overlay.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 3, FE_RES_IMAGE);

    const Pose shown = At(0, 0, 1, 1);
    const Pose hidden = Hidden(At(0, 1000, 1, 1));
    FEBuildObject& help = b.AddObject(FE_Group, 10, "HELP GROUP");
    help.AddScript(PoseScript("Init", hidden));
    help.AddScript(PoseScript("APPEAR", shown, 30));
    help.AddScript(PoseScript("LEAVE", hidden, 30));
    help.AddResponse(FEHashUpper("launch_replay"), {SetScript("APPEAR")});
    auto line = [&](uint32_t guid, const std::string& name, const Pose& at, uint32_t font, const char* key) {
        Object(b, FE_String, guid, name, at, font, 10).data.LookupType(1).LookupId(key).Justification(1);
    };
    line(11, "replay_title", At(0, -190, 1, 1), medium, "SCR_REPLAY");
    const char* const lines[] = {"SCR_REPLAY_HELP_PLAY", "SCR_REPLAY_HELP_SLOW", "SCR_REPLAY_HELP_CAMERA",
                                 "SCR_REPLAY_HELP_ZOOM", "SCR_REPLAY_HELP_EXIT"};
    uint32_t guid = 12;
    float y = 84;
    for (const char* key : lines) {
        line(guid, "replay_help_" + std::to_string(guid - 11), At(0, y, 1, 1), small, key);
        ++guid;
        y += 16;
    }
    Object(b, FE_Image, guid, "replay_help_panel", Panel(0, 116, 440, 100), panel, 10);

    b.PackageResponses().Response(FEHashUpper("Pad_Start"), {ToGame("Quit Replay")});
    b.PackageResponses().Response(FEHashUpper("Pad_Button2"), {ToGame("TOGGLE")});
    return b.Build();
}

void AppendPausePackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"replay_overlay.fng", ReplayOverlayPackage()});
    files.push_back({"pause_menu_frame.fng", PauseFramePackage()});
    files.push_back({"pause_menu_options.fng", PauseOptionsPackage()});
    files.push_back({"pause_menu_options_end.fng", PauseOptionsEndPackage()});
    files.push_back({"pause_menu_options_tutorial.fng", PauseOptionsTutorialPackage()});
    files.push_back({"overlay_end_game.fng", EndGameOverlayPackage()});
    files.push_back({"controller_overlay.fng", ControllerOverlayPackage()});
    files.push_back({"online_error_overlay.fng", OnlineErrorOverlayPackage()});
    files.push_back({"tiebreaker.fng", TieBreakerPackage()});
    files.push_back({"main_options.fng", OptionsHubPackage()});
}

void AppendPausePackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_PAUSED", "PAUSED"},
        {"SCR_RESUME_GAME", "RESUME GAME"},
        {"SCR_STATISTICS", "STATISTICS"},
        {"SCR_OPTIONS", "OPTIONS"},
        {"SCR_OPTIONS_HELP", "Back: return"},
        {"SCR_GAME_OPTIONS", "GAME OPTIONS"},
        {"SCR_CONTROLLERS", "CONTROLLERS"},
        {"SCR_CHOOSE_SIDES", "CHOOSE SIDES"},
        {"SCR_TEAM_OPTIONS", "TEAM OPTIONS"},
        {"SCR_EDIT_LINES", "EDIT LINES"},
        {"SCR_SOUNDTRACK", "SOUNDTRACK"},
        {"SCR_REPLAY", "REPLAY"},
        {"SCR_REPLAY_HELP_PLAY", "X play   Square rewind"},
        {"SCR_REPLAY_HELP_SLOW", "Circle slow   Triangle slow rewind"},
        {"SCR_REPLAY_HELP_CAMERA", "Left stick: turn   Right stick: target"},
        {"SCR_REPLAY_HELP_ZOOM", "R1 / L1: zoom in / out   L2: help"},
        {"SCR_REPLAY_HELP_EXIT", "START: back to the pause menu"},
        {"SCR_QUIT_GAME", "QUIT GAME"},
        {"SCR_NO", "NO"},
        {"SCR_YES", "YES"},
        {"SCR_CONTROLLER_REMOVED", "CONTROLLER REMOVED"},
        {"SCR_CONTROLLER_HELP", "Plug the controllers back in and press X"},
        {"SCR_TIE_BREAKER", "TIE BREAKER"},
        {"SCR_SUDDEN_DEATH", "SUDDEN DEATH"},
        {"SCR_SHOOTOUT", "SHOOTOUT"},
        {"SCR_USER_PROFILES", "USER PROFILES"},
        {"SCR_MANAGE_TEAMS", "MANAGE TEAMS"},
        {"SCR_RECORDS", "RECORDS"},
        {"SCR_SAVE_LOAD", "SAVE AND LOAD"},
        {"SCR_CREDITS", "CREDITS"},
    };
    for (const auto& t : texts)
        keyAndText.emplace_back(t.first, t.second);
}
