// The franchise's screens: the choice of a new franchise (a custom team
// made from a league team's roster) or one from the memory card, the
// card's franchise saves, and the hub the franchise is played from.
#pragma once

#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlay/SeasonHubSupport.h"

// NEW FRANCHISE (left and right pick the roster it starts from) or LOAD
// FRANCHISE.
class cPKChooseFranchise : public cPackage {
public:
    explicit cPKChooseFranchise(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    unsigned mLeagueTeam;

private:
    void Refresh(const char* status);
};

// The card's franchise saves; accept loads the one marked and opens its hub.
class cPKLoadFranchise : public cPackage {
public:
    explicit cPKLoadFranchise(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    static constexpr unsigned MAX_SAVES = 8;
    char mNames[MAX_SAVES][32];
    unsigned mCount;
    unsigned mCurrent;
    seasonhub::CardSave mCard;

private:
    void Refresh(const char* status);
};

// The record, the equipment level, the next game's task; PLAY GAME and
// SAVE FRANCHISE.
class cPKFranchiseCentral : public cPackage {
public:
    explicit cPKFranchiseCentral(const char* packageName);
    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    seasonhub::CardSave mCard;

    // Puts the franchise's schedule in the schedule store and sets the
    // next game's task; false when the franchise is over.
    static bool PrepareNextGame();

private:
    void PlayGame(unsigned padMask);
    void Refresh(const char* status);
};
