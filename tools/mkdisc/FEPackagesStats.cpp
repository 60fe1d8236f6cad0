// The statistics screens of the test disc: the sorted lists (league, match
// players, match users, user profiles), the statistics menu that opens them
// and the message box that confirms a deletion.
#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

// The lists' shape: ten rows of names and six value columns on screen, a
// buffer line around each so that a step never waits for its cells. Every
// object stays within x -220 to 220 and y -185 to 185, which the screen
// shows whole.
constexpr int kRows = 10;
constexpr int kColumns = 6;
constexpr float kRowHeight = 20;
constexpr float kNameWidth = 120;
constexpr float kColumnWidth = 50;
constexpr float kTop = -94;  // the first row's centre
constexpr float kNameX = -152;  // the name column's centre
constexpr float kGap = 4;       // between the names and the values
constexpr float kValuesLeft = kNameX + kNameWidth / 2 + kGap;

float RowY(int row)
{
    return kTop + kRowHeight * row;
}

float ValuesCentreX()
{
    return kValuesLeft + kColumns * kColumnWidth / 2;
}

enum class eKind { LEAGUE, MATCH_PLAYERS, MATCH_USERS, PROFILES };

// Guids of the objects the package responses aim at.
enum : uint32_t {
    G_FONT = 1,
    G_NAMES = 10,
    G_HEADINGS = 11,
    G_VALUES = 12,
};

// A list whose cells the screen writes: `columns` x `rows` on screen and a
// buffer line on each side where `buffered`.
FEBuildObject& CodeList(FEPackageBuilder& b, uint32_t guid, const char* name, const Pose& p, int columns, int rows,
                        float columnWidth, float rowHeight, bool bufferColumns, bool bufferRows, uint32_t justification)
{
    FEBuildObject& o = Object(b, FE_CodeList, guid, name, p);
    const int bc = bufferColumns ? 1 : 0, br = bufferRows ? 1 : 0;
    FEObjectTags& t = o.data;
    t.CodeListDimensions(columns, rows, bc, br);
    for (int c = 0; c < columns + 2 * bc; ++c)
        t.Column(columnWidth, justification);
    for (int r = 0; r < rows + 2 * br; ++r)
        t.Row(rowHeight, 0);
    t.View(columnWidth * columns, rowHeight * rows).SelectionSpeed(1, 1).AutoWrap(false);
    t.Strings((columns + 2 * bc) * (rows + 2 * br), 24);
    return o;
}

// An image with the scripts the screens play on it: shown, pulsing, hidden.
void Arrow(FEPackageBuilder& b, uint32_t guid, const char* name, const Pose& p, uint32_t image)
{
    FEBuildObject& o = Object(b, FE_Image, guid, name, p, image);
    o.AddScript(PoseScript("PULSE", p));
    o.AddScript(PoseScript("HIDE", Hidden(p)));
}

// A bar with one "POSITION n" script per place it can stand.
void Bar(FEPackageBuilder& b, uint32_t guid, const char* name, const Pose& first, int places, float dx, float dy,
         uint32_t image)
{
    FEBuildObject& o = Object(b, FE_Image, guid, name, first, image);
    for (int n = 1; n <= places; ++n) {
        Pose p = first;
        p.x += dx * (n - 1);
        p.y += dy * (n - 1);
        o.AddScript(PoseScript("POSITION " + std::to_string(n), p));
    }
}

// A vertical step moves the name and value lists one row (the lists move
// themselves on the message), then tells the screen.
void VerticalStep(FEPackageBuilder& b, const char* pad, const char* scroll)
{
    const uint32_t m = FEHashUpper(scroll);
    b.PackageResponses().Response(FEHashUpper(pad), {FEBuildResponse::Value(FE_RespSendMessage, m, G_NAMES),
                                                     FEBuildResponse::Value(FE_RespSendMessage, m, G_VALUES),
                                                     ToGame(m)});
}

Bytes StatsListPackage(const char* name, eKind kind)
{
    FEPackageBuilder b(name, name);
    TypeSizes(b, {FE_Image, FE_String, FE_CodeList});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    const uint32_t arrow = b.AddResource("arrow_32", 5, FE_RES_IMAGE);
    const uint32_t logo = b.AddResource("default", 6, FE_RES_IMAGE);
    const bool players = kind == eKind::LEAGUE || kind == eKind::MATCH_PLAYERS;

    // The cells' font: the lists take it from this object.
    Pose none = At(0, 0, 1, 1);
    none.a = 0;
    Object(b, FE_String, G_FONT, "FONT", none, small).data.LookupType(0).Text(u"");

    const float valuesX = ValuesCentreX();
    CodeList(b, G_NAMES, "TEAM LIST", At(kNameX, RowY(0) - kRowHeight / 2 + kRowHeight * kRows / 2, 1, 1), 1, kRows,
             kNameWidth, kRowHeight, false, true, 0);
    CodeList(b, G_HEADINGS, "HEADING LIST", At(valuesX, RowY(-1) - 6, 1, 1), kColumns, 1, kColumnWidth, kRowHeight,
             true, false, 1);
    CodeList(b, G_VALUES, "STATS LIST", At(valuesX, RowY(0) - kRowHeight / 2 + kRowHeight * kRows / 2, 1, 1),
             kColumns, kRows, kColumnWidth, kRowHeight, true, true, 1);

    if (players) {
        Field(b, 2, "PLAYER POSITION", At(0, -178, 1, 1), large);
        // The skaters show first; the screens change these two texts.
        Object(b, FE_String, 3, "PLAYER TYPE", At(0, -150, 1, 1), medium).data.LookupType(0).Justification(1).Text(u"PLAYERS");
        Field(b, 4, "RANK", At(kNameX, RowY(-1) - 6, 1, 1), small);
        Object(b, FE_String, 5, "HELP TOGGLE", At(0, 136, 1, 1), small).data.LookupType(0).Justification(1).Text(u"View Goalies");
    } else {
        Text(b, 2, "header(1688)", At(0, -170, 1, 1), large,
             kind == eKind::PROFILES ? "SCR_STATS_USER_PROFILES" : "SCR_STATS_USERS_IN_MATCH");
    }
    Field(b, 6, "STATISTIC TYPE", At(0, 112, 1, 1), medium);
    const char* help = kind == eKind::LEAGUE          ? "SCR_STATS_HELP_LEAGUE"
                       : kind == eKind::MATCH_PLAYERS ? "SCR_STATS_HELP_MATCH"
                       : kind == eKind::PROFILES      ? "SCR_STATS_HELP_PROFILES"
                                                      : "SCR_STATS_HELP_USERS";
    Text(b, 7, "controls_help", At(0, 160, 1, 1), small, help);
    if (kind != eKind::PROFILES) {
        Pose l = At(190, -168, 40, 40);
        l.uv = true;
        Object(b, FE_Image, 8, "TEAM LOGO", l, logo);
    }

    Pose up = At(kNameX, RowY(0) - 28, 16, 16);
    up.uv = true;
    up.qz = -0.70710678f;  // the arrow image points right: a quarter turn up
    up.qw = 0.70710678f;
    Arrow(b, 20, "ARROW_UP", up, arrow);
    Pose down = up;
    down.y = RowY(kRows - 1) + 20;
    down.qz = 0.70710678f;
    Arrow(b, 21, "ARROW_DOWN", down, arrow);
    Pose left = At(kValuesLeft - 6, RowY(-1) - 6, 12, 12);
    left.uv = true;
    left.qz = 1;
    left.qw = 0;
    Arrow(b, 22, "ARROW_LEFT", left, arrow);
    Pose right = At(kValuesLeft + kColumns * kColumnWidth + 6, RowY(-1) - 6, 12, 12);
    right.uv = true;
    Arrow(b, 23, "ARROW_RIGHT", right, arrow);

    // Bars under the cells: of objects at one depth the last is drawn first.
    Pose row = At(kNameX - kNameWidth / 2 + (kNameWidth + kGap + kColumns * kColumnWidth) / 2, RowY(0),
                  kNameWidth + kGap + kColumns * kColumnWidth, kRowHeight - 2);
    row.uv = true;
    row.r = 60;
    row.g = 90;
    row.b = 150;
    Bar(b, 30, "HORIZONTAL BAR", row, kRows, 0, kRowHeight, panel);
    // Place 1 is the name column, 2 on the value columns.
    Pose column = At(kNameX, RowY(0) - kRowHeight / 2 + kRowHeight * kRows / 2, kNameWidth, kRowHeight * kRows);
    column.uv = true;
    column.r = 40;
    column.g = 60;
    column.b = 110;
    FEBuildObject& vertical = Object(b, FE_Image, 31, "VERTICAL BAR", column, panel);
    vertical.AddScript(PoseScript("POSITION 1", column));
    for (int n = 2; n <= kColumns + 1; ++n) {
        Pose p = column;
        p.x = kValuesLeft + kColumnWidth * (n - 2) + kColumnWidth / 2;
        p.w = kColumnWidth;
        vertical.AddScript(PoseScript("POSITION " + std::to_string(n), p));
    }
    Object(b, FE_Image, 40, "backdrop", Backdrop(), panel);

    VerticalStep(b, "Pad_Up", "Scroll Up");
    VerticalStep(b, "Pad_Down", "Scroll Down");
    AsGameMessage(b, "Pad_Left", "Scroll Left");
    AsGameMessage(b, "Pad_Right", "Scroll Right");
    AsGameMessage(b, "Pad_Accept", "Sort");
    // The screens answer their own calls through the package.
    ForwardToGame(b, {"Call For Triggers"});
    switch (kind) {
    case eKind::LEAGUE:
        AsGameMessage(b, "Pad_Button0", "Toggle Players");
        ForwardToGame(b, {"SHOW PLSTATS HELP"});
        AsGameMessage(b, "Pad_LTrigger", "PAD_LTRIGGER");
        AsGameMessage(b, "Pad_RTrigger", "PAD_RTRIGGER");
        b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                      {ToGame("BACK OUT"),
                                       Pop()});
        break;
    case eKind::MATCH_PLAYERS: {
        AsGameMessage(b, "Pad_Button0", "Toggle Players");
        AsGameMessage(b, "Pad_LTrigger", "PAD_LTRIGGER");
        AsGameMessage(b, "Pad_RTrigger", "PAD_RTRIGGER");
        b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                      {ToGame("Back Out"),
                                       Pop()});
        FEBuildScript start = PoseScript("Init", none, 60);
        start.events = {{FEHashUpper("Init Statistics"), TO_GAME, 1}};
        b.AddObject(FE_String, 50, "EVENT HANDLER", 0, small).AddScript(start);
        break;
    }
    case eKind::MATCH_USERS:
    case eKind::PROFILES: {
        b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                      {ToGame("Pad_Back"),
                                       Pop()});
        // The lists are filled once the package stands; the profiles' screen
        // starts the handler's "Initialize" itself, the match's runs "Init".
        FEBuildObject& handler = b.AddObject(FE_String, 50, "EVENT HANDLER", 0, small);
        FEBuildScript start = PoseScript("Init", none, 60);
        FEBuildScript initialize = PoseScript("Initialize", none, 60);
        (kind == eKind::PROFILES ? initialize : start).events = {{FEHashUpper("Init"), TO_GAME, 1}};
        handler.AddScript(start);
        handler.AddScript(initialize);
        if (kind == eKind::PROFILES) {
            AsGameMessage(b, "Pad_Button0", "DELETE USER");
            b.PackageResponses().Response(FEHashUpper("Show Message Overlay"),
                                          {FEBuildResponse::Named(FE_RespPushChild, "overlay_1a.fng")});
            // The delete prompt shows while there are profiles to delete.
            Pose shown = At(0, 136, 1, 1);
            FEBuildObject& prompt = Text(b, 51, "HIDE DELETE", shown, small, "SCR_STATS_DELETE_USER");
            const Pose hidden = Hidden(shown);
            prompt.AddScript(PoseScript("SHOW", shown));
            prompt.AddScript(PoseScript("HIDE", hidden));
            prompt.AddResponse(FEHashUpper("HIDE DELETE BUTTON"),
                               {SetScript("HIDE")});
            b.AddTargetList(FEHashUpper("HIDE DELETE BUTTON"), {51});
            FEBuildObject& none2 = Text(b, 52, "Users_state", hidden, medium, "SCR_STATS_NO_USERS");
            Pose appear = At(0, RowY(2), 1, 1);
            none2.AddScript(PoseScript("appear", appear));
        }
        break;
    }
    }
    return b.Build();
}

// The box that asks a yes or no: accept or back answers the screen that
// asked, and the box goes. The screen turned the inputs off while it asked;
// the box turns them on again once it is up.
Bytes MessageOverlayPackage()
{
    FEPackageBuilder b("overlay_1a.fng", "overlay_1a.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const uint32_t medium = b.AddResource("font_medium", 1, FE_RES_FONT);
    const uint32_t small = b.AddResource("font_small", 2, FE_RES_FONT);
    const uint32_t panel = b.AddResource("white_panel_16x16", 3, FE_RES_IMAGE);
    Field(b, 1, "MESSAGE", At(0, -30, 1, 1), medium);
    Text(b, 2, "message_answer", At(0, 50, 1, 1), small, "SCR_MESSAGE_YES_NO");
    Pose box = At(0, 0, 360, 160);
    box.uv = true;
    box.r = 20;
    box.g = 20;
    box.b = 30;
    FEBuildObject& frame = Object(b, FE_Image, 3, "message_box", box, panel);
    FEBuildScript start = PoseScript("Init", box, 60);
    // The screen that asked sets the question once the box stands.
    start.events = {{FEHashUpper("OVERLAY ENABLE INPUTS"), TO_GAME, 1}, {FEHashUpper("END GAME OVERLAY INIT"), TO_GAME, 1}};
    frame.scripts.clear();
    frame.AddScript(start);
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"),
                                  {ToGame("OVERLAY_PAD_ACCEPT"), ToGame("ACCEPT_SELECTED"),
                                   Pop()});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"),
                                  {ToGame("OVERLAY_PAD_BACK"),
                                   Pop()});
    return b.Build();
}

// The statistics menu of the pause and of the post-game card: each button
// opens its screen; back returns.
Bytes StatsCentralMenuPackage()
{
    FEPackageBuilder b("stats_central_menu.fng", "stats_central_menu.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "menu_title", At(0, -130, 1, 1), large, "SCR_STATISTICS");
    const struct {
        const char* name;
        const char* text;
        const char* opens;
    } buttons[] = {
        {"player_stats_button", "SCR_STATS_PLAYERS", "stats_ingame.fng"},
        {"team_stats_button", "SCR_STATS_TEAMS", "stats_menu.fng"},
        {"scoring_summary_button", "SCR_STATS_SCORING", "stats_scoring_summary.fng"},
        {"penalty_summary_button", "SCR_STATS_PENALTIES", "stats_penalty_summary.fng"},
        {"user_stats_button", "SCR_STATS_USERS", "user_stats_ingame.fng"},
    };
    uint32_t guid = 10;
    for (const auto& button : buttons) {
        Pose normal = At(0, -60 + 36.0f * (guid - 10), 1, 1);
        normal.r = normal.g = normal.b = 160;
        FEBuildObject& o = b.AddObject(FE_String, guid, button.name, FE_OBJ_FLAG_BUTTON, medium);
        o.data.LookupType(1).LookupId(button.text).Justification(1);
        o.AddScript(PoseScript("Init", normal));
        Pose lit = normal;
        lit.r = lit.g = lit.b = 255;
        lit.b = 128;
        o.AddScript(PoseScript("HIGHLIGHT", lit));
        Pose dim = normal;
        dim.r = dim.g = dim.b = 80;
        o.AddScript(PoseScript("UNSELECTABLE", dim));
        o.AddResponse(FEHashUpper("Button_Highlight"), {SetScript("HIGHLIGHT")});
        o.AddResponse(FEHashUpper("Button_Unhighlight"), {SetScript("Init")});
        o.AddResponse(FEHashUpper("Button_Pressed"), {FEBuildResponse::Named(FE_RespPushChild, button.opens)});
        ++guid;
    }
    Text(b, 2, "menu_help", At(0, 150, 1, 1), small, "SCR_STATS_MENU_HELP");
    // The menu starts on its first button.
    Pose none = At(0, 0, 1, 1);
    none.a = 0;
    FEBuildScript start = PoseScript("Init", none, 60);
    start.events = {{FEHashUpper("Button_SetActive"), 10, 0}};
    b.AddObject(FE_String, 3, "menu_starter", 0, small).AddScript(start);
    Object(b, FE_Image, 4, "backdrop", Backdrop(), panel);
    PopOn(b, "Pad_Back");
    return b.Build();
}

}  // namespace

void AppendStatsPackageFiles(std::vector<FEPackageFile>& files)
{
    files.push_back({"stats.fng", StatsListPackage("stats.fng", eKind::LEAGUE)});
    files.push_back({"stats_ingame.fng", StatsListPackage("stats_ingame.fng", eKind::MATCH_PLAYERS)});
    files.push_back({"user_stats.fng", StatsListPackage("user_stats.fng", eKind::PROFILES)});
    files.push_back({"user_stats_ingame.fng", StatsListPackage("user_stats_ingame.fng", eKind::MATCH_USERS)});
    files.push_back({"stats_central_menu.fng", StatsCentralMenuPackage()});
    files.push_back({"overlay_1a.fng", MessageOverlayPackage()});
}

void AppendStatsPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_STATISTICS", "STATISTICS");
    keyAndText.emplace_back("SCR_STATS_PLAYERS", "PLAYER STATISTICS");
    keyAndText.emplace_back("SCR_STATS_TEAMS", "TEAM STATISTICS");
    keyAndText.emplace_back("SCR_STATS_SCORING", "SCORING SUMMARY");
    keyAndText.emplace_back("SCR_STATS_PENALTIES", "PENALTY SUMMARY");
    keyAndText.emplace_back("SCR_STATS_USERS", "USER STATISTICS");
    keyAndText.emplace_back("SCR_STATS_MENU_HELP", "X: choose   Triangle: back");
    keyAndText.emplace_back("SCR_STATS_HELP_LEAGUE", "X sort   Square goalies   L1/R1 team   Triangle back");
    keyAndText.emplace_back("SCR_STATS_HELP_MATCH", "X sort   Square goalies   L1/R1 side   Triangle back");
    keyAndText.emplace_back("SCR_STATS_HELP_USERS", "X: sort   Triangle: back");
    keyAndText.emplace_back("SCR_STATS_HELP_PROFILES", "X: sort   Triangle: back");
    keyAndText.emplace_back("SCR_STATS_USERS_IN_MATCH", "USERS");
    keyAndText.emplace_back("SCR_STATS_USER_PROFILES", "USER RECORDS");
    keyAndText.emplace_back("SCR_STATS_DELETE_USER", "Square: delete user");
    keyAndText.emplace_back("SCR_STATS_NO_USERS", "NO USERS");
    keyAndText.emplace_back("SCR_MESSAGE_YES_NO", "X: yes   Triangle: no");
    keyAndText.emplace_back("SCR_CARD_STATISTICS", "Square: statistics");
}
