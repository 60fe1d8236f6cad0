// The heads-up display's package, built by the test-disc writer, held in a
// screen engine of its own: for tests of the match that want the display's
// objects without the front end around it. While the stage lives the
// screens find their objects in its engine.
#pragma once

#include <string>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/Package.h"
#include "Global/src/fe/overlays/OLHud.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tools/mkdisc/FEPackageFiles.h"

namespace overlaytest {

class HudPackageStage {
public:
    HudPackageStage() : saved(cPackage::mpFEng)
    {
        image = HudPackage();
        engine.pInterface = &quiet;
        pkg = engine.LoadPackage(image.data(), static_cast<unsigned>(image.size()));
        if (pkg != nullptr)
            engine.PackList.AddPackage(pkg);
        // Screens take their engine from the front end when they are made.
        if (pFEManager == nullptr) {
            pFEManager = &ownFrontEnd;
            borrowed = false;
        }
        frontEnd = pFEManager;
        savedEngine = frontEnd->mFEng;
        frontEnd->mFEng = &engine;
        cPackage::mpFEng = &engine;
    }
    ~HudPackageStage()
    {
        frontEnd->mFEng = savedEngine;
        if (!borrowed)
            pFEManager = nullptr;
        cPackage::mpFEng = saved;
        engine.PackList.Packages.DeleteAll();
    }
    HudPackageStage(const HudPackageStage&) = delete;
    HudPackageStage& operator=(const HudPackageStage&) = delete;

    bool Loaded() const { return pkg != nullptr; }
    FEObject* Object(const char* name) { return pkg != nullptr ? pkg->FindObjectByName(name) : nullptr; }
    // The script the object runs, of those the display plays.
    std::string Script(const char* name)
    {
        static const char* const kNames[] = {"Init", "APPEAR", "APPEAR FLASH", "LEAVE", "HIDE", "SHOW", "HUD HIDE", "HUD SHOW"};
        FEObject* o = Object(name);
        if (o == nullptr || o->pCurrentScript == nullptr)
            return "<none>";
        for (const char* n : kNames)
            if (o->pCurrentScript->ID == FEHashUpper(n))
                return n;
        return "<other>";
    }
    // Back on "Init", so that the next play shows.
    void Rest(const char* name)
    {
        if (FEObject* o = Object(name))
            o->SetScript(FE_SCRIPT_INIT);
    }
    // Broadcasts of that message waiting in the engine's queue.
    int Queued(const char* message) const
    {
        int n = 0;
        for (const FEMinNode* m = engine.MsgQ.head; m != nullptr; m = m->next)
            n += static_cast<const FEMessageNode*>(m)->MsgID == FEHashUpper(message) &&
                 static_cast<const FEMessageNode*>(m)->pMsgTarget == nullptr;
        return n;
    }
    // Hands the queued messages to the package, as the engine's frame does.
    void Deliver() { engine.ProcessMessageQueue(); }
    std::string Text(const char* name)
    {
        FEObject* o = Object(name);
        if (o == nullptr || o->Type != FE_String)
            return "<none>";
        std::string text;
        for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }

private:
    QuietGame quiet;  // resources, pads and drawing are none of these tests' business
    FEngine engine;
    cFEManager ownFrontEnd;
    cFEManager* frontEnd = nullptr;
    FEngine* savedEngine = nullptr;
    bool borrowed = true;
    Bytes image;
    FEPackage* pkg = nullptr;
    FEngine* saved;
};

}  // namespace overlaytest
