// The Tank family as the game runs it: born by the factory, it turns,
// breathes its jet to the first wall and hurts what stands inside it,
// shakes off and dies; the water and fire kinds' effects, textures and
// sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/Ftank.h"
#include "Game/Tuff.h"
#include "Game/TuffState.h"
#include "Game/Tank.h"
#include "Game/Wtank.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "efx/efxEnemyFamily.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/LoadResource.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::FlatMap;
using enemy_test::MotionSet;
namespace TK = Game::Tank;
namespace ID = Game::Tank::StateID;

// Death (key 2 at 3), the walk and turn loops, the shake-off (key 2 at
// 5), the attack (the jet from key 2 at 4 to its end at 40), the wait
// and the carcass.
constexpr const char* kMotions =
    "7\n"
    "dead d.bck 3 2 -1\n"
    "walk w.bck 0 0 19 1 -1\n"
    "flick f.bck 5 2 -1\n"
    "attack a.bck 4 2 -1\n"
    "turn t.bck 0 0 11 1 -1\n"
    "wait i.bck -1\n"
    "carcass c.bck -1\n";

// What the logging kind's operations were asked, in order, and what it
// breathed on.
std::vector<std::string> gCalls;
// These logs are globals because the tanks are built inside their manager, where a test cannot
// hand them a recorder. SetUp empties them.
std::vector<Game::Creature*> gBreathed;
// -1 stands for no cut asked since SetUp, a value that a real distance cannot take.
float gCut = -1.0f;

// A kind whose eleven operations only log (type 24, the family's own).
struct LoggedTank : TK::Obj {
  // The call is made in this constructor, so it reaches the logging override, and one line appears
  // per tank when the manager allocates, before any birth.
  LoggedTank() { createEffect(); }
  // Left out of the log on purpose of the count: the expected call lists do not contain it.
  void changeMaterial() override {}
  static void note(const char* name) { gCalls.emplace_back(name); }
  void createEffect() override { note("createEffect"); }
  void setupEffect() override { note("setupEffect"); }
  void startEffect() override { note("startEffect"); }
  void finishEffect() override { note("finishEffect"); }
  void killEffect() override { note("killEffect"); }
  void effectDrawOn() override { note("effectDrawOn"); }
  void effectDrawOff() override { note("effectDrawOff"); }
  // Accepting every creature makes the log show exactly whom the family's jet test let through.
  bool interactBreath(Game::Creature* creature) override {
    note("interactBreath");
    gBreathed.push_back(creature);
    return true;
  }
  void setEffectCutDistance(float distance) override {
    note("setEffectCutDistance");
    gCut = distance;
  }
  void startAttackSe() override { note("startAttackSe"); }
  void keepBreathSe() override { note("keepBreathSe"); }
};

struct LoggedMgr : TK::Mgr {
  LoggedMgr(int objects, std::uint8_t modelType) : TK::Mgr(objects, modelType) {}
  // At least one tank is made even for a count of zero. Building the array runs the constructors,
  // which write to gCalls.
  void doAlloc(int count) override { mObjs = new LoggedTank[count > 0 ? count : 1]; }
  Game::EnemyBase* doGetEnemy(int index) override { return &mObjs[index]; }
  void createParms() override { init(new TK::Parms()); }
  // The logging kind has no texture of its own, so its tests do not depend on the ones on the
  // disc.
  void* getChangeTexture() override { return nullptr; }
  LoggedTank* mObjs = nullptr;
};

template <class M>
Game::EnemyMgrBase* makeMgr(int objects, std::uint8_t modelType) {
  // The creator table takes plain functions, so each manager type gets its own instance of this
  // template. M needs a constructor taking the count and the model type.
  return new M(objects, modelType);
}

class TankTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The logs are emptied before any manager exists, because building the tanks already writes to
    // them.
    gCalls.clear();
    gBreathed.clear();
    gCut = -1.0f;
    // The cells cover 2000 each way from the origin. Places used by the tests, up to 1900, have to
    // stay inside this square.
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
    if (LoadResource::gLoadResourceMgr == nullptr) new LoadResource::Mgr();
    // The creators must be in the table before makeKinds allocates. The fire tests put the real
    // fire manager in with useFireKind first.
    Game::GeneralEnemyMgr::setCreator(TK::kType, &makeMgr<LoggedMgr>);
    Game::GeneralEnemyMgr::setCreator(Game::Wtank::kType, &makeMgr<Game::Wtank::Mgr>);
  }
  void TearDown() override {
    for (Game::Tuff* t : mouthed_) {
      // The tuffs point at mouth_, a member of this fixture, without a real hold on it. The links
      // are cut before the family's teardown, so nothing there follows them.
      t->mStickTarget = nullptr;
      t->mStickPart = nullptr;
    }
    FamilyTest::TearDown();
  }
  // The disc with the shared model and both kinds' textures, but for the
  // one left out or the one given its own file.
  void insertDisc(const char* omitted = nullptr, const char* altered = nullptr, std::vector<std::uint8_t> file = {}) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra;
    for (const char* path : {Game::Wtank::kTexturePath, Game::Ftank::kTexturePath}) {
      // This compares pointers, not text. It works because the tests pass the kTexturePath
      // constants themselves; an equal string held elsewhere would match neither this test nor the
      // one below.
      if (path == omitted) continue;
      extra.emplace_back(path, path == altered ? file : enemy_test::skinFile(0x5A));
    }
    // "hoppe" is the joint the tanks take their mouth from, so it must be in the list.
    insertModels({{"Tank", {"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"}}}, {{"Tank", "mat_dokkuri_main"}},
                 std::move(extra));
  }
  // The kinds' managers (type, count) with the motions.
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    insertDisc();
    for (const auto& [type, count] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    // The order is fixed: the disc must hold the model and textures, and the counts must be
    // announced, before allocation. The managers that animate needs exist only after it.
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) animate(general()->getEnemyMgr(kind.first), motions_);
  }
  TK::Obj* tank(int type = TK::kType, const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), float faceDir = 0.0f) {
    return static_cast<TK::Obj*>(bearAt(type, at, faceDir));
  }
  static const Game::EnemyParmsBase::Parms& g(TK::Obj* t) { return t->parms()->mGeneral; }
  static Game::EnemyParmsBase::Parms& setParms(TK::Obj* t) { return t->parms()->mGeneral; }
  static void go(TK::Obj* t, int id) { t->mFsm->transit(t, id, nullptr); }
  // No tick runs between moving a creature and asking the tank about it, so the creature's cell is
  // brought up to date by hand.
  void place(Game::Creature* c, const Vector3f& at) {
    c->setPosition(at, false);
    c->updateCell();
  }
  // The key event of this tick, as the animation step leaves it.
  static void key(TK::Obj* t, int type) {
    t->mKeyEvent->mType = type;
    t->mKeyEvent->mPending = 1;
  }
  // A tuff held in some mouth (being swallowed).
  Game::Tuff* swallowed(const Vector3f& at, Game::EnemyBase* holder) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    t->mStickTarget = holder;
    t->mStickPart = &mouth_;
    // Remembered so that TearDown can undo the links to mouth_.
    mouthed_.push_back(t);
    return t;
  }
  // gCalls with runs of one name folded into "name xN".
  static std::string calls() {
    // Folding keeps long breaths readable: five calls of keepBreathSe in a row become
    // "keepBreathSe x5". Only neighbours are folded, so the order of the operations is kept.
    std::string out;
    for (std::size_t i = 0; i < gCalls.size();) {
      std::size_t j = i;
      while (j < gCalls.size() && gCalls[j] == gCalls[i]) ++j;
      out += gCalls[i] + (j - i > 1 ? " x" + std::to_string(j - i) : "") + "\n";
      i = j;
    }
    return out;
  }

  // The seven lengths follow the order of the motions in kMotions, and the last loop keys, at 19
  // and 11, fall on the final frames of the walk's 20 and the turn's 12.
  MotionSet motions_{kMotions, {10, 20, 10, 40, 12, 10, 10}};
  Game::MouthCollPart mouth_;
  std::vector<Game::Tuff*> mouthed_;
};

// One exec of the family's state with the given key event pending (-1:
// none), the mouth held where the test put it.
void step(TK::Obj* t, int keyType = -1) {
  // The event lasts for this one exec and is taken back afterwards, so that a later step without a
  // key does not see it again. No full tick runs, so neither the animation nor the collision moves
  // anything in between.
  t->mKeyEvent->mPending = keyType >= 0 ? 1 : 0;
  t->mKeyEvent->mType = keyType;
  t->mFsm->exec(t);
  t->mKeyEvent->mPending = 0;
}

TEST_F(TankTest, TheKindOperationsServeABreathThatAWallStopsInTheFamilysOrder) {
  makeKinds({{TK::kType, 1}});
  EXPECT_EQ(calls(), "createEffect\n") << "the kind's constructor makes its effect";
  // The line from the constructor is dropped, so that the next check sees only what the birth
  // itself asks for.
  gCalls.clear();
  TK::Obj* t = tank();
  ASSERT_NE(t, nullptr) << panics_.only();
  EXPECT_EQ(calls(), "setupEffect\n") << "at birth";
  EXPECT_EQ(t->getCurrStateID(), ID::kWait);
  EXPECT_NE(t->mMouthJoint, nullptr) << "\"hoppe\"";
  setParms(t).mAttackRange.mValue = 150.0f;    // fp20
  setParms(t).mAttackHitRange.mValue = 20.0f;  // fp22
  setParms(t).mSightDistance.mValue = 300.0f;  // fp12
  // Facing +x from a mouth at (0, 40, 0); a wall at x = 62.5. The jet
  // grows 10 a tick (2 x 1/30 of 150); the sphere traced 10 ahead of it
  // meets the wall on the sixth breath tick, at a length of 50.15.
  t->mFaceDir = kPi / 2.0f;
  t->mMouthPosition = Vector3f(0.0f, 40.0f, 0.0f);
  FlatMap* map = flatMap();
  map->mWall = true;
  map->mWallX = 62.5f;
  // One captain beyond the stopped jet's 50.15 but inside its hit reach
  // of 52.65, one just beyond that.
  Game::Navi* near = captain(0, Vector3f(52.0f, 40.0f, 0.0f));
  Game::Navi* far = captain(1, Vector3f(53.0f, 40.0f, 0.0f));
  near->updateCell();
  far->updateCell();
  gCalls.clear();

  go(t, ID::kAttack);
  // One step without a key comes first: entering the attack plays its sound, but the breath waits
  // for the action key in the next step.
  step(t);
  step(t, TK::kActionKey);
  EXPECT_TRUE(t->mIsBreathing);
  // The jet starts at length 0 and has 40.15 on the fifth of these ticks, so the first five touch
  // nobody. The sixth reaches 50.15, meets the wall and hits the near captain, and so do the
  // seventh and eighth.
  for (int i = 1; i <= 8; ++i) step(t);
  EXPECT_FLOAT_EQ(t->mBreathLimit, t->mBreathRatio) << "the jet keeps the length it had at the wall";
  // The jet has stopped at 150 x 0.33433 = 50.15, so the cut asked for is 55.15.
  EXPECT_NEAR(gCut, 150.0f * t->mBreathRatio + 5.0f, 1e-3f) << "particles cut 5 beyond it";
  // A petrification and a cut-scene while it breathes, then the end.
  t->onStoneStart();
  // With the ratio back at zero, the jet has to grow again after the stone instead of striking at
  // its old length.
  EXPECT_EQ(t->mBreathRatio, 0.0f);
  t->onStoneEnd();
  t->doEffectsSuspend();
  t->doEffectsResume();
  // Two breath ticks follow the restart, at lengths of 0 and 10.15. The near captain at 52 is out
  // of reach of both, so no further hit is logged.
  step(t);
  step(t, SysShape::KeyEvent::kAnimationEnd);
  EXPECT_EQ(t->getCurrStateID(), ID::kChaseTurn) << "a captain in view: never a second attack at once";
  go(t, ID::kDead);
  t->kill(nullptr);

  std::string want = "startAttackSe\nstartEffect\nkeepBreathSe x5\n";
  // The cut distance is asked for once, on the tick that finds the wall, and not again while the
  // limit stands. Within a tick the hit comes before the sound.
  for (int i = 6; i <= 8; ++i) want += std::string(i == 6 ? "setEffectCutDistance\n" : "") + "interactBreath\nkeepBreathSe\n";
  // The stone stops the effect and restarts it; the jet grows again from
  // nothing (no hit on its first tick).
  want += "killEffect\nstartEffect\neffectDrawOff\neffectDrawOn\nkeepBreathSe x2\nfinishEffect\n";
  // The dead state's enter and the kill.
  want += "killEffect x2\n";
  EXPECT_EQ(calls(), want);
  // Three entries for the three ticks at full length. At 53 the other captain is just past the
  // 52.65 the stopped jet reaches.
  EXPECT_EQ(gBreathed, (std::vector<Game::Creature*>{near, near, near})) << "never the one beyond";
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, AFreeJetReachesNothingOnItsFirstTickAndItsFullRangeHalfASecondLater) {
  makeKinds({{TK::kType, 1}});
  TK::Obj* t = tank();
  ASSERT_NE(t, nullptr);
  setParms(t).mAttackRange.mValue = 150.0f;
  FlatMap* map = flatMap();
  const Vector3f ahead(0.0f, 0.0f, 1.0f);
  const Vector3f mouth(0.0f, 40.0f, 0.0f);
  std::vector<float> reach;
  int traces = 0;
  for (int i = 0; i < 18; ++i) {
    // The map counts traces over its whole life, so the count before the call is taken off to get
    // those of this call alone.
    const int before = map->mTraces;
    reach.push_back(t->getBreathReach(ahead, mouth, 150.0f));
    traces += map->mTraces - before;
  }
  EXPECT_EQ(reach[0], 0.0f);
  // After the first call the length is 0.15 plus 10 for every further tick: 10.15 at k = 1 and
  // 140.15 at k = 14. At k = 15 it would be 150.15 and is held at 150.
  for (int k = 1; k < 15; ++k) {
    EXPECT_NEAR(reach[k], 150.0f * (0.001f + static_cast<float>(k) * 2.0f / 30.0f), 1e-3f) << "tick " << k;
  }
  // 15 ticks of 1/30 s after the first: the whole range, and no more
  // traces.
  EXPECT_LT(reach[14], 150.0f);
  EXPECT_EQ(reach[15], 150.0f);
  EXPECT_EQ(reach[17], 150.0f);
  // Eighteen calls make only fifteen traces: once the jet has its full range it no longer looks
  // for a wall.
  EXPECT_EQ(traces, 15);
  EXPECT_EQ(gCut, -1.0f) << "a free jet keeps its cut distance";
}

TEST_F(TankTest, OnlyALiveCaptainOrTargetableTuffStrictlyInsideTheJetIsATargetOrHit) {
  makeKinds({{TK::kType, 2}});
  TK::Obj* t = tank();
  // A second tank far from the jet serves as the one whose mouth holds a tuff later on.
  TK::Obj* other = tank(TK::kType, Vector3f(1500.0f, 20.0f, 1500.0f));
  ASSERT_NE(other, nullptr);
  setParms(t).mAttackRange.mValue = 150.0f;
  setParms(t).mAttackHitRange.mValue = 20.0f;
  t->mFaceDir = 0.0f;  // along +z
  t->mMouthPosition = Vector3f(0.0f, 40.0f, 0.0f);
  Game::Navi* c = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  // The offsets are from the mouth, and every limit is strict: 20 aside, 20 up or down, 150 ahead
  // and 0 at the mouth itself all miss. For the turned cases, 53 along both axes is about 75 along
  // a face of 45 degrees and 0 across it.
  const struct {
    const char* what;
    Vector3f offset;  // from the mouth
    bool target;
    float face = 0.0f;
  } cases[] = {
      {"at the mouth", {0.0f, 0.0f, 0.0f}, false},
      {"just ahead", {0.0f, 0.0f, 0.5f}, true},
      {"exactly at the reach", {0.0f, 0.0f, 150.0f}, false},
      {"just inside the reach", {0.0f, 0.0f, 149.5f}, true},
      {"behind", {0.0f, 0.0f, -10.0f}, false},
      {"sideways exactly fp22", {20.0f, 0.0f, 75.0f}, false},
      {"sideways within", {-19.5f, 0.0f, 75.0f}, true},
      {"above exactly fp22", {0.0f, 20.0f, 75.0f}, false},
      {"below within", {0.0f, -19.5f, 75.0f}, true},
      {"sideways exactly fp22, other side", {-20.0f, 0.0f, 75.0f}, false},
      {"sideways within, other side", {19.5f, 0.0f, 75.0f}, true},
      {"below exactly fp22", {0.0f, -20.0f, 75.0f}, false},
      {"above within", {0.0f, 19.5f, 75.0f}, true},
      {"turned to +x: ahead", {75.0f, 0.0f, 0.0f}, true, kPi / 2.0f},
      {"turned to +x: what was ahead is aside", {0.0f, 0.0f, 75.0f}, false, kPi / 2.0f},
      {"turned to -x: ahead", {-75.0f, 0.0f, 0.0f}, true, kPi * 1.5f},
      {"turned 45 degrees: ahead along its face", {53.0f, 0.0f, 53.0f}, true, kPi / 4.0f},
      {"turned 45 degrees: across its face", {53.0f, 0.0f, -53.0f}, false, kPi / 4.0f},
      {"turned 315 degrees: ahead along its face", {-53.0f, 0.0f, 53.0f}, true, kPi * 1.75f},
  };
  for (const auto& k : cases) {
    t->mFaceDir = k.face;
    place(c, t->mMouthPosition + k.offset);
    // Cleared for every case, or a miss would still show the target of the hit before it.
    t->mTargetCreature = nullptr;
    // With false the call only looks for a target, and it measures by the full range of 150
    // although no breath has begun. Nothing is handed to interactBreath.
    EXPECT_EQ(t->checkBreathTarget(false), k.target) << k.what;
    EXPECT_EQ(t->mTargetCreature, k.target ? c : nullptr) << k.what;
  }
  t->mFaceDir = 0.0f;
  // A dead captain and a tuff being swallowed are neither targets nor hit;
  // a live tuff beside them is hit.
  place(c, t->mMouthPosition + Vector3f(0.0f, 0.0f, 60.0f));
  // The dead captain stands 60 ahead on the axis, where the cases above would count as a target,
  // so only being dead can rule it out.
  c->setAlive(false);
  Game::Tuff* held = swallowed(t->mMouthPosition + Vector3f(5.0f, 0.0f, 70.0f), other);
  EXPECT_FALSE(t->checkBreathTarget(false));
  Game::Tuff* free = tuff(t->mMouthPosition + Vector3f(-5.0f, 0.0f, 80.0f));
  free->updateCell();
  // With true the call strikes what the jet reaches now, so the ratio is set to full. At its
  // starting length the tuff 80 ahead would be missed.
  t->mBreathRatio = 1.0f;  // a full jet
  EXPECT_TRUE(t->checkBreathTarget(true));
  // Exactly one entry: neither the dead captain nor the held tuff 5 to the other side was breathed
  // on.
  EXPECT_EQ(gBreathed, (std::vector<Game::Creature*>{free}));
  (void)held;
}

TEST_F(TankTest, AnAlertTankLooksAllRoundAndOtherwiseOnlyWithinFp13) {
  makeKinds({{TK::kType, 1}});
  TK::Obj* t = tank();
  setParms(t).mAlertTime.mValue = 2.0f;     // fp29
  setParms(t).mSightAngle.mValue = 45.0f;   // fp13
  setParms(t).mSightDistance.mValue = 300.0f;
  // Straight behind a tank facing +z and well within 300, so only the angle of view decides
  // whether it is found.
  Game::Navi* behind = captain(0, Vector3f(0.0f, 20.0f, -100.0f));
  behind->updateCell();
  const float dt = 1.0f / 30.0f;
  const struct {
    const char* what;
    std::uint32_t flags;
    int stuck;
    float timer;
    // Damage, a collision or a stuck tuff sets the timer back to 0, and the tick adds 1/30.
    // Undisturbed, it counts on from 1.0 to 1.0333 but stays at 2.0, where the alert has run out.
    float after;
  } cases[] = {
      {"damaged", Game::EnemyFlagA::kDamaged, 0, 5.0f, dt},
      {"collided", Game::EnemyFlagA::kCollEvent, 0, 5.0f, dt},
      {"a tuff stuck", 0, 1, 5.0f, dt},
      {"nothing, still alert", 0, 0, 1.0f, 1.0f + dt},
      {"nothing, no longer", 0, 0, 2.0f, 2.0f},
  };
  for (const auto& k : cases) {
    // Both flags are taken off before the case's own is put on, so that the case before does not
    // keep the tank alert.
    t->mFlagsA = (t->mFlagsA & ~(Game::EnemyFlagA::kDamaged | Game::EnemyFlagA::kCollEvent)) | k.flags;
    t->mStuckCount = k.stuck;
    t->mAlertTimer = k.timer;
    t->updateAlertTimer();
    EXPECT_FLOAT_EQ(t->mAlertTimer, k.after) << k.what;
    // The limit is strict: a timer equal to fp29 is no longer alert, and the view falls from all
    // round back to 45 degrees.
    const bool alert = k.after < 2.0f;
    EXPECT_EQ(t->getViewAngle(), alert ? 180.0f : 45.0f) << k.what;
    EXPECT_EQ(t->search(), alert ? behind : nullptr) << k.what << ": the captain behind it";
  }
  // The count was set without a tuff behind it, so it goes back to zero before the tank is taken
  // down.
  t->mStuckCount = 0;
}

TEST_F(TankTest, TheEndOfEachMotionDecidesByLifeShakeOffJetAndSearchInThatOrder) {
  makeKinds({{TK::kType, 1}});
  TK::Obj* t = tank();
  setParms(t).mAttackRange.mValue = 150.0f;
  setParms(t).mAttackHitRange.mValue = 20.0f;
  setParms(t).mSightDistance.mValue = 300.0f;
  // A timer can't be below 0, so the view stays at fp13 even in the cases with damage.
  setParms(t).mAlertTime.mValue = 0.0f;  // never alert: the view is fp13
  setParms(t).mSightAngle.mValue = 90.0f;
  setParms(t).mMaxTurnAngle.mValue = 5.0f;
  Game::Navi* c = captain(0, Vector3f(0.0f, 20.0f, 0.0f));
  enum Where { kNobody, kInJet, kInView };
  // A shake-off goes before a target in the jet, and that before one merely in view. An attack is
  // the exception: with a captain still in the jet it goes on to the chase turn. With nobody
  // about, the wait alone draws: 0.2 of 32768 is 6553.6, which lies between the two scripted
  // draws.
  const struct {
    const char* what;
    int state;
    Where where;
    bool shake;
    int draw;  // the wait's scripted draw (-1: none is made)
    int next;
  } cases[] = {
      {"wait, shaken", ID::kWait, kInJet, true, -1, ID::kFlick},
      {"wait, a captain in the jet", ID::kWait, kInJet, false, -1, ID::kAttack},
      {"wait, a captain in view", ID::kWait, kInView, false, -1, ID::kChaseTurn},
      {"wait, nobody, a draw just below 0.2", ID::kWait, kNobody, false, 6553, ID::kWait},
      {"wait, nobody, a draw just above 0.2", ID::kWait, kNobody, false, 6554, ID::kMoveTurn},
      {"moveturn, nobody", ID::kMoveTurn, kNobody, false, -1, ID::kMove},
      {"moveturn, a captain in the jet", ID::kMoveTurn, kInJet, false, -1, ID::kAttack},
      {"attack, a captain in the jet", ID::kAttack, kInJet, false, -1, ID::kChaseTurn},
      {"attack, shaken", ID::kAttack, kNobody, true, -1, ID::kFlick},
      {"flick, nobody", ID::kFlick, kNobody, false, -1, ID::kAttack},
      {"chaseturn, nobody", ID::kChaseTurn, kNobody, false, -1, ID::kWait},
  };
  for (const auto& k : cases) {
    go(t, k.state);
    t->mFaceDir = 0.0f;
    t->mMouthPosition = Vector3f(0.0f, 40.0f, 0.0f);
    // In the jet means 100 straight ahead of the mouth. In view means about 27 degrees aside and
    // 224 away, inside the sight of 300 but too far aside and ahead for the jet. Nobody puts the
    // captain in the far corner, still inside the cells.
    const Vector3f at = k.where == kInJet    ? Vector3f(0.0f, 40.0f, 100.0f)
                        : k.where == kInView ? Vector3f(100.0f, 40.0f, 200.0f)
                                             : Vector3f(1900.0f, 40.0f, -1900.0f);
    place(c, at);
    // Damage of 100 in one tick is enough to make it shake off. It is written for every case, so
    // none is left over from the one before.
    t->mInstantDamage = k.shake ? 100.0f : 0.0f;
    if (k.draw >= 0) enemy_test::scriptNextDraw(k.draw);
    // Counting starts after the case is set up, so draws made while entering the state are left
    // out.
    markDraws();
    step(t, SysShape::KeyEvent::kAnimationEnd);
    EXPECT_EQ(t->getCurrStateID(), k.next) << k.what;
    EXPECT_EQ(draws(), k.draw >= 0 ? 1 : 0) << k.what;
  }
  // Life comes first, whatever else holds.
  go(t, ID::kWait);
  // The shake-off would be due as well, yet the empty life wins.
  t->mInstantDamage = 100.0f;
  t->mLife = 0.0f;
  // No key event is pending here: death does not wait for the end of the motion.
  step(t);
  EXPECT_EQ(t->getCurrStateID(), ID::kDead);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, AMotionEndingWithoutANextStateReplaysItInTheSameState) {
  makeKinds({{Game::Wtank::kType, 1}});
  TK::Obj* t = tank(Game::Wtank::kType);
  ASSERT_NE(t, nullptr) << panics_.only();
  // Any frame but 0 would do. It lets the 0 read below prove that the motion began again.
  t->setMotionFrame(8.0f);
  kit().captureReports();
  // -1 stands for no queued state. The tank must not be left on a finished motion, so the present
  // one is restarted and the case is reported.
  t->mFsm->transitAtMotionEnd(t, -1);
  EXPECT_EQ(t->getCurrStateID(), ID::kWait);
  EXPECT_EQ(t->getCurrAnimIndex(), TK::Motion::kWait);
  EXPECT_EQ(t->getMotionFrameInt(), 0.0f);
  // The whole report is compared, so it also fixes the kind's name and that nothing else was
  // reported.
  EXPECT_EQ(kit().reports(), "Wtank: state wait ended its motion with no next state; the motion plays again\n");
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheWaterKindJetsSplashesDroolsAndSounds) {
  startEffects({438, 439, 440, 441, 442, 443});
  makeKinds({{Game::Wtank::kType, 1}});
  auto* w = static_cast<Game::Wtank::Obj*>(tank(Game::Wtank::kType));
  ASSERT_NE(w, nullptr) << panics_.only();
  EXPECT_NE(static_cast<Game::Wtank::Mgr*>(w->mMgr)->getChangeTexture(), nullptr);
  EXPECT_EQ(w->getEnemyTypeID(), 25);
  go(w, ID::kAttack);
  TSM::EnemyBase* sound = w->getJAIObject();
  ASSERT_NE(sound, nullptr);
  // The sound belongs to entering the attack, before the key that starts the jet.
  EXPECT_EQ(sound->countOf(Game::Wtank::kAttackSe), 1);
  step(w, TK::kActionKey);
  for (std::uint16_t id : {438, 439, 440, 441, 442}) EXPECT_EQ(emitters(id), 1) << id;
  // A limit of 1000 is an uncut jet, far beyond its range. Only a wall brings it lower.
  EXPECT_EQ(w->mJet.mCallBack.mLimit, 1000.0f);
  EXPECT_EQ(w->mJet.mItems[3].mEmitter->mParticleCallBack, &w->mJet.mCallBack);
  step(w);
  step(w);
  // The step with the action key starts the jet without this sound, so just the two steps after it
  // count.
  EXPECT_EQ(sound->countOf(Game::Wtank::kBreathSe), 2) << "every tick of the jet";
  step(w, SysShape::KeyEvent::kAnimationEnd);
  // The jet has let go of its emitter when the attack ends, and the drool takes over in the same
  // step.
  EXPECT_EQ(w->mJet.mItems[0].mEmitter, nullptr) << "faded at the attack's end";
  EXPECT_EQ(emitters(443), 1) << "the drool";
  w->kill(nullptr);
  // The kill ends the drool as well, though it was started after the jet had finished.
  EXPECT_EQ(w->mDrool.mEmitter, nullptr);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheWaterJetCutsItsParticlesBeyondTheWallAndKeepsTenSplashPoints) {
  startEffects({438, 439, 440, 441, 442, 443});
  makeKinds({{Game::Wtank::kType, 1}});
  auto* w = static_cast<Game::Wtank::Obj*>(tank(Game::Wtank::kType));
  ASSERT_NE(w, nullptr) << panics_.only();
  go(w, ID::kAttack);
  step(w, TK::kActionKey);
  // A wall 52.5 along the jet: the particles are cut 57.5 from their
  // emitter.
  w->setEffectCutDistance(52.5f + 5.0f);
  QPAEmitter* e = w->mJet.mItems[1].mEmitter;
  ASSERT_NE(e, nullptr);
  // The cut is measured from this point, so the particles below are placed relative to it.
  const Vector3f origin(e->mGlobalTranslate[0], e->mGlobalTranslate[1], e->mGlobalTranslate[2]);
  const struct {
    float along;
    bool cut;
  } cases[] = {{57.0f, false}, {57.5f, false}, {58.0f, true}};
  // Particles are built by hand and given straight to the callback, without running the particle
  // manager. The limit is strict: exactly 57.5 is kept and 58 is cut.
  for (const auto& k : cases) {
    QPAParticle p{};
    p.mPosition[0] = origin.x;
    p.mPosition[1] = origin.y;
    p.mPosition[2] = origin.z + k.along;
    e->mParticleCallBack->calc(e, &p);
    EXPECT_EQ((p.mFlags & QPAParticle::kDeleteRequest) != 0, k.cut) << k.along;
  }
  // One particle of the three was cut, and it left one splash point.
  ASSERT_EQ(w->mJet.mHit.mCount, 1);
  // Ten more cut particles: nine points join the first, the eleventh is
  // cut but dropped, and nothing past the list is written.
  std::vector<std::uint8_t> after(sizeof w->mDrool);
  // The bytes of the drool are copied now and compared after the list has been overfilled, to show
  // that the extra particle did not spill into it.
  std::memcpy(after.data(), static_cast<const void*>(&w->mDrool), after.size());
  for (int i = 1; i <= 10; ++i) {
    QPAParticle p{};
    // Every particle has its own x, so the stored points show which particle each came from.
    p.mPosition[0] = origin.x + static_cast<float>(i);
    p.mPosition[1] = origin.y;
    p.mPosition[2] = origin.z + 100.0f;
    e->mParticleCallBack->calc(e, &p);
    // A full list must not stop the cutting: the tenth of these leaves no point but is still
    // deleted.
    EXPECT_NE(p.mFlags & QPAParticle::kDeleteRequest, 0u) << i;
  }
  EXPECT_EQ(w->mJet.mHit.mCount, 10);
  EXPECT_FLOAT_EQ(w->mJet.mHit.mHits[9].x, origin.x + 9.0f) << "the tenth point is the ninth of these";
  EXPECT_EQ(std::memcmp(after.data(), static_cast<const void*>(&w->mDrool), after.size()), 0);
  // The cut is by the whole distance from the emitter, across and up too.
  const struct {
    Vector3f offset;
    bool cut;
  } aside[] = {{{40.0f, 0.0f, 40.0f}, false},  // 56.6
               {{42.0f, 0.0f, 42.0f}, true},   // 59.4
               {{0.0f, 58.0f, 0.0f}, true},
               {{-30.0f, -30.0f, 30.0f}, false},  // 52
               {{-34.0f, -34.0f, 34.0f}, true}};  // 58.9
  for (const auto& k : aside) {
    QPAParticle p{};
    p.mPosition[0] = origin.x + k.offset.x;
    p.mPosition[1] = origin.y + k.offset.y;
    p.mPosition[2] = origin.z + k.offset.z;
    e->mParticleCallBack->calc(e, &p);
    EXPECT_EQ((p.mFlags & QPAParticle::kDeleteRequest) != 0, k.cut) << k.offset.x << " " << k.offset.y << " " << k.offset.z;
  }
  // Its emitters go while the particle manager is still there.
  w->kill(nullptr);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheWaterKindCannotRunWithoutItsBodyTexture) {
  // A texture whose image or palette runs past the file's end is none.
  const struct {
    const char* what;
    bool texture;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"no texture", false, {}},
      {"an image running past the end", true, enemy_test::skinFile(0x5A, 48)},
      {"a palette running past the end", true, enemy_test::palettedSkinFile(32, 80)},
  };
  for (const auto& c : cases) {
    // The managers of the case before are dropped first, so that this one loads its texture afresh
    // from the new disc.
    dropEnemies();
    // The first case names the same path as left out and as altered. insertDisc tests for the
    // left-out path first, so the texture is missing there and the empty file is not used.
    insertDisc(c.texture ? nullptr : Game::Wtank::kTexturePath, Game::Wtank::kTexturePath, c.file);
    panics_.messages().clear();
    // The capture is cleared along with the fixture's messages, so that onlyWhere sees the one
    // panic of this case.
    common_test::PanicCapture::clear();
    general()->addEnemyNum(Game::Wtank::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    // The expected text contains the source line of the assert, so it has to be adjusted whenever
    // lines move above it in WtankMgr.
    EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/WtankMgr:82 T2Assert") << c.what;
    // The panic is captured here, so the allocation goes on and leaves a manager behind. It must
    // hold no texture rather than one that points past its file.
    EXPECT_EQ(static_cast<Game::Wtank::Mgr*>(general()->getEnemyMgr(Game::Wtank::kType))->getChangeTexture(), nullptr)
        << c.what;
    panics_.messages().clear();
  }
}

// The fire kind on the factory's table.
void useFireKind() { Game::GeneralEnemyMgr::setCreator(Game::Ftank::kType, &makeMgr<Game::Ftank::Mgr>); }

TEST_F(TankTest, TheFireKindsFlameStartsUncutEachTimeAndLeavesEmbersOnlyAfterANormalEnd) {
  startEffects({432, 433, 434, 435, 436, 437});
  useFireKind();
  // The creator was exchanged on the line above. Done after this call, the managers would already
  // have been built by the old one.
  makeKinds({{Game::Ftank::kType, 1}});
  auto* f = static_cast<Game::Ftank::Obj*>(tank(Game::Ftank::kType));
  ASSERT_NE(f, nullptr) << panics_.only();
  EXPECT_NE(static_cast<Game::Ftank::Mgr*>(f->mMgr)->getChangeTexture(), nullptr);
  EXPECT_EQ(f->getEnemyTypeID(), 24);
  ASSERT_NE(f->mMouthJoint, nullptr);
  const Matrix34* mouth = f->mMouthJoint->getWorldMatrix();
  // The addresses are compared, not the values: the effects hold the joint's own matrix, so they
  // follow the mouth as it moves.
  EXPECT_EQ(f->mFire.mABC.mItems[2].mMtx, mouth);
  EXPECT_EQ(f->mFire.mIND.mMtx, mouth);
  EXPECT_EQ(f->mDrool.mMtx, mouth);
  go(f, ID::kAttack);
  TSM::EnemyBase* sound = f->getJAIObject();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->countOf(Game::Ftank::kAttackSe), 1);
  step(f, TK::kActionKey);
  for (std::uint16_t id : {432, 433, 434, 435, 436}) EXPECT_EQ(emitters(id), 1) << id;
  // All the flame's emitters share one callback, so a single limit cuts them together. The inner
  // flame has its own, which must be set alongside.
  for (const auto& item : f->mFire.mABC.mItems) EXPECT_EQ(item.mEmitter->mParticleCallBack, &f->mFire.mABC.mCallBack);
  EXPECT_EQ(f->mFire.mIND.mEmitter->mParticleCallBack, &f->mFire.mIND.mCallBack);
  EXPECT_EQ(emitters(437), 0) << "no embers while it breathes";
  // A wall cuts both flames; a stone stops the breath (no embers) and its
  // end starts the flame again uncut.
  f->setEffectCutDistance(57.5f);
  EXPECT_EQ(f->mFire.mABC.mCallBack.mLimit, 57.5f);
  EXPECT_EQ(f->mFire.mIND.mCallBack.mLimit, 57.5f);
  f->onStoneStart();
  EXPECT_EQ(f->mFire.mABC.mItems[0].mEmitter, nullptr);
  EXPECT_EQ(f->mFire.mIND.mEmitter, nullptr);
  // A stone is not a normal end of the breath, so the embers must not start either.
  EXPECT_EQ(f->mDrool.mEmitter, nullptr);
  f->onStoneEnd();
  EXPECT_EQ(f->mFire.mABC.mCallBack.mLimit, 1000.0f) << "the breath starts again uncut";
  step(f);
  step(f);
  // Neither the step with the action key nor the restart after the stone makes this sound; the two
  // plain steps do.
  EXPECT_EQ(sound->countOf(Game::Ftank::kBreathSe), 2) << "every tick of the flame";
  step(f, SysShape::KeyEvent::kAnimationEnd);
  EXPECT_EQ(f->mFire.mABC.mItems[0].mEmitter, nullptr) << "faded at the attack's end";
  EXPECT_EQ(f->mFire.mABC.mHit.mEmitter, nullptr);
  EXPECT_EQ(f->mFire.mIND.mEmitter, nullptr);
  EXPECT_NE(f->mDrool.mEmitter, nullptr) << "the embers after a normal end";
  EXPECT_EQ(emitters(437), 1);

  // Killed while it breathes: the flame and the embers go together.
  go(f, ID::kAttack);
  step(f, TK::kActionKey);
  ASSERT_NE(f->mFire.mABC.mItems[0].mEmitter, nullptr);
  // The embers of the first attack and the flame of the second are both things the death has to
  // end. The step that follows carries no key event.
  f->mLife = 0.0f;
  step(f);
  EXPECT_EQ(f->getCurrStateID(), ID::kDead);
  EXPECT_EQ(f->mFire.mABC.mItems[0].mEmitter, nullptr);
  EXPECT_EQ(f->mDrool.mEmitter, nullptr) << "no embers left burning on a death";
  f->kill(nullptr);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheFlameKeepsTenSparkPointsAndItsInnerFlameCutsWithoutSparks) {
  startEffects({432, 433, 434, 435, 436, 437});
  useFireKind();
  makeKinds({{Game::Ftank::kType, 1}});
  auto* f = static_cast<Game::Ftank::Obj*>(tank(Game::Ftank::kType));
  ASSERT_NE(f, nullptr) << panics_.only();
  go(f, ID::kAttack);
  step(f, TK::kActionKey);
  f->setEffectCutDistance(52.5f + 5.0f);
  // Held by reference, since the count is read again after every particle.
  efx::TTankFireHit& sparks = f->mFire.mABC.mHit;
  // A particle `along` from the emitter of the flame's third or the inner
  // flame's jet.
  auto cutAt = [](QPAEmitter* e, float along, float across = 0.0f) {
    // The particle starts zeroed, so the delete mark read at the end can come only from the
    // callback.
    QPAParticle p{};
    p.mPosition[0] = e->mGlobalTranslate[0] + across;
    p.mPosition[1] = e->mGlobalTranslate[1];
    p.mPosition[2] = e->mGlobalTranslate[2] + along;
    e->mParticleCallBack->calc(e, &p);
    return (p.mFlags & QPAParticle::kDeleteRequest) != 0;
  };
  QPAEmitter* flame = f->mFire.mABC.mItems[2].mEmitter;
  QPAEmitter* inner = f->mFire.mIND.mEmitter;
  ASSERT_NE(flame, nullptr);
  ASSERT_NE(inner, nullptr);
  // The counts run on from case to case, so the order matters: the flame's cut at 58 brings the
  // count to 1, and the inner flame's cut at 58 leaves it there.
  const struct {
    bool innerFlame;
    float along;
    bool cut;
    int sparks;
  } cases[] = {{false, 57.5f, false, 0}, {false, 58.0f, true, 1}, {true, 57.5f, false, 1}, {true, 58.0f, true, 1}};
  for (const auto& k : cases) {
    EXPECT_EQ(cutAt(k.innerFlame ? inner : flame, k.along), k.cut) << k.innerFlame << " " << k.along;
    EXPECT_EQ(sparks.mCount, k.sparks) << k.innerFlame << " " << k.along;
  }
  // Ten more cut particles in one frame: nine points join the first, the
  // eleventh particle is cut without a spark.
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(cutAt(flame, 100.0f, static_cast<float>(i))) << i;
  // The list was at 1 before the loop, so nine of the ten fill it. The last slot holds the ninth,
  // 9 across from the emitter.
  EXPECT_EQ(sparks.mCount, 10);
  EXPECT_FLOAT_EQ(sparks.mHits[9].x, flame->mGlobalTranslate[0] + 9.0f);
  f->kill(nullptr);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheFlameSetsOnFireWhatTakesItAndReportsARefusal) {
  useFireKind();
  makeKinds({{Game::Ftank::kType, 1}});
  auto* f = static_cast<Game::Ftank::Obj*>(tank(Game::Ftank::kType));
  ASSERT_NE(f, nullptr) << panics_.only();
  setParms(f).mAttackDamage.mValue = 7.0f;  // fp24
  Game::Tuff* blue = tuff(Vector3f(30.0f, 20.0f, 0.0f), Game::Tuff::kBlue);
  Game::Tuff* red = tuff(Vector3f(40.0f, 20.0f, 0.0f), Game::Tuff::kRed);
  // Taken before the breath, to show that the refusal leaves the red tuff's state as it was.
  const int redState = red->getStateID();
  EXPECT_TRUE(f->interactBreath(blue));
  EXPECT_EQ(blue->getStateID(), Game::TUFF_Panic);
  // The type of the tank is noted on the tuff that caught fire. The red one keeps its -1, so a
  // later death is not put down to the flame.
  EXPECT_EQ(blue->mKillerEnemyType, 24);
  EXPECT_FALSE(f->interactBreath(red)) << "red tuffs do not burn";
  EXPECT_EQ(red->getStateID(), redState);
  EXPECT_EQ(red->mKillerEnemyType, -1);
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(TankTest, TheFireKindCannotRunWithoutABodyTextureThatFitsItsFile) {
  // The cases fail at different depths: no file at all, a file of 31 bytes that ends inside its
  // header, and two with a full header whose image or palette runs past the end.
  const struct {
    const char* what;
    bool missing;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"missing", true, {}},
      {"shorter than its header", false, std::vector<std::uint8_t>(31, 0x46)},
      {"image beyond the file", false, enemy_test::skinFile(0x46, 65)},
      {"palette beyond the file", false, enemy_test::palettedSkinFile(32, 80)},
  };
  useFireKind();
  for (const auto& c : cases) {
    dropEnemies();
    insertDisc(c.missing ? Game::Ftank::kTexturePath : nullptr, Game::Ftank::kTexturePath, c.file);
    panics_.messages().clear();
    common_test::PanicCapture::clear();
    general()->addEnemyNum(Game::Ftank::kType, 1, nullptr);
    general()->allocateEnemys(0, -1);
    // As with the water kind, the text holds the assert's source line and follows it when FtankMgr
    // changes.
    EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/FtankMgr:82 T2Assert") << c.what;
    auto* mgr = static_cast<Game::Ftank::Mgr*>(general()->getEnemyMgr(Game::Ftank::kType));
    // The cast result is checked first, because the texture is asked for through this pointer.
    ASSERT_NE(mgr, nullptr) << c.what;
    EXPECT_EQ(mgr->getChangeTexture(), nullptr) << c.what;
    panics_.messages().clear();
  }
  // Its image and palette ending the file are in it.
  dropEnemies();
  // The counterpart to the refused palette: 64 in place of 80 makes the data end exactly with the
  // file, which must be accepted. A bounds check that was off by one would fail here.
  insertDisc(nullptr, Game::Ftank::kTexturePath, enemy_test::palettedSkinFile(32, 64));
  general()->addEnemyNum(Game::Ftank::kType, 1, nullptr);
  general()->allocateEnemys(0, -1);
  EXPECT_EQ(panics_.onlyWhere(), "");
  EXPECT_NE(static_cast<Game::Ftank::Mgr*>(general()->getEnemyMgr(Game::Ftank::kType))->getChangeTexture(), nullptr);
}

}  // namespace
