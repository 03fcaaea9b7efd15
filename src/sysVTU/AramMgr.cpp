// The ARAM file list.
#include "sysVTU/AramMgr.h"

#include <cstring>

#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRAramStream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace ARAM {
namespace {

constexpr const char* kFile = "src\\sysVTU\\aramMgr";

QKRAramBlock* copyToAram(const char* path) {
  return QKRDvdAramLoader::loadToAram(path, 0, 0, 0, 0, nullptr);
}

// Gives the list its own copy of the path, terminator included, in the system heap. The node does
// not free it: setFileList releases it separately when it gives up a node.
char* copyName(const char* path) {
  const std::size_t length = std::strlen(path);
  auto* name = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 1,
                                                 QKRHeap::getSystemHeap()));
  if (name != nullptr) std::memcpy(name, path, length + 1);
  return name;
}

}  // namespace

Mgr* gAramMgr = nullptr;

Node::~Node() = default;

Mgr::Mgr() {
  // Only one manager may exist at a time, and the destructor clears the global pointer so that
  // another can follow.
  T2_ASSERT(kFile, gAramMgr == nullptr);
  gAramMgr = this;
}

Mgr::~Mgr() {
  if (gAramMgr == this) gAramMgr = nullptr;
}

// Exact, case-sensitive comparison, so one file spelt two ways gets two entries. The cast relies
// on only Node objects being added to mRoot.
Node* Mgr::find(const char* path) {
  for (CNode* node = mRoot.getChild(); node != nullptr; node = node->getNext()) {
    if (std::strcmp(node->getName(), path) == 0) return static_cast<Node*>(node);
  }
  return nullptr;
}

// Returns the block's address as an integer. Zero means a failure, but it is also the normal
// answer when registerOnly is set and the file has not been loaded yet.
std::uintptr_t Mgr::setFileList(const char* path, bool registerOnly) {
  if (Node* node = find(path)) {
    if (node->mBlock != nullptr) return reinterpret_cast<std::uintptr_t>(node->mBlock);
    if (registerOnly) return 0;
    // A failed copy leaves the known node in the list with a null block, so a later call tries
    // again.
    node->mBlock = copyToAram(path);
    return reinterpret_cast<std::uintptr_t>(node->mBlock);
  }
  char* name = copyName(path);
  Node* node = name != nullptr ? new (QKRHeap::getSystemHeap(), 4) Node() : nullptr;
  if (node == nullptr) {
    if (name != nullptr) QKRHeap::freeFromAnyHeap(name);
    return 0;
  }
  node->setName(name);
  if (registerOnly) {
    mRoot.add(node);
    return 0;
  }
  node->mBlock = copyToAram(path);
  // The new node has not joined mRoot yet, so deleting it and its name undoes everything and the
  // path stays unknown.
  if (node->mBlock == nullptr) {
    delete node;
    QKRHeap::freeFromAnyHeap(name);
    return 0;
  }
  mRoot.add(node);
  return reinterpret_cast<std::uintptr_t>(node->mBlock);
}

// Serves only paths already entered through setFileList; others give null. A file that was merely
// registered is copied to ARAM on first use, and its block stays there for later calls.
void* Mgr::load(const char* path, void* destination, std::uint32_t aramSize, std::uint32_t offset,
                int expandSwitch, std::uint32_t maxLength, QKRHeap* heap, int direction,
                int resourceId, std::uint32_t* loadedSize) {
  Node* node = find(path);
  if (node == nullptr) return nullptr;
  if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
  if (node->mBlock == nullptr) {
    node->mBlock = copyToAram(path);
    if (node->mBlock == nullptr) return nullptr;
  }
  std::uint32_t size = 0;
  std::uint8_t* data = QKRAram::copyFromBlock(node->mBlock, static_cast<std::uint8_t*>(destination),
                                              aramSize, offset, expandSwitch, maxLength, heap,
                                              resourceId, &size);
  if (loadedSize != nullptr) *loadedSize = size;
  // Only a buffer allocated here may be moved; a caller's own destination is returned as it is.
  if (data == nullptr || direction != 2 || destination != nullptr) return data;
  // A tail load: the data moves into a block at the tail of the heap.
  void* tail = QKRHeap::alloc(size, -32, heap);
  // Both blocks exist at once during the move, so the heap needs room for two. If the tail block
  // cannot be had, the data is returned where it was first loaded, so the load still succeeds.
  if (tail == nullptr) return data;
  std::memcpy(tail, data, size);
  QKRHeap::free(data, heap);
  return tail;
}

void Mgr::dump() {
  if (QKRAramHeap* heap = QKRAram::getAramHeap()) {
    heap->largestFreeSize();
    heap->largestFreeSize();
  }
}

}  // namespace ARAM
