// The fingerprint of the match state and the summary line that prints it:
// the checksum's byte order and algorithm, which changes of the match it
// notices and which it must not, and the summary in and out of a match.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <string>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/debug/MatchState.h"
#include "Global/src/main/main.h"
#include "tests/system/match/MatchDriver.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

uint64_t ChecksumOfBytes(const char* text)
{
    cStateChecksum h;
    h.Bytes(text, std::strlen(text));
    return h.Value();
}

std::string Summary()
{
    char summary[160];
    MatchStateSummary(summary, sizeof summary);
    return summary;
}

}  // namespace

// 64-bit FNV-1a: the published check values of the algorithm.
TEST(StateChecksum, IsFnv1a64)
{
    EXPECT_EQ(cStateChecksum().Value(), 0xcbf29ce484222325ull);
    EXPECT_EQ(ChecksumOfBytes("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(ChecksumOfBytes("foobar"), 0x85944171f73967e8ull);
}

// Numbers go in as their little-endian bytes, floats as their bit patterns,
// whatever the host.
TEST(StateChecksum, TakesValuesAsLittleEndianBytes)
{
    struct Case {
        const char* name;
        std::function<void(cStateChecksum&)> feed;
        const char* bytes;
        size_t size;
    };
    const Case cases[] = {
        {"U16", [](cStateChecksum& h) { h.U16(0x6261); }, "ab", 2},
        {"U32", [](cStateChecksum& h) { h.U32(0x64636261u); }, "abcd", 4},
        {"U64", [](cStateChecksum& h) { h.U64(0x6867666564636261ull); }, "abcdefgh", 8},
        {"I32 -1", [](cStateChecksum& h) { h.I32(-1); }, "\xff\xff\xff\xff", 4},
        {"I16 -2", [](cStateChecksum& h) { h.I16(-2); }, "\xfe\xff", 2},
        {"F32 1.0", [](cStateChecksum& h) { h.F32(1.0f); }, "\x00\x00\x80\x3f", 4},
        {"F32 -0.0", [](cStateChecksum& h) { h.F32(-0.0f); }, "\x00\x00\x00\x80", 4},
    };
    for (const Case& c : cases) {
        cStateChecksum fed, raw;
        c.feed(fed);
        raw.Bytes(c.bytes, c.size);
        EXPECT_EQ(fed.Value(), raw.Value()) << c.name;
    }
}

// A clock counts by its values, status and mask; whom it calls when done
// (an address) is not part of the state.
TEST(StateChecksum, TakesAClockByItsCountingState)
{
    auto sum = [](const tClock* clock) {
        cStateChecksum h;
        h.Clock(clock);
        return h.Value();
    };
    tClock clock(1.5f, 4.0f, 1.0f, 2, nullptr, false);
    const uint64_t reference = sum(&clock);
    tClock twin(1.5f, 4.0f, 1.0f, 2, nullptr, false);
    twin.ulCallbackParam1 = 0x1234;
    twin.CompletionCallback = [](unsigned long, unsigned long) {};
    EXPECT_EQ(sum(&twin), reference);

    struct Change {
        const char* name;
        std::function<void(tClock&)> apply;
    };
    const Change changes[] = {
        {"counter", [](tClock& c) { c.counter = 1.25f; }},
        {"end", [](tClock& c) { c.end = 5.0f; }},
        {"scale", [](tClock& c) { c.fTimeScale = -1.0f; }},
        {"status", [](tClock& c) { c.Start(); }},
        {"mask", [](tClock& c) { c.nActiveStates = 6; }},
        {"real time", [](tClock& c) { c.bRealTime = 1; }},
    };
    for (const Change& change : changes) {
        tClock changed(1.5f, 4.0f, 1.0f, 2, nullptr, false);
        change.apply(changed);
        EXPECT_NE(sum(&changed), reference) << change.name;
        changed.Stop();
    }
    tClock stopped(0.0f, 0.0f, 0.0f, 0, nullptr, false);
    EXPECT_NE(sum(nullptr), sum(&stopped)) << "no clock is not a clock at zero";
}

namespace {

class MatchState : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cMatchDriver::StartProgram());
        driver.Enter(tMatchSetup{});
        // Far enough for the sides and their players to exist.
        ASSERT_TRUE(driver.RunUntil([] { return pHome != nullptr; }, 10));
        driver.RunFrame();
        ASSERT_NE(pPuck, nullptr);
        ASSERT_GE(pPuck->nCurrState, 0);
    }
    void TearDown() override
    {
        if (driver.InMatch())
            driver.Leave();
        pFEManager->mFEArea = eFE_NO_AREA;
    }

    cMatchDriver driver;
};

// A field of the match, changed and put back.
struct Field {
    const char* name;
    std::function<void*()> where;
    size_t size;
    std::function<void()> change;
};

tPlayer* FirstHomeSkater()
{
    return pHome->m_aNowPlaying[0];
}

// The height of the head in the pose of the away side's second player.
float& HeadOfAwayDefender()
{
    tPlayer* p = pAway->m_aNowPlaying[1];
    return p->PhysicsMatrixBuffers[p->nJointBufferIndexT1][eBJI_Head].m43;
}

// A byte of the decision-script image of that script set.
const uint8_t* ScriptByte(int image, int offset)
{
    int size = 0;
    const uint8_t* start = GetSmackData(image, &size);
    return start != nullptr && offset < size ? start + offset : nullptr;
}

tNormalGame& Match()
{
    return *static_cast<tNormalGame*>(pTheGame);
}

}  // namespace

TEST_F(MatchState, ChecksumIsAPureFunctionOfTheState)
{
    const uint64_t first = MatchStateChecksum();
    EXPECT_EQ(MatchStateChecksum(), first) << "taking the checksum changed the match";
    driver.RunFrame();
    EXPECT_NE(MatchStateChecksum(), first) << "a frame of the match changed nothing it covers";
}

// Each field below is part of what the match computes: changing it changes
// the checksum, and putting it back restores it. The w words of positions
// and velocities are not (not every writer fills them in), nor is anything
// held by address.
TEST_F(MatchState, ChecksumCoversTheMatchAndNothingElse)
{
    const Field counted[] = {
        {"random seed", [] { return (void*)&g_unGameRandomSeed; }, sizeof g_unGameRandomSeed,
         [] { g_unGameRandomSeed ^= 1u; }},
        {"score", [] { return (void*)&cDBGame::mDBGameInstance->GetGameData()->score[1]; }, sizeof(int32_t),
         [] { ++cDBGame::mDBGameInstance->GetGameData()->score[1]; }},
        {"period", [] { return (void*)&cDBGame::mDBGameInstance->GetGameData()->period; }, sizeof(int32_t),
         [] { ++cDBGame::mDBGameInstance->GetGameData()->period; }},
        {"team statistics", [] { return (void*)&cDBGame::mDBGameInstance->GetTeamGameStats(0)->hits; }, 1,
         [] { ++cDBGame::mDBGameInstance->GetTeamGameStats(0)->hits; }},
        {"player statistics", [] { return (void*)&cDBGame::mDBGameInstance->GetPlayerGameStats(1, 4)->u.p.plusMinus; },
         sizeof(int16_t), [] { --cDBGame::mDBGameInstance->GetPlayerGameStats(1, 4)->u.p.plusMinus; }},
        {"sub-state", [] { return (void*)&tGame::ePlaySubState; }, sizeof(tPlaySubState),
         [] { tGame::ePlaySubState = PSS_FIGHT; }},
        {"period clock", [] { return (void*)&tGame::pGameClock->counter; }, sizeof(float),
         [] { tGame::pGameClock->counter -= 0.5f; }},
        {"skater position", [] { return (void*)&FirstHomeSkater()->Current().a.v4Position.x; }, sizeof(float),
         [] { FirstHomeSkater()->Current().a.v4Position.x += 0.01f; }},
        {"skater velocity", [] { return (void*)&FirstHomeSkater()->Current().b.v4Velocity.y; }, sizeof(float),
         [] { FirstHomeSkater()->Current().b.v4Velocity.y += 1.0f; }},
        {"heading", [] { return (void*)&FirstHomeSkater()->aAITheta; }, sizeof(unsigned short),
         [] { FirstHomeSkater()->aAITheta += 16; }},
        {"action", [] { return (void*)&pAway->m_aNowPlaying[2]->m_eCurrentAction; }, sizeof(eAction),
         [] { pAway->m_aNowPlaying[2]->m_eCurrentAction = A_WAIT; }},
        {"animation time", [] { return (void*)&FirstHomeSkater()->pAnimations[0]->fTvalue; }, sizeof(float),
         [] { FirstHomeSkater()->pAnimations[0]->fTvalue += 0.125f; }},
        {"pose", [] { return (void*)&HeadOfAwayDefender(); }, sizeof(float), [] { HeadOfAwayDefender() += 0.01f; }},
        {"referee", [] { return (void*)&pReferee->Current().a.v4Position.y; }, sizeof(float),
         [] { pReferee->Current().a.v4Position.y += 1.0f; }},
        {"puck", [] { return (void*)&pPuck->Current().v4Position.x; }, sizeof(float),
         [] { pPuck->Current().v4Position.x += 0.01f; }},
        {"infraction meter", [] { return (void*)&pAway->m_fInfractionMeter; }, sizeof(float),
         [] { pAway->m_fInfractionMeter += 1.0f; }},
        {"goal credits", [] { return (void*)&pHome->m_aGoalCredits.rosternum[1]; }, sizeof(int),
         [] { pHome->m_aGoalCredits.rosternum[1] = 7; }},
        {"direction", [] { return (void*)&pAway->m_nDirection; }, sizeof(int), [] { pAway->m_nDirection *= -1; }},
        {"goalie energy", [] { return (void*)&gfGoalieFatigue[1]; }, sizeof(float),
         [] { gfGoalieFatigue[1] -= 5.0f; }},
        {"goalie standing", [] { return (void*)&pHome->mGoaliePerformance.m_fOverallScore; }, sizeof(float),
         [] { pHome->mGoaliePerformance.m_fOverallScore -= 30.0f; }},
        {"goalie change pending", [] { return (void*)&tGoaliePerformance::s_bGoalieChangePending; }, sizeof(bool),
         [] { tGoaliePerformance::s_bGoalieChangePending = !tGoaliePerformance::s_bGoalieChangePending; }},
        {"pull time", [] { return (void*)&gfTimeToPullGoalie; }, sizeof(float), [] { gfTimeToPullGoalie += 1.0f; }},
        {"shootout goals", [] { return (void*)&Match().m_nAwayShootoutGoals; }, sizeof(int),
         [] { ++Match().m_nAwayShootoutGoals; }},
        {"penalty box", [] { return (void*)&pHome->m_pPenaltyBox->nNumActivePenalties; }, sizeof(int),
         [] { pHome->m_pPenaltyBox->nNumActivePenalties = 1; }},
        {"idea in hand", [] { return (void*)&FirstHomeSkater()->m_eCurrentSmackAction; }, sizeof(tSmackAction),
         [] { FirstHomeSkater()->m_eCurrentSmackAction = actDUMP; }},
        {"an idea's weight", [] { return (void*)&FirstHomeSkater()->m_aIdeas[2].Weight; }, sizeof(uint16_t),
         [] { FirstHomeSkater()->m_aIdeas[2].Weight += 7; }},
        {"script resume point", [] { return (void*)&FirstHomeSkater()->m_pBrainPC; }, sizeof(const uint8_t*),
         [] { FirstHomeSkater()->m_pBrainPC = ScriptByte(1, 9); }},
        {"second guard target", [] { return (void*)&pAway->m_aNowPlaying[3]->m_pGuardTargetSec; }, sizeof(tPlayer*),
         [] { pAway->m_aNowPlaying[3]->m_pGuardTargetSec = FirstHomeSkater(); }},
    };
    const Field ignored[] = {
        {"w of a position", [] { return (void*)&FirstHomeSkater()->Current().a.v4Position.w; }, sizeof(float),
         [] { FirstHomeSkater()->Current().a.v4Position.w = 7.0f; }},
        {"w of the puck's velocity", [] { return (void*)&pPuck->Current().v4Velocity.w; }, sizeof(float),
         [] { pPuck->Current().v4Velocity.w = -3.0f; }},
    };
    const uint64_t reference = MatchStateChecksum();
    auto check = [&](const Field& field, bool counts) {
        unsigned char saved[16];
        ASSERT_LE(field.size, sizeof saved);
        void* at = field.where();
        std::memcpy(saved, at, field.size);
        field.change();
        if (counts)
            EXPECT_NE(MatchStateChecksum(), reference) << field.name;
        else
            EXPECT_EQ(MatchStateChecksum(), reference) << field.name;
        std::memcpy(at, saved, field.size);
        EXPECT_EQ(MatchStateChecksum(), reference) << field.name << " put back";
    };
    for (const Field& field : counted)
        check(field, true);
    for (const Field& field : ignored)
        check(field, false);
}

// Called penalties and injuries wait in the match's queues for the next
// whistle and faceoff: each record counts, in its order.
// Two linked consoles number each its own pads first, so the pad bits of a
// man's draw attributes name one human by different numbers: the checksum
// tells only whether some pad drives him.
TEST_F(MatchState, ChecksumTellsThatAPadDrivesAManNotWhichNumberItHasHere)
{
    tPlayer* p = FirstHomeSkater();
    const uint32_t saved = p->uDrawAttributes;
    auto withPads = [&](uint32_t pads) {
        p->uDrawAttributes = (saved & ~0xFFu) | pads;
        return MatchStateChecksum();
    };
    const uint64_t none = withPads(0);
    const uint64_t padZero = withPads(0x01);
    EXPECT_NE(padZero, none) << "a driven man is not an undriven one";
    EXPECT_EQ(withPads(0x10), padZero) << "pad 4 here is pad 0 on the other console";
    EXPECT_EQ(withPads(0x22), padZero);
    p->uDrawAttributes = saved ^ 0x8000u;
    const uint64_t carrierMarkChanged = MatchStateChecksum();
    EXPECT_NE(carrierMarkChanged, withPads(saved & 0xFFu)) << "the other bits still count";
    p->uDrawAttributes = saved;
}

// The same linked match as each console holds it: the master's man is pad 0
// on the master and pad 4 on the slave, the slave's man the other way round.
// Sides, users taking part, who takes the faceoff, goal credits and the
// users' statistics are the same match on both, so one checksum.
TEST_F(MatchState, TwoLinkedConsolesNumberingTheirPadsEachItsOwnWayHashAlike)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    ASSERT_NE(db, nullptr);
    ASSERT_NE(db->mGameData, nullptr);
    ASSERT_NE(db->mUsersGameStats, nullptr);
    tGameData& data = *db->mGameData;
    const tGameData savedData = data;
    tUserGameStats savedStats[cDBGame::NUM_USERS];
    std::memcpy(savedStats, db->mUsersGameStats, sizeof savedStats);
    const int savedFaceoff[2] = {g_nFaceoffHomeUserID, g_nFaceoffAwayUserID};
    int savedCredits[2][3];
    for (int i = 0; i < 3; ++i) {
        savedCredits[0][i] = pHome->m_aGoalCredits.userid[i];
        savedCredits[1][i] = pAway->m_aGoalCredits.userid[i];
    }
    const bool savedConnected = cNetPadManager::m_bConnected;
    const int savedRole = cSession::m_role;

    // `master` is the master's man's pad here, `slave` the slave's man's.
    auto holdAs = [&](int role, int master, int slave) {
        cNetPadManager::m_bConnected = true;
        cSession::m_role = role;
        for (int pad = 0; pad < 8; ++pad) {
            data.padSides[pad] = data.initialPadSides[pad] = eNO_SIDES;
            data.padLockedSlot[pad] = data.padLocked[pad] = data.playerLocked[pad] = 0;
            data.turbo[pad] = 1.0f;
            data.onFire[pad] = 0;
            db->mUsersGameStats[pad] = tUserGameStats{};
        }
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 6; ++k) {
                data.slotsOccupiedByUser[side][k] = eUSER_NONE;
                data.slotsOccupiedByPad[side][k] = 0xFFFFFFFFu;
            }
        g_nFaceoffAwayUserID = 8;
        for (tTeam* side : {pHome, pAway})
            for (int& user : side->m_aGoalCredits.userid)
                user = 8;
        data.padSides[master] = eHOME;
        data.padSides[slave] = eAWAY;
        data.usersActive = (1 << master) | (1 << slave);
        data.slotsOccupiedByPad[0][0] = static_cast<uint32_t>(master);
        data.slotsOccupiedByUser[1][0] = static_cast<eUSER_INDEXES>(slave);
        db->mUsersGameStats[master].goals = 2;
        db->mUsersGameStats[slave].goals = 1;
        // Each console's own profile: not the match.
        db->mUsersGameStats[master].userIndex = role == cSession::kRoleMaster ? 0 : 255;
        g_nFaceoffHomeUserID = master;
        pHome->m_aGoalCredits.userid[0] = master;
        return MatchStateChecksum();
    };
    const uint64_t onMaster = holdAs(cSession::kRoleMaster, 0, 4);
    const uint64_t onSlave = holdAs(cSession::kRoleSlave, 4, 0);
    EXPECT_EQ(onSlave, onMaster);
    EXPECT_NE(holdAs(cSession::kRoleMaster, 4, 0), onMaster) << "the sides swapped are another match";

    // A linked match's sides are chosen on network pads, never through the
    // side-choice screen's seats: each console's seats keep what they held,
    // here their first zeros, which read as pad 0 (the master's man on one
    // console, the slave's on the other). They are not the match.
    auto withUnfilledSeats = [&](int role, int master, int slave) {
        holdAs(role, master, slave);
        for (auto& side : data.slotsOccupiedByPad)
            for (uint32_t& seat : side)
                seat = 0;
        return MatchStateChecksum();
    };
    EXPECT_EQ(withUnfilledSeats(cSession::kRoleSlave, 4, 0), withUnfilledSeats(cSession::kRoleMaster, 0, 4));
    // Offline the seats are the console's own match setup and still count.
    cNetPadManager::m_bConnected = false;
    const uint64_t offline = MatchStateChecksum();
    data.slotsOccupiedByPad[0][0] = 1;
    EXPECT_NE(MatchStateChecksum(), offline);

    data = savedData;
    std::memcpy(db->mUsersGameStats, savedStats, sizeof savedStats);
    g_nFaceoffHomeUserID = savedFaceoff[0];
    g_nFaceoffAwayUserID = savedFaceoff[1];
    for (int i = 0; i < 3; ++i) {
        pHome->m_aGoalCredits.userid[i] = savedCredits[0][i];
        pAway->m_aGoalCredits.userid[i] = savedCredits[1][i];
    }
    cNetPadManager::m_bConnected = savedConnected;
    cSession::m_role = savedRole;
}

TEST_F(MatchState, ChecksumCoversThePenaltyAndInjuryQueues)
{
    const uint64_t empty = MatchStateChecksum();
    tPenalty* penalty = new tPenalty{ePR_ROUGHING, 1, 7, 8, bVector3(1.0f, -2.0f, 0.0f)};
    Match().m_aPenaltyQueue.AddTail(penalty);
    const uint64_t oneCall = MatchStateChecksum();
    EXPECT_NE(oneCall, empty);
    penalty->eReason = ePR_BOARDING;
    EXPECT_NE(MatchStateChecksum(), oneCall) << "the reason of a queued call";
    penalty->eReason = ePR_ROUGHING;

    tInjury* injury = new tInjury{0, 3};
    Match().m_aInjuryQueue.AddTail(injury);
    const uint64_t withInjury = MatchStateChecksum();
    EXPECT_NE(withInjury, oneCall);
    injury->nRosterNumber = 4;
    EXPECT_NE(MatchStateChecksum(), withInjury) << "who is injured";

    // Two calls in the other order are another state.
    tPenalty* second = new tPenalty{ePR_INTERFERENCE, 0, 5, 8, bVector3(0.0f, 0.0f, 0.0f)};
    Match().m_aPenaltyQueue.AddTail(second);
    const uint64_t inOrder = MatchStateChecksum();
    Match().m_aPenaltyQueue.Remove(penalty);
    Match().m_aPenaltyQueue.AddTail(penalty);
    EXPECT_NE(MatchStateChecksum(), inOrder);

    // The match frees what is left in its queues when it ends.
    while (!Match().m_aInjuryQueue.IsEmpty())
        delete Match().m_aInjuryQueue.RemoveHead();
    while (!Match().m_aPenaltyQueue.IsEmpty())
        delete Match().m_aPenaltyQueue.RemoveHead();
    EXPECT_EQ(MatchStateChecksum(), empty);
}

TEST_F(MatchState, SummaryGivesPeriodClockScorePlayAndChecksum)
{
    tGameData* data = cDBGame::mDBGameInstance->GetGameData();
    data->score[0] = 2;
    data->score[1] = 1;
    const std::string expected = std::string("period 1, clock 1:00.0, score 2-1, play ") +
                                 GeneralPlayStateName(tGame::eGeneralPlayState) + "/" +
                                 PlaySubStateName(tGame::ePlaySubState) + ", checksum ";
    const std::string summary = Summary();
    EXPECT_EQ(summary.rfind(expected, 0), 0u) << summary;
    EXPECT_TRUE(std::regex_match(summary.substr(expected.size()), std::regex("[0-9a-f]{16}"))) << summary;
    char hex[17];
    const uint64_t sum = MatchStateChecksum();
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
    EXPECT_EQ(summary.substr(expected.size()), hex);

    // The program's own summary line carries it after the scheduler and
    // the front end.
    EXPECT_NE(std::string(GameStateSummary()).find(", front-end state running, " + summary), std::string::npos)
        << GameStateSummary();
}

TEST_F(MatchState, SummaryAfterTheMatchSaysSoAndStillCoversWhatItLeft)
{
    driver.Leave();
    const std::string summary = Summary();
    EXPECT_TRUE(std::regex_match(summary, std::regex("no match, checksum [0-9a-f]{16}"))) << summary;

    // The record the match left behind is still covered: the screens after
    // a match read it.
    const uint64_t left = MatchStateChecksum();
    tTeamGameStats* stats = cDBGame::mDBGameInstance->GetTeamGameStats(1);
    ++stats->shots;
    EXPECT_NE(MatchStateChecksum(), left);
    --stats->shots;
    EXPECT_EQ(MatchStateChecksum(), left);
}

// After a link the run reports the state the two consoles shared as it
// ended: what this console does alone afterwards (its own profiles and
// records, its post-game screens) must not make two linked runs differ.
TEST_F(MatchState, OnceALinkHasEndedTheSummaryReportsTheStateItEndedIn)
{
    const bool savedEver = cNetPadManager::m_bEverLinked;
    const bool savedConnected = cNetPadManager::m_bConnected;
    const uint64_t savedEnd = cNetPadManager::m_uLinkEndChecksum;
    const uint64_t shared = MatchStateChecksum();
    auto hex = [](uint64_t sum) {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
        return std::string(text);
    };
    cNetPadManager::m_bEverLinked = false;
    cNetPadManager::m_uLinkEndChecksum = shared + 1;
    EXPECT_EQ(SummaryChecksum(), shared) << "never linked: the state as it stands";
    cNetPadManager::m_bEverLinked = true;
    cNetPadManager::m_bConnected = true;
    EXPECT_EQ(SummaryChecksum(), MatchStateChecksum()) << "while linked: the state as it stands";
    EXPECT_NE(SummaryChecksum(), shared + 1);

    // The link ends; then this console changes what the match left.
    cNetPadManager::m_bConnected = false;
    cNetPadManager::m_uLinkEndChecksum = shared;
    tTeamGameStats* stats = cDBGame::mDBGameInstance->GetTeamGameStats(1);
    ++stats->shots;
    EXPECT_NE(MatchStateChecksum(), shared);
    EXPECT_EQ(SummaryChecksum(), shared);
    const std::string summary = Summary();
    EXPECT_EQ(summary.substr(summary.size() - 16), hex(shared)) << summary;
    --stats->shots;

    cNetPadManager::m_bEverLinked = savedEver;
    cNetPadManager::m_bConnected = savedConnected;
    cNetPadManager::m_uLinkEndChecksum = savedEnd;
}

TEST(PlayStateNames, NameEveryStateAndNothingElse)
{
    EXPECT_STREQ(GeneralPlayStateName(GPS_SETUP_NORMAL), "SETUP_NORMAL");
    EXPECT_STREQ(GeneralPlayStateName(GPS_POST_GAME), "POST_GAME");
    EXPECT_STREQ(GeneralPlayStateName(GPS_POST_GAME + 1), "?");
    EXPECT_STREQ(GeneralPlayStateName(-1), "?");
    EXPECT_STREQ(PlaySubStateName(PSS_SETUP_PLAYER_INTRO), "SETUP_PLAYER_INTRO");
    EXPECT_STREQ(PlaySubStateName(PSS_GAME_PLAY), "GAME_PLAY");
    EXPECT_STREQ(PlaySubStateName(PSS_TUTORIAL_END), "TUTORIAL_END");
    EXPECT_STREQ(PlaySubStateName(PSS_TUTORIAL_END + 1), "?");
}
