// The game's record of one online player: statistics over all matches and
// over tournament matches, tier, preferred match settings, whether the
// player hosts a game, and the network version played. The local player's
// record comes from the player and rank pages of the statistics web server;
// every record travels between consoles as the user's public attributes.
#pragma once

#include <cstddef>

class cUser;

// The match options a player offers ("b_settings").
class cNetGameSettings {
public:
    void Clear();
    // Comma fields: period length, game speed, penalties, offsides, icing,
    // two-line, rule set, fighting, skill. Cleared first; null clears only.
    void ParseSettingsString(const char* szstring);
    // The same nine fields as text, cut to the buffer.
    void MakeSettingsString(char* out, size_t size) const;

    int mnPeriodLength = 0;
    int mnGameSpeed = 0;
    int mnPenalties = 0;
    unsigned char mbOffsides = 0;
    unsigned char mbTwoLines = 0;
    unsigned char mbIcing = 0;
    int mnRuleSet = 0;
    unsigned char mbFighting = 0;
    int mnSkillLevel = 0;
};

// The last match played: 1 won, -1 lost, 0 none or tie.
class cLastGameStats {
public:
    void Clear();

    int m_nWinLoss = 0;
    int m_nGF = 0;
    int m_nGA = 0;
};

class cAppUserStats {
public:
    // Wins, losses, ties, starts, rank, goals, last-10 counts and streak;
    // not the last game nor the result leaving the last-10 window.
    void ClearCounters();
    // Comma fields: wins, losses, starts, goals for, goals against (the
    // counters are cleared first; null clears only).
    void ParseStatsString(const char* szstring);
    // Folds the locally known last match into the downloaded counters.
    void AddLastGame();

    cLastGameStats m_tLastGameStats;
    int m_nNumWins = 0;
    int m_nNumLosses = 0;
    int m_nNumTies = 0;
    int m_nNumStarts = 0;
    int m_nRank = 0;
    int m_nNumGoalsFor = 0;
    int m_nNumGoalsAgainst = 0;
    int m_nLast10_Wins = 0;
    int m_nLast10_Losses = 0;
    // The 10th most recent match, the one that leaves the window next.
    int m_nLast10_10 = 0;
    // Positive: wins in a row; negative: losses in a row.
    int m_nStreak = 0;
};

class cAppUser {
public:
    // The only network version listed and played against.
    static constexpr int kNetVersion = 1002;
    static constexpr size_t kTierNameSize = 20;
    static constexpr size_t kTourneyFilterSize = 10;
    static constexpr size_t kLobbyFilterSize = 13;
    // Fields of the player page.
    static constexpr int kWebPageFields = 43;

    void Clear();
    // The last-game result of both statistics sets.
    void ClearLastGames();

    // The tournament set while the tournament lobby is active, else the
    // all-time set.
    const cAppUserStats& CurrentStats() const;
    int GetNumWins() const;
    int GetNumLosses() const;
    int GetNumGoalsFor() const;
    int GetNumGoalsAgainst() const;
    int GetRank() const;
    int GetLast10Wins() const;
    int GetLast10Losses() const;
    int GetStreak() const;
    // Starts not ended by a win, loss or tie; never below 0.
    int GetNumDisconnects() const;
    float GetPing() const;
    // The user's profile name; null without a user.
    const char* GetName() const;
    // The index of the room named like the tier, or -1.
    int GetTierId() const;

    // Publishes the record as its user's public attributes.
    void SetKeys();
    // Reads another player's record back from its user's attributes.
    void GetKeys();
    // The player page and the rank page in cDunmarNetInterface::m_szDownloadedData.
    void ParseWebPage();
    void ParseRankPage();
    // The player page's text itself (ParseWebPage's work).
    void ParseWebPageText(const char* szpage);
    // The rank page's text; true when a rank changed.
    bool ParseRankPageText(const char* szpage);

    int m_nVersionId = 0;
    cNetGameSettings m_tGameSettings;
    char m_szTierName[kTierNameSize] = {};
    unsigned int m_uProfileId = 0;
    cUser* m_pUser = nullptr;
    unsigned char m_bIsConnected = 0;
    char m_szTourneyFilter[kTourneyFilterSize] = {};
    char m_szLobbyFilter[kLobbyFilterSize] = {};
    int m_nTierChange = 0;
    unsigned char m_bHasGame = 0;
    cAppUserStats m_tAllTimeStats;
    cAppUserStats m_tTourneyStats;
};
