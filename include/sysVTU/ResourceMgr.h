// File: sysVTU/ResourceMgr.h
//
// An asynchronous loader with its own expandable heap: every loaded file
// gets a heap group of its own, so it can be freed alone with everything
// its user allocated in that group. Loads run on the disc thread; callers
// poll their command each frame. Resource::Mgr2D is the instance the 2D
// scene framework loads its screen archives with. Game and disc threads.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DvdThread.h"

class QKRExpHeap;

namespace ARAM {
class Node;
}

namespace Resource {

class MgrCommand;

class Node : public CNode, public QKRDisposer {
 public:
  explicit Node(const char* name);
  ~Node() override;

  QKRHeap* mHeap = nullptr;
  std::uint8_t mGroupId = 0;
  void* mData = nullptr;
  MgrCommand* mCommand = nullptr;
};

class MgrCommand : public CNode, public QKRDisposer {
 public:
  enum Mode : std::int32_t { kIdle = -1, kLoaded = 0, kFromAram = 1, kFromDisc = 2 };

  explicit MgrCommand(const char* name);
  ~MgrCommand() override;

  bool isFinished();
  void* getData();
  // Makes the node's heap current with the node's group while the user
  // builds on the data; endUseHeap restores the heap.
  void beginUseHeap();
  void endUseHeap();
  // Frees the node's group (the node and what the user made in it) and
  // resets the command; whether it did.
  bool release();
  // The user's completion callback; runs with the manager's heap current.
  void setCallback(IDelegate1<MgrCommand*>* callback) { mCallback = callback; }

  virtual void runLoaded();
  virtual void runFromDisc();
  virtual void runFromAram();

  std::int32_t mMode = kIdle;
  std::uint8_t mRequested = 0;
  Node* mNode = nullptr;
  DvdThreadRequest mRequest;
  ARAM::Node* mAramNode = nullptr;
  QKRHeap* mSavedHeap = nullptr;
  IDelegate1<MgrCommand*>* mCallback = nullptr;
  Delegate<MgrCommand> mLoadedJob{this, &MgrCommand::runLoaded};
  Delegate<MgrCommand> mDiscJob{this, &MgrCommand::runFromDisc};
  Delegate<MgrCommand> mAramJob{this, &MgrCommand::runFromAram};

 private:
  void finishJob(void* data);
};

class Mgr : public QKRHeapObject {
 public:
  // A heap of `size` bytes in `parent` (the current heap when none).
  Mgr(QKRHeap* parent, std::uint32_t size);
  virtual ~Mgr();

  void loadResource(MgrCommand* command, const char* name);
  // With wait: spins until the command is finished (yielding to the disc
  // thread); without: false while it is not. Then unlinks it: true.
  bool sync(MgrCommand* command, bool wait);
  void releaseAll();
  // The last node of that name, or none.
  Node* findNode(const char* name);
  Node* createNode(const char* name);

  QKRExpHeap* mHeap = nullptr;
  std::uint32_t mHeapSize = 0;
  std::uint32_t mRemainingSize = 0;
  CNode mNodes;
  CNode mCommands;
  std::uint32_t mSpare = 0;
};

class Mgr2D : public Mgr {
 public:
  static constexpr std::uint32_t kHeapSize = 870'400;
  explicit Mgr2D(QKRHeap* parent);
  ~Mgr2D() override;
};

extern Mgr2D* gResMgr2D;

}  // namespace Resource
