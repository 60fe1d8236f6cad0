// Playback cursors over the replay buffer and the locks that keep stretches
// of the recording from being overwritten, so that highlights can be shown
// minutes after they happened.
#pragma once

class cReplayBuffer;
struct tFrameHeader;

// Frames that locks may hold before a new lock is refused.
constexpr int gnMaxFramesLocked = 400;

enum eReplaySeek {
    eRS_SeekAbs,
    eRS_SeekStart,
    eRS_SeekEnd,
    eRS_SeekCur,
};

// A playback cursor over one lock set of a buffer (1: the live recording).
// Every operation does nothing until the handle has a buffer.
class cReplayHandle {
public:
    // Opens the set of lockId (0 means the live recording). A lock id that
    // no lock carries keeps the handle's buffer, id and done flag, but the
    // set's bounds are looked up all the same.
    void OpenLocked(cReplayBuffer* buffer, int lockId);
    // Moves the playback time (SeekCur never below 0); unless
    // allowBelowFloor, never at or below the last faceoff; then into the set.
    void Seek(eReplaySeek mode, float value, bool allowBelowFloor);
    // Clamps the playback time to the times of the set's first and last
    // frames; a set without frames leaves it.
    void ValidateTime();
    void SetPlaySpeed(float speed);
    void Pause() { SetPlaySpeed(0.0f); }
    void Play();
    // Advances by speed * dt, stops at the newest frame (done), keeps above
    // the faceoff floor unless allowBelowFloor, and positions the buffer's
    // playback there.
    void Update(float time, float dt, bool allowBelowFloor);
    // Adds lockId to the live frames from just before the playback time to
    // endTime; the number of frames marked (0 once the cap is reached).
    int LockTo(float endTime, int lockId);
    // Takes the handle's lock bit off every frame of the chain.
    void Unlock();

    cReplayBuffer* mpBuffer = nullptr;
    float mfPlaybackTime = 0.0f;
    float mfPlaybackSpeed = 1.0f;
    const tFrameHeader* mpStart = nullptr;
    const tFrameHeader* mpEnd = nullptr;
    bool mbIsDone = false;
    int mnLockId = 1;
};

class cLockedReplay {
public:
    // Keeps the recording from start to end; the number of frames locked,
    // 0 when the lock is taken, start is older than the oldest kept frame,
    // the cap is reached or no live frame lies in the range.
    int Lock(cReplayBuffer* buffer, float start, float end);

    bool mbAlive = false;
    cReplayBuffer* mpBuffer = nullptr;
    int mnLockId = 0;
    float mfStart = 0.0f;
    float mfEnd = 0.0f;
};

class cLockedReplayManager {
public:
    static constexpr int NUM_SLOTS = 7;

    // Every lock dead, lock n owning mask bit 2 << n (bit 1 is the live
    // recording's).
    void Init();
    // Locks start..end of the replay buffer; the lock id used, or 0.
    int LockBuffer(float start, float end);
    // Frees the lock carrying lockId; its frames go back to the ring.
    void UnlockBuffer(int lockId);
    // Whether one of the locks carries lockId.
    bool Carries(int lockId) const;

    cLockedReplay mReplays[NUM_SLOTS];
};

extern cLockedReplayManager* pReplayLocker;
