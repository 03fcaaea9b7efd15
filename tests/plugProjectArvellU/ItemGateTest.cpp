// The gates and electric gates: segments falling one by one, the last one
// opening the way once, a gate loaded all down, the random facing of
// generator gates, the work distance and direction around the gate's box,
// the kinds' names, the kinds' material animations and a gate without a
// model.
#include <gtest/gtest.h>

#include "Game/Platform.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "qstl/os/rng.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "sysVTU/System.h"

namespace {

using item_test::ItemWorldTest;
using item_test::key;

class ItemGateTest : public ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    gates_ = new Game::ItemGateMgr(false);
    gates_->mModelData = item_test::stubModel({"root", "move", "fix"});
    gates_->mGateShape = new Platform();
    gates_->mFixedShape = new Platform();
  }
  void TearDown() override {
    delete gates_;
    ItemWorldTest::TearDown();
  }
  // A cave gate: the angle comes with the birth.
  Game::ItemGate* caveGate(const Vector3f& at, float angle = 0.0f, float life = 100.0f) {
    Game::ItemGate* gate = gates_->birth();
    Game::ItemGateInitArg arg(angle);
    gate->init(&arg);
    gate->mLife = gate->mMaxLife = life;
    gate->setPosition(at, false);
    return gate;
  }
  // Brings the current segment down: a hit beyond its life, the frame that
  // applies it, the fall's key event.
  static void fell(Game::ItemGate& gate) {
    hit(gate, gate.mLife + 1.0f);
    gate.doAnimation();
    gate.onKeyEvent(key());
  }

  Game::ItemGateMgr* gates_ = nullptr;
};

TEST_F(ItemGateTest, SegmentsFallOneByOneAndOnlyTheLastOpensTheWayOncePerSave) {
  Game::ItemGate* gate = caveGate(Vector3f(0.0f, 0.0f, 0.0f));
  Game::WayPoint* wp = route_->getWayPoint(0);
  ASSERT_EQ(gate->mWayPoint, wp) << "the nearest way point";
  EXPECT_TRUE(wp->isFlag(Game::WayPoint::kClosed));
  EXPECT_EQ(wp->mPosition, Vector3f(0.0f, 0.0f, 0.0f)) << "moved to the gate";
  ASSERT_NE(gate->mGatePlatform, nullptr);
  EXPECT_EQ(gate->mGatePlatform->mId.mId, makeFourCharId("gate"));
  EXPECT_EQ(gate->mFixedPlatform->mId.mId, makeFourCharId("none"));

  fell(*gate);
  EXPECT_EQ(gate->mSegmentsDown, 1);
  EXPECT_FLOAT_EQ(gate->mLife, 100.0f) << "the next segment's life";
  EXPECT_EQ(gate->getCreatureCounter(), 0) << "the shake is taken at the next frame";
  gate->doAnimation();
  EXPECT_EQ(gate->getCreatureCounter(), 200);
  gate->doAnimation();
  EXPECT_EQ(gate->getCreatureCounter(), 196) << "falls by 4 a frame";
  fell(*gate);
  EXPECT_TRUE(Game::cutSceneRequests().empty()) << "not for the first two segments";
  EXPECT_TRUE(gate->isAlive());

  fell(*gate);
  EXPECT_EQ(gate->mSegmentsDown, 3);
  EXPECT_FALSE(gate->isAlive());
  EXPECT_EQ(gate->mGatePlatform, nullptr) << "switched off and removed";
  EXPECT_FALSE(wp->isFlag(Game::WayPoint::kClosed));
  EXPECT_EQ(gate->getStateID(), Game::GateFSM::kDown) << "the gate stays down";
  EXPECT_EQ(Game::cutSceneRequests(), std::vector<std::string>{"g18_find_gate"});
  EXPECT_TRUE(play_->isDemoFlag(8));
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{6172});
  EXPECT_EQ(Game::itemEffectLog(), (std::vector<std::string>{"TGate1Down", "TGate1Down", "TGate1Down"}));
  // The last fall's animation plays on to its end, whose event finds no
  // segment left: the gate stays as it fell.
  gate->onKeyEvent(key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(gate->mSegmentsDown, 3);
  EXPECT_FLOAT_EQ(gate->getLifeRatio(), 0.0f);
  EXPECT_EQ(Game::itemSystemSeLog(), std::vector<std::uint32_t>{6172}) << "opened once";

  // A coloured gate of the same save: its own fall effect, no second scene.
  Game::ItemGate* other = caveGate(Vector3f(400.0f, 0.0f, 0.0f));
  other->mVariant = 1;
  for (int i = 0; i < 3; ++i) fell(*other);
  EXPECT_FALSE(other->isAlive());
  EXPECT_EQ(Game::cutSceneRequests().size(), 1u);
  EXPECT_EQ(Game::itemEffectLog().back(), "TGate2Down");
}

TEST_F(ItemGateTest, ALoadedGateShowsItsSegmentsAndOneWithNoneLeftIsOpenWithoutCollision) {
  struct Case {
    int segmentsDown;
    bool open;
  };
  for (const Case c : {Case{2, false}, Case{3, true}}) {
    Game::ItemGate* gate = caveGate(Vector3f(0.0f, 0.0f, 0.0f));
    std::uint8_t block[16] = {};
    RamStream out(block, sizeof block);
    out.writeFloat(42.5f);
    out.writeInt(c.segmentsDown);
    RamStream in(block, out.mPosition);
    gate->doLoad(in);
    EXPECT_FLOAT_EQ(gate->mLife, 42.5f);
    EXPECT_EQ(gate->mSegmentsDown, c.segmentsDown);
    EXPECT_EQ(gate->isAlive(), !c.open) << c.segmentsDown;
    EXPECT_EQ(gate->mGatePlatform->isActive(), !c.open) << "switched off, not removed";
    EXPECT_EQ(gate->mWayPoint->isFlag(Game::WayPoint::kClosed), !c.open);
    std::uint8_t saved[16] = {};
    RamStream again(saved, sizeof saved);
    gate->doSave(again);
    EXPECT_EQ(std::memcmp(saved, block, 8), 0) << "life then segments down";
  }
}

TEST_F(ItemGateTest, AGeneratorGateDrawsItsAngleOnceBeforeTakingTheRecordsAndACaveGateDrawsNone) {
  qstl::rng::set_sim_state(1234u);
  qstl::rng::rand();
  const std::uint32_t afterOne = qstl::rng::get_sim_state();

  qstl::rng::set_sim_state(1234u);
  Game::GenGateParm parm;
  parm.mLife = 250.0f;
  parm.mColour = 1;
  auto* gate = static_cast<Game::ItemGate*>(
      gates_->generatorBirth(Vector3f(10.0f, 0.0f, 20.0f), Vector3f(0.0f, -1.0f, 0.0f), &parm));
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(qstl::rng::get_sim_state(), afterOne);
  EXPECT_NEAR(gate->mFaceDir, 6.2831855f - 1.0f, 1e-5f) << "the record's rotation, wrapped";
  EXPECT_FLOAT_EQ(gate->mLife, 250.0f);
  EXPECT_FLOAT_EQ(gate->mMaxLife, 250.0f);
  EXPECT_EQ(gate->mVariant, 1);

  qstl::rng::set_sim_state(1234u);
  caveGate(Vector3f(0.0f, 0.0f, 0.0f), 0.5f);
  EXPECT_EQ(qstl::rng::get_sim_state(), 1234u);
}

TEST_F(ItemGateTest, TheWorkDistanceAndDirectionAroundTheGatesBox) {
  // A gate at the origin facing +z: 40 deep, 153 wide; spheres of radius 5.
  Game::ItemGate* gate = caveGate(Vector3f(0.0f, 0.0f, 0.0f));
  const Vector3f zero(0.0f, 0.0f, 0.0f), side = gate->mSideDir, forward = gate->mForwardDir;
  struct Case {
    const char* where;
    Vector3f at;
    float distance;
    Vector3f direction;
  };
  const Case cases[] = {
      {"inside", {0.0f, 0.0f, 0.0f}, 0.0f, zero},
      {"49 in front", {0.0f, 0.0f, 74.0f}, 49.0f, zero},
      {"50 in front", {0.0f, 0.0f, 75.0f}, 12800.0f, zero},
      {"49 behind", {0.0f, 0.0f, -74.0f}, 49.0f, zero},
      {"in front, 29 beyond the right side", {110.5f, 0.0f, 30.0f}, 5.0f + 29.0f, zero},
      {"in front, 30 beyond the right side", {111.5f, 0.0f, 30.0f}, 12800.0f, zero},
      {"beside the gate, level with it", {90.0f, 0.0f, 0.0f}, 12800.0f, forward},
      {"touching the front and the right", {78.0f, 0.0f, 22.0f}, 0.0f, side * -1.0f},
      {"touching the back and the left", {-78.0f, 0.0f, -22.0f}, 0.0f, side},
      {"touching the front only", {0.0f, 0.0f, 22.0f}, 0.0f, forward * -1.0f},
      {"touching the back only", {0.0f, 0.0f, -22.0f}, 0.0f, forward},
  };
  for (const Case& c : cases) {
    const Sys::Sphere s = sphere(c.at, 5.0f);
    EXPECT_NEAR(gate->getWorkDistance(s), c.distance, 1e-3f) << c.where;
    if (c.distance == 0.0f || c.direction != zero) {
      Vector3f out(9.0f, 9.0f, 9.0f);
      EXPECT_TRUE(gate->getVectorField(s, out));
      EXPECT_NEAR(out.x, c.direction.x, 1e-5f) << c.where;
      EXPECT_NEAR(out.z, c.direction.z, 1e-5f) << c.where;
    }
  }
}

TEST_F(ItemGateTest, TheKindsNamesCodesAndPlatformsAndAGateWithoutAModelStops) {
  Game::ItemGateMgr electric(true);
  electric.mModelData = item_test::stubModel({"root", "gate", "pole"});
  electric.mGateShape = new Platform();
  electric.mFixedShape = new Platform();
  struct Case {
    Game::ItemGateMgr* mgr;
    const char* code;
    const char* version;
    const char* caveName;
    const char* matching;
    const char* gatePlatform;
    const char* fixedPlatform;
  };
  for (const Case& c : {Case{gates_, "gate", "0002", "gate", "gate-x", "gate", "none"},
                        Case{&electric, "dgat", "0000", "e-gate", "e-gate2", "elec", "side"}}) {
    EXPECT_EQ(c.mgr->getItemID(), item_test::code(c.code));
    EXPECT_EQ(c.mgr->generatorLocalVersion(), item_test::code(c.version));
    EXPECT_STREQ(c.mgr->getCaveName(0), c.caveName);
    EXPECT_EQ(c.mgr->getCaveName(1), nullptr);
    EXPECT_EQ(c.mgr->getCaveID(c.matching), 0);
    EXPECT_EQ(c.mgr->getCaveID("e-gat"), -1);
    Game::ItemGate* gate = c.mgr->birth();
    Game::ItemGateInitArg arg(0.0f);
    gate->init(&arg);
    gate->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    EXPECT_STREQ(gate->getCreatureName(), "Gate");
    EXPECT_EQ(gate->mGatePlatform->mId.mId, item_test::code(c.gatePlatform)) << c.code;
    EXPECT_EQ(gate->mFixedPlatform->mId.mId, item_test::code(c.fixedPlatform)) << c.code;
  }
  EXPECT_EQ(gates_->getCaveID("gat"), -1);

  Game::ItemGateMgr bare(false);
  Game::ItemGate* gate = bare.birth();
  Game::ItemGateInitArg arg(0.0f);
  gate->init(&arg);
  EXPECT_EQ(panics_.only(), "no shape !\n");
  EXPECT_FALSE(gate->isAlive());
}

// The gauge stands 120 above the gate and shows what is left of all three
// segments; it is shown only while the gate is visible.
TEST_F(ItemGateTest, TheLifeGaugeStandsAboveTheGateAndCountsEverySegmentLeft) {
  Game::ItemGate* gate = caveGate(Vector3f(30.0f, 7.0f, -40.0f));
  fell(*gate);
  ASSERT_EQ(gate->mSegmentsDown, 1);
  hit(*gate, 60.0f);
  gate->doAnimation();
  ASSERT_FLOAT_EQ(gate->mLife, 40.0f);
  for (const bool visible : {true, false}) {
    gate->mLod = visible ? 0x04 : 0x00;
    Game::LifeGaugeParam param;
    gate->getLifeGaugeParam(param);
    EXPECT_EQ(param.mPosition, Vector3f(30.0f, 127.0f, -40.0f));
    EXPECT_FLOAT_EQ(param.mSize, 10.0f);
    EXPECT_FLOAT_EQ(param.mLifeRatio, 140.0f / 300.0f) << "one segment of 100 and 40 of the falling one";
    EXPECT_EQ(param.mIsVisible, visible);
  }
}

// A disc with both kinds' material animations: the ordinary gate's colour
// (12 frames) and the electric gate's texture loop (20 frames).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> gateAnimationFiles() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = test_support::water_files();
  files.push_back({"/user/Arvell/gates/gate-arc.szs", test_support::RarcWriter("gate-arc")
                                                           .add("gate_soft.brk", test_support::sample_animation("brk1", 12))
                                                           .build()});
  files.push_back({"/user/Arvell/gates/e-gate-arc.szs", test_support::RarcWriter("e-gate-arc")
                                                             .add("e-gate.btk", test_support::sample_animation("btp1", 20))
                                                             .build()});
  return files;
}

// Each kind's material animation comes from its own archive: the ordinary
// gate's colours (12 frames) are held at the frame of the gate's colour,
// the electric gate's textures (20 frames) loop at 30 frames a second.
// Every gate starts the kind's animation on a fresh animator; without the
// archive a kind has none and its gates draw as they are.
TEST_F(ItemGateTest, EachKindsMaterialAnimationIsHeldAtTheColourOrLoopedByTheElectricGate) {
  kit().insertDisc(gateAnimationFiles());
  struct Case {
    bool electric;
    int colour;
    float frameAfterTenTicks;
  };
  for (const Case& c : {Case{false, 3, 3.0f}, Case{false, 20, 12.0f}, Case{true, 0, 10.0f}}) {
    SCOPED_TRACE(c.electric ? "electric" : "ordinary");
    Game::ItemGateMgr mgr(c.electric);
    ASSERT_EQ(mgr.mMatAnimation, nullptr) << "no model data on this disc";
    mgr.mModelData = item_test::stubModel({"root", c.electric ? "gate" : "move", c.electric ? "pole" : "fix"});
    mgr.mGateShape = new Platform();
    mgr.mFixedShape = new Platform();
    mgr.loadMaterialAnimation();
    ASSERT_NE(mgr.mMatAnimation, nullptr);
    EXPECT_EQ(mgr.mMatAnimation->getAnimation()->getKind(),
              c.electric ? Q3DAnmBase::kTexPattern : Q3DAnmBase::kTevRegKey);
    Game::ItemGate* gate = mgr.birth();
    Game::ItemGateInitArg arg(0.0f);
    gate->init(&arg);
    ASSERT_NE(gate->mMatAnimator, nullptr);
    EXPECT_EQ(gate->mMatAnimator->mAnimation, mgr.mMatAnimation);
    gate->mVariant = c.colour;
    sys->mDeltaTime = 1.0f / 30.0f;
    for (int i = 0; i < 10; ++i) gate->onEntryModel();
    EXPECT_NEAR(gate->mMatAnimator->mFrame, c.frameAfterTenTicks, 1e-3f) << c.colour;
    if (c.electric) {
      for (int i = 0; i < 10; ++i) gate->onEntryModel();
      EXPECT_NEAR(gate->mMatAnimator->mFrame, 0.0f, 1e-3f) << "looped at its end";
    }
  }

  kit().insertDisc(test_support::water_files());
  Game::ItemGateMgr bare(false);
  bare.mModelData = item_test::stubModel({"root", "move", "fix"});
  bare.loadMaterialAnimation();
  EXPECT_EQ(bare.mMatArchive, nullptr);
  EXPECT_EQ(bare.mMatAnimation, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// A manager made on a floor's heap keeps its material animation there, even
// when another heap is current as it loads: a floor whose heap goes whole
// takes it along. On an expandable heap the manager's end gives it back.
TEST_F(ItemGateTest, TheManagersMaterialAnimationLivesOnTheHeapHoldingTheManager) {
  kit().insertDisc(gateAnimationFiles());
  QKRHeap* outer = QKRHeap::getCurrentHeap();
  QKRHeap* expandable = QKRExpHeap::create(256u << 10, outer, false);
  QKRHeap* solid = QKRSolidHeap::create(256u << 10, outer, false);
  ASSERT_TRUE(expandable != nullptr && solid != nullptr);
  QKRHeap::makeCurrent(outer);
  struct Case {
    bool electric;
    QKRHeap* heap;
  };
  for (const Case& c : {Case{false, expandable}, Case{true, expandable}, Case{false, solid}, Case{true, solid}}) {
    SCOPED_TRACE(std::string(c.electric ? "electric" : "ordinary") + (c.heap == solid ? " on a solid heap" : ""));
    const std::uint32_t before = c.heap->getTotalFreeSize();
    auto* mgr = new (c.heap, 4) Game::ItemGateMgr(c.electric);
    ASSERT_NE(mgr, nullptr);
    ASSERT_EQ(QKRHeap::getCurrentHeap(), outer);
    mgr->mModelData = item_test::stubModel({"root", c.electric ? "gate" : "move", c.electric ? "pole" : "fix"});
    mgr->loadMaterialAnimation();
    ASSERT_NE(mgr->mMatAnimation, nullptr);
    EXPECT_EQ(QKRHeap::findFromRoot(mgr->mMatAnimation), c.heap);
    if (c.heap == expandable) {
      delete mgr;
      EXPECT_EQ(expandable->getTotalFreeSize(), before) << "the manager and its animation went back";
    } else {
      // The solid heap goes whole, the manager undestroyed.
      mgr->mMatArchive->dismount();
    }
  }
  solid->destroy();
  expandable->destroy();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
