// Barrels and obstacle rocks, and the life rules of every breakable kind in
// one table: where each kind's life stops and the next hit breaks it, and
// damage taken while a fall or a down animation plays. Also where the
// gates', rocks', holes' and caves' own effects live and how they go.
#include <gtest/gtest.h>

#include <functional>

#include "Game/ItemCave.h"
#include "Game/ItemHole.h"
#include "Game/ParticleMgr.h"
#include "Game/Platform.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "efx/efxItem.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "sysVTU/System.h"

namespace {

using item_test::ItemWorldTest;
using item_test::key;

// Managers for gates, barrels, rocks and geysers over the item world, with helpers that give birth
// to an item, initialise it and place it.
class BreakableTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    // False makes the ordinary gate; the electric kind, made with true, has a test of its own
    // further down.
    gates_ = new Game::ItemGateMgr(false);
    gates_->mModelData = item_test::stubModel({"root", "move", "fix"});
    barrels_ = new Game::ItemBarrel::Mgr();
    rocks_ = new Game::ItemRock::Mgr();
    geysers_ = new Game::ItemBigFountain::Mgr();
    geysers_->mAnimMgr = item_test::stubAnimMgr(2);
    // Both attackers are plain test creatures, so this id is what tells the item code a captain
    // from the other one.
    tuff_.mObjectTypeID = 0;
    captain_.mObjectTypeID = 1;
  }
  void TearDown() override {
    // The managers go in reverse order of their making, and before the world their items were
    // placed in.
    delete geysers_;
    delete rocks_;
    delete barrels_;
    delete gates_;
    ItemWorldTest::TearDown();
  }

 public:
  // These helpers and members are public because the rule table's lambdas reach them through a
  // BreakableTest reference, which protected access would not allow even inside a derived test.
  // The life is set after init, current and maximum together, so that a case can work with round
  // numbers.
  Game::ItemGate* gate(float life) {
    Game::ItemGate* g = gates_->birth();
    Game::ItemGateInitArg arg(0.0f);
    g->init(&arg);
    g->mLife = g->mMaxLife = life;
    g->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    return g;
  }
  Game::ItemBarrel::Item* barrel(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    Game::ItemBarrel::Item* b = barrels_->birth();
    b->init(nullptr);
    b->setPosition(at, false);
    return b;
  }
  Game::ItemRock::Item* rock() {
    Game::ItemRock::Item* r = rocks_->birth();
    r->init(nullptr);
    r->setPosition(Vector3f(30.0f, 0.0f, 0.0f), false);
    return r;
  }

  Game::ItemGateMgr* gates_ = nullptr;
  Game::ItemBarrel::Mgr* barrels_ = nullptr;
  Game::ItemRock::Mgr* rocks_ = nullptr;
  Game::ItemBigFountain::Mgr* geysers_ = nullptr;
  world_test::TestCreature tuff_;
  world_test::TestCreature captain_;
};

TEST_F(BreakableTest, TheLifeRulesOfEachKind) {
  struct Case {
    const char* rule;
    std::function<bool(BreakableTest&)> holds;
  };
  // Each rule makes its own item and answers with one bool, so a broken rule is reported by its
  // text and the rest still run.
  const Case cases[] = {
      {"a gate segment at exactly 0 stands and the next hit brings it down",
       [](BreakableTest& t) {
         Game::ItemGate* g = t.gate(100.0f);
         // A gate's damage is looked at after doAI. 100 - 100 leaves exactly 0, which is not below
         // 0, so the segment stands damaged; the further 0.5 takes it under.
         hit(*g, 100.0f, &t.tuff_);
         g->doAI();
         const bool stood = g->getStateID() == Game::GateFSM::kDamaged && g->mLife == 0.0f;
         hit(*g, 0.5f, &t.tuff_);
         g->doAI();
         return stood && g->getStateID() == Game::GateFSM::kDown;
       }},
      {"damage taken during a gate's fall sends it straight back to damaged",
       [](BreakableTest& t) {
         Game::ItemGate* g = t.gate(100.0f);
         // The 150 overshoots by 50 and starts the fall. The key event ends the fall, the next
         // segment starts at its full 100, and the 30 taken meanwhile gives 70. Were the overshoot
         // carried over as well, the life would be 20.
         hit(*g, 150.0f, &t.tuff_);
         g->doAI();
         hit(*g, 30.0f, &t.tuff_);
         g->onKeyEvent(key());
         g->doAI();
         return g->mSegmentsDown == 1 && g->getStateID() == Game::GateFSM::kDamaged && g->mLife == 70.0f;
       }},
      {"a captain's attack damages a gate",
       [](BreakableTest& t) {
         Game::ItemGate* g = t.gate(100.0f);
         // 100 - 40 = 60. The same kind of attacker is refused by a barrel, as the next test
         // shows.
         Game::InteractAttack attack(&t.captain_, 40.0f, nullptr);
         const bool taken = g->interactAttack(attack);
         g->doAI();
         return taken && g->mLife == 60.0f;
       }},
      {"a barrel at exactly 0 stands and the next hit breaks it",
       [](BreakableTest& t) {
         Game::ItemBarrel::Item* b = t.barrel();
         // A barrel needs no doAI between the hit and the check: its life and state change within
         // the hit itself.
         hit(*b, 100.0f, &t.tuff_);
         const bool stood = b->isAlive() && b->mLife == 0.0f;
         hit(*b, 0.5f, &t.tuff_);
         return stood && !b->isAlive() && b->getStateID() == Game::ItemBarrel::FSM::kDead;
       }},
      {"an intact rock hit for 301 goes down to stage 1",
       [](BreakableTest& t) {
         Game::ItemRock::Item* r = t.rock();
         // The intact rock starts at 1500, so 301 leaves 1199, under the 1200 at which the next
         // stage begins. The stage number changes only with the key event that ends the down
         // animation.
         hit(*r, 301.0f, &t.tuff_);
         const bool falling = r->getStateID() == Game::ItemRock::FSM::kDown;
         r->onKeyEvent(key());
         return falling && r->mStage == 1 && r->getStateID() == Game::ItemRock::FSM::kNormal;
       }},
      {"an intact rock hit for 300 does not (1200 is not below 1200)",
       [](BreakableTest& t) {
         Game::ItemRock::Item* r = t.rock();
         hit(*r, 300.0f, &t.tuff_);
         return r->getStateID() == Game::ItemRock::FSM::kNormal && r->mStage == 0 && r->mLife == 1200.0f;
       }},
      {"damage taken during a rock's down animation comes with its next hit",
       [](BreakableTest& t) {
         Game::ItemRock::Item* r = t.rock();
         // 1500 - 400 = 1100 starts the fall. The 100 that lands during it waits as pending
         // damage, and the hit of 10 afterwards takes both, 110 in all, leaving 990 and nothing
         // pending.
         hit(*r, 400.0f, &t.tuff_);
         hit(*r, 100.0f, &t.tuff_);
         r->onKeyEvent(key());
         hit(*r, 10.0f, &t.tuff_);
         return r->mStage == 1 && r->mLife == 1100.0f - 110.0f && r->mPendingDamage == 0.0f;
       }},
      {"a flattened rock's damage lowers its life and reads no fifth entry",
       [](BreakableTest& t) {
         Game::ItemRock::Item* r = t.rock();
         for (int stage = 0; stage < 3; ++stage) {
           // The damage is chosen to leave the life one under the next stage's threshold. At stage
           // 0 that is 1500 - 1200 + 1 = 301; three rounds bring the rock to stage 3.
           hit(*r, r->mLife - r->mLifeTable[stage + 1] + 1.0f, &t.tuff_);
           r->onKeyEvent(key());
         }
         const float before = r->mLife;
         // Stage 3 has no next threshold, as stage + 1 would be index 4, so the hit must lower the
         // life without a lookup or a change of state.
         Game::InteractAttack attack(&t.tuff_, 5.0f, nullptr);
         r->interactAttack(attack);
         return r->mStage == 3 && !r->isAlive() && r->getWorkRadius() == 0.0f &&
                r->getStateID() == Game::ItemRock::FSM::kNormal && r->mLife == before - 5.0f;
       }},
      {"a geyser hit down to exactly 0 erupts",
       [](BreakableTest& t) {
         Game::ItemBigFountain::Item* g = t.geysers_->birth();
         g->init(nullptr);
         g->setPosition(Vector3f(-300.0f, 0.0f, 0.0f), false);
         // The geyser starts at 1000, so 999 leaves 1 and it waits. Unlike a gate or a barrel, it
         // gives way on reaching exactly 0 and need not go under.
         hit(*g, 999.0f, &t.tuff_);
         const bool stood = g->getStateID() == Game::ItemBigFountain::FSM::kWait && g->mLife == 1.0f;
         hit(*g, 1.0f, &t.tuff_);
         return stood && g->mLife == 0.0f && g->getStateID() == Game::ItemBigFountain::FSM::kOut;
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(*this)) << c.rule;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BreakableTest, ACaptainsAttackLeavesABarrelAndPlantCreaturesBreakIt) {
  Game::ItemBarrel::Item* b = barrel();
  // The captain's 500 would break the barrel five times over, so the untouched life of 100 shows a
  // refusal and not a weak hit.
  Game::InteractAttack fromCaptain(&captain_, 500.0f, nullptr);
  EXPECT_FALSE(b->interactAttack(fromCaptain));
  EXPECT_FLOAT_EQ(b->mLife, 100.0f);
  EXPECT_TRUE(hit(*b, 150.0f, &tuff_));
  EXPECT_FALSE(b->isAlive());
  EXPECT_EQ(Game::itemEffectLog(), std::vector<std::string>{"TBarrelDead"});
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{6172});
  // The key event that ends the breaking animation is what takes the barrel off the list; the hit
  // alone has only marked it dead. The object itself stays, so it can still be asked for its radii
  // below.
  b->onKeyEvent(key());
  int listed = 0;
  barrels_->forEach([&](Game::ItemBarrel::Item&) { ++listed; });
  EXPECT_EQ(listed, 0) << "a broken barrel leaves its manager's list";
  // Its radii are gone: the work distance is the plain distance.
  EXPECT_FLOAT_EQ(b->collisionRadius(), 0.0f);
  b->updateBoundSphere();
  EXPECT_FLOAT_EQ(b->mBoundingRadius, 0.0f);
  // The point is 3 and 4 away, so the distance is 5. The asking sphere's radius of 7 is not
  // subtracted either.
  EXPECT_FLOAT_EQ(b->getWorkDistance(sphere(Vector3f(3.0f, 0.0f, 4.0f), 7.0f)), 5.0f);
}

TEST_F(BreakableTest, ABarrelsModelIsCalculatedAndItsMaterialListsMadeAndLockedAtInit) {
  // The model data has to be in the manager before init, which builds the barrel's model from it.
  barrels_->mModelData = item_test::meshModel({"root", "body"});
  Game::ItemBarrel::Item* b = barrels_->birth();
  b->init(nullptr);
  ASSERT_NE(b->mModel, nullptr);
  item_test::expectDrawnAsItStands(*b->mModel);
}

TEST_F(BreakableTest, ABrokenBarrelDrainsItsWaterOnlyInPlayAndOneLoadedBrokenAlways) {
  struct Case {
    const char* where;
    bool inWater;
    bool playing;
    bool fromSave;
    bool drains;
  };
  const Case cases[] = {
      {"outside any water box", false, true, false, false},
      {"in water, play-live flag clear", true, false, false, false},
      {"in water while playing", true, true, false, true},
      {"loaded broken in water, flag clear", true, false, true, true},
  };
  for (const Case& c : cases) {
    // Requests, the water's state and the play flag are shared by the cases, so each one sets them
    // anew and none depends on the one before.
    Game::cutSceneRequests().clear();
    water_->mState = Game::AABBWaterBox::kStill;
    if (c.playing) {
      Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    } else {
      Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    }
    // The barrel stands at (1000, 10, 1000) for a case in the water and at the origin for one
    // outside it.
    Game::ItemBarrel::Item* b = barrel(c.inWater ? Vector3f(1000.0f, 10.0f, 1000.0f) : Vector3f(0.0f, 0.0f, 0.0f));
    if (c.fromSave) {
      // One byte of 0 is a broken barrel's saved state. Loading it drains the water at once, with
      // no animation to wait for and no key event.
      std::uint8_t broken[1] = {0};
      RamStream in(broken, 1);
      b->doLoad(in);
    } else {
      hit(*b, 150.0f, &tuff_);
      // A barrel broken by a hit drains its water once its animation has ended, so the key event
      // must come before the check.
      b->onKeyEvent(key());
    }
    EXPECT_EQ(water_->mState == Game::AABBWaterBox::kDraining, c.drains) << c.where;
    // The scene belongs to a barrel broken in play; one that was loaded broken drains the water
    // without asking for it.
    const bool scene = !Game::cutSceneRequests().empty();
    EXPECT_EQ(scene, c.drains && !c.fromSave) << c.where;
    if (scene) {
      EXPECT_EQ(Game::cutSceneRequests()[0], "x12_drain_water");
    }
  }
}

TEST_F(BreakableTest, AStageOneRockGrowsBackAfterItsRegrowthTimeWithTheLifeAbove) {
  sys->mDeltaTime = 2.0f / 60.0f;
  Game::ItemRock::Item* r = rock();
  // 1500 - 301 = 1199 brings the rock just under 1200, to stage 1, from where it can grow back.
  hit(*r, 301.0f, &tuff_);
  r->onKeyEvent(key());
  ASSERT_EQ(r->mStage, 1);
  EXPECT_FLOAT_EQ(r->getWorkRadius(), 20.0f);
  // 60 s at two frames a tick: 1800 ticks (the sum of the frame times
  // may reach 60 one tick later).
  int ticks = 0;
  // The bound of 2000 ends the loop if the rock never leaves its normal state; the limits below
  // then report it.
  while (r->getStateID() == Game::ItemRock::FSM::kNormal && ticks < 2000) {
    r->doAI();
    ++ticks;
  }
  EXPECT_GE(ticks, 1800);
  EXPECT_LE(ticks, 1801);
  EXPECT_EQ(r->getStateID(), Game::ItemRock::FSM::kUp);
  // The life is back at the intact rock's 1500 as the growing starts, while the stage changes only
  // when the key event ends the animation.
  EXPECT_FLOAT_EQ(r->mLife, 1500.0f);
  r->onKeyEvent(key());
  EXPECT_EQ(r->mStage, 0);
  EXPECT_TRUE(r->isAlive());
  EXPECT_FLOAT_EQ(r->getWorkRadius(), 35.0f);
}

// The intact rock's stage effect (its third, 203 and 204) fades while the
// rock is unseen and shows again as soon as it is seen.
TEST_F(BreakableTest, ASeenRocksStageEffectShowsAgainAndAnUnseenOnesFades) {
  std::vector<efx_test::Res> resources;
  // The emitters can be made only from loaded resources, so the ids of all the rock's stage
  // effects are supplied before the rock is born.
  for (std::uint16_t id = 199; id <= 204; ++id) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  Game::ItemRock::Item* r = rock();
  // The third effect counts as shown while its first item holds an emitter. The rock's slot holds
  // the base type, hence the cast.
  auto shown = [r]() { return static_cast<efx::TKouhai3*>(r->mStageEffects[2])->mItems[0].mEmitter != nullptr; };
  ASSERT_TRUE(shown()) << "placed intact";
  // The 0x04 bit of mLod marks the rock as seen. Its complement is computed as an int, so the
  // result is cast back to a byte.
  r->mLod = static_cast<std::uint8_t>(r->mLod & ~0x04);
  r->doAI();
  EXPECT_FALSE(shown()) << "unseen: faded";
  r->mLod = static_cast<std::uint8_t>(r->mLod | 0x04);
  r->doAI();
  EXPECT_TRUE(shown()) << "seen again";
  // The effects let go of their emitters before the manager deletes those and is itself taken
  // down.
  for (efx::TBase* fx : r->mStageEffects) fx->forceKill();
  particles->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
}

TEST_F(BreakableTest, ARocksDamageEffectsAreAtLeastSixFramesApartHoweverManyAttack) {
  Game::ItemRock::Item* r = rock();
  std::vector<int> frames;
  // Three hits of 1 over 60 frames make 180, which leaves the rock at 1320. It stays above 1200,
  // so no stage change comes between the damage effects.
  for (int frame = 0; frame < 60; ++frame) {
    // The log grows through the whole test, so the size before the hits marks where this frame's
    // entries begin.
    const std::size_t before = Game::itemEffectLog().size();
    for (int attacker = 0; attacker < 3; ++attacker) hit(*r, 1.0f, &tuff_);
    for (std::size_t i = before; i < Game::itemEffectLog().size(); ++i) {
      if (Game::itemEffectLog()[i] == "TKouhaiDamage") frames.push_back(frame);
    }
    r->doAI();
  }
  // With fewer than two effects the spacing loop would compare nothing and pass.
  ASSERT_GE(frames.size(), 2u);
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_GE(frames[i] - frames[i - 1], 6);
}


// The electric gate's two effects, the rock's three stage effects and the
// hole's and the cave's warp zones are made on the kit heap that holds the
// item (not the current one, and never the host's, which a dropped floor
// would leak).
TEST_F(BreakableTest, EachItemsOwnEffectsLiveInTheKitHeapHoldingTheItem) {
  QKRHeap* outer = QKRHeap::getCurrentHeap();
  // A separate heap below the current one stands for the floor, so an address found in it cannot
  // be mistaken for one made on the current heap.
  QKRHeap* floor = QKRExpHeap::create(1u << 20, outer, false);
  ASSERT_NE(floor, nullptr);
  QKRHeap::makeCurrent(outer);
  {
    // The managers live in this inner block so that their destructors run while the floor's heap
    // still exists.
    Game::ItemGateMgr electric(true);
    electric.mModelData = item_test::stubModel({"root", "gate", "pole"});
    electric.mGateShape = new Platform();
    electric.mFixedShape = new Platform();
    Game::ItemRock::Mgr rocks;
    Game::ItemHole::Mgr holes;
    holes.mModelData = item_test::meshModel({"root", "flag"});
    Game::ItemCave::Mgr caves;
    caves.mModelData = item_test::meshModel({"root", "flag"});
    // Born on the floor's heap, set up while another heap is current.
    QKRHeap::makeCurrent(floor);
    Game::ItemGate* gate = electric.birth();
    Game::ItemRock::Item* stone = rocks.birth();
    Game::ItemHole::Item* hole = holes.birth();
    Game::ItemCave::Item* cave = caves.birth();
    // With the outer heap current during init, an effect made on the current heap instead of the
    // item's would be found there and fail the check.
    QKRHeap::makeCurrent(outer);
    ASSERT_TRUE(gate != nullptr && stone != nullptr && hole != nullptr && cave != nullptr);
    Game::ItemGateInitArg arg(0.0f);
    gate->init(&arg);
    stone->init(nullptr);
    hole->init(nullptr);
    cave->init(nullptr);
    // The items are four different types, so the list needs the casts to the common base.
    for (Game::BaseItem* item : {static_cast<Game::BaseItem*>(gate), static_cast<Game::BaseItem*>(stone),
                                 static_cast<Game::BaseItem*>(hole), static_cast<Game::BaseItem*>(cave)}) {
      item->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    }
    struct Case {
      const char* effect;
      const void* item;
      const void* at;
    };
    // The table copies the effect pointers, so it has to come after init and placing, by which
    // time the effects exist.
    const Case cases[] = {
        {"TEgateA", gate, gate->mEffectA},           {"TEgateBC", gate, gate->mEffectB},
        {"TKouhai1", stone, stone->mStageEffects[0]}, {"TKouhai2", stone, stone->mStageEffects[1]},
        {"TKouhai3", stone, stone->mStageEffects[2]}, {"hole WarpZone", hole, hole->mWarpZone},
        {"cave WarpZone", cave, cave->mWarpZone},
    };
    for (const Case& c : cases) {
      ASSERT_NE(c.at, nullptr) << c.effect;
      // The item is checked first: an effect found on the floor would prove little if its owner
      // were somewhere else.
      EXPECT_EQ(QKRHeap::findFromRoot(c.item), floor) << c.effect << ": the item";
      EXPECT_EQ(QKRHeap::findFromRoot(c.at), floor) << c.effect;
    }
  }
  floor->destroy();
  EXPECT_EQ(panics_.only(), "");
}

// Dropping such an effect runs its destructor and gives its block back to
// an expandable heap; a solid heap, which frees only whole, keeps the block
// and reports nothing. A host owner's effect goes on the current heap.
TEST_F(BreakableTest, ADroppedItemEffectGoesBackToItsHeapUnlessThatHeapIsSolid) {
  QKRHeap* outer = QKRHeap::getCurrentHeap();
  QKRHeap* expandable = QKRExpHeap::create(64u << 10, outer, false);
  QKRHeap* solid = QKRSolidHeap::create(64u << 10, outer, false);
  ASSERT_TRUE(expandable != nullptr && solid != nullptr);
  QKRHeap::makeCurrent(outer);
  struct Case {
    const char* owner;
    QKRHeap* ownerHeap;
    QKRHeap* effectHeap;
    bool returned;
  };
  // The last case has an owner outside every kit heap; the effect is then expected on the outer
  // heap, which is the current one.
  const Case cases[] = {{"on an expandable heap", expandable, expandable, true},
                        {"on a solid heap", solid, solid, false},
                        {"on the host", nullptr, outer, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    // Not on the stack: a console thread's stack lies in a kit heap.
    static int hostOwner = 0;
    const void* owner = c.ownerHeap != nullptr ? c.ownerHeap->allocBlock(64, 4) : &hostOwner;
    ASSERT_NE(owner, nullptr);
    // Measured after the owner's block is taken, so that the comparison sees the effect's block
    // alone.
    const std::uint32_t before = c.effectHeap->getTotalFreeSize();
    // The rock's slots hold the base: the block is found from the whole
    // object.
    efx::TBase* fx = Game::makeItemEffect<efx::TKouhai2>(owner);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(QKRHeap::findFromRoot(fx), c.effectHeap);
    // The pointer is taken by reference and cleared, so the slot does not keep the address of a
    // dropped effect.
    Game::dropItemEffect(fx);
    EXPECT_EQ(fx, nullptr);
    EXPECT_EQ(c.effectHeap->getTotalFreeSize() == before, c.returned);
  }
  // The owner blocks are not freed one by one; they go with their heaps, which must both be
  // destroyed before the outer one is used up by later tests.
  solid->destroy();
  expandable->destroy();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
