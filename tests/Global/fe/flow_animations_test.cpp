// The menus' animation package on the test disc: the front end loads it into
// its own group when it starts and lets the group go before a match.
#include <gtest/gtest.h>

#include "Global/src/animation/animlist.h"
#include "Global/src/inventory/Inventory.h"
#include "tests/common/TestDiscTree.h"

TEST(FlowAnimations, TheFrontEndsIdlesLoadIntoTheirGroupAndGoWithIt)
{
    StartOnTestDiscTree();
    ASSERT_NE(theInventory.LoadFile("fe\\AnimsFE.pck", "feanim", 16), 0) << theInventory.LastLoadFailure();
    Inventory* group = theInventory.FindInventory("feanim");
    ASSERT_NE(group, nullptr);
    int found = 0;
    for (int row : {ANM_FE_IDLE1, ANM_FE_IDLE2, ANM_FE_IDLE3, ANM_FE_IDLE4, ANM_FE_IDLE5}) {
        const char* name = AnimRowAnimName(row);
        if (name == nullptr || name[0] == '~')
            continue;
        EXPECT_NE(group->FindAnimation(name), nullptr) << name;
        ++found;
    }
    EXPECT_GE(found, 3);
    theInventory.FlushInventory("feanim");
    EXPECT_EQ(theInventory.FindInventory("feanim"), nullptr);
    LeaveTestDiscTree();
}
