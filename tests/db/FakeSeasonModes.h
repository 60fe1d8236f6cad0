// A stand-in for the season modes that keeps the season and bracket state
// the save images carry, for the save tests and the save-image fuzz targets.
#pragma once

#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBSaveImages.h"

namespace dbtest {

class FakeSeasonModes : public cDBSeasonModesLink {
public:
    bool season = false;
    bool bracket = false;
    eTourneyType bracketType = eTourney_PLAYOFF;
    unsigned createdSeries = 0;  // series length the bracket was made with
    tSeasonSaveState seasonState = {};
    tBracketSaveState bracketState = {};
    int calcCalls = 0;

    bool GetSeason(tSeasonSaveState* out) override
    {
        if (season)
            *out = seasonState;
        return season;
    }
    void PutSeason(const tSeasonSaveState& in) override
    {
        if (!season) {
            season = true;
            pDBManager->BackupMode();
        }
        seasonState = in;
    }
    void CalcSeasonTeamAttributes() override { ++calcCalls; }
    bool HasBracket(eTourneyType* type) override
    {
        *type = bracketType;
        return bracket;
    }
    void GetBracket(tBracketSaveState* out) override { *out = bracketState; }
    void PutBracket(eTourneyType type, const tBracketSaveState& in) override
    {
        if (!bracket) {
            bracket = true;
            bracketType = type;
            createdSeries = 7;
            pDBManager->BackupMode();
        }
        bracketState = in;
    }
};

}  // namespace dbtest
