// One loaded screen: its objects, its own responses, its resource requests,
// its message target lists and its button map.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEList.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FETypes.h"

class bChunk;
class FEngine;
class FEGameInterface;
class FEMessageResponse;
class FEMsgTargetList;
class FEResponse;
class FEScript;
class FEKeyTrack;
class FEEventList;
class FEListBox;
class FECodeListBox;
struct FEListEntryData;

// Package flag bits the engine reads.
enum {
    FE_PKG_NO_PRELOAD = 1,
    FE_PKG_WRAP_NAVIGATION = 2,
};

// Resource request types.
enum {
    FE_RES_IMAGE = 1,
    FE_RES_FONT = 2,
    FE_RES_MODEL = 3,
    FE_RES_MOVIE = 4,
    FE_RES_NAME = 5,  // no resource: the handle is the file name itself
};

struct FEResourceRequest {
    unsigned int ID;
    char* pFilename;  // into the package's pResourceNames
    unsigned int Type;
    unsigned int Pad;
    uintptr_t Handle;  // native width: a name request's handle is a pointer
    uintptr_t UserParam;
};

// Unit directions on screen (y down), indexed like the direction messages.
extern const FEVector2 DirectionVectors[8];

class FEButtonMap {
public:
    FEObject** pList;
    unsigned int Count;

    FEButtonMap() : pList(nullptr), Count(0) {}
    FEButtonMap(const FEButtonMap&) = delete;
    FEButtonMap& operator=(const FEButtonMap&) = delete;
    ~FEButtonMap();

    // n cleared entries: a reader that fills fewer leaves no stale pointers.
    void SetCount(unsigned int n);
    // Ignored for i outside the map; clears the object's disabled flag.
    void SetButton(unsigned int i, FEObject* obj);
    FEObject* GetButton(unsigned int i) const { return i < Count ? pList[i] : nullptr; }
    // The best button in `direction` from `from`; missing and disabled
    // entries and `from` itself are never chosen.
    FEObject* GetButtonFrom(FEObject* from, int direction, bool wrap) const;
};

struct FELoadPackageDesc {
    char* pPackageName;
    unsigned int Type;  // the response kind
};

// One block: the count, the descriptors, then the names.
struct FELoadPackageDescArray {
    unsigned int Num;
    FELoadPackageDesc Descs[1];
};

class FEPackage : public FENode {
public:
    unsigned char bUpdateInvisible;
    unsigned char bExecuting;
    unsigned char bUseIdleList;
    int Priority;
    unsigned int Controllers;
    unsigned int VersionNumber;
    FEngine* pEnginePtr;
    int iTickIncrement;
    char* pFilename;
    FEPackage* pParentPackage;
    FEMinList Objects;    // top-level FEObject
    FEMinList Responses;  // package-level FEMessageResponse
    unsigned int NumRequests;
    FEResourceRequest* pRequests;
    unsigned int NumMsgTargets;
    FEMsgTargetList* pMsgTargets;
    FEObject* pCurrentButton;
    FEButtonMap ButtonMap;
    char* pResourceNames;  // a new[] block owned by the package; requests' names point into it
    unsigned int Flags;
    unsigned int ScriptControlMask;

    FEPackage();
    FEPackage(const FEPackage&) = delete;
    FEPackage& operator=(const FEPackage&) = delete;
    ~FEPackage() override;

    void SetFilename(const char* name);
    const char* GetFilename() const { return pFilename; }

    bool Startup(FEGameInterface* gi);
    void Shutdown(FEGameInterface* gi);

    // Runs the scripts of every object.
    void Update(FEngine* engine, int ticks);
    void UpdateObject(FEObject* obj, int ticks);
    void UpdateObjectTracks(FEObject* obj, FEScript* script);
    void IssueScriptMessages(FEngine* engine, FEObject* obj, FEScript* script, int from, int to);

    // Pre-order: a group, then its children, before the group's next sibling.
    bool ForAllObjects(FEObjectCallback& cb);
    static bool ForAllChildren(FEGroup* group, FEObjectCallback& cb);
    FEObject* FindObjectByGUID(unsigned int guid);
    FEObject* FindObjectByHash(unsigned int hash);
    FEObject* FindObjectByName(const char* name);
    FEMessageResponse* FindResponse(unsigned int msgId) const;
    void AddObject(FEObject* obj);
    void AddResponse(FEMessageResponse* r);

    FEMsgTargetList* GetMessageTargets(unsigned int msgId) const;
    void BuildMessageTargetLists();
    // Replaces the target lists by an array of n empty ones; false when refused.
    bool AllocateMessageTargets(unsigned int n);
    void DestroyMessageTargets();

    bool InitializePackage();
    void SetCurrentButton(FEngine* engine, FEObject* obj, bool notify);
    bool BuildButtonMap();

    FELoadPackageDescArray* GetLoadPackageDescArray();
    static void FreeLoadPackageDescArray(FELoadPackageDescArray* arr);

    // Replaces the request array by n zeroed requests.
    void SetNumRequests(unsigned int n);

    // The nested-chunk layout. `size` bounds every read of the image.
    bool BuildFrom(const void* data, unsigned int size, FEGameInterface* iface);
    bool ReadResourceList(bChunk* chunk);
    bool ReadObject(bChunk* chunk, FEGameInterface* iface, FEGroup* parent);
    FEObject* CreateObject(unsigned int type, bChunk* chunk, FEGameInterface* iface);
    bool ReadObjectData(bChunk* chunk, FEObject* obj);
    bool ReadObjectScript(bChunk* chunk, FEObject* obj);
    bool ReadObjectScriptKeyTrack(bChunk* chunk, FEKeyTrack* track);
    bool ReadObjectScriptEventList(bChunk* chunk, FEEventList* events);
    bool ReadCompleteMessageResponse(bChunk* chunk, FEMinList* list);
    bool ReadCompleteResponse(bChunk* chunk, FEResponse* response);
    bool ReadObjectNamedMessageResponse(bChunk* chunk, FEMinList* list);
    bool ReadObjectMessageResponse(bChunk* chunk, FEObject* obj);
    bool ReadObjectListBoxChunk(bChunk* chunk, FEListBox* list);
    bool ReadObjectListBoxEntryArray(bChunk* chunk, FEListEntryData* entries, unsigned int count);
    bool ReadObjectListBoxCell(bChunk* chunk, FEListBox* list);
    bool ReadObjectCodeListBoxChunk(bChunk* chunk, FECodeListBox* list, FEGameInterface* iface);
    bool ReadObjectCodeListBoxCellArray(bChunk* chunk, FECodeListBox* list, unsigned int column,
                                        unsigned int rowLength);
    bool ReadMessageTargetListArray(bChunk* chunk);
    bool ReadMessageTarget(bChunk* chunk, FEMsgTargetList* list);
    bool ReadButtonMap(bChunk* chunk, unsigned int* guidTable, unsigned int& guidCount);
    void ConnectObjectScripts(FEObject* obj, FEGameInterface* iface);
    void ConnectTargetLists();
    void ConnectButtonMap(const unsigned int* guidTable, unsigned int guidCount);
    // Each object takes the Handle of its resource request.
    void ConnectObjectResources();

    FEObject* GetFirstObject() const { return static_cast<FEObject*>(Objects.head); }
    FEPackage* GetNext() const { return static_cast<FEPackage*>(next); }
    FEPackage* GetPrev() const { return static_cast<FEPackage*>(prev); }
};

// The engine's active list, ascending by Priority.
class FEPackageList {
public:
    FEList Packages;

    // After every package of equal or lower priority.
    void AddPackage(FEPackage* pkg);
    // False when pkg is not on the list.
    bool RemovePackage(FEPackage* pkg);
    bool Contains(const FEPackage* pkg) const;
    FEPackage* FindPackage(const char* name) const { return static_cast<FEPackage*>(Packages.FindNode(name)); }
    FEPackage* GetFirstPackage() const { return static_cast<FEPackage*>(Packages.head); }
    unsigned int GetNumPackages() const { return Packages.numElements; }
};

// Returns every object to its "Init" script at time 0 and code lists to
// their start; always goes on.
class PackageInitStateCB : public FEObjectCallback {
public:
    bool Callback(FEObject* obj) override;
};
