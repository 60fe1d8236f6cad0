// The season's screens: its set-up (a new season for the team the user
// picks, or one from the memory card), the list of the card's season
// saves, the hub the season is played from, and the standings.
#pragma once

#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"

// NEW SEASON (left and right pick the user's team), LOAD SEASON or FANTASY
// DRAFT.
class cPKSeasonSetup : public cPackage {
public:
    explicit cPKSeasonSetup(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    unsigned mUserTeam;  // team-table index, one of the season's 30

private:
    void Refresh();
};

// The card's season saves; accept loads the one marked and goes on to the
// season's hub, or to the playoffs' when the season was over.
class cPKLoadSeason : public cPackage {
public:
    explicit cPKLoadSeason(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    static constexpr unsigned MAX_SAVES = 8;
    char mNames[MAX_SAVES][32];
    unsigned mCount;
    unsigned mCurrent;
    seasonhub::CardSave mCard;

private:
    void Refresh(const char* status);
};

// PLAY GAME, SIMULATE SEASON, STANDINGS, SAVE SEASON, PLAYOFFS, TRADE.
class cPKSeasonCentral : public cPackage {
public:
    explicit cPKSeasonCentral(const char* packageName);
    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    seasonhub::CardSave mCard;

private:
    void PlayGame(unsigned padMask);
    void Refresh(const char* status);
};

// Both conferences in standings order, with the clinching marks.
class cPKStandings : public cPackage {
public:
    explicit cPKStandings(const char* packageName);
};
