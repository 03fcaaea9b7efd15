// File: TSM/ObjBase.h
//
// Sound objects: the sound side of one game creature. A sound object owns
// the kit's holder with a fixed number of handle slots, keeps the holder's
// position relative to its listener camera, chooses the slot a new sound
// takes and asks the deepest sound scene whether the sound may play. The
// section's object list (`ObjMgr`) holds every object while it has a live
// handle and runs their per-frame placement. The enemy, boss, item and
// plant-creature kinds build on `CreatureObj` and `CreatureAnime`. Game
// thread only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIAnimeSound.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QKernel/QKRHeap.h"

class QAISound;

namespace Game {
class Creature;
}

namespace TSM {

class ObjMgr;
class Scene_Objects;

// A member of the section's sound-object list.
class ObjBase : public QKRDisposer {
 public:
  ObjBase() = default;
  ~ObjBase() override;
  virtual void exec() = 0;
  bool isListed() const { return mList != nullptr; }

  ObjBase* mNext = nullptr;
  ObjBase* mPrev = nullptr;
  ObjMgr* mList = nullptr;
};

// The section's sound objects that sound now; one at a time.
class ObjMgr : public QKRDisposer {
 public:
  ObjMgr();
  // Unlinks itself from its scene; every listed object has its sounds
  // stopped and leaves the list (the objects stay their creatures').
  ~ObjMgr() override;
  // The per-frame placement of every listed object.
  void exec();
  void add(ObjBase* object);
  void remove(ObjBase* object);
  int count() const;
  ObjBase* first() const { return mHead; }

  ObjBase* mHead = nullptr;
  Scene_Objects* mScene = nullptr;
  static ObjMgr* sInstance;
};

class Creature;

// What a start on a sound object asks for.
struct StartRequest {
  Creature* object;
  std::uint32_t soundId;
  std::uint32_t argument;
};

// The kit's holder of a creature's sounds, with the game's starts.
class ObjectHolder : public QAInter::Object {
 public:
  ObjectHolder(Creature* owner, const Vec* position, std::uint8_t slotCount, QKRHeap* heap);
  // Forbidden: "使用禁止再生関数".
  void startSoundInto(QAISound** handleSlot, std::uint32_t id, std::uint32_t fade) override;
  // The id in slot `index` at the holder's position, for the object's
  // listener, with no scene check.
  void startSoundAt(std::uint8_t index, std::uint32_t id, std::uint32_t fade) override;
  // The object's own start (scene check and slot choice).
  QAISound* startSound(std::uint32_t id, std::uint32_t fade) override;
  // The object places its sounds itself.
  void process() override {}

  Creature* mOwner;
};

// The animation-driven holder of a creature's sounds.
class AnimeHolder : public QAIAnimeSound {
 public:
  AnimeHolder(Creature* owner, const Vec* position, std::uint8_t slotCount, QKRHeap* heap);
  // Both forbidden: "使用禁止再生関数".
  void startSoundInto(QAISound** handleSlot, std::uint32_t id, std::uint32_t fade) override;
  void startSoundAt(std::uint8_t index, std::uint32_t id, std::uint32_t fade) override;
  QAISound* startSound(std::uint32_t id, std::uint32_t fade) override;
  void process() override {}
  // The animation event at the current index (an index beyond the events
  // is fatal): its slot is one of the animation's whose sound ended, its
  // own slot of the same id when the id has a bit of 0xC00 (without one
  // the event is dropped), a free slot not reserved, or else the slot not
  // the animation's whose sound has played longest; events for the other
  // direction or another loop are dropped. A started sound takes the
  // event's volume and pitch at once, and no pan. The index always moves
  // on by the direction.
  void startEntry(const Vec* position, float speed, std::uint32_t startFlags) override;
  // An animation event's start: nothing while the creature's sounds are
  // off or the deepest scene refuses the id; otherwise the object's start
  // into the slot and its play hook.
  void startSoundInSlot(std::uint32_t id, QAISound** handleSlot, const Vec* position,
                        std::uint32_t startFlags) override;

  Creature* mOwner;
};

class Creature : public ObjBase {
 public:
  // Kind numbers of the sound-object classes.
  enum Kind : int {
    kCreatureObj = 0,
    kCreatureAnime = 1,
    kEnemyBase = 2,
    kEnemyHekoi = 3,
    kEnemyBoss = 4,
    kEnemyMidBoss = 6,
    kEnemyBigBoss = 7,
    kEnemyBig = 8,
    kEnemyNotAggressive = 9,
    kWorkItem = 10,
    kOtakara = 11,
    kPelletOtakara = 12,
    kPelletItem = 13,
    kTuff = 14,
    kNavi = 15,
  };

  // The creature must exist, and so must the section's object list
  // (both fatal).
  explicit Creature(Game::Creature* creature);
  // Leaves the object list; every handle it started forgets it.
  ~Creature() override;

  void exec() override { calcPosition(0); }
  virtual int getKind() const = 0;
  virtual void frameUpdate();
  virtual QAInter::Object* getHolder() = 0;
  virtual void update() = 0;
  virtual void calcPosition(std::uint32_t frame);
  virtual QAISound* startSound(const StartRequest& request);
  virtual bool isNear(const Vec& a, const Vec& b, float outer, float inner);
  virtual void onPlay(std::uint32_t soundId, QAISound* handle);
  virtual QAISound** getHandleSlot(int index);
  // Whether the object's own filter lets `id` start (every start, the
  // animation's too, asks it; every id passes here).
  virtual bool passesSoundFilter(std::uint32_t) { return true; }

  // A sound by id in a slot of the object's choice (null: none).
  QAISound* play(std::uint32_t soundId, std::uint32_t argument = 0) {
    return getHolder()->startSound(soundId, argument);
  }
  int countLiveHandles();
  bool isNearCreature(Game::Creature* other, float distance);
  // The listener the listener calculator gives this object.
  std::uint8_t getListenerIndex();
  Game::Creature* getCreature() const { return mCreature; }
  // The live sound object whose holder is `holder`, or null.
  static Creature* findByHolder(const void* holder);

  Game::Creature* mCreature;
  Creature* mNextLive = nullptr;
  Creature* mPrevLive = nullptr;
  // Every sound object alive.
  static Creature* sLive;
  // The frame's placement: distance to the listener, pan and surround.
  float mDistance = 0.0f;
  float mPan = 0.5f;
  float mSurround = 0.0f;
};

class CreatureObj : public Creature {
 public:
  CreatureObj(Game::Creature* creature, std::uint8_t slotCount);
  ~CreatureObj() override;
  int getKind() const override { return kCreatureObj; }
  QAInter::Object* getHolder() override { return mHolder; }
  void update() override {}
  QAISound** getHandleSlot(int index) override;

  ObjectHolder* mHolder;
};

class CreatureAnime : public Creature {
 public:
  CreatureAnime(Game::Creature* creature, std::uint8_t slotCount);
  ~CreatureAnime() override;
  int getKind() const override { return kCreatureAnime; }
  QAInter::Object* getHolder() override { return mHolder; }
  void frameUpdate() override;
  // The kit's animation-sound step at the creature's frame and speed.
  void update() override;
  QAISound** getHandleSlot(int index) override;
  // Asks the creature for the sound data of its current animation.
  virtual void reloadAnimSound();
  virtual void onSoundOff() {}
  // New sound data for the holder, only when it differs from the current
  // (null: none).
  void setAnimSoundData(const void* data, std::uint32_t size, std::int32_t mode, float startFrame,
                        float endFrame);

  AnimeHolder* mHolder;
  std::uint64_t mClear = 0;
  // 0 at construction: the first audible frame reloads the sound data.
  std::uint8_t mWasSounding = 0;
  const void* mAnimData = nullptr;
};

// The distance the enemies pass to `isNearCreature`.
float getNearDistance();

}  // namespace TSM
