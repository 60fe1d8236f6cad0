// The period summary ("period_team_summary.fng"): nine team statistics of
// each side under the period's title, shown at every intermission and after
// the match. Its "Advance Team Stats" goes back to play, or after the match
// leaves the screen for the pause menu's end.
#pragma once

#include <cstddef>

enum eSIDES : int;
#include "Global/src/fe/Package.h"

class FEString;
class cDBGame;

class cPKPeriodTeamStats : public cPackage {
public:
    static constexpr unsigned NUM_STATS = 9;

    explicit cPKPeriodTeamStats(const char* packageName);
    ~cPKPeriodTeamStats() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // The period's title and the eighteen values.
    void UpdateDisplay();
    // The side's value of one of the nine statistics (a team-game sort
    // code) into out, size bytes with the terminator; empty for another
    // code, a side that is neither home nor away, or without a match.
    void GetStatsString(unsigned code, eSIDES side, char* out, size_t size);
    // The title for a period value of the match data.
    static void PeriodTitle(int period, bool gameOver, char* out, size_t size);

    FEString* mPeriodString;
    FEString* mStatsString[2][NUM_STATS];  // home first
    cDBGame* mDBGame;

private:
    void Advance();
    // An advance was answered this frame: one that comes back within the
    // frame (package data handing it on to the game) is not answered again.
    bool mAdvancedThisFrame;
};
