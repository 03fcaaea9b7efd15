// The debugging tree: child references, visits and the printed outline.
#include "sysCommonU/Node.h"

#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/report.h"

// Keeps children in a list of heap references that add() appends to and this destructor frees
// without deleting the child nodes, and walks that list to forward visits or print an indented
// outline.
Node::~Node() {
  for (ChildRef* ref = mChildren; ref != nullptr;) {
    ChildRef* next = ref->mNext;
    QKRHeap::freeFromAnyHeap(ref);
    ref = next;
  }
}

void Node::visit() {
  for (ChildRef* ref = mChildren; ref != nullptr; ref = ref->mNext) ref->mNode->visit();
}

void Node::visit(void* argument) {
  for (ChildRef* ref = mChildren; ref != nullptr; ref = ref->mNext) ref->mNode->visit(argument);
}

void Node::print(int depth) {
  char indent[4 * 16 + 1];
  // Clamping depth to 0..16 keeps the indent inside the buffer: depth 20 gives 64 spaces and puts
  // the terminator at index 64.
  const int spaces = 4 * (depth < 0 ? 0 : depth > 16 ? 16 : depth);
  std::memset(indent, ' ', static_cast<std::size_t>(spaces));
  indent[spaces] = '\0';
  qstl::os::report("%s[%s]\n", indent, mName);
  for (ChildRef* ref = mChildren; ref != nullptr; ref = ref->mNext) ref->mNode->print(depth + 1);
}

bool Node::add(Node* child) {
  auto* ref = static_cast<ChildRef*>(QKRHeap::alloc(sizeof(ChildRef), 4, nullptr));
  if (ref == nullptr) return false;
  ref->mNode = child;
  ref->mNext = nullptr;
  // Following the address of each link lets an empty list take the same path as a filled one.
  ChildRef** tail = &mChildren;
  while (*tail != nullptr) tail = &(*tail)->mNext;
  *tail = ref;
  return true;
}
