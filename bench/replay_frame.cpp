// One frame of the user replay in a real match: the ring read around the
// playback time, every packet decoded and handed to its handler, and the
// replay copies of the 25 people, the puck, the nets, the props and the
// glass posed from them, on one core. The match on the test disc is played
// by the computer for ten seconds of live play first, so that the ring holds
// what a match records; the replay then plays forwards through it, a frame
// at a time, starting over near its beginning when it reaches the end.
// Drawing the copies is the renderer's work and is not in the figure.
#include <benchmark/benchmark.h>

#include "Global/src/ai/Game.h"
#include "Global/src/camera/ReplayCameraController.h"
#include "Global/src/replay/ReplayBuffer.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "bench/common/FrameStats.h"
#include "tests/system/match/MatchDriver.h"

namespace {

constexpr float kField = 1.0f / 60.0f;

bool IntoAUserReplay(cMatchDriver& driver)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    setup.periodLength = 20;
    driver.Enter(setup);
    if (!driver.InMatch())
        return false;
    for (int n = 0; n < 3000 && !tGame::PlayOn(); ++n)
        driver.RunFrame();
    for (int n = 0; n < 600; ++n)
        driver.RunFrame();
    if (!tReplayInterface::IsPlaybackPossible())
        return false;
    // No pad drives it: the bench moves the playback time itself.
    tReplayCameraController::nReplayPadIndex = -1;
    pTaskManager->NewState(nTS_USERPAUSE, 0xFFFF, 0);
    driver.RunFrame();
    pTaskManager->NewState(nTS_USERREPLAY, 0xFFFF, 0);
    driver.RunFrame();
    return pTaskManager->GetState() == nTS_USERREPLAY && tReplayInterface::bInReplay;
}

void BM_UserReplayFrame(benchmark::State& state)
{
    HoldToOneCore();
    if (!cMatchDriver::StartProgram()) {
        state.SkipWithError("the program did not reach its menus on the test disc");
        return;
    }
    cMatchDriver driver;
    if (!IntoAUserReplay(driver)) {
        state.SkipWithError("the match gave no replay to play");
        return;
    }
    cReplayHandle& handle = tReplayInterface::mHandle;
    handle.Seek(eRS_SeekStart, 0.5f, false);
    for (auto _ : state) {
        handle.Seek(eRS_SeekCur, kField, false);
        if (handle.mpEnd != nullptr && handle.mfPlaybackTime >= handle.mpEnd->mfTime - 0.1f)
            handle.Seek(eRS_SeekStart, 0.5f, false);
        tReplayInterface::UserReplayUpdate(nullptr, 0.0f, kField);
    }
    state.counters["seconds kept"] =
        static_cast<double>(pNewReplayBuffer->fLatestPlaybackTime - pNewReplayBuffer->fEarliestPlaybackTime);
    driver.Leave();
}
BENCHMARK(BM_UserReplayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
