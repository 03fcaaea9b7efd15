// A model that lacks a joint a family reads: the DangoMushi, the Sokkuri,
// the KumaKovodizo, the Hana, the Qurione and the Pom each stop with their
// own "T2Assert" report where the model is bound (the manager's set-up or
// the birth), once; under a capture that returns, the enemy then runs and
// its shadow, effects and offsets work without the joint.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/CollPart.h"
#include "Game/DangoMushi.h"
#include "Game/Egg.h"
#include "Game/Hana.h"
#include "Game/KumaKovodizo.h"
#include "Game/Pom.h"
#include "Game/Qurione.h"
#include "Game/ShadowMgr.h"
#include "Game/Sokkuri.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;

// Sixteen motions of ten frames without key events: every family's motion
// index has one.
std::string anyMotions() {
  std::string list = "16\n";
  for (int i = 0; i < 16; ++i) list += "m" + std::to_string(i) + " m.bck -1\n";
  return list;
}

// A Pom kind (its manager is the kinds' one).
constexpr int kPomKind = 3;

using Models = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct Family {
  const char* name;
  int type;
  Models models;  // the family's own folder first
  // Each joint it reads and the line of the report of its lack.
  std::vector<std::pair<std::string, int>> joints;
  // What reads the joints besides the ticks.
  std::function<void(Game::EnemyBase*, Game::Tuff*)> use;
};

class MissingJointTest : public FamilyTest {
 protected:
  // The enemies gone with their heap, which a later general() makes anew
  // (eighteen heaps of the story's size would not fit side by side).
  void dropAll() {
    forgetMotions();
    QKRHeap* heap = general()->releaseHeap();
    delete general_;
    general_ = nullptr;
    Game::generalEnemyMgr = nullptr;
    if (heap != nullptr) heap->destroy();
  }
  // The family's disc with `missing` taken from its own model.
  void insertWithout(const Family& f, const std::string& missing) {
    Models models = f.models;
    std::vector<std::string>& own = models[0].second;
    own.erase(std::remove(own.begin(), own.end(), missing), own.end());
    insertModels(models, {{"DangoMushi", "body"}},
                 {{"/enemy/data/DangoMushi/dangomushi.brk", test_support::sample_animation("brk1", 30)}});
  }

  MotionSet motions_{anyMotions(), std::vector<int>(16, 10)};
};

TEST_F(MissingJointTest, EachFamilyStopsAtBindOnceAndRunsWithoutTheJoint) {
  const Models eggs = {{"Egg", {"root"}}, {"TamagoMushi", {"root", "koshijnt"}}};
  auto with = [](Models own, const Models& more) {
    own.insert(own.end(), more.begin(), more.end());
    return own;
  };
  const Family families[] = {
      {"DangoMushi", Game::DangoMushi::kType,
       with({{"DangoMushi", {"root", "world_root", "hand_R", "arm_R02", "stomach", "hand_L"}}, {"Rock", {"root"}}},
            eggs),
       {{"world_root", 80}, {"hand_R", 80}, {"arm_R02", 80}, {"stomach", 80}, {"hand_L", 80}},
       [](Game::EnemyBase* e, Game::Tuff* t) {
         auto* d = static_cast<Game::DangoMushi::Obj*>(e);
         Game::ShadowParam shadow;
         d->getShadowParam(shadow);
         d->mIsClawActive = true;
         d->isClawInWall();
         Game::CollPart body(nullptr);
         body.mPartId = FourCharId(makeFourCharId("bod0"));
         d->damageCallback(t, 1.0f, &body);
         for (int state : {Game::DangoMushi::StateID::kMove, Game::DangoMushi::StateID::kDead}) {
           d->mFsm->transit(d, state, nullptr);
           d->updateHandSmoke();
         }
       }},
      {"Sokkuri", Game::Sokkuri::kType, {{"Sokkuri", {"root", "leaf_joint1"}}}, {{"leaf_joint1", 76}},
       [](Game::EnemyBase* e, Game::Tuff*) {
         e->setAlive(false);
         EXPECT_EQ(e->getOffsetForMapCollision(), Vector3f(0.0f, 0.0f, 0.0f));
         e->setAlive(true);
       }},
      {"KumaKovodizo", Game::KumaKovodizo::kType, {{"KumaKovodizo", {"root", "ago", "kamu", "asiL", "asiR"}}},
       {{"ago", 30}, {"kamu", 30}, {"asiL", 30}, {"asiR", 30}},
       [](Game::EnemyBase* e, Game::Tuff*) {
         Game::ShadowParam shadow;
         e->getShadowParam(shadow);
       }},
      {"Hana", Game::Hana::kType, {{"Hana", {"root", "ago", "kosi", "kamu1", "kamu2", "kamu3", "kuti2"}}},
       {{"kosi", 39}, {"kamu1", 39}, {"kamu2", 39}, {"kamu3", 39}, {"kuti2", 39}},
       [](Game::EnemyBase* e, Game::Tuff*) {
         auto* h = static_cast<Game::Hana::Obj*>(e);
         Game::ShadowParam shadow;
         h->getShadowParam(shadow);
         h->createImpactEffect();
       }},
      {"Qurione", Game::Qurione::kType, with({{"Qurione", {"root", "body_jnt2", "water"}}}, eggs),
       {{"body_jnt2", 78}, {"water", 114}},
       [](Game::EnemyBase* e, Game::Tuff*) {
         auto* q = static_cast<Game::Qurione::Obj*>(e);
         for (int state : {Game::Qurione::StateID::kAppear, Game::Qurione::StateID::kDrop}) q->mFsm->transit(q, state, nullptr);
       }},
      {"Pom", kPomKind, {{"Pom", {"root", "jnt_center"}}}, {{"jnt_center", 144}}, [](Game::EnemyBase*, Game::Tuff*) {}},
  };
  for (const Family& f : families) {
    for (const auto& [missing, line] : f.joints) {
      SCOPED_TRACE(std::string(f.name) + " without " + missing);
      dropAll();
      insertWithout(f, missing);
      common_test::PanicCapture::clear();
      make(f.type, 1);
      // The Pom kinds share one manager.
      Game::EnemyMgrBase* mgr = general()->getEnemyMgr(f.type == kPomKind ? Game::Pom::kManagerType : f.type);
      ASSERT_NE(mgr, nullptr);
      animate(mgr, motions_);
      if (Game::EnemyMgrBase* eggMgr = general()->getEnemyMgr(Game::Egg::kType)) animate(eggMgr, motions_);
      Game::EnemyBase* e = bearAt(f.type, Vector3f(30.0f, 0.0f, -40.0f));
      ASSERT_NE(e, nullptr);
      // One report each time the model is bound (the test's birth binds
      // the Qurione twice), each from the family's own line.
      const std::vector<common_test::PanicStop> stops = common_test::PanicCapture::stops();
      ASSERT_FALSE(stops.empty());
      for (const common_test::PanicStop& stop : stops) {
        EXPECT_EQ(stop.where(), std::string("plugProjectEskelinU/") + f.name + ":" + std::to_string(line) + " T2Assert");
      }
      Game::Tuff* t = tuff(Vector3f(40.0f, 0.0f, -30.0f));
      f.use(e, t);
      for (int i = 0; i < 10; ++i) tick();
      const std::vector<common_test::PanicStop> after = common_test::PanicCapture::stops();
      EXPECT_EQ(after.size(), stops.size()) << "then " << after.back().where();
      t->kill(nullptr);
    }
  }
}

}  // namespace
