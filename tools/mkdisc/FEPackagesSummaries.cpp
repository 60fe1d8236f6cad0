// The test disc's team comparisons and match summaries: the current match's
// team statistics, a played game's summary (two packages), the period
// summary of the intermissions, and the scoring and penalty summaries.
#include <string>
#include <utility>
#include <vector>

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

// Both bits make 5; the lists of figures use it so that a number sits in the middle of its column.
constexpr uint32_t JUSTIFY_CENTRE = 1 | 4;  // across and down the cell
// Without the 1 bit the text is no longer centred across its cell, which suits the full-width
// lines of the scoring and penalty lists.
constexpr uint32_t JUSTIFY_LEFT = 4;
// Room for the longest line of a summary ("ASSISTED BY: #88 " and a full
// name) with its terminator.
constexpr uint32_t CELL_TEXT = 64;

// Runs before a package adds its objects. Images, strings and code lists are the object types the
// packages here use, so a package that gains another type needs it in this list too.
Fonts TypesAndFonts(FEPackageBuilder& b)
{
    TypeSizes(b, {FE_Image, FE_String, FE_CodeList});
    return AddFonts(b);
}

// A text that only carries a font and size for the lists' cells.
void FontCarrier(FEPackageBuilder& b, uint32_t guid, const char* name, uint32_t font)
{
    // The pose is hidden and the text empty, so nothing of it is drawn; the object is there for
    // its name and the font it holds.
    FEBuildObject& o = Object(b, FE_String, guid, name, Hidden(At(0, 0, 1, 1)), font);
    o.data.LookupType(0).Justification(1).Text(u"");
}

// An arrow with the scripts the screens play: "HIDE", "PULSE" and "APPEAR".
void Arrow(FEPackageBuilder& b, uint32_t guid, const char* name, uint32_t image, float x, float y, bool up)
{
    // The turn goes into p before the scripts are built from it, so the hidden, shown and pulsing
    // poses share one rotation and the arrow does not swing when the scripts change.
    Pose p = At(x, y, 16, 16);
    p.uv = true;
    // The picture points right: a quarter turn either way.
    p.qz = up ? -0.70710678f : 0.70710678f;
    // qz and qw are the sine and cosine of half the angle: 0.7071 is that of 45 degrees, which
    // gives a turn of 90. The sign of qz picks the direction, and y grows down the screen, so the
    // positive turn takes right to down.
    p.qw = 0.70710678f;
    // The arrow starts hidden and stays so until APPEAR or PULSE is played on it.
    FEBuildObject& o = Object(b, FE_Image, guid, name, Hidden(p), image);
    o.AddScript(PoseScript("HIDE", Hidden(p), 30));
    o.AddScript(PoseScript("APPEAR", p, 30));
    FEBuildScript pulse = PoseScript("PULSE", p, 1200);
    pulse.flags = FE_SCRIPT_LOOP;
    // The colour keys run blue, green, red, alpha. Alpha goes from its normal value down to 64 at
    // 600 and back at 1200; the last key equals the first, so the loop restarts without a jump.
    pulse.tracks[0].keys = {FEBuildKey::Ints(0, {p.b, p.g, p.r, p.a}), FEBuildKey::Ints(600, {p.b, p.g, p.r, 64}),
                            FEBuildKey::Ints(1200, {p.b, p.g, p.r, p.a})};
    o.AddScript(pulse);
}

// The measures of a code list. The width and height of its view, its row count and its cell count
// are worked out from these in CodeList, so they cannot drift apart.
struct ListShape {
    std::vector<std::pair<float, uint32_t>> columns;  // width, justification
    uint32_t visibleRows;
    uint32_t bufferRows;
    float rowHeight;
};

// A code list the screen fills, scrolled a row at a time with no selection.
void CodeList(FEPackageBuilder& b, uint32_t guid, const char* name, float x, float y, const ListShape& s)
{
    float width = 0;
    for (const auto& c : s.columns)
        width += c.first;
    // The view covers the visible rows alone; the buffer rows lie outside it. Ten rows of 18 give
    // 180.
    const float height = s.rowHeight * static_cast<float>(s.visibleRows);
    FEBuildObject& o = Object(b, FE_CodeList, guid, name, At(x, y, 1, 1));
    FEObjectTags& t = o.data;
    const uint32_t columns = static_cast<uint32_t>(s.columns.size());
    // The buffer counts for both ends, above and below the view: 10 visible rows with a buffer of
    // 1 make 12 rows.
    const uint32_t rows = s.visibleRows + 2 * s.bufferRows;
    t.CodeListDimensions(columns, s.visibleRows, 0, s.bufferRows);
    for (const auto& c : s.columns)
        t.Column(c.first, c.second);
    for (uint32_t r = 0; r < rows; ++r)
        t.Row(s.rowHeight, 0);
    // The list holds a string for every cell, buffer rows included: 3 columns by 12 rows is 36
    // strings of CELL_TEXT characters. The row tags above and the cell tags below must come to
    // these same counts.
    t.View(width, height).SelectionSpeed(1, 1).AutoWrap(false).SelectionlessScroll(true).Strings(columns * rows, CELL_TEXT);
    for (uint32_t i = 0; i < columns * rows; ++i)
        t.CellColor(0xFFFFFFFFu).CellScale(1, 1);
}

// Sends the message to the object when the pad message arrives.
void SendTo(FEPackageBuilder& b, const char* pad, const char* message, uint32_t guid)
{
    // The response belongs to the package, so the pad message is caught there and passed to the
    // one object under another name, without going through the game.
    b.PackageResponses().Response(FEHashUpper(pad),
                                  {FEBuildResponse::Value(FE_RespSendMessage, FEHashUpper(message), guid)});
}

// An object that tells the game "Init" when the package starts.
void InitStarter(FEPackageBuilder& b, uint32_t guid, uint32_t font)
{
    // The object is never seen; its use is the event in the script, which is sent to the game as
    // the script runs. The script is added by hand because the event has to be set on it first.
    FEBuildScript start = PoseScript("Init", Hidden(At(0, 0, 1, 1)), 60);
    start.events = {{FEHashUpper("Init"), TO_GAME, 0}};
    b.AddObject(FE_String, guid, "summary_starter", 0, font).AddScript(start);
}

// An object shown or hidden by messages to the package.
FEBuildObject& Switched(FEPackageBuilder& b, uint32_t guid, const char* name, const Pose& p, uint32_t font,
                        const char* key, bool shown, const char* showOn, const char* hideOn)
{
    // The starting pose and the two scripts are separate: an object that starts hidden still has
    // SHOW at the full pose p, so it can be brought up later.
    FEBuildObject& o = Text(b, guid, name, shown ? p : Hidden(p), font, key);
    o.AddScript(PoseScript("SHOW", p, 30));
    o.AddScript(PoseScript("HIDE", Hidden(p), 30));
    // Two entries are needed for one message: the response says what the object does, and the
    // target list carries a message sent to the package on to this object. With a null name
    // neither is made, and the scripts are left to be played on the object itself.
    if (showOn) {
        o.AddResponse(FEHashUpper(showOn), {SetScript("SHOW")});
        b.AddTargetList(FEHashUpper(showOn), {guid});
    }
    if (hideOn) {
        o.AddResponse(FEHashUpper(hideOn), {SetScript("HIDE")});
        b.AddTargetList(FEHashUpper(hideOn), {guid});
    }
    return o;
}

uint32_t AddPanel(FEPackageBuilder& b)
{
    // Resource id 4; the arrow takes 5 and the logo 6, so the ids stay distinct in a package that
    // uses all three.
    return b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
}

uint32_t AddArrowImage(FEPackageBuilder& b)
{
    return b.AddResource("arrow_32", 5, FE_RES_IMAGE);
}

// The columns add up to 400. Taken about x 0, the left one spans -200 to -110 and the right one
// 110 to 200, so their middles are -155 and 155, where both comparisons put the headings of the
// sides.
const ListShape kComparison = {{{90, JUSTIFY_CENTRE}, {220, JUSTIFY_CENTRE}, {90, JUSTIFY_CENTRE}}, 10, 1, 18};

// The two comparisons' list, its fonts and arrows, under five ids from
// `guid` on.
void ComparisonList(FEPackageBuilder& b, uint32_t guid, const char* name, uint32_t font, uint32_t arrow)
{
    FontCarrier(b, guid, "NUMBER", font);
    FontCarrier(b, guid + 1, "HEADING", font);
    // With ten rows of 18 about y -5 the view runs from -95 to 85; the arrows at -110 and 100 sit
    // 15 beyond either end. A change of row count or height has to move them as well.
    CodeList(b, guid + 2, name, 0, -5, kComparison);
    Arrow(b, guid + 3, "ARROW UP", arrow, 0, -110, true);
    Arrow(b, guid + 4, "ARROW DOWN", arrow, 0, 100, false);
}

// The current match's sides compared, away on the left.
Bytes TeamStatsPackage()
{
    FEPackageBuilder b("stats_menu.fng", "stats_menu.fng");
    const Fonts f = TypesAndFonts(b);
    const uint32_t panel = AddPanel(b), arrow = AddArrowImage(b);
    Text(b, 1, "team_stats_title", At(0, -150, 1, 1), f.large, "SUM_TEAM_STATS");
    Text(b, 2, "team_stats_away", At(-155, -112, 1, 1), f.small, "SUM_AWAY");
    Text(b, 3, "team_stats_home", At(155, -112, 1, 1), f.small, "SUM_HOME");
    // Takes ids 4 to 8, so the next free one is 9.
    ComparisonList(b, 4, "STATSLISTBOX", f.small, arrow);
    Text(b, 9, "team_stats_help", At(0, 150, 1, 1), f.small, "SUM_SCROLL_HELP");
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    // The pad is turned into a scroll message for the game, which has to move the list itself; the
    // scoring and penalty lists send theirs straight to the list object.
    AsGameMessage(b, "Pad_Up", "Scroll Up");
    AsGameMessage(b, "Pad_Down", "Scroll Down");
    // Back closes the package directly, with no message to the game to wait for.
    PopOn(b, "Pad_Back");
    return b.Build();
}

// A stored game's sides compared, with their names and logos; in a series
// the triggers step through its games.
Bytes GameSummaryPackage(const char* name)
{
    FEPackageBuilder b(name, name);
    const Fonts f = TypesAndFonts(b);
    const uint32_t panel = AddPanel(b), arrow = AddArrowImage(b);
    const uint32_t logo = b.AddResource("default", 6, FE_RES_IMAGE);
    Text(b, 1, "game_summary_title", At(0, -160, 1, 1), f.large, "SUM_GAME_SUMMARY");
    Field(b, 2, "AWAY TEAM", At(-155, -112, 1, 1), f.small);
    Field(b, 3, "HOME TEAM", At(155, -112, 1, 1), f.small);
    Pose a = At(-155, -138, 32, 32);
    a.uv = true;
    Object(b, FE_Image, 4, "AWAY LOGO", a, logo);
    // Copied after the size and uv are set, so the two logos differ only in their x. Both start
    // with the same picture.
    Pose h = a;
    h.x = 155;
    Object(b, FE_Image, 5, "HOME LOGO", h, logo);
    Field(b, 6, "Game Number", At(0, -128, 1, 1), f.small);
    // Takes ids 7 to 11; the help text follows at 12.
    ComparisonList(b, 7, "STATS", f.small, arrow);
    Text(b, 12, "game_summary_help", At(0, 130, 1, 1), f.small, "SUM_SCROLL_HELP");
    // Hidden until the package receives "Show Toggle". No message hides it again, though its HIDE
    // script can be played.
    Switched(b, 13, "game_summary_toggle", At(0, 150, 1, 1), f.small, "SUM_GAME_TOGGLE", false, "Show Toggle",
             nullptr);
    InitStarter(b, 14, f.small);
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    AsGameMessage(b, "Pad_Up", "Summary Up");
    AsGameMessage(b, "Pad_Down", "Summary Down");
    // Leaving takes two steps: back only tells the game, and the package stays up until "QUIT
    // SUMMARY" reaches it. If the game never sends that, the screen does not close.
    AsGameMessage(b, "Pad_Back", "Leave Game Summary");
    ForwardToGame(b, {"Pad_LTrigger", "Pad_RTrigger"});
    PopOn(b, "QUIT SUMMARY");
    return b.Build();
}

// The nine figures of each side at an intermission and after the match;
// accept goes on.
Bytes PeriodSummaryPackage()
{
    FEPackageBuilder b("period_team_summary.fng", "period_team_summary.fng");
    const Fonts f = TypesAndFonts(b);
    const uint32_t panel = AddPanel(b);
    Field(b, 1, "PERIOD", At(0, -150, 1, 1), f.large);
    // Home is on the left here and away on the right, the reverse of the two comparisons.
    Text(b, 2, "period_home", At(-130, -110, 1, 1), f.medium, "SUM_HOME");
    Text(b, 3, "period_away", At(130, -110, 1, 1), f.medium, "SUM_AWAY");
    // Each entry names three things: the label's text key and the HOME and AWAY fields. A new one
    // needs the array size, the loop bound and a SUM_PERIOD_ text changed with it.
    const char* const stats[9] = {"GOALS", "SHOTS", "1TIMERS", "HITS", "STEALS",
                                  "PASSES", "FIGHTS", "FACEOFFS", "POSSESSION"};
    for (int i = 0; i < 9; ++i) {
        // Rows run from -80 for i = 0 to 96 for i = 8, above the continue line at 150.
        const float y = -80.0f + 22.0f * static_cast<float>(i);
        // Three ids a row: 10 to 12 for the first, 34 to 36 for the ninth. A tenth row would still
        // fit below id 40, an eleventh would run into it.
        const uint32_t guid = 10 + 3 * static_cast<uint32_t>(i);
        Text(b, guid, std::string("period_label_") + stats[i], At(0, y, 1, 1), f.small,
             (std::string("SUM_PERIOD_") + stats[i]).c_str());
        Field(b, guid + 1, std::string("HOME ") + stats[i], At(-130, y, 1, 1), f.small);
        Field(b, guid + 2, std::string("AWAY ") + stats[i], At(130, y, 1, 1), f.small);
    }
    BlinkingText(b, 40, "period_continue", At(0, 150, 1, 1), f.small, "SCR_PRESS_ACCEPT");
    Object(b, FE_Image, 50, "backdrop", Backdrop(), panel);
    AsGameMessage(b, "Pad_Accept", "Advance Team Stats");
    // The screen hands the message back once it has resumed play.
    PopOn(b, "Advance Team Stats");
    return b.Build();
}

// The goals or penalties of a period, a block of lines each; the triggers
// step through the periods, back leaves.
Bytes PeriodListPackage(const char* name, const char* listName, const char* titleKey, const char* emptyKey,
                        const char* leave, const char* quit)
{
    // The name serves as both names of the package, and the caller repeats it as the file's name.
    FEPackageBuilder b(name, name);
    const Fonts f = TypesAndFonts(b);
    const uint32_t panel = AddPanel(b), arrow = AddArrowImage(b);
    Text(b, 1, "summary_title", At(0, -180, 1, 1), f.large, titleKey);
    Field(b, 2, "HEADING", At(0, -145, 1, 1), f.medium);
    FontCarrier(b, 3, "SUMMARY FONT", f.small);
    // One column of 380, with 12 visible rows of 18: a view 216 high and 14 rows in all, buffers
    // included. The arrows at x 200 stand just past its right edge at 190.
    const ListShape lines = {{{380, JUSTIFY_LEFT}}, 12, 1, 18};
    CodeList(b, 4, listName, 0, 5, lines);
    Arrow(b, 5, "UP_ARROW", arrow, 200, -95, true);
    Arrow(b, 6, "DOWN_ARROW", arrow, 200, 105, false);
    // The empty note starts hidden and follows a pair of messages, so it can come and go as the
    // periods change.
    Switched(b, 7, "summary_empty", At(0, -20, 1, 1), f.medium, emptyKey, false, "GAME_STATS_NONE",
             "GAME_STATS_SOME");
    // No messages are given for the button hint and its text: both start shown, and are hidden or
    // brought back by playing their scripts.
    Switched(b, 8, "PERIOD BUTTON", At(-120, 140, 1, 1), f.small, "SUM_PERIOD_BUTTON", true, nullptr, nullptr);
    Switched(b, 9, "PERIOD TEXT", At(60, 140, 1, 1), f.small, "SUM_PERIOD_TEXT", true, nullptr, nullptr);
    Text(b, 10, "summary_help", At(0, 165, 1, 1), f.small, "SUM_SCROLL_HELP");
    Object(b, FE_Image, 20, "backdrop", Backdrop(), panel);
    // The 4 is the id given to the code list above and must change with it.
    SendTo(b, "Pad_Up", "Scroll Up", 4);
    SendTo(b, "Pad_Down", "Scroll Down", 4);
    ForwardToGame(b, {"Pad_LTrigger", "Pad_RTrigger"});
    // Back reports to the game under the caller's leave message; the package goes when the quit
    // message comes back.
    AsGameMessage(b, "Pad_Back", leave);
    PopOn(b, quit);
    return b.Build();
}

}  // namespace

void AppendSummaryPackages(std::vector<FEPackageFile>& files)
{
    // The name in the entry and the name given to the builder are the same for each package and
    // have to be kept alike.
    files.push_back({"stats_menu.fng", TeamStatsPackage()});
    files.push_back({"spn_game_summary.fng", GameSummaryPackage("spn_game_summary.fng")});
    files.push_back({"spn_playoff_summary.fng", GameSummaryPackage("spn_playoff_summary.fng")});
    files.push_back({"period_team_summary.fng", PeriodSummaryPackage()});
    files.push_back({"stats_scoring_summary.fng",
                     PeriodListPackage("stats_scoring_summary.fng", "ScoreList", "SUM_SCORING", "SUM_NO_GOALS",
                                       "Leave Scoring Summary", "QUIT SCORING SUMMARY")});
    files.push_back({"stats_penalty_summary.fng",
                     PeriodListPackage("stats_penalty_summary.fng", "List", "SUM_PENALTIES", "SUM_NO_PENALTIES",
                                       "Leave Penalty Summary", "QUIT PENALTY SUMMARY")});
}

void AppendSummaryPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SUM_TEAM_STATS", "TEAM STATISTICS");
    keyAndText.emplace_back("SUM_GAME_SUMMARY", "GAME SUMMARY");
    keyAndText.emplace_back("SUM_HOME", "HOME");
    keyAndText.emplace_back("SUM_AWAY", "AWAY");
    keyAndText.emplace_back("SUM_SCROLL_HELP", "Up/down: scroll   Back: return");
    keyAndText.emplace_back("SUM_GAME_TOGGLE", "L1/R1: other games of the series");
    // The part after SUM_PERIOD_ must match the stats array of the period summary letter for
    // letter; the text beside it is free, as "STICK CHECKS" for STEALS shows.
    keyAndText.emplace_back("SUM_PERIOD_GOALS", "GOALS");
    keyAndText.emplace_back("SUM_PERIOD_SHOTS", "SHOTS");
    keyAndText.emplace_back("SUM_PERIOD_1TIMERS", "ONE-TIMERS");
    keyAndText.emplace_back("SUM_PERIOD_HITS", "HITS");
    keyAndText.emplace_back("SUM_PERIOD_STEALS", "STICK CHECKS");
    keyAndText.emplace_back("SUM_PERIOD_PASSES", "PASSES");
    keyAndText.emplace_back("SUM_PERIOD_FIGHTS", "FIGHTS");
    keyAndText.emplace_back("SUM_PERIOD_FACEOFFS", "FACE-OFFS");
    keyAndText.emplace_back("SUM_PERIOD_POSSESSION", "POSSESSION");
    keyAndText.emplace_back("SUM_SCORING", "SCORING SUMMARY");
    keyAndText.emplace_back("SUM_PENALTIES", "PENALTY SUMMARY");
    keyAndText.emplace_back("SUM_NO_GOALS", "No goals in this period");
    keyAndText.emplace_back("SUM_NO_PENALTIES", "No penalties in this period");
    keyAndText.emplace_back("SUM_PERIOD_BUTTON", "L1/R1");
    keyAndText.emplace_back("SUM_PERIOD_TEXT", "Change period");
}
