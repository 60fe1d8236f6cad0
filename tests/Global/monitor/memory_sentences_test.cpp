// The sentences the commentator's memory queues: the two catalogue entries
// it names and the broadcast queue that takes or refuses them.
#include <gtest/gtest.h>

#include <memory>

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/sound/BroadcastSentences.h"
#include "Global/src/sound/BroadcastSpeech.h"

namespace {

// Checks two fixed catalogue sentences and then the broadcast queue that takes them. The team
// calls look up the side's nickname in the match database, make a copy of the entry from a limited
// pool and put it on the speaker's path. NumSentences counts the pool globally, while
// NumPathSentences belongs to one speaker. The queue tests therefore install their own database
// before the speaker is made.
TEST(MemorySentences, TheTeamEntriesNameTheTeamAndRotateTheirSecondPart)
{
    struct Case {
        const char* what;
        // A reference, not a copy, because the self-pointer check below compares addresses.
        const cGameSentence2& entry;
        uint32_t id;
    } cases[] = {
        {"killing time", KillingTime_TeamPenaltyKillN, 679},
        {"power play ending", Powerplay_TeamEndingN, 702},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.entry.Id, c.id);
        EXPECT_EQ(c.entry.pSpeaker, nullptr);
        // An entry points to itself. A queued copy keeps this pointer, which is how it leads back
        // to its catalogue entry.
        EXPECT_EQ(c.entry.m_pSentenceStatic, &c.entry);
        EXPECT_EQ(c.entry.m_nLastActionGiverPartNum, 0);
        EXPECT_EQ(c.entry.m_nLastActionReceiverPartNum, -1);
        EXPECT_EQ(c.entry.m_nLastVaryAPartNum, 1);
        EXPECT_EQ(c.entry.m_nLastVaryBPartNum, -1);
        EXPECT_EQ(c.entry.m_nLastNamePartNum, -1);
        EXPECT_EQ(c.entry.m_nIntensity, 1);
        EXPECT_FLOAT_EQ(c.entry.m_fPlayVolume, 1.0f);
        EXPECT_FLOAT_EQ(c.entry.m_nLastTimeUsed, 0.0f);
        EXPECT_STREQ(c.entry.m_szName, "");
    }
}

class MemoryQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = cDBGame::mDBGameInstance;
        cDBGame::mDBGameInstance = &db;
        db.GetGameSettings()->broadcastSetting = 1;
        // Two different nicknames, so a queued sentence shows which side it was made for.
        db.GetTeam(0)->nicknameID = 7;
        db.GetTeam(1)->nicknameID = 9;
        speaker = std::make_unique<cBroadcastSpeaker>();
    }
    void TearDown() override
    {
        // The speaker goes while the test's database is still installed. The old pointer must then
        // be put back, since db dies with the fixture and the global would be left dangling.
        speaker.reset();
        cDBGame::mDBGameInstance = saved;
    }

    cDBGame db;
    cDBGame* saved = nullptr;
    std::unique_ptr<cBroadcastSpeaker> speaker;
};

TEST_F(MemoryQueue, ATeamSentenceIsQueuedAsACopyNamingTheSide)
{
    // The pool count is global, so the test measures the change from here rather than expecting
    // zero.
    const int before = NumSentences;
    const int32_t entryGiver = KillingTime_TeamPenaltyKillN.m_nLastActionGiver;
    speaker->AddCCSentenceWithTeamName(KillingTime_TeamPenaltyKillN, 1, 0.5f);
    speaker->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 0, 0.0f);
    EXPECT_EQ(NumSentences, before + 2);
    ASSERT_EQ(speaker->NumPathSentences(), 2);
    const cBroadcastSentence* first = speaker->PathSentence(0);
    EXPECT_NE(first, static_cast<const cGameSentence*>(&KillingTime_TeamPenaltyKillN));
    EXPECT_EQ(first->m_pSentenceStatic, &KillingTime_TeamPenaltyKillN);
    EXPECT_EQ(first->Id, 679u);
    // The giver is the nickname of side 1, which is 9, and not the side number that was passed in.
    EXPECT_EQ(first->m_nLastActionGiver, 9);
    EXPECT_FLOAT_EQ(first->m_fDelayPlay, 0.5f);
    EXPECT_EQ(first->m_nPriority, 13);
    EXPECT_FLOAT_EQ(first->m_nActiveTime, 1.0f);
    EXPECT_FLOAT_EQ(first->m_fPlayVolume, 1.0f);
    EXPECT_EQ(speaker->PathSentence(1)->m_nLastActionGiver, 7);
    // The catalogue entry itself is left as it was.
    EXPECT_EQ(KillingTime_TeamPenaltyKillN.m_nLastActionGiver, entryGiver);

    // Clearing the queue also gives both copies back to the pool, so the global count returns to
    // where it began.
    speaker->ClearAllQueued();
    EXPECT_EQ(NumSentences, before);
    EXPECT_EQ(speaker->NumPathSentences(), 0);
}

TEST_F(MemoryQueue, TeamSentencesAreRefusedWithTheBroadcastOffOrTheQueueNearlyFull)
{
    db.GetGameSettings()->broadcastSetting = 0;
    speaker->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 0, 0.0f);
    EXPECT_EQ(speaker->NumPathSentences(), 0);

    db.GetGameSettings()->broadcastSetting = 1;
    speaker->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 3, 0.0f);  // no such side
    EXPECT_EQ(speaker->NumPathSentences(), 0);

    // The loop ends only because each call adds a sentence; with the broadcast off or a side that
    // does not exist, it would spin for ever.
    while (NumSentences < cBroadcastBase::TEAM_SENTENCE_LIMIT)
        speaker->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 0, 0.0f);
    const int queued = speaker->NumPathSentences();
    speaker->AddCCSentenceWithTeamName(KillingTime_TeamPenaltyKillN, 1, 0.0f);
    EXPECT_EQ(speaker->NumPathSentences(), queued);
    // The last slots stay for other copies until the pool itself is full.
    EXPECT_NE(speaker->NewSentence(&Powerplay_TeamEndingN, 14, 1.0f, 1.0f), nullptr);
    // Exactly two slots lie between TEAM_SENTENCE_LIMIT and MAX_SENTENCES. Past them NewSentence
    // returns null, so its callers have to check.
    EXPECT_NE(speaker->NewSentence(&Powerplay_TeamEndingN, 14, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(NumSentences, cBroadcastBase::MAX_SENTENCES);
    EXPECT_EQ(speaker->NewSentence(&Powerplay_TeamEndingN, 14, 1.0f, 1.0f), nullptr);
}

TEST_F(MemoryQueue, WithoutAMatchDatabaseNothingIsQueued)
{
    // TearDown puts the saved instance back, so the test need not do it.
    cDBGame::mDBGameInstance = nullptr;
    speaker->AddPBPSentenceWithTeamName(Powerplay_TeamEndingN, 0, 0.0f);
    EXPECT_EQ(speaker->NumPathSentences(), 0);
}

}  // namespace
