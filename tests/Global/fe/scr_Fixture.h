// The front end's own screens on the real path: the test disc's packages,
// the screen engine, the package manager and the registry's screen classes,
// with the pads' front-end words as input and the flow requests the
// screens leave on the front-end manager.
#pragma once

#include <string>

#include "Global/src/FEng/FEString.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "tests/Global/fe/pkg_Fixture.h"
#include "tools/mkdisc/League.h"

namespace scrtest {

// A pad that is plugged in or out as the test says.
class PlugPad : public tGlobalPad {
public:
    explicit PlugPad(int n) : tGlobalPad(n) {}
    int IsConnected() override { return plugged; }
    int IsValid() override { return plugged; }
    int plugged = 1;
};

// Eight plugged pads in place of the program's for as long as it lives.
class PluggedPads {
public:
    PluggedPads() : saved(pPadManager)
    {
        for (int n = 0; n < 8; ++n) {
            delete pads.m_aPads[n];
            pads.m_aPads[n] = plug[n] = new PlugPad(n);
        }
        pPadManager = &pads;
    }
    ~PluggedPads() { pPadManager = saved; }
    PluggedPads(const PluggedPads&) = delete;
    PluggedPads& operator=(const PluggedPads&) = delete;

    tGlobalPadManager pads;
    PlugPad* plug[8] = {};

private:
    tGlobalPadManager* saved;
};

enum : uint32_t {
    FE_START = 0x40,
};

class ScrTest : public pkgtest::PkgTest {
protected:
    // One front-end frame as the program runs it: the screens' service,
    // then the engine with the frame's ticks.
    void Tick(float seconds, std::initializer_list<std::pair<unsigned, uint32_t>> held = {})
    {
        std::memset(cFEInputs::mButtons, 0, sizeof cFEInputs::mButtons);
        for (const auto& [pad, bits] : held)
            cFEInputs::mButtons[pad] = bits;
        pk->Service(seconds);
        engine.Update(static_cast<int>(1200 * seconds));
        pk->EndFrame();
    }
    // The front end on a disc of the screen packages and the league's
    // tables: the package manager starts again on it.
    void StartOnLeagueDisc()
    {
        DiscBuilder league;
        AddLeague(league);
        filetest::DiscFiles files = {{"fe/packages.cmn", BuildFEPackageArchive()}};
        for (const DiscBuilder::File& f : league.Files())
            files.emplace_back(f.path, f.data);
        cPKManager::Shutdown();
        bFileSystemResetForTests();
        cdvdEjectImage();
        bSetFilePathRoot("KREXPRO\\");
        UseDataRootDisc(files);
        cPKManager::Initialize();
    }
    // A press: a frame down, a frame up.
    void Tap(unsigned pad, uint32_t bits, float seconds = 1.0f / 60)
    {
        Tick(seconds, {{pad, bits}});
        Tick(seconds);
    }
    // From the menu entry the cursor is on to another, and accepted.
    void Move(int from, int to)
    {
        for (; from < to; ++from)
            Tap(0, pkgtest::FE_DOWN);
        for (; from > to; --from)
            Tap(0, pkgtest::FE_UP);
        Tap(0, pkgtest::FE_ACCEPT);
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    // Loads a package as the flow does and runs its first frame.
    FEPackage* Open(const char* name)
    {
        pk->LoadPackage(name);
        Tick(1.0f / 60);
        return Active(name);
    }
    // The state last asked for; eFE_IDLE, which no screen asks for, stands for none.
    int Requested() const { return manager.mState; }
    // The text a screen put on one of its package's text objects.
    static std::string TextOf(const char* package, const char* object)
    {
        FEObject* o = cPackage::FindObject(package, object);
        if (!o || o->Type != FE_String)
            return "<none>";
        std::string text;
        for (const short* c = static_cast<FEString*>(o)->GetString(); c && *c; ++c)
            text += static_cast<char>(*c);
        return text;
    }
};

}  // namespace scrtest
