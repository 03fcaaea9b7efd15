// Sound objects of creatures with the kit running over its test device:
// the slot a start takes on a two-slot object, the cut scene's filter, the
// animated object's reload when it becomes audible, and the object list
// that holds an object while it sounds and forgets it when it goes; the
// slot an animation's sound event takes; a swarm's cluster object sounding
// its layers by the member count; a captain made before the list, silent
// until its manager gives it a holder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/EnemyBase.h"
#include "Game/Navi.h"
#include "Quarto/QAI/QAISe.h"
#include "TSM/Navi.h"
#include "TSM/Cluster.h"
#include "TSM/EnemyBase.h"
#include "TSM/SeSound.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"

namespace {

using sound_test::SoundCreature;

class SoundObject : public sound_test::SoundObjectsTest {};

// The slot index holding the handle, -1 for none.
int slotOf(TSM::Creature& object, QAISound* handle) {
  for (int i = 0; i < 2; ++i) {
    if (handle != nullptr && *object.getHandleSlot(i) == handle) return i;
  }
  return -1;
}

std::uint32_t idIn(TSM::Creature& object, int slot) {
  QAISound* s = *object.getHandleSlot(slot);
  return s != nullptr ? s->mSoundId : 0xFFFFFFFFu;
}

TEST_F(SoundObject, StartsChooseTheirSlotByIdAndPriority) {
  SoundCreature creature;
  TSM::CreatureObj object(&creature, 2);
  // Category 0: entries 0..2 at priority 50, 3 at 40, 4 at 60; 0x800 asks
  // for a slot of its own.
  struct Case {
    const char* what;
    std::uint32_t id;
    int slot;  // -1: refused
    std::uint32_t after[2];
  };
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  const Case cases[] = {
      {"a first start takes the first free slot", 0x000, 0, {0x000, kNone}},
      {"the same id again reuses its slot", 0x000, 0, {0x000, kNone}},
      {"another id takes the free slot", 0x001, 1, {0x000, 0x001}},
      {"equal priorities: the later of the two is the victim", 0x002, 1, {0x000, 0x002}},
      {"a lower priority is refused", 0x003, -1, {0x000, 0x002}},
      {"a higher priority replaces the later of two equal ones", 0x004, 1, {0x000, 0x004}},
      {"bit 0x800: the lowest priority is the victim", 0x804, 0, {0x804, 0x004}},
      {"bit 0x800 again: not reused, the later of two equal ones", 0x804, 1, {0x804, 0x804}},
  };
  QAISound* previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QAISound* handle = object.play(c.id);
    EXPECT_EQ(slotOf(object, handle), c.slot);
    EXPECT_EQ(idIn(object, 0), c.after[0]);
    EXPECT_EQ(idIn(object, 1), c.after[1]);
    if (c.slot >= 0) {
      EXPECT_EQ(handle->mHolderDriven, 1) << "attached to the object";
    }
    if (std::string(c.what) == "the same id again reuses its slot") {
      EXPECT_EQ(handle, previous);
    }
    previous = handle;
  }
}

TEST_F(SoundObject, DuringACutSceneOnlyActorsAndExtrasSound) {
  SoundCreature bystander, actor, extra;
  actor.mFlags |= Game::Creature::kInMovie;
  extra.mFlags |= Game::Creature::kMovieExtra;
  TSM::CreatureObj bystanderSound(&bystander, 2), actorSound(&actor, 2), extraSound(&extra, 2);
  ASSERT_NE(bystanderSound.play(0x001), nullptr) << "before the cut scene";
  bystanderSound.getHolder()->stopAll();
  startCutScene();
  EXPECT_EQ(bystanderSound.play(0x001), nullptr);
  EXPECT_NE(actorSound.play(0x001), nullptr);
  EXPECT_NE(extraSound.play(0x001), nullptr);
  bystander.setSoundsOn(false);
  bystander.mFlags |= Game::Creature::kInMovie;
  EXPECT_EQ(bystanderSound.play(0x001), nullptr) << "an actor whose sounds are off";
}

// An animated object that logs its reloads and updates.
struct LoggingAnime : public TSM::CreatureAnime {
  using CreatureAnime::CreatureAnime;
  void reloadAnimSound() override { log += "reload "; }
  void update() override {
    log += "update ";
    CreatureAnime::update();
  }
  void onSoundOff() override { log += "off "; }
  std::string log;
};

TEST_F(SoundObject, AnAnimatedObjectReloadsItsDataWhenItBecomesAudible) {
  SoundCreature creature;
  LoggingAnime object(&creature, 2);
  ASSERT_EQ(object.mWasSounding, 0) << "made silent: the first audible frame reloads";
  const bool audible[] = {true, true, false, false, true};
  for (bool on : audible) {
    creature.setSoundsOn(on);
    object.frameUpdate();
    object.log += "| ";
  }
  EXPECT_EQ(object.log, "reload update | update | off | | reload update | ");
}

// An animation's sound events, 32 bytes each after an 8-byte header:
// id, start and end frame, base pitch, flags, volume, pitch by speed,
// loop number and pan.
struct AnimEvent {
  std::uint32_t id;
  std::uint32_t flags;
};
std::vector<std::uint8_t> animTable(const std::vector<AnimEvent>& events) {
  std::vector<std::uint8_t> t(8 + 32 * events.size(), 0);
  t[1] = static_cast<std::uint8_t>(events.size());
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int b = 0; b < 4; ++b) t[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
  };
  const auto putFloat = [&](std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(at, bits);
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::size_t e = 8 + 32 * i;
    put32(e, events[i].id);
    putFloat(e + 4, static_cast<float>(i));
    putFloat(e + 8, static_cast<float>(i) + 0.5f);
    putFloat(e + 12, 1.5f);  // base pitch
    put32(e + 16, events[i].flags);
    t[e + 20] = 64;          // volume
    t[e + 21] = 16;          // pitch by speed
    t[e + 23] = 100;         // pan (not for these sounds)
  }
  return t;
}

// The slot an animation event takes on a two-slot object: an animation's
// slot whose sound ended, its own slot of an overlapping id (0xC00), a
// free slot not reserved, else of the slots not the animation's the one
// whose sound has played longest (the first on a tie). A started sound
// takes the event's volume and pitch by speed, and no pan.
TEST_F(SoundObject, AnAnimationEventTakesItsSlotByOwnerEndOverlapAndLongestPlayAndSetsNoPan) {
  SoundCreature creature;
  const std::vector<std::uint8_t> table = animTable({{0x002, 0}, {0x401, 0}});
  enum Kind { kFree, kReserved, kEnded, kOwned, kGame };
  struct Slot {
    Kind kind;
    std::uint32_t id;
    std::uint32_t frames;  // the handle's count since it started
  };
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Case {
    const char* what;
    Slot slots[2];
    int event;
    int taken;  // -1: dropped
    std::uint32_t after[2];
  };
  const Case cases[] = {
      {"the animation's slot whose sound ended", {{kEnded, 0, 0}, {kFree, 0, 0}}, 0, 0, {0x002, kNone}},
      {"a free slot", {{kGame, 0x000, 3}, {kFree, 0, 0}}, 0, 1, {0x000, 0x002}},
      {"a reserved free slot is passed over", {{kReserved, 0, 0}, {kGame, 0x000, 3}}, 0, 1, {kNone, 0x002}},
      {"all busy: the longest played", {{kGame, 0x000, 3}, {kGame, 0x001, 9}}, 0, 1, {0x000, 0x002}},
      {"a tie: the first", {{kGame, 0x000, 5}, {kGame, 0x001, 5}}, 0, 0, {0x002, 0x001}},
      {"the animation's own are no victims", {{kOwned, 0x000, 50}, {kGame, 0x001, 1}}, 0, 1, {0x000, 0x002}},
      {"its own id still sounds: dropped", {{kOwned, 0x002, 7}, {kFree, 0, 0}}, 0, -1, {0x002, kNone}},
      {"an overlapping id takes its own slot anew", {{kOwned, 0x401, 7}, {kFree, 0, 0}}, 1, 0, {0x401, kNone}},
  };
  // A sound's pan as its start leaves it.
  float untouchedPan = -1.0f;
  {
    TSM::CreatureAnime probe(&creature, 2);
    QAISound* plain = probe.play(0x000);
    ASSERT_NE(plain, nullptr);
    untouchedPan = plain->getPan(5);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSM::CreatureAnime object(&creature, 2);
    TSM::AnimeHolder* holder = object.mHolder;
    holder->setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), 1, 0.0f, 10.0f);
    QAISound* before[2] = {};
    for (std::uint8_t i = 0; i < 2; ++i) {
      const Slot& s = c.slots[i];
      if (s.kind == kReserved) holder->mReservedSlots |= 1u << i;
      if (s.kind == kOwned || s.kind == kGame) {
        holder->startSoundInSlot(s.id, &holder->mSlots[i], holder->mPosition, 1);
        ASSERT_NE(holder->mSlots[i], nullptr);
        holder->mSlots[i]->mFrameCount = s.frames;
      }
      if (s.kind == kOwned || s.kind == kEnded) holder->mSlotState[i] = 1;
      before[i] = holder->mSlots[i];
    }
    holder->mCurrentIndex = c.event;
    holder->startEntry(holder->mPosition, 2.0f, 1);
    EXPECT_EQ(holder->mCurrentIndex, c.event + 1) << "the index moves on";
    for (int i = 0; i < 2; ++i) {
      QAISound* now = holder->mSlots[i];
      EXPECT_EQ(now != nullptr ? now->mSoundId : kNone, c.after[i]) << "slot " << i;
      if (i == c.taken) {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->mFrameCount, 0u) << "slot " << i << " started anew";
      } else {
        EXPECT_EQ(now, before[i]) << "slot " << i << " kept";
        if (now != nullptr) {
          EXPECT_EQ(now->mFrameCount, c.slots[i].frames) << "slot " << i << " kept";
        }
      }
    }
    if (c.taken < 0) continue;
    QAISound* started = holder->mSlots[c.taken];
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(holder->mSlotState[c.taken], 1) << "the animation's now";
    EXPECT_FLOAT_EQ(started->getVolume(5), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(started->getPitch(5), 1.5f + 1.0f * 16.0f * 0.03125f);
    EXPECT_FLOAT_EQ(started->getPan(5), untouchedPan) << "no pan";
  }
  EXPECT_EQ(panics_.only(), "");
}

// A petrified enemy's filter (its stone sounds only) holds for its
// animation's sounds as for the others.
TEST_F(SoundObject, APetrifiedEnemysAnimationSoundsPassItsStoneFilterToo) {
  struct StoneEnemy : public Game::EnemyBase {
    StoneEnemy() { setAlive(true); }
    void doUpdate() override {}
    int getEnemyTypeID() override { return 1; }
  } enemy;
  TSM::EnemyBase sound(&enemy, TSM::EnemyBase::kPlain, 3);
  TSM::AnimeHolder* holder = sound.mHolder;
  struct Case {
    bool petrified;
    std::uint32_t id;
    bool sounds;
  };
  for (const Case c : {Case{true, 0x001, false}, Case{false, 0x001, true}}) {
    SCOPED_TRACE(testing::Message() << "petrified " << c.petrified << " id " << c.id);
    if (c.petrified) {
      enemy.mFlagsA |= Game::EnemyFlagA::kPetrified;
    } else {
      enemy.mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    }
    holder->stopAll();
    holder->startSoundInSlot(c.id, &holder->mSlots[0], holder->mPosition, 1);
    EXPECT_EQ(holder->mSlots[0] != nullptr, c.sounds) << "the animation's start";
    holder->stopAll();
    EXPECT_EQ(sound.play(c.id) != nullptr, c.sounds) << "the object's start";
  }
  holder->stopAll();
  EXPECT_EQ(panics_.only(), "");
}

// Events for the other direction are dropped and the index still moves on
// (backwards by one); an index beyond the events stops the game.
TEST_F(SoundObject, AnAnimationEventForTheOtherDirectionIsDroppedAndABadIndexIsFatal) {
  SoundCreature creature;
  const std::vector<std::uint8_t> table = animTable({{0x000, 0x1}, {0x001, 0x2}});
  TSM::CreatureAnime object(&creature, 2);
  TSM::AnimeHolder* holder = object.mHolder;
  struct Case {
    std::int32_t direction;
    int event;
    bool sounds;
  };
  for (const Case c : {Case{-1, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{-1, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.direction) + " event " + std::to_string(c.event));
    holder->setAnimation(table.data(), static_cast<std::uint32_t>(table.size()), c.direction, 0.0f, 10.0f);
    holder->stopAll();
    for (int i = 0; i < 2; ++i) holder->mSlotState[i] = 0;
    holder->mCurrentIndex = c.event;
    holder->startEntry(holder->mPosition, 1.0f, 1);
    EXPECT_EQ(holder->mCurrentIndex, c.event + c.direction);
    bool sounding = false;
    for (int i = 0; i < 2; ++i) sounding = sounding || holder->mSlotState[i] == 1;
    EXPECT_EQ(sounding, c.sounds);
  }
  EXPECT_EQ(panics_.only(), "");
  holder->mCurrentIndex = 2;
  holder->startEntry(holder->mPosition, 1.0f, 1);
  EXPECT_EQ(panics_.only(), "QAIAnimeSound::playActorAnimSound  dataCounterが異常です。\n");
  panics_.messages().clear();
}

TEST_F(SoundObject, TheListHoldsAnObjectWhileItSoundsAndItsHandlesForgetItWhenItGoes) {
  SoundCreature creature;
  auto* object = new TSM::CreatureObj(&creature, 2);
  EXPECT_EQ(objects_->count(), 0);
  QAISound* first = object->play(0x000);
  QAISound* second = object->play(0x001);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(objects_->count(), 1) << "listed once, with two sounds";
  auto* handle = dynamic_cast<TSM::SeSound*>(first);
  ASSERT_NE(handle, nullptr) << "the game's effect handle";
  EXPECT_EQ(handle->mObject, object);
  first->stop(0);
  EXPECT_EQ(objects_->count(), 1) << "one sound still plays";
  second->stop(0);
  EXPECT_EQ(objects_->count(), 0);

  // Gone while sounding: no handle keeps it, the list does not either.
  auto* playing = static_cast<TSM::SeSound*>(object->play(0x002));
  ASSERT_NE(playing, nullptr);
  delete object;
  EXPECT_EQ(objects_->count(), 0);
  EXPECT_EQ(playing->mObject, nullptr);
  EXPECT_EQ(playing->mActor, nullptr);
  for (int frame = 0; frame < 3; ++frame) sound()->mainLoop();
}

TEST_F(SoundObject, ThePlacementFollowsTheListenerAndIsHandedToEverySound) {
  SoundCreature creature;
  TSM::CreatureObj object(&creature, 2);
  creature.mPos = Vector3f(-300.0f, 0.0f, 0.0f);
  QAISound* handle = object.play(0x000);
  ASSERT_NE(handle, nullptr);
  objects_->exec();
  EXPECT_FLOAT_EQ(object.mDistance, 300.0f);
  EXPECT_FLOAT_EQ(handle->mListenerPositions[0].distance, 300.0f);
  EXPECT_NEAR(object.mPan, 0.0f, 1e-6f) << "fully to one side";
  auto* game = static_cast<TSM::SeSound*>(handle);
  EXPECT_NEAR(game->calcGamePan(), 0.0f, 1e-6f) << "the handle takes the object's pan";
  creature.mPos = Vector3f(300.0f, 0.0f, 0.0f);
  objects_->exec();
  EXPECT_NEAR(object.mPan, 0.98f, 1e-4f);
}

// Two layers on the test table's ids: a near one (upper 10, lower 1, full
// from 6 to 3) and a far one (upper 20, lower 5, full from 20 to 12).
struct TwoLayers : public TSSystem::ClusterSe::Factory {
  TwoLayers() : Factory(2) {}
  void fillPart(int index, TSSystem::ClusterSe::PartRecord& r) override {
    r = index == 0 ? TSSystem::ClusterSe::PartRecord{10, 1, 6, 3, 0x000}
                   : TSSystem::ClusterSe::PartRecord{20, 5, 20, 12, 0x001};
  }
};

TEST_F(SoundObject, ASwarmsClusterObjectSoundsEachLayerOfTheCountOnItsOwnSlots) {
  SoundCreature creature;
  TwoLayers factory;
  auto* cluster = new TSM::Cluster(&creature, factory);
  ASSERT_TRUE(cluster->isBuilt());
  EXPECT_EQ(cluster->getKind(), 0);
  EXPECT_EQ(cluster->getHolder()->mSlotCount, 2);
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Case {
    int members;
    std::uint32_t ids[2];
    float volumes[2];  // of the handles in the slots
  };
  // Eight members: the near layer at (8 - 10) / (6 - 10) = 0.5, the far one
  // at 1 - (8 - 12) / (5 - 12) = 3/7; zero members: nothing starts.
  const Case cases[] = {{0, {kNone, kNone}, {0, 0}}, {8, {0x000, 0x001}, {0.5f, 3.0f / 7.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    cluster->startClusterSe(c.members);
    for (int slot = 0; slot < 2; ++slot) {
      EXPECT_EQ(idIn(*cluster, slot), c.ids[slot]);
      if (QAISound* handle = *cluster->getHandleSlot(slot)) {
        EXPECT_NEAR(static_cast<TSM::SeSound*>(handle)->combine(QAISe::kVolume), c.volumes[slot], 1e-5f);
      }
    }
  }
  // The next frame's count keeps the near layer's sound and brings it back
  // to full volume (4 lies between full-to 3 and full-from 6).
  auto* near = static_cast<TSM::SeSound*>(*cluster->getHandleSlot(0));
  cluster->startClusterSe(4);
  EXPECT_EQ(*cluster->getHandleSlot(0), near);
  EXPECT_FLOAT_EQ(near->combine(QAISe::kVolume), 1.0f);
  delete cluster;
}

// A game section makes its captains before a floor's sound-object list
// exists: a captain sounds once its manager gives it a holder with the
// floor, and is silent again once the holder is taken back.
TEST_F(SoundObject, ACaptainMadeBeforeTheListSoundsOnlyWhileItsManagerGivesItAHolder) {
  TSM::ObjMgr* list = TSM::ObjMgr::sInstance;
  TSM::ObjMgr::sInstance = nullptr;
  auto* navis = new Game::NaviMgr();
  TSM::ObjMgr::sInstance = list;
  Game::Navi* captain = navis->birth(0);
  ASSERT_NE(captain, nullptr);
  // In view: its sounds are on.
  captain->mLod = 0x1C;
  TSM::Navi* voice = captain->mSoundObj;
  EXPECT_EQ(voice->startSound(0x001, 0), nullptr) << "no holder yet";

  navis->createSoundHolders();
  ASSERT_NE(voice->mObject, nullptr);
  QAISound* handle = voice->startSound(0x001, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->mSoundId, 0x001u);
  EXPECT_EQ(*voice->mObject->getHandleSlot(0), handle);
  EXPECT_EQ(voice->mObject->mList, list) << "listed while it sounds";

  navis->releaseSoundHolders();
  EXPECT_EQ(voice->mObject, nullptr);
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(voice->startSound(0x001, 0), nullptr);
  delete navis;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
