// File: tests/plugProjectDelvaneU/BlackManFixture.h
//
// The BlackMan's and the tyre's test world over the families' fixture:
// their models on the disc (joints with the family's names), their test
// motions, a route graph of way points on the flat floor, and a section
// that answers a cave id, a floor and a cave's floor count.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/BlackMan.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/GameSystem.h"
#include "Game/Route.h"
#include "Game/Tyre.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysVTU/Controller.h"

namespace blackman_test {

using enemy_test::MotionSet;

// Motions 0 to 13: the walks (6, 8, 9, 11, 12) and Fall (13) loop; Fall reports 2
// at frame 3; Recover (7) reports 2, 3, 4 and 5.
inline constexpr const char* kManMotions =
    "14\n"
    "bend bend.bck 4 2 -1\n"
    "freeze freeze.bck 4 2 -1\n"
    "dead dead.bck 2 2 4 5 -1\n"
    "flick3 flick3.bck 3 2 -1\n"
    "flick4 flick4.bck 3 2 -1\n"
    "escape escape.bck 2 2 4 3 -1\n"
    "ride ride.bck 0 0 19 1 -1\n"
    "recover recover.bck 2 2 4 3 6 4 8 5 -1\n"
    "walk walk.bck 0 0 19 1 -1\n"
    "walkfar walkfar.bck 0 0 19 1 -1\n"
    "tired tired.bck -1\n"
    "walkmid walkmid.bck 0 0 19 1 -1\n"
    "ridepod ridepod.bck 0 0 19 1 -1\n"
    "fall fall.bck 0 0 3 2 9 1 -1\n";

inline constexpr const char* kTyreMotions =
    "2\n"
    "roll roll.bck 0 0 19 1 -1\n"
    "dead dead.bck -1\n";

// The shade's texture animation (40 frames).
inline constexpr const char* kShadeAnimation = "/enemy/data/BlackMan/kagebozu_model.btk";

inline const std::vector<std::string> kManJoints = {"root",  "waist", "chest", "handLend", "handRend", "footL",
                                                    "footR", "head",  "handL", "handR",    "armBL",    "armBR"};
inline const std::vector<std::string> kTyreJoints = {"root", "tyrefront", "tyreback", "tyreFL", "TyreFR", "TyreBL",
                                                     "tyreBR"};

// A section with a cave id, a current floor and the cave's floor count.
struct CaveSection : public Game::BaseGameSection {
  explicit CaveSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  std::uint32_t getCaveID() override { return mCave; }
  int getCurrFloor() override { return mFloor; }
  std::uint32_t mCave = 0;
  int mFloor = 0;
};

class BlackManTest : public enemy_test::FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"BlackMan", kManJoints}, {"Tyre", kTyreJoints}, {"Kovodizo", {"root", "ago", "kamu"}}},
                 {{"BlackMan", "kage_mat"}}, {{kShadeAnimation, test_support::sample_animation("btp1", 40)}});
  }
  void TearDown() override {
    if (Game::gameSystem != nullptr) Game::gameSystem->mSection = nullptr;
    // The section owns the cave info it is handed.
    delete section_;
    if (section_ == nullptr) delete caveInfo_;
    if (map_ != nullptr) map_->mRouteMgr = nullptr;
    delete routes_;
    delete pad_;
    FamilyTest::TearDown();
  }

  // The managers of `men` BlackMen (each with its tyre) or, with
  // tyres false, of the BlackMen alone.
  void makeMen(int men, bool tyres = true, int kovodizos = 0) {
    if (kovodizos > 0) general()->addEnemyNum(1, static_cast<std::uint8_t>(kovodizos), nullptr);
    if (tyres) {
      // A placement brings one tyre whatever its count: one per man here.
      general()->addEnemyNum(Game::BlackMan::kEnemyType, static_cast<std::uint8_t>(men), nullptr);
      if (men > 1) general()->addEnemyNum(Game::Tyre::kType, static_cast<std::uint8_t>(men - 1), nullptr);
    } else {
      Game::GeneralEnemyMgr::setCreator(Game::Tyre::kType, nullptr);
      general()->addEnemyNum(Game::BlackMan::kEnemyType, static_cast<std::uint8_t>(men), nullptr);
    }
    general()->allocateEnemys(0, -1);
    animate(general()->getEnemyMgr(Game::BlackMan::kEnemyType), manMotions_);
    if (Game::EnemyMgrBase* t = general()->getEnemyMgr(Game::Tyre::kType)) animate(t, tyreMotions_);
    if (Game::EnemyMgrBase* k = general()->getEnemyMgr(1)) animate(k, kovodizoMotions_);
  }
  Game::BlackMan::Obj* man(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f), float faceDir = 0.0f) {
    return static_cast<Game::BlackMan::Obj*>(bearAt(Game::BlackMan::kEnemyType, at, faceDir));
  }
  // The game's active captain: captain 0 with a pad.
  Game::Navi* activeCaptain(const Vector3f& at) {
    Game::Navi* n = captain(0, at);
    if (pad_ == nullptr) pad_ = new Controller(-1);
    n->mController = pad_;
    return n;
  }
  // A route of way points at these positions with these outgoing links;
  // the incoming links are computed.
  void route(const std::vector<std::pair<Vector3f, std::vector<int>>>& points) {
    routes_ = new Game::EditorRouteMgr();
    for (const auto& [at, links] : points) {
      Game::WayPoint* w = new Game::WayPoint();
      w->mPosition = at;
      w->mRadius = 10.0f;
      for (auto& l : w->mLinks) l = -1;
      w->mNumLinks = 0;
      for (int l : links) w->mLinks[w->mNumLinks++] = static_cast<std::int16_t>(l);
      routes_->addWayPoint(w);
    }
    routes_->computeIncoming();
    map_->mRouteMgr = routes_;
  }
  // A section in the cave with its floor count.
  CaveSection* cave(const char (&id)[5], int floor, int floors) {
    if (section_ == nullptr) {
      QKRHeap* previous = QKRHeap::getCurrentHeap();
      QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
      section_ = new CaveSection(heap);
      QKRHeap::makeCurrent(previous);
    }
    section_->mCave = makeFourCharId(id);
    section_->mFloor = floor;
    if (caveInfo_ == nullptr) caveInfo_ = new Game::Cave::CaveInfo();
    caveInfo_->mParms.mFloorMax.mValue = floors;
    section_->mCaveInfo = caveInfo_;
    Game::gameSystem->mSection = section_;
    return section_;
  }
  // Ridden: the tyre rolls and the BlackMan walks, both on the floor.
  void ride(Game::BlackMan::Obj* m) {
    Game::Tyre::Obj* t = m->mTyre;
    m->restoreMass();
    t->restoreMass();
    m->mPosition.y = t->mPosition.y = 20.0f;
    t->mReleased = 1;
    t->mFsm->transit(t, Game::Tyre::StateID::kMove, nullptr);
    m->mFsm->transit(m, Game::BlackMan::StateID::kWalk, nullptr);
  }

  MotionSet manMotions_{kManMotions, {20, 20, 10, 10, 10, 10, 20, 12, 20, 20, 10, 20, 20, 10}};
  MotionSet tyreMotions_{kTyreMotions, {20, 10}};
  MotionSet kovodizoMotions_{"9\nm0 a.bck -1\nm1 a.bck -1\nm2 a.bck -1\nm3 a.bck -1\nm4 a.bck -1\nm5 a.bck -1\n"
                             "m6 a.bck 40 9 -1\nm7 a.bck -1\nm8 a.bck -1\n",
                             {10, 10, 10, 10, 10, 10, 40, 10, 10}};
  CaveSection* section_ = nullptr;
  Controller* pad_ = nullptr;
  Game::Cave::CaveInfo* caveInfo_ = nullptr;
  Game::EditorRouteMgr* routes_ = nullptr;
};

}  // namespace blackman_test
