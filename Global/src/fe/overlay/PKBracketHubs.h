// The playoffs' and the tournament's hubs and their brackets. From the
// main menu a hub starts a 16-team competition of its own; after a season
// the playoff hub plays the season's playoffs.
#pragma once

#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"

// PLAY GAME, SIMULATE ROUND, BRACKET, SAVE; the champion once there is one.
class cPKBracketCentral : public cPackage {
public:
    cPKBracketCentral(const char* packageName, bool playoff);
    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    bool mPlayoff;
    seasonhub::CardSave mCard;

private:
    // The running bracket of this hub's kind.
    cDBDataTree* Bracket() const;
    void PlayGame(unsigned padMask);
    void Refresh(const char* status);
};

class cPKPlayoffCentral : public cPKBracketCentral {
public:
    explicit cPKPlayoffCentral(const char* packageName) : cPKBracketCentral(packageName, true) {}
};

class cPKTourneyCentral : public cPKBracketCentral {
public:
    explicit cPKTourneyCentral(const char* packageName) : cPKBracketCentral(packageName, false) {}
};

// Every matchup of the bracket with its wins, and the champion.
class cPKBracketTree : public cPackage {
public:
    cPKBracketTree(const char* packageName, bool playoff);
};

class cPKPlayoffTree : public cPKBracketTree {
public:
    explicit cPKPlayoffTree(const char* packageName) : cPKBracketTree(packageName, true) {}
};

class cPKTourneyTree : public cPKBracketTree {
public:
    explicit cPKTourneyTree(const char* packageName) : cPKBracketTree(packageName, false) {}
};
