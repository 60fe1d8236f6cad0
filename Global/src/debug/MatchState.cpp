/*
 * Boils the running match down to one 64-bit number, and to a line of text that shows it beside
 * period, clock and score. MatchStateChecksum feeds the random seed, the game database and then
 * the live match into one cStateChecksum, whose typed methods all end in the byte step U8. The
 * helpers walk from game to sides to players and feed fields one by one in a fixed order, and that
 * order is part of the result. Pointers go in as match ids and pads in the game's numbering, so
 * that two linked consoles in the same state reach the same number.
 */
#include "Global/src/debug/MatchState.h"

#include <cstring>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PenaltyBox.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "bWare/inc/bPrintf.h"

void cStateChecksum::U8(uint8_t v)
{
    // Xor first, then multiply, as in FNV-1a. The multiplication makes the result depend on the
    // order of the bytes, so moving a feed anywhere in these functions changes the checksum.
    mHash = (mHash ^ v) * PRIME;
}

void cStateChecksum::U16(uint16_t v)
{
    // Low byte first by shifting, whatever the machine's own byte order: 0x1234 feeds 0x34, then
    // 0x12. The wider methods build on this one.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void cStateChecksum::U32(uint32_t v)
{
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void cStateChecksum::U64(uint64_t v)
{
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}

void cStateChecksum::F32(float v)
{
    uint32_t bits;
    // Takes the exact bits, without rounding: a difference in the last bit shows, and 0.0 and -0.0
    // count as different. Copying the bytes avoids reading a float through an integer pointer,
    // which C++ does not allow.
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void cStateChecksum::Bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Feeds memory as it lies, so it suits plain byte arrays. A struct passed here would bring in
    // its padding bytes and any addresses it holds.
    for (size_t i = 0; i < size; ++i)
        U8(p[i]);
}

bool cStateChecksum::Present(const void* object)
{
    // The marker byte keeps a missing object apart from a present one. Callers go on to the fields
    // only on true, so a null object costs one 0 byte.
    U8(object != nullptr ? 1 : 0);
    return object != nullptr;
}

void cStateChecksum::Clock(const tClock* clock)
{
    if (!Present(clock))
        return;
    F32(clock->counter);
    F32(clock->end);
    F32(clock->fTimeScale);
    // Status and active states go in beside the times, so a stopped clock differs from a running
    // one at the same reading.
    I32(clock->eStatus);
    I32(clock->nActiveStates);
    U8(clock->bRealTime);
}

namespace {

// Objects are named by what they are in the match, never by address: a
// player as side x 256 + roster slot (as the events name him), a side by
// its number, nobody as -1.
int32_t PersonId(const tDrawableBiped* person)
{
    // Side 1, slot 5 gives 261. Links between people are hashed this way and not followed, since
    // two men can point at each other.
    return person != nullptr ? person->nTeamType * 256 + person->nRosterNumber : -1;
}

int32_t SideId(const tTeam* side)
{
    return side != nullptr ? side->m_nTeamType : -1;
}

// Pads and users are hashed in the game's numbering: two linked consoles
// each number their own pads first, so one man is pad 0 on one console and
// pad 4 on the other. Offline the numbering is the console's own.
int ConsolePad(int gamePad)
{
    return tGlobalPadManager::RemapPadIndex(gamePad);
}

// A value naming a pad or user (0-7), anything else as it stands.
int32_t GameUser(int32_t user)
{
    // The same remap serves from console to game number here and from game to console number
    // elsewhere, which works only for a mapping that undoes itself, such as 0 and 4 trading
    // places. The range test lets -1 for nobody pass unchanged.
    return user >= 0 && user < tGlobalPadManager::NUM_PADS ? ConsolePad(user) : user;
}

uint32_t GamePadMask(uint32_t mask)
{
    // Bits above the eight pads are kept as they are. With pads 0 and 4 traded, a mask of 0x01
    // comes out as 0x10.
    uint32_t out = mask & ~0xFFu;
    for (int g = 0; g < tGlobalPadManager::NUM_PADS; ++g)
        if (mask & (1u << ConsolePad(g)))
            out |= 1u << g;
    return out;
}

// Positions and directions without the w (or pad) word, which not every
// writer fills in.
void Vector(cStateChecksum& h, float x, float y, float z)
{
    h.F32(x);
    h.F32(y);
    h.F32(z);
}

void Matrix(cStateChecksum& h, const bMatrix4x4& m)
{
    // The elements are listed by name, so the order fed does not hang on how the matrix is laid
    // out. Unlike in Vector, the fourth column goes in too.
    const float rows[16] = {m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24,
                            m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44};
    for (float element : rows)
        h.F32(element);
}

void RigidBody(cStateChecksum& h, const tRigidBody& body)
{
    // A body keeps three states and one is current; the other two are left out. The index itself
    // is hashed before the range test, so a bad index still shows in the sum but is not used to
    // read a state.
    const int currentState = body.nCurrState;
    h.I32(currentState);
    if (currentState < 0 || currentState > 2)
        return;
    const tRigidBodyState& s = body.State(currentState);
    Vector(h, s.v4Position.x, s.v4Position.y, s.v4Position.z);
    Vector(h, s.v4Velocity.x, s.v4Velocity.y, s.v4Velocity.z);
    Vector(h, s.v4AngularMomentum.x, s.v4AngularMomentum.y, s.v4AngularMomentum.z);
    h.F32(s.qOrientation.q0);
    h.F32(s.qOrientation.q1);
    h.F32(s.qOrientation.q2);
    h.F32(s.qOrientation.q3);
}

// Which of its skeletons an animation row plays: 0 none, 1 the row's own, 2
// and 3 its two variants, 4 another.
uint8_t SkeletonChoice(const tAnimation& a)
{
    // The tests run in order and the first match wins, so a row whose variant is the same skeleton
    // as its own gives 1. Without animation info there is nothing to compare with, hence 4.
    if (a.pAASQActive == nullptr)
        return 0;
    if (a.pAnimInfo == nullptr)
        return 4;
    if (a.pAASQActive == a.pAnimInfo->pAASQ)
        return 1;
    if (a.pAASQActive == a.pAnimInfo->pAASQ_L)
        return 2;
    return a.pAASQActive == a.pAnimInfo->pAASQ_S ? 3 : 4;
}

void Animations(cStateChecksum& h, const tDrawableBiped& d)
{
    for (const tAnimation* a : d.pAnimations) {
        // An empty row leaves its marker, so the same animation in another row gives another sum.
        if (!h.Present(a))
            continue;
        h.U8(a->bActive);
        h.I32(a->pAnimInfo != nullptr ? a->pAnimInfo->eAnimId : -1);
        h.U8(SkeletonChoice(*a));
        h.F32(a->fTvalue);
        h.F32(a->fTimeScale);
        h.F32(a->fPrevTvalue);
        h.F32(a->fBlendRiser);
        h.F32(a->fBlendStage);
        h.F32(a->fOneOverBlendSpeed);
        h.I32(a->eAnimMixType);
        // A function's address says nothing about the match and can differ from one program to
        // another, so only its presence counts.
        h.U8(a->AnimMixCallback != nullptr ? 1 : 0);
    }
}

void Pose(cStateChecksum& h, const tDrawableBiped& d)
{
    h.I32(d.nJointBufferIndexT0);
    h.I32(d.nJointBufferIndexT1);
    h.U16(d.aTheta);
    h.U16(d.aAITheta);
    h.F32(d.rScaleFactor);
    h.U8(d.bVisible);
    // The low byte marks the pads driving him by their numbers on this
    // console, which two linked consoles number each its own way: the
    // fingerprint keeps only that some pad does.
    const uint32_t padBits = d.uDrawAttributes & 0xFFu;
    // Example: 0x310 and 0x304 both become 0x301, while 0x300 stays as it is.
    h.U32((d.uDrawAttributes & ~0xFFu) | (padBits != 0 ? 1u : 0u));
    // Both buffer indexes are hashed above, but the joints come from the T1 buffer alone. An index
    // other than 0 or 1 ends the pose here, before it can reach outside the two buffers.
    const int buffer = d.nJointBufferIndexT1;
    if (buffer != 0 && buffer != 1)
        return;
    for (const bMatrix4x4& joint : d.PhysicsMatrixBuffers[buffer])
        Matrix(h, joint);
}

void Person(cStateChecksum& h, const tPerson* p)
{
    if (!h.Present(p))
        return;
    h.I32(p->ObjectType);
    h.I32(PersonId(p));

    // The body.
    h.U8(p->bIsConnectedToPhysicsEngine);
    h.I32(p->nCurrState);
    // Of the two body states the current one is read; any other index is hashed but not followed.
    if (p->nCurrState == 0 || p->nCurrState == 1) {
        const tBipedState& s = p->SV[p->nCurrState];
        Vector(h, s.a.v4Position.x, s.a.v4Position.y, s.a.v4Position.z);
        Vector(h, s.b.v4Velocity.x, s.b.v4Velocity.y, s.b.v4Velocity.z);
        h.F32(s.fSpeed);
    }
    h.U16(p->m_aActualDirection);
    h.U16(p->m_aDesiredDirection);
    h.U16(p->m_aCurrentBodyDirection);
    h.U16(p->m_aDesiredBodyDirection);

    // What he wants, does and how he moves.
    h.I32(p->m_eCurrentAction);
    h.I32(p->m_eNextAction);
    h.I32(p->m_nActionSubState);
    h.I32(p->m_eCurrentDesire);
    h.I32(p->m_eCurrentStateMachine);
    h.I32(p->m_eLastStateMachine);
    h.I32(p->m_nStateVariable);
    h.I32(p->m_eMoveState);
    h.I32(p->m_eAnimHint);
    h.I32(p->m_eNextAnim);
    h.F32(p->m_fDesiredSpeed);
    h.F32(p->m_fMaxSpeed);
    h.F32(p->m_vDesiredXY.x);
    h.F32(p->m_vDesiredXY.y);
    h.U8(p->m_bBackwards);
    h.U8(p->m_bTurbo);
    // The opponent goes in by id. Following the pointer could run in circles when two men are each
    // other's opponent.
    h.I32(PersonId(p->m_pActionOpponent));
    // Without a clock array, each place still feeds a "missing" marker, so the number of markers
    // does not depend on the array.
    for (int i = 0; i < tPerson::NUM_PERSON_CLOCKS; ++i)
        h.Clock(p->m_pPersonClocks != nullptr ? &p->m_pPersonClocks[i] : nullptr);

    Animations(h, *p);
    Pose(h, *p);
}

// Where in the decision-script images a resume point lies: the image's
// number and the offset into it, -1 for none, -2 for a place outside them.
// The images lie anywhere in memory; the place in them is the state.
int32_t ScriptPlace(const uint8_t* at)
{
    if (at == nullptr)
        return -1;
    for (int image = 0; image < NUM_PLAYBOOKS; ++image) {
        int size = 0;
        const uint8_t* start = GetSmackData(image, &size);
        // The end of an image counts as inside it, and the lowest-numbered image that fits wins.
        // Offset 300 in image 2 gives 2 x 65536 + 300 = 131372; the numbers stay distinct as long
        // as offsets are below 65536.
        if (start != nullptr && at >= start && at <= start + size)
            return image * 65536 + static_cast<int32_t>(at - start);
    }
    return -2;
}

void Player(cStateChecksum& h, const tPlayer* p)
{
    // Person has already fed the marker for a null player, so the return below adds nothing.
    Person(h, p);
    if (p == nullptr)
        return;
    h.I32(p->m_nIndex);
    h.I32(p->m_ePosition);
    h.F32(p->m_vFaceoffXY.x);
    h.F32(p->m_vFaceoffXY.y);
    h.I32(p->m_nStressLevel);
    h.F32(p->m_fComputerTurbo);
    h.U8(p->m_bDesireTurbo ? 1 : 0);
    h.U8(p->m_bOverBlueLine ? 1 : 0);
    h.U8(p->m_bTwoLinePassFlag ? 1 : 0);
    h.I32(PersonId(p->m_pPassTarget));
    h.I32(PersonId(p->m_pGuardTarget));
    h.I32(PersonId(p->m_pAttackTarget));
    // His decision script's state: the idea in hand, the ideas to pick from
    // and where his script resumes.
    h.I32(p->m_eCurrentSmackAction);
    h.I32(p->m_nNumberIdeas);
    // Goes through the whole idea array and not just the first m_nNumberIdeas, so entries left
    // over from earlier choices count as well.
    for (const tIdea& idea : p->m_aIdeas) {
        h.I32(idea.Idea);
        h.U16(idea.Weight);
    }
    h.I32(PersonId(p->m_pGuardTargetSec));
    h.I32(PersonId(p->m_pOneTimerPassTarget));
    h.I32(ScriptPlace(p->m_pBrainPC));
    h.I32(ScriptPlace(p->m_pTopOfLeaf));
    h.I16(p->m_nBrainReturnStackIndex);
    // As with the person's clocks, a missing array feeds one marker per clock.
    for (int i = 0; i < tPlayer::NUM_PLAYER_CLOCKS; ++i)
        h.Clock(p->m_pClock != nullptr ? &p->m_pClock[i] : nullptr);
    h.Clock(p->m_pTimeOnIceClock);
}

void Play(cStateChecksum& h, const tPlay* play)
{
    if (!h.Present(play))
        return;
    h.I32(play->ePlayId);
    h.U8(play->eType);
    h.U8(play->ePlaySet);
    // Just the low eight bits go in; a score of -1 is fed as 255.
    h.U8(static_cast<uint8_t>(play->nScore));
    h.U8(play->nTimesRun);
    h.F32(play->fExpireTime);
    // The players are hashed in full under their side, so the roles need no more than their ids.
    for (const tPlayer* role : play->pMatchedPlayer)
        h.I32(PersonId(role));
}

void PenaltyBox(cStateChecksum& h, const tPenaltyBox* box)
{
    if (!h.Present(box))
        return;
    h.I32(box->nNumActivePenalties);
    // Walks the entries by place and marks the empty ones, so a penalty that moves to another
    // place changes the sum.
    for (const tPenaltyBoxEntry* e : box->aActivePenalties) {
        if (!h.Present(e))
            continue;
        // The roster number goes in beside the id because the player pointer may be null, which
        // gives -1.
        h.I32(PersonId(e->pPlayer));
        h.I32(e->nRosterNumber);
        h.I32(e->ePenaltyType);
        Vector(h, e->v3Location.x, e->v3Location.y, e->v3Location.z);
        h.Clock(e->pPenaltyClock);
    }
}

void Bench(cStateChecksum& h, const tBench* bench)
{
    if (!h.Present(bench))
        return;
    // An empty seat is -1, so it matters where on the bench a man sits.
    for (const tPlayer* sitter : bench->sitter)
        h.I32(PersonId(sitter));
    h.I32(bench->numGuysSitting);
    h.I32(bench->numGuysStanding);
}

// The coach's record of his goalie, which decides a change.
void GoaliePerformance(cStateChecksum& h, const tGoaliePerformance& r)
{
    h.I32(r.m_nGoals);
    h.I32(r.m_nGoalsInARow);
    h.F32(r.m_fTimeOfLastGoal);
    for (float t : r.m_fTimeOfGoal)
        h.F32(t);
    h.F32(r.m_fOverallScore);
    h.I32(r.m_nNumGoalieChanges);
    h.F32(r.m_fScoreAdjustForGameSituation);
}

void Side(cStateChecksum& h, const tTeam* side)
{
    // Called once for each side from Match; from here the walk reaches the skaters, the penalty
    // box and the bench.
    if (!h.Present(side))
        return;
    h.I32(side->m_nTeamType);
    h.I32(side->m_nDirection);
    h.F32(side->m_fHotSpotX);
    h.F32(side->m_fHotSpotY);
    h.I32(side->m_nNumOnIcePlayers);
    h.I32(side->m_nNumOnIceSkaters);
    // These are hashed in full, unlike the other player pointers of a side. An empty place feeds
    // its marker.
    for (const tPlayer* player : side->m_aNowPlaying)
        Player(h, player);

    // Lines, the goalie, the meters.
    h.I32(side->m_eForwardLine);
    h.I32(side->m_eDefensiveLine);
    h.U8(side->m_bLineChangePending);
    h.I32(side->m_eIsGoaliePulled);
    h.I32(side->m_nCurrentGoalieRosterIndex);
    h.F32(side->m_fInfractionMeter);
    h.I32(side->m_nFireMeter);
    h.U8(side->m_bOnFire);
    h.Clock(side->m_pOnFireClock);
    h.F32(side->m_fFatigueMultiplier);
    h.F32(side->m_fBaseFatigueMultiplier);
    GoaliePerformance(h, side->mGoaliePerformance);
    h.F32(side->m_fTimeInOffensiveZone);
    h.I32(side->m_nFaceoffsWon);
    h.I32(side->m_nNumShotsThisPossession);
    h.I32(side->m_nPostHits);
    h.I32(side->m_nTeamPlayStyle);
    h.I32(PersonId(side->m_pLastPassReceiver));

    // Goal credits: the last toucher and the two assists.
    for (int i = 0; i < 3; ++i) {
        h.I32(side->m_aGoalCredits.rosternum[i]);
        // The roster number means the same on both consoles, but the user is a pad number and has
        // to be translated.
        h.I32(GameUser(side->m_aGoalCredits.userid[i]));
    }
    h.Clock(side->m_pCreditClock);

    // The play and those remembered.
    Play(h, side->m_pCurrentPlay);
    h.Clock(side->m_pPlayClock);
    for (const tPlay* play : side->m_pPlayMemory)
        h.I32(play != nullptr ? play->ePlayId : -1);
    h.I32(side->m_nMostRecentPlayInMemory);
    h.I32(side->m_nPlayLastPuckZone);

    PenaltyBox(h, side->m_pPenaltyBox);
    Bench(h, side->m_pBench);
}

void Puck(cStateChecksum& h, const tPuck* puck)
{
    if (!h.Present(puck))
        return;
    // The puck is itself a rigid body, so its motion goes in first and the rules of play after it.
    RigidBody(h, *puck);
    h.U8(puck->bVisible);
    h.U8(puck->bGoalPending);
    // Owner, previous owner and pass target are players hashed elsewhere, so their ids are enough.
    h.I32(PersonId(puck->pOwner));
    h.I32(PersonId(puck->m_pPrevOwner));
    h.I32(PersonId(puck->m_pPassTarget));
    h.I32(SideId(puck->m_pTeamInControl));
    h.I32(SideId(puck->m_pReleaseTeam));
    h.I32(puck->m_eReleaseType);
    h.I32(puck->m_eReleaseSubType);
    h.F32(puck->m_v2ReleaseXY.x);
    h.F32(puck->m_v2ReleaseXY.y);
    h.I32(puck->m_nCollidedSinceRelease);
    h.I32(puck->m_nZone);
    h.I32(puck->m_eIcingFlag);
    h.I32(puck->m_nTwoLinePassFlag);
    h.U16(puck->m_aDirection);
    h.F32(puck->m_v2DampenedPosition.x);
    h.F32(puck->m_v2DampenedPosition.y);
    // Gathered in a list so that one loop can feed them. Their order here is the order of hashing,
    // and each clock marks whether it exists.
    const tClock* clocks[] = {puck->m_pDumpClock,   puck->m_pOffensiveZonePossessionClock,
                              puck->m_pPassClock,   puck->m_pPossessionClock,
                              puck->m_pReboundClock, puck->m_pShotClock,
                              puck->m_pTimeSinceLastShotClock, puck->m_pStealClock,
                              puck->m_pTeamPossessionClock, puck->m_pSkateCollisionClock};
    for (const tClock* clock : clocks)
        h.Clock(clock);
}

void Net(cStateChecksum& h, const tNet* net)
{
    if (h.Present(net))
        RigidBody(h, *net);
}

// The records of a match queue in their order, after their count.
template <class T, class F>
void Queued(cStateChecksum& h, const bPList<T>& queue, F record)
{
    const bList& nodes = queue;
    // The count goes in first to mark where this queue ends. Without it, a record at the end of
    // one queue could pass for the start of the next. An empty queue feeds just the 0.
    h.I32(nodes.CountElements());
    // The nodes sit inside the records, so ObjectOf goes from the node back to the record that
    // holds it.
    for (const bNode* n = nodes.GetHead(); n != nodes.EndOfList(); n = n->GetNext())
        record(*bPList<T>::ObjectOf(static_cast<const bPNode*>(n)));
}

void Match(cStateChecksum& h, const tGame* game)
{
    // The play states and the two clocks are static members, so they do not depend on the game
    // object passed in.
    h.I32(tGame::eGeneralPlayState);
    h.I32(tGame::ePlaySubState);
    h.I32(PreviousGPS);
    h.Clock(tGame::pGameClock);
    h.Clock(tGame::pSubStateClock);
    // The step's frame time; not the real time it was handed, nor the
    // position table's cycle count, which run on from the program's start.
    h.F32(gfElapsedTime);
    h.I32(GameUser(g_nFaceoffHomeUserID));
    h.I32(GameUser(g_nFaceoffAwayUserID));
    h.F32(game->fRunningOutOfTime);
    h.I32(game->m_eFaceoffZone);
    h.U32(game->nDifficultyLevel);
    // The type test guards the cast: the fields below belong to tNormalGame, and another kind of
    // game feeds none of them.
    if (game->GetGameType() == GT_NORMAL) {
        const tNormalGame* normal = static_cast<const tNormalGame*>(game);
        h.I32(normal->eFaceoffReason);
        h.F32(normal->m_fLastFaceOffTime);
        h.I32(normal->nOffendingTeam);
        h.U8(normal->bGoalPending);
        h.U8(normal->bDelayedPenalty);
        h.U8(normal->bOffside);
        h.I32(normal->nCycle);
        h.I32(normal->m_eDelayedOffside);
        h.Clock(normal->m_pDelayedOffsideClock);
        Queued(h, normal->m_aPenaltyQueue, [&h](const tPenalty& p) {
            h.I32(p.eReason);
            h.I32(p.nTeam);
            h.I32(p.nRosterNumber);
            h.I32(GameUser(p.nUser));
            Vector(h, p.vLocation.x, p.vLocation.y, p.vLocation.z);
        });
        Queued(h, normal->m_aInjuryQueue, [&h](const tInjury& injury) {
            h.I32(injury.nTeam);
            h.I32(injury.nRosterNumber);
        });
        h.I32(normal->m_nHomeShootoutGoals);
        h.I32(normal->m_nAwayShootoutGoals);
        // The five places go in as home and away pairs whatever the level of the shootout, so
        // unused places count as well.
        for (int shooter = 0; shooter < 5; ++shooter) {
            h.I32(normal->m_nHomeShootoutRosterNumbers[shooter]);
            h.I32(normal->m_nAwayShootoutRosterNumbers[shooter]);
        }
        h.I32(normal->m_nShootoutLevel);
        h.I32(normal->m_nShootoutTeamType);
        h.I32(normal->m_nShootoutPlayerIndex);
    }
    // Home before away, a fixed order on both consoles. Side deals with a null pointer itself.
    Side(h, pHome);
    Side(h, pAway);
    for (float energy : gfGoalieFatigue)
        h.F32(energy);
    h.F32(gfTimeToPullGoalie);
    // These are shared by both sides, not kept per goalie; s_nTeamType goes in with them.
    h.U8(tGoaliePerformance::s_bGoalieChangePending);
    h.I32(tGoaliePerformance::s_nNewGoalieRosterNumber);
    h.I32(tGoaliePerformance::s_nOldGoalieRosterNumber);
    h.I32(tGoaliePerformance::s_nTeamType);
    // Referee and coaches go through Person, since the fields that Player adds belong to skaters
    // and goalies.
    Person(h, pReferee);
    Person(h, pHomeCoach);
    Person(h, pAwayCoach);
    Puck(h, pPuck);
    Net(h, pPositiveNet);
    Net(h, pNegativeNet);
}

void GameData(cStateChecksum& h, const tGameData& d)
{
    h.I32(d.period);
    for (int side = 0; side < 2; ++side) {
        h.I32(d.score[side]);
        h.F32(d.fighterHealth[side]);
        h.F32(d.fighterEnergy[side]);
    }
    for (int g = 0; g < 8; ++g) {
        // Counts through the game's pads and reads each at its place on this console. With pads 0
        // and 4 traded, the first turn reads place 4, so both consoles feed the same man first.
        const int pad = ConsolePad(g);
        h.I32(d.padSides[pad]);
        h.I32(d.initialPadSides[pad]);
        h.I32(d.padLockedSlot[pad]);
        h.I32(d.padLocked[pad]);
        h.I32(d.playerLocked[pad]);
        h.F32(d.turbo[pad]);
        h.U8(d.onFire[pad]);
    }
    // The active users are a bit mask, so the bits are moved, not a single number translated.
    h.I32(static_cast<int32_t>(GamePadMask(static_cast<uint32_t>(d.usersActive))));
    h.I32(d.winningFactor);
    // The seats' pads are the side-choice screen's record of this
    // console's own pads, which the match never reads; a linked match's
    // sides are chosen on network pads without it, so each console holds
    // whatever it last had there.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 6; ++k) {
            // The seat's place is the same on both consoles; the user number in it is not.
            h.I32(GameUser(d.slotsOccupiedByUser[side][k]));
            // The condition changes how much is fed, so two sums can be compared only if both
            // consoles were connected, or both not, when they were made.
            if (!cNetPadManager::m_bConnected)
                h.U32(static_cast<uint32_t>(GameUser(static_cast<int32_t>(d.slotsOccupiedByPad[side][k]))));
        }
    h.U32(d.gameWinnings);
    h.U32(d.cupWinnings);
    h.U32(d.winningsLevel);
    h.Bytes(d.injured, sizeof d.injured);
    h.I32(d.gameType);
    h.U32(d.possibleWinner);
    h.U32(d.tieBreaker);
}

void UserStats(cStateChecksum& h, const tUserGameStats& u)
{
    // Which profile of this console's card a user is, and its name, are
    // the console's own: a linked console knows the other's users only by
    // their pads.
    if (!cNetPadManager::m_bConnected) {
        h.U32(u.userIndex);
        h.Bytes(u.name, sizeof u.name);
    }
    // The fields are copied into a list rather than hashed as a block, which keeps padding bytes
    // out of the sum. A field added to the struct has to be added here by hand.
    const uint16_t counts[] = {u.goals,          u.assists,           u.winningStreak,
                               u.losingStreak,   u.oneTimerGoals,     u.oneTimersAttempted,
                               u.passesAttempted, u.passesSucceeded,  u.shots,
                               u.hitsReceived,   u.hitsAttempted,     u.hitsSucceeded,
                               u.wins,           u.penalties,         u.fightsWon,
                               u.fightsLost,     u.faceoffsAttempted, u.faceoffsSucceeded,
                               u.breakaways,     u.breakawayGoals,    u.shotsAgainst,
                               u.goalsAgainst,   u.breakAwayShotsAgainst, u.breakAwayGoalsAgainst};
    for (uint16_t count : counts)
        h.U16(count);
    h.F32(u.timeOfPossesion);
    h.F32(u.timeOnIce);
    const uint16_t more[] = {u.ppGoals,  u.ppAssists,    u.shGoals,   u.shAssists,   u.plusMinus,
                             u.triviaPoints, u.onFireGoal, u.steals,  u.penaltyMinutes, u.deke,
                             u.krex,     u.guardPuck,    u.blockPasses, u.blockShots};
    for (uint16_t count : more)
        h.U16(count);
    // Fed as 32 bits, so it stands apart from the 16-bit lists above.
    h.U32(u.postsHit);
}

// A goalie's record reads the shared figures as a goalie's, anyone else's
// as a skater's; both views cover all twelve bytes.
void PlayerStats(cStateChecksum& h, const tPlayerGameStats& s, bool goalie)
{
    // One function serves both a player's game figures and his period figures, which share the
    // type.
    const uint8_t counts[] = {s.goals, s.assists, s.gameStar, s.onFireGoals,
                              s.shots, s.steals,  s.passesAttempted, s.passesSucceeded};
    for (uint8_t count : counts)
        h.U8(count);
    h.F32(s.fFatiguePercent);
    h.U8(s.nHitsToFall);
    h.U8(s.penaltyMinutes);
    h.F32(s.timeOfPossesion);
    h.F32(s.timeOnIce);
    h.U16(s.hits);
    h.U16(s.hitsReceived);
    const uint8_t more[] = {s.fightsWon, s.fightsLost, s.injured, s.penalties, s.ppGoals, s.ppAssists,
                            s.shGoals,   s.shAssists,  s.gwg,     s.gwgOT,     s.gtg,     s.postsHit};
    for (uint8_t count : more)
        h.U8(count);
    // The goalie's view is four 16-bit and four 8-bit figures, the skater's three and six; both
    // come to twelve bytes.
    if (goalie) {
        h.U16(s.u.g.shotsAgainst);
        h.U16(s.u.g.goalsAgainst);
        h.U16(s.u.g.breakAwayShotsAgainst);
        h.U16(s.u.g.breakAwayGoalsAgainst);
        h.U8(s.u.g.wins);
        h.U8(s.u.g.losses);
        h.U8(s.u.g.shutout);
        h.U8(s.u.g.ties);
    } else {
        h.U16(s.u.p.oneTimers);
        h.U8(s.u.p.oneTimerGoals);
        h.U8(s.u.p.blockPasses);
        h.U16(s.u.p.faceoffsTaken);
        h.U8(s.u.p.faceoffsWon);
        h.U8(s.u.p.blockShots);
        // Can be negative, so it goes in through the signed method.
        h.I16(s.u.p.plusMinus);
        h.U8(s.u.p.breakaways);
        h.U8(s.u.p.breakAwayGoals);
    }
}

void TeamStats(cStateChecksum& h, const tTeamGameStats& t)
{
    // These lists hold the byte-sized figures; the 16-bit pass counts and the possession time go
    // in between.
    const uint8_t counts[] = {t.shots, t.goals, t.assists, t.dummy, t.oneTimerGoals, t.oneTimers,
                              t.faceoffsAttempted, t.faceoffsSucceeded};
    for (uint8_t count : counts)
        h.U8(count);
    h.U16(t.passesAttempted);
    h.U16(t.passesSucceeded);
    const uint8_t more[] = {t.hits, t.steals, t.pims, t.goalsAgainst, t.ppGoals, t.ppChances, t.shGoals, t.shChances};
    for (uint8_t count : more)
        h.U8(count);
    h.F32(t.possessionTime);
    h.U8(t.breakawayAttempts);
    h.U8(t.breakawayGoals);
    h.U8(t.fightsWon);
    h.U8(t.fightsTotal);
}

void PeriodStats(cStateChecksum& h, const tTeamPeriodStats& p)
{
    h.U16(p.shots);
    h.U16(p.hits);
    h.U16(p.goals);
    h.F32(p.lastShotTime);
}

void Summary(cStateChecksum& h, const cDBSummary& summary)
{
    // The size comes before the entries, so goals and penalties cannot run into each other.
    // Entries beyond the current size are left out.
    h.U32(summary.mGoalsSummary.mCurrentSize);
    for (uint32_t i = 0; i < summary.mGoalsSummary.mCurrentSize; ++i) {
        const tGoalSummary g = summary.GetGoal(i);
        const uint8_t fields[] = {g.teamIndex, g.goalPlayerIndex, g.assist1PlayerIndex, g.assist2PlayerIndex,
                                  g.team,      g.strength,        g.period,             g.goalie,
                                  g.opposingGoalie, g.emptynetgoal};
        for (uint8_t field : fields)
            h.U8(field);
        h.U16(g.time);
        h.U32(g.thisGame);
    }
    h.U32(summary.mPIMsSummary.mCurrentSize);
    for (uint32_t i = 0; i < summary.mPIMsSummary.mCurrentSize; ++i) {
        const tPIMSummary p = summary.GetPIM(i);
        h.U8(p.teamIndex);
        h.U8(p.playerIndex);
        h.U8(p.reason);
        h.U8(p.period);
        h.U16(p.time);
        h.U16(p.team);
    }
}

void Database(cStateChecksum& h, const cDBGame* db)
{
    if (!h.Present(db))
        return;
    // Teams, men on the ice and bench are read per side; the figures follow further down in a
    // second pass.
    for (int side = 0; side < 2; ++side) {
        h.U32(db->mGameTeams[side]);
        const tOnIce& onIce = db->mOnIce[side];
        for (int32_t slot : onIce.skaters)
            h.I32(slot);
        for (int32_t slot : onIce.bench)
            h.I32(slot);
        h.I32(onIce.goalie);
        h.U32(db->mGoalsStreak[side]);
        h.U8(db->mTimeOutAvailable[side]);
    }
    if (db->mGameData != nullptr)
        GameData(h, *db->mGameData);
    // The game's user number is turned into this console's place, so user 0 in the loop is the
    // same man on both linked consoles.
    if (db->mUsersGameStats != nullptr)
        for (int user = 0; user < cDBGame::NUM_USERS; ++user)
            UserStats(h, db->mUsersGameStats[GameUser(user)]);
    for (int side = 0; side < 2; ++side) {
        for (int slot = 0; slot < cDBGame::NUM_ROSTER_SLOTS; ++slot) {
            // A goalie is a filled slot with position 0. The uid is tested as well, so that an
            // empty slot with position 0 is not taken for one. Without a player table the figures
            // are read as a skater's.
            const bool goalie = db->mPlayers[side] != nullptr && db->mPlayers[side][slot].uid != cDBGame::EMPTY_UID &&
                                db->mPlayers[side][slot].position == 0;
            if (db->mPlayerGameStats[side] != nullptr)
                PlayerStats(h, db->mPlayerGameStats[side][slot], goalie);
            if (db->mPlayerPeriodStats[side] != nullptr)
                PlayerStats(h, db->mPlayerPeriodStats[side][slot], goalie);
        }
        if (db->mTeamsGameStats != nullptr)
            TeamStats(h, db->mTeamsGameStats[side]);
        // The running period's figures go in before the stored ones.
        PeriodStats(h, db->mTeamsCurPeriodStats[side]);
        for (const tTeamPeriodStats& period : db->mTeamsPeriodsStats[side])
            PeriodStats(h, period);
    }
    h.U32(db->mStarPlayer.relation.rosterIndex);
    h.U32(db->mStarPlayer.relation.teamIndex);
    h.I32(db->mStarPlayer.reason);
    Summary(h, db->mSummary);
}

// Indexed by the state's number, so the names must stay in the order of the states.
const char* const kGeneralPlayStateNames[] = {"SETUP_NORMAL",     "NORMAL",    "INTERMISSION",
                                              "PERIOD_START",     "SETUP_POST_GAME", "POST_GAME"};
const char* const kPlaySubStateNames[] = {
    "SETUP_PLAYER_INTRO", "WARP_TO_FACEOFF", "DROP_PUCK",      "DOING_FACEOFF",     "GAME_PLAY",
    "SHOOTOUT",           "BLOW_WHISTLE",    "POST_WHISTLE",   "GAME_NIS_START",    "GAME_NIS",
    "NIS",                "FIGHT",           "START_COUNTDOWN", "START",            "TUTORIAL_START",
    "TUTORIAL_WAIT_CYCLE", "TUTORIAL_FAILED", "TUTORIAL_COMPLETED", "TUTORIAL_RESET", "TUTORIAL_END"};

template <size_t N>
const char* NameOf(const char* const (&names)[N], int value)
{
    // The table's length comes from its type, so adding a name widens the range by itself. The
    // first table has six names: 5 gives "POST_GAME" and 6 gives "?".
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : "?";
}

}  // namespace

uint64_t MatchStateChecksum()
{
    cStateChecksum h;
    // The seed goes in first: two matches that look alike but have drawn different random numbers
    // already differ here.
    h.U32(g_unGameRandomSeed);
    Database(h, cDBGame::mDBGameInstance);
    // Without a game the sum still covers the seed, the database and the marker for the missing
    // game.
    if (h.Present(pTheGame))
        Match(h, pTheGame);
    return h.Value();
}

const char* GeneralPlayStateName(int state)
{
    return NameOf(kGeneralPlayStateNames, state);
}

const char* PlaySubStateName(int state)
{
    return NameOf(kPlaySubStateNames, state);
}

uint64_t SummaryChecksum()
{
    // After a link has ended, this gives the stored value instead of hashing the current state. A
    // console still linked, or never linked, gets a fresh sum.
    if (cNetPadManager::m_bEverLinked && !cNetPadManager::m_bConnected)
        return cNetPadManager::m_uLinkEndChecksum;
    return MatchStateChecksum();
}

void MatchStateSummary(char* out, size_t size)
{
    // Taken before the test for a match, so the number is shown even when there is none.
    const uint64_t sum = SummaryChecksum();
    // Split into halves that are printed side by side with leading zeros: 0x10000000A reads
    // 000000010000000a.
    const unsigned high = static_cast<unsigned>(sum >> 32);
    const unsigned low = static_cast<unsigned>(sum);
    const int room = static_cast<int>(size);
    if (pTheGame == nullptr) {
        bSNPrintf(out, room, "no match, checksum %08x%08x", high, low);
        return;
    }
    cDBGame* db = cDBGame::mDBGameInstance;
    const tGameData* data = db != nullptr ? db->GetGameData() : nullptr;
    int minutes = 0, seconds = 0, tenths = 0;
    // Without a clock the three values keep their zeros and the text shows 0:00.0.
    if (tGame::pGameClock != nullptr)
        tGame::pGameClock->CalcDisplayValues(tGame::pGameClock->counter, &minutes, &seconds, &tenths);
    // The seconds are padded to two digits, so 4 minutes, 5 seconds and 3 tenths read 4:05.3.
    // Without game data, period and score are shown as 0.
    bSNPrintf(out, room, "period %d, clock %d:%02d.%d, score %d-%d, play %s/%s, checksum %08x%08x",
              data != nullptr ? data->period : 0, minutes, seconds, tenths, data != nullptr ? data->score[0] : 0,
              data != nullptr ? data->score[1] : 0, GeneralPlayStateName(tGame::eGeneralPlayState),
              PlaySubStateName(tGame::ePlaySubState), high, low);
}
