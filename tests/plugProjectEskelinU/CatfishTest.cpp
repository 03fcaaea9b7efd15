// The Catfish as the game runs it: the factory's manager on the flat floor,
// a pond over x < 0, tuffs and a captain, and the Kovodizo family's test
// motions (the shake-off takes off at key 2, frame 8, and lands at key 3,
// frame 12).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Catfish.h"
#include "Game/Interaction.h"
#include "Game/PlayData.h"
#include "Game/SeaMgr.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace CF = Game::Catfish;
namespace ID = Game::KovodizoBase::StateID;

constexpr float kFloor = enemy_test::FlatMap::kFloor;
// The landing smoke and the landing splash's first emitter.
constexpr std::uint16_t kSmoke = 0x53;
constexpr std::uint16_t kSplash = 0x54;

// Sets up the pond, the effects and a Catfish manager for each test. The pond ends at x = 0, so
// the sign of x alone decides between water and land.
class CatfishTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    // The particles are read at once; the disc then holds the model.
    startEffects({kSmoke, kSplash, 0x55, 0x56});
    insertModels({{"Catfish", {"root", "ago", "kosi", "kamu1", "kamu2"}}});
    pond_ = new Game::AABBWaterBox();
    pond_->create(Vector3f(-2000.0f, 0.0f, -2000.0f), Vector3f(0.0f, 100.0f, 2000.0f));
    pond_->update();
    map_->mSeaMgr->addWaterBox(pond_);
    // Drops what the setting up has reported, so each test sees only its own messages.
    panics_.messages().clear();
    mgr_ = make(CF::kType, 4);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    mgr_->mParms->mGeneral.mMapCollRadius.mValue = 10.0f;
    // Without recovery the life after a hit is exactly the old life minus the damage.
    mgr_->mParms->mGeneral.mLifeRecoverRate.mValue = 0.0f;
  }
  void TearDown() override {
    // Taken out of the sea manager before it is deleted, so the manager never holds a dead box.
    map_->mSeaMgr->removeWaterBox(pond_);
    delete pond_;
    FamilyTest::TearDown();
  }
  CF::Obj* catfish(const Vector3f& at) { return static_cast<CF::Obj*>(bearAt(CF::kType, at)); }
  // The scale of every live emitter of the resource id (in group order).
  static std::vector<float> scales(std::uint16_t id) {
    // Walks the emitter list of each group. One entry per live emitter means the length of the
    // result is their number; only the x scale is read.
    std::vector<float> out;
    QPAEmitterManager* m = ParticleMgr::sInstance->mEmitterManager;
    for (int g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        auto* e = static_cast<QPAEmitter*>(l->getObject());
        if (e->mResource->mId == id) out.push_back(e->mGlobalScale[0]);
      }
    }
    return out;
  }

  // In each line frame and key follow in pairs up to -1, so the flick's 8 2 12 3 means key 2 at
  // frame 8 and key 3 at frame 12. The list at the end has one number for each of the nine
  // motions, in the same order.
  MotionSet motions_{
      "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 12 3 -1\nwalk kw.bck 0 0 19 1 -1\n"
      "press kp.bck -1\ncarcass kc.bck -1\nidle ki.bck 40 9 0 0 5 2 39 1 -1\nturn kt.bck 0 0 11 1 -1\n"
      "empty ke.bck -1\n",
      {30, 20, 20, 20, 15, 10, 40, 12, 20}};
  Game::AABBWaterBox* pond_ = nullptr;
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(CatfishTest, ItHasTwoMouthsOfRadius20AndItsJointIsItsWaist) {
  EXPECT_STREQ(mgr_->getName(), "ナマズマネージャ");
  CF::Obj* c = catfish(Vector3f(300.0f, kFloor, 0.0f));
  EXPECT_EQ(c->getEnemyTypeID(), CF::kType);
  EXPECT_EQ(c->mJaw, c->mModel->getJoint("kosi"));
  Game::MouthSlots* mouths = c->getMouthSlots();
  ASSERT_EQ(mouths->mMax, 2);
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(mouths->getSlot(i)->mRadius, CF::kMouthRadius) << i;
  // The cast proves that the manager carries the parameters of the whole family.
  EXPECT_NE(dynamic_cast<Game::KovodizoBase::Parms*>(mgr_->mParms), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CatfishTest, ATuffsPressHurtsItButNeverSquashesItAndTheAnswerIsFalse) {
  CF::Obj* c = catfish(Vector3f(300.0f, kFloor, 0.0f));
  const float life = c->mLife;
  Game::Tuff* t = tuff(Vector3f(300.0f, kFloor + 30.0f, 0.0f));
  Game::InteractPress press(t, 12.0f, nullptr);
  // False is the answer to the tuff, yet the damage is taken in; applyDamage() below is what takes
  // the 12 off the life.
  EXPECT_FALSE(c->stimulate(press));
  c->applyDamage();
  EXPECT_FLOAT_EQ(c->mLife, life - 12.0f);
  EXPECT_NE(c->getCurrStateID(), ID::kPress);
  EXPECT_TRUE(c->isAlive());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CatfishTest, TheShakeOffJumpLandsWithOneSmokeOnLandOrOneSplashInWater) {
  const struct {
    const char* what;
    float x;
    std::uint16_t made, notMade;
  } cases[] = {{"on land", 300.0f, kSmoke, kSplash}, {"in the pond", -300.0f, kSplash, kSmoke}};
  for (const auto& c : cases) {
    CF::Obj* f = catfish(Vector3f(c.x, kFloor, 0.0f));
    // The water state has to be brought up to date before the jump, since it decides between smoke
    // and splash at the landing.
    f->checkWaterBox();
    ASSERT_EQ(f->inWater(), c.x < 0.0f) << c.what;
    // Counted beforehand, because only the emitters added by this jump matter.
    const int made = emitters(c.made);
    const int other = emitters(c.notMade);
    // The state the flick goes back to once it has ended, checked after the loop.
    int back = ID::kWait;
    f->mFsm->transit(f, ID::kFlick, &back);
    EXPECT_EQ(emitters(c.made), made) << c.what << ": nothing at the start, nothing in the air yet";
    bool airborne = false;
    // Forty ticks are a limit, so a flick that never ends fails the test instead of hanging it.
    for (int i = 0; i < 40 && f->getCurrStateID() == ID::kFlick; ++i) {
      tick();
      // Remembered with an or, as the flag is cleared again at the landing and would be missed
      // after the loop.
      airborne = airborne || f->isEvent(Game::EnemyFlagA::kStoneDeferred);
    }
    EXPECT_TRUE(airborne) << c.what << ": in the air between its keys 2 and 3";
    EXPECT_FALSE(f->isEvent(Game::EnemyFlagA::kStoneDeferred)) << c.what;
    EXPECT_EQ(f->getCurrStateID(), ID::kWait) << c.what;
    EXPECT_EQ(emitters(c.made) - made, 1) << c.what << ": once, though the flick settles three times";
    EXPECT_EQ(scales(c.made), std::vector<float>{CF::kLandingScale}) << c.what;
    EXPECT_EQ(emitters(c.notMade), other) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CatfishTest, EnteringOrLeavingWaterMakesNoSplash) {
  CF::Obj* c = catfish(Vector3f(10.0f, kFloor, 0.0f));
  const int splashes = emitters(kSplash);
  const int smoke = emitters(kSmoke);
  // From the start at x = 10 this goes into the pond, out of it and in again, so both crossings
  // are covered.
  const float xs[] = {-100.0f, 100.0f, -100.0f};
  for (float x : xs) {
    c->setPosition(Vector3f(x, kFloor + 10.0f, 0.0f), false);
    // Called after each move, as this is where a crossing is noticed and where a splash would have
    // come from.
    c->checkWaterBox();
    EXPECT_EQ(c->inWater(), x < 0.0f) << x;
  }
  EXPECT_EQ(emitters(kSplash), splashes);
  EXPECT_EQ(emitters(kSmoke), smoke);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
