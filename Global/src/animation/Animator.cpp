#include "Global/src/animation/Animator.h"

#include <initializer_list>
#include <new>

#include "Global/src/ai/Team.h"
#include "Global/src/animation/DadiAnimSkeletonQ.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTreeES.h"
#include "psx2/src/humanPSX/HumanPSX.h"

DadiAnimSkeletonDriverQ* pAnimDriver_01 = nullptr;
DadiTreeES* pTES_01s = nullptr;
DadiTreeES* pTES_01g = nullptr;
_DRIVERCONTEXTALPHA DriverContext_01;
_UpdateTOKEN UpdateTOKEN;
Inventory* pINV_SKATER = nullptr;
unsigned ulLoadingCount = 0;
uint8_t g_bGameplayAnimsSwappedOut = 0;
int bRenderBenchGuys = 0;
int bAnimationMirroring = 1;
tEventHandlerNode* pAnimatorEventHandlerNode = nullptr;

namespace {

const char kPackageFile[] = "anims.pck";
const char kPackageInventory[] = "anims";
// Flags of the package load: allocation flags of its image.
constexpr unsigned kPackageLoadFlags = 16;
// The people trees hold every joint of the biped and write one matrix per
// node into a person's joint buffer, so they must have exactly that many.
constexpr unsigned kPeopleTreeNodes = NUM_BIPED_JOINTS;
constexpr uint32_t kPeopleNodeFlags = 0x40 | 0x80 | 0x100;

// Without its animations nobody on the ice can be posed, and the load screen
// would wait for the package for ever: stop with the file's name instead.
void AnimatorLoadFailureCB(unsigned)
{
    char message[320];
    bSNPrintf(message, sizeof message, "the animation set-up failed: cannot load \"%s\": %s", kPackageFile,
              theInventory.LastLoadFailure());
    eeFatalDisc(message);
}

// A package that loads but holds no animation (empty, or every animation
// refused as damaged) leaves nobody to pose, as a missing one would.
void CheckPackageHoldsAnimations()
{
    Inventory* package = theInventory.FindInventory(kPackageInventory);
    if (package != nullptr && !package->animations.IsEmpty())
        return;
    char message[200];
    bSNPrintf(message, sizeof message,
              "the animation set-up failed: \"%s\" holds no usable animation (it is empty, or every animation "
              "in it was refused as damaged)",
              kPackageFile);
    eeFatalDisc(message);
}

bool ListHolds(bPTList& list, const void* object)
{
    if (object == nullptr)
        return false;
    for (bPNode* n = list.GetHead(); n != list.EndOfList(); n = n->GetNext()) {
        if (n->Object == object)
            return true;
    }
    return false;
}

// Finds a people tree and prepares its nodes for the driver: every node has
// a local matrix to apply.
DadiTreeES* FindPeopleTree(const char* inventoryName, const char* treeName)
{
    pINV_SKATER = theInventory.FindInventory(inventoryName);
    if (pINV_SKATER == nullptr)
        return nullptr;
    DadiTreeES* tree = pINV_SKATER->FindTree(treeName);
    if (tree == nullptr || tree->pNodeList == nullptr)
        return nullptr;
    if (tree->NumNodes != kPeopleTreeNodes) {
        char message[128];
        bSNPrintf(message, sizeof message, "tree \"%s\" has %u joints, not %u", treeName, tree->NumNodes,
                  kPeopleTreeNodes);
        bReportDataError(inventoryName, message);
        return nullptr;
    }
    for (unsigned n = 0; n < tree->NumNodes; ++n) {
        tree->pNodeList[n].Init(0, 0);
        tree->pNodeList[n].FLAGS |= kPeopleNodeFlags;
    }
    return tree;
}

DadiTreeES* TreeFor(const tDrawableBiped* biped)
{
    return biped->ObjectType == GOALIE ? pTES_01g : pTES_01s;
}

int CountActiveAnimations(const tDrawableBiped* biped)
{
    int n = 0;
    while (n < NUM_BIPED_ANIMATIONS && biped->pAnimations[n] != nullptr && biped->pAnimations[n]->bActive)
        ++n;
    return n;
}

DadiAnimMirroringMode MirrorFor(const tDrawableBiped* biped)
{
    return bAnimationMirroring != 0 && biped->bHandedness != 0 ? arMIRRORX : arMIRRORNONE;
}

bMatrix4x4* HeadFor(tDrawableBiped* biped)
{
    return biped->bTrackObjectOfInterest ? &biped->mHeadMatrix : nullptr;
}

// Joint matrices come out in the person's body frame.
void ResetStackMatrix()
{
    bIdentityMatrix(&DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]);
}

// The time of entry 0, the newest animation, which the local matrices are
// built at.
float NewestTime(const tDrawableBiped* biped)
{
    const tAnimation* a = biped->pAnimations[0];
    return a != nullptr ? a->fTvalue : 0.0f;
}

// How a layer reaches the driver: at once, or through the context record.
enum class LayerPath { Direct, Context };

// Blends the person's animations into the tree, oldest first: the oldest
// sets the pose with weight 1 and each newer one blends over it by its
// blend-in weight. Returns false when no layer could be applied, which
// leaves the tree and the person's buffers as they were.
bool BlendLayers(tDrawableBiped* biped, DadiTreeES* tree, LayerPath path)
{
    int n = CountActiveAnimations(biped);
    bool first = true;
    for (int k = n > 0 ? n - 1 : 0; k >= 0; --k) {
        tAnimation* a = biped->pAnimations[k];
        // A layer whose animation went with its inventory is skipped.
        if (a == nullptr || a->pAASQActive == nullptr)
            continue;
        pAnimDriver_01->SetAnimObjectFormat(a->pAASQActive, tree);
        float w = first ? 1.0f : a->fBlendRiser;
        first = false;
        if (path == LayerPath::Direct) {
            pAnimDriver_01->SetFrame(a->fTvalue, arBLENDTWO, w, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        } else {
            DriverContext_01.bIsValid = 1;
            DriverContext_01.step = 0;
            DriverContext_01.frm = a->fTvalue;
            DriverContext_01.aabm = arBLENDTWO;
            DriverContext_01.bt = w;
            // Right after the set-up the record's base is "no", which would
            // snap the root to the newest layer for one frame.
            DriverContext_01.bb = arBLENDBASE_YES;
            pAnimDriver_01->SetFrame();
        }
    }
    return !first;
}

void SetStageRecord(int step, float frm, tDrawableBiped* biped)
{
    DriverContext_01.bIsValid = 1;
    DriverContext_01.step = step;
    DriverContext_01.frm = frm;
    DriverContext_01.aabm = arBLENDONE;
    DriverContext_01.bt = 0.0f;
    DriverContext_01.bb = arBLENDBASE_YES;
    DriverContext_01.aamm = MirrorFor(biped);
    DriverContext_01.pHeadMatrix = HeadFor(biped);
}

bMatrix4x4* CurrentBuffer(tDrawableBiped* biped)
{
    return biped->PhysicsMatrixBuffers[biped->nJointBufferIndexT1 & 1];
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void AnimatorBeginSetup()
{
    ulLoadingCount = 1;
    theInventory.LoadFileAsync(kPackageFile, kPackageInventory, AnimatorLoadCompletionCB, AnimatorLoadFailureCB, 0,
                               kPackageLoadFlags);
}

void AnimatorLoadCompletionCB(unsigned)
{
    if (ulLoadingCount > 0)
        ulLoadingCount -= 1;
}

bool AnimatorSetupStatus()
{
    return ulLoadingCount > 0;
}

void AnimatorFinishSetup()
{
    CheckPackageHoldsAnimations();
    gAnimController.SetupAnimList(kPackageInventory, true);

    // Binding a tree to the driver gives it the animation's format as its
    // id, so a tree found by an earlier set-up (and still loaded: unloading
    // clears these) cannot be found by name again; it is kept.
    if (pTES_01s == nullptr)
        pTES_01s = FindPeopleTree("player", "player");
    if (pTES_01g == nullptr)
        pTES_01g = FindPeopleTree("goalie", "Player");

    if (pAnimDriver_01 == nullptr)
        pAnimDriver_01 = bNEW(DadiAnimSkeletonDriverQ)();
    DadiAnimSkeletonQ* idle = gAnimController.pAnimList[ANM_FE_IDLE1]->pAASQ;
    if (idle != nullptr) {
        // Binding to both trees gives each the animation's joint format; the
        // two poses leave the last-bound tree in a defined state.
        if (pTES_01s != nullptr)
            pAnimDriver_01->SetAnimObjectFormat(idle, pTES_01s);
        if (pTES_01g != nullptr)
            pAnimDriver_01->SetAnimObjectFormat(idle, pTES_01g);
        if (pAnimDriver_01->pTree != nullptr) {
            pAnimDriver_01->Init();
            pAnimDriver_01->SetFrame(1.0f, arBLENDNONE, 1.0f, arBLENDBASE_YES, arMIRRORNONE, nullptr);
        }
    }

    pAnimDriver_01->DriverContexType = arDRIVERCONTEXTALPHA;
    pAnimDriver_01->pDriverContext = &DriverContext_01;
    DriverContext_01 = _DRIVERCONTEXTALPHA{};
    DriverContext_01.bIsValid = 1;

    if (pEventManager != nullptr)
        pAnimatorEventHandlerNode = pEventManager->AddEventHandler(AnimatorEventHandler, 10, ED_RENDERER, 0);

    ulLoadingCount = 0;
}

void AnimatorEnsureGameplayAnimsLoaded()
{
    if (g_bGameplayAnimsSwappedOut)
        g_bGameplayAnimsSwappedOut = 0;
}

// Once the match is ready every player's record is bound, so both sides'
// body scales are worked out afresh, home first.
int AnimatorEventHandler(tEvent* event)
{
    if (event == nullptr || event->m_type != ET_READY_TO_ROCK)
        return 0;
    for (tTeam* side : {pHome, pAway})
        if (side != nullptr)
            side->CalcScale();
    return 0;
}

// ---------------------------------------------------------------------------
// Per frame

void AnimatorUpdate(tDrawableBiped* biped)
{
    if (biped == nullptr || pAnimDriver_01 == nullptr)
        return;
    DadiTreeES* tree = TreeFor(biped);
    if (tree == nullptr)
        return;
    ResetStackMatrix();
    if (!BlendLayers(biped, tree, LayerPath::Direct))
        return;
    pAnimDriver_01->SetFrame(NewestTime(biped), arBLENDONE, 0.0f, arBLENDBASE_YES, MirrorFor(biped),
                             HeadFor(biped));
    tree->Update(CurrentBuffer(biped));
}

void AnimatorUpdateS1(tDrawableBiped* biped)
{
    if (biped == nullptr || pAnimDriver_01 == nullptr)
        return;
    DadiTreeES* tree = TreeFor(biped);
    if (tree == nullptr)
        return;
    ResetStackMatrix();
    if (!BlendLayers(biped, tree, LayerPath::Context))
        return;
    float t = NewestTime(biped);
    SetStageRecord(1, t, biped);
    pAnimDriver_01->SetFrame();
    UpdateTOKEN.bReady = 1;
    UpdateTOKEN.Frame = t;
    UpdateTOKEN.pBip = biped;
}

void AnimatorUpdateS2()
{
    if (!UpdateTOKEN.bReady || UpdateTOKEN.pBip == nullptr || pAnimDriver_01 == nullptr)
        return;
    tDrawableBiped* biped = UpdateTOKEN.pBip;
    SetStageRecord(2, UpdateTOKEN.Frame, biped);
    pAnimDriver_01->SetFrame();
    // Other code may have used the matrix stack between the two stages.
    ResetStackMatrix();
    DadiTreeES* tree = static_cast<DadiTreeES*>(pAnimDriver_01->pTree);
    if (tree != nullptr)
        tree->Update(CurrentBuffer(biped));
    UpdateTOKEN.Frame = 0.0f;
    UpdateTOKEN.pBip = nullptr;
    UpdateTOKEN.bReady = 0;
}

void KillAnimatorUpdateToken()
{
    UpdateTOKEN.bReady = 0;
}

void AnimatorUpdateEnd(tDrawableBiped*) {}

// ---------------------------------------------------------------------------
// Drawing

void AnimatorRenderStart()
{
    Human.DrawStart();
}

void AnimatorRenderEnd()
{
    Human.DrawEnd();
}

void AnimatorRender(tDrawableBiped* biped)
{
    if (biped == nullptr)
        return;
    if (pTaskManager != nullptr && pTaskManager->GetState() == nTS_USERPAUSE)
        return;
    if (biped->bIsBenchGuy && bRenderBenchGuys == 0)
        return;
    Human.QueueForDrawing(biped);
}

// ---------------------------------------------------------------------------

void AnimatorForgetInventory(Inventory* group)
{
    if (ListHolds(group->animtrees, pTES_01s))
        pTES_01s = nullptr;
    if (ListHolds(group->animtrees, pTES_01g))
        pTES_01g = nullptr;
    if (pINV_SKATER == group)
        pINV_SKATER = nullptr;
    if (pAnimDriver_01 == nullptr)
        return;
    if (ListHolds(group->animations, pAnimDriver_01->pAnimObject))
        pAnimDriver_01->pAnimObject = nullptr;
    if (ListHolds(group->animtrees, pAnimDriver_01->pTree)) {
        pAnimDriver_01->pTree = nullptr;
        // A pending second stage would pose a tree that is gone.
        UpdateTOKEN = _UpdateTOKEN{};
    }
}
