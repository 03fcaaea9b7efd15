// The grouped resource loader and its 2D instance.
#include "sysVTU/ResourceMgr.h"

#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/os/thread.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/System.h"

namespace Resource {
namespace {

// Loads named resources into numbered heap groups, so that freeing one group gives back a resource
// together with its Node. loadResource() chooses a job by where the name turns up: in the node
// list, in ARAM, or else on disc. The job runs on the disc thread and leaves its result in the
// Node. A command and its Node point at each other, and the Node's destructor returns the command
// to idle. Finished commands leave the list in sync() or at the next loadResource().
constexpr const char* kFile = "src\\sysVTU\\resourceMgr";
constexpr int kGroupIds = 256;

}  // namespace

Mgr2D* gResMgr2D = nullptr;

Node::Node(const char* name) : CNode(name) {}

// Runs when the node's group is freed. Clearing the command keeps it from pointing at a dead node
// and lets it be used again.
Node::~Node() {
  if (mCommand == nullptr || mCommand->mNode != this) {
    Sys::panic(kFile, __LINE__, "T2Assert");
  } else {
    mCommand->mMode = MgrCommand::kIdle;
    mCommand->mNode = nullptr;
    mCommand->mRequested = 0;
  }
  remove();
}

MgrCommand::MgrCommand(const char* name) : CNode(name) {}

MgrCommand::~MgrCommand() { remove(); }

// Valid only for a command that is not idle; an idle one panics, so loadResource() tests the mode
// first.
bool MgrCommand::isFinished() {
  switch (mMode) {
    case kLoaded:
    case kFromAram:
    case kFromDisc:
      return mRequest.mState == DvdThreadRequest::kDone || mRequested == 0;
    default:
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
  }
}

void* MgrCommand::getData() { return mNode != nullptr ? mNode->mData : nullptr; }

// Until endUseHeap(), the node's heap is current and set to the node's group, so what is allocated
// from it is freed with the resource. Calls must pair: a second begin would overwrite the saved
// heap.
void MgrCommand::beginUseHeap() {
  T2_ASSERT(kFile, mMode != kIdle && mNode != nullptr);
  if (mNode == nullptr) return;
  mSavedHeap = QKRHeap::makeCurrent(mNode->mHeap);
  mNode->mHeap->changeGroupId(mNode->mGroupId);
}

void MgrCommand::endUseHeap() {
  T2_ASSERT(kFile, mMode != kIdle && mSavedHeap != nullptr);
  if (mSavedHeap == nullptr) return;
  QKRHeap::makeCurrent(mSavedHeap);
  mSavedHeap = nullptr;
}

bool MgrCommand::release() {
  if (mMode == kIdle || mNode == nullptr) return false;
  // Heap and group are copied out first because the node no longer exists once freeGroup()
  // returns.
  auto* heap = static_cast<QKRExpHeap*>(mNode->mHeap);
  const std::uint8_t group = mNode->mGroupId;
  // Freeing the group destroys the node (a disposer in it), which resets
  // this command.
  heap->freeGroup(group);
  mMode = kIdle;
  mNode = nullptr;
  mRequested = 0;
  return true;
}

// The job for a name that already has a node. It counts as an impossible state and panics, so a
// resource must be released before its name is loaded again.
void MgrCommand::runLoaded() {
  mNode->mHeap->changeGroupId(mNode->mGroupId);
  Sys::panic(kFile, __LINE__, "有りえない状態でございます \n");
}

// Null data means the load failed: the node is left as it was and the callback does not run. On
// success the callback runs once, with the node's heap current, and is then forgotten.
void MgrCommand::finishJob(void* data) {
  if (data == nullptr) return;
  mNode->mData = data;
  if (mCallback != nullptr) {
    QKRHeap* previous = QKRHeap::makeCurrent(mNode->mHeap);
    mCallback->invoke(this);
    QKRHeap::makeCurrent(previous);
    mCallback = nullptr;
  }
}

void MgrCommand::runFromDisc() {
  // The group must be set before the load, which allocates the data from this heap.
  mNode->mHeap->changeGroupId(mNode->mGroupId);
  const char* name = getName();
  if (name == nullptr || name[0] == '\0') return;
  finishJob(QKRDvdRipper::loadToMainRam(name, nullptr, 1, 0, mNode->mHeap, 1, 0, nullptr, nullptr));
}

void MgrCommand::runFromAram() {
  mNode->mHeap->changeGroupId(mNode->mGroupId);
  finishJob(ARAM::gAramMgr != nullptr
                ? ARAM::gAramMgr->load(getName(), nullptr, 0, 0, 1, 0, mNode->mHeap, 1, -1, nullptr)
                : nullptr);
}

// The current heap is noted before the new one is created and put back afterwards, so building a
// manager does not change where the caller allocates.
Mgr::Mgr(QKRHeap* parent, std::uint32_t size) {
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  mHeap = QKRExpHeap::create(size, parent != nullptr ? parent : previous, true);
  T2_ASSERT(kFile, mHeap != nullptr);
  mHeapSize = size;
  mRemainingSize = size;
  QKRHeap::makeCurrent(previous);
}

Mgr::~Mgr() = default;

// The search does not stop at a match, so the last node with the name wins.
Node* Mgr::findNode(const char* name) {
  Node* found = nullptr;
  for (CNode* node = mNodes.getChild(); node != nullptr; node = node->getNext()) {
    if (std::strcmp(node->getName(), name) == 0) found = static_cast<Node*>(node);
  }
  return found;
}

// The node is allocated inside its own group, which is why the group is chosen and set on the heap
// first. The heap stays on that group afterwards.
Node* Mgr::createNode(const char* name) {
  std::uint8_t used[kGroupIds] = {};
  int count = 0;
  for (CNode* node = mNodes.getChild(); node != nullptr; node = node->getNext()) {
    const std::uint8_t id = static_cast<Node*>(node)->mGroupId;
    if (used[id] != 0) Sys::panic(kFile, __LINE__, "T2Assert");
    used[id] = 1;
    ++count;
  }
  // With 255 nodes, ids 1 to 255 are all taken. Below that the search is sure to find a free one.
  if (count > 254) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  // Step down from the heap's current group to an unused one, wrapping
  // from 1 to 255: group 0 is never used.
  int group = mHeap->getCurrentGroupId();
  // With 5 and 4 in use and 5 current, the result is 3; with 1 current and in use, the next try is
  // 255.
  for (int tries = 0; tries < kGroupIds; ++tries) {
    if (group != 0 && used[group] == 0) break;
    group = group <= 1 ? 255 : group - 1;
  }
  mHeap->changeGroupId(static_cast<std::uint8_t>(group));
  Node* node = new (mHeap, 4) Node(name);
  if (node == nullptr) return nullptr;
  node->mGroupId = static_cast<std::uint8_t>(group);
  node->mHeap = mHeap;
  mNodes.add(node);
  return node;
}

void Mgr::loadResource(MgrCommand* command, const char* name) {
  if (command->mMode != MgrCommand::kIdle) return;
  // Finished commands leave the list.
  for (CNode* node = mCommands.getChild(); node != nullptr;) {
    // The next link is read first because remove() takes the node out of the list.
    CNode* next = node->getNext();
    auto* other = static_cast<MgrCommand*>(node);
    if (other->mMode != MgrCommand::kIdle && other->isFinished()) other->remove();
    node = next;
  }
  // A command still listed here would be linked twice by the add below.
  for (CNode* node = mCommands.getChild(); node != nullptr; node = node->getNext()) {
    T2_ASSERT(kFile, node != command);
  }
  Node* node = findNode(name);
  Delegate<MgrCommand>* job = nullptr;
  if (node != nullptr) {
    command->mMode = MgrCommand::kLoaded;
    job = &command->mLoadedJob;
  } else if (ARAM::gAramMgr != nullptr && ARAM::gAramMgr->find(name) != nullptr) {
    node = createNode(name);
    command->mMode = MgrCommand::kFromAram;
    command->mAramNode = ARAM::gAramMgr->find(name);
    job = &command->mAramJob;
  } else {
    node = createNode(name);
    command->mMode = MgrCommand::kFromDisc;
    job = &command->mDiscJob;
  }
  if (node == nullptr) {
    // Back to idle, so the caller can try the same command again; it has not been linked yet.
    command->mMode = MgrCommand::kIdle;
    return;
  }
  command->setName(name);
  command->mNode = node;
  command->mRequested = 1;
  node->mCommand = command;
  mCommands.add(command);
  // Must come last: the disc thread may start the job at once, and the job reads the command's
  // name and node.
  sys->runOnDvdThread(&command->mRequest, job);
}

// Without wait, a pending command gives false and stays listed, so the caller can poll once per
// frame.
bool Mgr::sync(MgrCommand* command, bool wait) {
  if (wait) {
    // The disc thread runs at a lower priority: the wait must give it the
    // processor, never spin.
    while (!command->isFinished() && sys->mDvdThread != nullptr) {
      sys->mDvdThread->isDone(&command->mRequest, false);
    }
  } else if (!command->isFinished()) {
    return false;
  }
  command->remove();
  return true;
}

void Mgr::releaseAll() {
  while (CNode* node = mNodes.getChild()) {
    auto* resource = static_cast<Node*>(node);
    mHeap->freeGroup(resource->mGroupId);
    // Freeing the group normally destroys the node, which unlinks itself. If it is still first it
    // is unlinked by hand, or the loop would not end.
    if (mNodes.getChild() == node) node->remove();
  }
  mHeap->freeAll();
}

Mgr2D::Mgr2D(QKRHeap* parent) : Mgr(parent, kHeapSize) {
  T2_ASSERT("src\\sysVTU\\resourceMgr2D", gResMgr2D == nullptr);
  gResMgr2D = this;
}

Mgr2D::~Mgr2D() {
  // Clears the shared pointer only if it refers to this instance.
  if (gResMgr2D == this) gResMgr2D = nullptr;
}

}  // namespace Resource
