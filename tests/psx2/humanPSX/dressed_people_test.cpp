// The people of a match dressed by the match: two league teams' skaters
// seen from behind with their numbers and surnames on their backs, a goalie
// in his gear, the referee and a coach, and the pond's characters, each
// photographed through the main loop from a camera placed on purpose at
// centre ice.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "Global/src/ai/person.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBPlayers.h"
#include "tests/psx2/humanPSX/DressedScene.h"

namespace {

using dressed::Region;

// The camera's azimuths: a person standing up the ice (facing +y) is seen
// from behind by a camera at -y, from the front by one at +y.
constexpr unsigned short kFromBelow = 0xC000;
constexpr unsigned short kFromAbove = 0x4000;
constexpr unsigned short kLowCamera = 0x0600;
constexpr unsigned short kNarrowLens = 0x2000;

using DressedPeople = DressedScene;

TEST_F(DressedPeople, HomeAndAwaySkatersFromBehind)
{
    tPerson* home = Skater(0, 0);
    tPerson* away = Skater(1, 0);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    ASSERT_NE(home->pRosterEntry, nullptr);
    ASSERT_NE(away->pRosterEntry, nullptr);
    // Two players whose surnames differ, so that the backs cannot pass for
    // one texture drawn twice.
    ASSERT_NE(std::strcmp(home->pRosterEntry->lastName, away->pRosterEntry->lastName), 0);
    Aim(0.0f, 0.0f, 1.3f, 3.4f, kLowCamera, kFromBelow, kNarrowLens);
    const GoldenPicture empty = PhotographEmpty();
    const GoldenPicture p = PhotographStanding({{home, -0.65f}, {away, 0.65f}});

    // The middle of their backs, where the name and number are stamped,
    // the home player on the left.
    const Region homeBack{20, 215, 110, 285}, awayBack{425, 260, 495, 320};
    EXPECT_GT(dressed::CountDifferent(p, empty, homeBack), homeBack.Area() * 9 / 10);
    EXPECT_GT(dressed::CountDifferent(p, empty, awayBack), awayBack.Area() * 9 / 10);
    const uint32_t homeJersey = dressed::DominantColour(p, homeBack);
    const uint32_t awayJersey = dressed::DominantColour(p, awayBack);
    EXPECT_NE(homeJersey, awayJersey) << std::hex << homeJersey;
    // Each back shows more than its jersey's colour: the number and the
    // name stamped on it.
    for (const auto& [back, jersey] : {std::pair{homeBack, homeJersey}, std::pair{awayBack, awayJersey}}) {
        const int plain = dressed::CountNear(p, back, jersey, 40);
        EXPECT_LT(plain, back.Area() * 9 / 10) << std::hex << jersey;
        EXPECT_GT(plain, back.Area() / 2) << std::hex << jersey;
    }
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_skaters_back.png");
}

TEST_F(DressedPeople, GoalieInHisGear)
{
    tPerson* goalie = Goalie(0);
    ASSERT_NE(goalie, nullptr);
    Aim(0.0f, 0.0f, 0.8f, 6.0f, kLowCamera, kFromAbove, kNarrowLens);
    const GoldenPicture empty = PhotographEmpty();
    // Facing the camera.
    const GoldenPicture p = PhotographStanding({{goalie, 0.0f, ANM_RDY_IDLE}});

    // His pads from the knees down, his mask, and his stick's blade on the
    // ice in front of him.
    const Region pads{205, 290, 310, 360}, mask{240, 100, 272, 150}, blade{215, 385, 285, 410};
    EXPECT_GT(dressed::CountDifferent(p, empty, pads), pads.Area() * 6 / 10);
    EXPECT_GT(dressed::CountDifferent(p, empty, mask), mask.Area() / 2);
    EXPECT_GT(dressed::CountDifferent(p, empty, blade), blade.Area() / 5);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_goalie.png");
}

TEST_F(DressedPeople, RefereeAndCoach)
{
    tPerson* referee = Referee();
    tPerson* coach = Coach(0);
    ASSERT_NE(referee, nullptr);
    ASSERT_NE(coach, nullptr);
    Aim(0.0f, 0.0f, 1.0f, 6.5f, kLowCamera, kFromAbove, kNarrowLens);
    const GoldenPicture empty = PhotographEmpty();
    // Facing the camera: the referee on the left of the picture.
    const GoldenPicture p = PhotographStanding({{referee, 0.7f}, {coach, -0.7f}});

    // Chest to knees of each.
    const Region refereeBody{110, 160, 175, 320}, coachBody{340, 160, 405, 320};
    EXPECT_GT(dressed::CountDifferent(p, empty, refereeBody), refereeBody.Area() * 6 / 10);
    // The coach is dressed, not only his head, hands and feet.
    EXPECT_GT(dressed::CountDifferent(p, empty, coachBody), coachBody.Area() * 6 / 10);
    // The referee's stripes: dark and light on the same shirt.
    const Region shirt{110, 160, 175, 230};
    EXPECT_GT(dressed::CountNear(p, shirt, 0x101010, 40), shirt.Area() / 10);
    EXPECT_GT(dressed::CountNear(p, shirt, 0xD0D0D0, 48), shirt.Area() / 10);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_referee_coach.png");
}

// The pond: its characters instead of league players, the home side's
// kid and the away side's brat.
class DressedInThePond : public DressedScene {
protected:
    unsigned FantasyArena() const override { return 82; }
};

TEST_F(DressedInThePond, TheSidesAreItsCharacters)
{
    tPerson* home = Skater(0, 0);
    tPerson* away = Skater(1, 0);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    Aim(0.0f, 0.0f, 0.9f, 5.0f, kLowCamera, kFromAbove, kNarrowLens);
    const GoldenPicture empty = PhotographEmpty();
    // Facing the camera: the home character on the left of the picture.
    const GoldenPicture p = PhotographStanding({{home, 0.65f}, {away, -0.65f}});

    // Their shirts.
    const Region homeBody{95, 115, 145, 200}, awayBody{360, 145, 415, 225};
    EXPECT_GT(dressed::CountDifferent(p, empty, homeBody), homeBody.Area() * 9 / 10);
    EXPECT_GT(dressed::CountDifferent(p, empty, awayBody), awayBody.Area() * 9 / 10);
    // Two characters, not one player twice.
    EXPECT_NE(dressed::DominantColour(p, homeBody), dressed::DominantColour(p, awayBody));
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_fantasy_pond.png");
}

} // namespace
