/*
 * Holds a driver voice for one sound and turns float volume, pan and pitch into the driver's
 * integer values. Play takes channels and a bVoice when the sample has none and keeps them in
 * m_pVoice; SetVolume, Fade, Pause and Update do nothing while that pointer is null. Stop gives
 * both back unless LockVoice has reserved them. Update moves a running fade on by one step per
 * call and reports once when a queued stream has loaded. Callbacks run inside these calls and may
 * stop or restart the sample, so its state is settled before each of them.
 */
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSoundLog.h"

#include <cmath>
#include <cstring>
#include <new>

#include "bSound/src/Psx2/bDriverPS2.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSource.h"
#include "bSound/src/Psx2/bVoiceMgr.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

SlotPool* bSample::Pool = nullptr;

namespace {

// A fade of less than two frames is not worth gliding.
constexpr unsigned SHORTEST_FADE_MS = 33;
// Fade counts its steps with this, taking one Update call per 60 Hz frame; Update called at
// another rate makes fades last longer or shorter than asked.
constexpr float MS_PER_UPDATE = 16.67f;
constexpr uint16_t SAMPLE_ID = 0xFFFA;

// The driver's 16-bit value of a scaled volume; whatever the float is,
// the conversion stays defined.
uint16_t Truncate16(float v)
{
    // The negated test also sends NaN to 0, which v <= 0 would let through.
    if (!(v > 0.0f))
        return 0;
    if (v >= 4294967296.0f)
        return 0xFFFF;
    // Drops the fraction and keeps the low 16 bits: 8191.5 becomes 8191, 65537 becomes 1.
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<double>(v)));
}

// The driver takes a rate as a signed hertz count. Pitches and rates come
// from the disc's sample records, so a product beyond that (an infinite or
// huge pitch) is held at the largest rate, and one of no meaning (an
// infinite pitch on a rate of 0) sounds at none.
constexpr uint32_t MAX_DRIVER_RATE = 0x7FFFFFFF;

uint32_t RateFrom(float hertz)
{
    if (!(hertz > 0.0f))
        return 0;
    // The bound is 2^31 because a float cannot hold 0x7FFFFFFF exactly; the largest float below it
    // still fits the signed range.
    if (hertz >= 2147483648.0f)
        return MAX_DRIVER_RATE;
    return static_cast<uint32_t>(hertz);
}

} // namespace

bSample::bSample() { Construct(0); }

bSample::bSample(char sampleType) { Construct(sampleType); }

void bSample::Construct(char sampleType)
{
    m_pSampleDataEx = nullptr;
    m_nFlags = 0;
    m_SampleRate = 0;
    m_bPrebuffered = 0;
    m_bQueue = 0;
    m_pVoice = nullptr;
    m_Offset = 0;
    m_Size = 0;
    m_fCurrentVolume = 1.0f;
    m_fScaleVolume = 1.0f;
    m_fFadeTargetVolume = 0.0f;
    m_fFadeUpdateAdjust = 0.0f;
    m_fCurrentPan = 0.0f;
    m_fCurrentPitch = 0.0f;
    m_CallbackFcn = nullptr;
    m_CallbackData = 0;
    std::memset(m_Name, 0, sizeof m_Name);
    std::memset(m_BankName, 0, sizeof m_BankName);
    m_VolumeBeforeMuting = 0;
    m_Muted = 0;
    m_Paused = 0;
    m_Category = CT_SFX;
    m_Type = sampleType;
    m_VoiceLock = 0;
    m_VoiceLockPlaying = 0;
    m_SampleID = SAMPLE_ID;
    m_pSource = nullptr;
    std::memset(m_DefaultName, 0, sizeof m_DefaultName);
}

bSample::~bSample()
{
    // With the lock still set, Stop would keep the channels and the voice entry pointing at a dead
    // sample.
    m_VoiceLock = 0;
    Stop();
    bSnd->ForgetSampleInGroups(this);
    if (m_pSource) {
        // The source was built by placement new in bMalloc memory, so it is destroyed by hand and
        // freed with bFree, not deleted.
        m_pSource->~bSource();
        bFree(m_pSource);
        m_pSource = nullptr;
    }
}

void bSample::Initialize(int numSlots)
{
    // Slots have the size of bSampleStream so that bank samples, streams and chains can share one
    // pool.
    if (!Pool)
        Pool = bNewSlotPool(static_cast<int>(sizeof(bSampleStream)), numSlots, "bSoundSamples", 0);
}

void* bSample::operator new(size_t size) noexcept
{
    // As operator new is noexcept, a null from here skips the constructor and makes the new
    // expression null; callers must test for it.
    if (!Pool || size > sizeof(bSampleStream))
        return nullptr;
    return bOMalloc(Pool);
}

void bSample::operator delete(void* p)
{
    if (p)
        bFree(Pool, p);
}

void bSample::Initialize(const char* sampleName, const char* bankName)
{
    SetName(sampleName);
    SetBankName(bankName);
}

void bSample::Initialize(bSampleCallback callback, uintptr_t privateData)
{
    m_CallbackFcn = callback;
    m_CallbackData = privateData;
}

void bSample::Initialize(bSample* sample)
{
    SetName(sample->m_Name);
    SetBankName(sample->m_BankName);
    m_Category = sample->m_Category;
}

void bSample::SetName(const char* name) { bSnd_CopyName(m_Name, name, BSAMPLE_NAME_SIZE); }

void bSample::SetBankName(const char* bankName) { bSnd_CopyName(m_BankName, bankName, BSAMPLE_NAME_SIZE); }

int bSample::GetChannels()
{
    // The exact comparison keeps "_STREAMS" (2 channels) apart from "_STREAM" (1), while any name
    // that begins with "_MOVIE" counts as stereo. Other names with a leading underscore take no
    // channels.
    if (std::strcmp(m_BankName, "_STREAMS") == 0 || std::strncmp(m_BankName, "_MOVIE", 6) == 0)
        return 2;
    if (std::strcmp(m_BankName, "_STREAM") == 0)
        return 1;
    if (m_BankName[0] == '_')
        return 0;
    return bSnd_GetPatchChannels(m_BankName, m_Name);
}

uint16_t bSample::CalcVolume(float volume)
{
    // A bank sample is also scaled by its patch's own volume, a streamed one is not. A patch
    // volume of 16383 gives 1.0, so volume 0.5 in a category at 1.0 comes to 8191.
    const float patch = m_Type ? 1.0f : bSnd_GetPatchVolume(m_BankName, m_Name) / BSAMPLE_MAX_VOLUME;
    return Truncate16(BSAMPLE_MAX_VOLUME * volume * patch * bSnd->GetCategoryVolume(m_Category));
}

uint32_t bSample::CalcPitch(float pitch)
{
    const uint32_t rate = m_Type ? m_SampleRate : bSnd_GetPatchPitch(m_BankName, m_Name);
    // Pitch is an offset around 0, and equal steps up and down are reciprocal: at 22050 Hz, +1
    // gives 44100 and -1 gives 11025. A rate of 0 stays 0 at every pitch.
    if (pitch > 0.0f)
        return RateFrom(std::floor((1.0f + pitch) * static_cast<float>(rate)));
    if (pitch < 0.0f)
        return RateFrom(std::floor(static_cast<float>(rate) / (1.0f - pitch)));
    return rate < MAX_DRIVER_RATE ? rate : MAX_DRIVER_RATE;
}

int8_t bSample::CalcPan(float pan)
{
    // Pans beyond the -0.5..0.5 range are held at the sides rather than
    // wrapping round to the other one.
    float p = 255.0f * pan;
    if (!(p > -127.0f))
        p = -127.0f;
    if (p > 127.0f)
        p = 127.0f;
    // The fraction is dropped towards the centre: a pan of 0.25 is 63.75 and becomes 63, and 0.5
    // is held at 127.
    return static_cast<int8_t>(static_cast<int>(p));
}

void bSample::Callback(uint32_t reason)
{
    if (m_CallbackFcn)
        m_CallbackFcn(reason, reinterpret_cast<uintptr_t>(this), m_CallbackData);
}

void bSample::SetDriverVolume(float volume)
{
    bSnd_SetVoiceVolume(m_pVoice->m_VoiceId, CalcVolume(volume));
}

bVoice* bSample::Play(float fVolume, float fPan, float fPitch)
{
    // Lets Update report the next queued load; without this only the first one would be announced.
    m_bPrebuffered = 0;
    if (m_pVoice && bSnd_GetIsChannelBusy(m_pVoice->m_VoiceId))
        bSnd_VoiceStop(m_pVoice->m_VoiceId);
    if (!m_pVoice) {
        const int channels = GetChannels();
        const uint16_t channel = bSnd_LockChannels(channels);
        if (channel == BSND_ERR_NO_STREAM)
            return nullptr;
        m_pVoice = bVoiceMgr::GetVoice(channel, this);
        if (!m_pVoice) {
            // The channels are already locked, so they must go back when no voice entry is free,
            // or they would stay taken with no owner.
            bSnd_UnlockChannels(channel, channels);
            return nullptr;
        }
    }
    m_fCurrentVolume = fVolume;
    m_fCurrentPan = fPan;
    m_fCurrentPitch = fPitch;

    const uint16_t channel = m_pVoice->m_VoiceId;
    const uint32_t rate = CalcPitch(fPitch);
    if ((m_nFlags & BSOUND_FLAG_POSITIONED) && m_pSource) {
        // A positioned sample sounds as loud as its distance allows,
        // whatever volume it was asked for.
        m_pSource->Update();
        // The source's Update has to come first, since volume and azimuth are both read from it
        // here; fPan is not used on this path.
        const uint16_t volume = CalcVolume(m_pSource->m_volume);
        if (m_bQueue)
            bSnd_VoiceQueue(m_BankName, m_Name, static_cast<int>(rate), volume, m_pSource->m_azimuth, m_Offset,
                            m_Size, channel);
        else
            bSnd_VoicePlay(m_BankName, m_Name, static_cast<int>(rate), volume, m_pSource->m_azimuth, m_Offset,
                           m_Size, channel);
    } else {
        const uint16_t volume = CalcVolume(fVolume);
        const int8_t pan = CalcPan(fPan);
        // The queue call takes an azimuth, so the pan is converted for it, while the play call
        // gets the pan itself.
        if (m_bQueue)
            bSnd_VoiceQueue(m_BankName, m_Name, static_cast<int>(rate), volume, bSnd_PanToAzimuth(pan), m_Offset,
                            m_Size, channel);
        else
            bSnd_VoicePlay(m_BankName, m_Name, static_cast<int>(rate), volume, pan, m_Offset, m_Size, channel);
    }
    m_VoiceLockPlaying = 1;
    bSoundLog::Add(BSOUNDLOG_SAMPLE_START, 0, channel, m_Name, m_BankName);
    return m_pVoice;
}

bVoice* bSample::Play(const char* sampleName, uint32_t offset, uint32_t size)
{
    SetName(sampleName);
    m_Offset = offset;
    m_Size = size;
    return Play(m_fCurrentVolume, 0.0f, 0.0f);
}

bVoice* bSampleStream::Queue(const char* streamFileName, uint32_t offset, uint32_t size)
{
    if (streamFileName)
        SetName(streamFileName);
    // A 0 keeps the offset of an earlier call, unlike Play with a name, which sets offset and size
    // outright.
    if (offset)
        m_Offset = offset;
    if (size)
        m_Size = size;
    // The flag outlives this call: later Play calls on this sample queue as well while it is set.
    m_bQueue = 1;
    return Play(m_fCurrentVolume, 0.0f, 0.0f);
}

void bSample::Stop()
{
    if (!m_pVoice)
        return;
    m_VoiceLockPlaying = 0;
    const uint16_t channel = m_pVoice->m_VoiceId;
    if (bSnd_GetIsChannelBusy(channel))
        bSnd_VoiceStop(channel);
    if (!m_VoiceLock) {
        // The channel count is worked out again from the names, so they must not change to a sound
        // with another count while a voice is held.
        bSnd_UnlockChannels(channel, GetChannels());
        bVoiceMgr::ReleaseVoice(m_pVoice);
        m_pVoice = nullptr;
    }
    // The voice is already given up here, so a listener may call Play again at once. A sample that
    // had no voice reports nothing.
    bSnd->notifyClient(BSOUND_MSG_SAMPLE_STOPPED, reinterpret_cast<uintptr_t>(this));
    Callback(BSAMPLE_CALLBACK_STOPPED);
}

void bSample::Pause(bool pause)
{
    if (!m_pVoice || !bSnd_GetIsChannelBusy(m_pVoice->m_VoiceId))
        return;
    if (pause)
        bSnd_VoicePause(m_pVoice->m_VoiceId);
    else
        bSnd_VoiceResume(m_pVoice->m_VoiceId);
}

bool bSample::IsPlaying() { return m_pVoice && bSnd_GetIsChannelBusy(m_pVoice->m_VoiceId); }

float bSample::GetVolume()
{
    if (!m_pVoice)
        return 0.0f;
    // This is the driver's level, not m_fCurrentVolume, which is the value before patch and
    // category scaling.
    return bSnd_GetVoiceVolume(m_pVoice->m_VoiceId) / BSAMPLE_MAX_VOLUME;
}

void bSample::SetVolume(float volume)
{
    if (!m_pVoice)
        return;
    m_fCurrentVolume = volume;
    SetDriverVolume(volume);
}

void bSample::Fade(float volume, unsigned nLength)
{
    if (!m_pVoice)
        return;
    if (nLength >= SHORTEST_FADE_MS) {
        // The change per Update call: from 1.0 to 0.0 in 1000 ms is about 60 updates, so roughly
        // -0.0167 each.
        const float step = (volume - m_fCurrentVolume) / (static_cast<float>(nLength) / MS_PER_UPDATE);
        // A fade with no way to go would never report its end, and whoever
        // waits for it (a tune fading out) would wait for ever: it ends now.
        if (step != 0.0f) {
            m_fFadeTargetVolume = volume;
            m_fFadeUpdateAdjust = step;
            return;
        }
    }
    // This path reports FADED_OUT whatever the target is, while a gliding fade reports it only on
    // reaching 0.
    m_fCurrentVolume = volume;
    SetDriverVolume(volume);
    Callback(BSAMPLE_CALLBACK_FADED_OUT);
}

void bSample::Update()
{
    if (!m_pVoice)
        return;
    if (m_fFadeUpdateAdjust != 0.0f) {
        m_fCurrentVolume += m_fFadeUpdateAdjust;
        // The test follows the sign of the step, because the last step seldom lands exactly on the
        // target; the volume is then set to the target itself.
        const bool reached = m_fFadeUpdateAdjust > 0.0f ? m_fCurrentVolume >= m_fFadeTargetVolume
                                                        : m_fCurrentVolume <= m_fFadeTargetVolume;
        bool fadedOut = false;
        if (reached) {
            m_fCurrentVolume = m_fFadeTargetVolume;
            m_fFadeUpdateAdjust = 0.0f;
            fadedOut = m_fCurrentVolume == 0.0f;
        }
        SetDriverVolume(m_fCurrentVolume);
        if (fadedOut)
            Callback(BSAMPLE_CALLBACK_FADED_OUT);
        // The callback may have stopped the sample.
        if (!m_pVoice)
            return;
    }
    if (m_CallbackFcn && !m_bPrebuffered && bSnd_GetIsVoiceQueued(m_pVoice->m_VoiceId)) {
        // Set before anyone is told: a Play made from the callback clears it again for its own
        // load.
        m_bPrebuffered = 1;
        bSnd->notifyClient(BSOUND_MSG_SAMPLE_READY, reinterpret_cast<uintptr_t>(this));
        Callback(BSAMPLE_CALLBACK_READY);
    }
}

void bSample::SetPitch(float pitch)
{
    if (m_pVoice)
        bSnd_SetVoicePitch(m_pVoice->m_VoiceId, static_cast<int>(CalcPitch(pitch)));
    // Kept even without a voice, because bSampleChain::Chain reads it; a later Play replaces it
    // with its own pitch.
    m_fCurrentPitch = pitch;
}

void bSample::SetAzimuth(unsigned short azimuth)
{
    if (m_pVoice)
        bSnd_SetVoiceAzimuth(m_pVoice->m_VoiceId, azimuth);
}

void bSample::LockVoice()
{
    // The lock stays set even if no channel is free now, so the voice a later Play obtains is kept
    // by Stop.
    m_VoiceLock = 1;
    if (m_pVoice)
        return;
    const int channels = GetChannels();
    const uint16_t channel = bSnd_LockChannels(channels);
    if (channel == BSND_ERR_NO_STREAM)
        return;
    m_pVoice = bVoiceMgr::GetVoice(channel, this);
    if (!m_pVoice)
        bSnd_UnlockChannels(channel, channels);
}

void bSample::InitializeSource()
{
    if (m_pSource || !m_pSampleDataEx || !(m_pSampleDataEx->nFlags & BSOUND_FLAG_POSITIONED))
        return;
    m_pSource = new (bMalloc(sizeof(bSource), 0)) bSource(this);
}
