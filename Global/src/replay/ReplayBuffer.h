// The replay ring buffer: every recorded object stores its packets here
// during live play, one frame after another.
#pragma once

class tTask;

// Size of the ring made at start-up.
constexpr unsigned int nReplayBufferSize = 512000;

class cReplayBuffer {
public:
    // Playback enabled and alive, nothing open, not recording, no frames.
    cReplayBuffer();
    cReplayBuffer(const cReplayBuffer&) = delete;
    cReplayBuffer& operator=(const cReplayBuffer&) = delete;

    // Allocates the ring, registers the frame-start packet type and creates
    // the task that marks the start of each recorded frame.
    void InitBuffer(unsigned int size);
    // Back to the state of a fresh buffer; the ring itself is kept.
    void ResetRecordingState();

    static void MarkFrame(tTask* task, float time, float dt);

    int mbPlaybackEnabled;
    int mbAlive;
    void* mpOpenPacket;
    int mnOpenHandle;
    int mbRecording;
    void* mpFirstFrame;
    void* mpLastFrame;
    float mfRecordTime;
    float mfPlaybackTime;
    float mfStartTime;
    float mfEndTime;
    int mnFramesRecorded;
    int mnPacketsStored;
    int mnBytesStored;

    unsigned char* mpRing = nullptr;
    unsigned int mnRingSize = 0;
    int mnFrameStartType = -1;
    int mnNumPacketTypes = 0;
    tTask* mpMarkFrameTask = nullptr;
};

extern cReplayBuffer* pNewReplayBuffer;
