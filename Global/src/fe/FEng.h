// The game's side of the screen engine: messages go to the package
// manager's screens, resources come from the resource manager, drawing goes
// to the front-end renderer and pad masks come from front-end input. It
// also decides which packages are preloaded, how a new child replaces its
// siblings, and how an unloading package takes its children along.
#pragma once

#include <cstdint>

#include "Global/src/FEng/FEGameInterface.h"

class FEngine;

class cFEng : public FEGameInterface {
public:
    cFEng();

    bool LoadResources(FEPackage* pkg, int count, FEResourceRequest* requests) override;
    bool UnloadResources(FEPackage* pkg, int count, FEResourceRequest* requests) override;
    void NotificationMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package) override;
    void NotifySoundMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package) override;
    void GenerateRenderContext(unsigned short context, FEObject* group) override;
    void RenderObject(FEObject* obj) override;
    void GetViewTransformation(bMatrix4* view) override;
    void BeginPackageRendering(FEPackage* pkg) override;
    void EndPackageRendering(FEPackage* pkg) override;
    unsigned char* GetPackageData(const char* name, unsigned char** buffer, bool& mustFree,
                                  unsigned int& size) override;
    void PackageWasLoaded(FEPackage* pkg, FEPackage* parent) override;
    bool PackageWillUnload(FEPackage* pkg) override;
    unsigned int GetJoyPadMask(unsigned char pad) override;
    bool SetCellData(FECodeListBox* list, unsigned int column, unsigned int row) override;
    void OutputWarning(char* text, FEng_WarningLevel level) override;
    ~cFEng() override;

    void EnableAllJoyPadInput();
    void DisableAllOtherJoyPads(unsigned int pad);
    // Loads a package into the engine's idle list, ready for a push.
    void LoadPackage(const char* name);
    void PackageWasLoadedA(FEPackage* pkg);

    uint8_t m_bJoyPadEnableInput[8];

private:
    // The name a package was asked for when the "default" image stood in
    // for it: the package built from that image takes this name.
    char mSubstituteName[128] = {};
    // The packages whose pushes are being preloaded, outermost first; a
    // preload never goes deeper than this.
    static constexpr int MAX_PRELOAD_DEPTH = 32;
    const FEPackage* mPreloading[MAX_PRELOAD_DEPTH] = {};
    int mPreloadDepth = 0;

    bool IsPreloading(const char* name) const;
    // The packages freeing the packages they push, outermost first.
    const FEPackage* mUnloading[MAX_PRELOAD_DEPTH] = {};
    int mUnloadDepth = 0;

    bool IsUnloading(const FEPackage* pkg) const;

    static FEngine* Engine();
};

// Packages whose model requests are not loaded; ends with 0.
extern const unsigned int PackageNameHashTable[18];
