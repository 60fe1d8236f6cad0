// The game layer of speech: catalogue sentences and their queued copies,
// rotating parts, the repetition counters, the speech clock, the queues,
// and the enhanced data that carries a sentence's facial animations.
#include "speech_fixture.h"

#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/human/FacialAnim.h"
#include "bSound/src/Psx2/bSampleChain.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

namespace {

using namespace speechtest;

// Part 0: three readings; part 1: four names; part 2: a cached part holding
// names 7 and 3; part 3: one element.
SpeechPack GamePack()
{
    // Each tone has its own period, so the elements differ in sound while sharing a length. The
    // numbers in a sentence below are part numbers, and the same part may appear twice, as part 1
    // does in sentence 2.
    SpeechPack p;
    p.parts.push_back(Part({Tone(30, 300), Tone(40, 300), Tone(50, 300)}));
    p.parts.push_back(Part({Tone(60, 300), Tone(70, 300), Tone(80, 300), Tone(90, 300)}));
    p.parts.push_back(Part({Tone(100, 300), Tone(110, 300)}, 0));
    p.parts.push_back(Part({Tone(120, 300)}));
    // A cached part is looked up by name, not by element number: name 7 is element 0 of part 2 and
    // name 3 is element 1.
    p.cacheLists = {{7, 3}};
    p.sentences = {
        Sentence({1, 0}),     // 0: name, reading
        Sentence({0, 2, 3}),  // 1: reading, cached name, one more
        Sentence({1, 0, 1}),  // 2: giver, reading, receiver
        Sentence({3}),        // 3: a single part
    };
    return p;
}

// A catalogue entry as the commentary makes them: its own static sentence.
struct Entry : cGameSentence {
    // The part arguments are positions within the sentence, not part numbers, and -1 means the
    // sentence has no such part. In sentence 1, {0, 2, 3}, a giver at position 1 is spoken from
    // part 2. Which giver or receiver to say is left for the test to set.
    Entry(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int namePart = -1)
    {
        SetId(id);
        m_nLastActionType = type;
        m_nLastActionGiverPartNum = giverPart;
        m_nLastActionReceiverPartNum = receiverPart;
        m_nLastVaryAPartNum = varyAPart;
        m_nLastNamePartNum = namePart;
        // An entry is its own static sentence, so the rotation, the time of last use and the usage
        // count land on the entry itself when it is played directly.
        m_pSentenceStatic = this;
        m_szName = "entry";
    }
};

// A queued copy of an entry.
cGameSentence Copy(cGameSentence& entry)
{
    cGameSentence copy = entry;
    // The copy must point back at its entry, because what has to last from one copy to the next is
    // kept there. The entry therefore has to outlive its copies.
    copy.m_pSentenceStatic = &entry;
    return copy;
}

// Starts each test with the speaker already open on the pack above.
class SpeechGame : public SpeechTest {
protected:
    void SetUp() override
    {
        // The base goes first: Install writes into the disc folder and opens the speaker through
        // the sound library, and both are set up there.
        SpeechTest::SetUp();
        Install(GamePack());
    }
};

TEST_F(SpeechGame, RotatingPartsWalkThroughEveryReadingWhicheverCopyIsPlayed)
{
    // Sentence 0 is {1, 0}: the giver at position 0 comes from the four names, and rotating part A
    // at position 1 from the three readings.
    Entry entry(0, 0x8, 0, -1, 1);
    entry.m_nLastActionGiver = 2;
    // All five copies are queued before any is said.
    std::vector<cGameSentence> copies;
    // Copying all five up front gives them the same starting state. A rotation kept on the copies
    // would give reading 0 five times.
    for (int i = 0; i < 5; ++i)
        copies.push_back(Copy(entry));
    cPartIndex index;
    std::vector<uint32_t> readings;
    for (cGameSentence& copy : copies) {
        ASSERT_EQ(speaker.SetPartIndex(&copy, index), 0);
        readings.push_back(index.Index[1]);
        EXPECT_EQ(index.Part[1], speaker.Element(0, index.Index[1]));
        EXPECT_EQ(index.Part[0], speaker.Element(1, 2)) << "the giver's name";
    }
    EXPECT_EQ(readings, (std::vector<uint32_t>{0, 1, 2, 0, 1}));
    // The field holds the reading to be said next: after 0, 1, 2, 0, 1 that is 2.
    EXPECT_EQ(entry.m_nLastVaryA, 2);
    EXPECT_EQ(index.Num, 2u);

    // A second rotating part keeps its own count.
    Entry both(2, 0x8, -1, -1, 0);
    both.m_nLastVaryBPartNum = 1;
    // Part A is at position 0, the four names, so it wraps after 3. Part B is at position 1, the
    // three readings, and has wrapped after 2 in the same five rounds.
    for (int expectA : {0, 1, 2, 3, 0}) {
        ASSERT_EQ(speaker.SetPartIndex(&both, index), 0);
        EXPECT_EQ(index.Index[0], uint32_t(expectA));
    }
    EXPECT_EQ(both.m_nLastVaryB, 2) << "five readings of three";
}

TEST_F(SpeechGame, ACachedPartMissSkipsTheSentenceAndLeavesTheRestOnTheDummy)
{
    // Position 1 of sentence 1 is the cached part 2, and it serves as both the giver's part and
    // the name part.
    Entry hit(1, 0x10, 1, -1, -1, 1);
    hit.m_nLastActionGiver = 3;  // cached at position 1
    cPartIndex index;
    ASSERT_EQ(speaker.SetPartIndex(&hit, index), 0);
    EXPECT_EQ(index.Index[1], 1u);
    EXPECT_EQ(index.Part[1]->Offset, files.elements[2][1].Offset);
    EXPECT_EQ(speaker.m_nLastActionType, 0x10);
    // The speaker remembers the name 3, not element 1 where the cache list placed it.
    EXPECT_EQ(speaker.m_nLastName, 3);

    Entry miss(1, 0x4, 1, -1, -1, 1);
    miss.m_nLastActionGiver = 2;  // never cached
    // Parts are resolved from the front, so position 0 is real while the miss at position 1 and
    // all after it get the dummy. The index still held the parts of the sentence before, so this
    // also shows that stale ones are replaced.
    EXPECT_EQ(speaker.SetPartIndex(&miss, index), -1);
    EXPECT_EQ(index.Part[1], &cPartIndex::DummyPartElement);
    EXPECT_EQ(index.Part[2], &cPartIndex::DummyPartElement);
    EXPECT_EQ(index.Part[0]->Offset, files.elements[0][0].Offset) << "the part before the miss";
    // The skipped sentence leaves the speaker's counters alone.
    EXPECT_EQ(speaker.m_nLastActionType, 0x10);
    EXPECT_EQ(speaker.m_nLastActionGiver, 3);
    EXPECT_EQ(speaker.m_nLastName, 3);
}

TEST_F(SpeechGame, ChoicesOutsideTheSentenceOrItsPartsAreSkipped)
{
    cPartIndex index;
    // A giver with no element chosen (-1) is not a part we can say.
    Entry noGiver(0, 0x8, 0, -1, -1);
    EXPECT_EQ(speaker.SetPartIndex(&noGiver, index), -1);
    // A name beyond the part's four.
    Entry farGiver(0, 0x8, 0, -1, -1);
    // Valid elements of part 1 are 0 to 3, which makes 4 the first one out of range.
    farGiver.m_nLastActionGiver = 4;
    EXPECT_EQ(speaker.SetPartIndex(&farGiver, index), -1);
    // A sentence id past the table.
    Entry noSentence(4, 0x8, -1, -1, -1);
    EXPECT_EQ(speaker.SetPartIndex(&noSentence, index), -1);
    // Part positions past the sentence are left alone.
    Entry single(3, 0x8, 5, 9, 7);
    single.m_nLastActionGiver = 1;
    // No choice of this entry applies to position 0, so it is set by hand instead of relying on
    // what the calls above left there.
    index.Index[0] = 0;
    // A marker value: it must come through the call unchanged.
    index.Index[5] = 44;
    ASSERT_EQ(speaker.SetPartIndex(&single, index), 0);
    EXPECT_EQ(index.Index[5], 44u);
    EXPECT_EQ(single.m_nLastVaryA, 0);
    // More parts than the index has room for.
    cPartIndex tiny(2);
    // The choice itself is valid, so the -1 comes from sentence 2 having three parts against an
    // index made for two.
    Entry three(2, 0x8, -1, -1, 0);
    EXPECT_EQ(speaker.SetPartIndex(&three, tiny), -1);
}

TEST_F(SpeechGame, RepetitionCountersFollowTheGiverTheReceiverAndTheTopic)
{
    // The first three fields are what is said, the last three the speaker's counters expected
    // right after it.
    struct Said {
        int type, giver, receiver;
        int typeCount, giverCount, receiverCount;
    };
    // The order matters, since each row is compared with the one before. A counter tells how many
    // times in a row its value has been repeated, so a first use is 0. Type 0x8 runs 0, 1, then
    // 0x4 starts again with 0, 1, 2, while giver 1 carries on across that change and reaches 2.
    const Said plays[] = {
        {0x8, 1, 2, 0, 0, 0},
        {0x8, 1, 3, 1, 1, 0},  // the same giver twice: 1
        {0x4, 1, 3, 0, 2, 1},
        {0x4, 2, 3, 1, 0, 2},  // a different giver starts again at 0
        {0x4, 2, 0, 2, 1, 0},
    };
    cPartIndex index;
    for (const Said& s : plays) {
        // A new entry for each row, so the counts can only carry over on the speaker. Giver and
        // receiver, at positions 0 and 2, are both spoken from part 1.
        Entry e(2, s.type, 0, 2, -1, 2);
        e.m_nLastActionGiver = s.giver;
        e.m_nLastActionReceiver = s.receiver;
        ASSERT_EQ(speaker.SetPartIndex(&e, index), 0);
        EXPECT_EQ(speaker.m_nLastActionCount, s.typeCount) << s.type << s.giver << s.receiver;
        EXPECT_EQ(speaker.m_nLastActionGiverCount, s.giverCount) << s.type << s.giver << s.receiver;
        EXPECT_EQ(speaker.m_nLastActionReceiverCount, s.receiverCount) << s.type << s.giver << s.receiver;
        EXPECT_EQ(speaker.m_nLastActionGiver, s.giver);
        EXPECT_EQ(speaker.m_nLastName, s.receiver) << "the name part is the receiver's";
    }

    // The name part as the giver's, as neither, and none.
    const struct {
        int namePart;
        int expected;
    } names[] = {{0, 3}, {1, -1}, {-1, -1}};
    // Position 0 is the giver's and yields name 3. Position 1 is the reading, which belongs to
    // neither person, so the remembered name goes back to -1 instead of staying at 3.
    for (const auto& n : names) {
        Entry e(2, 0x8, 0, 2, -1, n.namePart);
        e.m_nLastActionGiver = 3;
        e.m_nLastActionReceiver = 1;
        ASSERT_EQ(speaker.SetPartIndex(&e, index), 0);
        EXPECT_EQ(speaker.m_nLastName, n.expected) << n.namePart;
    }
}

TEST_F(SpeechGame, TheSpeechClockTimesUseQueuingAndActivity)
{
    Entry entry(3, 0x8, -1, -1, -1);
    cGameSentence copy = Copy(entry);
    // The clock is set by hand in milliseconds, while the sentence times read from it are in
    // seconds.
    cGameSpeaker::Timer.fElapsedMs = 5000.0f;
    EXPECT_EQ(copy.GetTimeSinceLastUsed(), 0.0f) << "never said: 0, not the clock";

    cPartIndex index;
    ASSERT_EQ(speaker.SetPartIndex(&copy, index), 0);
    EXPECT_FLOAT_EQ(entry.m_nLastTimeUsed, 5.0f) << "kept on the catalogue entry";
    cGameSpeaker::Timer.fElapsedMs = 7500.0f;
    // Said at 5.0 s and asked at 7.5 s. Copy and entry agree because both read the time stored on
    // the entry.
    EXPECT_FLOAT_EQ(copy.GetTimeSinceLastUsed(), 2.5f);
    EXPECT_FLOAT_EQ(entry.GetTimeSinceLastUsed(), 2.5f);

    copy.m_nActiveTime = 1.0f;
    copy.SetQueuedTime();
    EXPECT_FLOAT_EQ(copy.m_nQueuedTime, 7.5f);
    cGameSpeaker::Timer.fElapsedMs = 8500.0f;
    EXPECT_FLOAT_EQ(copy.GetTimeSinceQueued(), 1.0f);
    // Queued at 7.5 s with 1 s of active time: at 8.5 s the limit is reached but not passed, and
    // at 8.6 s the age of 1.1 s is over it.
    EXPECT_TRUE(copy.IsStillActive()) << "at exactly its active time";
    cGameSpeaker::Timer.fElapsedMs = 8600.0f;
    EXPECT_FALSE(copy.IsStillActive());

    // The clock moves by the cycle counter's time since its last advance:
    // a quarter of a second is 75 million cycles.
    cGameSpeaker::Timer.uLastTicker = bGetTicker() - 75000000u;
    const float before = cGameSpeaker::Timer.fElapsedMs;
    speaker.Update();
    // The update reads the counter a little later than the line that set it back, so the step is
    // at least 250 ms, with 10 ms allowed for the delay.
    EXPECT_GE(cGameSpeaker::Timer.fElapsedMs - before, 250.0f);
    EXPECT_LT(cGameSpeaker::Timer.fElapsedMs - before, 260.0f);
}

TEST_F(SpeechGame, PlayingASentenceCountsItsUseAndSpeaksAtItsVolume)
{
    Entry entry(3, 0x8, -1, -1, -1);
    cGameSentence copy = Copy(entry);
    // The sentence's own Play takes no speaker argument, so the speaker has to be set beforehand.
    copy.pSpeaker = &speaker;
    copy.m_fPlayVolume = 0.25f;
    copy.m_Position = bVector3(1.0f, 2.0f, 3.0f);
    // Filled with real pointers first, so that the null check after clearing means something.
    for (cGameSentence*& a : copy.m_pSentenceAlternate)
        a = &entry;
    copy.ClearAlternate();
    for (cGameSentence* a : copy.m_pSentenceAlternate)
        EXPECT_EQ(a, nullptr);

    cPartIndex index;
    ASSERT_EQ(speaker.SetPartIndex(&copy, index), 0);
    EXPECT_EQ(copy.GetNumParts(), 1);
    copy.Play(index);
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_EQ(entry.m_nUsage, 1);
    EXPECT_EQ(copy.GetUsage(), 1);
    EXPECT_EQ(copy.m_nUsage, 0) << "counted on the catalogue entry";
    EXPECT_FLOAT_EQ(speaker.m_nPlaySampleVolume, 0.25f);
    EXPECT_FLOAT_EQ(speaker.m_Position.y, 2.0f);

    speaker.Stop();
    EXPECT_FALSE(speaker.IsPlaying());
    copy.m_fPlayVolume = 0.75f;
    // Same index, but played through the speaker: the volume is still taken from the sentence,
    // while the use is not counted.
    speaker.Play(&copy, index);
    EXPECT_TRUE(speaker.IsPlaying());
    EXPECT_FLOAT_EQ(speaker.m_nPlaySampleVolume, 0.75f);
    EXPECT_EQ(entry.m_nUsage, 1) << "the speaker's play counts nothing";
}

TEST_F(SpeechGame, ClearAllQueuedStopsAndEmptiesEveryListBackToThePool)
{
    SlotPool* pool = bNewSlotPool(static_cast<int>(sizeof(cGameSentence)), 8, "speech test sentences", 0);
    // The speaker has to know the pool so that it can give the slots back when it clears its
    // lists.
    speaker.m_pSentenceSlotPool = pool;
    Entry entry(3, 0x8, -1, -1, -1);
    cGameSentence* queued[6];
    cSentenceList* lists[] = {&speaker.SentenceInterruptList, &speaker.SentenceAlwaysList,
                              &speaker.SentencePriorityList};
    // Six copies go round the three lists, two to each, and leave two of the eight slots unused.
    for (int i = 0; i < 6; ++i) {
        queued[i] = new (bOMalloc(pool)) cGameSentence(Copy(entry));
        lists[i % 3]->AddTail(queued[i]);
    }
    EXPECT_EQ(speaker.SentenceAlwaysList.CountElements(), 2);

    cPartIndex index;
    ASSERT_EQ(speaker.SetPartIndex(&entry, index), 0);
    speaker.Play(&entry, index);
    ASSERT_TRUE(speaker.IsPlaying());
    speaker.ClearAllQueued();
    EXPECT_FALSE(speaker.IsPlaying());
    for (cSentenceList* l : lists)
        EXPECT_TRUE(l->IsEmpty());
    for (cGameSentence* s : queued)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<bNode*>(s)->Next), bNode::MARKER_UNLINKED);
    // Every slot came back: the pool gives eight again.
    void* slots[8];
    // The six slots used above plus the two never taken make eight.
    for (void*& s : slots) {
        s = bOMalloc(pool);
        EXPECT_NE(s, nullptr);
    }
    for (void* s : slots)
        bFree(pool, s);

    // Without a pool the copies are the speaker's to destroy and free.
    speaker.m_pSentenceSlotPool = nullptr;
    for (int i = 0; i < 3; ++i)
        lists[i]->AddTail(new (bMalloc(sizeof(cGameSentence), 0)) cGameSentence(Copy(entry)));
    speaker.ClearAllQueued();
    for (cSentenceList* l : lists)
        EXPECT_TRUE(l->IsEmpty());
    // The speaker lives on until TearDown, but its pool pointer was set to null above, so it keeps
    // none to the deleted pool.
    bDeleteSlotPool(pool);
}

// ---- Enhanced data: the facial animations of what is said ----

cBaseSpeaker* gLoaded = nullptr;
// Counts the runs of the load callback. That callback has no parameters, which is why the speaker
// it reads comes from gLoaded and must be set before playing.
int gLoads = 0;

void DeliverFaces()
{
    ++gLoads;
    StartFacialAnimationCallback(gLoaded->m_pEnhancedData, gLoaded->m_nEnhancedDataSize);
}

// One animation of a speaker: a single track of two keys.
Bytes Face(uint8_t speakerNumber, uint16_t lastKey)
{
    // The last key is stored low byte first, so 300 becomes 0x2C, 0x01. The tests read it back as
    // the animation's Length, and the speaker number as its PlayerID.
    return {'V', 'F', 'S', speakerNumber, 1, 0, 0, 0, 5, 2, 0, 0, 0, 0,
            uint8_t(lastKey), uint8_t(lastKey >> 8), 90};
}

// Packs animations into one block: the count in byte 0, a table of 4-byte offsets from byte 4,
// then the animations end to end. Offsets count from the start of the block. Three faces of 17
// bytes have a table ending at 16, so they lie at 16, 33 and 50.
Bytes Delivery(const std::vector<Bytes>& faces)
{
    Bytes b(4 + 4 * faces.size(), 0);
    b[0] = uint8_t(faces.size());
    uint32_t at = static_cast<uint32_t>(b.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        for (int k = 0; k < 4; ++k)
            b[4 + 4 * i + k] = uint8_t(at >> (8 * k));
        at += static_cast<uint32_t>(faces[i].size());
    }
    for (const Bytes& f : faces)
        b.insert(b.end(), f.begin(), f.end());
    return b;
}

// Opens no pack in SetUp, because each test installs one with its own kind of facial data.
class SpeechFaces : public SpeechTest {
protected:
    void TearDown() override
    {
        // Unclaimed animations are held in globals, so any left over would be counted by the next
        // test.
        PurgeUnassignedFacialAnims();
        gLoaded = nullptr;
        SpeechTest::TearDown();
    }
    // Plays the sentence and runs frames until its stream has loaded.
    void PlayUntilLoaded(cPartIndex& index)
    {
        gLoads = 0;
        gLoaded = &speaker;
        speaker.SetLoadCallback(DeliverFaces);
        speaker.Play(index, 1.0f);
        // The limit of 60 frames ends the wait if the load never comes. Callers therefore check
        // gLoads afterwards.
        for (int i = 0; i < 60 && gLoads == 0; ++i)
            Frame();
    }
};

TEST_F(SpeechFaces, TheDataHeaderOfTheFirstElementReachesTheSpeakingBiped)
{
    SpeechPack p;
    p.use2kDataHeader = true;
    SpeechElement first = Tone(30, 2205), second = Tone(60, 2205);
    // The two headers carry different speakers and counts, so the holds show whose header was
    // delivered.
    first.dataHeader = Delivery({Face(1, 40), Face(2, 300), Face(3, 70)});
    second.dataHeader = Delivery({Face(9, 10)});
    p.parts.push_back(Part({first, second}));
    p.sentences = {Sentence({0, 0})};
    Install(p);

    // There is no catalogue entry here: the elements are chosen by hand and GetParts looks them up
    // for sentence 0.
    cPartIndex index;
    index.Num = 2;
    index.Index[0] = 0;
    index.Index[1] = 1;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    PlayUntilLoaded(index);
    ASSERT_EQ(gLoads, 1) << "the load callback runs once the stream is queued";
    EXPECT_EQ(speaker.m_nEnhancedDataSize, SPEECH_DATA_HEADER_SIZE);
    // Three, not four: only the header of the element played first is delivered.
    ASSERT_EQ(g_NumFacialHolds, 3);

    tDrawableBiped biped(SKATER);
    const int speakerNumber = 2;
    // The animation is matched by the number passed less 560, so this claims speaker 2's. Claiming
    // takes it out of the holds, leaving those of speakers 1 and 3.
    AssociateFacialAnimWithPlayer(&biped, speakerNumber + 560);
    ASSERT_NE(biped.pFacialAnim, nullptr);
    EXPECT_EQ(biped.pFacialAnim->PlayerID, 2u);
    EXPECT_EQ(biped.pFacialAnim->Length, 300);
    EXPECT_EQ(g_NumFacialHolds, 2);

    // The 2 KB block stays for the next sentence when the speaker stops.
    void* block = speaker.m_pEnhancedData;
    speaker.Stop();
    EXPECT_EQ(speaker.m_pEnhancedData, block);
    // With the elements swapped, the header holding speaker 9's single face comes first.
    index.Index[0] = 1;
    index.Index[1] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    // Drops the two faces still held from the first play, which would otherwise make the count
    // below 3.
    PurgeUnassignedFacialAnims();
    PlayUntilLoaded(index);
    EXPECT_EQ(speaker.m_pEnhancedData, block) << "reused";
    ASSERT_EQ(g_NumFacialHolds, 1);
    EXPECT_EQ(g_pFacialAnimHolds[0]->PlayerID, 9u);
}

TEST_F(SpeechFaces, WithoutDataHeadersTheFirstDataOffsetIsTheBlockRead)
{
    SpeechPack p;
    SpeechElement e = Tone(30, 2205);
    e.enhanced = Delivery({Face(4, 120)});
    p.parts.push_back(Part({e}));
    p.sentences = {Sentence({0})};
    p.enhancedData = {tEnhancedDataHash{0x1234, 0, 0, 1}};
    Install(p);
    ASSERT_NE(speaker.m_EnhancedDataHash, nullptr);

    cPartIndex index;
    index.Num = 1;
    index.Index[0] = 0;
    ASSERT_EQ(speaker.GetParts(0, index), 0);
    // This one number is both the size of the block to read and how far into the element's data
    // the sound begins.
    index.DataOffset[0] = files.enhancedBytes[0][0];
    PlayUntilLoaded(index);
    ASSERT_EQ(gLoads, 1);
    EXPECT_EQ(speaker.m_nEnhancedDataSize, files.enhancedBytes[0][0]);
    // The sound starts past the enhanced data.
    EXPECT_EQ(speaker.m_pSample->m_Offset, PlayFrom(0, 0) + files.enhancedBytes[0][0]);
    ASSERT_EQ(g_NumFacialHolds, 1);
    tDrawableBiped biped(SKATER);
    AssociateFacialAnimWithPlayer(&biped, 4 + 560);
    ASSERT_NE(biped.pFacialAnim, nullptr);
    EXPECT_EQ(biped.pFacialAnim->Length, 120);

    // Stopping frees a block of this kind.
    speaker.Stop();
    EXPECT_EQ(speaker.m_pEnhancedData, nullptr);
    EXPECT_EQ(speaker.m_nEnhancedDataSize, 0u);
}

}  // namespace

namespace {

// The test disc's own English pack, as the commentary opens it.
class SpeechOnTestDisc : public ::testing::Test {
protected:
    // Reads a disc folder prepared beforehand, so no temporary folder is made and TearDown deletes
    // no files.
    void SetUp() override
    {
        StartOnDiscFolder(KREXPRO_TEST_DISC_DIR);
        ASSERT_GE(sndModuleStart(), 0);
        bSnd->Initialize(nullptr, 0, 256, 50, 0, 3, 3, 0x10000);
        bSnd->SetPath("sound\\");
    }
    void TearDown() override
    {
        PurgeUnassignedFacialAnims();
        gLoaded = nullptr;
        // The speaker is closed while the library and module are still up, and the disc is left
        // last.
        speaker.Close();
        bSnd->ResetForTests();
        bSnd_ResetForTests();
        sndModuleReset();
        LeaveTestDiscTree();
    }
    cGameSpeaker speaker;
};

TEST_F(SpeechOnTestDisc, TheEnglishPackSpeaksAGoalCallWithItsFace)
{
    ASSERT_TRUE(speaker.Open(kSpeechTestHeader, kSpeechTestDataPack));
    EXPECT_STREQ(speaker.m_szDataPackFileName, "sound\\BaSpeech.dat");
    EXPECT_EQ(speaker.NumSentences(), 4u);

    // "Shot, name, goal" about player 5, then the goal call with its face.
    Entry line(3, 0x10, 1, -1, 0);
    line.m_nLastActionGiver = 5;
    cPartIndex index;
    ASSERT_EQ(speaker.SetPartIndex(&line, index), 0);
    speaker.Play(&line, index);
    ASSERT_TRUE(speaker.IsPlaying());
    // Stops as soon as the sentence is over. The limit of 120 frames keeps a sentence that never
    // ends from hanging the test.
    for (int i = 0; i < 120 && speaker.IsPlaying(); ++i) {
        bServiceFileSystem();
        bSnd->Update();
        sndModuleOnField();
    }
    EXPECT_FALSE(speaker.IsPlaying()) << "the sentence ends by itself";

    Entry goal(0, 0x40000040, -1, -1, 0);
    // Setting the rotation by hand picks the reading: the stored value is the one said next, so
    // element 2 is chosen at once.
    goal.m_nLastVaryA = 2;
    ASSERT_EQ(speaker.SetPartIndex(&goal, index), 0);
    EXPECT_EQ(index.Index[0], 2u);
    gLoads = 0;
    gLoaded = &speaker;
    // Set only now, after the first line has finished, so the load counted is the goal call's.
    speaker.SetLoadCallback(DeliverFaces);
    speaker.Play(&goal, index);
    for (int i = 0; i < 60 && gLoads == 0; ++i) {
        bServiceFileSystem();
        bSnd->Update();
        sndModuleOnField();
    }
    ASSERT_EQ(gLoads, 1);
    ASSERT_EQ(g_NumFacialHolds, 1);
    tDrawableBiped biped(SKATER);
    AssociateFacialAnimWithPlayer(&biped, 1 + 560);
    ASSERT_NE(biped.pFacialAnim, nullptr);
    EXPECT_EQ(biped.pFacialAnim->Length, 300);
}

}  // namespace
