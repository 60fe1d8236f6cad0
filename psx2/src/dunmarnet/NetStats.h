// Match reports to the online service's statistics server: when a match
// starts, when it ends with a result, and when a player leaves it early.
// Each report is a set of keys on a game of the statistics link, sent as
// one final snapshot through the runtime's statistics back end.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/StatsBackend.h"

struct statsgame_s;
class cNetGameSettings;

enum eNetStats_Player { eNetStats_Local = 0, eNetStats_Remote = 1 };
enum eNetStats_Error { eNetStats_Error_None = 0, eNetStats_Error_Error = 1 };

struct tNetStats_TeamStats {
    char mszName[44];
    // The player's side: home 0, away 1.
    int mnTeamType;
    unsigned int muProfileId;
    int mnTeamId;
    int mnGoals;
};

struct tNetStats_GameStats {
    tNetStats_TeamStats mtTeamStats[2];
    int mbIsTourney;
};

class cNetStats : public cStatsBackendProtocol {
public:
    cNetStats();
    ~cNetStats() override;
    void DoWork() override;

    // At the start of every online match: both players, no goals.
    void PrepareForGame(const char* szlocalname, unsigned int ulocpid, const char* szremotename,
                        unsigned int urempid);
    void SetupGame(int nLocalTeamType, unsigned char bIsTourney, cNetGameSettings* pSettings);
    // Opens the back end and a game with both players.
    eNetStats_Error Startup();
    void Shutdown();
    // Both players' goals from the match score.
    void SetTeamStats();
    void SendGameStart();
    void SendGameStats();
    void SendGameExit(int pid, unsigned char istourney);

    unsigned char mbIsPrepared = 0;
    statsgame_s* mpStatsObj = nullptr;
    tNetStats_GameStats mStats{};
    cNetGameSettings* mpSettings = nullptr;

private:
    void sendGameHeader();
    void sendSnapShot();
};
