// How long a person takes to blend into a new animation: an explicit edge
// for a given pair of animations when there is one, else the default time of
// the animation being entered. Static tables, built before main and never
// changed afterwards.
#pragma once

#include <cstdint>

// An explicit blend between two animations (eAnimIndex values). An empty
// entry has the source ANM_NUMBER_ANIMS_IN_BUILD.
struct tAnimBlendEdge {
    int m_nFromAnimID;
    int m_nToAnimID;
    float m_fBlendAmount;   // seconds

    tAnimBlendEdge() {}
    ~tAnimBlendEdge() {}
};

class tAnimBlendManager {
public:
    static constexpr int NUM_ANIMS = 583;
    static constexpr int NUM_BLEND_EDGES = 10;
    static constexpr uint8_t NO_EDGE = 255;

    // Seconds to blend into animation to when coming from animation from.
    static float GetBlendAmount(int from, int to);

    static void InitBlendAmounts();
    static void InitDefaultBlendAmounts();
    static void InitBlendEdges();

    static float m_aDefaultBlendAmounts[NUM_ANIMS];
    // Position in m_aBlendEdges of the first edge from each animation; NO_EDGE for none.
    static uint8_t m_aBlendEdgeIndicies[NUM_ANIMS];
    // Sorted by source; among one source the later insertion comes first.
    static tAnimBlendEdge m_aBlendEdges[NUM_BLEND_EDGES];

private:
    static void InsertBlendEdge(int from, int to, float seconds);
};
