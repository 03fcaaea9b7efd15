// File: Quarto/QKernel/QKRHeap.h
//
// The kit's heap framework: the abstract QKRHeap of the expandable and solid
// heaps, the heap tree over the console arena (every child heap is one block
// of its parent with the heap object at its start), the three process-wide
// roles (root, system and current heap) and QKRDisposer, the base of objects
// whose destructors run when the heap holding them is emptied or destroyed.
//
// Every block a kit heap hands out is at least 16-byte aligned and cleared;
// a negative alignment takes the block from the heap's tail. Failures return
// null (after the heap's report line) and never throw. Emulated console
// threads only: one runs at a time, so the roles and the tree need no lock;
// each heap's block operations take its own recursive emulated mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Quarto/support/QSUPtrList.h"
#include "qstl/os/sync.h"

class QKRHeap;

// Registers with the heap that holds the object's own address (objects in no
// kit heap, such as static ones, stay unregistered).
// The allocation of kit objects. A plain `new` of a class derived from this
// one (every disposer: threads, consoles, pads, heaps, and the game's
// objects built on them) takes a zero-filled block from the current heap,
// 16-byte aligned, or from the host before the root heap exists; `delete`
// returns the block to whichever heap holds it (host blocks to the host).
// A failed allocation gives null. The process's global operators stay the
// host's: graphics, audio, UI and test-framework threads allocate at any
// time, and their blocks must neither take room in the game's heaps (whose
// layout must not depend on them) nor take the heaps' locks, which are
// emulated mutexes for emulated threads only. The placement form and the
// kit's forms (alignment; heap and alignment) are kept for these classes.
class QKRHeapObject {
 public:
  static void* operator new(std::size_t size) noexcept;
  static void* operator new[](std::size_t size) noexcept;
  static void* operator new(std::size_t size, int alignment) noexcept;
  static void* operator new[](std::size_t size, int alignment) noexcept;
  static void* operator new(std::size_t size, QKRHeap* heap, int alignment) noexcept;
  static void* operator new[](std::size_t size, QKRHeap* heap, int alignment) noexcept;
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void* operator new[](std::size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept;
  static void operator delete[](void* block) noexcept;
  static void operator delete(void* block, int) noexcept;
  static void operator delete[](void* block, int) noexcept;
  static void operator delete(void* block, QKRHeap*, int) noexcept;
  static void operator delete[](void* block, QKRHeap*, int) noexcept;
  static void operator delete(void*, void*) noexcept {}
  static void operator delete[](void*, void*) noexcept {}
};

class QKRDisposer : public QKRHeapObject {
 public:
  QKRDisposer();
  virtual ~QKRDisposer();
  QKRDisposer(const QKRDisposer&) = delete;
  QKRDisposer& operator=(const QKRDisposer&) = delete;

  QKRHeap* getDisposerHeap() const { return mHeap; }

 private:
  friend class QKRHeap;
  QKRHeap* mHeap;
  QSUPtrLink mLink;
};

// The children list of a heap, which knows its owner so a child finds its
// parent through its own link.
class QKRHeapChildList : public QSUPtrList {
 public:
  explicit QKRHeapChildList(QKRHeap* owner) : mOwner(owner) {}
  QKRHeap* mOwner;
};

class QKRHeap : public QKRDisposer {
 public:
  // Called after a failed allocation of a heap whose error flag is set.
  using ErrorHandler = void (*)(QKRHeap* heap, std::uint32_t size, int alignment);

  // A snapshot of a heap's use: a whole heap (id above 255) or one group.
  class State {
   public:
    // Registers the snapshot with `heap` (the current heap when null).
    State(QKRHeap* heap, std::uint32_t id, bool compareOnDestroy);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::uint32_t mUsedSize = 0;
    std::uint32_t mCheckCode = 0;
    QKRHeap* mHeap;
    std::uint32_t mId;
    std::uint8_t mCompareOnDestroy;
  };

  static constexpr std::uint32_t kTypeExpandable = 0x45585048;  // "EXPH"
  static constexpr std::uint32_t kTypeSolid = 0x534C4944;       // "SLID"

  QKRHeap(void* start, std::uint32_t size, QKRHeap* parent, bool errorFlag);
  ~QKRHeap() override;

  // Slots 1-21 of the heap kinds.
  virtual void disposeAll();
  virtual std::uint32_t getHeapType() = 0;
  virtual bool check() = 0;
  virtual bool dumpSorted();
  virtual bool dump() = 0;
  virtual void destroyImpl() = 0;
  virtual void* allocImpl(std::uint32_t size, int alignment) = 0;
  virtual void freeImpl(void* block) = 0;
  virtual void freeAllImpl() = 0;
  virtual void freeTailImpl() = 0;
  virtual void fillFreeAreaImpl() = 0;
  virtual std::int32_t resizeImpl(void* block, std::uint32_t size) = 0;
  virtual std::int32_t getSizeImpl(void* block) = 0;
  virtual std::uint32_t getFreeSizeImpl() = 0;
  virtual void* getMaxFreeBlockImpl() = 0;
  virtual std::uint32_t getTotalFreeSizeImpl() = 0;
  virtual std::uint8_t changeGroupIdImpl(std::uint8_t id);
  virtual std::uint8_t getCurrentGroupIdImpl();
  virtual void registerState(State* state, std::uint32_t id);
  virtual bool compareState(const State& a, const State& b);
  virtual void dumpState(const State& state);

  // Allocation from `heap`, else the current heap, else the host's aligned
  // allocator (max(size, 1) bytes, alignment |alignment| when above 8, else
  // 8; such a block is not cleared).
  static void* alloc(std::uint32_t size, int alignment, QKRHeap* heap);
  // The same without the host fallback: null without a heap.
  static void* allocFrom(std::uint32_t size, int alignment, QKRHeap* heap);
  // Frees into `heap`, or into the heap holding the block (nothing when none
  // holds it).
  static void free(void* block, QKRHeap* heap);
  // The delete path: null is ignored, a block of a kit heap goes back to the
  // innermost heap holding it, anything else to the host's aligned free.
  static void freeFromAnyHeap(void* block);
  static QKRHeap* findFromRoot(const void* address);
  // Each returns the previous holder of the role.
  static QKRHeap* makeCurrent(QKRHeap* heap);
  static QKRHeap* becomeSystemHeap(QKRHeap* heap);
  // Null installs the default handler (a panic). Returns the previous one.
  static ErrorHandler setErrorHandler(ErrorHandler handler);
  [[noreturn]] static void defaultErrorHandler(QKRHeap* heap, std::uint32_t size, int alignment);
  // Takes the whole console arena: reserves maxHeaps console allocator
  // descriptors at its low end, rounds both ends to 32 bytes, records the
  // memory map and marks the arena empty. False (nothing written) for an
  // empty arena.
  static bool initArena(char** start, std::uint32_t* size, int maxHeaps);
  // Forward copy of byteCount rounded up to whole 32-bit words.
  static void copyMemory(void* destination, const void* source, std::uint32_t byteCount);
  // 0..16 -> 16, -16..-1 -> -16, anything else unchanged.
  static int clampAlignment(int alignment);
  // A child heap's size: doubled when the parent offers at least four times
  // as much at 16-byte alignment; -1 or no parent leave it.
  static std::uint32_t scaleHeapSize(std::uint32_t size, QKRHeap* parent);
  // The size asked of `parent` (not null) for a child heap: 0xFFFFFFFF takes
  // all the parent offers at 16-byte alignment, anything else is scaled as
  // above.
  static std::uint32_t childHeapSize(std::uint32_t size, QKRHeap* parent);

  static QKRHeap* getRootHeap() { return sRootHeap; }
  static QKRHeap* getSystemHeap() { return sSystemHeap; }
  static QKRHeap* getCurrentHeap() { return sCurrentHeap; }

  void* allocBlock(std::uint32_t size, int alignment);
  void freeBlock(void* block);
  void freeAll();
  void freeTail();
  std::int32_t resize(void* block, std::uint32_t size);
  std::int32_t getSize(void* block);
  std::uint32_t getFreeSize();
  void* getMaxFreeBlock();
  std::uint32_t getTotalFreeSize();
  std::uint8_t changeGroupId(std::uint8_t id);
  std::uint8_t getCurrentGroupId();
  void destroy();
  std::uint32_t getFreeSizeAligned(std::uint32_t alignment);

  // The innermost heap of this subtree whose range holds the address.
  QKRHeap* find(const void* address);
  // Destructs (without freeing) the registered disposers in [begin, end).
  void disposeRange(const void* begin, const void* end);
  int disposeBlock(const void* block, std::uint32_t size);

  QKRHeap* getParent() const;
  char* getStartAddr() const { return mStart; }
  char* getEndAddr() const { return mEnd; }
  std::uint32_t getHeapSize() const { return mSize; }
  bool getErrorFlag() const { return mErrorFlag != 0; }
  const QSUPtrList& getChildren() const { return mChildren; }
  const QSUPtrList& getDisposers() const { return mDisposers; }

  // Process-wide roles and the memory map recorded by initArena. Public so
  // the kit's test harness can start each test from a fresh kit.
  static QKRHeap* sRootHeap;
  static QKRHeap* sSystemHeap;
  static QKRHeap* sCurrentHeap;
  static ErrorHandler sErrorHandler;
  static void* sMemoryStart;
  static void* sCodeEnd;
  static void* sUserRamStart;
  static void* sUserRamEnd;
  static std::uint32_t sMemorySize;
  static bool sStateReport;

 protected:
  // Reports a failed allocation to the error handler when the flag is set.
  void callErrorHandler(std::uint32_t size, int alignment);

  // Scoped hold of the heap's recursive lock.
  class Lock {
   public:
    explicit Lock(QKRHeap* heap) : mHeap(heap) { qstl::os::lock_mutex(&mHeap->mMutex); }
    ~Lock() { qstl::os::unlock_mutex(&mHeap->mMutex); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    QKRHeap* mHeap;
  };

  qstl::os::Mutex mMutex;
  char* mStart;
  char* mEnd;
  std::uint32_t mSize;
  QKRHeapChildList mChildren;
  QSUPtrLink mLink;
  QSUPtrList mDisposers;
  std::uint8_t mErrorFlag;

 private:
  friend class QKRDisposer;
};

// A console-style 32-bit value for an address in a report line: its offset
// in the emulated main memory (the low 32 bits of the host address when the
// address lies elsewhere), so %08x always gets a u32.
std::uint32_t QKRAddr32(const void* address);

// Destructs a kit object and frees its block into whichever heap holds it:
// the kit's replacement for delete.
template <typename T>
void QKRDelete(T* object) {
  if (object == nullptr) return;
  void* block = object;
  if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(object);
  object->~T();
  QKRHeap::freeFromAnyHeap(block);
}

// The kit's allocation forms of operator new (never throwing): an alignment,
// or a heap and an alignment (null heap: the current heap). Blocks go back
// with QKRHeap::freeFromAnyHeap (QKRDelete).
void* operator new(std::size_t size, int alignment) noexcept;
void* operator new[](std::size_t size, int alignment) noexcept;
void* operator new(std::size_t size, QKRHeap* heap, int alignment) noexcept;
void* operator new[](std::size_t size, QKRHeap* heap, int alignment) noexcept;
void operator delete(void* block, int alignment) noexcept;
void operator delete[](void* block, int alignment) noexcept;
void operator delete(void* block, QKRHeap* heap, int alignment) noexcept;
void operator delete[](void* block, QKRHeap* heap, int alignment) noexcept;
