// The kit's intrusive doubly linked list.
#include "Quarto/support/QSUPtrList.h"

// Chains objects into a doubly linked list without allocating nodes: a link carries its object,
// its two neighbours and a pointer to the list holding it. That owner pointer ties both classes
// together. Adding a link first takes it out of its present list, remove refuses a link held
// elsewhere, and both destructors use it to end the connection.
QSUPtrLink::QSUPtrLink(void* object) : mObject(object) {}

QSUPtrLink::~QSUPtrLink() {
  if (mList != nullptr) mList->remove(this);
}

QSUPtrList::QSUPtrList(bool initialise) {
  if (initialise) initiate();
}

QSUPtrList::~QSUPtrList() {
  QSUPtrLink* link = mHead;
  for (std::uint32_t i = 0; i < mCount && link != nullptr; ++i) {
    // Only the owner is cleared, so a link destroyed after the list does not call remove on it.
    link->mList = nullptr;
    link = link->mNext;
  }
}

void QSUPtrList::initiate() {
  mHead = nullptr;
  mTail = nullptr;
  mCount = 0;
}

void QSUPtrList::reset() { initiate(); }

void QSUPtrList::setFirst(QSUPtrLink* link) {
  link->mList = this;
  link->mPrev = nullptr;
  link->mNext = nullptr;
  mHead = link;
  mTail = link;
  mCount = 1;
}

bool QSUPtrList::append(QSUPtrLink* link) {
  // The old list may be this one, so mCount is read after the removal: moving the only link leaves
  // an empty list.
  if (link->mList != nullptr && !link->mList->remove(link)) return false;
  if (mCount == 0) {
    setFirst(link);
    return true;
  }
  link->mList = this;
  link->mPrev = mTail;
  link->mNext = nullptr;
  mTail->mNext = link;
  mTail = link;
  ++mCount;
  return true;
}

bool QSUPtrList::prepend(QSUPtrLink* link) {
  if (link->mList != nullptr && !link->mList->remove(link)) return false;
  if (mCount == 0) {
    setFirst(link);
    return true;
  }
  link->mList = this;
  link->mPrev = nullptr;
  link->mNext = mHead;
  mHead->mPrev = link;
  mHead = link;
  ++mCount;
  return true;
}

bool QSUPtrList::insert(QSUPtrLink* before, QSUPtrLink* link) {
  // On an empty list a null `before` equals mHead and ends here; otherwise null means the end of
  // the list.
  if (before == mHead) return prepend(link);
  if (before == nullptr) return append(link);
  if (before->mList != this) return false;
  if (link->mList != nullptr && !link->mList->remove(link)) return false;
  // `before` may have moved to the head when `link` was its predecessor.
  if (before == mHead) return prepend(link);
  QSUPtrLink* prev = before->mPrev;
  link->mList = this;
  link->mPrev = prev;
  link->mNext = before;
  prev->mNext = link;
  before->mPrev = link;
  ++mCount;
  return true;
}

bool QSUPtrList::remove(QSUPtrLink* link) {
  if (link->mList != this) return false;
  if (mCount == 1) {
    mHead = nullptr;
    mTail = nullptr;
  } else if (link == mHead) {
    mHead = link->mNext;
    mHead->mPrev = nullptr;
  } else if (link == mTail) {
    mTail = link->mPrev;
    mTail->mNext = nullptr;
  } else {
    link->mPrev->mNext = link->mNext;
    link->mNext->mPrev = link->mPrev;
  }
  link->mList = nullptr;
  --mCount;
  return true;
}

QSUPtrLink* QSUPtrList::getNth(std::uint32_t index) const {
  // The bound lets the walk go without null tests: with three links, index 2 follows two.
  if (index >= mCount) return nullptr;
  QSUPtrLink* link = mHead;
  for (std::uint32_t i = 0; i < index; ++i) link = link->mNext;
  return link;
}
