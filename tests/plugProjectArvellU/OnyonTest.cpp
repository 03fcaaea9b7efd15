// The nests: seeds from delivered pellets and their spitting, the versus
// cap and the full seed manager, the ship's cycle, calling out, the waking
// seed, the nests' meeting points, money shown at the pod and the ship, the
// nests' colours, the landing spot and its data, and the manager's slots,
// colours and generator settings.
#include "Game/Onyon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/CarryInfoMgr.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameStat.h"
#include "Game/MoviePlayer.h"
#include "Game/Pellet.h"
#include "Game/TuffAINest.h"
#include "Game/VsGameSection.h"
#include "Game/ParticleMgr.h"
#include "efx/efxBase.h"
#include "plugProjectBostrinU/EffectFixture.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/os/rng.h"
#include "Game/PlayData.h"
#include "plugProjectArvellU/PelletSectionFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "support/obstacle_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using tuff_test::TuffWorldTest;

class OnyonTest : public TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new Game::PlayData();
    Game::playData = playData_;
    seeds_ = new Game::ItemTuffhead::Mgr();
    Game::ItemTuffhead::mgr = seeds_;
    nests_ = new Game::ItemOnyon::Mgr();
    Game::ItemOnyon::mgr = nests_;
    std::string legs = test_support::nest_collision_text();
    RamStream stream(legs.data(), static_cast<int>(legs.size()));
    stream.setTextMode();
    nests_->mCollFactory[0] = new Game::CollPartFactory();
    nests_->mCollFactory[0]->readText(stream);
    nests_->mModelData[1] = tuff_test::loadPodModel();
    nests_->mModelData[2] = tuff_test::loadShipModel();
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    Game::cutSceneRequests().clear();
  }
  void TearDown() override {
    pellets_.clear();
    configs_.clear();
    delete playData_;
    delete nests_;
    Game::ItemOnyon::mgr = nullptr;
    delete seeds_;
    Game::ItemTuffhead::mgr = nullptr;
    Game::Onyon::sShipPassSoundArmed = 1;
    TuffWorldTest::TearDown();
  }

  // Births of the manager's three kinds (0 onyon `colour`, 1 pod, 2 ship)
  // placed at a non-zero spot facing a quarter turn.
  Game::Onyon* nest(int kind, int colour = 0) {
    Game::Onyon* onyon = nests_->birth(kind, colour);
    onyon->setFaceDir(1.5707964f);
    onyon->setPosition(Vector3f(100.0f, 0.0f, -50.0f), false);
    return onyon;
  }
  static void keyEvent(Game::Onyon* onyon, int type) {
    SysShape::KeyEvent event;
    event.mType = type;
    onyon->onKeyEvent(event);
  }
  int seedCount() { return seeds_->getChildCount(); }

  // A pellet of a kind and colour with its configuration's values.
  Game::Pellet* pellet(int kind, int colour, const char* name, int money, int min, int max) {
    auto* config = new Game::PelletConfig();
    configs_.emplace_back(config);
    config->mParms.mName.mData = copyOf(name);
    config->mParms.mMoney.mData = money;
    config->mParms.mTuffCountMin.mData = min;
    config->mParms.mTuffCountMax.mData = max;
    auto* p = new Game::Pellet();
    pellets_.emplace_back(p);
    p->mListKind = kind;
    p->mColour = static_cast<std::int16_t>(colour);
    p->mConfig = config;
    return p;
  }
  static char* copyOf(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(n), 4, nullptr));
    std::memcpy(copy, text, n);
    return copy;
  }
  // The ship's animation list: a still body (0) and the parts `parts` (1
  // to 3), part i sliding its joint "pmotion<i>" (joint 4 + i of the ship
  // model) from its rest place along its own axis (1: y, 2: x, 3: z) one
  // unit a frame over 100 frames.
  static SysShape::AnimMgr* shipAnimations(Q3DModelData* data, std::initializer_list<int> parts) {
    auto* list = new SysShape::AnimMgr();
    auto add = [&](int id, const std::vector<std::uint8_t>& file) {
      auto* info = new SysShape::AnimInfo();
      info->mId = id;
      info->mMgr = list;
      auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
      std::memcpy(image, file.data(), file.size());
      SysShape::AnimMgr::attach(*info, data, image, static_cast<std::uint32_t>(file.size()));
      list->mAnims.add(info);
    };
    add(0, test_support::still_animation(40));
    for (int part : parts) add(part, partAnimation(part));
    return list;
  }
  static std::vector<std::uint8_t> partAnimation(int part) {
    constexpr float kRest[3][3] = {{-20.0f, 50.0f, 0.0f}, {20.0f, 50.0f, 0.0f}, {0.0f, 20.0f, 0.0f}};
    constexpr int kAxis[3] = {1, 0, 2};
    const int joint = 4 + part;
    const float* rest = kRest[part - 1];
    test_support::AnimBlock b("ANK1");
    b.u8(8, 0).u8(9, 0).u16(10, 100).u16(12, static_cast<std::uint16_t>(joint + 1)).u16(14, 1).u16(16, 1);
    // Tracks (count, first value, tangent mode) per joint and axis: scale,
    // rotation, translation; the moving axis has two keys (frame, value,
    // tangent) with the tangent of the slide, so it moves linearly.
    test_support::BeWriter tracks;
    std::vector<float> values;
    for (int j = 0; j <= joint; ++j) {
      for (int axis = 0; axis < 3; ++axis) {
        tracks.u16(0).u16(0).u16(0);
        tracks.u16(0).u16(0).u16(0);
        if (j != joint) {
          tracks.u16(0).u16(0).u16(0);
        } else if (axis == kAxis[part - 1]) {
          tracks.u16(2).u16(static_cast<std::uint16_t>(values.size())).u16(0);
          values.insert(values.end(), {0.0f, rest[axis], 1.0f, 100.0f, rest[axis] + 100.0f, 1.0f});
        } else {
          tracks.u16(1).u16(static_cast<std::uint16_t>(values.size())).u16(0);
          values.push_back(rest[axis]);
        }
      }
    }
    b.u16(18, static_cast<std::uint16_t>(values.size()));
    test_support::BeWriter translations;
    for (float v : values) translations.f32(v);
    b.table(20, tracks).table(24, test_support::f32s({1.0f})).table(28, test_support::s16s({0})).table(32, translations);
    return test_support::anim_file("bck1", {b.finish()});
  }
  bool deliver(Game::Onyon* onyon, Game::Pellet* p) {
    Game::InteractSuckDone done(p);
    return onyon->stimulate(done);
  }

  Game::PlayData* playData_ = nullptr;
  Game::ItemTuffhead::Mgr* seeds_ = nullptr;
  Game::ItemOnyon::Mgr* nests_ = nullptr;
  std::vector<std::unique_ptr<Game::PelletConfig>> configs_;
  std::vector<std::unique_ptr<Game::Pellet>> pellets_;
};

TEST_F(OnyonTest, ASpitHandlesHalfThePendingSeedsAndAtLeastOne) {
  struct Case {
    int pending;
    std::vector<int> perEvent;
  };
  const Case cases[] = {{1, {1}}, {2, {1, 1}}, {3, {1, 1, 1}}, {4, {2, 1, 1}}, {7, {3, 2, 1, 1}}};
  for (const Case& c : cases) {
    Game::Onyon* onyon = nest(0, 1);
    onyon->mSeedsPending = static_cast<std::uint16_t>(c.pending);
    onyon->startAnimation(1, true);
    std::vector<int> seen;
    while (onyon->mSeedsPending > 0 && seen.size() < 10) {
      const int before = seedCount();
      keyEvent(onyon, 1);
      seen.push_back(seedCount() - before);
    }
    EXPECT_EQ(seen, c.perEvent) << c.pending << " pending";
  }
  // Each seed leaves 110 above the nest, red, counted as a red birth.
  Game::ItemTuffhead::Item* first = nullptr;
  seeds_->forEach([&](Game::ItemTuffhead::Item& seed) {
    if (first == nullptr) first = &seed;
  });
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mColour, 1);
  EXPECT_EQ(first->getPosition(), Vector3f(100.0f, 110.0f, -50.0f));
  EXPECT_FLOAT_EQ(first->getVelocity().y, 700.0f);
  EXPECT_EQ(Game::BirthMgr::getDay(1), 17);
  EXPECT_EQ(Game::GameStat::sproutTuffs.get(1), 17);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, InVersusEachOnyonStopsMakingSeedsAt50OfItsOwnColour) {
  Game::gameSystem->mMode = Game::kModeVersus;
  Game::Onyon* blue = nest(0, 0);
  Game::Onyon* red = nest(0, 1);
  Game::GameStat::aliveTuffs.mCounts[0] = 30;
  Game::GameStat::sproutTuffs.mCounts[0] = 20;
  for (Game::Onyon* onyon : {blue, red}) {
    onyon->mSeedsPending = 4;
    onyon->startAnimation(1, true);
    const int before = seedCount();
    keyEvent(onyon, 1);
    EXPECT_EQ(onyon->mSeedsPending, 2);
    EXPECT_EQ(seedCount() - before, onyon == blue ? 0 : 2);
  }
  // Versus seeds: one more pending, and the idle body starts spitting.
  red->startAnimation(2, true);
  red->addVersusSeed();
  EXPECT_EQ(red->mSeedsPending, 3);
  EXPECT_EQ(red->getAnimationId(), 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, WithTheSeedManagerFullSeedsGrowInTheNestAndTheSceneShowsOnceDuringTheDay) {
  while (seeds_->birth() != nullptr) {
  }
  Game::Onyon* onyon = nest(0, 2);
  for (const bool day : {false, true, true}) {
    if (day) {
      Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    } else {
      Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    }
    onyon->mSeedsPending = 1;
    onyon->startAnimation(1, true);
    keyEvent(onyon, 1);
  }
  EXPECT_EQ(playData_->mContainer.getCount(2, 0), 3);
  EXPECT_EQ(Game::BirthMgr::getDay(2), 3);
  EXPECT_TRUE(playData_->isDemoFlag(7));
  EXPECT_EQ(Game::cutSceneRequests(), (std::vector<std::string>{"g16_100_tufflet"}));
  // With generated plant creatures on the field the other scene is chosen.
  playData_->mDemoFlags.resetFlag(7);
  Game::GameStat::wildTuffs.mCounts[0] = 1;
  onyon->mSeedsPending = 1;
  keyEvent(onyon, 1);
  EXPECT_EQ(Game::cutSceneRequests().back(), "g16_95_tufflet");
}

TEST_F(OnyonTest, DeliveredPelletsGiveSeedsByKindColourAndNest) {
  struct Case {
    const char* name;
    int nestKind;   // birth kind
    int colour;     // onyon colour
    int pelletKind;
    int pelletColour;
    int money;
    int expected;
  };
  const Case cases[] = {
      {"number of the own colour", 0, 1, 0, 1, 0, 5},
      {"number of another colour", 0, 1, 0, 2, 0, 2},
      {"number at the pod", 1, 0, 0, 2, 0, 5},
      {"carcass at an onyon", 0, 0, 1, 0, 3, 5},
      {"treasure at an onyon", 0, 0, 3, 0, 40, 0},
      {"fruit at an onyon", 0, 0, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Game::Onyon* onyon = nest(c.nestKind, c.colour);
    EXPECT_TRUE(deliver(onyon, pellet(c.pelletKind, c.pelletColour, "x", c.money, 2, 5))) << c.name;
    EXPECT_EQ(onyon->mSeedsPending, c.expected) << c.name;
    EXPECT_EQ(onyon->getAnimationId(), onyon->isPod() ? 2 : 3) << c.name;
  }
  // The pod never spits what it holds.
  Game::Onyon* pod = nest(1);
  pod->mSeedsPending = 4;
  keyEvent(pod, 1000);
  keyEvent(pod, 1);
  EXPECT_EQ(pod->mSeedsPending, 4);
  EXPECT_EQ(seedCount(), 0);
  // An onyon's take-in ends into spitting while seeds are pending.
  Game::Onyon* onyon = nest(0, 0);
  onyon->mSeedsPending = 1;
  keyEvent(onyon, 1000);
  EXPECT_EQ(onyon->getAnimationId(), 1);
  // In a cave the money goes to the cave's money.
  Game::gameSystem->mIsInCave = 1;
  deliver(onyon, pellet(3, 0, "y", 40, 0, 0));
  EXPECT_EQ(playData_->mCaveMoney, 40);
  EXPECT_EQ(panics_.only(), "");
}

// The pop-up of a delivered pellet's money: at the pod 80 above it, only
// with a cut-scene player that plays nothing and only for carcasses,
// treasures and items; at the ship 20 in front of it (its face through the
// table) and 117 up, unless a cut scene plays; never at an onyon, never
// for a pellet without money.
TEST_F(OnyonTest, ThePodAndTheShipShowADeliveredPelletsMoneyWhereTheyStand) {
  enum Player { kNone, kIdle, kPlaying };
  struct Case {
    const char* name;
    int nestKind;  // birth kind
    int pelletKind;
    int money;
    Player player;
    bool shown;
  };
  const Case cases[] = {
      {"treasure at the pod", 1, 3, 30, kIdle, true},
      {"item at the pod", 1, 4, 12, kIdle, true},
      {"carcass at the pod", 1, 1, 7, kIdle, true},
      {"number at the pod", 1, 0, 9, kIdle, false},
      {"treasure at the pod without a player", 1, 3, 30, kNone, false},
      {"treasure at the pod in a cut scene", 1, 3, 30, kPlaying, false},
      {"carcass without money at the pod", 1, 1, 0, kIdle, false},
      {"treasure at the ship", 2, 3, 45, kNone, true},
      {"treasure at the ship beside an idle player", 2, 3, 45, kIdle, true},
      {"treasure at the ship in a cut scene", 2, 3, 45, kPlaying, false},
      {"carcass at an onyon", 0, 1, 20, kIdle, false},
  };
  constexpr float kFace = 0.5f;
  // In a challenge the money is all a delivery records.
  Game::gameSystem->mMode = Game::kModeChallenge1P;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game::CarryInfoMgr numbers(8);
    Game::carryNumberMgr = &numbers;
    Game::MoviePlayer player;
    if (c.player == kPlaying) player.mFlags |= Game::MoviePlayer::kActive;
    Game::moviePlayer = c.player == kNone ? nullptr : &player;
    Game::Onyon* onyon = nest(c.nestKind, 1);
    onyon->setFaceDir(kFace);
    EXPECT_TRUE(deliver(onyon, pellet(c.pelletKind, 1, "x", c.money, 2, 5)));
    Game::moviePlayer = nullptr;
    Game::carryNumberMgr = nullptr;
    ASSERT_EQ(numbers.getActiveMoneyCount(), c.shown ? 1 : 0);
    if (!c.shown) continue;
    const Game::PokoInfoOwner& shown = *numbers.mActiveMoney;
    EXPECT_EQ(shown.mValue, c.money);
    const Vector3f at = onyon->getPosition();
    const Vector3f expected = onyon->isShip()
                                  ? at + Vector3f(20.0f * sinByTable(kFace), 117.0f, 20.0f * cosByTable(kFace))
                                  : at + Vector3f(0.0f, 80.0f, 0.0f);
    EXPECT_EQ(shown.mPosition, expected);
  }
  Game::gameSystem->mMode = Game::kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

// A section that keeps the team of each battle-finished message.
struct MessageSection : public Game::BaseGameSection {
  explicit MessageSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  bool sendMessage(Game::GameMessage* message) override {
    auto* finished = dynamic_cast<Game::GameMessageVsBattleFinished*>(message);
    finished_.push_back(finished != nullptr ? finished->mTeam : -1);
    return true;
  }
  std::vector<int> finished_;
};

// Versus: a team marble taken in by its own onyon comes back out 100 in
// front of it, half its height plus 2 up, alive and rising at 400; taken
// in by the other onyon it ends the battle (1 for the red marble, 0 for
// the blue). Neither gives seeds.
TEST_F(OnyonTest, InVersusAMarbleComesBackFromItsOwnOnyonAndEndsTheBattleAtTheOther) {
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new MessageSection(heap);
  QKRHeap::makeCurrent(previous);
  Game::gameSystem->mSection = section;
  Game::gameSystem->mMode = Game::kModeVersus;
  struct Case {
    const char* marble;
    int nestColour;
    bool returned;
    int finished;
  };
  const Case cases[] = {{"be_dama_red_l", Game::Onyon::kRed, true, -2},
                        {"be_dama_red_l", Game::Onyon::kBlue, false, 1},
                        {"be_dama_blue_l", Game::Onyon::kBlue, true, -2},
                        {"be_dama_blue_l", Game::Onyon::kRed, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.marble) + " at colour " + std::to_string(c.nestColour));
    section->finished_.clear();
    Game::Onyon* onyon = nest(0, c.nestColour);
    Game::Pellet* marble = pellet(3, 1 - c.nestColour, c.marble, 0, 2, 5);
    configs_.back()->mParms.mHeight.mData = 10.0f;
    marble->setPosition(Vector3f(-7.0f, 3.0f, 9.0f), false);
    marble->setAlive(false);
    Game::InteractSuckDone done(marble);
    EXPECT_TRUE(onyon->stimulate(done));
    EXPECT_EQ(done.mReturned, c.returned ? 1 : 0);
    EXPECT_EQ(onyon->mSeedsPending, 0);
    if (c.returned) {
      EXPECT_TRUE(section->finished_.empty());
      const Vector3f at = marble->getPosition();
      EXPECT_NEAR(at.x, 200.0f, 1e-3f) << "100 in front of the nest facing +x";
      EXPECT_FLOAT_EQ(at.y, 7.0f);
      EXPECT_NEAR(at.z, -50.0f, 1e-3f);
      EXPECT_TRUE(marble->isAlive());
      EXPECT_FLOAT_EQ(marble->getVelocity().y, 400.0f);
    } else {
      EXPECT_EQ(section->finished_, std::vector<int>{c.finished});
      EXPECT_FALSE(marble->isAlive()) << "left where it went in";
      EXPECT_FLOAT_EQ(marble->getPosition().x, -7.0f);
    }
  }
  Game::gameSystem->mMode = Game::kModeStory;
  Game::gameSystem->mSection = nullptr;
  // The section takes the program-wide managers along: these are the
  // fixture's.
  Game::TuffMgr* tuffs = Game::tuffMgr;
  Game::NaviMgr* navis = Game::naviMgr;
  Game::UpdateMgr* updates = Game::updateMgr;
  Game::tuffMgr = nullptr;
  Game::naviMgr = nullptr;
  Game::updateMgr = nullptr;
  delete section;
  Game::tuffMgr = tuffs;
  Game::naviMgr = navis;
  Game::updateMgr = updates;
  heap->destroy();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, TheShipOpensTakesInHoldsThreeSecondsAndClosesWhilePelletsWait) {
  Game::Onyon* ship = nest(2);
  ASSERT_TRUE(ship->isShip());
  EXPECT_EQ(ship->mShipState, Game::Onyon::kClosed);
  EXPECT_EQ(ship->mObjectTypeID, 1027);
  // A readiness check opens the closed ship but does not let the pellet in.
  EXPECT_FALSE(ship->isIntakeReady());
  EXPECT_EQ(ship->mShipState, Game::Onyon::kOpening);
  keyEvent(ship, 0);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kOpen);
  EXPECT_TRUE(ship->isIntakeReady());
  EXPECT_TRUE(deliver(ship, pellet(0, 2, "number5", 0, 2, 5)));
  EXPECT_EQ(ship->mShipState, Game::Onyon::kTakingIn);
  keyEvent(ship, 1);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kHolding);
  EXPECT_FLOAT_EQ(ship->mAnimSpeed, 0.0f);
  for (int i = 0; i < 3; ++i) ship->doItemUpdate(1.0f);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kHolding) << "3.0 s is not above 3.0 s";
  ship->doItemUpdate(0.01f);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kClosing);
  // While it closes pellets wait; an arrival forced through is refused.
  EXPECT_TRUE(ship->isIntakeWaiting());
  EXPECT_FALSE(ship->isIntakeReady());
  EXPECT_EQ(panics_.only(), "");
  Game::InteractSuckArrive arrive(pellet(3, 0, "late", 10, 0, 0));
  EXPECT_FALSE(ship->stimulate(arrive));
  EXPECT_EQ(panics_.only(), "damedayo !: arrive  ufoSuckState=4\n");
  panics_.messages().clear();
  keyEvent(ship, 1000);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kClosed);
  EXPECT_FALSE(ship->isIntakeWaiting());
  // Other nests ignore arrivals and are always ready.
  Game::Onyon* onyon = nest(0, 0);
  EXPECT_TRUE(onyon->isIntakeReady());
  EXPECT_FALSE(onyon->stimulate(arrive));
}

// Commands 103 and 104 move the ship's third part speed from 30 by 20 a
// second up or down; 20 away from 30 it is put back at 30 and the change
// ends. The pod and onyons ignore them.
TEST_F(OnyonTest, TheShipsThirdPartSpeedChangesByTwentyASecondAndReturnsToThirty) {
  nests_->mAnimMgr[2] = shipAnimations(nests_->mModelData[2], {1, 2, 3});
  Game::Onyon* ship = nest(2);
  const struct {
    int command;
    float afterHalf;
  } cases[] = {{103, 40.0f}, {104, 20.0f}};
  for (const auto& c : cases) {
    ship->movieCommand(c.command, nullptr);
    ship->updateShipParts(0.5f);
    EXPECT_FLOAT_EQ(ship->mPartSpeeds[2], c.afterHalf) << c.command;
    EXPECT_FLOAT_EQ(ship->mPartAnimators[2].mFrame, 0.5f * c.afterHalf) << c.command;
    ship->updateShipParts(0.5f);
    EXPECT_FLOAT_EQ(ship->mPartSpeeds[2], 30.0f) << c.command << ": back at 30";
    EXPECT_FLOAT_EQ(ship->mThirdSpeedRate, 0.0f) << c.command;
    ship->mPartAnimators[2].setCurrFrame(0.0f);
  }
  Game::Onyon* onyon = nest(0, 1);
  onyon->movieCommand(103, nullptr);
  EXPECT_FLOAT_EQ(onyon->mThirdSpeedRate, 0.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Each part animator plays its animation of the ship's list on its joint at
// its own speed: the first and third at 30, the second only while the ship
// holds white or black plant creatures. The ship at (100, 0, -50) facing +x
// puts a part at local (x, y, z) on (100 + z, y, -50 - x).
TEST_F(OnyonTest, TheShipsPartAnimatorsPoseTheirJointsAtTheirSpeeds) {
  nests_->mAnimMgr[2] = shipAnimations(nests_->mModelData[2], {1, 2, 3});
  Game::Onyon* ship = nest(2);
  ASSERT_EQ(ship->mPartCount, 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(ship->mPartAnimators[i].mCurrentAnim, nullptr);
    EXPECT_EQ(ship->mPartAnimators[i].mCurrentAnim->mId, i + 1);
  }
  const auto near = [](const Vector3f& a, const Vector3f& b) { return length(a - b) < 1e-3f; };
  const auto at = [&](const char* joint) { return ship->jointMatrix(joint)->getColumn(3); };
  const auto whole = [&](int part) { return static_cast<float>(static_cast<int>(ship->mPartAnimators[part].mFrame)); };
  for (int tick = 0; tick < 40; ++tick) ship->doAnimation();
  const float f = whole(0);
  ASSERT_GT(f, 5.0f);
  EXPECT_FLOAT_EQ(ship->mPartAnimators[2].mFrame, ship->mPartAnimators[0].mFrame);
  EXPECT_FLOAT_EQ(ship->mPartAnimators[1].mFrame, 0.0f) << "no white or black inside";
  EXPECT_PRED2(near, at("pmotion1"), Vector3f(100.0f, 50.0f + f, -30.0f));
  EXPECT_PRED2(near, at("pmotion2"), Vector3f(100.0f, 50.0f, -70.0f));
  EXPECT_PRED2(near, at("pmotion3"), Vector3f(100.0f + f, 20.0f, -50.0f));
  EXPECT_PRED2(near, at("in1"), Vector3f(160.0f, 40.0f, -50.0f)) << "the other joints keep their places";

  playData_->mContainer.getCount(4, 1) = 2;
  ship->startIdleAnimation();
  for (int tick = 0; tick < 40; ++tick) ship->doAnimation();
  const float g = whole(1);
  EXPECT_FLOAT_EQ(g, f);
  EXPECT_PRED2(near, at("pmotion1"), Vector3f(100.0f, 50.0f + whole(0), -30.0f));
  EXPECT_PRED2(near, at("pmotion2"), Vector3f(100.0f, 50.0f, -70.0f - g));
  EXPECT_PRED2(near, at("pmotion3"), Vector3f(100.0f + whole(2), 20.0f, -50.0f));
  EXPECT_EQ(panics_.only(), "");
  ship->dropNestEffects();
}

// A part joint missing from the ship's model stops the game with its name;
// a list without a part's animation leaves that part at rest.
TEST_F(OnyonTest, AShipPartJointMissingFromTheModelIsReportedByName) {
  test_support::Q3DModelWriter writer;
  writer.joint_names = {"root", "in1", "out", "pmotion1", "pmotion3"};
  writer.joint_translations = {
      {0.0f, 0.0f, 0.0f}, {0.0f, 40.0f, 60.0f}, {0.0f, 0.0f, 70.0f}, {-20.0f, 50.0f, 0.0f}, {0.0f, 20.0f, 0.0f}};
  writer.joints = 5;
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* lacking = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0x21020030);
  ASSERT_NE(lacking, nullptr);
  nests_->mModelData[2] = lacking;
  nests_->mAnimMgr[2] = shipAnimations(lacking, {1, 2, 3});
  Game::Onyon* broken = nest(2);
  broken->doAnimation();
  EXPECT_EQ(panics_.only(), "no joint (pmotion2)\n");
  panics_.messages().clear();
  broken->dropNestEffects();

  delete nests_->mAnimMgr[2];
  nests_->mModelData[2] = tuff_test::loadShipModel();
  nests_->mAnimMgr[2] = shipAnimations(nests_->mModelData[2], {1, 3});
  Game::Onyon* ship = nest(2);
  EXPECT_EQ(ship->mPartAnimators[1].mCurrentAnim, nullptr);
  for (int tick = 0; tick < 20; ++tick) ship->doAnimation();
  EXPECT_EQ(panics_.only(), "");
  const auto near = [](const Vector3f& a, const Vector3f& b) { return length(a - b) < 1e-3f; };
  EXPECT_PRED2(near, ship->jointMatrix("pmotion2")->getColumn(3), Vector3f(100.0f, 50.0f, -70.0f));
  EXPECT_PRED2(near, ship->jointMatrix("pmotion3")->getColumn(3),
               Vector3f(100.0f + static_cast<float>(static_cast<int>(ship->mPartAnimators[2].mFrame)), 20.0f, -50.0f));
  ship->dropNestEffects();
}

TEST_F(OnyonTest, TheShipCallsWhitesOutBeforeBlacksAndEachColourHighestStageFirst) {
  Game::Onyon* ship = nest(2);
  Game::Navi* navi = captain(0, Vector3f(230.0f, 0.0f, -40.0f));
  playData_->mContainer.getCount(4, 0) = 1;
  playData_->mContainer.getCount(4, 2) = 1;
  playData_->mContainer.getCount(3, 1) = 2;
  playData_->mContainer.getCount(3, 0) = 5;
  ship->startCallingOut(2, 4);
  ship->startCallingOut(3, 3);
  std::vector<std::pair<int, int>> out;
  for (int tick = 0; tick < 200 && ship->mCallingOut != 0; ++tick) ship->doItemStep(1.0f / 60.0f);
  for (int i = 0; i < tuffs_->mMax; ++i) {
    if (tuffs_->isLive(i)) out.emplace_back(tuffs_->mArray[i].mColourKind, tuffs_->mArray[i].mHappa);
  }
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{4, 2}, {4, 0}, {3, 1}, {3, 1}, {3, 0}}));
  // Each comes out at the model's "out" joint, 70 before the ship placed
  // at (100, 0, -50) facing +x.
  for (int i = 0; i < tuffs_->mMax; ++i) {
    if (!tuffs_->isLive(i)) continue;
    const Vector3f at = tuffs_->mArray[i].getPosition();
    EXPECT_NEAR(at.x, 170.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, -50.0f, 1e-3f);
  }
  // Each joins the near captain's formation and stays in it.
  for (int i = 0; i < tuffs_->mMax; ++i) {
    if (!tuffs_->isLive(i)) continue;
    Game::Tuff& tuff = tuffs_->mArray[i];
    tuff.mBrain->exec();
    EXPECT_EQ(tuff.mNavi, navi);
    EXPECT_EQ(tuff.getCurrActionID(), 0) << "in formation";
  }
  EXPECT_EQ(navi->mPlate->mUsedCount, 5);
  EXPECT_EQ(playData_->mContainer.getCount(3, 0), 4);
  EXPECT_EQ(ship->mCallOutCount, 0);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, ACallOutStopsAtOnceWhenNoPlantCreatureIsFree) {
  Game::Onyon* onyon = nest(0, 0);
  playData_->mContainer.getCount(0, 1) = 3;
  while (tuffs_->birth() != nullptr) {
  }
  onyon->startCallingOut(3, 0);
  onyon->doItemStep(1.0f / 60.0f);
  EXPECT_EQ(onyon->mCallingOut, 0);
  EXPECT_EQ(onyon->mCallOutCount, 0);
  EXPECT_EQ(playData_->mContainer.getCount(0, 1), 3);
}

TEST_F(OnyonTest, TheWakingSeedCommandsNeedAWokenOnyonAndCommand100OnlyActsForAnEmptyColour) {
  Game::Onyon* onyon = nest(0, 1);
  onyon->movieCommand(100, nullptr);
  EXPECT_EQ(panics_.only(), "BIKKURI no boot!\n");
  panics_.messages().clear();
  playData_->setBootContainer(1);
  born(1);
  onyon->movieCommand(100, nullptr);
  EXPECT_EQ(seedCount(), 0) << "the colour already has plant creatures";
  onyon->movieCommand(105, nullptr);
  ASSERT_EQ(seedCount(), 1);
  EXPECT_TRUE(playData_->hasContainer(1));
  // Straight along +z.
  Game::ItemTuffhead::Item* seed = nullptr;
  seeds_->forEach([&](Game::ItemTuffhead::Item& s) { seed = &s; });
  EXPECT_NEAR(seed->getVelocity().x, 0.0f, 1e-3f);
  EXPECT_NEAR(seed->getVelocity().z, 130.0f, 1e-2f);
  EXPECT_EQ(panics_.only(), "");
}

// A waking seed with no seed free empties both of the section's draw
// buffer sets before it makes room (the sprout it takes into the nest may
// stand in them), then takes the sprout farthest from the nest in and
// throws a seed; with a seed free the buffers keep what they hold.
TEST_F(OnyonTest, AWakingSeedWithNoneFreeEmptiesBothDrawBufferSetsAndTakesTheFarthestSproutIn) {
  pellet_test::SectionHolder section;
  Sys::DrawBuffers opaque;
  Sys::DrawBuffers translucent;
  for (Sys::DrawBuffers* set : {&opaque, &translucent}) {
    set->allocate(2);
    for (int i = 0; i < 2; ++i) {
      Sys::DrawBuffer::CreateArg arg;
      arg.mSize = 4;
      set->get(i)->create(arg);
    }
  }
  section->mOpaBuffers = &opaque;
  section->mXluBuffers = &translucent;
  // Stands for a model entered this frame (never drawn here).
  auto* entry = reinterpret_cast<Q3DPacket*>(&opaque);
  auto entries = [&] {
    int count = 0;
    for (Sys::DrawBuffers* set : {&opaque, &translucent}) {
      for (int i = 0; i < set->mCount; ++i) {
        Q3DDrawBuffer* buffer = set->get(i)->mBuffer;
        for (std::uint32_t k = 0; k < buffer->mBufSize; ++k) count += buffer->mBuffer[k] != nullptr ? 1 : 0;
      }
    }
    return count;
  };
  playData_->setBootContainer(1);
  struct Row {
    const char* name;
    bool full;
    int entriesAfter;
    int takenIn;  // sprouts of colour 2 at the bud stage taken into the container
  };
  const Row rows[] = {{"a seed is free", false, 4, 0}, {"no seed is free", true, 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seeds_->killAll();
    std::vector<Game::ItemTuffhead::Item*> sprouts;
    while (row.full) {
      Game::ItemTuffhead::Item* sprout = seeds_->birth();
      if (sprout == nullptr) break;
      Game::ItemTuffhead::InitArg arg;
      arg.mColour = 2;
      arg.mStartSprouted = 1;
      arg.mHead = Game::ItemTuffhead::kBud;
      sprout->init(&arg);
      sprout->setPosition(Vector3f(100.0f + static_cast<float>(sprouts.size()), 0.0f, -50.0f), false);
      sprouts.push_back(sprout);
    }
    if (row.full) {
      ASSERT_EQ(seeds_->birth(), nullptr);
    }
    // The farthest sprout, 500 away.
    if (row.full) sprouts[3]->setPosition(Vector3f(600.0f, 0.0f, -50.0f), false);
    for (Sys::DrawBuffers* set : {&opaque, &translucent}) {
      set->get(0)->mBuffer->mBuffer[1] = entry;
      set->get(1)->mBuffer->mBuffer[3] = entry;
    }
    const int before = playData_->mContainer.getCount(2, Game::ItemTuffhead::kBud);
    Game::Onyon* onyon = nest(0, 1);
    onyon->movieCommand(105, nullptr);
    EXPECT_EQ(entries(), row.entriesAfter);
    EXPECT_EQ(playData_->mContainer.getCount(2, Game::ItemTuffhead::kBud) - before, row.takenIn);
    int seeds = 0;
    int farAway = 0;
    seeds_->forEach([&](Game::ItemTuffhead::Item& s) {
      seeds += s.mColour == 1 ? 1 : 0;
      farAway += s.mColour == 2 && s.getPosition().x > 500.0f ? 1 : 0;
    });
    EXPECT_EQ(seeds, 1) << "the waking seed";
    EXPECT_EQ(farAway, 0) << "the farthest sprout went into the nest";
  }
  section->mOpaBuffers = nullptr;
  section->mXluBuffers = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, TheNestsMeetingPointsAndReach) {
  Game::Onyon* onyon = nest(0, 0);
  Game::Onyon* ship = nest(2);
  // Facing +x (a quarter turn).
  EXPECT_EQ(onyon->getIntakePos(), Vector3f(100.0f, 95.0f, -50.0f));
  EXPECT_EQ(onyon->getDeliveryPos(), Vector3f(100.0f, 0.0f, -50.0f));
  const Vector3f delivery = ship->getDeliveryPos();
  EXPECT_NEAR(delivery.x, 235.0f, 0.1f);
  EXPECT_NEAR(delivery.z, -50.0f, 0.5f);
  const Vector3f back = onyon->getReturnPosition();
  EXPECT_NEAR(back.x, 200.0f, 0.1f);
  struct Case {
    Game::Onyon* nest;
    Vector3f at;
    bool near;
  };
  const Case cases[] = {
      {onyon, {129.9f, 500.0f, -50.0f}, true},
      {onyon, {100.0f, 0.0f, -20.0f}, false},
      {ship, {235.0f, 0.0f, -21.0f}, true},
      {ship, {100.0f, 0.0f, -50.0f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.nest->isNear(c.at), c.near) << c.at.x << " " << c.at.z;
}

// The spot's data from its archive: the model, the texture scroll and the
// three colours; without the archive or the model the data stops.
TEST_F(OnyonTest, TheSpotDataLoadsItsModelTextureScrollAndThreeColours) {
  test_support::RarcWriter modelless("modeleffect");
  modelless.add("onyonspot.btk", test_support::sample_material_animation("btp1", 40, "onyonspot"));
  struct Case {
    const char* name;
    test_support::DiscFiles disc;
    const char* panic;
  };
  const Case cases[] = {
      {"the whole archive", {{efx::OnyonSpotData::kArchive, test_support::onyon_spot_archive()}}, ""},
      {"no archive", {}, "T2Assert"},
      {"no model", {{efx::OnyonSpotData::kArchive, modelless.build()}}, "T2Assert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panics_.messages().clear();
    kit().insertDisc(c.disc);
    efx::OnyonSpotData data;
    data.init();
    EXPECT_EQ(panics_.only(), c.panic);
    if (*c.panic != '\0') continue;
    ASSERT_EQ(data.mModelDataCount, 1);
    ASSERT_NE(data.mModelData[0], nullptr);
    ASSERT_NE(data.mTexAnimation, nullptr);
    EXPECT_NE(data.mTexAnimation->getAnimation(), nullptr);
    for (Sys::MatTevRegAnimation* colour : data.mColourAnims) {
      ASSERT_NE(colour, nullptr);
      EXPECT_NE(colour->getAnimation(), nullptr);
    }
  }
  panics_.messages().clear();
}

// A spot of colour 1 plays the red colour (held at its frame) over its own
// model; its texture scrolls at 30 frames a second while the game runs
// and stands while it is paused; the onyon flattens it as it grows and
// shrinks.
TEST_F(OnyonTest, TheLandingSpotPlaysItsColoursAnimationGrowsAndShrinks) {
  kit().insertDisc({{efx::OnyonSpotData::kArchive, test_support::onyon_spot_archive()}});
  efx::OnyonSpotData data;
  data.init();
  ASSERT_EQ(panics_.only(), "");
  efx::OnyonSpotArg arg(Vector3f(100.0f, 0.0f, -50.0f), 1);
  auto* spot = static_cast<efx::OnyonSpot*>(data.make(arg));
  ASSERT_NE(spot, nullptr);
  ASSERT_NE(spot->mModel, nullptr);
  EXPECT_EQ(spot->mColourAnimator.mAnimation, data.mColourAnims[1]) << "the red colour";
  EXPECT_EQ(spot->mTexAnimator.mAnimation, data.mTexAnimation);
  EXPECT_EQ(spot->mVisible[0], 1);
  EXPECT_EQ(spot->mVisible[1], 1);
  Sys::Sphere sphere;
  spot->getBoundingSphere(sphere);
  EXPECT_EQ(sphere.mPosition, Vector3f(100.0f, 0.0f, -50.0f));
  EXPECT_FLOAT_EQ(sphere.mRadius, 10.0f);
  Sys::Cylinder cylinder;
  spot->getBoundingCylinder(cylinder);
  EXPECT_EQ(cylinder.mCentre, Vector3f(100.0f, 100.0f, -50.0f));
  EXPECT_FLOAT_EQ(cylinder.mLength, 200.0f);
  EXPECT_FLOAT_EQ(cylinder.mRadius, 20.0f);
  // The red reaches the model's material, the frame held.
  spot->mColourAnimator.setCurrFrame(5.0f);
  spot->onEntry();
  EXPECT_FLOAT_EQ(spot->mColourAnimator.mFrame, 5.0f);
  spot->mModel->mModel->calcMaterial();
  Q3DMaterial* material = data.mModelData[0]->getMaterialTable().getMaterialNodePointer(0);
  ASSERT_TRUE(material != nullptr && material->mTevBlock != nullptr && material->mTevBlock->getTevColor(0) != nullptr);
  const Q3DColorS10& red = *material->mTevBlock->getTevColor(0);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g, 0);
  EXPECT_EQ(red.b, 0);
  // The texture scrolls unless the game is paused.
  const float dt = sys->mDeltaTime;
  EXPECT_NEAR(spot->mTexAnimator.mFrame, 30.0f * dt, 1e-5f);
  Game::gameSystem->setPause(true, "test", 0);
  spot->onEntry();
  EXPECT_NEAR(spot->mTexAnimator.mFrame, 30.0f * dt, 1e-5f);
  Game::gameSystem->setPause(false, "test", 0);
  spot->onEntry();
  EXPECT_NEAR(spot->mTexAnimator.mFrame, 60.0f * dt, 1e-5f);

  Game::Onyon* onyon = nest(0, 1);
  onyon->mSpot = spot;
  onyon->setSpotState(Game::Onyon::kSpotGrowing);
  EXPECT_FLOAT_EQ(spot->mWorldMatrix.mMatrix[0][0], 0.0f);
  EXPECT_FLOAT_EQ(spot->mWorldMatrix.mMatrix[2][2], 0.0f);
  EXPECT_FLOAT_EQ(spot->mWorldMatrix.mMatrix[1][1], 1.0f);
  onyon->doItemUpdate(1.0f);
  EXPECT_NEAR(spot->mWorldMatrix.mMatrix[0][0], 0.7f, 1e-5f);
  EXPECT_EQ(onyon->mSpotState, Game::Onyon::kSpotGrowing);
  onyon->doItemUpdate(1.0f);
  EXPECT_EQ(onyon->mSpotState, Game::Onyon::kSpotOn);
  EXPECT_FLOAT_EQ(onyon->mSpotLevel, 1.0f);
  EXPECT_EQ(onyon->mNestGlow.mActive, 1);
  onyon->movieCommand(102, nullptr);
  onyon->doItemUpdate(2.0f);
  EXPECT_EQ(onyon->mSpotState, Game::Onyon::kSpotOff);
  EXPECT_EQ(onyon->mNestGlow.mActive, 0);
  onyon->mSpot = nullptr;
  delete spot;
  // A wrong type code is refused.
  ModelEffectCreateArg wrong(0x12345678);
  EXPECT_EQ(data.make(wrong), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
}

namespace {

void* onKitHeap(const std::vector<std::uint8_t>& file) {
  void* image = QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr);
  std::memcpy(image, file.data(), file.size());
  return image;
}

// A model of one material with the slots its colour animations play in.
Q3DModelData* colouredModel() {
  test_support::Q3DModelWriter writer;
  writer.material_names = {"mat0"};
  const std::vector<std::uint8_t> file = writer.build();
  Q3DModelData* data = Q3DModelLoader::loadModel(onKitHeap(file), static_cast<std::uint32_t>(file.size()), 0x240000);
  SysShape::Model::enableMaterialAnimStatic(data, 0);
  return data;
}

Sys::MatTevRegAnimation* colourOf(Q3DModelData* data, std::uint16_t frames) {
  const std::vector<std::uint8_t> file = test_support::sample_animation("brk1", frames);
  auto* anim = new Sys::MatTevRegAnimation();
  anim->attachResource(onKitHeap(file), static_cast<std::uint32_t>(file.size()), data);
  return anim;
}

}  // namespace

// An onyon's colour runs with its waking: while the body plays animation 4
// the colour's frame is its length times the body's progress; otherwise it
// rests on its last frame. Each onyon plays its own colour.
TEST_F(OnyonTest, AnOnyonsColourFollowsItsWakingFrameForFrameAndRestsOnItsLastOtherwise) {
  Q3DModelData* data = colouredModel();
  for (int colour = 0; colour < 3; ++colour) {
    nests_->mColourAnims[colour] = colourOf(data, static_cast<std::uint16_t>(40 + 10 * colour));
  }
  // The body's list: the idles 0 to 3 of 40 frames, the waking 4 of 80.
  auto* list = new SysShape::AnimMgr();
  for (int id = 0; id < 5; ++id) {
    const std::vector<std::uint8_t> file = test_support::still_animation(id == 4 ? 80 : 40);
    auto* info = new SysShape::AnimInfo();
    info->mId = id;
    info->mMgr = list;
    SysShape::AnimMgr::attach(*info, data, onKitHeap(file), static_cast<std::uint32_t>(file.size()));
    list->mAnims.add(info);
  }
  nests_->mAnimMgr[0] = list;
  Game::Onyon* red = nest(0, Game::Onyon::kRed);
  ASSERT_EQ(red->mColourAnimator.mAnimation, nests_->mColourAnims[1]);
  EXPECT_EQ(nest(0, Game::Onyon::kYellow)->mColourAnimator.mAnimation, nests_->mColourAnims[2]);
  struct Case {
    int animation;
    float bodyFrame;
    float colourFrame;  // of the red's 50
  };
  const Case cases[] = {{4, 20.0f, 12.5f}, {4, 60.0f, 37.5f}, {4, 0.0f, 0.0f}, {2, 20.0f, 49.0f}, {0, 30.0f, 49.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.animation) + " at " + std::to_string(c.bodyFrame));
    red->startAnimation(c.animation, false);
    red->mAnimator.mFrame = c.bodyFrame;
    red->doViewCalc();
    EXPECT_FLOAT_EQ(red->mColourAnimator.mFrame, c.colourFrame);
    EXPECT_FLOAT_EQ(nests_->mColourAnims[1]->getAnimation()->getFrame(), c.colourFrame);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The ship's two colours loop at 30 frames a second in each view
// calculation; the pod has none.
TEST_F(OnyonTest, TheShipsTwoColoursAdvanceAtThirtyFramesASecondAndThePodHasNone) {
  Q3DModelData* data = nests_->mModelData[2];
  SysShape::Model::enableMaterialAnimStatic(data, 0);
  nests_->mColourAnims[Game::ItemOnyon::Mgr::kShipColour] = colourOf(data, 40);
  nests_->mColourAnims[Game::ItemOnyon::Mgr::kShipColour + 1] = colourOf(data, 50);
  Game::Onyon* ship = nest(2);
  ASSERT_NE(ship->mShipColourAnimator, nullptr);
  EXPECT_EQ(ship->mColourAnimator.mAnimation, nests_->mColourAnims[Game::ItemOnyon::Mgr::kShipColour]);
  EXPECT_EQ(ship->mShipColourAnimator->mAnimation, nests_->mColourAnims[Game::ItemOnyon::Mgr::kShipColour + 1]);
  const float dt = sys->mDeltaTime;
  for (int i = 0; i < 3; ++i) ship->doViewCalc();
  EXPECT_NEAR(ship->mColourAnimator.mFrame, 90.0f * dt, 1e-4f);
  EXPECT_NEAR(ship->mShipColourAnimator->mFrame, 90.0f * dt, 1e-4f);
  Game::Onyon* pod = nest(1);
  EXPECT_EQ(pod->mColourAnimator.mAnimation, nullptr);
  EXPECT_EQ(pod->mShipColourAnimator, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// The manager gives each onyon its colour from the onyon archive and the
// ship its two, which must be there.
TEST_F(OnyonTest, TheManagerLoadsTheNestsColoursAndTheShipsTwoAreRequired) {
  struct Case {
    const char* name;
    const char* dropped;  // from the ship's archive
    const char* panic;
  };
  const Case cases[] = {{"all on the disc", nullptr, ""}, {"no ufo.brk", "ufo.brk", "T2Assert"},
                        {"no ufo_2.brk", "ufo_2.brk", "T2Assert"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panics_.messages().clear();
    test_support::DiscFiles disc = test_support::nest_files({"onyon", "ufo"});
    if (c.dropped != nullptr) {
      test_support::RarcWriter ship("ufo");
      ship.add("ufo.bmd", test_support::ship_model());
      for (const char* name : {"ufo.brk", "ufo_2.brk"}) {
        if (std::strcmp(name, c.dropped) != 0) ship.add(name, test_support::sample_animation("brk1", 40));
      }
      for (auto& [path, bytes] : disc) {
        if (path == "/user/Arvell/ufo/arc.szs") bytes = ship.build();
      }
    }
    kit().insertDisc(disc);
    Game::ItemOnyon::Mgr mgr;
    Game::ItemOnyon::mgr = &mgr;
    mgr.loadResources();
    EXPECT_EQ(panics_.only(), c.panic);
    // The disc's colours are 30, 32 and 34 frames long, the ship's 40 and 50.
    for (int colour = 0; colour < 3; ++colour) {
      ASSERT_NE(mgr.mColourAnims[colour], nullptr) << colour;
      EXPECT_FLOAT_EQ(mgr.mColourAnims[colour]->getFrameMax(), 30.0f + 2.0f * colour);
    }
    if (c.dropped == nullptr) {
      ASSERT_NE(mgr.mColourAnims[3], nullptr);
      ASSERT_NE(mgr.mColourAnims[4], nullptr);
      EXPECT_FLOAT_EQ(mgr.mColourAnims[3]->getFrameMax(), 40.0f);
      EXPECT_FLOAT_EQ(mgr.mColourAnims[4]->getFrameMax(), 50.0f);
    }
    Game::ItemOnyon::mgr = nests_;
  }
  panics_.messages().clear();
}

TEST_F(OnyonTest, TheManagerKeepsOneNestPerSlotAndRefusesOtherColours) {
  Game::Onyon* blue = nests_->birth(0, 0);
  Game::Onyon* pod = nests_->birth(1, 0);
  Game::Onyon* ship = nests_->birth(2, 0);
  EXPECT_EQ(nests_->birth(3, 0), nullptr);
  EXPECT_EQ(nests_->getOnyon(0), blue);
  EXPECT_EQ(nests_->getOnyon(1), nullptr) << "no red onyon was made";
  EXPECT_EQ(nests_->mSlots[3], pod);
  EXPECT_EQ(nests_->mSlots[4], ship);
  EXPECT_EQ(pod->getKind(), Game::Onyon::kPodKind);
  EXPECT_EQ(ship->getKind(), Game::Onyon::kShipKind);
  EXPECT_EQ(nests_->getChildCount(), 3);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(nests_->getOnyon(3), nullptr);
  EXPECT_EQ(nests_->getOnyon(-1), nullptr);
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"illegal onyon index 3\n", "illegal onyon index -1\n"}));
  panics_.messages().clear();
}

TEST_F(OnyonTest, GeneratorSettingsRoundTripAndTheAfterBootRuleDecidesTheOnyon) {
  Game::GenOnyonParm written;
  written.mOnyonIndex = 2;
  written.mAfterBoot = false;
  std::vector<char> buffer(256, 0);
  RamStream out(buffer.data(), static_cast<int>(buffer.size()));
  out.setTextMode();
  nests_->generatorWrite(out, &written);
  const std::string text(buffer.data());
  EXPECT_EQ(text, "2 \t# onyon index\r\n0 \t# after boot? true==1\r\n");
  struct Case {
    const char* version;
    int index;
    bool afterBoot;
  };
  for (const Case& c : {Case{"0001", 2, false}, Case{"0000", 2, true}}) {
    std::string copy = text;
    RamStream in(copy.data(), static_cast<int>(copy.size()));
    in.setTextMode();
    Game::GenOnyonParm read;
    char version[5];
    std::memcpy(version, c.version, 5);
    nests_->generatorRead(in, &read, makeFourCharId(version));
    EXPECT_EQ(read.mOnyonIndex, c.index) << c.version;
    EXPECT_EQ(read.mAfterBoot, c.afterBoot) << c.version;
  }
  // After boot true: the blue onyon only once its container is held; index
  // 7 stands for blue.
  Game::GenOnyonParm seven;
  seven.mOnyonIndex = 7;
  const Vector3f at(40.0f, 0.0f, 60.0f);
  EXPECT_EQ(nests_->generatorBirth(at, Vector3f(0.0f, 0.5f, 0.0f), &seven), nullptr);
  playData_->setContainer(0);
  auto* blue = static_cast<Game::Onyon*>(nests_->generatorBirth(at, Vector3f(0.0f, 0.5f, 0.0f), &seven));
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->getKind(), Game::Onyon::kBlue);
  EXPECT_FLOAT_EQ(blue->getFaceDir(), 0.5f);
  EXPECT_EQ(blue->getPosition(), at);
  Game::GenOnyonParm beforeBoot;
  beforeBoot.mAfterBoot = false;
  EXPECT_EQ(nests_->generatorBirth(at, Vector3f(), &beforeBoot), nullptr);
  // The pod and the ship are always made.
  Game::GenOnyonParm ship;
  ship.mOnyonIndex = 4;
  ship.mAfterBoot = false;
  ASSERT_NE(nests_->generatorBirth(at, Vector3f(), &ship), nullptr);
  EXPECT_EQ(nests_->mSlots[4]->getKind(), Game::Onyon::kShipKind);
}

TEST_F(OnyonTest, TheManagerLoadsThePodOnlyInChallengesAndCavesAndTheGoldenFormsByTheFlag) {
  struct Case {
    const char* name;
    Game::GameMode mode;
    bool inCave;
    bool golden;
    std::vector<std::string> onDisc;
    std::vector<std::string> messages;
    bool podLoaded;
  };
  const Case cases[] = {
      {"story above ground", Game::kModeStory, false, false, {"onyon", "ufo"}, {}, false},
      {"story in a cave", Game::kModeStory, true, false, {"onyon", "ufo", "pod"}, {}, true},
      {"versus, cave flag set", Game::kModeVersus, true, false, {"onyon", "ufo"}, {}, false},
      {"challenge", Game::kModeChallenge1P, false, false, {"onyon", "ufo", "pod"}, {}, true},
      {"golden ship and pod", Game::kModeChallenge2P, false, true, {"onyon", "ufo_gold", "pod_gold"}, {}, true},
      {"plain files but the golden flag",
       Game::kModeChallenge1P,
       false,
       true,
       {"onyon", "ufo", "pod"},
       {"pot.bmd not found !!\n", "ufo.bmd not found!\n"},
       true},
      {"nothing on the disc",
       Game::kModeStory,
       true,
       false,
       {},
       {"goal.bmd not found !!\n", "pot.bmd not found !!\n", "ufo.bmd not found!\n"},
       true},
  };
  for (const Case& c : cases) {
    panics_.messages().clear();
    kit().insertDisc(test_support::nest_files(c.onDisc));
    Game::gameSystem->mMode = c.mode;
    Game::gameSystem->mIsInCave = c.inCave ? 1 : 0;
    playData_->mGoldenShip = c.golden;
    Game::ItemOnyon::Mgr mgr;
    Game::ItemOnyon::mgr = &mgr;
    mgr.loadResources();
    EXPECT_EQ(panics_.messages(), c.messages) << c.name;
    EXPECT_EQ(mgr.mPodLoaded != 0, c.podLoaded) << c.name;
    EXPECT_EQ(mgr.mModelData[1] != nullptr, c.podLoaded && c.messages.empty()) << c.name;
    EXPECT_NE(mgr.mAnimMgr[0], nullptr) << c.name;
    EXPECT_NE(mgr.mCollFactory[0], nullptr) << c.name;
    Game::ItemOnyon::mgr = nests_;
  }
  panics_.messages().clear();
}

TEST_F(OnyonTest, AnOnyonsLegsBecomeTubesAndAMissingFootIsReported) {
  for (const bool withFoot1 : {true, false}) {
    std::string text = test_support::nest_collision_text(withFoot1);
    RamStream stream(text.data(), static_cast<int>(text.size()));
    stream.setTextMode();
    delete nests_->mCollFactory[0];
    nests_->mCollFactory[0] = new Game::CollPartFactory();
    ASSERT_TRUE(nests_->mCollFactory[0]->readText(stream));
    Game::Onyon* onyon = nests_->birth(0, 2);
    for (int i = 0; i < 3; ++i) {
      Game::CollPart* leg = onyon->getLegPart(i);
      ASSERT_NE(leg, nullptr);
      EXPECT_EQ(leg->mKind, Game::CollPart::kTube) << i;
      EXPECT_FLOAT_EQ(leg->mOffset.x, 30.0f * (i + 1)) << i;
    }
    if (withFoot1) {
      EXPECT_EQ(panics_.only(), "");
      EXPECT_FLOAT_EQ(onyon->getFootPart(2)->mOffset.x, -90.0f);
    } else {
      EXPECT_EQ(panics_.only(), "I'am bikkuri-ed\n");
      panics_.messages().clear();
      EXPECT_EQ(onyon->getFootPart(0), nullptr);
      EXPECT_EQ(panics_.only(), "oh! no!\n");
    }
    panics_.messages().clear();
    EXPECT_EQ(onyon->getLegPart(3), nullptr);
    EXPECT_EQ(panics_.only(), "T2Assert");
    panics_.messages().clear();
  }
}

// Legs from (x, 60, 0) at the body down to (x, 0, 0), x = 30, 60, 90; feet
// beside them.
void placeLegs(Game::Onyon* onyon) {
  for (int i = 0; i < 3; ++i) {
    const float x = 30.0f * (i + 1);
    onyon->getLegPart(i)->mCentre = Vector3f(x, 60.0f, 0.0f);
    onyon->getLegPart(i)->getChild()->mCentre = Vector3f(x, 0.0f, 0.0f);
    onyon->getFootPart(i)->mCentre = Vector3f(x, 0.0f, 10.0f);
  }
}

TEST_F(OnyonTest, EnteringClimbsARandomLegAtFiftyShrinkingOverTheTopQuarterIntoTheNest) {
  Game::Onyon* onyon = nests_->birth(0, 1);
  placeLegs(onyon);
  for (const std::uint32_t state : {11u, 2024u, 777777u}) {
    qstl::rng::set_sim_state(state);
    const int expected = static_cast<int>(3.0f * (static_cast<float>(qstl::rng::rand()) / 32768.0f));
    qstl::rng::set_sim_state(state);
    Game::Tuff* tuff = born(1);
    tuff->changeHappa(2);
    TuffAI::ActEnter enter(tuff);
    TuffAI::CreatureActionArg arg(onyon);
    enter.init(&arg);
    ASSERT_EQ(enter.mLegPart, onyon->getLegPart(expected)) << state;
    EXPECT_EQ(enter.mFootPart, onyon->getFootPart(expected));
    EXPECT_EQ(enter.mPhase, TuffAI::ActEnter::kToFoot);
    // Far from the foot it runs at its full speed; at the foot it starts
    // up the leg with the climbing motion.
    tuff->setPosition(Vector3f(300.0f, 0.0f, 300.0f), false);
    EXPECT_EQ(enter.exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(enter.mPhase, TuffAI::ActEnter::kToFoot);
    EXPECT_NEAR(length(tuff->mTargetVelocity), tuff->getSpeed(1.0f), 1e-3f);
    tuff->setPosition(enter.mFootPart->mCentre, false);
    enter.exec();
    ASSERT_EQ(enter.mPhase, TuffAI::ActEnter::kClimb);
    EXPECT_TRUE(tuff->isMotion(20));
    const int before = playData_->mContainer.getCount(1, 2);
    int ticks = 0;
    float smallest = 10.0f;
    while (enter.exec() == TuffAI::Action::kRunning && ticks < 1000) {
      ++ticks;
      const float t = std::max(enter.mClimb->getRatio(), 0.0f);
      if (t < 0.25f) {
        EXPECT_NEAR(tuff->mScale.x, 4.0f * t, 1e-5f);
      } else {
        EXPECT_FLOAT_EQ(tuff->mScale.x, 1.0f);
      }
      smallest = std::min(smallest, tuff->mScale.x);
    }
    // 60 units at 50 a second.
    EXPECT_NEAR(ticks, 72, 2) << state;
    EXPECT_LT(smallest, 0.1f);
    EXPECT_FLOAT_EQ(tuff->mScale.x, 0.0f) << "nothing left at the top";
    EXPECT_EQ(playData_->mContainer.getCount(1, 2), before + 1);
    EXPECT_FALSE(tuff->isAlive());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, TheShipsJointsAreItsModelsWhereverTheShipStands) {
  // The model's "in1" (0, 40, 60), "out" (0, 0, 70) and "goal" (0, 30, 0)
  // in the frame of a ship at (100, 0, -50) facing +x, then moved on.
  Game::Onyon* ship = nest(2);
  const auto near = [](const Vector3f& a, const Vector3f& b) { return length(a - b) < 1e-3f; };
  EXPECT_PRED2(near, ship->getShipInPosition(), Vector3f(160.0f, 40.0f, -50.0f));
  EXPECT_PRED2(near, ship->getShipOutPosition(), Vector3f(170.0f, 0.0f, -50.0f));
  EXPECT_PRED2(near, ship->getIntakePos(), Vector3f(100.0f, 30.0f, -50.0f));
  EXPECT_PRED2(near, ship->getShipApproachPoint(), Vector3f(190.0f, 0.0f, -50.0f));
  ship->setFaceDir(0.0f);
  ship->setPosition(Vector3f(-300.0f, 10.0f, 250.0f), false);
  EXPECT_PRED2(near, ship->getShipInPosition(), Vector3f(-300.0f, 50.0f, 310.0f));
  EXPECT_PRED2(near, ship->getShipOutPosition(), Vector3f(-300.0f, 10.0f, 320.0f));
  EXPECT_PRED2(near, ship->getIntakePos(), Vector3f(-300.0f, 40.0f, 250.0f));
  EXPECT_EQ(panics_.only(), "");
  // A ship whose model lacks them, and an onyon, have none.
  nests_->mModelData[2] = nullptr;
  Game::Onyon* bare = nest(2);
  EXPECT_PRED2(near, bare->getIntakePos(), Vector3f(100.0f, 0.0f, -50.0f)) << "its own place without a goal";
  bare->getShipInPosition();
  EXPECT_EQ(panics_.only(), "not ufo\n");
  panics_.messages().clear();
  nest(0, 1)->getShipOutPosition();
  EXPECT_EQ(panics_.only(), "だめです");
  panics_.messages().clear();
}

TEST_F(OnyonTest, TheShipJumpEndsOnTheIntakePointTheHeightAboveTheStartNeverSmallerThanFivePercent) {
  // Its "in1" joint at (160, 40, -50).
  Game::Onyon* ship = nest(2);
  Game::Tuff* tuff = born(4);
  TuffAI::ActEnter enter(tuff);
  TuffAI::CreatureActionArg arg(ship);
  enter.init(&arg);
  ASSERT_EQ(enter.mPhase, TuffAI::ActEnter::kToShip);
  const Vector3f approach = ship->getShipApproachPoint();
  EXPECT_NEAR(length(enter.mGotoPos->mPosition - approach), 17.0f, 17.0f) << "within 34 of the approach point";
  tuff->setPosition(enter.mGotoPos->mPosition + Vector3f(0.0f, 4.0f, 0.0f), false);
  enter.exec();
  ASSERT_EQ(enter.mPhase, TuffAI::ActEnter::kWait);
  int ticks = 0;
  while (enter.mPhase == TuffAI::ActEnter::kWait && ticks < 200) {
    enter.exec();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 78, 1) << "1.3 s";
  EXPECT_FLOAT_EQ(enter.mStartY, 4.0f);
  EXPECT_NEAR(enter.mHeight, 33.0f, 1e-4f) << "|(40 - 3) - 4|";
  const int before = playData_->mContainer.getCount(4, 0);
  float smallest = 10.0f;
  int result = TuffAI::Action::kRunning;
  while (result == TuffAI::Action::kRunning && ticks < 2000) {
    result = enter.exec();
    smallest = std::min(smallest, enter.mJumpScale);
    ++ticks;
  }
  ASSERT_TRUE(enter.mLanded);
  // The last place set lies within one step (110 / 60) before the intake
  // point.
  EXPECT_NEAR(enter.mLandPos.x, 160.0f, 1.9f);
  EXPECT_NEAR(enter.mLandPos.z, -50.0f, 1.9f);
  // (below the top by at most the height times (step / length)^2)
  const float step = 110.0f / 60.0f;
  EXPECT_NEAR(enter.mLandPos.y, 37.0f, 0.01f + 33.0f * step * step / (enter.mLength * enter.mLength));
  EXPECT_GE(smallest, 0.05f);
  EXPECT_EQ(playData_->mContainer.getCount(4, 0), before + 1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(OnyonTest, LeavingAnOnyonGrowsFromNothingWithinAQuarterOfTheLegAndHopsOff) {
  Game::Onyon* onyon = nests_->birth(0, 0);
  placeLegs(onyon);
  Game::Tuff* tuff = born(0);
  TuffAI::ActExit exit(tuff);
  TuffAI::CreatureActionArg arg(onyon);
  exit.init(&arg);
  ASSERT_NE(exit.mLegPart, nullptr);
  EXPECT_FLOAT_EQ(tuff->mScale.x, 0.0f);
  EXPECT_EQ(tuff->getPosition(), exit.mLegPart->mCentre) << "at the top of the leg";
  bool grown = false;
  int ticks = 0;
  while (exit.exec() == TuffAI::Action::kRunning && ticks < 1000) {
    ++ticks;
    if (exit.mClimb->getRatio() < 0.25f) {
      EXPECT_NEAR(tuff->mScale.x, 4.0f * exit.mClimb->getRatio(), 1e-5f);
    } else {
      EXPECT_FLOAT_EQ(tuff->mScale.x, 1.0f);
      grown = true;
    }
  }
  EXPECT_TRUE(grown);
  EXPECT_NEAR(ticks, 36, 2) << "60 units at 100 a second";
  exit.cleanup();
  EXPECT_GE(tuff->getVelocity().y, 240.0f);
  EXPECT_LE(tuff->getVelocity().y, 300.0f);
  // The ship is no onyon to leave.
  TuffAI::ActExit wrong(tuff);
  TuffAI::CreatureActionArg shipArg(nest(2));
  wrong.init(&shipArg);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
}

}  // namespace

namespace {

// The ships share the pass sound's switch: a world reset arms it again, so
// a second run in the process plays its first pass as the first run did.
TEST(OnyonWorldReset, TheSharedPassSoundIsArmedAgain) {
  Game::Onyon::sShipPassSoundArmed = 0;
  Game::reset_world_globals();
  EXPECT_EQ(Game::Onyon::sShipPassSoundArmed, 1);
}

// An onyon's glow and its captain-near effect are particles of its colour
// at its place: made by the nest effect and the near effect, faded by
// them, the near effect only while the day is in play.
TEST_F(OnyonTest, AnOnyonsGlowAndCaptainNearEffectAreItsColoursParticles) {
  std::vector<efx_test::Res> resources;
  for (std::uint16_t id : {261, 262, 263, 248, 249, 250, 251, 252, 253}) resources.push_back({id});
  ParticleMgr* particles = efx_test::startParticles(kit(), resources);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  // The live emitters' resources (a faded one is handed to the clipping
  // callback and is no longer the effect's).
  auto live = [&]() {
    std::multiset<std::uint16_t> ids;
    for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
      for (QSUPtrLink* link = particles->mEmitterManager->mGroups[g].getFirst(); link != nullptr;
           link = link->getNext()) {
        const auto* emitter = static_cast<const QPAEmitter*>(link->getObject());
        if (emitter->mEmitterCallBack == &efx::TCallBack_StaticClipping::sInstance) continue;
        for (std::uint16_t id : {261, 262, 263, 248, 249, 250, 251, 252, 253}) {
          if (emitter->mResource == particles->mResourceManager->getResource(id)) ids.insert(id);
        }
        EXPECT_EQ(emitter->mGlobalTranslate[0], 100.0f);
        EXPECT_EQ(emitter->mGlobalTranslate[2], -50.0f);
      }
    }
    return ids;
  };
  for (int colour = 0; colour < 3; ++colour) {
    particles->mEmitterManager->deleteAllEmitters();
    Game::Onyon* onyon = nest(0, colour);
    const auto c = static_cast<std::uint16_t>(colour);
    onyon->setNestEffect(true);
    EXPECT_EQ(live(), (std::multiset<std::uint16_t>{static_cast<std::uint16_t>(261 + c)})) << colour;
    Game::gameSystem->resetFlag(Game::GameSystem::kPlayActive);
    onyon->setNearEffect(true);
    EXPECT_EQ(live().size(), 1u) << "no near effect outside the day's play";
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    onyon->setNearEffect(true);
    EXPECT_EQ(live(), (std::multiset<std::uint16_t>{static_cast<std::uint16_t>(248 + 2 * c),
                                                    static_cast<std::uint16_t>(249 + 2 * c),
                                                    static_cast<std::uint16_t>(261 + c)}))
        << colour;
    onyon->setNearEffect(false);
    onyon->setNestEffect(false);
    EXPECT_TRUE(live().empty()) << colour;
  }
  particles->mEmitterManager->deleteAllEmitters();
  ParticleMgr::deleteInstance();
}

}  // namespace

namespace {

// An emitter of the particle manager: its resource id, whether an effect
// still holds it (a one-shot's or a faded one's belongs to the clipping
// callback) and where it stands.
struct Shown {
  std::uint16_t id;
  bool held;
  Vector3f at;
  bool operator<(const Shown& o) const { return id != o.id ? id < o.id : held < o.held; }
};

std::vector<Shown> shown(ParticleMgr* particles, std::uint16_t from, std::uint16_t to) {
  std::vector<Shown> list;
  for (std::uint8_t g = 0; g < ParticleMgr::kGroupCount; ++g) {
    for (QSUPtrLink* link = particles->mEmitterManager->mGroups[g].getFirst(); link != nullptr;
         link = link->getNext()) {
      const auto* emitter = static_cast<const QPAEmitter*>(link->getObject());
      for (std::uint16_t id = from; id <= to; ++id) {
        if (emitter->mResource != particles->mResourceManager->getResource(id)) continue;
        const bool held = emitter->mEmitterCallBack != &efx::TCallBack_StaticClipping::sInstance;
        list.push_back({id, held,
                        Vector3f(emitter->mGlobalTranslate[0], emitter->mGlobalTranslate[1],
                                 emitter->mGlobalTranslate[2])});
      }
    }
  }
  std::sort(list.begin(), list.end());
  return list;
}

std::vector<efx_test::Res> resourcesFrom(std::uint16_t from, std::uint16_t to) {
  std::vector<efx_test::Res> list;
  for (std::uint16_t id = from; id <= to; ++id) list.push_back({id});
  return list;
}

// The held emitters' ids, and every emitter's place keyed by id.
std::vector<std::uint16_t> heldIds(const std::vector<Shown>& list) {
  std::vector<std::uint16_t> ids;
  for (const Shown& s : list) {
    if (s.held) ids.push_back(s.id);
  }
  return ids;
}

void expectAt(const std::vector<Shown>& list, std::uint16_t id, const Vector3f& at, bool held) {
  bool found = false;
  for (const Shown& s : list) {
    if (s.id != id || s.held != held) continue;
    found = true;
    EXPECT_NEAR(length(s.at - at), 0.0f, 1e-3f) << id << " at " << s.at.x << ", " << s.at.y << ", " << s.at.z;
  }
  EXPECT_TRUE(found) << id << (held ? " held" : " one-shot");
}

// The pod (at (100, 0, -50), its centre joint 55 above it): its sparkle
// and opening on the centre joint, the opening glow and its light where
// it stands; the light, glow and opening fade with the nest effect, the
// sparkle stays. A pellet drawn in and one swallowed show at its place.
TEST_F(OnyonTest, ThePodsEffectsAreItsParticlesOnItsCentreJointAndWhereItStands) {
  ParticleMgr* particles = efx_test::startParticles(kit(), resourcesFrom(382, 390), 32);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  Game::Onyon* pod = nest(1);
  // All four are made at birth; the story's placement fades all but the
  // sparkle.
  pod->doAnimation();
  particles->update();
  EXPECT_EQ(heldIds(shown(particles, 382, 390)), (std::vector<std::uint16_t>{384}));
  const Vector3f centre(100.0f, 55.0f, -50.0f);
  const Vector3f ground(100.0f, 0.0f, -50.0f);
  expectAt(shown(particles, 382, 390), 384, centre, true);
  pod->setNestEffect(true);
  particles->update();
  std::vector<Shown> on = shown(particles, 382, 390);
  EXPECT_EQ(heldIds(on), (std::vector<std::uint16_t>{384, 385, 386, 387, 388}));
  expectAt(on, 386, centre, true);
  expectAt(on, 385, ground, true);
  expectAt(on, 387, ground, true);
  expectAt(on, 388, ground, true);
  pod->setNestEffect(false);
  EXPECT_EQ(heldIds(shown(particles, 382, 390)), (std::vector<std::uint16_t>{384}));
  // Drawing a pellet in and swallowing it: one-shots at the pod.
  pod->mPodKira.mEffect->forceKill();
  particles->mEmitterManager->deleteAllEmitters();
  pod->startSuckEffect();
  deliver(pod, pellet(3, 0, "x", 0, 0, 0));
  std::vector<Shown> once = shown(particles, 382, 390);
  ASSERT_EQ(once.size(), 4u);
  for (std::uint16_t id : {382, 383, 389, 390}) expectAt(once, id, ground, false);
  EXPECT_EQ(panics_.only(), "");
  // A pod model without its centre joint is refused.
  nests_->mModelData[1] = tuff_test::loadShipModel();
  Game::Onyon* broken = nests_->birth(1, 0);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  for (Game::Onyon* n : {pod, broken}) n->dropNestEffects();
  ParticleMgr::deleteInstance();
}

// The ship at (100, 0, -50) facing +x: "start1" (235, 0, -50), "pmotion3"
// (100, 20, -50), "in1" (160, 40, -50), "out" (170, 0, -50). Its light
// and captain-near ring at "start1" with the switches; an arrival plays its
// intake once at "pmotion3" and opens the hatch there; the beam at
// "start1" runs from the suck start until the hold ends; the gas at "in1"
// and "out" runs while it holds white or black plant creatures.
TEST_F(OnyonTest, TheShipsEffectsAreItsParticlesOnItsJoints) {
  ParticleMgr* particles = efx_test::startParticles(kit(), resourcesFrom(450, 461), 32);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  Game::Onyon* ship = nest(2);
  const Vector3f start(235.0f, 0.0f, -50.0f);
  const Vector3f hatch(100.0f, 20.0f, -50.0f);
  auto frame = [&]() {
    ship->doAnimation();
    particles->update();
    return shown(particles, 450, 461);
  };
  EXPECT_TRUE(frame().empty()) << "nothing is started at birth";
  ship->setNestEffect(true);
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  ship->setNearEffect(true);
  std::vector<Shown> lit = frame();
  EXPECT_EQ(heldIds(lit), (std::vector<std::uint16_t>{458, 459, 460, 461}));
  for (std::uint16_t id : {458, 459, 460, 461}) expectAt(lit, id, start, true);
  ship->setNearEffect(false);
  ship->setNestEffect(false);
  EXPECT_TRUE(heldIds(frame()).empty());
  particles->mEmitterManager->deleteAllEmitters();

  // The readiness check opens it: the intake once, the hatch open.
  EXPECT_FALSE(ship->isIntakeReady());
  std::vector<Shown> opening = frame();
  expectAt(opening, 457, hatch, false);
  expectAt(opening, 454, hatch, true);
  expectAt(opening, 455, hatch, true);
  keyEvent(ship, 0);
  ship->startSuckEffect();
  deliver(ship, pellet(3, 0, "x", 0, 0, 0));
  std::vector<Shown> taking = frame();
  EXPECT_EQ(heldIds(taking), (std::vector<std::uint16_t>{454, 455, 456}));
  expectAt(taking, 456, start, true);
  expectAt(taking, 452, hatch, false);
  expectAt(taking, 453, hatch, false);
  keyEvent(ship, 1);
  ship->doItemUpdate(3.5f);
  EXPECT_EQ(ship->mShipState, Game::Onyon::kClosing);
  EXPECT_TRUE(heldIds(frame()).empty()) << "the hold's end fades the beam and the hatch";
  // The day's end closes it the same way.
  ship->mUfoPodOpen.create();
  ship->startSuckEffect();
  ship->closeShip();
  EXPECT_TRUE(heldIds(frame()).empty());

  // Gas while white or black plant creatures are inside.
  playData_->mContainer.getCount(3, 0) = 2;
  ship->startIdleAnimation();
  std::vector<Shown> gas = frame();
  EXPECT_EQ(heldIds(gas), (std::vector<std::uint16_t>{450, 451}));
  expectAt(gas, 450, Vector3f(160.0f, 40.0f, -50.0f), true);
  expectAt(gas, 451, Vector3f(170.0f, 0.0f, -50.0f), true);
  playData_->mContainer.getCount(3, 0) = 0;
  ship->startIdleAnimation();
  EXPECT_TRUE(heldIds(frame()).empty());
  EXPECT_EQ(panics_.only(), "");
  // A ship model without "in1" and "out" is refused.
  nests_->mModelData[2] = tuff_test::loadPodModel();
  Game::Onyon* broken = nests_->birth(2, 0);
  EXPECT_EQ(panics_.messages(), (std::vector<std::string>{"T2Assert", "T2Assert"}));
  panics_.messages().clear();
  for (Game::Onyon* n : {ship, broken}) n->dropNestEffects();
  ParticleMgr::deleteInstance();
}

// An onyon drawing a pellet in shows it at its own matrix, and each seed
// it spits leaves with a launch puff at its place.
TEST_F(OnyonTest, AnOnyonsSuckAndSeedLaunchAreOneShotsAtItsPlace) {
  ParticleMgr* particles = efx_test::startParticles(kit(), resourcesFrom(254, 260), 32);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  Game::Onyon* onyon = nest(0, 1);
  onyon->doAnimation();
  onyon->startSuckEffect();
  std::vector<Shown> suck = shown(particles, 254, 260);
  ASSERT_EQ(suck.size(), 1u);
  expectAt(suck, 256, Vector3f(100.0f, 0.0f, -50.0f), false);
  particles->mEmitterManager->deleteAllEmitters();
  onyon->mSeedsPending = 2;
  onyon->startAnimation(1, true);
  keyEvent(onyon, 1);
  std::vector<Shown> lay = shown(particles, 254, 260);
  EXPECT_EQ(lay.size(), 2u) << "one seed of two, one launch";
  expectAt(lay, 257, Vector3f(100.0f, 0.0f, -50.0f), false);
  expectAt(lay, 258, Vector3f(100.0f, 0.0f, -50.0f), false);
  EXPECT_EQ(panics_.only(), "");
  onyon->dropNestEffects();
  ParticleMgr::deleteInstance();
}

}  // namespace
