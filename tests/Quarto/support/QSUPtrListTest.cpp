// The kit's intrusive list.
#include "Quarto/support/QSUPtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks from head to tail and reads each object as an int, so the list may hold only links made
// over ints.
std::vector<int> values(const QSUPtrList& list) {
  std::vector<int> out;
  for (QSUPtrLink* l = list.getFirst(); l != nullptr; l = l->getNext())
    out.push_back(*static_cast<int*>(l->getObject()));
  return out;
}

// The link keeps the address of `value` in the same object, so an Item has to stay at its address
// while the link is in use.
struct Item {
  explicit Item(int v) : value(v), link(&value) {}
  int value;
  QSUPtrLink link;
};

TEST(QSUPtrList, AppendPrependInsertAndMoveBetweenLists) {
  Item a(1), b(2), c(3), d(4);
  QSUPtrList list;
  EXPECT_TRUE(list.append(&a.link));
  EXPECT_TRUE(list.append(&b.link));
  EXPECT_TRUE(list.prepend(&c.link));
  EXPECT_EQ(values(list), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(list.append(&c.link));  // already in: moves to the tail
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
  // The second link goes in front of the first: 1 2 3 becomes 1 4 2 3, and the next call puts 3
  // before the head.
  EXPECT_TRUE(list.insert(&b.link, &d.link));
  EXPECT_TRUE(list.insert(list.getFirst(), &c.link));  // the head: prepend
  EXPECT_EQ(values(list), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(list.getNumLinks(), 4u);
  QSUPtrList other;
  EXPECT_FALSE(other.remove(&a.link));  // not its link: no change
  // The position must belong to the list that is asked. a is in `list`, so the call fails and b
  // stays where it was.
  EXPECT_FALSE(other.insert(&a.link, &b.link));
  EXPECT_TRUE(other.insert(nullptr, &b.link));  // null: append, taken from list
  EXPECT_EQ(values(list), (std::vector<int>{3, 1, 4}));
  EXPECT_EQ(list.getNth(2), &d.link);
  EXPECT_EQ(list.getNth(3), nullptr);
  EXPECT_EQ(b.link.getList(), &other);
}

TEST(QSUPtrList, InsertBeforeTheLinkItselfOrItsSuccessor) {
  Item a(1), b(2), c(3);
  QSUPtrList list;
  list.append(&a.link);
  list.append(&b.link);
  list.append(&c.link);
  EXPECT_TRUE(list.insert(&b.link, &a.link));  // already right there
  EXPECT_EQ(values(list), (std::vector<int>{1, 2, 3}));
  // a leaves its old place first, giving 2 3, and then goes in before 3. The head changes too, so
  // the new first link must have no predecessor.
  EXPECT_TRUE(list.insert(&c.link, &a.link));
  EXPECT_EQ(values(list), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(list.getLast(), &c.link);
  EXPECT_EQ(list.getFirst()->getPrev(), nullptr);
}

TEST(QSUPtrList, ADestroyedListLeavesItsLinksUnlinked) {
  Item a(1), b(2);
  {
    // The list dies before its items here, so its destructor has to clear the owner of each link.
    QSUPtrList list;
    list.append(&a.link);
    list.append(&b.link);
  }
  EXPECT_EQ(a.link.getList(), nullptr);
  EXPECT_EQ(b.link.getList(), nullptr);
  QSUPtrList list;
  {
    // Here the item dies first; if its link stayed in the list, the walk below would follow freed
    // memory. Appending a also shows that a link can be used again after its former list is gone.
    Item gone(3);
    list.append(&gone.link);
    list.append(&a.link);
  }
  EXPECT_EQ(values(list), (std::vector<int>{1}));  // a link's destructor leaves its list
}

}  // namespace
