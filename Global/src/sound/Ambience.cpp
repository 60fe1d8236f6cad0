/*
 * Plays the arena's background sounds from fixed pools of looping and one-shot objects, each timed
 * by its own clock. A loop goes round through waiting, attack, sustain and decay: its clock ends
 * the waiting and the sustain, and the end of a fade ends the other two. A one-shot plays a
 * randomly picked sample whenever its clock runs out. Update has to be called regularly, since it
 * rearms finished clocks and notices finished fades. Cleanup drops the samples and returns the
 * objects to their pools. The goal log at the end is separate and keeps a running record of who
 * scored and when.
 */
#include "Global/src/sound/Ambience.h"

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSource.h"
#include "bWare/inc/bMath.h"

cAmbienceSE g_AmbienceSE;
cGoalTimeKeeper gGoalTimeKeeper;

namespace {

// A one-shot that comes due at once or in the past still waits a moment, so
// that it is not fired again in the same frame it was armed.
constexpr float kShortestOneShotWait = 0.05f;

// centre - spread + a draw in [0, 2 spread): uniform around the centre.
float Around(float centre, float spread)
{
    // A centre of 10 and a spread of 3 give 10 - 3 + [0, 6), so from 7 up to just below 13. A
    // spread larger than the centre can give a negative result.
    return centre - spread + bRandom(2.0f * spread, &bDefaultSeed);
}

// A fresh clock counting seconds of live play only: ambience holds its
// breath in menus, pauses and replays.
tClock* NewInGameClock(tClockCallback callback, void* object)
{
    tClock* clock = new tClock(0.0f, 0.0f, 1.0f, nTS_INGAME, callback, false);
    // The clock keeps a bare pointer to its object, so the object must delete the clock before it
    // goes away itself. The clock does not run until RestartClock gives it a time.
    clock->ulCallbackParam1 = reinterpret_cast<unsigned long>(object);
    return clock;
}

void PlaceAt(bSample* sample, const bVector3& pos)
{
    if (sample->m_pSource != nullptr)
        sample->m_pSource->SetPosition(pos);
}

void DeleteClock(tClock*& clock)
{
    // Deleting null is harmless, so this also suits objects that never had a clock. Clearing the
    // pointer lets a pooled object be set up again.
    delete clock;
    clock = nullptr;
}

} // namespace

// ---- looping objects ----

cAmbienceLooping::~cAmbienceLooping() { DeleteClock(m_pTriggerClock); }

void cAmbienceLooping::ClockCallback(unsigned long object, unsigned long)
{
    reinterpret_cast<cAmbienceLooping*>(object)->Advance();
}

void cAmbienceLooping::SampleCallback(uint32_t reason, uintptr_t, uintptr_t object)
{
    // Other reasons are ignored, so only a fade into silence moves the cycle on from here.
    if (reason == BSAMPLE_CALLBACK_FADED_OUT)
        reinterpret_cast<cAmbienceLooping*>(object)->Advance();
}

// Moves the cycle on by exactly one phase, whether the clock, the sample or Update calls it.
// Sustain and waiting start nothing here; Update sees the finished clock and gives it the length
// of the new phase.
void cAmbienceLooping::Advance()
{
    if (m_pSample == nullptr)
        return;
    // The state moves before the fade: a fade too short to run ends inside
    // Fade, and its end must find the next phase, not start this one again.
    switch (m_state) {
    case eAL_WAITING:
        m_state = eAL_ATTACK;
        m_pSample->Fade(Around(m_fVolumeOn, m_fVolumeOnMod), m_uFadeInTime);
        break;
    case eAL_ATTACK:
        m_state = eAL_SUSTAIN;
        break;
    case eAL_SUSTAIN:
        m_state = eAL_DECAY;
        m_pSample->Fade(Around(m_fVolumeOff, m_fVolumeOffMod), m_uFadeOutTime);
        break;
    case eAL_DECAY:
        m_state = eAL_WAITING;
        break;
    default:
        break;
    }
}

void cAmbienceLooping::Update()
{
    if (m_pSample == nullptr)
        return;
    // The library reports only fades that end in silence: a swell to a
    // sounding volume would hold the cycle in its attack for ever, so the
    // end of a fade is also seen here.
    if ((m_state == eAL_ATTACK || m_state == eAL_DECAY) && m_pSample->m_fFadeUpdateAdjust == 0.0f)
        Advance();
    // The clock runs only while waiting or sustaining. During a fade it stays finished, and when
    // the check above has just ended that fade, the same call rearms it here.
    if (m_pTriggerClock == nullptr || m_pTriggerClock->eStatus != CLOCK_DONE)
        return;
    // The Off values set how long the loop stays quiet and the On values how long it sounds: an on
    // time of 10 with a spread of 2 holds the sustain for 8 to just under 12 seconds.
    if (m_state == eAL_WAITING)
        RestartClock(m_pTriggerClock, Around(m_fFreqOff, m_fFreqOffMod));
    else if (m_state == eAL_SUSTAIN)
        RestartClock(m_pTriggerClock, Around(m_fFreqOn, m_fFreqOnMod));
}

void cAmbienceLooping::Forget()
{
    // The sample is the region's and may already be gone with it: it is not
    // touched again.
    m_pSample = nullptr;
    // With no sample, Advance and Update both return at once, so the object stays idle until it is
    // set up again.
    m_state = eAL_UNKNOWN;
    DeleteClock(m_pTriggerClock);
}

// ---- one-shot objects ----

cAmbienceOneShot::cAmbienceOneShot()
{
    // A sample added without a position then plays at the origin.
    for (bVector3& pos : m_v3SamplePos)
        pos = bVector3(0.0f, 0.0f, 0.0f);
}

cAmbienceOneShot::~cAmbienceOneShot() { DeleteClock(m_pTriggerClock); }

void cAmbienceOneShot::ClockCallback(unsigned long object, unsigned long)
{
    reinterpret_cast<cAmbienceOneShot*>(object)->Fire();
}

void cAmbienceOneShot::Fire()
{
    // A new object has no samples until AddOneShotSample is called, and its clock may run out
    // before that.
    if (m_nOneShotSampleCount <= 0)
        return;
    const int pick = bRandom(m_nOneShotSampleCount, &bDefaultSeed);
    bSample* sample = m_pSample[pick];
    if (sample == nullptr)
        return;
    PlaceAt(sample, m_v3SamplePos[pick]);
    // The variation only adds: a volume of 60 with a variation of 20 plays from 60 up to just
    // below 80, unlike Around, which also goes below its centre.
    sample->Play(m_fVolume + bRandom(m_fVolumeMod, &bDefaultSeed), 0.0f, 0.0f);
}

void cAmbienceOneShot::Update()
{
    if (m_pTriggerClock == nullptr || m_pTriggerClock->eStatus != CLOCK_DONE)
        return;
    // Fire has already run from the clock's callback; this only draws the next wait. A mean of 2
    // with a spread of 3 can draw -1, which becomes the shortest wait.
    float wait = Around(m_fFreq, m_fFreqMod);
    if (wait <= 0.0f)
        wait = kShortestOneShotWait;
    RestartClock(m_pTriggerClock, wait);
}

void cAmbienceOneShot::Forget()
{
    for (bSample*& sample : m_pSample)
        sample = nullptr;
    // A count of 0 makes Fire return before it looks at a sample.
    m_nOneShotSampleCount = 0;
    DeleteClock(m_pTriggerClock);
}

// ---- the manager ----

cAmbienceSE::cAmbienceSE()
{
    // The lists link the array elements themselves, so taking an object from a pool allocates
    // nothing and the array sizes limit how many can be active.
    for (cAmbienceOneShot& o : m_oneShotArray)
        m_unusedOneShotList.AddTail(&o);
    for (cAmbienceLooping& l : m_LoopArray)
        m_unusedLoopList.AddTail(&l);
}

cAmbienceSE::~cAmbienceSE()
{
    // The objects are ours, not the lists': unhook them before the lists go,
    // which would otherwise delete them.
    bList* lists[] = {&m_unusedOneShotList, &m_activeOneShotList, &m_unusedLoopList, &m_activeLoopList};
    for (bList* list : lists)
        while (!list->IsEmpty())
            list->RemoveHead();
}

int cAmbienceSE::CreateLoopingObject(bSample* sample, float freqOn, float freqOnMod, float freqOff, float freqOffMod,
                                     float volumeOn, float volumeOnMod, float volumeOff, float volumeOffMod,
                                     float fadeInSeconds, float fadeOutSeconds, bVector3* pos)
{
    cAmbienceLooping* loop = m_unusedLoopList.GetFirst();
    if (loop == nullptr)
        return 0;
    loop->Remove();
    m_activeLoopList.AddTail(loop);

    loop->m_fFreqOn = freqOn;
    loop->m_fFreqOnMod = freqOnMod;
    loop->m_fFreqOff = freqOff;
    loop->m_fFreqOffMod = freqOffMod;
    loop->m_fVolumeOn = volumeOn;
    loop->m_fVolumeOnMod = volumeOnMod;
    loop->m_fVolumeOff = volumeOff;
    loop->m_fVolumeOffMod = volumeOffMod;
    // Fade times are kept in whole milliseconds: 1.5 seconds becomes 1500, and any fraction of a
    // millisecond is cut off.
    loop->m_uFadeInTime = static_cast<unsigned int>(fadeInSeconds * 1000.0f);
    loop->m_uFadeOutTime = static_cast<unsigned int>(fadeOutSeconds * 1000.0f);
    if (pos != nullptr)
        loop->m_v3Pos = *pos;
    loop->m_pSample = sample;
    DeleteClock(loop->m_pTriggerClock);
    loop->m_pTriggerClock = NewInGameClock(cAmbienceLooping::ClockCallback, loop);
    loop->m_state = eAL_WAITING;
    if (sample != nullptr) {
        sample->m_CallbackFcn = cAmbienceLooping::SampleCallback;
        sample->m_CallbackData = reinterpret_cast<uintptr_t>(loop);
        PlaceAt(sample, loop->m_v3Pos);
        // The sample starts at zero volume and plays on through the cycle, which only fades it up
        // and down. The callback and the state are set beforehand so that they are ready for
        // anything it reports.
        sample->Play(0.0f, 0.0f, 0.0f);
    }
    // The cycle opens with a quiet wait, so its first length comes from the Off values.
    RestartClock(loop->m_pTriggerClock, Around(freqOff, freqOffMod));
    // Returns how many loops are still unused, so 0 comes back both when the pool was empty and
    // when this call took the last one.
    return m_unusedLoopList.CountElements();
}

void cAmbienceSE::CreateOneShotObject(float freq, float freqMod, float volume, float volumeMod)
{
    cAmbienceOneShot* shot = m_unusedOneShotList.GetFirst();
    if (shot == nullptr)
        return;
    shot->Remove();
    shot->m_fFreq = freq;
    shot->m_fFreqMod = freqMod;
    shot->m_fVolume = volume;
    shot->m_fVolumeMod = volumeMod;
    shot->m_nOneShotSampleCount = 0;
    DeleteClock(shot->m_pTriggerClock);
    shot->m_pTriggerClock = NewInGameClock(cAmbienceOneShot::ClockCallback, shot);
    float wait = Around(freq, freqMod);
    if (wait <= 0.0f)
        wait = kShortestOneShotWait;
    RestartClock(shot->m_pTriggerClock, wait);
    // AddOneShotSample fills the object remembered here, so its samples must be added before the
    // next one-shot is created.
    m_pLastOneShotCreated = shot;
    m_activeOneShotList.AddTail(shot);
}

void cAmbienceSE::AddOneShotSample(bSample* sample, bVector3* pos)
{
    cAmbienceOneShot* shot = m_pLastOneShotCreated;
    if (shot == nullptr || shot->m_nOneShotSampleCount >= cAmbienceOneShot::MAX_SAMPLES)
        return;
    const int slot = shot->m_nOneShotSampleCount++;
    shot->m_pSample[slot] = sample;
    if (pos != nullptr)
        shot->m_v3SamplePos[slot] = *pos;
}

void cAmbienceSE::Update()
{
    for (cAmbienceOneShot* o = m_activeOneShotList.GetFirst(); o != nullptr; o = m_activeOneShotList.GetNextOf(o))
        o->Update();
    for (cAmbienceLooping* l = m_activeLoopList.GetFirst(); l != nullptr; l = m_activeLoopList.GetNextOf(l))
        l->Update();
}

void cAmbienceSE::Pause(bool pause)
{
    // Only the samples need pausing, as the clocks already stand still outside live play.
    for (cAmbienceOneShot* o = m_activeOneShotList.GetFirst(); o != nullptr; o = m_activeOneShotList.GetNextOf(o))
        for (int i = 0; i < o->m_nOneShotSampleCount; ++i)
            if (o->m_pSample[i] != nullptr)
                o->m_pSample[i]->Pause(pause);
    for (cAmbienceLooping* l = m_activeLoopList.GetFirst(); l != nullptr; l = m_activeLoopList.GetNextOf(l))
        if (l->m_pSample != nullptr)
            l->m_pSample->Pause(pause);
}

void cAmbienceSE::Cleanup()
{
    while (cAmbienceOneShot* o = m_activeOneShotList.GetFirst()) {
        // An object can be linked in only one list at a time, so it leaves the active list before
        // it joins the unused one. That also brings the loop to its end.
        o->Remove();
        o->Forget();
        m_unusedOneShotList.AddTail(o);
    }
    while (cAmbienceLooping* l = m_activeLoopList.GetFirst()) {
        l->Remove();
        l->Forget();
        m_unusedLoopList.AddTail(l);
    }
    // Otherwise a later AddOneShotSample would fill an object that is back in the pool.
    m_pLastOneShotCreated = nullptr;
}

// ---- goal log ----

void cGoalTimeKeeper::LogGoal(int side)
{
    if (m_nNumGoals >= MAX_GOALS || side < 0 || side > 1)
        return;
    const int g = m_nNumGoals;
    cDBGame* db = cDBGame::mDBGameInstance;
    // Without game data the goal is logged as one of the first period.
    const int period = db != nullptr && db->GetGameData() != nullptr ? db->GetGameData()->period : 1;
    int time = 0;
    if (const tGameClock* clock = tGame::pGameClock)
        time = static_cast<int>(static_cast<float>(period - 1) * clock->m_fPeriodLen * clock->m_fDisplayRatio) +
               (2 - clock->m_nDisplayMinutes) * 60 + (60 - clock->m_nDisplaySeconds);
    m_nTime[g] = time;
    m_nSide[g] = side;
    m_nPeriod[g] = period;
    m_nSideScoredLast = side;
    m_nSideScoredOnLast = side == 0 ? 1 : 0;
    m_nScore[side] += 1;
    // Keeps the current goal difference as each side sees it: after two goals for side 0 and one
    // for side 1 it holds 1 and -1.
    m_nBiggestLead[side] += 1;
    m_nBiggestLead[1 - side] -= 1;
    m_nCurrentGoal = g;
    m_nNumGoals = g + 1;
}
