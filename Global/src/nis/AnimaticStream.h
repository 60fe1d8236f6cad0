// One of the two animatic streams: it reads an animatic's item from the pack
// "nis\nis.pck" into its part of the shared pool, casts the match's people
// into the animatic's roles when it plays, feeds the rest of the item block
// by block while they animate, and hands them back at the end.
//
// An item is a run of blocks: the static block, dynamic block D0, then
// further dynamic blocks. The static block and D0 arrive in the first read
// and are handed to the inventory "nis" when play starts; every later block
// as soon as it has arrived. Each block starts with one chunk header whose
// payload is the chunks for the inventory's loaders. An item shorter than
// the static block and D0 is damaged: it is named and plays empty.
#pragma once

#include <cstdint>

#include "Global/src/nis/AnimaticLoader.h"

class bFile;
class RLFile;
class tPerson;
class tTask;

constexpr int ANIMATIC_STATIC_SIZE = 0x4B000;
constexpr int ANIMATIC_DYNAMIC_SIZE = 0x30000;
// The static block and D0 lie side by side in a stream's area, so that one
// read fills both.
constexpr int ANIMATIC_FIRST_READ_SIZE = ANIMATIC_STATIC_SIZE + ANIMATIC_DYNAMIC_SIZE;
// Stream 0's static block and buffer 0, the shared buffer 1, stream 1's
// static block and buffer 0.
constexpr int ANIMATIC_POOL_SIZE = 2 * ANIMATIC_FIRST_READ_SIZE + ANIMATIC_DYNAMIC_SIZE;
static_assert(ANIMATIC_POOL_SIZE == 0x126000, "the shared pool of the two streams");
// The header in front of each block's chunks. Its id is not read; the
// pack's writer uses this one.
constexpr uint32_t BCHUNK_ANIMATIC_BLOCK = 0x80A11000u;
constexpr int ANIMATIC_QUEUE_PRIORITY = 8;
// How long past its longest role an animatic may play on before its cast
// is let go: a person who stops being animated (hidden, or gone) would
// otherwise hold it for ever.
constexpr float ANIMATIC_OVERDUE_SECONDS = 5.0f;

enum eAnimaticStreamState {
    ASS_IDLE = 0,
    ASS_WAIT_FOR_FIRST_BUFFER_LOAD,
    ASS_WAIT_FOR_SPEECH_LOAD,
    ASS_READY_TO_PLAY,
    ASS_WAIT_FOR_DYNAMIC_LOAD,
    ASS_PROCESS_DYNAMIC,
    ASS_WAIT_FOR_FREE_BUFFER,
    ASS_FINISHED,
    ASS_WAIT_NET_FINISHED,
    ASS_MAX_STATES,
};

struct StreamBuffer {
    char* dataBuffer = nullptr;
    int32_t referenceCount = 0;  // cast people animating out of it
};

class AnimaticStream {
public:
    AnimaticStream(int id, char* staticData, char* buffer0, char* buffer1);
    ~AnimaticStream();
    AnimaticStream(const AnimaticStream&) = delete;
    AnimaticStream& operator=(const AnimaticStream&) = delete;

    static void Update(tTask* task, float time, float dt);
    // The frame's play time while a match frame runs: an animatic overdue
    // by ANIMATIC_OVERDUE_SECONDS lets its cast go and finishes.
    void CountPlayTime(float dt);
    void StateMachine();
    // Starts loading the record into this stream; a null record (or one the
    // pack lacks) is an empty animatic of that kind, loaded at once.
    void Load(const Animatic* record, int kind, eAnimaticCleanupMode mode);
    void PlayLoadedAnimatic();
    void DoFinish();
    void CleanupAnimatic();

    // Completion of the stream's reads: param is streamID + 2 * incarnationID.
    static void LoadFirstBufferCallback(bFile* file, intptr_t param);
    static void LoadDynamicCallback(bFile* file, intptr_t param);

    // Bytes the first read brought: the static block and D0, or 0 when
    // nothing was read (no item, or one too short to hold both).
    int FirstReadSize() const { return firstReadSize; }
    // Whether the person holds a reference on one of the buffers.
    bool IsHolder(const tPerson* person) const;
    int NumHolders() const { return numHolders; }
    // The person playing role i of the record, null when nobody does.
    tPerson* CastOf(int role) const { return role >= 0 && role < MAX_ANIMATIC_ACTORS ? cast[role] : nullptr; }
    // A person's slot-0 animation this frame (see AnimaticLoader::PersonAnimated).
    void PersonAnimated(const tPerson* person, int animId, bool steppedBlock, bool waitsForBlock, bool ended);
    // Every block of the item has been read and handed over.
    bool HandedEverything() const;

    StreamBuffer streamBuffer[2];
    int currentBuffer = 0;
    char* staticData = nullptr;
    bFile* streamFile = nullptr;
    RLFile* resourceFile = nullptr;
    int32_t filePos = 0;
    int32_t fileEnd = 0;
    const Animatic* currentAnimatic = nullptr;
    int streamID = 0;
    eAnimaticStreamState currentState = ASS_IDLE;
    tTask* UpdateTask = nullptr;
    eAnimaticCleanupMode cleanupMode = ACM_DEFAULT;
    int16_t incarnationID = 0;
    AnimaticStream* pNextLoad = nullptr;

private:
    // A person who holds a reference, and the animation he holds it by.
    struct tHolder {
        const tPerson* person;
        int animId;
    };
    static constexpr int MAX_HOLDERS = 2 * MAX_ANIMATIC_ACTORS;

    // The next dynamic block into dynamic buffer `buffer`, when a whole one
    // remains before the item's end; false when none does.
    bool ReadNextBlock(int buffer);
    // Linked, the read just issued is finished before the frame goes on.
    void SettleReadWhenLinked();
    void HandBlock(char* block, int bytes);
    // Casts the roles (steps of starting play); true when a player came
    // off the bench for it.
    bool CastPeople(int numActors);
    void GiveRole(tPerson* person, int role, int anim);
    void AddHolder(const tPerson* person, int animId);
    void DropHolder(int index);
    int Param() const { return streamID + 2 * incarnationID; }

    class tTaskManager* m_pTaskOwner = nullptr;
    float playTime = 0.0f;        // seconds played in match frames
    float longestRole = 0.0f;     // seconds of the longest role animation
    int currentType = 0;  // the record's type, or the kind asked for when no record serves it
    int firstReadSize = 0;
    tPerson* cast[MAX_ANIMATIC_ACTORS] = {};
    int castAnim[MAX_ANIMATIC_ACTORS] = {};
    tHolder holders[MAX_HOLDERS] = {};
    int numHolders = 0;
};
