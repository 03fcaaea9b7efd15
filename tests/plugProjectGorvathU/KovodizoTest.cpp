// The Kovodizo family as the game runs it: the kinds from the factory on
// a flat floor with a captain and tuffs, their test motions stepping the
// key events the states wait for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Interaction.h"
#include "Game/Kovodizo.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace KB = Game::KovodizoBase;
namespace ID = Game::KovodizoBase::StateID;

// The order and names follow the model file the fixture inserts. The last test-model table shows
// what hangs on them: without "ago" or "kamu" the kind reports a missing joint, while without
// "asiL" and "asiR" it merely gets no walking smoke.
const std::vector<std::string> kJoints = {"root", "ago", "kamu", "asiL", "asiR"};

// The idle's first key carries its length (40) for the random start.
constexpr const char* kMotionList =
    "9\n"
    "bite bite.bck 10 2 15 3 -1\n"
    "dead dead.bck -1\n"
    "flick flick.bck 8 2 12 3 -1\n"
    "walk walk.bck 0 0 19 1 -1\n"
    "press press.bck -1\n"
    "carcass carcass.bck -1\n"
    "idle idle.bck 40 9 0 0 5 2 39 1 -1\n"
    "turn turn.bck 0 0 11 1 -1\n"
    "empty empty.bck -1\n";

// A section that records the countdown timers it is asked for.
struct TimerSection : public Game::BaseGameSection {
  explicit TimerSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  // Answers with the id last enabled, so game code that asks before starting a timer sees its own
  // earlier request. Zero stands for none enabled yet.
  int getTimerId() override { return mTimerId; }
  // std::to_string prints a float with six decimals, so five seconds on timer 3 is recorded as
  // "5.000000/3".
  void enableTimer(float seconds, int id) override {
    mTimers.push_back(std::to_string(seconds) + "/" + std::to_string(id));
    mTimerId = id;
  }
  int mTimerId = 0;
  std::vector<std::string> mTimers;
};

class KovodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Kovodizo", kJoints}});
  }
  // Registers every count before the one allocation, since the managers looked up afterwards for
  // their motions come from it. Counts are narrowed to a byte, so keep them below 256. A test that
  // wants a different model calls dropEnemies before coming here again.
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) animate(general()->getEnemyMgr(kind.first), motions_);
  }
  // The cast is unchecked: type must be a kind built on KB::Obj, here 1, 44 or 45, and makeKinds
  // must have run for it.
  KB::Obj* kovodizo(Vector3f at = Vector3f(0.0f, 20.0f, 0.0f), int type = 1) {
    return static_cast<KB::Obj*>(bearAt(type, at));
  }
  static const Game::EnemyParmsBase::Parms& g(KB::Obj* k) { return k->parms()->mGeneral; }
  // Forces the state machine directly, skipping whatever would normally lead to that state, so a
  // test can start in the middle of the behaviour.
  static void go(KB::Obj* k, int id, void* arg = nullptr) { k->mFsm->transit(k, id, arg); }

  // Frame counts in the order of the motion list: bite 30, dead 20, flick 20, walk 20, press 15,
  // carcass 10, idle 40, turn 12, empty 20. They must cover the keys: the idle's last key sits at
  // 39, the walk's at 19 and the turn's at 11.
  MotionSet motions_{kMotionList, {30, 20, 20, 20, 15, 10, 40, 12, 20}};
};

TEST_F(KovodizoTest, EachIdleStartsAtItsOwnRandomFrameAndTheWaitTurnsOrWalksByTheTargetsAngle) {
  makeKinds({{1, 8}});
  // A set drops equal values, so four entries at the end prove four different start frames.
  std::set<float> frames;
  for (int i = 0; i < 4; ++i) {
    markDraws();
    KB::Obj* k = kovodizo(Vector3f(-1500.0f + 1000.0f * i, 20.0f, 1500.0f));
    EXPECT_EQ(draws(), 2) << "the birth and the initialisation each enter Wait with one draw";
    EXPECT_EQ(k->getCurrStateID(), ID::kWait);
    EXPECT_EQ(k->getCurrAnimIndex(), KB::Motion::kIdle);
    EXPECT_GE(k->getMotionFrameInt(), 0.0f);
    EXPECT_LT(k->getMotionFrameInt(), 40.0f);
    frames.insert(k->getMotionFrameInt());
  }
  EXPECT_EQ(frames.size(), 4u) << "no two idle in step";

  const struct {
    const char* name;
    float degrees;  // where the captain stands from the face direction
    int next;
  } cases[] = {{"ahead", 0.0f, ID::kWalk},
               {"within fp03", 80.0f, ID::kWalk},
               {"beyond fp03", 100.0f, ID::kTurn},
               {"within fp03 on the other side", -80.0f, ID::kWalk},
               {"beyond fp03 on the other side", -100.0f, ID::kTurn},
               {"behind", 180.0f, ID::kTurn}};
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  float x = -1500.0f;
  for (const auto& c : cases) {
    KB::Obj* k = kovodizo(Vector3f(x, 20.0f, -1500.0f));
    const float a = c.degrees * 3.1415927f / 180.0f;
    // The angle is measured from +z, the direction a newborn faces: 0 degrees puts the captain at
    // z + 150, and 80 degrees about 148 to the side and 26 ahead. He is moved before the first
    // tick, so the wait never sees his previous place.
    navi->setPosition(Vector3f(x + 150.0f * sinByTable(a), 20.0f, -1500.0f + 150.0f * cosByTable(a)), false);
    x += 600.0f;
    int seen = -1;
    // Sixty ticks outlast the 40-frame idle, so the random start frame cannot decide the outcome.
    // The loop stops at the first state other than Wait, before a later change could overwrite it.
    for (int i = 0; i < 60 && seen < 0; ++i) {
      tick();
      if (k->getCurrStateID() != ID::kWait) seen = k->getCurrStateID();
    }
    EXPECT_EQ(seen, c.next) << c.name;
    EXPECT_EQ(k->mTargetCreature, navi) << c.name;
    // The four idlers from above stay alive, and six more would exceed the eight allocated.
    // Removing each one after its case keeps at most five in use.
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    k->kill(&quiet);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(KovodizoTest, BeforeDemoFlag35ItTurnsAndBitesButNeverMoves) {
  makeKinds({{1, 2}});
  Game::Navi* navi = captain(0, Vector3f(0.0f, 20.0f, 150.0f));
  // The order matters: the demo flag stays set once raised, so the run without it has to come
  // first.
  for (bool flag : {false, true}) {
    if (flag) Game::playData->setDemoFlag(35);
    KB::Obj* k = kovodizo(Vector3f(0.0f, 20.0f, 0.0f));
    go(k, ID::kWalk);
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(k->getCurrStateID(), ID::kWalk) << flag;
    EXPECT_EQ(k->mTargetCreature, navi) << flag;
    if (flag) {
      EXPECT_GT(k->getPosition().z, 5.0f) << "with the flag it walks";
    } else {
      EXPECT_FLOAT_EQ(k->getPosition().z, 0.0f) << "no flag: its velocity is cleared every frame";
      EXPECT_FLOAT_EQ(k->mVelocity.z, 0.0f);
    }
    k->kill(nullptr);
  }
}

TEST_F(KovodizoTest, ALandingTuffPressesALivingUnpetrifiedKovodizoFlat) {
  makeKinds({{1, 4}});
  Game::Tuff* lander = tuff(Vector3f(0.0f, 40.0f, 0.0f));
  // Far off in the corner, so that he serves as a source of the press without standing near the
  // enemies.
  Game::Navi* navi = captain(0, Vector3f(2000.0f, 20.0f, 2000.0f));
  const struct {
    const char* name;
    Game::Creature* source;
    bool petrified;
    bool pressed;
  } cases[] = {{"a tuff", lander, false, true},
               {"a tuff on stone", lander, true, false},
               {"a captain", navi, false, false}};
  float x = -1000.0f;
  for (const auto& c : cases) {
    KB::Obj* k = kovodizo(Vector3f(x, 20.0f, 0.0f));
    x += 1000.0f;
    if (c.petrified) k->mFlagsA |= Game::EnemyFlagA::kPetrified;
    Game::InteractPress press(c.source, 10.0f, nullptr);
    EXPECT_EQ(k->stimulate(press), c.pressed) << c.name;
    if (!c.pressed) {
      EXPECT_GT(k->mLife, 0.0f) << c.name;
      // A refused press must leave the life alone, and the pressed states below do not apply.
      continue;
    }
    // Checked before a tick: the press itself empties the life and changes the state, not a later
    // update.
    EXPECT_FLOAT_EQ(k->mLife, 0.0f) << c.name;
    EXPECT_EQ(k->getCurrStateID(), ID::kPress) << c.name;
    EXPECT_EQ(k->getCurrAnimIndex(), KB::Motion::kPressed) << c.name;
    EXPECT_GT(tickUntil(k, ID::kDemo, 30), 0) << c.name;
    EXPECT_EQ(k->getCurrAnimIndex(), KB::Motion::kCarcass) << c.name << ": the carcass";
  }
}

TEST_F(KovodizoTest, ABiteThatHitsACaptainButSwallowsNothingIsAnEmptyBite) {
  makeKinds({{1, 1}});
  KB::Obj* k = kovodizo();
  // The captain stands in the bite's reach; only a swallowed tuff counts.
  captain(0, Vector3f(0.0f, 20.0f, 30.0f));
  go(k, ID::kAttack);
  // Twelve ticks end between key 2 at frame 10 and key 3 at frame 15, while the 30-frame bite
  // would still be playing if it had not been replaced.
  for (int i = 0; i < 12; ++i) tick();  // past key 2 at frame 10
  EXPECT_EQ(k->getCurrAnimIndex(), KB::Motion::kEmptyBite);
}

TEST_F(KovodizoTest, WalkingWithoutATargetFlicksWhileHurtAndOtherwiseTurnsHome) {
  makeKinds({{1, 2}});
  // Without this flag the walk's velocity is cleared every frame, as the test above shows.
  Game::playData->setDemoFlag(35);
  const struct {
    float instant;
    int next;
  } cases[] = {{0.0f, ID::kTurnToHome}, {0.2f, ID::kFlick}};
  float x = -500.0f;
  for (const auto& c : cases) {
    KB::Obj* k = kovodizo(Vector3f(x, 20.0f, 0.0f));
    // Home lies 150 away, so the enemy is not already there. No captain or tuff is created, which
    // leaves it without a target.
    k->mHomePosition = Vector3f(x, 20.0f, 150.0f);
    x += 1000.0f;
    go(k, ID::kWalk);
    // Written after the transition, so the value is in place when the walk state first updates.
    k->mInstantDamage = c.instant;
    int seen = -1;
    for (int i = 0; i < 40 && seen < 0; ++i) {
      tick();
      if (k->getCurrStateID() != ID::kWalk) seen = k->getCurrStateID();
    }
    EXPECT_EQ(seen, c.next) << c.instant;
  }
}

TEST_F(KovodizoTest, TheFirstDeathBeforeDemoFlag37StartsTheFiveSecondTimerOnce) {
  makeKinds({{1, 6}});
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new TimerSection(heap);
  // Puts the former heap back as current, so the enemies born below do not allocate from the
  // section's heap.
  QKRHeap::makeCurrent(previous);
  Game::gameSystem->mSection = section;
  auto die = [&](float x) {
    KB::Obj* k = kovodizo(Vector3f(x, 20.0f, 0.0f));
    // Empties the life directly, with no hit involved; the 60 ticks leave room for the 20-frame
    // death motion.
    k->mLife = 0.0f;
    EXPECT_GT(tickUntil(k, ID::kDemo, 60), 0);
    EXPECT_EQ(k->getCurrAnimIndex(), KB::Motion::kCarcass) << "killed in its first frame of Demo";
    return k;
  };
  die(-1000.0f);
  die(0.0f);
  // The first death finds timer id 0 and starts timer 3; the second finds 3 already set and adds
  // no entry.
  EXPECT_EQ(section->mTimers, (std::vector<std::string>{"5.000000/3"})) << "timer 3 runs: not again";
  // Cleared so that a running timer cannot be the reason for the next silence: demo flag 37 alone
  // must prevent it.
  section->mTimerId = 0;
  Game::playData->setDemoFlag(37);
  die(1000.0f);
  EXPECT_EQ(section->mTimers.size(), 1u) << "after demo flag 37 no timer";
  // The game system must let go of the section before it is deleted, or it would keep a dangling
  // pointer.
  Game::gameSystem->mSection = nullptr;
  delete section;
}

TEST_F(KovodizoTest, TheThreeKindsShareOneModelAndNeedTheJawAndTheMouth) {
  makeKinds({{1, 1}, {44, 1}, {45, 1}});
  const struct {
    int type;
    const char* name;
  } kinds[] = {{1, "赤コチャッピーマネージャ"}, {44, "青コチャッピーマネージャ"}, {45, "黄コチャッピーマネージャ"}};
  Q3DModelData* shared = general()->getEnemyMgr(1)->mModelData;
  ASSERT_NE(shared, nullptr);
  for (const auto& k : kinds) {
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(k.type);
    ASSERT_NE(mgr, nullptr) << k.type;
    EXPECT_STREQ(mgr->getName(), k.name);
    // Compares pointers, not contents: the three managers must hold the very same model data.
    EXPECT_EQ(mgr->mModelData, shared) << k.type;
    EXPECT_EQ(mgr->getEnemy(0)->getEnemyTypeID(), k.type);
    EXPECT_NE(mgr->getEnemy(0)->getWalkSmokeEffectMgr(), nullptr) << "both feet: walking smoke";
  }
  EXPECT_EQ(panics_.only(), "");

  const struct {
    std::vector<std::string> joints;
    const char* panic;
  } models[] = {{{"root", "ago", "kamu"}, ""}, {{"root", "kamu"}, "no joint \"ago\"\n"},
                {{"root", "ago"}, "no joint \"kamu\"\n"}};
  for (const auto& m : models) {
    // The enemies of the previous model go first, so the kind is built anew from the model
    // inserted next.
    dropEnemies();
    insertModels({{"Kovodizo", m.joints}});
    panics_.messages().clear();
    makeKinds({{1, 1}});
    KB::Obj* k = kovodizo();
    const auto& reports = panics_.messages();
    // Compares the first report alone; later ones may follow from the same missing joint.
    EXPECT_EQ(reports.empty() ? std::string() : std::string(reports.front()), m.panic) << m.joints.size();
    if (m.panic[0] == '\0') {
      EXPECT_EQ(k->getWalkSmokeEffectMgr(), nullptr) << "no feet: no walking smoke";
    }
    panics_.messages().clear();
  }
}

TEST_F(KovodizoTest, EachKindRecordsItsOwnBodyTextureIntoItsOwnBodyMaterialList) {
  // The shared model's one material, textured, named "lambert4".
  test_support::Q3DModelWriter writer;
  writer.joints = static_cast<std::uint16_t>(kJoints.size());
  writer.joint_names = kJoints;
  writer.material_names = {"lambert4"};
  writer.textures = true;
  writer.tex_coords = true;
  kit().insertDisc({{"/enemy/data/Kovodizo/model.szs", modelFile(writer)}});
  makeKinds({{1, 1}, {44, 1}});
  KB::Obj* red = kovodizo(Vector3f(0.0f, 20.0f, 0.0f), 1);
  KB::Obj* blue = kovodizo(Vector3f(100.0f, 20.0f, 0.0f), 44);
  ASSERT_NE(red->mModel->mModel->getShapePacket(0)->mDisplayList, nullptr) << "lambert4 gets a difference list";
  EXPECT_EQ(red->mModel->mModel->getShapePacket(0)->mDiffFlag, 0x4020000u);
  // Two different fill bytes make the images distinguishable, so a recording with the wrong kind's
  // image would show.
  static_cast<Game::Kovodizo::Mgr*>(general()->getEnemyMgr(1))->mBody = enemy_test::textureImage(0x11);
  static_cast<Game::BlueKovodizo::Mgr*>(general()->getEnemyMgr(44))->mBody = enemy_test::textureImage(0x77);

  // Each object patches the shared table with its kind's image before it
  // is drawn; its own packet keeps what it recorded.
  red->changeMaterial();
  // Held by value, so a later recording cannot alter what is compared.
  const std::vector<std::uint8_t> redList = enemy_test::firstShapeDiffList(red);
  blue->changeMaterial();
  const std::vector<std::uint8_t> blueList = enemy_test::firstShapeDiffList(blue);
  EXPECT_NE(redList, blueList);
  EXPECT_EQ(enemy_test::firstShapeDiffList(red), redList) << "the blue one's recording leaves the red one's list alone";
  // The shared table now carries the blue image. Getting the same bytes again proves that the red
  // one patches its own image back in before recording.
  red->changeMaterial();
  EXPECT_EQ(enemy_test::firstShapeDiffList(red), redList);

  // Another material name: no difference list, nothing recorded.
  dropEnemies();
  writer.material_names = {"lambert5"};
  kit().insertDisc({{"/enemy/data/Kovodizo/model.szs", modelFile(writer)}});
  makeKinds({{1, 1}});
  KB::Obj* plain = kovodizo();
  EXPECT_EQ(plain->mModel->mModel->getShapePacket(0)->mDisplayList, nullptr);
  // With no display list to record into, the call must pass without a panic.
  plain->changeMaterial();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
