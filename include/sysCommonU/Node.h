// File: sysCommonU/Node.h
//
// A named tree for debugging: each node keeps a singly linked list of
// references to its children, and visits or prints the tree below it.
// The references live on the kit heap and die with the node; the children
// belong to their owners. Game thread only.
#pragma once

class Node {
 public:
  explicit Node(const char* name = "Node") : mName(name) {}
  virtual ~Node();

  // Calls visit on every child; derived nodes add their own work.
  virtual void visit();
  // Calls visit(argument) on every child.
  virtual void visit(void* argument);
  // Reports four spaces per depth level and "[<name>]", then every child
  // one level deeper.
  virtual void print(int depth);

  // Appends a reference to the child (false when the heap is full).
  bool add(Node* child);

  struct ChildRef {
    Node* mNode;
    ChildRef* mNext;
  };

  const char* mName;
  ChildRef* mChildren = nullptr;
};
