// One playable sound: a sound of a loaded bank, or a file streamed from the
// disc. A sample holds at most one voice at a time, turns its float volume,
// pan and pitch into the driver's values, fades, and reports when it is
// ready, stopped or faded out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bSound/src/Psx2/bSoundData.h"

struct bVoice;
class bSource;
class SlotPool;

// Reasons a sample's callback is called with.
enum {
    BSAMPLE_CALLBACK_READY = 4,      // a queued stream has loaded
    BSAMPLE_CALLBACK_STOPPED = 8,
    BSAMPLE_CALLBACK_FADED_OUT = 32, // a fade ended at 0, or a short fade was done at once
};

// The sample and the private data are pointer-sized: callers hand objects
// through them.
typedef void (*bSampleCallback)(uint32_t reason, uintptr_t sample, uintptr_t privateData);

constexpr int BSAMPLE_NAME_SIZE = 32;
constexpr float BSAMPLE_MAX_VOLUME = 16383.0f;

class bSample {
public:
    bSample();
    explicit bSample(char sampleType);
    // Stops the sample as Stop does (a locked voice is given up too) and
    // forgets it in every group and in its source.
    virtual ~bSample();

    // Objects live in the "bSoundSamples" pool, made once.
    static void Initialize(int numSlots);
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p);

    void Initialize(const char* sampleName, const char* bankName);
    void Initialize(bSampleCallback callback, uintptr_t privateData);
    void Initialize(bSample* sample);  // name, bank name and category
    void SetName(const char* name);
    void SetBankName(const char* bankName);
    const char* GetName() const { return m_Name; }
    void SetCategory(uint32_t category) { m_Category = category; }
    void Cleanup() {}

    // The voice entry, or null when no channels were free.
    bVoice* Play(float fVolume, float fPan, float fPitch);
    bVoice* Play(const char* sampleName, uint32_t offset, uint32_t size);
    void Stop();
    void Pause(bool pause);
    bool IsPlaying();
    float GetVolume();
    void SetVolume(float volume);
    // nLength in milliseconds; a fade of a frame or two is done at once.
    void Fade(float volume, unsigned nLength);
    void SetPitch(float pitch);
    void SetAzimuth(unsigned short azimuth);
    int GetChannels();
    void LockVoice();
    void Update();
    void InitializeSource();

    uint16_t CalcVolume(float volume);
    uint32_t CalcPitch(float pitch);
    static int8_t CalcPan(float pan);

    const BSOUND_SAMPLE_DATA_EX* m_pSampleDataEx;
    uint32_t m_nFlags;
    uint32_t m_SampleRate;
    uint8_t m_bPrebuffered;
    uint8_t m_bQueue;
    bVoice* m_pVoice;
    uint32_t m_Offset;
    uint32_t m_Size;
    float m_fCurrentVolume;
    float m_fScaleVolume;
    float m_fFadeTargetVolume;
    float m_fFadeUpdateAdjust;
    float m_fCurrentPan;
    float m_fCurrentPitch;
    bSampleCallback m_CallbackFcn;
    uintptr_t m_CallbackData;
    char m_Name[BSAMPLE_NAME_SIZE];
    char m_BankName[BSAMPLE_NAME_SIZE];
    uint16_t m_VolumeBeforeMuting;
    uint8_t m_Muted;
    uint8_t m_Paused;
    uint32_t m_Category;
    char m_Type;  // 0 a bank sample; a streamed one otherwise
    uint8_t m_VoiceLock;
    uint8_t m_VoiceLockPlaying;
    uint16_t m_SampleID;
    bSource* m_pSource;
    char m_DefaultName[BSAMPLE_NAME_SIZE];

private:
    void Construct(char sampleType);
    // Stops and gives up the voice as Stop does; the destructor's form first
    // drops the voice lock.
    void StopVoice();
    void Callback(uint32_t reason);
    void SetDriverVolume(float volume);
    static SlotPool* Pool;
};

// A streamed sample, which can also be loaded without starting.
class bSampleStream : public bSample {
public:
    bSampleStream() = default;
    explicit bSampleStream(char sampleType) : bSample(sampleType) {}
    // Sets name, offset and size when given (non-zero), then plays with the
    // stream loaded but not started; the ready callback tells when it has.
    bVoice* Queue(const char* streamFileName, uint32_t offset, uint32_t size);
};
