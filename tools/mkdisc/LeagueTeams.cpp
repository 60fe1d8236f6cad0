// The league's teams with their default lines and line-ups, made from the
// rosters that MakeLeaguePlayers drew. Names and arenas are invented.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "tools/mkdisc/League.h"

namespace {

// Gives every team of a League a record, a default line-up and a first line, one of each per team,
// so that the three lists share the team number as index. The names follow from the team number
// alone, while ratings, colours and honours are drawn from a generator seeded from the league
// seed. MakeLeagueTeams then ranks each roster by overall rating and deals the players out by
// position. The players and rosters must therefore be filled beforehand.
const char* const kCityStarts[] = {"Port", "North", "South", "East", "West", "Lake", "Fort", "New", "Grand", "Red",
                                   "Iron", "Silver", "Cedar", "Stone", "Frost", "Maple"};
const char* const kCityEnds[] = {"haven", "field", "ford", "ridge", "bury", "view", "wick", "dale", "mouth", "brook",
                                 "ton", "crest", "vale", "burg"};
// There are 32 nicknames and MakeTeam steps through them by 7, which shares no factor with 32, so
// the first 32 teams all get different ones. A change in the length of this list needs a fresh
// look at that step.
const char* const kNicknames[] = {"Otters",   "Lynx",     "Comets",  "Gales",    "Harriers", "Bison",   "Narwhals",
                                  "Anvils",   "Ravens",   "Pilots",  "Glaciers", "Wolverines", "Herons", "Mariners",
                                  "Thunder",  "Falcons",  "Badgers", "Pioneers", "Blizzard", "Voyageurs", "Stags",
                                  "Sentinels", "Rockets", "Huskies", "Icebreakers", "Lumberjacks", "Wardens", "Kestrels",
                                  "Owls",     "Marauders", "Pumas",  "Eclipse"};

void SetText(char* dst, size_t size, const std::string& text)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

// Changes ASCII letters only, so the result doesn't depend on the locale.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Each random field takes one draw in a statement of its own, which fixes the order. A draw added
// or removed here shifts the values of every later field and team.
tFETeam MakeTeam(LeagueRandom& rnd, unsigned index)
{
    tFETeam t;
    std::memset(&t, 0, sizeof t);
    t.id = index;
    // Teams 16 apart share a first half but get different endings: team 3 is "Eastfield" and team
    // 19 "Eastvale".
    std::string city = std::string(kCityStarts[index % std::size(kCityStarts)]) +
                       kCityEnds[(index / std::size(kCityStarts) + index * 5) % std::size(kCityEnds)];
    std::string nick = kNicknames[(index * 7) % std::size(kNicknames)];
    // The nicknames repeat from team 32 on, and the prefix tells them apart: team 5 is "Gales",
    // team 37 "All-Gales".
    if (index >= std::size(kNicknames))
        nick = "All-" + nick;
    SetText(t.city, sizeof t.city, city);
    SetText(t.name, sizeof t.name, nick);
    SetText(t.fullName, sizeof t.fullName, city + " " + nick);
    // Two letters of the city and the last of the nickname: Porthaven Otters give "POS".
    std::string abbr = Upper(city.substr(0, 2)) + Upper(nick.substr(nick.size() - 1, 1));
    SetText(t.abbr, sizeof t.abbr, abbr);
    SetText(t.stadium, sizeof t.stadium, city + " " + (index % 2 ? "Arena" : "Gardens"));
    SetText(t.hometown, sizeof t.hometown, city);
    // The 30 league teams fill divisions 0 to 5 with five each, in order; the remaining teams are
    // only spread over the valid numbers.
    t.division = static_cast<uint8_t>(index < kLeagueLeagueTeams ? index / 5 : index % NUM_DIVISIONS);
    t.numUniforms = static_cast<uint8_t>(rnd.Between(2, 3));
    // The file keeps the hot spot 8 higher than the game uses it.
    t.hotSpotX = static_cast<int8_t>(8 + rnd.Between(-4, 4));
    t.hotSpotY = static_cast<int8_t>(rnd.Between(-4, 4));
    t.sprayStartR = static_cast<uint8_t>(rnd.Between(180, 255));
    t.sprayStartG = static_cast<uint8_t>(rnd.Between(180, 255));
    t.sprayStartB = 255;
    t.sprayStartA = 128;
    t.sprayEndR = 255;
    t.sprayEndG = 255;
    t.sprayEndB = 255;
    t.sprayEndA = 0;
    t.established = static_cast<uint8_t>(rnd.Between(17, 103));  // years after 1900
    t.velmontCups = static_cast<uint8_t>(rnd.Below(5));
    // Each count builds on the one before, so a team never has more cups than conference titles,
    // nor more of those than division titles. The most possible are 4, 6 and 10.
    t.conferenceChamps = static_cast<uint8_t>(t.velmontCups + rnd.Below(3));
    t.divisionChamps = static_cast<uint8_t>(t.conferenceChamps + rnd.Below(5));
    t.check = static_cast<uint8_t>(rnd.Between(50, 95));
    t.deke = static_cast<uint8_t>(rnd.Between(50, 95));
    t.coaching = static_cast<uint8_t>(rnd.Between(50, 95));
    t.experience = static_cast<uint8_t>(rnd.Between(40, 95));
    return t;
}

}  // namespace

void MakeLeagueTeams(League& league)
{
    LeagueRandom rnd(league.seed ^ 0x5445414Du);
    league.teams.clear();
    league.lines.clear();
    league.lineups.clear();
    // Holds pointers into league.players, so that list must not grow or be reordered while the map
    // is in use.
    std::map<uint16_t, const tFEPlayer*> byUid;
    for (const tFEPlayer& p : league.players)
        byUid[p.uid] = &p;

    for (unsigned i = 0; i < league.teamCount; ++i) {
        league.teams.push_back(MakeTeam(rnd, i));

        // The roster's players by position, best first.
        std::vector<const tFEPlayer*> goalies, centres, wings, defence;
        // With no roster the groups stay empty, and all places come out as 0xFFFF.
        if (i < league.rosters.size()) {
            for (uint16_t uid : league.rosters[i]) {
                auto it = byUid.find(uid);
                // Empty roster places end here, as no player carries uid 0xFFFF.
                if (it == byUid.end())
                    continue;
                const tFEPlayer* p = it->second;
                switch (p->position) {
                case eGOALIE: goalies.push_back(p); break;
                case eCENTER: centres.push_back(p); break;
                case eWING: wings.push_back(p); break;
                default: defence.push_back(p); break;
                }
            }
        }
        auto best = [](const tFEPlayer* a, const tFEPlayer* b) { return a->overall > b->overall; };
        // A stable sort keeps equal ratings in roster order; otherwise the disc could differ with
        // the library that built it.
        for (auto* group : {&goalies, &centres, &wings, &defence})
            std::stable_sort(group->begin(), group->end(), best);
        // Past the end of a group it gives the empty mark, so the loops below need no checks for a
        // short roster.
        auto uidOf = [](const std::vector<const tFEPlayer*>& g, size_t n) {
            return n < g.size() ? g[n]->uid : static_cast<uint16_t>(0xFFFF);
        };

        tFELineup lineup;
        std::memset(&lineup, 0xFF, sizeof lineup);
        for (int l = 0; l < 4; ++l) {
            lineup.forwards[l].skaters[0] = uidOf(centres, l);
            lineup.forwards[l].skaters[1] = uidOf(wings, 2 * l);
            lineup.forwards[l].skaters[2] = uidOf(wings, 2 * l + 1);
        }
        for (int d = 0; d < 3; ++d) {
            lineup.defense[d].skaters[0] = uidOf(defence, 2 * d);
            lineup.defense[d].skaters[1] = uidOf(defence, 2 * d + 1);
        }
        lineup.goalie = uidOf(goalies, 0);
        league.lineups.push_back(lineup);

        // The first line and goalie; every seventh team leaves a place or
        // two for the game to fill from its best players.
        tFELine line;
        line.players[0] = lineup.forwards[0].skaters[0];
        line.players[1] = lineup.forwards[0].skaters[1];
        line.players[2] = lineup.forwards[0].skaters[2];
        line.players[3] = lineup.defense[0].skaters[0];
        line.players[4] = lineup.defense[0].skaters[1];
        line.goalie = lineup.goalie;
        // Applies to teams 3, 10, 17 and so on. Only the line loses its places; the line-up pushed
        // above stays full.
        if (i % 7 == 3) {
            line.players[1] = 0xFFFF;
            line.goalie = 0xFFFF;
        }
        league.lines.push_back(line);
    }
}
