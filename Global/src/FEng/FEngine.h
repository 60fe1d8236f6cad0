// The screen engine: the shown packages (by priority) and the loaded but
// idle ones, the pads, a queue of messages and a queue of package commands.
// Once a frame its owner calls Update with the elapsed ticks, then Render.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEList.h"
#include "Global/src/FEng/FEPackage.h"

struct bMatrix4;
class FEGameInterface;
class FEGroup;
class FEObject;
class FEMessageResponse;

// Reserved message targets, carried in the target pointer.
enum eFEMsgTarget {
    FE_MsgBroadcast = 0,
    FE_MsgGame = -1,
    FE_MsgAllPackages = -2,
    FE_MsgPackage = -3,
    FE_MsgPackageAndTargets = -4,
    FE_MsgSound = -5,
};

inline FEObject* FEMsgTarget(eFEMsgTarget t)
{
    return reinterpret_cast<FEObject*>(static_cast<intptr_t>(t));
}
// True for the reserved values (0 to -5) rather than an object.
inline bool FEIsReservedTarget(const FEObject* target)
{
    intptr_t v = reinterpret_cast<intptr_t>(target);
    return v <= 0 && v >= FE_MsgSound;
}

// Package command bits.
enum {
    FE_CmdPop = 1,
    FE_CmdPush = 2,
    FE_CmdUnwind = 4,
    // A child pushed by a package: it also takes the pads that come back to
    // its parent (from a child popped just before it) by the time it arrives.
    FE_CmdChild = 8,
};

// Messages the engine itself sends or recognises.
inline constexpr unsigned int FEMsg_ButtonPressed = FEHashUpper("Button_Pressed");
inline constexpr unsigned int FEMsg_ButtonEnable = FEHashUpper("Button_Enable");
inline constexpr unsigned int FEMsg_ButtonDisable = FEHashUpper("Button_Disable");
inline constexpr unsigned int FEMsg_ButtonSetActive = FEHashUpper("Button_SetActive");
inline constexpr unsigned int FEMsg_ButtonHighlight = FEHashUpper("Button_Highlight");
inline constexpr unsigned int FEMsg_ButtonUnhighlight = FEHashUpper("Button_Unhighlight");
inline constexpr unsigned int FEMsg_ScrollUp = FEHashUpper("Scroll Up");
inline constexpr unsigned int FEMsg_ScrollDown = FEHashUpper("Scroll Down");
inline constexpr unsigned int FEMsg_ScrollLeft = FEHashUpper("Scroll Left");
inline constexpr unsigned int FEMsg_ScrollRight = FEHashUpper("Scroll Right");
inline constexpr unsigned int FEMsg_PadAccept = FEHashUpper("Pad_Accept");
inline constexpr unsigned int FEMsg_PadBack = FEHashUpper("Pad_Back");

// Engine pad bits (the game's pad mask uses these numbers).
enum {
    FE_PAD_UP = 0,
    FE_PAD_DOWN = 1,
    FE_PAD_LEFT = 2,
    FE_PAD_RIGHT = 3,
    FE_PAD_ACCEPT = 4,
    FE_PAD_BACK = 5,
    FE_PAD_START = 6,
    FE_PAD_LTRIGGER = 7,
    FE_PAD_RTRIGGER = 8,
    FE_PAD_BUTTON0 = 9,
    FE_PAD_BUTTON1 = 10,
    FE_PAD_BUTTON2 = 11,
    FE_PAD_BUTTON3 = 12,
};

extern const unsigned int PadButtonHash[13];
extern const unsigned int PadButtonHeldHash[2];
extern const unsigned int FEDirection_Message[8];

struct FEImpulseDir {
    unsigned char uFirstBit;
    unsigned char uSecondBit;  // 255: none
    unsigned short uDirection;
};
extern const FEImpulseDir ImpulseDir[8];

// Gates Render; nothing in the program changes it.
extern int bFrontEndDisplay;

class FEMessageNode : public FEMinNode {
public:
    FEObject* pMsgFrom;
    FEObject* pMsgTarget;  // an object or a reserved target
    FEPackage* pFromPackage;
    unsigned int MsgID;
    unsigned int ControlMask;

    FEMessageNode()
        : pMsgFrom(nullptr), pMsgTarget(nullptr), pFromPackage(nullptr), MsgID(0), ControlMask(0)
    {
    }
};

// The node's name is the package to load.
class FEPackageCommand : public FENode {
public:
    int iCommand;
    unsigned int uControlMask;
    FEPackage* pPackage;

    FEPackageCommand() : iCommand(0), uControlMask(0), pPackage(nullptr) {}
};

class FEJoyPad {
public:
    unsigned int LastMask;
    unsigned int CurMask;
    unsigned int HeldCount[32];

    FEJoyPad() { Reset(); }
    void Update(unsigned int mask, unsigned int ticks);
    bool WasPressed(unsigned int bits) const;
    bool WasHeld(unsigned int bits) const;
    bool WasReleased(unsigned int bits) const;
    unsigned int HeldFor(unsigned int bits) const;
    void DecrementHold(unsigned int bits, unsigned int ticks);
    void Reset();
};

struct FESortEntry {
    FEObject* pObject;
    float fDepth;
};

// A fixed-size stable radix sort by depth. Objects past the capacity are
// dropped and counted.
template <unsigned N>
class FEObjectSorter {
public:
    unsigned int mulNumObjects;
    FESortEntry mastFinalList[N];
    FESortEntry mastScratchList[N];
    unsigned int mulNumDropped;

    FEObjectSorter() : mulNumObjects(0), mulNumDropped(0) {}
    void Reset();
    // False (and counted) when full.
    bool AddObject(FEObject* obj, float depth);
    void SortObjects();
    unsigned int GetNumObjects() const { return mulNumObjects; }
    FEObject* GetObject(unsigned int i) const { return i < mulNumObjects ? mastFinalList[i].pObject : nullptr; }
};

class FEngine {
public:
    unsigned char bExecuting;
    unsigned char bProcessInputs;
    FEJoyPad* pJoyPad;
    unsigned int FastRep;
    unsigned int FastRepCache;
    unsigned int PadHoldRegistered;
    unsigned int HoldDecrement[32];
    unsigned int NumJoyPads;
    unsigned short uGroupContext;
    FEPackageList PackList;
    FEList IdleList;
    FEGameInterface* pInterface;
    FEObjectSorter<1024> Sorter;
    FEMinList MsgQ;            // FEMessageNode
    FEList PackageCommands;    // FEPackageCommand
    int iDirButtonDisableDelay;
    // Depth of the engine's own frame calls (Update, message and command
    // processing). A package deleted meanwhile waits in PendingDeletes until
    // the outermost call returns, since the frame may still be walking it.
    int iBusyDepth = 0;
    FEList PendingDeletes;

    // The source of object GUIDs.
    static unsigned int SysGUID;

    // Longest package name PushPackage accepts.
    static constexpr unsigned int MAX_PACKAGE_NAME = 127;

    FEngine();
    FEngine(const FEngine&) = delete;
    FEngine& operator=(const FEngine&) = delete;
    ~FEngine();

    void Update(int ticks);
    void Render();

    void SetNumJoyPads(unsigned char n);
    void SetInitialState();
    void SetExecution(bool b);

    FEPackage* PushPackage(const char* name, unsigned char priority, unsigned int controllers, FEPackage* parent);
    FEPackage* LoadPackage(const void* data, unsigned int size);
    bool UnloadPackage(FEPackage* pkg);
    void QueuePackagePop(FEPackage* pkg);
    void QueuePackagePush(const char* name, FEPackage* parent, unsigned int controllers);
    void QueuePackageSwitch(const char* name, FEPackage* pkg);
    bool PackageHasCommands(const char* name);

    FEPackage* FindIdlePackage(const char* name);
    void RemoveFromIdleList(FEPackage* pkg);
    void AddToIdleList(FEPackage* pkg);
    FEPackage* GetFirstIdle();

    FEObject* FindObject(const char* objectName, const char* packageName);

    void QueueMessage(unsigned int msgId, FEObject* from, FEPackage* fromPackage, FEObject* target,
                      unsigned int controlMask);
    // Drops the queued messages meant for every package there is and the
    // queued pushes and pops: called once all of them are gone, so that the
    // next screens never hear what was said to the last ones, nor find the
    // last ones' overlays pushed over them.
    void DropQueuedForPackages();
    void SendMessageToGame(unsigned int msgId, FEObject* from, FEPackage* fromPackage, unsigned int controlMask);

    void ProcessMessageQueue();
    void ProcessObjectMessage(FEObject* obj, FEPackage* pkg, unsigned int msgId, unsigned int controlMask);
    void ProcessResponses(FEMessageResponse* response, FEObject* obj, FEPackage* pkg, unsigned int controlMask);
    void ProcessPackageCommands();
    void ProcessPadsForPackage(FEPackage* pkg);
    void RenderGroup(FEGroup* group, bMatrix4& parent, bMatrix4& view, unsigned short context);
};
