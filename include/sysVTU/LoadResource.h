// File: sysVTU/LoadResource.h
//
// A small cache over the loaders: a named file is loaded once, from ARAM
// when a copy is there or from the disc, kept in a node, and can be mounted
// as an archive. Nodes live in the heap their request gave and unlink
// themselves when it is destroyed. One manager; game and disc threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class QKRArchive;

namespace LoadResource {

struct Request {
  explicit Request(const char* path);

  const char* mPath;
  void* mDestination = nullptr;  // none: allocate
  std::uint32_t mAramSize = 0;
  std::uint32_t mOffset = 0;
  int mExpandSwitch = 1;
  std::uint32_t mMaxLength = 0;  // 0: unlimited
  QKRHeap* mHeap = nullptr;      // none: the current heap
  int mDirection = 1;            // 1 head, 2 tail
  int mResourceId = -1;
  std::uint32_t* mCompression = nullptr;
  std::uint32_t* mLoadedSize = nullptr;
  std::uint8_t mTryAram = 1;
  std::uint8_t mTryDisc = 1;
};

struct RequestAramOnly : public Request {
  explicit RequestAramOnly(const char* path) : Request(path) { mTryDisc = 0; }
};

class Node : public CNode, public QKRDisposer {
 public:
  explicit Node(char* name);
  ~Node() override;

  char* mFileName = nullptr;
  void* mBuffer = nullptr;
  std::uint32_t mSize = 0;
  QKRArchive* mArchive = nullptr;
};

class Mgr : public QKRHeapObject {
 public:
  Mgr();
  ~Mgr();

  // The first node of that name under "AramRoot", then under "DvdRoot".
  Node* find(const char* path);
  // The node of the path, loading it the first time; none when the file
  // is neither in ARAM nor on the disc.
  Node* load(Request& request);
  // load, then the buffer mounted as a memory archive on the request's
  // heap; a failed mount stops the game.
  Node* mountArchive(Request& request);

  CNode mAramRoot{"AramRoot"};
  CNode mDvdRoot{"DvdRoot"};
};

extern Mgr* gLoadResourceMgr;

}  // namespace LoadResource
