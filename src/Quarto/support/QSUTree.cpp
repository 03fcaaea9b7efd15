// The intrusive tree node.
#include "Quarto/support/QSUTree.h"

namespace {

// Builds a tree on the intrusive list: a node's own link names the node as its object, so a link
// taken from a child list leads back to its node. The parent pointer and the place in the parent's
// child list change together in appendChild and removeChild. Destroying a node detaches it and its
// children but deletes none of them.
QSUTree* nodeOf(const QSUPtrLink* link) {
  return link != nullptr ? static_cast<QSUTree*>(link->getObject()) : nullptr;
}

}  // namespace

QSUTree::QSUTree(void* object) : mObject(object), mLink(this) {}

QSUTree::~QSUTree() {
  if (mParent != nullptr) mParent->removeChild(this);
  while (QSUTree* child = getFirstChild()) removeChild(child);
}

QSUTree* QSUTree::getFirstChild() const { return nodeOf(mChildren.getFirst()); }

QSUTree* QSUTree::getNextSibling() const {
  return mParent != nullptr ? nodeOf(mLink.getNext()) : nullptr;
}

QSUTree* QSUTree::getNthChild(std::uint32_t index) const {
  return nodeOf(mChildren.getNth(index));
}

bool QSUTree::appendChild(QSUTree* child) {
  if (child == nullptr) return false;
  // Walking up to the root refuses the node itself and its ancestors, which would close a cycle.
  for (const QSUTree* n = this; n != nullptr; n = n->mParent) {
    if (n == child) return false;
  }
  if (child->mParent != nullptr) child->mParent->removeChild(child);
  if (!mChildren.append(&child->mLink)) return false;
  child->mParent = this;
  return true;
}

bool QSUTree::removeChild(QSUTree* child) {
  if (child == nullptr || child->mParent != this) return false;
  mChildren.remove(&child->mLink);
  child->mParent = nullptr;
  return true;
}
