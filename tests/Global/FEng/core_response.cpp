/*
 * Checks who owns what in message responses and target lists. A response keeps its own copy of a
 * package name, and only for kinds that load a package; a response record resizes its array by
 * copying, so names are duplicated along the way. A target list borrows its objects but moves its
 * pointer storage between two pools as its capacity changes. In both containers a request that is
 * too large fails and leaves the contents alone.
 */
#include <gtest/gtest.h>

#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"

TEST(FEResponse, PackageNamesAreOwnedAndDeepCopied)
{
    struct Case {
        unsigned int kind;
        bool keepsName;
    } cases[] = {
        {FE_RespSetScript, false}, {FE_RespSendMessage, false}, {FE_RespSetButton, false},
        {FE_RespSwitch, true},     {FE_RespPushChild, true},    {FE_RespPushPerPad, true},
        {FE_RespPop, false},       {FE_RespPushNoPads, true},   {FE_RespSwitchUnwind, true},
        {FE_RespLoadOnly, true},   {519, false},
    };
    for (const Case& c : cases) {
        FEResponse r;
        // The kind comes first because SetParam consults it. The numeric parameter is separate
        // from the name: 1234 survives SetParam for every kind in the table.
        r.ResponseID = c.kind;
        r.ResponseParam = 1234;
        r.SetParam("Options.fng");
        EXPECT_EQ(r.GetParamName() != nullptr, c.keepsName) << c.kind;
        FEResponse copy;
        copy = r;
        EXPECT_EQ(copy.ResponseID, c.kind);
        EXPECT_EQ(copy.ResponseParam, 1234u);
        if (c.keepsName) {
            EXPECT_STREQ(copy.GetParamName(), "Options.fng");
            // Equal text at different addresses: each response has its own copy, so either can be
            // destroyed or renamed without touching the other.
            EXPECT_NE(copy.GetParamName(), r.GetParamName());
        } else {
            EXPECT_EQ(copy.GetParamName(), nullptr);
        }
    }
    FEResponse r;
    r.ResponseID = FE_RespPushChild;
    r.SetParam("A");
    // Null drops the stored name even for a kind that keeps one.
    r.SetParam(nullptr);
    EXPECT_EQ(r.GetParamName(), nullptr);
}

TEST(FEMessageResponse, SetCountKeepsTheFirstResponsesAndZeroesNewOnes)
{
    FEMessageResponse m;
    ASSERT_TRUE(m.SetCount(1));
    m.pResponseList[0].ResponseID = FE_RespSwitch;
    m.pResponseList[0].SetParam("Main.fng");
    m.pResponseList[0].ResponseTarget = 7;
    // Kept only to compare addresses. The text must not be read through it after the next
    // SetCount, which replaces the array and its names.
    const char* firstName = m.pResponseList[0].GetParamName();

    ASSERT_TRUE(m.SetCount(3));
    EXPECT_EQ(m.Count, 3u);
    EXPECT_EQ(m.pResponseList[0].ResponseID, static_cast<unsigned>(FE_RespSwitch));
    EXPECT_STREQ(m.pResponseList[0].GetParamName(), "Main.fng");
    EXPECT_NE(m.pResponseList[0].GetParamName(), firstName);  // copied, not moved
    EXPECT_EQ(m.pResponseList[0].ResponseTarget, 7u);
    for (unsigned i = 1; i < 3; ++i) {
        EXPECT_EQ(m.pResponseList[i].ResponseID, 0u);
        EXPECT_EQ(m.pResponseList[i].ResponseParam, 0u);
        EXPECT_EQ(m.pResponseList[i].GetParamName(), nullptr);
    }
    m.pResponseList[2].ResponseID = FE_RespGameMessage;
    m.pResponseList[2].ResponseParam = 99;

    // Shrinking from 3 to 2 keeps the leading responses and drops the last, so index 2 is now out
    // of range and yields null.
    ASSERT_TRUE(m.SetCount(2));
    EXPECT_STREQ(m.pResponseList[0].GetParamName(), "Main.fng");
    EXPECT_EQ(m.GetResponse(2), nullptr);
    ASSERT_TRUE(m.SetCount(0));
    EXPECT_EQ(m.Count, 0u);
    EXPECT_EQ(m.pResponseList, nullptr);

    // More than a pool node holds is refused and changes nothing.
    ASSERT_TRUE(m.SetCount(2));
    EXPECT_FALSE(m.SetCount(1000));
    EXPECT_EQ(m.Count, 2u);
}

TEST(FEMsgTargetList, StorageMovesBetweenTheSingleAndMultiPools)
{
    FEObject a, b, c;
    FEMsgTargetList list;
    EXPECT_TRUE(list.AppendTarget(&a));
    EXPECT_EQ(list.Alloc, 1u);
    EXPECT_TRUE(s_SingleTargetPool.Holds(list.pTargets));
    // The second target no longer fits the single pool, so the storage moves to the multi pool and
    // the first pointer has to be carried over. The order a, b, c read back below shows that
    // nothing was lost on the way.
    EXPECT_TRUE(list.AppendTarget(&b));
    EXPECT_EQ(list.Alloc, 2u);
    EXPECT_TRUE(s_MultiTargetPool.Holds(list.pTargets));
    EXPECT_FALSE(s_SingleTargetPool.Holds(list.pTargets));
    EXPECT_TRUE(list.AppendTarget(&c));
    EXPECT_EQ(list.GetTarget(0), &a);
    EXPECT_EQ(list.GetTarget(1), &b);
    EXPECT_EQ(list.GetTarget(2), &c);

    // Cut to one: back to the single pool, the count cut with it.
    EXPECT_TRUE(list.Allocate(1));
    EXPECT_TRUE(s_SingleTargetPool.Holds(list.pTargets));
    EXPECT_EQ(list.Count, 1u);
    EXPECT_EQ(list.GetTarget(0), &a);
    EXPECT_EQ(list.GetTarget(1), nullptr);

    // More than 256 targets cannot be held; the list stays as it was.
    EXPECT_FALSE(list.Allocate(257));
    EXPECT_EQ(list.Alloc, 1u);
    EXPECT_EQ(list.GetTarget(0), &a);
    // Zero capacity is a valid request, unlike 257: it gives the storage back and resets the count
    // with it.
    EXPECT_TRUE(list.Allocate(0));
    EXPECT_EQ(list.pTargets, nullptr);
    EXPECT_EQ(list.Count, 0u);
}
