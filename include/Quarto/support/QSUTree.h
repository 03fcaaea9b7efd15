// File: Quarto/support/QSUTree.h
//
// The kit's intrusive tree node: an object embeds a QSUTree that points back
// at it; a node keeps its children in order and knows its parent. A node is
// under at most one parent: appending it elsewhere first takes it out.
// Destroying a node takes it from its parent and leaves its children
// without one. Not locked: the thread that owns the tree.
#pragma once

#include <cstdint>

#include "Quarto/support/QSUPtrList.h"

class QSUTree {
 public:
  explicit QSUTree(void* object);
  ~QSUTree();
  QSUTree(const QSUTree&) = delete;
  QSUTree& operator=(const QSUTree&) = delete;

  void* getObject() const { return mObject; }
  QSUTree* getParent() const { return mParent; }
  std::uint32_t getNumChildren() const { return mChildren.getNumLinks(); }
  QSUTree* getFirstChild() const;
  QSUTree* getNextSibling() const;
  // Null when index >= the number of children.
  QSUTree* getNthChild(std::uint32_t index) const;

  // False for null, this node, or one of this node's ancestors (a cycle).
  bool appendChild(QSUTree* child);
  // False, with no change, for a node that is not a child of this one.
  bool removeChild(QSUTree* child);

 private:
  void* mObject;
  QSUTree* mParent = nullptr;
  QSUPtrLink mLink;  // in the parent's children
  QSUPtrList mChildren;
};
