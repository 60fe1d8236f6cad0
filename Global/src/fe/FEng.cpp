/*
 * Answers the screen engine's requests by passing them to the game's managers, and keeps the set
 * of loaded packages in order. LoadPackage prepares an idle package, while PackageWasLoaded
 * handles a live one; both go through PackageWasLoadedA, which settles the name and preloads what
 * the package can push, so loading is recursive. PackageWillUnload undoes this and frees the
 * pushed packages in turn. The name kept by GetPackageData must survive until PackageWasLoadedA,
 * and the two stacks of packages being loaded and unloaded stop packages that push each other from
 * recursing for ever.
 */
#include "Global/src/fe/FEng.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "bWare/inc/bMatrix.h"
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/resources/ResMan.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/lights/LightManager.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "bWare/inc/bVector.h"
#include "psx2/src/pad/PlatPad.h"

// Ten hashed names, seven ready-made hashes and the closing 0 make up the 18 entries. NoModelsFor
// stops at the first 0, so new entries go before it and the size in the header grows with them.
const unsigned int PackageNameHashTable[18] = {
    FEHashUpper("lockerroom.fng"),
    FEHashUpper("createteam.fng"),
    FEHashUpper("awards.fng"),
    FEHashUpper("choose_seeding_playoffs.fng"),
    FEHashUpper("choose_seeding_tourney.fng"),
    FEHashUpper("playoffcentral.fng"),
    FEHashUpper("tourney_awards.fng"),
    FEHashUpper("tourneycentral.fng"),
    FEHashUpper("game star_franchise.fng"),
    FEHashUpper("rating_franchise.fng"),
    0x7294E463u,
    0x533299FAu,
    0xC67A194Au,
    0x6F03357Bu,
    0x0550C348u,
    0xA36F7FC2u,
    0x7E4C0B70u,
    0,
};

namespace {

// Sent to the game after a load or unload has removed at least one child package.
const unsigned int ENABLE_INPUTS = FEHashUpper("ENABLE INPUTS");

// The part after the last "/" or "\", the whole name when there is none.
const char* BaseName(const char* name)
{
    // A null name skips the loop and comes back as null. "a/b\c.fng" gives "c.fng", and a name
    // that ends in a separator gives an empty string. The result points into the argument, so it
    // lives no longer than that.
    const char* base = name;
    for (const char* c = name; c && *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

// The last path component for names that start with "\".
const char* BaseOfRooted(const char* name)
{
    // "\dir\x.fng" becomes "x.fng", but "dir/x.fng" stays whole. Null is passed through.
    return name && name[0] == '\\' ? BaseName(name) : name;
}

// Used both for preloading and for freeing, so that a package frees the same kinds of links that
// it preloaded.
bool IsPushKind(unsigned kind)
{
    return kind == FE_RespPushChild || kind == FE_RespPushPerPad || kind == FE_RespPushNoPads;
}

bool IsHelpName(const char* name)
{
    // For a one-letter name the second test reads only the terminator, so nothing past the end is
    // touched.
    return name && (name[0] == 'H' || name[0] == 'h') && name[1] == '_';
}

bool NoModelsFor(const char* packageName)
{
    // The name is hashed as given, with no path removed, so an entry matches only the form in
    // which packages are named.
    const unsigned hash = FEHashUpper(packageName);
    for (const unsigned* h = PackageNameHashTable; *h; ++h)
        if (*h == hash)
            return true;
    return false;
}

// The package's light objects become the scene's lights.
class LightSetter : public FEObjectCallback {
public:
    // Counts directional lights only. Zero tells BeginPackageRendering to add its own light, even
    // if the package did set an ambient colour.
    int numLights = 0;
    bool ambientSet = false;

    bool Callback(FEObject* obj) override
    {
        // The data block is checked before pData is read as FEObjData below.
        if (obj->Type != FE_Light || !obj->HasData(sizeof(FEObjData)))
            return true;
        const FEObjData& d = *obj->pData;
        // The channels are turned into floats without scaling.
        bVector3 colour{static_cast<float>(d.Col.r), static_cast<float>(d.Col.g), static_cast<float>(d.Col.b)};
        // A user parameter with all bits set marks the ambient light; any other value is a
        // directional light's influence mask.
        if (obj->UserParam == 0xFFFFFFFFu) {
            gLights.SetAmbient(&colour, -1);
            ambientSet = true;
            return true;
        }
        IndepLight light;
        light.type = eLIGHT_DIRECTIONAL;
        light.colour = colour;
        bMatrix4 rot;
        d.Rot.GetMatrix(&rot);
        // The light shines along the third row of the object's rotation matrix; an object that
        // isn't turned gives (0, 0, 1).
        light.direction = bVector3{rot[2].x, rot[2].y, rot[2].z};
        light.fallOff = 0.0f;
        light.range = 10.0f;
        light.influence = static_cast<unsigned>(obj->UserParam);
        light.flareType = FT_None;
        light.castsShadows = 0;
        light.castsBumps = 0;
        gLights.AddLight(&light);
        ++numLights;
        return true;
    }
};

// Siblings of a new child (children of an unloading package): the other
// active packages whose parent is `parent`. Unloads those `take` says to,
// walking on from the successor when it is still active and from the head
// when it is not; returns how many it unloaded.
template <class Take>
int UnloadChildrenOf(FEngine* engine, FEPackage* parent, FEPackage* except, Take take)
{
    int unloaded = 0;
    FEPackage* p = engine->PackList.GetFirstPackage();
    while (p) {
        // Fetched before the unload, because p may not be read afterwards.
        FEPackage* next = p->GetNext();
        // take is asked last, so its side effects, such as merging pad masks, touch only real
        // children of the parent.
        if (p == except || p->pParentPackage != parent || !take(p)) {
            p = next;
            continue;
        }
        engine->UnloadPackage(p);
        ++unloaded;
        // One unload can remove further packages, since PackageWillUnload unloads children as
        // well, so the saved successor may be gone. The walk also restarts from the head after the
        // last package was unloaded; take may then be asked again about a package it has refused.
        // A restart needs an unload first, so the walk ends.
        p = next && engine->PackList.Contains(next) ? next : engine->PackList.GetFirstPackage();
    }
    return unloaded;
}

}  // namespace

cFEng::cFEng()
{
    // The flag array has no initialiser in the class, so this call gives it its first values.
    EnableAllJoyPadInput();
}

cFEng::~cFEng() {}

bool cFEng::IsPreloading(const char* name) const
{
    for (int i = 0; i < mPreloadDepth; ++i) {
        const char* own = mPreloading[i]->GetName();
        // The name is compared whole and without its path, since a package may carry either form.
        if (own && (FEStricmp(own, name) == 0 || FEStricmp(own, BaseName(name)) == 0))
            return true;
    }
    return false;
}

bool cFEng::IsUnloading(const FEPackage* pkg) const
{
    // Null gives false, so a name with no registered package counts as not being unloaded.
    for (int i = 0; pkg && i < mUnloadDepth; ++i)
        if (mUnloading[i] == pkg)
            return true;
    return false;
}

// Null until the front-end manager exists, so callers test the result.
FEngine* cFEng::Engine()
{
    return pFEManager ? pFEManager->mFEng : nullptr;
}

// Fills in the handles in place and returns true whatever happened, so a missing resource shows
// only in its request. Without a resource manager, images and fonts get a zero handle, while a
// model that is skipped keeps the handle it came with.
bool cFEng::LoadResources(FEPackage* pkg, int count, FEResourceRequest* requests)
{
    cResMan* res = cResMan::mResManagerInstance;
    // A "default" stand-in is not renamed until it has loaded: the models
    // go by the name it was asked for.
    const char* packageName = pkg ? pkg->GetName() : nullptr;
    if (mSubstituteName[0] && packageName && FEStricmp(packageName, "default") == 0)
        packageName = mSubstituteName;
    for (int i = 0; requests && i < count; ++i) {
        FEResourceRequest& r = requests[i];
        const char* base = r.pFilename ? BaseName(r.pFilename) : "";
        switch (r.Type) {
        case FE_RES_IMAGE:
            r.Handle = reinterpret_cast<uintptr_t>(res ? res->GetImage(base) : nullptr);
            break;
        case FE_RES_FONT:
            r.Handle = reinterpret_cast<uintptr_t>(res ? res->GetFont(base) : nullptr);
            break;
        case FE_RES_MODEL: {
            if (NoModelsFor(packageName) || !r.pFilename)
                break;
            // Cut and folded in place, as the handler looks models up that way.
            char* own = r.pFilename + (base - r.pFilename);
            // Cut at the first dot, not the last: "Logo.v2.bin" is looked up as "logo". The
            // request's own string is changed, so later readers see the short form.
            if (char* dot = std::strchr(own, '.'))
                *dot = '\0';
            for (char* c = own; *c; ++c)
                *c = FELowerCase(*c);
            const unsigned hash = bStringHash(own);
            // Names with either of these two hashes are never asked for, and their handle is left
            // alone.
            if (hash != 0x04FE704Bu && hash != 0xC76C8026u && res && res->mpLogoHandler)
                r.Handle = res->mpLogoHandler->LoadGeometry(hash, false);
            break;
        }
        case FE_RES_MOVIE: {
            // The request owns this object through its handle until UnloadResources deletes it.
            cFEMovie* movie = new cFEMovie();
            if (movie->Init(base)) {
                r.Handle = reinterpret_cast<uintptr_t>(movie);
            } else {
                delete movie;
                r.Handle = 0;
            }
            break;
        }
        case FE_RES_NAME:
            // The handle is the request's own string, not a copy, so it is valid only as long as
            // that string.
            r.Handle = reinterpret_cast<uintptr_t>(r.pFilename);
            break;
        default:
            break;
        }
        r.UserParam = 0;
    }
    return true;
}

bool cFEng::UnloadResources(FEPackage*, int count, FEResourceRequest* requests)
{
    for (int i = 0; requests && i < count; ++i) {
        // Movies are the one kind that LoadResources creates with new. Clearing the handle keeps a
        // second call from deleting the movie again.
        if (requests[i].Type == FE_RES_MOVIE && requests[i].Handle != 0) {
            delete reinterpret_cast<cFEMovie*>(requests[i].Handle);
            requests[i].Handle = 0;
        }
    }
    return true;
}

void cFEng::NotificationMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package)
{
    if (cPKManager* m = cPKManager::mpPKManagerInstance)
        m->NotificationMessage(msgId, obj, controlMask, package);
}

void cFEng::NotifySoundMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package)
{
    if (cPKManager* m = cPKManager::mpPKManagerInstance)
        m->NotifySoundMessage(msgId, obj, controlMask, package);
    // The sound is played whether or not a package manager took the message.
    if (pSndFX)
        pSndFX->Play_FE_Notification(msgId);
}

void cFEng::GenerateRenderContext(unsigned short context, FEObject* group)
{
    if (cFERender* r = cFERender::mFERenderInstance)
        r->GenerateRenderContext(context, group);
}

void cFEng::RenderObject(FEObject* obj)
{
    cFERender* r = cFERender::mFERenderInstance;
    if (!r || !obj)
        return;
    switch (obj->Type) {
    case FE_Image:
        r->RenderImage(static_cast<FEImage*>(obj));
        break;
    case FE_String:
        r->RenderString(static_cast<FEString*>(obj));
        break;
    case FE_Model: {
        cResMan* res = cResMan::mResManagerInstance;
        r->RenderModel(res ? res->mpLogoHandler : nullptr, static_cast<FEModel*>(obj));
        break;
    }
    case FE_List:
        // reinterpret_cast does not adjust the address, so the FEObject part must lie at the very
        // start of a list box. The same holds for the code list below.
        r->RenderListBox(reinterpret_cast<FEListBox*>(obj));
        break;
    case FE_CodeList:
        r->RenderCodeListBox(reinterpret_cast<FECodeListBox*>(obj));
        break;
    case FE_Movie:
        r->RenderMovie(static_cast<FEMovie*>(obj));
        break;
    case FE_Effect:
        r->RenderEffect(obj);
        break;
    case FE_Player:
        r->RenderPlayer(obj);
        break;
    // Lights end up here as well: they are read by LightSetter and not drawn.
    default:
        break;
    }
}

void cFEng::GetViewTransformation(bMatrix4* view)
{
    if (!view)
        return;
    // Every element: the vector type leaves its members unset when
    // value-initialised, so only bIdentity gives a whole matrix.
    bIdentity(view);
}

void cFEng::BeginPackageRendering(FEPackage* pkg)
{
    // The context must equal the front-end value exactly; with any other bit set, neither the
    // depth buffer nor the lights are touched.
    if (!pFEManager || pFEManager->mContext != eFE_FRONT_END)
        return;
    // Comes before the lighting test, so depth is cleared for a package even while the game
    // controls the lights.
    if (cFERender* r = cFERender::mFERenderInstance)
        r->ClearZ();
    if (tLightManager::mGameControlsLighting || !pkg)
        return;
    // Lights are rebuilt for each package, so those of the package drawn before do not shine on
    // this one.
    gLights.RemoveAllLights();
    LightSetter setter;
    pkg->ForAllObjects(setter);
    if (setter.numLights == 0) {
        FELight.influence |= LIGHT_FE;
        FELightHandle = gLights.AddLight(&FELight);
    }
    // Decided apart from the directional fallback: a package may bring lights and still get the
    // standard ambient colour, or the other way round.
    if (!setter.ambientSet)
        gLights.SetAmbient(&FEAmbient, -1);
}

void cFEng::EndPackageRendering(FEPackage*) {}

unsigned char* cFEng::GetPackageData(const char* name, unsigned char** buffer, bool& mustFree, unsigned int& size)
{
    unsigned bytes = 0;
    cPKManager* m = cPKManager::mpPKManagerInstance;
    unsigned char* data = m ? m->GetPackage(name, &bytes) : nullptr;
    // Emptied on each request, so that a name left from an earlier load can't be given to this
    // package.
    mSubstituteName[0] = '\0';
    // The loader's flag describes its latest load, so it has to be read right after GetPackage.
    // Names longer than 127 characters are cut.
    if (data && cPKLoader::mpPKLoaderInstance && cPKLoader::mpPKLoaderInstance->mbLastWasDefault && name)
        std::snprintf(mSubstituteName, sizeof mSubstituteName, "%s", BaseOfRooted(name));
    if (buffer)
        *buffer = data;
    // Set even when there is no data; LoadPackage returns before it would free anything in that
    // case.
    mustFree = true;
    size = bytes;
    return data;
}

void cFEng::PackageWasLoadedA(FEPackage* pkg)
{
    if (!pkg)
        return;
    // A stand-in keeps the name it was asked for, so that the registry and
    // later look-ups go by that name.
    if (mSubstituteName[0] && pkg->GetName() && FEStricmp(pkg->GetName(), "default") == 0) {
        pkg->SetName(mSubstituteName);
        pkg->SetFilename(mSubstituteName);
    }
    // Emptied before the preloading below, because the nested loads use the same buffer.
    mSubstituteName[0] = '\0';
    FELoadPackageDescArray* descs = pkg->GetLoadPackageDescArray();
    // While this package's pushes are preloaded, a push back to it (directly
    // or through its children) is not loaded again: packages that push each
    // other would otherwise preload without end.
    if ((pkg->Flags & FE_PKG_NO_PRELOAD) == 0 && mPreloadDepth < MAX_PRELOAD_DEPTH) {
        // Pushed before the loop and popped after it, so the nested LoadPackage calls can see
        // which packages are still in progress. At the depth limit of 32 a package is still
        // registered, but its pushes are not preloaded.
        mPreloading[mPreloadDepth++] = pkg;
        for (unsigned i = 0; descs && i < descs->Num; ++i) {
            const FELoadPackageDesc& d = descs->Descs[i];
            if (!IsPushKind(d.Type) || !d.pPackageName)
                continue;
            const char* name = BaseOfRooted(d.pPackageName);
            if (!IsHelpName(name))
                LoadPackage(name);
        }
        --mPreloadDepth;
    }
    FEPackage::FreeLoadPackageDescArray(descs);
    cPKManager* m = cPKManager::mpPKManagerInstance;
    // The first package with a name keeps the registration. A later copy stays unregistered, and
    // PackageWillUnload relies on this to tell the two apart.
    if (m && !m->FindFEPackage(pkg->GetName()))
        m->AddFEPackage(pkg);
}

void cFEng::LoadPackage(const char* name)
{
    FEngine* engine = Engine();
    if (!engine || !name || IsPreloading(name))
        return;
    // Looked up by the name as given and then without its path, so that a package already waiting
    // is reused and not loaded twice.
    FEPackage* pkg = engine->FindIdlePackage(name);
    if (!pkg)
        pkg = engine->FindIdlePackage(BaseName(name));
    if (pkg) {
        pkg->bUseIdleList = 1;
        PackageInitStateCB init;
        pkg->ForAllObjects(init);
        // Taken off the list while its own pushes are preloaded, then put back below like a newly
        // built package.
        engine->RemoveFromIdleList(pkg);
    } else {
        unsigned char* buffer = nullptr;
        bool mustFree = false;
        unsigned int size = 0;
        unsigned char* data = GetPackageData(name, &buffer, mustFree, size);
        if (!data)
            return;
        pkg = engine->LoadPackage(data, size);
        // The bytes are given back whether or not a package was built, so the built package must
        // not point into them.
        if (mustFree)
            bFree(buffer);
        if (!pkg)
            return;
    }
    // All eight bits are set, one for each pad that GetJoyPadMask serves.
    pkg->Controllers = 255;
    pkg->Priority = 0;
    PackageWasLoadedA(pkg);
    pkg->bUseIdleList = 1;
    engine->AddToIdleList(pkg);
    // The package is now only waiting, so a screen that exists under this name must not stay
    // active.
    if (cPKManager* m = cPKManager::mpPKManagerInstance)
        if (cPackage* screen = m->FindPackage(name))
            screen->Deactivate();
}

void cFEng::PackageWasLoaded(FEPackage* pkg, FEPackage* parent)
{
    FEngine* engine = Engine();
    if (!pkg || !engine)
        return;
    PackageWasLoadedA(pkg);
    if (parent) {
        // Here pkg is the newcomer and is itself left out of the walk. The test uses the pads
        // gathered so far: once pkg has taken over a sibling's pads, a later sibling without pads
        // is kept.
        const int unloaded = UnloadChildrenOf(engine, parent, pkg, [&](FEPackage* sibling) {
            // A sibling without pads stays beside a parent or child that has some.
            if (sibling->Controllers == 0 && (parent->Controllers != 0 || pkg->Controllers != 0))
                return false;
            // The newcomer inherits the pads of those it replaces: siblings with masks 1 and 2
            // leave it with at least 3.
            pkg->Controllers |= sibling->Controllers;
            return true;
        });
        if (unloaded > 0)
            engine->SendMessageToGame(ENABLE_INPUTS, nullptr, nullptr, 0);
    }
    // A package hidden earlier and pushed again still has its screen: it is
    // woken rather than built a second time.
    if (cPKManager* m = cPKManager::mpPKManagerInstance) {
        if (cPackage* screen = m->FindPackage(pkg->GetName()))
            screen->Activate();
        else
            m->AddPackage(pkg);
    }
    if (cFERender* r = cFERender::mFERenderInstance)
        r->CachePackage(pkg);
    pkg->Update(engine, 0);
}

// The result tells the engine whether the package may be destroyed: false keeps one that belongs
// to the idle list.
bool cFEng::PackageWillUnload(FEPackage* pkg)
{
    FEngine* engine = Engine();
    if (!pkg)
        return true;
    if (engine) {
        // Every child goes, and its pads are handed up to this package and on to its parent, so
        // control does not vanish with the child.
        const int unloaded = UnloadChildrenOf(engine, pkg, pkg, [&](FEPackage* child) {
            pkg->Controllers |= child->Controllers;
            if (pkg->pParentPackage)
                pkg->pParentPackage->Controllers |= pkg->Controllers;
            return true;
        });
        if (unloaded > 0)
            engine->SendMessageToGame(ENABLE_INPUTS, nullptr, nullptr, 0);
    }
    if (cFERender* r = cFERender::mFERenderInstance)
        r->UncachePackage(pkg);
    cPKManager* m = cPKManager::mpPKManagerInstance;
    // An unregistered copy of a registered package (preloaded while the
    // original was loaded) owns neither the screen, the registration nor
    // the original's children: they stay with the original.
    const FEPackage* registered = m ? m->FindFEPackage(pkg->GetName()) : nullptr;
    if (registered && registered != pkg)
        return !pkg->bUseIdleList;
    // Stands before the idle test, so it also happens for a package that is kept. Such a package
    // stays registered, because RemFEPackage is reached only on the way to destruction.
    if (m)
        m->RemPackage(pkg->GetName());
    if (pkg->bUseIdleList)
        return false;
    FELoadPackageDescArray* descs = pkg->GetLoadPackageDescArray();
    // Packages that push each other would free each other without end: a
    // package already on its way out is not freed again from here.
    const bool freeChildren = mUnloadDepth < MAX_PRELOAD_DEPTH;
    // Pushed only when there is room, and popped under the same condition, so the depth stays
    // balanced.
    if (freeChildren)
        mUnloading[mUnloadDepth++] = pkg;
    for (unsigned i = 0; m && freeChildren && descs && i < descs->Num; ++i) {
        const FELoadPackageDesc& d = descs->Descs[i];
        if (!IsPushKind(d.Type) || !d.pPackageName)
            continue;
        const char* name = BaseOfRooted(d.pPackageName);
        // If A pushes B and B pushes A, freeing A frees B, whose unload then finds A on the stack
        // and leaves it alone. A package still in use elsewhere is kept too.
        if (!IsUnloading(m->FindFEPackage(name)) && !m->PackageInUse(name, pkg))
            m->FreePackage(name);
    }
    if (freeChildren)
        --mUnloadDepth;
    FEPackage::FreeLoadPackageDescArray(descs);
    // Done last: the nested unloads find this package by name through the registry, and without
    // its entry the test for a package on its way out would fail.
    if (m)
        m->RemFEPackage(pkg->GetName());
    return true;
}

// Turns a pad's front-end button bits into the engine's mask. An unknown or disabled pad reads as
// no buttons pressed.
unsigned int cFEng::GetJoyPadMask(unsigned char pad)
{
    if (pad >= 8 || !m_bJoyPadEnableInput[pad])
        return 0;
    // The left value is a bit mask, but the right one is a bit number and is shifted before use.
    // Buttons 0x11 give the bits for FE_PAD_UP and FE_PAD_ACCEPT.
    static const struct {
        uint32_t feBit;
        unsigned engineBit;
    } kMap[] = {
        {0x1, FE_PAD_UP},         {0x2, FE_PAD_DOWN},        {0x4, FE_PAD_LEFT},      {0x8, FE_PAD_RIGHT},
        {0x10, FE_PAD_ACCEPT},    {0x20, FE_PAD_BACK},       {0x40, FE_PAD_START},    {0x200, FE_PAD_LTRIGGER},
        {0x800, FE_PAD_RTRIGGER}, {0x80, FE_PAD_BUTTON0},    {0x100, FE_PAD_BUTTON1}, {0x400, FE_PAD_BUTTON2},
        {0x1000, FE_PAD_BUTTON3},
    };
    const uint32_t buttons = cFEInputs::mButtons[pad];
    unsigned int mask = 0;
    for (const auto& m : kMap) {
        // While gPadMonkey is set, this one button is withheld from the engine.
        if (m.engineBit == FE_PAD_BUTTON3 && gPadMonkey)
            continue;
        if (buttons & m.feBit)
            mask |= 1u << m.engineBit;
    }
    return mask;
}

bool cFEng::SetCellData(FECodeListBox* list, unsigned int column, unsigned int row)
{
    cPKManager* m = cPKManager::mpPKManagerInstance;
    return m ? m->SetCellData(list, column, row) : false;
}

void cFEng::OutputWarning(char*, FEng_WarningLevel) {}

void cFEng::EnableAllJoyPadInput()
{
    for (uint8_t& f : m_bJoyPadEnableInput)
        f = 1;
}

void cFEng::DisableAllOtherJoyPads(unsigned int pad)
{
    // A pad number of 8 or more matches no slot and so switches every pad off.
    for (unsigned i = 0; i < 8; ++i)
        m_bJoyPadEnableInput[i] = i == pad ? 1 : 0;
}
