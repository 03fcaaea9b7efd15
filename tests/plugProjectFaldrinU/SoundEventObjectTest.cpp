// The items' and treasures' sound objects as the music directors see
// them: a worked item in the event director's list, a treasure in the
// event and treasure directors' lists, and in the two-player battle a
// carried treasure in its side's versus director.
#include <gtest/gtest.h>

#include "TSM/DirectorMgr.h"
#include "TSM/Otakara.h"
#include "TSM/WorkItem.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"

namespace {

// Fixture for sound objects that link themselves into a scene's directors. A test hangs a scene
// with groundScene or versusScene before it asks for a director, then checks through in() which
// list a link sits in.
class EventSound : public sound_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    objects_ = new TSM::ObjMgr();
  }
  void TearDown() override {
    // The scene goes while the object manager still exists. Left to the base's TearDown, it would
    // be deleted after the manager.
    if (scenes()->getCurrentScene() != nullptr) scenes()->deleteCurrentScene();
    delete objects_;
    SoundTest::TearDown();
  }
  // A failed ASSERT here only returns from this helper, not from the test that called it. The box
  // holds the low corner, then the high one: x runs from -1000 to 2000 and z from -1000 to 1000.
  void groundScene() {
    TSGame::SceneInfo info;
    info.mKind = 2;
    const float box[6] = {-1000.0f, 0.0f, -1000.0f, 2000.0f, 0.0f, 1000.0f};
    for (int i = 0; i < 6; ++i) info.mMapBox[i] = box[i];
    ASSERT_NE(scenes()->newScene(info), nullptr);
  }
  void versusScene() {
    TSGame::CaveFloorInfo info;
    info.mKind = 7;
    info.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
    info.mFloorMusic = TSGame::CaveFloorInfo::kNormal;
    ASSERT_NE(scenes()->newScene(info), nullptr);
    ASSERT_TRUE(TSM::isVersusScene());
  }
  // Membership is judged by list identity, so a director without an actor list counts as not
  // holding the link. It cannot see a double entry; a test for that has to count the links.
  static bool in(TSSystem::DirectorBase* director, const TSM::DirectorLink& link) {
    TSM::ListDirectorActor* list = TSM::getActorList(director);
    return list != nullptr && link.mLink.getList() == &list->mObjects;
  }

  // The links only tell goals apart, never reach into them.
  Game::BaseItem* goal(int n) { return reinterpret_cast<Game::BaseItem*>(&goals_[n]); }

  TSM::ObjMgr* objects_ = nullptr;
  sound_test::SoundCreature creature_;
  // These ints exist only for their two distinct addresses. goal() takes 0 or 1, and nothing may
  // read an item through the pointer it returns.
  int goals_[2] = {};
};

TEST_F(EventSound, AWorkedItemIsInTheEventDirectorsListFromItsStartToItsEnd) {
  groundScene();
  TSM::WorkItem item(&creature_);
  EXPECT_FALSE(item.mEventLink.isLinked());
  item.onEventStart();
  EXPECT_TRUE(in(TSM::getEventDirector(), item.mEventLink));
  item.unlink();
  EXPECT_FALSE(item.mEventLink.isLinked()) << "a quiet spell";
  item.link();
  item.link();
  EXPECT_TRUE(in(TSM::getEventDirector(), item.mEventLink)) << "listed once";
  // in() would pass even if the second link() had added another entry, so the count proves that
  // linking twice is harmless.
  EXPECT_EQ(TSM::getActorList(TSM::getEventDirector())->mObjects.getNumLinks(), 1);
  item.onEventEnd();
  EXPECT_FALSE(item.mEventLink.isLinked());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventSound, ASinglePlayerTreasureAnnouncesTheEventAndTheTreasureDirector) {
  groundScene();
  TSM::PelletOtakara treasure(&creature_, false);
  EXPECT_EQ(treasure.getKind(), 12);
  ASSERT_NE(treasure.mTreasureLink, nullptr);
  EXPECT_FALSE(treasure.mTreasureLink->is2PBattle());
  treasure.onEventStart();
  EXPECT_TRUE(in(TSM::getEventDirector(), treasure.mEventLink));
  EXPECT_TRUE(in(TSM::getTreasureDirector(), *treasure.mTreasureLink));
  // Carried or not, a single-player treasure keeps both links.
  treasure.mCarryState = 1;
  // The event's end drops the event link alone. The treasure link stays until unlink(), so an
  // owner that only ends the event leaves the treasure listed.
  treasure.onEventEnd();
  EXPECT_FALSE(treasure.mEventLink.isLinked());
  EXPECT_TRUE(treasure.mTreasureLink->isLinked()) << "its end leaves the treasure director to the unlink";
  treasure.unlink();
  EXPECT_FALSE(treasure.mTreasureLink->isLinked());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventSound, TheCarryStateAndTheTargetsSideChooseTheVersusDirector) {
  struct Case {
    int state;
    bool target;
    int side;
    int director;
  };
  // State 1 with a target gives 5 for side 1 and 6 for side 0, and -1 without a target. State 2
  // gives 4 and state 3 gives 3 for either side. State 4 gives 3 for side 1 and 4 for side 0.
  const Case cases[] = {{2, true, 0, 4},  {3, true, 1, 3}, {4, true, 1, 3}, {4, true, 0, 4},
                        {1, true, 1, 5},  {1, true, 0, 6}, {1, false, 0, -1}, {2, true, 1, 4},
                        {3, true, 0, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(TSM::OtakaraEventLink_2PBattle::chooseDirector(c.state, c.target ? goal(0) : nullptr, c.side),
              c.director)
        << "state " << c.state << " side " << c.side;
  }
  EXPECT_EQ(panics_.only(), "");
  TSM::OtakaraEventLink_2PBattle::chooseDirector(1, goal(0), 2);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a side other than 0 or 1";
  // Cleared so that the next expectation can only be met by a new assert, not by the one the bad
  // side raised.
  panics_.messages().clear();
  TSM::OtakaraEventLink_2PBattle::chooseDirector(5, goal(0), 0);
  EXPECT_EQ(panics_.only(), "T2Assert") << "an unknown state";
}

TEST_F(EventSound, ATwoPlayerTreasureOnceCarriedSitsOnlyInItsSidesVersusDirector) {
  versusScene();
  TSM::PelletOtakara treasure(&creature_, true);
  auto* versus = static_cast<TSM::OtakaraEventLink_2PBattle*>(treasure.mTreasureLink);
  ASSERT_TRUE(versus->is2PBattle());
  // Not carried: the event director (the versus theme has no treasure
  // director).
  treasure.onEventStart();
  EXPECT_TRUE(in(TSM::getEventDirector(), treasure.mEventLink));
  EXPECT_FALSE(versus->isLinked());
  treasure.onEventEnd();
  EXPECT_FALSE(treasure.mEventLink.isLinked());

  // Carried towards the second side's goal: only director 5.
  treasure.mCarryState = 1;
  treasure.setCarryTarget(goal(0), 1);
  treasure.onEventStart();
  EXPECT_FALSE(treasure.mEventLink.isLinked()) << "a carried two-player treasure skips the event director";
  // State 1 with side 1 selects director 5, as in the table of the test above.
  EXPECT_TRUE(in(TSM::getVersusDirector(5), *versus));
  EXPECT_EQ(versus->mDirector, 5);
  treasure.unlink();
  EXPECT_FALSE(versus->isLinked());

  // At the goal (state 4) a new target moves it to the other side's
  // director.
  treasure.mCarryState = 4;
  treasure.setCarryTarget(goal(0), 0);
  // The unlink above left the treasure in no director, so it is placed in 4 by hand. The next
  // setCarryTarget then has a link to move: state 4 with side 1 gives 3.
  versus->linkTo(TSM::OtakaraEventLink_2PBattle::chooseDirector(4, goal(0), 0));
  EXPECT_EQ(versus->mDirector, 4);
  treasure.setCarryTarget(goal(1), 1);
  EXPECT_EQ(versus->mDirector, 3);
  EXPECT_EQ(treasure.mCarryTarget, goal(1));
  // Without a target in state 3 it leaves.
  treasure.mCarryState = 3;
  treasure.setCarryTarget(nullptr, 0);
  EXPECT_EQ(versus->mDirector, -1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventSound, ATreasureTakenAwayLeavesEveryDirector) {
  groundScene();
  TSM::PelletOtakara single(&creature_, false);
  single.onEventStart();
  single.onEventEnd();
  ASSERT_TRUE(single.mTreasureLink->isLinked()) << "its end keeps the treasure director";
  single.leaveDirectors();
  EXPECT_FALSE(single.mEventLink.isLinked());
  EXPECT_FALSE(single.mTreasureLink->isLinked());
  // An in-game scene deletes the boss-music fader with itself, so a new one is made before the
  // versus scene is built.
  scenes()->deleteCurrentScene();
  ensureFader();

  versusScene();
  TSM::PelletOtakara versus(&creature_, true);
  versus.mCarryState = 1;
  versus.setCarryTarget(goal(1), 0);
  versus.onEventStart();
  ASSERT_TRUE(in(TSM::getVersusDirector(6), *versus.mTreasureLink));
  // Leaving does more than unlink: the carry state and the target are reset too, so no old target
  // can choose a director later.
  versus.leaveDirectors();
  EXPECT_FALSE(versus.mTreasureLink->isLinked());
  EXPECT_EQ(versus.mCarryState, 0);
  EXPECT_EQ(versus.mCarryTarget, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventSound, ThePlantJoinsAndLeavesTheGroundDirector) {
  groundScene();
  TSM::Tsuyukusa plant(&creature_);
  plant.setInDirector(true);
  EXPECT_TRUE(in(TSM::getGroundDirector(), plant.mLink));
  // Joining twice must not need two leaves: the single false that follows takes the plant out.
  plant.setInDirector(true);
  plant.setInDirector(false);
  EXPECT_FALSE(plant.mLink.isLinked());
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
