// The front end's real path for the package tests: a disc holding the
// test packages, the screen engine with the game's interface, and the
// package manager, with a pad script fed through front-end input.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEInputs.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/FEng.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/Package.h"
#include "tests/bWare/FileTestSupport.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"

namespace pkgtest {

// Front-end button bits of a pad.
enum : uint32_t {
    FE_UP = 0x1,
    FE_DOWN = 0x2,
    FE_LEFT = 0x4,
    FE_RIGHT = 0x8,
    FE_ACCEPT = 0x10,
    FE_BACK = 0x20,
    FE_OPTIONAL1 = 0x80,
    FE_OPTIONAL2 = 0x100,
    FE_LTRIGGER2 = 0x400,
    FE_RTRIGGER2 = 0x1000,
};

// A screen that keeps every message it is handed and every button sound it
// is asked for; named so that no package matches it.
class RecordingScreen : public cPackage {
public:
    explicit RecordingScreen(const char* name = "recorder.fng", bool acceptCells = false)
        : cPackage(name, 0xFF), acceptCells(acceptCells)
    {
        for (int b = 0; b < ePKS_NUM_BUTTON_SOUNDS; ++b)
            SetButtonSound(static_cast<ePKS_BUTTON_SOUNDS>(b), 400 + b);
    }
    void NotificationMessage(unsigned msg, FEObject*, unsigned mask, FEPackage* pkg) override
    {
        messages.push_back(msg);
        masks.push_back(mask);
        packages.push_back(pkg);
    }
    unsigned GetButtonSound(ePKS_BUTTON_SOUNDS button) override
    {
        sounds.push_back(button);
        return 0;  // nothing reaches the sound library
    }
    bool SetCellData(FECodeListBox*, unsigned, unsigned) override
    {
        ++cellCalls;
        return acceptCells;
    }
    void Activate() override { ++activations; }
    void Deactivate() override { ++deactivations; }
    size_t Count(unsigned msg) const
    {
        size_t n = 0;
        for (unsigned m : messages)
            n += m == msg;
        return n;
    }

    bool acceptCells;
    int cellCalls = 0;
    int activations = 0;
    int deactivations = 0;
    std::vector<unsigned> messages;
    std::vector<unsigned> masks;
    std::vector<FEPackage*> packages;
    std::vector<int> sounds;
};

class PkgTest : public filetest::FileSystemTest {
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        UseDataRootDisc({{"fe/packages.cmn", BuildFEPackageArchive()}});
        savedManager = pFEManager;
        pFEManager = &manager;
        manager.mFEng = &engine;
        manager.mContext = eFE_FRONT_END;
        manager.mState = eFE_IDLE;  // no state asked for yet
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        engine.SetExecution(true);
        cFEInputs::mActivePads = 0xFF;
        std::memset(cFEInputs::mButtons, 0, sizeof cFEInputs::mButtons);
        cPackage::mDisabled = 0;
        cPKManager::Initialize();
        pk = cPKManager::mpPKManagerInstance;
    }

    void TearDown() override
    {
        cPKManager::Shutdown();
        engine.PackList.Packages.DeleteAll();
        engine.IdleList.DeleteAll();
        pFEManager = savedManager;
        std::memset(cFEInputs::mButtons, 0, sizeof cFEInputs::mButtons);
        FileSystemTest::TearDown();
    }

    // One front-end frame with the pads' buttons as given.
    void Frame(std::initializer_list<std::pair<unsigned, uint32_t>> held = {})
    {
        std::memset(cFEInputs::mButtons, 0, sizeof cFEInputs::mButtons);
        for (const auto& [pad, bits] : held)
            cFEInputs::mButtons[pad] = bits;
        engine.Update(20);
        pk->EndFrame();
    }
    // A press: one frame down, one frame up.
    void Press(unsigned pad, uint32_t bits)
    {
        Frame({{pad, bits}});
        Frame();
    }

    FEPackage* Active(const char* name) { return engine.PackList.FindPackage(name); }
    FEPackage* Idle(const char* name) { return engine.FindIdlePackage(name); }

    RecordingScreen* AddRecorder(const char* name = "recorder.fng", bool acceptCells = false)
    {
        RecordingScreen* r = new RecordingScreen(name, acceptCells);
        pk->mPackageList->AddTail(r);
        return r;
    }

    cFEManager manager;
    FEngine engine;
    cFEng game;
    cPKManager* pk = nullptr;
    cFEManager* savedManager = nullptr;
};

// A script of that name that holds the colour white for its length.
inline FEBuildScript Script(const char* name)
{
    FEBuildScript s;
    s.name = name;
    s.length = 30;
    s.tracks.push_back({FE_PARAM_COLOR, 16, FE_INTERP_LINEAR, FE_ACTION_HOLD, 30,
                        {FEBuildKey::Ints(-1, {0, 0, 0, 255})}});
    return s;
}

// Keeps what the interface asks of the renderer.
class WatchingRender : public cFERender {
public:
    int clears = 0;
    std::vector<FEPackage*> cached, uncached;
    void ClearZ() override { ++clears; }
    void CachePackage(FEPackage* p) override { cached.push_back(p); }
    void UncachePackage(FEPackage* p) override { uncached.push_back(p); }
};

// The watching renderer stands in for the front end's one while in scope.
class RenderScope {
public:
    WatchingRender render;
    RenderScope() : saved(cFERender::mFERenderInstance) { cFERender::mFERenderInstance = &render; }
    ~RenderScope() { cFERender::mFERenderInstance = saved; }

private:
    cFERender* saved;
};

}  // namespace pkgtest
