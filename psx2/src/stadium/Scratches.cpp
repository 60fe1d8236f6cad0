/*
 * Records the tracks of the players' skates on the ice and sends them to the vector unit. Each
 * in-game update first ages the existing lines, then uses every visible skater's current animation
 * to decide which feet add a point and which let go of their line. The lines sit in one static
 * array and are linked into either the factory's unused list or its active list, while a state
 * byte in each line drives both ageing and drawing. Rendering walks the array itself, after the
 * program and its constants have been sent, and the DMA reads the points straight from it.
 */
#include "psx2/src/stadium/Scratches.h"

#include <cstring>
#include <initializer_list>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/animation/Animation.h"
#include "Global/src/gRender/RenderGame.h"
#include "Global/src/phobject/PhysicsBiped.h"
#include "Global/src/taskman/TaskMan.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/Ice.h"
#include "psx2/src/texture/tTextureManager.h"
#include "host/gs/libgraph.h"

// Indexed by slot in the team's m_aNowPlaying, not by player.
PlayerScratchData scratchDataHOME[NUM_SCRATCH_PLAYERS] = {};
PlayerScratchData scratchDataAWAY[NUM_SCRATCH_PLAYERS] = {};

int updateScratchInterval = 2;
float fLineWidthScale = 0.012f;
// Scaled by 128 when drawn, so a full-strength line gets 128 * 0.1 = 12.8, cut to 12.
float fMaxAlphaValue = 0.1f;
float fLineTimerFadeValue = 10.0f;
unsigned char scratchColour[3] = {128, 128, 128};
// The points carry just x and y; this single z goes to the program with the colour and serves for
// every line.
float fZDepth = 0.0f;
int bRenderScratches = 1;
int bHumanOnly = 0;

unsigned int ScratchRenderer::m_CurrentBuffer = 0;

namespace {

constexpr uint64_t kScratchTest = 0x517FB;
constexpr uint64_t kNormalAlpha = 0x44;
// The skates' joints: left and right foot.
constexpr eBipedJointIndex kSkateJoint[2] = {eBJI_L_Foot, eBJI_R_Foot};

// The lines live for the whole run and are read in place by DMA.
alignas(16) scratchStrip gScratchStorage[MAX_SCRATCH_STRIPS];

// The lines' memory is registered for DMA the first time they are drawn.
bool LinesReadable()
{
    // Zero means not registered yet. A failed registration leaves it zero, so the next call tries
    // again and nothing is drawn meanwhile.
    static uint32_t address = 0;
    if (address == 0) {
        address = dmaAddress(gScratchStorage);
        if (address == 0)
            address = dmaRegisterMemory(gScratchStorage, sizeof gScratchStorage, "ice scratch lines");
    }
    return address != 0;
}

// Cuts towards zero, so 12.3456 m becomes 12345. The limits are needed because converting an
// out-of-range float to 16 bits is undefined; the negated first test also catches NaN, which fails
// every comparison.
int16_t Millimetres(float metres)
{
    const float mm = metres * 1000.0f;
    // Off the rink by more than 32 m: held at the edge of the 16-bit range.
    if (!(mm > -32768.0f))
        return -32768;
    if (mm > 32767.0f)
        return 32767;
    return static_cast<int16_t>(mm);
}

// Letting go of the pointer matters as much as ending the line: once faded, the line can be handed
// to another skate. A side that is not drawing passes null, which FinishLine accepts.
void FinishSide(PlayerScratchData* data, int side)
{
    ScratchFactory::FinishLine(data->pStripCurrent[side]);
    data->pStripCurrent[side] = nullptr;
    data->nPointCount[side] = 0;
}

void UpdateScratch(PlayerScratchData* data, tPhysicsBiped* biped, int side)
{
    bVector3 pos = biped->GetJointCentre(kSkateJoint[side]);
    const bMatrix4x4* world = biped->WorldMatrix;
    // The second row of the world matrix serves as the sideways direction along which the line
    // gets its width.
    bVector3 across = world != nullptr ? bVector3(world->m21, world->m22, world->m23) : bVector3(0.0f, 1.0f, 0.0f);
    // A reference to the slot's pointer, so taking a new line below, or failing to, updates the
    // player's data as well.
    scratchStrip*& line = data->pStripCurrent[side];
    if (line == nullptr) {
        line = g_scratchFactory.TakeLine();
        if (line == nullptr)
            return;
    }
    g_scratchFactory.AddPoint(pos, across, SCRAPE_NORMAL, line, 0);
    ++data->nPointCount[side];
    // The first line takes 19 updates to fill. Its successor already holds the shared point, so it
    // fills after 18 more.
    if (line->m_nStripPointCount == SCRATCH_POINTS_PER_LINE) {
        // The next line starts where this one ends, so the cut runs on.
        ScratchFactory::FinishLine(line);
        // If no line is free the side is left null, and the next update tries to start again from
        // there.
        line = g_scratchFactory.TakeLine();
        if (line == nullptr)
            return;
        g_scratchFactory.AddPoint(pos, across, SCRAPE_NORMAL, line, 0);
    }
}

bool Scratching(tPlayer* player)
{
    return player != nullptr && player->bVisible && player->ObjectType == SKATER;
}

} // namespace

// Defined after gScratchStorage in the same file, so the lines are constructed before the factory
// links them and destroyed after it has unlinked them.
ScratchFactory g_scratchFactory;

ScratchFactory::ScratchFactory() : m_pScratchStrip(gScratchStorage)
{
    for (int i = 0; i < MAX_SCRATCH_STRIPS; ++i)
        m_unusedStripList.AddTail(&m_pScratchStrip[i]);
}

ScratchFactory::~ScratchFactory()
{
    // The lists own nothing: the lines are the factory's array.
    while (!m_activeStripList.IsEmpty())
        m_activeStripList.RemoveHead();
    while (!m_unusedStripList.IsEmpty())
        m_unusedStripList.RemoveHead();
}

// Lines are taken from the head of the unused list and come back at its tail, so the one unused
// for longest goes first. An active line is not cut short when the list is empty.
scratchStrip* ScratchFactory::TakeLine()
{
    scratchStrip* line = m_unusedStripList.GetFirst();
    if (line == nullptr)
        return nullptr;
    // The links are part of the line itself, so it must leave one list before it joins the other.
    line->Remove();
    line->m_uState = SCRATCH_DRAWING;
    line->m_nStripPointCount = 0;
    m_activeStripList.AddTail(line);
    return line;
}

// Only the state changes; the line stays in the active list until UpdateAllActiveLines has faded
// it out.
void ScratchFactory::FinishLine(scratchStrip* strip)
{
    if (strip != nullptr)
        strip->m_uState = SCRATCH_FINISHED;
}

bool ScratchFactory::AddPoint(bVector3& pos, bVector3& side, scrapeEmphasis, scratchStrip* strip, int)
{
    if (strip == nullptr || strip->m_nStripPointCount >= MAX_SCRATCH_POINTS)
        return false;
    const bVector3 w(side.x * fLineWidthScale, side.y * fLineWidthScale, side.z * fLineWidthScale);
    int16_t* point = &strip->m_triStripPosComponent[4 * strip->m_nStripPointCount];
    point[0] = Millimetres(pos.x + w.x);
    point[1] = Millimetres(pos.y + w.y);
    point[2] = Millimetres(pos.x - w.x);
    point[3] = Millimetres(pos.y - w.y);
    ++strip->m_nStripPointCount;
    return true;
}

// A line still being drawn does not age. A finished one normally has zero or less time left, so
// the first update with a positive dt turns it to fading with 10 seconds; when those run out it
// returns to the unused list with its time below zero, ready for the same path again.
void ScratchFactory::UpdateAllActiveLines(float dt)
{
    for (scratchStrip* line = m_activeStripList.GetFirst(); line != nullptr;) {
        // Read before the line can move, because afterwards its links belong to the unused list
        // and the walk would carry on there.
        scratchStrip* next = m_activeStripList.GetNextOf(line);
        if (line->m_uState == SCRATCH_FINISHED) {
            line->m_fTimeRemaining -= dt;
            if (line->m_fTimeRemaining < 0.0f) {
                line->m_uState = SCRATCH_FADING;
                line->m_fTimeRemaining = fLineTimerFadeValue;
            }
        } else if (line->m_uState == SCRATCH_FADING) {
            line->m_fTimeRemaining -= dt;
            if (line->m_fTimeRemaining < 0.0f) {
                line->Remove();
                line->m_uState = SCRATCH_UNUSED;
                m_unusedStripList.AddTail(line);
            }
        }
        line = next;
    }
}

// Both lists are emptied before the lines are linked again, as a line still in a list must not be
// added twice. The players' pointers are cleared last, or a skate would go on writing to a line
// now marked unused.
void ScratchFactory::Reset()
{
    while (!m_activeStripList.IsEmpty())
        m_activeStripList.RemoveHead();
    while (!m_unusedStripList.IsEmpty())
        m_unusedStripList.RemoveHead();
    for (int i = 0; i < MAX_SCRATCH_STRIPS; ++i) {
        scratchStrip& line = m_pScratchStrip[i];
        line.m_fTimeRemaining = 0.0f;
        line.m_uState = SCRATCH_NEVER_USED;
        line.m_nStripPointCount = 0;
        m_unusedStripList.AddTail(&line);
    }
    Scratches::Initialize();
}

void Scratches::Initialize()
{
    for (int k = 0; k < NUM_SCRATCH_PLAYERS; ++k)
        for (PlayerScratchData* data : {&scratchDataHOME[k], &scratchDataAWAY[k]})
            data->pStripCurrent[SS_LEFT] = data->pStripCurrent[SS_RIGHT] = nullptr;
}

// The lines belong to the factory, which lives for the whole run.
void Scratches::Destroy() {}

void Scratches::Update(float dt)
{
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INGAME)
        return;
    // Ageing comes before the players, so a line finished in this update starts to age in the next
    // one.
    g_scratchFactory.UpdateAllActiveLines(dt);
    for (int k = 0; k < NUM_SCRATCH_PLAYERS; ++k) {
        tPlayer* home = pHome != nullptr ? pHome->m_aNowPlaying[k] : nullptr;
        if (Scratching(home))
            UpdateScratchForPlayer(&scratchDataHOME[k], home);
        tPlayer* away = pAway != nullptr ? pAway->m_aNowPlaying[k] : nullptr;
        if (Scratching(away))
            UpdateScratchForPlayer(&scratchDataAWAY[k], away);
    }
}

void UpdateScratchForPlayer(PlayerScratchData* data, tPhysicsBiped* biped)
{
    if (data == nullptr || biped == nullptr)
        return;
    if (bHumanOnly && biped->GetUserNumber() < 0)
        return;
    // With an interval of 2, the first call counts to 1 and returns, and the second reaches 2 and
    // goes on. The cases that return early leave the count standing, so after straight skating the
    // first turning update adds a point without waiting.
    if (++data->nUpdateCount < updateScratchInterval)
        return;
    const tAnimation* base = biped->pAnimations[0];
    // With no animation to go by, ANM_NONE falls to the default case and both lines are finished.
    const eAnimIndex anim = base != nullptr && base->pAnimInfo != nullptr ? base->pAnimInfo->eAnimId : ANM_NONE;
    switch (anim) {
    case ANM_SKATE:
    case ANM_SKATE_WP:
    case ANM_SKATE_PF:
    case ANM_SKATE_TURBO:
    case ANM_SKATE_TURBO_WP:
    case ANM_SKATE_BOARDS_L:
    case ANM_SKATEBACKWARDS:
    case ANM_SKATEBACKWARDS_LEFT:
    case ANM_SKATEBACKWARDS_RIGHT:
    case ANM_SKATEBACKWARDS_STOP:
        FinishSide(data, SS_LEFT);
        FinishSide(data, SS_RIGHT);
        return;
    case ANM_TURN_R:
    case ANM_TURN_R_WP:
    case ANM_INLINE_R:
    case ANM_INLINE_R_PF:
    case ANM_INLINE_R_TURBO:
    case ANM_STOP_R:
        // A right turn or stop cuts with the right skate alone; the left turns further down mirror
        // it.
        UpdateScratch(data, biped, SS_RIGHT);
        FinishSide(data, SS_LEFT);
        break;
    case ANM_TURN_L:
    case ANM_TURN_L_WP:
    case ANM_INLINE_L:
    case ANM_INLINE_L_PF:
    case ANM_INLINE_L_TURBO:
    case ANM_STOP_L:
        UpdateScratch(data, biped, SS_LEFT);
        FinishSide(data, SS_RIGHT);
        break;
    case ANM_ACCELERATE_WP:
        // When the player is not moving no point is added, which avoids piling points on one spot,
        // and lines already open stay open.
        if (biped->Current().fSpeed > 0.0f) {
            UpdateScratch(data, biped, SS_LEFT);
            UpdateScratch(data, biped, SS_RIGHT);
        }
        break;
    default:
        FinishSide(data, SS_LEFT);
        FinishSide(data, SS_RIGHT);
        return;
    }
    data->nUpdateCount = 0;
}

void Scratches::Render()
{
    if (!bRenderScratches || !RenderTweak::RenderIceScratches() || !ArenaHasIce())
        return;
    // LinesReadable comes last, so the memory is not registered until there is really something to
    // draw with.
    if (pTextureManager == nullptr || CURdbP == nullptr || !LinesReadable())
        return;
    pTextureManager->SendGSad(GS_TEST_1, kScratchTest, true);
    DadiTexture* texture = tTextureManager::GetTexture("scratch");
    if (texture != nullptr) {
        pTextureManager->CachedUploadTexture(texture, true);
        // The flush sits between the upload and the drawing so the GS does not use texels cached
        // before the upload.
        pTextureManager->SendGSad(GS_TEXFLUSH, 0, true);
        pTextureManager->SendGSad(GS_TEX0_1, texture->TEX0, true);
    }
    pTextureManager->SendGSad(GS_ALPHA_1, kNormalAlpha, true);
    // Must precede StartRendering, which copies arCTM into the packet.
    DadiMatrixSystem::RebuildCTM(0);
    ScratchRenderer::StartRendering(reinterpret_cast<float(*)[4]>(&FinalClip),
                                    reinterpret_cast<float(*)[4]>(&DadiMatrixSystem::arCTM), scratchColour, fZDepth);
    // Walks the array, not the active list; the state alone tells whether a line is drawn.
    for (int i = 0; i < MAX_SCRATCH_STRIPS; ++i) {
        scratchStrip& line = g_scratchFactory.m_pScratchStrip[i];
        float strength;
        if (line.m_uState == SCRATCH_DRAWING || line.m_uState == SCRATCH_FINISHED)
            strength = fMaxAlphaValue;
        else if (line.m_uState == SCRATCH_FADING)
            strength = fMaxAlphaValue * line.m_fTimeRemaining / fLineTimerFadeValue;
        else
            continue;
        // A fading line with 2.5 of its 10 seconds left has strength 0.1 * 2.5 / 10 = 0.025, and
        // 128 times that is 3.2, sent as 3.
        ScratchRenderer::RenderScratch(line.m_triStripPosComponent, line.m_triStripAlphaComponent,
                                       static_cast<unsigned int>(line.m_nStripPointCount),
                                       static_cast<unsigned int>(128.0f * strength));
    }
}

namespace {

// The payload is 39 words of constants and VIF codes plus three buffer headers of 13 words, 78 in
// all; 20 quadwords hold 80, and the rest is filled with NOPs.
constexpr int kStartQuadwords = 20;
// The strip tag of the scratch program's output: triangle strip, Gouraud,
// textured, blended; ST, RGBAQ, XYZ2.
constexpr uint64_t kScratchStripTag = 0x302E400000008000ull;
constexpr uint64_t kScratchRegisters = gsGifRegisters({GS_ST, GS_RGBAQ, GS_XYZF2});

// Writes without checking bounds, so the caller must have reserved the room first.
struct tWordWriter {
    uint32_t* w;
    void Put(uint32_t value) { *w++ = value; }
    void PutFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Put(bits);
    }
};

} // namespace

void ScratchRenderer::StartRendering(float (*clip)[4], float (*ctm)[4], unsigned char* rgb, float z)
{
    // RenderScratch steps on before it draws, so the first line uses kBuffers[1], then come 2 and
    // 0.
    m_CurrentBuffer = 0;
    if (CURdbP == nullptr)
        return;
    CURdbP = LinkVU1Program(VU1_SCRATCH, CURdbP);
    if (!VUdbRoom(1 + kStartQuadwords))
        return;
    CURdbP[0] = dmaTag(DMA_TAG_CNT, kStartQuadwords, 0);
    // The flush waits for earlier vector unit work to end before the memory it may be reading is
    // overwritten.
    CURdbP[1] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_FLUSH, 0, 0));
    tWordWriter out{reinterpret_cast<uint32_t*>(CURdbP + 2)};
    out.Put(vifCode(VIF_STCYCL, 0, 0x0101));
    // Nine quadwords from address 0: four for the clip matrix, four for the CTM and one for colour
    // and z.
    out.Put(vifUnpack(VIF_V4_32, 9, 0));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.PutFloat(clip[r][c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.PutFloat(ctm[r][c]);
    for (int c = 0; c < 3; ++c)
        out.Put(rgb[c]);
    out.PutFloat(z);
    out.Put(vifCode(VIF_MSCAL, 0, 0));
    // The headers go out once per frame's drawing: they fill buffer + 1 to + 3, and the uploads in
    // RenderScratch start at buffer + 9, so they stay intact.
    for (uint32_t buffer : kBuffers) {
        out.Put(vifUnpack(VIF_V4_32, 3, buffer + 1));
        const uint32_t header[12] = {1, 0x10000000u, 14, 0, 104, 0, 66, 0,
                                     static_cast<uint32_t>(kScratchStripTag),
                                     static_cast<uint32_t>(kScratchStripTag >> 32),
                                     static_cast<uint32_t>(kScratchRegisters), 0};
        for (uint32_t word : header)
            out.Put(word);
    }
    while (out.w < reinterpret_cast<uint32_t*>(CURdbP + 2 + 2 * kStartQuadwords))
        out.Put(vifCode(VIF_NOP, 0, 0));
    CURdbP += 2 + 2 * kStartQuadwords;
}

// The points are sent by reference and must stay in place until the DMA has read them; the alphas
// are copied into the packet.
void ScratchRenderer::RenderScratch(int16_t* points, unsigned char* alphas, unsigned int count, unsigned int alpha)
{
    // No points: nothing to unpack (a count of 0 would read as 256).
    if (CURdbP == nullptr || count == 0 || count > MAX_SCRATCH_POINTS)
        return;
    // Each line goes to a different buffer from the one before, so its upload does not overwrite
    // data the program may still be reading.
    m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
    const uint32_t buffer = kBuffers[m_CurrentBuffer];
    // A point is 8 bytes and DMA moves 16, so 19 points go out as 20, in 10 quadwords. The array
    // has 20 slots, so the extra read stays inside it.
    const uint32_t even = count + count % 2;
    const uint32_t alphaWords = (count + 3) / 4;
    // For 19 points the alphas take 5 words and the closing codes 4; 9 words round up to 3
    // quadwords.
    const uint32_t cntQuadwords = (alphaWords + 4 + 3) / 4;
    if (!VUdbRoom(2 + static_cast<int>(cntQuadwords)))
        return;
    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_REF, even / 2, dmaAddress(points));
    // The write cycle puts a vector in every third quadword, from buffer + 15; the alphas below
    // land in every sixth, from buffer + 14, one per point of two vertices.
    p[1] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0103), vifUnpack(VIF_V2_16, 2 * even, buffer + 15));
    p[2] = dmaTag(DMA_TAG_CNT, cntQuadwords, 0);
    p[3] = VuVifPair(vifCode(VIF_STCYCL, 0, 0x0106), vifUnpack(VIF_S_8, count, buffer + 14, true));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(p + 4);
    // The clearing also covers the tail of the packet, where a zero word reads as a VIF NOP.
    std::memset(bytes, 0, 16 * cntQuadwords);
    std::memcpy(bytes, alphas, count);
    tWordWriter out{reinterpret_cast<uint32_t*>(bytes + 4 * alphaWords)};
    out.Put(vifUnpack(VIF_V2_16, 1, buffer + 9));
    // The low half holds the vertex count, two per point, and the high half the alpha: 19 points
    // at 12 give 0x000C0026. The padding point is left out of the count.
    out.Put((2u * count & 0xFFFFu) | (alpha & 0xFFFFu) << 16);
    // Has to come before MSCAL, which passes this address to the program as it starts.
    out.Put(vifCode(VIF_ITOP, 0, buffer + 9));
    out.Put(vifCode(VIF_MSCAL, 0, VU1_SCRATCH_DRAW_ENTRY));
    CURdbP = p + 4 + 2 * cntQuadwords;
}
