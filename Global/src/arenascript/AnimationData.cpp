/*
 * Samples arena object animation from a chunked buffer as matrices, and records and restores
 * object times for replays. Adopt takes the buffer and indexes it through InitPointers; names,
 * infos and keys stay inside it, so they last only as long as the buffer. FindTrack turns a name
 * into a track number, which GetMatrix samples at a given time. The replay handler works on the
 * objects of g_Resources instead: WritePacket packs their times and animation numbers, and
 * HandlePacket blends two such packets into ReplayTime.
 */
#include "Global/src/arenascript/AnimationData.h"

#include <cstring>

#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/arenascript/GenericParser.h"
#include "Global/src/replay/ReplayInterface.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiQuaternion.h"

namespace {

// A view into the loaded buffer that owns nothing; size counts the data without the 8-byte header.
struct ChunkView {
    uint32_t id;
    const uint8_t* data;
    int32_t size;
};

// The chunk at p when its header and data lie before end.
bool ReadChunk(const uint8_t* p, const uint8_t* end, ChunkView* out)
{
    if (p == nullptr || end - p < 8)
        return false;
    uint32_t id;
    int32_t size;
    std::memcpy(&id, p, 4);
    std::memcpy(&size, p + 4, 4);
    // Comparing against the bytes left, rather than forming p + 8 + size, keeps a huge size from
    // producing a pointer beyond the buffer.
    if (size < 0 || size > end - p - 8)
        return false;
    *out = {id, p + 8, size};
    return true;
}

// Calls f for every whole child of [first, end); a damaged header ends the
// walk.
template <class F>
void ForEachChunk(const uint8_t* first, const uint8_t* end, F f)
{
    // Chunks follow each other without padding, so the next header starts right where the data
    // ends. ReadChunk refuses a position with fewer than 8 bytes left, which is also how a
    // complete list ends.
    ChunkView c;
    for (const uint8_t* p = first; ReadChunk(p, end, &c); p = c.data + c.size)
        f(c);
}

// A key array: its count (checked against the chunk) and its first key.
template <class Key>
void IndexKeys(const ChunkView& c, uint32_t* count, const Key** keys)
{
    if (c.size < 4)
        return;
    uint32_t n;
    std::memcpy(&n, c.data, 4);
    // The stored count is cut to what the chunk can hold: with 16-byte keys, a 44-byte chunk has
    // room for (44 - 4) / 16 = 2, so a count of 5 becomes 2.
    const uint32_t room = static_cast<uint32_t>(c.size - 4) / sizeof(Key);
    *count = n < room ? n : room;
    *keys = reinterpret_cast<const Key*>(c.data + 4);
}

// Subtracting instead of adding avoids unsigned wrap: first 1 with count 0xFFFFFFFF would add up
// to 0 and seem to fit.
bool RangeInside(uint32_t first, uint32_t count, uint32_t total)
{
    return first <= total && count <= total - first;
}

// The key pair around t by binary search over first..first+count-1: lo and
// the fraction toward lo + 1, or the boundary key alone (f = 0).
template <class Key>
int FindKeys(const Key* keys, float t, int first, int count, float* f)
{
    // Needs at least one key, with times in ascending order.
    const int last = first + count - 1;
    *f = 0.0f;
    if (t <= keys[first].time)
        return first;
    if (!(t < keys[last].time))
        return last;
    // The loop keeps time[lo] < t <= time[hi]. For keys at 0, 100, 200 and 300, t = 250 moves lo
    // to 1, then 2, and gives f = 0.5. A t exactly on key 2 ends at lo = 1 with f = 1, which
    // blends to the same key.
    int lo = first, hi = last;
    while (hi - lo >= 2) {
        const int mid = lo + (hi - lo) / 2;
        if (keys[mid].time < t)
            lo = mid;
        else
            hi = mid;
    }
    const float span = keys[lo + 1].time - keys[lo].time;
    *f = span > 0.0f ? (t - keys[lo].time) / span : 0.0f;
    return lo;
}

}  // namespace

cAnimationData::~cAnimationData()
{
    if (pLoadedData != nullptr)
        bFree(pLoadedData);
}

// Takes ownership of the buffer and frees the previous one, which invalidates pointers handed out
// from it. The counts are cleared first, so an empty or damaged buffer leaves no usable tracks
// instead of stale ones.
void cAnimationData::Adopt(void* buffer, int bytes)
{
    if (pLoadedData != nullptr)
        bFree(pLoadedData);
    pLoadedData = static_cast<uint8_t*>(buffer);
    size = buffer != nullptr && bytes > 0 ? bytes : 0;
    m_NumNames = m_NumAnimationInfos = 0;
    m_NumPosKeys = m_NumRotKeys = m_NumScaleKeys = 0;
    m_pPosKeys = m_pScaleKeys = nullptr;
    m_pRotKeys = nullptr;
    if (size == 0)
        return;
    ForEachChunk(pLoadedData, pLoadedData + size, [this](const ChunkView& c) {
        if (c.id == anichunk::kAnimation)
            InitPointers(c.data, c.data + c.size);
    });
}

void cAnimationData::InitPointers(const uint8_t* first, const uint8_t* end)
{
    // Names and infos restart for each animation chunk, so if a buffer holds several, the last
    // one's lists remain.
    m_NumNames = 0;
    m_NumAnimationInfos = 0;
    ForEachChunk(first, end, [this](const ChunkView& c) {
        switch (c.id) {
        case anichunk::kDescription:
            ForEachChunk(c.data, c.data + c.size, [this](const ChunkView& d) {
                if (d.id == anichunk::kObjectCount && d.size >= 4) {
                    std::memcpy(&m_NumberOfObjects, d.data, 4);
                } else if (d.id == anichunk::kObjectList) {
                    // Names and infos go into separate lists and are matched by position: the
                    // third name belongs to the third info. Entries beyond kMaxEntries are
                    // dropped.
                    ForEachChunk(d.data, d.data + d.size, [this](const ChunkView& e) {
                        // A name must end inside its chunk.
                        if (e.id == anichunk::kName && m_NumNames < kMaxEntries &&
                            std::memchr(e.data, 0, static_cast<size_t>(e.size)) != nullptr)
                            m_ObjectNames[m_NumNames++] = reinterpret_cast<const char*>(e.data);
                        else if (e.id == anichunk::kInfo && m_NumAnimationInfos < kMaxEntries &&
                                 e.size >= static_cast<int32_t>(sizeof(tObjectAnimInfo)))
                            m_ObjectAnimInfos[m_NumAnimationInfos++] =
                                reinterpret_cast<const tObjectAnimInfo*>(e.data);
                    });
                }
            });
            break;
        case anichunk::kPositions:
            IndexKeys(c, &m_NumPosKeys, &m_pPosKeys);
            break;
        case anichunk::kRotations:
            IndexKeys(c, &m_NumRotKeys, &m_pRotKeys);
            break;
        case anichunk::kScales:
            IndexKeys(c, &m_NumScaleKeys, &m_pScaleKeys);
            break;
        default:
            break;
        }
    });
}

// Gate for the samplers, which index the key arrays without further checks. A track with no keys
// of some kind can still pass; the samplers then fall back to defaults.
bool cAnimationData::TrackUsable(int track) const
{
    if (track < 0 || track >= m_NumAnimationInfos || track >= m_NumNames)
        return false;
    const tObjectAnimInfo& a = *m_ObjectAnimInfos[track];
    return RangeInside(a.firstPos, a.numPosVectors, m_NumPosKeys) &&
           RangeInside(a.firstRot, a.numRotVectors, m_NumRotKeys) &&
           RangeInside(a.firstScale, a.numScaleVectors, m_NumScaleKeys);
}

int cAnimationData::FindTrack(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < m_NumNames; ++i) {
        // The comparison ignores case and the first match decides: if that track is unusable, the
        // result is -1 without a look at later entries.
        if (bStrICmp(m_ObjectNames[i], name) == 0)
            return TrackUsable(i) ? i : -1;
    }
    return -1;
}

void cAnimationData::GetKeyVector3(tExportedVector* out, const tExportedVector* keys, float time, int first,
                                   int count) const
{
    // Without keys, out is left untouched, so the value the caller put there serves as the
    // default.
    if (keys == nullptr || count <= 0)
        return;
    float f;
    const int lo = FindKeys(keys, time, first, count, &f);
    const tExportedVector& a = keys[lo];
    // The key after the track's last one belongs to another track or lies past the array, so it
    // must not be blended in.
    if (f == 0.0f || lo + 1 >= first + count) {
        *out = a;
        return;
    }
    const tExportedVector& b = keys[lo + 1];
    out->time = time;
    out->x = a.x + (b.x - a.x) * f;
    out->y = a.y + (b.y - a.y) * f;
    out->z = a.z + (b.z - a.z) * f;
}

void cAnimationData::GetRotKey(arQUATERNION* out, float time, int first, int count) const
{
    if (m_pRotKeys == nullptr || count <= 0) {
        *out = {1.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // The quaternion type takes its real part first, so w moves to the front.
    auto asQuat = [](const tExportedQuat& k) { return arQUATERNION{k.w, k.x, k.y, k.z}; };
    float f = 0.0f;
    const int lo = count == 1 ? first : FindKeys(m_pRotKeys, time, first, count, &f);
    if (f == 0.0f || lo + 1 >= first + count) {
        *out = asQuat(m_pRotKeys[lo]);
        return;
    }
    arQUATERNION a = asQuat(m_pRotKeys[lo]);
    arQUATERNION b = asQuat(m_pRotKeys[lo + 1]);
    QuaternionSphericalLinearInterpolate(out, &a, &b, f);
}

bMatrix4x4 cAnimationData::GetMatrix(int track, float time, bool& hidden) const
{
    // An unusable track returns this identity and leaves hidden as the caller set it.
    bMatrix4x4 m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (!TrackUsable(track))
        return m;
    const tObjectAnimInfo& a = *m_ObjectAnimInfos[track];
    // The defaults stand when a track lacks keys: no offset, and a scale of 1, which keeps the
    // object visible.
    tExportedVector p = {0, 0, 0, 0}, p0 = {0, 0, 0, 0}, s = {0, 1, 1, 1};
    GetKeyVector3(&p, m_pPosKeys, time, static_cast<int>(a.firstPos), static_cast<int>(a.numPosVectors));
    GetKeyVector3(&p0, m_pPosKeys, 0.0f, static_cast<int>(a.firstPos), static_cast<int>(a.numPosVectors));
    GetKeyVector3(&s, m_pScaleKeys, time, static_cast<int>(a.firstScale), static_cast<int>(a.numScaleVectors));
    arQUATERNION q, q0, inv, r;
    GetRotKey(&q, time, static_cast<int>(a.firstRot), static_cast<int>(a.numRotVectors));
    GetRotKey(&q0, 0.0f, static_cast<int>(a.firstRot), static_cast<int>(a.numRotVectors));
    // Rotation is taken relative to time 0, so at time 0 the two cancel out and the object stays
    // where it was modelled.
    QuaternionInverse(&inv, &q0);
    QuaternionMult(&r, &inv, &q);
    QuaternionToMatrix(&m, &r);
    // The geometry stands at its time-0 pose: carry it from there.
    const float x0 = p0.x * 0.001f, y0 = p0.y * 0.001f, z0 = p0.z * 0.001f;
    // Sends the time-0 position to the current one. Without rotation, p0.x = 1000 and p.x = 3000
    // give m41 = 3 - 1 = 2, so a point at x = 1 lands on 3.
    m.m41 = p.x * 0.001f - (x0 * m.m11 + y0 * m.m21 + z0 * m.m31);
    m.m42 = p.y * 0.001f - (x0 * m.m12 + y0 * m.m22 + z0 * m.m32);
    m.m43 = p.z * 0.001f - (x0 * m.m13 + y0 * m.m23 + z0 * m.m33);
    // Scale never enters the matrix; a track shrunk to almost nothing in x just marks the object
    // as hidden.
    hidden = s.x <= 0.01f;
    return m;
}

// ---- Replay ---------------------------------------------------------------

cStaduimAnimReplayHandler* pStaduimAnimReplayHandler = nullptr;

namespace {

constexpr float kTick = 1.0f / 120.0f;

int16_t Get16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Low byte first, as Get16 reads it; -1 is stored as two 0xFF bytes and comes back as -1.
void Put16(uint8_t* p, int v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Writer and reader both take the count from here, since it fixes where the second half of a
// packet starts.
int PacketObjects()
{
    const int n = g_Resources.ObjectsNumber;
    return n < cStaduimAnimReplayHandler::kMaxObjects ? n : cStaduimAnimReplayHandler::kMaxObjects;
}

bool WorldLive()
{
    return g_Resources.Allocated && !ParserError && g_Resources.ObjectsArr != nullptr;
}

void FramesOf(int anim, int* start, int* end)
{
    *start = *end = 0;
    if (anim >= 0 && anim < g_Resources.AnimationFramesNumber && g_Resources.pAnimFramesArr != nullptr) {
        *start = g_Resources.pAnimFramesArr[anim].StartFrame;
        *end = g_Resources.pAnimFramesArr[anim].EndFrame;
    }
}

}  // namespace

// Blends two recorded times, given in ticks of 1/120 s, while start and end are frames at 30 per
// second. A raw time of -1 marks an object that was not drawn, and if either side has it there is
// nothing to blend.
float StadiumAnimReplayTime(int raw1, int raw2, int start1, int end1, int start2, int end2, bool sameAnim, float f)
{
    if (raw1 == -1 || raw2 == -1)
        return -1.0f;
    const float t1 = static_cast<float>(raw1) * kTick, t2 = static_cast<float>(raw2) * kTick;
    const float s1 = static_cast<float>(start1) / 30.0f, e1 = static_cast<float>(end1) / 30.0f;
    const float s2 = static_cast<float>(start2) / 30.0f, e2 = static_cast<float>(end2) / 30.0f;
    auto min = [](float a, float b) { return a < b ? a : b; };
    // The distance from each time to the nearer end of its animation. Their sum is the length of
    // the way round through the ends, as taken by a looping animation.
    const float d1 = min(t1 - s1, e1 - t1);
    const float d2 = min(t2 - s2, e2 - t2);
    const float wrap = d1 + d2;
    const float direct = t1 > t2 ? t1 - t2 : t2 - t1;
    // The straight way wins when it is no longer than the way round, or when both times lie within
    // about 8 ticks in the same animation.
    if (wrap >= direct || (direct < 0.06666667f && sameAnim))
        return t1 + (t2 - t1) * f;
    if (wrap < 0.008333334f)
        return t1;
    // Walks the way round. With frames 0 to 60, going from 1.9 s to 0.1 s has wrap = 0.2: f = 0.25
    // gives 1.95, and f = 0.75 passes the end at 2.0 and gives 0.05. When t1 < t2 the walk runs
    // backwards through the start instead.
    const float w = wrap * f;
    if (t1 < t2)
        return w <= d1 ? t1 - w : e2 - (w - d1);
    return w <= d1 ? t1 + w : s2 + (w - d1);
}

cStaduimAnimReplayHandler::cStaduimAnimReplayHandler()
{
    mfUpdateRate = kStoreInterval;
    RegisterReplayObject("cStAniR", this, &uReplayTypeUID, &uReplayUID);
}

void cStaduimAnimReplayHandler::EnterReplay()
{
    if (!g_Resources.Allocated)
        return;
    // Clears times left from earlier; -1 is the same mark a packet uses for an object that was not
    // drawn.
    for (int i = 0; i < g_Resources.ObjectsNumber; ++i)
        g_Resources.ObjectsArr[i].ReplayTime = -1.0f;
}

void cStaduimAnimReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer* data2,
                                             float f)
{
    if (!WorldLive() || data == nullptr || data2 == nullptr)
        return;
    const int n = PacketObjects();
    const unsigned int bytes = 4u * static_cast<unsigned int>(n);
    // A packet of another arena's layout says nothing about this one.
    if (data->uSize < bytes || data2->uSize < bytes)
        return;
    for (int i = 0; i < n; ++i) {
        tObjectRecord& o = g_Resources.ObjectsArr[i];
        if (o.AnimateInReplay)
            continue;
        // The first n 16-bit values are times and the next n are animation numbers. With 3
        // objects, object 1 has its time at byte 2 and its animation at byte 8.
        const int a1 = Get16(data->aData + 2 * (n + i)), a2 = Get16(data2->aData + 2 * (n + i));
        int s1, e1, s2, e2;
        FramesOf(a1, &s1, &e1);
        FramesOf(a2, &s2, &e2);
        o.ReplayTime = StadiumAnimReplayTime(Get16(data->aData + 2 * i), Get16(data2->aData + 2 * i), s1, e1, s2, e2,
                                             a1 == a2, f);
    }
}

// Indexes ObjectsArr without checking it, so WorldLive must hold. Objects that are not drawn still
// take their slots, because HandlePacket finds values by object index.
unsigned int cStaduimAnimReplayHandler::WritePacket(uint8_t* out)
{
    const int n = PacketObjects();
    for (int i = 0; i < n; ++i) {
        const tObjectRecord& o = g_Resources.ObjectsArr[i];
        const bool drawn = !o.Dummy && o.GeometryID >= 0 && (o.Visible || o.TaskID != -1);
        int ticks = -1;
        if (drawn) {
            // Rounds to the nearest tick and clamps to 16 bits: 1.5 s becomes 180, and times
            // beyond about 273 s stay at 32767. Negative times become 0, so they cannot be
            // mistaken for the -1 mark.
            const float t = o.CurrentTime * 120.0f + 0.5f;
            ticks = t < 0.0f ? 0 : (t > 32767.0f ? 32767 : static_cast<int>(t));
        }
        Put16(out + 2 * i, ticks);
        Put16(out + 2 * (n + i), o.AnimNumber);
    }
    return 4u * static_cast<unsigned int>(n);
}

void cStaduimAnimReplayHandler::StoreReplayPacket(float dt)
{
    // ReplayPacketDue is tested last, so it is not called with dt while there is no live world or
    // no object to record.
    if (!WorldLive() || g_Resources.ObjectsNumber == 0 || !ReplayPacketDue(fGathered, mfUpdateRate, dt))
        return;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, 0.0f);
    if (out == nullptr)
        return;
    // The packet is closed with the number of bytes actually written, which HandlePacket later
    // checks against the object count.
    pNewReplayBuffer->ClosePacket(WritePacket(out));
}

void AllocateStaduimAnimReplayHandler()
{
    if (pStaduimAnimReplayHandler != nullptr)
        return;
    pStaduimAnimReplayHandler = new cStaduimAnimReplayHandler();
    tReplayInterface::LinkHandler(pStaduimAnimReplayHandler);
}

void DeleteStaduimAnimReplayHandler()
{
    if (pStaduimAnimReplayHandler == nullptr)
        return;
    // Unlinked before the delete, so that the replay interface is not left holding a freed
    // handler. Clearing the pointer afterwards lets a later allocation create a new one.
    tReplayInterface::UnlinkHandler(pStaduimAnimReplayHandler);
    delete pStaduimAnimReplayHandler;
    pStaduimAnimReplayHandler = nullptr;
}
