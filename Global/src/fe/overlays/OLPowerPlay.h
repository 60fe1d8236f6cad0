// The card at the start of a power play: the attacking club's power-play
// record in this match from its second chance on, before that both clubs'
// special-teams figures of last season. The package's scripts show it and
// take it off; "QUIT PP OVERLAY" closes it at once when there is nothing to
// show.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class tEvent;
class tEventManager;

// One club's special teams last season.
struct tTeamPP_PK {
    float fPP;        // power-play success, percent
    uint8_t uRankPP;  // league rank of fPP, 1 best
    float fPK;        // penalty killing, percent
    uint8_t uRankPK;
};

// By league team index.
extern const tTeamPP_PK kTeamPrevPP_PK[30];

class cOLPowerPlay : public cPackage {
public:
    explicit cOLPowerPlay(const char* packageName);
    ~cOLPowerPlay() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Pauses and resumes with the match; always 0.
    static int EventHandler(void* overlay, tEvent* event);
    void FillOverlayData();

    void* mEventHandler;

private:
    void Quit();
    tEventManager* mEventOwner;
};
