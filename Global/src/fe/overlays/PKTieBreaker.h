// The choice of the tie-breaker at the intermission before overtime of a
// level match ("tiebreaker.fng"), and the way on to the period summary;
// "unlockedItems.fng" shares the class.
#pragma once

#include "Global/src/fe/Package.h"

class cPKTieBreaker : public cPackage {
public:
    explicit cPKTieBreaker(const char* packageName);
    ~cPKTieBreaker() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

private:
    // Pops this screen's package for good (not kept idle).
    void Close();
};
