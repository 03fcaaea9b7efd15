// The joint-shadow volumes: each kind's matrix from chosen joints and
// points, and the families' sets on an enemy whose model joints the test
// places, as the shadow manager then meets them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/JointShadowNodes.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/SnakeCrowShadowMgr.h"
#include "Game/SnakeWholeShadowMgr.h"
#include "Game/TyreShadowMgr.h"
#include "Game/UmimushiShadowMgr.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysVTU/ShapeModel.h"

namespace {

using enemy_test::FamilyTest;

// A floor at a chosen height everywhere.
struct FloorAt : public enemy_test::FlatMap {
  explicit FloorAt(float height) : mHeight(height) {}
  float getHeight(const Vector3f&) override { return mHeight; }
  float mHeight;
};

struct Columns {
  Vector3f a, b, c, t;
};

Columns columns(const Game::JointShadowNode& node) {
  const Matrix34& m = node.mWorldMatrix;
  return {m.getColumn(0), m.getColumn(1), m.getColumn(2), m.getColumn(3)};
}

Matrix34 jointMatrix(const Vector3f& x, const Vector3f& y, const Vector3f& z, const Vector3f& origin) {
  Matrix34 m;
  m.setColumn(0, x);
  m.setColumn(1, y);
  m.setColumn(2, z);
  m.setColumn(3, origin);
  return m;
}

void expectNear(const Vector3f& got, const Vector3f& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

void expectColumns(const Game::JointShadowNode& node, const Columns& want, const std::string& what) {
  const Columns got = columns(node);
  expectNear(got.a, want.a, what + " A");
  expectNear(got.b, want.b, what + " B");
  expectNear(got.c, want.c, what + " C");
  expectNear(got.t, want.t, what + " T");
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(std::isnan(node.mWorldMatrix.mMatrix[r][c])) << what;
  }
}

Game::JointShadowInput input(float ownerHeight, float radius, float lift, float extentA = 0.0f,
                             float extentB = 0.0f) {
  Game::JointShadowInput in;
  in.mPosition = Vector3f(100.0f, ownerHeight, -100.0f);
  in.mDirection = Vector3f(0.0f, 1.0f, 0.0f);
  in.mRadius = radius;
  in.mLift = lift;
  in.mExtentA = extentA;
  in.mExtentB = extentB;
  return in;
}

// A probe that can burrow.
struct Burrower : public Probe::Obj {
  bool isUnderground() override { return mUnderground; }
  bool mUnderground = false;
};

struct BurrowerMgr : public Probe::Mgr {
  using Probe::Mgr::Mgr;
  void doAlloc(int count) override { mBurrowers = new Burrower[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mBurrowers[index]; }
  Burrower* mBurrowers = nullptr;
};

Game::EnemyMgrBase* makeBurrowers(int objects, std::uint8_t modelType) { return new BurrowerMgr(objects, modelType, 1); }

class JointShadowTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    Game::shadowMgr = new Game::ShadowMgr(2);
  }
  void TearDown() override {
    Game::mapMgr = map_;
    delete Game::shadowMgr;
    Game::shadowMgr = nullptr;
    FamilyTest::TearDown();
  }
  // An enemy whose model has these joints, at (0, 20, 0).
  Game::EnemyBase* owner(const std::vector<std::string>& joints) {
    Game::GeneralEnemyMgr::setCreator(1, &makeBurrowers);
    Probe::config().mLoadModel = true;
    insertModels({{"Kovodizo", joints}});
    make(1, 1);
    return bearAt(1, Vector3f(0.0f, 20.0f, 0.0f));
  }
  static Matrix34& world(Game::EnemyBase* enemy, const char* joint) {
    return *enemy->mModel->getJoint(joint)->getWorldMatrix();
  }
  static std::vector<Game::JointShadowNode*> children(Game::JointShadowRootNode* root) {
    std::vector<Game::JointShadowNode*> out;
    for (CNode* n = root->getChild(); n != nullptr; n = n->getNext()) out.push_back(static_cast<Game::JointShadowNode*>(n));
    return out;
  }
  static bool idle(Game::JointShadowRootNode* root) { return root->getParent() == &Game::shadowMgr->mJointIdle; }
};

TEST_F(JointShadowTest, EveryKindPlacesItsPrismFromItsPointsAndJoint) {
  FloorAt floor(0.0f);
  Game::mapMgr = &floor;
  // A joint whose X axis is twice unit length, so normalising shows.
  const Matrix34 wheel = jointMatrix({2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {5.0f, 20.5f, 7.0f});
  const Matrix34 sunk = jointMatrix({2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {5.0f, 12.5f, 7.0f});
  const Matrix34 upright = jointMatrix({0.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {5.0f, 20.5f, 7.0f});
  // The UmiMushi's weak point: X of length 2, Z of length 1.5.
  const Matrix34 weak = jointMatrix({2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.5f}, {10.0f, 40.0f, 0.0f});
  const Vector3f weakStart(5.0f, 44.0f, 0.0f);

  Game::SphereShadowNode sphere;
  Game::TubeShadowPosNode tube;
  Game::TyreTubeShadowNode tyre;
  Game::SnakeWholeTubeShadowNode snakeTube;
  Game::SnakeCrowSphereShadowNode snakeSphere;
  Game::UmimushiTubeShadowNode umiTube;
  Game::UmimushiSphereShadowNode umiSphere;
  Vector3f q;

  const struct {
    const char* name;
    std::function<void()> make;
    Game::JointShadowNode* node;
    Columns want;
  } cases[] = {
      // The sphere's depth from p before the lift: (30 - 20) + 100.
      {"sphere", [&] { sphere.makeShadowMatrix(input(20.0f, 4.0f, -2.0f), {10.0f, 30.0f, 5.0f}); }, &sphere,
       {{4, 0, 0}, {0, 110, 0}, {0, 0, 4}, {10, 28, 5}}},
      // The tube's depth from its mid point after the lift: (35 - 20) + 100.
      {"tube", [&] { tube.makeShadowMatrix(input(20.0f, 3.0f, 5.0f), {0.0f, 30.0f, 0.0f}, {10.0f, 30.0f, 0.0f}); },
       &tube, {{5, 0, 0}, {0, 115, 0}, {0, 0, 3}, {5, 35, 0}}},
      {"tube of no length", [&] { tube.makeShadowMatrix(input(20.0f, 3.0f, 0.0f), {4, 30, 4}, {4, 30, 4}); }, &tube,
       {{0, 0, 0}, {0, 110, 0}, {0, 0, 0}, {4, 30, 4}}},
      // 3 above the floor after the lift: 5 x 3.
      {"tyre above the floor", [&] { tyre.makeShadowMatrix(input(0.0f, 0.0f, -17.5f, 31.5f, 17.5f), wheel); }, &tyre,
       {{31.5f, 0, 0}, {0, 15, 0}, {0, 0, 17.5f}, {5, 3, 7}}},
      {"tyre below the floor", [&] { tyre.makeShadowMatrix(input(0.0f, 0.0f, -17.5f, 31.5f, 17.5f), sunk); }, &tyre,
       {{31.5f, 0, 0}, {0, 10, 0}, {0, 0, 17.5f}, {5, -5, 7}}},
      {"tyre with an upright axle", [&] { tyre.makeShadowMatrix(input(0.0f, 0.0f, -17.5f, 31.5f, 17.5f), upright); },
       &tyre, {{0, 31.5f, 0}, {0, 15, 0}, {0, 0, 0}, {5, 3, 7}}},
      // Horizontal: (3, 0, 4) across, its normal (-0.8, 0, 0.6) x 2.
      {"snake tube, owner on the floor",
       [&] { snakeTube.makeShadowMatrix(input(0.0f, 2.0f, 9.0f), {0.0f, 5.0f, 0.0f}, {6.0f, 9.0f, 8.0f}); },
       &snakeTube, {{3, 0, 4}, {0, 50, 0}, {-1.6f, 0, 1.2f}, {3, 2.5f, 4}}},
      {"snake tube, owner above it",
       [&] { snakeTube.makeShadowMatrix(input(12.5f, 2.0f, 0.0f), {0.0f, 5.0f, 0.0f}, {6.0f, 9.0f, 8.0f}); },
       &snakeTube, {{3, 0, 4}, {0, 60, 0}, {-1.6f, 0, 1.2f}, {3, 12.5f, 4}}},
      {"snake tube standing upright",
       [&] { snakeTube.makeShadowMatrix(input(0.0f, 2.0f, 0.0f), {6.0f, 5.0f, 8.0f}, {6.0f, 30.0f, 8.0f}); },
       &snakeTube, {{0, 0, 0}, {0, 50, 0}, {0, 0, 0}, {6, 2.5f, 8}}},
      {"snake sphere", [&] { snakeSphere.makeShadowMatrix(input(12.5f, 5.0f, 0.0f), {4.0f, 7.0f, 9.0f}); },
       &snakeSphere, {{5, 0, 0}, {0, 60, 0}, {0, 0, 5}, {4, 12.5f, 9}}},
      // q = the weak point's origin - 12.5 x its X axis = (-15, 40, 0).
      {"UmiMushi tube", [&] { umiTube.makeShadowMatrix(input(20.0f, 1.5f, 0.0f, -12.5f), weak, weakStart, q); },
       &umiTube, {{-10, -2, 0}, {0, 47, 0}, {0, 0, -1.5f}, {-5, 42, 0}}},
      {"UmiMushi sphere, alive",
       [&] { umiSphere.makeShadowMatrix(input(20.0f, 15.0f, -12.5f), weak, {-15.0f, 40.0f, 0.0f}, true); },
       &umiSphere, {{35, 0, 0}, {0, 45, 0}, {0, 0, 22.5f}, {-15, 27.5f, 0}}},
      {"UmiMushi sphere, dead",
       [&] { umiSphere.makeShadowMatrix(input(20.0f, 15.0f, -12.5f), weak, {-15.0f, 40.0f, 0.0f}, false); },
       &umiSphere, {{15, 0, 0}, {0, 45, 0}, {0, 0, 15}, {-15, 27.5f, 0}}},
  };
  for (const auto& c : cases) {
    c.make();
    expectColumns(*c.node, c.want, c.name);
  }
  expectNear(q, Vector3f(-15.0f, 40.0f, 0.0f), "the UmiMushi tube's far point");
  EXPECT_EQ(tyre.mViewportCount, 2);
}

TEST_F(JointShadowTest, ChainedTubesHandBackTheirJointPoints) {
  Game::EnemyBase* enemy = owner({"root", "hip", "knee"});
  ASSERT_NE(enemy, nullptr);
  world(enemy, "hip") = jointMatrix({0, 0, 2}, {0, 1, 0}, {1, 0, 0}, {10, 40, 0});
  world(enemy, "knee") = jointMatrix({0, 0, 2}, {0, 3, 0}, {1, 0, 0}, {10, 30, 20});
  Game::TubeShadowTransNode thigh;
  Game::TubeShadowSetNode shin;
  Vector3f a(-1, -1, -1);
  Vector3f b(-1, -1, -1);
  Vector3f c(-1, -1, -1);
  // Without a joint nothing moves.
  thigh.makeShadowMatrix(input(20.0f, 2.0f, 0.0f, 5.0f, 1.0f), a, b);
  expectNear(a, Vector3f(-1, -1, -1), "unbound");
  expectColumns(thigh, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, "unbound");

  thigh.mJoint = enemy->mModel->getJoint("hip");
  shin.mJoint = enemy->mModel->getJoint("knee");
  const Game::JointShadowInput in = input(20.0f, 2.0f, 0.0f, 5.0f, 1.0f);
  thigh.makeShadowMatrix(in, a, b);
  shin.makeShadowMatrix(in, b, c);
  // The offset point: origin + 5 X + 1 Y.
  expectNear(a, Vector3f(10, 40, 0), "hip origin");
  expectNear(b, Vector3f(10, 41, 10), "hip offset point");
  expectNear(c, Vector3f(10, 33, 30), "knee offset point");
  expectColumns(thigh, {{0, 0.5f, 5}, {0, 120.5f, 0}, {-2, 0, 0}, {10, 40.5f, 5}}, "thigh");
  expectColumns(shin, {{0, -4, 10}, {0, 117, 0}, {-2, 0, 0}, {10, 37, 20}}, "shin");
}

TEST_F(JointShadowTest, TheTyreSetsBoxesFollowItsWheelsAtItsScale) {
  Game::EnemyBase* tyre = owner({"root", "tyrefront", "tyreback"});
  ASSERT_NE(tyre, nullptr);
  Game::TyreShadowMgr set(tyre);
  EXPECT_TRUE(idle(set.mRoot)) << "drawn only once the tyre's shadows are enabled";
  EXPECT_EQ(set.mRoot->mCreature, tyre);
  const auto nodes = children(set.mRoot);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0], set.mFrontNode);
  EXPECT_EQ(nodes[1], set.mBackNode);
  for (auto* n : nodes) EXPECT_EQ(n->mLevel, Game::JointShadow::kShape4);

  set.init();
  // Both wheels 13 above the floor (20) after the lift.
  world(tyre, "tyrefront") = jointMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 50.5f, 40});
  world(tyre, "tyreback") = jointMatrix({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 50.5f, -40});
  set.mScale = 0.5f;
  set.update();
  expectColumns(*set.mFrontNode, {{15.75f, 0, 0}, {0, 65, 0}, {0, 0, 8.75f}, {0, 33, 40}}, "front");
  expectColumns(*set.mBackNode, {{0, 0, 15.75f}, {0, 65, 0}, {-8.75f, 0, 0}, {0, 33, -40}}, "back");
}

TEST_F(JointShadowTest, TheUmiMushiTubeLeavesWhileItsCarcassIsCarriedAndTheDiscRoundsAtDeath) {
  Game::EnemyBase* umi = owner({"root", "weak_joint1", "weak_joint2"});
  ASSERT_NE(umi, nullptr);
  Game::UmimushiShadowMgr set(umi);
  ASSERT_EQ(children(set.mRoot), (std::vector<Game::JointShadowNode*>{set.mTube, set.mSphere}));
  set.init();
  world(umi, "weak_joint1") = jointMatrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 40, 0});
  world(umi, "weak_joint2") = jointMatrix({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 40, 30});
  set.update();
  // 17.5 along the joint's X (here world z) by 15 along its Z.
  expectColumns(*set.mSphere, {{0, 0, 17.5f}, {0, 45, 0}, {-15, 0, 0}, {0, 27.5f, 17.5f}}, "alive");

  umi->setAlive(false);
  set.update();
  expectColumns(*set.mSphere, {{15, 0, 0}, {0, 45, 0}, {0, 0, 15}, {0, 27.5f, 17.5f}}, "the frame it died");

  // The carcass pellet lifted: the tube comes off; once the carcass is
  // gone it is back in front.
  Game::PelletNumberInitArg arg(1, 0);
  Game::Pellet* carcass = Game::pelletMgr->birth(arg);
  ASSERT_NE(carcass, nullptr);
  umi->mPellet = carcass;
  carcass->mCarryFlags = 1;
  set.update();
  EXPECT_EQ(children(set.mRoot), (std::vector<Game::JointShadowNode*>{set.mSphere}));
  set.update();
  EXPECT_EQ(children(set.mRoot), (std::vector<Game::JointShadowNode*>{set.mSphere}));
  umi->mPellet = nullptr;
  set.update();
  EXPECT_EQ(children(set.mRoot), (std::vector<Game::JointShadowNode*>{set.mTube, set.mSphere}));
}

TEST_F(JointShadowTest, TheSnakeSetsPairTheirNodesAndHoldStillUnderground) {
  // The crow's first two joints come last.
  std::vector<std::string> joints = {"root",     "foot_joint1", "leg_joint2", "leg_joint1", "bodyjnt4", "bodyjnt5",
                                     "bodyjnt6", "bodyjnt7",    "bodyjnt8",   "kutijnt1",   "bodyjnt2", "bodyjnt3"};
  Game::EnemyBase* snake = owner(joints);
  ASSERT_NE(snake, nullptr);
  Game::SnakeWholeShadowMgr set(snake);
  const auto paired = [&] {
    std::vector<Game::JointShadowNode*> out;
    for (int i = 0; i < Game::SnakeWholeShadowMgr::kJoints; ++i) {
      out.push_back(set.mTubes[i]);
      out.push_back(set.mSpheres[i]);
    }
    return out;
  }();
  EXPECT_EQ(children(set.mRoot), paired) << "attached at construction";
  set.attachNodes();
  EXPECT_EQ(children(set.mRoot), paired) << "a second attach adds nothing";
  set.detachNodes();
  EXPECT_TRUE(children(set.mRoot).empty());
  set.detachNodes();
  set.attachNodes();
  EXPECT_EQ(children(set.mRoot), paired);

  set.init();
  // Joint i at x = 10 i, 40 up; the snout's X axis along +z.
  for (int i = 1; i < static_cast<int>(joints.size()); ++i) {
    world(snake, joints[i].c_str()) = jointMatrix({0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {10.0f * (i - 1), 40, 0});
  }
  set.update();
  // Pair 3 ("bodyjnt4"): tube radius 27.5, sphere 30; the owner stands
  // on the floor (20), so the tops sit 2.5 above it, 50 deep.
  expectColumns(*set.mTubes[3], {{5, 0, 0}, {0, 50, 0}, {0, 0, 27.5f}, {35, 22.5f, 0}}, "tube 3");
  expectColumns(*set.mSpheres[3], {{30, 0, 0}, {0, 50, 0}, {0, 0, 30}, {30, 22.5f, 0}}, "sphere 3");
  // The snout's tube from 1 to 100 along its X axis, radius 10.
  expectColumns(*set.mTubes[8], {{0, 0, 49.5f}, {0, 50, 0}, {-10, 0, 0}, {80, 22.5f, 50.5f}}, "snout tube");
  expectColumns(*set.mSpheres[8], {{22.5f, 0, 0}, {0, 50, 0}, {0, 0, 22.5f}, {80, 22.5f, 0}}, "snout sphere");
  // Every pair's radii, tube and sphere, foot to snout.
  const float wholeRadii[Game::SnakeWholeShadowMgr::kJoints][2] = {
      {7.5f, 7.5f}, {7.5f, 7.5f}, {20.0f, 20.0f}, {27.5f, 30.0f}, {22.5f, 25.0f},
      {15.0f, 17.5f}, {9.0f, 11.0f}, {8.0f, 8.0f}, {10.0f, 22.5f}};
  for (int i = 0; i < Game::SnakeWholeShadowMgr::kJoints; ++i) {
    const Vector3f across = set.mTubes[i]->mWorldMatrix.getColumn(2);
    EXPECT_NEAR(std::sqrt(across.dot(across)), wholeRadii[i][0], 1e-4f) << "tube " << i;
    EXPECT_NEAR(set.mSpheres[i]->mWorldMatrix.getColumn(0).x, wholeRadii[i][1], 1e-4f) << "sphere " << i;
  }

  // Underground nothing changes.
  const Matrix34 before = set.mTubes[3]->mWorldMatrix;
  static_cast<Burrower*>(snake)->mUnderground = true;
  world(snake, "bodyjnt4").mMatrix[0][3] = 500.0f;
  set.update();
  expectColumns(*set.mTubes[3], {before.getColumn(0), before.getColumn(1), before.getColumn(2), before.getColumn(3)},
                "underground");

  // The crow's set: eight pairs, in the same order.
  Game::SnakeCrowShadowMgr crow(snake);
  const auto nodes = children(crow.mRoot);
  ASSERT_EQ(nodes.size(), 16u);
  for (int i = 0; i < Game::SnakeCrowShadowMgr::kJoints; ++i) {
    EXPECT_EQ(nodes[2 * i], crow.mTubes[i]) << i;
    EXPECT_EQ(nodes[2 * i + 1], crow.mSpheres[i]) << i;
  }
  // Its own radii, and its snout's tube from 1 to 80 along the snout's X
  // axis.
  static_cast<Burrower*>(snake)->mUnderground = false;
  crow.init();
  crow.update();
  const float crowRadii[Game::SnakeCrowShadowMgr::kJoints][2] = {
      {17.5f, 17.5f}, {16.5f, 17.5f}, {13.5f, 15.0f}, {11.0f, 12.0f},
      {9.0f, 10.0f},  {7.0f, 7.5f},   {6.0f, 6.5f},   {7.5f, 17.5f}};
  for (int i = 0; i < Game::SnakeCrowShadowMgr::kJoints; ++i) {
    const Vector3f across = crow.mTubes[i]->mWorldMatrix.getColumn(2);
    EXPECT_NEAR(std::sqrt(across.dot(across)), crowRadii[i][0], 1e-4f) << "crow tube " << i;
    EXPECT_NEAR(crow.mSpheres[i]->mWorldMatrix.getColumn(0).x, crowRadii[i][1], 1e-4f) << "crow sphere " << i;
  }
  expectColumns(*crow.mTubes[7], {{0, 0, 39.5f}, {0, 50, 0}, {-7.5f, 0, 0}, {80, 22.5f, 40.5f}}, "crow snout tube");
}

TEST_F(JointShadowTest, ASetBindingAJointTheModelLacksStopsWithItsFileAndLine) {
  Game::EnemyBase* enemy = owner({"root", "tyrefront"});
  ASSERT_NE(enemy, nullptr);
  Game::TyreShadowMgr tyre(enemy);
  Game::UmimushiShadowMgr umi(enemy);
  Game::SnakeCrowShadowMgr crow(enemy);
  panics_.clear();
  tyre.init();
  umi.init();
  crow.init();
  tyre.update();
  umi.update();
  crow.update();

  const std::vector<common_test::PanicStop> stops = panics_.stops();
  ASSERT_EQ(stops.size(), 1u + 2u + 8u);
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/TyreShadowMgr");
  EXPECT_EQ(stops[1].file, "plugProjectEskelinU/UmimushiShadowMgr");
  EXPECT_EQ(stops[3].file, "plugProjectEskelinU/SnakeCrowShadowMgr");
  for (const common_test::PanicStop& s : stops) {
    EXPECT_EQ(s.message, "T2Assert");
    EXPECT_GT(s.line, 0);
  }
  EXPECT_NE(stops[1].line, stops[2].line) << "each joint its own line";
  panics_.clear();
  // The boxes stay where they were made.
  expectColumns(*tyre.mBackNode, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}, "unbound tyre");
}

}  // namespace
