// The team options: before a match each team's player stands in its jersey,
// idling, and every side with human pads picks its jersey (a lone human
// side may pick the opponent's too); from the pause menu the pausing pad's
// side switches its coaching display, its strategy and its goalie.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEObject;
class FEString;
class tDrawableBiped;
class tTeam;

class cPKTeamOptions : public cPackage {
public:
    // The club a side's pads edit when the side has no pads.
    static constexpr int NO_SIDE_CONTROL = 3;
    // The option a side edits: the jersey is the only one offered.
    static constexpr int OPTION_JERSEY = 0;
    static constexpr int NUM_PRIORITY_PLAYERS = 30;
    static const uint16_t kPriorityPlayers[NUM_PRIORITY_PLAYERS];

    explicit cPKTeamOptions(const char* packageName);
    ~cPKTeamOptions() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The roster slot (2 to 22) of the side's player to show: the one
    // standing first in the priority list, else slot 2.
    static int GetRosterNumber(int side);
    void ChangeOption(unsigned padMask, int delta);
    void SwitchTeamOptionsSide(unsigned padMask);
    // The idle after `finished`, from a roll of 0 to 99.
    static int NextIdle(int finished, int roll);

    FEObject* mPlayer[2];
    uintptr_t mPlayerHandles[2];
    uint32_t mPlayerTypes[2];
    FEObject* mLeftArrow[2];
    FEObject* mRightArrow[2];
    int32_t mNumUserTeams;
    uint32_t mControllerPadMask[2];
    int32_t mSideControl[2];
    int32_t mWhichOption[2];
    int32_t mWhichJersey[2];
    uint32_t mModelList[3];
    uint32_t mModelCount;
    int32_t mAnim[2];
    uint8_t mbPlayerInit;

private:
    void QueueToObject(FEObject* obj, const char* message);
    void QueueToPackage(const char* message);
    void ShowArrows(int club, const char* script);
    void ShowJerseyName(int club);

    tDrawableBiped* mBiped[2];
    unsigned mSeed;
};

enum eTeamOptionsGame {
    eTOG_COACHING_DISPLAY = 0,
    eTOG_STRATEGY = 1,
    eTOG_GOALIE_STATUS = 2,
    eTOG_NUM_OPTIONS = 3,
};

class cPKTeamOptionsGame : public cPackage {
public:
    static constexpr int MAX_GOALIES = 22;
    static uint32_t kOptionButtonNames[eTOG_NUM_OPTIONS];

    explicit cPKTeamOptionsGame(const char* packageName);
    ~cPKTeamOptionsGame() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void GetOptions();
    void SetOptions();
    bool SwitchOption(int option, int delta);

    FEString* m_OptionText[eTOG_NUM_OPTIONS];
    FEObject* m_pTimeOut_Button;
    int m_Side;
    tTeam* m_pTeam;
    uint16_t m_uGoalieIndices[MAX_GOALIES];
    int32_t m_iNumGoalieIndices;
    int32_t m_iCurGoalieIndex;
    int32_t m_iCoaching;
    int32_t m_iGoalieStatus;
    int32_t m_iStrategy;
};
