/*
 * Plays the two sounds that follow the puck: a travel sample begun at its release and a scrape
 * while it slides loose along the boards. GetPuckTravelReferences has to run with the arena's
 * region first, since the other methods use the samples it looks up. StartTravel then starts the
 * whoosh, and Update moves it with the puck until a collision or a new owner ends it, reporting
 * each stage to the replay handler. The Replay methods drive the same active sample from recorded
 * values instead of the live puck.
 */
#include "Global/src/sound/PuckTravelSound.h"

#include <cmath>

#include "Global/src/ai/aipuck.h"
#include "Global/src/gRender/DrawablePuck.h"
#include "Global/src/phobject/CollisionEngine.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSource.h"

float g_fPuckScrapeBoardsDistance = 0.05f;
// Compared with the cosine of the angle between the puck's path and the board's normal: 0.05 lets
// it stray about 3 degrees from parallel.
float g_fPuckScrapeDotProdThreshhold = 0.05f;

namespace {

// The puck's speed that a travel sound's level is measured against.
constexpr float kTravelSpeedScale = 67.0f;
// Below this the puck is barely moving along the boards.
constexpr float kScrapeLeastSpeed = 0.5f;
// A scrape's volume is the puck's speed over this.
constexpr float kScrapeSpeedScale = 10.0f;
constexpr unsigned kFadeMs = 100;

bVector3 PuckVelocity()
{
    const bVector4& v = pPuck->Current().v4Velocity;
    return bVector3(v.x, v.y, v.z);
}

// Accepts a null sample or one without a source, so callers can place a sample right after Play
// without testing it.
void PlaceSource(bSample* sample, const bVector3& pos)
{
    if (sample != nullptr && sample->m_pSource != nullptr)
        sample->m_pSource->SetPosition(pos);
}

// No task manager counts as not in game, so no scrape starts then.
bool InGame()
{
    return pTaskManager != nullptr && pTaskManager->GetState() == nTS_INGAME;
}

// Compares addresses and never reads through sample, so it can be asked about a sample whose
// region may be gone.
bool StillLoaded(const bSample* sample)
{
    if (sample == nullptr || bSnd == nullptr)
        return false;
    for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
        bRegion* region = bSnd->regions[r];
        for (int i = 0; region != nullptr && i < region->NumSamples(); ++i)
            if (region->SampleAt(i) == sample)
                return true;
    }
    return false;
}

float Length(const bVector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

cPuckTravelSound::cPuckTravelSound() {}

cPuckTravelSound::~cPuckTravelSound()
{
    // The manager goes at exit, perhaps after the arena's region went: only
    // a sample that a loaded region still holds is there to stop.
    if (StillLoaded(m_pPuckTravelNormalSample))
        m_pPuckTravelNormalSample->Stop();
    if (StillLoaded(m_pPuckTravelOnFireSample))
        m_pPuckTravelOnFireSample->Stop();
}

void cPuckTravelSound::GetPuckTravelReferences(bRegion* region)
{
    m_bPuckSampleOn = false;
    m_bPBHInitialized = false;
    for (bSample*& s : m_pPuckBoardHitSample)
        s = nullptr;
    m_pLastPuckBoardSample = nullptr;
    m_pActivePuckOnBoardSample = nullptr;
    m_nLastPuckBoardIndex = 0;
    // The travel samples of the last arena belong to its region, which is
    // gone with it.
    m_pPuckTravelNormalSample = nullptr;
    m_pPuckTravelOnFireSample = nullptr;
    m_pActivePuckTravelSample = nullptr;
    if (region == nullptr)
        return;
    m_pPuckTravelNormalSample = region->Sample("pucktravel_02");
    m_pPuckTravelOnFireSample = region->Sample("puckonfire_04");
    static const char* const kBoardNames[NUM_BOARD_SAMPLES] = {"puckboards1", "puckboards2", "puckboards3",
                                                               "puckboards4"};
    // The scrape needs all four samples, as they are played in turn; one missing turns scraping
    // off and leaves the whoosh working.
    bool all = true;
    for (int i = 0; i < NUM_BOARD_SAMPLES; ++i) {
        m_pPuckBoardHitSample[i] = region->Sample(kBoardNames[i]);
        all = all && m_pPuckBoardHitSample[i] != nullptr;
    }
    m_bPBHInitialized = all;
}

void cPuckTravelSound::StartTravel(tReleaseType release, bool onFire)
{
    if (pPuck == nullptr || m_pPuckTravelNormalSample == nullptr || m_pPuckTravelOnFireSample == nullptr)
        return;
    if (m_pActivePuckTravelSample != nullptr)
        m_pActivePuckTravelSample->Stop();
    // At speed 33.5 the level is 0.5. A plain shot then gets pitch 1.3 and volume 1.35, another
    // plain release volume 0.75, and a shot on fire pitch 1.1 and volume 1.3.
    const float level = pPuck->Current().rSpeed / kTravelSpeedScale;
    const bool shot = IsShotRelease(release);
    bSample* sample = m_pPuckTravelNormalSample;
    float volume;
    bool recordedOnFire = false;
    if (onFire && shot) {
        sample = m_pPuckTravelOnFireSample;
        sample->SetPitch(0.6f + level);
        volume = level + 0.8f;
        recordedOnFire = true;
    } else if (onFire) {
        // A release on fire that is no shot keeps the normal sample, so it is recorded as not on
        // fire.
        volume = level + 0.4f;
    } else {
        sample->SetPitch(0.8f + level);
        volume = level + (shot ? 0.85f : 0.25f);
    }
    m_pActivePuckTravelSample = sample;
    sample->Play(volume, 0.0f, 0.0f);
    if (pSoundReplayHandler != nullptr)
        pSoundReplayHandler->StorePuckTravelStart(recordedOnFire, volume);
    m_bPuckSampleOn = true;
}

// Update has checked pPuck before calling. A scrape that is still playing is followed or ended and
// the method returns, so there is one at a time.
void cPuckTravelSound::UpdateBoardScrape()
{
    if (!m_bPBHInitialized)
        return;
    const float speed = pPuck->Current().rSpeed;
    const bool loose = pPuck->pOwner == nullptr;
    if (m_pActivePuckOnBoardSample != nullptr && m_pActivePuckOnBoardSample->IsPlaying()) {
        if (speed >= kScrapeLeastSpeed && loose) {
            // A puck slowing from 5 to 2 takes the scrape from volume 0.5 down to 0.2.
            m_pActivePuckOnBoardSample->SetVolume(speed / kScrapeSpeedScale);
            PlaceSource(m_pActivePuckOnBoardSample, PuckPosition());
        } else {
            m_pActivePuckOnBoardSample->Fade(0.0f, kFadeMs);
            m_pActivePuckOnBoardSample = nullptr;
        }
        // Outside play the scrape is cut at once. One that was just faded has already been let go,
        // so its fade runs on.
        if (m_pActivePuckOnBoardSample != nullptr && !InGame()) {
            m_pActivePuckOnBoardSample->Stop();
            m_pActivePuckOnBoardSample = nullptr;
        }
        return;
    }
    // Written as a negated comparison, so a speed that is not a number is turned away too.
    if (!InGame() || !(speed > kScrapeLeastSpeed) || !loose)
        return;
    const bVector3 pos = PuckPosition();
    const int zone = tCollisionEngine::CalculateCollisionZone(pos, tCollisionEngine::BOARD_ZONE_PROBE_RADIUS);
    if (zone == tCollisionEngine::OPEN_ICE_ZONE)
        return;
    bVector3 normal(0.0f, 0.0f, 0.0f);
    const float distance =
        tCollisionEngine::CalculateBoardContactInformation(normal, pos, zone, tDrawablePuck::rRadius);
    if (distance > g_fPuckScrapeBoardsDistance)
        return;
    const bVector3 velocity = PuckVelocity();
    const float vLength = Length(velocity);
    const float nLength = Length(normal);
    // Both lengths divide the dot product below, so neither may be zero.
    if (vLength <= 0.0f || nLength <= 0.0f)
        return;
    const float dot = (velocity.x * normal.x + velocity.y * normal.y + velocity.z * normal.z) / (vLength * nLength);
    // fabs treats moving toward and away from the boards alike. With normal (0, 1, 0), velocity
    // (10, 0.3, 0) gives about 0.03 and scrapes; (10, 1, 0) gives about 0.1 and does not.
    if (std::fabs(dot) > g_fPuckScrapeDotProdThreshhold)
        return;
    // Takes the samples in rotation. The index starts at 0 and is raised first, so a new arena
    // begins with "puckboards2" and reaches "puckboards1" fourth.
    m_nLastPuckBoardIndex = static_cast<unsigned char>((m_nLastPuckBoardIndex + 1) % NUM_BOARD_SAMPLES);
    m_pActivePuckOnBoardSample = m_pPuckBoardHitSample[m_nLastPuckBoardIndex];
    m_pActivePuckOnBoardSample->Play(speed / kScrapeSpeedScale, 0.0f, 0.0f);
    PlaceSource(m_pActivePuckOnBoardSample, pos);
}

void cPuckTravelSound::Update()
{
    if (pPuck == nullptr)
        return;
    UpdateBoardScrape();
    if (!m_bPuckSampleOn || m_pActivePuckTravelSample == nullptr)
        return;
    if (pPuck->m_nCollidedSinceRelease != 0 || pPuck->pOwner != nullptr) {
        m_pActivePuckTravelSample->Fade(0.0f, kFadeMs);
        // Clearing the flag makes the fade and the replay's stop record happen once for each
        // start; the active pointer stays set.
        m_bPuckSampleOn = false;
        if (pSoundReplayHandler != nullptr)
            pSoundReplayHandler->StorePuckTravelStop();
        return;
    }
    bVector3 pos = PuckPosition();
    PlaceSource(m_pActivePuckTravelSample, pos);
    if (pSoundReplayHandler != nullptr)
        pSoundReplayHandler->StorePuckTravelPosition(pos);
}

void cPuckTravelSound::Pause(bool pause)
{
    // Resuming leaves the whoosh off: the next shot starts it again.
    if (!pause)
        return;
    if (m_pPuckTravelNormalSample != nullptr)
        m_pPuckTravelNormalSample->Pause(true);
    if (m_pPuckTravelOnFireSample != nullptr)
        m_pPuckTravelOnFireSample->Pause(true);
}

void cPuckTravelSound::ReplayStartTravel(bool, float volume)
{
    // The replay always whooshes with the normal sample: the flame is seen,
    // not heard again.
    if (m_pActivePuckTravelSample == nullptr || m_pPuckTravelNormalSample == nullptr)
        return;
    m_pActivePuckTravelSample->Stop();
    // Keeps Update from moving or fading the replayed whoosh by the live puck's state.
    m_bPuckSampleOn = false;
    m_pActivePuckTravelSample = m_pPuckTravelNormalSample;
    m_pActivePuckTravelSample->Play(volume, 0.0f, 0.0f);
}

void cPuckTravelSound::ReplayUpdateTravel(bVector3& pos)
{
    PlaceSource(m_pActivePuckTravelSample, pos);
}

// The pointer is kept, because ReplayStartTravel does nothing without an active sample.
void cPuckTravelSound::ReplayStopTravel()
{
    if (m_pActivePuckTravelSample != nullptr)
        m_pActivePuckTravelSample->Stop();
}
