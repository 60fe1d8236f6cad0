// A spectator model at one level of detail: the strips, colours and texture
// coordinates of the first animation's file, and the frames of every
// animation (P positions of three signed bytes each).
//
// A model file begins like an arena strip file (howmany, numMaterials, the
// strip data, the material names: StripFormat.h); the animation block follows:
//   +0  F, the frame count          +4  the vertex-index list's length
//   +8  two words not read          +16 P, the positions of one frame
//   +20 the vertex-index list (one index below P per strip vertex)
//   then F frames of 3P bytes.
// Every field is checked against the file and against the first file of the
// level before anything is kept: a bad file is reported by name and its
// animation left out (its frame count 0, no frames).
#pragma once

#include <cstdint>

// The animation block's fixed fields as stored, after the material names.
struct tCrowdAnimHeader {
    uint32_t numFrames;       // F
    uint32_t totalVertices;   // entries of the vertex-index list that follows
    uint32_t unused[2];
    uint32_t numPositions;    // P
};
static_assert(sizeof(tCrowdAnimHeader) == 20, "the animation block's header is 20 bytes");

// Entries of the member and strip buffers in vector-unit memory.
constexpr unsigned CROWD_MEMBER_BUFFER_START = 10;
constexpr unsigned CROWD_VU_QUADWORDS = 1024;
// The most positions one UNPACK carries (its count is 8 bits).
constexpr unsigned CROWD_MAX_POSITIONS = 255;
// The most vertices a strip buffer holds when the member buffer is planned
// for P positions.
unsigned CrowdStripCapacity(unsigned positions);

class CrowdModel {
public:
    // An empty model of numAnims animations, for loading from memory.
    explicit CrowdModel(int numAnims);
    // Loads animation k from the file nameTemplate filled with nameFn(k).
    CrowdModel(int numAnims, const char* nameTemplate, const char* (*nameFn)(unsigned));
    ~CrowdModel();
    CrowdModel(const CrowdModel&) = delete;
    CrowdModel& operator=(const CrowdModel&) = delete;

    // The first animation's file: strips and frames. False (reported under
    // `name`) when the file is refused; the model then has no strips.
    bool LoadBaseModel(const uint8_t* file, int size, const char* name);
    // A later animation's file: its frames. False (reported) when refused or
    // when the base model is missing.
    bool LoadAndPrepAnimFile(unsigned anim, const uint8_t* file, int size, const char* name);

    // True when the model has strips (its base file was accepted).
    bool HasStrips() const { return m_NumStrips > 0; }
    // True when animation `anim` has frames.
    bool HasAnim(unsigned anim) const { return anim < m_NumAnims && m_Animations[anim] != nullptr; }

    const int8_t* GetAnimVerticies(unsigned animID, unsigned frame) const;
    const uint32_t* GetSTQArray(unsigned stripNum) const;
    const uint8_t* GetRGBValues(unsigned stripNum) const;

    uint8_t** m_Animations = nullptr;
    uint32_t* m_NumFrames = nullptr;
    uint32_t* m_NumVerts = nullptr;
    uint32_t* m_CumulativeNumVerts = nullptr;
    uint32_t* m_RGBStripOffset = nullptr;
    uint8_t* m_RGBValues = nullptr;
    uint32_t* m_STQValues = nullptr;     // four words per vertex
    uint32_t m_NumStrips = 0;
    uint32_t m_NumAnims = 0;
    uint32_t m_TotalVertices = 0;
    uint32_t m_NumVerticesInVertList = 0;
    unsigned m_SizeOfAnimFrame = 0;
    unsigned m_MaxWidth = 0;
    unsigned m_MaxHeight = 0;
    // The largest strip: it must fit the strip buffers of the level planned.
    uint32_t m_MaxStripVerts = 0;

private:
    void LoadAnimFrames(unsigned anim, const uint8_t* frames, uint32_t count);
    void FreeAll();
};
