// Fruit plants: the refill against the fruit pool's room, the damage that
// drops fruit and knocks clinging enemies off, the fruit colours of each
// fruit type, the stalk's bend target and where it sways, the wither and
// its revive request, the growth to a fruit-bearing plant, the eaten fruit
// and its crunch,
// the generator record, and the kind's fatal files.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/ItemPlant.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialAnm.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "TSM/ObjBase.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "qstl/os/rng.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/world_writers.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using namespace Game;
using ItemPlant::FSM;
using ItemPlant::Item;
using ItemPlant::Plant;

// An enemy clinging to the plant: a drop makes it let go.
struct ClingingEnemy : public world_test::TestCreature {
  // Type 2 makes it an enemy for the plant. The damage test gives its other creature type 0, and
  // that one keeps its hold.
  ClingingEnemy() { mObjectTypeID = 2; }
  bool stimulate(Interaction& interaction) override {
    // Every other interaction is refused and not counted. The enemy lets go inside this call, so
    // it is already off the plant when the plant's own code continues.
    if (dynamic_cast<InteractDrop*>(&interaction) == nullptr) return false;
    ++mDrops;
    endStick();
    return true;
  }
  int mDrops = 0;
};

// Two materials: the sample colour animation names the first.
std::vector<std::uint8_t> plantModel() {
  // The joints match those of the model made in SetUp. The two named materials are added so that
  // the colour animation test can tell a bound material from an unbound one.
  test_support::Q3DModelWriter writer;
  writer.joint_names = {"root", "kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"};
  writer.joints = 5;
  writer.material_entries = 2;
  writer.material_names = {"mat0", "leaf"};
  return writer.build();
}

class ItemPlantTest : public item_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    // The pellet lists outlive a test, so they are emptied before and after each one.
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    std::string list = "1 name fruit min 1 max 1 end\n";
    RamStream stream(list.data(), static_cast<int>(list.size()));
    // The list is written as text, so the stream is switched to text mode before anything is read
    // from it.
    stream.setTextMode();
    // Index 2 is the fruit's list: the refill test expects kind 2 of the pellet that a plant
    // bears.
    PelletList::Mgr::sInstance->mLists[2].read(stream);
    // The pellets' sound objects (the fruit's crunch).
    sounds_ = new TSM::ObjMgr();
    pellets_ = new PelletMgr();
    // The global is set before the resources are made, so code that looks for the pellet manager
    // during the setup finds it.
    pelletMgr = pellets_;
    pellets_->setupResources();
    kind_ = new ItemPlant::Mgr();
    ItemPlant::mgr = kind_;
    kind_->mModelData = item_test::stubModel({"root", "kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"});
    // The ids run from 0 to 12. These animations send no key events, so the tests send the end of
    // a motion by hand.
    kind_->mAnimMgr = item_test::stubAnimMgr(13);
  }
  void TearDown() override {
    // This is the reverse of the order in SetUp: the plants go before the pellets they bear, and
    // the pellets before the manager of their sound objects.
    delete kind_;
    ItemPlant::mgr = nullptr;
    delete pellets_;
    pelletMgr = nullptr;
    delete sounds_;
    PelletList::clear();
    ItemWorldTest::TearDown();
  }
  // The fruit type is set before init. The stage is written after it, straight into the field, so
  // the plant is at that stage without passing through a growth state.
  Plant* plant(int stage = Item::kSmall, int fruitType = 0) {
    auto* p = static_cast<Plant*>(kind_->birth());
    p->mFruitType = static_cast<std::int16_t>(fruitType);
    p->init(nullptr);
    p->setPosition(Vector3f(30.0f, 0.0f, -20.0f), false);
    p->mStage = stage;
    return p;
  }
  // Leaves room for `room` more fruit in the pool.
  static void limitFruitRoom(int room) {
    // Slots are only marked as taken, from the first one on; no fruit is put into them. With room
    // 2 everything but the last two is marked. If the pool is no larger than the room asked for,
    // nothing is marked.
    auto* fruit = PelletFruit::mgr;
    for (int i = 0; i < fruit->mMonoObjectMgr.mMax - room; ++i) fruit->setInUseIndex(i);
  }
  ItemPlant::Mgr* kind_ = nullptr;
  PelletMgr* pellets_ = nullptr;
  TSM::ObjMgr* sounds_ = nullptr;
};

TEST_F(ItemPlantTest, ARefillFillsTheEmptySlotsInOrderUntilThePoolHasNoRoom) {
  struct Case {
    int room;
    int filled;
  };
  // Room for 64 still gives 5, the number of places on a plant; room for 2 gives 2, and none gives
  // none.
  for (const Case& c : {Case{64, 5}, Case{2, 2}, Case{0, 0}}) {
    // This must come first in each round, since it frees the pool slots that the round before had
    // marked as taken.
    pellets_->resetMgrs();
    limitFruitRoom(c.room);
    Plant* p = plant(Item::kLarge);
    p->growFruits();
    EXPECT_EQ(p->getFruitCount(), c.filled) << c.room;
    for (int i = 0; i < ItemPlant::FruitSlots::kCount; ++i) {
      EXPECT_EQ(p->mFruits.mSlots[i].mPellet != nullptr, i < c.filled) << "slot " << i << " room " << c.room;
    }
    if (c.filled > 0) {
      EXPECT_EQ(p->mFruits.mSlots[0].mPellet->getKind(), 2);
      EXPECT_FLOAT_EQ(p->mFruits.mSlots[1].mLocal.getColumn(3).y, 8.0f) << "slot 1 sits at (25.463, 8, -8)";
      EXPECT_FLOAT_EQ(p->mFruits.mSlots[0].mLocal.getColumn(3).x, 33.965f);
    }
  }
}

TEST_F(ItemPlantTest, DamageAboveTheLimitDropsOneFruitAndEveryHitKnocksClingingEnemiesOff) {
  struct Case {
    std::vector<float> hits;
    int dropped;
  };
  // The limit is 300 and must be passed: 150 and 150 add up to exactly 300 and drop nothing, and
  // one point more drops a fruit. Damage therefore adds up over the hits. A single hit of 700
  // still drops only one fruit, although it is more than twice the limit.
  const Case cases[] = {{{301.0f}, 1}, {{150.0f, 150.0f}, 0}, {{150.0f, 150.0f, 1.0f}, 1}, {{700.0f}, 1}};
  for (const Case& c : cases) {
    Plant* p = plant(Item::kLarge);
    p->growFruits();
    ASSERT_EQ(p->getFruitCount(), 5);
    CollPart* tops = p->mCollTree->getCollPart(item_test::code("tops"));
    ASSERT_NE(tops, nullptr);
    ClingingEnemy enemy;
    world_test::TestCreature tuff;
    tuff.mObjectTypeID = 0;
    tuff.startStick(p, tops);
    for (float hit : c.hits) {
      // The enemy falls off at every hit, so it is attached again before the next one. The count
      // is then 2, for it and the creature that holds on.
      enemy.startStick(p, tops);
      EXPECT_EQ(p->mClingCount, 2);
      ItemWorldTest::hit(*p, hit);
      EXPECT_FALSE(enemy.isStickTo());
    }
    EXPECT_EQ(enemy.mDrops, static_cast<int>(c.hits.size())) << "every hit, fruit or not";
    EXPECT_TRUE(tuff.isStickTo()) << "plant creatures hold on";
    EXPECT_EQ(p->mClingCount, 1);
    EXPECT_EQ(p->getFruitCount(), 5 - c.dropped) << c.hits.size() << " hits, first " << c.hits[0];
    EXPECT_EQ(p->getStateID(), FSM::kDamaged);
    // Both creatures are local to this round, so the one still attached is released before it goes
    // out of scope.
    tuff.endStick();
    EXPECT_EQ(p->mClingCount, 0);
    p->killFruits();
  }
}

TEST_F(ItemPlantTest, EachFruitTypeBearsItsOwnColours) {
  struct Case {
    int type;
    std::set<int> colours;
    int drawsPerFruit;
  };
  // Type 2 draws one of two colours for each fruit. Type 7 is outside the known types and bears
  // colour 0 without a draw, just as type 0 does.
  const Case cases[] = {{0, {0}, 0}, {1, {1}, 0}, {2, {0, 1}, 1}, {7, {0}, 0}};
  for (const Case& c : cases) {
    Plant* p = plant(Item::kLarge, c.type);
    std::set<int> seen;
    for (int round = 0; round < 12; ++round) {
      const std::uint32_t seed = 900u + static_cast<std::uint32_t>(round);
      qstl::rng::set_sim_state(seed);
      p->growFruits();
      std::uint32_t expected = seed;
      // The colour's draws, then the four of each fruit's growing out.
      for (int i = 0; i < 5 * (c.drawsPerFruit + 4); ++i) expected = expected * 1103515245u + 12345u;
      // For type 2 this is 5 * (1 + 4) = 25 steps from the seed, and 5 * 4 = 20 for the others.
      // The exact match shows that a fixed colour uses up no random number.
      EXPECT_EQ(qstl::rng::get_sim_state(), expected) << c.type;
      for (const auto& slot : p->mFruits.mSlots) seen.insert(slot.mPellet->mColour);
      // The plant is emptied so that the next round fills all five places again. Twelve rounds
      // give 60 fruits, and type 2 must show both of its colours among them.
      p->killFruits();
    }
    EXPECT_EQ(seen, c.colours) << "type " << c.type;
  }
}

TEST_F(ItemPlantTest, TheStalkSwaysTowardsItsLoadOnlyOnALargePlantTheConsoleFrameSees) {
  // A first count of 10 alone reaches the full bend of 35 degrees, 0.6108653 radians. A second
  // count of 5 alone gives a quarter of it, about 0.153. With 12 and 5 together the sum would pass
  // the maximum and is cut off there.
  EXPECT_FLOAT_EQ(Item::targetBend(10, 0), 0.6108653f);
  EXPECT_FLOAT_EQ(Item::targetBend(0, 5), 0.6108653f * 0.25f);
  EXPECT_FLOAT_EQ(Item::targetBend(12, 5), 0.6108653f) << "at most 35 degrees";
  // One full console frame (640 x 480) whose camera looks along +z from
  // `depth` before the plant: straight at it, off to the side by a
  // distance beyond the 4:3 side plane but inside the plane a 16:9 window
  // widens it to, or away. The draw's visibility flag is set as the
  // window's frustum would set it; only the frame's own frustum decides.
  Graphics graphics;
  graphics.allocViewports(1);
  Viewport viewport;
  LookAtCamera camera;
  viewport.setCamera(&camera);
  viewport.setBounds(0.0f, 0.0f, 640.0f, 480.0f);
  graphics.addViewport(&viewport);
  sys->mCurrentGraphics = &graphics;
  enum Look { kAhead, kWideEdge, kAway };
  struct Case {
    int stage;
    Look look;
    float windowAspect;
    bool sways;
  };
  const Case cases[] = {{Item::kLarge, kAhead, 4.0f / 3.0f, true},
                        {Item::kMedium, kAhead, 4.0f / 3.0f, false},
                        {Item::kLarge, kAway, 4.0f / 3.0f, false},
                        {Item::kLarge, kWideEdge, 16.0f / 9.0f, false}};
  for (const Case& c : cases) {
    Plant* p = plant(c.stage);
    // The count is written directly, with nobody attached. Ten is enough for the full bend, so any
    // large plant that is allowed to sway has a clear target.
    p->mClingCount = 10;
    p->mTimer = -1000.0f;  // no growth or refill during the test
    // The sphere the frame's update gives the plant.
    p->updateBoundSphere();
    Sys::Sphere sphere;
    p->getLODSphere(sphere);
    const float depth = 2000.0f;
    // Half of the vertical field of view, turned from degrees into radians.
    const float a = camera.mFieldOfView / 360.0f * 3.14159265f;
    // Gives the sideways distance at which a sphere at this depth just touches the outside of the
    // side plane, for a given aspect. With a field of view of 60 degrees and radius 0, 4:3 gives
    // about 1540 and 16:9 about 2053. The midpoint, about 1796, is outside the narrow frame and
    // inside the wide one.
    auto reach = [&](float aspect) {
      const float h = std::atan(std::tan(a) * aspect);
      return (sphere.mRadius + depth * std::sin(h)) / std::cos(h);
    };
    const Vector3f at = sphere.mPosition;
    const float side = c.look == kWideEdge ? 0.5f * (reach(4.0f / 3.0f) + reach(16.0f / 9.0f)) : 0.0f;
    camera.mPosition = at + Vector3f(side, 0.0f, -depth);
    // Camera and target are shifted by the same amount, so the view stays parallel to z. For the
    // away case the target lies behind the camera, which turns the view round.
    camera.mTarget = at + Vector3f(side, 0.0f, c.look == kAway ? -2.0f * depth : depth);
    camera.mCullingAspect = c.windowAspect;
    camera.update();
    // This test uses the window's aspect, so the plant at the wide edge counts as drawn. It must
    // still not sway, and that separates the console frame's frustum from the window's.
    const bool drawn = camera.isVisible(sphere);
    EXPECT_EQ(drawn, c.look != kAway) << c.stage << " " << c.look;
    for (int frame = 0; frame < 10; ++frame) {
      // The flag is set or cleared again before each frame, and the other bits of the field are
      // kept.
      p->mLod = static_cast<std::uint8_t>(drawn ? (p->mLod | 0x04) : (p->mLod & ~0x04));
      p->doAnimation();
    }
    EXPECT_EQ(p->mStalk.mBend > 0.0f, c.sways) << c.stage << " " << c.look;
    EXPECT_LE(p->mStalk.mBend, ItemPlant::StalkChain::kMaxBend);
  }
  // Graphics, viewport and camera are locals of this test, so the global pointer and the viewport
  // list are cleared before they are destroyed.
  sys->mCurrentGraphics = nullptr;
  graphics.clearViewports();
}

TEST_F(ItemPlantTest, AReviveAskedDuringTheWitherIsActedOnInTheFrameTheWitherEnds) {
  // No animation list: the wither ends with the blend's own end event.
  delete kind_->mAnimMgr;
  kind_->mAnimMgr = nullptr;
  for (const bool asked : {true, false}) {
    Plant* p = plant(Item::kLarge);
    p->growFruits();
    InteractFarmKarero wither(nullptr, 1.0f);
    p->stimulate(wither);
    EXPECT_EQ(p->getStateID(), FSM::kKareru);
    EXPECT_EQ(p->getFruitCount(), 0) << "the fruit are destroyed";
    EXPECT_EQ(p->mStage, Item::kWithered);
    EXPECT_FLOAT_EQ(p->mColourValue, 1.0f);
    if (asked) {
      // Asked during the wither, the revive is only remembered; the plant stays in the same state
      // until the blend has ended.
      InteractFarmHaero grow(nullptr, 1.0f);
      p->stimulate(grow);
    }
    auto* state = static_cast<ItemPlant::KareruState*>(p->getCurrState());
    int frames = 0;
    while (state->mPhase == 0 && frames < 200) {
      p->doAnimation();
      ++frames;
      // A plant that was asked must be alive in every frame. One that was not asked lives until
      // phase 1 and is dead from the frame that enters it.
      EXPECT_EQ(p->isAlive(), state->mPhase != 1 || asked) << "never seen dead when asked";
    }
    // A blend of 30 at 30 a second lasts one second, so 60 calls mean that each doAnimation
    // advances the plant by a sixtieth of a second.
    EXPECT_EQ(frames, 60) << "the blend of 30 at 30 a second";
    EXPECT_EQ(state->mPhase, asked ? 2 : 1);
    EXPECT_EQ(p->isAlive(), asked);
    // The request is used up in the frame that acts on it, so it cannot revive the plant a second
    // time.
    EXPECT_EQ(state->mReviveRequest, 0);
    if (!asked) continue;
    // The revive motion's end: a small plant again.
    p->onKeyEvent(item_test::key(SysShape::KeyEvent::kAnimationEnd));
    EXPECT_EQ(p->getStateID(), FSM::kNormal);
    EXPECT_EQ(p->mStage, Item::kSmall);
    EXPECT_FLOAT_EQ(p->mColourValue, 0.0f);
  }
}

TEST_F(ItemPlantTest, AMediumPlantGrowsLargeAndBearsAtOnceAndAnEnemyEatsTheNearestFruit) {
  Plant* p = plant(Item::kMedium);
  EXPECT_FLOAT_EQ(p->mTimer, 10.0f) << "a new plant starts at 10 s";
  // The limit is five seconds at 60 frames each. The growth has to start by itself, from the timer
  // that init has set.
  for (int frame = 0; frame < 60 * 5 && p->getStateID() != FSM::kGrowUp; ++frame) p->doAnimation();
  EXPECT_EQ(p->getStateID(), FSM::kGrowUp);
  EXPECT_EQ(itemEffectLog().back(), "TTsuyuGrow2");
  p->onKeyEvent(item_test::key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(p->mStage, Item::kLarge);
  EXPECT_EQ(p->getStateID(), FSM::kNormal);
  EXPECT_EQ(p->getFruitCount(), 5);
  p->onKeyEvent(item_test::key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(p->mStage, Item::kLarge) << "the normal state ignores key events";

  world_test::TestCreature eater;
  // The eater stands half a unit from the fruit in slot 3, so that fruit is the nearest one.
  eater.mPos = p->mFruits.mSlots[3].mPellet->getPosition() + Vector3f(0.5f, 0.0f, 0.0f);
  Pellet* nearest = p->getNearestFruit(eater.mPos);
  ASSERT_NE(nearest->mSoundObj, nullptr);
  // The fruit may have made sounds before, so the crunch is checked as one more than this count.
  const int sounds = nearest->mSoundStarts;
  InteractEat eat(&eater);
  EXPECT_TRUE(p->stimulate(eat));
  // The result tells the eater whether the fruit had colour 1. This plant has type 0, which bears
  // only colour 0, so 0 is expected here.
  EXPECT_EQ(eat.mResult, nearest->mColour == 1 ? 1 : 0);
  EXPECT_EQ(nearest->mSoundStarts, sounds + 1) << "the eaten fruit's own crunch";
  EXPECT_EQ(nearest->mLastSoundId, 0x3842u);
  EXPECT_EQ(p->getFruitCount(), 4);
  for (const auto& slot : p->mFruits.mSlots) EXPECT_NE(slot.mPellet, nearest);
  p->killFruits();
  InteractEat none(&eater);
  EXPECT_FALSE(p->stimulate(none));

  common_test::PanicCapture panics;
  p->mStage = Item::kLarge;
  p->setMotion(Item::kGrow);
  EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert") << "no grow motion beyond medium";
}

TEST_F(ItemPlantTest, TheGeneratorRecordKeepsTheFruitTypeFromItsSecondLocalVersionOn) {
  ItemPlant::GenPlantParm written;
  EXPECT_EQ(written.mFruitType, 2);
  // The value 1 differs from the default 2 and from the 0 that an older record gives, so each
  // result below has only one possible source.
  written.mFruitType = 1;
  // The buffer starts as zeros, so the written text is followed by a terminator and can be read as
  // a string.
  char buffer[64] = {};
  RamStream out(buffer, sizeof buffer);
  out.setTextMode();
  kind_->generatorWrite(out, &written);
  const std::string text(buffer);
  EXPECT_NE(text.find("1 \t#実タイプ\r\n"), std::string::npos) << text;
  for (const bool current : {true, false}) {
    RamStream in(buffer, static_cast<int>(text.size()));
    in.setTextMode();
    ItemPlant::GenPlantParm read;
    // Both rounds read the same text, which holds a 1. Only the version differs: with 0000 the
    // fruit type in the text is not taken and the value is 0.
    kind_->generatorRead(in, &read, makeFourCharId(current ? "0001" : "0000"));
    EXPECT_EQ(read.mFruitType, current ? 1 : 0);
    BaseItem* born = kind_->generatorBirth(Vector3f(1, 2, 3), Vector3f(0.0f, -1.0f, 0.0f), &read);
    ASSERT_NE(born, nullptr);
    auto* p = static_cast<Plant*>(born);
    EXPECT_EQ(p->mFruitType, read.mFruitType);
    // A direction of -1 becomes 2 pi - 1, about 5.283.
    EXPECT_NEAR(p->mFaceDir, 6.2831855f - 1.0f, 1e-5f) << "brought into [0, 2 pi)";
    EXPECT_EQ(p->mObjectTypeID, 1032);
  }
  common_test::PanicCapture panics;
  EXPECT_EQ(kind_->generatorBirth(Vector3f(0, 0, 0), Vector3f(0, 0, 0), nullptr), nullptr);
  kind_->generatorWrite(out, nullptr);
  // Each of the two null records causes one panic, and the birth returns no plant.
  EXPECT_EQ(common_test::PanicCapture::messages().size(), 2u);
}

TEST_F(ItemPlantTest, TheKindsTextArchiveMissingAndAStalkThatIsNoTubeAreFatal) {
  test_support::DiscFiles disc = test_support::water_files();
  disc.push_back({"/user/Arvell/objects/plants/arc.szs",
                  test_support::RarcWriter("plants").add("model.bmd", plantModel()).build()});
  kit().insertDisc(disc);
  {
    common_test::PanicCapture panics;
    ItemPlant::Mgr missing;
    missing.onLoadResources();
    EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert");
    // The model is there although the panic came, so it is loaded before the text archive is found
    // to be missing.
    EXPECT_NE(missing.mModelData, nullptr);
  }
  // Without the kind's folder at all there is nothing to load or refuse.
  kit().insertDisc(test_support::water_files());
  {
    common_test::PanicCapture panics;
    ItemPlant::Mgr absent;
    absent.onLoadResources();
    // With the whole folder absent the load ends quietly and leaves no model, unlike a folder that
    // has only some of its files.
    EXPECT_TRUE(common_test::PanicCapture::messages().empty());
    EXPECT_EQ(absent.mModelData, nullptr);
  }
  Plant* p = plant();
  CollPart* first = p->mCollTree->mPart->getChild();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mPartId.mId, item_test::code("kuki"));
  EXPECT_TRUE(Plant::stalkIsTube(first));
  EXPECT_NE(p->mCollTree->getCollPart(item_test::code("tops")), nullptr);
  CollPart sphere;
  // A part made by default is not a tube, so it must be refused, while the stalk part built from
  // the model passes.
  EXPECT_FALSE(Plant::stalkIsTube(&sphere));
}

TEST_F(ItemPlantTest, TheSharedColourAnimationIsBoundToTheModelAndDrawsEachPlantAtItsOwnColour) {
  // The kind's files with the colour animation of each kind: a colour key
  // and a full colour animation are taken, another kind is refused, none
  // leaves the plants without one.
  struct Case {
    const char* kind;
    bool taken;
    bool refused;
  };
  const Case cases[] = {{"bpk1", true, false}, {"bpa1", true, false}, {"brk1", false, true}, {nullptr, false, false}};
  for (const Case& c : cases) {
    const std::string what = c.kind != nullptr ? c.kind : "none";
    test_support::RarcWriter arc("plants");
    arc.add("model.bmd", plantModel());
    if (c.kind != nullptr) arc.add("model.bpk", test_support::sample_animation(c.kind, 2));
    // A list of zero animations is enough for the text archive to be accepted, so a panic in this
    // test can only come from the colour animation.
    const std::string list = "0\n";
    test_support::DiscFiles disc = test_support::water_files();
    disc.push_back({"/user/Arvell/objects/plants/arc.szs", arc.build()});
    disc.push_back({"/user/Arvell/objects/plants/texts.szs",
                    test_support::RarcWriter("texts").add("plantanimmgr.txt", std::vector<std::uint8_t>(list.begin(), list.end())).build()});
    kit().insertDisc(disc);
    delete kind_;
    kind_ = new ItemPlant::Mgr();
    // The fixture's pointer and the global are replaced together, because TearDown deletes the
    // manager through the first and clears the second.
    ItemPlant::mgr = kind_;
    common_test::PanicCapture panics;
    kind_->onLoadResources();
    ASSERT_NE(kind_->mModelData, nullptr) << what;
    EXPECT_EQ(kind_->mColourAnim != nullptr, c.taken) << what;
    EXPECT_EQ(common_test::PanicCapture::messages().empty(), !c.refused) << what;
    if (!c.taken) continue;
    // Bound to the material it names, through that material's own
    // animation object; the other material has one too, unbound.
    Q3DMaterialTable& table = kind_->mModelData->getMaterialTable();
    ASSERT_EQ(table.getMaterialNum(), 2) << what;
    auto* named = static_cast<Q3DMaterialAnm*>(table.getMaterialNodePointer(0)->mMaterialAnm);
    auto* other = static_cast<Q3DMaterialAnm*>(table.getMaterialNodePointer(1)->mMaterialAnm);
    ASSERT_NE(named, nullptr) << what;
    ASSERT_NE(other, nullptr) << what;
    // The shared animation object itself must be attached, not merely one like it, because the
    // plants set their colour through its frame.
    EXPECT_EQ(named->mColor[0].mAnm, kind_->mColourAnim) << what;
    EXPECT_EQ(other->mColor[0].mAnm, nullptr) << what;

    // Each plant sets the shared frame to its own colour value when it is
    // drawn: 1 withered, 0 fresh.
    delete kind_->mAnimMgr;
    // The list read from the disc holds no animations, so it is replaced by one of 13 before any
    // plant is born and starts a motion.
    kind_->mAnimMgr = item_test::stubAnimMgr(13);
    Plant* withered = plant();
    Plant* fresh = plant();
    withered->setColourMode(0);
    fresh->setColourMode(1);
    // There is a single frame for all plants, so each must set it just before its own drawing. The
    // withered plant leaves it at 1, and the fresh one must bring it back to 0.
    withered->onEntryModel();
    EXPECT_FLOAT_EQ(kind_->mColourAnim->getFrame(), 1.0f) << what;
    fresh->onEntryModel();
    EXPECT_FLOAT_EQ(kind_->mColourAnim->getFrame(), 0.0f) << what;
  }
}

}  // namespace
