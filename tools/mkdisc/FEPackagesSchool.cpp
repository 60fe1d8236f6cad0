// The hockey school's screens: the lesson menu with a check mark by every
// lesson passed and the way out, the instructions of a lesson, the tip of
// the lesson just passed, the card over a passed lesson, the lesson movie's
// screen, and the main menu's HOCKEY SCHOOL.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/packages/PKHockeySchool.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

constexpr int kLessons = 17;

// What each lesson teaches and the tip that follows it, by lesson.
struct Lesson {
    const char* howTo;
    const char* tip;
};

const Lesson kLesson[kLessons] = {
    {"Hold R1 for turbo and skate\nwith the left stick until you\nreach top speed.",
     "Turbo runs out: let it fill\nagain before the next rush."},
    {"Press X to pass. Pass to the\nplayer under the arrow, three\ntimes in a row.",
     "Aim the left stick at a\nteam-mate to choose who\ngets the pass."},
    {"Tap SQUARE to take a quick\nwrist shot at the net.",
     "A wrist shot is quick to get\naway: use it in close."},
    {"Hold SQUARE to wind up and\nlet go to fire a slap shot.",
     "The longer the wind-up, the\nharder the shot."},
    {"Skate at the defender and\npress TRIANGLE to deke\npast him.",
     "Deke just before the check\narrives."},
    {"Press CIRCLE to shield the\npuck from the checker.",
     "Guarding slows you down:\nmove the puck on soon."},
    {"Without the puck, press X to\ntake control of the player\nnearest the puck.",
     "Switch to the player who can\nreach the puck first."},
    {"Skate at the opponent and\npress CIRCLE to body check.",
     "Hold turbo for a bigger hit."},
    {"Get close to the puck carrier\nand press SQUARE to poke\nthe puck away.",
     "A poke from behind draws a\npenalty in a match."},
    {"Pass with X, then press\nSQUARE before the pass\narrives to one-time it.",
     "A one-timer beats a goalie\nwho is still moving across."},
    {"Start a shot with SQUARE and\npress CIRCLE to fake it.",
     "Fake to pull the goalie down,\nthen shoot high."},
    {"Start a shot with SQUARE and\npress X to pass instead.",
     "The goalie follows the shot:\nthe pass finds an open net."},
    {"Press L1 to dump the puck\nalong the boards.",
     "Dump it in deep and chase it\ndown in the corner."},
    {"When the pass comes, press\nL1 to drop and block it.",
     "Stand in the passing lane\nbefore you drop."},
    {"When the shot comes, press\nL1 to drop and block it.",
     "Block between the shooter\nand your net."},
    {"Tap L1 for a short dump.",
     "A short dump keeps the puck\nin the zone."},
    {"Hold L1 for a long clearing\ndump.",
     "Clear the puck when your\nzone is under pressure."},
};

std::string Key(const char* prefix, int lesson)
{
    return std::string(prefix) + std::to_string(lesson + 1);
}

constexpr int kDim = 150;
constexpr int kBright = 255;

Pose Grey(Pose p, int level)
{
    p.r = p.g = p.b = level;
    return p;
}

// A button the cursor can stand on: brightens while current.
FEBuildObject& SchoolButton(FEPackageBuilder& b, uint32_t guid, const std::string& name, const Pose& at,
                            uint32_t font, const std::string& key, const std::vector<FEBuildResponse>& pressed)
{
    FEBuildObject& o = b.AddObject(FE_String, guid, name, FE_OBJ_FLAG_BUTTON, font);
    o.AddScript(PoseScript("Init", Grey(at, kDim)));
    o.AddScript(PoseScript("Normal", Grey(at, kDim), 30));
    o.AddScript(PoseScript("Highlight", Grey(at, kBright), 30));
    o.data.LookupType(1).LookupId(key).Justification(0);
    o.AddResponse(FEMsg_ButtonHighlight, {SetScript("Highlight")});
    o.AddResponse(FEMsg_ButtonUnhighlight, {SetScript("Normal")});
    o.AddResponse(FEMsg_ButtonPressed, pressed);
    return o;
}

// An invisible object whose start tells the game something.
void Starter(FEPackageBuilder& b, uint32_t guid, const std::vector<FEBuildEvent>& events, uint32_t length = 120)
{
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), length);
    start.events = events;
    b.AddObject(FE_Image, guid, "school_starter", 0, 0xFFFF).AddScript(start);
}

Pose Panel(float x, float y, float w, float h)
{
    Pose p = At(x, y, w, h);
    p.uv = true;
    p.r = 16;
    p.g = 40;
    p.b = 72;
    p.a = 230;
    return p;
}

constexpr float kMenuTop = -164;
constexpr float kMenuStep = 18;
constexpr uint32_t kFirstButtonGuid = 100;

// The lesson menu: the seventeen lessons in a column and EXIT under them,
// a check mark by each one passed. The game puts the cursor on the lesson
// to do next; choosing one starts it, EXIT asks first.
Bytes LessonMenuPackage()
{
    FEPackageBuilder b("hockeyschool.fng", "hockeyschool.fng", FE_PKG_WRAP_NAVIGATION);
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "school_title", At(0, -196, 1, 1), large, "SCR_HOCKEY_SCHOOL");
    Starter(b, 2, {{FEHashUpper("INIT CHECKMARKS"), TO_GAME, 0}, {FEHashUpper("CHOOSE BUTTON"), TO_GAME, 0}});
    for (int k = 0; k <= kLessons; ++k) {
        const float y = kMenuTop + kMenuStep * float(k);
        const uint32_t guid = kFirstButtonGuid + uint32_t(k);
        if (k == kLessons) {
            SchoolButton(b, guid, hockeySchoolButtons[kLessons], At(-90, y + 4, 1, 1), small, "SCR_SCHOOL_EXIT",
                         {ToGame("Quit Hockey School")});
            b.PackageResponses().Response(FEHashUpper(hockeySchoolButtons[kLessons]), {FEBuildResponse::Value(FE_RespSetButton, guid)});
            continue;
        }
        SchoolButton(b, guid, hockeySchoolButtons[k], At(-90, y, 1, 1), small, Key("SCR_SCHOOL_LESSON_", k),
                     {ToGame(gTutorialSelectionMessages[k])});
        // The game names the button the cursor starts on.
        b.PackageResponses().Response(FEHashUpper(hockeySchoolButtons[k]), {FEBuildResponse::Value(FE_RespSetButton, guid)});
        const Pose mark = At(-112, y, 1, 1);
        FEBuildObject& check = Object(b, FE_String, 200 + uint32_t(k), "CHECKMARK " + std::to_string(k + 1),
                                      Hidden(mark), small);
        check.data.LookupType(1).LookupId("SCR_SCHOOL_CHECK").Justification(1);
        check.AddScript(PoseScript("SHOW", Tinted(mark, 96, 255, 96), 30));
        check.AddScript(PoseScript("HIDE", Hidden(mark), 30));
    }
    Text(b, 3, "school_help", At(0, 178, 1, 1), small, "SCR_SCHOOL_HELP");
    Object(b, FE_Image, 4, "school_panel", Panel(0, -4, 300, 420), panel);
    // The way out asks first; the box's text is the screen's.
    b.PackageResponses().Response(FEHashUpper("Show Message Overlay"),
                                  {FEBuildResponse::Named(FE_RespPushChild, "overlay_1a.fng")});
    b.PackageResponses().Response(FEHashUpper("Pad_Back"), {ToGame("Quit Hockey School")});
    return b.Build();
}

// The instructions of the lesson about to be played: X plays it, back
// returns to the lesson menu. Either fades the screen out first.
Bytes InstructionsPackage()
{
    FEPackageBuilder b("tutorial.fng", "tutorial.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Starter(b, 1, {{FEHashUpper("INIT TEXT"), TO_GAME, 0}});
    Field(b, 2, "TITLE", At(0, -80, 1, 1), large);
    for (int k = 0; k < kLessons; ++k) {
        const Pose shown = At(0, -20, 1, 1);
        FEBuildObject& text = Object(b, FE_String, 10 + uint32_t(k), gTutorialInstructionObjects[k], Hidden(shown), medium);
        text.data.LookupType(1).LookupId(Key("SCR_SCHOOL_HOWTO_", k)).Justification(1);
        text.AddScript(PoseScript("SHOW", shown, 30));
        text.AddScript(PoseScript("HIDE", Hidden(shown), 30));
    }
    Text(b, 3, "tutorial_help", At(0, 84, 1, 1), small, "SCR_SCHOOL_INSTRUCTIONS_HELP");
    // The panel fades, then tells the game it has.
    const Pose box = Panel(0, 0, 400, 220);
    FEBuildObject& frame = Object(b, FE_Image, 4, "tutorial_panel", box, panel);
    Pose gone = box;
    gone.a = 0;
    FEBuildScript fade = PoseScript("FADE", gone, 60);
    fade.events = {{FEHashUpper("Overlay Cleared"), TO_GAME, 60}};
    frame.AddScript(fade);
    frame.AddResponse(FEHashUpper("Fade Overlay"), {SetScript("FADE")});
    b.AddTargetList(FEHashUpper("Fade Overlay"), {4});
    ForwardToGame(b, {"Pad_Accept", "Pad_Back"});
    return b.Build();
}

// The tip of the lesson just passed; X goes on to the lesson menu.
Bytes TipsPackage()
{
    FEPackageBuilder b("tutorial_tips.fng", "tutorial_tips.fng");
    TypeSizes(b, {FE_Image, FE_String, FE_Group});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "tips_title", At(0, -80, 1, 1), large, "SCR_SCHOOL_TIP");
    for (int k = 0; k < kLessons; ++k) {
        const uint32_t group = 10 + uint32_t(k);
        FEBuildObject& g = b.AddObject(FE_Group, group, "grp_tip" + std::to_string(k + 1));
        // Nearer than the panel, so that the tip is drawn over it.
        Pose shown = At(0, 0, 1, 1);
        shown.z = -0.5f;
        Pose hidden = Hidden(shown);
        hidden.y = 1000;
        g.AddScript(PoseScript("Init", hidden));
        g.AddScript(PoseScript("appear", shown, 30));
        Object(b, FE_String, 40 + uint32_t(k), "tip_text" + std::to_string(k + 1), At(0, -10, 1, 1), medium, group)
            .data.LookupType(1)
            .LookupId(Key("SCR_SCHOOL_TIP_", k))
            .Justification(1);
    }
    Text(b, 2, "tips_help", At(0, 84, 1, 1), small, "SCR_PRESS_ACCEPT");
    Object(b, FE_Image, 3, "tips_panel", Panel(0, 0, 400, 220), panel);
    b.PackageResponses().Response(FEHashUpper("Pad_Accept"),
                                  {FEBuildResponse::Named(FE_RespSwitch, "hockeyschool.fng")});
    return b.Build();
}

// Over the rink once a lesson is passed, until the lesson movie: X skips
// the wait.
Bytes LessonCompletePackage()
{
    FEPackageBuilder b("hockeyschool_lessoncomplete.fng", "hockeyschool_lessoncomplete.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    (void)medium;
    Text(b, 1, "lesson_complete", At(0, -60, 1, 1), large, "SCR_SCHOOL_LESSON_COMPLETE");
    Text(b, 2, "lesson_complete_help", At(0, -30, 1, 1), small, "SCR_SCHOOL_SKIP");
    AsGameMessage(b, "Pad_Accept", "LESSON COMPLETE SKIP");
    PopOn(b, "LESSON COMPLETE EXIT");
    return b.Build();
}

// The lesson movie's screen: the movie of the lesson just passed, then the
// tip.
Bytes LessonMoviePackage()
{
    FEPackageBuilder b("tutorial_movie.fng", "tutorial_movie.fng");
    TypeSizes(b, {FE_Image, FE_Movie});
    const uint32_t panel = b.AddResource("white_panel_16x16", 1, FE_RES_IMAGE);
    // The movie object picks the running lesson's file from this request.
    const uint32_t movie = b.AddResource("hschool1.avi", 2, FE_RES_MOVIE);
    Object(b, FE_Movie, 2, "movie", Backdrop(), movie);
    // Last, so drawn first: black behind the picture.
    Pose black = Backdrop();
    black.r = black.g = black.b = 0;
    Object(b, FE_Image, 1, "movie_backdrop", black, panel);
    ForwardToGame(b, {"Movie Finished"});
    return b.Build();
}

}  // namespace

void AppendSchoolMainMenuItem(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    MenuEntry(b, 23, 22, "SCR_HOCKEY_SCHOOL", font, MainMenuRow(first, 7),
              {{FEHashUpper("MM_HOCKEY_SCHOOL_ACCEPTED"), TO_GAME, 0}});
}

void AppendSchoolPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"hockeyschool.fng", LessonMenuPackage()});
    files.push_back({"tutorial.fng", InstructionsPackage()});
    files.push_back({"tutorial_tips.fng", TipsPackage()});
    files.push_back({"hockeyschool_lessoncomplete.fng", LessonCompletePackage()});
    files.push_back({"tutorial_movie.fng", LessonMoviePackage()});
}

void AppendSchoolPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_HOCKEY_SCHOOL", "HOCKEY SCHOOL");
    keyAndText.emplace_back("SCR_SCHOOL_EXIT", "EXIT");
    keyAndText.emplace_back("SCR_SCHOOL_CHECK", "*");
    keyAndText.emplace_back("SCR_SCHOOL_HELP", "Up/down: lesson   X: choose   Back: exit");
    keyAndText.emplace_back("SCR_SCHOOL_INSTRUCTIONS_HELP", "X: play the lesson   Back: lesson menu");
    keyAndText.emplace_back("SCR_SCHOOL_TIP", "TIP");
    keyAndText.emplace_back("SCR_SCHOOL_LESSON_COMPLETE", "LESSON COMPLETE");
    keyAndText.emplace_back("SCR_SCHOOL_SKIP", "Press X to go on");
    for (int k = 0; k < kLessons; ++k) {
        keyAndText.emplace_back(Key("SCR_SCHOOL_LESSON_", k), gTutorialTitle[k]);
        keyAndText.emplace_back(Key("SCR_SCHOOL_HOWTO_", k), kLesson[k].howTo);
        keyAndText.emplace_back(Key("SCR_SCHOOL_TIP_", k), kLesson[k].tip);
    }
}
