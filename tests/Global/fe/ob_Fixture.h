// Widgets over a real engine and a small package built for the test: the
// package is read by the engine's own reader and put on the idle list, where
// the widgets find its objects by name as they would a screen's.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEPackageReader.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "tests/Global/FEng/QuietGame.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageParts.h"

// The engine a widget test reads its packages into.
struct tWidgetEngine {
    void Start()
    {
        engine.pInterface = &game;
        engine.SetNumJoyPads(8);
        engine.SetInitialState();
        frontEnd.mFEng = &engine;
        savedFE = pFEManager;
        pFEManager = &frontEnd;
    }
    void Stop()
    {
        engine.IdleList.DeleteAll();
        pFEManager = savedFE;
    }
    // Reads the built package into the engine; null (and a failure) when the
    // reader refuses it.
    FEPackage* Load(FEPackageBuilder& b)
    {
        const Bytes bytes = b.Build();
        std::vector<uint32_t> words((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        FEPackageReader reader;
        FEPackage* package = reader.Load(words.data(), static_cast<unsigned>(bytes.size()), &game);
        EXPECT_NE(package, nullptr);
        if (package == nullptr)
            return nullptr;
        package->bUseIdleList = 1;
        engine.AddToIdleList(package);
        return package;
    }

    // The text of a string object as 8-bit characters.
    static std::string Text(FEObject* obj)
    {
        std::string out;
        if (obj == nullptr || obj->Type != FE_String)
            return out;
        const short* s = static_cast<FEString*>(obj)->GetString();
        for (int i = 0; s != nullptr && s[i] != 0; ++i)
            out += static_cast<char>(s[i]);
        return out;
    }
    // A value of the base key of a track of the object's "Init" script: where
    // the widgets put what they reshape.
    static float InitKey(FEObject* obj, unsigned track, unsigned component)
    {
        FEScript* s = obj != nullptr ? obj->FindScript(FE_SCRIPT_INIT) : nullptr;
        FEKeyTrack* t = s != nullptr ? s->GetTrack(track) : nullptr;
        if (t == nullptr || t->NumKeys <= 0)
            return -12345.0f;
        float v;
        std::memcpy(&v, t->pKeys[0].pData + 4 * component, 4);
        return v;
    }
    static bool Plays(FEObject* o, const char* script)
    {
        return o != nullptr && o->pCurrentScript != nullptr && o->pCurrentScript->ID == FEHashUpper(script);
    }

    QuietGame game;
    FEngine engine;
    cFEManager frontEnd;
    cFEManager* savedFE = nullptr;
};

class WidgetPackageTest : public ::testing::Test, public tWidgetEngine {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};
