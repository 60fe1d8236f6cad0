/*
 * Checks two intrusive lists, a minimal one and a named doubly linked one, by linking nodes,
 * walking them from the head and comparing order, links and counts. Both mark an unlinked node
 * with a fixed pointer value, which the tests read straight from the link fields. The named list
 * also looks nodes up by name and deletes those still linked when it dies, so a test may delete
 * only nodes it has taken out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Global/src/FEng/FEList.h"

namespace {
struct MinItem : FEMinNode {
    int value;
    explicit MinItem(int v) : value(v) {}
};

std::vector<int> Values(const FEMinList& list)
{
    std::vector<int> out;
    // The cast is unchecked, so the list may hold nothing but MinItem nodes.
    for (FEMinNode* n = list.head; n; n = n->next)
        out.push_back(static_cast<MinItem*>(n)->value);
    return out;
}

std::vector<const char*> Names(const FEList& list)
{
    std::vector<const char*> out;
    for (FENode* n = list.head; n; n = n->next)
        out.push_back(n->name);
    return out;
}

int gDeleted = 0;
struct CountedNode : FENode {
    // The override needs a virtual destructor in the base, so a delete through FENode* is counted
    // too.
    ~CountedNode() override { ++gDeleted; }
};
}  // namespace

TEST(FEList, MinListKeepsOrderAndMarksUnlinkedNodes)
{
    MinItem a(1), b(2), c(3), d(4);
    // Null already means the end of a list, so a node outside one carries this marker instead.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.next), 0xABADCAFEu);
    FEMinList list;
    list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&d);
    // The first argument is the node to insert after, which gives 1, 2, 3, 4; the null that
    // follows must add nothing.
    list.AddNode(&b, &c);
    list.AddTail(nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.GetNumElements(), 4u);

    list.RemNode(&c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c.next), 0xABADCAFEu);
    // A second removal finds nothing to unlink and leaves the list alone.
    list.RemNode(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 4}));

    EXPECT_EQ(list.RemHead(), &a);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.next), 0xABADCAFEu);
    EXPECT_EQ(list.RemHead(), &b);
    EXPECT_EQ(list.RemHead(), &d);
    EXPECT_EQ(list.RemHead(), nullptr);
    EXPECT_EQ(list.GetNumElements(), 0u);
}

TEST(FEList, DoubleListLinksCountsAndUnlinks)
{
    FEList list;
    FENode* a = new FENode();
    FENode* b = new FENode();
    FENode* c = new FENode();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->next), 0xABADCAFEu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a->prev), 0xABADCAFEu);
    a->SetName("a");
    b->SetName("b");
    c->SetName("c");
    list.AddTail(a);
    list.AddTail(c);
    list.AddNode(a, b);
    EXPECT_EQ(Names(list).size(), 3u);
    EXPECT_STREQ(list.head->name, "a");
    EXPECT_STREQ(list.tail->name, "c");
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(list.GetNumElements(), 3u);

    list.RemNode(c);
    EXPECT_EQ(list.tail, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->next), 0xABADCAFEu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c->prev), 0xABADCAFEu);
    EXPECT_EQ(list.RemHead(), a);
    EXPECT_EQ(list.head, b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(list.GetNumElements(), 1u);
    // Both were unlinked above, so the test frees them; b is still linked and goes with the list.
    delete a;
    delete c;
}

TEST(FEList, NamesHashAndNullNameKeepsTheOldHash)
{
    FENode n;
    EXPECT_EQ(n.nameHash, 0u);
    EXPECT_TRUE(n.SetName("MainMenu"));
    unsigned int hash = n.nameHash;
    EXPECT_NE(hash, 0u);
    EXPECT_FALSE(n.SetName(nullptr));
    EXPECT_EQ(n.name, nullptr);
    EXPECT_EQ(n.nameHash, hash);
}

TEST(FEList, FindNodeNeedsTheHashAndTheNameIgnoringCase)
{
    FEList list;
    FENode* menu = new FENode();
    menu->SetName("MainMenu");
    FENode* other = new FENode();
    other->SetName("Options");
    list.AddTail(menu);
    list.AddTail(other);
    EXPECT_EQ(list.FindNode("mainmenu"), menu);
    EXPECT_EQ(list.FindNode("OPTIONS"), other);
    EXPECT_EQ(list.FindNode("Main"), nullptr);
    EXPECT_EQ(list.FindNode(nullptr), nullptr);
    // The same name under a stale hash is not found: the hash is compared first.
    menu->nameHash ^= 1;
    EXPECT_EQ(list.FindNode("MainMenu"), nullptr);
}

TEST(FEList, ListDeletesItsNodes)
{
    // The counter is global, so it starts again from zero; the inner scope ends the list before
    // the count is read.
    gDeleted = 0;
    {
        FEList list;
        for (int i = 0; i < 3; ++i)
            list.AddTail(new CountedNode());
    }
    EXPECT_EQ(gDeleted, 3);
}
