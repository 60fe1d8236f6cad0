// The screen engine's frame: pads into messages, scripts, message delivery,
// package commands, and the depth-sorted hand-over of objects for drawing.
#include "Global/src/FEng/FEngine.h"

#include <cstring>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "bWare/inc/bMatrix.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bVector.h"

unsigned int FEngine::SysGUID = 1;
int bFrontEndDisplay = 1;

const unsigned int PadButtonHash[13] = {
    FEHashUpper("Pad_Up"),      FEHashUpper("Pad_Down"),     FEHashUpper("Pad_Left"),
    FEHashUpper("Pad_Right"),   FEHashUpper("Pad_Accept"),   FEHashUpper("Pad_Back"),
    FEHashUpper("Pad_Start"),   FEHashUpper("Pad_LTrigger"), FEHashUpper("Pad_RTrigger"),
    FEHashUpper("Pad_Button0"), FEHashUpper("Pad_Button1"),  FEHashUpper("Pad_Button2"),
    FEHashUpper("Pad_Button3"),
};
const unsigned int PadButtonHeldHash[2] = {FEHashUpper("Pad_LTrigger_Held"), FEHashUpper("Pad_RTrigger_Held")};
// Clockwise from up and indexed by uDirection: bits 0 and 2 held together match {0, 2, 7} in
// ImpulseDir, and slot 7 is Pad_UpLeft.
const unsigned int FEDirection_Message[8] = {
    FEHashUpper("Pad_Up"),   FEHashUpper("Pad_UpRight"),  FEHashUpper("Pad_Right"), FEHashUpper("Pad_DownRight"),
    FEHashUpper("Pad_Down"), FEHashUpper("Pad_DownLeft"), FEHashUpper("Pad_Left"),  FEHashUpper("Pad_UpLeft"),
};
// Diagonals first, so that two directions held together make one diagonal.
const FEImpulseDir ImpulseDir[8] = {
    {0, 2, 7}, {0, 3, 1}, {1, 2, 5}, {1, 3, 3}, {0, 255, 0}, {2, 255, 6}, {1, 255, 4}, {3, 255, 2},
};

namespace {

// Ticks a direction must be held before it repeats: the first repeat comes
// late so that a tap never repeats, the following ones quickly.
constexpr unsigned int FIRST_REPEAT_TICKS = 320;
constexpr unsigned int FAST_REPEAT_TICKS = 120;
// Frames during which input is ignored after a button acted, so that one
// press cannot both move the focus and press the new button.
constexpr int BUTTON_LOCKOUT_FRAMES = 3;

class FEFindObject : public FEObjectCallback {
public:
    explicit FEFindObject(const FEObject* o) : target(o) {}
    bool Callback(FEObject* obj) override
    {
        if (obj == target)
            found = true;
        return !found;
    }
    const FEObject* target;
    bool found = false;
};

bool IsObjectTarget(const FEObject* target)
{
    // Reserved targets are codes carried in a pointer and must not be dereferenced; this test has
    // to come before a target is used as an object.
    return !FEIsReservedTarget(target);
}

bool PackageHolds(FEPackage* pkg, const FEObject* obj)
{
    if (!obj)
        return false;
    FEFindObject finder(obj);
    pkg->ForAllObjects(finder);
    return finder.found;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pads.

void FEJoyPad::Update(unsigned int mask, unsigned int ticks)
{
    LastMask = CurMask;
    CurMask = mask;
    for (unsigned b = 0; b < 32; ++b) {
        const unsigned bit = 1u << b;
        if (!(CurMask & bit))
            continue;
        // A count is 0 in the frame of the press and grows by ticks from the next one. A released
        // bit keeps its old count until pressed again, so HeldFor means something only where
        // WasHeld is true.
        HeldCount[b] = (LastMask & bit) ? HeldCount[b] + ticks : 0;
    }
}

bool FEJoyPad::WasPressed(unsigned int bits) const
{
    // For several bits this is the moment the set becomes complete: with bits 0x5, going from 0x1
    // to 0x5 counts as a press although bit 0 was already down.
    return (CurMask & bits) == bits && (LastMask & bits) != bits;
}

bool FEJoyPad::WasHeld(unsigned int bits) const
{
    return (CurMask & bits) == bits && (LastMask & bits) == bits;
}

bool FEJoyPad::WasReleased(unsigned int bits) const
{
    return (CurMask & bits) != bits && (LastMask & bits) == bits;
}

unsigned int FEJoyPad::HeldFor(unsigned int bits) const
{
    // The shortest hold among the bits counts. With no bits asked for, the result stays
    // 0xFFFFFFFF.
    unsigned int least = 0xFFFFFFFFu;
    for (unsigned b = 0; b < 32; ++b)
        if ((bits >> b) & 1u && HeldCount[b] < least)
            least = HeldCount[b];
    return least;
}

void FEJoyPad::DecrementHold(unsigned int bits, unsigned int ticks)
{
    // Stops at 0 instead of wrapping round. The remainder is kept, so a hold of 330 less 320
    // leaves 10 towards the next repeat.
    for (unsigned b = 0; b < 32; ++b)
        if ((bits >> b) & 1u)
            HeldCount[b] = HeldCount[b] > ticks ? HeldCount[b] - ticks : 0;
}

void FEJoyPad::Reset()
{
    // With both masks cleared, a button still down at the next Update counts as a fresh press.
    LastMask = 0;
    CurMask = 0;
    for (unsigned int& c : HeldCount)
        c = 0;
}

// ---------------------------------------------------------------------------
// Depth sorter.

template <unsigned N>
void FEObjectSorter<N>::Reset()
{
    mulNumObjects = 0;
}

template <unsigned N>
bool FEObjectSorter<N>::AddObject(FEObject* obj, float depth)
{
    if (mulNumObjects >= N) {
        ++mulNumDropped;
        return false;
    }
    mastFinalList[mulNumObjects].pObject = obj;
    mastFinalList[mulNumObjects].fDepth = depth;
    ++mulNumObjects;
    return true;
}

// Least-significant-digit radix sort on the depth's bit pattern: positive
// floats order like their bits, and every pass is stable, so equal depths
// keep their gathering order.
template <unsigned N>
void FEObjectSorter<N>::SortObjects()
{
    FESortEntry* from = mastFinalList;
    FESortEntry* to = mastScratchList;
    // The depths must be above zero, as the callers ensure with p.z > 0: a set sign bit would
    // place negative depths after all positive ones.
    for (unsigned shift = 0; shift < 32; shift += 8) {
        unsigned count[256] = {};
        for (unsigned i = 0; i < mulNumObjects; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &from[i].fDepth, 4);
            ++count[(bits >> shift) & 0xFF];
        }
        unsigned pos = 0;
        // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2.
        for (unsigned& c : count) {
            unsigned n = c;
            c = pos;
            pos += n;
        }
        for (unsigned i = 0; i < mulNumObjects; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &from[i].fDepth, 4);
            to[count[(bits >> shift) & 0xFF]++] = from[i];
        }
        FESortEntry* t = from;
        from = to;
        to = t;
    }
    // Four passes end in the final list.
}

// The member templates are defined in this source, so a sorter of another size needs its own line
// here to link.
template class FEObjectSorter<1024>;

namespace {

void DropCommandsOf(FEngine& e, FEPackage* pkg)
{
    for (FENode* n = e.PackageCommands.GetHead(); n;) {
        // The command being carried out has already left the list, so unloading its package from
        // ProcessPackageCommands does not free it here.
        FENode* next = n->GetNext();
        if (static_cast<FEPackageCommand*>(n)->pPackage == pkg) {
            e.PackageCommands.RemNode(n);
            delete n;
        }
        n = next;
    }
}

template <typename Drop>
void DropMessages(FEngine& e, Drop drop)
{
    // prev moves only over kept nodes, since the queue is linked one way and a removal has to
    // patch the node before.
    FEMinNode* prev = nullptr;
    for (FEMinNode* n = e.MsgQ.GetHead(); n;) {
        FEMinNode* next = n->GetNext();
        FEMessageNode* m = static_cast<FEMessageNode*>(n);
        if (drop(*m)) {
            if (prev)
                prev->next = next;
            else
                e.MsgQ.head = next;
            m->next = FEUnlinked<FEMinNode>();
            delete m;
        } else {
            prev = n;
        }
        n = next;
    }
}

void DropMessagesOf(FEngine& e, FEPackage* pkg)
{
    DropMessages(e, [pkg](const FEMessageNode& m) {
        // A message goes if the package or one of its objects is its source, or such an object is
        // its target; each of these pointers would dangle after the delete.
        return m.pFromPackage == pkg || PackageHolds(pkg, m.pMsgFrom) ||
               (IsObjectTarget(m.pMsgTarget) && PackageHolds(pkg, m.pMsgTarget));
    });
}

// No package keeps a parent that is about to be freed.
void ForgetParent(FEngine& e, FEPackage* pkg)
{
    for (FEPackage* p = e.PackList.GetFirstPackage(); p; p = p->GetNext())
        if (p->pParentPackage == pkg)
            p->pParentPackage = nullptr;
    for (FENode* n = e.IdleList.GetHead(); n; n = n->GetNext()) {
        FEPackage* p = static_cast<FEPackage*>(n);
        if (p->pParentPackage == pkg)
            p->pParentPackage = nullptr;
    }
}

void DeletePackage(FEngine& e, FEPackage* pkg)
{
    DropMessagesOf(e, pkg);
    ForgetParent(e, pkg);
    // iBusyDepth is above 0 while Update, ProcessMessageQueue or ProcessPackageCommands is
    // running, nested or not.
    if (e.iBusyDepth > 0) {
        // The frame may still be walking this package's objects; it is freed
        // when the frame is done with it.
        e.PendingDeletes.AddTail(pkg);
        return;
    }
    delete pkg;
}

void FlushPendingDeletes(FEngine& e)
{
    while (FENode* n = e.PendingDeletes.RemHead()) {
        FEPackage* pkg = static_cast<FEPackage*>(n);
        // Messages and commands naming the package may have been queued after the unload dropped
        // the earlier ones, so the purge is repeated just before the delete.
        DropMessagesOf(e, pkg);
        DropCommandsOf(e, pkg);
        ForgetParent(e, pkg);
        delete pkg;
    }
}

unsigned int ChainControllers(const FEngine& e, FEPackage* pkg)
{
    // Gathers the package's own pads and those of listed packages whose parent chain leads to it.
    // If pkg gave pad 0 to a child, pkg holds mask 0 and the child mask 1, and the result is 1, so
    // a pop can hand that pad back.
    unsigned int mask = pkg->Controllers;
    for (FEPackage* p = e.PackList.GetFirstPackage(); p; p = p->GetNext()) {
        if (p == pkg)
            continue;
        // Bounded walk: a damaged parent chain must not loop forever.
        unsigned guard = 0;
        for (FEPackage* up = p->pParentPackage; up && guard < 1024; up = up->pParentPackage, ++guard)
            if (up == pkg) {
                mask |= p->Controllers;
                break;
            }
    }
    return mask;
}

void QueueCommand(FEngine& e, int command, const char* name, FEPackage* pkg, unsigned int mask)
{
    // The queue owns the command until ProcessPackageCommands takes it off and deletes it. pkg is
    // the package to pop, or the one the push starts from.
    FEPackageCommand* c = new FEPackageCommand();
    c->iCommand = command;
    c->uControlMask = mask;
    c->pPackage = pkg;
    if (name)
        c->SetName(name);
    e.PackageCommands.AddTail(c);
}

void DeliverToPackage(FEngine& e, FEPackage* pkg, unsigned int msgId, unsigned int mask, bool targets)
{
    if (FEMessageResponse* r = pkg->FindResponse(msgId))
        e.ProcessResponses(r, nullptr, pkg, mask);
    if (!targets)
        return;
    FEMsgTargetList* list = pkg->GetMessageTargets(msgId);
    if (!list)
        return;
    // The count is read again each time: a list box's limit message goes
    // to the game at once, and the game may change the package from there.
    for (unsigned i = 0; i < list->Count; ++i)
        e.ProcessObjectMessage(list->pTargets[i], pkg, msgId, mask);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and set-up.

FEngine::FEngine()
    : bExecuting(0), bProcessInputs(1), pJoyPad(nullptr), FastRep(0), FastRepCache(0), PadHoldRegistered(0),
      HoldDecrement(), NumJoyPads(0), uGroupContext(0), pInterface(nullptr), iDirButtonDisableDelay(0)
{
}

FEngine::~FEngine()
{
    FlushPendingDeletes(*this);
    while (FEMinNode* n = MsgQ.RemHead())
        delete n;
    delete[] pJoyPad;
}

void FEngine::SetNumJoyPads(unsigned char n)
{
    // The old pads go with their hold counts, so decrements meant for them are cleared too. Zero
    // pads leave a null array, which loops bounded by NumJoyPads do not touch.
    delete[] pJoyPad;
    pJoyPad = n ? new FEJoyPad[n] : nullptr;
    NumJoyPads = n;
    for (unsigned int& d : HoldDecrement)
        d = 0;
}

void FEngine::SetInitialState()
{
    PackageInitStateCB init;
    for (FEPackage* pkg = PackList.GetFirstPackage(); pkg; pkg = pkg->GetNext())
        if (!pkg->ForAllObjects(init))
            break;
    for (unsigned i = 0; i < NumJoyPads; ++i)
        pJoyPad[i].Reset();
}

void FEngine::SetExecution(bool b)
{
    bExecuting = b;
    for (FEPackage* pkg = PackList.GetFirstPackage(); pkg; pkg = pkg->GetNext())
        pkg->bExecuting = b;
}

// ---------------------------------------------------------------------------
// The frame.

void FEngine::Update(int ticks)
{
    ++iBusyDepth;
    if (bExecuting && bProcessInputs) {
        PadHoldRegistered = 0;
        for (unsigned i = 0; i < NumJoyPads; ++i)
            pJoyPad[i].Update(pInterface ? pInterface->GetJoyPadMask(static_cast<unsigned char>(i)) : 0,
                              static_cast<unsigned int>(ticks));
        for (FEPackage* pkg = PackList.GetFirstPackage(); pkg;) {
            // Handling input can unload packages, even the next one. If that has gone, the walk
            // ends for this frame instead of following it.
            FEPackage* next = pkg->GetNext();
            ProcessPadsForPackage(pkg);
            pkg = next && PackList.Contains(next) ? next : nullptr;
        }
        // Holds are shortened only after the last package, so packages sharing a pad see the same
        // counts in a frame.
        for (unsigned b = 0; b < 32; ++b) {
            if ((PadHoldRegistered >> b) & 1u)
                for (unsigned i = 0; i < NumJoyPads; ++i)
                    pJoyPad[i].DecrementHold(1u << b, HoldDecrement[b]);
            HoldDecrement[b] = 0;
        }
        // Taking over the repeat speeds here keeps the thresholds constant for all packages in the
        // frame.
        FastRep = FastRepCache;
    }
    for (FEPackage* pkg = PackList.GetFirstPackage(); pkg;) {
        FEPackage* next = pkg->GetNext();
        pkg->Update(this, ticks);
        pkg = next && PackList.Contains(next) ? next : nullptr;
    }
    // When not executing, messages and commands stay queued, while the package updates above still
    // run.
    if (bExecuting) {
        ProcessMessageQueue();
        ProcessPackageCommands();
    }
    // Only the outermost of the nested calls frees the parked packages.
    --iBusyDepth;
    if (iBusyDepth == 0)
        FlushPendingDeletes(*this);
}

namespace {

// Per-call pad state of one package.
struct FEPadGather {
    unsigned int pressed = 0;
    unsigned int held = 0;
    unsigned int heldTime[16] = {};
    unsigned char padsPressed[16] = {};
    unsigned char padsHeld[16] = {};
};

}  // namespace

void FEngine::ProcessPadsForPackage(FEPackage* pkg)
{
    if (!pkg || pkg->Controllers == 0)
        return;
    FEPadGather g;
    // Merges bit k over the pads this package listens to. One pad can report a press while another
    // reports a hold, so both may be set at once.
    auto gather = [&](unsigned k) {
        const unsigned bit = 1u << k;
        // Messages carry the pads in an 8-bit mask: pads past 8 are not heard.
        for (unsigned i = 0; i < NumJoyPads && i < 8; ++i) {
            if (!((pkg->Controllers >> i) & 1u))
                continue;
            const FEJoyPad& pad = pJoyPad[i];
            if (pad.WasPressed(bit)) {
                g.pressed |= bit;
                g.padsPressed[k] |= static_cast<unsigned char>(1u << i);
            }
            if (pad.WasHeld(bit)) {
                g.held |= bit;
                const unsigned t = pad.HeldFor(bit);
                if (t > g.heldTime[k])
                    g.heldTime[k] = t;
                g.padsHeld[k] |= static_cast<unsigned char>(1u << i);
            }
        }
    };
    // Delivers m to the current button when it answers, else to the
    // package when it does; true when anything was queued.
    auto deliver = [&](FEObject* cur, unsigned int m, unsigned int mask) {
        // The button comes first and hides the package's own response. The sound message follows
        // in the queue with the button as its source, or with none when the package answered.
        if (cur && cur->FindResponse(m)) {
            QueueMessage(m, nullptr, pkg, cur, mask);
            QueueMessage(m, cur, pkg, FEMsgTarget(FE_MsgSound), mask);
            return true;
        }
        if (pkg->FindResponse(m)) {
            QueueMessage(m, nullptr, pkg, FEMsgTarget(FE_MsgPackage), mask);
            QueueMessage(m, nullptr, pkg, FEMsgTarget(FE_MsgSound), mask);
            return true;
        }
        return false;
    };

    // Buttons come before directions. bProcessInputs is tested each time because
    // ProcessMessageQueue may call the game, and input may be switched off from there.
    for (unsigned k = 4; k <= 15 && bProcessInputs; ++k) {
        gather(k);
        FEObject* cur = pkg->pCurrentButton;
        const bool pressed = (g.pressed >> k) & 1u;
        const bool held = (g.held >> k) & 1u;
        switch (k) {
        case FE_PAD_ACCEPT:
            if (!pressed)
                break;
            if (cur && cur->FindResponse(FEMsg_ButtonPressed)) {
                // A press during the lockout is swallowed: it does not fall through to the
                // package's accept response, since the button would have answered.
                if (iDirButtonDisableDelay == 0) {
                    QueueMessage(FEMsg_ButtonPressed, nullptr, pkg, cur, g.padsPressed[k]);
                    QueueMessage(FEMsg_ButtonPressed, cur, pkg, FEMsgTarget(FE_MsgSound), g.padsPressed[k]);
                    // The countdown at the end of this call already takes one: 3 becomes 2, the
                    // next two calls with pads find 2 and 1 and are locked out, and the one after
                    // may act.
                    iDirButtonDisableDelay = BUTTON_LOCKOUT_FRAMES;
                }
            } else if (pkg->FindResponse(FEMsg_PadAccept)) {
                QueueMessage(FEMsg_PadAccept, nullptr, pkg, FEMsgTarget(FE_MsgPackage), g.padsPressed[k]);
                QueueMessage(FEMsg_PadAccept, nullptr, pkg, FEMsgTarget(FE_MsgSound), g.padsPressed[k]);
            }
            break;
        case FE_PAD_BACK:
            if (pressed && iDirButtonDisableDelay == 0 && deliver(cur, FEMsg_PadBack, g.padsPressed[k]))
                iDirButtonDisableDelay = BUTTON_LOCKOUT_FRAMES;
            break;
        case FE_PAD_LTRIGGER:
        case FE_PAD_RTRIGGER:
            // A hold is sent again in every frame it lasts, with no repeat delay.
            if (held)
                deliver(cur, PadButtonHeldHash[k - FE_PAD_LTRIGGER], g.padsHeld[k]);
            if (pressed)
                deliver(cur, PadButtonHash[k], g.padsPressed[k]);
            break;
        case FE_PAD_START:
        case FE_PAD_BUTTON0:
        case FE_PAD_BUTTON1:
        case FE_PAD_BUTTON2:
        case FE_PAD_BUTTON3:
            if (pressed)
                deliver(cur, PadButtonHash[k], g.padsPressed[k]);
            break;
        default:
            break;
        }
        // Each button's messages are delivered before the next is looked at, so pCurrentButton is
        // read again for every k.
        ProcessMessageQueue();
    }

    // All four directions are gathered before any is judged, because a diagonal needs two.
    for (unsigned d = 0; d < 4 && bProcessInputs; ++d)
        gather(d);

    for (unsigned j = 0; j < 8 && bProcessInputs; ++j) {
        const FEImpulseDir& dir = ImpulseDir[j];
        const unsigned a = dir.uFirstBit;
        const bool two = dir.uSecondBit != 255;
        const unsigned b = two ? dir.uSecondBit : a;
        bool isPressed;
        unsigned int t;
        unsigned int mask;
        if (two) {
            // Both must be pressed in the same frame. If left has been held for 50 and up is new,
            // t is 0 and the diagonal does not fire; the plain up entry then does.
            isPressed = ((g.pressed >> a) & 1u) && ((g.pressed >> b) & 1u);
            t = g.heldTime[a] < g.heldTime[b] ? g.heldTime[a] : g.heldTime[b];
            mask = (g.padsPressed[a] & g.padsPressed[b]) | (g.padsHeld[a] & g.padsHeld[b]);
        } else {
            isPressed = (g.pressed >> a) & 1u;
            t = g.heldTime[a];
            mask = g.padsPressed[a] | g.padsHeld[a];
        }
        // Bit j of FastRep is set once direction j has repeated. With 16 ticks a frame, a hold
        // fires at 0, at 320, then when 128 is reached, leaving 8 towards the next.
        const unsigned int threshold = ((FastRep >> j) & 1u) ? FAST_REPEAT_TICKS : FIRST_REPEAT_TICKS;
        if (!(t >= threshold || (isPressed && t == 0))) {
            // A hold time of 0 ends the fast rate, so the next hold waits the full 320 ticks
            // again.
            if (t == 0)
                FastRepCache &= ~(1u << j);
            ProcessMessageQueue();
            continue;
        }
        if (t != 0)
            FastRepCache |= 1u << j;
        // Update subtracts this from the real counts, for all pads, once every package has run; a
        // newly pressed bit has a count of 0, which stays 0.
        HoldDecrement[a] = threshold;
        HoldDecrement[b] = threshold;
        g.heldTime[a] = 0;
        g.heldTime[b] = 0;
        PadHoldRegistered |= (1u << a) | (1u << b);
        const unsigned int m = FEDirection_Message[dir.uDirection];
        FEObject* cur = pkg->pCurrentButton;
        if (!cur) {
            if (pkg->FindResponse(m)) {
                QueueMessage(m, nullptr, pkg, FEMsgTarget(FE_MsgPackage), mask);
                QueueMessage(m, nullptr, pkg, FEMsgTarget(FE_MsgSound), mask);
            }
        } else if (iDirButtonDisableDelay == 0) {
            // The neighbour is found first, but the move comes after the messages are queued, and
            // those name the old button as target or source.
            FEObject* next = pkg->ButtonMap.GetButtonFrom(cur, dir.uDirection, (pkg->Flags & FE_PKG_WRAP_NAVIGATION) != 0);
            QueueMessage(m, nullptr, pkg, cur->FindResponse(m) ? cur : FEMsgTarget(FE_MsgPackage), mask);
            QueueMessage(m, cur, pkg, FEMsgTarget(FE_MsgSound), mask);
            // No neighbour leaves the focus where it is, yet the lockout still starts.
            if (next)
                pkg->SetCurrentButton(this, next, true);
            iDirButtonDisableDelay = BUTTON_LOCKOUT_FRAMES;
        }
        // At most one direction acts per call, which is why ImpulseDir puts diagonals first; one
        // that meets the lockout is used up as well.
        break;
    }
    if (iDirButtonDisableDelay > 0)
        --iDirButtonDisableDelay;
}

// ---------------------------------------------------------------------------
// Messages.

void FEngine::QueueMessage(unsigned int msgId, FEObject* from, FEPackage* fromPackage, FEObject* target,
                           unsigned int controlMask)
{
    // The node keeps plain pointers to objects and package, so whoever frees a package must first
    // drop its messages, as DeletePackage does.
    FEMessageNode* node = new FEMessageNode();
    node->pMsgFrom = from;
    node->pMsgTarget = target;
    node->pFromPackage = fromPackage;
    node->MsgID = msgId;
    node->ControlMask = controlMask;
    MsgQ.AddTail(node);
}

void FEngine::DropQueuedForPackages()
{
    // Messages aimed at one object, one package, the game or sound stay queued; package commands
    // go without exception.
    DropMessages(*this, [](const FEMessageNode& m) {
        return m.pMsgTarget == FEMsgTarget(FE_MsgBroadcast) || m.pMsgTarget == FEMsgTarget(FE_MsgAllPackages);
    });
    while (FENode* c = PackageCommands.RemHead())
        delete c;
}

void FEngine::SendMessageToGame(unsigned int msgId, FEObject* from, FEPackage* fromPackage, unsigned int controlMask)
{
    if (pInterface)
        pInterface->NotificationMessage(msgId, from, controlMask, fromPackage);
}


void FEngine::ProcessMessageQueue()
{
    ++iBusyDepth;
    // Messages queued by a handler are handled in this same loop. The node leaves the queue first,
    // so DropMessages cannot free it underneath.
    while (FEMessageNode* node = static_cast<FEMessageNode*>(MsgQ.RemHead())) {
        FEObject* target = node->pMsgTarget;
        FEPackage* from = node->pFromPackage;
        if (IsObjectTarget(target) || target == FEMsgTarget(FE_MsgBroadcast)) {
            // A broadcast target is null, so the else branch walks the listed packages and their
            // message targets.
            if (target) {
                ProcessObjectMessage(target, from, node->MsgID, node->ControlMask);
            } else {
                for (FEPackage* pkg = PackList.GetFirstPackage(); pkg;) {
                    FEPackage* next = pkg->GetNext();
                    DeliverToPackage(*this, pkg, node->MsgID, node->ControlMask, true);
                    pkg = next && PackList.Contains(next) ? next : nullptr;
                }
            }
        } else {
            switch (static_cast<int>(reinterpret_cast<intptr_t>(target))) {
            case FE_MsgSound:
                if (pInterface)
                    pInterface->NotifySoundMessage(node->MsgID, node->pMsgFrom, node->ControlMask, from);
                break;
            case FE_MsgPackageAndTargets:
                if (from && PackList.Contains(from))
                    DeliverToPackage(*this, from, node->MsgID, node->ControlMask, true);
                break;
            case FE_MsgPackage:
                if (from)
                    DeliverToPackage(*this, from, node->MsgID, node->ControlMask, false);
                break;
            case FE_MsgAllPackages:
                for (FEPackage* pkg = PackList.GetFirstPackage(); pkg;) {
                    FEPackage* next = pkg->GetNext();
                    DeliverToPackage(*this, pkg, node->MsgID, node->ControlMask, false);
                    pkg = next && PackList.Contains(next) ? next : nullptr;
                }
                break;
            case FE_MsgGame:
                if (pInterface)
                    pInterface->NotificationMessage(node->MsgID, node->pMsgFrom, node->ControlMask, from);
                break;
            default:
                break;
            }
        }
        delete node;
    }
    --iBusyDepth;
    if (iBusyDepth == 0)
        FlushPendingDeletes(*this);
}

void FEngine::ProcessObjectMessage(FEObject* obj, FEPackage* pkg, unsigned int msgId, unsigned int controlMask)
{
    if (!obj)
        return;
    int dc = 0, dr = 0;
    const bool scroll = msgId == FEMsg_ScrollDown || msgId == FEMsg_ScrollUp || msgId == FEMsg_ScrollRight ||
                        msgId == FEMsg_ScrollLeft;
    if (scroll) {
        if (msgId == FEMsg_ScrollDown)
            dr = 1;
        else if (msgId == FEMsg_ScrollUp)
            dr = -1;
        else if (msgId == FEMsg_ScrollRight)
            dc = 1;
        else
            dc = -1;
        // A list box uses up the scroll: its responses to the same message are not run. Other
        // objects fall through to theirs.
        if (obj->Type == FE_List) {
            if (FEListBox* list = dynamic_cast<FEListBox*>(obj)) {
                list->ScrollSelection(dc, dr);
                return;
            }
        }
        if (obj->Type == FE_CodeList) {
            if (FECodeListBox* list = dynamic_cast<FECodeListBox*>(obj)) {
                list->ScrollSelection(dc, dr);
                return;
            }
        }
    }
    if (obj->IsButton()) {
        if (msgId == FEMsg_ButtonEnable)
            obj->Flags &= ~static_cast<unsigned int>(FE_OBJ_FLAG_BUTTON_DISABLED);
        else if (msgId == FEMsg_ButtonDisable)
            obj->Flags |= FE_OBJ_FLAG_BUTTON_DISABLED;
        else if (msgId == FEMsg_ButtonSetActive && pkg)
            pkg->SetCurrentButton(this, obj, true);
    }
    if (FEMessageResponse* r = obj->FindResponse(msgId))
        ProcessResponses(r, obj, pkg, controlMask);
}



void FEngine::ProcessResponses(FEMessageResponse* response, FEObject* obj, FEPackage* pkg, unsigned int controlMask)
{
    if (!response)
        return;
    for (unsigned i = 0; i < response->Count; ++i) {
        const FEResponse& r = response->pResponseList[i];
        switch (r.ResponseID) {
        case FE_RespSetScript:
            // A script is restarted from time 0 even if it is already the current one; an id not
            // found leaves the old script in place. The control mask is stored in either case.
            if (obj) {
                if (FEScript* s = obj->FindScript(r.ResponseParam)) {
                    obj->SetCurrentScript(s);
                    s->CurTime = 0;
                }
            }
            if (pkg)
                pkg->ScriptControlMask = controlMask;
            break;
        case FE_RespSendMessage: {
            FEObject* target;
            // Just these two reserved codes are passed on as targets; other values are looked up
            // as GUIDs in the package.
            const int t = static_cast<int>(r.ResponseTarget);
            if (t == FE_MsgGame || t == FE_MsgPackageAndTargets)
                target = FEMsgTarget(static_cast<eFEMsgTarget>(t));
            else
                target = pkg ? pkg->FindObjectByGUID(r.ResponseTarget) : nullptr;
            QueueMessage(r.ResponseParam, obj, pkg, target, controlMask);
            break;
        }
        case FE_RespGameMessage:
            QueueMessage(r.ResponseParam, obj, pkg, FEMsgTarget(FE_MsgGame), controlMask);
            break;
        case FE_RespSoundMessage:
            QueueMessage(r.ResponseParam, obj, pkg, FEMsgTarget(FE_MsgSound), controlMask);
            break;
        case FE_RespSetButton:
            if (!pkg)
                break;
            if (r.ResponseParam == 0)
                pkg->SetCurrentButton(this, nullptr, false);
            else if (FEObject* b = pkg->FindObjectByGUID(r.ResponseParam))
                pkg->SetCurrentButton(this, b, true);
            break;
        case FE_RespSwitch:
        case FE_RespSwitchUnwind:
            if (!pkg)
                break;
            // The pads are collected before Controllers is cleared; the other way round the
            // package's own would be lost. With none left, it takes no more pad input while the
            // command waits.
            QueueCommand(*this, r.ResponseID == FE_RespSwitch ? FE_CmdPop | FE_CmdPush : FE_CmdPush | FE_CmdUnwind,
                         r.GetParamName(), pkg, ChainControllers(*this, pkg));
            pkg->Controllers = 0;
            break;
        case FE_RespPushChild:
            if (!pkg)
                break;
            // Only the package's own pads go with the push, not those of packages above it.
            QueueCommand(*this, FE_CmdPush | FE_CmdChild, r.GetParamName(), pkg, pkg->Controllers);
            pkg->Controllers = 0;
            break;
        case FE_RespPushPerPad:
            if (!pkg)
                break;
            // A controlMask of 5 queues two pushes of the same name, one with mask 1 and one with
            // 4; pads that did not send the message stay here.
            for (unsigned b = 0; b < 8; ++b) {
                if (!((controlMask >> b) & 1u))
                    continue;
                QueueCommand(*this, FE_CmdPush, r.GetParamName(), pkg, 1u << b);
                pkg->Controllers &= ~(1u << b);
            }
            break;
        case FE_RespPop:
            if (!pkg)
                break;
            QueueCommand(*this, FE_CmdPop, nullptr, pkg, ChainControllers(*this, pkg));
            pkg->Controllers = 0;
            break;
        case FE_RespPushNoPads:
            if (pkg)
                QueueCommand(*this, FE_CmdPush, r.GetParamName(), pkg, 0);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Package commands.

void FEngine::QueuePackagePop(FEPackage* pkg)
{
    if (!pkg)
        return;
    QueueCommand(*this, FE_CmdPop, nullptr, pkg, ChainControllers(*this, pkg));
    pkg->Controllers = 0;
}

void FEngine::QueuePackagePush(const char* name, FEPackage* parent, unsigned int controllers)
{
    QueueCommand(*this, FE_CmdPush, name, parent, controllers);
    // The parent keeps the pads it did not give away. A null parent is allowed and leads to
    // priority 0.
    if (parent)
        parent->Controllers &= ~controllers;
}

void FEngine::QueuePackageSwitch(const char* name, FEPackage* pkg)
{
    if (!pkg)
        return;
    QueueCommand(*this, FE_CmdPop | FE_CmdPush, name, pkg, ChainControllers(*this, pkg));
    pkg->Controllers = 0;
}

bool FEngine::PackageHasCommands(const char* name)
{
    FEPackage* pkg = PackList.FindPackage(name);
    if (!pkg)
        return false;
    for (FENode* n = PackageCommands.GetHead(); n; n = n->GetNext()) {
        const FEPackageCommand* c = static_cast<const FEPackageCommand*>(n);
        // A pop is found by its package; a push carries its parent there, so it is found by name.
        if (c->pPackage == pkg)
            return true;
        if (c->GetName() && FEStricmp(c->GetName(), pkg->GetName() ? pkg->GetName() : "") == 0)
            return true;
    }
    return false;
}

void FEngine::ProcessPackageCommands()
{
    ++iBusyDepth;
    while (FEPackageCommand* c = static_cast<FEPackageCommand*>(PackageCommands.RemHead())) {
        FEPackage* p = c->pPackage;
        int prio = p ? p->Priority : -1;
        FEPackage* parent = nullptr;
        if ((c->iCommand & (FE_CmdPop | FE_CmdUnwind)) && prio >= 0) {
            parent = p->pParentPackage;
            // The parent gets the pads back before the unload. If a replacement follows, they are
            // taken from it again when that is linked in.
            if (parent)
                parent->Controllers |= c->uControlMask;
            UnloadPackage(p);
            // A replacement takes the popped package's priority: 3 becomes 2, and the push below
            // uses 2 + 1. A plain push from priority 3 gives 4, and one without a package 0.
            prio -= 1;
            if (c->iCommand & FE_CmdUnwind) {
                unsigned guard = 0;
                for (FEPackage* up = parent; up && guard < 1024; ++guard) {
                    // The parent is read first, because the unload hands the package to the game
                    // and may shut it down.
                    FEPackage* above = up->pParentPackage;
                    UnloadPackage(up);
                    up = above;
                }
                // The whole chain has gone, so the new package gets no parent.
                parent = nullptr;
            }
        }
        if (c->iCommand & FE_CmdPush) {
            // The parent gave its pads away when the push was asked for; a
            // child popped since then (an overlay closed as this menu opens)
            // gave its own back to the parent, and they belong on top too.
            if ((c->iCommand & FE_CmdChild) && p && PackList.Contains(p))
                c->uControlMask |= p->Controllers;
            FEPackage* n = PushPackage(c->GetName(), static_cast<unsigned char>((prio + 1) & 255), c->uControlMask,
                                       c->pPackage);
            if (n && prio >= 0) {
                // A plain push hangs under the package that asked; a replacement hangs under the
                // parent of the one it replaced.
                if (!(c->iCommand & (FE_CmdPop | FE_CmdUnwind)))
                    parent = c->pPackage;
                if (parent) {
                    n->pParentPackage = parent;
                    // A pad must not steer both parent and child.
                    parent->Controllers &= ~c->uControlMask;
                }
            }
        }
        delete c;
    }
    --iBusyDepth;
    if (iBusyDepth == 0)
        FlushPendingDeletes(*this);
}

// ---------------------------------------------------------------------------
// Packages.

FEPackage* FEngine::PushPackage(const char* name, unsigned char priority, unsigned int controllers, FEPackage* parent)
{
    if (!name || std::strlen(name) > MAX_PACKAGE_NAME)
        return nullptr;
    FEPackage* pkg = FindIdlePackage(name);
    if (!pkg) {
        const char* base = nullptr;
        // Idle packages are also looked up without the path: "ui/menus/Main" is tried as "Main".
        for (const char* s = name; *s; ++s)
            if (*s == '/' || *s == '\\')
                base = s + 1;
        if (base)
            pkg = FindIdlePackage(base);
    }
    if (pkg) {
        // The mark sends the package back to the idle list on unload, so it can be pushed again
        // without loading.
        pkg->bUseIdleList = 1;
        PackageInitStateCB init;
        pkg->ForAllObjects(init);
        // It must leave this list before AddPackage links the same node into the other.
        RemoveFromIdleList(pkg);
    } else {
        if (!pInterface)
            return nullptr;
        unsigned char* buffer = nullptr;
        bool mustFree = false;
        unsigned int size = 0;
        unsigned char* data = pInterface->GetPackageData(name, &buffer, mustFree, size);
        if (!data)
            return nullptr;
        pkg = LoadPackage(data, size);
        // Freed before the null test, so a failed load does not keep the buffer.
        if (mustFree)
            bFree(buffer);
        if (!pkg)
            return nullptr;
    }
    pkg->Controllers = controllers;
    pkg->Priority = priority;
    PackList.AddPackage(pkg);
    if (pInterface)
        pInterface->PackageWasLoaded(pkg, parent);
    return pkg;
}

FEPackage* FEngine::LoadPackage(const void* data, unsigned int size)
{
    if (!data)
        return nullptr;
    // Two loaders are tried: the reader first, then BuildFrom on a fresh package that is deleted
    // when it refuses too. The caller owns the result.
    if (FEPackage* pkg = FEPackageReader().Load(data, size, pInterface))
        return pkg;
    FEPackage* pkg = new FEPackage();
    if (pkg->BuildFrom(data, size, pInterface))
        return pkg;
    delete pkg;
    return nullptr;
}

bool FEngine::UnloadPackage(FEPackage* pkg)
{
    if (!pkg || !PackList.Contains(pkg))
        return false;
    // The game is asked while the package is still listed. Unless the package goes idle, a false
    // answer means it is shut down but not freed here.
    const bool del = pInterface ? pInterface->PackageWillUnload(pkg) : true;
    // The game may have taken the package off the list from inside its call.
    if (!PackList.Contains(pkg))
        return true;
    PackList.RemovePackage(pkg);
    DropCommandsOf(*this, pkg);
    // An idle package keeps its objects: neither Shutdown nor a delete is run, whatever the game
    // answered.
    if (pkg->bUseIdleList) {
        AddToIdleList(pkg);
        return true;
    }
    pkg->Shutdown(pInterface);
    if (del)
        DeletePackage(*this, pkg);
    return true;
}





FEPackage* FEngine::FindIdlePackage(const char* name)
{
    return name ? static_cast<FEPackage*>(IdleList.FindNode(name)) : nullptr;
}

void FEngine::RemoveFromIdleList(FEPackage* pkg)
{
    for (FENode* n = IdleList.GetHead(); n; n = n->GetNext())
        if (n == pkg) {
            IdleList.RemNode(pkg);
            return;
        }
}

void FEngine::AddToIdleList(FEPackage* pkg)
{
    if (pkg)
        IdleList.AddTail(pkg);
}

FEPackage* FEngine::GetFirstIdle()
{
    return static_cast<FEPackage*>(IdleList.GetHead());
}

FEObject* FEngine::FindObject(const char* objectName, const char* packageName)
{
    if (!objectName)
        return nullptr;
    const unsigned int hash = FEHashUpper(objectName);
    if (packageName) {
        FEPackage* pkg = PackList.FindPackage(packageName);
        if (!pkg)
            pkg = FindIdlePackage(packageName);
        // A named package is searched alone; if the object is not in it there is no wider search.
        return pkg ? pkg->FindObjectByHash(hash) : nullptr;
    }
    // Listed packages win over idle ones when both have an object with this hash.
    for (FEPackage* pkg = PackList.GetFirstPackage(); pkg; pkg = pkg->GetNext())
        if (FEObject* obj = pkg->FindObjectByHash(hash))
            return obj;
    for (FENode* n = IdleList.GetHead(); n; n = n->GetNext())
        if (FEObject* obj = static_cast<FEPackage*>(n)->FindObjectByHash(hash))
            return obj;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Drawing.

namespace {

bool Visible(const FEObject* obj)
{
    // The size is tested before the colour is read. For a group, alpha 0 hides its children too,
    // since RenderGroup returns.
    return obj->pData && obj->DataSize >= 16 && obj->pData->Col.a != 0;
}

// Pivot + Pos, or the origin for a block too small to hold them.
bVector3 Anchor(const FEObject* obj)
{
    if (obj->DataSize < offsetof(FEObjData, Rot))
        return bVector3(0.0f, 0.0f, 0.0f);
    const FEObjData& d = *obj->pData;
    return bVector3(d.Pivot.x + d.Pos.x, d.Pivot.y + d.Pos.y, d.Pivot.z + d.Pos.z);
}

}  // namespace

void FEngine::Render()
{
    if (!bFrontEndDisplay || !pInterface)
        return;
    bMatrix4 M;
    bIdentity(&M);
    bMatrix4 V;
    bIdentity(&V);
    pInterface->GetViewTransformation(&V);
    uGroupContext = 0;
    Sorter.mulNumDropped = 0;
    // Packages are sorted one by one, so list order decides between packages and depth only within
    // one.
    for (FEPackage* pkg = PackList.GetFirstPackage(); pkg; pkg = pkg->GetNext()) {
        pInterface->BeginPackageRendering(pkg);
        Sorter.Reset();
        for (FEObject* obj = pkg->GetFirstObject(); obj; obj = obj->GetNext()) {
            // A group is not itself drawn; its children join the same sorter and mix by depth with
            // the package's other objects.
            if (obj->Type == FE_Group) {
                if (FEGroup* group = dynamic_cast<FEGroup*>(obj)) {
                    RenderGroup(group, M, V, 0);
                    continue;
                }
            }
            if (!Visible(obj))
                continue;
            bVector3 a = Anchor(obj);
            bVector3 p;
            bMulMatrix(&p, &V, &a);
            obj->RenderContext = 0;
            // Keeps out what lies at or behind the viewer, and gives SortObjects the positive
            // depths it relies on.
            if (p.z > 0.0f)
                Sorter.AddObject(obj, p.z);
        }
        Sorter.SortObjects();
        // Depth rises along the list, so this draws the farthest first. Among equal depths the
        // last gathered is drawn first. Testing before the decrement also copes with an empty
        // list.
        for (unsigned i = Sorter.GetNumObjects(); i-- > 0;)
            pInterface->RenderObject(Sorter.mastFinalList[i].pObject);
        pInterface->EndPackageRendering(pkg);
    }
}

void FEngine::RenderGroup(FEGroup* group, bMatrix4& parent, bMatrix4& view, unsigned short context)
{
    if (!Visible(group))
        return;
    bMatrix4 R;
    bIdentity(&R);
    if (group->DataSize >= offsetof(FEObjData, Size))
        group->pData->Rot.GetMatrix(&R);
    // Makes the rotation turn about the pivot: a point at Pivot is rotated to R * Pivot, the
    // negPivot term cancels that, and Pivot + Pos remains.
    if (group->DataSize >= offsetof(FEObjData, Rot)) {
        const FEObjData& d = *group->pData;
        bVector3 negPivot(-d.Pivot.x, -d.Pivot.y, -d.Pivot.z);
        bVector3 rotated;
        bMulMatrix(&rotated, &R, &negPivot);
        R[3] = bVector4(rotated.x + d.Pivot.x + d.Pos.x, rotated.y + d.Pivot.y + d.Pos.y,
                        rotated.z + d.Pivot.z + d.Pos.z, 1.0f);
    }
    bMatrix4 W;
    bMulMatrix(&W, &parent, &R);
    bMatrix4 WV;
    bMulMatrix(&WV, &view, &W);
    // Raised before use, so groups count from 1 and 0 stays for objects outside any group. The
    // local copy matters because nested groups raise the counter further while later children
    // still need this number.
    const unsigned short c = ++uGroupContext;
    group->RenderContext = context;
    // Generated before the children, so a nested group's parent context already exists.
    pInterface->GenerateRenderContext(c, group);
    for (FEObject* child = group->GetFirstChild(); child; child = child->GetNext()) {
        if (child->Type == FE_Group) {
            if (FEGroup* g = dynamic_cast<FEGroup*>(child)) {
                // W is passed without the view, which each level applies for itself; passing WV
                // would apply it twice.
                RenderGroup(g, W, view, c);
                continue;
            }
        }
        if (!Visible(child))
            continue;
        child->RenderContext = c;
        bVector3 a = Anchor(child);
        bVector3 p;
        bMulMatrix(&p, &WV, &a);
        if (p.z > 0.0f)
            Sorter.AddObject(child, p.z);
    }
}
