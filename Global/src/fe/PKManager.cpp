/*
 * Reads front end packages from one archive, registers them and controls which of them the engine
 * runs. The loader turns a package name into a key and returns the item's bytes; the manager keeps
 * one list of engine packages and one of the game screens made for them, matched by name.
 * LoadPackage only asks the engine for a push, while GetPackage, AddFEPackage and AddPackage
 * supply the image, register the package and create its screen. Packages then move between the
 * engine's screen list and its idle list until they are freed. Initialize must come before other
 * use of the manager, and Shutdown frees the packages before it drops the loader.
 */
#include "Global/src/fe/PKManager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/effects/FXGroup.h"
#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/nis/ResLite.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "host/ee/ee.h"
#include "host/gs/libgraph.h"

const char* PACKAGE_FILE = "fe\\packages.cmn";

cPKLoader* cPKLoader::mpPKLoaderInstance = nullptr;
cPKManager* cPKManager::mpPKManagerInstance = nullptr;

namespace {

// Package names longer than this are cut for the comparisons that fold case.
constexpr size_t NAME_BUFFER = 128;

// A null name becomes an empty string, and a long one is cut to size - 1 characters, 127 for a
// NAME_BUFFER array. The result is terminated either way, so the folding loop ends.
void LowerCopy(char* out, size_t size, const char* in)
{
    std::snprintf(out, size, "%s", in ? in : "");
    for (char* c = out; *c; ++c)
        *c = FELowerCase(*c);
}

// A null name matches nothing, not even another null.
bool SameName(const char* a, const char* b)
{
    return a && b && FEStricmp(a, b) == 0;
}

// The last path component, for names that start with "\".
const char* BaseOfRooted(const char* name)
{
    // Only a leading backslash triggers the cut: "\fe\a.fng" gives "a.fng", while "fe\a.fng" comes
    // back whole.
    if (!name || name[0] != '\\')
        return name;
    const char* base = name;
    for (const char* c = name; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

// The response kinds whose package name counts as a use in PackageInUse.
bool IsPushKind(unsigned kind)
{
    return kind == FE_RespPushChild || kind == FE_RespPushPerPad || kind == FE_RespPushNoPads;
}

// Lives on the stack of LoadPackage and is set through ReadCallBack. Once a read has started,
// LoadPackage must not return before done is true, or the callback would write to a dead frame.
struct ReadDone {
    bool done = false;
};

// Compares pointers and does not touch pkg itself, so it may be asked about a package that has
// already been deleted.
bool OnIdleList(FEngine* engine, const FEPackage* pkg)
{
    for (FEPackage* p = engine->GetFirstIdle(); p; p = p->GetNext())
        if (p == pkg)
            return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The reader.

unsigned cPKLoader::PackageKey(const char* packageName)
{
    char key[NAME_BUFFER];
    // "\fe\Main_Options.fng" is reduced to "main_options.fng" here and to "main_options" by the
    // cut at the first dot. Names that differ only in case or after that dot therefore share one
    // key.
    LowerCopy(key, sizeof key, BaseOfRooted(packageName));
    if (char* dot = std::strchr(key, '.'))
        *dot = '\0';
    return bStringHash(key);
}

void cPKLoader::Initialize()
{
    if (mpPKLoaderInstance)
        return;
    mpPKLoaderInstance = new cPKLoader();
    mpPKLoaderInstance->OpenPackageFile();
}

void cPKLoader::Shutdown()
{
    if (!mpPKLoaderInstance)
        return;
    mpPKLoaderInstance->ClosePackageFile();
    delete mpPKLoaderInstance;
    mpPKLoaderInstance = nullptr;
}

void cPKLoader::OpenPackageFile()
{
    // Openers are not counted: a second open does nothing, and a single close shuts the file for
    // everyone. LoadPackage opens it again when it needs it.
    if (mpFile)
        return;
    mpFile = new (bMalloc(sizeof(tAsyncResLiteFile), 0x10)) tAsyncResLiteFile(PACKAGE_FILE, 0);
    // Every screen comes out of this file: without it the front end shows
    // nothing and can never be left, which is a damaged disc, not a game.
    char message[200];
    if (!mpFile->file) {
        bSNPrintf(message, sizeof message, "cannot open %s: %s; the front end has no screens without it",
                  PACKAGE_FILE, bOpenErrorText(bLastOpenError()));
        eeFatalDisc(message);
    }
    if (mpFile->pResLiteFile->GetNumItems() == 0) {
        bSNPrintf(message, sizeof message, "damaged file %s: it holds no screen package; the front end cannot run",
                  PACKAGE_FILE);
        eeFatalDisc(message);
    }
}

void cPKLoader::ClosePackageFile()
{
    if (!mpFile)
        return;
    // The object was built by placement new in bMalloc memory, so it is destroyed and freed in two
    // steps. The null pointer afterwards is what lets OpenPackageFile open it anew.
    mpFile->~tAsyncResLiteFile();
    bFree(mpFile);
    mpFile = nullptr;
}

void cPKLoader::ReadCallBack(bFile*, intptr_t param)
{
    if (param)
        reinterpret_cast<ReadDone*>(param)->done = true;
}

unsigned char* cPKLoader::LoadPackage(const char* packageName, unsigned* size)
{
    // Cleared first, so that each failure below returns null together with a size of 0.
    if (size)
        *size = 0;
    mbLastWasDefault = false;
    unsigned key = PackageKey(packageName);
    OpenPackageFile();
    if (!mpFile || !mpFile->file)
        return nullptr;
    if (!mpFile->IsItemInFile(key)) {
        // A package missing from the archive is replaced by the default item, and mbLastWasDefault
        // records that. The name has no extension because keys are made without one: "default.fng"
        // would give the same key.
        key = bStringHash("default");
        if (!mpFile->IsItemInFile(key))
            return nullptr;
        mbLastWasDefault = true;
    }
    const int bytes = mpFile->GetItemSize(key);
    unsigned char* buffer = static_cast<unsigned char*>(mpFile->AllocateItem(key, 64));
    if (!buffer)
        return nullptr;
    ReadDone done;
    // If the read cannot start, the buffer is still ours and is freed here. After a successful
    // read it passes to the caller.
    if (!mpFile->GetItemTo(key, buffer, ReadCallBack, reinterpret_cast<intptr_t>(&done))) {
        bFree(buffer);
        return nullptr;
    }
    // The file service and the vertical blank keep everything else moving
    // while the item comes in.
    while (!done.done) {
        bServiceFileSystem();
        sceGsSyncV(0);
    }
    if (size)
        *size = static_cast<unsigned>(bytes);
    return buffer;
}

unsigned char* cPKLoader::GetPackage(const char* packageName, unsigned* size)
{
    // Nothing ever preloads an image, so both lists are always empty.
    return LoadPackage(packageName, size);
}

// ---------------------------------------------------------------------------
// Light objects.

bool LightInitializer::Callback(FEObject* obj)
{
    // LightTerminator takes a nonzero UserParam on an effect for a pointer to its FXGroup, so the
    // field has to start at zero.
    if (obj->Type == FE_Effect) {
        obj->UserParam = 0;
        return true;
    }
    if (obj->Type != FE_Model || !obj->GetName())
        return true;
    static const struct {
        const char* marker;
        uintptr_t mask;
    } kMarkers[] = {
        {"KREXLIGHTPLAYER", 6}, {"KREXLIGHTHEAD", 4}, {"KREXLIGHTBODY", 2},
        {"KREXLIGHTALL", 11},   {"KREXLIGHT", 9},     {"KREXAMBIENT", 0xFFFFFFFFu},
    };
    // The first marker found wins, and "KREXLIGHT" is part of the longer light names, so it must
    // stay after them in the table. "KREXLIGHTHEAD01" gets mask 4 this way; with "KREXLIGHT" first
    // it would get 9. The new type also means that a second pass over the package skips the
    // object, since it is no longer a model.
    for (const auto& m : kMarkers) {
        if (std::strstr(obj->GetName(), m.marker)) {
            obj->Type = FE_Light;
            obj->UserParam = m.mask;
            break;
        }
    }
    return true;
}

bool LightTerminator::Callback(FEObject* obj)
{
    // The type is tested as well because a light keeps a mask in UserParam, not a pointer. The
    // group leaves the effects system before it is deleted, and the cleared field makes a second
    // pass over the same package harmless.
    if (obj->Type == FE_Effect && obj->UserParam != 0) {
        FXGroup* group = reinterpret_cast<FXGroup*>(obj->UserParam);
        gEffectsSystem.Remove(group);
        delete group;
        obj->UserParam = 0;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The manager.

FEngine* cPKManager::Engine()
{
    // Looked up afresh on each call, so the methods here see null as soon as the front end manager
    // or its engine is gone.
    return pFEManager ? pFEManager->mFEng : nullptr;
}

void cPKManager::Initialize()
{
    if (mpPKManagerInstance)
        return;
    cPKManager* m = new cPKManager();
    cPKLoader::Initialize();
    m->mPKLoader = cPKLoader::mpPKLoaderInstance;
    m->mFEPackageList = new bPList<FEPackage>();
    m->mPackageList = new bPList<cPackage>();
    mpPKManagerInstance = m;
    // A loader just created has opened the file already, so this only matters when an earlier
    // loader was found with its file closed.
    m->OpenPackageFile();
    if (pFEManager)
        pFEManager->mpPKMan = m;
}

void cPKManager::Shutdown()
{
    cPKManager* m = mpPKManagerInstance;
    if (!m)
        return;
    // Must run while mpPKManagerInstance is still set and both lists exist, because a screen's
    // destructor may call back into the manager, as cPKDefault's does.
    m->FreeAllPackages();
    delete m->mPackageList;
    delete m->mFEPackageList;
    mpPKManagerInstance = nullptr;
    if (pFEManager && pFEManager->mpPKMan == m)
        pFEManager->mpPKMan = nullptr;
    delete m;
    cPKLoader::Shutdown();
    // The screens are gone; the engine they were made on may go next, and
    // nothing may reach it through them afterwards.
    cPackage::mpFEng = nullptr;
}

void cPKManager::OpenPackageFile()
{
    if (mPKLoader)
        mPKLoader->OpenPackageFile();
}

void cPKManager::ClosePackageFile()
{
    if (mPKLoader)
        mPKLoader->ClosePackageFile();
}

void cPKManager::LoadPackage(const char* name)
{
    if (FEngine* engine = Engine())
        engine->PushPackage(name, 0, 255, nullptr);
}

unsigned char* cPKManager::GetPackage(const char* name, unsigned* size)
{
    if (size)
        *size = 0;
    if (!mPKLoader || !name)
        return nullptr;
    return mPKLoader->GetPackage(BaseOfRooted(name), size);
}

void cPKManager::AddFEPackage(FEPackage* pkg)
{
    if (!pkg)
        return;
    // The list only refers to the package: RemFEPackage takes it off again without deleting it.
    mFEPackageList->AddTail(pkg);
    pkg->BuildMessageTargetLists();
    pkg->BuildButtonMap();
    pkg->InitializePackage();
    pkg->bExecuting = 1;
    LightInitializer lights;
    pkg->ForAllObjects(lights);
}

bPNode* cPKManager::AddPackage(FEPackage* pkg)
{
    return CreateGamePackage(pkg);
}

bPNode* cPKManager::CreateGamePackage(FEPackage* pkg)
{
    if (!pkg)
        return nullptr;
    char name[NAME_BUFFER];
    // CreateScreenForName is given the lower-case name, so a package gets the same screen however
    // its name is written.
    LowerCopy(name, sizeof name, pkg->GetName());
    cPackage* screen = CreateScreenForName(name);
    // The list holds the screens that RemPackage and FreeAllPackages later delete. Null means that
    // no screen was made for this package.
    return screen ? mPackageList->AddTail(screen) : nullptr;
}

cPackage* cPKManager::FindPackage(const char* name)
{
    if (!name || !mPackageList)
        return nullptr;
    for (bPNode* n = mPackageList->GetHead(); n != mPackageList->EndOfList(); n = n->GetNext()) {
        cPackage* p = bPList<cPackage>::ObjectOf(n);
        if (SameName(p->GetName(), name))
            return p;
    }
    return nullptr;
}

// Returns the first match in the order of registration. Several packages can share a name, so code
// that must hit one particular package has to compare pointers instead.
FEPackage* cPKManager::FindFEPackage(const char* name)
{
    if (!name || !mFEPackageList)
        return nullptr;
    for (bPNode* n = mFEPackageList->GetHead(); n != mFEPackageList->EndOfList(); n = n->GetNext()) {
        FEPackage* p = bPList<FEPackage>::ObjectOf(n);
        if (SameName(p->GetName(), name))
            return p;
    }
    return nullptr;
}

void cPKManager::RemPackage(const char* name)
{
    if (cPackage* p = FindPackage(name)) {
        // Off the list before it is deleted, so that whatever the destructor calls in the manager
        // can no longer find the dying screen.
        mPackageList->Remove(p);
        delete p;
    }
}

void cPKManager::RemFEPackage(const char* name)
{
    if (FEPackage* p = FindFEPackage(name)) {
        // Effect groups are released while the package is still registered, since its objects hold
        // the only pointers used here to reach them.
        LightTerminator lights;
        p->ForAllObjects(lights);
        mFEPackageList->Remove(p);
    }
}

void cPKManager::FreePackage(const char* name)
{
    FEPackage* pkg = FindFEPackage(name);
    FEngine* engine = Engine();
    if (!pkg || !engine)
        return;
    // The name may die with the package: keep a copy.
    char own[NAME_BUFFER];
    std::snprintf(own, sizeof own, "%s", pkg->GetName() ? pkg->GetName() : "");
    // Read before the unload, because afterwards pkg may be gone.
    const bool keptIdle = pkg->bUseIdleList != 0;
    if (!engine->UnloadPackage(pkg)) {
        // The engine did not take the package, so it is put back on the screen list, without
        // waking its screen, and unloaded again. With the flag cleared the second unload does not
        // park it on the idle list.
        pkg->bUseIdleList = 0;
        AddPackageToFeng(own, false);
        LightTerminator lights;
        pkg->ForAllObjects(lights);
        engine->UnloadPackage(pkg);
        return;
    }
    // Another idle package may carry the same name: only the registered one
    // is the package being freed here.
    if (keptIdle && OnIdleList(engine, pkg)) {
        // The first unload succeeded but only moved the package to the idle list. Finding the
        // pointer there shows that it still exists, so it can be used for the second, final
        // unload.
        pkg->bUseIdleList = 0;
        AddPackageToFeng(own, false);
        LightTerminator lights;
        pkg->ForAllObjects(lights);
        engine->UnloadPackage(pkg);
    }
}

void cPKManager::FreeAllPackages()
{
    // The screens go before the packages, and each is off the list before its destructor runs. The
    // head is read again every turn, so a destructor that removes other screens does not upset the
    // loop.
    while (!mPackageList->IsEmpty())
        delete mPackageList->RemoveHead();
    FEngine* engine = Engine();
    while (!mFEPackageList->IsEmpty()) {
        FEPackage* pkg = bPList<FEPackage>::ObjectOf(mFEPackageList->GetHead());
        // Without an engine there is nobody to unload the package, so it is only taken off the
        // list.
        if (!engine) {
            mFEPackageList->Remove(pkg);
            continue;
        }
        // An active package leaves through the game interface, or goes to
        // the idle list and is taken from there on the next turn.
        if (engine->UnloadPackage(pkg))
            continue;
        pkg->bUseIdleList = 0;
        AddPackageToFeng(pkg->GetName(), false);
        const bool unloaded = engine->UnloadPackage(pkg);
        // A package the engine would not let go is only forgotten, so that
        // the loop ends.
        if (!unloaded)
            mFEPackageList->Remove(pkg);
    }
    if (!engine)
        return;
    // A copy the engine pushed beside a registered package of the same name
    // is not on our list, yet it draws with the fonts and images freed with
    // the screens: it goes too, from the screen list and the idle list.
    while (FEPackage* left = engine->PackList.GetFirstPackage()) {
        left->bUseIdleList = 0;
        if (!engine->UnloadPackage(left))
            break;
    }
    while (FEPackage* left = static_cast<FEPackage*>(engine->IdleList.GetHead())) {
        // Unloading works from the screen list here as well, so the idle package is moved there
        // first, leaving one list before it joins the other.
        engine->RemoveFromIdleList(left);
        engine->PackList.AddPackage(left);
        left->bUseIdleList = 0;
        if (!engine->UnloadPackage(left))
            break;
    }
    // What was said to all the screens went with them: a match left before
    // its screens heard their last words, or pushed their overlays, must
    // not hand them to the next.
    engine->DropQueuedForPackages();
}

void cPKManager::AddPackageToFeng(const char* name, bool activate)
{
    FEPackage* pkg = FindFEPackage(name);
    FEngine* engine = Engine();
    if (!pkg || !engine)
        return;
    // Runs even when the package is already on the screen list, so a repeated call initializes it
    // again. FreePackage and FreeAllPackages pass false for activate, as they bring a package back
    // only to unload it.
    pkg->InitializePackage();
    pkg->bExecuting = 1;
    if (!engine->PackList.FindPackage(pkg->GetName())) {
        // By pointer: an idle copy of the same name may come first, and the
        // package must never sit on both lists.
        engine->RemoveFromIdleList(pkg);
        engine->PackList.AddPackage(pkg);
    }
    if (activate)
        if (cPackage* screen = FindPackage(name))
            screen->Activate();
}

void cPKManager::RemPackageFromFeng(const char* name)
{
    FEPackage* pkg = FindFEPackage(name);
    FEngine* engine = Engine();
    if (!pkg || !engine)
        return;
    // Tested by pointer, so a copy of the same name on the screen list is left alone. The screen
    // below is deactivated whether or not the package was listed.
    if (engine->PackList.Contains(pkg)) {
        engine->PackList.RemovePackage(pkg);
        pkg->bUseIdleList = 1;
        engine->AddToIdleList(pkg);
    }
    if (cPackage* screen = FindPackage(name))
        screen->Deactivate();
}

void cPKManager::PausePackageInFeng(const char* name, bool pause)
{
    FEPackage* pkg = FindFEPackage(name);
    FEngine* engine = Engine();
    if (!pkg || !engine)
        return;
    cPackage* screen = FindPackage(name);
    if (pause) {
        pkg->bExecuting = 0;
        if (engine->PackList.Contains(pkg)) {
            engine->PackList.RemovePackage(pkg);
            pkg->bUseIdleList = 1;
            engine->AddToIdleList(pkg);
        }
        if (screen)
            screen->Deactivate();
        return;
    }
    // Unlike AddPackageToFeng, resuming does not call InitializePackage, so the package is not set
    // up afresh, and it clears the idle flag that the pause had set.
    pkg->bExecuting = 1;
    if (!engine->PackList.FindPackage(pkg->GetName())) {
        engine->RemoveFromIdleList(pkg);
        pkg->bUseIdleList = 0;
        engine->PackList.AddPackage(pkg);
    }
    if (screen)
        screen->Activate();
}

// Tells whether a registered package other than the one being freed has a push response for this
// name. The response's name loses its rooted path before the comparison, so "\fe\options.fng"
// matches "options.fng". The match depends on case, unlike the lookups by name above.
bool cPKManager::PackageInUse(const char* name, FEPackage* pPackageFreeing)
{
    if (!name || !mFEPackageList)
        return false;
    for (bPNode* n = mFEPackageList->GetHead(); n != mFEPackageList->EndOfList(); n = n->GetNext()) {
        FEPackage* p = bPList<FEPackage>::ObjectOf(n);
        if (p == pPackageFreeing)
            continue;
        FELoadPackageDescArray* descs = p->GetLoadPackageDescArray();
        // The result is held in a flag instead of being returned from the inner loop, so that the
        // description array is freed on every path.
        bool used = false;
        for (unsigned i = 0; descs && i < descs->Num && !used; ++i) {
            const FELoadPackageDesc& d = descs->Descs[i];
            used = IsPushKind(d.Type) && d.pPackageName && std::strcmp(BaseOfRooted(d.pPackageName), name) == 0;
        }
        FEPackage::FreeLoadPackageDescArray(descs);
        if (used)
            return true;
    }
    return false;
}

FEObject* cPKManager::FindObject(const char* packageName, const char* objectName)
{
    if (!objectName || !mFEPackageList)
        return nullptr;
    char name[NAME_BUFFER];
    LowerCopy(name, sizeof name, packageName);
    if (FEPackage* pkg = FindFEPackage(name))
        if (FEObject* obj = pkg->FindObjectByName(objectName))
            return obj;
    // When the named package is not registered or lacks the object, the first registered package
    // that has one of that name supplies it. The result may thus belong to another package than
    // the one asked for.
    for (bPNode* n = mFEPackageList->GetHead(); n != mFEPackageList->EndOfList(); n = n->GetNext())
        if (FEObject* obj = bPList<FEPackage>::ObjectOf(n)->FindObjectByName(objectName))
            return obj;
    return nullptr;
}

// Cuts every path, not just rooted ones: "fe\a.fng" gives "a.fng". The result points into the
// caller's string, so it lives only as long as that does, and a path ending in a separator gives
// an empty string.
const char* cPKManager::GetFileName(const char* path)
{
    if (!path)
        return nullptr;
    const char* base = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

// The screens as they stand before a fan-out: a screen called may delete
// itself or others, so each is looked for again before its call.
// The usual handful fits the fixed array; a longer list spills into the
// vector so that no screen misses its call.
struct cPKManager::Snapshot {
    static constexpr int MAX = 256;
    cPackage* fixed[MAX];
    std::vector<cPackage*> more;
    int count = 0;
    // Index 255 is the last in the fixed array and 256 is the first in the vector. Only indices
    // below count are valid, because the rest of the array is never filled.
    cPackage* At(int i) const { return i < MAX ? fixed[i] : more[static_cast<size_t>(i - MAX)]; }
};

void cPKManager::TakeSnapshot(Snapshot& s)
{
    s.count = 0;
    s.more.clear();
    for (bPNode* n = mPackageList->GetHead(); n != mPackageList->EndOfList(); n = n->GetNext()) {
        cPackage* screen = bPList<cPackage>::ObjectOf(n);
        if (s.count < Snapshot::MAX)
            s.fixed[s.count] = screen;
        else
            s.more.push_back(screen);
        ++s.count;
    }
}

bool cPKManager::StillListed(cPackage* screen)
{
    return mPackageList->Find(screen) != nullptr;
}

// A screen added during the pass is not in the snapshot and gets its first call on the next one.
// The three fan-outs below work the same way.
void cPKManager::Service(float deltaTime)
{
    Snapshot s;
    TakeSnapshot(s);
    for (int i = 0; i < s.count; ++i)
        if (StillListed(s.At(i)))
            s.At(i)->Service(deltaTime);
}

void cPKManager::EndFrame()
{
    Snapshot s;
    TakeSnapshot(s);
    for (int i = 0; i < s.count; ++i)
        if (StillListed(s.At(i)))
            s.At(i)->PostSoundEffects();
}

void cPKManager::NotificationMessage(unsigned msg, FEObject* obj, unsigned param1, FEPackage* package)
{
    Snapshot s;
    TakeSnapshot(s);
    for (int i = 0; i < s.count; ++i)
        if (StillListed(s.At(i)))
            s.At(i)->NotificationMessageBase(msg, obj, param1, package);
}

void cPKManager::NotifySoundMessage(unsigned msg, FEObject* obj, unsigned param1, FEPackage* package)
{
    Snapshot s;
    TakeSnapshot(s);
    for (int i = 0; i < s.count; ++i)
        if (StillListed(s.At(i)))
            s.At(i)->NotifySoundMessage(msg, obj, param1, package);
}

// Offers the cell to the screens in list order until one returns true; false means that none
// filled it. This walks the live list without a snapshot, so a screen that returns false must not
// have removed itself from the list.
bool cPKManager::SetCellData(FECodeListBox* list, unsigned column, unsigned row)
{
    for (bPNode* n = mPackageList->GetHead(); n != mPackageList->EndOfList(); n = n->GetNext())
        if (bPList<cPackage>::ObjectOf(n)->SetCellData(list, column, row))
            return true;
    return false;
}
