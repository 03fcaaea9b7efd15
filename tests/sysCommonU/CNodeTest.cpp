// The tree node: linking, unlinking, walks and the three fatal reports.
#include "sysCommonU/CNode.h"

#include <gtest/gtest.h>

#include "sysCommonU/PanicCapture.h"

namespace {

using common_test::PanicCapture;

// parent: a, b, c
struct Family {
  // Each test builds its own family, because most of them relink the nodes.
  Family() {
    parent.add(&a);
    parent.add(&b);
    parent.add(&c);
  }
  CNode parent{"parent"}, a{"a"}, b{"b"}, c{"c"};
};

TEST(CNode, AddAppendsAndAddHeadInserts) {
  Family f;
  EXPECT_STREQ(CNode().getName(), "CNode");
  EXPECT_EQ(f.parent.getChildCount(), 3);
  EXPECT_EQ(f.parent.mChild, &f.a);
  EXPECT_EQ(f.a.mPrev, nullptr);
  EXPECT_EQ(f.b.mPrev, &f.a);
  EXPECT_EQ(f.c.mParent, &f.parent);
  CNode head("head");
  f.parent.addHead(&head);
  EXPECT_EQ(f.parent.getChildAt(0), &head);
  EXPECT_EQ(head.mNext, &f.a);
  EXPECT_EQ(f.a.mPrev, &head);
  EXPECT_EQ(head.mParent, &f.parent);
  // On an empty list addHead is add.
  CNode empty, only;
  empty.addHead(&only);
  EXPECT_EQ(empty.mChild, &only);
  EXPECT_EQ(only.mParent, &empty);
  // A length of 1 shows that the single node was not linked to itself.
  EXPECT_EQ(only.getChainLength(), 1);
}

TEST(CNode, RemoveUnlinksFirstMiddleAndLast) {
  struct Case {
    const char* name;
    int index;
  };
  for (const Case& c : {Case{"first", 0}, Case{"middle", 1}, Case{"last", 2}}) {
    SCOPED_TRACE(c.name);
    Family f;
    CNode* node = f.parent.getChildAt(c.index);
    // The former parent is returned even though the node's own parent link is cleared by the same
    // call.
    EXPECT_EQ(node->remove(), &f.parent);
    EXPECT_EQ(node->mParent, nullptr);
    EXPECT_EQ(node->mNext, nullptr);
    EXPECT_EQ(node->mPrev, nullptr);
    EXPECT_EQ(f.parent.getChildCount(), 2);
    CNode* first = f.parent.mChild;
    // Taking out the first child makes b the head, so its back link must be cleared too. The
    // checks after this follow the two remaining nodes both ways.
    EXPECT_EQ(first->mPrev, nullptr);
    EXPECT_EQ(first->mNext->mPrev, first);
    EXPECT_EQ(first->mNext->mNext, nullptr);
  }
}

TEST(CNode, RemoveOfANodeNotInItsParentsListChangesNothing) {
  Family f;
  CNode stray("stray");
  // The links are set by hand, so the node names a parent whose child list does not hold it. The
  // parent is still returned, so a non-null result does not prove that anything was unlinked.
  stray.mParent = &f.parent;
  stray.mNext = &f.b;
  EXPECT_EQ(stray.remove(), &f.parent);
  EXPECT_EQ(stray.mNext, &f.b);
  EXPECT_EQ(stray.mParent, &f.parent);
  EXPECT_EQ(f.parent.getChildCount(), 3);
  CNode lone;
  EXPECT_EQ(lone.remove(), nullptr);
}

TEST(CNode, GetChildAtEndsAtTheCountAndReportsBeyondIt) {
  Family f;
  EXPECT_EQ(f.parent.getChildAt(0), &f.a);
  EXPECT_EQ(f.parent.getChildAt(2), &f.c);
  PanicCapture panics;
  // With three children, index 3 is one past the end and gives null quietly; only an index beyond
  // the count, such as 5, is reported.
  EXPECT_EQ(f.parent.getChildAt(3), nullptr);
  EXPECT_TRUE(panics.messages().empty());
  EXPECT_EQ(f.parent.getChildAt(5), nullptr);
  EXPECT_EQ(panics.only(), "5 child (realchild = 3)!\n");
}

TEST(CNode, AddingAChildTwiceIsReportedAndKeepsTheList) {
  Family f;
  PanicCapture panics;
  f.parent.add(&f.b);
  EXPECT_EQ(panics.only(), "CNode add err count 2\n");
  EXPECT_EQ(f.parent.getChildCount(), 3);
  EXPECT_EQ(f.b.mNext, &f.c);
  EXPECT_EQ(f.c.mNext, nullptr);
}

TEST(CNode, ConcatJoinsChainsAndRefusesLoops) {
  Family f;
  CNode x("x"), y("y");
  x.mNext = &y;
  y.mPrev = &x;
  // Without c the first chain ends at b, which is the node that concat returns: the place of the
  // join, not the head.
  f.c.remove();
  // a, b then x, y
  EXPECT_EQ(CNode::concat(&f.a, &x), &f.b);
  EXPECT_EQ(f.b.mNext, &x);
  EXPECT_EQ(x.mPrev, &f.b);
  EXPECT_EQ(f.a.getChainLength(), 4);

  // These cases build on the join above: the chain is now a, b, x, y, so y is its last node.
  struct Case {
    const char* name;
    CNode* first;
    CNode* second;
  };
  const Case cases[] = {
      {"the same node", &f.a, &f.a},
      {"a node inside the chain", &f.a, &f.b},
      {"the chain's last node", &f.a, &y},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanicCapture panics;
    EXPECT_EQ(CNode::concat(c.first, c.second), nullptr);
    EXPECT_EQ(panics.only(), "CNode concat Loop Err!\n");
    // A refused concat must leave the links alone; a loop would also keep a walk along the chain
    // from reaching an end.
    EXPECT_EQ(f.a.getChainLength(), 4);
  }
}

TEST(CNode, DestroyingANodeDoesNotUnlinkIt) {
  CNode parent;
  // Raw storage lets the destructor run while the memory stays valid, so the address can still be
  // compared afterwards.
  alignas(CNode) unsigned char storage[sizeof(CNode)];
  CNode* child = new (storage) CNode("child");
  parent.add(child);
  child->~CNode();
  // The parent still points at the dead node, so code that destroys a linked child has to call
  // remove first.
  EXPECT_EQ(parent.mChild, reinterpret_cast<CNode*>(storage));
}

}  // namespace
