// The team choice of a single match: up and down pick the side, left and
// right that side's team (the home team brings its arena); accept seats the
// accepting pad on the home side and goes on to the match-up.
#pragma once

#include "Global/src/fe/Package.h"

class cPKChooseTeams : public cPackage {
public:
    explicit cPKChooseTeams(const char* packageName);

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The side being changed: eHOME or eAWAY.
    int mSide;

private:
    void StepTeam(int step);
    // Names and logos of both sides, and which side is picked.
    void Refresh();
};
