/*
 * Answers how many seconds a change from one animation to another should blend. InitBlendAmounts,
 * run from a static object's constructor, gives every animation a default time, overrides it from
 * the grouped lists, inserts the pair-specific edges sorted by source and finally indexes where
 * each source's edges begin. GetBlendAmount uses that index to look for an edge for the pair and
 * otherwise falls back on the destination's default. Because the index stores positions, it has to
 * be rebuilt after any change to the edges.
 */
#include "Global/src/animation/AnimBlend.h"

#include "Global/src/animation/animlist.h"

// NUM_ANIMS is a plain number in the header, which doesn't include the animation list. The two
// must match, because the tables are indexed by eAnimIndex and the count itself marks an empty
// edge.
static_assert(tAnimBlendManager::NUM_ANIMS == ANM_NUMBER_ANIMS_IN_BUILD, "one blend time per animation");

float tAnimBlendManager::m_aDefaultBlendAmounts[NUM_ANIMS];
// One byte per animation is enough while edge positions stay below 255, the value NO_EDGE takes.
uint8_t tAnimBlendManager::m_aBlendEdgeIndicies[NUM_ANIMS];
tAnimBlendEdge tAnimBlendManager::m_aBlendEdges[NUM_BLEND_EDGES];

namespace {

constexpr float kDefaultBlendTime = 0.1f;
constexpr float kStrideBlendTime = 0.33333334f;

// One blend time and the animations that take it. The count is stored because an array's length is
// lost once it is held as a pointer.
struct DefaultBlendGroup {
    float seconds;
    const eAnimIndex* anims;
    int count;
};

// The times attached to these lists are whole multiples of a thirtieth of a second: 0.033 is one,
// 0.067 two, 0.2 six, 0.267 eight and 1.0 thirty. An animation belongs in one list; if it stood in
// two, the later group's time would win.
const eAnimIndex kBlend0[] = {
    ANM_SMALL_BIG_KNOCKOUT, ANM_MED_BIG_KNOCKOUT
};
const eAnimIndex kBlend1[] = {
    ANM_SLAPSHOT_RELEASE_1200, ANM_SLAPSHOT_RELEASE_0900, ANM_SLAPSHOT_RELEASE_0700, ANM_SLAPSHOT_RELEASE_0500,
    ANM_SLAPSHOT_RELEASE_0300
};
const eAnimIndex kBlend2[] = {
    ANM_BLOCK_HIT_BY_PUCK, ANM_BIG_HIT2_FRONT, ANM_BIG_HIT2_LEFT, ANM_BIG_HIT2_RIGHT, ANM_BIG_HIT2_BACK,
    ANM_BIG_HIT1_FRONT, ANM_BIG_HIT1_LEFT, ANM_BIG_HIT1_BACK, ANM_BIG_HIT1_RIGHT, ANM_HIT_BOARDS_FRONT,
    ANM_HIT_BOARDS_BACK, ANM_HIT_OVER_BOARDS_FRONT, ANM_HIT_OVER_BOARDS_BACK, ANM_RDYRDY_SAVE_HIGH_MIDDLE,
    ANM_RDYRDY_SAVE_MEDIUM_MIDDLE, ANM_RDYRDY_SAVE_LOW_MIDDLE, ANM_RDYRDY_SAVE_HIGH_BLOCKER_NEAR,
    ANM_RDYRDY_SAVE_MEDIUM_BLOCKER_NEAR, ANM_RDYRDY_SAVE_LOW_BLOCKER_NEAR, ANM_RDYRDY_SAVE_HIGH_GLOVE_NEAR,
    ANM_RDYRDY_SAVE_MEDIUM_GLOVE_FAR, ANM_RDYRDY_SAVE_LOW_GLOVE_FAR, ANM_RDYRDY_SAVE_HIGH_BLOCKER_FAR,
    ANM_RDYRDY_SAVE_MEDIUM_BLOCKER_FAR, ANM_RDYRDY_SAVE_LOW_BLOCKER_FAR, ANM_RDYRDY_SAVE_HIGH_GLOVE_FAR,
    ANM_RDYRDY_SAVE_MEDIUM_GLOVE_NEAR, ANM_RDYRDY_SAVE_LOW_GLOVE_NEAR, ANM_RDYRDY_SAVE_HIGH_BLOCKER_EXTREME,
    ANM_RDYRDY_SAVE_MEDIUM_BLOCKER_EXTREME, ANM_RDYRDY_SAVE_LOW_BLOCKER_EXTREME, ANM_RDYRDY_SAVE_HIGH_GLOVE_EXTREME,
    ANM_RDYRDY_SAVE_MEDIUM_GLOVE_EXTREME, ANM_RDYRDY_SAVE_LOW_GLOVE_EXTREME, ANM_RDYRDY_SAVE_WP_HIGH_GLOVE,
    ANM_RDYBUT_SAVE_HIGH_MIDDLE, ANM_RDYBUT_SAVE_HIGH_GLOVE_NEAR, ANM_RDYBUT_SAVE_HIGH_GLOVE_FAR,
    ANM_RDYBUT_SAVE_HIGH_GLOVE_EXTREME, ANM_RDYBUT_SAVE_HIGH_BLOCKER_NEAR, ANM_RDYBUT_SAVE_HIGH_BLOCKER_FAR,
    ANM_RDYBUT_SAVE_HIGH_BLOCKER_EXTREME, ANM_RDYBUT_SAVE_MEDIUM_MIDDLE, ANM_RDYBUT_SAVE_MEDIUM_GLOVE_NEAR,
    ANM_RDYBUT_SAVE_MEDIUM_GLOVE_FAR, ANM_RDYBUT_SAVE_MEDIUM_GLOVE_EXTREME, ANM_RDYBUT_SAVE_MEDIUM_BLOCKER_NEAR,
    ANM_RDYBUT_SAVE_MEDIUM_BLOCKER_FAR, ANM_RDYBUT_SAVE_MEDIUM_BLOCKER_EXTREME, ANM_RDYBUT_SAVE_LOW_MIDDLE,
    ANM_RDYBUT_SAVE_LOW_GLOVE_NEAR, ANM_RDYBUT_SAVE_LOW_GLOVE_FAR, ANM_RDYBUT_SAVE_LOW_GLOVE_EXTREME,
    ANM_RDYBUT_SAVE_LOW_BLOCKER_NEAR, ANM_RDYBUT_SAVE_LOW_BLOCKER_FAR, ANM_RDYBUT_SAVE_LOW_BLOCKER_EXTREME,
    ANM_RDYSDB_SAVE_HIGH_GLOVE_FAR, ANM_RDYSDB_SAVE_MEDIUM_GLOVE_FAR, ANM_RDYSDB_SAVE_LOW_GLOVE_FAR,
    ANM_RDYSDG_SAVE_HIGH_BLOCKER_FAR, ANM_RDYSDG_SAVE_MEDIUM_BLOCKER_FAR, ANM_RDYSDG_SAVE_LOW_BLOCKER_FAR,
    ANM_RDYSDB_SAVE_HIGH_BLOCKER_EXTREME, ANM_RDYSDB_SAVE_MEDIUM_BLOCKER_EXTREME,
    ANM_RDYSDB_SAVE_LOW_BLOCKER_EXTREME, ANM_RDYSDG_SAVE_HIGH_GLOVE_EXTREME, ANM_RDYSDG_SAVE_MEDIUM_GLOVE_EXTREME,
    ANM_RDYSDG_SAVE_LOW_GLOVE_EXTREME, ANM_BUTBUT_SAVE_HIGH_MIDDLE, ANM_BUTBUT_SAVE_HIGH_GLOVE_NEAR,
    ANM_BUTBUT_SAVE_HIGH_GLOVE_FAR, ANM_BUTBUT_SAVE_HIGH_GLOVE_EXTREME, ANM_BUTBUT_SAVE_HIGH_BLOCKER_NEAR,
    ANM_BUTBUT_SAVE_HIGH_BLOCKER_FAR, ANM_BUTBUT_SAVE_HIGH_BLOCKER_EXTREME, ANM_BUTBUT_SAVE_MEDIUM_MIDDLE,
    ANM_BUTBUT_SAVE_MEDIUM_GLOVE_NEAR, ANM_BUTBUT_SAVE_MEDIUM_GLOVE_FAR, ANM_BUTBUT_SAVE_MEDIUM_GLOVE_EXTREME,
    ANM_BUTBUT_SAVE_MEDIUM_BLOCKER_NEAR, ANM_BUTBUT_SAVE_MEDIUM_BLOCKER_FAR, ANM_BUTBUT_SAVE_MEDIUM_BLOCKER_EXTREME,
    ANM_BUTBUT_SAVE_LOW_MIDDLE, ANM_BUTBUT_SAVE_LOW_GLOVE_NEAR, ANM_BUTBUT_SAVE_LOW_GLOVE_FAR,
    ANM_BUTBUT_SAVE_LOW_GLOVE_EXTREME, ANM_BUTBUT_SAVE_LOW_BLOCKER_NEAR, ANM_BUTBUT_SAVE_LOW_BLOCKER_FAR,
    ANM_BUTBUT_SAVE_LOW_BLOCKER_EXTREME, ANM_BUTSDG_SAVE_HIGH_GLOVE_FAR, ANM_BUTSDB_SAVE_MEDIUM_GLOVE_FAR,
    ANM_BUTSDB_SAVE_LOW_GLOVE_FAR, ANM_BUTSDB_SAVE_HIGH_BLOCKER_FAR, ANM_BUTSDG_SAVE_MEDIUM_BLOCKER_FAR,
    ANM_BUTSDG_SAVE_LOW_BLOCKER_FAR, ANM_BUTSDG_SAVE_HIGH_GLOVE_EXTREME, ANM_BUTSDG_SAVE_MEDIUM_GLOVE_EXTREME,
    ANM_BUTSDG_SAVE_LOW_GLOVE_EXTREME, ANM_BUTSDB_SAVE_HIGH_BLOCKER_EXTREME, ANM_BUTSDB_SAVE_MEDIUM_BLOCKER_EXTREME,
    ANM_BUTSDB_SAVE_LOW_BLOCKER_EXTREME, ANM_ASS_SAVE_HIGH_MIDDLE, ANM_ASS_SAVE_MEDIUM_MIDDLE,
    ANM_ASS_SAVE_LOW_MIDDLE, ANM_ASS_SAVE_HIGH_GLOVE_NEAR, ANM_ASS_SAVE_MEDIUM_GLOVE_NEAR,
    ANM_ASS_SAVE_LOW_GLOVE_NEAR, ANM_ASS_SAVE_HIGH_BLOCKER_NEAR, ANM_ASS_SAVE_MEDIUM_BLOCKER_NEAR,
    ANM_ASS_SAVE_LOW_BLOCKER_NEAR, ANM_SMALL_GRAB1, ANM_SMALL_GRAB2, ANM_SMALL_GRAB3, ANM_MED_GRAB1, ANM_MED_GRAB2,
    ANM_MED_GRAB3
};
const eAnimIndex kBlend3[] = {
    ANM_FE_IDLE5, ANM_FE_GCREAT00, ANM_FE_GCREAT01, ANM_FE_GCREAT02, ANM_FE_STAND_STILL, ANM_FE_GSTAND_STILL,
    ANM_STAND, ANM_STAND_WP, ANM_STAND_PF, ANM_SKATE, ANM_SKATE_WP, ANM_SKATE_PF, ANM_SKATE_TURBO,
    ANM_SKATE_TURBO_WP, ANM_SKATE_BOARDS_L, ANM_TURN_L, ANM_TURN_R, ANM_TURN_L_WP, ANM_TURN_R_WP, ANM_SIDESTEP_L,
    ANM_SIDESTEP_R, ANM_SKATEBACKWARDS, ANM_SKATEBACKWARDS_LEFT, ANM_SKATEBACKWARDS_RIGHT, ANM_GUARDPUCK_1,
    ANM_GUARDPUCK_2, ANM_GUARDPUCK_3, ANM_GSKATE_FORWARD, ANM_GSKATE_TURN_LEFT, ANM_GSKATE_TURN_RIGHT,
    ANM_GSKATE_F_TO_B_CLOCKWISE, ANM_GSKATE_F_TO_B_C_CLOCKWISE, ANM_GSKATE_FORWARD_W_PUCK,
    ANM_GSKATE_TURN_LEFT_W_PUCK, ANM_GSKATE_TURN_RIGHT_W_PUCK, ANM_GSKATE_STICK_DOWN, ANM_SMALL_GRAB1_REACTION,
    ANM_SMALL_GRAB2_REACTION, ANM_SMALL_GRAB3_REACTION, ANM_SMALL_GRAB_KNOCKOUT, ANM_SMALL_GRAB_KNOCKOUT_REACTION,
    ANM_MED_GRAB1_REACTION, ANM_MED_GRAB2_REACTION, ANM_MED_GRAB3_REACTION, ANM_MED_GRAB_KNOCKOUT,
    ANM_MED_GRAB_KNOCKOUT_REACTION
};
const eAnimIndex kBlend4[] = {
    ANM_SKATE_CASUAL_01, ANM_SKATE_CASUAL_02
};
// Entering one of the inline strides takes 0.3 seconds from here; leaving it for the matching
// skate cycle is timed by an edge from InitBlendEdges instead.
const eAnimIndex kBlend5[] = {
    ANM_INLINE_L, ANM_INLINE_R, ANM_INLINE_L_PF, ANM_INLINE_R_PF, ANM_INLINE_L_TURBO, ANM_INLINE_R_TURBO,
    ANM_ACCELERATE_WP
};
const eAnimIndex kBlend6[] = {
    ANM_GOAL_CELEB_3, ANM_GOAL_CELEB_4, ANM_GOAL_CELEB_5, ANM_DISAPPOINTMENT_1, ANM_DISAPPOINTMENT_2
};
const eAnimIndex kBlend7[] = {
    ANM_FE_IDLE1, ANM_FE_IDLE2, ANM_FE_IDLE3, ANM_FE_IDLE4
};
const eAnimIndex kBlend8[] = {
    ANM_REFEREE_IDLE, ANM_FACE_IDLE_01, ANM_FACE_IDLE_02, ANM_FACE_IDLE_03, ANM_FACE_IDLE_04, ANM_FACE_IDLE_05,
    ANM_RDY_IDLE_FACEOFF
};

// Knockouts cut in at once, releases of a slap shot nearly so, hits and saves
// quickly; skating cycles, idles and celebrations ease in.
const DefaultBlendGroup kDefaultBlendGroups[] = {
    {0.0f, kBlend0, static_cast<int>(sizeof kBlend0 / sizeof kBlend0[0])},
    {0.033333335f, kBlend1, static_cast<int>(sizeof kBlend1 / sizeof kBlend1[0])},
    {0.06666667f, kBlend2, static_cast<int>(sizeof kBlend2 / sizeof kBlend2[0])},
    {0.2f, kBlend3, static_cast<int>(sizeof kBlend3 / sizeof kBlend3[0])},
    {0.26666668f, kBlend4, static_cast<int>(sizeof kBlend4 / sizeof kBlend4[0])},
    {0.3f, kBlend5, static_cast<int>(sizeof kBlend5 / sizeof kBlend5[0])},
    {0.4f, kBlend6, static_cast<int>(sizeof kBlend6 / sizeof kBlend6[0])},
    {0.5f, kBlend7, static_cast<int>(sizeof kBlend7 / sizeof kBlend7[0])},
    {1.0f, kBlend8, static_cast<int>(sizeof kBlend8 / sizeof kBlend8[0])},
};

// Built before main; nothing else initialises the tables.
struct BlendTablesInitialiser {
    BlendTablesInitialiser() { tAnimBlendManager::InitBlendAmounts(); }
};
// Has no data; constructing it is what fills the tables. It stands below the table definitions
// because objects in one source file are constructed in order of definition, so the edge entries
// already exist when they are written.
BlendTablesInitialiser gBlendTablesInitialiser;

} // namespace

void tAnimBlendManager::InitBlendAmounts()
{
    for (int a = 0; a < NUM_ANIMS; ++a) {
        m_aDefaultBlendAmounts[a] = kDefaultBlendTime;
        m_aBlendEdgeIndicies[a] = NO_EDGE;
    }
    InitDefaultBlendAmounts();
    // An empty edge's source is one past the last animation ID, so it sorts behind every real
    // source and InsertBlendEdge finds its place in front of the unused entries.
    for (tAnimBlendEdge& edge : m_aBlendEdges) {
        edge.m_nFromAnimID = ANM_NUMBER_ANIMS_IN_BUILD;
        edge.m_nToAnimID = ANM_NUMBER_ANIMS_IN_BUILD;
        edge.m_fBlendAmount = 0.0f;
    }
    InitBlendEdges();

    // Records the position where each run of equal sources starts: sources 40, 40, 52 would give
    // animation 40 position 0 and animation 52 position 2. This relies on the edges being sorted,
    // and the range test keeps the empty source, 583, from writing past the index table.
    int previous = ANM_NUMBER_ANIMS_IN_BUILD;
    for (int p = 0; p < NUM_BLEND_EDGES; ++p) {
        const int from = m_aBlendEdges[p].m_nFromAnimID;
        if (from != previous && from >= 0 && from < NUM_ANIMS)
            m_aBlendEdgeIndicies[from] = static_cast<uint8_t>(p);
        previous = from;
    }
}

void tAnimBlendManager::InitDefaultBlendAmounts()
{
    for (const DefaultBlendGroup& group : kDefaultBlendGroups)
        for (int k = 0; k < group.count; ++k)
            m_aDefaultBlendAmounts[group.anims[k]] = group.seconds;
}

void tAnimBlendManager::InitBlendEdges()
{
    // Out of an inline stride into the matching skate cycle the legs need a
    // third of a second to fall into step.
    InsertBlendEdge(ANM_INLINE_L, ANM_SKATE, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_R, ANM_SKATE, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_L, ANM_SKATE_WP, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_R, ANM_SKATE_WP, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_L_PF, ANM_SKATE_PF, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_R_PF, ANM_SKATE_PF, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_L_TURBO, ANM_SKATE_TURBO, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_R_TURBO, ANM_SKATE_TURBO, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_L_TURBO, ANM_SKATE_TURBO_WP, kStrideBlendTime);
    InsertBlendEdge(ANM_INLINE_R_TURBO, ANM_SKATE_TURBO_WP, kStrideBlendTime);
}

void tAnimBlendManager::InsertBlendEdge(int from, int to, float seconds)
{
    int p = 0;
    // Stopping at an equal source puts the new edge ahead of older ones from it, so if a pair is
    // inserted twice, GetBlendAmount meets the later time first.
    while (p < NUM_BLEND_EDGES && m_aBlendEdges[p].m_nFromAnimID < from)
        ++p;
    // Every slot already holds a lower source, so the table is full and the new edge is dropped.
    if (p == NUM_BLEND_EDGES)
        return;
    // Shifts from the end so that nothing is overwritten before it is copied; whatever the last
    // slot held falls out.
    for (int q = NUM_BLEND_EDGES - 1; q > p; --q)
        m_aBlendEdges[q] = m_aBlendEdges[q - 1];
    m_aBlendEdges[p].m_nFromAnimID = from;
    m_aBlendEdges[p].m_nToAnimID = to;
    m_aBlendEdges[p].m_fBlendAmount = seconds;
}

float tAnimBlendManager::GetBlendAmount(int from, int to)
{
    // Anything outside the table has no blend of its own.
    const float fallback = (to >= 0 && to < NUM_ANIMS) ? m_aDefaultBlendAmounts[to] : kDefaultBlendTime;
    // Tested before the source is used as an index; an ID outside the table has no edges, so the
    // destination's default decides.
    if (from < 0 || from >= NUM_ANIMS)
        return fallback;
    const int first = m_aBlendEdgeIndicies[from];
    if (first == NO_EDGE || first >= NUM_BLEND_EDGES)
        return fallback;
    // The scan runs to the end of the edges, past other sources.
    for (int p = first; p < NUM_BLEND_EDGES; ++p)
        if (m_aBlendEdges[p].m_nFromAnimID == from && m_aBlendEdges[p].m_nToAnimID == to)
            return m_aBlendEdges[p].m_fBlendAmount;
    // Also reached when the source has edges but none to this destination: ANM_INLINE_L to
    // ANM_STAND ends here with the 0.2 seconds of ANM_STAND.
    return fallback;
}
