// Sound objects of creatures with the kit running over its test device:
// the slot a start takes on a two-slot object, the cut scene's filter, the
// animated object's reload when it becomes audible, and the object list
// that holds an object while it sounds and forgets it when it goes; a
// swarm's cluster object sounding its layers by the member count.
#include <gtest/gtest.h>

#include <string>

#include "Quarto/QAI/QAISe.h"
#include "TSM/Cluster.h"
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

}  // namespace
