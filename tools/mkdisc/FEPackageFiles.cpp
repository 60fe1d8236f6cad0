#include "tools/mkdisc/FEPackageFiles.h"

#include <cctype>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEWideString.h"
#include "bWare/inc/bStrings.h"
#include "tools/mkdisc/ArchiveWriter.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

Bytes DefaultPackage()
{
    FEPackageBuilder b("default", "default.fng");
    TypeSizes(b, {FE_Image});
    uint32_t image = b.AddResource("default", 1, FE_RES_IMAGE);
    Pose p = At(0, 0, 64, 64);
    p.uv = true;
    Object(b, FE_Image, 1, "DEFAULT_IMAGE", p, image);
    return b.Build();
}

// Buttons 1, 2 and 4: the menu skips the missing third. Each item's
// highlight brightens it; the selector has no move script, so the menu
// places it by the items' positions.
Bytes MenuPackage()
{
    FEPackageBuilder b("pkg_menu.fng", "pkg_menu.fng");
    TypeSizes(b, {FE_Image});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    uint32_t arrow = b.AddResource("arrow_32", 2, FE_RES_IMAGE);

    Pose root = At(0, -100, 8, 8);
    FEBuildObject& r = Object(b, FE_Image, 1, "menu_root", root, panel);
    (void)r;
    // The menu is made when the package starts.
    FEBuildScript start = PoseScript("Init", root, 120);
    start.events = {{FEHashUpper("MN_CREATE_DEFAULT"), TO_GAME, 0}};
    b.AddObject(FE_Image, 2, "menu_starter", 0, panel).AddScript(start);

    const float ys[3] = {-40, 0, 80};
    const int numbers[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        Pose p = At(0, ys[i], 96, 24);
        p.uv = true;
        p.r = p.g = p.b = 128;
        FEBuildObject& o = Object(b, FE_Image, 10 + numbers[i], "btn_menu" + std::to_string(numbers[i]), p, panel);
        if (i == 0) {
            Pose hi = p;
            hi.r = hi.g = hi.b = 255;
            o.AddScript(PoseScript("MS_HIGHLIGHT", hi, 30));
            o.AddScript(PoseScript("MS_UNHIGHLIGHT", p, 30));
        }
        Pose ok = p;
        ok.g = 255;
        o.AddScript(PoseScript("MS_ACCEPTED", ok, 30));
    }
    Pose sel = At(-60, -40, 16, 16);
    sel.uv = true;
    Object(b, FE_Image, 20, "gr_menuSelector", sel, arrow);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept"});
    // The accepted item's message reaches the game too.
    ForwardToGame(b, {"MM_ITEM_ACCEPTED_1", "MM_ITEM_ACCEPTED_2", "MM_ITEM_ACCEPTED_3"});
    return b.Build();
}

// A parent that pushes one child of two on its buttons, and a help screen
// that is never preloaded.
Bytes ParentPackage()
{
    FEPackageBuilder b("pkg_parent.fng", "pkg_parent.fng");
    TypeSizes(b, {FE_Image});
    Object(b, FE_Image, 1, "parent_panel", At(0, 0, 200, 100));
    b.PackageResponses().Response(FEHashUpper("Pad_Button0"),
                                  {FEBuildResponse::Named(FE_RespPushPerPad, "pkg_child_a.fng")});
    b.PackageResponses().Response(FEHashUpper("Pad_Button1"),
                                  {FEBuildResponse::Named(FE_RespPushPerPad, "pkg_child_b.fng")});
    b.PackageResponses().Response(FEHashUpper("Pad_Button2"),
                                  {FEBuildResponse::Named(FE_RespPushPerPad, "h_pkg_help.fng")});
    return b.Build();
}

Bytes ChildPackage(const std::string& name, const char* pushes)
{
    FEPackageBuilder b(name + ".fng", name + ".fng");
    TypeSizes(b, {FE_Image});
    Object(b, FE_Image, 1, name + "_panel", At(0, 20, 100, 50));
    if (pushes)
        b.PackageResponses().Response(FEHashUpper("Pad_Button3"), {FEBuildResponse::Named(FE_RespPushChild, pushes)});
    PopOn(b, "Pad_Back");
    return b.Build();
}

// The same pushes as the parent, with preloading switched off.
Bytes NoPreloadPackage()
{
    FEPackageBuilder b("pkg_nopreload.fng", "pkg_nopreload.fng", FE_PKG_NO_PRELOAD);
    TypeSizes(b, {FE_Image});
    Object(b, FE_Image, 1, "nopreload_panel", At(0, 0));
    b.PackageResponses().Response(FEHashUpper("Pad_Button0"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "pkg_child_a.fng")});
    return b.Build();
}

// Clamped and repeated textures, and a picture the resources lack.
Bytes ImagesPackage()
{
    FEPackageBuilder b("pkg_draw_images.fng", "pkg_draw_images.fng");
    TypeSizes(b, {FE_Image});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    uint32_t arrow = b.AddResource("arrow_32", 2, FE_RES_IMAGE);
    uint32_t missing = b.AddResource("pkg_missing_picture", 3, FE_RES_IMAGE);
    Pose clamp = At(-120, -60, 64, 64);
    clamp.uv = true;
    clamp.u0 = -0.5f;
    clamp.v0 = -0.5f;
    clamp.u1 = 1.5f;
    clamp.v1 = 1.5f;
    Object(b, FE_Image, 1, "image_clamped", clamp, arrow).data.ImageFlags(0);
    Pose repeat = clamp;
    repeat.x = 0;
    Object(b, FE_Image, 2, "image_repeated", repeat, arrow).data.ImageFlags(3);
    Pose tinted = At(120, -60, 48, 48);
    tinted.uv = true;
    tinted.r = 255;
    tinted.g = 64;
    tinted.b = 64;
    Object(b, FE_Image, 3, "image_tinted", tinted, panel);
    Pose none = At(0, 80, 48, 48);
    none.uv = true;
    Object(b, FE_Image, 4, "image_missing", none, missing);
    return b.Build();
}

// Text on several lines with colour markup, and a text looked up by key.
Bytes TextPackage()
{
    FEPackageBuilder b("pkg_draw_text.fng", "pkg_draw_text.fng");
    TypeSizes(b, {FE_String});
    // The fonts of the disc's font bundle, named as the bundle names them.
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    uint32_t large = b.AddResource("font_large", 2, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 3, FE_RES_FONT);
    FEBuildObject& lines = Object(b, FE_String, 1, "text_lines", At(-100, -40, 1, 1), medium);
    // A text set directly is stored as the engine shows it: its colour
    // commands are already single characters.
    std::u16string text = u"FIRST LINE\n";
    text += static_cast<char16_t>(FE_CMD_SOLID_RED | 255);
    text += u"SECOND";
    text += static_cast<char16_t>(FE_CMD_WHITE | 255);
    text += u" LINE";
    lines.data.LookupType(0).Leading(2).Justification(0).Text(text);
    FEBuildObject& title = Object(b, FE_String, 2, "text_title", At(0, -90, 1, 1), large);
    title.data.LookupType(1).LookupId("PKG_TEST_TITLE").Justification(1);
    FEBuildObject& help = Object(b, FE_String, 3, "text_help", At(0, 90, 1, 1), small);
    help.data.LookupType(1).LookupId("PKG_TEST_HELP").Justification(1);
    return b.Build();
}

// A list of two columns and five rows, two shown: the rows outside the view
// are clipped.
Bytes ListPackage()
{
    FEPackageBuilder b("pkg_draw_list.fng", "pkg_draw_list.fng");
    TypeSizes(b, {FE_List});
    uint32_t font = b.AddResource("font_small", 1, FE_RES_FONT);
    uint32_t panel = b.AddResource("white_panel_16x16", 2, FE_RES_IMAGE);
    FEBuildObject& o = Object(b, FE_List, 1, "list_cells", At(0, 0, 1, 1));
    FEObjectTags& t = o.data;
    t.ListDimensions(2, 5).Column(80, 0).Column(40, 2);
    for (int r = 0; r < 5; ++r)
        t.Row(20, 0);
    t.View(120, 50).SelectionSpeed(1, 1).AutoWrap(false);
    const char16_t* names[5] = {u"ONE", u"TWO", u"THREE", u"FOUR", u"FIVE"};
    for (int r = 0; r < 5; ++r) {
        t.CellColor(0xFFFFFFFF).CellScale(1, 1).CellResource(font).CellType(FE_CELL_TEXT).CellText(names[r]);
        // An image cell's scale is the picture's size.
        t.CellColor(0xFF80C0FF).CellScale(32, 16).CellResource(panel).CellType(FE_CELL_IMAGE).CellRect(0, 0, 1, 1);
    }
    return b.Build();
}

// Groups inside groups, each with its colour, turn and offset.
Bytes GroupsPackage()
{
    FEPackageBuilder b("pkg_draw_groups.fng", "pkg_draw_groups.fng");
    TypeSizes(b, {FE_Image, FE_Group});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    Pose outer = At(-40, 0, 1, 1);
    outer.r = 255;
    outer.g = 200;
    outer.b = 100;
    Object(b, FE_Group, 1, "group_outer", outer);
    Pose inner = At(40, 20, 1, 1);
    inner.qz = 0.38268343f;  // a quarter turn's half: 45 degrees
    inner.qw = 0.92387953f;
    inner.a = 200;
    Object(b, FE_Group, 2, "group_inner", inner, 0xFFFF, 1);
    Pose a = At(0, 0, 40, 40);
    a.uv = true;
    Object(b, FE_Image, 3, "group_outer_image", a, panel, 1);
    Pose c = At(30, 0, 24, 24);
    c.uv = true;
    c.g = 128;
    Object(b, FE_Image, 4, "group_inner_image", c, panel, 2);
    return b.Build();
}

// The front end's own screens.

Bytes TitlePackage()
{
    FEPackageBuilder b("title.fng", "title.fng");
    TypeSizes(b, {FE_String});
    uint32_t large = b.AddResource("font_large", 1, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 2, FE_RES_FONT);
    Text(b, 1, "title_name", At(0, -60, 1, 1), large, "SCR_TITLE_NAME");
    BlinkingText(b, 2, "press_start", At(0, 80, 1, 1), medium, "SCR_PRESS_START");
    ForwardToGame(b, {"Pad_Start", "Pad_Accept"});
    return b.Build();
}

// The backdrop: the team logo and the player model other screens show on
// it go to "TEAM LOGO" and "PLAYER".
Bytes BackgroundPackage()
{
    FEPackageBuilder b("background.fng", "background.fng");
    TypeSizes(b, {FE_Image, FE_Group});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    uint32_t logo = b.AddResource("default", 2, FE_RES_IMAGE);
    Object(b, FE_Image, 1, "backdrop", Backdrop(), panel);
    Pose l = At(220, -150, 64, 64);
    l.uv = true;
    Object(b, FE_Image, 2, "TEAM LOGO", l, logo);
    Object(b, FE_Group, 3, "PLAYER", At(200, 60, 1, 1));
    return b.Build();
}

// ARCADE, then the entries the other screens add; the menu is built on
// the first frame.
Bytes MainMenuPackage()
{
    FEPackageBuilder b("main_menu.fng", "main_menu.fng");
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t arrow = b.AddResource("arrow_32", 1, FE_RES_IMAGE);
    uint32_t large = b.AddResource("font_large", 2, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 3, FE_RES_FONT);
    Text(b, 1, "menu_title", At(0, -150, 1, 1), large, "SCR_MAIN_MENU");
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = {{FEHashUpper("MN_CREATE_DEFAULT"), TO_GAME, 0}};
    b.AddObject(FE_String, 2, "menu_starter", 0, medium).AddScript(start);
    // The entries a row apart under the title, the first one up.
    const Pose item = At(0, -100, 1, 1);
    MenuEntry(b, 11, 1, "SCR_ARCADE", medium, item);
    AppendMainMenuItems(b, medium, item);
    AppendSeasonMainMenuItems(b, medium, item);
    AppendOnlineMainMenuItem(b, medium, item);
    AppendSchoolMainMenuItem(b, medium, item);
    AppendMoviesMainMenuItem(b, medium, item);
    AppendFranchiseMainMenuItem(b, medium, item);
    Pose sel = At(-90, item.y, 16, 16);
    sel.uv = true;
    Object(b, FE_Image, 20, "gr_menuSelector", sel, arrow);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept", "MM_ITEM_ACCEPTED_1"});
    ForwardMainMenuItems(b);
    ForwardSeasonMainMenuItems(b);
    return b.Build();
}

// Both sides' names and logos; back returns to the menu.
void TeamsOfBothSides(FEPackageBuilder& b, uint32_t font, uint32_t logo, bool flatLogos = true)
{
    // Close enough to the middle, and small enough, that the longest names
    // ("Grandwick All-Icebreakers") stay on screen.
    Field(b, 10, "home_name", At(-115, 60, 1, 1), font);
    Field(b, 11, "away_name", At(115, 60, 1, 1), font);
    Pose h = At(-115, -20, 96, 96);
    h.uv = true;
    if (!flatLogos)
        h = Hidden(h);
    Object(b, FE_Image, 12, "home_logo", h, logo);
    Pose a = h;
    a.x = 115;
    Object(b, FE_Image, 13, "away_logo", a, logo);
    PopOn(b, "Pad_Back");
}

// Two logo models, home and away, each turning about the vertical once every
// four seconds, over and over.
void AddTurningLogos(FEPackageBuilder& b, uint32_t firstGuid, float homeX, float awayX, float y)
{
    const char* const names[2] = {"home_model", "away_model"};
    const float xs[2] = {homeX, awayX};
    for (int side = 0; side < 2; ++side) {
        Pose p = At(xs[side], y, 1, 1);
        // The screen draws its objects farthest first: in front of the rest.
        p.z = 0.5f;
        FEBuildObject& o = b.AddObject(FE_Model, firstGuid + static_cast<uint32_t>(side), names[side], 0, 0xFFFF);
        o.AddScript(Turning("Init", p, 4800));
    }
}

Bytes ChooseTeamsPackage()
{
    FEPackageBuilder b("choose_teams.fng", "choose_teams.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t logo = b.AddResource("default", 4, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 5, FE_RES_IMAGE);
    Text(b, 1, "teams_title", At(0, -150, 1, 1), large, "SCR_CHOOSE_TEAMS");
    Field(b, 2, "picked_side", At(0, -100, 1, 1), medium);
    Text(b, 3, "teams_help", At(0, 150, 1, 1), small, "SCR_CHOOSE_TEAMS_HELP");
    TeamsOfBothSides(b, small, logo);
    // A player of the home team stands between the teams; the screen gives
    // the object its player. Upright: the player's height is his z.
    Pose stand = At(0, 40, 60, 60);
    stand.z = 0.5f;
    FEBuildScript init = PoseScript("Init", stand);
    init.tracks[3].keys = {FEBuildKey::Floats(-1, {0.70710678f, 0, 0, 0.70710678f})};
    init.tracks[4].keys = {FEBuildKey::Floats(-1, {60, 60, 60})};
    b.AddObject(FE_Image, 21, "home_player", 0, 0xFFFF).AddScript(init);
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept"});
    return b.Build();
}

Bytes MatchupPackage()
{
    FEPackageBuilder b("begin_loading.fng", "begin_loading.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Model});
    uint32_t large = b.AddResource("font_large", 1, FE_RES_FONT);
    b.AddResource("font_medium", 2, FE_RES_FONT);   // kept in the list; the names use the small font
    uint32_t small = b.AddResource("font_small", 3, FE_RES_FONT);
    uint32_t logo = b.AddResource("default", 4, FE_RES_IMAGE);
    uint32_t panel = b.AddResource("white_panel_16x16", 5, FE_RES_IMAGE);
    Text(b, 1, "matchup_vs", At(0, -20, 1, 1), large, "SCR_VERSUS");
    Text(b, 2, "matchup_help", At(0, 150, 1, 1), small, "SCR_MATCHUP_HELP");
    // The teams' logos turn in three dimensions where the flat ones stood;
    // the screen gives the models their teams.
    TeamsOfBothSides(b, small, logo, false);
    AddTurningLogos(b, 14, -115, 115, -20);
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Accept"});
    return b.Build();
}

Bytes SaveSettingsEndPackage()
{
    FEPackageBuilder b("end_game_save_settings.fng", "end_game_save_settings.fng");
    TypeSizes(b, {FE_String});
    uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    Text(b, 1, "save_wait", At(0, 0, 1, 1), medium, "SCR_PLEASE_WAIT");
    return b.Build();
}

Bytes DemoPackage()
{
    FEPackageBuilder b("demo.fng", "demo.fng");
    TypeSizes(b, {FE_String});
    uint32_t large = b.AddResource("font_large", 1, FE_RES_FONT);
    BlinkingText(b, 1, "demo_text", At(0, 150, 1, 1), large, "SCR_DEMO");
    return b.Build();
}

// The card after a match or a demo: accept goes on to the save screen,
// square opens the statistics of the match.
Bytes DemoExitPackage()
{
    FEPackageBuilder b("demo_exit.fng", "demo_exit.fng");
    TypeSizes(b, {FE_Image, FE_String});
    uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    uint32_t large = b.AddResource("font_large", 2, FE_RES_FONT);
    uint32_t medium = b.AddResource("font_medium", 3, FE_RES_FONT);
    Text(b, 2, "card_title", At(0, -40, 1, 1), large, "SCR_GAME_OVER");
    BlinkingText(b, 3, "card_continue", At(0, 60, 1, 1), medium, "SCR_PRESS_ACCEPT");
    Text(b, 4, "card_statistics", At(0, 100, 1, 1), medium, "SCR_CARD_STATISTICS");
    // Of objects at one depth the engine draws the last first: the backdrop
    // goes last, under the texts.
    Object(b, FE_Image, 1, "card_backdrop", Backdrop(), panel);
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "end_game_save_settings.fng")});
    b.PackageResponses().Response(FEHashUpper("Pad_Button0"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "stats_central_menu.fng")});
    return b.Build();
}

// The notice shown while the game boots.
Bytes LegalPackage()
{
    FEPackageBuilder b("z_tkb_legal.fng", "z_tkb_legal.fng");
    TypeSizes(b, {FE_String});
    uint32_t large = b.AddResource("font_large", 1, FE_RES_FONT);
    uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    Text(b, 1, "legal_name", At(0, -60, 1, 1), large, "SCR_LEGAL_NAME");
    Text(b, 2, "legal_what", At(0, 10, 1, 1), small, "SCR_LEGAL_WHAT");
    Text(b, 3, "legal_notice", At(0, 40, 1, 1), small, "SCR_LEGAL_NOTICE");
    return b.Build();
}

}  // namespace

std::vector<FEPackageFile> FEPackageFiles()
{
    std::vector<FEPackageFile> files = {
        {"default.fng", DefaultPackage()},
        {"pkg_menu.fng", MenuPackage()},
        {"pkg_parent.fng", ParentPackage()},
        {"pkg_child_a.fng", ChildPackage("pkg_child_a", "pkg_grandchild.fng")},
        {"pkg_child_b.fng", ChildPackage("pkg_child_b", nullptr)},
        {"pkg_grandchild.fng", ChildPackage("pkg_grandchild", nullptr)},
        {"h_pkg_help.fng", ChildPackage("h_pkg_help", nullptr)},
        {"pkg_nopreload.fng", NoPreloadPackage()},
        {"pkg_draw_images.fng", ImagesPackage()},
        {"pkg_draw_text.fng", TextPackage()},
        {"pkg_draw_list.fng", ListPackage()},
        {"pkg_draw_groups.fng", GroupsPackage()},
        {"title.fng", TitlePackage()},
        {"background.fng", BackgroundPackage()},
        {"main_menu.fng", MainMenuPackage()},
        {"choose_teams.fng", ChooseTeamsPackage()},
        {"begin_loading.fng", MatchupPackage()},
        {"end_game_save_settings.fng", SaveSettingsEndPackage()},
        {"demo.fng", DemoPackage()},
        {"demo_exit.fng", DemoExitPackage()},
        {"z_tkb_legal.fng", LegalPackage()},
        {"hud_team_display.fng", HudPackage()},
        {"goal_penalty_overlay.fng", BioOverlayPackage()},
        {"fight_hud_2.fng", FightOverlayPackage()},
    };
    AppendSummaryPackages(files);
    AppendStoryPackages(files);
    AppendStatsPackageFiles(files);
    AppendPausePackages(files);
    AppendSidesPackages(files);
    AppendControllerPackages(files);
    AppendGameOptionsPackages(files);
    AppendSeasonPackages(files);
    AppendOnlinePackages(files);
    AppendLobbyPackages(files);
    AppendLogonPackages(files);
    AppendOnlinePlayPackages(files);
    AppendSchoolPackages(files);
    AppendMoviesPackages(files);
    AppendFranchisePackages(files);
    AppendTeamOptionsPackages(files);
    AppendEditLinesPackages(files);
    return files;
}

Bytes BuildFEPackageArchive()
{
    ArchiveWriter writer;
    for (const FEPackageFile& f : FEPackageFiles()) {
        // The key is the lower-case base name without its extension.
        std::string key = f.fileName.substr(0, f.fileName.find('.'));
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Packages go in compressed, as the archive reader expands them.
        writer.Add(bStringHash(key.c_str()), f.image, ArchiveWriter::STREAM);
    }
    return writer.Write();
}

void AddFEPackageFiles(DiscBuilder& disc)
{
    disc.Add("fe/packages.cmn", BuildFEPackageArchive());
}

void AppendFEPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("PKG_TEST_TITLE", "Test Screen");
    keyAndText.emplace_back("PKG_TEST_HELP", "Press X to choose");
    keyAndText.emplace_back("SCR_TITLE_NAME", "KREXPRO HOCKEY");
    keyAndText.emplace_back("SCR_PRESS_START", "PRESS START");
    keyAndText.emplace_back("SCR_MAIN_MENU", "MAIN MENU");
    keyAndText.emplace_back("SCR_ARCADE", "ARCADE");
    keyAndText.emplace_back("SCR_CHOOSE_TEAMS", "CHOOSE TEAMS");
    keyAndText.emplace_back("SCR_CHOOSE_TEAMS_HELP", "Up/down: side   Left/right: team   X: play");
    keyAndText.emplace_back("SCR_VERSUS", "VS");
    keyAndText.emplace_back("SCR_MATCHUP_HELP", "Press X to start the game");
    keyAndText.emplace_back("SCR_PLEASE_WAIT", "PLEASE WAIT");
    keyAndText.emplace_back("SCR_DEMO", "DEMO");
    keyAndText.emplace_back("SCR_GAME_OVER", "GAME OVER");
    keyAndText.emplace_back("SCR_PRESS_ACCEPT", "Press X to continue");
    keyAndText.emplace_back("SCR_LEGAL_NAME", "krexpro");
    keyAndText.emplace_back("SCR_LEGAL_WHAT", "An ice-hockey game for Linux.");
    keyAndText.emplace_back("SCR_LEGAL_NOTICE", "Not affiliated with the makers of the original game.");
    AppendSummaryPackageTexts(keyAndText);
    AppendStoryPackageTexts(keyAndText);
    AppendFightBioTexts(keyAndText);
    AppendStatsPackageTexts(keyAndText);
    AppendHudPackageTexts(keyAndText);
    AppendPausePackageTexts(keyAndText);
    AppendSidesPackageTexts(keyAndText);
    AppendControllerPackageTexts(keyAndText);
    AppendGameOptionsPackageTexts(keyAndText);
    AppendSeasonPackageTexts(keyAndText);
    AppendOnlinePackageTexts(keyAndText);
    AppendLobbyPackageTexts(keyAndText);
    AppendLogonPackageTexts(keyAndText);
    AppendOnlinePlayPackageTexts(keyAndText);
    AppendSchoolPackageTexts(keyAndText);
    AppendMoviesPackageTexts(keyAndText);
    AppendFranchisePackageTexts(keyAndText);
    AppendTeamOptionsPackageTexts(keyAndText);
    AppendEditLinesPackageTexts(keyAndText);
}
