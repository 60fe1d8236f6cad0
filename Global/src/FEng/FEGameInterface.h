// The engine's one door into the game. Everything the engine cannot do
// alone goes through here; the engine passes objects, packages and plain
// numbers and expects plain results.
#pragma once

#include <cstdint>

struct bMatrix4;
class FECodeListBox;
class FEObject;
class FEPackage;
struct FEResourceRequest;

enum FEng_WarningLevel {
    FEng_WarningInfo = 0,
    FEng_WarningMinor = 1,
    FEng_WarningMajor = 2,
};

class FEGameInterface {
public:
    // Fill each request's Handle (0 when missing); false fails the package.
    virtual bool LoadResources(FEPackage* pkg, int count, FEResourceRequest* requests) = 0;
    virtual bool UnloadResources(FEPackage* pkg, int count, FEResourceRequest* requests) = 0;
    // The sending package is passed as itself, not squeezed into a word.
    virtual void NotificationMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package) = 0;
    virtual void NotifySoundMessage(unsigned int msgId, FEObject* obj, unsigned int controlMask, FEPackage* package) = 0;
    virtual void GenerateRenderContext(unsigned short context, FEObject* group) = 0;
    virtual void RenderObject(FEObject* obj) = 0;
    virtual void GetViewTransformation(bMatrix4* view) = 0;
    virtual void BeginPackageRendering(FEPackage* pkg) = 0;
    virtual void EndPackageRendering(FEPackage* pkg) = 0;
    // The whole package image and its size in bytes, or null. When mustFree
    // is set the engine bFrees *buffer once the package is built.
    virtual unsigned char* GetPackageData(const char* name, unsigned char** buffer, bool& mustFree,
                                          unsigned int& size) = 0;
    virtual void PackageWasLoaded(FEPackage* pkg, FEPackage* parent) = 0;
    // True: the engine deletes the package; false: the game keeps it.
    virtual bool PackageWillUnload(FEPackage* pkg) = 0;
    virtual unsigned int GetJoyPadMask(unsigned char pad) = 0;
    virtual bool SetCellData(FECodeListBox*, unsigned int, unsigned int) { return false; }
    virtual void OutputWarning(char*, FEng_WarningLevel) {}
    virtual ~FEGameInterface() {}
};
