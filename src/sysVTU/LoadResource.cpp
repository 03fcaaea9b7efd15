// The load-resource cache.
#include "sysVTU/LoadResource.h"

#include <cstring>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/System.h"

namespace LoadResource {
namespace {

// Caches loaded files by path, so that a file already held is returned without loading it again. A
// Request goes to Mgr::load, which looks in both lists, then prepares a Node, tries ARAM and after
// it the disc, and files the node under the root matching the source. mountArchive builds on load
// and adds an archive over the loaded buffer. The one Mgr registers itself in gLoadResourceMgr
// while it lives.
constexpr const char* kFile = "src\\sysVTU\\loadResource";

// Compares names exactly, case included, and returns the first match in list order.
Node* findIn(CNode& root, const char* path) {
  for (CNode* node = root.getChild(); node != nullptr; node = node->getNext()) {
    if (std::strcmp(static_cast<Node*>(node)->mFileName, path) == 0) return static_cast<Node*>(node);
  }
  return nullptr;
}

}  // namespace

Mgr* gLoadResourceMgr = nullptr;

Request::Request(const char* path) : mPath(path) {}

// The node takes over the name, which has to be a heap block of its own because the destructor
// frees it.
Node::Node(char* name) : CNode(name), mFileName(name) {}

Node::~Node() {
  remove();
  if (mBuffer != nullptr) QKRHeap::freeFromAnyHeap(mBuffer);
  delete mArchive;
  if (mFileName != nullptr) QKRHeap::freeFromAnyHeap(mFileName);
}

Mgr::Mgr() {
  T2_ASSERT(kFile, gLoadResourceMgr == nullptr);
  gLoadResourceMgr = this;
}

Mgr::~Mgr() {
  // Clears the global only if it points at this manager, leaving another's registration alone.
  if (gLoadResourceMgr == this) gLoadResourceMgr = nullptr;
}

Node* Mgr::find(const char* path) {
  if (Node* node = findIn(mAramRoot, path)) return node;
  return findIn(mDvdRoot, path);
}

Node* Mgr::load(Request& request) {
  // Only the path decides a hit; the heap, offset and other settings of the request play no part
  // in it.
  if (Node* node = find(request.mPath)) return node;
  if (request.mHeap == nullptr) request.mHeap = QKRHeap::getCurrentHeap();
  std::uint32_t size = 0;
  if (request.mLoadedSize == nullptr) request.mLoadedSize = &size;

  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(request.mPath));
  char* name = nullptr;
  Node* node = nullptr;
  switch (request.mDirection) {
    case 1:
      name = static_cast<char*>(QKRHeap::alloc(length + 1, 1, request.mHeap));
      if (name != nullptr) std::memcpy(name, request.mPath, length + 1);
      // Name and node are made before the file is read, so running out of memory for them costs no
      // load.
      node = new (request.mHeap, 4) Node(name);
      break;
    case 2:
      name = static_cast<char*>(QKRHeap::alloc(length + 1, -4, request.mHeap));
      if (name != nullptr) std::memcpy(name, request.mPath, length + 1);
      node = new (request.mHeap, -32) Node(name);
      break;
    default:
      Sys::panic(kFile, __LINE__, "Unknown flag:%d \n", request.mDirection);
      return nullptr;
  }
  // One of the two allocations may have succeeded, so whichever exists is released.
  if (node == nullptr || name == nullptr) {
    if (node != nullptr) {
      node->mFileName = nullptr;
      delete node;
    }
    if (name != nullptr) QKRHeap::freeFromAnyHeap(name);
    return nullptr;
  }

  void* buffer = nullptr;
  bool fromDisc = false;
  if (request.mTryAram && ARAM::gAramMgr != nullptr) {
    buffer = ARAM::gAramMgr->load(request.mPath, request.mDestination, request.mAramSize,
                                  request.mOffset, request.mExpandSwitch, request.mMaxLength,
                                  request.mHeap, request.mDirection, request.mResourceId,
                                  request.mLoadedSize);
  }
  // The disc is tried only when ARAM was skipped or gave nothing, and only if the request allows
  // it.
  if (buffer == nullptr && request.mTryDisc) {
    buffer = QKRDvdRipper::loadToMainRam(request.mPath, request.mDestination, request.mExpandSwitch,
                                         request.mMaxLength, request.mHeap, request.mDirection,
                                         request.mOffset, request.mCompression, request.mLoadedSize);
    fromDisc = buffer != nullptr;
  }
  if (buffer == nullptr) {
    // The node isn't in a list yet; deleting it also frees the copied name.
    delete node;
    return nullptr;
  }
  (fromDisc ? mDvdRoot : mAramRoot).add(node);
  node->mBuffer = buffer;
  node->mSize = *request.mLoadedSize;
  return node;
}

Node* Mgr::mountArchive(Request& request) {
  Node* node = load(request);
  // A cached node that already has its archive is returned as it is, so repeated calls mount once.
  if (node == nullptr || node->mArchive != nullptr) return node;
  node->mArchive = QKRArchive::mountMemory(node->mBuffer, node->mSize, request.mHeap,
                                           request.mDirection == 1 ? 1 : 2);
  if (node->mArchive == nullptr) Sys::panic(kFile, __LINE__, "mount arc failure");
  return node;
}

}  // namespace LoadResource
