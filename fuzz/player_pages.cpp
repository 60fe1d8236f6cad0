// The statistics web server's player page and rank page, and a player's
// record as another console publishes it: every text stays inside its
// field, counters never wrap, and what a record publishes reads back as
// the same record whenever the values fit their attributes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/common/OnlineKitFuzzSupport.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/AppUser.h"

namespace {

[[noreturn]] void Broken(const char* what) { onlinekitfuzz::Broken("player_pages", what); }

void Bounded(const char* text, size_t room, const char* what)
{
    if (!std::memchr(text, '\0', room))
        Broken(what);
}

void CheckRecord(const cAppUser& record)
{
    Bounded(record.m_szTierName, sizeof record.m_szTierName, "tier name");
    Bounded(record.m_szTourneyFilter, sizeof record.m_szTourneyFilter, "tournament filter");
    Bounded(record.m_szLobbyFilter, sizeof record.m_szLobbyFilter, "lobby filter");
    if (record.GetNumDisconnects() < 0)
        Broken("negative disconnects");
}

bool SameCounters(const cAppUserStats& a, const cAppUserStats& b)
{
    return a.m_nNumWins == b.m_nNumWins && a.m_nNumLosses == b.m_nNumLosses && a.m_nNumStarts == b.m_nNumStarts &&
           a.m_nNumGoalsFor == b.m_nNumGoalsFor && a.m_nNumGoalsAgainst == b.m_nNumGoalsAgainst &&
           a.m_nRank == b.m_nRank && a.m_nLast10_Wins == b.m_nLast10_Wins &&
           a.m_nLast10_Losses == b.m_nLast10_Losses && a.m_nStreak == b.m_nStreak;
}

// Every published value is at most 31 characters: the five-number strings
// are the only ones that can be longer.
bool FitsItsAttributes(const cAppUser& record)
{
    char text[128];
    for (const cAppUserStats* stats : {&record.m_tAllTimeStats, &record.m_tTourneyStats}) {
        int length = std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", stats->m_nNumWins, stats->m_nNumLosses,
                                   stats->m_nNumStarts, stats->m_nNumGoalsFor, stats->m_nNumGoalsAgainst);
        if (length >= static_cast<int>(cUser::kAttributeSize))
            return false;
    }
    record.m_tGameSettings.MakeSettingsString(text, sizeof text);
    return std::strlen(text) < cUser::kAttributeSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    onlinekitfuzz::InstallHooks();
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // the page ends at its first NUL, as a download's copy does

    cAppUser record;
    record.m_tAllTimeStats.m_tLastGameStats = {1, 7, 2};
    record.m_tTourneyStats.m_tLastGameStats = {-1, 0, 3};
    record.ParseWebPageText(text.c_str());
    CheckRecord(record);
    record.ParseRankPageText(text.c_str());
    CheckRecord(record);

    cUser published;
    record.m_pUser = &published;
    record.SetKeys();
    cUser remote = published;
    cAppUser read;
    read.m_pUser = &remote;
    read.GetKeys();
    CheckRecord(read);
    if (read.m_nVersionId != cAppUser::kNetVersion)
        Broken("the version did not travel");
    if (std::strcmp(read.m_szTierName, record.m_szTierName) != 0)
        Broken("the tier name did not travel");
    if (FitsItsAttributes(record)) {
        if (!SameCounters(read.m_tAllTimeStats, record.m_tAllTimeStats) ||
            !SameCounters(read.m_tTourneyStats, record.m_tTourneyStats))
            Broken("the counters did not travel");
        char mine[64], theirs[64];
        record.m_tGameSettings.MakeSettingsString(mine, sizeof mine);
        read.m_tGameSettings.MakeSettingsString(theirs, sizeof theirs);
        // Flags travel as 0 or 1.
        cNetGameSettings normalised;
        normalised.ParseSettingsString(mine);
        normalised.MakeSettingsString(mine, sizeof mine);
        if (std::strcmp(mine, theirs) != 0)
            Broken("the settings did not travel");
    }

    // The same text as another player's attributes.
    cUser stranger;
    for (const char* key : {"b_netver", "b_stats", "b_rank", "b_tstats", "b_tiername", "b_hasgame", "b_settings"})
        stranger.SetPublicAttribute(key, text.c_str());
    cAppUser strangerRecord;
    strangerRecord.m_pUser = &stranger;
    strangerRecord.GetKeys();
    CheckRecord(strangerRecord);
    return 0;
}
