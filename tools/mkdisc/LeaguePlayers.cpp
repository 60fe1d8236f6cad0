// The league's players and rosters: every default team gets two goalies and
// 21 skaters of all positions, styles, ratings, builds and handedness, and a
// handful of players stay unsigned for the free-agent market.
#include <algorithm>
#include <cstring>
#include <string>

#include "Global/src/db/DBPlayers.h"
#include "tools/mkdisc/League.h"

namespace {

// Uids start well away from the table indexes, so that a mix-up of the two
// shows at once.
constexpr uint16_t kFirstUid = 101;
constexpr unsigned kUnsignedPlayers = 24;
// Junior players: not league players, so never on the free-agent list, and
// read without the league rescale.
constexpr uint16_t kFirstJuniorUid = 2100;
constexpr unsigned kJuniorPlayers = 4;

const char* const kOnsets[] = {"B", "K", "V", "D", "T", "M", "L", "St", "Gr", "H", "P", "R", "S", "Z", "F", "N", "Br", "J", "W", "Sk"};
const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ou", "ee", "ar", "or"};
const char* const kCodas[] = {"n", "rk", "ll", "ss", "x", "nd", "sk", "m", "rt", "ck", "r", "lt", "v", "ko"};

std::string Syllables(LeagueRandom& rnd, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        std::string onset = kOnsets[rnd.Below(std::size(kOnsets))];
        if (i > 0)
            onset[0] = static_cast<char>(onset[0] - 'A' + 'a');
        s += onset;
        s += kVowels[rnd.Below(std::size(kVowels))];
    }
    s += kCodas[rnd.Below(std::size(kCodas))];
    return s;
}

std::string LastName(LeagueRandom& rnd)
{
    std::string name = Syllables(rnd, rnd.Between(1, 2));
    // A few names carry the characters that the face-name hash folds.
    switch (rnd.Below(16)) {
    case 0: name = "O'" + name; break;
    case 1: name += "-" + Syllables(rnd, 1); break;
    case 2: name = "St. " + name; break;
    case 3: name = "Mac" + std::string(1, static_cast<char>(name[0] - 'A' + 'a')) + name.substr(1); break;
    default: break;
    }
    return name.substr(0, 16);
}

void SetText(char* dst, size_t size, const std::string& text)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(text.size(), size - 1));
}

uint8_t Rating(LeagueRandom& rnd, int centre, int bias)
{
    int v = centre + bias + rnd.Between(-12, 12);
    return static_cast<uint8_t>(std::clamp(v, 30, 99));
}

void SetRating(uint8_t* triple, uint8_t v)
{
    triple[0] = v;
    triple[1] = v;
    triple[2] = v;
}

// Play styles that suit each position.
uint8_t StyleFor(LeagueRandom& rnd, ePOSITION position)
{
    static const uint8_t kCentre[] = {3, 4, 5, 8};
    static const uint8_t kWing[] = {2, 3, 6, 8, 1};
    static const uint8_t kDefence[] = {0, 1, 5, 7};
    switch (position) {
    case eGOALIE: return static_cast<uint8_t>(rnd.Below(NUM_GOALIE_STYLES));
    case eCENTER: return kCentre[rnd.Below(std::size(kCentre))];
    case eWING: return kWing[rnd.Below(std::size(kWing))];
    default: return kDefence[rnd.Below(std::size(kDefence))];
    }
}

tFEPlayer MakePlayer(LeagueRandom& rnd, uint16_t uid, ePOSITION position, int strength, uint8_t jersey)
{
    tFEPlayer p;
    std::memset(&p, 0, sizeof p);
    p.uid = uid;
    p.nicknameID = uid;
    SetText(p.lastName, sizeof p.lastName, LastName(rnd));
    std::string first = Syllables(rnd, rnd.Between(1, 2));
    SetText(p.firstName, sizeof p.firstName, first);
    SetText(p.initial, sizeof p.initial, first.substr(0, 1) + ".");
    p.jerseyNum = jersey;
    p.position = static_cast<uint8_t>(position);
    p.country = static_cast<uint8_t>(rnd.Below(6));
    p.northAmerican = p.country < 2 ? 1 : 0;
    int inches = position == eDEFENSE ? rnd.Between(71, 79) : position == eGOALIE ? rnd.Between(70, 77)
                                                                                  : rnd.Between(67, 76);
    int pounds = position == eDEFENSE ? rnd.Between(195, 240) : rnd.Between(165, 225);
    p.heightIn = static_cast<uint8_t>(inches);
    p.heightCm = static_cast<uint8_t>((inches * 254 + 50) / 100);
    p.weightLbs = static_cast<uint16_t>(pounds);
    p.weightKg = static_cast<uint16_t>((pounds * 4536 + 5000) / 10000);
    p.leftRight = rnd.Below(5) < 3 ? 0 : 1;
    p.skinColor = static_cast<uint8_t>(rnd.Below(4));
    p.playStyle = StyleFor(rnd, position);

    const tFEStyle* style = position == eGOALIE ? gGoalieStyles[p.playStyle] : gPlayerStyles[p.playStyle];
    // A style's strong points (its ratings above 33) lift the player there.
    auto bias = [](int styleValue) { return (styleValue - 33) / 2; };
    SetRating(p.speed, Rating(rnd, strength, bias(style->speed)));
    SetRating(p.checking, Rating(rnd, strength, bias(style->checking)));
    SetRating(p.aggressive, Rating(rnd, strength, bias(style->aggression)));
    SetRating(p.passing, Rating(rnd, strength, bias(style->passing)));
    SetRating(p.shooting, Rating(rnd, strength, bias(style->shooting)));
    SetRating(p.balance, Rating(rnd, strength, 0));
    SetRating(p.stamina, Rating(rnd, strength, 0));
    cDBPlayers::CalcOverall(&p);

    p.visor = static_cast<uint8_t>(rnd.Below(2));
    p.stick = static_cast<uint8_t>(rnd.Below(4));
    p.headType = static_cast<uint8_t>(rnd.Below(8));
    p.skates = static_cast<uint8_t>(rnd.Below(4));
    p.headID = 255;
    p.favoriteShot = static_cast<uint8_t>(rnd.Below(4));
    return p;
}

}  // namespace

void MakeLeaguePlayers(League& league)
{
    LeagueRandom rnd(league.seed ^ 0x504C4159u);
    league.players.clear();
    league.rosters.clear();
    uint16_t uid = kFirstUid;

    for (unsigned team = 0; team < league.teamCount; ++team) {
        int strength = rnd.Between(52, 78);
        LeagueRoster roster;
        roster.fill(0xFFFF);
        size_t entries = 0;
        bool worn[100] = {};
        auto jersey = [&]() {
            unsigned n;
            do {
                n = 1 + rnd.Below(98);
            } while (worn[n]);
            worn[n] = true;
            return static_cast<uint8_t>(n);
        };

        std::vector<ePOSITION> positions = {eGOALIE, eGOALIE};
        for (int i = 0; i < 4; ++i)
            positions.push_back(eCENTER);
        for (int i = 0; i < 8; ++i)
            positions.push_back(eWING);
        for (int i = 0; i < 7; ++i)
            positions.push_back(eDEFENSE);
        for (int i = 0; i < 2; ++i)
            positions.push_back(static_cast<ePOSITION>(1 + rnd.Below(3)));
        // Skaters come in no particular order of position.
        for (size_t i = positions.size() - 1; i > 2; --i)
            std::swap(positions[i], positions[2 + rnd.Below(static_cast<unsigned>(i - 1))]);

        for (ePOSITION position : positions) {
            league.players.push_back(MakePlayer(rnd, uid, position, strength, jersey()));
            roster[entries++] = uid++;
        }
        league.rosters.push_back(roster);
    }

    // The free agents' jerseys are drawn before their strengths, each in a
    // statement of its own: within one call's arguments the order would be
    // the compiler's, and the disc must not depend on which one built it.
    for (unsigned i = 0; i < kUnsignedPlayers; ++i) {
        ePOSITION position = i % 8 == 0 ? eGOALIE : static_cast<ePOSITION>(1 + i % 3);
        const uint8_t jersey = static_cast<uint8_t>(1 + rnd.Below(98));
        const int strength = rnd.Between(45, 70);
        league.players.push_back(MakePlayer(rnd, uid++, position, strength, jersey));
    }
    for (unsigned i = 0; i < kJuniorPlayers; ++i) {
        ePOSITION position = static_cast<ePOSITION>(1 + i % 3);
        const uint8_t jersey = static_cast<uint8_t>(1 + rnd.Below(98));
        const int strength = rnd.Between(45, 70);
        league.players.push_back(MakePlayer(rnd, static_cast<uint16_t>(kFirstJuniorUid + i), position, strength, jersey));
    }
}
