/*
 * Converts save files between in-memory structs and flat little-endian images, and computes the
 * checksum that guards an image. Each file type has a reader and a writer that walk a cursor
 * through the fields in the same order, handing nested records to their own functions. That order
 * is the file format, so a change to one side has to be made in the other as well. ImageCheckSum
 * serialises a struct with its writer and sums the resulting bytes, which keeps the result
 * independent of the layout in memory. Readers copy the stored checksum without comparing it, so
 * checking it is up to the caller.
 */
#include "Global/src/db/DBSaveImages.h"

#include <cstring>

#include "Global/src/db/DBLittleEndian.h"
#include "bWare/inc/bMemory.h"

// Returns 0 for a type outside the four cases, so a caller has to test for that before using the
// size for a buffer.
unsigned GetSaveImageSize(unsigned type)
{
    switch (type) {
    case eSETTINGS_FILE:
        // The settings save uses the game file size, because that image wraps the settings file
        // together with the global settings, rosters and lineups. FE_SETTINGS_FILE_SIZE covers
        // just the nested settings record.
        return FE_GAME_FILE_SIZE;
    case eSEASON_FILE:
        return FE_SEASON_FILE_SIZE;
    case eTOURNEY_FILE:
        return FE_TOURNEY_FILE_SIZE;
    case eFRANCHISE_FILE:
        return FE_FRANCHISE_FILE_SIZE;
    default:
        return 0;
    }
}

// Adds up the 32-bit words of the image, wrapping on overflow, and returns the complement. For a
// 12-byte image whose second and third words are 5 and 7, the sum is 12 and the result 0xFFFFFFF3.
// With no words after the first, the result is 0xFFFFFFFF.
unsigned SaveImageCheckSum(const uint8_t* image, unsigned size)
{
    uint32_t sum = 0;
    // The first word holds the checksum itself, so summing starts after it; otherwise storing the
    // result would change the sum.
    cDBByteReader r(image + 4);
    // Size is in bytes and is rounded down to whole words, so up to three trailing bytes would not
    // count.
    for (unsigned i = 1; i < size / 4; ++i)
        sum += r.U32();
    return ~sum;
}

namespace {

// Walks an image's bytes in field order; each record is handed to its own
// reader or writer at the cursor, which then moves past it.
class cImageIn {
public:
    // Keeps a bare pointer with no length, so the caller must supply an image that covers the
    // whole record being read.
    explicit cImageIn(const uint8_t* in) : p(in) {}
    template <class T>
    void Record(T* out, void (*read)(const uint8_t*, T*), unsigned size)
    {
        // The reader doesn't report how much it consumed. The size passed in must therefore be the
        // record's size in the image, or every later field is read from the wrong place.
        read(p, out);
        p += size;
    }
    // The count comes from the array's declared length, so resizing such an array in a struct also
    // changes the file format.
    template <class T, size_t N>
    void Records(T (&out)[N], void (*read)(const uint8_t*, T*), unsigned size)
    {
        for (T& t : out)
            Record(&t, read, size);
    }
    uint32_t U32() { return Take(4, cDBByteReader(p).U32()); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2, cDBByteReader(p).U16())); }
    uint8_t U8() { return static_cast<uint8_t>(Take(1, *p)); }
    template <size_t N>
    void Words(uint32_t (&out)[N])
    {
        for (uint32_t& v : out)
            v = U32();
    }
    // Goes row by row, so the second index varies fastest in the image.
    template <size_t N, size_t M>
    void Words(uint32_t (&out)[N][M])
    {
        for (auto& row : out)
            Words(row);
    }
    void Bytes(void* out, unsigned n)
    {
        std::memcpy(out, p, n);
        p += n;
    }
    void Skip(unsigned n) { p += n; }
    const uint8_t* Where() const { return p; }

private:
    // The value arrives as an argument, already fetched from the old position, before the cursor
    // moves past its n bytes.
    uint32_t Take(unsigned n, uint32_t v)
    {
        p += n;
        return v;
    }
    const uint8_t* p;
};

// Counterpart of cImageIn over a buffer owned by the caller. It has no Skip: gaps go through Zero,
// so that filler bytes have a fixed value and equal structs give equal checksums.
class cImageOut {
public:
    explicit cImageOut(uint8_t* out) : p(out) {}
    template <class T>
    void Record(const T& in, void (*write)(const T&, uint8_t*), unsigned size)
    {
        write(in, p);
        p += size;
    }
    template <class T, size_t N>
    void Records(const T (&in)[N], void (*write)(const T&, uint8_t*), unsigned size)
    {
        for (const T& t : in)
            Record(t, write, size);
    }
    void U32(uint32_t v)
    {
        cDBByteWriter(p).U32(v);
        p += 4;
    }
    void U16(uint32_t v)
    {
        cDBByteWriter(p).U16(v);
        p += 2;
    }
    // Keeps the low byte of the value, so 0x1FF is stored as 0xFF.
    void U8(uint32_t v) { *p++ = static_cast<uint8_t>(v); }
    template <size_t N>
    void Words(const uint32_t (&in)[N])
    {
        for (uint32_t v : in)
            U32(v);
    }
    template <size_t N, size_t M>
    void Words(const uint32_t (&in)[N][M])
    {
        for (const auto& row : in)
            Words(row);
    }
    void Bytes(const void* in, unsigned n)
    {
        std::memcpy(p, in, n);
        p += n;
    }
    void Zero(unsigned n)
    {
        std::memset(p, 0, n);
        p += n;
    }
    uint8_t* Where() const { return p; }

private:
    uint8_t* p;
};

void ReadFEStats(const uint8_t* in, tFEStats* out)
{
    cImageIn r(in);
    r.Bytes(out->jerseys, FE_ROSTER_ENTRIES);
    // 56 is the asserted size of tPlayerTotalStats. The captain follows these records instead of
    // standing next to the jerseys.
    r.Records(out->franchise, ReadPlayerTotalStats, 56);
    out->captainIndex = r.U32();
}

void WriteFEStats(const tFEStats& in, uint8_t* out)
{
    cImageOut w(out);
    w.Bytes(in.jerseys, FE_ROSTER_ENTRIES);
    w.Records(in.franchise, WritePlayerTotalStats, 56);
    w.U32(in.captainIndex);
}

// The buffer is sizeof(T) bytes and the sum covers all of it, so the writer must fill exactly that
// many; a byte left unwritten would bring leftover memory into the result. The checkSum field of f
// doesn't matter, as its word is skipped. Checksums of nested files do count, so they must be
// final before the outer one is computed.
template <class T>
unsigned ChecksumOf(const T& f, void (*write)(const T&, uint8_t*))
{
    uint8_t* bytes = static_cast<uint8_t*>(bMalloc(sizeof(T), 0x10));
    write(f, bytes);
    unsigned sum = SaveImageCheckSum(bytes, sizeof(T));
    bFree(bytes);
    return sum;
}

}  // namespace

void ReadPlayoffMatchup(const uint8_t* in, tPlayoffMatchup* out)
{
    cImageIn r(in);
    out->matchupSet = r.U16();
    out->matchupOver = r.U16();
    r.Records(out->games, ReadFEGame, 64);
}

void WritePlayoffMatchup(const tPlayoffMatchup& in, uint8_t* out)
{
    cImageOut w(out);
    w.U16(in.matchupSet);
    w.U16(in.matchupOver);
    w.Records(in.games, WriteFEGame, 64);
}

void ReadFEImpactPlayer(const uint8_t* in, tFEImpactPlayer* out)
{
    cImageIn r(in);
    for (uint16_t& u : out->uid)
        u = r.U16();
    // Filler between the 16-bit uids and the 32-bit roster indexes; the writer puts zeros here.
    r.Skip(2);
    for (int32_t& i : out->rosterIndex)
        i = static_cast<int32_t>(r.U32());
    r.Bytes(out->overall, 3);
    r.Bytes(out->speed, 3);
    r.Bytes(out->balance, 3);
    r.Bytes(out->passing, 3);
    r.Bytes(out->checking, 3);
    r.Bytes(out->shooting, 3);
    r.Bytes(out->aggressive, 3);
    r.Bytes(out->stamina, 3);
    out->impactPlayerCount = r.U8();
    r.Bytes(out->m_bImpactPlayerSelected, 3);
    r.Bytes(out->lastName, sizeof out->lastName);
    // The cursor may stop short of the record's end here. That does no harm, because Record
    // advances the outer cursor by the full struct size.
    r.Bytes(out->initial, sizeof out->initial);
}

void WriteFEImpactPlayer(const tFEImpactPlayer& in, uint8_t* out)
{
    cImageOut w(out);
    for (uint16_t u : in.uid)
        w.U16(u);
    w.Zero(2);
    for (int32_t i : in.rosterIndex)
        w.U32(static_cast<uint32_t>(i));
    w.Bytes(in.overall, 3);
    w.Bytes(in.speed, 3);
    w.Bytes(in.balance, 3);
    w.Bytes(in.passing, 3);
    w.Bytes(in.checking, 3);
    w.Bytes(in.shooting, 3);
    w.Bytes(in.aggressive, 3);
    w.Bytes(in.stamina, 3);
    w.U8(in.impactPlayerCount);
    w.Bytes(in.m_bImpactPlayerSelected, 3);
    w.Bytes(in.lastName, sizeof in.lastName);
    w.Bytes(in.initial, sizeof in.initial);
    // Zeroes whatever is left up to the struct size: if the fields end 2 bytes early, 2 zeros are
    // written, and if they fill it, none. The fields must never exceed that size, as the negative
    // difference would become a huge unsigned count.
    w.Zero(static_cast<unsigned>(out + sizeof(tFEImpactPlayer) - w.Where()));
}

// Game slots start right after the header and are 64 bytes apart, so slot 2 lies 128 bytes past
// the first. The full table is read, whatever number of games is in use.
void ReadScheduleData(const uint8_t* in, tScheduleData* out)
{
    ReadScheduleHeader(in, out);
    for (unsigned i = 0; i < SCHEDULE_MAX_GAMES; ++i)
        ReadFEGame(in + sizeof(tScheduleDataA) + 64 * i, &out->mGamesDB[i]);
}

void WriteScheduleData(const tScheduleData& in, uint8_t* out)
{
    WriteScheduleHeader(in, out);
    for (unsigned i = 0; i < SCHEDULE_MAX_GAMES; ++i)
        WriteFEGame(in.mGamesDB[i], out + sizeof(tScheduleDataA) + 64 * i);
}

void ReadSettingsFile(const uint8_t* in, tFESettingsFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    out->palMode = r.U16();
    out->autoSave = r.U16();
    r.Records(out->users, ReadFEUser, FE_USER_SIZE);
    r.Records(out->records, ReadFERecord, FE_RECORD_SIZE);
    r.Record(&out->settings, ReadGameSettings, sizeof(tGameSettings));
}

void WriteSettingsFile(const tFESettingsFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.U16(in.palMode);
    w.U16(in.autoSave);
    w.Records(in.users, WriteFEUser, FE_USER_SIZE);
    w.Records(in.records, WriteFERecord, FE_RECORD_SIZE);
    w.Record(in.settings, WriteGameSettings, sizeof(tGameSettings));
}

void ReadGameFile(const uint8_t* in, tFEGameFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    // The nested settings file carries its own checksum in its first word, separate from the one
    // just read.
    r.Record(&out->settings, ReadSettingsFile, FE_SETTINGS_FILE_SIZE);
    r.Record(&out->globalSettings, ReadGlobalSettings, sizeof(tGlobalSettings));
    r.Records(out->tkbRosters, ReadFERoster, sizeof(tFERoster));
    r.Records(out->tkbLineups, ReadFELineup, FE_LINEUP_SIZE);
}

void WriteGameFile(const tFEGameFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.Record(in.settings, WriteSettingsFile, FE_SETTINGS_FILE_SIZE);
    w.Record(in.globalSettings, WriteGlobalSettings, sizeof(tGlobalSettings));
    w.Records(in.tkbRosters, WriteFERoster, sizeof(tFERoster));
    w.Records(in.tkbLineups, WriteFELineup, FE_LINEUP_SIZE);
}

void ReadTeamFile(const uint8_t* in, tFETeamFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    r.Record(&out->stats, ReadFEStats, sizeof(tFEStats));
    r.Record(&out->team, ReadFETeam, FE_TEAM_SIZE);
    r.Record(&out->roster, ReadFERoster, sizeof(tFERoster));
    r.Record(&out->lineup, ReadFELineup, FE_LINEUP_SIZE);
    r.Bytes(out->hockeyBag.equipmentCountX, HOCKEY_BAG_ENTRIES);
    // Kept as found, though WriteTeamFile ignores the field and writes zeros. An image with other
    // filler therefore sums differently from the struct read from it.
    r.Bytes(out->padding, 2);
    r.Record(&out->story, ReadFEStory, sizeof(tFEStory));
}

void WriteTeamFile(const tFETeamFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.Record(in.stats, WriteFEStats, sizeof(tFEStats));
    w.Record(in.team, WriteFETeam, FE_TEAM_SIZE);
    w.Record(in.roster, WriteFERoster, sizeof(tFERoster));
    w.Record(in.lineup, WriteFELineup, FE_LINEUP_SIZE);
    w.Bytes(in.hockeyBag.equipmentCountX, HOCKEY_BAG_ENTRIES);
    w.Zero(2);
    w.Record(in.story, WriteFEStory, sizeof(tFEStory));
}

void ReadFranchiseFile(const uint8_t* in, tFEFranchiseFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    r.Records(out->customTeamPlayers, ReadFEPlayer, FE_PLAYER_SIZE);
    // Each team is a complete team file with its own leading checksum, which the franchise
    // checksum also covers.
    r.Records(out->customTeams, ReadTeamFile, FE_TEAM_FILE_SIZE);
}

void WriteFranchiseFile(const tFEFranchiseFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.Records(in.customTeamPlayers, WriteFEPlayer, FE_PLAYER_SIZE);
    w.Records(in.customTeams, WriteTeamFile, FE_TEAM_FILE_SIZE);
}

void ReadSeasonFile(const uint8_t* in, tFESeasonFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    r.Bytes(out->name, sizeof out->name);
    out->userTeams = r.U32();
    out->seasonOver = r.U16();
    out->playoffOnly = r.U16();
    r.Words(out->seasonTeams);
    r.Records(out->seasonTeamStats, ReadTeamTotalStats, sizeof(tTeamTotalStats));
    r.Words(out->seasonConferences);
    r.Words(out->divisions);
    r.Words(out->playoffTeams);
    r.Records(out->playoffTeamStats, ReadTeamTotalStats, sizeof(tTeamTotalStats));
    r.Words(out->playoffConferences);
    r.Records(out->matchups, ReadPlayoffMatchup, PLAYOFF_MATCHUP_SIZE);
    r.Record(&out->schedule, ReadScheduleData, sizeof(tScheduleData));
    // These four are single bytes, whereas the tourney file stores its length and round in 16 bits
    // each.
    out->playoffLength = r.U8();
    out->round = r.U8();
    out->tradeDeadline = r.U8();
    out->tradeLogic = r.U8();
    r.Records(out->rosters, ReadFERoster, sizeof(tFERoster));
    r.Records(out->rosterStats, ReadFERosterStats, sizeof(tFERosterStats));
    r.Records(out->lineups, ReadFELineup, FE_LINEUP_SIZE);
    r.Records(out->customTeamPlayers, ReadFEPlayer, FE_PLAYER_SIZE);
    out->numCustomTeamPlayers = r.U16();
    r.Bytes(out->padding, 2);
    r.Records(out->customTeams, ReadTeamFile, FE_TEAM_FILE_SIZE);
    r.Records(out->freeAgents, ReadFEFreeAgent, sizeof(tFEFreeAgent));
    r.Records(out->customPlayers, ReadFEPlayer, FE_PLAYER_SIZE);
    r.Records(out->impactPlayers, ReadFEImpactPlayer, sizeof(tFEImpactPlayer));
    // The counts come after the arrays they belong to, so they can't limit the reading: the arrays
    // are stored at full length, and the counts tell the caller how many entries matter.
    out->freeAgentsCount = r.U16();
    out->customPlayersCount = r.U16();
}

void WriteSeasonFile(const tFESeasonFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.Bytes(in.name, sizeof in.name);
    w.U32(in.userTeams);
    w.U16(in.seasonOver);
    w.U16(in.playoffOnly);
    w.Words(in.seasonTeams);
    w.Records(in.seasonTeamStats, WriteTeamTotalStats, sizeof(tTeamTotalStats));
    w.Words(in.seasonConferences);
    w.Words(in.divisions);
    w.Words(in.playoffTeams);
    w.Records(in.playoffTeamStats, WriteTeamTotalStats, sizeof(tTeamTotalStats));
    w.Words(in.playoffConferences);
    w.Records(in.matchups, WritePlayoffMatchup, PLAYOFF_MATCHUP_SIZE);
    w.Record(in.schedule, WriteScheduleData, sizeof(tScheduleData));
    w.U8(in.playoffLength);
    w.U8(in.round);
    w.U8(in.tradeDeadline);
    w.U8(in.tradeLogic);
    w.Records(in.rosters, WriteFERoster, sizeof(tFERoster));
    w.Records(in.rosterStats, WriteFERosterStats, sizeof(tFERosterStats));
    w.Records(in.lineups, WriteFELineup, FE_LINEUP_SIZE);
    w.Records(in.customTeamPlayers, WriteFEPlayer, FE_PLAYER_SIZE);
    w.U16(in.numCustomTeamPlayers);
    // Completes the 16-bit count to four bytes, matching the padding field that the reader fills.
    w.Zero(2);
    w.Records(in.customTeams, WriteTeamFile, FE_TEAM_FILE_SIZE);
    w.Records(in.freeAgents, WriteFEFreeAgent, sizeof(tFEFreeAgent));
    w.Records(in.customPlayers, WriteFEPlayer, FE_PLAYER_SIZE);
    w.Records(in.impactPlayers, WriteFEImpactPlayer, sizeof(tFEImpactPlayer));
    w.U16(in.freeAgentsCount);
    w.U16(in.customPlayersCount);
}

void ReadTourneyFile(const uint8_t* in, tFETourneyFile* out)
{
    cImageIn r(in);
    out->checkSum = r.U32();
    r.Bytes(out->name, sizeof out->name);
    // The team words come before userTeams here, the reverse of the season file, so the two
    // layouts can't share a common header reader.
    r.Words(out->tourneyTeams);
    out->userTeams = r.U32();
    r.Records(out->tourneyTeamStats, ReadTeamTotalStats, sizeof(tTeamTotalStats));
    r.Words(out->tourneyConferences);
    r.Words(out->tourneyGroups);
    r.Records(out->matchups, ReadPlayoffMatchup, PLAYOFF_MATCHUP_SIZE);
    out->tourneyLength = r.U16();
    out->round = r.U16();
    r.Records(out->rosters, ReadFERoster, sizeof(tFERoster));
    r.Records(out->rosterStats, ReadFERosterStats, sizeof(tFERosterStats));
    r.Records(out->customTeamPlayers, ReadFEPlayer, FE_PLAYER_SIZE);
    out->numCustomTeamPlayers = r.U16();
    r.Bytes(out->padding, 2);
    r.Records(out->customTeams, ReadTeamFile, FE_TEAM_FILE_SIZE);
}

void WriteTourneyFile(const tFETourneyFile& in, uint8_t* out)
{
    cImageOut w(out);
    w.U32(in.checkSum);
    w.Bytes(in.name, sizeof in.name);
    w.Words(in.tourneyTeams);
    w.U32(in.userTeams);
    w.Records(in.tourneyTeamStats, WriteTeamTotalStats, sizeof(tTeamTotalStats));
    w.Words(in.tourneyConferences);
    w.Words(in.tourneyGroups);
    w.Records(in.matchups, WritePlayoffMatchup, PLAYOFF_MATCHUP_SIZE);
    w.U16(in.tourneyLength);
    w.U16(in.round);
    w.Records(in.rosters, WriteFERoster, sizeof(tFERoster));
    w.Records(in.rosterStats, WriteFERosterStats, sizeof(tFERosterStats));
    w.Records(in.customTeamPlayers, WriteFEPlayer, FE_PLAYER_SIZE);
    w.U16(in.numCustomTeamPlayers);
    w.Zero(2);
    w.Records(in.customTeams, WriteTeamFile, FE_TEAM_FILE_SIZE);
}

// These overloads pair each file type with its writer. They return the sum without storing it; the
// caller puts it in checkSum, and doing so doesn't alter the result of a later call.
unsigned ImageCheckSum(const tFESettingsFile& f) { return ChecksumOf(f, WriteSettingsFile); }
unsigned ImageCheckSum(const tFEGameFile& f) { return ChecksumOf(f, WriteGameFile); }
unsigned ImageCheckSum(const tFETeamFile& f) { return ChecksumOf(f, WriteTeamFile); }
unsigned ImageCheckSum(const tFEFranchiseFile& f) { return ChecksumOf(f, WriteFranchiseFile); }
unsigned ImageCheckSum(const tFESeasonFile& f) { return ChecksumOf(f, WriteSeasonFile); }
unsigned ImageCheckSum(const tFETourneyFile& f) { return ChecksumOf(f, WriteTourneyFile); }
