/*
 * Keeps the player records of the online lobby and moves them between three text forms: the
 * server's comma-separated pages, the public attributes players show each other, and the settings
 * and stats strings inside those attributes. A downloaded page fills the local player's record,
 * SetKeys publishes it as attributes, and GetKeys rebuilds a record from another player's
 * attributes. HandlePlayerEnumeration uses GetKeys to build the sorted room list and then
 * republishes the local player. The static members defined here are the state all of this shares,
 * including the tournament flag that decides which set of stats the getters show.
 */
#include "psx2/src/dunmarnet/AppUser.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "bWare/inc/bMemory.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Lobby.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

cUser* cDunmarNetInterface::m_pUser = nullptr;
cAppUser cDunmarNetInterface::m_LocalUser;
cAppUser* cDunmarNetInterface::m_PlayersInRoom = nullptr;
unsigned int cDunmarNetInterface::m_nNumPlayersInRoom = 0;
cUser* cDunmarNetInterface::m_pUsersInRoom = nullptr;
unsigned int cDunmarNetInterface::m_uNumRooms = 0;
char cDunmarNetInterface::m_szRoomNames[cDunmarNetInterface::MAX_LOBBY_ROOMS][cDunmarNetInterface::ROOM_NAME_SIZE] = {};
// -1 means no room; HandlePlayerEnumeration checks the range before using this as an index.
int cDunmarNetInterface::m_nCurrentRoomId = -1;
unsigned char cDunmarNetInterface::m_bIsInTourney = 0;
char* cDunmarNetInterface::m_szDownloadedData = nullptr;

namespace {

// A number field is at most this long; the rest of a longer one is not read.
constexpr size_t kNumberFieldSize = 32;

// The pages' and attributes' comma-separated fields, without quoting; a
// field beyond the end of the text is empty.
class tCommaFields {
public:
    explicit tCommaFields(const char* text) : m_next(text ? text : "") {}

    // The next field, cut to the buffer.
    void Text(char* out, size_t size)
    {
        // The length is measured on the source, not on the buffer, so a cut field is still passed
        // over whole. With a buffer of 4, "abcdef,7" gives "abc" and the next field is still 7.
        size_t length = std::strcspn(m_next, ",");
        // Skip passes a null buffer with size 0; without this test, size - 1 would wrap around and
        // the copy would write through null.
        if (size) {
            size_t kept = length < size - 1 ? length : size - 1;
            std::memcpy(out, m_next, kept);
            out[kept] = '\0';
        }
        m_next += length;
        // At the end of the text the position stays on the NUL, which is why further reads keep
        // giving empty fields.
        if (*m_next == ',')
            ++m_next;
    }

    // A sign and decimal digits; anything else reads 0, and a value beyond
    // an int's range stops at its end.
    int Number()
    {
        char field[kNumberFieldSize];
        Text(field, sizeof field);
        const char* p = field;
        while (*p == ' ' || *p == '\t')
            ++p;
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';
        long long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + (*p - '0');
            // One past INT_MAX is kept on purpose: negated it is exactly INT_MIN. So "-3000000000"
            // reads -2147483648, while "3000000000" is brought down to 2147483647 below. Stopping
            // inside the loop also keeps the sum from overflowing.
            if (value > static_cast<long long>(INT_MAX) + 1)
                value = static_cast<long long>(INT_MAX) + 1;
        }
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        return static_cast<int>(value);
    }

    bool Flag() { return Number() != 0; }
    void Skip() { Text(nullptr, 0); }

private:
    const char* m_next;
};

// Counters from the server move by one match at a time and never wrap.
int addClamped(int value, int delta)
{
    // The sum is made in 64 bits because overflow of a signed int is undefined and could not be
    // tested for afterwards.
    long long sum = static_cast<long long>(value) + delta;
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}

void copyText(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

int lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

int compareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int ca = lowerAscii(static_cast<unsigned char>(*a));
        int cb = lowerAscii(static_cast<unsigned char>(*b));
        // Equal characters that are both NUL end the loop with 0; if one text is a prefix of the
        // other, its NUL differs and makes it sort first.
        if (ca != cb || !ca)
            return ca - cb;
    }
}

void setNumber(cUser* user, const char* key, int value)
{
    // The longest value, "-2147483648", takes 11 characters and a NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    user->SetPublicAttribute(key, text);
}

void setStats(cUser* user, const char* key, const cAppUserStats& stats)
{
    // Ties are not part of this text. The order of the five numbers must stay that of
    // ParseStatsString.
    char text[cUser::kAttributeSize * 2];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", stats.m_nNumWins, stats.m_nNumLosses, stats.m_nNumStarts,
                  stats.m_nNumGoalsFor, stats.m_nNumGoalsAgainst);
    user->SetPublicAttribute(key, text);
}

// The attribute's text; false (and an empty text) when the user has none.
bool attribute(const cUser* user, const char* key, char (&value)[cUser::kAttributeSize])
{
    if (user->GetPublicAttribute(key, value)) {
        value[cUser::kAttributeSize - 1] = '\0';
        return true;
    }
    value[0] = '\0';
    return false;
}

int numberAttribute(const cUser* user, const char* key)
{
    // A user without the attribute gives an empty text, which reads as 0.
    char value[cUser::kAttributeSize];
    attribute(user, key, value);
    return tCommaFields(value).Number();
}

}  // namespace

void cNetGameSettings::Clear() { *this = cNetGameSettings(); }

void cNetGameSettings::ParseSettingsString(const char* szstring)
{
    // A null text leaves the defaults, but a short one does not: every setting is assigned below,
    // so those past the end of the text become 0 or false.
    Clear();
    if (!szstring)
        return;
    tCommaFields fields(szstring);
    mnPeriodLength = fields.Number();
    mnGameSpeed = fields.Number();
    mnPenalties = fields.Number();
    mbOffsides = fields.Flag();
    mbIcing = fields.Flag();
    mbTwoLines = fields.Flag();
    mnRuleSet = fields.Number();
    mbFighting = fields.Flag();
    mnSkillLevel = fields.Number();
}

void cNetGameSettings::MakeSettingsString(char* out, size_t size) const
{
    if (!out || !size)
        return;
    // The order must match ParseSettingsString field by field, as the text carries no names.
    std::snprintf(out, size, "%d,%d,%d,%d,%d,%d,%d,%d,%d", mnPeriodLength, mnGameSpeed, mnPenalties, mbOffsides,
                  mbIcing, mbTwoLines, mnRuleSet, mbFighting, mnSkillLevel);
}

void cLastGameStats::Clear() { *this = cLastGameStats(); }

// Leaves m_nLast10_10 and m_tLastGameStats alone, so a pending last match survives a reset of the
// counters.
void cAppUserStats::ClearCounters()
{
    m_nNumWins = m_nNumLosses = m_nNumTies = m_nNumStarts = m_nRank = 0;
    m_nNumGoalsFor = m_nNumGoalsAgainst = 0;
    m_nLast10_Wins = m_nLast10_Losses = m_nStreak = 0;
}

void cAppUserStats::ParseStatsString(const char* szstring)
{
    // This also zeroes rank, streak and last-ten counts, which the text does not hold, so a caller
    // must set those after this call and not before.
    ClearCounters();
    if (!szstring)
        return;
    tCommaFields fields(szstring);
    m_nNumWins = fields.Number();
    m_nNumLosses = fields.Number();
    m_nNumStarts = fields.Number();
    m_nNumGoalsFor = fields.Number();
    m_nNumGoalsAgainst = fields.Number();
}

// Adds the match in m_tLastGameStats on top of the counters: positive m_nWinLoss is a win,
// negative a loss, and 0 changes only the goals. The record of the match is not cleared here, so a
// second call would count it again.
void cAppUserStats::AddLastGame()
{
    const cLastGameStats& last = m_tLastGameStats;
    m_nNumGoalsFor = addClamped(m_nNumGoalsFor, last.m_nGF);
    m_nNumGoalsAgainst = addClamped(m_nNumGoalsAgainst, last.m_nGA);
    if (last.m_nWinLoss >= 1) {
        m_nNumWins = addClamped(m_nNumWins, 1);
        // A win ends a losing run before counting: a streak of -3 becomes 1, and one of 3 becomes
        // 4. Losses below mirror this with negative numbers.
        m_nStreak = addClamped(m_nStreak > 0 ? m_nStreak : 0, 1);
        m_nLast10_Wins = addClamped(m_nLast10_Wins, 1);
    } else if (last.m_nWinLoss < 0) {
        m_nNumLosses = addClamped(m_nNumLosses, 1);
        m_nStreak = addClamped(m_nStreak < 0 ? m_nStreak : 0, -1);
        m_nLast10_Losses = addClamped(m_nLast10_Losses, 1);
    }
    // The match ten back leaves the window as this one enters it.
    if (last.m_nWinLoss != 0) {
        // With 6 wins and 4 losses in the last ten and a win as the oldest, a new loss makes the
        // losses 5 above and the wins 5 here, so the total stays ten.
        if (m_nLast10_10 >= 1)
            m_nLast10_Wins = addClamped(m_nLast10_Wins, -1);
        else if (m_nLast10_10 < 0)
            m_nLast10_Losses = addClamped(m_nLast10_Losses, -1);
    }
}

void cAppUser::Clear() { *this = cAppUser(); }

void cAppUser::ClearLastGames()
{
    m_tAllTimeStats.m_tLastGameStats.Clear();
    m_tTourneyStats.m_tLastGameStats.Clear();
}

const cAppUserStats& cAppUser::CurrentStats() const
{
    // The tournament flag is global, so the same record answers the getters with other numbers as
    // soon as it changes.
    return cDunmarNetInterface::m_bIsInTourney ? m_tTourneyStats : m_tAllTimeStats;
}

int cAppUser::GetNumWins() const { return CurrentStats().m_nNumWins; }
int cAppUser::GetNumLosses() const { return CurrentStats().m_nNumLosses; }
int cAppUser::GetNumGoalsFor() const { return CurrentStats().m_nNumGoalsFor; }
int cAppUser::GetNumGoalsAgainst() const { return CurrentStats().m_nNumGoalsAgainst; }
int cAppUser::GetRank() const { return CurrentStats().m_nRank; }
int cAppUser::GetLast10Wins() const { return CurrentStats().m_nLast10_Wins; }
int cAppUser::GetLast10Losses() const { return CurrentStats().m_nLast10_Losses; }
int cAppUser::GetStreak() const { return CurrentStats().m_nStreak; }

int cAppUser::GetNumDisconnects() const
{
    const cAppUserStats& stats = CurrentStats();
    // Counts the starts that ended in no win, loss or tie: 20 starts with 10 wins, 6 losses and 1
    // tie give 3. Counters that add up to more than the starts give 0. The 64-bit type keeps the
    // subtractions from overflowing.
    long long left = static_cast<long long>(stats.m_nNumStarts) - stats.m_nNumWins - stats.m_nNumLosses -
                     stats.m_nNumTies;
    if (left < 1)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

float cAppUser::GetPing() const { return m_pUser ? m_pUser->m_fPing : 0.0f; }

const char* cAppUser::GetName() const { return m_pUser ? m_pUser->m_profile.GetName() : nullptr; }

// The tier is found by name: the result is the index of the room whose name equals m_szTierName,
// case included, or -1 when none does.
int cAppUser::GetTierId() const
{
    unsigned int rooms = cDunmarNetInterface::m_uNumRooms;
    if (rooms > cDunmarNetInterface::MAX_LOBBY_ROOMS)
        rooms = cDunmarNetInterface::MAX_LOBBY_ROOMS;
    for (unsigned int i = 0; i < rooms; ++i)
        if (std::strcmp(cDunmarNetInterface::m_szRoomNames[i], m_szTierName) == 0)
            return static_cast<int>(i);
    return -1;
}

// Writes the record to the user's public attributes. The key names and text layouts are a contract
// with GetKeys, which reads them for other players, so both must change together; without a user
// nothing happens.
void cAppUser::SetKeys()
{
    cUser* user = m_pUser;
    if (!user)
        return;
    setNumber(user, "b_netver", kNetVersion);
    user->SetPublicAttribute("b_tiername", m_szTierName);
    setStats(user, "b_stats", m_tAllTimeStats);
    setNumber(user, "b_l10wins", m_tAllTimeStats.m_nLast10_Wins);
    setNumber(user, "b_l10losses", m_tAllTimeStats.m_nLast10_Losses);
    setNumber(user, "b_streak", m_tAllTimeStats.m_nStreak);
    setNumber(user, "b_rank", m_tAllTimeStats.m_nRank);
    setStats(user, "b_tstats", m_tTourneyStats);
    setNumber(user, "b_tnyl10wins", m_tTourneyStats.m_nLast10_Wins);
    setNumber(user, "b_tnyl10losses", m_tTourneyStats.m_nLast10_Losses);
    setNumber(user, "b_tnystreak", m_tTourneyStats.m_nStreak);
    setNumber(user, "b_tnyrank", m_tTourneyStats.m_nRank);
    user->SetPublicAttribute("b_hasgame", m_bHasGame ? "1" : "0");
    char settings[cUser::kAttributeSize * 4];
    m_tGameSettings.MakeSettingsString(settings, sizeof settings);
    user->SetPublicAttribute("b_settings", settings);
    user->SetPublicAttribute("dummykey", "dummy");
}

void cAppUser::GetKeys()
{
    const cUser* user = m_pUser;
    if (!user)
        return;
    char value[cUser::kAttributeSize];
    m_nVersionId = numberAttribute(user, "b_netver");
    // Must come before the rank, last-ten and streak reads, because ParseStatsString zeroes those
    // fields first, even when the attribute is missing. The tournament block below keeps the same
    // order.
    m_tAllTimeStats.ParseStatsString(attribute(user, "b_stats", value) ? value : nullptr);
    m_tAllTimeStats.m_nRank = numberAttribute(user, "b_rank");
    m_tAllTimeStats.m_nLast10_Wins = numberAttribute(user, "b_l10wins");
    m_tAllTimeStats.m_nLast10_Losses = numberAttribute(user, "b_l10losses");
    m_tAllTimeStats.m_nStreak = numberAttribute(user, "b_streak");
    m_tTourneyStats.ParseStatsString(attribute(user, "b_tstats", value) ? value : nullptr);
    m_tTourneyStats.m_nRank = numberAttribute(user, "b_tnyrank");
    m_tTourneyStats.m_nLast10_Wins = numberAttribute(user, "b_tnyl10wins");
    m_tTourneyStats.m_nLast10_Losses = numberAttribute(user, "b_tnyl10losses");
    m_tTourneyStats.m_nStreak = numberAttribute(user, "b_tnystreak");
    attribute(user, "b_tiername", value);
    copyText(m_szTierName, sizeof m_szTierName, value);
    attribute(user, "b_hasgame", value);
    m_bHasGame = value[0] == '1';
    // A user without a settings attribute ends up with the defaults instead of what the record
    // held before.
    m_tGameSettings.Clear();
    if (attribute(user, "b_settings", value))
        m_tGameSettings.ParseSettingsString(value);
}

void cAppUser::ParseWebPage() { ParseWebPageText(cDunmarNetInterface::m_szDownloadedData); }

void cAppUser::ParseWebPageText(const char* szpage)
{
    if (!szpage || !*szpage) {
        // No page yet: a player the server does not know, or an empty answer.
        m_szTourneyFilter[0] = '\0';
        m_szTierName[0] = '\0';
        m_tAllTimeStats.ClearCounters();
        return;
    }
    // Fields are known only by position, so each read or skip below moves every later one;
    // dropping a single Skip would shift all that follows. The numbers at the line ends give the
    // field's place, counted from 1.
    tCommaFields fields(szpage);
    fields.Skip();  // 1
    fields.Skip();
    fields.Skip();
    fields.Text(m_szLobbyFilter, sizeof m_szLobbyFilter);  // 4
    fields.Skip();
    fields.Text(m_szTourneyFilter, sizeof m_szTourneyFilter);  // 6
    fields.Skip();
    fields.Text(m_szTierName, sizeof m_szTierName);  // 8
    fields.Skip();
    m_tTourneyStats.m_nRank = fields.Number();  // 10
    for (cAppUserStats* stats : {&m_tAllTimeStats, &m_tTourneyStats}) {  // 11-16, 17-22
        stats->m_nNumWins = fields.Number();
        stats->m_nNumLosses = fields.Number();
        stats->m_nNumTies = fields.Number();
        stats->m_nNumStarts = fields.Number();
        stats->m_nNumGoalsFor = fields.Number();
        stats->m_nNumGoalsAgainst = fields.Number();
    }
    // The page orders the settings differently from the "b_settings" attribute, so
    // ParseSettingsString cannot be used for this stretch.
    m_tGameSettings.mnGameSpeed = fields.Number();  // 23
    m_tGameSettings.mnSkillLevel = fields.Number();
    m_tGameSettings.mnPenalties = fields.Number();
    m_tGameSettings.mbOffsides = fields.Flag();
    m_tGameSettings.mbIcing = fields.Flag();
    m_tGameSettings.mnPeriodLength = fields.Number();
    m_tGameSettings.mbFighting = fields.Flag();
    m_tGameSettings.mbTwoLines = fields.Flag();
    m_tGameSettings.mnRuleSet = fields.Number();  // 31
    fields.Skip();
    m_nTierChange = fields.Number();  // 33
    // The server has counted the last match already: nothing to add.
    if (fields.Number() == 0)  // 34
        ClearLastGames();
    m_tAllTimeStats.m_nRank = fields.Number();  // 35
    for (cAppUserStats* stats : {&m_tAllTimeStats, &m_tTourneyStats}) {  // 36-39, 40-43
        stats->m_nLast10_Wins = fields.Number();
        stats->m_nLast10_Losses = fields.Number();
        stats->m_nLast10_10 = fields.Number();
        stats->m_nStreak = fields.Number();
    }
    // Comes last because it adjusts totals, streak and last-ten counts that the reads above have
    // just set. As each page overwrites those counters, parsing another one starts again from the
    // server's numbers and does not add the match twice.
    m_tAllTimeStats.AddLastGame();
    m_tTourneyStats.AddLastGame();
}

bool cAppUser::ParseRankPageText(const char* szpage)
{
    // The tournament rank comes first on this page. A missing field reads 0 and counts as a change
    // if the old rank was not 0.
    tCommaFields fields(szpage);
    int tourney = fields.Number();
    int allTime = fields.Number();
    bool changed = false;
    if (m_tTourneyStats.m_nRank != tourney) {
        m_tTourneyStats.m_nRank = tourney;
        changed = true;
    }
    if (m_tAllTimeStats.m_nRank != allTime) {
        m_tAllTimeStats.m_nRank = allTime;
        changed = true;
    }
    return changed;
}

void cAppUser::ParseRankPage()
{
    // A reference to the shared pointer itself, so that setting it to null below clears the static
    // member and no one can use the freed page. ParseWebPage, by contrast, leaves the text in
    // place.
    char*& text = cDunmarNetInterface::m_szDownloadedData;
    // An empty answer stores no text: no rank is known, none changes.
    bool changed = text && ParseRankPageText(text);
    if (text)
        bFree(text);
    text = nullptr;
    // The attributes are sent out again only when a rank really moved, which spares the lobby a
    // registration for an unchanged page.
    if (changed && m_pUser) {
        SetKeys();
        cLobby::RegisterPlayerPublicAttributes(m_pUser, true);
    }
}

// Rebuilds the list of other players from the raw user slots. Returns 0 and leaves the old list as
// it is when the player is not connected; otherwise returns 1, with a count of 0 if either array
// is missing.
unsigned char cDunmarNetInterface::HandlePlayerEnumeration()
{
    if (cLobby::GetState() == kLobbyPlayerNotConnected)
        return 0;
    unsigned int listed = 0;
    if (m_pUsersInRoom && m_PlayersInRoom) {
        const bool filterByTier = m_bIsInTourney;
        const char* roomName =
            m_nCurrentRoomId >= 0 && static_cast<unsigned int>(m_nCurrentRoomId) < MAX_LOBBY_ROOMS
                ? m_szRoomNames[m_nCurrentRoomId]
                : nullptr;
        const unsigned int localId = m_pUser ? m_pUser->m_profile.m_profileID : m_LocalUser.m_uProfileId;
        for (unsigned int i = 0; i < MAX_PLAYERS_IN_ROOM; ++i) {
            cUser* user = &m_pUsersInRoom[i];
            const char* name = user->m_profile.GetName();
            // A slot without a name is unused; the scan goes on, since used slots may follow it.
            if (!name[0])
                continue;
            // The local player is recognised by profile ID and kept out of the list. Its record is
            // tied to m_pUser, not to this slot, so the SetKeys call at the end writes to the
            // player's own user object.
            if (user->m_profile.m_profileID == localId) {
                m_LocalUser.m_bIsConnected = 1;
                m_LocalUser.m_pUser = m_pUser;
                m_LocalUser.m_uProfileId = user->m_profile.m_profileID;
                continue;
            }
            cAppUser record;
            record.m_pUser = user;
            record.m_bIsConnected = 1;
            record.m_uProfileId = user->m_profile.m_profileID;
            // Needs m_pUser, set above, and fills in the version and tier name that the tests
            // below compare.
            record.GetKeys();
            bool skip = record.m_nVersionId != cAppUser::kNetVersion;
            // Without a room known, the tournament lobby lists no one.
            if (filterByTier && (!roomName || std::strcmp(record.m_szTierName, roomName) != 0))
                skip = true;
            // Finds the insertion place: the first listed name that sorts after this one without
            // regard to case, or the end. With "Adam" and "carl" listed, "Bob" gets index 1. An
            // exact match of a listed name drops the newcomer, while "bob" and "Bob" can both
            // stay.
            unsigned int at = listed;
            for (unsigned int j = 0; j < listed && !skip; ++j) {
                const char* other = m_PlayersInRoom[j].GetName();
                if (other && std::strcmp(other, name) == 0)
                    skip = true;
                else if (at == listed && other && compareNoCase(other, name) > 0)
                    at = j;
            }
            if (skip)
                continue;
            // Moves entries from the end downwards so that none is overwritten before it has been
            // copied.
            for (unsigned int j = listed; j > at; --j)
                m_PlayersInRoom[j] = m_PlayersInRoom[j - 1];
            m_PlayersInRoom[at] = record;
            ++listed;
        }
    }
    m_nNumPlayersInRoom = listed;
    m_LocalUser.SetKeys();
    return 1;
}
