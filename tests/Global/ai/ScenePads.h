// Scripted pads for a rink scene (Scene.h): a pad script in the form the
// command line takes, played by the host's scripted pads and read by the
// pad library and the pad manager's task ahead of the match step. Pad 0
// plays for the home side.
#pragma once

#include <string>

#include "Global/src/ai/control.h"
#include "Global/src/camera/BaseCameraController.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/pad/GlobalPadManager.h"
#include "host/ee/ee.h"
#include "host/iop/pad/PadHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/Session.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/pad/PlatPad.h"
#include "tests/Global/ai/Scene.h"

namespace aitest {

class ScenePads {
public:
    ScenePads() : savedConnected(cNetPadManager::m_bConnected), savedView(tBaseCameraController::aPrevAngle) {}
    ScenePads(const ScenePads&) = delete;
    ScenePads& operator=(const ScenePads&) = delete;

    // The pads playing `script` from now on, the view straight up the ice;
    // false, with the reason in `error`, when the script is refused.
    bool Start(const std::string& script, const char* name, std::string* error)
    {
        cNetPadManager::m_bConnected = false;
        cSession::m_role = 0;
        tBaseCameraController::aPrevAngle = 0;
        padHostReset();
        if (!padHostLoadScriptText(script, name, error))
            return false;
        PadInit();
        pads = new tGlobalPadManager;
        hardwareTask = pTaskManager->CreateTask(PadUpdate, "HardwarePads", 3, -1);
        padTask = pTaskManager->CreateTask(tGlobalPadManager::Update, "Update Pads", 3, -1);
        pads->m_aPads[0]->m_nWhichTeam = 0;
        return true;
    }

    // The sides let their pads go and the pads' tasks and manager go.
    void Stop(Scene* scene)
    {
        if (scene != nullptr) {
            for (tTeam& t : scene->teams) {
                t.FreeAllControllers();
                for (tController*& c : t.m_aControllers) {
                    delete c;
                    c = nullptr;
                }
                t.m_nNumberControllers = 0;
            }
        }
        if (hardwareTask != nullptr)
            pTaskManager->DeleteTask(hardwareTask);
        if (padTask != nullptr)
            pTaskManager->DeleteTask(padTask);
        delete pads;
        hardwareTask = padTask = nullptr;
        pads = nullptr;
        frame = 0;
    }

    // Stopped, the host's pads reset and what Start changed put back.
    void End(Scene* scene)
    {
        Stop(scene);
        padHostReset();
        cNetPadManager::m_bConnected = savedConnected;
        tBaseCameraController::aPrevAngle = savedView;
    }

    // One frame of the game: the vertical blank the pads are read against,
    // then every task of the frame.
    void Frame(Scene& scene)
    {
        eeWaitVBlank();
        ++frame;
        scene.Frame();
    }

    tGlobalPadManager* pads = nullptr;
    tTask* hardwareTask = nullptr;
    tTask* padTask = nullptr;
    int frame = 0;  // of the script

private:
    bool savedConnected;
    unsigned short savedView;
};

}  // namespace aitest
