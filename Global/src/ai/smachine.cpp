// The skater's movement state machines: which locomotion animation plays,
// chosen from what the decision code wants and what the body is doing.
// The machines never set a velocity themselves: the animation they choose
// carries a movement state, and the skating step moves the body by it.

#include "Global/src/ai/smachine.h"

#include <cmath>
#include <cstdlib>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// Runs the movement states of skaters, and of players crossing the boards or on the bench. The two
// skating machines read m_nStateVariable, choose a state from wanted and actual speed and heading,
// and take the clip from a table indexed by that state. They hand over to each other through
// NewStateMachine when ShouldSkateBackwards or ShouldExitSkateBackwards says so. Clips that run
// once leave their successor in m_eNextAnim and m_nNextStateVariable, which have to be set as a
// pair. A next state of -1 is read as standing.
float g_nForwardsToBackwardsTransitionAngle = 4096.0f;
// Smoothed sideways push of the stick, with 1 as the centre: above it the stick leans right, below
// it left. It is one global, so every skater handling the puck this way shares it.
float g_fAnimTestBlend = 1.0f;

// clang-format off
const tExtraGlue ForwardLookup[NUM_FORWARD_GLUE_STATES] = {
    // FS_STANDING
    {{&tPlayer::Joy_SkateForward, ANM_STAND, ANM_STAND, ANM_STAND_WP, ANM_STAND_WP},
     ANM_STAND_PF, ANM_STAND_PF, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_STAND_PF, ANM_STAND_PF},
    // FS_SKATING
    {{&tPlayer::Joy_SkateForward, ANM_SKATE, ANM_SKATE, ANM_SKATE_WP, ANM_SKATE_WP},
     ANM_SKATE_PF, ANM_SKATE_PF, ANM_SKATE_TURBO, ANM_SKATE_TURBO, ANM_SKATE_TURBO_WP, ANM_SKATE_TURBO_WP,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_SKATING_ALONG_BOARDS
    {{&tPlayer::Joy_SkateForward, ANM_SKATE_BOARDS_L, ANM_SKATE_BOARDS_L, ANM_SKATE_BOARDS_L, ANM_SKATE_BOARDS_L},
     ANM_SKATE_PF, ANM_SKATE_PF, ANM_SKATE_TURBO, ANM_SKATE_TURBO, ANM_SKATE_TURBO_WP, ANM_SKATE_TURBO_WP,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_TURN_POSITIVE
    {{&tPlayer::Joy_SkateForward, ANM_TURN_R, ANM_TURN_L, ANM_TURN_R_WP, ANM_TURN_L_WP},
     ANM_SKATE_PF, ANM_SKATE_PF, ANM_SKATE_TURBO, ANM_SKATE_TURBO, ANM_SKATE_TURBO_WP, ANM_SKATE_TURBO_WP,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_TURN_NEGATIVE
    {{&tPlayer::Joy_SkateForward, ANM_TURN_L, ANM_TURN_R, ANM_TURN_L_WP, ANM_TURN_R_WP},
     ANM_SKATE_PF, ANM_SKATE_PF, ANM_SKATE_TURBO, ANM_SKATE_TURBO, ANM_SKATE_TURBO_WP, ANM_SKATE_TURBO_WP,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_INLINE_POSITIVE
    {{&tPlayer::Joy_SkateForward, ANM_INLINE_R, ANM_INLINE_L, ANM_INLINE_R, ANM_INLINE_L},
     ANM_INLINE_R_PF, ANM_INLINE_L_PF, ANM_INLINE_R_TURBO, ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO, ANM_INLINE_L_TURBO,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_INLINE_NEGATIVE
    {{&tPlayer::Joy_SkateForward, ANM_INLINE_L, ANM_INLINE_R, ANM_INLINE_L, ANM_INLINE_R},
     ANM_INLINE_L_PF, ANM_INLINE_R_PF, ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO, ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO,
     ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_STOP
    {{&tPlayer::Joy_Stopping, ANM_STOP_FORWARD, ANM_STOP_FORWARD, ANM_STOP_FORWARD, ANM_STOP_FORWARD},
     ANM_STOP_FORWARD, ANM_STOP_FORWARD, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_STOP_OUT_OF_BACKWARDS
    {{&tPlayer::Joy_SkateForward, ANM_SKATEBACKWARDS_STOP, ANM_SKATEBACKWARDS_STOP, ANM_SKATEBACKWARDS_STOP,
      ANM_SKATEBACKWARDS_STOP},
     ANM_SKATEBACKWARDS_STOP, ANM_SKATEBACKWARDS_STOP, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_SIDE_STOP_WALL_AWAY
    {{&tPlayer::Joy_Stopping, ANM_STOP_R, ANM_STOP_L, ANM_STOP_R, ANM_STOP_L},
     ANM_STOP_R, ANM_STOP_L, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_SIDE_STOP_WALL_AWAY_BRIDGE
    {{&tPlayer::Joy_Stopping, ANM_STOP_R_BRIDGE, ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE, ANM_STOP_L_BRIDGE},
     ANM_STOP_R_BRIDGE, ANM_STOP_L_BRIDGE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_SIDE_STOP_WALL_TURNING_SIDE
    {{&tPlayer::Joy_Stopping, ANM_STOP_L, ANM_STOP_R, ANM_STOP_L, ANM_STOP_R},
     ANM_STOP_L, ANM_STOP_R, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_SIDE_STOP_WALL_TURNING_SIDE_BRIDGE
    {{&tPlayer::Joy_Stopping, ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE, ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE},
     ANM_STOP_L_BRIDGE, ANM_STOP_R_BRIDGE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_SIDE_STEP_POSITIVE
    {{&tPlayer::Joy_SkateForward, ANM_SIDESTEP_R, ANM_SIDESTEP_L, ANM_SIDESTEP_R, ANM_SIDESTEP_L},
     ANM_SIDESTEP_R, ANM_SIDESTEP_L, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_SIDE_STEP_NEGATIVE
    {{&tPlayer::Joy_SkateForward, ANM_SIDESTEP_L, ANM_SIDESTEP_R, ANM_SIDESTEP_L, ANM_SIDESTEP_R},
     ANM_SIDESTEP_L, ANM_SIDESTEP_R, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02},
    // FS_ACCELERATE
    {{&tPlayer::Joy_SkateForward, ANM_ACCELERATE_WP, ANM_ACCELERATE_WP, ANM_ACCELERATE_WP, ANM_ACCELERATE_WP},
     ANM_ACCELERATE_WP, ANM_ACCELERATE_WP, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_SKATE_CASUAL_01,
     ANM_SKATE_CASUAL_02},
    // FS_BLUELINE_LEFT
    {{&tPlayer::Joy_SkateForward, ANM_BLUELINE_LEFT_WP, ANM_BLUELINE_RIGHT_WP, ANM_BLUELINE_LEFT_WP,
      ANM_BLUELINE_RIGHT_WP},
     ANM_BLUELINE_LEFT_WP, ANM_BLUELINE_RIGHT_WP, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_BLUELINE_LEFT_BRIDGE
    {{&tPlayer::Joy_SkateForward, ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP_BRIDGE,
      ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP_BRIDGE},
     ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_BLUELINE_RIGHT_WP_BRIDGE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE,
     ANM_NONE},
    // FS_BLUELINE_RIGHT
    {{&tPlayer::Joy_SkateForward, ANM_BLUELINE_RIGHT_WP, ANM_BLUELINE_LEFT_WP, ANM_BLUELINE_RIGHT_WP,
      ANM_BLUELINE_LEFT_WP},
     ANM_BLUELINE_RIGHT_WP, ANM_BLUELINE_LEFT_WP, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE},
    // FS_BLUELINE_RIGHT_BRIDGE
    {{&tPlayer::Joy_SkateForward, ANM_BLUELINE_RIGHT_WP_BRIDGE, ANM_BLUELINE_LEFT_WP_BRIDGE,
      ANM_BLUELINE_RIGHT_WP_BRIDGE, ANM_BLUELINE_LEFT_WP_BRIDGE},
     ANM_BLUELINE_RIGHT_WP_BRIDGE, ANM_BLUELINE_LEFT_WP_BRIDGE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE, ANM_NONE,
     ANM_NONE},
};

// Indexed directly by the BS_ state, so the rows must keep the order of the states. The positive
// and negative rows are mirror images, and within a row the two hands are mirrored as well.
const tGlue BackwardsLookup[NUM_BACKWARD_GLUE_STATES] = {
    // BS_STANDING
    {&tPlayer::Joy_SkateBackwards, ANM_STAND, ANM_STAND, ANM_STAND_WP, ANM_STAND_WP},
    // BS_SKATING
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS, ANM_SKATEBACKWARDS, ANM_SKATEBACKWARDS, ANM_SKATEBACKWARDS},
    // BS_SKATING_WITH_PUCK
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_WP, ANM_SKATEBACKWARDS_WP, ANM_SKATEBACKWARDS_WP,
     ANM_SKATEBACKWARDS_WP},
    // BS_LOOKING_POSITIVE
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_RIGHT, ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT,
     ANM_SKATEBACKWARDS_LEFT},
    // BS_LOOKING_NEGATIVE
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT, ANM_SKATEBACKWARDS_LEFT,
     ANM_SKATEBACKWARDS_RIGHT},
    // BS_STOP
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_STOP, ANM_SKATEBACKWARDS_STOP, ANM_SKATEBACKWARDS_STOP,
     ANM_SKATEBACKWARDS_STOP},
    // BS_CROSSOVER_POSITIVE
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, ANM_SKATEBACKWARDS_CROSSOVER_LEFT,
     ANM_SKATEBACKWARDS_CROSSOVER_RIGHT, ANM_SKATEBACKWARDS_CROSSOVER_LEFT},
    // BS_CROSSOVER_NEGATIVE
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_SKATEBACKWARDS_CROSSOVER_RIGHT,
     ANM_SKATEBACKWARDS_CROSSOVER_LEFT, ANM_SKATEBACKWARDS_CROSSOVER_RIGHT},
    // BS_TRANSITION_CCW
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_TRANSITION_CCW, ANM_SKATEBACKWARDS_TRANSITION_CW,
     ANM_SKATEBACKWARDS_TRANSITION_CCW, ANM_SKATEBACKWARDS_TRANSITION_CW},
    // BS_TRANSITION_CW
    {&tPlayer::Joy_SkateBackwards, ANM_SKATEBACKWARDS_TRANSITION_CW, ANM_SKATEBACKWARDS_TRANSITION_CCW,
     ANM_SKATEBACKWARDS_TRANSITION_CW, ANM_SKATEBACKWARDS_TRANSITION_CCW},
};

// Sectors 0-3 (opponent ahead or to the positive side) spin one way, 4-7 the
// other; the other hand spins the mirror way.
const eAnimIndex dekeAnims[NUM_DEKE_ANIMS] = {
    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,
    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,
    ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,
    ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,     ANM_DEKE_SPIN_CCW,    ANM_DEKE_SPIN_CW,
    ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP,
    ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP,
    ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,
    ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,  ANM_DEKE_SPIN_CCW_WP, ANM_DEKE_SPIN_CW_WP,
};
// clang-format on

const eAnimIndex guardAnims[NUM_GUARD_ANIMS] = {ANM_GUARDPUCK_1, ANM_GUARDPUCK_2, ANM_GUARDPUCK_3};

// The bench hands out an index per seated or standing figure; a few indices
// pout or cheer, everybody else just sits.
const eAnimIndex benchSitAnims[NUM_BENCH_SIT_ANIMS] = {
    ANM_BNCH_SIT_ON_BENCH, ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,
    ANM_BNCH_SIT_ON_BENCH, ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,
    ANM_BNCH_SIT_ON_BENCH, ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,
    ANM_BNCH_SIT_ON_BENCH, ANM_BNCH_SIT_AND_POUT,  ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_ON_BENCH,
    ANM_BNCH_SIT_ON_BENCH, ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_ON_BENCH,
};
// Entry 0 is the seated rest that smBenchStand queues after a cheer; the other eleven all cheer.
const eAnimIndex benchStandAnims[NUM_BENCH_STAND_ANIMS] = {
    ANM_BNCH_SIT_ON_BENCH,  ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER,
    ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER,
    ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER, ANM_BNCH_SIT_AND_CHEER,
};

float AnimTestCallback(uint64_t, float)
{
    // Only the distance from the centre counts: 1.4 and 0.6 both give a weight of 0.4. Which side
    // it is shows in the clip smForwardSkate picks.
    const float w = std::fabs(g_fAnimTestBlend - 1.0f);
    return w > 1.0f ? 1.0f : w;
}

namespace {

// A skater this fast is gliding: he turns or stops rather than starting.
constexpr float kFastSpeed = 4.0f * STAND_DESIRED_SPEED;
// A backward skater needs a real push before he leaves the stand.
constexpr float kBackwardStartSpeed = STAND_DESIRED_SPEED + 1.0f;
// Switching between forward and backward skating holds off the next switch
// this long, so the decision cannot flick him to and fro.
constexpr float kBackwardsSwitchHold = 0.5f;
// Runs on leaving an inline turn. While it lasts no new inline starts, and a plain turn begun
// meanwhile is held.
constexpr float kInlineHold = 0.5f;
// Let go of the stick this long before stick handling gives up.
constexpr float kStickReleaseHold = 0.15f;
// Either axis must reach this to start stick handling, but only needs to stay above the lower
// figure to keep it going, so a wavering thumb does not switch it on and off.
constexpr float kStickEnter = 0.5f;
constexpr float kStickHold = 0.25f;

// A carrier heading more than this off up-ice near the blue line skates
// along it; inside the side bands he counts as going left or right.
constexpr int kBluelineSkateAngle = 14336;
// About 11 degrees, and the next figure about 169: headings nearly straight up-ice or down-ice
// belong to neither side.
constexpr int kBluelineSideLow = 2048;
constexpr int kBluelineSideHigh = 30720;
// Along the blue line with the puck at it he is kept square to the line.
constexpr int kBluelineSnapLow = 16384;
// With the figure above, the snap works only from 90 to 157.5 degrees off up-ice, when he drifts
// back out of the zone.
constexpr int kBluelineSnapHigh = 28672;
constexpr float kBluelineSnapBand = 0.3f;

constexpr int kBackwardsTurnLimit = 14563;  // 80 degrees
constexpr int kQuarterTurn = 16384;
constexpr int kHalfTurn = 32768;
constexpr int kEighthTurn = 8192;

// Pitchfork carrying when far from the puck, back to normal when close.
constexpr float kPitchforkFar = 11.0f;
constexpr float kPitchforkNear = 8.0f;

// The signed shorter turn from b to a, -32768 to 32767. The 16-bit wrap does the work: from 0xF000
// to 0x1000 gives 8192, not -57344.
inline int Diff(unsigned short a, unsigned short b)
{
    return static_cast<int16_t>(static_cast<unsigned short>(a - b));
}

// Works in int, so an exact half turn comes out as 32768 rather than overflowing.
inline int AbsDiff(unsigned short a, unsigned short b) { return std::abs(Diff(a, b)); }

// Wraps round the circle: 49152 turned by 32768 gives 16384.
inline unsigned short Turned(unsigned short a, int by) { return static_cast<unsigned short>(a + by); }

// What the skater has around him this frame.
struct tSurroundings {
    // Set when the distance to the boards is at most gStopNearBoardsDist; false on open ice.
    bool nearBoards = false;
    bool nearBlueline = false;
    // The wanted heading lies in the band on the positive side of up-ice, and sideR covers the
    // negative side. At most one is true, and both stay false away from the blue line.
    bool sideL = false;
    bool sideR = false;
    unsigned short attack = 0;  // heading up-ice for his side
    unsigned short wall = 0;    // heading of the wall he would stop against
};

unsigned short AttackHeading(const tPlayer* p)
{
    // 16384 is +y and 49152 is -y. A player without a team is taken to attack +y.
    return p->m_pTeam != nullptr && p->m_pTeam->m_nDirection != 1 ? 49152 : 16384;
}

float CurrentSpeed(tPlayer* p) { return p->Current().fSpeed; }

bVector3 BodyPosition(tPlayer* p)
{
    const bVector4& at = p->Current().a.v4Position;
    return bVector3(at.x, at.y, at.z);
}

// Distance and bearing from the player to a registered object, or null when
// either has no row in the position table.
const bPolar* TableEntry(const tPlayer* p, int handle)
{
    // Both handles are checked before GetEntry is called. Callers must expect null and carry on
    // without a bearing.
    if (pVtab == nullptr || !pVtab->IsRegistered(p->m_VThandle) || !pVtab->IsRegistered(handle))
        return nullptr;
    return pVtab->GetEntry(p->m_VThandle, handle);
}

// The side bands of the blue line: only a carrier moving (or meaning to)
// near it has them.
void BluelineSides(tSurroundings& s, int rel, bool always)
{
    // Joining the line takes a heading more than about 79 degrees off up-ice; a skater already on
    // it keeps his side down to about 11. A heading 8192 off therefore holds him on the line but
    // does not put him there.
    if (!(std::abs(rel) > kBluelineSkateAngle || always))
        return;
    s.sideL = kBluelineSideLow < rel && rel < kBluelineSideHigh;
    s.sideR = -kBluelineSideHigh < rel && rel < -kBluelineSideLow;
}

// Gathers what both skating machines need to know about boards and blue line. It is not read-only:
// skating the line it may snap the player's headings, so it has to run before the caller works out
// the turn he wants.
tSurroundings LookAround(tPlayer* p, int state, bool forward)
{
    tSurroundings s;
    const bVector3 at = BodyPosition(p);
    bVector3 contact(0.0f, 0.0f, 0.0f);
    const int zone = tCollisionEngine::CalculateCollisionZone(at, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone != tCollisionEngine::OPEN_ICE_ZONE) {
        const float d =
            tCollisionEngine::CalculateBoardContactInformation(contact, at, zone, tCollisionEngine::SKATER_BOARD_RADIUS);
        s.nearBoards = d <= gStopNearBoardsDist;
    }

    s.attack = AttackHeading(p);
    s.nearBlueline = p->m_bNearBlueline;
    const float speed = CurrentSpeed(p);
    // A skater who neither moves nor means to gets no side, which leaves him free to stand at the
    // line.
    if (s.nearBlueline && (speed >= STAND_DESIRED_SPEED || p->m_fDesiredSpeed >= STAND_DESIRED_SPEED)) {
        const int rel = Diff(p->m_aDesiredDirection, s.attack);
        // Relies on the four blue-line states having consecutive numbers. The backward machine
        // passes forward as false, so the snap never applies to it.
        const bool alongLine = forward && state >= FS_BLUELINE_LEFT && state <= FS_BLUELINE_RIGHT_BRIDGE;
        BluelineSides(s, rel, alongLine);
        // Skating the line with the puck right at it he is held square
        // to it rather than drifting into the zone or back out.
        if (alongLine && std::abs(rel) > kBluelineSnapLow && std::abs(rel) < kBluelineSnapHigh && pPuck != nullptr &&
            std::fabs(pPuck->Current().v4Position.y) - RINK_BLUE_LINE_Y < kBluelineSnapBand) {
            const unsigned short d = p->m_aDesiredDirection;
            // Keeps the way he was already going across the rink. Attacking 16384 with a wanted
            // heading of 40000 he is 23616 off up-ice, inside the snap band, and is set to 32768.
            const unsigned short snapped = (d > 16384 && d < 49152) ? 32768 : 0;
            // All three headings are set together, so the turn the caller computes next is zero
            // and he does not start turning to follow the snap.
            p->m_aDesiredDirection = snapped;
            p->m_aActualDirection = snapped;
            p->m_aDesiredBodyDirection = snapped;
        }
    }

    // The blue line wins over the boards, and its wall is the heading of his own end. With neither
    // near, the wall stays 0.
    if (s.nearBlueline)
        s.wall = s.attack == 16384 ? 49152 : 16384;
    else if (s.nearBoards)
        s.wall = Turned(bATan(contact.x, contact.y), kHalfTurn);
    return s;
}

void SwitchBackwards(tPlayer* p, bool backwards)
{
    // The flag and the hold go together. The hold is read by ShouldSkateBackwards, and there only
    // for computer skaters; leaving backward skating is not held off by it.
    p->m_bBackwards = backwards ? 1 : 0;
    RestartClock(p->m_pDisableBackwardsClock, kBackwardsSwitchHold);
}

// The pad's first stick, centred at 0, up positive; (0, 0) without a pad.
void ReadStick(const tPlayer* p, float& x, float& y)
{
    x = y = 0.0f;
    const tController* c = p->m_pController;
    // The pad number is checked against the array before use, and an empty slot reads as a centred
    // stick.
    if (c == nullptr || pPadManager == nullptr || c->nPadNumber < 0 || c->nPadNumber >= tGlobalPadManager::NUM_PADS)
        return;
    tGlobalPad* pad = pPadManager->m_aPads[c->nPadNumber];
    if (pad == nullptr)
        return;
    // A raw value of 128 gives 0 and a raw 0 gives -1. The y axis is flipped, so a raw 0 there
    // gives 1.
    x = static_cast<float>(pad->Analog1x()) / 128.0f - 1.0f;
    y = 1.0f - static_cast<float>(pad->Analog1y()) / 128.0f;
}

}  // namespace

eAnimIndex tSkater::PickAnimOutOfExtraGlue(const tGlue& glue)
{
    // A handedness of 1 takes the right-hand column; any other value takes the left.
    const bool right = bHandedness == 1;
    if (HasPuck())
        return right ? glue.RightwPuck : glue.LeftwPuck;
    return right ? glue.Right : glue.Left;
}

eAnimIndex tSkater::PickAnimOutOfExtraGlue(const tExtraGlue& glue)
{
    const bool right = bHandedness == 1;
    eAnimIndex anim;
    if (HasPuck()) {
        // Turbo needs both hands' entries filled. A row with ANM_NONE there falls back to its
        // ordinary clip, so there is still something to play.
        if (m_bTurbo && glue.RightTurbowPuck != ANM_NONE && glue.LeftTurbowPuck != ANM_NONE)
            anim = right ? glue.RightTurbowPuck : glue.LeftTurbowPuck;
        else
            anim = right ? glue.RightwPuck : glue.LeftwPuck;
    } else if (m_bTurbo && glue.RightTurbo != ANM_NONE && glue.LeftTurbo != ANM_NONE) {
        anim = right ? glue.RightTurbo : glue.LeftTurbo;
    } else if (m_nSkatingStyle != 0) {
        // Reached only without the puck and without a usable turbo clip: carrying the puck ignores
        // the pitchfork style.
        anim = right ? glue.RightPitchfork : glue.LeftPitchfork;
    } else {
        anim = right ? glue.Right : glue.Left;
    }

    // Computer skaters loafing about after the whistle or in a cinematic
    // skate casually, unless they are squaring up to somebody.
    const bool idlePlay = tGame::ePlaySubState == PSS_POST_WHISTLE || tGame::ePlaySubState == PSS_NIS;
    // Comes last, so the casual clip replaces whatever was chosen above, turbo and puck clips
    // included. Rows with ANM_NONE in that column, such as the stops, keep their own.
    if (idlePlay && m_pController == nullptr && (m_eCurrentDesire & D_POSTWHISTLE_SKATE) &&
        !(m_eCurrentDesire & D_ATTACK_PLAYER) && glue.LeftCasual != ANM_NONE)
        anim = right ? glue.RightCasual : glue.LeftCasual;
    return anim;
}

namespace {

// The stop-side rule: which foot a skater stops on, from the turn he wants
// (diff) and where the wall lies relative to his heading (rel). For a turn
// of more than a right angle it comes to the boards' side, whichever way he
// turns.
eForwardSkateState StopSideState(tPerson* p, int diff, int rel)
{
    // The two halves are not mirrored. Turning by 20000 with the wall at 10000 gives the turning
    // side, with the wall at -10000 the away side. Turning by -20000 gives the same two answers
    // for the same two walls, so beyond a right angle the wall picks the foot.
    const bool wallOnTurningSide = (diff > 0 && 0 < rel && rel < diff) || (diff < 0 && !(diff < rel && rel < 0)) ||
                                   diff == 0;
    // The bridge versions start from the other foot.
    if (wallOnTurningSide)
        return p->GetSkatePhase() == 1 ? FS_SIDE_STOP_WALL_TURNING_SIDE : FS_SIDE_STOP_WALL_TURNING_SIDE_BRIDGE;
    // The phase test is the opposite of the one above, because the away pair starts on the other
    // skate.
    return p->GetSkatePhase() == 0 ? FS_SIDE_STOP_WALL_AWAY : FS_SIDE_STOP_WALL_AWAY_BRIDGE;
}

// Far from the puck a skater carries his stick pitchfork-style; close to it,
// or taking a pass, he holds it ready again.
void UpdateSkatingStyle(tPlayer* p)
{
    if (pPuck == nullptr)
        return;
    const bPolar* e = TableEntry(p, pPuck->m_VThandle);
    // Without a table row the distance is unknown, and the style is left as it is.
    if (e == nullptr)
        return;
    const bool receiving = p->m_eCurrentAction == A_RECEIVEPASS;
    // Between 8 and 11 m neither rule applies and he keeps the style he has, so the stick does not
    // flicker at one distance. Taking a pass overrides the distance.
    if (p->m_nSkatingStyle == 0 && e->r > kPitchforkFar && !receiving)
        p->m_nSkatingStyle = 1;
    else if (p->m_nSkatingStyle == 1 && (receiving || e->r < kPitchforkNear))
        p->m_nSkatingStyle = 0;
}

}  // namespace

// Runs the forward machine once: look around, choose a state, then store it and start its clip at
// the bottom. Branches that hand over to the backward machine return early, because the bottom
// would overwrite the state they have just set. The stick-handling branch returns early too.
void tSkater::smForwardSkate()
{
    // The -1 left by a deke, a guard or a fall arrives here and starts him from the stand.
    int state = m_nStateVariable < 0 ? FS_STANDING : m_nStateVariable;
    tAnimCleanupCallback cleanup = nullptr;

    // Must come before the turn is measured, since it may rewrite the wanted and actual headings.
    const tSurroundings around = LookAround(this, state, true);
    const bool nearBlueline = around.nearBlueline;
    // s is how fast he is going and v how fast he wants to go; the rules below weigh one against
    // the other.
    const float s = CurrentSpeed(this);
    const float v = m_fDesiredSpeed;
    // The turn still to make in his travel, not in his body; positive and negative pick the
    // matching pair of states.
    const int diff = Diff(m_aDesiredDirection, m_aActualDirection);
    const int absDiff = std::abs(diff);

    // Stick handling: a carrier on a pad working the stick while he stands
    // or skates straight.
    float stickX = 0.0f, stickY = 0.0f;
    // For anyone else the stick reads as centred.
    if (HasPuck() && m_pController != nullptr) {
        ReadStick(this, stickX, stickY);
        if ((std::fabs(stickX) >= kStickEnter || std::fabs(stickY) >= kStickEnter) &&
            (state == FS_STANDING || state == FS_SKATING || state == FS_SKATING_ALONG_BOARDS || state == FS_ACCELERATE)) {
            state = FS_STICK_HANDLING;
            // Starts from the centre, so a lean left over from an earlier spell does not show.
            g_fAnimTestBlend = 1.0f;
        }
    }

    // The stop states and the starts all queue the state that follows them
    // for the link point of their animation.
    auto queue = [this](int next) {
        // The clip and the state are queued together, so the machine resumes in the state whose
        // clip is playing.
        m_eNextAnim = PickAnimOutOfExtraGlue(ForwardLookup[next]);
        m_nNextStateVariable = next;
    };
    auto stopping = [&](int next) {
        // The clean-up is kept in a local and written only after the new clip has started. For the
        // other states it stays null, which also clears a callback left by an earlier stop.
        queue(next);
        bStopping = 1;
        cleanup = &tPerson::AfterBackwardsStop;
    };

    switch (state) {
    case FS_STANDING:
        if (ShouldSkateBackwards()) {
            // Up to 80 degrees off his travel he simply changes machine and keeps his speed.
            if (absDiff < kBackwardsTurnLimit) {
                SwitchBackwards(this, true);
                NewStateMachine(SM_BACKWARDSKATING, BS_STANDING);
                return;
            }
            // Wanting a wide turn he must be nearly still. His speed is then zeroed and his body
            // sent round by half a turn, so he ends up with his back to the way he will go.
            if (s <= STOP_SPEED) {
                // Slow enough to turn about where he stands.
                SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
                m_aDesiredBodyDirection = Turned(m_aDesiredBodyDirection, kHalfTurn);
                SwitchBackwards(this, true);
                NewStateMachine(SM_BACKWARDSKATING, BS_STANDING);
                return;
            }
            // Too fast to turn about: he brakes first. FS_STOP queues the stand, where this choice
            // is made again at a lower speed.
            state = FS_STOP;
        } else if (nearBlueline && around.sideL) {
            // From a stand he goes through the bridge clip, which then queues the blue-line state
            // itself.
            state = FS_BLUELINE_LEFT_BRIDGE;
        } else if (nearBlueline && around.sideR) {
            state = FS_BLUELINE_RIGHT_BRIDGE;
        } else {
            if (s > kFastSpeed) {
                // A fast skater who wants a wide turn at the boards stops on one side; on open ice
                // he goes on skating and turns there.
                if (absDiff >= STOP_DELTA && around.nearBoards)
                    state = StopSideState(this, diff, Diff(around.wall, m_aActualDirection));
                else if (v >= STAND_DESIRED_SPEED)
                    state = FS_SKATING;
            } else if (v >= STAND_DESIRED_SPEED) {
                // From a near standstill a small turn is started straight ahead and a wide one
                // with a side step. A wide turn with a wanted speed below STOP_SPEED leaves him
                // standing.
                if (absDiff < SIDE_STEP_START_DELTA || s > STAND_DESIRED_SPEED)
                    state = v >= STOP_SPEED ? FS_ACCELERATE : FS_SKATING;
                else if (v >= STOP_SPEED)
                    state = diff < 0 ? FS_SIDE_STEP_NEGATIVE : FS_SIDE_STEP_POSITIVE;
            }
            // A defender waiting at the blue line is turned to face up-ice.
            if (v < STAND_DESIRED_SPEED && nearBlueline)
                m_aDesiredBodyDirection = around.attack;
        }
        break;

    case FS_SKATING:
    case FS_SKATING_ALONG_BOARDS:
        if (ShouldSkateBackwards()) {
            // The same 80-degree limit as from a stand, but here he always brakes first.
            if (absDiff >= kBackwardsTurnLimit) {
                state = FS_STOP;
                break;
            }
            SwitchBackwards(this, true);
            // Still turning (body or travel): skate backwards straight away;
            // lined up, turn round through a transition.
            const int lined = static_cast<int>(g_nForwardsToBackwardsTransitionAngle);
            int backwards;
            if (AbsDiff(m_aDesiredBodyDirection, m_aCurrentBodyDirection) >= lined || absDiff >= lined) {
                backwards = HasPuck() ? BS_SKATING_WITH_PUCK : BS_SKATING;
            } else {
                // Towards the play: the puck or, carrying it, the net he attacks.
                tNet* net = GetTheirNet();
                // Without a net or puck the handle is -1. If the table gives no entry, the angle
                // counts as 0 and he turns counter-clockwise.
                const int target = HasPuck() ? (net != nullptr ? net->m_VThandle : -1)
                                             : (pPuck != nullptr ? pPuck->m_VThandle : -1);
                const bPolar* e = TableEntry(this, target);
                const int a = e != nullptr ? Diff(e->a, m_aCurrentBodyDirection) : 0;
                // The sign of the angle from his body to the play decides which way he comes
                // round, so that he turns towards it and keeps it in view.
                backwards = a <= 0 ? BS_TRANSITION_CCW : BS_TRANSITION_CW;
            }
            NewStateMachine(SM_BACKWARDSKATING, backwards);
            // Coming from a moving state, the new machine's first clip is started here at once.
            // The hand-over from the stand only sets the state.
            NewAnimState(PickAnimOutOfExtraGlue(BackwardsLookup[backwards]), false, true);
            return;
        }
        // A one-time request: it is cleared when taken, or he would stop again as soon as he
        // skated off. It ranks below the switch to backward skating.
        if (m_eAnimHint == AH_STOP) {
            state = FS_STOP;
            m_eAnimHint = AH_NONE;
            break;
        }
        // Boards come before the blue line. The state picked here is only the default, and the
        // speed and turn rules below may replace it.
        if (around.nearBoards)
            state = FS_SKATING_ALONG_BOARDS;
        else if (nearBlueline && around.sideL)
            state = FS_BLUELINE_LEFT;
        else if (nearBlueline && around.sideR)
            state = FS_BLUELINE_RIGHT;
        else
            state = FS_SKATING;
        if (v < STAND_DESIRED_SPEED)
            state = FS_STANDING;
        else if (absDiff > STOP_DELTA && s > kFastSpeed && (around.nearBoards || nearBlueline))
            state = StopSideState(this, diff, Diff(around.wall, m_aCurrentBodyDirection));
        else if (s > kFastSpeed) {
            // A wide turn while the hold is running falls through to the plain turn rule instead
            // of being ignored.
            if (absDiff > INLINE_DELTA && !ClockRunning(m_pDisableInlineClock))
                state = diff > 0 ? FS_INLINE_POSITIVE : FS_INLINE_NEGATIVE;
            else if (absDiff > TURN_DELTA)
                state = diff > 0 ? FS_TURN_POSITIVE : FS_TURN_NEGATIVE;
        }
        break;

    case FS_TURN_POSITIVE:
    case FS_TURN_NEGATIVE:
        // A turn runs out its hold before it can end.
        if (ClockRunning(m_pDisableInlineClock))
            break;
        // The two sides never swap directly: a turn that changes its mind goes back to FS_SKATING
        // first, and the opposite turn starts from there.
        if (state == FS_TURN_POSITIVE) {
            // Leaving needs a smaller angle than entering did, so a turn near the limit does not
            // start and stop.
            if (diff >= INLINE_DELTA && s > tweakEnterInlineSpeed)
                state = FS_INLINE_POSITIVE;
            else if (diff <= EXIT_TURN_DELTA)
                state = FS_SKATING;
        } else {
            if (diff <= -INLINE_DELTA && s > tweakEnterInlineSpeed)
                state = FS_INLINE_NEGATIVE;
            else if (diff >= -EXIT_TURN_DELTA)
                state = FS_SKATING;
        }
        break;

    case FS_INLINE_POSITIVE:
    case FS_INLINE_NEGATIVE: {
        // An inline turn cancels the pending hold on blue-line skating.
        if (m_pDisableBluelineSkateClock != nullptr)
            m_pDisableBluelineSkateClock->Stop();
        const bool turnDone = state == FS_INLINE_POSITIVE ? diff <= EXIT_INLINE_DELTA : diff >= -EXIT_INLINE_DELTA;
        // Any one reason is enough: the line is near, the wanted speed falls to three quarters of
        // his maximum, the turn is nearly done or he has slowed.
        if (nearBlueline || v <= 0.75f * m_fMaxSpeed || turnDone || s < tweakExitInlineSpeed) {
            state = FS_SKATING;
            // Without this hold the skating state could put him straight back into the inline turn
            // he has just left.
            RestartClock(m_pDisableInlineClock, kInlineHold);
        }
        break;
    }

    case FS_STOP:
        stopping(FS_STANDING);
        break;

    case FS_STOP_OUT_OF_BACKWARDS:
        // Once his course lies within 90 degrees of the wanted one there is no need to finish the
        // stop: his travel is set to it and he skates on.
        if (absDiff <= kQuarterTurn) {
            m_aActualDirection = m_aDesiredDirection;
            state = FS_SKATING;
        } else {
            stopping(FS_STANDING);
        }
        break;

    case FS_SIDE_STOP_WALL_AWAY:
    case FS_SIDE_STOP_WALL_AWAY_BRIDGE:
    case FS_SIDE_STOP_WALL_TURNING_SIDE:
    case FS_SIDE_STOP_WALL_TURNING_SIDE_BRIDGE: {
        eForwardSkateState next;
        // Backward skating is not entered from inside a stop. He is sent to the stand, which does
        // the switch.
        if (v < STAND_DESIRED_SPEED || ShouldSkateBackwards()) {
            next = FS_STANDING;
        } else if (v >= STOP_SPEED) {
            // The successor is chosen by how far his body still has to turn, not his travel, since
            // the stop ends his travel.
            const int b = Diff(m_aDesiredBodyDirection, m_aCurrentBodyDirection);
            if (nearBlueline && around.sideL)
                next = FS_BLUELINE_LEFT_BRIDGE;
            else if (nearBlueline && around.sideR)
                next = FS_BLUELINE_RIGHT_BRIDGE;
            else if (b < -SIDE_STEP_START_DELTA)
                next = FS_SIDE_STEP_NEGATIVE;
            else if (b > SIDE_STEP_START_DELTA)
                next = FS_SIDE_STEP_POSITIVE;
            else
                next = FS_ACCELERATE;
        } else {
            next = FS_SKATING;
        }
        // The choice is made afresh each time the machine runs during the stop, so the last wish
        // before the link point wins.
        stopping(next);
        break;
    }

    case FS_SIDE_STEP_POSITIVE:
    case FS_SIDE_STEP_NEGATIVE:
    case FS_ACCELERATE:
        // Starts from rest use their own acceleration. It is set again each time the machine runs
        // in one of these states.
        m_fAcceleration = g_fTuneStandStillAccel;
        if (v < STAND_DESIRED_SPEED)
            state = FS_STANDING;
        else
            queue(FS_SKATING);
        break;

    case FS_BLUELINE_LEFT:
    case FS_BLUELINE_RIGHT: {
        // He may change side or drop to plain skating here, and the rules below can still override
        // that.
        state = around.sideL ? FS_BLUELINE_LEFT : (around.sideR ? FS_BLUELINE_RIGHT : FS_SKATING);
        // Stood still facing away from up-ice he stops round to face it.
        const bool forced = v < STAND_DESIRED_SPEED && AbsDiff(around.attack, m_aCurrentBodyDirection) > kEighthTurn;
        // A forced stop asks for a negative half turn whatever he wants, so the foot depends on
        // the wall alone: a wall on the negative side gives the away stop, one on the other the
        // turning side.
        const int turn = forced ? -kHalfTurn : diff;
        // Tested before the rule for standing still; otherwise a skater who wants no speed would
        // come to rest facing the wrong way.
        if (forced || (std::abs(turn) > kQuarterTurn && s > kFastSpeed))
            state = StopSideState(this, turn, Diff(around.wall, m_aCurrentBodyDirection));
        else if (v < STAND_DESIRED_SPEED)
            state = FS_STANDING;
        else if (s > kFastSpeed && absDiff > TURN_DELTA)
            state = diff > 0 ? FS_TURN_POSITIVE : FS_TURN_NEGATIVE;
        break;
    }

    case FS_BLUELINE_LEFT_BRIDGE:
    case FS_BLUELINE_RIGHT_BRIDGE:
        // The bridge is only a link. If he has left the line by the time it plays, plain skating
        // is queued instead of the blue-line state.
        if (v < STAND_DESIRED_SPEED)
            state = FS_STANDING;
        else if (!nearBlueline)
            queue(FS_SKATING);
        else
            queue(state == FS_BLUELINE_LEFT_BRIDGE ? FS_BLUELINE_LEFT : FS_BLUELINE_RIGHT);
        break;

    case FS_STICK_HANDLING:
        // Losing the puck ends stick handling at once, without waiting for the stick.
        if (!HasPuck()) {
            state = FS_STANDING;
            break;
        }
        // The hop clock doubles as the release timer. Pushing the stick stops it, letting go
        // starts it at 0.15 s, and when it is done he returns to the stand. A quick pass of the
        // stick through the centre therefore does not end the move.
        if (std::fabs(stickX) > kStickHold || std::fabs(stickY) > kStickHold) {
            if (m_pDisableHopClock != nullptr)
                m_pDisableHopClock->Stop();
        } else if (m_pDisableHopClock != nullptr) {
            if (m_pDisableHopClock->eStatus == CLOCK_DONE)
                state = FS_STANDING;
            else if (m_pDisableHopClock->eStatus == CLOCK_OFF)
                RestartClock(m_pDisableHopClock, kStickReleaseHold);
        } else {
            state = FS_STANDING;
        }
        if (state == FS_STICK_HANDLING) {
            // The stick's push across the body, seen from the camera.
            unsigned short angle = static_cast<unsigned short>(
                tCameraManager::GetCameraController()->GetJoystickAngleRemapValue() -
                static_cast<unsigned short>(m_aCurrentBodyDirection - 16384));
            // The clips are made for one hand, so the other sees the push turned round by half a
            // circle.
            if (bHandedness == 1)
                angle = Turned(angle, kHalfTurn);
            // Rotates the stick by that angle and keeps one component: the push across his body,
            // whatever way he and the camera face.
            const float p = stickX * bCos(angle) - stickY * bSin(angle);
            // Moves a fifth of the way to the new value each time. From 1 with a steady push of
            // 0.5 it goes 1.1, then 1.18, and settles towards 1.5, so the stick swings instead of
            // jumping.
            g_fAnimTestBlend = 0.8f * g_fAnimTestBlend + 0.2f * (1.0f + p);
            // ForwardLookup has no row for stick handling, so this branch stores the state itself
            // and must return before the table is indexed below.
            m_nStateVariable = state;
            if (g_fAnimTestBlend >= 1.0f)
                NewBlendedAnimState(ANM_STICK_RIGHT, ANM_STICK_CENTRE, AnimTestCallback, 0);
            else
                NewBlendedAnimState(ANM_STICK_LEFT, ANM_STICK_CENTRE, AnimTestCallback, 0);
            return;
        }
        break;

    default:
        // A state no table knows starts over standing.
        state = FS_STANDING;
        break;
    }

    m_nStateVariable = state;
    // Has to come before the clip is picked, because the style chooses between the plain and the
    // pitchfork column.
    UpdateSkatingStyle(this);

    // The row also names the pad handler that goes with the state: the stops take Joy_Stopping,
    // the other rows Joy_SkateForward.
    m_pControllerContext = ForwardLookup[state].ControllerContext;
    NewAnimState(PickAnimOutOfExtraGlue(ForwardLookup[state]), false, true);
    // Written for every state that gets here, null included.
    fpAnimCleanupCallback = cleanup;
}

// The backward counterpart of smForwardSkate: choose a state, store it, start its clip at the
// bottom. While skating backwards his body faces against his travel, so each way back to forward
// skating that keeps him moving turns the wanted body heading by half a circle.
void tSkater::smBackwardsSkate()
{
    int state = m_nStateVariable < 0 ? BS_STANDING : m_nStateVariable;
    // A state number beyond the table, such as one left by another machine, starts from the stand
    // instead of reading past the end.
    if (state >= NUM_BACKWARD_GLUE_STATES)
        state = BS_STANDING;

    const tSurroundings around = LookAround(this, state, false);
    const float s = CurrentSpeed(this);
    const float v = m_fDesiredSpeed;
    const int diff = Diff(m_aDesiredDirection, m_aActualDirection);
    const int absDiff = std::abs(diff);

    // The forward state he skates on in when he turns to face his travel.
    auto forwardStart = [&]() {
        if (v < STAND_DESIRED_SPEED)
            return FS_STANDING;
        // The sides need no separate test for the line, since LookAround sets them only near it.
        if (around.sideL)
            return FS_BLUELINE_LEFT_BRIDGE;
        if (around.sideR)
            return FS_BLUELINE_RIGHT_BRIDGE;
        return FS_SKATING;
    };

    switch (state) {
    case BS_STANDING:
        // The call may also have set m_nTurnHint towards the object he should face; what happens
        // to it depends on the branch below.
        if (ShouldExitSkateBackwards()) {
            SwitchBackwards(this, false);
            // Within 90 degrees he carries on at speed: his travel is set to the wanted heading,
            // his body comes round and the turn hint stays in force.
            if (absDiff <= kQuarterTurn) {
                m_aActualDirection = m_aDesiredDirection;
                m_aDesiredBodyDirection = Turned(m_aDesiredBodyDirection, kHalfTurn);
                NewStateMachine(SM_FORWARDSKATING, forwardStart());
                return;
            }
            // With a wide turn he stops or turns on the spot, and a hint meant for turning at
            // speed is dropped.
            m_nTurnHint = 0;
            if (s > STOP_SPEED) {
                NewStateMachine(SM_FORWARDSKATING, FS_STOP_OUT_OF_BACKWARDS);
                NewAnimState(PickAnimOutOfExtraGlue(ForwardLookup[FS_STOP_OUT_OF_BACKWARDS]), false, true);
                return;
            }
            // Slow enough to turn about on the spot.
            SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
            // Done only once he is nearly still and his velocity has been zeroed, the mirror of
            // the way in from the forward stand.
            m_aDesiredBodyDirection = Turned(m_aDesiredBodyDirection, kHalfTurn);
            NewStateMachine(SM_FORWARDSKATING, FS_STANDING);
            return;
        }
        // Starting takes a wanted speed a full unit above the one at which he falls back to the
        // stand, so he does not dither between the two.
        if (v >= kBackwardStartSpeed)
            state = HasPuck() ? BS_SKATING_WITH_PUCK : BS_SKATING;
        if (around.nearBlueline)
            m_aDesiredBodyDirection = around.attack;
        break;

    case BS_SKATING:
    case BS_SKATING_WITH_PUCK:
    case BS_LOOKING_POSITIVE:
    case BS_LOOKING_NEGATIVE:
    case BS_CROSSOVER_POSITIVE:
    case BS_CROSSOVER_NEGATIVE:
        if (ShouldExitSkateBackwards()) {
            SwitchBackwards(this, false);
            eForwardSkateState forward;
            // As from the stand, but his travel heading is left alone here. The forward clip is
            // started at once because he is moving.
            if (absDiff <= kQuarterTurn) {
                m_aDesiredBodyDirection = Turned(m_aDesiredBodyDirection, kHalfTurn);
                forward = forwardStart();
            } else {
                m_nTurnHint = 0;
                forward = FS_STOP_OUT_OF_BACKWARDS;
            }
            NewStateMachine(SM_FORWARDSKATING, forward);
            NewAnimState(PickAnimOutOfExtraGlue(ForwardLookup[forward]), false, true);
            return;
        }
        // Checked before the looks and crossovers, so whatever follows can count on him wanting to
        // move.
        if (v <= STAND_DESIRED_SPEED) {
            state = BS_STANDING;
            break;
        }
        if (!HasPuck()) {
            // Without the puck he keeps his eyes on it, crossing over when
            // it goes off to one side.
            const bPolar* e = pPuck != nullptr ? TableEntry(this, pPuck->m_VThandle) : nullptr;
            if (e == nullptr)
                break;
            // How far the puck lies off the way his body faces, signed by side.
            const int a = Diff(e->a, m_aCurrentBodyDirection);
            // A look starts at 45 degrees and ends only inside EXIT_TURN_DELTA. Going from one
            // side to the other passes through plain backward skating.
            if (state == BS_SKATING && a <= -kEighthTurn)
                state = BS_LOOKING_NEGATIVE;
            else if (state == BS_SKATING && a >= kEighthTurn)
                state = BS_LOOKING_POSITIVE;
            else if (state == BS_LOOKING_POSITIVE && a < EXIT_TURN_DELTA)
                state = BS_SKATING;
            else if (state == BS_LOOKING_NEGATIVE && a > -EXIT_TURN_DELTA)
                state = BS_SKATING;
            break;
        }
        // A crossover begins in the branch below, when a carrier's travel has to turn by 33.75 to
        // 90 degrees across the ice. It plays at half time scale and links back into skating with
        // the puck.
        if (state == BS_CROSSOVER_POSITIVE || state == BS_CROSSOVER_NEGATIVE) {
            m_fAcceleration = g_fTuneStandStillAccel;
            if (pAnimations[0] != nullptr)
                pAnimations[0]->fTimeScale = 0.5f;
            if (v < STAND_DESIRED_SPEED) {
                state = BS_STANDING;
            } else {
                m_eNextAnim = PickAnimOutOfExtraGlue(BackwardsLookup[BS_SKATING_WITH_PUCK]);
                m_nNextStateVariable = BS_SKATING_WITH_PUCK;
            }
        } else if (state == BS_SKATING_WITH_PUCK && absDiff >= 6144 && absDiff < kQuarterTurn &&
                   AbsDiff(m_aDesiredDirection, around.attack) >= kEighthTurn &&
                   AbsDiff(around.attack, m_aCurrentBodyDirection) < kEighthTurn) {
            // A carrier facing up-ice cuts across with a crossover.
            if (AbsDiff(m_aDesiredDirection, Turned(around.attack, kQuarterTurn)) <= kEighthTurn)
                state = BS_CROSSOVER_POSITIVE;
            else if (AbsDiff(m_aDesiredDirection, Turned(around.attack, -kQuarterTurn)) <= kEighthTurn)
                state = BS_CROSSOVER_NEGATIVE;
        }
        break;

    case BS_STOP:
        // His course has come within 90 degrees of the wanted one, so the stop is cut short and he
        // skates off forwards.
        if (absDiff <= kQuarterTurn) {
            m_aDesiredBodyDirection = Turned(m_aDesiredBodyDirection, kHalfTurn);
            NewStateMachine(SM_FORWARDSKATING, FS_SKATING);
            return;
        }
        m_eNextAnim = PickAnimOutOfExtraGlue(ForwardLookup[FS_STANDING]);
        m_nNextStateVariable = FS_STANDING;
        bStopping = 1;
        fpAnimCleanupCallback = &tPerson::AfterBackwardsStop;
        break;

    case BS_TRANSITION_CCW:
    case BS_TRANSITION_CW:
        // A transition plays once and links into plain backward skating, whichever way he turned.
        m_eNextAnim = PickAnimOutOfExtraGlue(BackwardsLookup[BS_SKATING]);
        m_nNextStateVariable = BS_SKATING;
        break;

    default:
        state = BS_STANDING;
        break;
    }

    m_nStateVariable = state;
    // All rows use Joy_SkateBackwards, so the pad handler stays the same throughout this machine.
    m_pControllerContext = BackwardsLookup[state].ControllerContext;
    NewAnimState(PickAnimOutOfExtraGlue(BackwardsLookup[state]), false, true);
}

int tPlayer::ChooseDekeAnim()
{
    // With nobody to beat there is no angle to go by, and the first entry serves for either hand,
    // with or without the puck.
    if (m_pActionOpponent == nullptr)
        return dekeAnims[0];
    const bPolar* e = TableEntry(this, m_pActionOpponent->m_VThandle);
    // The unsigned wrap keeps the bearing relative to his body in 0 to 65535. Without a table row
    // it counts as dead ahead.
    const unsigned short a =
        e != nullptr ? static_cast<unsigned short>(e->a - m_aCurrentBodyDirection) : static_cast<unsigned short>(0);
    // The top three bits cut the circle into eight sectors of 45 degrees, 0 to 7.
    const int sector = a >> 13;
    // Bearing 20480 is sector 2; with handedness 1 and the puck the index is 4 + 1 + 16 = 21, the
    // counter-clockwise spin with the puck. The highest is 14 + 1 + 16 = 31, so the table must
    // keep its 32 entries in this order.
    const int index = 2 * sector + (bHandedness == 1 ? 1 : 0) + (HasPuck() ? 16 : 0);
    return dekeAnims[index];
}

int tSkater::ChooseGuardPuckAnim()
{
    if (ClockRunning(m_pGuardPuckComboClock)) {
        // A combo runs through the guards in order.
        const int previous = m_nGuardPuckAnim < 0 ? 0 : m_nGuardPuckAnim;
        // Wraps after the last guard: 0, 1, 2, 0. With nothing recorded yet it starts from entry
        // 1.
        m_nGuardPuckAnim = (previous + 1) % NUM_GUARD_ANIMS;
        return guardAnims[m_nGuardPuckAnim];
    }
    // A single guard is random and leaves m_nGuardPuckAnim as it was, so the next combo goes on
    // from the last combo step.
    return guardAnims[GameRandomDebug(NUM_GUARD_ANIMS, __FILE__, __LINE__)];
}

void tSkater::smGuardPuck()
{
    // Leaves the guard clip running and only queues what follows it, by the speed he has now.
    m_eNextAnim = CurrentSpeed(this) <= STAND_DESIRED_SPEED ? ANM_STAND : ANM_SKATE;
    // -1 makes the skating machine that takes over begin from its standing state.
    m_nNextStateVariable = -1;
}

void tSkater::smDeke()
{
    m_eNextAnim = CurrentSpeed(this) <= STAND_DESIRED_SPEED ? ANM_STAND : ANM_SKATE;
    // As after a guard, the follow-up is refreshed on each run, so it fits his speed at the end of
    // the deke.
    m_nNextStateVariable = -1;
}

// Queues what comes after a fall or stumble and touches nothing that is playing. States not named
// here get no successor from this method.
void tSkater::smFalldown()
{
    const int state = m_nStateVariable;
    if (state == HS_GET_UP_FROM_BACK || state == HS_GET_UP_FROM_STOMACH) {
        m_eNextAnim = ANM_STAND;
        m_nNextStateVariable = -1;
        // Getting up ends the action when the clip links. A stumble queues the stand as well but
        // does not ask for this by itself.
        m_bClearActionOnLink = 1;
    } else if (state == HS_STUMBLE) {
        m_eNextAnim = ANM_STAND;
        m_nNextStateVariable = -1;
    }
    // The tired get-up that follows a tiring fall is the last of it: he is
    // back on his skates when it links.
    if (m_eCurrentAction == A_FALLDOWN && m_nNextActionSubState == 1)
        m_bClearActionOnLink = 1;
    // Set in every state of the fall, so the pad stays with the falling handler until he is up.
    m_pControllerContext = &tPlayer::Joy_Falling;
}

void tSkater::smFaceoff()
{
}

// Two chains of two states share this machine: going off leads to sat on the bench, coming on to
// landed on the ice. Board collisions are off during the hop, so that he can cross, and each final
// state turns them on again.
void tPlayer::smHopOverBoards()
{
    switch (m_nStateVariable) {
    case HOB_GOING_OFF:
        // Going off: he sits down on the far side and the bench takes him.
        bCanCollideWithBoards = 0;
        m_eNextAnim = ANM_BNCH_SIT_ON_BENCH;
        m_nNextStateVariable = HOB_SAT_ON_BENCH;
        // The action must outlast the link, because the second state still has work to do.
        m_bClearActionOnLink = 0;
        m_pControllerContext = &tPlayer::Joy_Falling;
        break;
    case HOB_COMING_ON:
        // Coming on: he lands and stands on the ice.
        bCanCollideWithBoards = 0;
        m_eNextAnim = ANM_STAND;
        m_nNextStateVariable = HOB_LANDED_ON_ICE;
        m_bClearActionOnLink = 0;
        m_pControllerContext = &tPlayer::Joy_Falling;
        break;
    case HOB_SAT_ON_BENCH:
        // The bench takes him first and then he leaves the physics engine. A player without a team
        // skips only the first step.
        if (m_pTeam != nullptr)
            m_pTeam->AddPlayerToBench(this);
        DisconnectFromPhysicsEngine();
        bCanCollideWithBoards = 1;
        break;
    case HOB_LANDED_ON_ICE:
        bCanCollideWithBoards = 1;
        // The first state kept the action alive across the link, so it is ended by hand here, once
        // he is on the ice.
        m_eCurrentAction = A_NONE;
        m_bTurboAction = 0;
        break;
    default:
        break;
    }
}

namespace {

// The bench's choice for a figure, or 0 when it has none or no bench.
int BenchAnimation(const tPlayer* p, eBenchState state, int count)
{
    if (p->m_pTeam == nullptr || p->m_pTeam->m_pBench == nullptr)
        return 0;
    const int index = p->m_pTeam->m_pBench->GetAnimation(state);
    // An index out of range becomes 0 rather than reading past the end of the caller's table.
    return index > 0 && index < count ? index : 0;
}

}  // namespace

// Alternates between the resting clip and one chosen by the bench. In state 0 it asks the bench,
// plays the answer and stores the index as the state; in any other state it queues the rest and
// state 0.
void tPlayer::smBenchSit()
{
    // A state left by another machine, or -1, counts as resting.
    if (m_nStateVariable < 0 || m_nStateVariable >= NUM_BENCH_SIT_ANIMS)
        m_nStateVariable = 0;
    if (m_nStateVariable != 0) {
        m_eNextAnim = benchSitAnims[0];
        m_nNextStateVariable = 0;
        return;
    }
    const int index = BenchAnimation(this, BNCH_SITTING, NUM_BENCH_SIT_ANIMS);
    NewAnimState(benchSitAnims[index], false, true);
    // If the bench chose 0 he stays in the resting state, and the bench is asked again on the next
    // run.
    m_nStateVariable = index;
}

// Works like smBenchSit with the standing table, except that an answer of 0 changes nothing.
void tPlayer::smBenchStand()
{
    if (m_nStateVariable < 0 || m_nStateVariable >= NUM_BENCH_STAND_ANIMS)
        m_nStateVariable = 0;
    if (m_nStateVariable != 0) {
        m_eNextAnim = benchStandAnims[0];
        m_nNextStateVariable = 0;
        return;
    }
    const int index = BenchAnimation(this, BNCH_STANDING, NUM_BENCH_STAND_ANIMS);
    // Entry 0 is the seated clip, so with no cheer to play he keeps the animation he has instead
    // of having it started again.
    if (index == 0)
        return;
    NewAnimState(benchStandAnims[index], false, true);
    m_nStateVariable = index;
}
