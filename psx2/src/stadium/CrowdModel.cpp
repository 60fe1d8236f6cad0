/*
 * Turns spectator model files into the arrays that the crowd drawing reads: padded animation
 * frames, and per-strip colours and four-word vertex records. The first animation's file supplies
 * the strips and fixes how many positions a frame has; later files add only frames and must match
 * it, so it has to be loaded first. Each file is checked before anything from it is kept, and the
 * strip data is walked twice, once to check and count and once to fill arrays of exactly the
 * counted size. The getters then hand out pointers into those arrays, which stay owned by the
 * model.
 */
#include "psx2/src/stadium/CrowdModel.h"

#include <cstdio>
#include <cstring>

#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/stadium/Stadium.h"
#include "bWare/inc/bBytes.h"

namespace {

constexpr int64_t kAnimHeaderBytes = sizeof(tCrowdAnimHeader);
constexpr int64_t kVertexBytes = 4 * STRIP_VERTEX_WORDS;

// Rounds up to a multiple of 16 bytes: the 15 colour bytes of 5 vertices take 16, the 18 bytes of
// 6 take 32.
unsigned RoundUp16(uint64_t bytes) { return static_cast<unsigned>((bytes + 15) / 16 * 16); }

// Where one model file's animation block lies, and its fields.
struct tCrowdFileLayout {
    // Counts 32-bit words of strip data, not bytes or strips.
    uint32_t howmany = 0;
    // This offset and framesAt are in bytes from the start of the file.
    int64_t block = 0;        // the animation block
    uint32_t frames = 0;      // F
    uint32_t total = 0;       // entries of the vertex-index list
    uint32_t positions = 0;   // P
    int64_t framesAt = 0;     // the first frame
};

// Null when the header and the animation block's fixed fields lie inside
// the file and its frames fit after its vertex-index list.
const char* CheckLayout(const uint8_t* file, int64_t size, tCrowdFileLayout& l)
{
    if (file == nullptr || size < STRIP_FILE_HEADER_BYTES)
        return "the file is shorter than its header";
    l.howmany = bLoad32(file);
    const int32_t materials = static_cast<int32_t>(bLoad32(file + 4));
    if (materials < 0)
        return "the material count is negative";
    // The sum is done in 64 bits because howmany is an unchecked 32-bit value here, and four times
    // it could wrap in 32 bits and pass the test below.
    l.block = STRIP_FILE_HEADER_BYTES + 4 * int64_t(l.howmany) + STRIP_NAME_BYTES * int64_t(materials);
    if (l.block > size || size - l.block < kAnimHeaderBytes)
        return "the animation block lies past the end of the file";
    tCrowdAnimHeader header;
    std::memcpy(&header, file + l.block, sizeof header);
    l.frames = header.numFrames;
    l.total = header.totalVertices;
    l.positions = header.numPositions;
    // Zero positions must be refused along with zero frames: the frame test further down divides
    // by three times the position count.
    if (l.frames == 0)
        return "the animation has no frames";
    if (l.positions == 0 || l.positions > CROWD_MAX_POSITIONS)
        return "the number of positions in a frame is out of range";
    const int64_t list = l.block + kAnimHeaderBytes;
    // Dividing the room left, instead of multiplying the stored count, keeps the test free of
    // overflow. The header test above ensures that the list does not start past the end of the
    // file.
    if ((size - list) / 4 < int64_t(l.total))
        return "the vertex-index list runs past the end of the file";
    l.framesAt = list + 4 * int64_t(l.total);
    if ((size - l.framesAt) / (3 * int64_t(l.positions)) < int64_t(l.frames))
        return "the frames run past the end of the file";
    return nullptr;
}

// The strip walk: calls strip(record, n) for each strip, in order. Null
// when every record lies inside the strip data, every strip has between 1
// and `capacity` vertices and the end marker is there.
template <typename StripFn>
const char* WalkModelData(const uint8_t* data, uint32_t howmany, uint32_t capacity, StripFn strip)
{
    // Counts words, and never passes howmany because each advance is checked first. The unsigned
    // subtractions howmany - p rely on that; if p went past the end they would wrap to a huge
    // remainder.
    uint64_t p = 0;
    for (;;) {
        if (howmany - p < 3)
            return "the strip data has no end marker";
        const uint8_t* record = data + 4 * p;
        if (bLoadFloat(record) == STRIP_MATERIAL_MARK) {
            if (howmany - p < STRIP_MATERIAL_WORDS)
                return "a material header runs past the strip data";
            p += STRIP_MATERIAL_WORDS;
            continue;
        }
        // Both words must hold the end mark; a record with only the first one is read as a strip
        // header.
        if (bLoadFloat(record) == STRIP_END_MARK && bLoadFloat(record + 4) == STRIP_END_MARK)
            return nullptr;
        if (howmany - p < STRIP_HEADER_WORDS)
            return "a strip header runs past the strip data";
        const uint32_t n = bLoad32(record + 4 * STRIP_COUNT_WORD);
        if (n == 0 || n > capacity)
            return "a strip's vertex count does not fit the crowd program";
        p += STRIP_HEADER_WORDS;
        if ((howmany - p) / STRIP_VERTEX_WORDS < n)
            return "a strip's vertices run past the strip data";
        strip(data + 4 * p, n);
        p += uint64_t(n) * STRIP_VERTEX_WORDS;
    }
}

struct CrowdBufferLengths {
    uint32_t Cumulative = 0;
    uint32_t RGBSize = 0;
    const uint8_t* VertexIndexStart = nullptr;
};

} // namespace

unsigned CrowdStripCapacity(unsigned positions)
{
    // Two areas of positions + 5 quadwords come first, and the rest is split into three equal
    // strip buffers. Each gives up 4 quadwords and then holds one vertex per 3. With 100
    // positions, base is 10 + 210 = 220, offset is 804 / 3 = 268, and the capacity is 264 / 3 = 88
    // vertices.
    const unsigned base = CROWD_MEMBER_BUFFER_START + 2 * (positions + 5);
    if (base >= CROWD_VU_QUADWORDS)
        return 0;
    const unsigned offset = (CROWD_VU_QUADWORDS - base) / 3;
    const unsigned vertices = offset >= 4 ? (offset - 4) / 3 : 0;
    // The colours of a strip are unpacked in one go, counted in 8 bits.
    return vertices < CROWD_MAX_POSITIONS ? vertices : CROWD_MAX_POSITIONS;
}

CrowdModel::CrowdModel(int numAnims)
{
    m_NumAnims = numAnims > 0 ? static_cast<uint32_t>(numAnims) : 0;
    // The extra entry keeps both arrays non-empty for a model of no animations. The parentheses
    // zero them, and HasAnim takes a null pointer to mean that the animation has no frames.
    m_Animations = new uint8_t*[m_NumAnims + 1]();
    m_NumFrames = new uint32_t[m_NumAnims + 1]();
}

CrowdModel::CrowdModel(int numAnims, const char* nameTemplate, const char* (*nameFn)(unsigned))
    : CrowdModel(numAnims)
{
    for (uint32_t anim = 0; anim < m_NumAnims; ++anim) {
        char name[96];
        bSNPrintf(name, sizeof name, nameTemplate, nameFn(anim));
        int size = 0;
        void* file = bGetFile(name, &size, 0);
        if (size <= 0) {
            bReportDataError(name, "the spectator model is not on the disc");
        } else if (anim == 0) {
            LoadBaseModel(static_cast<const uint8_t*>(file), size, name);
        } else {
            LoadAndPrepAnimFile(anim, static_cast<const uint8_t*>(file), size, name);
        }
        // Both loaders copy what they keep, so the file's buffer can go whether the file was
        // accepted or refused.
        bFree(file);
        if (anim == 0 && !HasStrips())
            return;    // without strips the other files have nothing to animate
    }
}

CrowdModel::~CrowdModel()
{
    // Must run before the two deletes, since it goes through m_Animations to release the frames.
    FreeAll();
    delete[] m_Animations;
    delete[] m_NumFrames;
}

// Empties the model but keeps the two per-animation arrays and m_NumAnims, so a base file can be
// loaded again afterwards. Cleared pointers make a second call harmless.
void CrowdModel::FreeAll()
{
    for (uint32_t a = 0; a < m_NumAnims; ++a) {
        delete[] m_Animations[a];
        m_Animations[a] = nullptr;
        m_NumFrames[a] = 0;
    }
    delete[] m_NumVerts;
    delete[] m_CumulativeNumVerts;
    delete[] m_RGBStripOffset;
    delete[] m_RGBValues;
    delete[] m_STQValues;
    m_NumVerts = m_CumulativeNumVerts = m_RGBStripOffset = m_STQValues = nullptr;
    m_RGBValues = nullptr;
    m_NumStrips = m_TotalVertices = m_NumVerticesInVertList = m_SizeOfAnimFrame = 0;
    m_MaxWidth = m_MaxHeight = m_MaxStripVerts = 0;
}

bool CrowdModel::LoadBaseModel(const uint8_t* file, int size, const char* name)
{
    // Runs before the checks, so a refused file also costs the model what it held before,
    // including the frames of later animations, which must then be loaded again.
    FreeAll();
    if (m_NumAnims == 0)
        return false;
    tCrowdFileLayout l;
    const char* fault = CheckLayout(file, size, l);
    // On a fault this value goes unused, as the walk below is skipped.
    const uint32_t capacity = CrowdStripCapacity(l.positions);
    const uint8_t* data = file != nullptr ? file + STRIP_FILE_HEADER_BYTES : nullptr;
    // CountStrips: strips, vertices, colour bytes.
    uint32_t strips = 0;
    uint64_t vertices = 0, rgbSize = 0;
    uint32_t largest = 0;
    if (fault == nullptr)
        fault = WalkModelData(data, l.howmany, capacity, [&](const uint8_t*, uint32_t n) {
            ++strips;
            vertices += n;
            rgbSize += RoundUp16(3 * uint64_t(n));
            largest = n > largest ? n : largest;
        });
    if (fault == nullptr && strips == 0)
        fault = "the model has no strips";
    // Loading reads one list entry per strip vertex, so the two totals must agree or the second
    // walk would read past the list.
    if (fault == nullptr && vertices != l.total)
        fault = "the vertex-index list does not match the strips' vertices";
    const uint8_t* indices = fault == nullptr ? file + l.block + kAnimHeaderBytes : nullptr;
    for (uint32_t i = 0; fault == nullptr && i < l.total; ++i)
        if (bLoad32(indices + 4 * i) >= l.positions)
            fault = "a vertex names a position past the frame's positions";
    if (fault != nullptr) {
        bReportDataError(name, fault);
        return false;
    }

    m_NumStrips = strips;
    m_TotalVertices = l.total;
    // This and m_SizeOfAnimFrame must be set before LoadAnimFrames, which takes its frame sizes
    // from them.
    m_NumVerticesInVertList = l.positions;
    m_SizeOfAnimFrame = RoundUp16(3 * uint64_t(l.positions));
    m_MaxStripVerts = largest;
    m_NumVerts = new uint32_t[strips]();
    m_CumulativeNumVerts = new uint32_t[strips]();
    m_RGBStripOffset = new uint32_t[strips]();
    m_RGBValues = new uint8_t[rgbSize]();
    m_STQValues = new uint32_t[4 * vertices]();

    // ConvertTriStrip.
    CrowdBufferLengths lengths;
    lengths.VertexIndexStart = indices;
    uint32_t s = 0;
    // The result can be ignored: the same data passed this walk above with the same capacity. For
    // strips of 5 and 6 vertices, the second starts at vertex 5 and colour byte 16, and the
    // colours take 16 + 32 = 48 bytes.
    WalkModelData(data, l.howmany, capacity, [&](const uint8_t* v, uint32_t n) {
        m_NumVerts[s] = n;
        m_CumulativeNumVerts[s] = lengths.Cumulative;
        m_RGBStripOffset[s] = lengths.RGBSize;
        for (uint32_t i = 0; i < n; ++i, v += kVertexBytes) {
            const uint32_t k = lengths.Cumulative + i;
            uint32_t* stq = m_STQValues + 4 * k;
            std::memcpy(stq, v, 12);
            // The fourth word carries the vertex's position index, plus the no-triangle flag when
            // the file's W word has any bit set.
            stq[3] = bLoad32(lengths.VertexIndexStart + 4 * k) | (bLoad32(v + 4 * STRIP_VERTEX_W) != 0 ? VERTEX_NO_TRIANGLE : 0u);
            uint8_t* rgb = m_RGBValues + lengths.RGBSize + 3 * i;
            // Only the first byte of each colour word is kept.
            rgb[0] = v[4 * STRIP_VERTEX_R];
            rgb[1] = v[4 * STRIP_VERTEX_G];
            rgb[2] = v[4 * STRIP_VERTEX_B];
        }
        lengths.Cumulative += n;
        lengths.RGBSize += RoundUp16(3 * uint64_t(n));
        ++s;
    });
    LoadAnimFrames(0, file + l.framesAt, l.frames);
    return true;
}

bool CrowdModel::LoadAndPrepAnimFile(unsigned anim, const uint8_t* file, int size, const char* name)
{
    if (anim == 0 || anim >= m_NumAnims)
        return false;
    delete[] m_Animations[anim];
    m_Animations[anim] = nullptr;
    m_NumFrames[anim] = 0;
    tCrowdFileLayout l;
    // With no strips the layout stays unread and the comparisons below are skipped, because a
    // fault is already set.
    const char* fault = HasStrips() ? CheckLayout(file, size, l) : "the level's first model was refused";
    // Only the list's length is compared. Its entries are not read, as the vertex records already
    // hold the first file's indices and every animation is drawn through those.
    if (fault == nullptr && l.total != m_TotalVertices)
        fault = "its vertex-index list is not as long as the first model's";
    if (fault == nullptr && l.positions != m_NumVerticesInVertList)
        fault = "its frames do not hold as many positions as the first model's";
    if (fault != nullptr) {
        bReportDataError(name, fault);
        return false;
    }
    LoadAnimFrames(anim, file + l.framesAt, l.frames);
    return true;
}

void CrowdModel::LoadAnimFrames(unsigned anim, const uint8_t* frames, uint32_t count)
{
    // Frames are packed in the file but padded to 16 bytes in memory. With 100 positions a frame
    // is 300 bytes in the file and 304 in its slot, so frame 2 is read from byte 600 and stored at
    // 608.
    const uint32_t bytes = 3 * m_NumVerticesInVertList;
    uint8_t* slots = new uint8_t[uint64_t(count) * m_SizeOfAnimFrame]();
    for (uint32_t f = 0; f < count; ++f) {
        const int8_t* p = reinterpret_cast<const int8_t*>(frames + uint64_t(f) * bytes);
        for (uint32_t i = 0; i < m_NumVerticesInVertList; ++i) {
            for (int c = 0; c < 3; ++c) {
                // The negation is done in int, so -128 gives 128 instead of overflowing a signed
                // byte.
                const unsigned a = static_cast<unsigned>(p[3 * i + c] < 0 ? -p[3 * i + c] : p[3 * i + c]);
                // The first two components share the width limit and the third sets the height.
                // The limits grow over all animations loaded since the last FreeAll, so they bound
                // the whole model, not one animation.
                unsigned& limit = c < 2 ? m_MaxWidth : m_MaxHeight;
                limit = a > limit ? a : limit;
            }
        }
        std::memcpy(slots + uint64_t(f) * m_SizeOfAnimFrame, p, bytes);
    }
    m_Animations[anim] = slots;
    m_NumFrames[anim] = count;
}

// Nothing is checked here: the caller must make sure that HasAnim is true and that frame is below
// m_NumFrames[animID].
const int8_t* CrowdModel::GetAnimVerticies(unsigned animID, unsigned frame) const
{
    return reinterpret_cast<const int8_t*>(m_Animations[animID] + uint64_t(frame) * m_SizeOfAnimFrame);
}

const uint32_t* CrowdModel::GetSTQArray(unsigned stripNum) const
{
    // The cumulative count is in vertices of four words each, so a strip that starts at vertex 5
    // begins at word 20.
    return m_STQValues + 4 * uint64_t(m_CumulativeNumVerts[stripNum]);
}

// Unlike the vertex records, this offset is already in bytes and includes the padding of the
// strips before it.
const uint8_t* CrowdModel::GetRGBValues(unsigned stripNum) const { return m_RGBValues + m_RGBStripOffset[stripNum]; }
