// Sound objects of creatures: the object list, slot choice, the starts with
// their scene check, the per-frame placement and the animation sounds.
#include "TSM/ObjBase.h"

#include <cinttypes>
#include <cstring>

#include "Game/Creature.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAI/QAISoundId.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/TSCommon.h"
#include "musl_math.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "vesper/mtx/mtx.h"

namespace TSM {

namespace {

// Gives each creature a sound object that owns a holder with a fixed number of sound slots. A
// start asked of a holder goes to its owner, which checks culling and the scene, picks a slot,
// starts the sound and reports it through onPlay. Animation events take their own route in
// AnimeHolder, with another slot choice but the same checks. ObjMgr runs the objects in its list,
// while a second list, sLive, links all living Creature objects so that one can be found from its
// holder. An ObjMgr must exist before a Creature is built.
constexpr const char* kFile = "src/TSM/TSMObjBase";
constexpr const char* kForbidden = "使用禁止再生関数";
// Stands for no slot found, and is compared with the answer of findIndexById, so both must use the
// same value.
constexpr std::uint8_t kNoSlot = 255;
// Ids with either bit may sound again over their own playing sound.
constexpr std::uint32_t kOverlapping = 0xC00;

// Animation-sound events are big-endian game data.
std::uint32_t eventWord(const std::uint8_t* p) {
  // Built byte by byte, so the host's byte order does not matter: 00 00 08 84 gives 2180.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
float eventFloat(const std::uint8_t* p) {
  const std::uint32_t bits = eventWord(p);
  float value;
  // Copying the bits keeps them as they are, where a cast would convert the number: 3F 80 00 00
  // becomes 1.0.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An id missing from the table ranks as 0, the lowest priority.
std::uint8_t priorityOfId(std::uint32_t id) {
  const QAInter::SoundInfo* info = QAInter::soundInfoTable().find(id);
  return info != nullptr ? info->priority() : 0;
}

std::uint8_t priorityOf(const QAISound* sound) {
  return sound->mInfo != nullptr ? sound->mInfo->priority() : 0;
}

const Vec* soundPositionOf(Game::Creature* creature) {
  Vector3f* p = creature != nullptr ? creature->getSoundPosition() : nullptr;
  // The cast relies on Vector3f and Vec having the same layout. The holder is given this pointer,
  // so the vector must outlive it.
  return reinterpret_cast<const Vec*>(p);
}

// Starts `id` into `slot` for the holder at its position.
void startInto(QAInter::Object* holder, QAISound** slot, std::uint32_t id, std::uint32_t fade, std::uint8_t listener) {
  QAIBasic* system = QAIBasic::getCurrent();
  // Without a sound system the slot is left as it was. Callers learn the outcome by reading the
  // slot, as nothing is returned.
  if (system == nullptr) return;
  QAISoundActor actor{holder, holder->mPosition != nullptr ? &holder->mPosition->x : nullptr, nullptr, 0, 1};
  system->startSoundById(id, slot, &actor, fade, listener);
}

// Whether the deepest scene lets the object sound `id`.
bool sceneAllows(Creature* object, std::uint32_t id) {
  SceneBase* deepest = getDeepestScene();
  // With no scene at all the answer is no, so nothing starts.
  return deepest != nullptr && deepest->isSoundAllowed(object, id);
}

}  // namespace

// --- list ---

ObjBase::~ObjBase() {
  if (mList != nullptr) mList->remove(this);
}

ObjMgr* ObjMgr::sInstance = nullptr;

ObjMgr::ObjMgr() {
  TS_ASSERT(kFile, sInstance == nullptr);
  sInstance = this;
}

ObjMgr::~ObjMgr() {
  if (mScene != nullptr) mScene->mObjMgr = nullptr;
  // Each pass unlinks the head, so the loop ends when the list is empty. The cast to Creature
  // requires every listed object to be one.
  while (mHead != nullptr) {
    ObjBase* object = mHead;
    remove(object);
    // The object stays its creature's; its sounds end with the list.
    static_cast<Creature*>(object)->getHolder()->stopAll();
  }
  if (sInstance == this) sInstance = nullptr;
}

void ObjMgr::exec() {
  for (ObjBase* o = mHead; o != nullptr;) {
    // The next object is read before exec, so an object may take itself out of the list during its
    // own turn. The next one must stay alive until then.
    ObjBase* next = o->mNext;
    o->exec();
    o = next;
  }
}

// An object can be in one list at a time, and one already linked is ignored. New objects go to the
// head, so exec reaches the newest first.
void ObjMgr::add(ObjBase* object) {
  if (object == nullptr || object->mList != nullptr) return;
  object->mList = this;
  object->mPrev = nullptr;
  object->mNext = mHead;
  if (mHead != nullptr) mHead->mPrev = object;
  mHead = object;
}

void ObjMgr::remove(ObjBase* object) {
  // An object of another list, or of none, is left alone, so removing twice does no harm. The
  // destructors rely on this, since both the derived class and ObjBase remove.
  if (object == nullptr || object->mList != this) return;
  if (object->mPrev != nullptr) object->mPrev->mNext = object->mNext;
  if (object->mNext != nullptr) object->mNext->mPrev = object->mPrev;
  if (mHead == object) mHead = object->mNext;
  object->mNext = object->mPrev = nullptr;
  object->mList = nullptr;
}

int ObjMgr::count() const {
  int n = 0;
  for (ObjBase* o = mHead; o != nullptr; o = o->mNext) ++n;
  return n;
}

// --- holders ---

ObjectHolder::ObjectHolder(Creature* owner, const Vec* position, std::uint8_t slotCount, QKRHeap* heap)
    : QAInter::Object(position, slotCount, heap), mOwner(owner) {}

// Starting into a handle of the caller's choice would bypass the slot bookkeeping, so this entry
// panics.
void ObjectHolder::startSoundInto(QAISound**, std::uint32_t, std::uint32_t) { Sys::panic(kFile, __LINE__, kForbidden); }

// Goes straight to the given slot: the culling and scene checks, the priority choice and onPlay of
// Creature::startSound are not run. An index past the last slot is ignored.
void ObjectHolder::startSoundAt(std::uint8_t index, std::uint32_t id, std::uint32_t fade) {
  if (index >= mSlotCount) return;
  startInto(this, &mSlots[index], id, fade, mOwner->getListenerIndex());
}

QAISound* ObjectHolder::startSound(std::uint32_t id, std::uint32_t fade) {
  return mOwner->startSound(StartRequest{mOwner, id, fade});
}

AnimeHolder::AnimeHolder(Creature* owner, const Vec* position, std::uint8_t slotCount, QKRHeap* heap)
    : QAIAnimeSound(position, heap, slotCount), mOwner(owner) {}

void AnimeHolder::startSoundInto(QAISound**, std::uint32_t, std::uint32_t) { Sys::panic(kFile, __LINE__, kForbidden); }
void AnimeHolder::startSoundAt(std::uint8_t, std::uint32_t, std::uint32_t) { Sys::panic(kFile, __LINE__, kForbidden); }

QAISound* AnimeHolder::startSound(std::uint32_t id, std::uint32_t fade) {
  return mOwner->startSound(StartRequest{mOwner, id, fade});
}

// Plays the animation event at mCurrentIndex and moves the index one step in the play direction.
// The index moves on even if the event is dropped or refused; only an invalid index returns
// without moving.
void AnimeHolder::startEntry(const Vec* position, float speed, std::uint32_t startFlags) {
  const std::int32_t index = mCurrentIndex;
  if (mTable == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= getEntryCount()) {
    Sys::panic(kFile, __LINE__, "QAIAnimeSound::playActorAnimSound  dataCounterが異常です。\n");
    return;
  }
  const std::uint8_t* e = mTable + kHeaderSize + kEntrySize * static_cast<std::uint32_t>(index);
  const std::uint32_t id = eventWord(e);
  const std::uint32_t flags = eventWord(e + 16);
  // The slot: one of the animation's whose sound has ended, or its own of
  // the same id when that id may overlap (0xC00; otherwise the event is
  // dropped), or a free one not reserved; with all busy, the one not the
  // animation's whose sound has played longest (the first on a tie).
  int slot = -1;
  bool skip = false;
  // The scan stops at the first slot that settles the matter, in index order. An animation slot
  // still playing a different id is passed over.
  for (std::uint8_t i = 0; i < mSlotCount && slot < 0 && !skip; ++i) {
    QAISound* sound = mSlots[i];
    if (mSlotState[i] != 0) {
      if (sound == nullptr) {
        slot = i;
      } else if (sound->mSoundId == id) {
        if ((id & kOverlapping) != 0) {
          slot = i;
        } else {
          skip = true;
        }
      }
    } else if (sound == nullptr && (mReservedSlots & (1u << (i & 31))) == 0) {
      slot = i;
    }
  }
  if (slot < 0 && !skip) {
    // A holder with one slot gives it up whatever it is playing.
    if (mSlotCount == 1) {
      slot = 0;
    } else {
      for (std::uint8_t i = 0; i < mSlotCount; ++i) {
        // Sounds of the animation itself are not replaced here. If they fill every slot, slot
        // stays -1 and the event makes no sound.
        if (mSlotState[i] != 0 || mSlots[i] == nullptr) continue;
        if (slot < 0 || mSlots[i]->mFrameCount > mSlots[slot]->mFrameCount) slot = i;
      }
    }
  }
  bool sounded = false;
  if (slot >= 0 && !skip) {
    // With bit 0x8 the event sounds only in the loop whose number is in byte 22.
    const bool loopCheck = (flags & 0x8) != 0 && static_cast<std::int32_t>(e[22]) != mLoopCount;
    // Bit 0x1 silences the event in backward play and bit 0x2 in forward play. A direction other
    // than 1 or -1 silences it whatever the bits say.
    const bool wrongWay = mDirection == -1 ? (flags & 0x1) != 0 : mDirection == 1 ? (flags & 0x2) != 0 : true;
    if (!loopCheck && !wrongWay) {
      const auto at = static_cast<std::uint8_t>(slot);
      if (mSlots[at] != nullptr) stopSlot(at, 0);
      startSoundInSlot(id, &mSlots[at], position, startFlags);
      // The start can be refused by culling, the filter or the scene, so the slot is marked as the
      // animation's only once it holds a sound.
      if (QAISound* sound = mSlots[at]) {
        sounded = true;
        mSlotEntry[at] = e;
        mSlotState[at] = 1;
        sound->setVolume(static_cast<float>(e[20]) / 127.0f, 0, 5);
        // Byte 21 is signed and sets how strongly the animation speed bends the pitch, in steps of
        // 1/32. A base of 1.0, speed 1.5 and byte 32 give 1.0 + 0.5 * 32 * 0.03125 = 1.5.
        sound->setPitch(eventFloat(e + 12) + (speed - 1.0f) * static_cast<std::int8_t>(e[21]) * 0.03125f, 0, 5);
      }
    }
  }
  // The tick trace tells each animation event reached: the creature's
  // enemy type, the slot chosen (-1 for none or a dropped event), the
  // sound and whether it sounded.
  if (qstl::harness::tick_trace()) {
    Game::Creature* creature = mOwner->getCreature();
    qstl::os::report("anime tick %" PRIu32 " %d slot %d id %" PRIu32 " %d\n", qstl::harness::current_tick(),
                     creature != nullptr ? creature->getEnemyTypeID() : -1, skip ? -1 : slot, id, sounded ? 1 : 0);
  }
  mCurrentIndex += mDirection;
}

// The position and flags passed in are unused; startInto takes the holder's own position. The
// handle must lie in this holder's slot array, as the assertion demands.
void AnimeHolder::startSoundInSlot(std::uint32_t id, QAISound** handleSlot, const Vec*, std::uint32_t) {
  Game::Creature* creature = mOwner->getCreature();
  if (creature->isSoundCulled() || !mOwner->passesSoundFilter(id) || !sceneAllows(mOwner, id)) return;
  TS_ASSERT(kFile, handleSlot >= mSlots && handleSlot < mSlots + mSlotCount);
  startInto(this, handleSlot, id, 0, mOwner->getListenerIndex());
  QAISound* handle = *handleSlot;
  mOwner->onPlay(id, handle);
  if (handle != nullptr) handle->mHolderDriven = 1;
}

// --- creature objects ---

Creature* Creature::sLive = nullptr;

Creature::Creature(Game::Creature* creature) : mCreature(creature) {
  TS_ASSERT(kFile, creature != nullptr);
  TS_ASSERT(kFile, ObjMgr::sInstance != nullptr);
  mNextLive = sLive;
  if (sLive != nullptr) sLive->mPrevLive = this;
  sLive = this;
}

Creature::~Creature() {
  SeSound::forgetObject(this);
  if (mPrevLive != nullptr) mPrevLive->mNextLive = mNextLive;
  if (mNextLive != nullptr) mNextLive->mPrevLive = mPrevLive;
  if (sLive == this) sLive = mNextLive;
}

// The pointer is only compared, never followed, so an address that belongs to no living object
// gives null.
Creature* Creature::findByHolder(const void* holder) {
  for (Creature* c = sLive; c != nullptr; c = c->mNextLive) {
    if (static_cast<const void*>(c->getHolder()) == holder) return c;
  }
  return nullptr;
}

void Creature::frameUpdate() {
  if (mCreature->isSoundCulled()) return;
  update();
}

std::uint8_t Creature::getListenerIndex() { return listenerFor(this); }

// Places the holder relative to its listener's camera and hands the result to every playing sound.
// A relative position of (3, 0, 4) gives distance 5.
void Creature::calcPosition(std::uint32_t) {
  QAInter::Object* holder = getHolder();
  TS_ASSERT(kFile, holder != nullptr && holder->mPosition != nullptr);
  if (holder == nullptr || holder->mPosition == nullptr) return;
  const std::uint8_t listener = getListenerIndex();
  // Starts as the world position and stays so when the listener has no camera matrix.
  Vec relative = *holder->mPosition;
  QAIBasic* system = QAIBasic::getCurrent();
  const QAIBasic::Listener* camera = system != nullptr ? system->getListener(listener) : nullptr;
  if (camera != nullptr && camera->matrix != nullptr) vesper::mtx::mult_vec(camera->matrix, holder->mPosition, &relative);
  const float d = musl_sqrtf(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
  holder->mRelX = relative.x;
  holder->mRelY = relative.y;
  holder->mRelZ = relative.z;
  holder->mDistance = d;
  for (std::uint8_t i = 0; i < holder->mSlotCount; ++i) {
    QAISound* sound = holder->mSlots[i];
    if (sound == nullptr) continue;
    sound->mListener = listener;
    if (sound->mListenerPositions == nullptr || listener >= sound->mListenerSlots) continue;
    QAIListenerPosition& p = sound->mListenerPositions[listener];
    // The old position is kept before the new one is written, so a sound has both at hand.
    p.prevX = p.x;
    p.prevY = p.y;
    p.prevZ = p.z;
    p.x = relative.x;
    p.y = relative.y;
    p.z = relative.z;
    p.distance = d;
  }
  mDistance = d;
  mPan = panOf(relative.x, d);
  mSurround = surroundOf(relative.z, d);
  holder->mPan = mPan;
  holder->mDolby = mSurround;
}

// Culling, the scene check and onPlay use this object, while the slots and the listener come from
// request.object when it is set.
QAISound* Creature::startSound(const StartRequest& request) {
  if (mCreature->isSoundCulled()) return nullptr;
  if (!sceneAllows(this, request.soundId)) return nullptr;
  Creature* object = request.object != nullptr ? request.object : this;
  QAInter::Object* holder = object->getHolder();
  const std::uint32_t id = request.soundId;
  std::uint8_t slot = kNoSlot;
  // An id without bit 11 goes back into the slot where it already plays; one with the bit skips
  // the search and can sound several times at once.
  if (!QAInter::soundBit11(id)) slot = holder->findIndexById(id);
  if (slot == kNoSlot) {
    for (std::uint8_t i = 0; i < holder->mSlotCount && slot == kNoSlot; ++i) {
      if (holder->mSlots[i] == nullptr && (holder->mReservedSlots & (1u << (i & 31))) == 0) slot = i;
    }
  }
  if (slot == kNoSlot) {
    std::uint8_t victim = kNoSlot;
    for (std::uint8_t i = 0; i < holder->mSlotCount; ++i) {
      if ((holder->mReservedSlots & (1u << (i & 31))) != 0 || holder->mSlots[i] == nullptr) continue;
      // The lowest priority loses and the last one wins a tie: priorities 5, 3, 3 give slot 2.
      // Reserved slots cannot be chosen.
      if (victim == kNoSlot || priorityOf(holder->mSlots[i]) <= priorityOf(holder->mSlots[victim])) victim = i;
    }
    if (victim == kNoSlot) return nullptr;
    // The new sound must be in the table and at least equal the victim's priority; otherwise the
    // playing sound stays.
    if (QAInter::soundInfoTable().find(id) == nullptr || priorityOfId(id) < priorityOf(holder->mSlots[victim])) {
      return nullptr;
    }
    holder->mSlots[victim]->stop(0);
    slot = victim;
  }
  startInto(holder, &holder->mSlots[slot], id, request.argument, object->getListenerIndex());
  QAISound* handle = holder->mSlots[slot];
  onPlay(id, handle);
  if (handle != nullptr) handle->mHolderDriven = 1;
  return handle;
}

// True when all three axis distances are below outer and at least one is within inner. With 300
// and 150, offsets (200, 100, 200) are near but (200, 200, 200) are not.
bool Creature::isNear(const Vec& a, const Vec& b, float outer, float inner) {
  TS_ASSERT(kFile, outer > inner);
  const float dx = musl_fabsf(a.x - b.x);
  const float dy = musl_fabsf(a.y - b.y);
  const float dz = musl_fabsf(a.z - b.z);
  if (!(dx < outer && dy < outer && dz < outer)) return false;
  return dx <= inner || dy <= inner || dz <= inner;
}

void Creature::onPlay(std::uint32_t, QAISound*) {}

QAISound** Creature::getHandleSlot(int index) {
  QAInter::Object* holder = getHolder();
  return index >= 0 && index < holder->mSlotCount ? &holder->mSlots[index] : nullptr;
}

int Creature::countLiveHandles() {
  QAInter::Object* holder = getHolder();
  if (holder == nullptr) return 0;
  int n = 0;
  for (std::uint8_t i = 0; i < holder->mSlotCount; ++i) n += holder->mSlots[i] != nullptr ? 1 : 0;
  return n;
}

bool Creature::isNearCreature(Game::Creature* other, float distance) {
  const Vec* a = soundPositionOf(mCreature);
  const Vec* b = soundPositionOf(other);
  if (a == nullptr || b == nullptr) return false;
  // The inner bound is half the distance, so the distance must be above zero to satisfy the
  // assertion in isNear.
  return isNear(*a, *b, distance, distance * 0.5f);
}

float getNearDistance() { return 300.0f; }

CreatureObj::CreatureObj(Game::Creature* creature, std::uint8_t slotCount)
    : Creature(creature), mHolder(new ObjectHolder(this, soundPositionOf(creature), slotCount, nullptr)) {}

CreatureObj::~CreatureObj() {
  // The handles forget the object before its holder stops them.
  SeSound::forgetObject(this);
  // Leaves the list before the holder goes, so ObjMgr cannot reach an object whose holder is gone.
  if (mList != nullptr) mList->remove(this);
  delete mHolder;
  mHolder = nullptr;
}

QAISound** CreatureObj::getHandleSlot(int index) { return Creature::getHandleSlot(index); }

CreatureAnime::CreatureAnime(Game::Creature* creature, std::uint8_t slotCount)
    : Creature(creature), mHolder(new AnimeHolder(this, soundPositionOf(creature), slotCount, nullptr)) {}

CreatureAnime::~CreatureAnime() {
  SeSound::forgetObject(this);
  if (mList != nullptr) mList->remove(this);
  delete mHolder;
  mHolder = nullptr;
}

QAISound** CreatureAnime::getHandleSlot(int index) { return Creature::getHandleSlot(index); }

// Acts on changes of the culled state. From a sounding frame, culled, culled, heard gives
// onSoundOff, nothing, then reloadAnimSound followed by update.
void CreatureAnime::frameUpdate() {
  const bool muted = mCreature->isSoundCulled();
  const bool wasSounding = mWasSounding != 0;
  mWasSounding = muted ? 0 : 1;
  if (muted) {
    if (wasSounding) onSoundOff();
    return;
  }
  if (!wasSounding) reloadAnimSound();
  update();
}

void CreatureAnime::update() {
  mHolder->update(mHolder->mPosition, mCreature->getSoundAnimFrame(), mCreature->getSoundAnimRate(), 1);
}

void CreatureAnime::reloadAnimSound() {}

void CreatureAnime::setAnimSoundData(const void* data, std::uint32_t size, std::int32_t mode, float startFrame,
                                     float endFrame) {
  // Only the address is compared, so the same data with another mode or frame range changes
  // nothing.
  if (data == mAnimData) return;
  mAnimData = data;
  mHolder->setAnimation(data, size, mode, startFrame, endFrame);
}

}  // namespace TSM
