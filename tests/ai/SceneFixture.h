// The test disc's animations and skeletons loaded and a match scene on the
// real rink (see Scene.h), with every event the frame delivers recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ai/Scene.h"
#include "tests/gRender/BipedPoseFixture.h"

namespace aitest {

class SceneFixture : public BipedPoseTest {
protected:
    void SetUp() override
    {
        BipedPoseTest::SetUp();
        recorder = events->AddEventHandler(Record, this, 1000, ED_ALL, 1);
    }
    void TearDown() override
    {
        scene.reset();
        events->RemoveEventHandler(recorder);
        BipedPoseTest::TearDown();
    }

    Scene& Build(int skatersPerSide = 2, unsigned seed = 1)
    {
        scene.reset();
        scene = std::make_unique<Scene>(skatersPerSide, seed);
        heard.clear();
        return *scene;
    }
    int Heard(tEventType type) const
    {
        int n = 0;
        for (tEventType t : heard)
            n += t == type;
        return n;
    }

    std::unique_ptr<Scene> scene;
    std::vector<tEventType> heard;
    tEventHandlerNode* recorder = nullptr;

private:
    static int Record(void* self, tEvent* e)
    {
        static_cast<SceneFixture*>(self)->heard.push_back(e->m_type);
        return 0;
    }
};

}  // namespace aitest
