// The people of a match dressed by the match: two league teams' skaters
// seen from behind with their numbers and surnames on their backs, a goalie
// in his gear, the referee and a coach, each photographed through the main
// loop from a camera placed on purpose at centre ice.
#include <gtest/gtest.h>

#include <cstdio>

#include "Global/src/ai/person.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/db/DBPlayers.h"
#include "tests/people/DressedScene.h"

namespace {

using dressed::Region;

// Headings and the camera's azimuths: a person facing +y is seen from
// behind by a camera at -y, from the front by one at +y.
constexpr unsigned short kUpTheIce = 0x4000;
constexpr unsigned short kDownTheIce = 0xC000;
constexpr unsigned short kFromBelow = 0xC000;
constexpr unsigned short kLowCamera = 0x0600;
constexpr unsigned short kNarrowLens = 0x2000;

class DressedPeople : public DressedScene {
protected:
    // Nobody on the ice: what the same camera sees without the people.
    GoldenPicture Empty()
    {
        ShowOnly({});
        return Photograph();
    }
};

TEST_F(DressedPeople, HomeAndAwaySkatersFromBehind)
{
    tPerson* home = Skater(0, 0);
    tPerson* away = Skater(1, 0);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    ASSERT_NE(home->pRosterEntry, nullptr);
    ASSERT_NE(away->pRosterEntry, nullptr);
    Aim(0.0f, 0.0f, 1.05f, 4.2f, kLowCamera, kFromBelow, kNarrowLens);
    const GoldenPicture empty = Empty();
    ShowOnly({home, away});
    Place(home, -0.65f, 0.0f, kUpTheIce, ANM_STAND);
    Place(away, 0.65f, 0.0f, kUpTheIce, ANM_STAND);
    const GoldenPicture p = Photograph();

    // Their backs, the home player on the left.
    const Region homeBack{150, 150, 230, 260}, awayBack{282, 150, 362, 260};
    EXPECT_GT(dressed::CountDifferent(p, empty, homeBack), 4000);
    EXPECT_GT(dressed::CountDifferent(p, empty, awayBack), 4000);
    const uint32_t homeJersey = dressed::DominantColour(p, homeBack);
    const uint32_t awayJersey = dressed::DominantColour(p, awayBack);
    EXPECT_NE(homeJersey, awayJersey) << std::hex << homeJersey;
    // Each back shows more than its jersey's colour: the number and the
    // name stamped on it.
    for (const auto& [back, jersey] : {std::pair{homeBack, homeJersey}, std::pair{awayBack, awayJersey}}) {
        const int area = (back.x1 - back.x0) * (back.y1 - back.y0);
        const int plain = dressed::CountNear(p, back, jersey, 40);
        EXPECT_LT(plain, area * 9 / 10) << std::hex << jersey;
    }
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_skaters_back.png");
}

TEST_F(DressedPeople, GoalieInHisGear)
{
    tPerson* goalie = Goalie(0);
    ASSERT_NE(goalie, nullptr);
    Aim(0.0f, 0.0f, 0.8f, 4.0f, kLowCamera, kUpTheIce, kNarrowLens);
    const GoldenPicture empty = Empty();
    ShowOnly({goalie});
    Place(goalie, 0.0f, 0.0f, kUpTheIce, ANM_RDY_IDLE);
    const GoldenPicture p = Photograph();

    // Pads low in the middle of the picture, the mask at the top of him.
    const Region pads{190, 290, 322, 400}, mask{226, 90, 286, 170};
    EXPECT_GT(dressed::CountDifferent(p, empty, pads), 3000);
    EXPECT_GT(dressed::CountDifferent(p, empty, mask), 600);
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_goalie.png");
}

TEST_F(DressedPeople, RefereeAndCoach)
{
    tPerson* referee = Referee();
    tPerson* coach = Coach(0);
    ASSERT_NE(referee, nullptr);
    ASSERT_NE(coach, nullptr);
    Aim(0.0f, 0.0f, 1.0f, 4.6f, kLowCamera, kUpTheIce, kNarrowLens);
    const GoldenPicture empty = Empty();
    ShowOnly({referee, coach});
    // Facing the camera: the referee on the left of the picture.
    Place(referee, 0.7f, 0.0f, kDownTheIce, ANM_STAND);
    Place(coach, -0.7f, 0.0f, kDownTheIce, ANM_STAND);
    const GoldenPicture p = Photograph();

    const Region refereeBody{150, 140, 230, 300}, coachBody{282, 140, 362, 300};
    EXPECT_GT(dressed::CountDifferent(p, empty, refereeBody), 4000);
    EXPECT_GT(dressed::CountDifferent(p, empty, coachBody), 4000);
    // The referee's stripes: dark and light on the same shirt.
    EXPECT_GT(dressed::CountNear(p, refereeBody, 0x101010, 40), 300);
    EXPECT_GT(dressed::CountNear(p, refereeBody, 0xE8E8E8, 40), 300);
    EXPECT_NE(dressed::DominantColour(p, refereeBody), dressed::DominantColour(p, coachBody));
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_referee_coach.png");
}

// The pond: its characters instead of league players, the home side's
// kid and the away side's brat, and the referee in the working character.
class DressedInThePond : public DressedScene {
protected:
    unsigned Arena() const override { return 82; }
};

TEST_F(DressedInThePond, TheSidesAreItsCharacters)
{
    tPerson* home = Skater(0, 0);
    tPerson* away = Skater(1, 0);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(away, nullptr);
    Aim(0.0f, 0.0f, 0.9f, 4.2f, kLowCamera, kUpTheIce, kNarrowLens);
    ShowOnly({});
    const GoldenPicture empty = Photograph();
    ShowOnly({home, away});
    // Facing the camera: the home character on the right of the picture.
    Place(home, 0.65f, 0.0f, kDownTheIce, ANM_STAND);
    Place(away, -0.65f, 0.0f, kDownTheIce, ANM_STAND);
    const GoldenPicture p = Photograph();

    const Region awayBody{150, 120, 230, 320}, homeBody{282, 120, 362, 320};
    EXPECT_GT(dressed::CountDifferent(p, empty, homeBody), 4000);
    EXPECT_GT(dressed::CountDifferent(p, empty, awayBody), 4000);
    // Two characters, not one player twice.
    EXPECT_NE(dressed::DominantColour(p, homeBody), dressed::DominantColour(p, awayBody));
    ExpectMatchesGolden(p, KREXPRO_TEST_DATA_DIR, "dressed_fantasy_pond.png");
}

} // namespace
