// The season's trade screen and the fantasy draft's two screens: its
// set-up (the user's team; the order is drawn when it starts) and its
// picks, from which the season's hub opens once every roster is full.
#pragma once

#include "Global/src/fe/Package.h"

// The user's roster and a partner's, one player picked on each; PROPOSE
// makes the trade or tells why it was refused.
class cPKTrade : public cPackage {
public:
    explicit cPKTrade(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    enum { ROW_YOURS, ROW_PARTNER, ROW_THEIRS, ROW_PROPOSE, ROWS };
    unsigned mRow;
    unsigned mUserTeam;  // team-table indexes
    unsigned mPartner;
    unsigned mYourSlot;  // roster slots
    unsigned mTheirSlot;

    void Propose();

private:
    void Refresh(const char* status);
    void Change(int step);
};

// The user's team (left/right); START DRAFT makes the season and its draft.
class cPKDraftSetup : public cPackage {
public:
    explicit cPKDraftSetup(const char* packageName);
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    unsigned mUserTeam;

private:
    void Refresh(const char* status);
};

// AUTO DRAFT, then the pool in display order; the computer clubs pick as
// their turns come, the user picks the highlighted player on his.
class cPKDraftPicks : public cPackage {
public:
    static constexpr unsigned LIST_ROWS = 10;
    explicit cPKDraftPicks(const char* packageName);
    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    unsigned mCursor;  // 0 AUTO DRAFT, n the n-th player shown
    unsigned mTop;     // the first player shown
    unsigned mField;   // the display order, an index into the screen's list of fields
    bool mAuto;
    bool mDone;
    char mStatus[96];  // the last message, kept while the computer clubs pick

private:
    void Refresh(const char* status);
    void Finish();
    bool UsersTurn() const;
};
