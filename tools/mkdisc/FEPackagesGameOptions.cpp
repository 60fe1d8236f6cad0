// The option menus: one row per option, its name on the left and its value
// on the right (a text, or a bar for a slider). Left and right step the
// value, back keeps the changes, square cancels them; the game type asks
// before it replaces the settings. The advanced menu and the pause's options
// menu open the smaller menus.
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

// The kind decides which object shows the value: TEXT becomes an empty text field, BAR an image on
// the white panel.
enum class eWidget { TEXT, BAR };

// A row of this table becomes two objects, the button with the label and the value beside it. The
// last two members may be left out of an entry and are then null, which means that the row has no
// such message.
struct OptionRow {
    const char* value;   // the row's button, the option's value object
    const char* shows;   // the text or bar the screen fills in
    eWidget widget;
    const char* label;
    const char* disabledBy = nullptr;  // the message that greys the row
    // The message that gives the row its normal look back. In the tables below only the referee
    // row has one.
    const char* enabledBy = nullptr;
};

// Grey levels used for red, green and blue alike, so a row's state shows in its brightness and not
// in its hue.
constexpr int kDim = 70;
constexpr int kNormal = 160;
constexpr int kBright = 255;
// The longest menu has thirteen rows: from -130 in steps of 20 the last stands at 110, clear of
// the help line at 170. A larger step or more rows must still end above that line.
constexpr float kRowStep = 20;

// Works on its own copy and changes the colour alone; alpha, place and size stay as given. All
// states of a button can therefore be made from one pose without the text moving.
Pose Grey(Pose p, int level)
{
    p.r = p.g = p.b = level;
    return p;
}

// A bar 150 wide and 8 high. The game finds the object by its name and shows the option's value
// with it.
Pose Bar(float x, float y)
{
    Pose p = At(x, y, 150, 8);
    p.uv = true;
    p.r = 230;
    p.g = 190;
    p.b = 60;
    return p;
}

// A row's button: bright while current, dim once it cannot be chosen.
FEBuildObject& RowButton(FEPackageBuilder& b, uint32_t guid, const char* name, const Pose& at, uint32_t font,
                         const char* label, bool lockedAtStart = false)
{
    // The button flag makes this text one of the objects that can become the active one, which is
    // what the highlight and unhighlight messages below are about. Label and button are one
    // object, so brightening the button brightens the label.
    FEBuildObject& o = b.AddObject(FE_String, guid, name, FE_OBJ_FLAG_BUTTON, font);
    FEBuildScript init = PoseScript("Init", Grey(at, kNormal));
    // A locked row sends the disable message to itself at the start of its "Init" script. It so
    // takes the same way as a row disabled later: the response below sets "UNSELECTABLE", and no
    // separate starting look is needed.
    if (lockedAtStart)
        init.events = {{FEMsg_ButtonDisable, guid, 0}};
    o.AddScript(init);
    // These scripts last 30 ticks, a fortieth of a second at 1200 ticks a second, so the change
    // looks immediate.
    o.AddScript(PoseScript("Normal", Grey(at, kNormal), 30));
    o.AddScript(PoseScript("Highlight", Grey(at, kBright), 30));
    // Both of these scripts give the same dim look. The responses in this file set "UNSELECTABLE";
    // "disabled" has no response here and runs only if it is set by name.
    o.AddScript(PoseScript("UNSELECTABLE", Grey(at, kDim), 30));
    o.AddScript(PoseScript("disabled", Grey(at, kDim), 30));
    // Lookup type 1 goes with a text key, so the label comes from the text table. The value fields
    // hold literal text instead, because the game writes them.
    o.data.LookupType(1).LookupId(label).Justification(1);
    // Each of the three messages sets one script and the last one to arrive wins. An unhighlight
    // that reaches a dimmed row would therefore show it as normal again.
    o.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
    o.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
    o.AddResponse(FEMsg_ButtonDisable, {SetScript("UNSELECTABLE")});
    // The caller gets the object back to add what differs between rows: left and right, accept, or
    // extra scripts.
    return o;
}

// A menu is plain data, and OptionMenuPackage() turns it into a package. The order of the rows is
// the order on the screen, and the first row is the one made current. The file name is the
// package's name as well, and it also picks out the sound menu for its additional row.
struct Menu {
    const char* file;
    const char* title;
    std::vector<OptionRow> rows;
};

// Adds an object with nothing to draw, whose only use is its "Init" script: that runs when the
// package comes up, and its events go out then. The resource 0xFFFF is the value that groups are
// given too, so no picture is attached.
void Starter(FEPackageBuilder& b, uint32_t guid, const std::vector<FEBuildEvent>& events)
{
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = events;
    b.AddObject(FE_Image, guid, "options_starter", 0, 0xFFFF).AddScript(start);
}

// Builds the whole menu from its table. Every row gets two guids in turn, 10 and 11, then 12 and
// 13, and so on. The messages to the game do not say which row they come from, so the screen on
// the other side has to follow the current button and find the value objects by name.
Bytes OptionMenuPackage(const Menu& m)
{
    // Up and down have no response in this package: moving between the buttons is left to the
    // engine, and the flag asks it to go round at the ends.
    FEPackageBuilder b(m.file, m.file, FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "options_title", At(0, -170, 1, 1), large, m.title);
    Text(b, 2, "options_help", At(0, 170, 1, 1), small, "SCR_OPTIONS_MENU_HELP");
    // The first row is current unless the screen finds it locked.
    Starter(b, 3, {{FEMsg_ButtonSetActive, 10, 0}, {FEHashUpper("GameOptionsOpen"), TO_GAME, 0}});

    // Title and help have fixed guids below 10 and the panel has 90. Thirteen rows use 10 to 35,
    // so the ids of a longer table would have to stay below 90.
    const float top = -130;
    uint32_t guid = 10;
    for (size_t i = 0; i < m.rows.size(); ++i) {
        const OptionRow& r = m.rows[i];
        // For the fifth row, i = 4, the height is -130 + 4 * 20 = -50, its button has guid 18 and
        // its value 19.
        const float y = top + kRowStep * static_cast<float>(i);
        FEBuildObject& row = RowButton(b, guid, r.value, At(-110, y, 1, 1), small, r.label);
        // The presses are answered by the row's own button and not by the package, so they belong
        // to the current row. Every row sends the same two messages.
        row.AddResponse(FEHashUpper("Pad_Right"), {ToGame("IncGameOption")});
        row.AddResponse(FEHashUpper("Pad_Left"), {ToGame("DecGameOption")});
        // The names are C strings, so one side is made a std::string to compare the characters; ==
        // on two pointers would compare addresses. Accept has a response on this row only, as the
        // other options change with left and right alone.
        if (std::string(r.value) == "gametype_value")
            row.AddResponse(FEMsg_ButtonPressed, {ToGame("ChangeGameType")});
        // Rows without such a message skip both steps, which also keeps a null name away from the
        // hash function.
        if (r.disabledBy != nullptr) {
            // This message sets the dim script directly, without going through the disable
            // message. It changes how the row looks; the game has to refuse changes to the option
            // itself.
            row.AddResponse(FEHashUpper(r.disabledBy), {SetScript("UNSELECTABLE")});
            // The target list is what brings the message to this row. It uses the row's guid, so
            // it has to be made before guid moves on at the end of the loop.
            b.AddTargetList(FEHashUpper(r.disabledBy), {guid});
        }
        if (r.enabledBy != nullptr) {
            // The way back for a row that can be unlocked while the menu is open:
            // Disabled_Ref_Type_MenuItem dims the referee row and Enabled_Ref_Type_MenuItem
            // returns it to normal.
            row.AddResponse(FEHashUpper(r.enabledBy), {SetScript("Normal")});
            b.AddTargetList(FEHashUpper(r.enabledBy), {guid});
        }
        // The value takes the guid after its button. For the game speed row at -50 the bar is
        // centred at -41, which lines it up with the text of the label on its left.
        if (r.widget == eWidget::BAR)
            // A text stands below its position, a bar about it.
            Object(b, FE_Image, guid + 1, r.shows, Bar(110, y + 9), panel);
        else
            Field(b, guid + 1, r.shows, At(110, y, 1, 1), small);
        // Two ids are used up whether the row shows a text or a bar, so the button of row i can be
        // found as 10 + 2 * i.
        guid += 2;
    }
    // The soundtrack row of the sound menu opens the jukebox while the
    // soundtrack plays.
    if (std::string(m.file) == "sound_options_menu.fng") {
        // The row goes one step below the table's last one. With the seven sound options that is
        // -130 + 7 * 20 = 10, and the guid has reached 24.
        const float y = top + kRowStep * static_cast<float>(m.rows.size());
        // The row stands in the middle, at x = 0, because it has no value beside it.
        const Pose at = At(0, y, 1, 1);
        FEBuildObject& track = RowButton(b, guid, "sountrack_value", at, small, "SCR_SOUNDTRACK");
        // Both names get the same pose and length. No response here runs them, so the game has to
        // set one by name when the row should appear.
        for (const char* shown : {"show", "immediate_show"})
            track.AddScript(PoseScript(shown, Grey(at, kNormal), 30));
        for (const char* hidden : {"hide", "immediate_hide"})
            track.AddScript(PoseScript(hidden, Hidden(at), 30));
        // Accept only tells the game. The package names no child to open, so whether and how the
        // jukebox comes up is decided there.
        track.AddResponse(FEMsg_ButtonPressed, {ToGame("LAUNCH JUKEBOX")});
    }
    // The panel comes after all the rows because objects at one depth are drawn last first. Moved
    // up, it would cover what is added after it.
    Object(b, FE_Image, 90, "options_panel", Backdrop(), panel);

    // The pop stands last, so the game is told that the menu closes before the package is taken
    // away. This message also means "keep": nothing here asks for the old values.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                  {ToGame("GameOptionsClose"), ToGame("BackSoundFX"), Pop()});
    // The same steps as for back with the cancel message in front. It has to come before the
    // close, which otherwise stands for keeping the changes.
    b.PackageResponses().Response(FEHashUpper("Pad_Button0"),
                                  {ToGame("GameOptionsCancel"), ToGame("GameOptionsClose"), ToGame("BackSoundFX"),
                                   Pop()});
    // The overlay is opened as a child, so the menu stays in place beneath it and is there again
    // once the overlay closes.
    b.PackageResponses().Response(FEHashUpper("Show Message Overlay"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "overlay_1a.fng")});
    return b.Build();
}

// One entry of a menu that leads to other menus. It needs no value object and therefore only one
// guid.
struct LinkRow {
    const char* name;
    const char* label;
    const char* opens;  // null: nothing to open here
};

// A menu of menus: each entry opens its menu as a child; back returns.
Bytes LinkMenuPackage(const char* file, const char* title, const std::vector<LinkRow>& rows)
{
    // Built like an option menu but without values: entries take one guid each, left and right
    // have no response, and there is nothing to cancel.
    FEPackageBuilder b(file, file, FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "options_title", At(0, -170, 1, 1), large, title);
    Text(b, 2, "options_help", At(0, 170, 1, 1), small, "SCR_OPTIONS_HELP");
    // Guid 10 is the first entry, so the list of rows must not be empty. The open message is sent
    // here too and is matched by the close message that back sends.
    Starter(b, 3, {{FEHashUpper("GameOptionsOpen"), TO_GAME, 0}, {FEMsg_ButtonSetActive, 10, 0}});
    uint32_t guid = 10;
    // Entries stand 26 apart in the medium font. The eight of the advanced menu run from -110 to
    // 72, well above the message line at 150.
    float y = -110;
    for (const LinkRow& r : rows) {
        // An entry with nothing to open starts locked, and the check below gives it no accept
        // response, so pressing it does nothing even if it becomes current.
        FEBuildObject& o = RowButton(b, guid++, r.name, At(0, y, 1, 1), medium, r.label, r.opens == nullptr);
        // The child is named by its file name, which must be one that AppendGameOptionsPackages()
        // adds. This menu stays underneath, so the pop in the child's back response returns to it.
        // The chain can be longer: options, then advanced, then goalies.
        if (r.opens != nullptr)
            o.AddResponse(FEMsg_ButtonPressed, {FEBuildResponse::Named(FE_RespPushChild, r.opens)});
        o.AddScript(PoseScript("unselectable", Grey(At(0, y, 1, 1), kDim), 30));
        y += 26;
    }
    // What the last settings save said.
    Field(b, 4, "CARD MESSAGE", At(0, 150, 1, 1), small);
    Object(b, FE_Image, 90, "options_panel", Backdrop(), panel);
    // There is no response to square, unlike in the option menus, as no value is changed here.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                  {ToGame("GameOptionsClose"), ToGame("BackSoundFX"), Pop()});
    return b.Build();
}

// The table is built at the first call and kept for the rest of the run, so the reference stays
// valid for every caller. It holds pointers to string literals, which live just as long.
const std::vector<Menu>& Menus()
{
    // The names are what the game looks objects up by, so close ones must not be mixed up:
    // shotspeed_value in the display menu is labelled SHOT SPEED, while shot_speed_value in the
    // gameplay menu is labelled SHOT POWER. The cheats menu repeats five names of the visuals
    // menu; that works because each menu is a package of its own.
    static const std::vector<Menu> menus = {
        {"game_options_menu.fng",
         "SCR_GAME_OPTIONS",
         {
             {"period_length_value", "txperiod_lengthRule", eWidget::TEXT, "SCR_OPT_PERIOD_LENGTH",
              "Disabled_Period_Length_MenuItem"},
             {"clock_type_value", "txtclock_typeRule", eWidget::TEXT, "SCR_OPT_CLOCK_TYPE",
              "Disabled_Clock_Type_MenuItem"},
             {"skill_level_value", "txtSkillLevel", eWidget::TEXT, "SCR_OPT_SKILL_LEVEL"},
             {"gametype_value", "txtGameType", eWidget::TEXT, "SCR_OPT_GAME_TYPE"},
             {"game_speed_value", "imgGameSpeed", eWidget::BAR, "SCR_OPT_GAME_SPEED"},
             {"penalties_value", "txtPenalties", eWidget::TEXT, "SCR_OPT_PENALTIES", "Disabled_Penalties_MenuItem"},
             {"referee_type_value", "txtref_typeRule", eWidget::TEXT, "SCR_OPT_REFEREE", "Disabled_Ref_Type_MenuItem",
              "Enabled_Ref_Type_MenuItem"},
             {"fighting_options_value", "txtFighting", eWidget::TEXT, "SCR_OPT_FIGHTING",
              "Disabled_Fighting_MenuItem"},
             {"rules_value", "txtRules", eWidget::TEXT, "SCR_OPT_RULES", "Disabled_Rules_MenuItem"},
             {"line_changes_value", "txtLineChangeRule", eWidget::TEXT, "SCR_OPT_LINE_CHANGES",
              "Disabled_LineChange_MenuItem"},
             {"auto_aiming_value", "txtAutoAim", eWidget::TEXT, "SCR_OPT_AUTO_AIMING"},
             {"tie_breaker_value", "txtTieBreaker", eWidget::TEXT, "SCR_OPT_TIE_BREAKER"},
             {"mercy_rule_value", "txtMercyRule", eWidget::TEXT, "SCR_OPT_MERCY_RULE"},
         }},
        {"display_options_menu.fng",
         "SCR_DISPLAY_OPTIONS",
         {
             {"camtype_value", "camtype_text", eWidget::TEXT, "SCR_OPT_CAMERA"},
             {"camzoom_value", "camzoom_slider", eWidget::BAR, "SCR_OPT_CAMERA_ZOOM"},
             {"scoreovl_value", "scoreovl_text", eWidget::TEXT, "SCR_OPT_SCORE_OVERLAY"},
             {"turbometers_value", "turbometers_text", eWidget::TEXT, "SCR_OPT_TURBO_METERS"},
             {"shotspeed_value", "shotspeed_text", eWidget::TEXT, "SCR_OPT_SHOT_SPEED"},
             {"indicators_value", "indicators_text", eWidget::TEXT, "SCR_OPT_INDICATORS"},
             {"hotspot_value", "hotspot_text", eWidget::TEXT, "SCR_OPT_HOT_SPOT"},
         }},
        {"sound_options_menu.fng",
         "SCR_SOUND_OPTIONS",
         {
             {"musicvol_value", "musicvol_slider", eWidget::BAR, "SCR_OPT_MUSIC_VOLUME"},
             {"sfxvol_value", "sfxvol_slider", eWidget::BAR, "SCR_OPT_SFX_VOLUME"},
             {"crowdvol_value", "crowdvol_slider", eWidget::BAR, "SCR_OPT_CROWD_VOLUME"},
             {"broadcastvol_value", "broadcastvol_slider", eWidget::BAR, "SCR_OPT_BROADCAST_VOLUME",
              "Disabled_Broadcastvol_MenuItem"},
             {"rink_announcervol_value", "announcervol_slider", eWidget::BAR, "SCR_OPT_ANNOUNCER_VOLUME",
              "Disable_announcervol_MenuItem"},
             {"broadcastset_value", "broadcastset_text", eWidget::TEXT, "SCR_OPT_BROADCAST",
              "Disabled_Broadcastset_MenuItem"},
             {"musicset_value", "musicset_text", eWidget::TEXT, "SCR_OPT_MUSIC"},
         }},
        {"ai_menu_options.fng",
         "SCR_AI_OPTIONS",
         {
             {"catchup_value", "catchup_text", eWidget::TEXT, "SCR_OPT_CATCH_UP"},
             {"passinterception_value", "pass_int_slider", eWidget::BAR, "SCR_OPT_PASS_INTERCEPTION"},
             {"puck_collisions_value", "puck_collisions_slider", eWidget::BAR, "SCR_OPT_PUCK_COLLISIONS"},
             {"puck_retention_value", "puck_retention_slider", eWidget::BAR, "SCR_OPT_PUCK_RETENTION"},
         }},
        {"coaching_strategies_menu.fng",
         "SCR_COACHING_OPTIONS",
         {
             {"stickcheck_value", "stickcheck_slider", eWidget::BAR, "SCR_OPT_STICK_CHECKS"},
             {"bodycheck_value", "bodycheck_slider", eWidget::BAR, "SCR_OPT_BODY_CHECKS"},
             {"deke_value", "deke_slider", eWidget::BAR, "SCR_OPT_DEKES"},
             {"guardpuck_value", "guardpuck_slider", eWidget::BAR, "SCR_OPT_GUARD_PUCK"},
         }},
        {"fighting_options_menu.fng",
         "SCR_FIGHTING_OPTIONS",
         {
             {"fightdiff_value", "fightdiff_slider", eWidget::BAR, "SCR_OPT_FIGHT_DIFFICULTY"},
             {"fightlength_value", "fightlength_slider", eWidget::BAR, "SCR_OPT_FIGHT_LENGTH"},
             {"maxfights_value", "maxfights_slider", eWidget::BAR, "SCR_OPT_MAX_FIGHTS"},
         }},
        {"gameplay_options_menu.fng",
         "SCR_GAMEPLAY_OPTIONS",
         {
             {"puckoutofplay_value", "puckoutofplay_text", eWidget::TEXT, "SCR_OPT_PUCK_OUT_OF_PLAY",
              "Disabled_puck_out_of_play_MenuItem"},
             {"bulldozerpuck_value", "bulldozerpuck_text", eWidget::TEXT, "SCR_OPT_BULLDOZER_PUCK"},
             {"postwhistletime_value", "postwhistle_slider", eWidget::BAR, "SCR_OPT_POST_WHISTLE"},
             {"passing_speed_value", "pass_speed_slider", eWidget::BAR, "SCR_OPT_PASS_SPEED"},
             {"passing_accuracy_value", "pass_accuracy_slider", eWidget::BAR, "SCR_OPT_PASS_ACCURACY"},
             {"shot_accuracy_value", "shot_accuracy_slider", eWidget::BAR, "SCR_OPT_SHOT_ACCURACY"},
             {"shot_speed_value", "shot_speed_slider", eWidget::BAR, "SCR_OPT_SHOT_POWER"},
         }},
        {"goalie_options_menu.fng",
         "SCR_GOALIE_OPTIONS",
         {
             {"goaliefatigue_value", "gfatigue_slider", eWidget::BAR, "SCR_OPT_GOALIE_FATIGUE"},
             {"possessionbonus_value", "gpossbonus_slider", eWidget::BAR, "SCR_OPT_POSSESSION_BONUS"},
             {"shotbonus_value", "gshotbonus_slider", eWidget::BAR, "SCR_OPT_SHOT_BONUS"},
             {"attributebonus_value", "gattrbonus_slider", eWidget::BAR, "SCR_OPT_ATTRIBUTE_BONUS"},
             {"onetimerbonus_value", "gonetimer_slider", eWidget::BAR, "SCR_OPT_ONE_TIMER_BONUS"},
             {"openshotbonus_value", "gopenshot_slider", eWidget::BAR, "SCR_OPT_OPEN_SHOT_BONUS"},
             {"hotspotbonus_value", "ghotspot_slider", eWidget::BAR, "SCR_OPT_REBOUNDS"},
             {"breakawaybonus_value", "gbreakaway_slider", eWidget::BAR, "SCR_OPT_BREAKAWAY_BONUS"},
         }},
        {"player_attributes_options_menu.fng",
         "SCR_PLAYER_ATTRIBUTES",
         {
             {"plshooting_value", "plshooting_slider", eWidget::BAR, "SCR_OPT_SHOOTING"},
             {"plchecking_value", "plchecking_slider", eWidget::BAR, "SCR_OPT_CHECKING"},
             {"plpassing_value", "plpassing_slider", eWidget::BAR, "SCR_OPT_PASSING"},
             {"plspeed_value", "plspeed_slider", eWidget::BAR, "SCR_OPT_SKATING"},
         }},
        {"visuals_options_menu.fng",
         "SCR_VISUALS_OPTIONS",
         {
             {"playerhead_value", "playerhead_text", eWidget::TEXT, "SCR_OPT_PLAYER_HEADS"},
             {"teamhead_value", "teamhead_text", eWidget::TEXT, "SCR_OPT_TEAM_HEADS"},
             {"pucksize_value", "pucksize_slider", eWidget::BAR, "SCR_OPT_PUCK_SIZE"},
             {"puckshadow_value", "puckshadow_text", eWidget::TEXT, "SCR_OPT_PUCK_SHADOW"},
             {"puckeffect_value", "puckeffect_text", eWidget::TEXT, "SCR_OPT_PUCK_EFFECT"},
             {"puckglow_value", "puckglow_text", eWidget::TEXT, "SCR_OPT_PUCK_GLOW"},
             {"showcrowd_value", "showcrowd_text", eWidget::TEXT, "SCR_OPT_CROWD"},
             {"onfire_effect_value", "onFireEffect_text", eWidget::TEXT, "SCR_OPT_ON_FIRE"},
         }},
        {"cheats_menu.fng",
         "SCR_CHEATS",
         {
             {"playerhead_value", "playerhead_text", eWidget::TEXT, "SCR_OPT_PLAYER_HEADS"},
             {"teamhead_value", "teamhead_text", eWidget::TEXT, "SCR_OPT_TEAM_HEADS"},
             {"pucksize_value", "pucksize_slider", eWidget::BAR, "SCR_OPT_PUCK_SIZE"},
             {"puckshadow_value", "puckshadow_text", eWidget::TEXT, "SCR_OPT_PUCK_SHADOW"},
             {"puckglow_value", "puckglow_text", eWidget::TEXT, "SCR_OPT_PUCK_GLOW"},
         }},
    };
    return menus;
}

// The memory card: its name and free space, the saves on it one a row,
// and what the last operation said.
Bytes MemoryCardPackage()
{
    // This screen has no buttons and no starter. The pad presses become card commands for the
    // game, which keeps track of the chosen save and writes all the lines.
    FEPackageBuilder b("savesettings.fng", "savesettings.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "card_title", At(0, -170, 1, 1), large, "SCR_MEMORY_CARD");
    Text(b, 2, "card_help", At(0, 170, 1, 1), small, "SCR_MEMORY_CARD_HELP");
    // The fields start empty and are found by these names, spaces included.
    Field(b, 3, "CARD NAME", At(-110, -130, 1, 1), small);
    Field(b, 4, "CARD FREE", At(110, -130, 1, 1), small);
    // The names count from 1, so row 0 is "FILE 1". The eight rows take guids 10 to 17 and end at
    // -90 + 7 * 24 = 78, above the message at 120. The message has guid 20, which leaves room for
    // two more rows at most.
    for (uint32_t row = 0; row < 8; ++row)
        Field(b, 10 + row, "FILE " + std::to_string(row + 1), At(0, -90 + 24.0f * row, 1, 1), small);
    Field(b, 20, "CARD MESSAGE", At(0, 120, 1, 1), small);
    Object(b, FE_Image, 90, "card_panel", Backdrop(), panel);
    // Each press is passed on under a name that says what it does here, so the game need not know
    // which button stands for which card operation.
    AsGameMessage(b, "Pad_Up", "CARD PREV");
    AsGameMessage(b, "Pad_Down", "CARD NEXT");
    // The package asks nothing before it passes the delete on; a question to the player would have
    // to come from the game.
    AsGameMessage(b, "Pad_Button0", "CARD DELETE");
    AsGameMessage(b, "Pad_Accept", "CARD SAVE SETTINGS");
    // No GameOptionsClose is sent, in keeping with the opening: this screen does not send
    // GameOptionsOpen either.
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("BackSoundFX"), Pop()});
    return b.Build();
}

}  // namespace

void AppendGameOptionsPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"savesettings.fng", MemoryCardPackage()});
    // Each table entry becomes one file, so a new option menu needs only an entry in Menus(), its
    // texts below and a link from one of the menus that follow.
    for (const Menu& m : Menus())
        files.push_back({m.file, OptionMenuPackage(m)});
    // The third string of each entry is the file to open and has to equal a file name in Menus().
    // The compiler does not notice a misspelt one.
    files.push_back({"advanceoptions.fng",
                     LinkMenuPackage("advanceoptions.fng", "SCR_ADVANCED_OPTIONS",
                                     {
                                         {"ai_button", "SCR_AI_OPTIONS", "ai_menu_options.fng"},
                                         {"coaching_button", "SCR_COACHING_OPTIONS", "coaching_strategies_menu.fng"},
                                         {"fighting_button", "SCR_FIGHTING_OPTIONS", "fighting_options_menu.fng"},
                                         {"gameplay_button", "SCR_GAMEPLAY_OPTIONS", "gameplay_options_menu.fng"},
                                         {"goalie_button", "SCR_GOALIE_OPTIONS", "goalie_options_menu.fng"},
                                         {"attributes_button", "SCR_PLAYER_ATTRIBUTES",
                                          "player_attributes_options_menu.fng"},
                                         {"visuals_button", "SCR_VISUALS_OPTIONS", "visuals_options_menu.fng"},
                                         {"cheats_button", "SCR_CHEATS", "cheats_menu.fng"},
                                     })});
    // The fighting menu can be reached from here and from the advanced menu. Both links name the
    // same file, and back returns to whichever menu opened it, since that one is still underneath.
    files.push_back({"options_sub_menu.fng",
                     LinkMenuPackage("options_sub_menu.fng", "SCR_OPTIONS",
                                     {
                                         {"game_options_button", "SCR_GAME_OPTIONS", "game_options_menu.fng"},
                                         {"display_options_button", "SCR_DISPLAY_OPTIONS",
                                          "display_options_menu.fng"},
                                         {"sound_options_button", "SCR_SOUND_OPTIONS", "sound_options_menu.fng"},
                                         {"fighting_button", "SCR_FIGHTING_OPTIONS", "fighting_options_menu.fng"},
                                         {"advanced_button", "SCR_ADVANCED_OPTIONS", "advanceoptions.fng"},
                                     })});
}

void AppendGameOptionsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // Every SCR_OPT_ key used as a label in Menus() has its words here, so a new row needs a new
    // line. The words can differ from the key: SCR_OPT_MAX_FIGHTS reads FIGHTS A MATCH, and the
    // hotspotbonus_value row reads REBOUNDS.
    const std::pair<const char*, const char*> texts[] = {
        {"SCR_OPTIONS_MENU_HELP", "Left/right: change  Back: keep  Square: cancel"},
        {"SCR_DISPLAY_OPTIONS", "DISPLAY OPTIONS"},
        {"SCR_SOUND_OPTIONS", "SOUND OPTIONS"},
        {"SCR_ADVANCED_OPTIONS", "ADVANCED OPTIONS"},
        {"SCR_AI_OPTIONS", "AI"},
        {"SCR_COACHING_OPTIONS", "COACHING STRATEGIES"},
        {"SCR_FIGHTING_OPTIONS", "FIGHTING"},
        {"SCR_GAMEPLAY_OPTIONS", "GAMEPLAY"},
        {"SCR_GOALIE_OPTIONS", "GOALIES"},
        {"SCR_PLAYER_ATTRIBUTES", "PLAYER ATTRIBUTES"},
        {"SCR_VISUALS_OPTIONS", "VISUALS"},
        {"SCR_CHEATS", "CHEATS"},
        {"SCR_OPT_PERIOD_LENGTH", "PERIOD LENGTH"},
        {"SCR_OPT_CLOCK_TYPE", "CLOCK"},
        {"SCR_OPT_SKILL_LEVEL", "SKILL LEVEL"},
        {"SCR_OPT_GAME_TYPE", "GAME TYPE"},
        {"SCR_OPT_GAME_SPEED", "GAME SPEED"},
        {"SCR_OPT_PENALTIES", "PENALTIES"},
        {"SCR_OPT_REFEREE", "REFEREE"},
        {"SCR_OPT_FIGHTING", "FIGHTING"},
        {"SCR_OPT_RULES", "RULES"},
        {"SCR_OPT_LINE_CHANGES", "LINE CHANGES"},
        {"SCR_OPT_AUTO_AIMING", "AUTO AIMING"},
        {"SCR_OPT_TIE_BREAKER", "TIE BREAKER"},
        {"SCR_OPT_MERCY_RULE", "MERCY RULE"},
        {"SCR_OPT_CAMERA", "CAMERA"},
        {"SCR_OPT_CAMERA_ZOOM", "CAMERA ZOOM"},
        {"SCR_OPT_SCORE_OVERLAY", "SCORE OVERLAY"},
        {"SCR_OPT_TURBO_METERS", "TURBO METERS"},
        {"SCR_OPT_SHOT_SPEED", "SHOT SPEED"},
        {"SCR_OPT_INDICATORS", "PLAYER INDICATORS"},
        {"SCR_OPT_HOT_SPOT", "HOT SPOT"},
        {"SCR_OPT_MUSIC_VOLUME", "MUSIC VOLUME"},
        {"SCR_OPT_SFX_VOLUME", "EFFECTS VOLUME"},
        {"SCR_OPT_CROWD_VOLUME", "CROWD VOLUME"},
        {"SCR_OPT_BROADCAST_VOLUME", "BROADCAST VOLUME"},
        {"SCR_OPT_ANNOUNCER_VOLUME", "ANNOUNCER VOLUME"},
        {"SCR_OPT_BROADCAST", "BROADCAST"},
        {"SCR_OPT_MUSIC", "MUSIC"},
        {"SCR_OPT_CATCH_UP", "CATCH-UP LOGIC"},
        {"SCR_OPT_PASS_INTERCEPTION", "PASS INTERCEPTIONS"},
        {"SCR_OPT_PUCK_COLLISIONS", "PUCK COLLISIONS"},
        {"SCR_OPT_PUCK_RETENTION", "PUCK RETENTION"},
        {"SCR_OPT_STICK_CHECKS", "STICK CHECKS"},
        {"SCR_OPT_BODY_CHECKS", "BODY CHECKS"},
        {"SCR_OPT_DEKES", "DEKES"},
        {"SCR_OPT_GUARD_PUCK", "GUARD THE PUCK"},
        {"SCR_OPT_FIGHT_DIFFICULTY", "FIGHT DIFFICULTY"},
        {"SCR_OPT_FIGHT_LENGTH", "FIGHT LENGTH"},
        {"SCR_OPT_MAX_FIGHTS", "FIGHTS A MATCH"},
        {"SCR_OPT_PUCK_OUT_OF_PLAY", "PUCK OUT OF PLAY"},
        {"SCR_OPT_BULLDOZER_PUCK", "BULLDOZER PUCK"},
        {"SCR_OPT_POST_WHISTLE", "AFTER THE WHISTLE"},
        {"SCR_OPT_PASS_SPEED", "PASS SPEED"},
        {"SCR_OPT_PASS_ACCURACY", "PASS ACCURACY"},
        {"SCR_OPT_SHOT_ACCURACY", "SHOT ACCURACY"},
        {"SCR_OPT_SHOT_POWER", "SHOT POWER"},
        {"SCR_OPT_GOALIE_FATIGUE", "GOALIE FATIGUE"},
        {"SCR_OPT_POSSESSION_BONUS", "POSSESSION BONUS"},
        {"SCR_OPT_SHOT_BONUS", "SHOT BONUS"},
        {"SCR_OPT_ATTRIBUTE_BONUS", "ATTRIBUTE BONUS"},
        {"SCR_OPT_ONE_TIMER_BONUS", "ONE-TIMER BONUS"},
        {"SCR_OPT_OPEN_SHOT_BONUS", "OPEN SHOT BONUS"},
        {"SCR_OPT_REBOUNDS", "REBOUNDS"},
        {"SCR_OPT_BREAKAWAY_BONUS", "BREAKAWAY BONUS"},
        {"SCR_OPT_SHOOTING", "SHOOTING"},
        {"SCR_OPT_CHECKING", "CHECKING"},
        {"SCR_OPT_PASSING", "PASSING"},
        {"SCR_OPT_SKATING", "SKATING"},
        {"SCR_OPT_PLAYER_HEADS", "PLAYER HEADS"},
        {"SCR_OPT_TEAM_HEADS", "TEAM HEADS"},
        {"SCR_OPT_PUCK_SIZE", "PUCK SIZE"},
        {"SCR_OPT_PUCK_SHADOW", "PUCK SHADOW"},
        {"SCR_OPT_PUCK_EFFECT", "PUCK EFFECT"},
        {"SCR_OPT_PUCK_GLOW", "PUCK GLOW"},
        {"SCR_OPT_CROWD", "CROWD"},
        {"SCR_OPT_ON_FIRE", "ON FIRE EFFECT"},
        {"SCR_MEMORY_CARD", "MEMORY CARD"},
        {"SCR_MEMORY_CARD_HELP", "Square: delete  Cross: save settings  Back: return"},
    };
    // The entries go after whatever the caller's list already holds, and no check is made for a
    // key that is already there.
    for (const auto& t : texts)
        keyAndText.emplace_back(t.first, t.second);
}
