// Scripts: named keyframe animations of one object, with one key track per
// animated value and a time-ordered list of events that send messages when
// the playing time passes them. Times are ticks (1/1200 s).
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEList.h"
#include "Global/src/FEng/FEPool.h"
#include "Global/src/FEng/FETypes.h"

class FEObject;
class FEngine;
class FEPackage;

// Parameter types of a track (low 4 bits of its type byte).
enum {
    FE_PARAM_INT = 1,
    FE_PARAM_FLOAT = 2,
    FE_PARAM_VECTOR2 = 3,
    FE_PARAM_VECTOR3 = 4,
    FE_PARAM_QUATERNION = 5,
    FE_PARAM_COLOR = 6,
};

// Interpolation types (high 4 bits of the type byte).
enum {
    FE_INTERP_NONE = 0,
    FE_INTERP_LINEAR = 1,
    FE_INTERP_MOVETO_LINEAR = 3,
    FE_INTERP_MOVETO_HOLD = 4,
};

// What happens outside and around the keys.
enum {
    FE_ACTION_HOLD = 0,
    FE_ACTION_LOOP = 1,
    FE_ACTION_MIRROR = 2,
};

// Play modes (Flags & 3).
enum {
    FE_SCRIPT_ONCE = 0,
    FE_SCRIPT_LOOP = 1,
    FE_SCRIPT_PINGPONG = 2,
    FE_SCRIPT_RUNON = 3,
};

// One key: its time, then up to 16 bytes of value. The first key of a track
// (time -1) holds the value itself, later keys the difference from it.
struct FEKeyNode : public LeanPooledObject<FEKeyNode, 1024> {
    int tTime;
    union {
        unsigned char pData[16];
        uint32_t pData32[4];
    };
};
static_assert(sizeof(FEKeyNode) == 20, "a key is a time and 16 bytes of value");

class FEKeyTrack : public PooledArrayObject<FEKeyTrack, 1024> {
public:
    FEKeyNode* pKeys;
    short NumKeys;
    unsigned char ParamType : 4;
    unsigned char InterpType : 4;
    unsigned char ParamSize : 6;
    unsigned char InterpAction : 2;
    short Length;

    FEKeyTrack();
    FEKeyTrack(const FEKeyTrack&) = delete;
    ~FEKeyTrack();
    FEKeyTrack& operator=(const FEKeyTrack& src);

    // Returns the old array to the key pool and adopts the given one.
    void SetKeyArray(FEKeyNode* keys, short n);
    // A copy inserted after every key whose time is not greater; its index, or -1.
    int InsertKey(const FEKeyNode* key);
    int AppendKey(const FEKeyNode* key) { return InsertKey(key); }
    void DeleteKey(int i);
    short GetKeyIndexAt(int time) const;
    FEKeyNode* GetKeyAt(int time) const;
    FEKeyNode* CreateKeyAt(int time);
    bool SetKeyValueAt(int time, const FEColor& c);
    bool SetKeyValueAt(int time, const FEVector3& v);
    bool SetKeyValueAt(int time, const FEVector2& v);
    void SetBaseValueAt(int time, const FEVector3& v);

    FEKeyNode* GetBaseKey() const { return NumKeys > 0 ? pKeys : nullptr; }
};

// One timed event.
struct sFEEvent : public PooledArrayObject<sFEEvent, 128> {
    unsigned int EventID;
    unsigned int Target;
    unsigned int tTime;
};

class FEEventList {
public:
    int Count;
    sFEEvent* pEvent;

    FEEventList() : Count(0), pEvent(nullptr) {}
    FEEventList(const FEEventList&) = delete;
    ~FEEventList();
    FEEventList& operator=(const FEEventList& src);

    void SetCount(int n);
    int AddEvent(unsigned int id, unsigned int target, unsigned int time);
    void Insert(int i);
    void Delete(int i);
};

class FEScript : public FEMinNode, public PooledObject<FEScript, 64> {
public:
    char* pName;  // in s_ScriptNamePool; the empty default name when unnamed
    short Length;
    short CurTime;
    unsigned char Flags;
    FEScript* pChainTo;
    unsigned char TrackCount;
    FEKeyTrack* pTracks;
    FEEventList Events;
    unsigned int ID;

    FEScript();
    FEScript(const FEScript&) = delete;
    ~FEScript() override;
    // Copies everything but pChainTo.
    FEScript& operator=(const FEScript& src);

    void Init();
    void SetName(const char* name);
    const char* GetName() const { return pName; }
    void SetTrackCount(unsigned char n);
    // Sum of the tracks' value sizes: the data block the script writes.
    unsigned int GetDataSize() const;

    void SetBaseTrackValueAt(int time, unsigned int track, const FEVector3& v);
    void SetKeyTrackValueAt(int time, unsigned int track, const FEColor& c);
    void SetKeyTrackValueAt(int time, unsigned int track, const FEVector3& v);

    FEKeyTrack* GetTrack(unsigned int i) const { return i < TrackCount ? pTracks + i : nullptr; }
    FEScript* GetNext() const { return static_cast<FEScript*>(next); }
};

// Evaluation. `out` must hold the track's ParamSize bytes.
// Bytes a value of this parameter type occupies; 0 for unknown types.
unsigned FEParamTypeBytes(unsigned paramType);
void FEKeyInterp(FEKeyTrack* track, int time, void* out);
void FEKeyInterpFast(FEKeyTrack* track, int time, void* out);
void FEKeyInterp(FEScript* script, unsigned char track, int time, FEObject* obj);
void FEInterpLinear(FEKeyTrack* track, int time, void* out);
void FEInterpNone(FEKeyTrack* track, int time, void* out);
void FELerpQuaternion(FEQuaternion& q0, FEQuaternion& q1, float t, FEQuaternion* base, FEQuaternion* out);
