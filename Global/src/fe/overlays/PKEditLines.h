// The line editor: four forward lines of three, three defence pairs and the
// goalie in net, filled from the team's roster. The cursor is either in the
// selected line or in the roster list beside it; every choice goes straight
// into the team's line-up record. Leaving, or changing the team, asks to
// auto-fill while a slot is empty; in a match, the line-up's goalie takes
// the net when the screen closes.
#pragma once

#include <cstdint>

#include "Global/src/fe/Package.h"

class FEObject;
class FEPackage;
class FEString;
class FEngine;
struct tFELineup;
struct tFEPlayer;
enum eFE_AREAS : int;

class cLinePlayerDesc {
public:
    // The empty row for a null player.
    void SetText(tFEPlayer* pPlayer);
    void SetText(tFEPlayer* pPlayer, unsigned char position, unsigned char hand);
    void SetEmpty(bool blank);

    FEngine* m_pFEng = nullptr;
    FEPackage* m_pFePackage = nullptr;
    FEObject* m_pGroup = nullptr;
    FEString* m_pPosition = nullptr;
    FEString* m_pName = nullptr;
    FEString* m_pRating = nullptr;
};

class cPKEditLines : public cPackage {
public:
    static constexpr int NUM_LINE_TYPES = 8;
    static constexpr int GOALIE_LINE = 7;
    static constexpr int NUM_ROWS = 5;
    static constexpr int ROSTER_SLOTS = 23;
    static constexpr int NUM_TEAMS = 36;
    static constexpr uint16_t EMPTY = 0xFFFF;

    explicit cPKEditLines(const char* packageName);
    ~cPKEditLines() override;

    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    void SetupScreen();
    void SetLineType(int type);
    void SetLinePlayer(int row);
    void SetRoster(int entry);
    void SortRostersPlayers();
    bool IsPlayerDressed(unsigned short id) const;
    bool IsLinesIncomplete() const;
    int GetBestRatedForwardAvailable(bool searchPlayerType);
    int GetBestRatedDefenseAvailable(bool searchPlayerType);
    void DoAutoCompleteLogic();
    tFELineup* Lineup() const;

    // Whether a hub's club is one of the teams it runs: the season's 30 in
    // the season, the playoff bracket's 16 in the playoffs (the season
    // league when no playoff bracket runs). False in every other area.
    static bool PlaysInHub(eFE_AREAS area, unsigned team);

    FEObject* m_pLineTypes[NUM_LINE_TYPES];
    cLinePlayerDesc m_LinePlayers[NUM_ROWS];
    cLinePlayerDesc m_VisibleRosterPlayers[NUM_ROWS];
    int8_t m_iInGameSelectedTeam;
    uint8_t m_bDisplayGoaliesOnly;
    uint8_t m_bRosterBarSelected;
    int32_t m_iCurrentLineType;
    int32_t m_iCurrentLinePlayer;
    int32_t m_iCurrentRoster;
    int32_t m_iFirstVisibleRoster;
    int32_t m_iNumLineIndices;
    uint16_t* m_pLineIndices;
    FEPackage* m_pFePackage;
    uint32_t m_uTeamIndex;
    uint16_t m_uRosterIndices[ROSTER_SLOTS];
    int32_t m_iNumRosterIndices;
    uint8_t m_bArrowUp;
    uint8_t m_bArrowDown;
    uint8_t m_bEnabledTeamSelection;

    // During a match the skaters of the team who were not in the line-up
    // when the screen opened; EMPTY elsewhere.
    static uint16_t gListUndressedPlayer[ROSTER_SLOTS];

private:
    int Slot(int row) const;
    void ShowLineRows();
    void Send(const char* message, FEObject* target = nullptr);
    void SendNumbered(const char* message, int digit);
    void ArrowsScript(const char* script);
    void CursorInLine();
    void CursorInRoster();
    bool InLine(uint16_t uid) const;
    tFEPlayer* PlayerOfIndex(uint16_t index) const;
    tFEPlayer* PlayerOfUid(uint16_t uid) const;
    int BestAvailable(bool defence, bool searchPlayerType);
    void ChangeTeam(int step);
    // Line type 0, its first row and the list's first entry, the cursor in
    // the line.
    void BackToTheFirstRow();
    // The screen's message a pad press means where the cursor is; null for
    // none.
    const char* PadMeaning(unsigned message) const;
    // Shows the incomplete-lines question on the message box.
    void Ask();
    // In a match the line-up's goalie takes the net.
    void PutLineupGoalieInNet();
    // A franchise task may name a player whose line just changed: the
    // heads-up display's task text is written again.
    void ShowTaskOnHud();
    uint8_t mbAsked;
};
