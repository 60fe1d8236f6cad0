// The facial animations of speech: tracks of key times and percentages that
// drive a talking face. The speech engine delivers a sentence's animations in
// one block; they wait in a small holding list until the person who speaks
// takes the one with his speaker number, and his drawable keeps it.
#pragma once

#include <cstddef>
#include <cstdint>

class tDrawableBiped;

struct FacialTrack {
    uint16_t NumKeys = 0;
    uint16_t TrackID = 0;
    uint16_t* pTime = nullptr;    // NumKeys key times
    uint8_t* pPercent = nullptr;  // NumKeys percentages
};

class FacialAnim {
public:
    static constexpr uint32_t NO_PLAYER = 0xFFFFFFFFu;

    uint32_t NumTracks = 0;
    uint32_t PlayerID = NO_PLAYER;  // the speaker number
    FacialTrack* pTrack = nullptr;
    int32_t Length = 0;             // the latest last-key time of the tracks

    FacialAnim() = default;
    ~FacialAnim();
    FacialAnim(const FacialAnim&) = delete;
    FacialAnim& operator=(const FacialAnim&) = delete;

    // Builds the animation from its data, of which size bytes may be read.
    // False, leaving the animation empty, for data that do not start with
    // "VFS", whose speaker is '#', or whose tracks run past size.
    bool BuildFrom(const unsigned char* data, size_t size);

    bool IsEmpty() const { return PlayerID == NO_PLAYER; }

private:
    void Clear();
};

// The bytes an animation's data take (header, tracks and keys), or 0 when
// they run past size.
size_t FacialAnimDataSize(const unsigned char* data, size_t size);

// Speaker numbers of the speech engine are its person ids less this.
constexpr unsigned FACIAL_SPEAKER_ID_BASE = 560;
constexpr int MAX_FACIAL_HOLDS = 16;

extern FacialAnim* g_pFacialAnimHolds[MAX_FACIAL_HOLDS];
extern int g_NumFacialHolds;

// A sentence's delivery block of size bytes: a signed 32-bit count N (at most
// 16), then N 32-bit offsets from the block's start, one per animation, all
// little-endian. The animations replace those still held. A block that does
// not hold together is refused whole: nothing of it is held. Null (no block)
// leaves the holding list as it is. Every call posts ET_SPEECH_LOAD_COMPLETE.
void StartFacialAnimationCallback(const void* block, size_t size);

// Hands every held animation of the speaker with this id to the person's
// drawable, which owns it from then on.
void AssociateFacialAnimWithPlayer(tDrawableBiped* person, unsigned int id);

// Deletes the animations nobody took.
void PurgeUnassignedFacialAnims();
