// File: Quarto/support/QSUPtrList.h
//
// The kit's intrusive doubly linked list. An object embeds a QSUPtrLink that
// points back at it; a QSUPtrList chains links without allocating. A link is
// in at most one list: putting it into another list first takes it out of
// the old one. Not locked: lists shared with interrupt handlers are changed
// with interrupts disabled by their owners.
#pragma once

#include <cstdint>

class QSUPtrList;

class QSUPtrLink {
 public:
  explicit QSUPtrLink(void* object);
  ~QSUPtrLink();
  QSUPtrLink(const QSUPtrLink&) = delete;
  QSUPtrLink& operator=(const QSUPtrLink&) = delete;

  void* getObject() const { return mObject; }
  QSUPtrList* getList() const { return mList; }
  QSUPtrLink* getPrev() const { return mPrev; }
  QSUPtrLink* getNext() const { return mNext; }

 private:
  friend class QSUPtrList;

  void* mObject;
  QSUPtrList* mList = nullptr;
  QSUPtrLink* mPrev = nullptr;
  QSUPtrLink* mNext = nullptr;
};

class QSUPtrList {
 public:
  // A list in static storage passes false and relies on zeroed memory.
  explicit QSUPtrList(bool initialise = true);
  // Leaves every former link with a null list (prev and next untouched).
  ~QSUPtrList();
  QSUPtrList(const QSUPtrList&) = delete;
  QSUPtrList& operator=(const QSUPtrList&) = delete;

  // Forgets all links without touching them.
  void reset();
  // Each takes the link out of its old list first; false when that fails.
  bool append(QSUPtrLink* link);
  bool prepend(QSUPtrLink* link);
  // Before `before` (null: append; the head: prepend); false when `before`
  // is in another list.
  bool insert(QSUPtrLink* before, QSUPtrLink* link);
  // False, with no change, for a link of another list.
  bool remove(QSUPtrLink* link);
  // Null when index >= count.
  QSUPtrLink* getNth(std::uint32_t index) const;

  QSUPtrLink* getFirst() const { return mHead; }
  QSUPtrLink* getLast() const { return mTail; }
  std::uint32_t getNumLinks() const { return mCount; }

 private:
  void initiate();
  void setFirst(QSUPtrLink* link);

  QSUPtrLink* mHead;
  QSUPtrLink* mTail;
  std::uint32_t mCount;
};
