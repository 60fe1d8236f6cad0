/*
 * Loads an arena's animation script over several calls, then keeps its world running through task
 * and event callbacks. StadiumAnimationsManager_Loaded creates the manager on its first call and
 * steps AllocateRuntimeResources, whose phases compile the script and fill the shared g_Resources
 * tables with geometry, animation keys, sounds and effects. Once the phases are through, the
 * compiler is freed and the callbacks work from g_Resources. A script that fails to compile sets
 * ParserError, which ends the loading and leaves its last messages to be shown on screen.
 * StadiumAnimationsManager_Delete has to run before another script can be loaded, as it drops the
 * manager, the tables and the error flag.
 */
#include "Global/src/arenascript/StadiumAnimations.h"

#include <cstring>
#include <new>

#include "Global/src/arenascript/AnimationData.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/arenascript/ScriptParser.h"
#include "Global/src/debug/TextBox.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/PyrodaneLoader.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/jumbotron/JumboTron.h"
#include "Global/src/sound/Sound.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/dadi/inc/DadiRigidModel.h"

namespace {
constexpr const char* R1 = "rink_1.txt";
constexpr const char* R2 = "rink_2.txt";
constexpr const char* R3 = "rink_3.txt";
constexpr const char* R4 = "rink_4.txt";
constexpr const char* RG = "Rink_Gen.txt";
}  // namespace

// The position is the arena index, so entries must not be shifted: index 9 gives rink_2.txt and
// index 81 gives f_park.txt. Too few initialisers would still compile and leave null pointers at
// the end, which StadiumScriptOf would hand out.
const char* const gStadiumScripts[kNumStadiumScripts] = {
    R1, RG, RG, RG, RG, RG, RG, RG, RG, R2,                                // 0-9
    RG, R3, R2, RG, R2, R4, R2, RG, RG, R4,                                // 10-19
    RG, RG, R3, RG, R1, R3, R3, RG, R1, R1,                                // 20-29
    R1, RG, R4, RG, RG, RG, R1, R1, R1, R2,                                // 30-39
    RG, R1, R2, RG, R1, RG, R1, R2, RG, R1,                                // 40-49
    R2, RG, R2, R1, R2, RG, R2, RG, R2, R1,                                // 50-59
    R1, RG, R2, R1, R1, RG, R2, RG, RG, R2,                                // 60-69
    RG, R1, RG, RG, RG, R2, RG, RG, RG, R3,                                // 70-79
    "", "f_park.txt", "f_pond.txt", "f_roller.txt",                        // 80-83
};

cStadiumAnimationsManager* pStadiumAnimationsManager = nullptr;
tTask* cStadiumAnimationsManager::pUpdateTask = nullptr;
tTask* cStadiumAnimationsManager::pRenderTask1 = nullptr;
tTask* cStadiumAnimationsManager::pRenderTask2 = nullptr;
tEventHandlerNode* cStadiumAnimationsManager::pEventHandlerNode = nullptr;

namespace {

// Both masks are built by exclusion, so a state added to the task manager later is included unless
// it is named here.
constexpr int kAllButFrontEndAndMovies = ~(nTS_FRONTEND | nTS_MOVIEPLAYER);
constexpr int kUpdateStates = ~(nTS_FRONTEND | nTS_LIMBO | nTS_VIEWER | nTS_INTERMISSION | nTS_MOVIEPLAYER);

// "stadii\ascripts\" + name + extension.
void DataPath(char* out, int size, const char* name, const char* extension)
{
    bSNPrintf(out, size, "%s%s%s", sScriptDataFolderName, name, extension);
}

// Calls f(entry) for every dictionary entry of the kind whose position lies
// in a table of count entries.
template <class F>
void ForEachEntry(const cCompilerDictionary& d, tResourceType type, int count, F f)
{
    // Entries outside the table are skipped, so the callbacks may index their arrays without a
    // check of their own. With a count of 0 nothing is visited, not even the spare element the
    // tables allocate.
    for (int i = 0; i < d.Count(); ++i) {
        const cCompilerDictionaryEntry& e = d.Entry(i);
        if (e.EntryType == type && e.PositionInResourceArr >= 0 && e.PositionInResourceArr < count)
            f(e);
    }
}

// Takes the pointer by reference and clears it, so a second call does nothing. Without a task
// manager the task is merely forgotten.
void DeleteTask(tTask*& task)
{
    if (task != nullptr && pTaskManager != nullptr)
        pTaskManager->DeleteTask(task);
    task = nullptr;
}

}  // namespace

const char* StadiumScriptOf(unsigned arenaIndex)
{
    // The unsigned comparison covers negative indices too: -1 arrives as a huge value and gets the
    // empty name.
    return arenaIndex < static_cast<unsigned>(kNumStadiumScripts) ? gStadiumScripts[arenaIndex] : "";
}

// Registers the callbacks before anything is loaded, so they can run while g_Resources is still
// incomplete; Update and RenderBelowIce test Allocated for that reason. Each manager it registers
// with may be absent, and the matching pointer then stays null.
cStadiumAnimationsManager::cStadiumAnimationsManager(const char* fileName)
{
    if (pTaskManager != nullptr) {
        pUpdateTask = pTaskManager->CreateTask(Update, "Update Stadium Animations", 24, kUpdateStates);
        pRenderTask1 = pTaskManager->CreateTask(RenderBelowIce, "Render Stadium Animations", 27,
                                                kAllButFrontEndAndMovies);
        pRenderTask2 = pTaskManager->CreateTask(RenderAboveIce, "Render Stadium Animations", 33,
                                                kAllButFrontEndAndMovies);
    }
    if (pEventManager != nullptr)
        pEventHandlerNode = pEventManager->AddEventHandler(StadiumAnimationsEventHandler, 2, ED_VISUAL_EFFECTS, 1);
    if (pSound != nullptr)
        pSound->m_pScriptRegion = nullptr;
    StadiumAnimationCulling::InitializeCullVolumes();
    // One block for the whole compiler, from the low end of the pool so
    // that it leaves no hole among the match's longer-lived blocks.
    void* block = bMalloc(static_cast<int>(sizeof(cScriptParser)), "cScriptParser", 0,
                          BMALLOC_LOW_END | BMALLOC_ALIGN_32);
    // Built in place in a bMalloc block, so it must be torn down through FreeParser and not with
    // delete.
    parser = new (block) cScriptParser(fileName);
    // The match set-up waits for the script as it waits for its other
    // files: a frame spent waiting would start the match a frame later.
    parser->m_bWaitForReads = true;
}

// Also handles a load given up halfway, when the animation read may be in flight and the parser
// still exists. The callbacks are unregistered first. The tables in g_Resources are not released
// here but by StadiumAnimationsManager_Delete.
cStadiumAnimationsManager::~cStadiumAnimationsManager()
{
    DeleteTask(pUpdateTask);
    DeleteTask(pRenderTask1);
    DeleteTask(pRenderTask2);
    if (pEventHandlerNode != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(pEventHandlerNode);
    pEventHandlerNode = nullptr;
    if (m_pAnimRead != nullptr) {
        // A read still landing must land before its buffer goes.
        while (!bIsAsyncDone(m_pAnimRead)) {
        }
        bClose(m_pAnimRead);
        m_pAnimRead = nullptr;
    }
    // Non-null only until LoadAnimationKeys hands the buffer to the animation data, so the buffer
    // is not freed from here after that.
    if (m_pAnimFile != nullptr)
        bFree(m_pAnimFile);
    FreeParser();
}

const tElement* cStadiumAnimationsManager::CompiledScript() const
{
    return g_Resources.pCompiledScript;
}

int cStadiumAnimationsManager::CompiledScriptLength() const
{
    return g_Resources.CodeLength;
}

// Mirrors the placement construction: destructor first, then the block. Clearing the pointer makes
// repeated calls harmless and also marks the loading as over for AllocateRuntimeResources and
// StadiumAnimationsManager_Loaded.
void cStadiumAnimationsManager::FreeParser()
{
    if (parser == nullptr)
        return;
    parser->~cScriptParser();
    bFree(parser);
    parser = nullptr;
}

// Needs the finished compile, as the file names and the object count come from the parser. It
// loads the geometry, creates the object table and starts reading the animation file;
// LoadAnimationKeys completes that read and fills the object table.
bool cStadiumAnimationsManager::LoadGeometry()
{
    char path[96];
    DataPath(path, sizeof path, parser->m_ObjectsFileName.c_str(), ".sld");
    // A script without props has no geometry file: nothing is drawn.
    if (!parser->m_ObjectsFileName.Empty() && bFileExists(path))
        g_Resources.pInv = loadSOLID(path, 0, LM_AMBIENT);
    if (g_Resources.pInv != nullptr)
        getSOLIDtextures(g_Resources.pInv);
    g_Resources.GeometriesNumber = GetNumSOLID(g_Resources.pInv);
    // The parentheses null the pointers, so slots that LayOutObjects does not fill stay null. At
    // least one element is allocated even for a count of 0.
    g_Resources.GeometryPtrArr = new geomSOLID*[g_Resources.GeometriesNumber > 0 ? g_Resources.GeometriesNumber : 1]();
    const int objects = parser->Dictionary().ResourceNum[rtObject];
    g_Resources.ObjectsNumber = objects;
    g_Resources.ObjectsArr = new tObjectRecord[objects > 0 ? objects : 1];
    g_Resources.pAnimData = new cAnimationData();
    DataPath(path, sizeof path, parser->m_AnimationFileName.c_str(), ".ani");
    if (!parser->m_AnimationFileName.Empty() && (m_pAnimRead = bOpen(path)) != nullptr) {
        m_nAnimFileSize = bFileSize(m_pAnimRead);
        if (m_nAnimFileSize > 0) {
            m_pAnimFile = bMalloc(m_nAnimFileSize, "ArenaAnimation", 0, BMALLOC_ALIGN_32);
            // The read is still running when this method returns, so the buffer and the file
            // handle are kept in members until it has landed.
            bReadAsync(m_pAnimRead, m_pAnimFile, m_nAnimFileSize, nullptr, 0);
        }
    }
    return true;
}

// Turns the dictionary's object entries into records of ObjectsArr, joining each to its solid and
// animation track by name. It must run after the animation data is adopted, because FindTrack
// searches it. Geometry slots are handed out in the order the records are set up, not by the
// solid's place in the file.
void cStadiumAnimationsManager::LayOutObjects()
{
    const cCompilerDictionary& d = parser->Dictionary();
    const cAnimationData* anim = g_Resources.pAnimData;
    const int count = g_Resources.ObjectsNumber;
    int nextGeometry = 0;
    // The entries of the objects named in groups, by position.
    auto entryAt = [&d](int position) -> const cCompilerDictionaryEntry* {
        for (int i = 0; i < d.Count(); ++i) {
            const cCompilerDictionaryEntry& e = d.Entry(i);
            // Arrays are passed over, so a group that starts at the same position is not mistaken
            // for one of its elements.
            if (e.EntryType == rtObject && e.PositionInResourceArr == position && e.ObjectEntry.ArraySize == 0)
                return &e;
        }
        return nullptr;
    };
    auto setUp = [&](tObjectRecord& r, int index, const cCompilerDictionaryEntry& e, bool groupFlags,
                     const tObjectEntry* group) {
        // Fills one record. The flags, the IDs and a geometry slot are set only if the solid is
        // found and a slot is left, while the animation track is looked up either way. With
        // groupFlags set, group must not be null.
        geomSOLID* solid = GetSOLIDObject(g_Resources.pInv, e.Name.c_str());
        if (solid != nullptr && nextGeometry < g_Resources.GeometriesNumber) {
            const tObjectEntry& o = e.ObjectEntry;
            // In a group a flag holds only if both the element and the group have it: an element
            // marked AboveIce in a group that is not comes out false.
            r.AboveIce = o.AboveIce && (!groupFlags || group->AboveIce);
            r.NonTransparentSide = o.NonTransparentSide && (!groupFlags || group->NonTransparentSide);
            r.SolidObject = o.SolidObject && (!groupFlags || group->SolidObject);
            r.AnimateInReplay = o.AnimateInReplay && (!groupFlags || group->AnimateInReplay);
            r.ScriptID = index;
            r.GeometryID = nextGeometry;
            // Each record set up takes its own slot, even when it shares a solid with another
            // record, as the elements of a repeated list do.
            g_Resources.GeometryPtrArr[nextGeometry++] = solid;
            r.Slave = false;
        }
        r.AnimationKeysID = anim->FindTrack(e.Name.c_str());
    };
    for (int i = 0; i < d.Count(); ++i) {
        const cCompilerDictionaryEntry& e = d.Entry(i);
        if (e.EntryType != rtObject)
            continue;
        const int p = e.PositionInResourceArr;
        const tObjectEntry& o = e.ObjectEntry;
        // A dummy takes no geometry slot and no animation track, just its own position as
        // ScriptID.
        if (o.Dummy) {
            if (p >= 0 && p < count) {
                tObjectRecord& r = g_Resources.ObjectsArr[p];
                r.Dummy = true;
                r.ScriptID = p;
                r.GeometryID = 0;
            }
        } else if (o.ArraySize == 0 && o.ListSize == 0) {
            if (p >= 0 && p < count)
                setUp(g_Resources.ObjectsArr[p], p, e, false, nullptr);
        } else {
            // A group's records are laid out only where they fit the table.
            const int L = o.ListSize, A = o.ArraySize;
            // The product is taken in 64 bits so that large sizes cannot overflow and pass the
            // test. With p = 10, A = 2 and L = 3 the group needs 6 records: it fits a count of 16,
            // but with 15 only 5 remain and it is skipped.
            if (p < 0 || L <= 0 || A <= 0 || p > count || static_cast<long long>(A) * L > count - p)
                continue;
            for (int j = 0; j < A; ++j) {
                for (int k = 0; k < L; ++k) {
                    const cCompilerDictionaryEntry* element = entryAt(o.BasePos + k);
                    // Lists lie one after another: with p = 10 and L = 3, list 0 fills records 10
                    // to 12 and list 1 fills 13 to 15, both built from the same elements at
                    // BasePos.
                    tObjectRecord& r = g_Resources.ObjectsArr[p + k + j * L];
                    if (element != nullptr)
                        setUp(r, p + k + j * L, *element, true, &o);
                    // Every element runs its list's script, found or not;
                    // the first speaks for the list.
                    r.ScriptID = p + k + j * L;
                    // Must come after setUp, which clears Slave on each record whose solid it
                    // finds.
                    r.Slave = k != 0;
                }
                // The list size is kept on the first record of each list and the array size on the
                // first record of the whole group: in the example, 3 on records 10 and 13, and 2
                // on record 10.
                g_Resources.ObjectsArr[p + j * L].ListSize = L;
            }
            g_Resources.ObjectsArr[p].ArraySize = A;
        }
    }
}

// Finishes what LoadGeometry began. While the read is pending and the parser is not set to wait,
// it returns false and changes nothing, so it can simply be called again.
bool cStadiumAnimationsManager::LoadAnimationKeys()
{
    if (m_pAnimRead != nullptr) {
        while (parser->m_bWaitForReads && !bIsAsyncDone(m_pAnimRead)) {
        }
        if (!bIsAsyncDone(m_pAnimRead))
            return false;
        bClose(m_pAnimRead);
        m_pAnimRead = nullptr;
    }
    // Ownership of the buffer passes here, and the member is cleared so that the destructor does
    // not free it again. Without an animation file this passes null and 0.
    g_Resources.pAnimData->Adopt(m_pAnimFile, m_nAnimFileSize);
    m_pAnimFile = nullptr;
    LayOutObjects();
    // Two tasks more than there are objects, with IDs equal to their index: 10 objects give tasks
    // 0 to 11.
    g_Resources.TasksNumber = g_Resources.ObjectsNumber + 2;
    g_Resources.TasksArr = new cTask[g_Resources.TasksNumber];
    for (int i = 0; i < g_Resources.TasksNumber; ++i)
        g_Resources.TasksArr[i].ID = i;
    return true;
}

bool cStadiumAnimationsManager::AllocateRuntimeResources()
{
    // No parser means that loading ended earlier, so there is nothing left to do.
    if (parser == nullptr)
        return true;
    const cCompilerDictionary& d = parser->Dictionary();
    // The phases run on within one call while nothing is to be waited for:
    // the match set-up calls once a frame.
    for (;;) {
        // The phase is stored in the parser, so a call that returned false resumes at the same
        // phase next time. A break leaves only the switch and goes straight on to the next phase.
        switch (parser->m_AllocationPhase) {
        case SP_InitInitialData: {
            if (!parser->CompileStep())
                return false;
            // A refused script stops here with Allocated still unset and no tables built. The
            // caller tells this from success by testing ParserError.
            if (ParserError)
                return true;
            parser->FinishCode();
            // The code as written and one element more, as the interpreter
            // may look one past the final op_end.
            const int length = parser->CodeLength();
            g_Resources.pCompiledScript = static_cast<tElement*>(
                bMalloc(static_cast<int>(sizeof(tElement)) * (length + 1), "CompiledScript", 0, BMALLOC_ALIGN_32));
            // The code is copied because the parser that holds it is freed when loading ends. For
            // a length of 100, 101 elements are allocated and copied, but CodeLength stays 100.
            std::memcpy(g_Resources.pCompiledScript, parser->Code(), sizeof(tElement) * static_cast<size_t>(length + 1));
            g_Resources.CodeLength = length;
            const int frames = d.ResourceNum[rtAnimation];
            g_Resources.AnimationFramesNumber = frames;
            g_Resources.pAnimFramesArr = new tAnimationRecord[frames > 0 ? frames : 1]();
            ForEachEntry(d, rtAnimation, frames, [](const cCompilerDictionaryEntry& e) {
                g_Resources.pAnimFramesArr[e.PositionInResourceArr] = e.AnimationEntry;
            });
            ParserMsgBuf.Reset();
            LoadGeometry();
            parser->m_AllocationPhase = SP_LoadingGeometry;
            break;
        }
        case SP_LoadingGeometry:
            parser->m_AllocationPhase = SP_LoadingAnimationKeys;
            break;
        case SP_LoadingAnimationKeys:
            if (!LoadAnimationKeys())
                return false;
            // The sound region is optional: without a name or a sound system the phase skips the
            // wait, and the sample table is still created.
            if (!parser->m_SoundFileName.Empty() && pSound != nullptr) {
                pSound->Script_LoadRegion(parser->m_SoundFileName.s);
                parser->m_AllocationPhase = SP_LoadingSound;
            } else {
                parser->m_AllocationPhase = SP_SoundLoaded;
            }
            break;
        case SP_LoadingSound:
            if (pSound != nullptr && pSound->m_bScriptLoadInProgress) {
                if (!parser->m_bWaitForReads)
                    return false;
                // Blocks until the regions are in when the parser is set to wait. The flag is
                // tested again afterwards, and if the load is still in progress the phase is
                // retried on the next call.
                pSound->WaitForAllRegions();
                if (pSound->m_bScriptLoadInProgress)
                    return false;
            }
            parser->m_AllocationPhase = SP_SoundLoaded;
            break;
        case SP_SoundLoaded: {
            // Sample references are looked up by name, so this has to follow the loading of the
            // region.
            const int samples = d.ResourceNum[rtSampleSound];
            g_Resources.SamplesNumber = samples;
            g_Resources.pSamplePtrArr = new tSoundRecord[samples > 0 ? samples : 1];
            ForEachEntry(d, rtSampleSound, samples, [](const cCompilerDictionaryEntry& e) {
                TString<40> name = e.Name;
                if (pSound != nullptr)
                    g_Resources.pSamplePtrArr[e.PositionInResourceArr].pSample = pSound->Script_GetSampleRef(name.s);
            });
            if (!parser->m_EffectsFileName.Empty() && bFileExists(parser->m_EffectsFileName.c_str())) {
                g_Resources.EffectsHandle = gEffectsSystem.Effects_LoadRegion(parser->m_EffectsFileName.c_str());
                // A negative handle means there is no region to wait for, and loading goes on
                // without it.
                parser->m_AllocationPhase = g_Resources.EffectsHandle >= 0 ? SP_LoadingEffects : SP_EffectsLoaded;
            } else {
                parser->m_AllocationPhase = SP_EffectsLoaded;
            }
            break;
        }
        case SP_LoadingEffects:
            // The wait also ends when bIsAsyncDone(nullptr) answers true, so it does not depend on
            // the region alone. If the region is still not ready, the test below returns false and
            // the phase is repeated on the next call.
            while (parser->m_bWaitForReads && !gEffectsSystem.Effects_IsRegionReady(g_Resources.EffectsHandle) &&
                   !bIsAsyncDone(nullptr)) {
            }
            if (!gEffectsSystem.Effects_IsRegionReady(g_Resources.EffectsHandle))
                return false;
            parser->m_AllocationPhase = SP_EffectsLoaded;
            break;
        case SP_EffectsLoaded: {
            // Effect groups are resolved by name to an index, which is why the effects file has to
            // be in before this phase.
            const int effects = d.ResourceNum[rtSFX];
            g_Resources.EffectsNumber = effects;
            g_Resources.pEffectsIdArr = new tSFXRecord[effects > 0 ? effects : 1];
            ForEachEntry(d, rtSFX, effects, [](const cCompilerDictionaryEntry& e) {
                g_Resources.pEffectsIdArr[e.PositionInResourceArr].EffectGroupId =
                    PyrodaneGetStructsIndex("EffectGroup", e.Name.c_str());
            });
            parser->m_AllocationPhase = SP_AllocationDone;
            break;
        }
        case SP_AllocationDone:
        default:
            // Set last, since it is what lets Update and RenderBelowIce use the tables.
            g_Resources.Allocated = true;
            return true;
        }
    }
}

void cStadiumAnimationsManager::Update(tTask*, float, float dt)
{
    // The task exists from the constructor on, so it idles until the tables are complete.
    if (!g_Resources.Allocated || ParserError)
        return;
    g_Resources.Update(dt);
    if (g_pJumboTron != nullptr)
        g_pJumboTron->UpdateGeometry(dt);
    // Replay packets are stored only in the in-game state, and after the objects have been moved
    // on by dt.
    if (pStaduimAnimReplayHandler != nullptr && pTaskManager != nullptr && pTaskManager->GetState() == nTS_INGAME)
        pStaduimAnimReplayHandler->StoreReplayPacket(dt);
}

namespace {

// A refused script's last lines, once, in the debug text boxes (a program
// without them shows nothing; the error stream has named the script).
void ShowParserErrorOnce()
{
    // Both render tasks call this, so TextBoxesAllocated, set before the boxes are made, keeps the
    // second from making another set.
    cParserMsgBuf& b = ParserMsgBuf;
    if (!ParserError || b.TextBoxesAllocated || pTextBoxFactory == nullptr)
        return;
    b.TextBoxesAllocated = 1;
    for (int i = 0; i < cParserMsgBuf::kLines; ++i) {
        // The boxes are stacked 20 apart: box 0 spans 100 to 120 and box 3 spans 160 to 180.
        cTextBoxBase* box = pTextBoxFactory->GetTextBox(50, 400, 100 + 20 * i, 120 + 20 * i);
        b.textBox[i] = box;
        if (box != nullptr)
            box->Print("%s", b.Lines[(i + b.CurrPos) % cParserMsgBuf::kLines]);
    }
}

// Resets the flag as well, so that a later refused script can show its own lines.
void DeleteParserErrorBoxes()
{
    cParserMsgBuf& b = ParserMsgBuf;
    if (!b.TextBoxesAllocated)
        return;
    for (void*& box : b.textBox) {
        if (box != nullptr && pTextBoxFactory != nullptr)
            pTextBoxFactory->DeleteTextBox(static_cast<cTextBoxBase*>(box));
        box = nullptr;
    }
    b.TextBoxesAllocated = 0;
}

}  // namespace

void cStadiumAnimationsManager::RenderBelowIce(tTask*, float, float dt)
{
    ShowParserErrorOnce();
    if (g_Resources.Allocated && !ParserError)
        g_Resources.RenderGeneric(dt, false);
}

void cStadiumAnimationsManager::RenderAboveIce(tTask*, float, float)
{
    // This pass draws no objects itself; it just puts up the error boxes if the other render task
    // has not done so.
    ShowParserErrorOnce();
}

int StadiumAnimationsEventHandler(tEvent* event)
{
    g_Resources.OnEvent(event);
    return 0;
}

int StadiumAnimationsManager_Loaded(const char* fileName)
{
    // A refused script leaves ParserError set, so further calls answer 1 without trying again
    // until StadiumAnimationsManager_Delete clears it.
    if (ParserError || fileName == nullptr || fileName[0] == 0)
        return 1;
    if (pStadiumAnimationsManager == nullptr) {
        // The name is used only here. While a manager exists, a call with another name goes on
        // with the first script.
        pStadiumAnimationsManager = new cStadiumAnimationsManager(fileName);
        ParserMsgBuf.Reset();
        ParserError = false;
        // The first step follows at once: a script whose reads are already
        // done costs the match set-up no frame.
    }
    // Loading finished in an earlier call; returning here keeps the closing steps below from
    // running twice.
    if (pStadiumAnimationsManager->parser == nullptr)
        return 1;
    if (!pStadiumAnimationsManager->AllocateRuntimeResources())
        return 0;
    if (ParserError)
        return 1;
    cTask::pCompiledScript = g_Resources.pCompiledScript;
    // One more than CodeLength, to count the extra element copied behind the code.
    cTask::nCompiledScriptLength = g_Resources.CodeLength + 1;
    pStadiumAnimationsManager->FreeParser();
    if (StadiumAnimationCulling::UpdateCullingVolume())
        g_Resources.UpdateRenderStyles();
    // Announced only now, when the tables are complete and the tasks have their code.
    MakeClearedEvent(ET_ARENASCRIPT_LOADED);
    if (g_pJumboTron != nullptr)
        g_pJumboTron->StoreGeometry();
    return 1;
}

void StadiumAnimationsManager_Delete()
{
    // The board's pieces lie in the script's geometry: they go first.
    if (g_pJumboTron != nullptr)
        g_pJumboTron->FreeGeometry();
    // The destructor unregisters the callbacks, so it has to run before Deallocate takes away the
    // tables they use. Deleting a null manager is harmless, so this can be called when nothing was
    // loaded.
    delete pStadiumAnimationsManager;
    pStadiumAnimationsManager = nullptr;
    g_Resources.Deallocate();
    DeleteParserErrorBoxes();
    ParserError = false;
}
