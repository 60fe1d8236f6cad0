/*
 * Checks and decodes the speech animations of a delivered block and parks them until a speaker's
 * drawable takes them. The callback proves the size of every animation before it builds the first,
 * then fills the shared holding list, whose first g_NumFacialHolds entries are the live ones.
 * Association moves ownership out of that list; a new block or a purge deletes what is left.
 */
#include "Global/src/human/FacialAnim.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "bWare/inc/bBytes.h"

FacialAnim* g_pFacialAnimHolds[MAX_FACIAL_HOLDS] = {};
int g_NumFacialHolds = 0;

namespace {

// Letters, speaker, track count and three unread bytes.
constexpr size_t kHeaderSize = 8;
// Track id and key count.
constexpr size_t kTrackHeaderSize = 3;
// Time and percentage.
constexpr size_t kKeySize = 3;

bool IsRefused(const unsigned char* data)
{
    return data[0] != 'V' || data[1] != 'F' || data[2] != 'S' || data[3] == '#';
}

void PostSpeechLoadComplete()
{
    if (pEventManager)
        pEventManager->MakeEvent(ET_SPEECH_LOAD_COMPLETE);
}

void FreeHolds()
{
    for (int i = 0; i < g_NumFacialHolds; ++i) {
        delete g_pFacialAnimHolds[i];
        g_pFacialAnimHolds[i] = nullptr;
    }
    g_NumFacialHolds = 0;
}

}  // namespace

size_t FacialAnimDataSize(const unsigned char* data, size_t size)
{
    if (!data || size < kHeaderSize)
        return 0;
    // One track with two keys takes 8 + 3 + 2 * 3 = 17 bytes. `at` never passes `size`, so the
    // unsigned subtractions below cannot wrap.
    size_t at = kHeaderSize;
    for (unsigned t = 0; t < data[4]; ++t) {
        if (size - at < kTrackHeaderSize)
            return 0;
        const size_t keys = bLoad16(data + at + 1);
        at += kTrackHeaderSize;
        if ((size - at) / kKeySize < keys)
            return 0;
        at += keys * kKeySize;
    }
    return at;
}

FacialAnim::~FacialAnim() { Clear(); }

void FacialAnim::Clear()
{
    for (uint32_t t = 0; pTrack && t < NumTracks; ++t) {
        delete[] pTrack[t].pTime;
        delete[] pTrack[t].pPercent;
    }
    delete[] pTrack;
    pTrack = nullptr;
    NumTracks = 0;
    PlayerID = NO_PLAYER;
    Length = 0;
}

bool FacialAnim::BuildFrom(const unsigned char* data, size_t size)
{
    Clear();
    // The size check comes first so that the letters are never read past
    // the data.
    if (FacialAnimDataSize(data, size) == 0 || IsRefused(data))
        return false;

    PlayerID = data[3];
    NumTracks = data[4];
    // Without tracks the pointer stays null, yet the animation is not empty, because its speaker
    // is set.
    pTrack = NumTracks ? new FacialTrack[NumTracks] : nullptr;
    const unsigned char* p = data + kHeaderSize;
    for (uint32_t t = 0; t < NumTracks; ++t) {
        FacialTrack& track = pTrack[t];
        track.TrackID = p[0];
        track.NumKeys = bLoad16(p + 1);
        p += kTrackHeaderSize;
        if (track.NumKeys) {
            track.pTime = new uint16_t[track.NumKeys];
            track.pPercent = new uint8_t[track.NumKeys];
        }
        for (unsigned k = 0; k < track.NumKeys; ++k, p += kKeySize) {
            track.pTime[k] = bLoad16(p);
            track.pPercent[k] = p[2];
        }
        // Only the last key of each track is compared, so Length relies on keys stored in rising
        // time order: tracks ending at 40 and 65 give 65.
        if (track.NumKeys && track.pTime[track.NumKeys - 1] > Length)
            Length = track.pTime[track.NumKeys - 1];
    }
    return true;
}

void StartFacialAnimationCallback(const void* block, size_t size)
{
    if (block) {
        // The animations of the previous sentence that nobody took belong to
        // nobody now.
        FreeHolds();

        const auto* bytes = static_cast<const unsigned char*>(block);
        // A block too short for its count becomes -1 and fails the range test below. A count of 2
        // needs 12 bytes ahead of the first animation.
        const int32_t count = size >= 4 ? static_cast<int32_t>(bLoad32(bytes)) : -1;
        bool whole = count >= 0 && count <= MAX_FACIAL_HOLDS && size >= 4 + 4 * static_cast<size_t>(count);
        for (int i = 0; whole && i < count; ++i) {
            const size_t offset = bLoad32(bytes + 4 + 4 * i);
            whole = offset >= 4 + 4 * static_cast<size_t>(count) && offset < size &&
                    FacialAnimDataSize(bytes + offset, size - offset) != 0;
        }
        if (whole) {
            for (int i = 0; i < count; ++i) {
                const size_t offset = bLoad32(bytes + 4 + 4 * i);
                FacialAnim* anim = new FacialAnim;
                // The pass above proved the sizes but not the letters or the speaker: a refused
                // animation still takes a slot, as an empty one that is never handed out.
                anim->BuildFrom(bytes + offset, size - offset);
                g_pFacialAnimHolds[g_NumFacialHolds++] = anim;
            }
        }
    }
    PostSpeechLoadComplete();
}

void AssociateFacialAnimWithPlayer(tDrawableBiped* person, unsigned int id)
{
    if (!person)
        return;
    // Kept animations slide down over the taken ones in order: A, B, C with B taken becomes A, C,
    // null. `kept` never exceeds `i`, so no unvisited entry is overwritten.
    int kept = 0;
    for (int i = 0; i < g_NumFacialHolds; ++i) {
        FacialAnim* anim = g_pFacialAnimHolds[i];
        g_pFacialAnimHolds[i] = nullptr;
        // An empty animation has no speaker: its -1 plus the base would wrap
        // onto a real person id.
        if (!anim->IsEmpty() && anim->PlayerID + FACIAL_SPEAKER_ID_BASE == id)
            person->StartTalking(anim);
        else
            g_pFacialAnimHolds[kept++] = anim;
    }
    g_NumFacialHolds = kept;
}

void PurgeUnassignedFacialAnims() { FreeHolds(); }
