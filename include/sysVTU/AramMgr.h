// File: sysVTU/AramMgr.h
//
// The list of disc files that have a copy in ARAM (or are registered to
// get one on first use), and the read of such a copy back into main
// memory. Nodes and their names live on the kit's system heap. One manager,
// created by System; game and disc threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class QKRAramBlock;

namespace ARAM {

class Node : public CNode, public QKRHeapObject {
 public:
  Node() = default;
  ~Node() override;

  QKRAramBlock* mBlock = nullptr;
};

class Mgr : public QKRHeapObject {
 public:
  Mgr();
  ~Mgr();

  // Adds or refreshes the node of a disc path; copies the file into ARAM
  // unless registerOnly. The block (as a non-zero value) or 0.
  std::uintptr_t setFileList(const char* path, bool registerOnly);
  Node* find(const char* path);
  // The file read back from ARAM (copied there first when only
  // registered); none when the path is not listed or cannot be copied.
  void* load(const char* path, void* destination, std::uint32_t aramSize, std::uint32_t offset,
             int expandSwitch, std::uint32_t maxLength, QKRHeap* heap, int direction,
             int resourceId, std::uint32_t* loadedSize);
  // Asks the ARAM heap's free size twice; nothing else.
  void dump();

  CNode mRoot{"root"};
};

extern Mgr* gAramMgr;

}  // namespace ARAM

namespace Tufflet2ARAM {

// Fills the ARAM file list at boot with the archives the game uses most.
class Mgr : public QKRHeapObject {
 public:
  static Mgr* create();
  // 1 copies every file into ARAM while listing it, 0 only registers it.
  void setLoadMode(int mode) { mLoadMode = mode; }
  // The preload, on the disc thread: enemy resources from
  // "/enemy/enemyResList.txt", the language's screen archives, the common
  // map images, the cut-scene archives and the field-object archives, in
  // that order. Files missing from the disc are not listed.
  void load();
  // Lists every path of "/enemy/enemyResList.txt" read from `text` (bytes,
  // not terminated) up to its "EOF" token or the end of the text.
  static void listEnemyResources(const char* text, int length, bool registerOnly);

  std::int32_t mLoadMode = 1;
};

extern Mgr* gMgr;

}  // namespace Tufflet2ARAM
