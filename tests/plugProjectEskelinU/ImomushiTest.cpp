// The Imomushi as the game runs it: its manager made by the factory on the
// flat floor, fruit plants of the plant kind standing about (a stalk of
// three tubes from 10 to 100 over the ground, the top part at its tip),
// tuffs near it or not, and test motions (the coming out and the burrow
// end after 15 frames; the crawl, climb and falls loop; the eating loop
// of 20 frames has its eating key at frame 10).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "Game/Imomushi.h"
#include "Game/Interaction.h"
#include "Game/ItemPlant.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "plugProjectArvellU/ItemModels.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace IM = Game::Imomushi;
namespace ID = Game::Imomushi::StateID;
using Game::ItemPlant::Plant;

constexpr const char* kMotions =
    "9\ndead id.bck -1\nappear ia.bck -1\ndive ih.bck -1\nmove iw.bck 0 0 19 1 -1\nclimb ic.bck 0 0 9 1 -1\n"
    "fallmove im.bck 0 0 9 1 -1\nfalldive if.bck 0 0 9 1 -1\nattack ie.bck 0 0 10 2 19 1 -1\ncarcass ix.bck -1\n";
const std::vector<std::string> kJoints = {"root", "headjnt", "koshi1jnt", "imomushi"};

class ImomushiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The fruit the plants bear.
    delete Game::pelletMgr;
    Game::PelletList::add(2, "fruit");
    Game::pelletMgr = new Game::PelletMgr();
    Game::pelletMgr->setupResources();
    plants_ = new Game::ItemPlant::Mgr();
    Game::ItemPlant::mgr = plants_;
    test_support::Q3DModelWriter stalk;
    stalk.joint_names = {"root", "kuki_jnt1", "kuki_jnt2", "kuki_jnt3", "kuki_jnt4"};
    stalk.joints = 5;
    stalk.joint_translations = {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {0.0f, 40.0f, 0.0f},
                                {0.0f, 70.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
    const std::vector<std::uint8_t> file = stalk.build();
    auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
    std::copy(file.begin(), file.end(), image);
    plants_->mModelData = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
    plants_->mAnimMgr = item_test::stubAnimMgr(13);
    // No fruit grows again while a test runs.
    plants_->mParms = new Game::ItemPlant::PlantParms();
    plants_->mParms->mPlantParms.mRefill.mValue = 2000.0f;
    insertModels({{"Imomushi", kJoints}});
    mgr_ = make(IM::kType, 4);
    ASSERT_NE(mgr_, nullptr);
    startEffects({182, 183, 184, 462, 463, 465, 466});
    animate(mgr_, motions_);
  }
  void TearDown() override {
    // The enemies let go of the plants before the plants go.
    if (Game::generalEnemyMgr != nullptr) Game::generalEnemyMgr->killAllEnemies();
    delete plants_;
    Game::ItemPlant::mgr = nullptr;
    FamilyTest::TearDown();
  }
  IM::Obj* imomushi(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    return static_cast<IM::Obj*>(bearAt(IM::kType, at));
  }
  // A large plant at the spot bearing `fruit` fruit (at most five).
  Plant* plant(const Vector3f& at, int fruit = 5) {
    auto* p = static_cast<Plant*>(plants_->birth());
    p->init(nullptr);
    p->setPosition(at, false);
    p->mStage = Game::ItemPlant::Item::kLarge;
    p->mFruits.mCount = fruit;
    p->growFruits();
    p->mFruits.mCount = Game::ItemPlant::FruitSlots::kCount;
    p->doAnimation();
    return p;
  }
  // A plant gone with its fruit.
  static void uproot(Plant* p) {
    p->killFruits();
    p->kill(nullptr);
  }
  // The plants' and the enemies' frame.
  void step() {
    plants_->forEach([](Game::ItemPlant::Item& p) { p.doAnimation(); });
    tick();
  }
  int stepUntil(IM::Obj* imo, int id, int n = 600) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (imo->getCurrStateID() == id) return i;
    }
    return -1;
  }
  // Gone at once, without a carcass.
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }
  static Game::EnemyParmsBase::Parms& g(IM::Obj* imo) { return imo->parms()->mGeneral; }
  static IM::Parms::ProperParms& p(IM::Obj* imo) { return imo->proper(); }
  // Out of the ground, crawled to the plant and up its stalk, eating.
  void eatingOn(IM::Obj* imo) {
    ASSERT_GT(stepUntil(imo, ID::kAttack, 900), 0) << "state " << imo->getCurrStateID();
  }

  MotionSet motions_{kMotions, {15, 15, 15, 20, 10, 10, 10, 20, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  Game::ItemPlant::Mgr* plants_ = nullptr;
};

TEST_F(ImomushiTest, ItStaysHiddenWithATuffletWithinFp11OrNoFruitPlantWithinFp09AndDrawsNothingThen) {
  EXPECT_STREQ(mgr_->getName(), "イモムシマネージャ");
  const struct {
    const char* what;
    float plantAt;  // x of the plant (fp09 = 200)
    int fruit;
    float tuffAt;   // x of a tufflet (fp11 = 80), 0 for none
    bool comesOut;
    bool dead = false;  // the plant dead with its fruit on
  } cases[] = {
      {"a tufflet just inside fp11", 150.0f, 5, 75.0f, false},
      {"a tufflet just outside fp11", 150.0f, 5, 85.0f, true},
      {"the plant just outside fp09", 205.0f, 5, 0.0f, false},
      {"the plant just inside fp09", 195.0f, 5, 0.0f, true},
      {"the plant without fruit", 150.0f, 0, 0.0f, false},
      {"the plant dead", 150.0f, 5, 0.0f, false, true},
  };
  for (const auto& c : cases) {
    Plant* fruitPlant = plant(Vector3f(c.plantAt, 0.0f, 0.0f), c.fruit);
    if (c.dead) fruitPlant->setAlive(false);
    Game::Tuff* t = c.tuffAt > 0.0f ? tuff(Vector3f(-c.tuffAt, 0.0f, 0.0f)) : nullptr;
    IM::Obj* imo = imomushi();
    g(imo).mTerritory.mValue = 200.0f;
    g(imo).mPrivateDistance.mValue = 80.0f;
    EXPECT_EQ(imo->getCurrStateID(), ID::kStay) << c.what;
    EXPECT_TRUE(imo->isUnderground()) << c.what;
    markDraws();
    const int out = stepUntil(imo, ID::kAppear, 300);
    if (c.comesOut) {
      // More than 6 s hidden: the 181st frame.
      EXPECT_EQ(out, 181) << c.what;
      EXPECT_EQ(imo->mTargetCreature, fruitPlant) << c.what;
      EXPECT_FALSE(imo->isUnderground()) << c.what;
    } else {
      EXPECT_EQ(out, -1) << c.what;
      EXPECT_TRUE(imo->isUnderground()) << c.what;
      EXPECT_EQ(draws(), 0) << c.what;
    }
    remove(imo);
    if (t != nullptr) t->kill(nullptr);
    fruitPlant->setAlive(true);
    uproot(fruitPlant);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ImomushiTest, ItClimbsSlidingOntoTheStalkAndTakesAFruitAtTheFirstEatKeyAfterFp11ThenFp11Later) {
  Plant* fruitPlant = plant(Vector3f(100.0f, 0.0f, 0.0f));
  IM::Obj* imo = imomushi();
  g(imo).mTerritory.mValue = 300.0f;
  p(imo).mTranslateLimit.mValue = 0.5f;  // fp90
  p(imo).mEatTime.mValue = 1.2f;         // fp11
  ASSERT_GT(stepUntil(imo, ID::kClimb, 900), 0);
  // The model slides onto the stalk at most fp90 a frame in x and z.
  auto modelX = [imo] { return imo->mModel->mModel->mBaseMtx[0][3]; };
  float lastX = modelX();
  float largestStep = 0.0f;
  int climbing = 0;
  while (imo->getCurrStateID() == ID::kClimb && climbing < 600) {
    step();
    ++climbing;
    largestStep = std::fmax(largestStep, std::fabs(modelX() - lastX));
    lastX = modelX();
  }
  EXPECT_GT(largestStep, 0.45f);
  EXPECT_LE(largestStep, 0.5f + 1e-4f);
  ASSERT_EQ(imo->getCurrStateID(), ID::kAttack);
  EXPECT_EQ(imo->mStickTarget, fruitPlant);
  EXPECT_GT(imo->mPosition.y, 90.0f) << "on top of the stalk";
  // Each eating key as the state takes it (the frame after the key): how
  // long after the start it came, and whether a fruit went.
  std::vector<int> keys;
  std::vector<int> eaten;
  bool keyPending = false;
  int fruit = fruitPlant->getFruitCount();
  for (int frame = 1; frame <= 150 && imo->getCurrStateID() == ID::kAttack; ++frame) {
    step();
    if (keyPending) {
      keys.push_back(frame);
      EXPECT_GE(emitters(182) + emitters(183), 1) << "every eating key shows the bite";
      if (fruitPlant->getFruitCount() < fruit) eaten.push_back(frame);
    }
    EXPECT_EQ(fruitPlant->getFruitCount() < fruit, keyPending && !eaten.empty() && eaten.back() == frame) << frame;
    fruit = fruitPlant->getFruitCount();
    keyPending = imo->mKeyEvent->mPending && imo->mKeyEvent->mType == 2;
  }
  ASSERT_GE(keys.size(), 5u);
  ASSERT_GE(eaten.size(), 2u);
  // The first key after more than fp11 (36 frames), then the first more
  // than fp11 after that.
  auto firstAfter = [&keys](int frames) {
    for (int k : keys) {
      if (k > frames) return k;
    }
    return -1;
  };
  EXPECT_EQ(eaten[0], firstAfter(36));
  EXPECT_EQ(eaten[1], firstAfter(eaten[0] + 36));
  EXPECT_GT(eaten[0], keys[0]) << "keys before it only show the bite";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ImomushiTest, OffThePlantItFallsByWhatHappened) {
  const struct {
    const char* what;
    int cause;  // 0 the plant dies, 1 its own death, 2 the plant is hit
    int falls;
    int after;
  } cases[] = {
      {"the plant dies", 0, ID::kFallMove, ID::kGoHome},
      {"its own death", 1, ID::kFallDive, ID::kDead},
      {"the plant is shaken", 2, ID::kFallDive, ID::kGoHome},
  };
  for (const auto& c : cases) {
    Plant* fruitPlant = plant(Vector3f(60.0f, 0.0f, 0.0f));
    IM::Obj* imo = imomushi();
    g(imo).mTerritory.mValue = 300.0f;
    eatingOn(imo);
    if (c.cause == 0) {
      fruitPlant->setAlive(false);
    } else if (c.cause == 1) {
      imo->mLife = 0.0f;
    } else {
      fruitPlant->addDamage(1.0f);
      EXPECT_EQ(imo->getCurrStateID(), c.falls) << c.what << ": at once";
    }
    step();
    EXPECT_EQ(imo->getCurrStateID(), c.falls) << c.what;
    EXPECT_FALSE(imo->isStickTo()) << c.what;
    EXPECT_EQ(imo->mTargetCreature, nullptr) << c.what;
    EXPECT_GT(stepUntil(imo, c.after, 300), 0) << c.what << ": state " << imo->getCurrStateID();
    EXPECT_LT(imo->mPosition.y, 25.0f) << c.what;
    if (imo->isAlive()) remove(imo);
    uproot(fruitPlant);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ImomushiTest, TheSearchDrawsOnlyAmongTheFirst32QualifyingPlants) {
  IM::Obj* imo = imomushi();
  g(imo).mTerritory.mValue = 500.0f;
  // One bare plant first, then 33 bearing one fruit each.
  plant(Vector3f(10.0f, 0.0f, 0.0f), 0);
  std::vector<Plant*> bearing;
  for (int i = 0; i < 33; ++i) bearing.push_back(plant(Vector3f(static_cast<float>(i * 10), 0.0f, 30.0f), 1));
  ASSERT_EQ(bearing.back()->getFruitCount(), 1);
  const struct {
    int draw;
    int picked;
  } cases[] = {{0, 0}, {enemy_test::drawAt(0.5), 16}, {32767, 31}};
  for (const auto& c : cases) {
    enemy_test::scriptNextDraw(c.draw);
    markDraws();
    EXPECT_EQ(imo->findFruitPlant(), bearing[c.picked]) << c.draw;
    EXPECT_EQ(draws(), 1);
  }
}

TEST_F(ImomushiTest, EndEventsWithNoNextStatePlayTheMotionAgain) {
  const int states[] = {ID::kMove, ID::kGoHome, ID::kClimb, ID::kAttack, ID::kWait};
  Plant* fruitPlant = plant(Vector3f(100.0f, 0.0f, 0.0f));
  for (int id : states) {
    IM::Obj* imo = imomushi(Vector3f(-200.0f, 0.0f, 0.0f));
    g(imo).mTerritory.mValue = 500.0f;
    imo->mHomePosition = Vector3f(-400.0f, 0.0f, 0.0f);
    if (id == ID::kWait) {
      // Waiting on a plant whose last fruit is gone.
      fruitPlant->killFruits();
    }
    if (id == ID::kClimb || id == ID::kAttack || id == ID::kWait) imo->mPosition = Vector3f(95.0f, 0.0f, 0.0f);
    imo->mTargetCreature = fruitPlant;
    imo->mFsm->transit(imo, id, nullptr);
    step();
    imo->finishMotion();
    kit().captureReports();
    kit().reports().clear();
    int ticks = 0;
    while (ticks < 60 && kit().reports().empty()) {
      step();
      ++ticks;
    }
    EXPECT_EQ(imo->getCurrStateID(), id) << id;
    const std::string name = imo->mFsm->getCurrName(imo);
    EXPECT_NE(kit().reports().find("state " + name + " ended its motion with no next state"), std::string::npos)
        << id << ": " << kit().reports();
    remove(imo);
  }
}

TEST_F(ImomushiTest, InThePictureBookTheThirdComesOutOneToOneAndAHalfSecondsAfterTheStart) {
  Game::gameSystem->mMode = Game::kModePictureBook;
  imomushi(Vector3f(-100.0f, 0.0f, 0.0f));
  imomushi(Vector3f(100.0f, 0.0f, 0.0f));
  const struct {
    int draw;
    int frames;
  } cases[] = {{0, 31}, {32767, 45}};
  for (const auto& c : cases) {
    enemy_test::scriptNextDraw(c.draw);
    IM::Obj* third = imomushi(Vector3f(0.0f, 0.0f, 100.0f));
    ASSERT_EQ(third, &static_cast<IM::Mgr*>(mgr_)->mObjects[2]);
    EXPECT_EQ(third->getCurrStateID(), ID::kZukanStay);
    EXPECT_EQ(stepUntil(third, ID::kZukanAppear, 60), c.frames) << c.draw;
    ASSERT_GT(stepUntil(third, ID::kZukanMove, 30), 0);
    const float dx = third->mBookTarget.x - third->mHomePosition.x;
    const float dz = third->mBookTarget.z - third->mHomePosition.z;
    const float radius = std::sqrt(dx * dx + dz * dz);
    EXPECT_GE(radius, 50.0f);
    EXPECT_LE(radius, 200.0f);
    remove(third);
  }
}

TEST_F(ImomushiTest, AModelWithoutOneOfItsThreeJointsStopsTheLoadWhereThatJointIsLookedUp) {
  const struct {
    const char* joint;
    const char* where;
  } cases[] = {{"headjnt", "plugProjectEskelinU/Imomushi:63 T2Assert"},
               {"koshi1jnt", "plugProjectEskelinU/Imomushi:65 T2Assert"},
               {"imomushi", "plugProjectEskelinU/Imomushi:67 T2Assert"}};
  for (const auto& c : cases) {
    dropEnemies();
    std::vector<std::string> joints;
    for (const std::string& j : kJoints) {
      if (j != c.joint) joints.push_back(j);
    }
    insertModels({{"Imomushi", joints}});
    panics_.messages().clear();
    general()->addEnemyNum(IM::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    EXPECT_EQ(panics_.onlyWhere(), c.where) << c.joint;
  }
}

}  // namespace
