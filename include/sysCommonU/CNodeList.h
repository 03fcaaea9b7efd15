// File: sysCommonU/CNodeList.h
//
// Two list operations of the readers that build owned CNode lists from a
// file: appending in file order without the duplicate walk of CNode::add,
// and deleting every child a list owns.
#pragma once

#include "sysCommonU/CNode.h"

namespace CNodeList {

// Appends after the last child of head, keeping file order.
inline void append(CNode& head, CNode* node) {
  CNode* last = head.getChild();
  if (last == nullptr) {
    head.add(node);
    return;
  }
  while (last->getNext() != nullptr) last = last->getNext();
  last->mNext = node;
  node->mPrev = last;
  node->mParent = &head;
}

// Deletes every child of head (the list owns them) and leaves it empty.
inline void deleteChildren(CNode& head) {
  CNode* node = head.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    delete node;
    node = next;
  }
  head.mChild = nullptr;
}

}  // namespace CNodeList
