/*
 * Plays one cinematic at a time out of a stream of fixed-size blocks, with two buffers taking
 * turns so that one is refilled while the other is animated from. Load starts the first read,
 * PlayLoadedAnimatic hands its data to the inventory and casts people from the match into the
 * roles, and the per-frame Update then drives StateMachine through read, parse and wait until
 * nobody reads either buffer. The reader counts of the buffers, kept in step by the holder list
 * and PersonAnimated, decide both when a buffer may be overwritten and when the cinematic is over.
 * CleanupAnimatic gives people, puck and camera back to the match.
 */
#include "Global/src/nis/AnimaticStream.h"

#include <cstdint>
#include <initializer_list>

#include "Global/src/ai/Bench.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/person.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/animation/Animator.h"
#include "Global/src/animation/animlist.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/camera/MaxCameraController.h"
#include "Global/src/effects/EffectManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/human/FacialAnim.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/nis/NisScripter.h"
#include "Global/src/nis/ResLite.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bChunk.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/NetPadManager.h"

namespace {

const char RESOURCE_FILENAME[] = "nis\\nis.pck";
const char NIS_INVENTORY[] = "nis";

// The stream whose blocks the inventory "nis" was fed from: its objects
// point into that stream's area, so the area is not read over while they
// live.
const AnimaticStream* gNisFedFrom = nullptr;

// Three bits of the puck's draw attributes hold its size class, shifted up by 5: class 1 is stored
// as 0x20 and class 2 as 0x40. CleanupAnimatic clears the field back to 0.
constexpr uint32_t PUCK_SIZE_CLASS_BITS = 0xE0;
constexpr int PUCK_SIZE_CLASS_SHIFT = 5;
// What a person holding the cinematic's puck stops drawing: his markers and
// indicators.
constexpr unsigned HELD_PUCK_CLEARED_ATTRIBUTES = 0xFFu | (1u << 15) | (1u << 19);

// Guards each downcast from tPerson to tPlayer here: the referee and the coaches can be cast too,
// and they must not be treated as players.
bool IsPlayer(const tPerson* p)
{
    return p->ObjectType == SKATER || p->ObjectType == GOALIE;
}

void SelectCamera(eCameraControllerType type)
{
    if (pCameraManager != nullptr)
        pCameraManager->SelectController(type, 0, -1);
}

// The shootout's next pair face each other: the shooting side's goalie
// steps aside and the next shooter of the other side comes on.
void SwitchShootoutPlayers()
{
    if (pTheGame == nullptr || pTheGame->GetGameType() != GT_NORMAL || pHome == nullptr || pAway == nullptr)
        return;
    // The cast holds only because the game type was checked above; the shootout fields are read
    // through it.
    tNormalGame* game = static_cast<tNormalGame*>(pTheGame);
    const bool awayShoots = game->m_nShootoutTeamType != 0;
    tTeam* shooting = awayShoots ? pAway : pHome;
    tTeam* other = awayShoots ? pHome : pAway;
    for (int slot = 0; slot < tTeam::MAX_ON_ICE; ++slot) {
        tPlayer* p = shooting->m_aNowPlaying[slot];
        if (p != nullptr && p->ObjectType == GOALIE) {
            shooting->MovePlayerOnIce(slot, -1);
            break;
        }
    }
    // The home shooter of an index is followed by the away shooter of the same index, and that one
    // by the home shooter of the next. With home shooting at index 2 the away roster is read at 2;
    // with away shooting at index 4 the step gives 5, which wraps to 0 for the home roster.
    int index = game->m_nShootoutPlayerIndex;
    if (awayShoots)
        index = index + 1 >= 5 ? 0 : index + 1;
    // An index outside 0 to 4 would read past the roster numbers, so no shooter is moved then. The
    // goalie above has already been moved by this point.
    if (index < 0 || index >= 5)
        return;
    const int roster = awayShoots ? game->m_nHomeShootoutRosterNumbers[index] : game->m_nAwayShootoutRosterNumbers[index];
    for (int slot = 0; slot < tTeam::MAX_ON_ICE; ++slot) {
        tPlayer* p = other->m_aNowPlaying[slot];
        if (p != nullptr && p->nRosterNumber == roster) {
            other->MovePlayerOnIce(slot, -1);
            break;
        }
    }
}

void SetScratchesAndMirroring(bool scratches, bool mirroring)
{
    bTrackScratches = scratches;
    bAnimationMirroring = mirroring ? 1 : 0;
}

}  // namespace

// The id must be 0 or 1 and match the stream's place in AnimaticLoader::stream, because read
// callbacks find the stream by one bit and DoFinish finds its partner with streamID ^ 1. The three
// areas belong to the caller, and buffer0 must lie directly behind the static area, since a single
// first read fills both.
AnimaticStream::AnimaticStream(int id, char* staticArea, char* buffer0, char* buffer1)
    : staticData(staticArea), streamID(id)
{
    streamBuffer[0].dataBuffer = buffer0;
    streamBuffer[1].dataBuffer = buffer1;
    if (pTaskManager != nullptr) {
        m_pTaskOwner = pTaskManager;
        // The task also runs during an automatic replay, so that blocks already read are still
        // parsed there; Update holds back only the play time.
        UpdateTask = pTaskManager->CreateTask(Update, "animatic streamer update.", 7, nTS_INGAME | nTS_AUTOREPLAY);
        UpdateTask->lTaskParameter[0] = reinterpret_cast<uint64_t>(this);
    }
    resourceFile = new RLFile;
    resourceFile->LoadResLiteFile(RESOURCE_FILENAME);
    // Borrowed from resourceFile, which must therefore outlive every read. Both streams open the
    // same file, so only stream 0 reports it missing.
    streamFile = resourceFile->bf;
    if (streamFile == nullptr && id == 0)
        bReportDataError(RESOURCE_FILENAME, "missing; every animatic plays empty");
}

// The order matters: reads are waited out first, then the task that calls into this object goes,
// and the file the reads used is deleted last.
AnimaticStream::~AnimaticStream()
{
    // A read still under way writes into the pool, which goes next.
    while (streamFile != nullptr && !bIsAsyncDone(streamFile)) {
    }
    if (gNisFedFrom == this)
        gNisFedFrom = nullptr;
    // A task manager that went first took the task with it.
    if (UpdateTask != nullptr && pTaskManager != nullptr && pTaskManager == m_pTaskOwner)
        pTaskManager->DeleteTask(UpdateTask);
    delete resourceFile;
}

// The time is counted before the state machine runs, so an overdue animatic that CountPlayTime
// marks as finished is wound up in the same frame.
void AnimaticStream::Update(tTask* task, float, float dt)
{
    AnimaticStream* s = reinterpret_cast<AnimaticStream*>(task->lTaskParameter[0]);
    // People are animated by the match frame only; an automatic replay
    // shows the past and leaves the cast where it stands.
    if (pTaskManager != nullptr && pTaskManager->GetState() == nTS_INGAME)
        s->CountPlayTime(dt);
    s->StateMachine();
}

// A time limit for the playing states, so that a reader who never lets go cannot keep the animatic
// running. With a longest role of 3 seconds it is cut off once playTime passes 3 plus
// ANIMATIC_OVERDUE_SECONDS. Loading, waiting to be played and waiting for the other console do not
// count.
void AnimaticStream::CountPlayTime(float dt)
{
    if (currentState != ASS_WAIT_FOR_DYNAMIC_LOAD && currentState != ASS_PROCESS_DYNAMIC &&
        currentState != ASS_WAIT_FOR_FREE_BUFFER)
        return;
    playTime += dt;
    if (playTime <= longestRole + ANIMATIC_OVERDUE_SECONDS)
        return;
    // The holders go together with the counts: a holder left in the list would release a buffer
    // whose count is already zero.
    numHolders = 0;
    streamBuffer[0].referenceCount = streamBuffer[1].referenceCount = 0;
    currentState = ASS_FINISHED;
}

// Every load ends in ASS_READY_TO_PLAY, by way of the read's callback or, when there is nothing to
// read, by a direct call of that callback. A null record, an item the pack lacks and an item too
// short all take the second way and play empty.
void AnimaticStream::Load(const Animatic* record, int kind, eAnimaticCleanupMode mode)
{
    // The inventory's objects point into this area; the read is about to
    // overwrite it.
    if (gNisFedFrom == this) {
        theInventory.FlushInventory(NIS_INVENTORY);
        gNisFedFrom = nullptr;
    }
    currentAnimatic = record;
    // The record's own type wins over the requested kind; the kind only counts when there is no
    // record.
    currentType = record != nullptr ? record->type : kind;
    cleanupMode = mode;
    filePos = fileEnd = 0;
    const ResLiteItem* item = record != nullptr ? resourceFile->FindItem(record->hashId) : nullptr;
    bool whole = false;
    if (item != nullptr) {
        // The index checked that the item lies inside the file; the
        // positions are kept in 32 bits.
        const uint64_t end = static_cast<uint64_t>(item->offset) + item->StoredSize();
        // The sum is formed in 64 bits, so an item near the top of the 32-bit range fails this
        // test instead of wrapping to a small or negative end.
        whole = end <= INT32_MAX && item->StoredSize() >= static_cast<uint64_t>(ANIMATIC_FIRST_READ_SIZE);
        if (whole) {
            filePos = static_cast<int32_t>(item->offset);
            fileEnd = static_cast<int32_t>(end);
        } else {
            // The first read takes the static block and D0 whole: an item
            // shorter than both is damaged, and nothing of it is read.
            char what[128];
            bSNPrintf(what, sizeof what, "animatic item %08x is %u bytes, short of its static block and D0 (%d)",
                      static_cast<unsigned>(record->hashId), static_cast<unsigned>(item->StoredSize()),
                      ANIMATIC_FIRST_READ_SIZE);
            bReportDataError(RESOURCE_FILENAME, what);
        }
    }
    if (record != nullptr && record->type == ANIMATIC_PREVIEW && pEffectManager != nullptr)
        pEffectManager->DeleteAllEffects();

    // State and incarnation are set before the read is issued, because the callback compares both
    // with what it was given. Raising the incarnation also turns away the callback of an earlier
    // read.
    currentState = ASS_WAIT_FOR_FIRST_BUFFER_LOAD;
    ++incarnationID;
    if (!whole || streamFile == nullptr) {
        // Nothing to read: it plays empty.
        firstReadSize = 0;
        filePos = fileEnd = 0;
        LoadFirstBufferCallback(nullptr, Param());
        return;
    }
    firstReadSize = ANIMATIC_FIRST_READ_SIZE;
    const int32_t at = filePos;
    // filePos always names the next unread byte, so it moves on when a read is issued and not when
    // it arrives.
    filePos += ANIMATIC_FIRST_READ_SIZE;
    bReadAsync(streamFile, at, staticData, ANIMATIC_FIRST_READ_SIZE, ANIMATIC_FIRST_READ_SIZE,
               ANIMATIC_QUEUE_PRIORITY, LoadFirstBufferCallback, Param());
    SettleReadWhenLinked();
}

void AnimaticStream::SettleReadWhenLinked()
{
    // The cast holds at a block's end until the next block is there, and
    // an animatic played before its first read plays empty: on a linked
    // console either would depend on how quickly this disc answers, and the
    // two consoles' poses (and the faceoff after) would part. The reads are
    // small; waiting for them keeps both on the same frame.
    if (!cNetPadManager::m_bConnected)
        return;
    while (streamFile != nullptr && !bIsAsyncDone(streamFile)) {
    }
}

namespace {

// Finds the stream a finished read belongs to, or null when the read no longer matters. Bit 0 of
// the parameter is the stream and the bits above it are the incarnation: 11 means stream 1,
// incarnation 5. A read is dropped when its stream is gone, has issued a newer read, or has left
// the state the read was issued in.
AnimaticStream* StreamOfRead(intptr_t param, eAnimaticStreamState issuedIn)
{
    AnimaticStream* s = AnimaticLoader::stream[param & 1];
    if (s == nullptr || s->incarnationID != static_cast<int16_t>(param >> 1) || s->currentState != issuedIn)
        return nullptr;
    return s;
}

}  // namespace

// Also called directly by Load for an empty animatic, so the load-finished event is raised for
// that one as well.
void AnimaticStream::LoadFirstBufferCallback(bFile*, intptr_t param)
{
    AnimaticStream* s = StreamOfRead(param, ASS_WAIT_FOR_FIRST_BUFFER_LOAD);
    if (s == nullptr)
        return;
    MakeClearedEvent(ET_ANIMATIC_LOAD_FINISHED);
    s->currentState = ASS_READY_TO_PLAY;
}

// Only marks the block as arrived; StateMachine parses it on its next run, which keeps inventory
// work out of the read callback.
void AnimaticStream::LoadDynamicCallback(bFile*, intptr_t param)
{
    AnimaticStream* s = StreamOfRead(param, ASS_WAIT_FOR_DYNAMIC_LOAD);
    if (s != nullptr)
        s->currentState = ASS_PROCESS_DYNAMIC;
}

// Starts reading the next whole block into the given buffer, which nobody may still be reading.
// Returns false and leaves the state alone when less than a block remains, so a shorter tail of
// the item is not read and the caller decides what state follows.
bool AnimaticStream::ReadNextBlock(int buffer)
{
    if (streamFile == nullptr || fileEnd - filePos < ANIMATIC_DYNAMIC_SIZE)
        return false;
    currentState = ASS_WAIT_FOR_DYNAMIC_LOAD;
    ++incarnationID;
    const int32_t at = filePos;
    filePos += ANIMATIC_DYNAMIC_SIZE;
    bReadAsync(streamFile, at, streamBuffer[buffer].dataBuffer, ANIMATIC_DYNAMIC_SIZE, ANIMATIC_DYNAMIC_SIZE,
               ANIMATIC_QUEUE_PRIORITY, LoadDynamicCallback, Param());
    SettleReadWhenLinked();
    return true;
}

// Parses one block into the inventory that is active at the moment, so callers activate "nis"
// first. A damaged block is reported and skipped, and the animatic goes on without its objects.
void AnimaticStream::HandBlock(char* block, int bytes)
{
    if (bytes < bChunk::HEADER_SIZE)
        return;
    bChunk root(block, block + bytes, block + bytes, RESOURCE_FILENAME);
    if (!root.IsValid()) {
        bReportDataError(RESOURCE_FILENAME, root.Damage());
        return;
    }
    bChunk first = root.GetFirstChunk();
    theInventory.ParseChunks(&first, &root);
}

// The steps depend on their order: the previous cast is given back, the inventory is filled,
// animations are bound to their slots, the line-up is changed, and only then are people cast. The
// read of the second block comes last, since it sets the state that playing goes on from.
void AnimaticStream::PlayLoadedAnimatic()
{
    const int T = currentType;
    const bool faceoff = IsFaceoffAnimatic(T);
    if (tEvent* e = MakeClearedEvent(ET_ANIMATIC_STARTED, 0,
                                     currentAnimatic != nullptr ? static_cast<int>(currentAnimatic->hashId) : 0))
        e->SubType2 = T;
    if (AnimaticLoader::currentStream >= 0)
        AnimaticLoader::CleanupAnimatic();
    // Played before its data arrived (the load's wait given up): it plays
    // empty, and nothing more is read for it.
    if (currentState != ASS_READY_TO_PLAY) {
        // A firstReadSize of 0 keeps the half-filled areas from being parsed, and fileEnd equal to
        // filePos makes ReadNextBlock refuse. Should the late read still arrive, StreamOfRead
        // drops it because the state has moved on.
        firstReadSize = 0;
        fileEnd = filePos;
    }
    streamBuffer[0].referenceCount = streamBuffer[1].referenceCount = 0;
    numHolders = 0;
    playTime = longestRole = 0.0f;
    for (int i = 0; i < MAX_ANIMATIC_ACTORS; ++i) {
        cast[i] = nullptr;
        castAnim[i] = -1;
    }

    theInventory.FlushInventory(NIS_INVENTORY);
    Inventory* nis = theInventory.ActivateInventory(NIS_INVENTORY);
    // From here the inventory's objects point into this stream's memory, and Load must flush them
    // before it reads over it.
    gNisFedFrom = this;
    if (firstReadSize == ANIMATIC_FIRST_READ_SIZE) {
        HandBlock(staticData, ANIMATIC_STATIC_SIZE);
        HandBlock(streamBuffer[0].dataBuffer, ANIMATIC_DYNAMIC_SIZE);
    }

    // Each role's body animation in its cinematic player slot.
    const int numActors = currentAnimatic != nullptr ? currentAnimatic->numActors : 0;
    for (int i = 0; i < numActors; ++i) {
        // castAnim stays -1 for a role with no valid slot or no animation in the inventory, and
        // CastPeople passes over such a role.
        const int slot = AnimaticRoleSlot(currentAnimatic->actorList[i]);
        if (slot < 0)
            continue;
        DadiAnimSkeletonQ* anim = nis->FindAnimation(currentAnimatic->actorList[i].animFile);
        if (anim == nullptr)
            continue;
        anim->UseBip01Trans = 1;
        anim->Locked = 1;
        const int id = ANM_NIS_PLAYER1 + slot;
        tAnimInfo* info = gAnimController.pAnimList[id];
        info->pAASQ = info->pAASQ_L = info->pAASQ_S = anim;
        const float frames = anim->Interval.end - anim->Interval.start;
        // Cinematics run at 30 frames a second, and the scale is the share of the animation played
        // per second: 90 frames give 30 / 90, a third per second, so 3 seconds in all, which is
        // also what longestRole takes. An animation without length gets 30 rather than a division
        // by zero.
        info->fTscale = frames > 0.0f ? 30.0f / frames : 30.0f;
        castAnim[i] = id;
        if (frames / 30.0f > longestRole)
            longestRole = frames / 30.0f;
    }

    // These cases change who is on the ice or how they stand, so they come before the casting
    // below, whose animation states would otherwise be set first and then disturbed.
    if (faceoff) {
        if (pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL) {
            static_cast<tNormalGame*>(pTheGame)->PrepareForFaceoff();
            for (tTeam* team : {pHome, pAway})
                if (team != nullptr)
                    team->PrepareForFaceoff();
        }
    } else if (T == ANIMATIC_SHOOTOUT_SWITCH) {
        SwitchShootoutPlayers();
    } else if (T == ANIMATIC_GAME_STAR || T == ANIMATIC_GAME_STAR_HOME || T == ANIMATIC_GAME_STAR_AWAY) {
        for (tTeam* team : {pHome, pAway})
            if (team != nullptr)
                team->ResetOnIceData();
        tTeam::UpdatePlayerArt();
    }

    SelectCamera(eCT_MAX_RANDOM);
    tBaseCameraController* camera = tCameraManager::GetCameraController();
    // The controller in charge is asked for its type before the downcast, as a different one may
    // be active after the selection.
    if (camera != nullptr && camera->GetType() == eCT_MAX)
        static_cast<tMaxCameraController*>(camera)->bValidTargetDistance =
            currentAnimatic != nullptr && currentAnimatic->dof == 1 ? 1 : 0;

    // The puck is taken from its match owner before the casting, because a role with a prop may
    // give it a new one there.
    if (pPuck != nullptr && pPuck->pOwner != nullptr)
        pPuck->ClearOwner(RT_NONE);

    const bool benchPlayerUsed = numActors > 0 && CastPeople(numActors);

    PurgeUnassignedFacialAnims();
    // Comes after the casting so that it also overrides a role that made the puck visible.
    if (faceoff && pPuck != nullptr)
        pPuck->bVisible = 0;
    for (tTeam* team : {pHome, pAway})
        if (team != nullptr)
            team->NISStart(T, benchPlayerUsed);
    // Only officials who were given a role carry A_NISCONTROL; the others keep the visibility they
    // had.
    for (tPerson* official : {pReferee, pHomeCoach, pAwayCoach})
        if (official != nullptr && official->m_eCurrentAction == A_NISCONTROL)
            official->bVisible = 1;
    SetScratchesAndMirroring(false, faceoff);

    // The cast starts in buffer 0 with D0 while D1 is read into buffer 1. Without a further block
    // the state goes straight to waiting for the readers to finish; an empty animatic has no
    // readers, so it ends on the next run of StateMachine.
    currentBuffer = 0;
    if (!ReadNextBlock(1))
        currentState = ASS_WAIT_FOR_FREE_BUFFER;
}

// Puts a person under the cinematic's control but does not count him as a reader: each call needs
// an AddHolder after it, or the buffers may be reused while he still animates from them.
void AnimaticStream::GiveRole(tPerson* person, int role, int anim)
{
    person->NewAnimState(anim, true, false);
    person->m_eCurrentAction = A_NISCONTROL;
    person->m_bTurboAction = 0;
    cast[role] = person;
}

// Fills the roles in two passes and returns whether someone was fetched from the bench, which the
// teams are told in NISStart. The second pass has to wait until the first is complete, because a
// later role can still take a person away from an earlier one.
bool AnimaticStream::CastPeople(int numActors)
{
    bool benchPlayerUsed = false;
    for (int i = 0; i < numActors; ++i) {
        // A role whose animation is not in the pack has nothing to play.
        if (castAnim[i] < 0)
            continue;
        const actorField& role = currentAnimatic->actorList[i];
        tTeam* team = AnimaticLoader::GetTeam(static_cast<eTeamType>(role.teamType));
        tPerson* person = AnimaticLoader::GetActor(static_cast<eActorType>(role.actorType), team);
        if (person == nullptr)
            continue;
        tPlayer* player = IsPlayer(person) ? static_cast<tPlayer*>(person) : nullptr;
        if (player != nullptr && player->bIsBenchGuy) {
            // He leaves the bench before he is given a role, so that the bench no longer counts
            // him among its own.
            if (player->m_pTeam != nullptr && player->m_pTeam->m_pBench != nullptr)
                player->m_pTeam->m_pBench->RemovePlayerFromBench(player);
            benchPlayerUsed = true;
        }
        // If roles 2 and 5 both name the same skater, he ends up in role 5 and a substitute from
        // his side takes role 2. When no substitute is found, role 2 stays empty and its animation
        // goes unplayed.
        int earlier = -1;
        if (person->m_eCurrentAction == A_NISCONTROL)
            for (int j = 0; j < i && earlier < 0; ++j)
                if (cast[j] == person)
                    earlier = j;
        if (earlier >= 0) {
            // Wanted again: he plays this later role, and another of his
            // side takes over the one he had.
            cast[earlier] = nullptr;
            tTeam* side = player != nullptr && player->m_pTeam != nullptr ? player->m_pTeam : team;
            if (tPerson* substitute = AnimaticLoader::GetActor(ACTOR_ANY, side)) {
                GiveRole(substitute, earlier, castAnim[earlier]);
                AddHolder(substitute, castAnim[earlier]);
            }
        }
        GiveRole(person, i, castAnim[i]);
        AddHolder(person, castAnim[i]);
    }

    // Face, size and puck of a role go to whoever ended up playing its body
    // animation.
    for (int i = 0; i < numActors; ++i) {
        tPerson* person = cast[i];
        if (person == nullptr)
            continue;
        const actorField& role = currentAnimatic->actorList[i];
        AssociateFacialAnimWithPlayer(person, static_cast<unsigned>(castAnim[i]));
        if (role.scaleType == 1)
            person->SetScaleOff();
        if (pPuck == nullptr || !IsPlayer(person))
            continue;
        // Prop 2 shows the puck in size class 1, props 3 and 4 in size class 2. Prop 1 hands it
        // over without touching its size or the holder's markers.
        if (role.propType >= 2 && role.propType <= 4) {
            pPuck->bVisible = 1;
            pPuck->SetOwner(static_cast<tPlayer*>(person));
            person->uDrawAttributes &= ~HELD_PUCK_CLEARED_ATTRIBUTES;
            const uint32_t sizeClass = role.propType == 2 ? 1u : 2u;
            pPuck->uDrawAttributes = (pPuck->uDrawAttributes & ~PUCK_SIZE_CLASS_BITS) | (sizeClass << PUCK_SIZE_CLASS_SHIFT);
            pPuck->SetScale(1.0f);
        } else if (role.propType == 1) {
            pPuck->bVisible = 1;
            pPuck->SetOwner(static_cast<tPlayer*>(person));
        }
    }
    return benchPlayerUsed;
}

// Counts a person once however many roles he passes through. New readers are added to buffer 0
// because every role animation begins in D0, so this may only be called while the cast is being
// set up. When the list is full the person is not counted, and the animatic does not wait for him.
void AnimaticStream::AddHolder(const tPerson* person, int animId)
{
    for (int k = 0; k < numHolders; ++k) {
        if (holders[k].person == person) {
            // Moved to another role: still one reader.
            holders[k].animId = animId;
            return;
        }
    }
    if (numHolders == MAX_HOLDERS)
        return;
    holders[numHolders++] = {person, animId};
    ++streamBuffer[0].referenceCount;
}

// The last holder moves into the freed place, which changes the order of the list; a loop over the
// holders has to stop or look at the same index again after this call.
void AnimaticStream::DropHolder(int index)
{
    holders[index] = holders[--numHolders];
}

bool AnimaticStream::IsHolder(const tPerson* person) const
{
    for (int k = 0; k < numHolders; ++k)
        if (holders[k].person == person)
            return true;
    return false;
}

// True once the last whole block has been parsed. While a read is under way the state differs, so
// a person waiting at a block's end then is merely waiting for the disc.
bool AnimaticStream::HandedEverything() const
{
    return currentState == ASS_WAIT_FOR_FREE_BUFFER && (streamFile == nullptr || fileEnd - filePos < ANIMATIC_DYNAMIC_SIZE);
}

// Keeps the buffer counts true to what one person's animation did this frame. People who hold no
// buffer are ignored, and because a holder is dropped along with his release, he cannot release
// twice.
void AnimaticStream::PersonAnimated(const tPerson* person, int animId, bool steppedBlock, bool waitsForBlock,
                                    bool ended)
{
    for (int k = 0; k < numHolders; ++k) {
        if (holders[k].person != person)
            continue;
        const bool stillPlaying = animId == holders[k].animId;
        if (stillPlaying && steppedBlock)
            AnimaticLoader::SwapBuffer();
        // An animation that waits for a block the item does not have would
        // hold the animatic for ever: it is at its end.
        const bool starved = stillPlaying && waitsForBlock && HandedEverything();
        if (!stillPlaying || ended || starved) {
            AnimaticLoader::ReleaseBuffer();
            DropHolder(k);
        }
        return;
    }
}

// Take ten readers: the counts start at 10 and 0 and shift to 0 and 10 as each steps into D1.
// Buffer 0 is then free, D2 is read into it and currentBuffer becomes 1. When both counts are 0,
// nobody is left and the animatic finishes.
void AnimaticStream::StateMachine()
{
    switch (currentState) {
    case ASS_PROCESS_DYNAMIC:
        // HandBlock fills whichever inventory is active, and that may have changed since the
        // animatic started.
        theInventory.ActivateInventory(NIS_INVENTORY);
        // currentBuffer is the one being read from, so the block that just arrived is in the
        // other.
        HandBlock(streamBuffer[currentBuffer ^ 1].dataBuffer, ANIMATIC_DYNAMIC_SIZE);
        currentState = ASS_WAIT_FOR_FREE_BUFFER;
        return;
    case ASS_WAIT_FOR_FREE_BUFFER: {
        const int other = currentBuffer ^ 1;
        if (streamBuffer[currentBuffer].referenceCount != 0)
            return;
        // When no block is left, ReadNextBlock changes nothing and the state stays as it is; the
        // readers finish the other buffer, after which both counts are 0.
        if (streamBuffer[other].referenceCount != 0) {
            // Everybody reads the other buffer now: this one takes the next block.
            ReadNextBlock(currentBuffer);
            currentBuffer = other;
            return;
        }
        currentState = ASS_FINISHED;
        [[fallthrough]];
    }
    case ASS_FINISHED:
        if (pScripter != nullptr)
            pScripter->SignalNISFinished();
        // On a linked console the stream stops here until AnimaticLoader::DoFinishCurrent moves it
        // on, so that both consoles leave the animatic together. The scripter has been signalled
        // before this, and only once, since the state changes either way.
        if (cNetPadManager::m_bConnected) {
            currentState = ASS_WAIT_NET_FINISHED;
            return;
        }
        DoFinish();
        return;
    default:
        return;
    }
}

// Announces the end and then cleans up now or later, as the mode asks.
void AnimaticStream::DoFinish()
{
    if (tEvent* e = MakeClearedEvent(ET_ANIMATIC_ENDED, 0,
                                     currentAnimatic != nullptr ? static_cast<int>(currentAnimatic->hashId) : 0))
        e->SubType2 = currentType;
    currentState = ASS_IDLE;
    switch (cleanupMode) {
    case ACM_DEFAULT:
        AnimaticLoader::CleanupAnimatic();
        break;
    case ACM_NEXT_ANIMATIC: {
        // The cast is left standing only if the other stream has an animatic under way, whose
        // PlayLoadedAnimatic will do the clean-up. With that stream idle nothing would follow, so
        // it is done here.
        const AnimaticStream* other = AnimaticLoader::stream[streamID ^ 1];
        if (other == nullptr || other->currentState == ASS_IDLE)
            AnimaticLoader::CleanupAnimatic();
        break;
    }
    case ACM_NEXT_CAMERA:
        break;
    }
}

// Returns everything the cinematic took over, and leaves the stream idle, so that a read still on
// its way is dropped when it arrives.
void AnimaticStream::CleanupAnimatic()
{
    const int T = currentType;
    currentState = ASS_IDLE;
    numHolders = 0;
    for (tPerson*& p : cast)
        p = nullptr;
    if (pPuck != nullptr)
        pPuck->uDrawAttributes &= ~PUCK_SIZE_CLASS_BITS;
    for (tTeam* team : {pHome, pAway})
        if (team != nullptr)
            team->NISEnd(T);
    // After a faceoff cinematic the referee stays in view in his idle pose; after any other he is
    // hidden.
    if (pReferee != nullptr) {
        if (IsFaceoffAnimatic(T)) {
            pReferee->NewAnimState(ANM_REFEREE_IDLE, false, true);
        } else {
            pReferee->bVisible = 0;
            pReferee->NewAnimState(ANM_STAND, false, false);
        }
        pReferee->m_eCurrentAction = A_NONE;
        pReferee->m_bTurboAction = 0;
    }
    for (tPerson* coach : {pHomeCoach, pAwayCoach}) {
        if (coach == nullptr)
            continue;
        coach->NewAnimState(ANM_STAND, false, false);
        coach->m_eCurrentAction = A_NONE;
        coach->m_bTurboAction = 0;
        coach->bVisible = 0;
    }
    // Mirroring comes back on after every kind except the two that begin a fight, which leave it
    // off.
    SetScratchesAndMirroring(true, T != ANIMATIC_HOME_BEGIN_FIGHT && T != ANIMATIC_AWAY_BEGIN_FIGHT);
    SelectCamera(eCT_EMERGENCY);
}
