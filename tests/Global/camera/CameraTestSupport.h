// What the camera suites share: a console with its event bus and scheduler,
// camera animations loaded into the inventory's groups from keys the test
// writes, and a pad whose buttons the test holds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/pad/GlobalPad.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "tools/mkdisc/ChunkWriter.h"

namespace camtest {

constexpr float kFrame = 1.0f / 30.0f;

// A key of a camera with no rotation standing at (x, y, z): its own axes
// are the world's, so its position is its place in the world.
inline CameraKey Key(float x, float y, float z, float halfFovX = 4096.0f, float halfFovY = 3072.0f,
                     float targetMm = 5000.0f)
{
    return CameraKey{{x, y, z}, {1.0f, 0.0f, 0.0f, 0.0f}, halfFovX, halfFovY, targetMm};
}

// Keys that move the camera along x by `step` metres a key from x0.
inline std::vector<CameraKey> Track(int count, float x0, float step)
{
    std::vector<CameraKey> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(Key(x0 + step * static_cast<float>(i), 0.0f, 5.0f));
    return keys;
}

// Replaces the named group by one holding these animations, as a pack
// file read into it would.
inline void LoadCameras(const char* group, const std::vector<CameraDesc>& cameras)
{
    // Start-up installs the chunk loaders; a test program starts bare.
    if (theInventory.loadCallbackList.IsEmpty())
        theInventory.InstallStandardLoadHandlers();
    ChunkWriter w;
    for (const CameraDesc& c : cameras)
        WriteCamera(w, c);
    Bytes bytes = w.Finish();
    theInventory.FlushInventory(group);
    theInventory.ActivateInventory(group);
    ASSERT_EQ(theInventory.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), "cameras.pck", 0x10), 1);
}

inline int Hash(const char* name)
{
    return static_cast<int>(bStringHash(name));
}

inline void FlushCameraGroups()
{
    for (const char* group : {"nis", "fight", "maxcam"})
        theInventory.FlushInventory(group);
}

// Where a matrix camera stands in the world.
inline bVector3 PositionOf(DadiCamera* camera)
{
    bVector3 p;
    camera->GetPosition(&p);
    return p;
}

inline ::testing::AssertionResult Near(const bVector3& got, float x, float y, float z, float tolerance = 1e-4f)
{
    if (std::fabs(got.x - x) <= tolerance && std::fabs(got.y - y) <= tolerance && std::fabs(got.z - z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << x
                                         << ", " << y << ", " << z << ")";
}

// The camera matrix a key makes: its rotation, with its position as the
// translation row.
inline bMatrix4x4 FrameOf(const CameraKey& key)
{
    bMatrix4x4 frame;
    QuaternionToMatrix(frame, tQuaternion(key.orientation[0], key.orientation[1], key.orientation[2],
                                          key.orientation[3]));
    frame.m41 = key.position[0];
    frame.m42 = key.position[1];
    frame.m43 = key.position[2];
    return frame;
}

// Where a key's camera stands, asked of a matrix camera set from the key.
inline bVector3 Standing(const CameraKey& key)
{
    bMatrix4x4 frame = FrameOf(key);
    DadiMatrixCamera camera(&frame);
    return PositionOf(&camera);
}

// Two keys whose cameras stand 0.5 m apart or more: the animated camera
// jumps between them.
inline bool IsCut(const CameraKey& first, const CameraKey& second)
{
    const bVector3 a = Standing(first);
    const bVector3 b = Standing(second);
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z) >= 0.25f;
}

inline ::testing::AssertionResult SameMatrix(const bMatrix4x4& a, const bMatrix4x4& b, float tolerance = 1e-4f)
{
    const float* pa = &a.m11;
    const float* pb = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(pa[i] - pb[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << pa[i] << " against " << pb[i];
    return ::testing::AssertionSuccess();
}

// A pad whose raw buttons the test holds; actions map through the pad's
// table as on a console pad.
class HeldPad : public tGlobalPad {
public:
    explicit HeldPad(int n) : tGlobalPad(n) {}
    int IsConnected() override { return 1; }
    int IsValid() override { return 1; }
    int IsPressed(int action, int remap) override { return (buttons & GetQueryMask(action, remap)) != 0; }
    unsigned buttons = 0;
};

// The event bus and the scheduler in a chosen task state, with every event
// of the kinds a test counts recorded as it is delivered.
class BusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        events = new tEventManager();
        tasks = new tTaskManager(nTS_INGAME);
        pEventManager->AddEventHandler(Count, 100, ED_ALL, 1);
        sCameraDone = 0;
        FlushCameraGroups();
    }
    void TearDown() override
    {
        FlushCameraGroups();
        delete tasks;
        delete events;
    }

    // Requests a task state and delivers the request, as the frame's bus
    // task does.
    void NewState(int state)
    {
        pTaskManager->NewState(state, 0xFFFF, 0);
        Deliver();
    }
    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, kFrame); }

    static int Count(tEvent* event)
    {
        if (event->m_type == ET_CAMERA_DONE)
            ++sCameraDone;
        return 0;
    }

    inline static int sCameraDone = 0;
    tEventManager* events = nullptr;
    tTaskManager* tasks = nullptr;
};

}  // namespace camtest
