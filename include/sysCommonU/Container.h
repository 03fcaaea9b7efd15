// File: sysCommonU/Container.h
//
// The game's container interface and its counted array. A
// `GenericContainer` lets a caller walk any collection through opaque
// positions (getStart, getNext, until getEnd; getObject at each);
// `Container<T>` types the walk; `ArrayContainer<T>` is a counted array
// with a capacity and a stream form keyed by the capacity:
//   text   "# <name>\r\n{\r\n\t<capacity> \r\n\t<element> # i/capacity\r\n ... }\r\n"
//   binary the capacity as a stream int, then every element.
// Element access is unchecked: callers keep indices below the count. The
// destructor frees nothing (buffers belong to whoever allocated them); a
// buffer the container allocated itself is freed when it allocates or
// reads again, one adopted through setArray never. Game thread only.
#pragma once

#include <cstdint>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

class GenericContainer : public CNode {
 public:
  ~GenericContainer() override {}
  virtual void* getObject(void* position) = 0;
  virtual void* getNext(void* position) = 0;
  virtual void* getStart() = 0;
  virtual void* getEnd() = 0;
};

template <typename T>
class Container : public GenericContainer {
 public:
  void* getObject(void* position) override { return get(position); }
  virtual T* get(void* position) = 0;
  virtual T* getAt(int index) { return nullptr; }
  virtual int getCapacity() { return 0; }
};

template <typename T>
class ArrayContainer : public Container<T> {
 public:
  ArrayContainer() = default;

  void* getNext(void* position) override { return toPosition(fromPosition(position) + 1); }
  void* getStart() override { return toPosition(0); }
  void* getEnd() override { return toPosition(mCount); }
  T* get(void* position) override { return &mObjects[fromPosition(position)]; }
  T* getAt(int index) override { return &mObjects[index]; }
  int getCapacity() override { return mLimit; }

  virtual void writeObject(Stream& stream, T& object) {}
  virtual void readObject(Stream& stream, T& object) {}

  // Writes all capacity elements, also those past the count.
  virtual void write(Stream& stream) {
    stream.beginTextGroup(this->mName);
    stream.writeIndent(stream.mTabCount);
    stream.writeInt(mLimit);
    stream.printf("\r\n");
    for (int i = 0; i < mLimit; ++i) {
      stream.writeIndent(stream.mTabCount);
      writeObject(stream, mObjects[i]);
      stream.printf("# %d/%d\r\n", i, mLimit);
    }
    stream.endTextGroup();
  }

  // Reads the capacity and that many elements; the count ends equal to
  // the capacity. A negative count, or one larger than the bytes the
  // stream has left (every element takes at least one), is refused with a
  // message and leaves the container empty.
  virtual void read(Stream& stream) {
    const int count = stream.readInt();
    const int remaining = stream.getRemaining();
    if (count < 0 || (remaining >= 0 && count > remaining) ||
        static_cast<std::uint64_t>(count) * sizeof(T) > 0x7FFFFFFFu) {
      Sys::panic("src/sysCommonU/container", __LINE__,
                 "ArrayContainer::read: count %d does not fit the %d bytes left\n", count,
                 remaining);
      alloc(0);
      return;
    }
    alloc(count);
    mCount = mLimit;
    for (int i = 0; i < mCount; ++i) readObject(stream, mObjects[i]);
  }

  // A fresh buffer of n constructed elements (numbers start at zero);
  // capacity n, count 0. A failed allocation leaves the container empty
  // after its "T2Assert".
  virtual void alloc(int n) {
    releaseOwned();
    mCount = 0;
    mLimit = 0;
    if (n <= 0) return;
    void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T) * static_cast<std::size_t>(n)),
                                 4, nullptr);
    if (block == nullptr) {
      Sys::panic("src/sysCommonU/container", __LINE__, "T2Assert");
      return;
    }
    mObjects = static_cast<T*>(block);
    for (int i = 0; i < n; ++i) new (&mObjects[i]) T();
    mLimit = n;
    mOwnsBuffer = true;
  }

  // Appends a copy while the count is below the capacity; else nothing.
  virtual void addOne(T& object) {
    if (mCount < mLimit) mObjects[mCount++] = object;
  }

  // Adopts a caller's buffer (never freed by the container): capacity and
  // count n.
  virtual void setArray(T* objects, int n) {
    mObjects = objects;
    mLimit = n;
    mCount = n;
    mOwnsBuffer = false;
  }

  std::uint8_t mFlag = 1;
  int mCount = 0;
  int mLimit = 0;
  T* mObjects = nullptr;

 protected:
  static void* toPosition(std::intptr_t index) { return reinterpret_cast<void*>(index); }
  static std::intptr_t fromPosition(void* position) { return reinterpret_cast<std::intptr_t>(position); }

  void releaseOwned() {
    if (mOwnsBuffer) QKRHeap::freeFromAnyHeap(mObjects);
    mObjects = nullptr;
    mOwnsBuffer = false;
  }

  bool mOwnsBuffer = false;
};
