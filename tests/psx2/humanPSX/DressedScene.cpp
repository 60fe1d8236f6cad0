/*
 * Test fixture that plays a real match up to live play, arranges chosen people on the ice and
 * takes screen pictures of them for comparison. SetUp saves the global view, camera and mode
 * settings it or a test may change, and TearDown puts them back once the match is left. In
 * between, a test picks who is visible, places them, aims the free camera and photographs, each
 * picture running the match a few frames further. The helpers in the dressed namespace then
 * measure colours and differences inside a rectangle of such pictures.
 */
#include "tests/psx2/humanPSX/DressedScene.h"

#include <cstdlib>
#include <map>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/person.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/DebugCameraController.h"
#include "Global/src/gRender/View.h"
#include "bWare/inc/bMath.h"
#include "Global/src/taskman/TaskMan.h"
#include "psx2/src/platmain/PlatMain.h"
#include "tests/common/ProgramOfItsOwn.h"

namespace {

// Frames run after the people are placed: the animation settles on its
// pose, and the frame that drew it reaches the screen.
constexpr int kSettleFrames = 4;
// The people stand in the match's arena; where nothing of it is drawn the
// screen is cleared to a cool grey the colour of ice in shade (0xAARRGGBB).
constexpr unsigned kBackdrop = 0x80788CA0u;
// The heading along +y.
constexpr unsigned short kUpTheIce = 0x4000;

// Side 0 is home and any other value is away, as in Coach.
tTeam* Side(int side)
{
    return side == 0 ? pHome : pAway;
}

} // namespace

void DressedScene::SetUp()
{
    // The goldens are each picture of a program's first match.
    if (RunInAProgramOfItsOwn())
        GTEST_SKIP() << "run in a program of its own";
    ASSERT_TRUE(cMatchDriver::StartProgram()) << "the program never reached its menus";
    tMatchSetup setup;
    setup.homeTeam = kHomeTeam;
    setup.awayTeam = kAwayTeam;
    setup.drawPeople = true;
    mSavedPickupMode = gDebugPickupAndPlayMode;
    mSavedBackdrop = pViewONE->m_uBackgroundColour;
    pViewONE->SetBackgroundColour(kBackdrop);
    // The camera manager and its free camera live as long as the program,
    // so what a test sets on them is put back for the next test's match.
    mSavedGameCamera = tCameraManager::gameCamera;
    mSavedDrawRoof = gDebugCameraController != nullptr ? gDebugCameraController->bDrawRoof : 1;
    // Set only once every saved value is held. A skip or a failed start returns from SetUp before
    // this, yet gtest still calls TearDown, which would otherwise write back values never saved.
    mSaved = true;
    if (FantasyArena() != 0) {
        setup.area = eFE_PICKUP_AND_PLAY;
        // The mode is the arena number less 81, so arena 83 gives mode 2. Zero from FantasyArena
        // leaves both the area and the mode alone.
        gDebugPickupAndPlayMode = FantasyArena() - 81;
    }
    driver.Enter(setup);
    ASSERT_TRUE(driver.InMatch());
    // The wait is bounded, so a match that never reaches live play fails here with its state in
    // the message. TearDown still leaves the match, because mSaved is already set.
    ASSERT_TRUE(driver.RunUntil([] { return tGame::PlayOn(); }, cMatchDriver::MAX_MATCH_FRAMES))
        << "no live play: " << cMatchDriver::WhereItStands();
    // The puck out of every picture.
    if (pPuck != nullptr) {
        if (pPuck->pOwner != nullptr)
            pPuck->ClearOwner(RT_NONE);
        pPuck->bVisible = 0;
    }
}

void DressedScene::TearDown()
{
    if (!mSaved)
        return;
    // Leaving comes before the restores, so the match is gone by the time the shared settings
    // change back.
    if (driver.InMatch())
        driver.Leave();
    pFEManager->mFEArea = eFE_NO_AREA;
    gDebugPickupAndPlayMode = mSavedPickupMode;
    pViewONE->SetBackgroundColour(mSavedBackdrop);
    tCameraManager::gameCamera = mSavedGameCamera;
    if (gDebugCameraController != nullptr)
        gDebugCameraController->bDrawRoof = mSavedDrawRoof;
}

// Null when the slot is empty or its player isn't a skater, so check the result before handing it
// to Place.
tPerson* DressedScene::Skater(int side, int slot)
{
    tPlayer* p = cMatchDriver::Player(side, slot);
    return p != nullptr && p->ObjectType == SKATER ? p : nullptr;
}

tPerson* DressedScene::Goalie(int side)
{
    tTeam* team = Side(side);
    return team != nullptr ? team->GetGoalie() : nullptr;
}

tPerson* DressedScene::Referee()
{
    return pReferee;
}

tPerson* DressedScene::Coach(int side)
{
    return side == 0 ? pHomeCoach : pAwayCoach;
}

void DressedScene::ShowOnly(std::initializer_list<tPerson*> people)
{
    ShowOnly(people.begin(), people.size());
}

// Sets visibility both ways: listed people are turned on, all others in the two line-ups, the
// referee and the coaches are turned off. A null in the list matches nobody, and a count of zero
// hides everyone.
void DressedScene::ShowOnly(const tPerson* const* people, size_t count)
{
    auto shown = [&](const tPerson* person) {
        for (size_t i = 0; i < count; ++i)
            if (people[i] == person)
                return true;
        return false;
    };
    for (int side = 0; side < 2; ++side) {
        tTeam* team = Side(side);
        if (team == nullptr)
            continue;
        for (tPlayer* p : team->m_aNowPlaying)
            if (p != nullptr)
                p->bVisible = shown(p) ? 1 : 0;
    }
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr)
            official->bVisible = shown(official) ? 1 : 0;
}

// Stands a person still at a spot on the ice. The person must not be null, and becomes visible
// even if ShowOnly had hidden them.
void DressedScene::Place(tPerson* person, float x, float y, unsigned short heading, int animationRow)
{
    person->bVisible = 1;
    person->Teleport(bVector3(x, y, 0.0f));
    person->SetOrientationT0(heading);
    person->SetOrientationT1(heading);
    // Current and desired directions are made equal, and below the desired spot is the present one
    // with zero speed, so no leftover goal asks the person to turn or skate away during the
    // settling frames.
    person->m_aCurrentBodyDirection = person->m_aDesiredBodyDirection = person->m_aDesiredDirection = heading;
    person->SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    person->m_fDesiredSpeed = 0.0f;
    person->m_vDesiredXY = bVector2(x, y);
    person->m_eCurrentAction = A_NONE;
    person->m_eCurrentDesire = D_NONE;
    person->NewAnimState(animationRow, true, false);
}

void DressedScene::Aim(float x, float y, float z, float distance, unsigned short elevation, unsigned short azimuth,
                       unsigned short fieldOfView)
{
    tCameraManager::SelectController(eCT_DEBUG, 0, 0);
    tDebugCameraController* camera = gDebugCameraController;
    camera->target[0] = x;
    camera->target[1] = y;
    camera->target[2] = z;
    camera->rho = distance;
    camera->theta = elevation;
    camera->phi = azimuth;
    // The vertical angle is three quarters of the horizontal: 0x2000 gives 0x1800. The product is
    // worked out as int, so it can't wrap at 16 bits before the division.
    camera->fovX = fieldOfView;
    // The screen is 4:3.
    camera->fovY = static_cast<unsigned short>(fieldOfView * 3 / 4);
    camera->Place();
}

// The match really advances by these frames, so two calls in a row don't show the same instant.
GoldenPicture DressedScene::Photograph()
{
    for (int n = 0; n < kSettleFrames; ++n)
        driver.RunFrame();
    return GoldenScreen();
}

// The crowd task gets its earlier state back afterwards, but the people stay hidden: call ShowOnly
// or Place before the next picture that needs them.
GoldenPicture DressedScene::PhotographEmpty()
{
    // Empty: no match people and no spectators in the stands.
    tTask* crowd = DrawCrowdTask;
    const int crowdWas = crowd != nullptr ? crowd->nEnabled : 0;
    if (crowd != nullptr)
        crowd->nEnabled = 0;
    ShowOnly({});
    GoldenPicture p = Photograph();
    if (crowd != nullptr)
        crowd->nEnabled = crowdWas;
    return p;
}

GoldenPicture DressedScene::PhotographStanding(std::initializer_list<Standing> people)
{
    std::vector<const tPerson*> shown;
    for (const Standing& s : people)
        shown.push_back(s.person);
    // Visibility is settled for everyone before anyone is placed. Each person then stands on the
    // line y = 0, apart from the others only by the x given.
    ShowOnly(shown.data(), shown.size());
    for (const Standing& s : people)
        Place(s.person, s.x, 0.0f, kUpTheIce, s.animationRow);
    return Photograph();
}

namespace dressed {

namespace {

// Bytes are counted from the low end: n = 1 of 0x80788CA0 is 0x8C.
int Channel(uint32_t pixel, int n)
{
    return static_cast<int>(pixel >> (8 * n) & 0xFF);
}

// The screen's pixel (0xAARRGGBB) as 0xRRGGBB.
uint32_t Rgb(uint32_t pixel)
{
    return static_cast<uint32_t>(Channel(pixel, 0)) << 16 | static_cast<uint32_t>(Channel(pixel, 1)) << 8 |
           static_cast<uint32_t>(Channel(pixel, 2));
}

} // namespace

// Finds the commonest coarse colour in the region, whose x1 and y1 are exclusive. The result is
// the middle of a colour step, not an exact pixel value, so compare it with some tolerance.
uint32_t DominantColour(const GoldenPicture& p, Region r)
{
    std::map<uint32_t, int> counts;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const uint32_t rgb = Rgb(p.at(x, y));
            // Each channel keeps its top three bits and takes the middle of its 32-wide step, so
            // 0x788CA0 counts as 0x7090B0. Pixels with all channels below 32 are left out, which
            // keeps near-black from winning.
            const uint32_t step = (rgb & 0xE0E0E0u) | 0x101010u;
            if ((rgb & 0xE0E0E0u) != 0)
                ++counts[step];
        }
    uint32_t best = 0;
    int most = 0;
    // The map runs in ascending order and only a larger count replaces the best, so a tie goes to
    // the lowest colour value. With nothing counted the result is 0.
    for (const auto& [colour, count] : counts)
        if (count > most)
            best = colour, most = count;
    return best;
}

// A pixel counts only if all three channels lie within the tolerance, limits included: with 16, a
// channel of 0x70 accepts 0x60 to 0x80.
int CountNear(const GoldenPicture& p, Region r, uint32_t rgb, int tolerance)
{
    int near = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const uint32_t c = Rgb(p.at(x, y));
            bool close = true;
            for (int n = 0; n < 3; ++n)
                close = close && std::abs(static_cast<int>(c >> (8 * n) & 0xFF) -
                                          static_cast<int>(rgb >> (8 * n) & 0xFF)) <= tolerance;
            near += close;
        }
    return near;
}

// A difference of exactly 8 still counts as equal. The region is read at the same coordinates in
// both pictures, so it must lie inside each.
int CountDifferent(const GoldenPicture& a, const GoldenPicture& b, Region r)
{
    int different = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            different += GoldenChannelDifference(a.at(x, y), b.at(x, y)) > 8;
    return different;
}

} // namespace dressed
