// The object containers: node lists, fixed arrays with free slots, the
// iterator's condition and the walk over a chain of sibling containers.
#include "sysCommonU/ObjectMgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts plain objects into the containers and checks which ones a walk reaches, in what order, and
// what happens when the set changes. The managers call the same set of hooks on each object, so
// the object types here supply them all, mostly empty, and count calls in those under test. Walks
// go through iterators that are restarted with first, or through a manager's own hook calls,
// during which objects may remove themselves or others.
struct Thing {
  void doAnimation() { ++animated; }
  void doEntry() {}
  void doSetView(int) {}
  void doViewCalc() {}
  void doSimulation(float) {}
  void doDirectDraw(Graphics&) {}
  int id = 0;
  int animated = 0;
};

struct Odd : Condition<Thing> {
  bool satisfy(Thing* t) override { return (t->id & 1) != 0; }
};

// Works for any iterator with first, isDone and next, and starts the walk anew on each call, so
// changes made after the iterator was built are seen.
template <typename Walk>
std::vector<int> ids(Walk& walk) {
  std::vector<int> out;
  for (walk.first(); !walk.isDone(); walk.next()) out.push_back((*walk)->id);
  return out;
}

TEST(ObjectMgr, FixedArraysHandOutTheLowestFreeSlotAndWalkLiveSlotsInOrder) {
  MonoObjectMgr<Thing> things;
  things.alloc(4);
  for (int i = 0; i < 4; ++i) things.birth()->id = 10 + i;
  EXPECT_EQ(things.birth(), nullptr) << "full";
  things.kill(things.getAt(1));
  things.kill(things.getAt(1));
  EXPECT_EQ(things.getChildCount(), 3) << "a free slot is not killed twice";
  Iterator<Thing> walk(&things);
  EXPECT_EQ(ids(walk), (std::vector<int>{10, 12, 13}));
  EXPECT_EQ(things.birth(), things.getAt(1)) << "the lowest free slot";
  Odd odd;
  Iterator<Thing> oddOnes(&things, &odd);
  things.getAt(1)->id = 21;
  // The order is that of the slots, not of birth: 21 sits in the reused slot 1 and so comes before
  // 13 in slot 3.
  EXPECT_EQ(ids(oddOnes), (std::vector<int>{21, 13}));
  things.doAnimation();
  EXPECT_EQ(things.getAt(3)->animated, 1);
  things.resetMgr();
  Iterator<Thing> none(&things);
  EXPECT_EQ(ids(none), std::vector<int>{});
  things.alloc(0);
}

TEST(ObjectMgr, AChainWalkSkipsEmptyContainersAndEndsAfterTheLastSibling) {
  CNode head;
  NodeObjectMgr<Thing> empty, first, alsoEmpty, second;
  for (NodeObjectMgr<Thing>* mgr : {&empty, &first, &alsoEmpty, &second}) head.add(mgr);
  Thing a, b, c;
  a.id = 1;
  b.id = 2;
  c.id = 3;
  first.add(&a);
  first.add(&b);
  second.add(&c);
  ContainerChainIterator<Thing> walk(&empty);
  EXPECT_EQ(ids(walk), (std::vector<int>{1, 2, 3}));
  // This walk begins at the third container, so the first one's objects are out of its reach and
  // emptying the last leaves it nothing.
  ContainerChainIterator<Thing> nothing(&alsoEmpty);
  second.delNode(&c);
  EXPECT_EQ(ids(nothing), std::vector<int>{});
  // The managers are destroyed before head, which was declared first, so they are unlinked from it
  // while all are alive.
  for (NodeObjectMgr<Thing>* mgr : {&empty, &first, &alsoEmpty, &second}) mgr->remove();
}

// A node-list object whose animation may take objects (itself among them)
// off its manager's list, and whose entry hook may walk the list's
// animation inside the entry walk.
struct Mortal {
  void doAnimation() {
    ++animated;
    for (Mortal* m : kills) mgr->delNode(m);
  }
  void doEntry() {
    ++entered;
    // The nested animation walk runs while the entry walk still stands on this object, so two
    // walks over one list are active at once.
    if (nests) mgr->doAnimation();
  }
  void doSetView(int) {}
  void doViewCalc() {}
  void doSimulation(float) {}
  void doDirectDraw(Graphics&) {}
  NodeObjectMgr<Mortal>* mgr = nullptr;
  std::vector<Mortal*> kills;
  bool nests = false;
  int animated = 0;
  int entered = 0;
};

TEST(ObjectMgr, AnObjectLeavingTheListInsideItsHookLetsTheWalkGoOnAtTheOneAfterIt) {
  struct Case {
    const char* what;
    std::vector<std::vector<int>> kills;  // per object, whom its animation takes off
    int nester;                           // whose entry walks the animation (-1: none)
    std::vector<int> animated, entered, left;
  };
  const Case cases[] = {
      {"the second leaves itself", {{}, {1}, {}, {}}, -1, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 2, 3}},
      {"the last leaves itself", {{}, {}, {}, {3}}, -1, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 2}},
      {"the first takes itself and the next off", {{0, 1}, {}, {}, {}}, -1, {1, 0, 1, 1}, {0, 0, 0, 0}, {2, 3}},
      {"the second takes the next, then itself", {{}, {2, 1}, {}, {}}, -1, {1, 1, 0, 1}, {0, 0, 0, 0}, {0, 3}},
      {"an inner walk takes the outer walk's object and its own",
       {{}, {}, {1, 2}, {}},
       1,
       {1, 1, 1, 1},
       {1, 1, 0, 1},
       {0, 3}},
  };
  // In the last case object 1's entry starts the inner walk, where object 2 removes 1 and 2. The
  // inner walk goes on at 3, and so must the outer one, whose object and its successor are both
  // gone; hence object 2 is animated but never entered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeObjectMgr<Mortal> mgr;
    Mortal objects[4];
    for (int i = 0; i < 4; ++i) {
      objects[i].mgr = &mgr;
      for (int k : c.kills[i]) objects[i].kills.push_back(&objects[k]);
      mgr.add(&objects[i]);
    }
    if (c.nester >= 0) {
      objects[c.nester].nests = true;
      mgr.doEntry();
    } else {
      mgr.doAnimation();
    }
    std::vector<int> animated, entered, left;
    for (Mortal& m : objects) {
      animated.push_back(m.animated);
      entered.push_back(m.entered);
    }
    // The distance from the start of the array turns each remaining object back into its index.
    mgr.forEach([&](Mortal& m) { left.push_back(static_cast<int>(&m - objects)); });
    EXPECT_EQ(animated, c.animated);
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
