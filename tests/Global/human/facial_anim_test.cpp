// Facial animations of speech: a sentence's delivery block, the holding
// list, handing an animation to its speaker's drawable, and purging.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/human/FacialAnim.h"
#include "tests/common/LittleEndian.h"

namespace {

using testbytes::Bytes;
// Little-endian writers that append to the byte list, so each call goes on where the last one
// ended.
constexpr auto Put16 = testbytes::U16;
constexpr auto Put32 = testbytes::U32;

struct Key {
    unsigned time, percent;
};
struct Track {
    unsigned id;
    std::vector<Key> keys;
};

// One animation as the speech engine stores it.
Bytes Animation(char speaker, const std::vector<Track>& tracks, const char* letters = "VFS")
{
    // The header takes eight bytes: three letters, the speaker, the track count and three filler
    // bytes that no test checks. The first track therefore starts at byte 8.
    Bytes b = {uint8_t(letters[0]), uint8_t(letters[1]), uint8_t(letters[2]), uint8_t(speaker),
               uint8_t(tracks.size()), 0xAA, 0xBB, 0xCC};
    for (const Track& t : tracks) {
        b.push_back(static_cast<uint8_t>(t.id));
        // The two-byte key count follows the id directly, so a track without keys takes three
        // bytes and each key adds three more.
        Put16(b, static_cast<unsigned>(t.keys.size()));
        for (const Key& k : t.keys) {
            Put16(b, k.time);
            b.push_back(static_cast<uint8_t>(k.percent));
        }
    }
    return b;
}

// A delivery block: the count, one offset per animation, the animations.
Bytes Block(const std::vector<Bytes>& anims)
{
    Bytes b;
    Put32(b, static_cast<uint32_t>(anims.size()));
    // Offsets count from the start of the block, so the first animation lies just past the offset
    // table: with three animations at 4 + 4 * 3 = 16. Each later offset adds the size of the
    // animation before it.
    uint32_t at = 4 + 4 * static_cast<uint32_t>(anims.size());
    for (const Bytes& a : anims) {
        Put32(b, at);
        at += static_cast<uint32_t>(a.size());
    }
    for (const Bytes& a : anims)
        b.insert(b.end(), a.begin(), a.end());
    return b;
}

// Walks the list to its end marker, not to a null pointer. The list belongs to the class and may
// already hold events, so the caller compares two counts.
int PostedCount()
{
    int n = 0;
    for (const bNode* p = tEventManager::PostedEventList.GetHead(); p != tEventManager::PostedEventList.EndOfList();
         p = p->GetNext())
        ++n;
    return n;
}

void Deliver(const Bytes& block) { StartFacialAnimationCallback(block.data(), block.size()); }

class FacialAnimTest : public ::testing::Test {
protected:
    // The holding list is global, so whatever a test leaves in it would still be there when the
    // next one starts.
    void TearDown() override { PurgeUnassignedFacialAnims(); }

    // Three speakers' animations, speaker 2's in the middle.
    static Bytes ThreeSpeakers()
    {
        // The block is 64 bytes: 16 for count and offsets, then animations of 17, 23 and 8 bytes
        // at 16, 33 and 56. DamagedBlocksAreRefusedWhole patches bytes by these positions.
        return Block({
            Animation(1, {{4, {{10, 50}, {40, 0}}}}),
            Animation(2, {{0, {{5, 100}, {120, 30}}}, {7, {{300, 80}}}}),
            Animation(3, {}),
        });
    }
};

}  // namespace

TEST_F(FacialAnimTest, BuildReadsTracksKeysAndLength)
{
    // The longest track comes first and an empty one sits in the middle, so taking the length from
    // the last track would give 700 instead of 4660. The two bytes of 0x1234 differ, which would
    // show a swapped byte order.
    const Bytes data = Animation(9, {{3, {{0, 10}, {250, 90}, {0x1234, 255}}}, {17, {}}, {8, {{700, 40}}}});
    FacialAnim anim;
    ASSERT_TRUE(anim.BuildFrom(data.data(), data.size()));
    EXPECT_EQ(anim.PlayerID, 9u);
    ASSERT_EQ(anim.NumTracks, 3u);
    EXPECT_EQ(anim.pTrack[0].TrackID, 3);
    ASSERT_EQ(anim.pTrack[0].NumKeys, 3);
    EXPECT_EQ(anim.pTrack[0].pTime[1], 250);
    EXPECT_EQ(anim.pTrack[0].pPercent[1], 90);
    EXPECT_EQ(anim.pTrack[0].pTime[2], 0x1234);
    EXPECT_EQ(anim.pTrack[0].pPercent[2], 255);
    EXPECT_EQ(anim.pTrack[1].TrackID, 17);
    EXPECT_EQ(anim.pTrack[1].NumKeys, 0);
    EXPECT_EQ(anim.pTrack[2].pTime[0], 700);
    // The latest last key: a track without keys adds nothing.
    EXPECT_EQ(anim.Length, 0x1234);
    EXPECT_EQ(FacialAnimDataSize(data.data(), data.size()), data.size());

    // Building again into the same object must replace everything: three tracks become one, and
    // the length drops from 4660 to 77.
    const Bytes one = Animation(0, {{1, {{77, 5}}}});
    ASSERT_TRUE(anim.BuildFrom(one.data(), one.size()));
    EXPECT_EQ(anim.Length, 77);
    EXPECT_EQ(anim.NumTracks, 1u);
}

TEST_F(FacialAnimTest, RefusedDataBuildAnEmptyAnimation)
{
    const Bytes good = Animation(4, {{1, {{10, 20}, {30, 40}}}});
    const Bytes truncated(good.begin(), good.end() - 1);
    // Bytes 9 and 10 are the first track's key count, after the header and the track id. 65535
    // keys would need 196605 bytes where six are left.
    Bytes manyKeys = good;
    manyKeys[9] = 0xFF;  // key count low byte
    manyKeys[10] = 0xFF;
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"wrong letters", Animation(4, {{1, {{10, 20}}}}, "VFX")},
        {"refused speaker", Animation('#', {{1, {{10, 20}}}})},
        {"last key cut short", truncated},
        {"key count past the end", manyKeys},
        {"header only in part", Bytes(good.begin(), good.begin() + 7)},
    };
    for (const Case& c : cases) {
        FacialAnim anim;
        // Each case starts from an object filled with good data, so the checks below show that a
        // refused build also clears the earlier tracks and length.
        ASSERT_TRUE(anim.BuildFrom(good.data(), good.size())) << c.what;
        EXPECT_FALSE(anim.BuildFrom(c.data.data(), c.data.size())) << c.what;
        EXPECT_TRUE(anim.IsEmpty()) << c.what;
        EXPECT_EQ(anim.NumTracks, 0u) << c.what;
        EXPECT_EQ(anim.pTrack, nullptr) << c.what;
        EXPECT_EQ(anim.Length, 0) << c.what;
    }
}

TEST_F(FacialAnimTest, SpeakerTakesOnlyHisAnimationAndPurgeFreesTheRest)
{
    Deliver(ThreeSpeakers());
    ASSERT_EQ(g_NumFacialHolds, 3);

    tDrawableBiped speaker(SKATER);
    AssociateFacialAnimWithPlayer(&speaker, 2 + FACIAL_SPEAKER_ID_BASE);
    ASSERT_NE(speaker.pFacialAnim, nullptr);
    EXPECT_EQ(speaker.pFacialAnim->PlayerID, 2u);
    EXPECT_EQ(speaker.pFacialAnim->NumTracks, 2u);
    EXPECT_EQ(speaker.pFacialAnim->Length, 300);
    EXPECT_EQ(speaker.fTalkTime, 0.0f);

    // The list closes up over the taken entry: speaker 3 moves from slot 2 to slot 1, and the
    // order stays.
    ASSERT_EQ(g_NumFacialHolds, 2);
    EXPECT_EQ(g_pFacialAnimHolds[0]->PlayerID, 1u);
    EXPECT_EQ(g_pFacialAnimHolds[1]->PlayerID, 3u);

    // Nobody speaks as number 2 twice, and a speaker number alone is not
    // a person id.
    tDrawableBiped other(SKATER);
    AssociateFacialAnimWithPlayer(&other, 2 + FACIAL_SPEAKER_ID_BASE);
    AssociateFacialAnimWithPlayer(&other, 1);
    EXPECT_EQ(other.pFacialAnim, nullptr);
    EXPECT_EQ(g_NumFacialHolds, 2);

    PurgeUnassignedFacialAnims();
    EXPECT_EQ(g_NumFacialHolds, 0);
    for (FacialAnim* held : g_pFacialAnimHolds)
        EXPECT_EQ(held, nullptr);
    // The taken one is the speaker's, untouched by the purge.
    EXPECT_EQ(speaker.pFacialAnim->PlayerID, 2u);
}

TEST_F(FacialAnimTest, AnEmptyAnimationBelongsToNobody)
{
    // One animation is refused for its speaker, the other for its letters, yet the sizes of both
    // can be read. The block as a whole therefore stands, and they are held as empty entries.
    Deliver(Block({Animation('#', {}), Animation(0, {}, "XYZ")}));
    ASSERT_EQ(g_NumFacialHolds, 2);
    EXPECT_TRUE(g_pFacialAnimHolds[0]->IsEmpty());
    // -1 plus the base wraps to 559.
    tDrawableBiped person(SKATER);
    AssociateFacialAnimWithPlayer(&person, FACIAL_SPEAKER_ID_BASE - 1);
    EXPECT_EQ(person.pFacialAnim, nullptr);
    EXPECT_EQ(g_NumFacialHolds, 2);
}

TEST_F(FacialAnimTest, ANewDeliveryReplacesTheHeldOnesAndNoBlockKeepsThem)
{
    Deliver(ThreeSpeakers());
    ASSERT_EQ(g_NumFacialHolds, 3);
    Deliver(Block({Animation(6, {})}));
    ASSERT_EQ(g_NumFacialHolds, 1);
    EXPECT_EQ(g_pFacialAnimHolds[0]->PlayerID, 6u);
    EXPECT_EQ(g_pFacialAnimHolds[1], nullptr);

    // No block at all differs from a block with a count of zero: the first leaves speaker 6 held,
    // the second clears the list.
    StartFacialAnimationCallback(nullptr, 0);
    ASSERT_EQ(g_NumFacialHolds, 1);
    EXPECT_EQ(g_pFacialAnimHolds[0]->PlayerID, 6u);

    Deliver(Block({}));
    EXPECT_EQ(g_NumFacialHolds, 0);
}

TEST_F(FacialAnimTest, DamagedBlocksAreRefusedWhole)
{
    const Bytes good = ThreeSpeakers();
    // Patches a copy, so the good block stays whole for the other cases and the last delivery. The
    // count is at 0, the second animation's offset at 8 and the first track's key count at 25.
    auto with32 = [&good](size_t at, uint32_t v) {
        Bytes b = good;
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        b[at + 2] = uint8_t(v >> 16);
        b[at + 3] = uint8_t(v >> 24);
        return b;
    };
    std::vector<Bytes> seventeen(17, Animation(1, {}));
    struct Case {
        const char* what;
        Bytes block;
    } cases[] = {
        {"shorter than the count", Bytes(good.begin(), good.begin() + 3)},
        {"negative count", with32(0, 0xFFFFFFFFu)},
        {"count past the offsets", with32(0, 5)},
        {"more than 16", Block(seventeen)},
        {"offset past the end", with32(8, static_cast<uint32_t>(good.size()))},
        {"offset far past the end", with32(8, 0x80000000u)},
        {"offset into the offsets", with32(8, 4)},
        // Read as an animation, the count and its offset would hold together.
        {"offset onto the count", Bytes{1, 0, 0, 0, 0, 0, 0, 0}},
        {"last animation cut short", Bytes(good.begin(), good.end() - 1)},
        {"key count past the end", with32(4 + 4 * 3 + 8 + 1, 0xFFFF)},
    };
    for (const Case& c : cases) {
        // Three good animations are held before each case, so the zero afterwards shows that a
        // refused block still drops the old ones, unlike a null block.
        Deliver(ThreeSpeakers());
        ASSERT_EQ(g_NumFacialHolds, 3) << c.what;
        Deliver(c.block);
        EXPECT_EQ(g_NumFacialHolds, 0) << c.what;
        for (FacialAnim* held : g_pFacialAnimHolds)
            EXPECT_EQ(held, nullptr) << c.what;
    }
    // The same bytes undamaged are taken.
    Deliver(good);
    EXPECT_EQ(g_NumFacialHolds, 3);
}

TEST_F(FacialAnimTest, TakingANewAnimationFreesTheOldOne)
{
    // The two differ only in their key time, so a length of 99 tells that the second was kept. The
    // empty list shows that one call took both entries out.
    Deliver(Block({Animation(5, {{1, {{10, 1}}}}), Animation(5, {{1, {{99, 1}}}})}));
    tDrawableBiped speaker(SKATER);
    // Both are speaker 5's: the later one is what he keeps.
    AssociateFacialAnimWithPlayer(&speaker, 5 + FACIAL_SPEAKER_ID_BASE);
    ASSERT_NE(speaker.pFacialAnim, nullptr);
    EXPECT_EQ(speaker.pFacialAnim->Length, 99);
    EXPECT_EQ(g_NumFacialHolds, 0);
}

TEST_F(FacialAnimTest, EveryDeliveryTellsTheLoaderSpeechIsLoaded)
{
    tEventManager* events = new tEventManager;
    const Bytes good = ThreeSpeakers();
    const Bytes damaged(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        const Bytes* block;
    } cases[] = {{"a block", &good}, {"no block", nullptr}, {"a refused block", &damaged}};
    for (const Case& c : cases) {
        // The count must grow by exactly one whether or not the delivery brought animations, or a
        // loader waiting for the event would wait on after a damaged block.
        const int before = PostedCount();
        if (c.block)
            Deliver(*c.block);
        else
            StartFacialAnimationCallback(nullptr, 0);
        EXPECT_EQ(PostedCount(), before + 1) << c.what;
        ASSERT_FALSE(tEventManager::PostedEventList.IsEmpty()) << c.what;
        EXPECT_EQ(tEventManager::PostedEventList.GetHead()->m_type, ET_SPEECH_LOAD_COMPLETE) << c.what;
    }
    delete events;
}
