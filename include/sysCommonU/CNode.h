// File: sysCommonU/CNode.h
//
// The intrusive tree node most of the game's lists hang on: parent, first
// child, previous and next sibling, and a name for debugging. The tree owns
// nothing: linking never allocates, and destroying a node does not unlink
// it. add walks the whole child list on every insertion (the list order is
// behaviour), so building a long list this way is quadratic. Game thread
// only.
#pragma once

class CNode {
 public:
  CNode() = default;
  explicit CNode(const char* name) : mName(name) {}
  virtual ~CNode();
  virtual int getChildCount();

  // Appends at the tail; a child already in this list is refused with
  // "CNode add err count %d\n" and left where it is.
  void add(CNode* child);
  // Inserts at the head (no duplicate check); on an empty list like add.
  void addHead(CNode* child);
  // Unlinks this node from its parent's list and returns the old parent
  // (null without one). A node its parent's list does not hold keeps its
  // links.
  CNode* remove();
  // The child at the 0-based index; null for the index equal to the count;
  // a larger index stops with "%d child (realchild = %d)!\n".
  CNode* getChildAt(int index);
  // This node and every sibling after it.
  int getChainLength();
  // Links the chain starting at second after the last node of the chain
  // starting at first, and returns that last node. second already in the
  // first chain stops with "CNode concat Loop Err!\n" (null, nothing linked).
  static CNode* concat(CNode* first, CNode* second);

  CNode* getParent() const { return mParent; }
  CNode* getChild() const { return mChild; }
  CNode* getNext() const { return mNext; }
  CNode* getPrev() const { return mPrev; }
  const char* getName() const { return mName; }
  void setName(const char* name) { mName = name; }

  CNode* mNext = nullptr;
  CNode* mPrev = nullptr;
  CNode* mParent = nullptr;
  CNode* mChild = nullptr;
  const char* mName = "CNode";
};
