// A scripted game for the engine: pad masks set by the test, packages built
// in memory and handed over through the idle list, and every call the engine
// makes into the game recorded in order.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "bWare/inc/bMatrix.h"

namespace fetest {

struct Call {
    enum Kind { Game, Sound, Context, Draw, Begin, End, Loaded, Unload, Data };
    Kind kind;
    unsigned int msg;       // message id, or the context number
    FEObject* obj;
    unsigned int mask;
    FEPackage* pkg;
    FEPackage* parent;
    std::string name;
};

class FakeGame : public FEGameInterface {
public:
    unsigned int pads[8] = {};
    std::vector<Call> calls;
    // Packages pushed while this is set are deleted when they are unloaded
    // (they do not return to the idle list).
    bool deleteOnUnload = false;
    bool allowDelete = true;
    bMatrix4 view;
    // Runs inside NotificationMessage: the game acting on a message at once.
    std::function<void(unsigned int)> onGameMessage;

    FakeGame() { bIdentity(&view); }

    bool LoadResources(FEPackage*, int, FEResourceRequest*) override { return true; }
    bool UnloadResources(FEPackage*, int, FEResourceRequest*) override { return true; }
    void NotificationMessage(unsigned int msgId, FEObject* obj, unsigned int mask, FEPackage* pkg) override
    {
        calls.push_back({Call::Game, msgId, obj, mask, pkg, nullptr, {}});
        if (onGameMessage)
            onGameMessage(msgId);
    }
    void NotifySoundMessage(unsigned int msgId, FEObject* obj, unsigned int mask, FEPackage* pkg) override
    {
        calls.push_back({Call::Sound, msgId, obj, mask, pkg, nullptr, {}});
    }
    void GenerateRenderContext(unsigned short context, FEObject* group) override
    {
        calls.push_back({Call::Context, context, group, 0, nullptr, nullptr, {}});
    }
    void RenderObject(FEObject* obj) override { calls.push_back({Call::Draw, 0, obj, 0, nullptr, nullptr, {}}); }
    void GetViewTransformation(bMatrix4* v) override { *v = view; }
    void BeginPackageRendering(FEPackage* pkg) override { calls.push_back({Call::Begin, 0, nullptr, 0, pkg, nullptr, {}}); }
    void EndPackageRendering(FEPackage* pkg) override { calls.push_back({Call::End, 0, nullptr, 0, pkg, nullptr, {}}); }
    unsigned char* GetPackageData(const char* name, unsigned char**, bool& mustFree, unsigned int& size) override
    {
        calls.push_back({Call::Data, 0, nullptr, 0, nullptr, nullptr, name ? name : ""});
        mustFree = false;
        size = 0;
        return nullptr;
    }
    void PackageWasLoaded(FEPackage* pkg, FEPackage* parent) override
    {
        if (deleteOnUnload)
            pkg->bUseIdleList = 0;
        calls.push_back({Call::Loaded, 0, nullptr, pkg->Controllers, pkg, parent, pkg->GetName() ? pkg->GetName() : ""});
    }
    bool PackageWillUnload(FEPackage* pkg) override
    {
        calls.push_back({Call::Unload, 0, nullptr, 0, pkg, nullptr, pkg->GetName() ? pkg->GetName() : ""});
        return allowDelete;
    }
    unsigned int GetJoyPadMask(unsigned char pad) override { return pad < 8 ? pads[pad] : 0; }

    // Calls of one kind (and message, when not 0).
    std::vector<Call> Of(Call::Kind kind, unsigned int msg = 0) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind && (msg == 0 || c.msg == msg))
                out.push_back(c);
        return out;
    }
    size_t Count(Call::Kind kind, unsigned int msg = 0) const { return Of(kind, msg).size(); }
};

inline unsigned int H(const char* name)
{
    return FEHashUpper(name);
}

// An object with the standard data block, visible at (x, y, z).
inline FEObject* MakeObject(const char* name, unsigned int guid, float x = 0.0f, float y = 0.0f, float z = 1.0f,
                            int alpha = 255, FEObject* obj = nullptr)
{
    if (!obj)
        obj = new FEObject();
    obj->SetName(name);
    obj->GUID = guid;
    obj->SetDataSize(sizeof(FEObjData));
    *obj->pData = FEObjData{};
    obj->pData->Col = FEColor(255, 255, 255, alpha);
    obj->pData->Pos = FEVector3{x, y, z};
    obj->pData->Rot = FEQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
    obj->pData->Size = FEVector3{1.0f, 1.0f, 1.0f};
    return obj;
}

inline FEObject* MakeButton(const char* name, unsigned int guid, float x, float y)
{
    FEObject* obj = MakeObject(name, guid, x, y);
    obj->Flags |= FE_OBJ_FLAG_BUTTON;
    return obj;
}

struct Resp {
    unsigned int kind;
    unsigned int param;
    unsigned int target;
    const char* package;
};

inline FEMessageResponse* MakeResponse(unsigned int msg, std::initializer_list<Resp> list)
{
    FEMessageResponse* r = new FEMessageResponse();
    r->MsgID = msg;
    r->SetCount(static_cast<unsigned int>(list.size()));
    unsigned i = 0;
    for (const Resp& s : list) {
        FEResponse& d = r->pResponseList[i++];
        d.ResponseID = s.kind;
        d.ResponseParam = s.param;
        d.ResponseTarget = s.target;
        if (s.package)
            d.SetParam(s.package);
    }
    return r;
}

inline void Respond(FEObject* obj, const char* msg, std::initializer_list<Resp> list)
{
    obj->AddResponse(MakeResponse(H(msg), list));
}

inline void Respond(FEPackage* pkg, const char* msg, std::initializer_list<Resp> list)
{
    pkg->AddResponse(MakeResponse(H(msg), list));
}

// A response kind that does nothing when it fires: a way to make an object
// or package answer a message without side effects.
inline constexpr unsigned int NO_EFFECT = 999;

inline FEPackage* MakePackage(const char* name)
{
    FEPackage* pkg = new FEPackage();
    pkg->SetName(name);
    pkg->SetFilename(name);
    return pkg;
}

// The engine as the front-end owner sets it up, with the fake game.
class EngineTest {
public:
    FakeGame game;
    FEngine engine;

    EngineTest()
    {
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
    }

    // Makes a package known to the engine (on the idle list), so that a push
    // by name finds it without package data.
    FEPackage* Offer(FEPackage* pkg)
    {
        pkg->bUseIdleList = 1;
        engine.AddToIdleList(pkg);
        return pkg;
    }
    FEPackage* Push(FEPackage* pkg, unsigned int controllers, unsigned char priority = 0)
    {
        Offer(pkg);
        FEPackage* p = engine.PushPackage(pkg->GetName(), priority, controllers, nullptr);
        if (p)
            p->bExecuting = engine.bExecuting;
        return p;
    }
    void Frame(int ticks = 20) { engine.Update(ticks); }
};

}  // namespace fetest
