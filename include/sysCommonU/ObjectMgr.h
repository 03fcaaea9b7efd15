// File: sysCommonU/ObjectMgr.h
//
// The world's object managers and their containers. `GenericObjectMgr` is
// the per-frame face every manager of creatures or world objects shows the
// game system (animation, entry, view, simulation, drawing, resources,
// reset and three questions about pausing). `Iterator<T>` walks any
// `Container<T>`, optionally keeping only the objects a `Condition<T>`
// accepts. `ObjectMgr<T>` is a container whose per-frame hooks call the
// same hook on every object; `NodeObjectMgr<T>` keeps its objects in
// `TObjectNode<T>` list nodes (a position is the node itself),
// `MonoObjectMgr<T>` in a fixed array with a free/live byte per slot (a
// position is the slot index). `ContainerChainIterator<T>` walks sibling
// containers one after another. Game thread only.
#pragma once

#include <cstdint>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Container.h"

class Graphics;
class Viewport;

struct GenericObjectMgr {
  virtual ~GenericObjectMgr() {}
  virtual void doAnimation() = 0;
  virtual void doEntry() {}
  virtual void doSetView(int viewportNo) = 0;
  virtual void doViewCalc() = 0;
  virtual void doSimulation(float frameTime) = 0;
  virtual void doDirectDraw(Graphics& graphics) = 0;
  virtual void doViewportDraw(Viewport* viewport) {}
  virtual void loadResources() {}
  virtual void resetMgr() {}
  // Whether the manager stands still while the game is paused.
  virtual bool stopsOnPause() { return true; }
  // Whether the manager stands still while the menu freeze is on.
  virtual bool stopsOnMenuFreeze() { return true; }
  // 1 when the manager's view calculation runs in the draw pass only.
  virtual int viewCalcInDrawPassOnly() { return 0; }
};

template <typename T>
struct Condition {
  virtual ~Condition() {}
  virtual bool satisfy(T* object) = 0;
};

template <typename T>
struct Iterator {
  explicit Iterator(Container<T>* container, Condition<T>* condition = nullptr)
      : mContainer(container), mCondition(condition) {
    mPosition = mContainer->getStart();
  }
  virtual ~Iterator() {}

  virtual void first() {
    mPosition = mContainer->getStart();
    skipRejected();
  }
  virtual void next() {
    mPosition = mContainer->getNext(mPosition);
    skipRejected();
  }
  virtual bool isDone() { return mPosition == mContainer->getEnd(); }
  virtual T* operator*() { return mContainer->get(mPosition); }

  void* mPosition;
  Container<T>* mContainer;
  Condition<T>* mCondition;

 private:
  void skipRejected() {
    if (mCondition == nullptr) return;
    while (!isDone() && !mCondition->satisfy(mContainer->get(mPosition))) {
      mPosition = mContainer->getNext(mPosition);
    }
  }
};

// Walks the objects of a chain of containers that are siblings in one
// CNode list (the per-kind managers of a general manager): from the first
// non-empty container on, each container's objects in order, then the next
// sibling's; done when no sibling is left.
template <typename T>
struct ContainerChainIterator {
  explicit ContainerChainIterator(Container<T>* first) : mOwner(first) {}

  void first() {
    mContainer = mOwner;
    mPosition = mContainer != nullptr ? mContainer->getStart() : nullptr;
    skipEmpty();
  }
  void next() {
    mPosition = mContainer->getNext(mPosition);
    skipEmpty();
  }
  bool isDone() const { return mContainer == nullptr; }
  T* operator*() { return mContainer->get(mPosition); }

  Container<T>* mContainer = nullptr;
  void* mPosition = nullptr;
  Container<T>* mOwner;
  Condition<T>* mCondition = nullptr;

 private:
  void skipEmpty() {
    while (mContainer != nullptr && mPosition == mContainer->getEnd()) {
      mContainer = static_cast<Container<T>*>(static_cast<CNode*>(mContainer)->getNext());
      mPosition = mContainer != nullptr ? mContainer->getStart() : nullptr;
    }
  }
};

// Calls every object's hook of the same name, in container order. The
// next position is taken after the call. An object whose position the
// container frees inside its hook (a node list's item killing itself from
// its animation) is left at once: the walk goes on at the position that
// followed it, without reading the freed one.
template <typename T>
class ObjectMgr : public Container<T>, public GenericObjectMgr {
 public:
  void doAnimation() override {
    forEachObject([](T* o) { o->doAnimation(); });
  }
  void doEntry() override {
    forEachObject([](T* o) { o->doEntry(); });
  }
  void doSetView(int viewportNo) override {
    forEachObject([viewportNo](T* o) { o->doSetView(viewportNo); });
  }
  void doViewCalc() override {
    forEachObject([](T* o) { o->doViewCalc(); });
  }
  void doSimulation(float frameTime) override {
    forEachObject([frameTime](T* o) { o->doSimulation(frameTime); });
  }
  void doDirectDraw(Graphics& graphics) override {
    forEachObject([&graphics](T* o) { o->doDirectDraw(graphics); });
  }

  template <typename F>
  void forEachObject(F&& f) {
    Iterator<T> it(this);
    it.first();
    while (!it.isDone()) {
      Visit visit{it.mPosition, mVisits};
      mVisits = &visit;
      f(*it);
      mVisits = visit.mOuter;
      if (visit.mLeft) {
        it.mPosition = visit.mFollowing;
      } else {
        it.next();
      }
    }
  }

 protected:
  // A container tells its walks, before it frees a position, where the
  // position's successor is: a walk standing on it (or about to go on at
  // it) goes on at the successor.
  void positionLeaving(void* position, void* following) {
    for (Visit* v = mVisits; v != nullptr; v = v->mOuter) {
      if (v->mLeft ? v->mFollowing == position : v->mPosition == position) {
        v->mLeft = true;
        v->mFollowing = following;
      }
    }
  }

 private:
  // One walk in progress (walks may nest: a hook may walk the same list).
  struct Visit {
    void* mPosition;
    Visit* mOuter;
    bool mLeft = false;
    void* mFollowing = nullptr;
  };
  Visit* mVisits = nullptr;
};

// The list node of one object; it does not own the object.
template <typename T>
struct TObjectNode : public CNode, public QKRHeapObject {
  TObjectNode() : CNode("TObjectNode") {}
  explicit TObjectNode(T* object) : CNode("TObjectNode"), mObject(object) {}
  T* mObject = nullptr;
};

template <typename T>
class NodeObjectMgr : public ObjectMgr<T> {
 public:
  NodeObjectMgr() { mNode.setName("NodeObjectMgr"); }
  // Frees the nodes still listed (never the objects).
  ~NodeObjectMgr() override {
    CNode* node = mNode.getChild();
    while (node != nullptr) {
      CNode* next = node->getNext();
      delete static_cast<TObjectNode<T>*>(node);
      node = next;
    }
  }

  void* getNext(void* position) override { return static_cast<CNode*>(position)->getNext(); }
  void* getStart() override { return mNode.getChild(); }
  void* getEnd() override { return nullptr; }
  T* get(void* position) override { return static_cast<TObjectNode<T>*>(position)->mObject; }
  int getChildCount() override { return mNode.getChildCount(); }

  // Appends a new node for the object (none when the heap is full).
  void add(T* object) {
    auto* node = new TObjectNode<T>(object);
    if (node != nullptr) mNode.add(node);
  }
  // Unlinks and frees the first node holding the object; false without one.
  bool delNode(T* object) {
    TObjectNode<T>* node = findNode(object);
    if (node == nullptr) return false;
    this->positionLeaving(node, node->getNext());
    node->remove();
    delete node;
    return true;
  }
  TObjectNode<T>* findNode(T* object) {
    for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext()) {
      auto* node = static_cast<TObjectNode<T>*>(n);
      if (node->mObject == object) return node;
    }
    return nullptr;
  }
  template <typename F>
  void forEach(F&& f) {
    for (CNode* n = mNode.getChild(); n != nullptr; n = n->getNext()) {
      f(*static_cast<TObjectNode<T>*>(n)->mObject);
    }
  }

  TObjectNode<T> mNode;
};

template <typename T>
class MonoObjectMgr : public ObjectMgr<T> {
 public:
  ~MonoObjectMgr() override { release(); }

  void* getNext(void* position) override { return toPosition(nextLive(fromPosition(position) + 1)); }
  void* getStart() override { return toPosition(nextLive(0)); }
  void* getEnd() override { return toPosition(mMax); }
  T* get(void* position) override { return &mArray[fromPosition(position)]; }
  T* getAt(int index) override { return index >= 0 && index < mMax ? &mArray[index] : nullptr; }
  int getCapacity() override { return mMax; }

  // n objects built, every slot free.
  void alloc(int n) {
    release();
    if (n <= 0) return;
    void* objects = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * n), 4, nullptr);
    void* flags = QKRHeap::alloc(static_cast<std::uint32_t>(n), 1, nullptr);
    if (objects == nullptr || flags == nullptr) {
      QKRHeap::freeFromAnyHeap(objects);
      QKRHeap::freeFromAnyHeap(flags);
      return;
    }
    mArray = static_cast<T*>(objects);
    mOpenIds = static_cast<std::uint8_t*>(flags);
    for (int i = 0; i < n; ++i) {
      new (&mArray[i]) T();
      mOpenIds[i] = 1;
    }
    mMax = n;
    mActiveCount = 0;
  }
  // The lowest free slot, now live; null when every slot is live.
  T* birth() {
    for (int i = 0; i < mMax; ++i) {
      if (mOpenIds[i] != 0) {
        mOpenIds[i] = 0;
        ++mActiveCount;
        return &mArray[i];
      }
    }
    return nullptr;
  }
  void kill(T* object) {
    const int i = static_cast<int>(object - mArray);
    if (i < 0 || i >= mMax || mOpenIds[i] != 0) return;
    mOpenIds[i] = 1;
    --mActiveCount;
  }
  void resetMgr() override {
    for (int i = 0; i < mMax; ++i) mOpenIds[i] = 1;
    mActiveCount = 0;
  }
  int getChildCount() override { return mActiveCount; }
  bool isLive(int index) const { return index >= 0 && index < mMax && mOpenIds[index] == 0; }

  int mMax = 0;
  int mActiveCount = 0;
  T* mArray = nullptr;
  std::uint8_t* mOpenIds = nullptr;

 private:
  int nextLive(int from) const {
    int i = from;
    while (i < mMax && mOpenIds[i] != 0) ++i;
    return i;
  }
  void release() {
    for (int i = 0; i < mMax; ++i) mArray[i].~T();
    QKRHeap::freeFromAnyHeap(mArray);
    QKRHeap::freeFromAnyHeap(mOpenIds);
    mArray = nullptr;
    mOpenIds = nullptr;
    mMax = 0;
    mActiveCount = 0;
  }
  static void* toPosition(std::intptr_t index) { return reinterpret_cast<void*>(index); }
  static int fromPosition(void* position) { return static_cast<int>(reinterpret_cast<std::intptr_t>(position)); }
};
