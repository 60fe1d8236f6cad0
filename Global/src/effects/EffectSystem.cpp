/*
 * Starts, ages, draws and ends visual effects, and loads the data files that describe them. Create
 * turns an EffectGroup record into pool objects, and Insert puts each into the active or paused
 * list by its play modes, optionally linking it to the caller's handle. EffectsUpdate and
 * EffectsRender walk the active list alone; SetPlayMode moves effects between the two. End undoes
 * both links before freeing an effect. Effects_LoadRegion begins an asynchronous read whose
 * callback parses the file and refills mEffect, so a region is usable only once
 * Effects_IsRegionReady returns true.
 */
#include "Global/src/effects/EffectSystem.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/arenascript/ScriptObject.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/effects/EffectsBolt.h"
#include "Global/src/effects/EffectsParticle.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/replay/ReplayHandlers.h"
#include "Global/src/replay/ReplayInterface.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/stadium/CrowdHandler.h"
#include "psx2/src/texture/tTextureManager.h"

// EffectsLoadSuccess is static and finds its slot through this object, so file reads started on
// another instance would still be completed here.
EffectSystem gEffectsSystem;

// Indexed by eEffect, so the order must match the enum entry for entry: index 1 is both SFX_SHOT
// and "SFX_SHOT". The array is sized by SFX_MAX, so a name left out would still compile, shift the
// later ones and leave a null at the end for CacheData to look up.
const char* const gEffectNames[SFX_MAX] = {
    "SFX_NONE", "SFX_SHOT", "SFX_SLAPSHOT", "SFX_SUPER_SLAPSHOT", "SFX_ONETIMER", "SFX_PUCKACTIVE",
    "SFX_PUCKKNOCKEDLOOSE", "SFX_PUCKIMPACT", "SFX_GOAL_LOCATION", "SFX_GOAL", "SFX_GAME_INTRO",
    "MINIGAME_INTRO_KOTR", "SFX_LIGHTNING_STRIKE", "SFX_TICTAC_O", "SFX_TICTAC_X", "SFX_TICTAC_BLOCK",
    "SFX_OWNICE_HOME", "SFX_OWNICE_AWAY", "SFX_OWNICE_NONE", "SFX_PLAYER_SMOKE", "SFX_HOME_HOTSPOT",
    "SFX_AWAY_HOTSPOT", "SFX_PUCK_STREAK", "SFX_PUCK_SHOT_STREAK", "SFX_PUCK_PASS_STREAK", "SFX_PUCK_TRAIL",
    "SFX_PUCK_BLUR", "SFX_PUCK_GLOW_GREEN", "SFX_PUCK_GLOW_YELLOW", "SFX_PUCK_GLOW_RED", "SFX_PUCK_GLOW_BLUE",
    "SFX_PUCK_FIRE", "SFX_PUCK_EXPLOSION", "SFX_PLAYER_SHOCK", "SFX_HOME_PLAYER_FIRE",
    "SFX_HOME_PLAYER_FIRE_FIZZLE", "SFX_HOME_TEAM_FIRE", "SFX_HOME_TEAM_FIRE_FIZZLE", "SFX_AWAY_PLAYER_FIRE",
    "SFX_AWAY_PLAYER_FIRE_FIZZLE", "SFX_AWAY_TEAM_FIRE", "SFX_AWAY_TEAM_FIRE_FIZZLE",
    "SFX_PLAYER_LIGHTENING_STRICK", "SFX_NIS_LIGHTENING_STRICK", "SFX_BREAKGLASS_RED", "SFX_BREAKGLASS_BLUE",
    "SFX_FIGHTFIRE_HOME", "SFX_FIGHTFIRE_AWAY", "SFX_PUCK_TRAIL_BLUE", "SFX_PUCK_TRAIL_YELLOW",
    "SFX_PUCK_TRAIL_RED", "SFX_PUCK_TRAIL_GREEN", "SFX_PUCK_SGALL", "SFX_SGALL_SHOT_TARGET",
    "SFX_TTT_SHOT_TARGET", "SFX_KOTR_LEADER_BLUE", "SFX_KOTR_LEADER_RED", "SFX_KOTR_LEADER_GREEN",
    "SFX_KOTR_LEADER_YELLOW", "SFX_KOTR_LEADER_ORANGE", "SFX_KOTR_LEADER_PURPLE", "SFX_KOTR_LEADER_CYAN",
    "SFX_KOTR_LEADER_MAGENTA", "SFX_HOME_TARGET", "SFX_AWAY_TARGET", "SFX_REDOWNER", "SFX_BLUEOWNER",
    "SFX_SWEAT_SPRAY", "SFX_HOME_FIRE_FIGHT", "SFX_AWAY_FIRE_FIGHT",
};

// Stores team and slot in one integer so that an effect need not hold a player pointer: team type
// 1 and index 3 give 256 + 3 = 259. A player without a team is packed as team type 0.
int NewFX::PackPlayerAndTeamData(tPlayer* player)
{
    if (player == nullptr)
        return -1;
    const int teamType = player->m_pTeam != nullptr ? player->m_pTeam->m_nTeamType : 0;
    return (teamType << 8) + player->m_nIndex;
}

// Undoes the packing: 259 gives team byte 1, so pAway, and index 3. The answer is whoever fills
// that now-playing slot at the time of the call, which after a substitution may be another player
// than the one packed.
tPlayer* NewFX::ExtractPlayerFromIndexData(int packed)
{
    // Must come before the split: -1 has all bits set and would otherwise read as a nonzero team
    // byte and index 255.
    if (packed == -1)
        return nullptr;
    const tTeam* team = (packed >> 8 & 0xFF) != 0 ? pAway : pHome;
    const int index = packed & 0xFF;
    if (team == nullptr || index >= tTeam::MAX_PLAYERS)
        return nullptr;
    return team->m_aNowPlaying[index];
}

namespace {

// Without a database or game settings the crowd counts as shown; the advanced settings are
// consulted only once the game settings are known to exist.
bool CrowdShown()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->GetGameSettings() == nullptr)
        return true;
    return db->GetAdvancedSettings()->crowd != 0;
}

// The person that replays the player while a replay plays.
const tDrawableBiped* ReplayPerson(const tPlayer* player)
{
    // A player without a team searches for team type -1 rather than for the home team's 0, unlike
    // the packing above.
    const int teamType = player->m_pTeam != nullptr ? player->m_pTeam->m_nTeamType : -1;
    for (int n = 0; n < tBipedReplayHandler::NUM_BIPEDS; ++n) {
        const tDrawableBiped* b = tBipedReplayHandler::GetUsedBiped(n);
        if (b != nullptr && b->nTeamType == teamType && b->nRosterNumber == player->nRosterNumber)
            return b;
    }
    return nullptr;
}

// During a replay the position comes from the replay's puck, otherwise from the live one. A puck
// that is absent or not drawn yields a point 20 units below zero height, so effects bound to it
// stay out of view instead of failing.
bVector3 SfxPuckPosition()
{
    bVector3 at(0.0f, -50.0f, -20.0f);
    if (tReplayInterface::bInReplay) {
        auto* handler = static_cast<tPuckReplayHandler*>(pPuckReplayHandler);
        // The replay puck counts only if it was used this frame; otherwise its matrix may still
        // hold an earlier place.
        if (handler != nullptr && handler->Puck[0] != nullptr && handler->bUsedThisFrame[0]) {
            const bMatrix4x4& m = handler->Puck[0]->WorldMatrix;
            at = bVector3(m.m41, m.m42, m.m43);
        }
    } else if (pPuck == nullptr) {
        at = bVector3(0.0f, 0.0f, -20.0f);
    } else if (pPuck->bVisible && (pPuck->uDrawAttributes & 0xE0) == 0) {
        const bVector4& p = pPuck->Current().v4Position;
        at = bVector3(p.x, p.y, p.z);
    }
    // The small lift applies to the fallback points too, so a hidden puck ends up at z = -19.973.
    at.z += 0.027f;
    return at;
}

// With both nets and a puck present, the sign of the puck's y chooses the net, and y = 0 goes to
// the positive one. Lacking any of the three, the negative net is preferred if it exists, then the
// positive one, then the origin.
bVector3 SfxNetPosition()
{
    const tNet* net = pPositiveNet;
    if (pNegativeNet != nullptr && pPositiveNet != nullptr && pPuck != nullptr)
        net = pPuck->Current().v4Position.y < 0.0f ? pNegativeNet : pPositiveNet;
    else if (pNegativeNet != nullptr)
        net = pNegativeNet;
    if (net == nullptr)
        return bVector3(0.0f, 0.0f, 0.0f);
    const bVector4& p = const_cast<tNet*>(net)->Current().v4Position;
    return bVector3(p.x, p.y, p.z);
}

}  // namespace

EffectSystem::EffectSystem()
{
    // The id equals the slot's index because it travels through the asynchronous read and is used
    // as the index again when the read completes.
    for (int i = 0; i < NUM_REGIONS; ++i)
        effectsFileList[i].id = i;
}

EffectSystem::~EffectSystem()
{
    // At the program's end the effects' pool and the lights they hold are
    // gone already; the lists only forget them (their own destructors would
    // delete pool memory with the global operator).
    for (bList* list : {static_cast<bList*>(&activeEffectList), static_cast<bList*>(&pausedEffectList)})
        list->HeadNode.Next = list->HeadNode.Prev = &list->HeadNode;
}

// mCurrentPlayMode starts at 0, which shares no bit with any mask, so an effect using the base
// GetPlayMode waits in the paused list until SetPlayMode is first called. Adding at the tail lets
// an EffectsUpdate pass already under way reach the newcomer.
void EffectSystem::Insert(NewFX* fx, FXGroup* handle)
{
    if (fx->GetPlayMode(mCurrentPlayMode))
        activeEffectList.AddTail(fx);
    else
        pausedEffectList.AddTail(fx);
    if (handle != nullptr)
        handle->AddHead(&fx->link);
}

// The effect must come from NewEffect: it was built by placement new in bMalloc memory, so the
// destructor is called by hand and the block goes back through bFree, not delete. The virtual
// destructor releases what the derived type owns, such as a bolt's links. Both unlinkings come
// first, since neither the handle nor the list may keep a pointer to freed memory.
void EffectSystem::End(NewFX* fx)
{
    if (fx->link.Group != nullptr)
        fx->link.Group->Remove(&fx->link);
    if (fx->IsLinked())
        fx->Remove();
    fx->~NewFX();
    bFree(fx);
}

void EffectSystem::EndAll(bTList<NewFX>& list)
{
    // End takes the head out of the list, so each turn shortens it and the loop terminates.
    while (!list.IsEmpty())
        End(list.GetHead());
}

// A SIMULTANEOUS group starts all its usable entries now, each with its own delay. Any other
// action starts entry 0 alone and notes the group and position in it, the state a sequence needs
// to go on from. Bolts start in both cases. Entries without a record are skipped, and the result
// is true if at least one effect was made.
bool EffectSystem::Create(EffectGroup* group, FXGroup* handle, bVector3* position, tPlayer* player,
                          cScriptObject* object)
{
    if (group == nullptr)
        return false;
    bool created = false;
    if (group->effectsAction == SIMULTANEOUS) {
        for (int i = 0; i < group->numEffects; ++i) {
            const EffectScript& entry = group->effectList[i];
            if (entry.effect == nullptr)
                continue;
            // Effects aimed at the crowd are pointless when the crowd is switched off, so they are
            // neither created nor counted as started.
            if (entry.effect->tMode == SFX_CROWD && !CrowdShown())
                continue;
            Insert(NewEffect<tEffectsParticle>(0, entry.effect, position, player, object, entry.delay), handle);
            created = true;
        }
    } else if (group->numEffects > 0 && group->effectList[0].effect != nullptr) {
        const EffectScript& entry = group->effectList[0];
        auto* fx = NewEffect<tEffectsParticle>(BMALLOC_LOW_END, entry.effect, position, player, object, entry.delay);
        Insert(fx, handle);
        fx->partOfGroup = group;
        fx->itemInGroup = 0;
        created = true;
    }
    bVector3 second = position != nullptr ? bVector3(position->x, position->y, position->z + 2.0f)
                                          : bVector3(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < group->numBolts; ++i) {
        sfx_Bolt* bolt = group->boltList[i].bolt;
        if (bolt == nullptr)
            continue;
        Insert(NewEffect<tEffectsBolt>(BMALLOC_LOW_END, bolt, position, &second, player, object), handle);
        created = true;
    }
    return created;
}

// A name that finds no group arrives as a null group, which the first overload answers with false.
bool EffectSystem::Create(const char* name, FXGroup* handle, bVector3* position, tPlayer* player,
                          cScriptObject* object)
{
    return Create(static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", name)), handle, position, player,
                  object);
}

bool EffectSystem::Create(int index, FXGroup* handle, bVector3* position, tPlayer* player, cScriptObject* object)
{
    // The valid range depends on the records loaded at the moment, so an index is not stable
    // across loading and unloading regions.
    if (index < 0 || index >= PyrodaneGetNum("EffectGroup"))
        return false;
    return Create(static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", index)), handle, position, player,
                  object);
}

void EffectSystem::Remove(FXGroup* handle)
{
    if (handle == nullptr)
        return;
    // End removes the link from the handle, so first moves on by itself; the handle is left empty
    // and can be reused.
    while (FXLink* link = handle->first)
        End(link->pFX);
}

void EffectSystem::EmitNoMore(FXGroup* handle)
{
    if (handle == nullptr)
        return;
    FXLink* link = handle->first;
    while (link != nullptr) {
        // Read before ForceFinish can lead to End, which destroys the effect and the link embedded
        // in it.
        FXLink* next = link->Next;
        if (link->pFX->ForceFinish())
            End(link->pFX);
        link = next;
    }
}

// Needed before a script object goes away, since particle effects keep a bare pointer to it. Both
// lists are searched because a paused effect holds that pointer as well.
void EffectSystem::KillEffectsAssociatedWithObject(cScriptObject* object)
{
    for (bTList<NewFX>* list : {&activeEffectList, &pausedEffectList}) {
        NewFX* fx = list->GetFirst();
        while (fx != nullptr) {
            // Taken while fx is still linked; End frees the node.
            NewFX* next = list->GetNextOf(fx);
            if (fx->GetType() == SFX_tEffectsParticle && static_cast<tEffectsParticle*>(fx)->pScriptObject == object)
                End(fx);
            fx = next;
        }
    }
}

// Handles held by callers survive this but end up empty, as End takes each effect out of its
// handle.
void EffectSystem::EffectsRemoveAll()
{
    EndAll(activeEffectList);
    EndAll(pausedEffectList);
}

// Only active effects age, so a paused one resumes at the time it had reached.
void EffectSystem::EffectsUpdate(float dt)
{
    NewFX* fx = activeEffectList.GetFirst();
    while (fx != nullptr) {
        fx->Update(dt);
        if (fx->isFinished()) {
            // The sequence's next effect goes to the tail, where this pass
            // reaches it.
            fx->NextSequence();
            // Read after NextSequence on purpose: if fx was the last in the list, an earlier read
            // would have given null and the sequence's new effect would miss this pass.
            NewFX* next = activeEffectList.GetNextOf(fx);
            End(fx);
            fx = next;
        } else {
            fx = activeEffectList.GetNextOf(fx);
        }
    }
}

// Drawing runs from head to tail, so effects added or reactivated later are drawn later.
void EffectSystem::EffectsRender()
{
    for (NewFX* fx = activeEffectList.GetFirst(); fx != nullptr; fx = activeEffectList.GetNextOf(fx))
        fx->Render();
}

// Sorts every effect anew for the mode. With a mask of 3 (game and replay), mode 2 puts an effect
// in the active list and mode 4 in the paused one. The next pointer is saved first each time
// because Remove unlinks the node from the list being walked.
void EffectSystem::SetPlayMode(FX_PLAYMODE mode)
{
    mCurrentPlayMode = mode;
    NewFX* fx = pausedEffectList.GetFirst();
    while (fx != nullptr) {
        NewFX* next = pausedEffectList.GetNextOf(fx);
        if (fx->GetPlayMode(mode))
            activeEffectList.AddTail(fx->Remove());
        fx = next;
    }
    // Only those that were active before: the ones just moved all play.
    fx = activeEffectList.GetFirst();
    while (fx != nullptr) {
        NewFX* next = activeEffectList.GetNextOf(fx);
        if (!fx->GetPlayMode(mode))
            pausedEffectList.AddTail(fx->Remove());
        fx = next;
    }
}

// mEffect holds pointers into the loaded records, so this has to run again whenever records are
// added or removed.
void EffectSystem::CacheData(bool cacheTextures)
{
    for (int k = 0; k < SFX_MAX; ++k)
        mEffect[k] = static_cast<EffectGroup*>(PyrodaneGetStructs("EffectGroup", gEffectNames[k]));
    if (!cacheTextures)
        return;
    for (int i = 0; i < PyrodaneGetNum("sfx_Effect"); ++i)
        if (const sfx_Effect* fx = static_cast<const sfx_Effect*>(PyrodaneGetStructs("sfx_Effect", i)); fx->texture)
            tEffectsGetTexture(fx->texture);
    for (int i = 0; i < PyrodaneGetNum("sfx_Bolt"); ++i)
        if (const sfx_Bolt* b = static_cast<const sfx_Bolt*>(PyrodaneGetStructs("sfx_Bolt", i)); b->texture)
            tEffectsGetTexture(b->texture);
}

// Returns as soon as the read has begun; the id is then to be polled with Effects_IsRegionReady.
// All failures are detected before the slot is claimed, so a result of -1 leaves the slot free.
int EffectSystem::Effects_LoadRegion(const char* fileName)
{
    EffectsList* slot = nullptr;
    for (EffectsList& s : effectsFileList) {
        if (s.free) {
            slot = &s;
            break;
        }
    }
    if (slot == nullptr || fileName == nullptr)
        return -1;
    bFile* file = bOpen(fileName);
    if (file == nullptr)
        return -1;
    const int size = bFileSize(file);
    if (size < 1) {
        bClose(file);
        return -1;
    }
    // The slot's state is complete before the read starts, because the callback decides from these
    // fields whether there is anything to parse.
    slot->free = false;
    slot->fileLoaded = false;
    bSNPrintf(slot->fileName, sizeof slot->fileName, "%s", fileName);
    slot->fileData = static_cast<unsigned char*>(bMalloc(size, 0x10));
    slot->fileSize = size;
    bReadAsync(file, slot->fileData, size, EffectsLoadSuccess, slot->id);
    // Counts a region from the start of its read, not from its completion.
    ++numEffectsFiles;
    return slot->id;
}

// Runs when the read is done. The file handle, left open by Effects_LoadRegion, is closed here on
// every path, including the one where the slot no longer wants the data.
void EffectSystem::EffectsLoadSuccess(bFile* file, intptr_t id)
{
    if (id >= 0 && id < NUM_REGIONS) {
        EffectsList& slot = gEffectsSystem.effectsFileList[id];
        // A slot unloaded while its read was under way has nothing to parse.
        if (!slot.free && slot.fileData != nullptr && !slot.fileLoaded) {
            slot.pyrodaneHandle = PyrodaneLoader(slot.fileData, slot.fileSize, slot.fileName);
            // The records are the loader's own copies: the image is not kept.
            bFree(slot.fileData);
            slot.fileData = nullptr;
            slot.fileLoaded = true;
            // Only slot 0 asks for textures as well; the other regions just refresh the kind
            // table.
            gEffectsSystem.CacheData(id == 0);
        }
    }
    bClose(file);
}

bool EffectSystem::Effects_IsRegionReady(int id) const
{
    if (id < 0 || id >= NUM_REGIONS)
        return false;
    return !effectsFileList[id].free && effectsFileList[id].fileLoaded;
}

void EffectSystem::Effects_UnLoadRegion(int id)
{
    // Comes before the range check, so even an invalid id ends every effect. It must also precede
    // the removal of records, since a running bolt reads its record on each update.
    EffectsRemoveAll();
    if (id < 0 || id >= NUM_REGIONS)
        return;
    EffectsList& slot = effectsFileList[id];
    if (slot.fileData != nullptr)
        bFree(slot.fileData);
    slot.fileData = nullptr;
    slot.fileSize = 0;
    slot.fileLoaded = false;
    // Removing slot 0 clears the records of all files at once, so the count and every slot's
    // handle are reset with it.
    if (id == 0) {
        numEffectsFiles = 0;
        PyrodaneRemoveAll();
        for (EffectsList& s : effectsFileList)
            s.pyrodaneHandle = -1;
    } else {
        numEffectsFiles = numEffectsFiles > 0 ? numEffectsFiles - 1 : 0;
        PyrodaneRemove(slot.pyrodaneHandle);
        slot.pyrodaneHandle = -1;
    }
    slot.free = true;
    // No kind may keep pointing at records that are gone.
    CacheData(false);
}

// Works in two stages: places that need no player are answered in the first switch, while body
// targets break out of it and are read from a skeleton. Paired targets write the left joint to
// out[0] and the right to out[1], so callers need room for two vectors.
int EffectSystem::GetPosition(bVector3* out, SFX_TARGET target, tPlayer* player, cScriptObject* object)
{
    switch (target) {
    case SFX_PUCK: out[0] = SfxPuckPosition(); return 1;
    case SFX_NET: out[0] = SfxNetPosition(); return 1;
    case SFX_TRIGGER:
    case SFX_AI:
        if (object == nullptr || object->GetPosPtr() == nullptr)
            return -1;
        out[0] = *object->GetPosPtr();
        return 1;
    case SFX_CROWD: {
        // For this target out[0] is also an input, handed to the crowd handler, so the caller must
        // have set it beforehand.
        bVector3 at = out[0];
        crowdHandler.GetRandomCrowdPos(&at);
        out[0] = bVector3(at.x, at.y, at.z + 2.2f);
        return 1;
    }
    case SFX_JUMBOTRON: out[0] = bVector3(0.0f, 0.0f, 12.5f); return 1;
    case SFX_FEET:
    case SFX_KNEES:
    case SFX_BODY:
    case SFX_ELBOWS:
    case SFX_HANDS:
    case SFX_HEAD:
    case SFX_SHOULDER:
    case SFX_MIDBACK:
    case SFX_BELOW_PLAYER:
    case SFX_ABOVE_PLAYER:
    case SFX_WAYABOVE_PLAYER: break;
    default: out[0] = bVector3(0.0f, 0.0f, 0.0f); return 1;
    }

    // During a replay the joints come from the biped that stands in for the player; if none
    // matches, the target has no position and the result is -1.
    const tDrawableBiped* person = player;
    if (player != nullptr && tReplayInterface::bInReplay)
        person = ReplayPerson(player);
    if (person == nullptr)
        return -1;
    auto joint = [person](eBipedJointIndex j) { return person->GetJointCentre(j); };
    switch (target) {
    case SFX_FEET: out[0] = joint(eBJI_L_Foot); out[1] = joint(eBJI_R_Foot); return 2;
    case SFX_KNEES: out[0] = joint(eBJI_L_Calf); out[1] = joint(eBJI_R_Calf); return 2;
    case SFX_ELBOWS: out[0] = joint(eBJI_L_Forearm); out[1] = joint(eBJI_R_Forearm); return 2;
    case SFX_HANDS: out[0] = joint(eBJI_L_Finger0); out[1] = joint(eBJI_R_Finger0); return 2;
    case SFX_HEAD: out[0] = joint(eBJI_Head); return 1;
    case SFX_SHOULDER: out[0] = joint(eBJI_Spine2); return 1;
    case SFX_MIDBACK: out[0] = joint(eBJI_Spine1); return 1;
    default: break;
    }
    // Below the player means height zero, not an offset, while the other two add to the spine: a
    // spine at z = 1 gives 4 above and 13.5 way above. SFX_BODY takes the spine unchanged.
    bVector3 spine = joint(eBJI_Spine);
    if (target == SFX_BELOW_PLAYER)
        spine.z = 0.0f;
    else if (target == SFX_ABOVE_PLAYER)
        spine.z += 3.0f;
    else if (target == SFX_WAYABOVE_PLAYER)
        spine.z += 12.5f;
    out[0] = spine;
    return 1;
}

DadiTexture* tEffectsGetTexture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    char shortName[64];
    bSNPrintf(shortName, sizeof shortName, "%s", name);
    const size_t length = std::strlen(shortName);
    // The length test keeps the suffix pointer inside the buffer. "fire.tga" has 8 characters and
    // is cut at 4 to "fire"; the match is case-sensitive.
    if (length >= 4 && std::strcmp(shortName + length - 4, ".tga") == 0)
        shortName[length - 4] = '\0';
    return tTextureManager::GetTexture(shortName);
}
