// People dressed for a match, photographed through the program's own
// frame: the program started on the test disc and a season match between
// two league teams entered as the front end enters it (the jerseys, the
// render set-up and the teams' textures are the match's own), play let
// run to its first live play, and then the people the test wants placed
// on the ice, standing, everybody else out of the picture, and the free
// camera placed to look at them, before a plain backdrop. The frame is
// drawn by the main loop's tasks and read back from the screen.
//
// The goldens are each test's picture in a program of its own, as CTest
// runs them: a match entered after another in the same program picks its
// coaches and its crowd at random again, and its people's poses need not
// come out the same. A test program that runs several tests runs each of
// these in a child of its own (tests/common/ProgramOfItsOwn.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include "Global/src/animation/animlist.h"
#include "tests/common/Golden.h"
#include "tests/system/match/MatchDriver.h"

class tPerson;

class DressedScene : public ::testing::Test {
protected:
    // The driver's season match: home and away by league table index.
    static constexpr unsigned kHomeTeam = 5;
    static constexpr unsigned kAwayTeam = 12;

    void SetUp() override;
    void TearDown() override;
    // The match was entered here (not run in a child, nor failed to start):
    // what a test's own fixture keeps and puts back is there to be kept.
    bool Prepared() const { return mSaved && !HasFatalFailure(); }

    // A fantasy arena (81 the park, 82 the pond, 83 the roller rink) is
    // reached the way the front end reaches it, as a pick-up-and-play
    // match; 0 plays the season match in the home team's arena.
    virtual unsigned FantasyArena() const { return 0; }

    // The side's player in that slot of those now playing (the goalie is
    // the side's goalie whatever his slot); null when there is none.
    static tPerson* Skater(int side, int slot);
    static tPerson* Goalie(int side);
    static tPerson* Referee();
    static tPerson* Coach(int side);

    // Only these people are drawn from now on; each is put where the test
    // places him with Place.
    static void ShowOnly(std::initializer_list<tPerson*> people);
    // Standing at (x, y) facing `heading` (0 along +x, 0x4000 along +y),
    // doing nothing, in the animation of that row.
    static void Place(tPerson* person, float x, float y, unsigned short heading, int animationRow);

    // The free camera looking at (x, y, z) from `distance` metres, raised
    // `elevation` and turned `azimuth` round the target (0: from +x, 0x4000:
    // from +y), with its horizontal field of view.
    static void Aim(float x, float y, float z, float distance, unsigned short elevation, unsigned short azimuth,
                    unsigned short fieldOfView);

    // A few frames of the main loop, so that what was placed is drawn and
    // shown, and the picture on screen then.
    GoldenPicture Photograph();

    // Nobody on the ice: what the same camera sees without the people.
    GoldenPicture PhotographEmpty();

    // A person standing at (x, 0) facing up the ice (+y), in the animation
    // of that row.
    struct Standing {
        tPerson* person;
        float x;
        int animationRow = ANM_STAND;
    };
    // Only these people shown, each placed in turn, and the picture then.
    GoldenPicture PhotographStanding(std::initializer_list<Standing> people);

    cMatchDriver driver;

private:
    static void ShowOnly(const tPerson* const* people, size_t count);

    bool mSaved = false;  // what TearDown puts back was kept
    uint32_t mSavedPickupMode = 0;
    unsigned mSavedBackdrop = 0;
    int mSavedGameCamera = 0;
    unsigned char mSavedDrawRoof = 1;
};

namespace dressed {

// Picture regions and colours, for the checks that do not need the golden.
struct Region {
    int x0, y0, x1, y1;

    int Area() const { return (x1 - x0) * (y1 - y0); }
};

// The colour most of the region's pixels come nearest to, in steps of 32
// per channel (0xRRGGBB of the step's middle); black is left out.
uint32_t DominantColour(const GoldenPicture& p, Region r);
// Pixels of the region within `tolerance` per channel of the colour.
int CountNear(const GoldenPicture& p, Region r, uint32_t rgb, int tolerance);
// Where the picture is not the same in the two pictures.
int CountDifferent(const GoldenPicture& a, const GoldenPicture& b, Region r);

} // namespace dressed
