// The team choice of a single match: up and down pick the side, left and
// right that side's team (the home team brings its arena); accept goes on to
// the choice of sides, which starts with the accepting pad on the picked
// side and every other pad used here on the other.
#pragma once

#include "Global/src/fe/Package.h"

class tDrawableBiped;

class cPKChooseTeams : public cPackage {
public:
    explicit cPKChooseTeams(const char* packageName);
    ~cPKChooseTeams() override;

    // Idles the home team's player.
    void Service(float deltaTime) override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The side being changed: eHOME or eAWAY.
    int mSide;

    // The pads that have pressed anything on this screen, one bit each.
    unsigned mPadsSeen;

    // A player of the home team, standing and idling; owned by the screen.
    tDrawableBiped* mpPlayer;
    // The idle he plays, ANM_FE_IDLE1 to ANM_FE_IDLE5.
    int mIdle;

private:
    void StepTeam(int step);
    // Names and logos of both sides, and which side is picked.
    void Refresh();
};
