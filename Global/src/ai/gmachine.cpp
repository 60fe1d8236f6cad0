// The goalie's movement machines: standing and stepping about the crease,
// moving while down in the butterfly, on his seat or on a side, hugging a
// post, lying across a pass lane, skating out of the crease, passing and the
// idle after the whistle. Each machine reads its state as an index into its
// lookup, may move on to another state or machine, and ends by handing the
// pad to the state's handler and playing the state's animation.

#include "Global/src/ai/gmachine.h"

#include <cmath>
#include <cstdlib>

#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/clock/Clock.h"
#include "bWare/inc/bMath.h"

// Runs the goalie's stances as small state machines in which m_nStateVariable is both the state
// and the row of a lookup table. An update usually corrects a bad state, lets the current one pick
// a successor, and ends in PlayEntry. Where an animation should lead by itself, the state leaves
// m_eNextAnim and m_nNextStateVariable as the link to follow it. A branch that starts another
// machine or a save must return before PlayEntry, or the old table would play over the new
// animation. The crease and butterfly machines share the side step clock, and the down machines
// share D_RECOVER to get up.
bVector3 v3Zero(0.0f, 0.0f, 0.0f);
bVector2 v2Zero(0.0f, 0.0f);

namespace {

constexpr tControllerContext kCrease = &tPlayer::Joy_CreaseMovement;
constexpr tControllerContext kSkate = &tPlayer::Joy_SkateForward;

}  // namespace

// clang-format off
const tCreaseGlue CreaseLookup[NUM_CREASE_STATES] = {
    {kCrease, ANM_RDY_IDLE, -1},
    {kCrease, ANM_RDY_IDLE_FORWARD, -1},
    {kCrease, ANM_RDY_IDLE_BLOCKER_SIDE, -1},
    {kCrease, ANM_RDY_IDLE_GLOVE_SIDE, -1},
    {kCrease, ANM_RDY_FORWARD_NEAR, -1},
    {kCrease, ANM_RDY_FORWARD_NEAR, -1},
    {kCrease, ANM_RDY_BACKWARD_NEAR, -1},
    {kCrease, ANM_RDY_BACKWARD_NEAR, -1},
    {kCrease, ANM_RDY_IDLE_TO_BLOCKER_NEAR, -1},
    {kCrease, ANM_RDY_IDLE_TO_GLOVE_NEAR, -1},
    {kCrease, ANM_RDY_IDLE_TO_BLOCKER_MED, -1},
    {kCrease, ANM_RDY_IDLE_TO_GLOVE_MED, -1},
    {kCrease, ANM_RDY_FORWARD_FAR, -1},
    {kCrease, ANM_RDY_BACKWARD_FAR, -1},
    {kCrease, ANM_RDY_IDLE_TO_BLOCKER_FAR, -1},
    {kCrease, ANM_RDY_IDLE_TO_GLOVE_FAR, -1},
    {kCrease, ANM_ASS_TO_RDY, -1},
};

// Each cell is a state of CreaseLookup. The rows run from far through medium and near to in place,
// and the columns are blocker side, glove side, two kinds of forward, and backward. A medium step
// to the glove side gives 11, which plays ANM_RDY_IDLE_TO_GLOVE_MED. Reordering CreaseLookup means
// changing these numbers and the cases in smCreaseMovement too.
const int32_t creaseStateTable[NUM_CREASE_STEP_ROWS][NUM_CREASE_STEP_COLUMNS] = {
    {14, 15, 12, 12, 13},
    {10, 11, 4, 5, 7},
    {8, 9, 4, 5, 7},
    {2, 3, 1, 1, 1},
};

// States 4 and 5 are drops onto a side. State 4 plays the SDB drop and smButterflyMovement treats
// it as the glove side, state 5 the SDG drop and the blocker side; the same pairing holds in the
// side machines.
const tCreaseGlue ButterflyLookup[NUM_BUTTERFLY_STATES] = {
    {kCrease, ANM_BUT_IDLE, -1},
    {kCrease, ANM_BUT_TO_RDY, -1},
    {kCrease, ANM_BUT_IDLE_TO_BLOCKER_NEAR, -1},
    {kCrease, ANM_BUT_IDLE_TO_GLOVE_NEAR, -1},
    {kCrease, ANM_BUT_IDLE_TO_SDB, -1},
    {kCrease, ANM_BUT_IDLE_TO_SDG, -1},
};

// The first two rows are the idles on the glove and blocker post, the next two the ways across
// between them. The last two are for arriving from the seat or the butterfly: smGuardCorner waits
// for them to end and then picks a post.
const tCreaseGlue GuardCornerLookup[NUM_GUARD_CORNER_STATES] = {
    {kSkate, ANM_POST_GLOVE_IDLE, -1},
    {kSkate, ANM_POST_BLOCKER_IDLE, -1},
    {kSkate, ANM_POST_GLOVE_TO_BLOCKER, -1},
    {kSkate, ANM_POST_BLOCKER_TO_GLOVE, -1},
    {kSkate, ANM_ASS_TO_RDY, -1},
    {kSkate, ANM_BUT_TO_RDY, -1},
};

// Rows 0 to 2 go down, hold and rise on the glove side, and 3 to 5 do the same on the blocker
// side. Rows 6 and 7 cross into the butterfly, while 8 and 9 stand him up from elsewhere.
// smBlockPass uses these numbers directly, so the order must hold.
const tCreaseGlue BlockPassLookup[NUM_BLOCK_PASS_STATES] = {
    {kSkate, ANM_BLOCKPASS_GLOVE_DOWN, -1},
    {kSkate, ANM_BLOCKPASS_GLOVE_IDLE, -1},
    {kSkate, ANM_BLOCKPASS_GLOVE_UP, -1},
    {kSkate, ANM_BLOCKPASS_BLOCKER_DOWN, -1},
    {kSkate, ANM_BLOCKPASS_BLOCKER_IDLE, -1},
    {kSkate, ANM_BLOCKPASS_BLOCKER_UP, -1},
    {kSkate, ANM_BLOCKPASS_GLOVE_TO_BUT, -1},
    {kSkate, ANM_BLOCKPASS_BLOCKER_TO_BUT, -1},
    {kSkate, ANM_ASS_TO_RDY, -1},
    {kSkate, ANM_BUT_TO_RDY, -1},
};

// The save lookups: row by row the blocker side's extreme, far and near
// saves, the middle, and the glove side's near, far and extreme ones.
#define GOALIE_SAVE_ROW(P, H)                                                                     \
    {kSkate, P##SAVE_##H##_BLOCKER_EXTREME, -1}, {kSkate, P##SAVE_##H##_BLOCKER_FAR, -1},         \
    {kSkate, P##SAVE_##H##_BLOCKER_NEAR, -1}, {kSkate, P##SAVE_##H##_MIDDLE, -1},                 \
    {kSkate, P##SAVE_##H##_GLOVE_NEAR, -1}, {kSkate, P##SAVE_##H##_GLOVE_FAR, -1},                \
    {kSkate, P##SAVE_##H##_GLOVE_EXTREME, -1}

// The save tables share one layout: seven high saves, seven low ones, then getting up at 14 and
// the idle at 15. The low row is written out here because its middle save goes down into the
// butterfly, which the row macro could not express. Already on his feet, he has the plain stance
// in both closing rows.
const tCreaseGlue SaveReadyLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SAVE_ROW(ANM_RDYRDY_, HIGH),
    {kSkate, ANM_RDYRDY_SAVE_LOW_BLOCKER_EXTREME, -1}, {kSkate, ANM_RDYRDY_SAVE_LOW_BLOCKER_FAR, -1},
    {kSkate, ANM_RDYRDY_SAVE_LOW_BLOCKER_NEAR, -1}, {kSkate, ANM_RDYBUT_SAVE_LOW_MIDDLE, -1},
    {kSkate, ANM_RDYRDY_SAVE_LOW_GLOVE_NEAR, -1}, {kSkate, ANM_RDYRDY_SAVE_LOW_GLOVE_FAR, -1},
    {kSkate, ANM_RDYRDY_SAVE_LOW_GLOVE_EXTREME, -1},
    {kSkate, ANM_RDY_IDLE, -1},
    {kSkate, ANM_RDY_IDLE, -1},
};

const tCreaseGlue SaveReadyToButterflyLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SAVE_ROW(ANM_RDYBUT_, HIGH),
    GOALIE_SAVE_ROW(ANM_RDYBUT_, LOW),
    {kSkate, ANM_BUT_TO_RDY, -1},
    {kSkate, ANM_BUT_IDLE, -1},
};

// The rows are the same as in SaveReadyToButterflyLookup, but the table is separate, so a change
// to one does not reach the other.
const tCreaseGlue SavePokeCheckLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SAVE_ROW(ANM_RDYBUT_, HIGH),
    GOALIE_SAVE_ROW(ANM_RDYBUT_, LOW),
    {kSkate, ANM_BUT_TO_RDY, -1},
    {kSkate, ANM_BUT_IDLE, -1},
};

const tCreaseGlue SaveButterflyLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SAVE_ROW(ANM_BUTBUT_, HIGH),
    GOALIE_SAVE_ROW(ANM_BUTBUT_, LOW),
    {kSkate, ANM_BUT_TO_RDY, -1},
    {kSkate, ANM_BUT_IDLE, -1},
};

#undef GOALIE_SAVE_ROW

namespace {
constexpr int32_t kWpBlocker = ANM_RDYRDY_SAVE_WP_HIGH_BLOCKER;
constexpr int32_t kDuck = ANM_RDYRDY_SAVE_DUCK_HIGH_MIDDLE;
constexpr int32_t kWpGlove = ANM_RDYRDY_SAVE_WP_HIGH_GLOVE;
}  // namespace

// The seven columns fall into three groups: the outer two on each side share one animation, and
// the middle three duck. Height makes no difference, since the low row repeats the high one. Rows
// 14 and 15 are not a rise and an idle here, but the blocker animation again.
const tCreaseGlue SaveReadyCatchLookup[NUM_SAVE_LOOKUP_STATES] = {
    {kSkate, kWpBlocker, -1}, {kSkate, kWpBlocker, -1}, {kSkate, kDuck, -1},      {kSkate, kDuck, -1},
    {kSkate, kDuck, -1},      {kSkate, kWpGlove, -1},   {kSkate, kWpGlove, -1},   {kSkate, kWpBlocker, -1},
    {kSkate, kWpBlocker, -1}, {kSkate, kDuck, -1},      {kSkate, kDuck, -1},      {kSkate, kDuck, -1},
    {kSkate, kWpGlove, -1},   {kSkate, kWpGlove, -1},   {kSkate, kWpBlocker, -1}, {kSkate, kWpBlocker, -1},
};

// The third value names an idle on a side for the high saves that leave the middle, and is -1
// where there is none. PlayEntry does not read it. Rows 14 and 15 are the ones smOnAssMovement
// relies on to rise and to sit.
const tCreaseGlue SaveOnAssLookup[NUM_SAVE_LOOKUP_STATES] = {
    {kSkate, ANM_ASS_SAVE_HIGH_BLOCKER_NEAR, ANM_SDG_IDLE},
    {kSkate, ANM_ASS_SAVE_HIGH_BLOCKER_NEAR, ANM_SDG_IDLE},
    {kSkate, ANM_ASS_SAVE_HIGH_BLOCKER_NEAR, ANM_SDG_IDLE},
    {kSkate, ANM_ASS_SAVE_HIGH_MIDDLE, -1},
    {kSkate, ANM_ASS_SAVE_HIGH_GLOVE_NEAR, ANM_SDB_IDLE},
    {kSkate, ANM_ASS_SAVE_HIGH_GLOVE_NEAR, ANM_SDB_IDLE},
    {kSkate, ANM_ASS_SAVE_HIGH_GLOVE_NEAR, ANM_SDB_IDLE},
    {kSkate, ANM_ASS_SAVE_LOW_BLOCKER_NEAR, -1},
    {kSkate, ANM_ASS_SAVE_LOW_BLOCKER_NEAR, -1},
    {kSkate, ANM_ASS_SAVE_LOW_BLOCKER_NEAR, -1},
    {kSkate, ANM_ASS_SAVE_LOW_MIDDLE, -1},
    {kSkate, ANM_ASS_SAVE_LOW_GLOVE_NEAR, -1},
    {kSkate, ANM_ASS_SAVE_LOW_GLOVE_NEAR, -1},
    {kSkate, ANM_ASS_SAVE_LOW_GLOVE_NEAR, -1},
    {kSkate, ANM_ASS_TO_RDY, -1},
    {kSkate, ANM_ASS_IDLE, -1},
};

// Fourteen equal rows, so that whichever save zone is chosen plays the one save of that side, and
// getting up and the idle still land on 14 and 15.
#define GOALIE_SIDE_SAVES(SAVE, IDLE)                                                              \
    {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE},        \
    {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE},        \
    {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE},        \
    {kSkate, SAVE, IDLE}, {kSkate, SAVE, IDLE}

const tCreaseGlue SaveGloveSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SIDE_SAVES(ANM_SDB_SAVE, ANM_SDB_IDLE),
    {kSkate, ANM_SDB_TO_RDY, ANM_SDB_IDLE},
    {kSkate, ANM_SDB_IDLE, ANM_SDB_IDLE},
};

const tCreaseGlue SaveBlockerSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    GOALIE_SIDE_SAVES(ANM_SDG_SAVE, ANM_SDG_IDLE),
    {kSkate, ANM_SDG_TO_RDY, ANM_SDG_IDLE},
    {kSkate, ANM_SDG_IDLE, ANM_SDG_IDLE},
};

#undef GOALIE_SIDE_SAVES

namespace {
// A row with animation -1 makes PlayEntry set the pad handler and leave the running animation
// alone, so a state may rest on such a row without disturbing what plays.
constexpr tCreaseGlue kNoSave = {kSkate, -1, -1};
}  // namespace

const tCreaseGlue SaveReadyToGloveSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    {kSkate, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_RDYSDB_SAVE_HIGH_GLOVE_FAR, -1},
    {kSkate, ANM_RDYSDG_SAVE_HIGH_GLOVE_EXTREME, -1},
    {kSkate, ANM_RDYSDB_SAVE_LOW_BLOCKER_EXTREME, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_RDYSDB_SAVE_LOW_GLOVE_FAR, -1},
    {kSkate, ANM_RDYSDG_SAVE_LOW_GLOVE_EXTREME, -1},
    {kSkate, ANM_SDB_TO_RDY, -1},
    {kSkate, ANM_SDB_IDLE, -1},
};

const tCreaseGlue SaveReadyToBlockerSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    {kSkate, ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME, -1},
    {kSkate, ANM_RDYSDG_SAVE_HIGH_BLOCKER_FAR, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_RDYSDG_SAVE_HIGH_GLOVE_EXTREME, -1},
    {kSkate, ANM_RDYSDB_SAVE_LOW_BLOCKER_EXTREME, -1},
    {kSkate, ANM_RDYSDG_SAVE_LOW_BLOCKER_FAR, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_RDYSDG_SAVE_LOW_GLOVE_EXTREME, -1},
    {kSkate, ANM_SDG_TO_RDY, -1},
    {kSkate, ANM_SDG_IDLE, -1},
};

const tCreaseGlue SaveButterflyToGloveSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    {kSkate, ANM_BUTSDB_SAVE_HIGH_BLOCKER_EXTREME, -1},
    {kSkate, ANM_BUTSDB_SAVE_HIGH_BLOCKER_FAR, -1}, kNoSave, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_BUTSDB_SAVE_LOW_BLOCKER_EXTREME, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_BUTSDB_SAVE_LOW_GLOVE_FAR, -1}, kNoSave,
    {kSkate, ANM_SDB_TO_RDY, -1},
    {kSkate, ANM_SDB_IDLE, -1},
};

const tCreaseGlue SaveButterflyToBlockerSideLookup[NUM_SAVE_LOOKUP_STATES] = {
    kNoSave, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_BUTSDG_SAVE_HIGH_GLOVE_FAR, -1},
    {kSkate, ANM_BUTSDG_SAVE_HIGH_GLOVE_EXTREME, -1}, kNoSave,
    {kSkate, ANM_BUTSDG_SAVE_LOW_BLOCKER_FAR, -1}, kNoSave, kNoSave, kNoSave, kNoSave,
    {kSkate, ANM_BUTSDG_SAVE_LOW_GLOVE_EXTREME, -1},
    {kSkate, ANM_SDG_TO_RDY, -1},
    {kSkate, ANM_SDG_IDLE, -1},
};

// The order is SDG first and SDB second, the reverse of states 4 and 5 in ButterflyLookup, so an
// index from one table cannot be used in the other.
const tCreaseGlue TransitionButterflyToOnSide[NUM_TRANSITION_TO_SIDE_STATES] = {
    {kSkate, ANM_BUT_IDLE_TO_SDG, ANM_SDG_IDLE},
    {kSkate, ANM_BUT_IDLE_TO_SDB, ANM_SDB_IDLE},
};

const tCreaseGlue PostToPost[NUM_POST_TO_POST_STATES] = {
    {kSkate, ANM_RDYRDY_SAVE_LOW_MIDDLE, -1},
    {kSkate, ANM_RDYBUT_SAVE_LOW_MIDDLE, -1},
    {kSkate, ANM_POST_BLOCKER_TO_BUT_POST_GLOVE, -1},
    {kSkate, ANM_POST_GLOVE_TO_BUT_POST_BLOCKER, -1},
};

// smForwardSkate plays index 0 to stand, 1 to go forward and 5 to go backward, from this table or
// the one below. Both must keep the same order, because the table is picked anew on each update
// and he may gain or lose the puck in the middle of a state.
const eAnimIndex gForwardWithPuckAnims[NUM_GOALIE_SKATE_STATES] = {
    ANM_GPUCK_HANDLE, ANM_GSKATE_FORWARD_W_PUCK, ANM_GSKATE_TURN_LEFT_W_PUCK, ANM_GSKATE_TURN_RIGHT_W_PUCK,
    ANM_GPUCK_HANDLE, ANM_GSKATE_BACKWARD,        ANM_GSKATE_F_TO_B_CLOCKWISE, ANM_GSKATE_F_TO_B_C_CLOCKWISE,
};

const eAnimIndex gForwardWithoutPuckAnims[NUM_GOALIE_SKATE_STATES] = {
    ANM_RDY_IDLE, ANM_GSKATE_FORWARD,  ANM_GSKATE_TURN_LEFT,        ANM_GSKATE_TURN_RIGHT,
    ANM_RDY_IDLE, ANM_GSKATE_BACKWARD, ANM_GSKATE_F_TO_B_CLOCKWISE, ANM_GSKATE_F_TO_B_C_CLOCKWISE,
};

// The last row is not a pass but the stance he goes back to, and smPassing finds it by its place
// at the end. New passes therefore go in front of it, in this table and in the next.
const tPassGlue GoalieReadyPassAnims[NUM_GOALIE_PASS_ANIMS] = {
    {ANM_GPASS_GLOVE_SIDE, 3.0f},
    {ANM_GPASS_MIDDLE, 3.0f},
    {ANM_GPASS_BLOCKER_SIDE, 3.0f},
    {ANM_RDY_IDLE, -1.0f},
};

const tPassGlue GoalieSmotherPassAnims[NUM_GOALIE_PASS_ANIMS] = {
    {ANM_GSMOTHERPASS_GLOVE_SIDE, 8.0f},
    {ANM_GSMOTHERPASS_MIDDLE, 8.0f},
    {ANM_GSMOTHERPASS_BLOCKER_SIDE, 8.0f},
    {ANM_RDY_IDLE, -1.0f},
};
// clang-format on

namespace {

// The crease and butterfly machines' step sizes and the posts' and shuffles'
// limits.
constexpr float kShuffleDistance = 0.15f;
constexpr unsigned short kFacingOffForStepping = 0x3000;
constexpr unsigned short kFacingBackwards = 0x4000;
// A step ahead aimed a little to the blocker side, or a step ahead at all.
constexpr unsigned short kAheadBlocker = 0x2000;
// Measured by RelativeToDesired, the band that counts as ahead is lopsided: an eighth of a turn to
// one side, below 0x2000, and a quarter turn to the other, above 0xC000. What lies between the two
// is a backward step, unless a side step was chosen first.
constexpr unsigned short kAheadGlove = 0xC000;
// The lunge from the seat, and getting up off a side.
constexpr float kLungeSideDistance = 0.5f;
constexpr float kExtremeLungeSideDistance = 0.7f;
constexpr unsigned short kSideFacingDrift = 0x1000;
constexpr float kGetUpSideDistance = 0.7f;
// On a post: the dead band across the middle, and how near the other post,
// the desired point or the goal line lets him switch posts without the
// shuffle across (shares of the 1.758 m between the posts).
constexpr float kPostDeadBand = 0.1f;
// In metres the two limits are about 0.35 from the other post and 1.14 from the desired point.
constexpr float kNearOtherPost = 0.2f * 1.758f;
constexpr float kNearDesiredX = 0.65f * 1.758f;
// A pass cuts a near side step short from this frame on.
constexpr float kNearStepCutFrame = 2.5f;
// The frame of getting up from a seat or a side up to which the root turns.
constexpr float kGetUpRootTurnFrame = 10.0f;
// A puck nearer than this lets a checking goalie skate with his stick down.
constexpr float kStickDownPuckDistance = 2.0f;
// The way across to the butterfly from a pass block is cut short there.
constexpr float kGloveToButterflySkip = 0.6f;
constexpr float kBlockerToButterflySkip = 0.33f;
// This equals kFinished, and Finished asks for more than that, so a slot set to this value has to
// advance once more before it counts as over.
constexpr float kSkipTo = 0.98f;

constexpr float kFinished = 0.98f;

bool Finished(const tGoalie& g)
{
    // An empty slot counts as not finished, so a state waiting on its animation stays where it is
    // rather than moving on with nothing played.
    const tAnimation* slot = g.pAnimations[0];
    return slot != nullptr && slot->fTvalue > kFinished;
}

// Whether slot 0 plays that row: a state's own test of its animation must
// not act on the one it is blending out of.
bool Playing(const tGoalie& g, int anim)
{
    const tAnimation* slot = g.pAnimations[0];
    return slot != nullptr && slot->pAnimInfo != nullptr && slot->pAnimInfo->eAnimId == anim;
}


unsigned short UpIce(const tGoalie& g) { return AttackDirection(g) == 1 ? 0x4000 : 0xC000; }

// The desired point across the middle of the net, towards his blocker post
// (positive) or his glove post (negative).
float DesiredAcross(const tGoalie& g) { return g.m_vDesiredXY.x * static_cast<float>(AttackDirection(g)); }

const bVector4& At(tGoalie& g) { return g.Current().a.v4Position; }

// The bearing of the desired point measured from his body.
unsigned short RelativeToDesired(tGoalie& g)
{
    const bVector4& at = At(g);
    const unsigned short toPoint = bATan(g.m_vDesiredXY.x - at.x, g.m_vDesiredXY.y - at.y);
    // The difference is body minus bearing, in 16 bits, so it wraps. Facing 0x4000, a point at
    // 0x3000 gives 0x1000 and one at 0x5000 gives 0xF000. Callers compare these unsigned values,
    // so small and very large ones both mean ahead.
    return static_cast<unsigned short>(g.m_aCurrentBodyDirection - toPoint);
}

float DistanceToDesired(tGoalie& g)
{
    const bVector4& at = At(g);
    const float dx = g.m_vDesiredXY.x - at.x, dy = g.m_vDesiredXY.y - at.y;
    return std::sqrt(dx * dx + dy * dy);
}

void RestartStepClock(tClock* clock)
{
    if (clock == nullptr)
        return;
    RestartClock(clock, gGStepResetTime);
}

void StopClock(tClock* clock)
{
    if (clock != nullptr)
        clock->Stop();
}

// The last step of every machine with a lookup: the state's pad handler, and
// its animation unless it has none. A state outside the lookup reads nothing
// and keeps what plays; the machines that can meet one start over first.
void PlayEntry(tGoalie& g, const tCreaseGlue* lookup, int count)
{
    if (g.m_nStateVariable < 0 || g.m_nStateVariable >= count)
        return;
    const tCreaseGlue& entry = lookup[g.m_nStateVariable];
    g.m_pControllerContext = entry.ControllerContext;
    // Only the first two values of a row are used here. It is called on each update, also while
    // the state stays the same, so NewAnimState gets the same request again and again.
    if (entry.ani >= 0)
        g.NewAnimState(entry.ani, false, true);
}

// A save played out in a down position: he is free again, and gets up when
// he should.
void SaveFinished(tGoalie& g, int getUpState, int idleState)
{
    g.m_eCurrentAction = A_NONE;
    g.m_bTurboAction = 0;
    // The movement desires are cleared before ShouldRecover is asked, because its answer depends
    // on m_eCurrentDesire. If it says yes, D_RECOVER goes on together with the get-up state;
    // otherwise he stays down in the idle.
    g.m_eCurrentDesire &= ~D_MOVEMENT_MASK;
    g.m_pCurrentSaveInfo = nullptr;
    if (g.ShouldRecover()) {
        g.m_eCurrentDesire |= D_RECOVER;
        g.m_nStateVariable = getUpState;
    } else {
        g.m_nStateVariable = idleState;
    }
}

// Getting up off the seat or a side: the body turns with the animation's
// root only while he is still low, then into the stance he stands up in.
// Returns true once he stands in the crease again.
bool GetUp(tGoalie& g, int anim)
{
    g.m_eNextAnim = ANM_RDY_IDLE;
    g.m_nNextStateVariable = 0;
    if (Finished(g)) {
        g.NewStateMachine(SM_CREASE_MOVEMENT, 0);
        g.NewAnimState(ANM_RDY_IDLE, false, true);
        return true;
    }
    tAnimation* slot = g.pAnimations[0];
    // The flag sits on the slot's animation record, so it is written only when that record is the
    // rise itself. During the blend in, slot 0 may still hold another animation, whose rotation
    // must not be changed. Up to frame 10 the root turns him, and after that the stance does.
    if (Playing(g, anim) && slot->pAnimInfo != nullptr)
        slot->pAnimInfo->nApplyRootRotation = g.CheckTriggerGreaterThan(kGetUpRootTurnFrame) ? 0 : 1;
    return false;
}

bool ShooterWindingUp()
{
    const tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    return carrier != nullptr && (carrier->m_eCurrentAction == A_WRISTSHOT || carrier->m_eCurrentAction == A_SLAPSHOT);
}

bool ShotReleased() { return pPuck != nullptr && pPuck->ShotReleased(); }

bool HasCarrier() { return pPuck != nullptr && pPuck->pOwner != nullptr; }

// The standing states: still, shuffling in place or a step toward the
// desired point, by its distance and bearing and the two step clocks.
int ChooseCreaseStep(tGoalie& g)
{
    const unsigned short body = g.m_aCurrentBodyDirection;
    const unsigned short backAtNet = AttackDirection(g) == 1 ? 0xC000 : 0x4000;
    // State 1 is the neutral answer: under a controller, when he faces more than 0x3000 away from
    // where he should, or when he is turned toward his own net, no step is chosen. A step
    // animation is made for his facing and would carry him the wrong way.
    if (g.m_pController != nullptr ||
        bAngleDistance(body, g.m_aDesiredBodyDirection) > kFacingOffForStepping ||
        bAngleDistance(body, backAtNet) < kFacingBackwards)
        return 1;

    const float d = DistanceToDesired(g);
    const unsigned short r = RelativeToDesired(g);
    if (d <= gGoalieCreaseTolerance)
        return 0;
    if (d <= kShuffleDistance)
        return PointOnBlockerSide(r) ? creaseStateTable[CSR_IN_PLACE][CSC_BLOCKER]
               : PointOnGloveSide(r) ? creaseStateTable[CSR_IN_PLACE][CSC_GLOVE]
                                     : creaseStateTable[CSR_IN_PLACE][CSC_FORWARD];

    const bool guarding = g.ShouldGuardCorner(true);
    int row;
    float postLimit;
    if (d > gGFarDistance && !guarding) {
        row = CSR_FAR;
        // Stopping a clock lets the next step start at once. A far step clears both, a medium one
        // only the side clock, and a near one neither, so short steps keep their pause while a
        // long way to go is never held up here.
        StopClock(g.m_pSideStepRepeatClock);
        StopClock(g.m_pForwardStepRepeatClock);
        postLimit = gMaxPostDistForFarStep;
    } else if (d > gGMedDistance) {
        row = CSR_MEDIUM;
        StopClock(g.m_pSideStepRepeatClock);
        postLimit = (gMaxPostDistForFarStep + gMaxPostDistForNearStep) / 2.0f;
    } else {
        row = CSR_NEAR;
        postLimit = gMaxPostDistForNearStep;
    }
    const float side = g.m_fSideDist2BestSavePosition;
    const float goalLineY = -static_cast<float>(AttackDirection(g)) * tNet::GOAL_LINE_Y;
    const float offGoalLine = std::abs(goalLineY - At(g).y);
    // He counts as close sideways when the side distance is at most half the whole distance and
    // also within the near limit. With d at 1 and side at 0.3, the way is mostly ahead or behind,
    // and the side steps are passed over if the near limit is at least 0.3.
    const bool sidewaysClose = side <= d / 2.0f && side <= gGNearDistance;
    // At a post already: no step further that way, unless he is guarding
    // the corner out from the goal line.
    auto atPost = [&](float postDistance) {
        return postDistance <= postLimit && (!guarding || offGoalLine <= postLimit);
    };

    if (!sidewaysClose && PointOnBlockerSide(r) && !atPost(g.m_fSideDist2BlockerPost)) {
        // A running clock means he has just stepped, so he shuffles in place toward that side.
        // Otherwise the clock restarts and the step begins with body rotation off for this update;
        // smCreaseMovement allows it again at the start of the next.
        if (ClockRunning(g.m_pSideStepRepeatClock))
            return creaseStateTable[CSR_IN_PLACE][CSC_BLOCKER];
        RestartStepClock(g.m_pSideStepRepeatClock);
        g.m_bAllowBodyRotation = false;
        return creaseStateTable[row][CSC_BLOCKER];
    }
    // This side has one condition more than the other: the point must also be farther than the
    // near distance. A nearer one on the glove side falls through to the forward and backward
    // steps.
    if (!sidewaysClose && d > gGNearDistance && PointOnGloveSide(r) && !atPost(g.m_fSideDist2GlovePost)) {
        if (ClockRunning(g.m_pSideStepRepeatClock))
            return creaseStateTable[CSR_IN_PLACE][CSC_GLOVE];
        RestartStepClock(g.m_pSideStepRepeatClock);
        g.m_bAllowBodyRotation = false;
        return creaseStateTable[row][CSC_GLOVE];
    }
    if (ClockRunning(g.m_pForwardStepRepeatClock))
        return 1;
    RestartStepClock(g.m_pForwardStepRepeatClock);
    if (r < kAheadBlocker || r > kAheadGlove) {
        const bVector4& at = At(g);
        // The speed would cover the gap within one step period, with the part along the rink's
        // length cut to a quarter. A gap of 0.4 both ways and a period of 0.5 give 0.8 across and
        // 0.2 along. A backward step leaves m_v3ActionXY as it was.
        g.m_v3ActionXY = bVector3((g.m_vDesiredXY.x - at.x) / gGStepResetTime,
                                  (g.m_vDesiredXY.y - at.y) / gGStepResetTime * 0.25f, 0.0f);
        return creaseStateTable[row][r < kAheadBlocker ? CSC_FORWARD_BLOCKER : CSC_FORWARD];
    }
    return creaseStateTable[row][CSC_BACKWARD];
}

// Up on a post: the other post when the point has moved across the middle,
// straight there when he is close enough, else the shuffle across.
void PostState(tGoalie& g, int here, int otherPost, int shuffle, float towards)
{
    const bool glovePost = here == 0;
    g.m_eNextAnim = glovePost ? ANM_POST_GLOVE_IDLE : ANM_POST_BLOCKER_IDLE;
    g.m_nNextStateVariable = here;
    const float across = DesiredAcross(g);
    // The band works both ways: from the glove post he leaves when the point is past +0.1, from
    // the blocker post when it is past -0.1. Between the two he keeps the post he has, so a puck
    // dancing about the middle does not send him back and forth.
    if (glovePost ? across <= kPostDeadBand : across >= -kPostDeadBand)
        return;
    const float dir = static_cast<float>(AttackDirection(g));
    const bVector4& at = At(g);
    const float otherPostX = towards * dir * tNet::POST_X;
    // Any one of three cases saves the shuffle: he is nearly at the other post, the desired point
    // is near him in x, or he is on or behind the goal line. Standing on a post at 0.879, a point
    // 0.1 past the middle is 0.98 away and switches directly, while one at 0.5 is 1.38 away and
    // takes the shuffle.
    if (std::abs(at.x - otherPostX) < kNearOtherPost || std::abs(at.x - g.m_vDesiredXY.x) < kNearDesiredX ||
        std::abs(at.y) >= tNet::GOAL_LINE_Y)
        g.m_nStateVariable = otherPost;
    else
        g.m_nStateVariable = shuffle;
}

// Across to the other post: up-ice and on to its idle when nobody carries
// the puck, a post-to-post save when somebody does. True when the save took
// over.
bool PostToPostMove(tGoalie& g, int idleAnim, int idleState)
{
    // If the save does not start, the false result lets the caller go on and play the crossing
    // animation, but no link or cleanup callback is set in that update.
    if (HasCarrier())
        return g.InitiatePostToPostSave();
    g.m_aDesiredBodyDirection = UpIce(g);
    g.m_eNextAnim = idleAnim;
    g.m_nNextStateVariable = idleState;
    g.fpAnimCleanupCallback = &tPerson::AfterGoaliePostToPost;
    return false;
}

// From a pass block across into the butterfly: without a carrier the slide
// is cut short; with one it becomes a post-to-post save. True when the save
// took over.
bool BlockPassToButterfly(tGoalie& g, int anim, float skipFrom)
{
    // This is the same choice as in PostToPostMove. Without a carrier the crossing is jumped
    // forward once past skipFrom, and only while slot 0 really plays it, so an animation being
    // blended out is not skipped.
    if (HasCarrier())
        return g.InitiatePostToPostSave();
    g.m_aDesiredBodyDirection = UpIce(g);
    tAnimation* slot = g.pAnimations[0];
    if (Playing(g, anim) && slot->fTvalue > skipFrom)
        slot->fTvalue = kSkipTo;
    g.m_eNextAnim = ANM_BUT_IDLE;
    g.m_nNextStateVariable = 0;
    g.fpAnimCleanupCallback = &tPerson::AfterGoaliePokeToPost;
    return false;
}

}  // namespace

void tGoalie::smCreaseMovement()
{
    m_bAllowBodyRotation = true;
    if (m_pController == nullptr)
        m_bUpdateDesiredXY = true;
    if (m_nStateVariable >= NUM_CREASE_STATES || m_nStateVariable < 0)
        m_nStateVariable = 0;
    m_fDesiredSpeed = m_fMaxSpeed;

    const int state = m_nStateVariable;
    // States 0 to 3 are the standing ones and choose again on each update; higher states are steps
    // that run until their link brings him back. With the puck in hand he leaves the crease
    // machine altogether, and returns before the crease table can play over the puck-handling
    // animation.
    if (state <= 3) {
        if (HasPuck()) {
            m_fDesiredSpeed = 0.0f;
            SetDefaultSavePosition(true);
            SetDesiredFacingDirection(true);
            m_pControllerContext = &tPlayer::Joy_SkateForward;
            NewStateMachine(SM_FORWARDSKATING, 0);
            NewAnimState(ANM_GPUCK_HANDLE, false, true);
            return;
        }
        // The link is set from the state held on entry, before a new one is chosen. If a step is
        // chosen, the next update goes through the cases below and gives that step its own link.
        m_eNextAnim = CreaseLookup[state].ani;
        m_nNextStateVariable = state;
        m_nStateVariable = ChooseCreaseStep(*this);
    } else {
        switch (state) {
        case 4:
        case 5:
        case 12:
            m_eNextAnim = ANM_RDY_FORWARD_NEAR;
            m_nNextStateVariable = 1;
            break;
        case 6:
        case 7:
        case 13:
            m_eNextAnim = ANM_RDY_BACKWARD_NEAR;
            m_nNextStateVariable = 0;
            break;
        case 8:
        case 9:
            // A pass on its way cuts a near side step short after frame 2.5 and puts him in the
            // matching shuffle. That is a standing state, so the next update can already react to
            // where the pass goes.
            if (CheckTriggerGreaterThan(kNearStepCutFrame) && pPuck != nullptr && pPuck->IsPassInProgress())
                m_nStateVariable = state == 8 ? creaseStateTable[CSR_IN_PLACE][CSC_BLOCKER]
                                              : creaseStateTable[CSR_IN_PLACE][CSC_GLOVE];
            m_eNextAnim = ANM_RDY_IDLE_FORWARD;
            m_nNextStateVariable = 1;
            break;
        case 10:
        case 11:
            // For these frames of the side step the body may not turn, while before and after them
            // it follows the desired direction. The far side steps hold it over a shorter stretch,
            // from 5 to 8.
            if (CheckTriggerRange(6.0f, 12.0f))
                m_bAllowBodyRotation = false;
            m_eNextAnim = ANM_RDY_IDLE_FORWARD;
            m_nNextStateVariable = 1;
            break;
        case 14:
        case 15:
            if (CheckTriggerRange(5.0f, 8.0f))
                m_bAllowBodyRotation = false;
            m_eNextAnim = ANM_RDY_IDLE_FORWARD;
            m_nNextStateVariable = 1;
            break;
        default:
            // Getting up off the seat holds its last frame rather than link:
            // once it is over he is set again.
            m_eNextAnim = ANM_RDY_IDLE;
            m_nNextStateVariable = 0;
            if (Finished(*this))
                m_nStateVariable = 0;
            break;
        }
    }

    PlayEntry(*this, CreaseLookup, NUM_CREASE_STATES);
    // The speed is set after PlayEntry, so that an animation started in this update is scaled as
    // well as one that was already running.
    if (pAnimations[0] != nullptr)
        pAnimations[0]->fTimeScale = gGoalieAnimLocoSpeed;
}

void tGoalie::smButterflyMovement()
{
    if (m_eCurrentAction == A_FALLDOWN) {
        smFalldown();
        return;
    }
    if (m_nStateVariable >= NUM_BUTTERFLY_STATES)
        m_nStateVariable = 0;
    m_bAllowBodyRotation = true;
    m_bUpdateDesiredXY = true;
    // On success the smother has already replaced the machine and the animation, so nothing more
    // of the butterfly may run. The test comes before the states, and a puck behind him can
    // interrupt any of them.
    if (InitiateSmotherToOnAss())
        return;

    switch (m_nStateVariable) {
    case 0: {
        const bool turnedAway = bAngleDelta(m_aCurrentBodyDirection, m_aInitialMoveStateAngle) > gExitButterflyAngle;
        // Being due to recover or having turned too far from the angle stored in
        // m_aInitialMoveStateAngle starts the rise. A carrier winding up for a wrist or slap shot,
        // or a shot already released, holds him down in either case.
        if ((ShouldRecover() || turnedAway) && !ShooterWindingUp() && !ShotReleased()) {
            m_eCurrentDesire |= D_RECOVER;
            m_nStateVariable = 1;
            break;
        }
        if (m_pController != nullptr || bAngleDistance(m_aCurrentBodyDirection, m_aDesiredBodyDirection) > kFacingOffForStepping ||
            DistanceToDesired(*this) <= gGoalieCreaseTolerance || m_fSideDist2BestSavePosition <= gGNearButterflyDistance)
            break;
        // A drop onto a side is tried before the shuffles. When it starts it has taken over, and
        // going on would put a butterfly state on top of it.
        if (InitiateSaveTransitionToOnSide())
            return;
        const unsigned short r = RelativeToDesired(*this);
        // A side shuffle needs the point on that side, room left before the post, and a side step
        // clock that is not running. If any of these fails he stays in the idle, and the question
        // comes up again in the next update.
        if (PointOnBlockerSide(r) && m_fSideDist2BlockerPost > gMaxPostDistForNearStep) {
            if (!ClockRunning(m_pSideStepRepeatClock)) {
                m_nStateVariable = 2;
                m_bAllowBodyRotation = false;
            }
        } else if (PointOnGloveSide(r) && m_fSideDist2GlovePost > gMaxPostDistForNearStep) {
            if (!ClockRunning(m_pSideStepRepeatClock)) {
                m_nStateVariable = 3;
                m_bAllowBodyRotation = false;
            }
        }
        break;
    }
    case 1:
        m_eNextAnim = ANM_RDY_IDLE;
        m_nNextStateVariable = 0;
        if (Finished(*this)) {
            NewStateMachine(SM_CREASE_MOVEMENT, 0);
            NewAnimState(ANM_RDY_IDLE, false, true);
            return;
        }
        break;
    case 2:
    case 3:
        if (CheckTriggerRange(0.0f, 5.0f))
            m_bAllowBodyRotation = false;
        m_eNextAnim = ANM_BUT_IDLE;
        m_nNextStateVariable = 0;
        break;
    case 4:
    case 5: {
        const bool glove = m_nStateVariable == 4;
        m_eNextAnim = glove ? ANM_SDB_IDLE : ANM_SDG_IDLE;
        m_nNextStateVariable = SAVE_LOOKUP_IDLE;
        if (Finished(*this)) {
            // The state is passed as SAVE_LOOKUP_IDLE because the side machine counts its states
            // in the save layout. Handing on 4 or 5 would make it take them for saves.
            NewStateMachine(glove ? SM_ONGLOVESIDE_MOVEMENT : SM_ONBLOCKERSIDE_MOVEMENT, SAVE_LOOKUP_IDLE);
            NewAnimState(glove ? ANM_SDB_IDLE : ANM_SDG_IDLE, false, true);
            return;
        }
        break;
    }
    default:
        // A save that ended in the butterfly plays out before anything else.
        if (!Finished(*this))
            return;
        SaveFinished(*this, 1, 0);
        break;
    }
    PlayEntry(*this, ButterflyLookup, NUM_BUTTERFLY_STATES);
}

void tGoalie::smOnAssMovement()
{
    if (m_eCurrentAction == A_FALLDOWN) {
        smFalldown();
        return;
    }
    if (m_nStateVariable > SAVE_LOOKUP_IDLE)
        m_nStateVariable = SAVE_LOOKUP_IDLE;
    m_bAllowBodyRotation = true;
    m_bUpdateDesiredXY = true;

    switch (m_nStateVariable) {
    case SAVE_LOOKUP_GET_UP:
        if (GetUp(*this, ANM_ASS_TO_RDY))
            return;
        break;
    case SAVE_LOOKUP_IDLE: {
        if (ShouldRecover()) {
            m_eCurrentDesire |= D_RECOVER;
            m_nStateVariable = SAVE_LOOKUP_GET_UP;
            break;
        }
        // He stays seated when his own team has the puck or when the best position is within 0.5
        // to the side. Beyond that he lunges, and past 0.7 the extreme save is taken instead of
        // the far one.
        if (pPuck == nullptr || pPuck->m_pTeamInControl == m_pTeam || m_fSideDist2BestSavePosition <= kLungeSideDistance)
            break;
        // A lunge from the seat across to where he should be, to the side
        // the best position lies from the puck's line through him.
        const bVector4& puckAt = pPuck->Current().v4Position;
        const bVector4& at = At(*this);
        const float bx = m_v2BestSavePosition.x - puckAt.x, by = m_v2BestSavePosition.y - puckAt.y;
        const float gx = at.x - puckAt.x, gy = at.y - puckAt.y;
        const bool extreme = m_fSideDist2BestSavePosition > kExtremeLungeSideDistance;
        // The sign of the cross product tells on which side of the line from puck to goalie the
        // best position lies. With the puck at the origin, the goalie at (0, -5) and the best
        // position at (1, -5), it is -5, which picks the right side.
        const int zone = bx * gy - by * gx < 0.0f ? (extreme ? eExtremeRightHigh : eFarRightLow)
                                                   : (extreme ? eExtremeLeftHigh : eFarLeftLow);
        m_pCurrentSaveInfo = GetSaveAnimData(eOnAss, zone);
        // A record without an animation is no save to start.
        if (m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->nStateVariable >= 0) {
            InitiateSave();
            return;
        }
        break;
    }
    default:
        // A save from the seat.
        if (Finished(*this))
            SaveFinished(*this, SAVE_LOOKUP_GET_UP, SAVE_LOOKUP_IDLE);
        break;
    }
    PlayEntry(*this, SaveOnAssLookup, NUM_SAVE_LOOKUP_STATES);
}

namespace {

// Holds what differs between lying on one side and on the other, so that OnSideMovement can serve
// both. The transition state must be a row without an animation in both tables, as 8 and 12 are
// now; otherwise PlayEntry would start a save over the drop.
struct tSideMachine {
    int transitionState;
    int transitionIdle;
    int getUpAnim;
    const tCreaseGlue* fromReady;
    const tCreaseGlue* fromButterfly;
};

const tSideMachine kGloveSide = {8, ANM_SDB_IDLE, ANM_SDB_TO_RDY, SaveReadyToGloveSideLookup,
                                 SaveButterflyToGloveSideLookup};
const tSideMachine kBlockerSide = {12, ANM_SDG_IDLE, ANM_SDG_TO_RDY, SaveReadyToBlockerSideLookup,
                                   SaveButterflyToBlockerSideLookup};

void OnSideMovement(tGoalie& g, const tSideMachine& m)
{
    if (g.m_eCurrentAction == A_FALLDOWN) {
        g.smFalldown();
        return;
    }
    if (g.m_nStateVariable > SAVE_LOOKUP_IDLE)
        g.m_nStateVariable = SAVE_LOOKUP_IDLE;
    // Lying on his side he does not turn with the desired direction, but the desired point is
    // still updated, because the idle compares it with his place to decide when to get up.
    g.m_bAllowBodyRotation = false;
    g.m_bUpdateDesiredXY = true;

    const int state = g.m_nStateVariable;
    if (state == SAVE_LOOKUP_GET_UP) {
        if (GetUp(g, m.getUpAnim))
            return;
    } else if (state == m.transitionState) {
        // The drop is already playing when this state is reached, and its row has no animation, so
        // it runs on undisturbed. It ends either through this link or, if it holds its last frame,
        // through the test below.
        g.m_eNextAnim = m.transitionIdle;
        g.m_nNextStateVariable = SAVE_LOOKUP_IDLE;
        // A drop that holds its last frame never reaches a link point.
        if (Finished(g))
            g.m_nStateVariable = SAVE_LOOKUP_IDLE;
    } else if (state == SAVE_LOOKUP_IDLE) {
        // Besides ShouldRecover, two things get him up: the direction he should face has moved
        // more than 0x1000, a sixteenth of a turn, from the angle stored at the start, or the best
        // position is over 0.7 to the side. On his side he cannot follow either.
        if (g.ShouldRecover() ||
            bAngleDistance(g.m_aDesiredBodyDirection, g.m_aInitialMoveStateAngle) > kSideFacingDrift ||
            g.m_fSideDist2BestSavePosition > kGetUpSideDistance) {
            g.m_eCurrentDesire |= D_RECOVER;
            g.m_nStateVariable = SAVE_LOOKUP_GET_UP;
        }
    } else if (Finished(g)) {
        // A save played on this side is over.
        SaveFinished(g, SAVE_LOOKUP_GET_UP, SAVE_LOOKUP_IDLE);
    }
    // The table depends on the stance the save began in. SaveFinished clears the save record, so
    // after a save fromReady is used; that changes nothing, since both tables of a side have the
    // same rise and idle in rows 14 and 15.
    const bool butterflySave = g.m_pCurrentSaveInfo != nullptr && g.m_pCurrentSaveInfo->eSaveState == eButterflyToSide;
    PlayEntry(g, butterflySave ? m.fromButterfly : m.fromReady, NUM_SAVE_LOOKUP_STATES);
}

}  // namespace

void tGoalie::smOnGloveSideMovement() { OnSideMovement(*this, kGloveSide); }

void tGoalie::smOnBlockerSideMovement() { OnSideMovement(*this, kBlockerSide); }

void tGoalie::smGuardCorner()
{
    // The callback is cleared on each update and set again by PostToPostMove while he is crossing,
    // so it cannot outlive the crossing and fire after another animation.
    fpAnimCleanupCallback = nullptr;
    m_bUpdateDesiredXY = false;
    m_fDesiredSpeed = m_fMaxSpeed;
    if (m_nStateVariable >= NUM_GUARD_CORNER_STATES || m_nStateVariable < 0)
        m_nStateVariable = 0;

    switch (m_nStateVariable) {
    case 0:
        PostState(*this, 0, 1, 2, 1.0f);
        break;
    case 1:
        PostState(*this, 1, 0, 3, -1.0f);
        break;
    case 2:
        if (PostToPostMove(*this, ANM_POST_BLOCKER_IDLE, 1))
            return;
        break;
    case 3:
        if (PostToPostMove(*this, ANM_POST_GLOVE_IDLE, 0))
            return;
        break;
    default:
        // Reached from the seat or the butterfly, the stand-up is played to its end before he
        // takes a post: the blocker post if the point is more than 0.1 to that side, otherwise the
        // glove post.
        if (Finished(*this))
            m_nStateVariable = DesiredAcross(*this) > kPostDeadBand ? 1 : 0;
        break;
    }
    PlayEntry(*this, GuardCornerLookup, NUM_GUARD_CORNER_STATES);
}

void tGoalie::smBlockPass()
{
    fpAnimCleanupCallback = nullptr;
    m_bUpdateDesiredXY = false;
    m_fDesiredSpeed = m_fMaxSpeed;
    // States of 12 and up start in the glove side hold, already down, while other states outside
    // the table begin with going down. The larger values must be tested first, or the second test
    // would catch them too.
    if (m_nStateVariable >= 12)
        m_nStateVariable = 1;
    else if (m_nStateVariable >= NUM_BLOCK_PASS_STATES || m_nStateVariable < 0)
        m_nStateVariable = 0;
    bVector2 toLane(0.0f, 0.0f), passDirection(0.0f, 0.0f);
    // The question is asked again on each update, and the answer also picks the save position: on
    // the pass lane while there is a pass to block, at the default place otherwise. The two hold
    // states rise as soon as it turns false.
    const bool staysDown = ShouldBlockPass(toLane, passDirection);
    if (staysDown)
        SetBlockPassSavePosition(toLane, passDirection);
    else
        SetDefaultSavePosition(true);

    switch (m_nStateVariable) {
    case 0:
    case 3:
    case 8:
    case 9:
        // Going down and both stand-ups end in a hold chosen by the desired point, not by the side
        // he went down on: more than 0.1 toward the blocker side gives 4, anything else 1.
        if (Finished(*this))
            m_nStateVariable = DesiredAcross(*this) > kPostDeadBand ? 4 : 1;
        break;
    case 1:
        if (!staysDown) {
            m_nStateVariable = 2;
            break;
        }
        m_eNextAnim = ANM_BLOCKPASS_GLOVE_IDLE;
        m_nNextStateVariable = 1;
        break;
    case 4:
        if (!staysDown) {
            m_nStateVariable = 5;
            break;
        }
        m_eNextAnim = ANM_BLOCKPASS_BLOCKER_IDLE;
        m_nNextStateVariable = 4;
        break;
    case 2:
    case 5: {
        const bool glove = m_nStateVariable == 2;
        m_aDesiredBodyDirection = UpIce(*this);
        // While rising, a point on the far side of the middle turns the rise into a crossing to
        // the butterfly. If none comes up he finishes the rise and goes over to guarding the post.
        if (glove ? DesiredAcross(*this) > kPostDeadBand : DesiredAcross(*this) < -kPostDeadBand) {
            m_nStateVariable = glove ? 6 : 7;
            break;
        }
        if (Finished(*this)) {
            InitiateGuardCorner();
            return;
        }
        break;
    }
    case 6:
        if (BlockPassToButterfly(*this, ANM_BLOCKPASS_GLOVE_TO_BUT, kGloveToButterflySkip))
            return;
        break;
    case 7:
        if (BlockPassToButterfly(*this, ANM_BLOCKPASS_BLOCKER_TO_BUT, kBlockerToButterflySkip))
            return;
        break;
    default:
        break;
    }
    PlayEntry(*this, BlockPassLookup, NUM_BLOCK_PASS_STATES);
}

void tGoalie::smForwardSkate()
{
    const bool carrying = HasPuck();
    const eAnimIndex* anims = carrying ? gForwardWithPuckAnims : gForwardWithoutPuckAnims;
    if (carrying && pPuck != nullptr)
        pPuck->bVisible = 1;
    m_bAllowBodyRotation = true;
    m_bUpdateDesiredXY = true;
    m_pControllerContext = &tPlayer::Joy_SkateForward;
    m_bBackwards = 0;
    int forward = anims[1];
    // When he is checking and the puck is nearer than 2, the forward animation is replaced by the
    // one with the stick down. Squares are compared, which gives the same answer without a root.
    if (pPuck != nullptr && m_eCurrentSmackAction == actCHECK) {
        const bVector4& puckAt = pPuck->Current().v4Position;
        const bVector4& at = At(*this);
        const float dx = puckAt.x - at.x, dy = puckAt.y - at.y;
        if (dx * dx + dy * dy < kStickDownPuckDistance * kStickDownPuckDistance)
            forward = ANM_GSKATE_STICK_DOWN;
    }

    switch (m_nStateVariable) {
    case 0:
    case 1:
    case 2:
    case 3:
        // Backwards is tested before speed, so it wins even when he is asked to skate fast. The
        // standing branch leaves the state number alone, which makes no difference, as 0 to 3 are
        // handled alike.
        if (ShouldSkateBackwards()) {
            m_bBackwards = 1;
            m_nStateVariable = 5;
            NewAnimState(anims[5], false, true);
        } else if (m_fDesiredSpeed > STAND_DESIRED_SPEED) {
            NewAnimState(forward, false, true);
            m_nStateVariable = 1;
        } else {
            NewAnimState(anims[0], false, true);
        }
        break;
    case 4:
        m_eNextAnim = anims[0];
        m_nNextStateVariable = 0;
        break;
    case 5:
        // The flag is cleared at the top of each update, so it has to be set again here for as
        // long as the backward state lasts.
        m_bBackwards = 1;
        m_eNextAnim = anims[0];
        m_nNextStateVariable = 0;
        break;
    default:
        break;
    }
}

void tGoalie::smBackwardsSkate() { smForwardSkate(); }

void tGoalie::smPassing()
{
    if (m_nStateVariable < 0 || m_nStateVariable > 3)
        return;
    // Both pass tables end in the stance he passes from; anything else in
    // the glue is not read past.
    const tPassGlue* table = static_cast<const tPassGlue*>(m_pGlue);
    // m_pGlue is an untyped pointer shared with other actions, so it is compared with the two
    // known tables before it is indexed. If it is neither, the plain stance is used and nothing is
    // read through it.
    const bool known = table == GoalieReadyPassAnims || table == GoalieSmotherPassAnims;
    m_eNextAnim = known ? table[NUM_GOALIE_PASS_ANIMS - 1].Left : ANM_RDY_IDLE;
    m_nNextStateVariable = 3;
}

void tGoalie::smPostWhistle()
{
    // States 2 to 5 link to 1 with the change into the idle, and 1 falls into the default, which
    // links to 0. From any of them he thus ends in state 0, where the idle is requested on each
    // update.
    switch (m_nStateVariable) {
    case 0:
        NewAnimState(ANM_PAS_IDLE, false, true);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        m_eNextAnim = ANM_RDY_TO_PAS;
        m_nNextStateVariable = 1;
        break;
    default:
        m_eNextAnim = ANM_PAS_IDLE;
        m_nNextStateVariable = 0;
        break;
    }
}

void tGoalie::smGuardPuck()
{
    m_eNextAnim = ANM_GPUCK_HANDLE;
    // No state changes are made here; only the link is set, back to handling the puck, with -1 in
    // place of a state number. smDeke shares this, so a change here affects both.
    m_nNextStateVariable = -1;
}

void tGoalie::smDeke() { smGuardPuck(); }
