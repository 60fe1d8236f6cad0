// The season modes' stores as the save tests and the save-image fuzz targets
// drive them: the season and the two kinds of bracket themselves (the save
// images need none of their rules), started and ended the way the modes do,
// and their saved fields as comparable bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Global/src/db/DBSeasonModes.h"

namespace dbtest {

class FakeSeasonModes {
public:
    FakeSeasonModes() = default;
    FakeSeasonModes(const FakeSeasonModes&) = delete;
    FakeSeasonModes& operator=(const FakeSeasonModes&) = delete;
    ~FakeSeasonModes() { EndAll(); }

    static cDBSeason* Season() { return cDBSeason::mDBSeasonInstance; }
    // The bracket that runs, when it is of that kind.
    static cDBDataTree* Bracket(eTourneyType type)
    {
        cDBDataTree* b = cDBDataTree::mDBDataTreeInstance;
        return b && cDBDataTree::mType == type ? b : nullptr;
    }
    static cDBDataTree* AnyBracket() { return cDBDataTree::mDBDataTreeInstance; }

    // Each enters the database's backup mode, as the modes' own stores do.
    static cDBSeason* StartSeason() { return new cDBSeason; }
    static cDBDataTree* StartPlayoff() { return new cDBPlayoff(7, 16); }
    static cDBDataTree* StartTourney() { return new cDBTourney(7, 16); }

    // The modes end: the bracket, then the season, each leaving backup mode.
    static void EndAll()
    {
        delete cDBDataTree::mDBDataTreeInstance;
        delete cDBSeason::mDBSeasonInstance;
    }

    // The fields a season image carries of the season.
    static std::vector<uint8_t> SavedFields(const cDBSeason* s)
    {
        std::vector<uint8_t> v;
        Add(v, s->mTeams);
        Add(v, s->mUserTeams);
        Add(v, s->mConferences);
        Add(v, s->mDivisions);
        Add(v, s->mTeamStats);
        Add(v, s->mPlayoffLength);
        Add(v, s->mTradeLogic);
        Add(v, s->mTradeDeadline);
        return v;
    }
    // The fields a season or tournament image carries of a bracket.
    static std::vector<uint8_t> SavedFields(const cDBDataTree* b)
    {
        std::vector<uint8_t> v;
        Add(v, b->mTeams);
        Add(v, b->mUserTeams);
        Add(v, b->mTeamStats);
        Add(v, b->mConferences);
        Add(v, b->mGroups);
        Add(v, b->mMatchups);
        Add(v, b->mBestOfGamesCount);
        Add(v, b->mCurrentRound);
        return v;
    }

private:
    template <class T>
    static void Add(std::vector<uint8_t>& v, const T& field)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&field);
        v.insert(v.end(), p, p + sizeof field);
    }
};

}  // namespace dbtest
