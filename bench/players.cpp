// The players' share of a match frame: six skaters and a goalie a side
// skating about the rink through the real match step (the puck's rules, each
// side getting ready, movement states, thinking, the animation logic of those
// seen and the skating step), then the whole frame with them as the task
// manager runs it (clocks, the match step, posing from the test disc's
// animations, the physics step and the posted events).
//
// A stand-in for the decision scripts gives every skater, each frame, the
// desire to hold a point of his own that walks round the rink, so the scene
// keeps moving, turning and meeting. The desire does the rest as in play:
// the steering with its avoidance and pressure, the reactions and the
// skating machine, all inside the timed part; handing out the points sits
// outside it.
//
// The passing case plays the puck about: the home side's carrier passes to
// a team-mate (or shoots when near the net he attacks) through the computer
// pass and shot, and the away side shadows the lanes to block them, so the
// pass, the reception, the shot and the blocks are paid for in the frame.
//
// The goalies' case keeps both goalies in their crease logic with the match
// clock running while a skater of each side in turn shoots wrist shots at
// the other side's net from fixed spots, so that the goalie's positioning,
// his reading of each shot and his save are paid for in the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "Global/src/animation/Animator.h"
#include "Global/src/inventory/Inventory.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bStrings.h"
#include "host/iop/iop.h"
#include "bench/common/AnimatorOnDisc.h"
#include "Global/src/ai/net.h"
#include "tests/Global/ai/Scene.h"

namespace {

constexpr int kSkatersASide = 6;
constexpr float kSkatingSpeed = 8.0f;

// The disc's package and trees, the managers and the scene.
struct Match {
    tAnimatorOnDisc disc;
    aitest::Scene* scene = nullptr;
    int frame = 0;

    Match()
    {
        if (!disc.loaded)
            return;
        scene = new aitest::Scene(kSkatersASide, 7);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kSkatersASide; ++i)
                aitest::Scene::SkateOff(*scene->skaters[side][i], kSkatingSpeed,
                                        side == 0 ? 0x4000 : 0xC000);
        // One of them carries the puck, so that the carrier's side of the
        // decisions (deke checks, where he looks) is paid for too.
        scene->skaters[0][0]->PickupPuck(scene->puck, false);
        // A second of play first: everybody up to speed and spread out.
        for (int i = 0; i < 60; ++i)
            Steer(), scene->Frame();
    }

    ~Match() { delete scene; }

    // Each skater is told to hold his own point on an ellipse inside the
    // boards, a quarter-turn round every four seconds; the point runs ahead
    // of him, so he never arrives and stops.
    void Steer()
    {
        ++frame;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kSkatersASide; ++i) {
                tSkater& s = *scene->skaters[side][i];
                const unsigned short around =
                    static_cast<unsigned short>(frame * 68 + (side * kSkatersASide + i) * 5461);
                s.m_vDesiredXY = bVector2(9.0f * bCos(around), 20.0f * bSin(around));
                s.m_eCurrentDesire |= D_STAY_IN_RING;
                s.m_bCheckReactions = true;
            }
    }
};

// How many skaters are still skating (over 1 m/s) at the end, so that a
// scene that has jammed against the boards shows in the report, and how many
// are under a skating machine, forwards or backwards, so that one that lost
// the decision path shows too.
void CountSkating(benchmark::State& state, const Match& match)
{
    int skating = 0, forwards = 0, backwards = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kSkatersASide; ++i) {
            tSkater& s = *match.scene->skaters[side][i];
            skating += s.Current().fSpeed > 1.0f;
            forwards += s.m_eCurrentStateMachine == SM_FORWARDSKATING;
            backwards += s.m_eCurrentStateMachine == SM_BACKWARDSKATING;
        }
    state.counters["skating"] = skating;
    state.counters["carried"] = match.scene->puck->pOwner != nullptr;
    state.counters["forwards"] = forwards;
    state.counters["backwards"] = backwards;
}

bool Loaded(benchmark::State& state, const Match& match)
{
    if (match.scene == nullptr)
        state.SkipWithError("the test disc's package or trees did not load");
    return match.scene != nullptr;
}

using Clock = std::chrono::steady_clock;

// The match step alone, in a frame that goes on to pose and move everybody
// so that the next step finds the scene a frame on.
void BM_MatchStepFourteenSkating(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    const float dt = aitest::Scene::FRAME;
    // The rest of the frame's two big parts, for comparison (microseconds a
    // frame in the report).
    double posing = 0.0, physics = 0.0;
    for (auto _ : state) {
        match.Steer();
        tClockManager::Update(nullptr, 0.0f, dt);
        const Clock::time_point start = Clock::now();
        MainGameLoop(nullptr, 0.0f, dt);
        const Clock::time_point stepped = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stepped - start).count());
        for (int i = 0; i < match.scene->NumPeople(); ++i)
            match.scene->Person(i)->Animate();
        const Clock::time_point posed = Clock::now();
        tPhysicsEngine::Update(nullptr, 0.0f, dt);
        const Clock::time_point moved = Clock::now();
        tEventManager::SendAllPostedEvents(nullptr, 0.0f, dt);
        posing += std::chrono::duration<double, std::micro>(posed - stepped).count();
        physics += std::chrono::duration<double, std::micro>(moved - posed).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["posing_us"] = frames > 0.0 ? posing / frames : 0.0;
    state.counters["physics_us"] = frames > 0.0 ? physics / frames : 0.0;
    CountSkating(state, match);
}
BENCHMARK(BM_MatchStepFourteenSkating)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Whole frames as the task manager runs them, each after `play` has told
// everybody what to do (outside the timing).
void TimeWholeFrames(benchmark::State& state, Match& match, const std::function<void()>& play)
{
    for (auto _ : state) {
        play();
        const Clock::time_point start = Clock::now();
        match.scene->Frame();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    CountSkating(state, match);
}

// The whole frame as the task manager runs it.
void BM_WholeFrameFourteenSkating(benchmark::State& state)
{
    Match match;
    if (!Loaded(state, match))
        return;
    TimeWholeFrames(state, match, [&match] { match.Steer(); });
}
BENCHMARK(BM_WholeFrameFourteenSkating)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The home side moves the puck on: its carrier passes after a short hold,
// to the team-mate he picks, or shoots when he is within range of the net
// he attacks; a loose puck goes to the nearest home skater, and after a
// goal the puck is back at centre ice, so that play never stalls. The away side guards the home skaters man for man, shadowing the
// lanes between the carrier and them, and goes down in a lane a pass takes.
struct PassingMatch : Match {
    static constexpr int kHoldFrames = 40;
    static constexpr float kShootingRange = 12.0f;
    int held = 0;
    int passes = 0, shots = 0, blocks = 0;
    bool down[kSkatersASide] = {};

    PassingMatch()
    {
        if (scene == nullptr)
            return;
        // The hardest sides: the away side blocks whatever it may.
        pTheGame->nDifficultyLevel = 20;
        for (int i = 0; i < kSkatersASide; ++i)
            scene->skaters[1][i]->m_pGuardTarget = scene->skaters[0][i];
    }

    tSkater* Carrier()
    {
        for (int i = 0; i < kSkatersASide; ++i)
            if (scene->skaters[0][i]->HasPuck())
                return scene->skaters[0][i];
        return nullptr;
    }

    // Outside the timed part: who is told to do what this frame.
    void Play()
    {
        Steer();
        // A goal (or any stoppage) would end the play for good: the puck
        // goes back to centre ice, live, as if dropped there.
        if (tGame::ePlaySubState != PSS_GAME_PLAY) {
            tGame::ePlaySubState = PSS_GAME_PLAY;
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
            scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
            scene->puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (int i = 0; i < kSkatersASide; ++i) {
            tSkater& d = *scene->skaters[1][i];
            if (!(d.m_eCurrentDesire & D_BLOCKPASS)) {
                d.m_eCurrentDesire |= D_BLOCKPASS;
                d.m_pDesireClock->Reset(0.0f, 5.0f, 1.0f);
                d.m_pDesireClock->Start();
            }
            const bool blocking = d.m_eCurrentAction == A_BLOCKPASS;
            blocks += blocking && !down[i];
            down[i] = blocking;
        }
        tSkater* carrier = Carrier();
        if (carrier == nullptr) {
            held = 0;
            if (scene->puck->pOwner == nullptr && !scene->puck->IsPassInProgress() && !scene->puck->ShotReleased())
                Nearest().PickupPuck(scene->puck, false);
            return;
        }
        if (carrier->m_eCurrentAction != A_NONE || ++held < kHoldFrames)
            return;
        held = 0;
        tNet* net = carrier->GetTheirNet();
        const bVector4& at = carrier->Current().a.v4Position;
        const bVector2 goal = net != nullptr ? net->GetPositionVector2() : bVector2(0.0f, 100.0f);
        // In range and in front of the goal line he shoots; a shot that does
        // not start (no angle on the net) turns into a pass.
        if (std::hypot(goal.x - at.x, goal.y - at.y) < kShootingRange && std::fabs(at.y) < std::fabs(goal.y)) {
            carrier->InitiateWristShot();
            if (carrier->m_eCurrentAction == A_WRISTSHOT) {
                ++shots;
                return;
            }
        }
        // He picks his receiver himself, as a computer carrier does.
        carrier->m_pPassTarget = nullptr;
        carrier->StartCompPass(false, false, false);
        passes += carrier->m_eCurrentAction == A_PASSING;
    }

    tSkater& Nearest()
    {
        tSkater* best = scene->skaters[0][0];
        float bestD = 1e9f;
        const bVector4& puck = scene->puck->Current().v4Position;
        for (int i = 0; i < kSkatersASide; ++i) {
            const bVector4& at = scene->skaters[0][i]->Current().a.v4Position;
            const float d = std::hypot(at.x - puck.x, at.y - puck.y);
            if (d < bestD) {
                bestD = d;
                best = scene->skaters[0][i];
            }
        }
        return *best;
    }
};

// The whole frame with the puck passed, shot and blocked.
void BM_WholeFramePassingAndShooting(benchmark::State& state)
{
    PassingMatch match;
    if (!Loaded(state, match))
        return;
    TimeWholeFrames(state, match, [&match] { match.Play(); });
    state.counters["passes"] = match.passes;
    state.counters["shots"] = match.shots;
    state.counters["blocks"] = match.blocks;
}
BENCHMARK(BM_WholeFramePassingAndShooting)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both goalies in their crease logic, the clock running; every
// kShotEvery frames a skater of one side, then of the other, takes the puck
// at one of a few spots about 10 m from the net he attacks and shoots a
// wrist shot at it. A shot that ends a play (a goal, a frozen puck) puts the
// play back live, as the next faceoff would.
struct GoalieMatch : Match {
    static constexpr int kShotEvery = 90;
    static constexpr int kHoldFrames = 8;
    static constexpr int kSpots = 4;
    int sinceShot = 0;
    int shooterSide = 0;
    int spot = 0;
    tSkater* shooter = nullptr;
    int shots = 0, goals = 0, caught = 0, saving = 0;
    bool wasSaving[2] = {};

    GoalieMatch()
    {
        if (scene == nullptr)
            return;
        scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
        scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
        tGame::pGameClock->Start();
        for (tGoalie* g : scene->goalies)
            g->InitiateOnIceLogic();
    }

    void Play()
    {
        Steer();
        if (tGame::ePlaySubState != PSS_GAME_PLAY) {
            ++goals;
            tGame::ePlaySubState = PSS_GAME_PLAY;
            tGame::pGameClock->Start();
        }
        for (int side = 0; side < 2; ++side) {
            tGoalie& g = *scene->goalies[side];
            if (g.m_eCurrentDesire == D_NONE && g.m_eCurrentAction == A_NONE)
                g.m_eCurrentDesire = D_GOALIE_LOGIC;
            const bool now = g.m_eCurrentAction == A_THROWSAVE;
            saving += now && !wasSaving[side];
            wasSaving[side] = now;
            if (g.HasPuck()) {
                // A caught puck goes back into play from centre ice.
                ++caught;
                scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
                scene->puck->Teleport(bVector3(0.0f, 0.0f, 0.0f));
                g.InitiateCreaseMovement(true);
            }
        }
        if (shooter != nullptr && shooter->HasPuck() && sinceShot == kHoldFrames) {
            shooter->m_eCurrentDesire &= ~D_STAY_IN_RING;
            shooter->InitiateWristShot();
            shots += shooter->m_eCurrentAction == A_WRISTSHOT;
        }
        if (++sinceShot < kShotEvery)
            return;
        sinceShot = 0;
        NextShooter();
    }

    // The next shooter stands at his spot, facing the net, with the puck.
    void NextShooter()
    {
        shooterSide = 1 - shooterSide;
        spot = (spot + 1) % kSpots;
        shooter = scene->skaters[shooterSide][0];
        const float d = static_cast<float>(scene->teams[shooterSide].m_nDirection);
        static const float xs[kSpots] = {-3.0f, 0.0f, 3.0f, 6.0f};
        const float x = xs[spot], y = d * (23.831f - 9.5f);
        aitest::Scene::Place(*shooter, x, y, bATan(-x, d * 23.831f - y), ANM_STAND);
        if (scene->puck->pOwner != nullptr)
            scene->puck->ClearOwner(RT_KNOCKEDLOOSE);
        const bVector3 blade = shooter->GetStickBladeInWorldSpace();
        scene->puck->Teleport(bVector3(blade.x, blade.y, 0.0f));
        scene->puck->Current().v4Velocity = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
        shooter->PickupPuck(scene->puck, false);
        scene->puck->m_pPossessionClock->counter = 5.0f;
    }
};

// The whole frame with both goalies reading and saving shots.
void BM_WholeFrameGoaliesSaving(benchmark::State& state)
{
    GoalieMatch match;
    if (!Loaded(state, match))
        return;
    TimeWholeFrames(state, match, [&match] { match.Play(); });
    state.counters["shots"] = match.shots;
    state.counters["saves_started"] = match.saving;
    state.counters["caught"] = match.caught;
    state.counters["stoppages"] = match.goals;
}
BENCHMARK(BM_WholeFrameGoaliesSaving)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Full computer play: twelve skaters and two goalies on their own from a
// puck dropped at centre ice. Each skater with nothing to do takes the
// match's script brain's idea or, between frames, a stand-in's (forwards
// after the puck, defencemen guarding), and plays it through his desires:
// the interrupting decisions, checks, pokes, passes, shots and the skating
// tail. After a stoppage the puck is dropped again at centre ice.
void BM_WholeFrameComputerPlay(benchmark::State& state)
{
    tAnimatorOnDisc disc;
    if (!disc.loaded) {
        state.SkipWithError("the test disc's package or trees did not load");
        return;
    }
    aitest::Scene scene(kSkatersASide, 11);
    scene.ComputerPlay();
    tGame::pGameClock->Start();
    auto play = [&scene] {
        scene.DropAgainAfterStoppage();
        scene.GiveIdeas();
    };
    for (int i = 0; i < 120; ++i)
        play(), scene.Frame();
    int carried = 0;
    for (auto _ : state) {
        play();
        const Clock::time_point start = Clock::now();
        scene.Frame();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        carried += scene.puck->pOwner != nullptr;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["carried_share"] = frames > 0.0 ? carried / frames : 0.0;
}
BENCHMARK(BM_WholeFrameComputerPlay)->UseManualTime()->Unit(benchmark::kMicrosecond);
