// The match logic of one frame of live play: the match step (the play flow,
// both sides thinking and picking plays, every player running his decision
// script and acting on it, the puck's rules) and the physics step, in a
// computer-against-computer match on the test disc, started and entered as
// the program does, headless.
//
// Whole frames run as the task manager runs them, so that the scene moves
// on exactly as in a match; only the two tasks are timed, each inside a
// stopwatch wrapped round its own function. Frames outside live play
// (faceoff set-up, stoppages, cinematics) run between the timed ones. The
// thread is held on one core. The report gives the median, 90th percentile
// and worst frame in microseconds over a minute of live play, the step's
// and the physics' medians, and the passes, shots and goals of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bench/common/FrameStats.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A task whose own function runs inside a stopwatch.
struct tTimedTask {
    tTask* task = nullptr;
    tTaskFunction func = nullptr;
    double seconds = 0.0;  // in the frame being run
};
tTimedTask gStep;
tTimedTask gPhysics;

void RunTimed(tTimedTask& timed, tTask* task, float time, float dt)
{
    const Clock::time_point start = Clock::now();
    timed.func(task, time, dt);
    timed.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

void TimedStep(tTask* task, float time, float dt) { RunTimed(gStep, task, time, dt); }
void TimedPhysics(tTask* task, float time, float dt) { RunTimed(gPhysics, task, time, dt); }

// The match's tasks are made when it is entered; wrap them once each match.
bool Wrap(tTimedTask& timed, const char* name, tTaskFunction wrapper)
{
    timed.task = FindTask(name);
    if (timed.task == nullptr)
        return false;
    if (timed.task->func != wrapper) {
        timed.func = timed.task->func;
        timed.task->func = wrapper;
    }
    return true;
}

// What the sides did while the bench ran, so that the report shows two
// sides playing hockey rather than standing about.
struct tPlayCount {
    long passes = 0;
    long shots = 0;
    long goals = 0;
};

int CountPlay(void* object, tEvent* event)
{
    tPlayCount& count = *static_cast<tPlayCount*>(object);
    if (event->m_type == ET_PASSRELEASED)
        ++count.passes;
    else if (event->m_type == ET_SHOT)
        ++count.shots;
    else if (event->m_type == ET_GOAL)
        ++count.goals;
    return 0;
}

bool MatchOver() { return pTheGame == nullptr || tGame::eGeneralPlayState == GPS_POST_GAME; }

// Enters a match and plays into its first live play, two seconds on so
// that the players have spread out of the faceoff.
bool EnterMatch(cMatchDriver& driver)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    // Long periods: the bench should seldom see an intermission.
    setup.periodLength = 20;
    driver.Enter(setup);
    if (!driver.InMatch() || !Wrap(gStep, "Call basic AI", TimedStep) ||
        !Wrap(gPhysics, " Update physics ", TimedPhysics))
        return false;
    if (!driver.RunUntil([] { return tGame::PlayOn(); }, 3000))
        return false;
    for (int n = 0; n < 120; ++n)
        driver.RunFrame();
    return true;
}

void BM_MatchLogicFrame(benchmark::State& state)
{
    HoldToOneCore();
    if (!cMatchDriver::StartProgram()) {
        state.SkipWithError("the program did not reach its menus on the test disc");
        return;
    }
    static cMatchDriver* driver = new cMatchDriver();
    if (!driver->InMatch() && !EnterMatch(*driver)) {
        state.SkipWithError("the match did not reach live play");
        return;
    }
    std::vector<double> frames, steps, physics;
    tPlayCount played;
    tEventHandlerNode* counter = pEventManager->AddEventHandler(CountPlay, &played, 1000, -1, 1);
    for (auto _ : state) {
        // Runs frames until one was live play from its start to its end.
        for (;;) {
            if (MatchOver()) {
                driver->Leave();
                if (!EnterMatch(*driver)) {
                    state.SkipWithError("the next match did not reach live play");
                    pEventManager->RemoveEventHandler(counter);
                    return;
                }
            }
            const bool live = tGame::PlayOn();
            gStep.seconds = gPhysics.seconds = 0.0;
            // The frame alone: the driver's own bookkeeping (the flow, the
            // pictures it samples) is not wanted here.
            RunFrames(1);
            if (live && tGame::PlayOn())
                break;
        }
        state.SetIterationTime(gStep.seconds + gPhysics.seconds);
        frames.push_back((gStep.seconds + gPhysics.seconds) * 1e6);
        steps.push_back(gStep.seconds * 1e6);
        physics.push_back(gPhysics.seconds * 1e6);
    }
    pEventManager->RemoveEventHandler(counter);
    state.counters["passes"] = static_cast<double>(played.passes);
    state.counters["shots"] = static_cast<double>(played.shots);
    state.counters["goals"] = static_cast<double>(played.goals);
    state.counters["median_us"] = Median(frames);
    state.counters["p90_us"] = Percentile(frames, 0.9);
    state.counters["worst_us"] = Percentile(frames, 1.0);
    state.counters["step_median_us"] = Median(steps);
    state.counters["physics_median_us"] = Median(physics);
}
BENCHMARK(BM_MatchLogicFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace
