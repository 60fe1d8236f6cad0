// The player table: the record format, loading the defaults, the created
// players' uid ranges, and the derived ratings and face ids.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Global/src/db/DBPlayers.h"
#include "Global/src/db/DBRosters.h"
#include "tests/Global/db/players_files.h"

namespace {

using dbtest::DBFilesTest;
using dbtest::MakePlayer;

// One record laid out by hand from the format's offsets.
Bytes HandMadePlayerRecord()
{
    // The record is zero-filled, so fields not set below read as 0 and the short texts are
    // terminated. Numbers are stored low byte first. The last name takes bytes 4 to 20 and the
    // first name 21 to 37, 17 bytes each, and the initial takes 38 to 43.
    Bytes b(140, 0);
    b[0] = 0x34; b[1] = 0x12;            // uid 0x1234
    b[2] = 0x78; b[3] = 0x56;            // nicknameID
    std::memcpy(&b[4], "Kowal", 5);      // lastName
    std::memcpy(&b[21], "Jan", 3);       // firstName
    std::memcpy(&b[38], "J.", 2);        // initial
    b[44] = 91;                          // jerseyNum
    b[45] = 3;                           // position
    b[48] = 188;                         // heightCm
    b[49] = 74;                          // heightIn
    b[50] = 0x5A; b[51] = 0x00;          // weightKg 90
    b[52] = 0xC6; b[53] = 0x00;          // weightLbs 198
    b[54] = 1;                           // leftRight
    b[56] = 7;                           // playStyle
    b[57] = 66;                          // overall
    b[58] = 70; b[59] = 71; b[60] = 72;  // speed triple
    b[76] = 33;                          // stamina[0]
    b[79] = 1;                           // visor
    b[86] = 4;                           // headID
    b[88] = 9; b[95] = 8;                // equipment first and last
    b[96] = 0xEF; b[97] = 0xBE; b[98] = 0xAD; b[99] = 0xDE;  // faceID
    // Bytes 101 and 102 stay 0. Read high byte first, this would come out as 0x01000080.
    b[100] = 0x01; b[103] = 0x80;        // portraitID 0x80000001
    b[104] = 0x11;                       // packedMorph
    b[139] = 0x22;                       // last byte of packedJoint
    return b;
}

TEST(PlayerRecord, ReadsEveryFieldAtItsOffsetAndWritesTheSameBytes)
{
    Bytes in = HandMadePlayerRecord();
    tFEPlayer p;
    ReadFEPlayer(in.data(), &p);
    EXPECT_EQ(p.uid, 0x1234);
    EXPECT_EQ(p.nicknameID, 0x5678);
    EXPECT_STREQ(p.lastName, "Kowal");
    EXPECT_STREQ(p.firstName, "Jan");
    EXPECT_STREQ(p.initial, "J.");
    EXPECT_EQ(p.jerseyNum, 91);
    EXPECT_EQ(p.position, eDEFENSE);
    EXPECT_EQ(p.heightCm, 188);
    EXPECT_EQ(p.heightIn, 74);
    EXPECT_EQ(p.weightKg, 90);
    EXPECT_EQ(p.weightLbs, 198);
    EXPECT_EQ(p.leftRight, 1);
    EXPECT_EQ(p.playStyle, 7);
    EXPECT_EQ(p.overall, 66);
    EXPECT_EQ(p.speed[0], 70);
    EXPECT_EQ(p.speed[2], 72);
    EXPECT_EQ(p.stamina[0], 33);
    EXPECT_EQ(p.visor, 1);
    EXPECT_EQ(p.headID, 4);
    EXPECT_EQ(p.equipment[0], 9);
    EXPECT_EQ(p.equipment[7], 8);
    EXPECT_EQ(p.faceID, 0xDEADBEEFu);
    EXPECT_EQ(p.portraitID, 0x80000001u);
    EXPECT_EQ(p.packedMorph[0], 0x11);
    // Entry 27 at byte 139 puts the start of packedJoint at byte 112 and its end at the end of the
    // record.
    EXPECT_EQ(p.packedJoint[27], 0x22);

    // Filled with 0xAA and not 0, so a byte that WriteFEPlayer skips shows up as a difference.
    Bytes out(140, 0xAA);
    WriteFEPlayer(p, out.data());
    EXPECT_EQ(out, in);
}

class PlayersLoadTest : public DBFilesTest {};

TEST_F(PlayersLoadTest, MissingFileGivesNoDefaultsAndEmptyCreatedSlots)
{
    Mount();
    cDBPlayers players("fe\\players.db");
    EXPECT_EQ(players.mDefaultPlayerCount, 0);
    EXPECT_EQ(players.mFileLength, 0);
    EXPECT_EQ(cDBPlayers::mDBPlayersInstance, &players);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(players.mPlayerDB);
    // With no defaults the created slots start at mPlayerDB[0]. 0xFF in every byte makes each uid
    // read 0xFFFF, the mark of an empty slot.
    for (int i = 0; i < cDBPlayers::NUM_CREATED_PLAYERS * 140; ++i)
        ASSERT_EQ(bytes[i], 0xFF) << i;
    EXPECT_EQ(players.GetPlayerIndex(5), 0xFFFFu);
    EXPECT_EQ(players.GetPlayer(0), nullptr);
}

TEST_F(PlayersLoadTest, DefaultRecordsArePreparedAtLoad)
{
    // Uid 3589 is a special case for the commentary name: he gets nicknameID 13, where player 200
    // below gets his own uid in place of the stored 4.
    tFEPlayer a = MakePlayer(3589, eCENTER, 60);
    std::strcpy(a.lastName, "O'Hara  ");  // two blanks: one stays
    std::strcpy(a.firstName, "Mary-Ann ");
    a.headID = 3;
    a.packedMorph[2] = 9;
    a.packedJoint[5] = 9;
    // Overwritten at load: with each rating at 60 the weighted mean is 11 * 60 / 11 = 60.
    a.overall = 1;
    tFEPlayer b = MakePlayer(200, eGOALIE, 50);
    b.nicknameID = 4;
    Bytes file = dbtest::PlayersFile({a, b});
    // 350 bytes hold two whole records of 140; the 70 left over are not counted as a player.
    file.resize(file.size() + 70, 0x33);  // a partial record
    Put("fe\\players.db", file);
    Mount();

    cDBPlayers players("fe\\players.db");
    ASSERT_EQ(players.mDefaultPlayerCount, 2);
    tFEPlayer* p = players.GetPlayer(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->lastName, "O'Hara ");
    EXPECT_STREQ(p->firstName, "Mary-Ann");
    EXPECT_EQ(p->nicknameID, 13);  // a player the commentary calls by another name
    EXPECT_EQ(players.GetPlayer(1)->nicknameID, 200);
    EXPECT_EQ(p->headID, 255);
    EXPECT_EQ(p->packedMorph[2], 0);
    EXPECT_EQ(p->packedJoint[5], 0);
    EXPECT_EQ(p->overall, 60);
    // The key is last name, underscore, first name, taken after the trim, hence the single blank
    // before the underscore. BuildHash rewrites its text in place, so it needs a writable array.
    char face[] = "O'Hara _Mary-Ann";
    unsigned expected = players.BuildHash(face);
    EXPECT_EQ(p->faceID, expected);
    EXPECT_EQ(p->portraitID, expected);
    // The created area starts right after the second record.
    EXPECT_EQ(players.mPlayerDB[2].uid, 0xFFFF);
    EXPECT_EQ(players.GetPlayerIndex(200), 1u);
    EXPECT_EQ(players.GetPlayerID(1), 200u);
}

// A refused record reads as null but keeps its place and is counted, so the indexes after it do
// not shift. A bad play style or an unterminated name is repaired instead, and the player stays.
TEST_F(PlayersLoadTest, DamagedRecordsAreRefusedOrClamped)
{
    // 0x4001 lies in the uid range of created players, so a default record with it is refused.
    tFEPlayer highUid = MakePlayer(0x4001, eWING);
    tFEPlayer badPosition = MakePlayer(300, 9);
    tFEPlayer badStyle = MakePlayer(301, eGOALIE);
    badStyle.playStyle = 6;  // goalies have six styles
    tFEPlayer longNames = MakePlayer(302, eWING);
    Bytes file = dbtest::PlayersFile({highUid, badPosition, badStyle, longNames});
    // Record 3 starts at byte 420 and its names at 424; 17 + 17 + 6 = 40 bytes fill the three
    // texts to their last byte.
    std::memset(&file[3 * 140 + 4], 'x', 40);  // names with no terminator
    Put("fe\\players.db", file);
    Mount();

    cDBPlayers players("fe\\players.db");
    ASSERT_EQ(players.mDefaultPlayerCount, 4);
    EXPECT_EQ(players.GetPlayer(0), nullptr);
    EXPECT_EQ(players.GetPlayerIndex(0x4001), 0xFFFFu);
    EXPECT_EQ(players.GetPlayer(1), nullptr);
    ASSERT_NE(players.GetPlayer(2), nullptr);
    EXPECT_EQ(players.GetPlayer(2)->playStyle, 0);
    tFEPlayer* p = players.GetPlayer(3);
    ASSERT_NE(p, nullptr);
    // One byte of each field goes to the terminator: 17 leaves 16 characters, and 6 leaves 5.
    EXPECT_EQ(std::strlen(p->lastName), 16u);
    EXPECT_EQ(std::strlen(p->firstName), 16u);
    EXPECT_EQ(std::strlen(p->initial), 5u);
}

// The file holds two default players, so created slot n is table index 2 + n.
class CreatedPlayersTest : public DBFilesTest {
protected:
    void SetUp() override
    {
        DBFilesTest::SetUp();
        Put("fe\\players.db", dbtest::PlayersFile({MakePlayer(1, eCENTER), MakePlayer(2, eGOALIE)}));
        Mount();
        players = std::make_unique<cDBPlayers>("fe\\players.db");
    }
    std::unique_ptr<cDBPlayers> players;
};

// Each kind of player has its uid base, 0x4000 for created, 0x8000 for season copies and 0x6000
// for season-created, and the slot number is added to it. The kinds share one run of slots, so the
// copy made second gets 0x8001 and not 0x8000. The uid is also written back to the caller's
// record.
TEST_F(CreatedPlayersTest, UidRangesFollowTheSlotNumber)
{
    tFEPlayer p = MakePlayer(7, eWING);
    EXPECT_EQ(players->CreatePlayer(&p, false), 2);
    EXPECT_EQ(p.uid, 0x4000);
    EXPECT_EQ(players->GetPlayer(2)->uid, 0x4000);
    EXPECT_EQ(players->CreatePlayer(&p, true), 3);
    EXPECT_EQ(p.uid, 0x8001);
    EXPECT_EQ(players->SeasonCreatePlayer(&p), 4);
    EXPECT_EQ(p.uid, 0x6002);
    // Counts season-created players alone, so number 0 is the player in the third slot.
    EXPECT_EQ(players->GetSeasonCreatedPlayerIndex(0), 4);
    EXPECT_EQ(players->GetSeasonCreatedPlayer(0), players->GetPlayer(4));
    EXPECT_EQ(players->mCustomPlayerCount, 3);
}

TEST_F(CreatedPlayersTest, TheLowestFreeSlotIsTakenAndAFullTableRefuses)
{
    tFEPlayer p = MakePlayer(7, eWING);
    for (int i = 0; i < cDBPlayers::NUM_CREATED_PLAYERS; ++i)
        ASSERT_EQ(players->CreatePlayer(&p, false), 2 + i);
    // The error code 0x80000001 is negative as an int, so it cannot be taken for an index.
    EXPECT_EQ(players->CreatePlayer(&p, false), static_cast<int>(0x80000001u));
    // Takes a table index, not a uid; index 2 is created slot 0.
    players->DeletePlayer(2);
    EXPECT_EQ(players->GetPlayer(2), nullptr);
    EXPECT_EQ(players->mCustomPlayerCount, cDBPlayers::NUM_CREATED_PLAYERS - 1);
    EXPECT_EQ(players->CreatePlayer(&p, false), 2);
    // 16384 is 0x4000. The uid comes from the slot, so the new player gets the deleted one's uid,
    // and a reference kept to the old player would now find the new one.
    EXPECT_EQ(p.uid, 16384);
}

TEST_F(CreatedPlayersTest, LoadedSeasonPlayersKeepTheirSavedUid)
{
    // 32790 is 0x8000 + 22, yet he lands in slot 0. A saved uid need not match its slot, so a
    // lookup cannot simply subtract the base.
    tFEPlayer p = MakePlayer(32790, eDEFENSE);
    int index = players->LoadSeasonPlayer(&p);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(players->GetPlayer(index)->uid, 32790);
    EXPECT_EQ(players->GetPlayerIndex(32790), 2u);

    tFEPlayer q = MakePlayer(0x6010, eDEFENSE);
    index = players->LoadSeasonCreatedPlayer(&q);
    EXPECT_EQ(players->GetPlayer(index)->uid, 0x6010);
    // Loading also enters him in the season-created list, as number 0.
    EXPECT_EQ(players->GetSeasonCreatedPlayerIndex(0), index);
}

// A saved uid of 0xFFFF is the empty-slot mark: kept, it would leave a
// counted player in a slot that reads as free, to be overwritten by the next
// player made. Such a player keeps the uid his slot gives him.
TEST_F(CreatedPlayersTest, ALoadedPlayerSavedAsEmptyKeepsTheUidOfHisSlot)
{
    // Both loaders have the same signature, so one loop runs them through a member pointer.
    // uidBase is what the slot number is added to.
    const struct {
        const char* what;
        int (cDBPlayers::*load)(tFEPlayer*);
        unsigned uidBase;
    } loaders[] = {
        {"season copy", &cDBPlayers::LoadSeasonPlayer, SEASON_COPY_PLAYER_UID},
        {"season-created", &cDBPlayers::LoadSeasonCreatedPlayer, SEASON_CREATED_PLAYER_UID},
    };
    // The table is not reset between rounds. The first loader takes slot 0 and the player made
    // after it slot 1, so the second loader gets slot 2, which is index 4 and uid 0x6002.
    for (const auto& l : loaders) {
        tFEPlayer p = MakePlayer(0xFFFF, eWING);
        // unique_ptr has no ->* operator, hence the raw pointer.
        int index = (players.get()->*l.load)(&p);
        ASSERT_GE(index, 0) << l.what;
        const tFEPlayer* stored = players->GetPlayer(index);
        ASSERT_NE(stored, nullptr) << l.what;
        EXPECT_EQ(stored->uid, l.uidBase + static_cast<unsigned>(index - players->mDefaultPlayerCount)) << l.what;
        EXPECT_EQ(players->GetPlayerIndex(stored->uid), static_cast<unsigned>(index)) << l.what;
        // The next player made takes another slot.
        tFEPlayer next = MakePlayer(7, eCENTER);
        EXPECT_NE(players->CreatePlayer(&next, false), index) << l.what;
    }
}

TEST_F(CreatedPlayersTest, AtMostTwentySeasonCreatedPlayers)
{
    tFEPlayer p = MakePlayer(7, eWING);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(players->SeasonCreatePlayer(&p), static_cast<int>(0x80000001u));
    // The twenty-first is refused, and the count stays at 20.
    EXPECT_EQ(players->SeasonCreatePlayer(&p), static_cast<int>(0x80000001u));
    EXPECT_EQ(players->mCustomPlayerCount, 20);
    // Frees the players' slots along with the list, so the custom player count falls to 0 too.
    players->ResetSeasonCreatedPlayers();
    EXPECT_EQ(players->mSeasonCreatedPlayerCount, 0);
    EXPECT_EQ(players->mCustomPlayerCount, 0);
    EXPECT_EQ(players->GetSeasonCreatedPlayer(0), nullptr);
}

TEST_F(CreatedPlayersTest, SeasonCleanUpDeletesOnlyTheSeasonCopies)
{
    tFEPlayer p = MakePlayer(7, eWING);
    int created = players->CreatePlayer(&p, false);
    int copy = players->CreatePlayer(&p, true);
    int seasonMade = players->SeasonCreatePlayer(&p);
    // The slots hold uids 0x4000, 0x8001 and 0x6002. Only the middle one is emptied, and the
    // player after it is not moved up, so his index stays good.
    players->DeleteSeasonPlayers();
    EXPECT_NE(players->GetPlayer(created), nullptr);
    EXPECT_EQ(players->GetPlayer(copy), nullptr);
    EXPECT_NE(players->GetPlayer(seasonMade), nullptr);
    EXPECT_EQ(players->mCustomPlayerCount, 2);
}

TEST_F(CreatedPlayersTest, LookupsOfEmptyEntries)
{
    EXPECT_EQ(players->GetPlayerIndex(0xFFFF), 0xFFFFu);
    EXPECT_EQ(players->GetPlayerIndex(999), 0xFFFFu);
    // GetPlayerID answers 0 where there is no player, while GetPlayerIndex answers 0xFFFF.
    EXPECT_EQ(players->GetPlayerID(0xFFFF), 0u);
    // Index 5 is created slot 3, still empty.
    EXPECT_EQ(players->GetPlayerID(5), 0u);
    EXPECT_EQ(players->GetPlayer(0xFFFF), nullptr);
    EXPECT_EQ(players->GetPlayer(-1), nullptr);
    // Deleting a default record or an empty slot changes nothing.
    players->DeletePlayer(0);
    players->DeletePlayer(10);
    EXPECT_NE(players->GetPlayer(0), nullptr);
    EXPECT_EQ(players->mCustomPlayerCount, 0);
}

TEST_F(CreatedPlayersTest, StoredTextsAreCutToTheirFields)
{
    tFEPlayer p = MakePlayer(7, eWING);
    // Fills the whole field and leaves no terminator, so the stored copy has to give up the last
    // character for one.
    std::memset(p.lastName, 'L', sizeof p.lastName);
    std::memset(p.firstName, 'F', sizeof p.firstName);
    std::memset(p.initial, 'I', sizeof p.initial);
    tFEPlayer* stored = players->GetPlayer(players->LoadSeasonPlayer(&p));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::strlen(stored->lastName), 16u);
    EXPECT_EQ(std::strlen(stored->firstName), 16u);
    EXPECT_EQ(std::strlen(stored->initial), 5u);
}

TEST_F(CreatedPlayersTest, BackupCopiesTheCreatedSlots)
{
    tFEPlayer p = MakePlayer(7, eWING);
    players->CreatePlayer(&p, false);
    players->BackupPlayers();
    // The backup begins with the created area, so its entry 0 is table index 2 and not the first
    // default player.
    EXPECT_EQ(players->mBackupPlayerDB[0].uid, 0x4000);
    EXPECT_EQ(players->mBackupPlayerDB[1].uid, 0xFFFF);
}

TEST(PlayerRatings, OverallWeighsTheCurrentRatings)
{
    struct Case {
        int position;
        int speed, passing, shooting, checking, aggressive;
        int overall;
    } cases[] = {
        // (4s + 2p + 2sh + 2c + a) / 11 for skaters
        {eCENTER, 80, 70, 60, 50, 40, 65},
        {eDEFENSE, 99, 99, 99, 99, 99, 99},
        {eWING, 0, 0, 0, 0, 11, 1},
        // (3s + 3p + 3sh + 3c + a) / 13 for goalies
        {eGOALIE, 80, 70, 60, 50, 40, 63},
        {eGOALIE, 0, 0, 0, 0, 12, 0},
    };
    // For the centre 320 + 140 + 120 + 100 + 40 = 720, and 720 / 11 = 65.45 is cut to 65. The
    // first goalie has 820 / 13 = 63.08, so 63. Aggression 12 alone gives 12 / 13, which is cut to
    // 0.
    for (const Case& c : cases) {
        tFEPlayer p = MakePlayer(1, c.position);
        p.speed[0] = static_cast<uint8_t>(c.speed);
        p.passing[0] = static_cast<uint8_t>(c.passing);
        p.shooting[0] = static_cast<uint8_t>(c.shooting);
        p.checking[0] = static_cast<uint8_t>(c.checking);
        p.aggressive[0] = static_cast<uint8_t>(c.aggressive);
        p.speed[1] = 0;  // the base ratings take no part
        cDBPlayers::CalcOverall(&p);
        EXPECT_EQ(p.overall, c.overall) << c.position << " " << c.speed;
    }
}

TEST(PlayerRatings, BaseAttributesFollowStyleAndBuild)
{
    struct Case {
        int position, style;
        unsigned inches, pounds;
        int speed, checking, aggressive, passing, shooting;
    } cases[] = {
        // Middle build: the style's own values (sniper).
        {eWING, 3, 74, 220, 35, 20, 19, 31, 50},
        // Heaviest and tallest: slower, harder, better passer, worse shooter.
        {eWING, 3, 84, 320, 30, 25, 21, 36, 48},
        // Lightest and shortest.
        {eCENTER, 3, 64, 120, 40, 15, 17, 26, 52},
        // Goalies read the goalie styles (butterfly).
        {eGOALIE, 1, 74, 220, 26, 21, 25, 33, 50},
        // A quarter of the way: w = -0.5 gives trunc(2.5) = 2.
        {eDEFENSE, 0, 69, 170, 27, 40, 49, 19, 29},
    };
    // The middle build is 74 inches and 220 pounds, and the end cases lie 10 inches and 100 pounds
    // away. There speed, checking and passing move by 5, aggression and shooting by 2: the
    // sniper's speed drops from 35 to 30 and his shooting from 50 to 48. Halfway to the light end,
    // at 69 and 170, the 5 becomes 2.5 and is cut to 2.
    for (const Case& c : cases) {
        tFEPlayer p = MakePlayer(1, c.position, 0);
        p.playStyle = static_cast<uint8_t>(c.style);
        cDBPlayers::CalcBaseAttributes(&p, c.inches, c.pounds);
        EXPECT_EQ(p.speed[0], c.speed) << c.inches << "/" << c.pounds;
        // The current entry 0 and the base entry 1 get the same value.
        EXPECT_EQ(p.speed[1], c.speed);
        EXPECT_EQ(p.checking[0], c.checking);
        EXPECT_EQ(p.aggressive[1], c.aggressive);
        EXPECT_EQ(p.passing[0], c.passing);
        EXPECT_EQ(p.shooting[1], c.shooting);
        // The ratings started at 0, so stamina is left as it was.
        EXPECT_EQ(p.stamina[0], 0);
    }
}

TEST(PlayerHash, FoldsCaseAndPunctuationAndSignExtendsBytes)
{
    char empty[] = "";
    // The hash starts at -1, all bits set, and an empty text returns that unchanged.
    EXPECT_EQ(cDBPlayers::BuildHash(empty), 0xFFFFFFFFu);
    char a[] = "a";
    EXPECT_EQ(cDBPlayers::BuildHash(a), 64u);  // -33 + 97
    char accent[] = "\xE9";
    // 0xE9 is -23 as a signed char, and -33 - 23 = -56. Taken as unsigned, 233 would give 200 and
    // so another hash.
    EXPECT_EQ(cDBPlayers::BuildHash(accent), 0xFFFFFFC8u);  // -33 + (-23)

    char n1[] = "O'Neil-Smith_Jo Ann";
    char n2[] = "o_neil_smith_jo.ann";
    unsigned h1 = cDBPlayers::BuildHash(n1);
    // The text itself is changed: capitals go to lower case, and the apostrophe, hyphen and blanks
    // become underscores. The full stop in n2 does too, so both end as the same text and hash
    // alike.
    EXPECT_STREQ(n1, "o_neil_smith_jo_ann");
    EXPECT_EQ(h1, cDBPlayers::BuildHash(n2));
    char n3[] = "O'Neil-Smith_Jo Anne";
    EXPECT_NE(h1, cDBPlayers::BuildHash(n3));
}

class PortraitTest : public DBFilesTest {};

TEST_F(PortraitTest, BorrowsAFaceFromRoster59Or60AndEndsWhenBothAreEmpty)
{
    std::vector<tFEPlayer> list = {MakePlayer(10, eWING), MakePlayer(11, eWING)};
    // 61 empty rosters, so that numbers 59 and 60 exist.
    std::vector<std::vector<uint16_t>> teams(61);
    Put("fe\\players.db", dbtest::PlayersFile(list));
    Put("fe\\rosters.db", dbtest::RostersFile(teams));
    Mount();
    cDBPlayers players("fe\\players.db");
    cDBRosters rosters("fe\\rosters.db", &players);

    tFEPlayer p = MakePlayer(0x4000, eWING);
    p.faceID = 1;
    // With no face to borrow the search has to stop; it gives -1 and the player keeps his own
    // face.
    EXPECT_EQ(players.GeneratePortrait(&p), -1);
    EXPECT_EQ(p.faceID, 1u);

    // One player in slot 5 of each: whichever roster is drawn, slot 5 it is.
    rosters.GetRoster(59)->players[5] = 0;
    // Rosters hold player table indexes, not uids: 0 and 1 are the two players of the file.
    rosters.GetRoster(60)->players[5] = 1;
    // The roster drawn may differ from call to call, so the call is repeated and either face is
    // accepted. The result is the roster slot the face came from.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(players.GeneratePortrait(&p), 5);
        EXPECT_TRUE(p.faceID == players.GetPlayer(0)->faceID || p.faceID == players.GetPlayer(1)->faceID);
        EXPECT_EQ(p.portraitID, p.faceID);
    }
}

}  // namespace
