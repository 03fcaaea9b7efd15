// File: Game/WorkItem.h
//
// The items plant creatures work on: a machine item with a work-sound
// tracker and a work-music sound object (`TSM::WorkItem`). A hit drives
// the tracker (the first hit starts the work music, a hit after a quiet
// spell resumes it), the frame's update pauses it after the quiet time and
// the end of the work finishes it. The sound object is checked to be of the
// work kind before every call ("T2Assert" in the kind's source otherwise).
//
// Also the helpers the item kinds share to load their files (archives,
// models, animation lists, collision parts, platforms, parameter files; a
// missing file leaves null or the defaults) and the program-wide records of
// the effects and system sounds the items ask for. Game thread only.
//
// Part of Game/BaseItem.h, which includes it after the item base: include
// that header.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Game/GameSystem.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/WorkItem.h"
#include "sysCommonU/SysPanic.h"

class Q3DModelData;
class QKRArchive;
class QKRFileLoader;
class Platform;
class PlatAttacher;

namespace Game {

struct CollPartFactory;
class RouteMgr;
class WayPoint;

// The game frame the work-sound trackers count in.
inline int workFrame() { return gameSystem != nullptr ? gameSystem->mFrameCounter : 0; }

// A round work item's circle of `radius` about its centre, as the plant
// creatures working it see it.
namespace RoundWork {
// The unit direction from the sphere's centre to the item's when farther
// than the radius, zero within it.
bool vectorField(const Vector3f& centre, float radius, const Sys::Sphere& sphere, Vector3f& out);
// The distance from the sphere's centre to the circle.
float workDistance(const Vector3f& centre, float radius, const Sys::Sphere& sphere);
}  // namespace RoundWork

template <typename Item, typename FSM, typename State>
class WorkItem : public FSMItem<Item, FSM, State> {
 public:
  void postConstruct() override {
    // The sound object needs the section's object list, like every item's.
    if (TSM::ObjMgr::sInstance != nullptr && this->mSoundObj == nullptr) this->mSoundObj = new TSM::WorkItem(this);
    FSMItem<Item, FSM, State>::postConstruct();
  }
  // The work-music object; null without one; another kind is fatal.
  TSM::WorkItem* workSound(int line) {
    if (this->mSoundObj == nullptr) return nullptr;
    auto* object = static_cast<TSM::Creature*>(this->mSoundObj);
    if (object->getKind() != TSM::Creature::kWorkItem) {
      Sys::panic(Item::kFile, line, "T2Assert");
      return nullptr;
    }
    return static_cast<TSM::WorkItem*>(object);
  }
  // An animation of the kind's list (none without a list).
  void playAnim(int id, SysShape::MotionListener* listener) {
    if (this->mAnimator.mMgr != nullptr) this->mAnimator.startAnim(id, listener);
  }
  void playAnimAtEnd(int id) {
    if (this->mAnimator.mMgr == nullptr) return;
    this->mAnimator.startAnim(id, nullptr);
    this->mAnimator.setLastFrame();
  }
  // A hit: 1 starts the work music, 3 resumes it.
  void hitWork() {
    const int result = mTracker.hit(workFrame());
    if (result == 1) {
      if (TSM::WorkItem* s = workSound(__LINE__)) s->onEventStart();
    } else if (result == 3) {
      if (TSM::WorkItem* s = workSound(__LINE__)) s->link();
    }
  }
  // The frame's update: 2 pauses the work music.
  void updateWork() {
    if (mTracker.update(workFrame()) == 2) {
      if (TSM::WorkItem* s = workSound(__LINE__)) s->unlink();
    }
  }
  // The work is over: the tracker finishes and the work music ends.
  void finishWork() {
    mTracker.finish();
    if (TSM::WorkItem* s = workSound(__LINE__)) s->onEventEnd();
  }

  WorkSoundTracker mTracker;
};

// What the items asked for, in order: effects by class name and system
// sounds by id. Traces and tests read them; the game never does.
std::vector<std::string>& itemEffectLog();
std::vector<std::uint32_t>& itemSystemSeLog();
// A system sound (recorded, then played when the sound layer runs).
void playItemSystemSe(std::uint32_t id);
// An effect asked for by name (recorded).
void recordItemEffect(const char* name);

// An item's own effect (or another part of it the kit's delete does not
// know), made on the kit heap that holds the item, else on the current
// one: a floor drops its heap with the items in it undestroyed, and a block
// of the host's heap would be lost with them.
template <typename T, typename... Args>
T* makeItemEffect(const void* item, Args&&... args) {
  return new (QKRHeap::findFromRoot(item), 4) T(std::forward<Args>(args)...);
}
// Destroys such a part where it lies and clears the pointer. Its block goes
// back to its heap, except to a solid heap, which is only freed whole.
template <typename T>
void dropItemEffect(T*& part) {
  if (part == nullptr) return;
  void* block = part;
  if constexpr (std::is_polymorphic_v<T>) block = dynamic_cast<void*>(part);
  part->~T();
  part = nullptr;
  QKRHeap* heap = QKRHeap::findFromRoot(block);
  if (heap == nullptr || heap->getHeapType() != QKRHeap::kTypeSolid) QKRHeap::freeFromAnyHeap(block);
}

// The model files most kinds' managers load alike: the model archive, its
// model's data (with shared display lists) and the animation list. The
// animation list goes and the archive is dismounted with the manager.
struct ItemModelFiles {
  ItemModelFiles() = default;
  ItemModelFiles(const ItemModelFiles&) = delete;
  ItemModelFiles& operator=(const ItemModelFiles&) = delete;
  ~ItemModelFiles();
  // Mounts the archive and loads its model (each null when missing).
  void loadModelArchive(const char* path, const char* model, std::uint32_t flags);
  // A model of the data (null without it).
  SysShape::Model* createModel();

  QKRArchive* mArchive = nullptr;
  Q3DModelData* mModelData = nullptr;
  SysShape::AnimMgr* mAnimMgr = nullptr;
};

// The files of an item kind.
namespace ItemFiles {
// An archive by disc path ("/user/..."), null when it does not load.
QKRArchive* mount(const char* path);
// A model of the archive, null when missing or malformed.
Q3DModelData* loadModel(QKRArchive* archive, const char* name, std::uint32_t flags);
// The kind's texts archive file by name (null: none).
SysShape::AnimMgr* loadAnimMgr(QKRArchive* texts, const char* name, QKRArchive* models, Q3DModelData* data);
CollPartFactory* loadCollision(QKRArchive* texts, const char* name);
// A platform of the texts archive with every triangle's code; null when
// it is missing.
Platform* loadPlatform(QKRArchive* texts, const char* name, char code);
PlatAttacher* loadPlatAttacher(QKRArchive* texts, const char* name, char code);
// The parameter file read into the block as text; false (defaults kept)
// when it does not load.
bool readParms(const char* path, Parameters& block);
// The way point of the map's route nearest to the position, with no
// filter and no line test (null without a route or way points).
WayPoint* nearestWayPoint(const Vector3f& position);
// A model drawn as it stands: calculated once, its material display
// lists made and locked against rebuilding. Returns the model (null
// stays null).
SysShape::Model* lockModel(SysShape::Model* model);
// A generator's birth of a kind that reads nothing of the record: born,
// initialised without argument and placed (null when none is born).
template <typename Mgr>
BaseItem* birthPlaced(Mgr& mgr, const Vector3f& position) {
  auto* item = mgr.birth();
  if (item == nullptr) return nullptr;
  item->init(nullptr);
  item->setPosition(position, false);
  return item;
}
}  // namespace ItemFiles

}  // namespace Game
