/*
 * Answers which historic jerseys a team has from one constant table, keyed by the pair of team and
 * jersey id. The count walks the table directly, while the two text getters share Find and differ
 * only in the field they return. Nothing here changes state, so the calls can come in any order.
 * The array size is fixed in the header: with fewer rows than that, the rest would be zero-filled
 * and count as jerseys of team 0.
 */
#include "Global/src/jerseys/HeritageJerseyMananger.h"

// Grouped by team in team order, each team's jerseys oldest first.
const tHeritageJersey HeritageJerseyMananger::s_jerseys[NUM_HERITAGE_JERSEYS] = {
    {0, JID_Heritage1, "95", "1995"},
    {0, JID_Heritage2, "98", "1998"},
    {2, JID_Heritage1, "70", "1970"},
    {2, JID_Heritage2, "86", "1986"},
    {3, JID_Heritage1, "70", "1970"},
    {3, JID_Heritage2, "71", "1971"},
    {4, JID_Heritage1, "72", "1972"},
    {4, JID_Heritage2, "73", "1973"},
    {4, JID_Heritage3, "80", "1980"},
    {4, JID_Heritage4, "81", "1981"},
    {4, JID_Heritage5, "94", "1994"},
    {6, JID_Heritage1, "35", "1935"},
    {6, JID_Heritage2, "43", "1943"},
    {7, JID_Heritage1, "80", "1980"},
    {7, JID_Heritage2, "81", "1981"},
    {9, JID_Heritage1, "67", "1967"},
    {9, JID_Heritage2, "76", "1976"},
    {9, JID_Heritage3, "77", "1977"},
    {9, JID_Heritage4, "90", "1990"},
    {9, JID_Heritage5, "93", "1993"},
    {9, JID_Heritage6, "94", "1994"},
    {10, JID_Heritage1, "42", "1942"},
    {10, JID_Heritage2, "55", "1955"},
    {11, JID_Heritage1, "79", "1979"},
    {11, JID_Heritage2, "80", "1980"},
    {13, JID_Heritage1, "68", "1968"},
    {13, JID_Heritage2, "88", "1988"},
    {15, JID_Heritage1, "23", "1923"},
    {15, JID_Heritage2, "45", "1945"},
    {17, JID_Heritage1, "74", "1974"},
    {17, JID_Heritage2, "76", "1976"},
    {17, JID_Heritage3, "82", "1982"},
    {18, JID_Heritage1, "96", "1996"},
    {18, JID_Heritage2, "97", "1997"},
    {19, JID_Heritage1, "28", "1928"},
    {19, JID_Heritage2, "77", "1977"},
    {20, JID_Heritage1, "18", "1918"},
    {20, JID_Heritage2, "93", "1993"},
    {21, JID_Heritage1, "67", "1967"},
    {21, JID_Heritage2, "85", "1985"},
    {22, JID_Heritage1, "80", "1980"},
    {22, JID_Heritage2, "93", "1993"},
    {22, JID_Heritage3, "94", "1994"},
    {22, JID_Heritage4, "02", "2002"},
    {23, JID_Heritage1, "67", "1967"},
    {23, JID_Heritage2, "80", "1980"},
    {23, JID_Heritage3, "91", "1991"},
    {23, JID_Heritage4, "92", "1992"},
    {23, JID_Heritage5, "95", "1995"},
    {24, JID_Heritage1, "74", "1974"},
    {24, JID_Heritage2, "91", "1991"},
    {25, JID_Heritage1, "87", "1987"},
    {25, JID_Heritage2, "92", "1992"},
    {25, JID_Heritage3, "94", "1994"},
    {26, JID_Heritage1, "95", "1995"},
    {27, JID_Heritage1, "27", "1927"},
    {27, JID_Heritage2, "28", "1928"},
    {27, JID_Heritage3, "77", "1977"},
    {28, JID_Heritage1, "70", "1970"},
    {28, JID_Heritage2, "82", "1982"},
    {28, JID_Heritage3, "94", "1994"},
    {29, JID_Heritage1, "74", "1974"},
    {29, JID_Heritage2, "97", "1997"},
};

// A team's ids run without gaps from JID_Heritage1, so a count of n means ids JID_Heritage1 to
// JID_Heritage1 + n - 1 exist. Team 4 gives 5, ids 3 to 7; a new row must keep this run unbroken.
unsigned HeritageJerseyMananger::GetHeritageJerseyCount(unsigned int team)
{
    unsigned count = 0;
    for (const tHeritageJersey& row : s_jerseys)
        if (row.teamID == team)
            ++count;
    return count;
}

// Each pair occurs once in the table, so the first match is the only one. Home, away, third and
// custom ids have no rows and end in null.
const tHeritageJersey* HeritageJerseyMananger::Find(unsigned int team, JerseyID jersey)
{
    for (const tHeritageJersey& row : s_jerseys)
        if (row.teamID == team && row.jerseyID == jersey)
            return &row;
    return nullptr;
}

// The text belongs to the static table, so it stays valid and must not be freed. The code alone
// does not identify a jersey: "80" occurs for teams 4, 7, 11, 22 and 23.
const char* HeritageJerseyMananger::GetResourceName(unsigned int team, JerseyID jersey)
{
    const tHeritageJersey* row = Find(team, jersey);
    return row != nullptr ? row->resourceName : nullptr;
}

// Team 22 with JID_Heritage4 gives "2002", where the resource name is "02".
const char* HeritageJerseyMananger::GetDescription(unsigned int team, JerseyID jersey)
{
    const tHeritageJersey* row = Find(team, jersey);
    return row != nullptr ? row->description : nullptr;
}
