// The score card between periods: both logos, both names, both scores and
// the period just ended. The period-end cinematic calls it up and, with
// ET_HIDE_SCORE_OVERLAY, sends it away; the package's own scripts show it
// and take it off.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventManager;
struct tFETeam;

class cOLScoreBoard : public cPackage {
public:
    explicit cOLScoreBoard(const char* packageName);
    ~cOLScoreBoard() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Pauses and resumes with the match; ET_HIDE_SCORE_OVERLAY plays
    // "TIMELINEDONE" on "EVENTS". Always 0.
    static int EventHandler(void* overlay, tEvent* event);
    void FillOverlayData();

    // The name a side's card shows, by its team id (cut to fit out).
    static void TeamNameText(const tFETeam* team, char* out, unsigned size);
    // The city text the two clubs of one city (ids 18 and 19) share.
    static const char* const kSharedCity;

    void* mEventHandler;

private:
    tEventManager* mEventOwner;
};
