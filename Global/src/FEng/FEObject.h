// Everything a screen package shows is an FEObject: the base record and the
// small kinds (group, image, movie, model). Texts, list boxes and code list
// boxes have headers of their own.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEList.h"
#include "Global/src/FEng/FEPool.h"
#include "Global/src/FEng/FETypes.h"

class FEScript;
class FEMessageResponse;

enum FEObjType : unsigned int {
    FE_None = 0,
    FE_Image = 1,
    FE_String = 2,
    FE_Model = 3,
    FE_List = 4,
    FE_Group = 5,
    FE_CodeList = 6,
    FE_Movie = 7,
    FE_Effect = 8,
    // The game's own kinds.
    FE_UserMin = 256,
    FE_Player = 257,
    FE_Globe = 258,
    FE_Light = 259,
};

// Object flag bits the engine itself reads; the others are package data.
enum {
    FE_OBJ_FLAG_BUTTON_DISABLED = 0x04000000,
    FE_OBJ_FLAG_BUTTON = 0x10000000,
};

// The data block every built-in kind starts with; scripts write it track by
// track (track 0 the colour, 1 the pivot, 2 the position, 3 the rotation,
// 4 the size).
struct FEObjData {
    FEColor Col;
    FEVector3 Pivot;
    FEVector3 Pos;
    FEQuaternion Rot;
    FEVector3 Size;
};
static_assert(sizeof(FEObjData) == 68, "the standard data block is 68 bytes");

// Images add the texture rectangle (tracks 5 and 6).
struct FEImageData : FEObjData {
    FEVector2 UpperLeft;
    FEVector2 LowerRight;
};
static_assert(sizeof(FEImageData) == 84, "the image data block is 84 bytes");

// Track numbers of the standard layout.
enum {
    FE_TRACK_COLOR = 0,
    FE_TRACK_PIVOT = 1,
    FE_TRACK_POSITION = 2,
    FE_TRACK_ROTATION = 3,
    FE_TRACK_SIZE = 4,
};

class FEObject : public FEMinNode {
public:
    unsigned int GUID;
    unsigned int NameHash;
    char* pName;  // in ObjectNamePool
    FEObjType Type;
    unsigned int Flags;
    unsigned short RenderContext;
    unsigned short ResourceIndex;  // 0xFFFF: none
    uintptr_t Handle;              // the resource the game connected, native width
    uintptr_t UserParam;
    FEObjData* pData;        // from ObjDataPool; may be smaller than FEObjData for game kinds
    unsigned int DataSize;   // bytes in pData, so that no track writes past it
    FEMinList Responses;     // FEMessageResponse
    FEMinList Scripts;       // FEScript
    FEScript* pCurrentScript;
    unsigned char bScriptDone;

    FEObject();
    // A new GUID and a zeroed data block sized by src's first script; see Clone.
    FEObject(const FEObject& src);
    FEObject& operator=(const FEObject&) = delete;
    ~FEObject() override;

    virtual FEObject* Clone();

    void SetName(const char* name);
    const char* GetName() const { return pName; }
    // Releases the block; a non-zero size takes a new one (contents undefined).
    void SetDataSize(unsigned int size);
    // True when the block holds `bytes` bytes from its start.
    bool HasData(unsigned int bytes) const { return pData && DataSize >= bytes; }

    FEScript* FindScript(unsigned int id) const;
    FEMessageResponse* FindResponse(unsigned int msgId) const;
    void AddScript(FEScript* s);
    void AddResponse(FEMessageResponse* r);

    // Becomes current rewound, unless it already is.
    void SetScript(FEScript* s);
    void SetScript(unsigned int id);
    // Becomes current without rewinding.
    void SetCurrentScript(FEScript* s);
    void RestartCurrentScript();
    // Makes the interpolated tracks start from the object's current values.
    void SetupMoveToTracks();

    // Move the base keys of the colour, position and size tracks of every script.
    void SetColor(const FEColor& c, bool relative);
    void SetPosition(const FEVector3& v, bool relative);
    void SetSize(const FEVector3& v, bool relative);
    // The position of the "Init" script's base key; null when the object has
    // no such script or its position track has no key.
    FEVector3* GetInitialPos();

    bool IsButton() const { return (Flags & FE_OBJ_FLAG_BUTTON) != 0; }
    bool IsButtonDisabled() const { return (Flags & FE_OBJ_FLAG_BUTTON_DISABLED) != 0; }
    FEObject* GetNext() const { return static_cast<FEObject*>(next); }
    FEScript* GetFirstScript() const;
    FEMessageResponse* GetFirstResponse() const;
};

class FEGroup : public FEObject, public PooledObject<FEGroup, 128> {
public:
    FEMinList Children;  // FEObject

    using PooledObject<FEGroup, 128>::operator new;
    using PooledObject<FEGroup, 128>::operator delete;

    FEGroup();
    FEGroup(const FEGroup& src);
    // Destroys the children.
    ~FEGroup() override;
    FEObject* Clone() override;

    void AddChild(FEObject* obj) { Children.AddTail(obj); }
    FEObject* GetFirstChild() const { return static_cast<FEObject*>(Children.head); }
};

class FEImage : public FEObject, public PooledObject<FEImage, 128> {
public:
    unsigned int ImageFlags;

    using PooledObject<FEImage, 128>::operator new;
    using PooledObject<FEImage, 128>::operator delete;

    FEImage();
    FEImage(const FEImage& src);
    FEObject* Clone() override;
};

class FEMovie : public FEObject {
public:
    unsigned int CurTime;

    // The one movie object of the engine: the last one a package reader made.
    static FEMovie* s_pInstance;

    FEMovie();
    FEMovie(const FEMovie& src);
    ~FEMovie() override;
    // A copy that is still a movie (so that code going by Type finds CurTime),
    // with its playing time back at 0.
    FEObject* Clone() override;
};

class FEModel : public FEObject {
public:
    FEModel();
    FEObject* Clone() override;
};

// A visitor; returning false stops the visit.
class FEObjectCallback {
public:
    virtual ~FEObjectCallback() {}
    virtual bool Callback(FEObject* obj) = 0;
};
