// The lines skates cut into the ice while players turn, stop or push off:
// up to 100 lines of up to 20 points, each fading away over ten seconds
// once it is finished, drawn by the vector unit's scratch program.
#pragma once

#include <cstdint>

#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tPhysicsBiped;

// A line's life: never used, receiving points, finished, fading, back in
// the unused list.
enum eScratchState : unsigned char {
    SCRATCH_NEVER_USED = 0,
    SCRATCH_DRAWING = 1,
    SCRATCH_FINISHED = 2,
    SCRATCH_FADING = 3,
    SCRATCH_UNUSED = 4,
};

constexpr int MAX_SCRATCH_STRIPS = 100;
constexpr int MAX_SCRATCH_POINTS = 20;
// The factory closes a line here and carries on in a new one.
constexpr int SCRATCH_POINTS_PER_LINE = 19;

class scratchStrip : public bTNode<scratchStrip> {
public:
    float m_fTimeRemaining = 0.0f;   // in the current fading stage, seconds
    unsigned char m_uState = SCRATCH_NEVER_USED;
    int m_nStripPointCount = 0;
    // Per point the line's two edge points (x1, y1, x2, y2), millimetres of
    // rink coordinates; uploaded by reference, so quadword aligned.
    alignas(16) int16_t m_triStripPosComponent[4 * MAX_SCRATCH_POINTS] = {};
    alignas(16) unsigned char m_triStripAlphaComponent[MAX_SCRATCH_POINTS] = {};
};

// How hard a skate bites; every point is drawn alike.
enum scrapeEmphasis : int {
    SCRAPE_NORMAL = 0,
};

class ScratchFactory {
public:
    ScratchFactory();
    ~ScratchFactory();
    ScratchFactory(const ScratchFactory&) = delete;
    ScratchFactory& operator=(const ScratchFactory&) = delete;

    // A line from the unused list, receiving points and appended to the
    // active list; null when all are in use. Its remaining time is left as
    // its last use left it.
    scratchStrip* TakeLine();
    // Ends a line's drawing: it fades from its next update.
    static void FinishLine(scratchStrip* strip);
    // False when the line already has 20 points. `side` is the line's
    // sideways direction; it is not changed.
    bool AddPoint(bVector3& pos, bVector3& side, scrapeEmphasis emphasis, scratchStrip* strip, int unused);
    void UpdateAllActiveLines(float dt);
    // Every line back in the unused list as never used; for a fresh start.
    void Reset();

    bTList<scratchStrip> m_unusedStripList;
    bTList<scratchStrip> m_activeStripList;
    scratchStrip* m_pScratchStrip;   // the 100 lines
};
extern ScratchFactory g_scratchFactory;

enum ScratchStripSide : int {
    SS_LEFT = 0,
    SS_RIGHT = 1,
};

// One player slot's skates.
struct PlayerScratchData {
    scratchStrip* pStripCurrent[2];  // by ScratchStripSide; null: not drawing
    int nUpdateCount;                // updates since the last point
    int nPointCount[2];              // points added per side
};

constexpr int NUM_SCRATCH_PLAYERS = 6;
extern PlayerScratchData scratchDataHOME[NUM_SCRATCH_PLAYERS];
extern PlayerScratchData scratchDataAWAY[NUM_SCRATCH_PLAYERS];

// Tuning.
extern int updateScratchInterval;      // a point every this many updates
extern float fLineWidthScale;          // half a line's width, metres
extern float fMaxAlphaValue;
extern float fLineTimerFadeValue;      // seconds a finished line takes to fade
extern unsigned char scratchColour[3];
extern float fZDepth;
extern int bRenderScratches;
extern int bHumanOnly;                 // only players under a pad scratch

class Scratches {
public:
    // No skate is drawing a line: the last match's lines are not carried on.
    static void Initialize();
    static void Destroy();
    // Each frame from the transparent-rest task, update first.
    static void Update(float dt);
    static void Render();
};

// One player's skates for this update: turning, stopping and pushing off
// cut lines, skating straight finishes them.
void UpdateScratchForPlayer(PlayerScratchData* data, tPhysicsBiped* biped);

// Packets for the scratch program: the constants once, then each line as a
// batch of points into one of three input buffers in turn.
class ScratchRenderer {
public:
    static constexpr uint32_t kBuffers[3] = {9, 347, 685};

    static void StartRendering(float (*clip)[4], float (*ctm)[4], unsigned char* rgb, float z);
    static void RenderScratch(int16_t* points, unsigned char* alphas, unsigned int count, unsigned int alpha);

    static unsigned int m_CurrentBuffer;
};
