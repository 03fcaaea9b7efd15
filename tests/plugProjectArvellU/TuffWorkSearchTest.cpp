// The tuff's work search in a real cell pyramid with typed creature
// stand-ins: what the area search chooses by type, its ties in the
// pyramid's order, the versus battle lock, the weed rule, the gate guard,
// rescue, the update slot; the touch rule and the platform rule.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/ItemHoney.h"
#include "Game/Pellet.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"

namespace {

using namespace Game;

// A creature of any type with the item answers the search reads.
struct Thing : public world_test::TestCreature {
  Thing(int type, const Vector3f& at, float radius) {
    mObjectTypeID = static_cast<std::int16_t>(type);
    mPos = at;
    mRadius = radius;
    setAlive(true);
  }
  bool getWorkRecord(WorkRecord& record) override {
    if (!mHasRecord) return false;
    record = mRecord;
    return true;
  }
  bool canWorkFrom(const Vector3f&) override { return mWorkable; }
  bool isDugOut() override { return mDugOut; }
  bool inWater() override { return mWet; }
  int getEnemyTypeID() override { return mEnemyType; }
  bool isUntouchable() override { return mUntouchable; }

  bool mHasRecord = false;
  WorkRecord mRecord;
  bool mWorkable = true;
  bool mDugOut = true;
  bool mWet = false;
  int mEnemyType = -1;
  bool mUntouchable = false;
};

// A pellet with free carry slots.
struct SlotPellet : public Pellet {
  explicit SlotPellet(const Vector3f& at) {
    mPosition = at;
    mBoundingRadius = 5.0f;
    setAlive(true);
  }
  std::int16_t getFreeStickSlot() override { return mFree ? 0 : -1; }
  bool mFree = true;
};

// A pellet with a versus colour of its own, as the marbles and the flower
// have.
struct TeamPellet : public SlotPellet {
  TeamPellet(const Vector3f& at, int team) : SlotPellet(at), mTeam(team) {}
  int getKindValue() override { return mTeam; }
  int mTeam;
};

class TuffWorkSearchTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
    cells_ = new CellPyramid();
    cells_->create(rect, 100.0f);
    cellMgr = cells_;
  }
  void TearDown() override {
    for (Creature* c : entered_) {
      cells_->removeLegs(*c);
      delete c;
    }
    // The tuffs leave their cells before the cells go.
    delete tuffs_;
    tuffs_ = nullptr;
    Game::tuffMgr = nullptr;
    delete cells_;
    cellMgr = nullptr;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }

  // A tuff at the origin, in the cells.
  Tuff* worker(int colour) {
    Tuff* tuff = born(colour);
    tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
    tuff->updateCell();
    return tuff;
  }
  float tuffRadius(Tuff* tuff) {
    Sys::Sphere sphere;
    tuff->getBoundingSphere(sphere);
    return sphere.mRadius;
  }
  // A thing whose surface lies `gap` from the tuff's along x (negative
  // gaps put it on the other side).
  Thing& thing(Tuff* tuff, int type, float gap, float radius = 5.0f) {
    const float side = gap < 0.0f ? -1.0f : 1.0f;
    const float x = side * (std::abs(gap) + tuffRadius(tuff) + radius);
    auto* t = new Thing(type, Vector3f(x, 0.0f, 0.0f), radius);
    return enter(t);
  }
  template <typename T>
  T& enter(T* creature) {
    creature->updateCell();
    entered_.push_back(creature);
    return *creature;
  }
  TuffAI::WorkFound search(Tuff* tuff) {
    TuffAI::WorkFound found;
    TuffAI::searchWork(tuff, found);
    return found;
  }

  CellPyramid* cells_ = nullptr;
  std::vector<Creature*> entered_;
};

TEST_F(TuffWorkSearchTest, EachItemTypeStartsItsActionWithinItsSearchArea) {
  struct Case {
    int type;
    float inside;
    float outside;
    int action;
  };
  // Distances from the defaults: enemy p041 60, pellet p042 30, gate P011
  // 40, plant P010 30 (centre to position), rock and fountain P010 30,
  // bridge P012 100, treasure P014 30, barrel P013 30.
  const Case cases[] = {
      {2, 59.0f, 61.0f, 5},      {1028, 39.0f, 41.0f, 6}, {1033, 29.0f, 31.0f, 7}, {1036, 29.0f, 31.0f, 7},
      {1037, 99.0f, 101.0f, 10}, {1038, 29.0f, 31.0f, 7}, {1040, 29.0f, 31.0f, 7},
  };
  for (const Case& c : cases) {
    for (const bool near : {true, false}) {
      Tuff* tuff = worker(Tuff::kRed);
      Thing& target = thing(tuff, c.type, near ? c.inside : c.outside);
      const TuffAI::WorkFound found = search(tuff);
      if (near) {
        EXPECT_EQ(found.mAction, c.action) << c.type;
        EXPECT_EQ(found.mTarget, &target) << c.type;
      } else {
        EXPECT_EQ(found.mAction, -1) << c.type << " beyond its area";
      }
      target.setAlive(false);
      EXPECT_EQ(search(tuff).mAction, -1) << c.type << " dead";
      cells_->removeLegs(target);
    }
  }
  // The plant measures from the tuff's centre to the plant's position.
  Tuff* tuff = worker(Tuff::kRed);
  Thing& plant = enter(new Thing(1032, Vector3f(29.0f, 0.0f, 0.0f), 50.0f));
  EXPECT_EQ(search(tuff).mAction, 8);
  plant.mPos.x = 31.0f;
  plant.updateCell();
  EXPECT_EQ(search(tuff).mAction, -1);
  cells_->removeLegs(plant);
  // A pellet within 30 with a free slot is carried; full, it is not.
  auto& pellet = enter(new SlotPellet(Vector3f(29.0f + tuffRadius(tuff) + 5.0f, 0.0f, 0.0f)));
  EXPECT_EQ(search(tuff).mAction, 4);
  pellet.mFree = false;
  EXPECT_EQ(search(tuff).mAction, -1);
}

TEST_F(TuffWorkSearchTest, TiesGoToTheEarlierObjectInThePyramidsOrderNotTheOrderOfBirth) {
  Tuff* tuff = worker(Tuff::kRed);
  // Born right first; the pyramid yields lower x first.
  Thing& right = thing(tuff, 1033, 10.0f);
  Thing& left = thing(tuff, 1033, -10.0f);
  const TuffAI::WorkFound found = search(tuff);
  EXPECT_EQ(found.mTarget, &left);
  EXPECT_NE(found.mTarget, &right);
  // A nearer one later in the order replaces it.
  Thing& nearer = thing(tuff, 1033, 5.0f);
  EXPECT_EQ(search(tuff).mTarget, &nearer);
}

TEST_F(TuffWorkSearchTest, OnlyBlueTuffsRescueADrowningOneWithin140) {
  for (const int colour : {Tuff::kBlue, Tuff::kRed, Tuff::kYellow, Tuff::kBlack, Tuff::kWhite}) {
    for (const float gap : {139.0f, 141.0f}) {
      Tuff* rescuer = worker(colour);
      Tuff* drowning = born(Tuff::kRed);
      drowning->setPosition(Vector3f(gap + 2.0f * tuffRadius(rescuer), 0.0f, 0.0f), false);
      drowning->updateCell();
      drowning->inWaterCallback(nullptr);
      ASSERT_EQ(drowning->getStateID(), TUFF_Drown);
      const TuffAI::WorkFound found = search(rescuer);
      const bool rescues = colour == Tuff::kBlue && gap < 140.0f;
      EXPECT_EQ(found.mAction, rescues ? 12 : -1) << colour << " at " << gap;
      TuffKillArg quiet(1);
      drowning->kill(&quiet);
      rescuer->kill(&quiet);
    }
  }
}

TEST_F(TuffWorkSearchTest, InVersusAChosenRivalLocksOutLaterPelletsGatesAndTreasuresButNotRocks) {
  gameSystem->mMode = kModeVersus;
  Tuff* tuff = worker(Tuff::kBlue);
  // The rival lies first in the query (lower x); the others come after,
  // all nearer.
  Tuff* rival = born(Tuff::kRed);
  rival->setPosition(Vector3f(-(60.0f + 2.0f * tuffRadius(tuff)), 0.0f, 0.0f), false);
  rival->updateCell();
  ASSERT_EQ(search(tuff).mAction, 13);
  for (const int type : {1028, 1038}) {
    Thing& locked = thing(tuff, type, 5.0f);
    EXPECT_EQ(search(tuff).mTarget, rival) << type << " is locked out";
    cells_->removeLegs(locked);
  }
  auto& pellet = enter(new SlotPellet(Vector3f(5.0f + tuffRadius(tuff) + 5.0f, 0.0f, 0.0f)));
  pellet.mColour = Tuff::kRed;
  EXPECT_EQ(search(tuff).mTarget, rival) << "pellets are locked out";
  cells_->removeLegs(pellet);
  Thing& rock = thing(tuff, 1033, 5.0f);
  EXPECT_EQ(search(tuff).mTarget, &rock) << "a nearer rock still replaces the rival";
  cells_->removeLegs(rock);
  // Same colour, or beyond 70: no battle.
  rival->changeShape(Tuff::kBlue);
  EXPECT_EQ(search(tuff).mAction, -1);
}

TEST_F(TuffWorkSearchTest, InVersusATuffLeavesThePelletOfItsOwnTeamColourAndTakesAnyOther) {
  // The plain colour of each pellet is chosen to give the other answer, so
  // a rule that read it instead of the team colour would fail every case.
  struct Case {
    const char* name;
    GameMode mode;
    int tuffColour;
    int team;    // the pellet's versus colour, -1 for none
    int colour;  // its plain colour
    bool carried;
  };
  const Case cases[] = {
      {"red tuff, red marble", kModeVersus, Tuff::kRed, 1, 0, false},
      {"red tuff, blue marble", kModeVersus, Tuff::kRed, 0, 1, true},
      {"blue tuff, blue marble", kModeVersus, Tuff::kBlue, 0, 1, false},
      {"blue tuff, red marble", kModeVersus, Tuff::kBlue, 1, 0, true},
      {"red tuff, yellow marble", kModeVersus, Tuff::kRed, 2, 1, true},
      {"blue tuff, flower", kModeVersus, Tuff::kBlue, 2, 0, true},
      {"red tuff, number pellet", kModeVersus, Tuff::kRed, -1, 1, true},
      {"story: red tuff, red marble", kModeStory, Tuff::kRed, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameSystem->mMode = c.mode;
    for (const bool touch : {false, true}) {
      Tuff* tuff = worker(c.tuffColour);
      auto& pellet = enter(new TeamPellet(Vector3f(20.0f + tuffRadius(tuff) + 5.0f, 0.0f, 0.0f), c.team));
      pellet.mColour = static_cast<std::int16_t>(c.colour);
      if (touch) {
        CollEvent event;
        event.mCollidingCreature = &pellet;
        EXPECT_EQ(TuffAI::touchWorkSearch(tuff, event, true), c.carried) << "touched";
      } else {
        EXPECT_EQ(search(tuff).mAction, c.carried ? 4 : -1) << "searched";
      }
      pellet.setAlive(false);
      TuffKillArg quiet(1);
      tuff->kill(&quiet);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TuffWorkSearchTest, AWeedWhoseReachHoldsTheTuffReplacesANearerCandidateUnlessItsPatchIsFull) {
  Tuff* tuff = worker(Tuff::kYellow);
  thing(tuff, 1033, -2.0f);  // earlier and nearer
  auto& weed = enter(new Thing(1042, Vector3f(200.0f, 0.0f, 0.0f), 5.0f));
  weed.mHasRecord = true;
  weed.mRecord.mPosition = Vector3f(40.0f, 0.0f, 0.0f);
  weed.mRecord.mRadius = 50.0f;
  weed.mRecord.mLimit = 3;
  weed.mRecord.mWorkers = 2;
  TuffAI::WorkFound found = search(tuff);
  EXPECT_EQ(found.mAction, 9);
  EXPECT_EQ(found.mTarget, &weed);
  weed.mRecord.mWorkers = 3;
  EXPECT_EQ(search(tuff).mAction, 7) << "a full patch is no candidate";
  weed.mRecord.mLimit = -1;
  weed.mRecord.mWorkers = 50;
  EXPECT_EQ(search(tuff).mAction, 9) << "-1: any number";
  weed.mRecord.mRadius = 39.0f;
  EXPECT_EQ(search(tuff).mAction, 7) << "the reach must hold the tuff";
  // A weed beyond the 300 query is not seen, whatever its reach.
  weed.mRecord.mRadius = 1000.0f;
  weed.mPos.x = 330.0f;
  weed.updateCell();
  EXPECT_EQ(search(tuff).mAction, 7);
}

TEST_F(TuffWorkSearchTest, AGasHibaNearAGateKeepsNonWhiteTuffsAwayInTheStoryUntilWhitesAreMet) {
  struct Case {
    int colour;
    bool whiteMet;
    bool hibaAlive;
    float hibaFromGate;
    bool gate;
  };
  const Case cases[] = {
      {Tuff::kRed, false, true, 120.0f, false}, {Tuff::kWhite, false, true, 120.0f, true},
      {Tuff::kRed, true, true, 120.0f, true},   {Tuff::kRed, false, false, 120.0f, true},
      {Tuff::kRed, false, true, 130.0f, true},
  };
  for (const Case& c : cases) {
    auto data = std::make_unique<PlayData>();
    playData = data.get();
    if (c.whiteMet) data->setMeetTuff(Tuff::kWhite);
    Tuff* tuff = worker(c.colour);
    Thing& gate = thing(tuff, 1028, 10.0f);
    auto& hiba = enter(new Thing(2, gate.mPos + Vector3f(0.0f, 0.0f, c.hibaFromGate), 5.0f));
    hiba.mEnemyType = 21;
    hiba.setAlive(c.hibaAlive);
    EXPECT_EQ(search(tuff).mAction, c.gate ? 6 : -1) << c.colour << " " << c.whiteMet << " " << c.hibaAlive;
    // The touch rule keeps to the same guard.
    CollEvent touch;
    touch.mCollidingCreature = &gate;
    EXPECT_EQ(TuffAI::touchWorkSearch(tuff, touch, true), c.gate);
    cells_->removeLegs(gate);
    cells_->removeLegs(hiba);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
    playData = nullptr;
  }
}

TEST_F(TuffWorkSearchTest, WithoutImmediateTheSearchRunsOnlyOnTheTuffsUpdateSlot) {
  Tuff* tuff = worker(Tuff::kRed);
  thing(tuff, 1033, 5.0f);
  UpdateMgr* slots = tuffs_->mUpdateMgr;
  ASSERT_GE(tuff->mTuffUpdateContext.mSlot, 0);
  slots->mCurrentSlot = (tuff->mTuffUpdateContext.mSlot + 1) % slots->mSlotCount;
  EXPECT_FALSE(TuffAI::invokeAI(tuff, false, true));
  EXPECT_TRUE(TuffAI::invokeAI(tuff, true, true)) << "immediate";
  slots->mCurrentSlot = tuff->mTuffUpdateContext.mSlot;
  EXPECT_TRUE(TuffAI::invokeAI(tuff, false, true));
  // testOnly starts nothing; a real search starts the rock action.
  EXPECT_EQ(tuff->getCurrActionID(), 1);
  EXPECT_TRUE(TuffAI::invokeAI(tuff, true, false));
  EXPECT_EQ(tuff->getCurrActionID(), 7);
}

TEST_F(TuffWorkSearchTest, TouchingABridgeBreaksItAsARockAndItsSideFaceBuildsIt) {
  Tuff* tuff = worker(Tuff::kRed);
  Thing& bridge = thing(tuff, 1037, 2.0f);
  CollEvent touch;
  touch.mCollidingCreature = &bridge;
  EXPECT_TRUE(TuffAI::touchWorkSearch(tuff, touch, false)) << "no work allowance needed";
  EXPECT_EQ(tuff->getCurrActionID(), 7);

  PlatInstance instance;
  instance.mOwner = &bridge;
  PlatEvent contact;
  contact.mInstance = &instance;
  for (const float ny : {0.19f, -0.19f, 0.2f, 0.9f}) {
    tuff->mBrain->start(1, nullptr);
    contact.mVector = Vector3f(0.0f, ny, 0.98f);
    const bool side = ny < 0.2f && ny > -0.2f;
    EXPECT_EQ(TuffAI::platformWorkSearch(tuff, contact), side) << ny;
    EXPECT_EQ(tuff->getCurrActionID(), side ? 10 : 1) << ny;
  }
  bridge.mWorkable = false;
  tuff->mBrain->start(1, nullptr);
  contact.mVector = Vector3f(0.0f, 0.0f, 1.0f);
  EXPECT_FALSE(TuffAI::platformWorkSearch(tuff, contact)) << "not from here";
  EXPECT_FALSE(TuffAI::touchWorkSearch(tuff, touch, true));
}

TEST_F(TuffWorkSearchTest, TheTouchRuleNeedsTheAllowanceAndAnUnsortedFormationMemberPullsNoWeeds) {
  Tuff* tuff = worker(Tuff::kRed);
  Thing& rock = thing(tuff, 1033, 2.0f);
  CollEvent touch;
  touch.mCollidingCreature = &rock;
  EXPECT_FALSE(TuffAI::touchWorkSearch(tuff, touch, false));
  EXPECT_TRUE(TuffAI::touchWorkSearch(tuff, touch, true));
  EXPECT_EQ(tuff->getCurrActionID(), 7);

  Thing& weed = thing(tuff, 1042, -2.0f);
  weed.mHasRecord = true;
  touch.mCollidingCreature = &weed;
  Navi* navi = captain(0, Vector3f(50.0f, 0.0f, 0.0f));
  TuffAI::ActFormationInitArg join(navi, 0, 0);
  tuff->mBrain->start(0, &join);
  auto* formation = static_cast<TuffAI::ActFormation*>(tuff->getCurrAction());
  formation->mSubState = 0;
  EXPECT_FALSE(TuffAI::touchWorkSearch(tuff, touch, true)) << "running to its slot";
  formation->mSubState = 1;
  EXPECT_TRUE(TuffAI::touchWorkSearch(tuff, touch, true)) << "sorted";
  EXPECT_EQ(tuff->getCurrActionID(), 9);
}

// Touching a resting honey drop of any colour makes a tuff that has not
// bloomed yet drink it, even without the allowance to work; a flower or a
// drop still falling starts nothing.
TEST_F(TuffWorkSearchTest, ATouchedRestingDropOfAnyColourIsDrunkByATuffNotYetInFlower) {
  struct Case {
    int colour;
    int happa;
    int dropState;
    bool drinks;
  };
  const Case cases[] = {
      {ItemHoney::kYellow, 0, ItemHoney::kWait, true},  {ItemHoney::kRed, 1, ItemHoney::kWait, true},
      {ItemHoney::kBlack, 0, ItemHoney::kTouch, true},  {ItemHoney::kRed, 2, ItemHoney::kWait, false},
      {ItemHoney::kBlack, 0, ItemHoney::kFall, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour * 100 + c.happa * 10 + c.dropState);
    ItemHoney::Item honey;
    ItemHoney::InitArg arg(c.colour);
    honey.init(&arg);
    honey.mFsm->transit(&honey, c.dropState, nullptr);
    Tuff* tuff = worker(Tuff::kRed);
    tuff->mHappa = static_cast<std::uint8_t>(c.happa);
    CollEvent touch;
    touch.mCollidingCreature = &honey;
    EXPECT_EQ(TuffAI::touchWorkSearch(tuff, touch, false), c.drinks);
    EXPECT_EQ(tuff->getStateID() == TUFF_Absorb, c.drinks);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffWorkSearchTest, InTheStoryAPickupLockedPelletAndAnItemNotYetFoundAreLeftAlone) {
  PelletList::clear();
  for (const char* name : {"item_a", "item_b", "item_c"}) PelletList::add(PelletList::kItem, name);
  PlayData data;
  playData = &data;
  data.setFoundItemFlag(1);
  struct Case {
    const char* name;
    GameMode mode;
    int kind;
    int configIndex;  // item 1 is found, 2 is not
    int lock;         // pickup lock frames
    bool carried;
  };
  const Case cases[] = {
      {"story number", kModeStory, PelletList::kNumber, 0, 0, true},
      {"story number, locked", kModeStory, PelletList::kNumber, 0, 40, false},
      {"story item found", kModeStory, PelletList::kItem, 1, 0, true},
      {"story item not found", kModeStory, PelletList::kItem, 2, 0, false},
      {"story item found, locked", kModeStory, PelletList::kItem, 1, 40, false},
      {"challenge item not found, locked", kModeChallenge1P, PelletList::kItem, 2, 40, true},
      {"versus number, locked", kModeVersus, PelletList::kNumber, 0, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gameSystem->mMode = c.mode;
    for (const bool touch : {false, true}) {
      Tuff* tuff = worker(Tuff::kRed);
      auto& pellet = enter(new SlotPellet(Vector3f(20.0f + tuffRadius(tuff) + 5.0f, 0.0f, 0.0f)));
      pellet.mListKind = c.kind;
      pellet.mConfigIndex = c.configIndex;
      pellet.mCarryWait = c.lock;
      if (touch) {
        CollEvent event;
        event.mCollidingCreature = &pellet;
        EXPECT_EQ(TuffAI::touchWorkSearch(tuff, event, true), c.carried) << "touched";
      } else {
        const TuffAI::WorkFound found = search(tuff);
        EXPECT_EQ(found.mAction, c.carried ? 4 : -1) << "searched";
      }
      pellet.setAlive(false);
      TuffKillArg quiet(1);
      tuff->kill(&quiet);
    }
  }
  // The lock runs out one frame at a time.
  gameSystem->mMode = kModeStory;
  Tuff* tuff = worker(Tuff::kRed);
  auto& pellet = enter(new SlotPellet(Vector3f(20.0f + tuffRadius(tuff) + 5.0f, 0.0f, 0.0f)));
  pellet.mListKind = PelletList::kNumber;
  pellet.mCarryWait = 2;
  pellet.doAnimation();
  EXPECT_EQ(search(tuff).mAction, -1) << "one frame left";
  pellet.doAnimation();
  EXPECT_EQ(search(tuff).mAction, 4);
  playData = nullptr;
  PelletList::clear();
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
