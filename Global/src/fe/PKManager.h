// The package manager joins the engine's packages and the game's screens:
// it reads package images out of "fe\packages.cmn" for the engine, keeps
// every engine package it registered and every screen it built, builds each
// screen from its package's name, shows, hides, pauses and frees packages,
// and fans the frame's service and the engine's messages out to the screens.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEObject.h"
#include "bWare/inc/bList.h"

class cPackage;
class FECodeListBox;
class FEngine;
class FEPackage;
class tAsyncResLiteFile;
class bFile;

extern const char* PACKAGE_FILE;

// The package-file reader.
class cPKLoader {
public:
    static cPKLoader* mpPKLoaderInstance;

    static void Initialize();
    static void Shutdown();

    void OpenPackageFile();
    void ClosePackageFile();
    // A new buffer (the caller frees it) holding the package image, the
    // "default" item when the archive lacks the package; null when it has
    // neither. Its size goes to *size when size is given.
    unsigned char* LoadPackage(const char* packageName, unsigned* size = nullptr);
    unsigned char* GetPackage(const char* packageName, unsigned* size = nullptr);
    static void ReadCallBack(bFile* file, intptr_t param);

    // The archive key of a package name: its base name (folders dropped only
    // when the name starts with "\"), cut at the first ".", in lower case.
    static unsigned PackageKey(const char* packageName);

    bPTList mIncomingList;
    bPTList mPackageList;
    uint32_t mRAMUsage = 0;
    tAsyncResLiteFile* mpFile = nullptr;
    // The last image read was the "default" stand-in for a missing package.
    bool mbLastWasDefault = false;
};

// Clears the effect-group handle of effects and turns marked models into lights.
class LightInitializer : public FEObjectCallback {
public:
    bool Callback(FEObject* obj) override;
};

// Releases the effect groups of a package's effect objects.
class LightTerminator : public FEObjectCallback {
public:
    bool Callback(FEObject* obj) override;
};

// The screen class of a package name (lower case): one of the registry's
// 127 names, else the default screen.
cPackage* CreateScreenForName(const char* lowerName);
// How many names the registry holds, and the i-th of them.
unsigned NumRegisteredPackageNames();
const char* RegisteredPackageName(unsigned i);
// The screen class the registry names for a package ("cPKDefault" for
// names it does not know).
const char* RegisteredScreenClass(const char* name);

class cPKManager {
public:
    static cPKManager* mpPKManagerInstance;

    static void Initialize();
    // Frees every screen and package and the instance; the file is closed.
    static void Shutdown();

    void OpenPackageFile();
    void ClosePackageFile();
    void LoadPackage(const char* name);
    unsigned char* GetPackage(const char* name, unsigned* size = nullptr);

    void AddFEPackage(FEPackage* pkg);
    bPNode* AddPackage(FEPackage* pkg);
    bPNode* CreateGamePackage(FEPackage* pkg);
    void RemPackage(const char* name);
    void RemFEPackage(const char* name);
    void FreePackage(const char* name);
    void FreeAllPackages();
    void AddPackageToFeng(const char* name, bool activate);
    void RemPackageFromFeng(const char* name);
    void PausePackageInFeng(const char* name, bool pause);
    bool PackageInUse(const char* name, FEPackage* pPackageFreeing);
    cPackage* FindPackage(const char* name);
    FEPackage* FindFEPackage(const char* name);
    FEObject* FindObject(const char* packageName, const char* objectName);
    // The part after the last "/" or "\", the whole path when it has none.
    static const char* GetFileName(const char* path);

    void Service(float deltaTime);
    void EndFrame();
    void NotificationMessage(unsigned msg, FEObject* obj, unsigned param1, FEPackage* package);
    void NotifySoundMessage(unsigned msg, FEObject* obj, unsigned param1, FEPackage* package);
    bool SetCellData(FECodeListBox* list, unsigned column, unsigned row);

    bPList<FEPackage>* mFEPackageList = nullptr;
    bPList<cPackage>* mPackageList = nullptr;
    cPKLoader* mPKLoader = nullptr;

private:
    struct Snapshot;
    static FEngine* Engine();
    void TakeSnapshot(Snapshot& s);
    bool StillListed(cPackage* screen);
};
