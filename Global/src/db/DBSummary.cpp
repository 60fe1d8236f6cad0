/*
 * Publishes the newest summary object through mDBSummaryInstance, withdraws it on destruction, and
 * empties the goal and penalty lists together.
 */
#include "Global/src/db/DBSummary.h"

cDBSummary* cDBSummary::mDBSummaryInstance = nullptr;

cDBSummary::cDBSummary()
    : mGoalsSummary(INITIAL_SIZE, GROWING_SIZE), mPIMsSummary(INITIAL_SIZE, GROWING_SIZE)
{
    mDBSummaryInstance = this;
}

cDBSummary::~cDBSummary()
{
    if (mDBSummaryInstance == this)
        mDBSummaryInstance = nullptr;
}

void cDBSummary::ClearAll()
{
    mGoalsSummary.Clear();
    mPIMsSummary.Clear();
}
