// The skater's set pieces: lining up for a faceoff, the centre's draw and
// his shot straight off the drop, and going down to block a shot.

#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/skater.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/pad/GlobalPad.h"
#include "bWare/inc/bMath.h"

// Takes a skater through faceoffs and shot blocks. For a faceoff he is stood still with his action
// state cleared and given an idle pose by position; the draw or shot method then works from the
// animation frame and the puck's owner to decide whether to wait, take the puck or, in a draw,
// pass it. A block is chosen once in InitiateBlockShot, which leaves drop or slide in
// m_nActionTemp and the table row in m_nStateVariable for aBlockShot to read. Both pieces use
// m_pActionClock: it holds back a computer centre and keeps a computer blocker down.
const tBlockShotGlue g_BlockShotGlue[NUM_BLOCK_SHOT_ROWS] = {
    {ANM_BLOCK_SHOT_DOWN_1200, ANM_BLOCK_SHOT_IDLE_1200, ANM_BLOCK_SHOT_UP_1200},
    {ANM_BLOCK_SHOT_DOWN_0900, ANM_BLOCK_SHOT_IDLE_0900, ANM_BLOCK_SHOT_UP_0900},
    {ANM_BLOCK_SHOT_DOWN_0300, ANM_BLOCK_SHOT_IDLE_0300, ANM_BLOCK_SHOT_UP_0300},
};
// A slide has no idle or get-up animation, hence the -1 entries; aBlockShot must not pass them on,
// and it skips the hold for a slide.
const tBlockShotGlue g_BlockShotSlideGlue[NUM_BLOCK_SHOT_ROWS] = {
    {ANM_BLOCK_SHOT_SLIDE_LEFT, -1, -1},
    {ANM_BLOCK_SHOT_SLIDE_LEFT, -1, -1},
    {ANM_BLOCK_SHOT_SLIDE_RIGHT, -1, -1},
};
// Swaps the two side rows and leaves the front row alone, for players whose bHandedness is 1.
const int g_MapBlockShotLeftToRight[NUM_BLOCK_SHOT_ROWS] = {0, 2, 1};

namespace {

// The draw reaches the puck on this frame; the shot, swinging through, later.
constexpr float kDrawPickupFrame = 3.0f;
constexpr float kDrawReleaseFrame = 7.0f;
constexpr float kShotPickupFrame = 7.0f;
// A puck still higher than this is still falling from the referee's hand.
constexpr float kDrawReachHeight = 0.3f;
// Lower than the draw's limit, so a puck at 0.2 can already be drawn back but not yet shot.
constexpr float kShotReachHeight = 0.1f;

int FaceoffIdle(const tPlayer& p)
{
    return p.m_pTeam != nullptr && p.m_pTeam->m_nDirection == 1 ? ANM_FACE_IDLE_01 : ANM_FACE_IDLE_02;
}

// The puck as the referee dropped it: loose and nobody's yet.
bool DroppedPuckUntouched(const tPuck* puck)
{
    // The previous owner is tested too, so a puck that one centre has taken and lost no longer
    // counts as freshly dropped.
    return tGame::ePlaySubState == PSS_DOING_FACEOFF && puck != nullptr && puck->pOwner == nullptr &&
           puck->m_pPrevOwner == nullptr;
}

bool IsHockeySchool()
{
    return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
}

}  // namespace

// The extra skater is put midway between the two defencemen, so they must already stand on their
// spots; if either is missing he stays where he is. Defencemen at x -4 and 6 put him at x 1.
void tSkater::WarpToFaceoff()
{
    if (m_ePreferredPosition == pExtraSkater && m_pTeam != nullptr) {
        tPlayer* left = m_pTeam->GetPlayerFromPosition(pLeftDef);
        tPlayer* right = m_pTeam->GetPlayerFromPosition(pRightDef);
        if (left != nullptr && right != nullptr) {
            const bVector4& a = left->Current().a.v4Position;
            const bVector4& b = right->Current().a.v4Position;
            Teleport(bVector3(0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.0f));
            // He skipped the skate that turns the others up the ice, so he
            // is turned to the end his side attacks here.
            const unsigned short facing = m_pTeam->m_nDirection == 1 ? 0x4000 : 0xC000;
            SetOrientationT1(facing);
            m_aDesiredBodyDirection = facing;
            m_aDesiredDirection = m_aActualDirection = facing;
        }
    }
    m_eCurrentDesire = D_FACEOFF;
    m_eCurrentAction = A_NONE;
    m_eNextAction = A_NONE;
    m_bTurboAction = 0;
    SetVelocity(bVector3(0.0f, 0.0f, 0.0f));
    m_nActionSubState = 0;
    // A computer centre's draw or shot returns at once while this clock is still on.
    RestartClock(m_pActionClock, 0.5f);
    m_fDesiredSpeed = 0.0f;
    // Read after the teleport, so that the place he wants to be is his new spot and he does not
    // skate back to the old one.
    const bVector4& at = Current().a.v4Position;
    m_vDesiredXY = bVector2(at.x, at.y);
    // Nobody may knock the puck about before it is dropped.
    bCanCollideWithPuck = 0;
}

void tSkater::SetFaceoffIdleAnimation()
{
    int anim;
    switch (m_ePosition) {
    case pCentre:
        anim = FaceoffIdle(*this);
        break;
    case pRightWing:
        anim = ANM_FACE_IDLE_03;
        break;
    case pLeftWing:
    case pRightDef:
        anim = ANM_FACE_IDLE_04;
        break;
    default:
        anim = ANM_FACE_IDLE_05;
        break;
    }
    NewAnimState(anim, true, true);
}

void tSkater::aFaceoffDraw()
{
    // A computer centre waits for the referee's hand a moment, as a man would.
    if (m_pController == nullptr && m_pActionClock->eStatus == CLOCK_ON)
        return;
    NewAnimState(ANM_FACE_DRAW, false, true);
    m_eNextAnim = FaceoffIdle(*this);
    m_nNextStateVariable = -1;
    m_pControllerContext = nullptr;
    tPuck* puck = pPuck;
    if (DroppedPuckUntouched(puck) && CheckTriggerGreaterThan(kDrawPickupFrame)) {
        if (puck->Current().v4Position.z <= kDrawReachHeight)
            PickupPuck(puck, false);
        // Returns whether or not he got the puck. If it was too high he tries again on the next
        // call; if he took it, the ownership test above fails next time and the release below gets
        // its turn.
        return;
    }
    if (puck != nullptr && puck->pOwner != nullptr && puck->pOwner != this && !HasPuck())
        m_pControllerContext = &tPlayer::Joy_Falling;
    if (puck != nullptr && puck->pOwner == this && CheckTriggerGreaterThan(kDrawReleaseFrame)) {
        // A human aims the draw with his stick; otherwise it goes straight
        // back between his legs, his heading mirrored in x.
        bPolar stick{0.0f, 0};
        // In a tutorial game the stick is ignored. The fallback negates the heading: a centre
        // facing 0x4000, up the rink, sends the puck at 0xC000, straight down it.
        if (m_pController != nullptr && m_pController->GetShotDirection(&stick) && !IsHockeySchool())
            m_aPassDirection = stick.a;
        else
            m_aPassDirection = static_cast<unsigned short>(-m_aCurrentBodyDirection);
        m_pPassTarget = PickPassReceiverFaceoff();
        FaceoffPass();
        m_pControllerContext = &tPlayer::Joy_Passing;
    }
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

void tSkater::aFaceoffShoot()
{
    if (m_pController == nullptr && m_pActionClock->eStatus == CLOCK_ON)
        return;
    NewAnimState(ANM_FACE_SHOOT, false, true);
    m_eNextAnim = FaceoffIdle(*this);
    m_nNextStateVariable = -1;
    m_pControllerContext = nullptr;
    tPuck* puck = pPuck;
    if (DroppedPuckUntouched(puck) && CheckTriggerGreaterThan(kShotPickupFrame)) {
        // The win is posted only when the pickup succeeds; a refused pickup leaves the puck loose
        // and is tried again on the next call.
        if (puck->Current().v4Position.z <= kShotReachHeight && PickupPuck(puck, false))
            PostWinsDraw(*this, nullptr);
        return;
    }
    if (puck != nullptr && puck->pOwner != nullptr && puck->pOwner != this && !HasPuck())
        m_pControllerContext = &tPlayer::Joy_Falling;
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}

// Picks the block from v, the offset to the shot corridor: up to 1.0 away he drops where he is,
// farther off he slides. With no corridor found he keeps the defaults, a slide from row 0, and his
// desired direction and destination stay as they were.
void tSkater::InitiateBlockShot()
{
    m_eCurrentAction = A_BLOCKSHOT;
    m_nStateVariable = 0;
    m_bTurboAction = 0;
    int slide = 1;
    int row = 0;
    const tBlockShotGlue* table = g_BlockShotSlideGlue;
    bVector2 v(0.0f, 0.0f);
    if (CalcDistance2ShotCorridor(v)) {
        if (std::hypot(v.x, v.y) <= 1.0f) {
            table = g_BlockShotGlue;
            slide = 0;
        } else {
            // The 16-bit cast makes the difference wrap to the shorter turn: bearing 0x1000
            // against heading 0xF000 gives 0x2000, so row 1. More than a quarter turn either way
            // stays on row 0.
            const int off = static_cast<int16_t>(static_cast<unsigned short>(bATan(v.x, v.y) - m_aCurrentBodyDirection));
            if (off < 0 && off >= -0x4000)
                row = 2;
            else if (off > 0 && off <= 0x4000)
                row = 1;
        }
        // He turns to face the shot coming at him.
        bVector2 shot(0.0f, 0.0f);
        // A loose puck is judged by its own velocity. A carried one is taken to be coming along
        // the line from the puck to his net, or along the carrier's velocity if there is no net.
        if (pPuck != nullptr) {
            const bVector4& at = pPuck->Current().v4Position;
            tNet* own = GetMyNet();
            if (pPuck->pOwner == nullptr) {
                shot = bVector2(pPuck->Current().v4Velocity.x, pPuck->Current().v4Velocity.y);
            } else if (own != nullptr) {
                const bVector4& n = own->Current().v4Position;
                shot = bVector2(n.x - at.x, n.y - at.y);
            } else {
                const bVector4& cv = pPuck->pOwner->Current().b.v4Velocity;
                shot = bVector2(cv.x, cv.y);
            }
        }
        // Half a turn added to the shot's direction, wrapping at 16 bits: a shot travelling at
        // 0xC000 has him face 0x4000.
        m_aDesiredBodyDirection = static_cast<unsigned short>(bATan(shot.x, shot.y) + 0x8000);
        const bVector4& me = Current().a.v4Position;
        m_vDesiredXY = bVector2(me.x + v.x, me.y + v.y);
    }
    if (bHandedness == 1)
        row = g_MapBlockShotLeftToRight[row];
    NewAnimState(table[row].LeftDown, false, true);
    m_nActionTemp = slide;
    m_nActionSubState = 0;
    RestartClock(m_pActionClock, 1.0f);
    NewStateMachine(SM_NONE, row);
    m_nStateVariable = row;
}

void tSkater::aBlockShot()
{
    // A state variable outside the table falls back to row 0 rather than reading past its end.
    const tBlockShotGlue& row = g_BlockShotGlue[m_nStateVariable >= 0 && m_nStateVariable < NUM_BLOCK_SHOT_ROWS
                                                    ? m_nStateVariable
                                                    : 0];
    const bool human = m_pController != nullptr;
    const bool holdingButton = human && m_pController->IsPressed(PAD_BLOCKPUCK);
    if (m_nActionTemp == 1) {
        m_eNextAnim = ANM_STAND;
        m_nNextStateVariable = 0;
    } else {
        // The computer's test draws from the match's stream: it is asked
        // only while he holds.
        bool stayDown = true;
        // ShouldBlockShot stands first so that it is asked on each holding call, even while the
        // clock runs; swapping the two would change how many numbers are drawn from the match's
        // stream. The clock keeps him down until the second started in InitiateBlockShot is over,
        // whatever the test says.
        if (m_nActionSubState == 2)
            stayDown = human ? holdingButton : (ShouldBlockShot() || m_pActionClock->eStatus != CLOCK_DONE);
        BlockDownHoldUp(row.LeftIdle, row.LeftUp, human && !holdingButton, stayDown);
    }
    if (pPuck != nullptr) {
        const bVector4& at = pPuck->Current().v4Position;
        SetObjectOfInterest(bVector3(at.x, at.y, at.z), 22755);
    }
    m_pControllerContext = &tPlayer::Joy_Falling;
    CallControllerContext();
    TurnBodyToDesired(gfElapsedTime);
}
