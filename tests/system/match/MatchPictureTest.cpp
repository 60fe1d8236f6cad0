// The match as the broadcast shows it: the picture on screen written by the
// driver as the program's --picture writes it, at a faceoff's drop or after
// frames of live play, and the computer match's live play through the
// match's own camera compared with its golden: both sides' skaters in their
// teams' jerseys. An end-zone faceoff, filmed through a holding camera
// placed over the line-up, shows the rest of the match's people dressed:
// the goalie in his team's pads and the referee in his stripes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "tests/common/Golden.h"
#include "tests/common/ProgramOfItsOwn.h"
#include "tests/system/match/DriverPrograms.h"
#include "tests/system/match/MatchFixture.h"
#include "tests/system/match/RuleScenes.h"
#include "tests/system/match/SideBoardsCamera.h"

namespace {

std::string TemporaryPicture(const char* name)
{
    // Out of the game's heap: the temporary folder's name is the machine's.
    eeHostHeap hostHeap;
    return (std::filesystem::temp_directory_path() / name).string();
}

// Pixels of the picture whose colour passes the test.
template <typename Test>
int Count(const GoldenPicture& p, Test test)
{
    int n = 0;
    for (uint32_t px : p.rgba)
        n += test(static_cast<int>(px & 0xFF), static_cast<int>(px >> 8 & 0xFF), static_cast<int>(px >> 16 & 0xFF));
    return n;
}

// Pixels of the picture inside the box whose colour passes the test.
template <typename Test>
int CountIn(const GoldenPicture& p, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.w); ++x) {
            const uint32_t px = p.at(x, y);
            n += test(static_cast<int>(px & 0xFF), static_cast<int>(px >> 8 & 0xFF), static_cast<int>(px >> 16 & 0xFF));
        }
    return n;
}

// The colours of the dressed people as the arena's light shows them: the
// match's own teams, the home side in its light jersey with magenta trim,
// the away side in blue.
bool AwayBlue(int r, int g, int b) { return r < 80 && g > 70 && g < 180 && b > 140; }
bool PaleGrey(int r, int g, int b) { return r > 150 && std::abs(r - g) < 16 && std::abs(g - b) < 16; }
bool HomeMagenta(int r, int g, int b) { return r > 110 && g < 80 && b > 50 && b < 170 && r > b; }
// The referee's orange armbands. Under the arena's lights a lit face comes
// out the same colour, so the referee (armbands and face) shows far more of
// it than a helmeted player.
bool Orange(int r, int g, int b) { return r > 150 && g > 60 && g < 110 && b < 40; }
// The referee's black: dark, but not the empty screen round the people.
bool StripeBlack(int r, int g, int b) { return r + g + b > 0 && r < 40 && g < 40 && b < 40; }

// Black pixels of the box with white within 4 pixels on both sides along
// the row: the narrow stripes of the referee's jersey.
int StripesIn(const GoldenPicture& p, int x0, int y0, int x1, int y1)
{
    const auto is = [&p](int x, int y, bool (*test)(int, int, int)) {
        if (x < 0 || x >= p.w)
            return false;
        const uint32_t px = p.at(x, y);
        return test(static_cast<int>(px & 0xFF), static_cast<int>(px >> 8 & 0xFF), static_cast<int>(px >> 16 & 0xFF));
    };
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, p.h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, p.w); ++x) {
            if (!is(x, y, StripeBlack))
                continue;
            bool left = false, right = false;
            for (int d = 1; d <= 4; ++d) {
                left = left || is(x - d, y, PaleGrey);
                right = right || is(x + d, y, PaleGrey);
            }
            n += left && right;
        }
    return n;
}

// Where a point of the rink is on the screen, whose centre is (2048, 2048)
// in the projection's coordinates.
void Project(const GoldenPicture& p, const bMatrix4x4& m, float x, float y, float z, float* sx, float* sy)
{
    const float w = x * m.m14 + y * m.m24 + z * m.m34 + m.m44;
    *sx = (x * m.m11 + y * m.m21 + z * m.m31 + m.m41) / w - 2048.0f + p.w / 2.0f;
    *sy = (x * m.m12 + y * m.m22 + z * m.m32 + m.m42) / w - 2048.0f + p.h / 2.0f;
}

// Where a person standing at (x, y) on the ice is on the screen: the box
// from his skates to a head 1.8 m up, as wide as 0.9 of its height.
struct tScreenBox {
    int x0, y0, x1, y1;
};

tScreenBox BoxOf(const GoldenPicture& p, const bMatrix4x4& worldToScreen, float x, float y)
{
    float fx, fy, hx, hy;
    Project(p, worldToScreen, x, y, 0.0f, &fx, &fy);
    Project(p, worldToScreen, x, y, 1.8f, &hx, &hy);
    const float half = 0.45f * (fy - hy);
    return {static_cast<int>(std::min(fx, hx) - half), static_cast<int>(hy) - 4, static_cast<int>(std::max(fx, hx) + half),
            static_cast<int>(fy) + 4};
}

// The goldens are each picture of a program's first match.
class MatchPicture : public MatchTest {
protected:
    void SetUp() override
    {
        if (RunInAProgramOfItsOwn())
            GTEST_SKIP() << "run in a program of its own";
        MatchTest::SetUp();
    }
};

TEST_F(MatchPicture, BothSidesDressedInLivePlay)
{
    const std::string path = TemporaryPicture("krexpro_match_dressed.png");
    std::remove(path.c_str());
    // Half a second into the computer sides' play, when both are still
    // round centre ice in the camera's sight.
    constexpr long kLiveFrames = 30;
    driver.TakePicture(path, kLiveFrames);
    tMatchSetup setup;
    setup.computerPlay = true;
    driver.Enter(setup);
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: " << cMatchDriver::WhereItStands();
    ASSERT_TRUE(driver.PictureTaken()) << driver.PictureError();
    long live = 0;
    for (long frames : driver.LivePlayFrames())
        live += frames;
    EXPECT_EQ(live, kLiveFrames);

    GoldenPicture p;
    ASSERT_TRUE(pngReadRGBA(path.c_str(), &p.rgba, &p.w, &p.h)) << path;
    std::remove(path.c_str());
    // What was written is what the screen shows.
    const GoldenPicture screen = GoldenScreen();
    ASSERT_EQ(p.w, screen.w);
    ASSERT_EQ(p.h, screen.h);
    EXPECT_EQ(p.rgba, screen.rgba);
    // The away side's red jerseys and the home side's pale grey ones.
    EXPECT_GT(Count(p, [](int r, int g, int b) { return r > 120 && g < 70 && b < 70; }), 150);
    EXPECT_GT(Count(p, [](int r, int g, int b) {
                  return r > 150 && std::abs(r - g) < 16 && std::abs(g - b) < 16;
              }),
              150);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "match_dressed.png");
}

TEST_F(MatchPicture, AnEndZoneFaceoffShowsTheGoalieAndTheRefereeDressedToo)
{
    // The icing's faceoff in the iced side's end: its goalie in his crease
    // behind the line-up, both sides round the dot and the referee at it.
    // The match films its drops through the holding camera its faceoff
    // cinematic leaves; this picture is taken through a holding camera put
    // above the line-up instead, with the people drawn from the line-up on
    // so that the scene plays as the rulebook's tests see it.
    constexpr size_t kIcingFaceoff = 2;
    GoldenPicture p;
    bMatrix4x4 worldToScreen{};
    tFaceoffLineup lineup{};
    bVector3 eye, filmedFrom;
    long pictureFrame = -1;
    driver.SetFrameWatch([&] {
        if (pictureFrame < 0 && driver.Lineups().size() == kIcingFaceoff) {
            lineup = driver.Lineups().back();
            // Up the ice from the middle of the people round the dot,
            // looking down at them towards the end boards.
            float cx = 0.0f, cy = 0.0f;
            int n = 0;
            for (const tLinedUpPlayer& q : lineup.players)
                if (std::fabs(q.y - lineup.dotY) < 10.0f) {
                    cx += q.x;
                    cy += q.y;
                    ++n;
                }
            ASSERT_GT(n, 0);
            cx /= static_cast<float>(n);
            cy /= static_cast<float>(n);
            const float toEnd = lineup.dotY > 0.0f ? 1.0f : -1.0f;
            eye = bVector3(cx, cy - toEnd * 11.5f, 9.0f);
            bVector3 at(cx, cy, 0.3f);
            bVector3 up(0.0f, 0.0f, 1.0f);
            bMatrix4x4 frame;
            bFillHeadingMatrix(frame, eye, at, up);
            tCameraManager::SelectController(eCT_EMERGENCY, 0, -1);
            auto* hold = static_cast<tEmergencyCameraController*>(tCameraManager::GetCameraController());
            hold->MatrixCamera()->SetCameraMatrix(&frame);
            hold->arCamera->SetFOV(0x3400, 0x3400);
            driver.DrawPeople(true);
            // Thought and drawn in the next frame, shown in the one after.
            pictureFrame = driver.Frames() + 2;
        } else if (driver.Frames() == pictureFrame) {
            p = GoldenScreen();
            worldToScreen = DadiMatrixSystem::arW2S;
            tCameraManager::GetCameraPosition(filmedFrom);
        }
    });
    tRuleSceneRun run;
    std::string why;
    ASSERT_TRUE(PlayRuleScene(driver, RS_ICING_WHISTLED, &run, &why)) << why;
    ASSERT_GE(pictureFrame, 0) << "no faceoff after the icing";
    ASSERT_FALSE(p.rgba.empty()) << "the picture's frame never came";
    EXPECT_GT(run.dropFrame, pictureFrame) << "taken before the puck was dropped";
    EXPECT_NE(lineup.zone, 0) << "an end-zone faceoff";
    ASSERT_TRUE(lineup.refereeVisible);
    EXPECT_LT(std::hypot(filmedFrom.x - eye.x, filmedFrom.y - eye.y, filmedFrom.z - eye.z), 0.01f)
        << "the holding camera films from where it was put";

    // Both sides' jerseys and the home side's colour on the whole picture.
    EXPECT_GT(Count(p, AwayBlue), 1500);
    EXPECT_GT(Count(p, PaleGrey), 1500);
    EXPECT_GT(Count(p, HomeMagenta), 300);

    // Every skater in his side's jersey where he stands; the goalie of this
    // end in his team's pads; the referee in stripes and armbands.
    int goalies = 0;
    int mostOrangeOfAPlayer = 0;
    for (const tLinedUpPlayer& q : lineup.players) {
        const tScreenBox b = BoxOf(p, worldToScreen, q.x, q.y);
        mostOrangeOfAPlayer = std::max(mostOrangeOfAPlayer, CountIn(p, b.x0, b.y0, b.x1, b.y1, Orange));
        SCOPED_TRACE(testing::Message() << "side " << q.side << " position " << q.position << " at (" << b.x0 << ", "
                                        << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")");
        if (q.goalie) {
            if (std::fabs(q.y - lineup.dotY) > 10.0f)
                continue;  // the other end's
            ++goalies;
            // His legs, the lower half of the box: white pads banded in the
            // team's colour.
            const int knees = (b.y0 + b.y1) / 2;
            EXPECT_GT(CountIn(p, b.x0, knees, b.x1, b.y1, PaleGrey), 80);
            EXPECT_GT(CountIn(p, b.x0, knees, b.x1, b.y1, q.side == 0 ? HomeMagenta : AwayBlue), 30);
            continue;
        }
        if (q.side == 0)
            EXPECT_GT(CountIn(p, b.x0, b.y0, b.x1, b.y1, PaleGrey), 120);
        else
            EXPECT_GT(CountIn(p, b.x0, b.y0, b.x1, b.y1, AwayBlue), 120);
    }
    EXPECT_EQ(goalies, 1);
    const tScreenBox ref = BoxOf(p, worldToScreen, lineup.refereeX, lineup.refereeY);
    const int orange = CountIn(p, ref.x0, ref.y0, ref.x1, ref.y1, Orange);
    EXPECT_GT(orange, 5);
    EXPECT_GT(orange, 3 * mostOrangeOfAPlayer) << "the armbands are the referee's alone";
    EXPECT_GT(StripesIn(p, ref.x0, ref.y0, ref.x1, ref.y1), 20);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "match_faceoff.png");
}

// Where the match had everybody after a frame: the puck and each side's
// players on the ice.
struct tWhereAll {
    float puck[3];
    struct tOne {
        int side;
        bool goalie;
        float x, y;
    };
    std::vector<tOne> players;
};

tWhereAll WhereAllAre()
{
    tWhereAll all{};
    const bVector4& puck = pPuck->Current().v4Position;
    all.puck[0] = puck.x;
    all.puck[1] = puck.y;
    all.puck[2] = puck.z;
    for (int side = 0; side < 2; ++side) {
        const tTeam* team = side == 0 ? pHome : pAway;
        for (int slot = 0; team != nullptr && slot < team->m_nNumOnIcePlayers && slot < tTeam::MAX_ON_ICE; ++slot) {
            tPlayer* q = team->m_aNowPlaying[slot];
            if (q == nullptr || q->bVisible == 0)
                continue;
            const bVector4& at = q->Current().a.v4Position;
            all.players.push_back({side, q->ObjectType == GOALIE, at.x, at.y});
        }
    }
    return all;
}

// The whole match frame: a second into the computer sides' live play,
// filmed from the fixed camera over the side boards at the red line, with
// the arena, both sides dressed and reflected in the ice, the puck and the
// nets drawn.
TEST_F(MatchPicture, LivePlayFromTheSideBoards)
{
    constexpr long kLiveFrames = 60;
    tMatchSetup setup;
    setup.computerPlay = true;
    setup.drawPeople = true;
    driver.Enter(setup);
    FilmFromTheSideBoards();
    std::vector<tWhereAll> where;  // after each frame
    long live = 0;
    driver.SetFrameWatch([&] {
        FilmFromTheSideBoards();
        where.push_back(WhereAllAre());
        live += tGame::PlayOn() ? 1 : 0;
    });
    ASSERT_TRUE(driver.RunUntil([&] { return live >= kLiveFrames; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: " << cMatchDriver::WhereItStands();
    driver.SetFrameWatch(nullptr);
    const GoldenPicture p = GoldenScreen();
    const bMatrix4x4 worldToScreen = DadiMatrixSystem::arW2S;
    // The screen shows the frame before the last one, drawn from where the
    // match had put everybody by then.
    ASSERT_GE(where.size(), 2u);
    const tWhereAll& shown = where[where.size() - 2];
    ASSERT_FALSE(shown.players.empty());

    // The ice fills the lower part of the screen, the arena round it.
    EXPECT_GT(CountIn(p, 0, p.h / 2, p.w, p.h, PaleGrey), p.w * p.h / 8) << "the ice";

    // Every skater on the screen in his side's jersey where the match has
    // him (the camera looks across the rink, so nobody stands behind
    // anybody for long); the goalies are at the ends, off the screen.
    int skatersSeen = 0;
    for (const tWhereAll::tOne& q : shown.players) {
        const tScreenBox b = BoxOf(p, worldToScreen, q.x, q.y);
        if (q.goalie || b.x0 < 0 || b.x1 > p.w || b.y0 < 0 || b.y1 > p.h)
            continue;
        SCOPED_TRACE(testing::Message() << "side " << q.side << " at (" << q.x << ", " << q.y << "), on the screen ("
                                        << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")");
        ++skatersSeen;
        // A skater at the far side of the centre circle, turned side-on to
        // the camera, shows some 35 pixels of his jersey.
        EXPECT_GT(CountIn(p, b.x0, b.y0, b.x1, b.y1, q.side == 0 ? PaleGrey : AwayBlue), 30);
    }
    EXPECT_GE(skatersSeen, 4);

    // The black puck on the white ice where the match has it.
    float px, py;
    Project(p, worldToScreen, shown.puck[0], shown.puck[1], shown.puck[2], &px, &py);
    SCOPED_TRACE(testing::Message() << "the puck at (" << shown.puck[0] << ", " << shown.puck[1] << "), on the screen ("
                                    << px << ", " << py << ")");
    const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
    EXPECT_GT(CountIn(p, cx - 2, cy - 2, cx + 3, cy + 3, [](int r, int g, int b) { return r + g + b < 120; }), 0);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "match_frame.png");
}

TEST_F(MatchPicture, AtTheFirstFaceoffsDrop)
{
    const std::string path = TemporaryPicture("krexpro_match_drop.png");
    std::remove(path.c_str());
    driver.TakePicture(path, 0);
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no faceoff: " << cMatchDriver::WhereItStands();
    EXPECT_TRUE(driver.PictureTaken()) << driver.PictureError();
    // Taken once, the frame after the line-up was recorded at the drop.
    ASSERT_FALSE(driver.Lineups().empty());
    EXPECT_EQ(driver.PictureFrame(), driver.Lineups().front().frame + 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    std::remove(path.c_str());
}

TEST_F(MatchPicture, AFileThatCannotBeWrittenIsReported)
{
    driver.TakePicture("/nonexistent-krexpro-folder/match.png", 0);
    driver.Enter(tMatchSetup{});
    ASSERT_TRUE(driver.RunUntil([&] { return driver.PictureFrame() >= 0; }, cMatchDriver::MAX_MATCH_FRAMES));
    EXPECT_FALSE(driver.PictureTaken());
    EXPECT_FALSE(driver.PictureError().empty());
}

TEST(MatchDriverProgram, RefusesAPictureItCannotTakeOrAMomentWithoutAPicture)
{
    for (const char* bad :
         {"--picture-at drop", "--picture /nonexistent-krexpro-folder/match.png", "--picture match.txt",
          "--picture /tmp/m.png --picture-at 0", "--picture /tmp/m.png --picture-at soon",
          "--picture /tmp/m.png --picture-at drop:0", "--picture /tmp/m.png --picture-at dropped", "--picture"})
        EXPECT_EQ(RunDriverPrograms({bad})[0].exitCode, 2) << bad;
}

} // namespace
