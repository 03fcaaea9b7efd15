// The intrusive tree node: linking, unlinking and walks.
#include "sysCommonU/CNode.h"

#include "sysCommonU/SysPanic.h"

namespace {
constexpr const char* kFile = "src/sysCommonU/node";
}  // namespace

CNode::~CNode() = default;

int CNode::getChildCount() {
  int count = 0;
  for (CNode* node = mChild; node != nullptr; node = node->mNext) ++count;
  return count;
}

void CNode::add(CNode* child) {
  // A child already in the list would close it into a ring; its second
  // visit is the second occurrence the message counts.
  for (CNode* node = mChild; node != nullptr; node = node->mNext) {
    if (node == child) {
      Sys::panic(kFile, __LINE__, "CNode add err count %d\n", 2);
      return;
    }
  }
  if (mChild == nullptr) {
    mChild = child;
    child->mPrev = nullptr;
  } else {
    CNode* last = mChild;
    while (last->mNext != nullptr) last = last->mNext;
    last->mNext = child;
    child->mPrev = last;
  }
  child->mParent = this;
}

void CNode::addHead(CNode* child) {
  if (mChild == nullptr) {
    add(child);
    return;
  }
  child->mParent = this;
  child->mPrev = nullptr;
  child->mNext = mChild;
  mChild->mPrev = child;
  mChild = child;
}

CNode* CNode::remove() {
  CNode* parent = mParent;
  if (parent == nullptr || parent->mChild == nullptr) return parent;
  CNode* prev = nullptr;
  CNode* node = parent->mChild;
  while (node != nullptr && node != this) {
    prev = node;
    node = node->mNext;
  }
  if (node == nullptr) return parent;
  if (prev == nullptr) {
    parent->mChild = mNext;
  } else {
    prev->mNext = mNext;
  }
  if (mNext != nullptr) mNext->mPrev = prev;
  mNext = nullptr;
  mPrev = nullptr;
  mParent = nullptr;
  return parent;
}

CNode* CNode::getChildAt(int index) {
  CNode* node = mChild;
  for (int i = 0; i < index; ++i) {
    if (node == nullptr) {
      Sys::panic(kFile, __LINE__, "%d child (realchild = %d)!\n", index, getChildCount());
      return nullptr;
    }
    node = node->mNext;
  }
  return node;
}

int CNode::getChainLength() {
  int length = 0;
  for (CNode* node = this; node != nullptr; node = node->mNext) ++length;
  return length;
}

CNode* CNode::concat(CNode* first, CNode* second) {
  // The last node is checked too: linking a chain's own tail after itself
  // would make a one-node ring.
  CNode* node = first;
  for (;;) {
    if (node == second) {
      Sys::panic(kFile, __LINE__, "CNode concat Loop Err!\n");
      return nullptr;
    }
    if (node->mNext == nullptr) break;
    node = node->mNext;
  }
  node->mNext = second;
  second->mPrev = node;
  return node;
}
