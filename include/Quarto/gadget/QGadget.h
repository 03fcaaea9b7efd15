// File: Quarto/gadget/QGadget.h
//
// The kit's gadget containers and the driver of its binary block parsers:
// a growable vector of pointers, an intrusive node list, a list of pointers
// in allocated nodes, the variable-width block header reader and the
// header-and-blocks parser base. Memory comes from the current kit heap.
// The thread that owns the container.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QGadget {

class TVector_pointer_void {
 public:
  // Wished capacity for `requested` more elements; the default is 2 x size.
  using Growth = std::size_t (*)(std::size_t capacity, std::size_t size, std::size_t requested);
  static std::size_t defaultGrowth(std::size_t capacity, std::size_t size, std::size_t requested);

  TVector_pointer_void() = default;
  ~TVector_pointer_void();
  TVector_pointer_void(const TVector_pointer_void&) = delete;
  TVector_pointer_void& operator=(const TVector_pointer_void&) = delete;

  // Null when the heap is full.
  void** insert(void** position, void* value);
  void insertCopies(void** position, std::size_t n, void* value);
  void** erase(void** first, void** last);

  void** begin() const { return mBegin; }
  void** end() const { return mEnd; }
  std::size_t size() const { return static_cast<std::size_t>(mEnd - mBegin); }
  std::size_t capacity() const { return mCapacity; }
  Growth mGrowth = &defaultGrowth;

 private:
  void** makeRoom(void** position, std::size_t n);

  void** mBegin = nullptr;
  void** mEnd = nullptr;
  std::size_t mCapacity = 0;
};

struct TLinkListNode {
  TLinkListNode* mNext = nullptr;
  TLinkListNode* mPrev = nullptr;
};

class TNodeLinkList {
 public:
  TNodeLinkList() { mSentinel.mNext = mSentinel.mPrev = &mSentinel; }
  TNodeLinkList(const TNodeLinkList&) = delete;
  TNodeLinkList& operator=(const TNodeLinkList&) = delete;

  TLinkListNode* insert(TLinkListNode* position, TLinkListNode* node);
  TLinkListNode* erase(TLinkListNode* node);
  void splice(TLinkListNode* position, TNodeLinkList& other, TLinkListNode* node);
  // Takes every occurrence of the node out of the list (it is not freed).
  void remove(TLinkListNode* node);

  TLinkListNode* begin() { return mSentinel.mNext; }
  TLinkListNode* end() { return &mSentinel; }
  std::uint32_t size() const { return mCount; }

 private:
  std::uint32_t mCount = 0;
  TLinkListNode mSentinel;
};

class TPointerList {
 public:
  struct Node {
    Node* mNext;
    Node* mPrev;
    void* mValue;
  };

  TPointerList();
  ~TPointerList();
  TPointerList(const TPointerList&) = delete;
  TPointerList& operator=(const TPointerList&) = delete;

  // Null when the heap is full.
  Node* insert(Node* position, void* value);
  Node* erase(Node* node);
  Node* begin() { return mSentinel.mNext; }
  Node* end() { return &mSentinel; }
  std::uint32_t size() const { return mCount; }

 private:
  std::uint32_t mCount = 0;
  Node mSentinel;
};

namespace binary {

// Reads a block header (big-endian): the short form (top bit of byte 0
// clear) is u16 type, u16 size; the long form u16 type with its top bit
// cleared, u16 more type bits, u32 size. Returns the block's data.
const std::uint8_t* readBlockHeader(const std::uint8_t* header, std::uint32_t* type,
                                    std::uint32_t* size, std::uint32_t* width);

struct TParseCursor {
  const std::uint8_t* mData;
};

class TParse_header_block {
 public:
  static constexpr std::uint32_t kGoOnAfterHeader = 1;
  static constexpr std::uint32_t kParseEveryBlock = 2;

  virtual ~TParse_header_block();
  virtual bool parseHeader(TParseCursor* cursor, std::uint32_t* blockCount, std::uint32_t flags) = 0;
  virtual bool parseBlock(TParseCursor* cursor, void* state, std::uint32_t flags) = 0;

  bool parse(TParseCursor* cursor, std::uint32_t flags);
};

}  // namespace binary
}  // namespace QGadget
