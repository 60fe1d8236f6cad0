// Stored responses to messages, and the per-package lists of the objects
// that answer each message id (so that a broadcast visits only those).
#pragma once

#include "Global/src/FEng/FEList.h"
#include "Global/src/FEng/FEPool.h"

class FEObject;

// Response kinds; what each does when it fires belongs to the engine.
enum FEResponseKind {
    FE_RespSetScript = 0,
    FE_RespSendMessage = 1,
    FE_RespGameMessage = 2,
    FE_RespSoundMessage = 3,
    FE_RespSetButton = 256,
    FE_RespSwitch = 512,
    FE_RespPushChild = 513,
    FE_RespPushPerPad = 514,
    FE_RespPop = 515,
    FE_RespPushNoPads = 516,
    FE_RespSwitchUnwind = 517,
    FE_RespLoadOnly = 518,  // counts as package loading, does nothing when fired
};

// 512 to 518 except the pop: the kinds that name a package.
inline bool FEIsPackageLoadingResponse(unsigned int kind)
{
    return kind >= 512 && kind <= 518 && kind != FE_RespPop;
}

class FEResponse : public PooledObject<FEResponse, 128> {
public:
    unsigned int ResponseID;
    unsigned int ResponseParam;   // script id, message id or GUID, by kind
    unsigned int ResponseTarget;  // kind 1: a reserved target value or a GUID
    // The package name of the package-loading kinds, owned by the response.
    // Kept beside ResponseParam rather than in it: a pointer does not fit a
    // 32-bit word.
    char* pParamName;

    FEResponse() : ResponseID(0), ResponseParam(0), ResponseTarget(0), pParamName(nullptr) {}
    FEResponse(const FEResponse&) = delete;
    ~FEResponse();
    FEResponse& operator=(const FEResponse& src);

    // For a package-loading kind: the old name freed, a heap copy kept
    // (null for null). Readers set ResponseID first.
    void SetParam(const char* name);
    const char* GetParamName() const { return pParamName; }
};

class FEMessageResponse : public FEMinNode, public PooledObject<FEMessageResponse, 256> {
public:
    unsigned int MsgID;
    unsigned int Count;
    FEResponse* pResponseList;  // one pooled response, or a pooled array of two or more

    FEMessageResponse() : MsgID(0), Count(0), pResponseList(nullptr) {}
    FEMessageResponse(const FEMessageResponse&) = delete;
    ~FEMessageResponse() override;
    // A deep copy (package names copied) of src's id and responses.
    void CopyFrom(const FEMessageResponse& src);

    // Keeps the first min(Count, n) responses, zeroes the new ones; false
    // when the storage cannot be had (then nothing changed).
    bool SetCount(unsigned int n);
    void PurgeResponses();

    unsigned int GetCount() const { return Count; }
    FEResponse* GetResponse(unsigned int i) const { return i < Count ? pResponseList + i : nullptr; }
    FEMessageResponse* GetNext() const { return static_cast<FEMessageResponse*>(next); }
};

class FEMsgTargetList {
public:
    unsigned int MsgID;
    unsigned int Alloc;
    unsigned int Count;
    FEObject** pTargets;  // one entry from s_SingleTargetPool, longer from s_MultiTargetPool

    FEMsgTargetList() : MsgID(0), Alloc(0), Count(0), pTargets(nullptr) {}
    FEMsgTargetList(const FEMsgTargetList&) = delete;
    FEMsgTargetList& operator=(const FEMsgTargetList&) = delete;
    ~FEMsgTargetList();

    // n = 0 releases everything; false when the storage cannot be had (more
    // than a pool node holds), leaving the list as it was.
    bool Allocate(unsigned int n);
    // Grows by one when full; false when it cannot grow.
    bool AppendTarget(FEObject* obj);

    unsigned int GetCount() const { return Count; }
    FEObject* GetTarget(unsigned int i) const { return i < Count ? pTargets[i] : nullptr; }
};
