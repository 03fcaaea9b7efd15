// The object system of one cut scene: creates the scene objects the studio
// asks for by name and kind, owns them in creation order and runs their
// per-frame operations for the player.
#include <cstdio>
#include <cstring>

#include "Game/Creature.h"
#include "Game/QSTObject.h"
#include "sysCommonU/SysPanic.h"

namespace Game::T2QST {

namespace {
// Builds the actors and cameras of a cut scene on demand and keeps them in one growing array.
// QSGFindObject is the way in: it returns the object already held under a name, or creates one and
// appends it. The passes over all objects walk the array from the front, and base() turns each
// stored TObject pointer into the ObjectBase whose operation they call.
constexpr const char* kFile = "src\\sysVTU\\QSTObjectSystem";
}  // namespace

// Copying the bytes keeps the exact bit pattern; a plain assignment would convert the integer's
// numeric value instead.
float quietNaN() {
  float f;
  std::memcpy(&f, &kNaNBits, sizeof f);
  return f;
}

// Keeps its own copy of the name. A null name becomes an empty string: n is 0 and the single byte
// allocated holds the terminator.
ObjectBase::ObjectBase(const char* name, MoviePlayer* player) : mPlayer(player) {
  const std::size_t n = name != nullptr ? std::strlen(name) : 0;
  mName = new char[n + 1];
  if (n != 0) std::memcpy(mName, name, n);
  mName[n] = '\0';
}

ObjectBase::~ObjectBase() { delete[] mName; }

ObjectSystem::ObjectSystem(const char* name, MoviePlayer* player) : ObjectBase(name, player) {}

ObjectSystem::~ObjectSystem() {
  destroyAll();
  delete[] mObjects;
}

// Stores the pointer without copying the bytes, so the block must outlive any use made of it here.
void ObjectSystem::setData(std::uint32_t id, const void* data, std::uint32_t size) {
  mDataId = id;
  mData = data;
  mDataValue = size;
}

// The cast goes through the concrete class that the type tag names. Other kinds give null, which
// the passes below skip.
ObjectBase* ObjectSystem::base(QStage::TObject* object) {
  switch (object->getType()) {
    case QStage::kActor: return static_cast<ObjectActor*>(object);
    case QStage::kCamera: return static_cast<ObjectCamera*>(object);
    default: return nullptr;
  }
}

// Capacity grows 16, 32, 64 and so on. Only the pointers move to the new array, so object
// addresses handed out earlier stay valid.
void ObjectSystem::append(QStage::TObject* object) {
  if (mCount == mCapacity) {
    const int capacity = mCapacity == 0 ? 16 : mCapacity * 2;
    auto** grown = new QStage::TObject*[capacity];
    for (int i = 0; i < mCount; ++i) grown[i] = mObjects[i];
    delete[] mObjects;
    mObjects = grown;
    mCapacity = capacity;
  }
  mObjects[mCount++] = object;
}

// Returns 0 when found or created, 1 for a kind outside 1 to 6, and 2 for a kind that cannot be
// made here or a creature that is not found. On failure *object stays null. The kind is not
// compared when the name is already held.
std::int32_t ObjectSystem::QSGFindObject(QStage::TObject** object, const char* name, std::uint32_t kind) const {
  *object = nullptr;
  if (QStage::TObject* found = findByName(name)) {
    *object = found;
    return 0;
  }
  if (kind < 1 || kind > 6) {
    for (int i = 0; i < mCount; ++i) std::printf("%s\n", mObjects[i]->getName());
    Sys::panic(kFile, __LINE__, "QSGFindObject---- %d not found\n", static_cast<int>(kind));
    return 1;
  }
  // The method is const, yet a miss has to add to the array.
  auto* self = const_cast<ObjectSystem*>(this);
  QStage::TObject* made = nullptr;
  if (kind == QStage::kActor) {
    // The first character of the name picks the actor class. For '*' the creature is looked up
    // first, so a miss returns before anything is allocated or appended.
    switch (name[0]) {
      case '*': {
        Creature* creature = findCreature(name, mPlayer);
        if (creature == nullptr) return 2;
        made = new ObjectGameActor(name, mPlayer, creature);
        break;
      }
      case '+': made = new ObjectSpecialActor(name, mPlayer); break;
      case '@': made = new ObjectParticleActor(name, mPlayer, nullptr); break;
      default: made = new ObjectActor(name, mPlayer); break;
    }
  } else if (kind == QStage::kCamera) {
    made = new ObjectCamera(name, mPlayer);
  } else {
    return 2;
  }
  self->append(made);
  *object = made;
  return 0;
}

QStage::TObject* ObjectSystem::findByName(const char* name) const {
  for (int i = 0; i < mCount; ++i) {
    if (std::strcmp(mObjects[i]->getName(), name) == 0) return mObjects[i];
  }
  return nullptr;
}

void ObjectSystem::resetAll() {
  for (int i = 0; i < mCount; ++i) {
    if (ObjectBase* b = base(mObjects[i])) b->reset();
  }
}

void ObjectSystem::updateAll() {
  for (int i = 0; i < mCount; ++i) {
    if (ObjectBase* b = base(mObjects[i])) b->update();
  }
}

void ObjectSystem::beginAll() {
  for (int i = 0; i < mCount; ++i) {
    if (ObjectBase* b = base(mObjects[i])) b->begin();
  }
}

void ObjectSystem::endAll() {
  for (int i = 0; i < mCount; ++i) {
    if (ObjectBase* b = base(mObjects[i])) b->end();
  }
}

// Only actors have an entry step, so cameras are passed over.
void ObjectSystem::entryAll() {
  for (int i = 0; i < mCount; ++i) {
    if (mObjects[i]->getType() == QStage::kActor) static_cast<ObjectActor*>(mObjects[i])->entry();
  }
}

// The array and its capacity stay, so the system can be filled again; with mCount at 0 a second
// call does nothing.
void ObjectSystem::destroyAll() {
  for (int i = 0; i < mCount; ++i) delete mObjects[i];
  mCount = 0;
}

}  // namespace Game::T2QST
