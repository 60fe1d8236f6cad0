// The arena's set-up and tear-down around a match. No arena geometry,
// crowd or ice is loaded yet: a match needs only the people renderer's
// teams set down when it ends.
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/stadium/Stadium.h"

void SetUpStadium(unsigned int stadNum)
{
    ++gStadiumCounts.setUp;
    gStadiumCounts.lastSetUp = stadNum;
}

void CleanUpStadium()
{
    ++gStadiumCounts.cleanUp;
    Human.SetdownTeams();
}
