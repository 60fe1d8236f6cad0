// The scoring and penalty summary of the current match: goals and penalties
// in the order they happened, for the summary screens and the end-of-match
// figures.
#pragma once

#include <cstdint>

#include "bWare/inc/bMemory.h"

// A growable array of plain records held by value. It grows by a fixed step
// and never shrinks; entries keep their order of arrival.
template <class T>
class cArray {
public:
    T* mArray = nullptr;
    uint32_t mCurrentSize = 0;
    uint32_t mMaxSize = 0;
    uint32_t mGrowingSize = 0;

    cArray(uint32_t maxSize, uint32_t growingSize) : mMaxSize(maxSize), mGrowingSize(growingSize)
    {
        mArray = static_cast<T*>(bMalloc(static_cast<int>(maxSize * sizeof(T)), 0));
    }
    ~cArray() { bFree(mArray); }
    cArray(const cArray&) = delete;
    cArray& operator=(const cArray&) = delete;

    void Add(const T& entry)
    {
        if (mCurrentSize == mMaxSize) {
            uint32_t newMax = mMaxSize + mGrowingSize;
            T* grown = static_cast<T*>(bMalloc(static_cast<int>(newMax * sizeof(T)), 0));
            if (mCurrentSize != 0)
                bMemCpy(grown, mArray, static_cast<int>(mCurrentSize * sizeof(T)));
            bFree(mArray);
            mArray = grown;
            mMaxSize = newMax;
        }
        mArray[mCurrentSize++] = entry;
    }
    const T& operator[](uint32_t n) const { return mArray[n]; }
    // Empties the array; the room is kept.
    void Clear() { mCurrentSize = 0; }
};

enum ePenaltyReason : int {
    ePR_INTERFERENCE = 0,
    ePR_GOALIE_INTERFERENCE = 1,
    ePR_ROUGHING = 2,
    ePR_BOARDING = 3,
    ePR_CROSSCHECK = 4,
    ePR_CHARGING = 5,
    ePR_FIGHTING = 6,
    ePR_NUM_PENALTY_REASONS = 7,  // no penalty
};

struct tGoalSummary {
    uint8_t teamIndex;  // scoring team in the team table
    uint8_t goalPlayerIndex;  // roster slots; 255 = no assistant
    uint8_t assist1PlayerIndex;
    uint8_t assist2PlayerIndex;
    uint8_t team;      // side 0 home, 1 away
    uint8_t strength;  // 0 even, 1 power play, 2 short-handed
    uint8_t period;
    uint8_t goalie;          // the scoring side's goalie slot
    uint8_t opposingGoalie;  // the other side's goalie slot
    uint8_t emptynetgoal;
    uint16_t time;      // displayed clock minutes * 60 + seconds
    uint32_t thisGame;  // the scorer's goals in this match, this one included
};
static_assert(sizeof(tGoalSummary) == 16, "a goal summary is 16 bytes");

struct tPIMSummary {
    uint8_t teamIndex;
    uint8_t playerIndex;  // roster slot
    uint8_t reason;       // ePenaltyReason
    uint8_t period;
    uint16_t time;
    uint16_t team;  // side
};
static_assert(sizeof(tPIMSummary) == 8, "a penalty summary is 8 bytes");

class cDBSummary {
public:
    static cDBSummary* mDBSummaryInstance;

    // A match rarely has more than 30 goals or penalties; the step keeps
    // the rare growth cheap.
    static constexpr uint32_t INITIAL_SIZE = 30;
    static constexpr uint32_t GROWING_SIZE = 10;

    cArray<tGoalSummary> mGoalsSummary;
    cArray<tPIMSummary> mPIMsSummary;

    cDBSummary();
    ~cDBSummary();
    cDBSummary(const cDBSummary&) = delete;
    cDBSummary& operator=(const cDBSummary&) = delete;

    void AddGoal(const tGoalSummary& goal) { mGoalsSummary.Add(goal); }
    void AddPIM(const tPIMSummary& pim) { mPIMsSummary.Add(pim); }
    // n must be below the list's size.
    tGoalSummary GetGoal(uint32_t n) const { return mGoalsSummary[n]; }
    tPIMSummary GetPIM(uint32_t n) const { return mPIMsSummary[n]; }
    void ClearAll();
};
