// A picture of the post-render batch over a scene: a view filmed by a
// two-point camera, its background cleared with the depth every frame, and
// three frames of the scene and the batch drawn, so that the screen shows
// the last list drawn.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "bWare/inc/bVector.h"
#include "host/dma/Dma.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/render/PostRender.h"
#include "psx2/src/render/VUdb.h"
#include "tests/common/Golden.h"

// `fill` draws the frame's scene and fills the batch; the batch is drawn
// after it with the identity matrix. The screen, 512 x 448, goes to `out`.
inline void TakeBatchPicture(postRender& batcher, bVector3 position, bVector3 target, uint32_t background,
                             const std::function<void()>& fill, GoldenPicture* out)
{
    DadiView view;
    Dadi2PointCamera camera;
    camera.SetPosition(&position);
    camera.SetTarget(&target);
    camera.ComputeFrustum();
    view.SetCamera(&camera);
    view.SetBackgroundColour(background);
    SetRefreshScreen(true);
    for (int frame = 0; frame < 3; ++frame) {
        DadiDevice::BeginFrame(0);
        view.BeginFrame();
        CURdbP = SetDBinplace(CURdbP, 0, 512);
        fill();
        bMatrix4x4 m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        batcher.drawAll(m);
        RenderVUdb();
        batcher.EndFrame();
        DadiDevice::EndFrame(0);
    }
    SetRefreshScreen(false);
    EXPECT_EQ(dmaFaultCount(), 0u);
    *out = GoldenScreen();
    ASSERT_EQ(out->w, 512);
    ASSERT_EQ(out->h, 448);
}
