// A game that answers the engine and does nothing: every request succeeds,
// no package data exists, nothing is drawn. Tests, fuzz targets and
// benchmarks override only what they watch.
#pragma once

#include "Global/src/FEng/FEGameInterface.h"

class QuietGame : public FEGameInterface {
public:
    bool LoadResources(FEPackage*, int, FEResourceRequest*) override { return true; }
    bool UnloadResources(FEPackage*, int, FEResourceRequest*) override { return true; }
    void NotificationMessage(unsigned int, FEObject*, unsigned int, FEPackage*) override {}
    void NotifySoundMessage(unsigned int, FEObject*, unsigned int, FEPackage*) override {}
    void GenerateRenderContext(unsigned short, FEObject*) override {}
    void RenderObject(FEObject*) override {}
    void GetViewTransformation(bMatrix4*) override {}
    void BeginPackageRendering(FEPackage*) override {}
    void EndPackageRendering(FEPackage*) override {}
    unsigned char* GetPackageData(const char*, unsigned char**, bool& mustFree, unsigned int& size) override
    {
        mustFree = false;
        size = 0;
        return nullptr;
    }
    void PackageWasLoaded(FEPackage*, FEPackage*) override {}
    bool PackageWillUnload(FEPackage*) override { return true; }
    unsigned int GetJoyPadMask(unsigned char) override { return 0; }
};
