// The gadget containers and the block parser driver.
#include "Quarto/gadget/QGadget.h"

#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"

namespace QGadget {

// Supplies a growable array of pointers, two circular doubly linked lists and a driver that walks
// a file's header and blocks. The array does its insertions through makeRoom, which asks a growth
// function for the new capacity and moves the elements when they no longer fit. The lists rely on
// a sentinel node, so linking and unlinking need no special case at either end. TNodeLinkList
// links nodes handed to it, while TPointerList allocates and frees its own. The parser leaves the
// format to parseHeader and parseBlock and decides when to stop.
std::size_t TVector_pointer_void::defaultGrowth(std::size_t, std::size_t size, std::size_t) {
  return 2 * size;
}

TVector_pointer_void::~TVector_pointer_void() {
  if (mBegin != nullptr) QKRHeap::freeFromAnyHeap(mBegin);
}

// Opens a gap of n slots before position and returns its first slot; the caller must fill the gap.
// Growth moves the array, so older pointers into it, position included, are then stale. On failure
// it returns null and leaves the array as it was.
void** TVector_pointer_void::makeRoom(void** position, std::size_t n) {
  if (n == 0) return position;
  const std::size_t count = size();
  const std::size_t before = static_cast<std::size_t>(position - mBegin);
  if (count + n > mCapacity) {
    std::size_t wished = mGrowth(mCapacity, count, n);
    // Doubling an empty array gives 0, so the request is raised to what is needed. With 4 elements
    // in a capacity of 4, adding 1 gives 8.
    if (wished < count + n) wished = count + n;
    // With 8-byte pointers, this is the largest count whose byte size, 0xFFFFFFF8, still fits the
    // 32-bit argument of alloc.
    if (wished > 0x1FFF'FFFF) return nullptr;
    auto** block = static_cast<void**>(
        QKRHeap::alloc(static_cast<std::uint32_t>(wished * sizeof(void*)), 0, nullptr));
    if (block == nullptr) return nullptr;
    // An empty array may have no block yet, so memcpy is not called for an empty part.
    if (before != 0) std::memcpy(block, mBegin, before * sizeof(void*));
    if (count != before) std::memcpy(block + before + n, position, (count - before) * sizeof(void*));
    if (mBegin != nullptr) QKRHeap::freeFromAnyHeap(mBegin);
    mBegin = block;
    mEnd = block + count + n;
    mCapacity = wished;
    return block + before;
  }
  // Source and target overlap when the tail is longer than the gap, hence memmove.
  std::memmove(position + n, position, (count - before) * sizeof(void*));
  mEnd += n;
  return position;
}

void** TVector_pointer_void::insert(void** position, void* value) {
  void** at = makeRoom(position, 1);
  if (at != nullptr) *at = value;
  return at;
}

void TVector_pointer_void::insertCopies(void** position, std::size_t n, void* value) {
  void** at = makeRoom(position, n);
  if (at == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) at[i] = value;
}

// Closes the gap and keeps the capacity. Erasing elements 1 and 2 of five moves two down and
// leaves three; the result points at the element that followed the erased ones.
void** TVector_pointer_void::erase(void** first, void** last) {
  if (first == last) return first;
  std::memmove(first, last, static_cast<std::size_t>(mEnd - last) * sizeof(void*));
  mEnd -= last - first;
  return first;
}

// Links node in front of position. Its old links are overwritten, so it must not be in a list at
// that time.
TLinkListNode* TNodeLinkList::insert(TLinkListNode* position, TLinkListNode* node) {
  TLinkListNode* prev = position->mPrev;
  node->mNext = position;
  node->mPrev = prev;
  prev->mNext = node;
  position->mPrev = node;
  ++mCount;
  return node;
}

// Unlinks without freeing, and node keeps its old link values. The sentinel must not be passed.
TLinkListNode* TNodeLinkList::erase(TLinkListNode* node) {
  TLinkListNode* next = node->mNext;
  node->mPrev->mNext = next;
  next->mPrev = node->mPrev;
  --mCount;
  return next;
}

void TNodeLinkList::splice(TLinkListNode* position, TNodeLinkList& other, TLinkListNode* node) {
  // In both cases node is already where it should be. Going on with node equal to position would
  // link it to itself.
  if (node == position || node == position->mPrev) return;
  other.erase(node);
  insert(position, node);
}

void TNodeLinkList::remove(TLinkListNode* node) {
  TNodeLinkList dropped;
  for (TLinkListNode* it = begin(); it != end();) {
    // Read before the node moves to the other list, since that insertion overwrites mNext.
    TLinkListNode* next = it->mNext;
    if (it == node) {
      erase(it);
      dropped.insert(dropped.end(), it);
    }
    it = next;
  }
}

TPointerList::TPointerList() {
  // An empty list is a sentinel linked to itself, which spares insert and erase any null checks.
  mSentinel.mNext = mSentinel.mPrev = &mSentinel;
  mSentinel.mValue = nullptr;
}

// Frees the nodes, not what their values point to.
TPointerList::~TPointerList() {
  while (begin() != end()) erase(begin());
}

TPointerList::Node* TPointerList::insert(Node* position, void* value) {
  auto* node = static_cast<Node*>(QKRHeap::alloc(sizeof(Node), 0, nullptr));
  if (node == nullptr) return nullptr;
  node->mValue = value;
  node->mNext = position;
  node->mPrev = position->mPrev;
  position->mPrev->mNext = node;
  position->mPrev = node;
  ++mCount;
  return node;
}

TPointerList::Node* TPointerList::erase(Node* node) {
  Node* next = node->mNext;
  node->mPrev->mNext = next;
  next->mPrev = node->mPrev;
  --mCount;
  QKRHeap::freeFromAnyHeap(node);
  return next;
}

namespace binary {

// Decodes a big-endian header in one of two lengths and returns the address just past it. The
// bytes 00 05 00 20 give type 5, size 32 and width 16. The bytes 80 01 00 02 00 00 01 00 give type
// 0x10002, size 256 and width 32, the top bit being a mark and not part of the type.
const std::uint8_t* readBlockHeader(const std::uint8_t* header, std::uint32_t* type,
                                    std::uint32_t* size, std::uint32_t* width) {
  const std::uint32_t first = static_cast<std::uint32_t>(header[0] << 8 | header[1]);
  const std::uint32_t second = static_cast<std::uint32_t>(header[2] << 8 | header[3]);
  if ((header[0] & 0x80) == 0) {
    *type = first;
    *size = second;
    *width = 16;
    return header + 4;
  }
  *type = (first & 0x7FFF) << 16 | second;
  *size = static_cast<std::uint32_t>(header[4]) << 24 | static_cast<std::uint32_t>(header[5]) << 16 |
          static_cast<std::uint32_t>(header[6]) << 8 | header[7];
  *width = 32;
  return header + 8;
}

TParse_header_block::~TParse_header_block() = default;

bool TParse_header_block::parse(TParseCursor* cursor, std::uint32_t flags) {
  if (cursor == nullptr || cursor->mData == nullptr) return false;
  std::uint32_t blocks = 0;
  const bool header = parseHeader(cursor, &blocks, flags);
  if (!header && (flags & kGoOnAfterHeader) == 0) return false;
  if (blocks == 0) return header;
  if ((flags & kParseEveryBlock) != 0) {
    bool all = header;
    // parseBlock stands left of the && so that it still runs after an earlier failure. If the
    // second of three blocks fails, the third is read and the result is false.
    for (std::uint32_t i = 0; i < blocks; ++i) all = parseBlock(cursor, nullptr, flags) && all;
    return all;
  }
  // After a failed header (going on as asked) the blocks are still read
  // while they succeed; the result stays false.
  for (std::uint32_t i = 0; i < blocks; ++i) {
    if (!parseBlock(cursor, nullptr, flags)) return false;
  }
  return header;
}

}  // namespace binary
}  // namespace QGadget
