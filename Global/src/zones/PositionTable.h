// The position table: every person, the puck and the nets registered in one
// table whose distances, bearings, closing speeds and rink zones are worked
// out at most once a match step, however often the players ask.
#pragma once

#include <cstdint>

#include "Global/src/phobject/Rink.h"
#include "bWare/inc/bVector.h"

class tNet;
class tPhysicsBiped;
class tPhysicsPuck;

// One registered object. The table asks it where it is and how fast it moves.
class tRegEntry {
public:
    virtual ~tRegEntry() = default;
    // Stores the object's current planar position in vPos and returns it.
    virtual const bVector2& GetPositionVector() = 0;
    virtual bVector2 GetVelocityVector() = 0;

    int nHandle = -1;
    bVector2 vPos{0.0f, 0.0f};
    float fTimeStamp = 0.0f;
};

// A person, by his body: where his current physics state has him.
class tPlayerRegEntry : public tRegEntry {
public:
    explicit tPlayerRegEntry(tPhysicsBiped* player) : pPlayer(player) {}
    const bVector2& GetPositionVector() override;
    bVector2 GetVelocityVector() override;
    tPhysicsBiped* pPlayer;
};

// The puck, by its current rigid-body state.
class tPuckRegEntry : public tRegEntry {
public:
    explicit tPuckRegEntry(tPhysicsPuck* puck) : pPuck(puck) {}
    const bVector2& GetPositionVector() override;
    bVector2 GetVelocityVector() override;
    tPhysicsPuck* pPuck;
};

// A goal, by its cage's rigid body: the players' distances and angles to a
// net (in front of it, near it, the angle they attack it at) are measured to
// this point, half a metre behind the goal line, and tuned to it.
class tNetRegEntry : public tRegEntry {
public:
    explicit tNetRegEntry(tNet* net) : pNet(net) {}
    const bVector2& GetPositionVector() override;
    bVector2 GetVelocityVector() override;
    tNet* pNet;
};

// The rink's zones: 8 rows along y by 4 columns across x, zone = 4 * row + column.
constexpr int NUM_RINK_ZONES = 32;
constexpr float Hline1 = 13.913194f;  // zone lines between the blue and goal lines
constexpr float Hline2 = 7.234861f;
constexpr float ZoneGoalLineY = RINK_GOAL_LINE_Y;      // the end rows start at the goal lines
constexpr float ZoneColumnLineX = 4.0910378f;  // the outer columns start here either side
// The inner rows and columns are centred between their lines; the rows
// beyond the goal lines and the outer columns have centres of their own.
constexpr float ZoneCentreX[4] = {-7.989565f, -0.5f * ZoneColumnLineX, 0.5f * ZoneColumnLineX, 7.989565f};
constexpr float ZoneCentreY[8] = {-26.066059f,
                                  -0.5f * (ZoneGoalLineY + Hline1),
                                  -0.5f * (Hline1 + Hline2),
                                  -0.5f * Hline2,
                                  0.5f * Hline2,
                                  0.5f * (Hline1 + Hline2),
                                  0.5f * (ZoneGoalLineY + Hline1),
                                  26.066059f};
// The same spot seen from the other end: entry z is 31 - z.
extern const uint16_t zremap_direction[NUM_RINK_ZONES];

enum tSubZones : unsigned char {
    szMiddle = 0,
    szTop = 1,
    szBottom = 2,
    szLeft = 4,
    szRight = 8,
    szTopLeft = 5,
    szBottomLeft = 6,
    szTopRight = 9,
    szBottomRight = 10,
    // Narrowing flags of a shot's aim: the outer fifth of the height or of
    // the width, or only the centre of the mouth.
    szHeightMask = 16,
    szSideMask = 32,
    szMiddleMask = 64,
};

int GetZoneFromV2(const bVector2& p);
bool CheckSubZone(const bVector2& p, int zone, unsigned char mask);

class tPositionTable {
public:
    static constexpr int MAX_ENTRIES = 40;

    tPositionTable();
    ~tPositionTable();
    tPositionTable(const tPositionTable&) = delete;
    tPositionTable& operator=(const tPositionTable&) = delete;

    // Takes the lowest free slot for the entry (which the table then owns)
    // and returns it, or -1, deleting the entry, when all 40 are taken.
    int Register(tRegEntry* entry);
    // A person (by his body: his current physics state), the puck (by its
    // rigid body) and a goal; the handle, or -1 when the table is full.
    int RegisterPlayer(tPhysicsBiped* body);
    int RegisterPuck(tPhysicsPuck* puck);
    int RegisterNet(tNet* net);
    // Frees a slot; handles outside 0 to 39 are ignored.
    void UnregisterObject(int handle);
    bool IsRegistered(int handle) const { return InRange(handle) && rTable[handle] != nullptr; }

    // Distance and bearing from object i to object j. A free or unknown
    // handle answers a zero vector rather than reading a missing object.
    bPolar* GetEntry(int i, int j);
    // How fast i and j close on each other (m/s, positive while approaching).
    float GetClosingSpeedEntry(int i, int j);
    // The rink zone object i is in (0 for a free or unknown handle).
    int GetZoneEntry(int i);
    // Forgets every cached answer about i, so that it is fresh within this cycle.
    void InvalidateEntry(int i);

    // The match step advances the cycle once a frame before anybody thinks.
    inline static uint32_t VectorCacheCycle = 0;
    inline static uint32_t HowOften = 0;  // closing speeds computed

    tRegEntry* rTable[MAX_ENTRIES];
    bPolar vTable[MAX_ENTRIES][MAX_ENTRIES];
    uint32_t nTimeStamp[MAX_ENTRIES][MAX_ENTRIES];
    float fClosingSpeed[MAX_ENTRIES][MAX_ENTRIES];
    uint32_t nClosingTimeStamp[MAX_ENTRIES][MAX_ENTRIES];
    int zTable[MAX_ENTRIES];
    uint32_t nZoneTimeStamp[MAX_ENTRIES];

private:
    static bool InRange(int handle) { return handle >= 0 && handle < MAX_ENTRIES; }
    bPolar mNoEntry{0.0f, 0};
};

// The match's table; null outside a match.
extern tPositionTable* pVtab;
