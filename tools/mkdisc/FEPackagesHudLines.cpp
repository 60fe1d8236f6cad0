/*
 * Adds two line-change panels, a marker and a coach menu to a package builder, first for the home
 * side and then for the away side. AddHudLineChangeObjects makes one SideBuilder per side, and
 * both draw ids from one running counter, so the order of the calls fixes the id of each object. A
 * panel or menu is a group that starts hidden and is brought in by its APPEAR script, with its
 * children placed relative to it. The marker belongs to no group and carries its own screen
 * position.
 */
#include "tools/mkdisc/FEPackagesHudLines.h"

#include <initializer_list>
#include <string>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageParts.h"

using namespace fepkg;

namespace {

// The panels sit low on the screen, home on the left and away on the right,
// clear of the scoreboard at the top.
constexpr float PANEL_X = 210.0f;
constexpr float PANEL_Y = 96.0f;
constexpr float ROW = 18.0f;
constexpr float TEXT_X = -40.0f;  // within the panel
constexpr float BAR_X = 30.0f;
constexpr float BAR_W = 64.0f;
constexpr float BAR_H = 8.0f;
constexpr float MARKER_X = -78.0f;  // from the panel's centre
constexpr float COACH_Y = -40.0f;

// A script that changes only the colour: the object keeps its place, so a
// marker hidden over a line comes back over the same line.
FEBuildScript ColourScript(const std::string& name, const Pose& p)
{
    FEBuildScript s;
    s.name = name;
    s.length = 60;
    s.flags = FE_SCRIPT_ONCE;
    // The colour goes into the key as blue, green, red, alpha; another order would swap the
    // channels.
    s.tracks.push_back(Track(FE_PARAM_COLOR, 16, FEBuildKey::Ints(-1, {p.b, p.g, p.r, p.a}), s.length));
    return s;
}

// Rows are centred on the panel, then moved down by 8: four lines give -19, -1, 17 and 35, three
// give -10, 8 and 26. The casts matter, since integer division would turn the 1.5 for four lines
// into 1.
float RowY(int k, int lines)
{
    return (static_cast<float>(k) - static_cast<float>(lines - 1) / 2.0f) * ROW + 8.0f;
}

class SideBuilder {
public:
    SideBuilder(FEPackageBuilder& b, uint32_t font, uint32_t image, uint32_t& guid, bool home)
        : b(b), font(font), image(image), guid(guid), home(home), x(home ? -PANEL_X : PANEL_X)
    {
    }

    // Both panels of a side share one centre, so they would overlap if shown together.
    void Panel(bool forwards)
    {
        const int lines = forwards ? 4 : 3;
        const char* kind = forwards ? "OFF" : "DEF";
        const std::string side = home ? "HOME" : "AWAY";
        const Pose at = At(x, PANEL_Y, 1, 1);
        const uint32_t panel = guid++;
        FEBuildObject& group = Object(b, FE_Group, panel, side + " " + kind + " LINE CHANGE", Hidden(at));
        group.AddScript(PoseScript("APPEAR", at));
        group.AddScript(PoseScript("LEAVE", Hidden(at)));
        group.AddScript(PoseScript("HIDE", Hidden(at)));

        const std::string title = std::string(home ? "home" : "away") + (forwards ? "_off_lines" : "_def_lines");
        // The title sits one row above the first line, at -37 for four lines and -28 for three.
        Field(b, guid++, title, At(0, RowY(0, lines) - ROW, 1, 1), font, panel);
        for (int k = 0; k < lines; ++k) {
            const Pose text = At(TEXT_X, RowY(k, lines), 1, 1);
            FEBuildObject& name = Field(b, guid++, std::string(kind) + " " + side + " LC " + std::to_string(k + 1), text,
                                        font, panel);
            name.AddScript(PoseScript("HIGHLIGHT", Tinted(text, 255, 220, 0)));
            Pose bar = At(BAR_X, RowY(k, lines), BAR_W, BAR_H);
            bar.uv = true;
            bar = Tinted(bar, 60, 200, 60);
            FEBuildObject& energy =
                Object(b, FE_Image, guid++, std::string(kind) + " " + side + "_ENERGY_" + std::to_string(k + 1), bar,
                       image, panel);
            energy.AddScript(PoseScript("highlight", Tinted(bar, 120, 255, 120)));
        }
    }

    // One marker serves both panels: four places, hidden and shown where it is.
    void Marker()
    {
        // With no parent group to add the panel's place, PANEL_Y and the side's x are added here.
        Pose at = At(x + MARKER_X, PANEL_Y + RowY(0, 4), 10, 10);
        at.uv = true;
        at = Tinted(at, 255, 220, 0);
        FEBuildObject& marker =
            Object(b, FE_Image, guid++, home ? "gr_Home_menuSelector" : "gr_Away_menuSelector", Hidden(at), image);
        // These scripts carry the shown colour as well as the place, so playing one also reveals a
        // hidden marker. The stops are y 77, 95, 113 and 131.
        for (int k = 0; k < 4; ++k) {
            Pose line = at;
            line.y = PANEL_Y + RowY(k, 4);
            marker.AddScript(PoseScript("line " + std::to_string(k + 1), line));
        }
        marker.AddScript(ColourScript("hide", Hidden(at)));
        marker.AddScript(ColourScript("appear", at));
    }

    // The two play styles: the first text stands for style 1, the second
    // for style 0.
    void Coach()
    {
        const std::string side = home ? "HOME" : "AWAY";
        const Pose at = At(x, COACH_Y, 1, 1);
        const uint32_t menu = guid++;
        FEBuildObject& group = Object(b, FE_Group, menu, side + " COACH", Hidden(at));
        group.AddScript(PoseScript("APPEAR", at));
        group.AddScript(PoseScript("LEAVE", Hidden(at)));
        Style(menu, side + " STYLE", u"DEFENSIVE", -ROW / 2);
        Style(menu, side + " STYLE 2", u"OFFENSIVE", ROW / 2);
        // The cursor uses the same offsets as the two texts: POSITION 1 at -9 is beside DEFENSIVE,
        // POSITION 2 at 9 beside OFFENSIVE. The position number is therefore not the style number.
        Pose cursor = At(-70, -ROW / 2, 8, 8);
        cursor.uv = true;
        cursor = Tinted(cursor, 255, 220, 0);
        FEBuildObject& c = Object(b, FE_Image, guid++, side + " CURSOR POSITION", cursor, image, menu);
        c.AddScript(PoseScript("POSITION 1", cursor));
        cursor.y = ROW / 2;
        c.AddScript(PoseScript("POSITION 2", cursor));
    }

private:
    // Inside this class the name hides a Field from the namespace, so calls here need the parent
    // argument.
    FEBuildObject& Field(FEPackageBuilder& b, uint32_t id, const std::string& name, const Pose& p, uint32_t font,
                         uint32_t parent)
    {
        FEBuildObject& o = Object(b, FE_String, id, name, p, font, parent);
        o.data.LookupType(0).Justification(1).Text(u"");
        return o;
    }

    void Style(uint32_t menu, const std::string& name, const std::u16string& text, float y)
    {
        const Pose at = At(0, y, 1, 1);
        FEBuildObject& o = Object(b, FE_String, guid++, name, Tinted(at, 160, 160, 160), font, menu);
        o.data.LookupType(0).Justification(1).Text(text);
        o.AddScript(PoseScript("highlight", Tinted(at, 255, 220, 0)));
        o.AddScript(PoseScript("unhighlight", Tinted(at, 160, 160, 160)));
        o.AddScript(PoseScript("onselect", at));
    }

    FEPackageBuilder& b;
    uint32_t font;
    uint32_t image;
    // A reference to the caller's counter, so the away side continues where the home side stopped.
    uint32_t& guid;
    bool home;
    float x;
};

}  // namespace

void AddHudLineChangeObjects(FEPackageBuilder& b, uint32_t font, uint32_t image, uint32_t firstGuid)
{
    // Each side takes 23 ids: 10 and 8 for the panels, 1 for the marker, 4 for the menu. The 46 in
    // all must stay within the 64 that HudBuilder::Build steps over, as the count is not reported
    // back.
    uint32_t guid = firstGuid;
    for (bool home : {true, false}) {
        SideBuilder side(b, font, image, guid, home);
        side.Panel(true);
        side.Panel(false);
        side.Marker();
        side.Coach();
    }
}
