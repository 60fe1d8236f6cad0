// The whole frame of a match in live play: a computer-against-computer match
// on the test disc, started and entered as the program does, headless, with
// everything drawn: the match step and the sides' play, physics, animation,
// the arena, the crowd, the people, shadows, puck and nets at 512 x 448 from
// the fixed camera over the side boards (tests/system/match/SideBoardsCamera.h),
// through the display lists, VU1 and the software GS on one core.
//
// Every task of the frame runs inside a stopwatch wrapped round its own
// function, and the end of the main loop's pass (the vertical blank's
// handlers) inside another; the frame's time is all of them. Frames outside
// live play run between the timed ones. The report gives the median, 90th
// percentile and worst frame in microseconds, the median of the thread's
// own processor time (the frame's time on a machine busy with other work),
// and the median of each task that costs at least 20 us, named by the task
// ("t:" and its name), so that the frame's time can be laid at the door of
// the match logic, physics, animation, the display-list build or the
// drawing. The second run sends
// the GS nothing, so that the difference is what the rasteriser costs. The
// threaded runs draw the GS's screen bands on 2 and 4 more threads, the game
// staying on its one core; a frame's drawing may still go on while the next
// frame's tasks run, as far as the GS lets it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bList.h"
#include "host/dma/GifPath.h"
#include "host/ee/ee.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsBands.h"
#include "host/gs/GsTexel.h"
#include "bench/common/FrameStats.h"
#include "bench/common/ReferenceLoop.h"
#include "tests/system/match/MatchDriver.h"
#include "tests/system/match/SideBoardsCamera.h"
#include "tests/system/spine/SpineSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each task's own function and its time in the frame being run.
struct tTimedTask {
    tTask* task;
    tTaskFunction func;
    std::string name;
    double seconds;
};
std::vector<tTimedTask> gTimed;

void TimedTask(tTask* task, float time, float dt)
{
    for (tTimedTask& timed : gTimed)
        if (timed.task == task) {
            const Clock::time_point start = Clock::now();
            timed.func(task, time, dt);
            timed.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            return;
        }
}

// Tasks come and go with the match's states; every active one not yet
// wrapped is wrapped before each frame. A task destroyed and its slot used
// again by another is found by its function.
void WrapTasks()
{
    for (bNode* node = pTaskManager->ActiveList->GetHead(); node != pTaskManager->ActiveList->EndOfList();
         node = node->GetNext()) {
        tTask* task = static_cast<tTask*>(node);
        if (task->func == TimedTask)
            continue;
        auto same = std::find_if(gTimed.begin(), gTimed.end(), [task](const tTimedTask& t) { return t.task == task; });
        if (same != gTimed.end())
            *same = {task, task->func, task->szName, 0.0};
        else
            gTimed.push_back({task, task->func, task->szName, 0.0});
        task->func = TimedTask;
    }
}

bool MatchOver() { return pTheGame == nullptr || tGame::eGeneralPlayState == GPS_POST_GAME; }

// The thread's own processor time: on a machine shared with other work the
// frame's clock time also counts the while it waited for the core.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One pass of the main loop, timed: its tasks and the end of the pass.
double RunTimedFrame(double* blank, double* processor = nullptr)
{
    const double processorStart = ThreadSeconds();
    WrapTasks();
    for (tTimedTask& timed : gTimed)
        timed.seconds = 0.0;
    FilmFromTheSideBoards();
    RunFrames(1);
    const Clock::time_point start = Clock::now();
    eeMainLoopShouldExit();
    *blank = std::chrono::duration<double>(Clock::now() - start).count();
    double seconds = *blank;
    for (const tTimedTask& timed : gTimed)
        seconds += timed.seconds;
    if (processor != nullptr)
        *processor = ThreadSeconds() - processorStart;
    return seconds;
}

// Enters a match with everything drawn and plays into its first live play,
// two seconds on so that the players have spread out of the faceoff.
bool EnterMatch(cMatchDriver& driver)
{
    tMatchSetup setup;
    setup.computerPlay = true;
    setup.drawPeople = true;
    // Long periods: the bench should seldom see an intermission.
    setup.periodLength = 20;
    driver.Enter(setup);
    if (!driver.InMatch())
        return false;
    double blank;
    for (int n = 0; n < 3000 && !tGame::PlayOn(); ++n)
        RunTimedFrame(&blank);
    for (int n = 0; n < 120; ++n)
        RunTimedFrame(&blank);
    return tGame::PlayOn() || !MatchOver();
}

void DiscardGif(const void*, int, int) {}

// A measured frame, kept out of line so that an instruction counter can be
// told to count inside it alone (valgrind's --toggle-collect).
[[gnu::noinline]] double RunMeasuredFrame(double* blank, double* processor)
{
    return RunTimedFrame(blank, processor);
}

// The cores the process may use, as it started.
const cpu_set_t& StartingCores()
{
    static const cpu_set_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            CPU_SET(sched_getcpu(), &set);
        return set;
    }();
    return cores;
}

// The program, started once for every run: each run goes on in the match
// the last one left. Null (with the run skipped) when it did not start.
cMatchDriver* Driver(benchmark::State& state)
{
    static cMatchDriver* driver = nullptr;
    if (driver == nullptr && !cMatchDriver::StartProgram()) {
        state.SkipWithError("the program did not reach its menus on the test disc");
        return nullptr;
    }
    if (driver == nullptr)
        driver = new cMatchDriver();
    return driver;
}

// Runs frames until one was live play from its start to its end, entering
// the next match when one ends; false (the run skipped) when none reached
// live play.
bool RunLiveFrame(benchmark::State& state, cMatchDriver& driver, double* seconds, double* blank, double* processor)
{
    for (;;) {
        if (MatchOver()) {
            driver.Leave();
            if (!EnterMatch(driver)) {
                state.SkipWithError("the next match did not reach live play");
                return false;
            }
        }
        const bool live = tGame::PlayOn();
        *seconds = RunMeasuredFrame(blank, processor);
        if (live && tGame::PlayOn())
            return true;
    }
}

// `raster` false: the GS is sent nothing while measured; `rasterWarmUp`
// false: nor on the way into the match (quicker to start under a counter).
// `threads`: the GS's drawing threads.
void MatchFrame(benchmark::State& state, bool raster, bool rasterWarmUp = true, int threads = 1)
{
    // A thread starts with its starter's cores: the drawing threads start
    // before this one is held to its core, on all of the process's.
    pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &StartingCores());
    gsSetDrawingThreads(threads);
    HoldToOneCore();
    cMatchDriver* driver = Driver(state);
    if (driver == nullptr)
        return;
    const GifSink previous = raster ? nullptr : gifPathSetSink(DiscardGif);
    const bool drawnOnTheWayIn = !raster && rasterWarmUp;
    if (drawnOnTheWayIn)
        gifPathSetSink(previous);
    if (!driver->InMatch() && !EnterMatch(*driver)) {
        if (!raster)
            gifPathSetSink(previous);
        gsSetDrawingThreads(1);
        state.SkipWithError("the match did not reach live play");
        return;
    }
    if (drawnOnTheWayIn)
        gifPathSetSink(DiscardGif);
    std::vector<double> frames, blanks, processor;
    std::map<std::string, std::vector<double>> tasks;
    const GsBandsStats waitsBefore = gsBandsStats();
    const uint64_t copiesBefore = gsTexelCopiesMade();
    cReferenceLoop reference;
    for (auto _ : state) {
        double seconds = 0.0, blank = 0.0, ownSeconds = 0.0;
        if (!RunLiveFrame(state, *driver, &seconds, &blank, &ownSeconds))
            break;
        state.SetIterationTime(seconds);
        // The reference loop between frames, on the frame's own core and
        // under the same load, untimed by the frame.
        if (frames.size() % 8 == 0)
            reference.Sample();
        frames.push_back(seconds * 1e6);
        blanks.push_back(blank * 1e6);
        processor.push_back(ownSeconds * 1e6);
        std::map<std::string, double> frame;
        for (const tTimedTask& timed : gTimed)
            frame[timed.name] += timed.seconds * 1e6;
        for (const auto& [name, us] : frame)
            tasks[name].push_back(us);
    }
    if (!raster)
        gifPathSetSink(previous);
    if (threads > 1 && !frames.empty()) {
        // The drawing threads' waits a frame, by cause.
        const GsBandsStats after = gsBandsStats();
        const double n = static_cast<double>(frames.size());
        state.counters["w:asked"] = static_cast<double>(after.asked - waitsBefore.asked) / n;
        state.counters["w:memory"] = static_cast<double>(after.memory - waitsBefore.memory) / n;
        state.counters["w:state"] = static_cast<double>(after.state - waitsBefore.state) / n;
        state.counters["w:alone"] = static_cast<double>(after.alone - waitsBefore.alone) / n;
        state.counters["w:rings"] = static_cast<double>(after.rings - waitsBefore.rings) / n;
        state.counters["w:shared"] = static_cast<double>(after.shared - waitsBefore.shared) / n;
        state.counters["w:fences"] = static_cast<double>(after.fences - waitsBefore.fences) / n;
        state.counters["w:narrow_fences"] = static_cast<double>(after.narrowFences - waitsBefore.narrowFences) / n;
        state.counters["w:wakes"] = static_cast<double>(after.wakes - waitsBefore.wakes) / n;
        // Host writes, self-reading primitives and CLUT loads queued behind
        // fences in place of a wait.
        state.counters["q:writes"] = static_cast<double>(after.queuedWrites - waitsBefore.queuedWrites) / n;
        state.counters["q:cluts"] = static_cast<double>(after.queuedCluts - waitsBefore.queuedCluts) / n;
        state.counters["q:alone"] = static_cast<double>(after.queuedAlone - waitsBefore.queuedAlone) / n;
        state.counters["w:waited_us"] = static_cast<double>(after.waitNanoseconds - waitsBefore.waitNanoseconds) / n / 1000.0;
        state.counters["primitives"] = static_cast<double>(after.primitives - waitsBefore.primitives) / n;
        // Where the drawing time went, a frame: the kicking thread drawing on
        // its own and helping, every drawing thread's stripes together, and the
        // longest stripe of each batch handed over (the critical path).
        auto us = [&](uint64_t GsBandsStats::*field) {
            return static_cast<double>(after.*field - waitsBefore.*field) / n / 1000.0;
        };
        state.counters["d:alone_us"] = us(&GsBandsStats::aloneNanoseconds);
        state.counters["d:help_us"] = us(&GsBandsStats::helpNanoseconds);
        state.counters["d:stripes_us"] = us(&GsBandsStats::drawNanoseconds);
        state.counters["d:busiest_us"] = us(&GsBandsStats::busiestStripeNanoseconds);
        state.counters["d:idle_us"] = us(&GsBandsStats::idleNanoseconds);
        state.counters["d:idle_held_us"] = us(&GsBandsStats::idleHeldNanoseconds);
        state.counters["d:idle_fenced_us"] = us(&GsBandsStats::idleFencedNanoseconds);
        // Stripes left with work in them: at a fence, or for a CLUT copy.
        state.counters["d:fence_stops"] = static_cast<double>(after.fenceStops - waitsBefore.fenceStops) / n;
        state.counters["d:clut_stops"] = static_cast<double>(after.clutStops - waitsBefore.clutStops) / n;
        state.counters["d:parts"] = static_cast<double>(after.queuedParts - waitsBefore.queuedParts) / n;
        state.counters["d:helped_parts"] = static_cast<double>(after.helpedParts - waitsBefore.helpedParts) / n;
    }
    // Textures copied for the texel fetch a frame, by every drawing thread
    // together (each copy serves them all): those written since their last
    // copy are copied again.
    if (raster && !frames.empty())
        state.counters["copies"] = static_cast<double>(gsTexelCopiesMade() - copiesBefore) / static_cast<double>(frames.size());
    // What the frame drew is in memory before the next run goes on in it.
    gsSetDrawingThreads(1);
    state.counters["median_us"] = Median(frames);
    reference.Report(state, Median(frames));
    state.counters["p90_us"] = Percentile(frames, 0.9);
    state.counters["worst_us"] = Percentile(frames, 1.0);
    state.counters["processor_median_us"] = Median(processor);
    state.counters["t:(end of pass)"] = Median(blanks);
    for (auto& [name, times] : tasks) {
        // A task that ran in only some of the frames counts 0 in the others.
        times.resize(frames.size(), 0.0);
        const double median = Median(times);
        if (median >= 20.0)
            state.counters["t:" + name] = median;
    }
}

void BM_MatchFrame(benchmark::State& state) { MatchFrame(state, true); }
void BM_MatchFrameNoRaster(benchmark::State& state) { MatchFrame(state, false); }

BENCHMARK(BM_MatchFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_MatchFrameNoRaster)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
void BM_MatchFrameThreads(benchmark::State& state) { MatchFrame(state, true, true, static_cast<int>(state.range(0))); }
BENCHMARK(BM_MatchFrameThreads)->Arg(2)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
// One thread against N on the same stretch of play: the runs above each go
// on where the last left the match, so their frames differ in what they
// show (a frame of the crowd and all ten players against one of the ice),
// and on a machine shared with other work the load moves between them too.
// Here the thread count changes every few frames, so both counts see the
// same play under the same load; the first frame after each change is not
// counted (drawing threads just started, or a frame with no drawing of the
// last one's left to overlap). Reported: each count's median and 90th
// percentile and their ratio, N threads over one (the scaling's inverse).
// Live-play frames in blocks of kBlock, alternately of two kinds: `use`
// sets up kind 0 or 1 before each block, whose first frame is not counted.
// False when the match did not reach live play.
bool AlternatingFrames(benchmark::State& state, const std::function<void(int)>& use, std::vector<double> (&frames)[2],
                       std::vector<double> (&processor)[2], cReferenceLoop& reference)
{
    constexpr int kBlock = 6;
    use(0);
    cMatchDriver* driver = Driver(state);
    if (driver == nullptr)
        return false;
    if (!driver->InMatch() && !EnterMatch(*driver)) {
        state.SkipWithError("the match did not reach live play");
        return false;
    }
    int block = 0, inBlock = 0;
    for (auto _ : state) {
        if (inBlock == kBlock) {
            inBlock = 0;
            block ^= 1;
            use(block);
        }
        double seconds = 0.0, blank = 0.0, ownSeconds = 0.0;
        if (!RunLiveFrame(state, *driver, &seconds, &blank, &ownSeconds))
            break;
        state.SetIterationTime(seconds);
        if (inBlock++ != 0) {
            frames[block].push_back(seconds * 1e6);
            processor[block].push_back(ownSeconds * 1e6);
        }
        if ((frames[0].size() + frames[1].size()) % 8 == 0)
            reference.Sample();
    }
    use(0);
    return !frames[0].empty() && !frames[1].empty();
}

// Each kind's median and 90th percentile, as <name>_median_us and _p90_us.
void ReportKinds(benchmark::State& state, const std::vector<double> (&frames)[2], const std::string& first,
                 const std::string& second)
{
    state.counters[first + "_median_us"] = Median(frames[0]);
    state.counters[first + "_p90_us"] = Percentile(frames[0], 0.9);
    state.counters[second + "_median_us"] = Median(frames[1]);
    state.counters[second + "_p90_us"] = Percentile(frames[1], 0.9);
}

void MatchFrameScaling(benchmark::State& state, int threads)
{
    std::vector<double> frames[2], processor[2];
    cReferenceLoop reference;
    const auto use = [threads](int block) {
        // The drawing threads start on every core the process has; the
        // game's thread goes back to its own once they have.
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &StartingCores());
        gsSetDrawingThreads(block ? threads : 1);
        HoldToOneCore();
    };
    if (!AlternatingFrames(state, use, frames, processor, reference))
        return;
    ReportKinds(state, frames, "one", "n");
    const double one = Median(frames[0]), many = Median(frames[1]);
    state.counters["n_over_one"] = many / one;
    // The game's thread's own processor time in the threaded frames: near
    // n_median_us, the frame waits for that thread, not for the drawing.
    state.counters["n_processor_median_us"] = Median(processor[1]);
    reference.Report(state, one);
}
void BM_MatchFrameScaling(benchmark::State& state) { MatchFrameScaling(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_MatchFrameScaling)->Arg(2)->Arg(3)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1200);

// The texel fetch with its copies of textures and without, on one core, on
// the same stretch of play and under the same load: each kind's median and
// 90th percentile, and the ratio of the medians.
void BM_MatchFrameCopies(benchmark::State& state)
{
    std::vector<double> frames[2], processor[2];
    cReferenceLoop reference;
    const auto use = [](int block) {
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &StartingCores());
        gsSetDrawingThreads(1);
        HoldToOneCore();
        gsTexelUseCopies(block ? GS_COPIES_NONE : GS_COPIES_WORTHWHILE);
    };
    if (!AlternatingFrames(state, use, frames, processor, reference))
        return;
    ReportKinds(state, frames, "copies", "none");
    const double with = Median(frames[0]), without = Median(frames[1]);
    state.counters["copies_over_none"] = with / without;
    reference.Report(state, with);
}
BENCHMARK(BM_MatchFrameCopies)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1200);

// For instruction counts: nothing drawn from the start, fewer frames.
void BM_MatchFrameNoRasterAtAll(benchmark::State& state) { MatchFrame(state, false, false); }
BENCHMARK(BM_MatchFrameNoRasterAtAll)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
