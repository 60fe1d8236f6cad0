// The test disc's animations that the person's animation logic acts on: the
// keys of the sound, facial and expression channels, the fatigue get-ups,
// a played-back turn and the two halves of a linked check; and the rows the
// skating machines and the skater's actions play: every one on the disc,
// long enough for the frames the actions act at, the puck on the blade at
// each pickup, and root motion that does what the row says; and the rows the
// referee, the coaches, the bench figures and the sides lined up for a
// faceoff play, with the frames and link points the code relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Global/src/ai/Referee.h"
#include "Global/src/ai/person.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/eventman/EventTypes.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/AnimaticLoader.h"
#include "bWare/inc/bFile.h"
#include "host/iop/iop.h"
#include "psx2/dadi/inc/DadiAnimDriver.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "tests/bWare/FileTestSupport.h"
#include "tests/Global/ai/SceneFixture.h"
#include "tests/Global/ai/DiscAnimationsFixture.h"
#include "tests/Global/gRender/BipedPoseFixture.h"
#include "tools/mkdisc/AnimationFiles.h"

namespace {

constexpr int kRProp = 31;
constexpr int kPuckJoint = 32;
constexpr int kLFoot = 5;
constexpr int kRFoot = 8;
// Where the pickup looks for the puck: a point of the stick joint.
const bVector3 kBlade(0.23f, -1.675f, 0.0f);

// Joint matrices of a posed skater, in the animation's own space: the ice
// at z = 0, the root track not applied.
struct Posed {
    bMatrix4x4 m[kBipedJoints];
    bVector3 At(int n) const { return bVector3(m[n].m41, m[n].m42, m[n].m43); }
    bVector3 Blade() const
    {
        const bMatrix4x4& s = m[kRProp];
        return bVector3(kBlade.x * s.m11 + kBlade.y * s.m21 + kBlade.z * s.m31 + s.m41,
                        kBlade.x * s.m12 + kBlade.y * s.m22 + kBlade.z * s.m32 + s.m42,
                        kBlade.x * s.m13 + kBlade.y * s.m23 + kBlade.z * s.m33 + s.m43);
    }
};

class AnimDiscRows : public DiscAnimationsTest {
protected:
    // What a row ends up playing when the link table is set up against the
    // disc: its own animation, else its fallback, else the default.
    DadiAnimSkeletonQ* Plays(int row)
    {
        if (DadiAnimSkeletonQ* a = anims->FindAnimation(AnimRowAnimName(row)))
            return a;
        const int64_t fallback = animLink[row][ALC_FALLBACK_NAME];
        if (fallback >= 0)
            if (DadiAnimSkeletonQ* a = anims->FindAnimation(animNames[fallback]))
                return a;
        return anims->FindAnimation(kDefaultAnimName);
    }
    // The skater posed at a frame of an animation; a left-hander is drawn
    // mirrored.
    Posed Pose(DadiAnimSkeletonQ* a, float frame, DadiAnimMirroringMode mirror = arMIRRORNONE)
    {
        driver.SetAnimObjectFormat(a, skater);
        driver.SetFrame(frame / a->Interval.end, arBLENDTWO, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        driver.pTree = skater;
        driver.Update(arBLENDONE, mirror, nullptr);
        Posed p;
        skater->Update(p.m);
        return p;
    }
    // What a motion looks like: its length, and a few joints and the root
    // track through it.
    std::vector<float> Look(DadiAnimSkeletonQ* a)
    {
        std::vector<float> look = {a->Interval.end};
        for (float t : {0.2f, 0.5f, 0.8f}) {
            const Posed p = Pose(a, t * a->Interval.end);
            for (int n : {4, 7, 12, 17, 26, kPuckJoint}) {
                const bVector3 at = p.At(n);
                look.insert(look.end(), {at.x, at.y, at.z});
            }
            bVector2 root;
            a->GetRootTranslation(&root, t * a->Interval.end);
            look.insert(look.end(), {root.x, root.y});
        }
        return look;
    }
};

// Two looks tell their motions apart.
bool LookApart(const std::vector<float>& a, const std::vector<float>& b)
{
    float apart = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        apart = std::max(apart, std::fabs(a[i] - b[i]));
    return apart > 0.01f;
}

// The rows the skating machines, the stick handling and the skater's small
// actions play, as their tables name them.
const eAnimIndex kTableRows[] = {
    // Skating forwards, by state, with the puck, pitchfork, turbo and casual.
    ANM_STAND, ANM_STAND_WP, ANM_STAND_PF, ANM_SKATE, ANM_SKATE_WP, ANM_SKATE_PF, ANM_SKATE_TURBO,
    ANM_SKATE_TURBO_WP, ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02, ANM_SKATE_BOARDS_L, ANM_TURN_L, ANM_TURN_R,
    ANM_TURN_L_WP, ANM_TURN_R_WP, ANM_INLINE_L, ANM_INLINE_R, ANM_INLINE_L_PF, ANM_INLINE_R_PF,
    ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO, ANM_STOP_FORWARD, ANM_SKATEBACKWARDS_STOP, ANM_STOP_L, ANM_STOP_R,
    ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE, ANM_SIDESTEP_L, ANM_SIDESTEP_R, ANM_ACCELERATE_WP,
    ANM_BLUELINE_LEFT_WP, ANM_BLUELINE_RIGHT_WP, ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP_BRIDGE,
    // Backwards.
    ANM_SKATEBACKWARDS, ANM_SKATEBACKWARDS_WP, ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT,
    ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, ANM_SKATEBACKWARDS_TRANSITION_CW,
    ANM_SKATEBACKWARDS_TRANSITION_CCW,
    // Stick handling, dekes, guarding, the bench.
    ANM_STICK_LEFT, ANM_STICK_CENTRE, ANM_STICK_RIGHT, ANM_DEKE_SPIN_CW, ANM_DEKE_SPIN_CCW, ANM_DEKE_SPIN_CW_WP,
    ANM_DEKE_SPIN_CCW_WP, ANM_GUARDPUCK_1, ANM_GUARDPUCK_2, ANM_GUARDPUCK_3, ANM_BNCH_SIT_ON_BENCH,
    ANM_BNCH_SIT_AND_POUT, ANM_BNCH_SIT_AND_CHEER,
    // The actions: blocks, passes for the dumps, pickups, faceoffs and the
    // hop over the boards.
    ANM_BLOCK_SHOT_DOWN_1200, ANM_BLOCK_SHOT_IDLE_1200, ANM_BLOCK_SHOT_UP_1200, ANM_BLOCK_SHOT_DOWN_0900,
    ANM_BLOCK_SHOT_IDLE_0900, ANM_BLOCK_SHOT_UP_0900, ANM_BLOCK_SHOT_DOWN_0300, ANM_BLOCK_SHOT_IDLE_0300,
    ANM_BLOCK_SHOT_UP_0300, ANM_BLOCK_SHOT_SLIDE_LEFT, ANM_BLOCK_SHOT_SLIDE_RIGHT, ANM_PASS1200, ANM_PASS1030,
    ANM_PASS0900, ANM_PASS0730, ANM_PASS0600, ANM_PASS0430, ANM_PASS0300, ANM_PASS0130, ANM_PICKUP_PUCK_1200,
    ANM_PICKUP_PUCK_1030, ANM_PICKUP_PUCK_0900, ANM_PICKUP_PUCK_0730, ANM_PICKUP_PUCK_0600, ANM_PICKUP_PUCK_0430,
    ANM_PICKUP_PUCK_0300, ANM_PICKUP_PUCK_0130, ANM_FACE_IDLE_01, ANM_FACE_IDLE_02, ANM_FACE_IDLE_03,
    ANM_FACE_IDLE_04, ANM_FACE_IDLE_05, ANM_FACE_DRAW, ANM_FACE_SHOOT, ANM_HIT_OVER_BOARDS_FRONT,
    // The shots: wrist shots, in close and out, the slap shot's windups and
    // swings, the fake shot and the fake-shot passes, the wrap-arounds; and
    // going down in a passing lane.
    ANM_WRISTSHOT_1200, ANM_WRISTSHOT_1030, ANM_WRISTSHOT_0900, ANM_WRISTSHOT_0730, ANM_WRISTSHOT_0600,
    ANM_WRISTSHOT_0430, ANM_WRISTSHOT_0300, ANM_WRISTSHOT_0130, ANM_WRISTSHOT_CLOSE_1200, ANM_WRISTSHOT_CLOSE_1030,
    ANM_WRISTSHOT_CLOSE_0900, ANM_WRISTSHOT_CLOSE_0730, ANM_WRISTSHOT_CLOSE_0600, ANM_WRISTSHOT_CLOSE_0430,
    ANM_WRISTSHOT_CLOSE_0300, ANM_WRISTSHOT_CLOSE_0130, ANM_SLAPSHOT_WINDUP_1200, ANM_SLAPSHOT_WINDUP_0900,
    ANM_SLAPSHOT_WINDUP_0700, ANM_SLAPSHOT_WINDUP_0500, ANM_SLAPSHOT_WINDUP_0300, ANM_SLAPSHOT_RELEASE_1200,
    ANM_SLAPSHOT_RELEASE_0900, ANM_SLAPSHOT_RELEASE_0700, ANM_SLAPSHOT_RELEASE_0500, ANM_SLAPSHOT_RELEASE_0300,
    ANM_SLAPSHOT_FAKE, ANM_FAKE_SHOT_PASS1200, ANM_FAKE_SHOT_PASS0900, ANM_FAKE_SHOT_PASS0600,
    ANM_FAKE_SHOT_PASS0300, ANM_WRAPAROUND_BEHIND_FORE, ANM_WRAPAROUND_BEHIND_BACK, ANM_WRAPAROUND_SIDE_FORE,
    ANM_WRAPAROUND_SIDE_BACK, ANM_BLOCK_PASS_DOWN_1200, ANM_BLOCK_PASS_IDLE_1200, ANM_BLOCK_PASS_UP_1200,
    ANM_BLOCK_PASS_DOWN_0900, ANM_BLOCK_PASS_IDLE_0900, ANM_BLOCK_PASS_UP_0900, ANM_BLOCK_PASS_DOWN_0300,
    ANM_BLOCK_PASS_IDLE_0300, ANM_BLOCK_PASS_UP_0300,
};

// The frames the puck leaves the blade on in the shot and pass tables: the
// wrist shots out and in close, the slap shot's swings, the fake-shot
// passes, the wrap-arounds (from behind the net its forehand also serves
// the pass from there, half a frame earlier). A negative frame: the puck is
// kept to the end (the windups, held at the top, and the fake shot).
struct ReleaseFrame {
    eAnimIndex row;
    float frame;
};
const ReleaseFrame kReleaseFrames[] = {
    {ANM_WRISTSHOT_1200, 4}, {ANM_WRISTSHOT_1030, 4}, {ANM_WRISTSHOT_0900, 4}, {ANM_WRISTSHOT_0730, 6.5f},
    {ANM_WRISTSHOT_0600, 7}, {ANM_WRISTSHOT_0430, 7}, {ANM_WRISTSHOT_0300, 5}, {ANM_WRISTSHOT_0130, 4},
    {ANM_WRISTSHOT_CLOSE_1200, 3}, {ANM_WRISTSHOT_CLOSE_1030, 3}, {ANM_WRISTSHOT_CLOSE_0900, 2.5f},
    {ANM_WRISTSHOT_CLOSE_0730, 4.5f}, {ANM_WRISTSHOT_CLOSE_0600, 4.5f}, {ANM_WRISTSHOT_CLOSE_0430, 4.5f},
    {ANM_WRISTSHOT_CLOSE_0300, 3}, {ANM_WRISTSHOT_CLOSE_0130, 3}, {ANM_SLAPSHOT_RELEASE_1200, 3},
    {ANM_SLAPSHOT_RELEASE_0900, 3}, {ANM_SLAPSHOT_RELEASE_0700, 3}, {ANM_SLAPSHOT_RELEASE_0500, 3},
    {ANM_SLAPSHOT_RELEASE_0300, 3}, {ANM_FAKE_SHOT_PASS1200, 1}, {ANM_FAKE_SHOT_PASS0900, 1},
    {ANM_FAKE_SHOT_PASS0600, 1}, {ANM_FAKE_SHOT_PASS0300, 1}, {ANM_WRAPAROUND_BEHIND_FORE, 9},
    {ANM_WRAPAROUND_BEHIND_FORE, 8.5f}, {ANM_WRAPAROUND_BEHIND_BACK, 7}, {ANM_WRAPAROUND_SIDE_BACK, 4.5f},
    {ANM_WRAPAROUND_SIDE_FORE, 4.5f}, {ANM_SLAPSHOT_WINDUP_1200, -1}, {ANM_SLAPSHOT_WINDUP_0900, -1},
    {ANM_SLAPSHOT_WINDUP_0700, -1}, {ANM_SLAPSHOT_WINDUP_0500, -1}, {ANM_SLAPSHOT_WINDUP_0300, -1},
    {ANM_SLAPSHOT_FAKE, -1},
};

// The rows the people around the players play, as the code names them: the
// referee by skating state, standing by and dropping the puck; the coaches
// and anybody after a cinematic that is not a faceoff, standing; the bench
// figures seated, pouting, cheering and hopping on; the sides lined up for
// the drop, the skaters by position and the goalie; a fighter squared up
// after a fight's cinematic.
struct PlayedRow {
    eAnimIndex row;
    eAnimIndex next;   // what the code goes on to when it links; ANM_NONE for a cycle
    float trigger;     // a frame the code waits for; negative for none
};
const PlayedRow kOfficialRows[] = {
    {ANM_STAND_PF, ANM_NONE, -1},
    {ANM_SKATE_PF, ANM_NONE, -1},
    {ANM_STOP_L, ANM_STAND_PF, -1},
    {ANM_STOP_R, ANM_STAND_PF, -1},
    {ANM_REFEREE_IDLE, ANM_NONE, -1},
    {ANM_REFEREE_DROP_PUCK, ANM_REFEREE_IDLE, g_fDropPuckFrame},
    {ANM_STAND, ANM_NONE, -1},
    {ANM_BNCH_SIT_ON_BENCH, ANM_NONE, -1},
    {ANM_BNCH_SIT_AND_POUT, ANM_BNCH_SIT_ON_BENCH, -1},
    {ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_ON_BENCH, -1},
    {ANM_HIT_OVER_BOARDS_FRONT, ANM_BNCH_SIT_ON_BENCH, -1},
    {ANM_FACE_IDLE_01, ANM_NONE, -1},
    {ANM_FACE_IDLE_02, ANM_NONE, -1},
    {ANM_FACE_IDLE_03, ANM_NONE, -1},
    {ANM_FACE_IDLE_04, ANM_NONE, -1},
    {ANM_FACE_IDLE_05, ANM_NONE, -1},
    {ANM_RDY_IDLE_FACEOFF, ANM_NONE, -1},
    {ANM_MED_FIGHT_IDLE, ANM_NONE, -1},
};

// The glove pickups name no animation of their own: they play the default.
const eAnimIndex kGloveRows[] = {ANM_GRAB_PUCK_1200, ANM_GRAB_PUCK_0900, ANM_GRAB_PUCK_0300};

// The frames the actions act at: a pass or dump lets go, a pickup takes
// the puck, the faceoff draw takes it and passes it back, the faceoff shot
// takes it and shoots; the sector the pickups reach into.
struct ActionFrame {
    eAnimIndex row;
    float frame;
    int sector;   // eighths of a turn counter-clockwise from ahead; -1 for none
};
const ActionFrame kActionFrames[] = {
    {ANM_PASS1200, 5, -1}, {ANM_PASS1030, 5, -1}, {ANM_PASS0900, 5, -1}, {ANM_PASS0730, 5, -1},
    {ANM_PASS0600, 5, -1}, {ANM_PASS0430, 5, -1}, {ANM_PASS0300, 5, -1}, {ANM_PASS0130, 5, -1},
    {ANM_PICKUP_PUCK_1200, 4, 0}, {ANM_PICKUP_PUCK_1030, 4, 1}, {ANM_PICKUP_PUCK_0900, 6, 2},
    {ANM_PICKUP_PUCK_0730, 7, 3}, {ANM_PICKUP_PUCK_0600, 7, 4}, {ANM_PICKUP_PUCK_0430, 7, 5},
    {ANM_PICKUP_PUCK_0300, 4, 6}, {ANM_PICKUP_PUCK_0130, 4, 7}, {ANM_GRAB_PUCK_1200, 4, -1},
    {ANM_GRAB_PUCK_0900, 4, -1}, {ANM_GRAB_PUCK_0300, 4, -1}, {ANM_FACE_DRAW, 3, -1}, {ANM_FACE_DRAW, 7, -1},
    {ANM_FACE_SHOOT, 7, -1},
};

float Horizontal(const bVector3& a, const bVector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The sector of a bearing seen from straight ahead, each centred on its row.
int SectorOf(float x, float y)
{
    const int a = static_cast<int>(std::lround(std::atan2(y, x) / (2 * M_PI) * 65536.0)) & 0xFFFF;
    return (static_cast<int16_t>(static_cast<uint16_t>(a + 0x1000)) >> 13) & 7;
}

TEST_F(AnimDiscRows, CelebrationCarriesOneKeyOnEachPersonChannel)
{
    DadiAnimSkeletonQ* a = Row(ANM_GOAL_CELEB_3);
    ASSERT_NE(a, nullptr);
    struct Case {
        uint32_t channel;
        int keys, value, param;
    };
    const Case cases[] = {
        {kSoundChannelId, 1, kCelebrateSound, kCelebrateSoundLevel},
        {kFacialChannelId, 1, kCelebrateFacialAnim, 0},
        {kExpressionChannelId, 2, kCelebrateExpression, 1},
        {kEventChannelId, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        int values[4] = {}, params[4] = {}, extra[4] = {};
        ASSERT_EQ(a->GetChannelValue(c.channel, 0.0f, a->Interval.end, values, params, extra, 4), c.keys);
        if (c.keys) {
            EXPECT_EQ(values[0], c.value);
            EXPECT_EQ(params[0], c.param);
        }
    }
    // The smile is put away again before the end.
    int values[2], params[2];
    ASSERT_EQ(a->GetChannelValue(kExpressionChannelId, 0.0f, a->Interval.end, values, params, nullptr, 2), 2);
    EXPECT_EQ(params[1], 0);
}

TEST_F(AnimDiscRows, PlayedBackRowsAndTheirRootTracks)
{
    struct Case {
        eAnimIndex row;
        int moveState;
        bool rootRotation;
        int turn;   // root rotation from first to last frame
    };
    const Case cases[] = {
        {ANM_FATIGUE_01, MS_PLAYBACK, false, 0},
        {ANM_FATIGUE_02, MS_PLAYBACK, false, 0},
        {ANM_HIT_SMALL_F, MS_PLAYBACK, true, 16384},
        {ANM_RECEIVE_HIPCHECK_0300, MS_PLAYBACK, true, 8192},
        {ANM_THROW_HIPCHECK_0300, MS_PLAYBACK_LINKED, true, -4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(animLink[c.row][ALC_MOVEMENT_STATE], c.moveState);
        EXPECT_EQ(animLink[c.row][ALC_APPLY_ROOT_ROTATION] != 0, c.rootRotation);
        unsigned short r0, r1;
        a->GetRootRotation(&r0, 0.0f);
        a->GetRootRotation(&r1, a->Interval.end);
        EXPECT_EQ(static_cast<int16_t>(static_cast<uint16_t>(r1 - r0)), c.turn);
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, 0.0f);
        a->GetRootTranslation(&p1, a->Interval.end);
        EXPECT_GT(std::hypot(p1.x - p0.x, p1.y - p0.y), 0.2f);
    }
    // The two fatigue get-ups are different animations.
    EXPECT_NE(Row(ANM_FATIGUE_01)->Interval.end, Row(ANM_FATIGUE_02)->Interval.end);
}

TEST_F(AnimDiscRows, TheLinkedCheckHalvesShareOneSpace)
{
    DadiAnimSkeletonQ* thrower = Row(ANM_THROW_HIPCHECK_0300);
    DadiAnimSkeletonQ* receiver = Row(ANM_RECEIVE_HIPCHECK_0300);
    ASSERT_NE(thrower, nullptr);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(thrower->Interval.end, receiver->Interval.end);
    // The receiver starts at the thrower's right (his 0300); the two come
    // together without passing through each other, and the hit pushes the
    // receiver away again.
    bVector2 t0, r0;
    thrower->GetRootTranslation(&t0, 0.0f);
    receiver->GetRootTranslation(&r0, 0.0f);
    EXPECT_FLOAT_EQ(t0.y - r0.y, kHipCheckThrowerStartY);
    EXPECT_FLOAT_EQ(t0.x, r0.x);
    float closest = kHipCheckThrowerStartY, gap = 0.0f;
    for (float f = 0.0f; f <= thrower->Interval.end; f += 1.0f) {
        bVector2 t, r;
        thrower->GetRootTranslation(&t, f);
        receiver->GetRootTranslation(&r, f);
        gap = t.y - r.y;
        EXPECT_GT(gap, 0.4f) << f;
        closest = std::min(closest, gap);
    }
    EXPECT_LT(closest, 0.7f);
    EXPECT_GT(gap, closest + 0.3f);
}

TEST_F(AnimDiscRows, EveryTableRowPlaysAnAnimationOfItsOwn)
{
    // A row whose name is on the disc plays it; rows that share a name share
    // it, and no two names hold the same motion.
    std::map<std::string, DadiAnimSkeletonQ*> byName;
    for (eAnimIndex row : kTableRows) {
        SCOPED_TRACE(AnimIndexName(row));
        const char* name = AnimRowAnimName(row);
        ASSERT_NE(name, nullptr);
        DadiAnimSkeletonQ* a = anims->FindAnimation(name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->NumJoints, static_cast<uint32_t>(kBipedJoints));
        EXPECT_TRUE(a->KeysCoverInterval());
        byName[name] = a;
    }
    std::vector<std::pair<std::string, std::vector<float>>> looks;
    for (const auto& [name, a] : byName) {
        const std::vector<float> look = Look(a);
        for (const auto& [other, seen] : looks)
            EXPECT_TRUE(LookApart(look, seen)) << name << " moves as " << other;
        looks.emplace_back(name, look);
    }
    // The glove pickups fall back to the default animation, which is there.
    for (eAnimIndex row : kGloveRows) {
        EXPECT_EQ(anims->FindAnimation(AnimRowAnimName(row)), nullptr) << AnimIndexName(row);
        EXPECT_EQ(Plays(row), anims->FindAnimation(kDefaultAnimName)) << AnimIndexName(row);
    }
}

TEST(AnimDiscList, EachAnimationIsMadeOnceUnderANameOfItsOwn)
{
    // The package writes a name once: a second entry for a name already
    // made would be dropped without a word, so none may exist, and every
    // entry names an animation rather than a marker for none.
    std::set<std::string> names;
    for (const GeneratedAnimation& g : GeneratedAnimations()) {
        const char* name = AnimRowAnimName(g.row);
        ASSERT_NE(name, nullptr) << g.row;
        EXPECT_NE(name[0], '~') << AnimIndexName(g.row);
        EXPECT_TRUE(names.insert(name).second) << AnimIndexName(g.row) << " makes " << name << " again";
    }
    for (eAnimIndex row : kTableRows)
        EXPECT_EQ(names.count(AnimRowAnimName(row)), 1u) << AnimIndexName(row);
}

// Played the way the animation logic plays a row, at 60 frames a second:
// the update that crosses the action's frame must not also be the one that
// reaches the link point, or the action ends unseen.
void ExpectFrameBeforeLink(DadiAnimSkeletonQ* a, eAnimIndex row, float frame)
{
    SCOPED_TRACE(std::string(AnimIndexName(row)) + " frame " + std::to_string(frame));
    ASSERT_NE(a, nullptr);
    tAnimInfo info;
    info.PlayDescriptor = static_cast<tPlayDescriptor>(animLink[row][ALC_PLAY_DESCRIPTOR]);
    ASSERT_EQ(info.PlayDescriptor, PD_LINK);
    info.fTscale = animScale[row] * 30.0f / a->Interval.end;
    tAnimation play;
    play.pAnimInfo = &info;
    int crossedAt = -1, linkedAt = -1;
    for (int step = 0; step < 600 && linkedAt < 0; ++step) {
        const int result = play.UpdateT(1.0f / 60.0f);
        const float prev = play.fPrevTvalue * a->Interval.end, cur = play.fTvalue * a->Interval.end;
        if (crossedAt < 0 && prev <= frame && frame <= cur)
            crossedAt = step;
        if (result == ANIMT_LINK_POINT)
            linkedAt = step;
    }
    ASSERT_GE(crossedAt, 0);
    ASSERT_GE(linkedAt, 0);
    EXPECT_LT(crossedAt, linkedAt);
    // And in frames: the action's frame and the four link frames after it.
    EXPECT_GT(a->Interval.end - kLinkPointTime * 30.0f * animScale[row], frame);
}

TEST_F(AnimDiscRows, ActionFramesPassBeforeTheLinkPoint)
{
    for (const ActionFrame& c : kActionFrames)
        ExpectFrameBeforeLink(Plays(c.row), c.row, c.frame);
    // The referee lets the puck go at frame 28 of his own drop.
    ASSERT_NE(anims->FindAnimation(AnimRowAnimName(ANM_REFEREE_DROP_PUCK)), nullptr);
    ExpectFrameBeforeLink(Plays(ANM_REFEREE_DROP_PUCK), ANM_REFEREE_DROP_PUCK, 28.0f);
    // Every linked row of the tables plays for longer than its link frames.
    for (eAnimIndex row : kTableRows) {
        if (animLink[row][ALC_PLAY_DESCRIPTOR] != PD_LINK)
            continue;
        EXPECT_GE(Row(row)->Interval.end, 4.0f * animScale[row] + 8.0f) << AnimIndexName(row);
    }
}

TEST_F(AnimDiscRows, EveryShotAndPassTableRowLetsThePuckGoBeforeItsLinkFrames)
{
    for (const ReleaseFrame& c : kReleaseFrames) {
        if (c.frame < 0.0f)
            continue;
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr) << AnimIndexName(c.row);
        ExpectFrameBeforeLink(a, c.row, c.frame);
    }
}

TEST_F(AnimDiscRows, TheShotsKeepThePuckOnTheBladeUntilItGoes)
{
    for (const ReleaseFrame& c : kReleaseFrames) {
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr) << AnimIndexName(c.row);
        const float last = c.frame < 0.0f ? a->Interval.end : c.frame;
        for (DadiAnimMirroringMode mirror : {arMIRRORNONE, arMIRRORX}) {
            SCOPED_TRACE(std::string(AnimIndexName(c.row)) + (mirror == arMIRRORX ? " left-handed" : ""));
            for (float f = 0.0f; f <= last; f += 0.5f) {
                const Posed p = Pose(a, f, mirror);
                const bVector3 blade = p.Blade(), puck = p.At(kPuckJoint);
                // On each key; between keys the stick turns on an arc where
                // the puck's point moves straight, apart by up to a quarter
                // metre in the slap shot's swing, still well within the
                // half metre the stick takes the puck from.
                const bool keyed = f == std::floor(f);
                ASSERT_LT(Horizontal(blade, puck), keyed ? 0.05f : 0.25f) << f;
                ASSERT_LT(std::fabs(puck.z - 0.02f), 0.03f) << f;
                // Out in front of the skates, where the stick can work it.
                ASSERT_GT(std::hypot(puck.x, puck.y), 0.5f) << f;
            }
        }
    }
}

TEST_F(AnimDiscRows, AShotSweepsThePuckIntoItsOwnDirection)
{
    // At the release the blade has come round to the shot's direction, an
    // eighth of a turn a row counter-clockwise from straight ahead.
    const eAnimIndex wrist[] = {ANM_WRISTSHOT_1200, ANM_WRISTSHOT_1030, ANM_WRISTSHOT_0900, ANM_WRISTSHOT_0730,
                                ANM_WRISTSHOT_0600, ANM_WRISTSHOT_0430, ANM_WRISTSHOT_0300, ANM_WRISTSHOT_0130};
    const eAnimIndex close[] = {ANM_WRISTSHOT_CLOSE_1200, ANM_WRISTSHOT_CLOSE_1030, ANM_WRISTSHOT_CLOSE_0900,
                                ANM_WRISTSHOT_CLOSE_0730, ANM_WRISTSHOT_CLOSE_0600, ANM_WRISTSHOT_CLOSE_0430,
                                ANM_WRISTSHOT_CLOSE_0300, ANM_WRISTSHOT_CLOSE_0130};
    for (int sector = 0; sector < 8; ++sector) {
        for (eAnimIndex row : {wrist[sector], close[sector]}) {
            DadiAnimSkeletonQ* a = Row(row);
            ASSERT_NE(a, nullptr);
            const float release = std::ceil(kReleaseFrames[row == wrist[sector] ? sector : 8 + sector].frame);
            const bVector3 puck = Pose(a, release).At(kPuckJoint);
            EXPECT_EQ(SectorOf(puck.x, puck.y), sector) << AnimIndexName(row);
        }
    }
}

TEST_F(AnimDiscRows, DownInAPassingLaneTheStickLiesAcrossIt)
{
    // Held down, the blade lies far out on the ice: ahead, to his left or
    // to his right, as the row says; he is lower than standing.
    struct Case {
        eAnimIndex idle;
        int sector;
    };
    const Case cases[] = {{ANM_BLOCK_PASS_IDLE_1200, 0}, {ANM_BLOCK_PASS_IDLE_0900, 2}, {ANM_BLOCK_PASS_IDLE_0300, 6}};
    const float standing = Pose(Row(ANM_STAND), 0.0f).At(0).z;
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.idle));
        const Posed p = Pose(Row(c.idle), 0.0f);
        const bVector3 blade = p.Blade();
        EXPECT_EQ(SectorOf(blade.x, blade.y), c.sector);
        EXPECT_LT(std::fabs(blade.z - 0.02f), 0.05f);
        EXPECT_GT(std::hypot(blade.x, blade.y), 1.0f);
        EXPECT_LT(p.At(0).z, standing - 0.3f);
        EXPECT_EQ(animLink[c.idle][ALC_PLAY_DESCRIPTOR], PD_CYCLE);
    }
}

bool Listed(int row)
{
    for (const PlayedRow& r : kOfficialRows)
        if (r.row == row)
            return true;
    return false;
}

float Distance(const bVector3& a, const bVector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

TEST_F(AnimDiscRows, ThePassBlockGoesDownHoldsAndGetsUpWithoutAJump)
{
    // Each row of the block's table: down and held at its end, the hold a
    // cycle that starts where the way down ends, and the way up ending on
    // the skater's feet for the stand it links to.
    const float standing = Pose(Row(ANM_STAND), 0.0f).At(0).z;
    for (const tBlockPassGlue& g : g_BlockPassGlue) {
        SCOPED_TRACE(AnimIndexName(g.LeftDown));
        EXPECT_EQ(animLink[g.LeftDown][ALC_PLAY_DESCRIPTOR], PD_HOLD);
        EXPECT_EQ(animLink[g.LeftIdle][ALC_PLAY_DESCRIPTOR], PD_CYCLE);
        EXPECT_EQ(animLink[g.LeftUp][ALC_PLAY_DESCRIPTOR], PD_LINK);
        DadiAnimSkeletonQ *down = Row(g.LeftDown), *idle = Row(g.LeftIdle), *up = Row(g.LeftUp);
        ASSERT_TRUE(down && idle && up);
        const Posed knelt = Pose(down, down->Interval.end), holding = Pose(idle, 0.0f), rising = Pose(up, 0.0f);
        for (int n = 0; n < kBipedJoints; ++n) {
            EXPECT_LT(Distance(knelt.At(n), holding.At(n)), 0.02f) << n;
            EXPECT_LT(Distance(holding.At(n), rising.At(n)), 0.02f) << n;
        }
        const float linkFrame = up->Interval.end - kLinkPointTime * 30.0f * animScale[g.LeftUp];
        EXPECT_NEAR(Pose(up, linkFrame).At(0).z, standing, 0.05f);
    }
}

TEST_F(AnimDiscRows, TheOfficialsBenchAndFaceoffRowsAreOnTheDisc)
{
    // The code's own tables are all in the list: the referee's rows by
    // skating state and every row the bench hands out.
    for (int row : g_RefAnimLookup)
        EXPECT_TRUE(Listed(row)) << AnimIndexName(row);
    for (eAnimIndex row : benchSitAnims)
        EXPECT_TRUE(Listed(row)) << AnimIndexName(row);
    for (eAnimIndex row : benchStandAnims)
        EXPECT_TRUE(Listed(row)) << AnimIndexName(row);

    // Each plays an animation of its own name, not the fallback; a cycle
    // cycles, and a row the code waits on to link links, long enough for
    // its link frames, onto a row that is there too, and passes the frame
    // the code waits for first.
    for (const PlayedRow& c : kOfficialRows) {
        SCOPED_TRACE(AnimIndexName(c.row));
        const char* name = AnimRowAnimName(c.row);
        ASSERT_NE(name, nullptr);
        DadiAnimSkeletonQ* a = anims->FindAnimation(name);
        ASSERT_NE(a, nullptr) << name << " is not on the disc";
        EXPECT_EQ(a->NumJoints, static_cast<uint32_t>(kBipedJoints));
        EXPECT_TRUE(a->KeysCoverInterval());
        const int64_t play = animLink[c.row][ALC_PLAY_DESCRIPTOR];
        if (c.next == ANM_NONE) {
            EXPECT_EQ(play, PD_CYCLE);
        } else {
            EXPECT_EQ(play, PD_LINK);
            EXPECT_NE(anims->FindAnimation(AnimRowAnimName(c.next)), nullptr) << AnimIndexName(c.next);
            EXPECT_GE(a->Interval.end, kLinkPointTime * 30.0f * animScale[c.row] + 8.0f);
        }
        if (c.trigger >= 0.0f)
            ExpectFrameBeforeLink(a, c.row, c.trigger);
    }
}

TEST_F(AnimDiscRows, TheStandingRowsLoopWithoutAJump)
{
    // A cycle ends in the pose it starts with: played round and round,
    // nobody twitches where it starts again.
    for (const PlayedRow& c : kOfficialRows) {
        if (c.next != ANM_NONE)
            continue;
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        const Posed first = Pose(a, 0.0f), last = Pose(a, a->Interval.end);
        for (int n = 0; n < kBipedJoints; ++n)
            EXPECT_LT(Distance(first.At(n), last.At(n)), 0.02f) << "joint " << n;
    }
}

TEST_F(AnimDiscRows, TheyStandOnTheIce)
{
    // Standing by, skating, lined up or squared up, nobody lifts a skate
    // off the ice or pushes a joint through it; seated on the bench or
    // hopping onto it he may.
    for (const PlayedRow& c : kOfficialRows) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        const bool seated = c.next == ANM_BNCH_SIT_ON_BENCH || c.row == ANM_BNCH_SIT_ON_BENCH;
        // A skater's stride lifts one skate at a time.
        const bool striding = c.row == ANM_SKATE_PF;
        for (float f = 0.0f; f <= a->Interval.end; f += 1.0f) {
            const Posed p = Pose(a, f);
            // The puck joint goes with a stick on the ice, which most of
            // them do not carry.
            float lowest = 1.0f;
            for (int n = 0; n < kPuckJoint; ++n)
                lowest = std::min(lowest, p.At(n).z);
            EXPECT_GT(lowest, -0.05f) << f;
            if (seated)
                continue;
            const float l = p.At(kLFoot).z, r = p.At(kRFoot).z;
            EXPECT_LT(striding ? std::min(l, r) : std::max(l, r), 0.12f) << f;
        }
    }
}

TEST_F(AnimDiscRows, EveryoneAroundTheFaceoffMovesInHisOwnWay)
{
    // The referee standing by is not the front end's idle, the goalie set
    // for the draw is not his ready stance, and no two rows of the list
    // share one motion.
    std::vector<eAnimIndex> rows = {ANM_FE_IDLE1, ANM_RDY_IDLE};
    for (const PlayedRow& c : kOfficialRows)
        rows.push_back(c.row);
    std::vector<std::pair<eAnimIndex, std::vector<float>>> looks;
    for (eAnimIndex row : rows) {
        DadiAnimSkeletonQ* a = Row(row);
        ASSERT_NE(a, nullptr);
        const std::vector<float> look = Look(a);
        for (const auto& [other, seen] : looks)
            EXPECT_TRUE(LookApart(look, seen)) << AnimIndexName(row) << " moves as " << AnimIndexName(other);
        looks.emplace_back(row, look);
    }
}

constexpr int kLHand = 17;
constexpr int kRHand = 26;
constexpr int kHead = 12;

TEST_F(AnimDiscRows, TheRefereeReachesOverTheDotLetsGoAndBacksOut)
{
    DadiAnimSkeletonQ* drop = Row(ANM_REFEREE_DROP_PUCK);
    ASSERT_NE(drop, nullptr);
    const float release = g_fDropPuckFrame;
    const float link = drop->Interval.end - kLinkPointTime * 30.0f * animScale[ANM_REFEREE_DROP_PUCK];
    const Posed start = Pose(drop, 0.0f), over = Pose(drop, release);
    // From his hands at his sides to the puck hand out in front of him,
    // well ahead of the other, bent over with his head lower.
    EXPECT_LT(start.At(kRHand).x, 0.25f);
    EXPECT_GT(over.At(kRHand).x, 0.4f);
    EXPECT_GT(over.At(kRHand).x, over.At(kLHand).x + 0.2f);
    EXPECT_LT(over.At(kHead).z, start.At(kHead).z - 0.1f);
    // The hand holds still over the dot before it lets go.
    EXPECT_LT(Distance(Pose(drop, release - 4.0f).At(kRHand), over.At(kRHand)), 0.01f);
    // He glides up to the dot and backs out of the circle once the puck is
    // gone, straight back and without turning.
    bVector2 from, at, out;
    drop->GetRootTranslation(&from, 0.0f);
    drop->GetRootTranslation(&at, release);
    drop->GetRootTranslation(&out, link);
    EXPECT_GT(at.x, from.x + 0.1f);
    EXPECT_LT(out.x, at.x - 0.8f);
    EXPECT_NEAR(out.y, from.y, 0.01f);
    for (float f = 0.0f; f <= drop->Interval.end; f += 1.0f) {
        unsigned short heading;
        drop->GetRootRotation(&heading, f);
        EXPECT_EQ(heading, 0) << f;
    }
    EXPECT_EQ(animLink[ANM_REFEREE_DROP_PUCK][ALC_MOVEMENT_STATE], MS_PLAYBACK);
}

TEST_F(AnimDiscRows, TheyEndWhereTheRowAfterBegins)
{
    // At the link point the referee stands as he stands by after the drop,
    // and the bench figure sits as he sits after pouting or cheering: the
    // row that follows takes over without a jump.
    for (const PlayedRow& c : kOfficialRows) {
        if (c.row != ANM_REFEREE_DROP_PUCK && c.row != ANM_BNCH_SIT_AND_POUT && c.row != ANM_BNCH_SIT_AND_CHEER)
            continue;
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ *a = Row(c.row), *next = Row(c.next);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(next, nullptr);
        const Posed linked = Pose(a, a->Interval.end - kLinkPointTime * 30.0f * animScale[c.row]);
        const Posed after = Pose(next, 0.0f);
        for (int n = 0; n < kBipedJoints; ++n)
            EXPECT_LT(Distance(linked.At(n), after.At(n)), 0.03f) << "joint " << n;
    }
}

TEST_F(AnimDiscRows, StandingByTheRefereeWatchesThePlayBothWays)
{
    // His head turns a good way to either side through the cycle, while his
    // skates stay where they are.
    DadiAnimSkeletonQ* idle = Row(ANM_REFEREE_IDLE);
    ASSERT_NE(idle, nullptr);
    float left = 0.0f, right = 0.0f, feet = 0.0f;
    const Posed first = Pose(idle, 0.0f);
    for (float f = 0.0f; f <= idle->Interval.end; f += 1.0f) {
        const Posed p = Pose(idle, f);
        // Where the face points: the head's forward (its second) axis seen
        // from above.
        const bMatrix4x4& head = p.m[kHead];
        const float look = std::atan2(head.m22, head.m21) - std::atan2(first.m[kHead].m22, first.m[kHead].m21);
        left = std::max(left, look);
        right = std::min(right, look);
        feet = std::max({feet, Distance(p.At(kLFoot), first.At(kLFoot)), Distance(p.At(kRFoot), first.At(kRFoot))});
    }
    EXPECT_GT(left, 0.3f);
    EXPECT_LT(right, -0.3f);
    EXPECT_LT(feet, 0.1f);
}

TEST_F(AnimDiscRows, TheSidesLineUpLowerInTheMiddle)
{
    // The two centres crouch lowest over the dot, the wingers and the
    // point men stand taller; the goalie is set lower than his ready
    // stance.
    for (eAnimIndex row : {ANM_FACE_IDLE_01, ANM_FACE_IDLE_02, ANM_FACE_IDLE_03, ANM_FACE_IDLE_04, ANM_FACE_IDLE_05,
                           ANM_RDY_IDLE_FACEOFF, ANM_RDY_IDLE})
        ASSERT_NE(Row(row), nullptr);
    auto head = [&](eAnimIndex row) { return Pose(Row(row), 0.0f).At(kHead).z; };
    for (eAnimIndex centre : {ANM_FACE_IDLE_01, ANM_FACE_IDLE_02})
        for (eAnimIndex other : {ANM_FACE_IDLE_03, ANM_FACE_IDLE_04, ANM_FACE_IDLE_05})
            EXPECT_LT(head(centre), head(other) - 0.05f) << AnimIndexName(centre) << " " << AnimIndexName(other);
    EXPECT_LT(head(ANM_RDY_IDLE_FACEOFF), head(ANM_RDY_IDLE) - 0.03f);
}

TEST_F(AnimDiscRows, AFighterKeepsHisFistsUp)
{
    // Squared up, both fists stay up by his chin and out in front of him.
    DadiAnimSkeletonQ* fight = Row(ANM_MED_FIGHT_IDLE);
    ASSERT_NE(fight, nullptr);
    for (float f = 0.0f; f <= fight->Interval.end; f += 2.0f) {
        const Posed p = Pose(fight, f);
        for (int hand : {kLHand, kRHand}) {
            EXPECT_GT(p.At(hand).z, p.At(kHead).z - 0.35f) << f;
            EXPECT_GT(p.At(hand).x, p.At(0).x + 0.1f) << f;
        }
    }
}

TEST_F(AnimDiscRows, PassesSwishAsThePuckGoesAndStopsSprayIce)
{
    struct Case {
        eAnimIndex row;
        int event;
        float from, to;   // the frames the one key falls between
    };
    const Case cases[] = {
        {ANM_PASS1200, ET_STICK_SWIPE, 5, 5}, {ANM_PASS1030, ET_STICK_SWIPE, 5, 5},
        {ANM_PASS0900, ET_STICK_SWIPE, 5, 5}, {ANM_PASS0730, ET_STICK_SWIPE, 5, 5},
        {ANM_PASS0600, ET_STICK_SWIPE, 5, 5}, {ANM_PASS0430, ET_STICK_SWIPE, 5, 5},
        {ANM_PASS0300, ET_STICK_SWIPE, 5, 5}, {ANM_PASS0130, ET_STICK_SWIPE, 5, 5},
        {ANM_STOP_L_BRIDGE, ET_SKATESPRAY, 1, 8}, {ANM_STOP_R_BRIDGE, ET_SKATESPRAY, 1, 8},
        {ANM_SKATEBACKWARDS_STOP, ET_SKATESPRAY, 1, 8}, {ANM_STOP_R, ET_SKATESPRAY, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        int values[4];
        ASSERT_EQ(a->GetChannelValue(kEventChannelId, 0.0f, a->Interval.end, values, nullptr, nullptr, 4), 1);
        EXPECT_EQ(values[0], c.event);
        // Delivered in the window that holds its frame and no earlier.
        EXPECT_EQ(a->GetChannelValue(kEventChannelId, 0.0f, c.from - 0.5f, values, nullptr, nullptr, 4), 0);
        EXPECT_EQ(a->GetChannelValue(kEventChannelId, 0.0f, c.to, values, nullptr, nullptr, 4), 1);
    }
}

TEST_F(AnimDiscRows, ThePuckLiesOnTheIceAtTheBladeAtEachPickupFrame)
{
    for (const ActionFrame& c : kActionFrames) {
        if (c.row == ANM_FACE_DRAW || c.row == ANM_FACE_SHOOT || (c.row >= ANM_PASS1200 && c.row <= ANM_PASS1030))
            continue;
        // A left-hander plays the mirrored row: his puck lies in the
        // mirrored sector, at the blade of the stick in his other hand.
        for (bool left : {false, true}) {
            SCOPED_TRACE(std::string(AnimIndexName(c.row)) + (left ? " left-handed" : ""));
            const Posed p = Pose(Plays(c.row), c.frame, left ? arMIRRORX : arMIRRORNONE);
            const bVector3 blade = p.Blade(), puck = p.At(kPuckJoint);
            // The pickup takes a puck within half a metre of the blade and
            // less than 0.35 m above or below it; the puck joint is much
            // closer.
            EXPECT_LT(Horizontal(blade, puck), 0.05f);
            EXPECT_LT(std::fabs(blade.z - puck.z), 0.05f);
            EXPECT_GT(puck.z, 0.0f);
            EXPECT_LT(puck.z, 0.06f);
            // The stick reaches into the row's sector, clear of the skates.
            if (c.sector >= 0) {
                EXPECT_EQ(SectorOf(puck.x, puck.y), left ? (8 - c.sector) % 8 : c.sector);
            }
            EXPECT_GT(std::hypot(puck.x, puck.y), 0.6f);
        }
    }
}

TEST_F(AnimDiscRows, ACarriedPuckStaysOnTheBladeOnTheIce)
{
    const eAnimIndex rows[] = {ANM_STAND_WP, ANM_SKATE_WP, ANM_SKATE_TURBO_WP, ANM_TURN_L_WP, ANM_SKATEBACKWARDS_WP,
                               ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_ACCELERATE_WP, ANM_BLUELINE_RIGHT_WP,
                               ANM_STICK_LEFT, ANM_STICK_CENTRE, ANM_STICK_RIGHT, ANM_DEKE_SPIN_CW_WP,
                               ANM_GUARDPUCK_1, ANM_GUARDPUCK_2, ANM_GUARDPUCK_3, ANM_FACE_DRAW};
    for (eAnimIndex row : rows) {
        DadiAnimSkeletonQ* a = Row(row);
        for (DadiAnimMirroringMode mirror : {arMIRRORNONE, arMIRRORX}) {
            SCOPED_TRACE(std::string(AnimIndexName(row)) + (mirror == arMIRRORX ? " left-handed" : ""));
            for (float f = 0.0f; f <= a->Interval.end; f += 0.5f) {
                const Posed p = Pose(a, f, mirror);
                const bVector3 blade = p.Blade(), puck = p.At(kPuckJoint);
                ASSERT_LT(Horizontal(blade, puck), 0.05f) << f;
                ASSERT_LT(std::fabs(puck.z - 0.02f), 0.03f) << f;
            }
        }
    }
    // Stick handling works the puck on its own side of the body; the side
    // and centre animations are mixed, so their taps keep one time.
    EXPECT_EQ(Row(ANM_STICK_LEFT)->Interval.end, Row(ANM_STICK_CENTRE)->Interval.end);
    EXPECT_EQ(Row(ANM_STICK_RIGHT)->Interval.end, Row(ANM_STICK_CENTRE)->Interval.end);
    const float left = Pose(Row(ANM_STICK_LEFT), 0.0f).At(kPuckJoint).y;
    const float centre = Pose(Row(ANM_STICK_CENTRE), 0.0f).At(kPuckJoint).y;
    const float right = Pose(Row(ANM_STICK_RIGHT), 0.0f).At(kPuckJoint).y;
    EXPECT_GT(left, centre + 0.3f);
    EXPECT_LT(right, centre - 0.3f);
}

// Root motion of the skating rows: where they go, how they turn, whether
// they slow down or speed up.
TEST_F(AnimDiscRows, RootMotionDoesWhatTheRowSays)
{
    enum Pace { kSteady, kSlows, kSpeedsUp };
    struct Case {
        eAnimIndex row;
        int dx, dy;   // sign of the displacement from first to last frame (0: small)
        int turn;     // root rotation travelled, in 16-bit units
        Pace pace;
    };
    const Case cases[] = {
        {ANM_STOP_FORWARD, 1, 0, 16384, kSlows},
        {ANM_STOP_L, 1, 0, 16384, kSlows},
        {ANM_STOP_R, 1, 0, -16384, kSlows},
        {ANM_STOP_L_BRIDGE, 1, 0, 16384, kSlows},
        {ANM_STOP_R_BRIDGE, 1, 0, -16384, kSlows},
        {ANM_SKATEBACKWARDS_STOP, -1, 0, 0, kSlows},
        {ANM_SIDESTEP_L, 0, 1, 16384, kSpeedsUp},
        {ANM_SIDESTEP_R, 0, -1, -16384, kSpeedsUp},
        {ANM_ACCELERATE_WP, 1, 0, 0, kSpeedsUp},
        {ANM_TURN_L_WP, 1, 1, 8192, kSteady},
        {ANM_TURN_R_WP, 1, -1, -8192, kSteady},
        {ANM_INLINE_L_TURBO, 1, 1, 8192, kSteady},
        {ANM_INLINE_R_PF, 1, -1, -8192, kSteady},
        {ANM_SKATE_PF, 1, 0, 0, kSteady},
        {ANM_SKATE_BOARDS_L, 1, 0, 0, kSteady},
        {ANM_BLUELINE_LEFT_WP, 0, 1, 0, kSteady},
        {ANM_BLUELINE_RIGHT_WP, 0, -1, 0, kSteady},
        {ANM_BLUELINE_LEFT_WP_BRIDGE, 1, 1, 0, kSteady},
        {ANM_BLUELINE_RIGHT_WP_BRIDGE, 1, -1, 0, kSteady},
        {ANM_SKATEBACKWARDS_WP, -1, 0, 0, kSteady},
        {ANM_SKATEBACKWARDS_LEFT, -1, 1, 0, kSteady},
        {ANM_SKATEBACKWARDS_RIGHT, -1, -1, 0, kSteady},
        {ANM_SKATEBACKWARDS_CROSSOVER_LEFT, -1, 1, -8192, kSteady},
        {ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, -1, -1, 8192, kSteady},
        {ANM_SKATEBACKWARDS_TRANSITION_CW, 1, 0, -32768, kSlows},
        {ANM_SKATEBACKWARDS_TRANSITION_CCW, 1, 0, 32768, kSlows},
        {ANM_BLOCK_SHOT_SLIDE_LEFT, 0, 1, 0, kSteady},
        {ANM_BLOCK_SHOT_SLIDE_RIGHT, 0, -1, 0, kSteady},
        {ANM_STICK_CENTRE, 0, 0, 0, kSteady},
    };
    auto sign = [](float v) { return v > 0.3f ? 1 : v < -0.3f ? -1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(AnimIndexName(c.row));
        DadiAnimSkeletonQ* a = Row(c.row);
        ASSERT_NE(a, nullptr);
        const float end = a->Interval.end;
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, 0.0f);
        a->GetRootTranslation(&p1, end);
        EXPECT_EQ(sign(p1.x - p0.x), c.dx);
        EXPECT_EQ(sign(p1.y - p0.y), c.dy);
        // The heading, followed the shorter way round each quarter frame.
        unsigned short previous;
        a->GetRootRotation(&previous, 0.0f);
        int travelled = 0;
        for (float f = 0.25f; f <= end; f += 0.25f) {
            unsigned short h;
            a->GetRootRotation(&h, f);
            travelled += static_cast<int16_t>(static_cast<uint16_t>(h - previous));
            previous = h;
        }
        EXPECT_NEAR(travelled, c.turn, 64);
        // A linked row has turned all the way by its link point, where the
        // next animation takes over.
        if (animLink[c.row][ALC_PLAY_DESCRIPTOR] == PD_LINK) {
            unsigned short atLink, atEnd;
            a->GetRootRotation(&atLink, end - kLinkPointTime * 30.0f * animScale[c.row]);
            a->GetRootRotation(&atEnd, end);
            EXPECT_NEAR(static_cast<int16_t>(static_cast<uint16_t>(atEnd - atLink)), 0, 64);
        }
        // Speed over the first and the last fifth.
        auto speed = [&](float from, float to) {
            bVector2 a0, a1;
            a->GetRootTranslation(&a0, from * end);
            a->GetRootTranslation(&a1, to * end);
            return std::hypot(a1.x - a0.x, a1.y - a0.y) / ((to - from) * end / 30.0f);
        };
        const float early = speed(0.0f, 0.2f), late = speed(0.8f, 1.0f);
        if (c.pace == kSlows) {
            EXPECT_LT(late, 0.7f * early);
        } else if (c.pace == kSpeedsUp) {
            EXPECT_GT(late, 1.5f * early + 0.5f);
        }
    }
}

TEST_F(AnimDiscRows, RowsThatMatchTheSkatersSpeedHaveAPaceOfTheirOwn)
{
    // A cycle played at the skater's speed is timed by the ground its root
    // covers: it must cover some, at a skating pace, or the time scale
    // comes out infinite or absurd.
    int scaled = 0;
    for (eAnimIndex row : kTableRows) {
        if (animLink[row][ALC_SCALE_SPEED_TO_TRANSLATION] == 0)
            continue;
        ++scaled;
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, a->Interval.start);
        a->GetRootTranslation(&p1, a->Interval.end);
        const float pace = std::hypot(p1.x - p0.x, p1.y - p0.y) / (a->Interval.end / 30.0f);
        EXPECT_GT(pace, 3.0f);
        EXPECT_LT(pace, 9.0f);
    }
    EXPECT_GE(scaled, 14);
    // The turbo strides cover more ground than the plain ones, the casual
    // ones less.
    auto pace = [&](eAnimIndex row) {
        DadiAnimSkeletonQ* a = Row(row);
        bVector2 p0, p1;
        a->GetRootTranslation(&p0, 0.0f);
        a->GetRootTranslation(&p1, a->Interval.end);
        return std::hypot(p1.x - p0.x, p1.y - p0.y) / (a->Interval.end / 30.0f);
    };
    EXPECT_GT(pace(ANM_SKATE_TURBO_WP), pace(ANM_SKATE_WP) + 1.0f);
    EXPECT_LT(pace(ANM_SKATE_CASUAL_02), pace(ANM_SKATE) - 1.0f);
}

TEST_F(AnimDiscRows, NobodySinksIntoTheIce)
{
    // Kneeling, lying on one side, sitting or skating, no joint goes more
    // than a few centimetres below the ice.
    for (eAnimIndex row : kTableRows) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        float lowest = 1.0f, at = 0.0f;
        for (float f = 0.0f; f <= a->Interval.end; f += 1.0f) {
            const Posed p = Pose(a, f);
            for (int n = 0; n < kBipedJoints; ++n) {
                if (p.At(n).z < lowest) {
                    lowest = p.At(n).z;
                    at = f;
                }
            }
        }
        EXPECT_GT(lowest, -0.05f) << "frame " << at;
    }
}

TEST_F(AnimDiscRows, LeftAndRightRowsGoOppositeWays)
{
    // The two of a pair travel the same way ahead and opposite ways to the
    // side, and turn by the same amount the opposite way, frame by frame.
    const eAnimIndex pairs[][2] = {
        {ANM_STOP_L, ANM_STOP_R},
        {ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE},
        {ANM_SIDESTEP_L, ANM_SIDESTEP_R},
        {ANM_TURN_L_WP, ANM_TURN_R_WP},
        {ANM_INLINE_L_PF, ANM_INLINE_R_PF},
        {ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO},
        {ANM_BLUELINE_LEFT_WP, ANM_BLUELINE_RIGHT_WP},
        {ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP_BRIDGE},
        {ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT},
        {ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_SKATEBACKWARDS_CROSSOVER_RIGHT},
        {ANM_SKATEBACKWARDS_TRANSITION_CCW, ANM_SKATEBACKWARDS_TRANSITION_CW},
        {ANM_DEKE_SPIN_CCW, ANM_DEKE_SPIN_CW},
        {ANM_BLOCK_SHOT_SLIDE_LEFT, ANM_BLOCK_SHOT_SLIDE_RIGHT},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(AnimIndexName(pair[0]));
        DadiAnimSkeletonQ *left = Row(pair[0]), *right = Row(pair[1]);
        ASSERT_EQ(left->Interval.end, right->Interval.end);
        float sideways = 0.0f;
        for (float f = 0.0f; f <= left->Interval.end; f += 1.0f) {
            bVector2 l, r;
            left->GetRootTranslation(&l, f);
            right->GetRootTranslation(&r, f);
            EXPECT_NEAR(l.x, r.x, 1e-3f) << f;
            EXPECT_NEAR(l.y, -r.y, 1e-3f) << f;
            sideways = std::max(sideways, std::fabs(l.y));
            unsigned short lh, rh;
            left->GetRootRotation(&lh, f);
            right->GetRootRotation(&rh, f);
            // Opposite turns add up to nothing (half a turn is its own mirror).
            EXPECT_NEAR(static_cast<int16_t>(static_cast<uint16_t>(lh + rh)), 0, 2) << f;
        }
        // Something tells them apart: a side or a turn.
        unsigned short turn;
        left->GetRootRotation(&turn, left->Interval.end * 0.5f);
        EXPECT_TRUE(sideways > 0.1f || turn != 0 || pair[0] == ANM_DEKE_SPIN_CCW);
    }
}

TEST_F(AnimDiscRows, ASkaterKeepsASkateOnTheIce)
{
    // Skating, stopping, turning, handling the puck, picking it up, deking
    // or lined up for a faceoff, one skate at least stays on the ice.
    for (eAnimIndex row : kTableRows) {
        const int state = static_cast<int>(animLink[row][ALC_MOVEMENT_STATE]);
        // Not the blocks, the hop and the bench.
        if (state == MS_SLIDETODEST || state == MS_BLOCKPASS || row == ANM_HIT_OVER_BOARDS_FRONT ||
            row == ANM_BNCH_SIT_ON_BENCH || row == ANM_BNCH_SIT_AND_CHEER || row == ANM_BNCH_SIT_AND_POUT)
            continue;
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        for (float f = 0.0f; f <= a->Interval.end; f += 1.0f) {
            const Posed p = Pose(a, f);
            EXPECT_LT(std::min(p.At(kLFoot).z, p.At(kRFoot).z), 0.12f) << f;
        }
    }
}

TEST_F(AnimDiscRows, LinkedStartsHandTheStrideOverToTheCycleAfter)
{
    // A cycle that follows a linked row starts where the row's phase says
    // (half way through after one that ends on the other foot): at the link
    // point the legs already stand as the cycle takes them up, so the feet
    // do not jump.
    const eAnimIndex pairs[][2] = {
        {ANM_SIDESTEP_L, ANM_SKATE},
        {ANM_SIDESTEP_R, ANM_SKATE},
        {ANM_ACCELERATE_WP, ANM_SKATE_WP},
        {ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_LEFT_WP},
        {ANM_BLUELINE_RIGHT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP},
        {ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_SKATEBACKWARDS_WP},
        {ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, ANM_SKATEBACKWARDS_WP},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(AnimIndexName(pair[0]));
        DadiAnimSkeletonQ *linked = Row(pair[0]), *cycle = Row(pair[1]);
        ASSERT_EQ(animLink[pair[0]][ALC_PLAY_DESCRIPTOR], PD_LINK);
        ASSERT_EQ(animLink[pair[1]][ALC_PLAY_DESCRIPTOR], PD_CYCLE);
        const float link = linked->Interval.end - kLinkPointTime * 30.0f * animScale[pair[0]];
        const float start = animLink[pair[0]][ALC_PHASE] == PH_LEFT ? 0.5f : 0.0f;
        const Posed from = Pose(linked, link), to = Pose(cycle, start * cycle->Interval.end);
        for (int n = 3; n <= 8; ++n) {
            const bVector3 a = from.At(n) - from.At(0), b = to.At(n) - to.At(0);
            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 0.05f) << "joint " << n;
        }
    }
}

TEST_F(AnimDiscRows, ASpinDekeTurnsTheSkaterRightRound)
{
    for (eAnimIndex row : {ANM_DEKE_SPIN_CW, ANM_DEKE_SPIN_CCW, ANM_DEKE_SPIN_CW_WP, ANM_DEKE_SPIN_CCW_WP}) {
        SCOPED_TRACE(AnimIndexName(row));
        DadiAnimSkeletonQ* a = Row(row);
        // Follow the line from the left shoulder to the right one.
        auto facing = [&](float f) {
            const Posed p = Pose(a, f);
            const bVector3 l = p.At(15), r = p.At(24);
            return std::atan2(l.y - r.y, l.x - r.x);
        };
        float previous = facing(0.0f), turned = 0.0f;
        for (float f = 0.5f; f <= a->Interval.end; f += 0.5f) {
            const float now = facing(f);
            float step = now - previous;
            step -= 2 * static_cast<float>(M_PI) * std::round(step / (2 * static_cast<float>(M_PI)));
            turned += step;
            previous = now;
        }
        const bool clockwise = row == ANM_DEKE_SPIN_CW || row == ANM_DEKE_SPIN_CW_WP;
        EXPECT_NEAR(turned, (clockwise ? -2 : 2) * static_cast<float>(M_PI), 0.05f);
    }
}

TEST_F(AnimDiscRows, TheHopCarriesTheSkaterOverTheBoards)
{
    // Started three quarters of the way in: he is over the boards' height
    // (1.2 m) with both skates before the link point, a metre further on,
    // and sitting down at the end.
    DadiAnimSkeletonQ* a = Row(ANM_HIT_OVER_BOARDS_FRONT);
    const float start = 0.75f * a->Interval.end, link = a->Interval.end - kLinkPointTime * 30.0f;
    float highest = 0.0f, headAhead = 0.0f;
    for (float f = start; f <= link; f += 0.5f) {
        const Posed p = Pose(a, f);
        const float feet = std::min(p.At(kLFoot).z, p.At(kRFoot).z);
        if (feet > highest) {
            highest = feet;
            headAhead = p.At(12).x - p.At(0).x;
        }
    }
    EXPECT_GT(highest, 1.2f);
    // Head first over the top.
    EXPECT_GT(headAhead, 0.1f);
    // Driven into the boards before that, his skates stay on the ice.
    for (float f = 0.0f; f < 0.65f * a->Interval.end; f += 1.0f) {
        const Posed p = Pose(a, f);
        EXPECT_LT(std::max(p.At(kLFoot).z, p.At(kRFoot).z), 0.12f) << f;
    }
    bVector2 from, to;
    a->GetRootTranslation(&from, start);
    a->GetRootTranslation(&to, link);
    EXPECT_GT(to.x - from.x, 1.0f);
    EXPECT_LT(std::fabs(to.y - from.y), 0.05f);
    EXPECT_EQ(animLink[ANM_HIT_OVER_BOARDS_FRONT][ALC_MOVEMENT_STATE], MS_PLAYBACK);
    // Landed, he sits as the bench has him sit.
    const Posed landed = Pose(a, a->Interval.end), seated = Pose(Row(ANM_BNCH_SIT_ON_BENCH), 0.0f);
    EXPECT_NEAR(landed.At(0).z, seated.At(0).z, 0.05f);
}

TEST_F(AnimDiscRows, BlockingAShotGoesDownHoldsAndGetsUp)
{
    // The three parts of each block meet: down ends where holding begins,
    // holding cycles, and getting up starts there and ends standing.
    const eAnimIndex rows[][3] = {
        {ANM_BLOCK_SHOT_DOWN_1200, ANM_BLOCK_SHOT_IDLE_1200, ANM_BLOCK_SHOT_UP_1200},
        {ANM_BLOCK_SHOT_DOWN_0900, ANM_BLOCK_SHOT_IDLE_0900, ANM_BLOCK_SHOT_UP_0900},
        {ANM_BLOCK_SHOT_DOWN_0300, ANM_BLOCK_SHOT_IDLE_0300, ANM_BLOCK_SHOT_UP_0300},
    };
    const Posed standing = Pose(Row(ANM_STAND), 0.0f);
    for (const auto& r : rows) {
        SCOPED_TRACE(AnimIndexName(r[0]));
        DadiAnimSkeletonQ *down = Row(r[0]), *idle = Row(r[1]), *up = Row(r[2]);
        const Posed bottom = Pose(down, down->Interval.end), hold = Pose(idle, 0.0f);
        const Posed rise = Pose(up, 0.0f), risen = Pose(up, up->Interval.end);
        for (int n = 0; n < kBipedJoints; ++n) {
            EXPECT_LT(Horizontal(bottom.At(n), hold.At(n)) + std::fabs(bottom.At(n).z - hold.At(n).z), 0.02f) << n;
            EXPECT_LT(Horizontal(hold.At(n), rise.At(n)) + std::fabs(hold.At(n).z - rise.At(n).z), 0.03f) << n;
        }
        // Down low: the head well below a standing skater's.
        EXPECT_LT(hold.At(12).z, standing.At(12).z - 0.35f);
        EXPECT_NEAR(risen.At(12).z, standing.At(12).z, 0.1f);
    }
    // The side blocks go down onto the side they are named for.
    EXPECT_GT(Pose(Row(ANM_BLOCK_SHOT_IDLE_0900), 0.0f).At(12).y, 0.2f);
    EXPECT_LT(Pose(Row(ANM_BLOCK_SHOT_IDLE_0300), 0.0f).At(12).y, -0.2f);
}

// Through the people: the pass reception asks where a pickup animation's
// puck joint will be at its pickup frame; a skater playing that frame has his
// blade there, on the ice, wherever he stands and faces, either hand.
class PickupLookAhead : public BipedPoseTest {};

TEST_F(PickupLookAhead, TheFuturePuckJointIsWhereTheBladeWillBe)
{
    for (const ActionFrame& c : kActionFrames) {
        if (c.sector < 0)
            continue;
        for (uint8_t hand : {0, 1}) {
            SCOPED_TRACE(std::string(AnimIndexName(c.row)) + (hand ? " left-handed" : ""));
            tPerson asking(SKATER), playing(SKATER);
            for (tPerson* p : {&asking, &playing}) {
                p->bHandedness = hand;
                p->Teleport(bVector3(3.0f, -7.0f, 0.0f));
                p->SetOrientationT1(12000);
                p->NewAnimState(ANM_STAND, true, false);
                p->Animate();
            }
            bVector3 future(0.0f, 0.0f, 0.0f);
            asking.GetJointCentreFuture(c.row, c.frame, eBJI_Puck, future);

            DadiAnimSkeletonQ* a = gAnimController.pAnimList[c.row]->pAASQ;
            ASSERT_NE(a, nullptr);
            Play(playing, c.row, c.frame / a->Interval.end);
            playing.Animate();
            const bVector3 blade = playing.GetPosition(eBJI_R_Prop, kBlade);
            EXPECT_LT(std::hypot(future.x - blade.x, future.y - blade.y), 0.05f);
            EXPECT_LT(std::fabs(future.z - blade.z), 0.05f);
            EXPECT_LT(std::fabs(future.z - 0.02f), 0.04f);
            // Out in the row's sector from where he faces.
            const bVector3 at = playing.GetPosition(eBJI_Bip01, bVector3(0.0f, 0.0f, 0.0f));
            const float bearing = std::atan2(future.y - at.y, future.x - at.x) - 12000.0f / 65536.0f * 2 * M_PI;
            EXPECT_EQ(SectorOf(std::cos(bearing), std::sin(bearing)), hand ? (8 - c.sector) % 8 : c.sector);
        }
    }
}

// Stick handling mixes a side animation with the centre one by the stick's
// push: at any mix the puck joint stays at the blade, on the ice.
float gSideWeight = 0.0f;
float SideWeight(uint64_t, float)
{
    return gSideWeight;
}

TEST_F(PickupLookAhead, AMixedStickHandlingPairKeepsThePuckAtTheBlade)
{
    for (eAnimIndex side : {ANM_STICK_LEFT, ANM_STICK_RIGHT}) {
        for (float weight : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << AnimIndexName(side) << " weight " << weight);
            gSideWeight = weight;
            tPerson p(SKATER);
            p.NewAnimState(ANM_STAND_WP, true, false);
            p.NewBlendedAnimState(side, ANM_STICK_CENTRE, SideWeight, 0);
            // Past the blend in, then through a whole cycle.
            float worst = 0.0f, highest = 0.0f;
            for (int frame = 0; frame < 90; ++frame) {
                p.UpdateAnimLogic(1.0f / 60.0f);
                p.Animate();
                if (frame < 30)
                    continue;
                const bVector3 blade = p.GetPosition(eBJI_R_Prop, kBlade), puck = p.GetJointCentre(eBJI_Puck);
                worst = std::max(worst, std::hypot(blade.x - puck.x, blade.y - puck.y));
                highest = std::max(highest, std::fabs(puck.z - 0.02f));
            }
            EXPECT_LT(worst, 0.1f);
            EXPECT_LT(highest, 0.03f);
        }
    }
    gSideWeight = 0.0f;
}

// The stops through the match's frames on the real rink: played back, each
// slows the skater to a near stand along his line and turns him side-on,
// a stop to the right clockwise, mirrored for the other hand.
class StopFrames : public aitest::SceneFixture {};

TEST_F(StopFrames, AStopSlowsHimAndTurnsHimSideOn)
{
    Build(1);
    tPlayer& p = *scene->skaters[0][0];
    struct Case {
        eAnimIndex row;
        uint8_t hand;
        int turn;   // the body's turn over the stop
    };
    const Case cases[] = {
        {ANM_STOP_FORWARD, 0, 16384}, {ANM_STOP_L, 0, 16384},        {ANM_STOP_R, 0, -16384},
        {ANM_STOP_R, 1, 16384},       {ANM_STOP_R_BRIDGE, 0, -16384}, {ANM_SKATEBACKWARDS_STOP, 0, 0},
    };
    const unsigned short heading = 0x3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << AnimIndexName(c.row) << " hand " << int(c.hand));
        aitest::Scene::Place(p, 0.0f, 0.0f, heading, ANM_STAND);
        p.bHandedness = c.hand;
        p.NewAnimState(c.row, true, false);
        p.m_eCurrentAction = A_INCIDENTALANIM;
        std::vector<float> speeds;
        std::vector<bVector2> path;
        while (p.pAnimations[0]->pAnimInfo == gAnimController.pAnimList[c.row] &&
               p.pAnimations[0]->fTvalue < 0.999f && speeds.size() < 600) {
            scene->Frame();
            const bVector4& v = p.Current().b.v4Velocity;
            speeds.push_back(std::hypot(v.x, v.y));
            path.emplace_back(p.Current().a.v4Position.x, p.Current().a.v4Position.y);
        }
        ASSERT_GT(speeds.size(), 10u);
        const size_t n = speeds.size();
        EXPECT_GT(speeds[n / 5], 2.0f);
        EXPECT_LT(speeds[n - 1], 0.3f * speeds[n / 5]);
        // Along his line: forwards, or backwards for the backwards stop.
        const float along = path.back().x * std::cos(0x3000 * 2 * M_PI / 65536.0) +
                            path.back().y * std::sin(0x3000 * 2 * M_PI / 65536.0);
        EXPECT_GT(c.row == ANM_SKATEBACKWARDS_STOP ? -along : along, 1.0f);
        const int turned = static_cast<int16_t>(static_cast<uint16_t>(p.GetOrientationT1() - heading));
        EXPECT_NEAR(turned, c.turn, 1200);
        p.m_eCurrentAction = A_NONE;
    }
    p.bHandedness = 0;
}

// The drop through the match's frames: the puck comes into play at the
// referee's hand, and he is out of the way when he stands by again.
class RefereeDropFrames : public aitest::SceneFixture {
protected:
    void TearDown() override
    {
        if (own != nullptr) {
            pReferee = nullptr;
            delete own;
        }
        SceneFixture::TearDown();
    }
    tReferee* own = nullptr;
};

TEST_F(RefereeDropFrames, ThePuckComesOutOfHisHand)
{
    Build(1);
    // The match may make its own referee; the test uses whichever there is.
    if (pReferee == nullptr)
        pReferee = own = new tReferee;
    tReferee& ref = *static_cast<tReferee*>(pReferee);
    ref.bVisible = 1;
    // A metre short of the centre dot, facing it.
    const unsigned short heading = 0x4000;
    ref.Teleport(bVector3(0.0f, -1.0f, 0.0f));
    ref.SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    ref.SetOrientationT0(heading);
    ref.SetOrientationT1(heading);
    ref.m_aDesiredBodyDirection = ref.m_aDesiredDirection = heading;
    ref.m_eCurrentAction = A_NONE;
    ref.NewAnimState(ANM_REFEREE_IDLE, true, false);
    scene->puck->bVisible = 0;
    tGame::ePlaySubState = PSS_DROP_PUCK;
    ref.m_eCurrentDesire = D_FACEOFF;
    ref.m_pDesireClock->Reset(0.0f, 0.1f, 1.0f);
    ref.m_pDesireClock->Start();

    int frame = 0;
    for (; frame < 300 && tGame::ePlaySubState == PSS_DROP_PUCK; ++frame)
        scene->Frame();
    ASSERT_EQ(tGame::ePlaySubState, PSS_DOING_FACEOFF);
    tGame::ePlaySubState = PSS_GAME_PLAY;  // the faceoff itself is not his
    ref.Animate();
    const bVector3 hand = ref.GetJointCentre(eBJI_R_Hand);
    const bVector4& puck = scene->puck->Current().v4Position;
    const bVector4 dropped = ref.Current().a.v4Position;
    // The puck comes in at the height of his hand, which is out in front of
    // him, and the dot lies ahead of him as well.
    EXPECT_NEAR(hand.z, puck.z, 0.15f);
    EXPECT_GT(hand.y - dropped.y, 0.4f);
    EXPECT_LT(std::fabs(hand.x - dropped.x), 0.3f);
    EXPECT_GT(puck.y, dropped.y);

    // The drop plays out: he stands by, backed away from the dot along
    // the way he faces, not turned.
    for (int i = 0; i < 180 && ref.m_eCurrentAction != A_NONE; ++i)
        scene->Frame();
    EXPECT_EQ(ref.m_eCurrentAction, A_NONE);
    EXPECT_EQ(ref.pAnimations[0]->pAnimInfo, gAnimController.pAnimList[ANM_REFEREE_IDLE]);
    const bVector4& after = ref.Current().a.v4Position;
    EXPECT_LT(after.y, dropped.y - 0.6f);
    EXPECT_NEAR(after.x, dropped.x, 0.05f);
    EXPECT_NEAR(static_cast<int16_t>(static_cast<uint16_t>(ref.GetOrientationT1() - heading)), 0, 200);
}

// The sides lined up for the drop: each skater picks his stance by his
// position and by the way his side faces, and every stance he can pick is
// one of the disc's own, loaded under its own name.
class FaceoffStances : public aitest::SceneFixture {
protected:
    // The listed row a person plays, or -1; it must be loaded as the disc's
    // own animation of that name, not a fallback.
    int ListedRowOf(const tPerson& p)
    {
        const tAnimInfo* info = p.pAnimations[0]->pAnimInfo;
        int row = -1;
        for (const PlayedRow& c : kOfficialRows)
            if (gAnimController.pAnimList[c.row] == info)
                row = c.row;
        Inventory* anims = theInventory.FindInventory("anims");
        EXPECT_NE(anims, nullptr);
        if (row >= 0 && anims != nullptr) {
            EXPECT_NE(info->pAASQ, nullptr);
            EXPECT_EQ(info->pAASQ, anims->FindAnimation(AnimRowAnimName(row))) << AnimIndexName(row);
        }
        return row;
    }
};

TEST_F(FaceoffStances, EveryPositionLinesUpInAStanceOnTheDisc)
{
    Build(1);
    std::set<int> centres, stances;
    for (int side = 0; side < 2; ++side) {
        tPlayer& p = *scene->skaters[side][0];
        for (tPosition position : {pCentre, pLeftWing, pRightWing, pLeftDef, pRightDef}) {
            SCOPED_TRACE(testing::Message() << "side " << side << " position " << position);
            p.m_ePosition = position;
            p.SetFaceoffIdleAnimation();
            const int row = ListedRowOf(p);
            ASSERT_GE(row, 0) << "a stance the list does not hold";
            stances.insert(row);
            if (position == pCentre)
                centres.insert(row);
        }
    }
    // The two centres face each other in stances of their own, the others
    // share theirs.
    EXPECT_EQ(centres.size(), 2u);
    EXPECT_GE(stances.size(), 4u);
}

TEST_F(FaceoffStances, AfterACinematicEverySkaterTakesUpARowOfTheDisc)
{
    // Lined up after a faceoff's cinematic, squared up after a fight's,
    // standing after the others.
    Build(4);
    for (int kind : {ANIMATIC_FACEOFF, ANIMATIC_END_FIGHT_DRAW, ANIMATIC_END_PERIOD_HOME_WINNER, ANIMATIC_BEGIN_PERIOD}) {
        pHome->NISEnd(kind);
        pAway->NISEnd(kind);
        std::set<int> rows;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(testing::Message() << "cinematic " << kind << " side " << side << " skater " << i);
                const int row = ListedRowOf(*scene->skaters[side][i]);
                EXPECT_GE(row, 0) << "a row the list does not hold";
                rows.insert(row);
            }
        }
        // The fight's and the other cinematics' ends put everybody in one row.
        if (kind != ANIMATIC_FACEOFF) {
            EXPECT_EQ(rows.size(), 1u) << kind;
        }
    }
}

} // namespace
