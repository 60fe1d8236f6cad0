/*
 * Marks stretches of the recording so that the ring's writer spares them, and moves playback
 * cursors over the marked frames. A frame's mnLockId is a mask: bit 1 for the live recording and
 * one bit for each lock that holds the frame. LockBuffer picks a dead lock, which seeks a live
 * handle to the start and marks frames from there; UnlockBuffer opens a handle on the same bit and
 * clears it. Init must come first, since it gives the locks their bits. The buffer's
 * mnNumFramesLocked has to change together with the masks.
 */
#include "Global/src/replay/LockedReplayManager.h"

#include "Global/src/replay/ReplayBuffer.h"

cLockedReplayManager* pReplayLocker = nullptr;

namespace {

// A frame can be in several sets at once: mask 11 is in sets 1, 2 and 8.
bool InSet(const tFrameHeader* frame, int lockId)
{
    return (frame->mnLockId & lockId) != 0;
}

const tFrameHeader* FirstInSet(const cReplayBuffer* buffer, int lockId)
{
    const tFrameHeader* f = buffer->Head();
    while (f != nullptr && !InSet(f, lockId))
        f = buffer->Next(f);
    return f;
}

// Walks the whole chain, because a set may consist of several separate runs.
const tFrameHeader* LastInSet(const cReplayBuffer* buffer, int lockId)
{
    const tFrameHeader* last = nullptr;
    for (const tFrameHeader* f = buffer->Head(); f != nullptr; f = buffer->Next(f))
        if (InSet(f, lockId))
            last = f;
    return last;
}

}  // namespace

void cReplayHandle::OpenLocked(cReplayBuffer* buffer, int lockId)
{
    if (lockId == 0)
        lockId = nReplayLiveLock;
    if (lockId == nReplayLiveLock || (pReplayLocker != nullptr && pReplayLocker->Carries(lockId))) {
        mpBuffer = buffer;
        mnLockId = lockId;
        mbIsDone = false;
    }
    // Without a buffer the old bounds stay, but the handle's other methods do nothing with them.
    if (buffer == nullptr)
        return;
    mpStart = FirstInSet(buffer, lockId);
    mpEnd = nullptr;
    if (mpStart != nullptr) {
        // The end of the set's first unbroken run; none when the run reaches
        // the newest frame.
        for (const tFrameHeader* f = mpStart; f != nullptr;) {
            const tFrameHeader* next = buffer->Next(f);
            if (next != nullptr && !InSet(next, lockId)) {
                mpEnd = f;
                break;
            }
            f = next;
        }
    }
    // Kept in the buffer, not the handle, so the handle opened last decides the mode.
    buffer->mbReadLockedMode = lockId != nReplayLiveLock;
    buffer->mnOpenHandle = 1;
}

void cReplayHandle::Seek(eReplaySeek mode, float value, bool allowBelowFloor)
{
    if (mpBuffer == nullptr) {
        mfPlaybackTime = -1.0f;
        return;
    }
    switch (mode) {
    case eRS_SeekAbs:
        mfPlaybackTime = value;
        break;
    case eRS_SeekStart:
        mfPlaybackTime = (mpStart != nullptr ? mpStart->mfTime : 0.0f) + value;
        break;
    case eRS_SeekEnd:
        // mpEnd is null while the set's run reaches the newest frame; the value then counts from 0
        // before the clamps below.
        mfPlaybackTime = (mpEnd != nullptr ? mpEnd->mfTime : 0.0f) + value;
        break;
    case eRS_SeekCur:
        mfPlaybackTime += value;
        if (mfPlaybackTime <= 0.0f)
            mfPlaybackTime = 0.0f;
        break;
    }
    // The floor comes first and the set's bounds have the last word. For a set from 40 to 46 and a
    // faceoff at 60, a seek to 42 is raised to 60 and then pulled back to 46; with allowBelowFloor
    // it stays at 42.
    if (!allowBelowFloor && mfPlaybackTime <= mpBuffer->mfLastFaceoffTime)
        mfPlaybackTime = mpBuffer->mfLastFaceoffTime;
    ValidateTime();
}

void cReplayHandle::ValidateTime()
{
    if (mpBuffer == nullptr)
        return;
    const tFrameHeader* first = FirstInSet(mpBuffer, mnLockId);
    if (first == nullptr)
        return;
    const tFrameHeader* last = LastInSet(mpBuffer, mnLockId);
    if (mfPlaybackTime < first->mfTime)
        mfPlaybackTime = first->mfTime;
    if (mfPlaybackTime > last->mfTime)
        mfPlaybackTime = last->mfTime;
}

void cReplayHandle::SetPlaySpeed(float speed)
{
    if (mpBuffer != nullptr)
        mfPlaybackSpeed = speed;
}

void cReplayHandle::Play()
{
    if (mpBuffer == nullptr)
        return;
    mfPlaybackSpeed = 1.0f;
    mbIsDone = false;
}

void cReplayHandle::Update(float, float dt, bool allowBelowFloor)
{
    if (mpBuffer == nullptr)
        return;
    mfPlaybackTime += mfPlaybackSpeed * dt;
    // Written as a negation so that a time that is not a number also ends at the newest frame.
    if (!(mfPlaybackTime < mpBuffer->fLatestPlaybackTime)) {
        mfPlaybackTime = mpBuffer->fLatestPlaybackTime;
        mbIsDone = true;
    }
    if (!allowBelowFloor && mfPlaybackTime <= mpBuffer->mfLastFaceoffTime)
        mfPlaybackTime = mpBuffer->mfLastFaceoffTime;
    bool atEnd = false;
    // The buffer holds the time within the lock set and returns the one it used, so the cursor
    // cannot drift past the set's end.
    mfPlaybackTime = mpBuffer->SetPlaybackTime(mfPlaybackTime, mnLockId, &atEnd);
    if (atEnd)
        mbIsDone = true;
}

int cReplayHandle::LockTo(float endTime, int lockId)
{
    // The cap is tested once, up front: with 399 frames locked, a lock of 100 more still goes
    // through.
    if (mpBuffer == nullptr || mpBuffer->mnNumFramesLocked >= gnMaxFramesLocked)
        return 0;
    // From the frame just before the playback time, so that the time itself
    // can be played.
    tFrameHeader* frame = mpBuffer->Head();
    while (frame != nullptr) {
        // With frames at 1.0, 1.1 and 1.2 and a playback time of 1.15 this stops at 1.1.
        const tFrameHeader* next = mpBuffer->Next(frame);
        if (next == nullptr || !(next->mfTime < mfPlaybackTime))
            break;
        frame = const_cast<tFrameHeader*>(next);
    }
    int count = 0;
    for (; frame != nullptr; frame = mpBuffer->Next(frame)) {
        // Frames the writer has moved round lose the live bit, and a new lock passes over them.
        if (!InSet(frame, nReplayLiveLock))
            continue;
        if (frame->mfTime > endTime)
            break;
        // A mask below 2 has no lock yet. Later locks on the same frame do not count it again.
        if (frame->mnLockId < 2)
            ++mpBuffer->mnNumFramesLocked;
        frame->mnLockId = static_cast<int16_t>(frame->mnLockId | lockId);
        ++count;
    }
    return count;
}

void cReplayHandle::Unlock()
{
    if (mpBuffer == nullptr || mnLockId == nReplayLiveLock)
        return;
    for (tFrameHeader* f = mpBuffer->Head(); f != nullptr; f = mpBuffer->Next(f)) {
        if (!InSet(f, mnLockId))
            continue;
        f->mnLockId = static_cast<int16_t>(f->mnLockId & ~mnLockId);
        // Counted down when the last lock leaves: mask 7 without bit 2 is 5 and still locked,
        // without bit 4 as well it is 1.
        if (f->mnLockId < 2)
            --mpBuffer->mnNumFramesLocked;
    }
}

// The end may lie ahead of the recording: while the lock is alive, the buffer gives its bit to
// each new frame until mfEnd.
int cLockedReplay::Lock(cReplayBuffer* buffer, float start, float end)
{
    if (mbAlive || buffer == nullptr || start < buffer->fEarliestPlaybackTime)
        return 0;
    mpBuffer = buffer;
    mfStart = start;
    mfEnd = end;
    mbAlive = true;
    cReplayHandle handle;
    handle.OpenLocked(buffer, nReplayLiveLock);
    handle.Seek(eRS_SeekAbs, start, true);
    const int frames = handle.LockTo(end, mnLockId);
    // Given up again, or frames still to come would be marked for a lock nobody was told about.
    if (frames == 0)
        mbAlive = false;
    return frames;
}

void cLockedReplayManager::Init()
{
    for (int n = 0; n < NUM_SLOTS; ++n) {
        mReplays[n].mbAlive = false;
        // Gives 2, 4, 8 and so on to 128, one separate bit per lock. Frame masks are not touched
        // here.
        mReplays[n].mnLockId = 2 << n;
    }
}

bool cLockedReplayManager::Carries(int lockId) const
{
    for (const cLockedReplay& lock : mReplays)
        if (lock.mnLockId == lockId)
            return true;
    return false;
}

int cLockedReplayManager::LockBuffer(float start, float end)
{
    for (cLockedReplay& lock : mReplays) {
        if (lock.mbAlive)
            continue;
        // Tries one dead lock only, since the reasons for refusal lie in the buffer and the range,
        // not in the lock. An id is never 0 after Init, so 0 can mean failure.
        return lock.Lock(pNewReplayBuffer, start, end) > 0 ? lock.mnLockId : 0;
    }
    return 0;
}

void cLockedReplayManager::UnlockBuffer(int lockId)
{
    for (cLockedReplay& lock : mReplays) {
        if (lock.mnLockId != lockId)
            continue;
        // A dead lock has no marks to take off.
        if (lock.mbAlive) {
            cReplayHandle handle;
            handle.OpenLocked(lock.mpBuffer, lockId);
            handle.Unlock();
        }
        lock.mbAlive = false;
        return;
    }
}
