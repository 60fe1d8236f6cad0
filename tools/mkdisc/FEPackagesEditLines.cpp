// The line editor: the line types across the top, the selected line's rows
// on the left and the roster list on the right. Up and down move in the
// line or the list, left and right change the line type, accept goes into
// the list and chooses from it, back returns to the line or leaves, L1 and
// R1 change the team where the screen allows it.
#include <string>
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

// An object that brightens while highlighted and dims while disabled.
void Highlighting(FEBuildObject& o, const Pose& at)
{
    // Both variants start as copies of the given pose, so position and size stay the same in each
    // state and only the colour changes. Alpha is left alone as well.
    Pose normal = at;
    normal.r = normal.g = normal.b = 150;
    Pose dim = at;
    dim.r = dim.g = dim.b = 70;
    // "Init" and "Normal" share one look, so an object that has not yet had a message already
    // appears unhighlighted.
    o.AddScript(PoseScript("Init", normal, 10));
    o.AddScript(PoseScript("Normal", normal, 10));
    o.AddScript(PoseScript("Highlight", Tinted(at, 255, 220, 90), 10));
    o.AddScript(PoseScript("Dim", dim, 10));
    // The responses find the scripts by name, so a renamed script must be renamed here too. A
    // later highlight or unhighlight message replaces "Dim"; nothing in the object remembers that
    // it was disabled.
    o.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
    o.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
    o.AddResponse(FEMsg_ButtonDisable, {SetScript("Dim")});
}

// A row: position, name and rating inside a group.
void Row(FEPackageBuilder& b, uint32_t guid, const std::string& group, const std::string& kind, int n, float x,
         float y, uint32_t font)
{
    // The number becomes part of each object's name. With kind "Line" and n = 1 the row is
    // grpLinePlayer1, txtLinePos1, txtLineName1 and txtLineRating1.
    const std::string k = std::to_string(n);
    FEBuildObject& g = b.AddObject(FE_Group, guid, group + k);
    // The colour scripts sit on the group alone, so one message to the group covers the whole row.
    Highlighting(g, Flat(x, y));
    // The texts are children of the group and sit relative to it: in a row at x = -125 the
    // position stands at -220 and the rating at -30.
    const char* const parts[3] = {"Pos", "Name", "Rating"};
    const float xs[3] = {-95, 0, 95};
    // The texts take guid + 1 to guid + 3, so a row uses four ids and callers must space their
    // rows by at least that much. They start empty with lookup type 0, which goes with literal
    // text, not with a text key.
    for (int i = 0; i < 3; ++i)
        Object(b, FE_String, guid + 1 + static_cast<uint32_t>(i), "txt" + kind + parts[i] + k, At(xs[i], 0, 1, 1),
               font, guid)
            .data.LookupType(0)
            .Justification(1)
            .Text(u"");
}

Bytes EditLinesPackage()
{
    FEPackageBuilder b("edit_lines_menu.fng", "edit_lines_menu.fng");
    // The list covers the object types this package adds; one that adds another type has to name
    // it here as well.
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    uint32_t logo = b.AddResource("default", 5, FE_RES_IMAGE);

    FEBuildObject& whole = b.AddObject(FE_Group, 1, "edit_lines_menu");
    // Objects created with parent 1 are placed relative to this group, so "in game position"
    // shifts them ten units down together without touching their own scripts.
    whole.AddScript(PoseScript("Init", Flat(0, 0), 10));
    whole.AddScript(PoseScript("in game position", Flat(0, 10), 10));
    Text(b, 2, "edit_lines_title", At(0, -190, 1, 1), large, "SCR_EDIT_LINES");

    FEBuildObject& info = b.AddObject(FE_Group, 3, "Team_Info", 0, 0xFFFF, 1);
    // The city and the logo are children of this group, so its "Disappear" script takes both away
    // at once, hidden and 1000 units down.
    info.AddScript(PoseScript("Init", Flat(0, 0), 10));
    info.AddScript(PoseScript("Disappear", Hidden(Flat(0, 1000)), 10));
    Object(b, FE_String, 4, "Team_City", At(0, -160, 1, 1), medium, 3).data.LookupType(0).Justification(1).Text(u"");
    Pose l = At(-170, -160, 32, 32);
    l.uv = true;
    Object(b, FE_Image, 5, "TEAM LOGO", l, logo, 3);
    FEBuildObject& arrows = b.AddObject(FE_String, 6, "select_team_arrows", 0, small, 1);
    const Pose arrowsAt = Tinted(At(0, -140, 1, 1), 255, 220, 90);
    // The arrows have no responses in this package, so "flash", "Disable_team_selection" and
    // "Disappear" have to be set from outside by these exact names.
    arrows.AddScript(PoseScript("Init", arrowsAt, 10));
    arrows.AddScript(Blinking("flash", arrowsAt, 600));
    arrows.AddScript(PoseScript("Disable_team_selection", Tinted(arrowsAt, 90, 90, 90), 10));
    arrows.AddScript(PoseScript("Disappear", Hidden(arrowsAt), 10));
    arrows.data.LookupType(0).Justification(1).Text(u"L1 <  team  > R1");

    // The tabs get guids 10 to 17 and the names LINETYPE1 to LINETYPE8. With a step of 60 they run
    // from x = -210 to x = 210, centred on the screen.
    const char16_t* const tabs[8] = {u"SC1", u"SC2", u"CHK", u"4th", u"DP1", u"DP2", u"DP3", u"G"};
    for (uint32_t t = 0; t < 8; ++t) {
        FEBuildObject& tab = b.AddObject(FE_String, 10 + t, "LINETYPE" + std::to_string(t + 1), 0, small, 1);
        Highlighting(tab, At(-210 + 60.0f * t, -115, 1, 1));
        tab.data.LookupType(0).Justification(1).Text(tabs[t]);
    }
    Field(b, 19, "goalies_header", At(-125, -88, 1, 1), small);
    // Rows are five ids apart: the left ones start at 20, 25, 30, 35 and 40, the right ones at 50
    // to 70, the last text being 73. A sixth row on the left would start at 45 and still fit below
    // 50. Heights run from -60 to 44.
    for (int r = 0; r < 5; ++r) {
        Row(b, 20 + 5 * static_cast<uint32_t>(r), "grpLinePlayer", "Line", r + 1, -125, -60 + 26.0f * r, small);
        Row(b, 50 + 5 * static_cast<uint32_t>(r), "grpRoster", "Roster", r + 1, 125, -60 + 26.0f * r, small);
    }
    // The roster list's scroll arrows.
    const struct {
        uint32_t guid;
        const char* name;
        float y;
        const char16_t* glyph;
        // These two are message names. The same string is hashed for the response and for the
        // target list, so the pair cannot drift apart.
        const char* on;
        const char* off;
    } scroll[] = {{80, "roster_up", -85, u"^", "ScrollUpEnable", "ScrollUpDisable"},
                  {81, "roster_down", 75, u"v", "ScrollDownEnable", "ScrollDownDisable"}};
    for (const auto& a : scroll) {
        const Pose at = Tinted(At(125, a.y, 1, 1), 255, 220, 90);
        FEBuildObject& o = b.AddObject(FE_String, a.guid, a.name, 0, small, 1);
        // An arrow starts hidden and stays so until its enable message arrives.
        o.AddScript(PoseScript("Init", Hidden(at), 10));
        o.AddScript(PoseScript("Show", at, 10));
        o.AddScript(PoseScript("Hide", Hidden(at), 10));
        o.AddResponse(FEHashUpper(a.on), {SetScript("Show")});
        o.AddResponse(FEHashUpper(a.off), {SetScript("Hide")});
        o.data.LookupType(0).Justification(1).Text(a.glyph);
        // The response says what the arrow does with the message, and the target list names the
        // arrow as the one to receive it.
        b.AddTargetList(FEHashUpper(a.on), {a.guid});
        b.AddTargetList(FEHashUpper(a.off), {a.guid});
    }
    Text(b, 90, "edit_lines_help", At(0, 170, 1, 1), small, "SCR_EDIT_LINES_HELP");
    // Objects at one depth are drawn last first, so the backdrop has to be added after everything
    // that should stand in front of it.
    Object(b, FE_Image, 91, "edit_lines_backdrop", Backdrop(), panel);

    // The package moves no highlight itself: the game gets each of these presses and answers with
    // messages to the rows and tabs.
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", "Pad_Accept", "Pad_Back", "Pad_LTrigger",
                      "Pad_RTrigger"});
    // Back is only forwarded above. The screen leaves when the game sends this message, so the
    // game can first use back to return from the list to the line.
    b.PackageResponses().Response(FEHashUpper("Execute_Screen_Exit"), {Pop()});
    b.PackageResponses().Response(FEHashUpper("Show Message Overlay"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "overlay_1a.fng")});
    return b.Build();
}

}  // namespace

void AppendEditLinesPackages(std::vector<FEPackageFile>& files)
{
    // The file name here has to match the one given to the builder in EditLinesPackage().
    files.push_back({"edit_lines_menu.fng", EditLinesPackage()});
}

void AppendEditLinesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    // The tabs and arrows hold literal text and need no entry here.
    keyAndText.emplace_back("SCR_EDIT_LINES_HELP", "Up/down: move   Left/right: line   X: choose   Triangle: back");
}
