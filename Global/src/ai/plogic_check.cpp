// Checking: who may be checked, whom a checker goes for, how a computer
// skater and a goalie decide to check and with what, and the body check
// itself: the lunge at the target, the checker's frames while it plays, and
// the hip check and grab from behind that two players play as one paired
// animation.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/control.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/ai/skater.h"
#include "Global/src/ai/smachine.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/phobject/Rink.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/tutorial/Tutorial.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// The regular check swings the shoulder round at a man beside him; ahead he
// goes in with the stick across.
const tBodyCheckGlue gRegularBodyChecks[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_CROSSCHECK_1200_PHASE_L, ANM_CROSSCHECK_1200_PHASE_R, 0, 0.0f, 11.0f},
    {ANM_BODYCHECK_0900_PHASE_L, ANM_BODYCHECK_0900_PHASE_R, -16384, 0.0f, 9.0f},
    {ANM_BODYCHECK_0900_PHASE_L, ANM_BODYCHECK_0900_PHASE_R, -16384, 0.0f, 9.0f},
    {ANM_BODYCHECK_0300_PHASE_L, ANM_BODYCHECK_0300_PHASE_R, 16384, 0.0f, 9.0f},
};
// Quarter and skating phase make no difference here, as each entry plays the same cross-check.
// With no angle adjustment the body turns to face straight along the lunge.
const tBodyCheckGlue gStandingBodyChecks[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_CROSSCHECK_STANDING, ANM_CROSSCHECK_STANDING, 0, 0.0f, 6.0f},
    {ANM_CROSSCHECK_STANDING, ANM_CROSSCHECK_STANDING, 0, 0.0f, 6.0f},
    {ANM_CROSSCHECK_STANDING, ANM_CROSSCHECK_STANDING, 0, 0.0f, 6.0f},
    {ANM_CROSSCHECK_STANDING, ANM_CROSSCHECK_STANDING, 0, 0.0f, 6.0f},
};
// One animation serves both skating phases. The side entries keep the regular check's quarter-turn
// adjustments, so the shoulder leads there too.
const tBodyCheckGlue gBoardBodyChecks[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_BOARDCHECK_1200, ANM_BOARDCHECK_1200, 0, 0.0f, 10.0f},
    {ANM_BOARDCHECK_0900, ANM_BOARDCHECK_0900, -16384, 0.0f, 10.0f},
    {ANM_BOARDCHECK_0900, ANM_BOARDCHECK_0900, -16384, 0.0f, 10.0f},
    {ANM_BOARDCHECK_0300, ANM_BOARDCHECK_0300, 16384, 0.0f, 10.0f},
};
// The goalie's checks count over the whole animation: his hit is found by
// his own hands meeting the man, not by the body contact.
const tBodyCheckGlue gGoalieCreaseBodyChecks[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_GCHECK_FORWARDS, ANM_GCHECK_FORWARDS, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_BLOCKER_SIDE, ANM_GCHECK_BLOCKER_SIDE, 0, 0.0f, 1000.0f},
};
// Differs from the crease table only in the forward entry, which dives. A man to the side gets the
// same check near or far.
const tBodyCheckGlue gGoalieCreaseFarChecks[NUM_BODY_CHECK_QUADRANTS] = {
    {ANM_GCHECK_DIVE_FORWARDS, ANM_GCHECK_DIVE_FORWARDS, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_GLOVE_SIDE, ANM_GCHECK_GLOVE_SIDE, 0, 0.0f, 1000.0f},
    {ANM_GCHECK_BLOCKER_SIDE, ANM_GCHECK_BLOCKER_SIDE, 0, 0.0f, 1000.0f},
};
// Swaps the two side quarters and leaves front and back alone. It is applied when bHandedness is
// 1, and LungeAtBodyCheckTarget flips the sign of angleAdj in the same case, so the two must
// change together.
const int gMapHitsLeftToRight[NUM_BODY_CHECK_QUADRANTS] = {0, 3, 2, 1};

// The man's own speed, not the checker's, must be at or under this for a grab from behind.
float g_fGrabMaxSpeed = 5.0f;
// The two reset times are the ends of a straight line over the difficulty share. Halfway up the
// scale the cool-down is 1.85 s before the settings take their part off.
float g_fCheckResetTimeLowDifficulty = 3.5f;
float g_fCheckResetTimeHighDifficulty = 0.2f;
float gGoalieBigStumbleIntensity = 700.0f;
// The poke and dive ranges are compared with the puck's distance after look-ahead, and each is
// first shortened by a small random amount in ShouldCheck.
float gGMaxPokeCheckRange1200 = 1.8f;
float gGMaxPokeCheckRangeSide = 1.8f;
float gGMaxDivePokeCheckRange1200 = 1.95f;
float gGMaxDivePokeCheckRangeAngle = 2.55f;
float gGMaxBodyCheckRange = 1.85f;

namespace {

using plogic::EntryToPlayer;
using plogic::EntryToPuck;
using plogic::Planar;
using plogic::PlanarVelocity;

// A target is reached within this look-ahead, and the lunge aims this far
// ahead of him.
constexpr float kReachTime = 0.15f;
// Taken off the carrier's distance when targets are scored: a carrier 3 m away scores 1.5 and is
// picked over another man at 2 m.
constexpr float kCarrierBonus = 1.5f;
constexpr float kNoCandidate = 1000.0f;
// Angles count 65536 to the full turn, so a skater picks targets up to 90 degrees either side of
// his body direction, and a goalie as target must be within 45.
constexpr int kConeHalfWidth = 0x4000;
constexpr int kGoalieConeHalfWidth = 0x2000;
// The stick can add at most 45 degrees to each side of the cone, giving 135 for skaters and 90 for
// goalies.
constexpr int kStickBonusMax = 0x2000;
// A skater refuses a man behind his shoulder; the poke reaches a little
// further round.
constexpr int kCheckAngle = 0x4000;
// About 101 degrees, against the 90 of kCheckAngle.
constexpr int kPokeAngle = 18432;
constexpr float kPokeLookAhead = 0.2f;
// Kept squared so that the poke test needs no root: the reach is 3 m.
constexpr float kPokeReachSquared = 9.0f;
// The distance bands of the check against a carrier.
constexpr float kCloseBand = 1.5f;
// The bands are half open: under 1.5, 1.5 up to 2.5, and 2.5 up to 3. A carrier at 3 m or beyond
// gets no check at all.
constexpr float kMidBand = 2.5f;
constexpr float kFarBand = 3.0f;
constexpr float kConfirmBodyRange = 2.5f;
constexpr float kGuardPuckTurned = 0.25f;
constexpr float kSchoolRefusalTime = 0.3f;
constexpr float kSchoolCheckTime = 0.7f;
// A refused check is not considered again for 1.5 s at difficulty share 0, falling in a straight
// line to 0.2 s at share 1.
constexpr float kRefusalTimeBase = 1.5f;
constexpr float kRefusalTimeSpan = 1.3f;
constexpr float kInterferenceFreeDistance = 8.0f;
constexpr float kInterferenceChance = 50.0f;
// The goalie's surroundings and reach.
constexpr float kSupportRadius = 6.0f;
// Starting value for both nearest distances, so with nobody found the two compare equal.
constexpr float kNoOpponent = 99.9f;
constexpr float kGoalieLookAhead = 0.1f;
constexpr int kGoalieFacingPuck = 12288;
constexpr int kStraightOut = 4096;
constexpr int kDiveLine = 2048;
constexpr int kPokeFan = 24576;
constexpr int kGoalieBodyCheckAngle = 0x2000;
constexpr float kGoalieDiveCoolDown = 0.1f;
constexpr float kGoalieCheckTargetMaxSideSpeed = 2.5f;
constexpr float kGoalieCheckMinClosing = 1.0f;
constexpr float kGoalieWristWrapFresh = 60.0f;
constexpr float kLoosePuckNetDistance = 1.5f;
constexpr float kLoosePuckMaxHeight = 0.2f;
constexpr float kLoosePuckMaxSpeed = 10.0f;
constexpr float kLoosePuckReach = 2.0f;
constexpr int kLoosePuckAngle = 0x4000;
constexpr float kGoalieInPositionPokeFree = 2.0f;
// The lunge.
constexpr float kBackwardsLungeSpeed = 6.0f;
constexpr float kLungeHittingPowerShare = 0.4f;
// A board check needs the boards this near and the man between him and them.
constexpr float kBoardCheckDistance = 2.5f;
constexpr int kBoardCheckAngle = 0x2000;
// The linked checks.
constexpr float kLinkedCheckReach = 2.0f;
// The window runs 45 degrees either side of 16384, the direction of positive y, once the heading
// has been multiplied by the team's direction.
constexpr int kUpIceLow = 8192;
constexpr int kUpIceHigh = 24576;
// About 150 degrees between the two body directions, so nearly head on. kSameWay is 45 degrees and
// kGrabAngle about 60.
constexpr int kFacingEachOther = 27305;
constexpr int kSameWay = 8192;
constexpr int kGrabAngle = 10922;
// The goalie's hands reach the man's shoulders.
constexpr float kGoalieReachSquared = 0.25f;
constexpr float kGoalieCheckPuckPush = 8.0f;
constexpr float kGoalieCheckStartFrame = 2.5f;
// The head turns this far to watch the man he checks.
constexpr unsigned short kHeadTurnLimit = 22755;
constexpr unsigned int kHitAttemptLevel = 100;

// Turns a level into a share of the maximum, 0 at level 0 and 1 at the top, for interpolating the
// times between checks.
float DifficultyShare(int level) { return static_cast<float>(level) / static_cast<float>(gDifficultyLevelMax); }

bool InHockeySchool() { return pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL; }

// Gives -1 outside the school or when the cast fails, so callers can compare the result with a
// lesson without first asking what kind of game it is.
int Lesson()
{
    if (!InHockeySchool())
        return -1;
    const tTutorial* school = dynamic_cast<const tTutorial*>(pTheGame);
    return school != nullptr ? school->eTutorialType : -1;
}

const tGameSettings* Settings()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    return game != nullptr ? game->GetGameSettings() : nullptr;
}

// Falls back on the defaults when there is no game database or no settings, so callers can use the
// reference without a null test.
const tAdvancedSettings& Advanced()
{
    const tGameSettings* s = Settings();
    return s != nullptr ? s->advanced : gDefaultAdvancedSettings;
}

// Missing settings count as penalties off, which also switches off the restraint shown to pass
// receivers in ShouldCheck.
bool PenaltiesOn()
{
    const tGameSettings* s = Settings();
    return s != nullptr && s->penalties == 1;
}


// The null test on the man matters: a loose puck has a null owner, which would otherwise match a
// null man.
bool Carries(const tPlayer* p) { return pPuck != nullptr && p != nullptr && pPuck->pOwner == p; }

bool PassGoingTo(const tPlayer* p)
{
    return pPuck != nullptr && pPuck->IsPassInProgress() && pPuck->m_pPassTarget == p;
}

// How fast two things close on each other (m/s, positive approaching): the
// position table's, else from their positions and velocities.
float Closing(int from, const bVector2& a, const bVector2& va, int to, const bVector2& b, const bVector2& vb)
{
    // The table can only answer for a pair when both handles are registered, so a single
    // unregistered one sends the whole pair to the calculation below.
    if (pVtab != nullptr && pVtab->IsRegistered(from) && pVtab->IsRegistered(to))
        return pVtab->GetClosingSpeedEntry(from, to);
    // The unit vector from the first to the second. Each velocity's part along it is taken and the
    // difference is the closing speed: 5 m/s towards a man who moves away at 2 gives 3.
    bVector2 u(b.x - a.x, b.y - a.y);
    bNormalize(&u, &u);
    return (va.x * u.x + va.y * u.y) - (vb.x * u.x + vb.y * u.y);
}

float ClosingSpeed(tPlayer* from, tPlayer* to)
{
    return Closing(from->m_VThandle, Planar(*from), PlanarVelocity(*from), to->m_VThandle, Planar(*to),
                   PlanarVelocity(*to));
}

float ClosingSpeedToPuck(tPlayer* from)
{
    const bVector4& at = pPuck->Current().v4Position;
    const bVector4& v = pPuck->Current().v4Velocity;
    return Closing(from->m_VThandle, Planar(*from), PlanarVelocity(*from), pPuck->m_VThandle, bVector2(at.x, at.y),
                   bVector2(v.x, v.y));
}

// Skating backwards he gives ground: only the man's own speed towards him
// closes the gap. Forwards, the pair's closing speed.
float CheckClosingSpeed(tPlayer* checker, tPlayer* target)
{
    // A checker facing forwards uses the pair's speed. The backwards case below leaves his own
    // velocity out, since it would count as opening the gap.
    if (!checker->m_bBackwards)
        return ClosingSpeed(checker, target);
    const bVector2 a = Planar(*checker), b = Planar(*target);
    bVector2 u(b.x - a.x, b.y - a.y);
    bNormalize(&u, &u);
    const bVector2 v = PlanarVelocity(*target);
    // The vector points from checker to man, so a man coming at him has a negative part along it.
    // The minus sign makes approaching positive again, as in Closing.
    return -(u.x * v.x + u.y * v.y);
}

// Whether the man is in reach: within range now, or closing fast enough to
// be within it in the look-ahead.
bool InReach(float distance, float closing, float range)
{
    // Starting at the limit makes the strict comparison fail when the two are hardly closing,
    // leaving the distance test to decide. With a range of 2 m, a man 3 m away closing at 10 m/s
    // takes 0.1 s and is in reach; at 5 m/s he takes 0.2 s and is not.
    float t = kReachTime;
    if (closing > 0.01f)
        t = (distance - range) / closing;
    return t < kReachTime || distance <= range;
}

// Packs team and roster number into one integer: number 12 of team 1 becomes 268. The two parts
// stay separable while roster numbers are below 256.
int EventName(const tPlayer& p) { return p.nRosterNumber + 256 * p.nTeamType; }

void PlayHitAttempted(tPlayer& checker)
{
    if (pSndFX == nullptr)
        return;
    const bVector4& at = checker.Current().a.v4Position;
    pSndFX->PlaySoundEffect(ET_SE_HIT_ATTEMPTED, bVector3(at.x, at.y, at.z), kHitAttemptLevel,
                            checker.nRosterNumber, checker.nTeamType);
}

void PostBodyCheckInitiated(tPlayer& checker)
{
    // PostEvent can hand back null, in which case the event is dropped and the check itself goes
    // on.
    tEvent* e = PostEvent(ET_BODY_CHECK_INITIATED);
    if (e == nullptr)
        return;
    e->Team = checker.nTeamType;
    e->Players[0] = checker.nRosterNumber;
    e->d.EightBytes[0] = static_cast<unsigned char>(checker.GetUserNumber());
}

// The target comes first and the checker second, in the players and in the user-number bytes
// alike. PostBodyCheckInitiated differs: its first player is the checker, with a plain roster
// number.
void PostHitSucceeded(tPlayer& checker, tPlayer& target)
{
    tEvent* e = PostEvent(ET_HIT_SUCCEEDED);
    if (e == nullptr)
        return;
    e->SubType = 0;
    e->SubType2 = 0;
    e->Team = checker.nTeamType;
    const bVector4& at = checker.Current().a.v4Position;
    e->v3Location = bVector3(at.x, at.y, at.z);
    e->Players[0] = EventName(target);
    e->Players[1] = EventName(checker);
    e->d.EightBytes[0] = static_cast<unsigned char>(target.GetUserNumber());
    e->d.EightBytes[1] = static_cast<unsigned char>(checker.GetUserNumber());
}

float GameClockCounter() { return tGame::pGameClock != nullptr ? tGame::pGameClock->counter : 0.0f; }

// The paired animations of a linked check: the checker's and the target's.
struct tLinkedPair {
    // A thrower of 0 stands for no pair, so callers test this field before using either animation.
    int thrower;
    int receiver;
};
constexpr tLinkedPair kHipCheck0300 = {ANM_THROW_HIPCHECK_0300, ANM_RECEIVE_HIPCHECK_0300};
constexpr tLinkedPair kHipCheck0900 = {ANM_THROW_HIPCHECK_0900, ANM_RECEIVE_HIPCHECK_0900};
constexpr tLinkedPair kGrab0300 = {ANM_GRAB_FROM_BEHIND_0300, ANM_RECEIVE_GRAB_FROM_BEHIND_0300};
constexpr tLinkedPair kGrab0900 = {ANM_GRAB_FROM_BEHIND_0900, ANM_RECEIVE_GRAB_FROM_BEHIND_0900};

// The pair that fits, or a null thrower.
tLinkedPair ChooseLinkedPair(tPlayer& checker, tPlayer& target)
{
    const bPolar e = EntryToPlayer(&checker, &target);
    // Signed angle from the checker's body direction to the man. Its sign picks the side and, with
    // handedness, which of the two clips plays.
    const int rel = bAngleDelta(e.a, checker.m_aCurrentBodyDirection);
    const int facing = bAngleDistance(target.m_aCurrentBodyDirection, checker.m_aCurrentBodyDirection);
    // A team direction of -1 negates the heading, so 49152 becomes 16384 and one window serves
    // both ends of the rink. Without a team the heading is taken as it is.
    const int direction = target.m_pTeam != nullptr ? target.m_pTeam->m_nDirection : 1;
    const unsigned short heading = static_cast<unsigned short>(target.m_aActualDirection * direction);
    const bool left = checker.bHandedness != 1;
    if (e.r > kLinkedCheckReach)
        return {0, 0};
    // The hip check wants the man heading up ice in his own team's direction, the two nearly face
    // to face, and the man 30 to 120 degrees off to one side. A man straight ahead fits neither
    // range.
    if (heading >= kUpIceLow && heading <= kUpIceHigh && facing >= kFacingEachOther) {
        if (rel >= -21844 && rel < -5460)
            return left ? kHipCheck0300 : kHipCheck0900;
        if (rel >= 5461 && rel < 21845)
            return left ? kHipCheck0900 : kHipCheck0300;
    }
    // The grab asks for the opposite: a slow man facing much the same way, within 60 degrees of
    // straight ahead, so the checker is behind him. The facing limits of the two checks do not
    // overlap, so a pair can never fit both.
    if (target.Current().fSpeed <= g_fGrabMaxSpeed && facing <= kSameWay) {
        if (rel >= 0 && rel <= kGrabAngle)
            return left ? kGrab0900 : kGrab0300;
        if (rel >= -kGrabAngle && rel < 0)
            return left ? kGrab0300 : kGrab0900;
    }
    return {0, 0};
}

// Run once for each of the two players with the roles swapped, so both hold a link to the other
// and both leave the action when their own half links.
void StartLinkedHalf(tPlayer& p, tPlayer& partner, int anim)
{
    p.m_eCurrentAction = A_LINKED_ANIMATION;
    p.m_bTurboAction = 0;
    p.m_pLinkedPerson = &partner;
    p.NewStateMachine(SM_NONE, 0);
    // The machine may already have been none; the half must still end on
    // its link.
    p.m_nStateVariable = 0;
    p.m_bClearActionOnLink = 1;
    p.NewAnimState(anim, false, true);
    // The two bodies are animated as one, so collisions with other players are switched off for
    // each half while it plays.
    p.bCanCollideWithBipeds = 0;
}

// The goalie's side as his neighbours on the ice see it.
struct tGoalieSurroundings {
    int mates;           // his skaters within 6 m, inside the goal lines
    // Counts only mates who pass the same two tests as mates above, and stays at kNoOpponent when
    // none does.
    float nearestMate;
    float nearestOpponent;  // not counting the carrier
};

// Reads m_pTeam without a test, so the caller must have made sure of it, as the goalie's
// ShouldCheck does before it gets here.
tGoalieSurroundings Surroundings(tGoalie& g)
{
    tGoalieSurroundings s{0, kNoOpponent, kNoOpponent};
    const tTeam* side = g.m_pTeam;
    for (int i = 0; i < side->m_nNumOnIceSkaters && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* mate = side->m_aNowPlaying[i];
        if (mate == nullptr || mate == &g)
            continue;
        const float r = EntryToPlayer(&g, mate).r;
        if (r < kSupportRadius && std::fabs(mate->Current().a.v4Position.y) < RINK_GOAL_LINE_Y) {
            ++s.mates;
            s.nearestMate = std::min(s.nearestMate, r);
        }
    }
    const tTeam* them = side->m_pOtherTeam;
    for (int i = 0; them != nullptr && i < them->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* opponent = them->m_aNowPlaying[i];
        if (opponent == nullptr || Carries(opponent))
            continue;
        s.nearestOpponent = std::min(s.nearestOpponent, EntryToPlayer(&g, opponent).r);
    }
    return s;
}

// While one of these machines runs, ShouldCheck turns down all checks, so a save or recovery
// movement is not cut short.
bool GoalieMachineBusy(tStateMachine m)
{
    switch (m) {
    case SM_BLOCKPASS:
    case SM_ONASS_MOVEMENT:
    case SM_BUTTERFLY_TO_ONSIDE:
    case SM_ONGLOVESIDE_MOVEMENT:
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_SMOTHER:
        return true;
    default:
        return false;
    }
}

// The checker's frames share the movement rules: with nobody to hit he
// skates on under the plain pad; once the man is down he follows through
// only while the man is still going down.
void ThrowCheckMovement(tPlayer& p)
{
    tPlayer* opponent = p.m_pActionOpponent;
    if (opponent == nullptr) {
        p.m_eMoveState = MS_SKATING;
        p.m_pControllerContext = &tPlayer::Joy_SkatingNoButtons;
        return;
    }
    // A man still on his feet changes nothing: the move state and pad context stay as the check
    // set them.
    if (opponent->m_eCurrentAction != A_FALLDOWN)
        return;
    if (opponent->m_nActionSubState == 1) {
        p.m_eMoveState = MS_HITTING;
    } else {
        p.m_eMoveState = MS_SKATING;
        p.m_pControllerContext = &tPlayer::Joy_SkatingNoButtons;
    }
}

// The opponent must not be null here; both callers test first. The mass is set along with the gaze
// on each frame that has a man to watch.
void WatchOpponent(tPlayer& p)
{
    const bVector4& at = p.m_pActionOpponent->Current().a.v4Position;
    p.rOneOverMass = 1.0f / gCheckMass;
    p.SetObjectOfInterest(bVector3(at.x, at.y, at.z), kHeadTurnLimit);
}

}  // namespace

// A deke protects a skater only while it is effective. The goalie's version below is protected for
// the whole deke, and also while he pokes.
bool tSkater::CanBeChecked() { return !IsDown() && !(m_eCurrentAction == A_DEKE && IsDekeEffective()); }

bool tSkater::CanBePoked() { return m_eCurrentAction != A_GUARD_PUCK && m_eCurrentAction != A_ONETIMER; }

bool tGoalie::CanBeChecked() { return !IsDown() && m_eCurrentAction != A_DEKE && m_eCurrentAction != A_POKING; }

bool tGoalie::CanBePoked()
{
    // A save by throwing himself, a recovery or a smother rules out a poke whatever the possession
    // clock says.
    if (m_eCurrentAction == A_GUARD_PUCK || m_eCurrentAction == A_THROWSAVE || (m_eCurrentDesire & D_RECOVER) != 0 ||
        m_eCurrentStateMachine == SM_SMOTHER)
        return false;
    // Set for a save, he is left alone with a puck he only just took.
    return !(m_bInPositionForSave && pPuck != nullptr && pPuck->m_pPossessionClock != nullptr &&
             pPuck->m_pPossessionClock->counter < kGoalieInPositionPokeFree);
}

// Gives the best man in reach and inside the cone, or null. Reach counts closing speed, so a man
// outside the range can still be picked when he is coming in fast.
tPlayer* tPlayer::PickCheckTarget(float range)
{
    if (m_pTeam == nullptr)
        return nullptr;
    // With no opposing team he looks among his own side, which is why the loop has to skip
    // himself.
    const tTeam* them = m_pTeam->m_pOtherTeam != nullptr ? m_pTeam->m_pOtherTeam : m_pTeam;

    // A human widens his cone towards where his stick points.
    int bonus = 0;
    if (m_pController != nullptr) {
        bPolar stick{0.0f, 0};
        m_pController->GetDirection(&stick);
        // The cone grows by the angle between body and stick, on both sides alike. A stick 30
        // degrees off the body lets a skater be picked up to 120 degrees away, on the stick's side
        // or the other.
        bonus = std::min(bAngleDistance(m_aCurrentBodyDirection, stick.a), kStickBonusMax);
    }

    tPlayer* best = nullptr;
    float bestScore = kNoCandidate;
    for (int i = 0; i < them->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
        tPlayer* candidate = them->m_aNowPlaying[i];
        if (candidate == nullptr || candidate == this)
            continue;
        const bPolar e = EntryToPlayer(this, candidate);
        const int cone = candidate->ObjectType == GOALIE ? kGoalieConeHalfWidth : kConeHalfWidth;
        if (!InReach(e.r, CheckClosingSpeed(this, candidate), range))
            continue;
        if (bAngleDistance(e.a, m_aCurrentBodyDirection) > cone + bonus || candidate->IsDown())
            continue;
        // Lowest score wins, and the comparison is strict, so of two equal men the earlier one in
        // the team's list is kept.
        const float score = e.r - (Carries(candidate) ? kCarrierBonus : 0.0f);
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

// Runs through the refusals from cheapest to dearest, chooses a kind of check, then confirms it
// can land. Each refusal after the first few restarts the check clock, so the question rests for a
// while; a granted check restarts the same clock with its cool-down.
tCheckType tSkater::ShouldCheck(tPlayer* target)
{
    if (target == nullptr || m_pTeam == nullptr || target->nTeamType == nTeamType)
        return CHK_NONE;
    // One clock holds both the pause after a refusal and the cool-down after a check, so either
    // one silences him here.
    if (ClockRunning(m_pCheckClock))
        return CHK_NONE;
    // A man who has only just taken the puck is given a moment.
    if (Carries(target) && pPuck->m_pPossessionClock != nullptr &&
        pPuck->m_pPossessionClock->counter < gfReactionTime)
        return CHK_NONE;

    const int raw = m_pTeam->GetDifficultyLevel();
    // A computer skater on a side with pads plays to the other side's level.
    int d = raw;
    // The level is turned over: if the maximum were 4 and the other side played at 1, he would use
    // 3. Only the timing uses this value; the test on shooters and passers below keeps the side's
    // raw level.
    if (SideHasHuman(m_pTeam) && m_pTeam->m_pOtherTeam != nullptr)
        d = gDifficultyLevelMax - m_pTeam->m_pOtherTeam->GetDifficultyLevel();
    const bool school = InHockeySchool();
    const float refusal = school ? kSchoolRefusalTime : kRefusalTimeBase - kRefusalTimeSpan * DifficultyShare(d);

    const bool penalties = PenaltiesOn();
    const bool immune = m_pTeam->IsImmuneToPenalties();
    const bool passToHim = PassGoingTo(target);
    // On a side with a pad, a computer skater leaves a pass receiver alone anywhere on the ice. On
    // an all-computer side it depends on where the receiver is. Immunity to penalties lifts the
    // restraint.
    if (penalties && passToHim && !immune) {
        if (SideHasHuman(m_pTeam) || plogic::Beyond(target->Current().a.v4Position.y, m_pTeam->m_nDirection, 0.0f)) {
            RestartClock(m_pCheckClock, refusal);
            return CHK_NONE;
        }
    }
    // At the lower levels a man in the middle of a shot or pass is left to finish it.
    if (raw <= gDifficultyLevelBase[1] && (target->IsReleasingShot() || target->m_eCurrentAction == A_PASSING)) {
        RestartClock(m_pCheckClock, refusal);
        return CHK_NONE;
    }
    if (passToHim) {
        tNet* myNet = GetMyNet();
        // Both values are taken without sign, so a receiver deeper than the goal line is left
        // alone at either end of the rink.
        if (myNet != nullptr &&
            std::fabs(target->Current().a.v4Position.y) > std::fabs(myNet->GetPositionVector2().y)) {
            RestartClock(m_pCheckClock, refusal);
            return CHK_NONE;
        }
        // A side close to a penalty keeps off a receiver far from its net,
        // the more so the fresher its goalie.
        const float n = myNet != nullptr ? plogic::EntryToNet(target, myNet).r : 0.0f;
        // Applies only when one more pass interference would fill the infraction meter.
        if (!immune && m_pTeam->m_fInfractionMeter >= g_fInfractionMeterMax - g_fInfractionAmountPassInterference &&
            n > kInterferenceFreeDistance && penalties) {
            // Falls by one point per metre beyond 8: a receiver 20 m from the net gives 38 before
            // the goalie's part is added.
            float chance = kInterferenceChance - (n - kInterferenceFreeDistance);
            const tPlayer* goalie = m_pTeam->GetGoalie();
            // The type test guards the cast, since a team may have a man in goal who is not a
            // tGoalie.
            if (goalie != nullptr && goalie->ObjectType == GOALIE)
                chance += (g_fInfractionAmountPassInterference / 2.0f) *
                          (static_cast<const tGoalie*>(goalie)->m_fFatigueMeter / 100.0f);
            if (static_cast<float>(GameRandomDebug(100, __FILE__, __LINE__)) < chance) {
                RestartClock(m_pCheckClock, refusal);
                return CHK_NONE;
            }
        }
    }

    const bPolar e = EntryToPlayer(this, target);
    if (bAngleDistance(e.a, m_aCurrentBodyDirection) > kCheckAngle) {
        RestartClock(m_pCheckClock, refusal);
        return CHK_NONE;
    }

    tCheckType kind = CHK_NONE;
    // The two school lessons force the kind of check they teach, so the rating draw and the
    // distance bands are skipped for them.
    const int lesson = Lesson();
    if (lesson == eTUTORIAL_DEKE) {
        kind = CHK_BODY;
    } else if (lesson == eTUTORIAL_GUARDPUCK) {
        kind = CHK_POKE;
    } else if (!Carries(target)) {
        kind = CHK_BODY;
    } else {
        cDBGame* game = cDBGame::mDBGameInstance;
        const int rating =
            game != nullptr && game->mTeams != nullptr ? static_cast<int>(game->GetCheck(m_pTeam->m_nTeamType)) : 50;
        // Without a database the rating is 50. The same draw serves whichever band applies, so a
        // strong checking side leans to the body in the near bands and away from the poke in the
        // far one.
        const bool rated = GameRandomDebug(100, __FILE__, __LINE__) <= rating;
        const float r = e.r;
        if (r >= kCloseBand && r < kMidBand) {
            const bool onFire = g_nOnFireDefeatsDeke != 0 && m_pTeam->m_bOnFire;
            kind = onFire || rated ? CHK_BODY : CHK_POKE;
        } else if (r < kCloseBand) {
            // This close a lost draw means no check at all, not a poke.
            kind = rated ? CHK_BODY : CHK_NONE;
        } else if (r < kFarBand) {
            // Backing up he can wait for the man; skating at him, a won draw
            // means he rides on past rather than stab at the puck.
            if (m_bBackwards)
                kind = rated ? CHK_BODY : CHK_POKE;
            else
                kind = rated ? CHK_NONE : CHK_POKE;
        }
        // A man already more than a quarter of the way into guarding the puck is not poked at by a
        // skater backing up.
        if (kind == CHK_POKE && m_bBackwards && target->m_eCurrentAction == A_GUARD_PUCK &&
            target->pAnimations[0] != nullptr && target->pAnimations[0]->fTvalue > kGuardPuckTurned)
            kind = CHK_NONE;
    }
    if (kind == CHK_NONE) {
        RestartClock(m_pCheckClock, refusal);
        return CHK_NONE;
    }

    bool confirmed = false;
    if (kind == CHK_BODY) {
        // A body check needs somebody who can be picked within 2.5 m, by the same cone and reach
        // rules that choose a target during the lunge.
        confirmed = PickCheckTarget(kConfirmBodyRange) != nullptr;
    } else if (pPuck != nullptr && pPuck->pOwner != nullptr) {
        const bVector4& puckAt = pPuck->Current().v4Position;
        const bVector2 carrierV = PlanarVelocity(*pPuck->pOwner);
        const bVector2 me = Planar(*this), myV = PlanarVelocity(*this);
        // Both sides are moved on by 0.2 s, the puck with its carrier's velocity. Against a
        // standing carrier with the puck 4 m ahead, a skater doing 8 m/s covers 1.6 m, leaving
        // 2.4, inside the reach of 3.
        const float dx = puckAt.x + kPokeLookAhead * carrierV.x - (me.x + kPokeLookAhead * myV.x);
        const float dy = puckAt.y + kPokeLookAhead * carrierV.y - (me.y + kPokeLookAhead * myV.y);
        confirmed = dx * dx + dy * dy <= kPokeReachSquared &&
                    bAngleDistance(bATan(dx, dy), m_aCurrentBodyDirection) <= kPokeAngle;
    }
    if (!confirmed) {
        RestartClock(m_pCheckClock, refusal);
        return CHK_NONE;
    }

    float coolDown = kSchoolCheckTime;
    if (!school) {
        const tAdvancedSettings& advanced = Advanced();
        // The frequency setting is taken off in seconds, so a higher one means checks sooner. At
        // half difficulty a setting of 0.5 brings 1.85 s down to 1.35.
        coolDown = g_fCheckResetTimeLowDifficulty +
                   (g_fCheckResetTimeHighDifficulty - g_fCheckResetTimeLowDifficulty) * DifficultyShare(d) -
                   (kind == CHK_BODY ? advanced.hittingFrequency : advanced.pokeCheckFrequency);
        // At the top level the base is only 0.2 s, so a larger frequency setting would take the
        // time below zero.
        coolDown = std::max(coolDown, 0.0f);
    }
    RestartClock(m_pCheckClock, coolDown);
    return kind;
}

// With a target, the answer is also stored in m_nActionTemp on every way out. Without one the
// method only returns it and leaves that field alone.
tCheckType tGoalie::ShouldCheck(tPlayer* target)
{
    tCheckType answer = CHK_NONE;
    const tGameSettings* settings = Settings();
    // A side without pads needs a skill level of at least 2 before its goalie checks at all. The
    // team and puck tests here cover the uses of both further down.
    const bool allowed = m_pTeam != nullptr && pPuck != nullptr &&
                         (SideHasHuman(m_pTeam) || (settings != nullptr && settings->skillLevel >= 2)) &&
                         tGame::ePlaySubState == PSS_GAME_PLAY && m_eCurrentAction != A_POKING &&
                         m_eCurrentAction != A_THROWSAVE && !GoalieMachineBusy(m_eCurrentStateMachine);
    if (!allowed) {
        if (target != nullptr)
            m_nActionTemp = answer;
        return answer;
    }

    const bPolar pe = EntryToPuck(this, pPuck);
    const bVector4& puckAt = pPuck->Current().v4Position;
    if (target == nullptr) {
        // A loose puck near his net, low and slow, in front of him.
        tNet* net = GetMyNet();
        const bVector4& v = pPuck->Current().v4Velocity;
        const bool nearNet = net != nullptr && plogic::EntryToNet(this, net).r <= kLoosePuckNetDistance;
        // The puck must also not be under an icing call or a released shot: a slow, low puck still
        // counts as the shot until that ends. The distance allows for 0.1 s of closing.
        if (pPuck->m_eIcingFlag == eIF_NONE && nearNet && !pPuck->ShotReleased() && puckAt.z < kLoosePuckMaxHeight &&
            bAngleDistance(pe.a, GetOrientationT1()) < kLoosePuckAngle &&
            std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < kLoosePuckMaxSpeed &&
            pe.r - kGoalieLookAhead * ClosingSpeedToPuck(this) < kLoosePuckReach)
            return CHK_POKE;
        return CHK_NONE;
    }

    // A wrist shot rules out a check outright, a wraparound only while his fatigue meter is under
    // 60.
    if (target->m_eCurrentAction == A_WRISTSHOT ||
        (target->m_eCurrentAction == A_WRAPAROUND && m_fFatigueMeter < kGoalieWristWrapFresh) ||
        target->nTeamType == nTeamType) {
        m_nActionTemp = answer;
        return answer;
    }

    const tGoalieSurroundings around = Surroundings(*this);
    // True unless an opponent other than the carrier is nearer than the nearest helping mate. With
    // nobody around, both distances are 99.9 and he counts as supported.
    const bool support = m_eCurrentAction != A_PASSING && !(around.nearestOpponent < around.nearestMate);
    const bPolar te = EntryToPlayer(this, target);
    const float closing = ClosingSpeed(this, target);
    // Straight out from his net along y, in the direction his team attacks: 49152 points down the
    // axis and 16384 up it.
    const unsigned short out = m_pTeam->m_nDirection == -1 ? 49152 : 16384;

    if (Carries(target) && target->nTeamType != nTeamType && target->m_eCurrentAction != A_GUARD_PUCK &&
        bAngleDistance(m_aCurrentBodyDirection, pe.a) < kGoalieFacingPuck) {
        // Distance to the puck less what the man will close in 0.1 s: a puck 2 m off with 3 m/s of
        // closing counts as 1.7.
        const float reach = pe.r - kGoalieLookAhead * closing;
        const bool straight = bAngleDistance(out, te.a) < kStraightOut;
        float pokeRange = straight ? gGMaxPokeCheckRange1200 : gGMaxPokeCheckRangeSide;
        float diveRange = straight ? gGMaxDivePokeCheckRange1200 : gGMaxDivePokeCheckRangeAngle;
        pokeRange -= GameRandomDebug(0.1f, __FILE__, __LINE__);
        diveRange -= GameRandomDebug(0.1f, __FILE__, __LINE__);
        // The dive is tried before the standing poke because it asks for more: support, and a puck
        // within about 11 degrees of straight out. If it is not chosen, the poke below still gets
        // its turn.
        if (support && bAngleDistance(out, pe.a) < kDiveLine && reach < diveRange) {
            // Read the clock before restarting it: the dive is refused only
            // by a dive decided just before.
            const bool odd = (GameRandomDebug(100, __FILE__, __LINE__) & 1) != 0;
            if (odd && !ClockRunning(m_pCheckClock))
                answer = CHK_DIVING_POKE;
            RestartClock(m_pCheckClock, kGoalieDiveCoolDown);
        }
        if (answer == CHK_NONE && bAngleDistance(out, pe.a) < kPokeFan && reach < pokeRange)
            answer = CHK_POKE;
    }

    // Needs a carrier or a loose puck, fewer than two mates close by, and a man coming straight
    // in: little sideways speed, more than 1 m/s of closing, and within 45 degrees both of the
    // goalie's body and of straight out.
    const bool bodyFits = (pPuck->pOwner == nullptr || Carries(target)) && target->m_eCurrentAction != A_DEKE &&
                          target->m_pTeam != m_pTeam &&
                          bAngleDistance(m_aCurrentBodyDirection, te.a) < kGoalieBodyCheckAngle && around.mates < 2 &&
                          te.r - kGoalieLookAhead * closing < gGMaxBodyCheckRange &&
                          std::fabs(target->Current().b.v4Velocity.x) < kGoalieCheckTargetMaxSideSpeed &&
                          bAngleDistance(out, te.a) < kGoalieBodyCheckAngle && closing > kGoalieCheckMinClosing;
    // With no poke chosen the body check always stands. Where a poke or dive was already the
    // answer, an even draw decides whether the body check replaces it.
    if (bodyFits && (answer == CHK_NONE || (GameRandomDebug(100, __FILE__, __LINE__) & 1) != 0))
        answer = CHK_BODY;

    m_nActionTemp = answer;
    return answer;
}

// No check and the diving poke both fall to the default and do nothing.
void tPlayer::InitiateCheck(tCheckType type, tPlayer* target, bool turbo)
{
    switch (type) {
    case CHK_BODY:
        InitiateBodyCheck(target, turbo);
        return;
    case CHK_SLASH:
        InitiateSlash(target, turbo);
        return;
    case CHK_POKE:
        InitiatePokeCheck(turbo);
        return;
    default:
        // The goalie's callers start his dive themselves.
        return;
    }
}

void tPlayer::InitiateBodyCheck(tPlayer* target, bool)
{
    PlayHitAttempted(*this);
    PostBodyCheckInitiated(*this);
    // When a linked check starts, both players are already fully set up, so none of the lunge's
    // state below may be written over it.
    if (InitiateLinkedBodyCheck(target))
        return;

    m_pActionOpponent = target;
    int q = 0;
    if (target != nullptr) {
        target->m_pActionOpponent = this;
        const unsigned short a = EntryToPlayer(this, target).a;
        // Adding an eighth of a turn centres the quarters on front, sides and back. A man at 16384
        // becomes 24576 and shifts to 1; one at -16384 becomes -8192, shifts to -1 and masks to 3.
        q = (static_cast<int16_t>(static_cast<unsigned short>(a - m_aCurrentBodyDirection + 0x2000)) >> 14) & 3;
        if (bHandedness == 1)
            q = gMapHitsLeftToRight[q];
    }
    // Must be set before the animation is chosen: ChooseBodyCheckAnim reads it, and gives the
    // standing check only for quarter 0.
    m_nStateVariable = q;

    const tBodyCheckGlue* glue = ChooseBodyCheckAnim(target);
    NewAnimState(GetSkatePhase() == 1 ? glue[q].aniPhaseRight : glue[q].aniPhaseLeft, false, true);
    m_eNextAnim = ANM_STAND;
    m_nNextStateVariable = -1;

    m_pControllerContext = &tPlayer::Joy_BodyChecking;
    NewStateMachine(SM_NONE, q);
    // The machine may already have been none: the quarter and the end on
    // the link must hold all the same.
    m_nStateVariable = q;
    m_bClearActionOnLink = 1;
    m_eCurrentAction = A_THROWCHECK;
    m_bTurboAction = 0;
    // The lunge below reads this table and the quarter to turn the body, so both have to be in
    // place before it is called.
    m_pGlue = glue;
    // A goalie's hands have landed nothing yet.
    m_nActionSubState = 0;

    if (target != nullptr) {
        // With nobody to hit there is no lunge. A skater going backwards may instead turn round
        // here and take up his desired direction.
        LungeAtBodyCheckTarget();
    } else if (ObjectType == SKATER && m_bBackwards && static_cast<tSkater*>(this)->ShouldExitSkateBackwards()) {
        m_aActualDirection = m_aDesiredDirection;
        m_bBackwards = 0;
    }

    if (ObjectType == GOALIE && pAnimations[0] != nullptr && pAnimations[0]->pAASQActive != nullptr &&
        pAnimations[0]->pAASQActive->Interval.end > 0.0f) {
        // The goalie's check leaves out its first frames, the step out of
        // his stance.
        const float t = kGoalieCheckStartFrame / pAnimations[0]->pAASQActive->Interval.end;
        // Both values move together, so the skipped frames do not look like frames just played. An
        // animation ending at frame 25 would start at 0.1.
        pAnimations[0]->fTvalue = pAnimations[0]->fPrevTvalue = t;
    }

    fpAnimCleanupCallback = &tPerson::AfterThrowingBodycheck;
    if (m_pController != nullptr)
        m_pController->RememberAction(tController::AM_BODY_CHECK);
}

// Boards come first, then speed and quarter. Without a target neither matters and the regular
// table is used.
const tBodyCheckGlue* tPlayer::ChooseBodyCheckAnim(tPlayer* target)
{
    if (target == nullptr)
        return gRegularBodyChecks;
    const bVector4& at = Current().a.v4Position;
    const bVector3 me(at.x, at.y, at.z);
    const int zone = tCollisionEngine::CalculateCollisionZone(me, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone != tCollisionEngine::OPEN_ICE_ZONE) {
        bVector3 normal(0.0f, 0.0f, 0.0f);
        // The call fills in the normal as well as the distance. The test below wants the direction
        // from man to checker within 45 degrees of that normal, which puts the man on the boards'
        // side.
        const float d =
            tCollisionEngine::CalculateBoardContactInformation(normal, me, zone, tCollisionEngine::SKATER_BOARD_RADIUS);
        // The man is between him and the boards: pin him there.
        if (std::fabs(d) <= kBoardCheckDistance &&
            bAngleDistance(EntryToPlayer(target, this).a, bATan(normal.x, normal.y)) <= kBoardCheckAngle)
            return gBoardBodyChecks;
    }
    // The standing check is left for a checker at no more than twice STAND_DESIRED_SPEED with the
    // man in front of him.
    if (Current().fSpeed > 2.0f * STAND_DESIRED_SPEED || m_nStateVariable != 0)
        return gRegularBodyChecks;
    return gStandingBodyChecks;
}

const tBodyCheckGlue* tGoalie::ChooseBodyCheckAnim(tPlayer* target)
{
    // Out of his set position the goalie checks with the skaters' tables. Set for a save, the
    // distance to the man decides whether a man in front gets the dive.
    if (!m_bInPositionForSave)
        return tPlayer::ChooseBodyCheckAnim(target);
    if (target == nullptr || EntryToPlayer(this, target).r < gGMaxBodyCheckRange)
        return gGoalieCreaseBodyChecks;
    return gGoalieCreaseFarChecks;
}

// Sets the velocity outright towards where the man will be in 0.15 s, and the body direction that
// brings the right shoulder round. It does nothing if the man is down, out of reach or more than
// 90 degrees off; the animation plays on regardless.
void tPlayer::LungeAtBodyCheckTarget()
{
    tPlayer* target = m_pActionOpponent;
    if (target == nullptr)
        return;
    const bVector4& to = target->Current().a.v4Position;
    const bVector4& tv = target->Current().b.v4Velocity;
    const bVector4& from = Current().a.v4Position;
    const bVector2 aim(to.x + kReachTime * tv.x - from.x, to.y + kReachTime * tv.y - from.y);
    bPolar lunge;
    bToPolar(&lunge, &aim);

    // Skating backwards he faces away from his travel, so half a turn is added to get the side he
    // faces.
    const unsigned short reference = static_cast<unsigned short>(m_aActualDirection + (m_bBackwards ? 0x8000 : 0));
    if (bAngleDistance(lunge.a, reference) > kConeHalfWidth || target->m_eCurrentAction == A_FALLDOWN)
        return;
    if (!InReach(lunge.r, CheckClosingSpeed(this, target), gMaxLungeRadius))
        return;

    const float h = Advanced().hittingPower;
    // Full hitting power raises this limit by 40 percent. The second limit grows from the skater's
    // own top speed, by half the raw setting, and the lower of the two holds.
    const float capA =
        (gSpeedHighBound + gTurboBurstAdjust) * (1.0f + kLungeHittingPowerShare * h / gMaxSettings.hittingPower);
    const float capB = m_fMaxSpeed * (1.0f + h / 2.0f);
    const float cap = std::min(capA, capB);
    const float current = Current().fSpeed;
    float speed = kBackwardsLungeSpeed;
    if (!m_bBackwards) {
        // From near standstill he goes at the minimum checking speed. Otherwise he takes the speed
        // that covers the gap in 0.15 s: 1.2 m asks for 8 m/s, subject to the cap.
        speed = current < gMinCheckingSpeed / 2.0f ? gMinCheckingSpeed : std::min(lunge.r / kReachTime, cap);
        // A skater already faster than that keeps his speed; a forward lunge never slows him, even
        // above the cap.
        speed = std::max(speed, current);
    }
    SetVelocity(bVector3(bCos(lunge.a) * speed, bSin(lunge.a) * speed, 0.0f));

    const tBodyCheckGlue* glue = static_cast<const tBodyCheckGlue*>(m_pGlue);
    // The mask keeps the index inside the table of four whatever the state variable holds.
    int adjust = glue != nullptr ? glue[m_nStateVariable & 3].angleAdj : 0;
    if (bHandedness == 1)
        adjust = -adjust;
    m_aDesiredBodyDirection = static_cast<unsigned short>(lunge.a + adjust);
}

void tSkater::aThrowCheck()
{
    // A check thrown at nobody keeps looking each frame, and lunges once on finding a man. The
    // animation and quarter stay those chosen at the start.
    if (m_pActionOpponent == nullptr) {
        m_pActionOpponent = PickCheckTarget(gMaxLungeRadius);
        if (m_pActionOpponent != nullptr)
            LungeAtBodyCheckTarget();
    }
    if (m_pActionOpponent != nullptr)
        WatchOpponent(*this);
    // Runs before the pad is read, because it may switch the context to plain skating for this
    // very frame.
    ThrowCheckMovement(*this);
    CallControllerContext();
    // The player-switch buttons stay live through the check.
    m_pControllerContext = &tPlayer::Joy_Falling;
    CallControllerContext();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

void tGoalie::aThrowCheck()
{
    tPlayer* opponent = m_pActionOpponent;
    // His hands land once a check: the man then goes down or rides it out.
    if (opponent != nullptr) {
        WatchOpponent(*this);
        // The sub-state keeps one check from landing twice. InitiateBodyCheck clears it, and a man
        // who cannot be checked yet may still be hit on a later frame.
        if (m_nActionSubState == 0 && opponent->CanBeChecked()) {
            const bVector3 shoulders[2] = {opponent->GetJointCentre(eBJI_L_Clavicle),
                                           opponent->GetJointCentre(eBJI_R_Clavicle)};
            const bVector3 hands[2] = {GetJointCentre(eBJI_L_Finger1), GetJointCentre(eBJI_R_Finger1)};
            bool contact = false;
            // Tries each hand against each shoulder and stops at the first pair near enough.
            for (int h = 0; h < 2 && !contact; ++h)
                for (int s = 0; s < 2 && !contact; ++s) {
                    const float dx = shoulders[s].x - hands[h].x, dy = shoulders[s].y - hands[h].y,
                                dz = shoulders[s].z - hands[h].z;
                    contact = dx * dx + dy * dy + dz * dz < kGoalieReachSquared;
                }
            if (contact) {
                m_nActionSubState = 1;
                opponent->CollidedWithPlayer(this, gGoalieBigStumbleIntensity);
                if (pPuck != nullptr) {
                    // The push goes outward along the line from goalie to puck and is added to the
                    // velocity it already has. Height is left alone, and his own pickup is held
                    // off so he does not gather it straight back.
                    const unsigned short a = EntryToPuck(this, pPuck).a;
                    const bVector4& v = pPuck->Current().v4Velocity;
                    pPuck->SetVelocityVector(bVector3(v.x + kGoalieCheckPuckPush * bCos(a),
                                                      v.y + kGoalieCheckPuckPush * bSin(a), v.z));
                    SetDisablePickup(gPokeDisablePickupMaxTime, true);
                }
            }
        }
    }
    ThrowCheckMovement(*this);
    // Replaces whatever context ThrowCheckMovement set, so of that call only the move state has
    // effect for a goalie.
    m_pControllerContext = &tPlayer::Joy_Falling;
    CallControllerContext();
    CallStateMachine();
    TurnBodyToDesired(gfElapsedTime);
}

// Returns true once both halves run; on false nothing has been changed and the caller goes on to
// an ordinary check. Both men must share a handedness, since the pair is chosen from the checker's
// alone.
bool tPlayer::InitiateLinkedBodyCheck(tPlayer* target)
{
    if (target == nullptr || target->m_eCurrentAction == A_DEKE || ObjectType == GOALIE ||
        target->ObjectType == GOALIE || bHandedness != target->bHandedness)
        return false;
    const tLinkedPair pair = ChooseLinkedPair(*this, *target);
    if (pair.thrower == 0)
        return false;

    StartLinkedHalf(*this, *target, pair.thrower);
    StartLinkedHalf(*target, *this, pair.receiver);
    if (Carries(target))
        target->PuckKnockedAway();
    // The man's opposing team is the checker's side, which gets the credit for the hit.
    if (target->m_pTeam != nullptr && target->m_pTeam->m_pOtherTeam != nullptr)
        target->m_pTeam->m_pOtherTeam->UpdateFireMeter(FC_HIT);
    PostHitSucceeded(*this, *target);
    m_fLastSuccessfulHitTime = GameClockCounter();
    RuleOnInterference(target);
    return true;
}

// Works through the cases in which the hit is legal, and books an infraction against the checker's
// team only if none applies.
void tPlayer::RuleOnInterference(tPlayer* victim)
{
    if (victim == nullptr || m_pTeam == nullptr)
        return;
    const tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
    if (carrier == victim)
        return;
    // Anybody may be hit while the other side's goalie holds the puck.
    if (carrier != nullptr && carrier->m_ePosition == pGoal && carrier->nTeamType != victim->nTeamType)
        return;
    if (ClockRunning(victim->m_pCleanCheckClock))
        return;
    const tNormalGame* match = plogic::RegularMatch();
    // The game clock runs down, so the face-off time less the counter is the time played since: a
    // face-off at 300 with the clock at 296 gives 4.
    if (match != nullptr && match->m_fLastFaceOffTime - GameClockCounter() < gfFaceoffInfractionImunityTimer)
        return;

    // Plain interference stands when somebody else has the puck. With it loose, the hit counts as
    // pass interference if the victim was the pass target, else as loose puck interference.
    eInfractionType kind = eIT_INTERFERENCE;
    if (carrier == nullptr)
        kind = pPuck != nullptr && pPuck->m_pPassTarget == victim ? eIT_PASS_INTERFERENCE : eIT_LOOSE_PUCK_INTERFERENCE;
    m_pTeam->AddInfraction(kind, this, victim);
}
