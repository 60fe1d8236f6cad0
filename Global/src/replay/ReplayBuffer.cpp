#include "Global/src/replay/ReplayBuffer.h"

#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"

cReplayBuffer* pNewReplayBuffer = nullptr;

cReplayBuffer::cReplayBuffer()
{
    ResetRecordingState();
}

void cReplayBuffer::ResetRecordingState()
{
    mbPlaybackEnabled = 1;
    mbAlive = 1;
    mpOpenPacket = nullptr;
    mnOpenHandle = 0;
    mbRecording = 0;
    mpFirstFrame = nullptr;
    mpLastFrame = nullptr;
    mfRecordTime = 0.0f;
    mfPlaybackTime = 0.0f;
    mfStartTime = 0.0f;
    mfEndTime = 0.0f;
    mnFramesRecorded = 0;
    mnPacketsStored = 0;
    mnBytesStored = 0;
}

void cReplayBuffer::InitBuffer(unsigned int size)
{
    mpRing = static_cast<unsigned char*>(bMalloc(static_cast<int>(size), 0x10));
    mnRingSize = size;
    // The frame start is the first packet type; every frame begins with one.
    mnFrameStartType = mnNumPacketTypes++;
    mpMarkFrameTask = pTaskManager->CreateTask(MarkFrame, " tReplayBuffer::MarkFrame ", 9, nTS_INGAME);
}

void cReplayBuffer::MarkFrame(tTask*, float, float)
{
    if (pNewReplayBuffer != nullptr && pNewReplayBuffer->mbRecording)
        ++pNewReplayBuffer->mnFramesRecorded;
}
