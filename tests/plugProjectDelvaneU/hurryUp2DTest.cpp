// The hurry-up warning as a golden trace over scripted sun values in a
// ground record: its phases, the sound, a paused sun, a late opening, a
// sun set back, a restart from phase 0, the first-sunset cut scene and a record of another kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "Delvane/HurryUp2D.h"
#include "Game/GameSystem.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "support/layout_writer.h"
#include "support/rarc_writer.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::THurryUp2D;
constexpr float kFrameSun = 0.000043f;

class HurryUp : public delvane_test::DelvaneTest {
 protected:
  void SetUp() override {
    DelvaneTest::SetUp();
    ground_.mHurryUp.mRatio = 0.5f;
    ground_.mHurryUp.mCurrent = 0.5f;
  }
  void TearDown() override {
    scene_.reset();
    Game::moviePlayer = nullptr;
    Game::gameSystem = nullptr;
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    delete Game::playData;
    Game::playData = nullptr;
    DelvaneTest::TearDown();
  }
  THurryUp2D* open(cw::Screen::DispMemberBase* member) {
    scene_ = std::make_unique<delvane_test::MemberScene>(member);
    auto* h = new THurryUp2D();
    scene_->addObject(h, archive_);
    EXPECT_TRUE(h->start(nullptr));
    return h;
  }
  // One frame; the sun moves by one frame's worth unless paused.
  void frame(THurryUp2D* h, bool advance = true) {
    if (advance) ground_.mHurryUp.mCurrent += kFrameSun;
    h->update();
  }
  static std::string line(const THurryUp2D* h) {
    char text[160];
    std::snprintf(text, sizeof text, "phase %d | frames %.0f | hurr %s %.0f | hur2 %.3f %d | sunl %s %.3f %d | wipe %d",
                  h->mPhase, h->mPhaseFrames, h->mHurr->isVisible() ? "on" : "off",
                  cw::Screen::paneRect(h->mHurr).x, h->mHur2->getScaleX(), h->mHur2->getAlpha(),
                  h->mSunl->isVisible() ? "on" : "off", h->mSunl->getScaleX(), h->mSunl->getAlpha(),
                  h->mWhitePane->mWipeAlpha);
    return text;
  }

  cw::Screen::DispMemberGround ground_;
  std::unique_ptr<delvane_test::MemberScene> scene_;
};

TEST_F(HurryUp, PhasesFollowTheSunAsAGoldenTrace) {
  THurryUp2D* h = open(&ground_);
  ASSERT_NE(h->mHurryMember, nullptr) << "the hurry-up record inside the ground record";
  std::string trace = line(h) + "\n";
  // Phase 1: ten frames, five paused ones, then on to phase 2; phase 2
  // for 15 frames and the hand-over; the wipe; the zoom.
  int sounds = 0;
  auto run = [&](int n, bool advance) {
    for (int i = 0; i < n; ++i) {
      frame(h, advance);
      sounds = count(6167);
    }
    trace += line(h) + " | se " + std::to_string(sounds) + "\n";
  };
  run(9, true);   // 10 advancing frames so far (the start's own counts)
  run(5, false);  // paused: nothing moves, no sound
  run(1, true);   // the advancing frame that leaves the tenth: the sound
  run(5, true);
  run(5, false);  // paused again at 15: no second sound
  int toPhase2 = 0;
  while (h->mPhase == 1 && toPhase2 < 400) {
    frame(h);
    ++toPhase2;
  }
  trace += line(h) + " | after " + std::to_string(toPhase2) + "\n";
  run(14, true);
  run(1, true);  // the 15th: 1.05
  run(1, true);  // the hand-over at 1.0
  int wipe = 0;
  while (h->mPhase == 3 && wipe < 400) {
    frame(h);
    ++wipe;
  }
  trace += line(h) + " | after " + std::to_string(wipe) + "\n";
  run(10, true);
  int zoom = 0;
  while (h->mSunl->getScaleX() < 2.0f && zoom < 400) {
    frame(h);
    ++zoom;
  }
  trace += line(h) + " | after " + std::to_string(zoom) + "\n";
  // The labels start 900 right of their rest (60) and move 12 a frame;
  // the echoes take over past -840 after 150 frames; the light grows
  // 0.01 a frame to 1.05, the wipe 2 a frame to 255, the zoom 0.1 a frame.
  EXPECT_EQ(trace,
            "phase 1 | frames 1 | hurr on 960 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0\n"
            "phase 1 | frames 10 | hurr on 852 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0 | se 0\n"
            "phase 1 | frames 10 | hurr on 840 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0 | se 0\n"
            "phase 1 | frames 11 | hurr on 840 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0 | se 1\n"
            "phase 1 | frames 16 | hurr on 780 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0 | se 1\n"
            "phase 1 | frames 16 | hurr on 768 | hur2 0.500 100 | sunl off 0.900 100 | wipe 0 | se 1\n"
            "phase 2 | frames 1 | hurr off -840 | hur2 1.000 255 | sunl on 0.900 0 | wipe 0 | after 135\n"
            "phase 2 | frames 15 | hurr off -840 | hur2 1.000 255 | sunl on 1.040 244 | wipe 0 | se 1\n"
            "phase 2 | frames 16 | hurr off -840 | hur2 1.000 255 | sunl on 1.050 255 | wipe 0 | se 1\n"
            "phase 3 | frames 1 | hurr off -840 | hur2 1.000 255 | sunl on 1.000 0 | wipe 0 | se 1\n"
            "phase 4 | frames 1 | hurr off -840 | hur2 1.000 255 | sunl on 1.000 255 | wipe 255 | after 128\n"
            "phase 4 | frames 11 | hurr off -840 | hur2 1.000 0 | sunl on 2.000 0 | wipe 255 | se 1\n"
            "phase 4 | frames 11 | hurr off -840 | hur2 1.000 0 | sunl on 2.000 0 | wipe 255 | after 0\n");
  EXPECT_EQ(count(6167), 1);
}

TEST_F(HurryUp, AnOpeningLateResumesAtItsPhaseAndASunSetBackCountsUp) {
  // 80 frames after the warning began: phase 2 with 5 frames done.
  ground_.mHurryUp.mCurrent = 0.5f + 80.5f * kFrameSun;
  scene_ = std::make_unique<delvane_test::MemberScene>(&ground_);
  auto* late = new THurryUp2D();
  scene_->addObject(late, archive_);
  late->restartPhases();
  EXPECT_EQ(late->mPhase, 2);
  EXPECT_FLOAT_EQ(late->mPhaseFrames, 5.0f);
  ASSERT_TRUE(late->start(nullptr));
  EXPECT_EQ(late->mPhase, 2);
  EXPECT_FLOAT_EQ(late->mSunl->getScaleX(), 0.95f) << "the start's own update";
  // Phases by time: 74 → 1, 75 → 2, 84 → 3, 150 → 4 (2 in), 160 → 4 (6 in).
  struct Row {
    float frames;
    int phase;
    float done;
  };
  const Row rows[] = {{74.5f, 1, 74}, {75.5f, 2, 0}, {84.5f, 3, 0}, {150.5f, 4, 2}, {160.5f, 4, 6}};
  for (const Row& r : rows) {
    ground_.mHurryUp.mCurrent = 0.5f + r.frames * kFrameSun;
    late->restartPhases();
    EXPECT_EQ(late->mPhase, r.phase) << r.frames;
    EXPECT_FLOAT_EQ(late->mPhaseFrames, r.done) << r.frames;
  }
  // The sun set back 20 frames before the start: phase 1 counting up from
  // -20, the labels waiting 240 further out than their start (960 / -520).
  ground_.mHurryUp.mCurrent = 0.5f - 20.5f * kFrameSun;
  late->restartPhases();
  EXPECT_EQ(late->mPhase, 1);
  EXPECT_FLOAT_EQ(late->mPhaseFrames, -20.0f);
  frame(late);
  EXPECT_FLOAT_EQ(late->mPhaseFrames, -19.0f);
  EXPECT_FLOAT_EQ(cw::Screen::paneRect(late->mHurr).x, 1200.0f);
  EXPECT_FLOAT_EQ(cw::Screen::paneRect(late->mSund).x, -760.0f);
  // Phase 0 starts over and then always runs phase 1 from its first frame,
  // whatever time has passed (here 80 frames, which would be phase 2).
  ground_.mHurryUp.mCurrent = 0.5f + 80.5f * kFrameSun;
  late->setPhase(0, 0.0f);
  frame(late);
  EXPECT_EQ(late->mPhase, 1);
  EXPECT_FLOAT_EQ(late->mPhaseFrames, 1.0f);
  EXPECT_TRUE(late->mHurr->isVisible());
  EXPECT_EQ(count(6167), 0);
}

TEST_F(HurryUp, TheFirstSunsetCutSceneIsAskedForOnce) {
  Game::GameSystem game(nullptr);
  Game::gameSystem = &game;
  Game::playData = new Game::PlayData();
  Game::naviMgr = new Game::NaviMgr();
  Game::Navi* navi = Game::naviMgr->birth(0);
  // The captain under control holds a pad.
  Controller pad(-1);
  navi->mController = &pad;
  Game::movieList = new Game::MovieList();
  auto* config = new Game::MovieConfig();
  std::snprintf(config->mFolder, sizeof config->mFolder, "%s", "g09_first_sunset");
  Game::movieList->mRoot.add(config);
  Game::MoviePlayer movie;
  // A cut scene runs already: the request waits in the queue, where it shows.
  movie.mFlags = Game::MoviePlayer::kActive;
  Game::moviePlayer = &movie;
  // bit 0x20 of the game's flags: without it nothing is asked.
  for (bool story : {false, true}) {
    if (story) game.setFlag(0x20);
    ground_.mHurryUp.mCurrent = 0.5f + 300.5f * kFrameSun;
    THurryUp2D* h = open(&ground_);
    ASSERT_EQ(h->mPhase, 4);
    for (int i = 0; i < 40; ++i) frame(h);
    EXPECT_FLOAT_EQ(h->mSunl->getScaleX(), 2.0f);
    EXPECT_EQ(movie.getQueuedCount(), story ? 1 : 0) << story;
    EXPECT_EQ(Game::playData->isDemoFlag(21), story);
  }
  EXPECT_EQ(movie.mTargetCreature, navi);
  EXPECT_EQ(static_cast<Game::MovieContext*>(movie.mQueue.getChild())->mArg.mFolder, std::string("g09_first_sunset"));
  // A second warning of the same save asks nothing.
  THurryUp2D* again = open(&ground_);
  for (int i = 0; i < 40; ++i) frame(again);
  EXPECT_EQ(movie.getQueuedCount(), 1);
  movie.clearQueue();
  Game::moviePlayer = nullptr;
  delete Game::movieList;
  Game::movieList = nullptr;
}

TEST_F(HurryUp, ARecordOfAnotherKindLeavesItWithoutOne) {
  cw::Screen::DispMemberCave cave;
  THurryUp2D* h = open(&cave);
  EXPECT_EQ(h->mHurryMember, nullptr);
  for (int i = 0; i < 40; ++i) h->update();
  Graphics graphics;
  h->draw(graphics);
  EXPECT_EQ(h->mPhase, 0);
  EXPECT_EQ(count(6167), 0);
  // Without the layout it stops once and stays inert.
  mount(test_support::delvane_archive("sund.blo"));
  THurryUp2D* bare = open(&ground_);
  for (int i = 0; i < 5; ++i) frame(bare);
  bare->draw(graphics);
  EXPECT_EQ(takeStops(), "hurryUp2D:145 T2Assert\n");
}

TEST_F(HurryUp, EachMissingPaneStopsAtItsLine) {
  struct Row {
    const char* tag;
    int line;
  };
  const Row rows[] = {{"hurr", 150}, {"sund", 153}, {"sunl", 156}, {"sunw", 159}, {"hur2", 162}, {"sun2", 165}};
  for (const Row& r : rows) {
    std::vector<test_support::HudNode> nodes;
    for (const test_support::HudNode& n : test_support::delvane_nodes("sund.blo")) {
      if (n.tag != r.tag) nodes.push_back(n);
    }
    test_support::RarcWriter w("arc");
    w.add("sund.blo", test_support::hud_layout(nodes));
    w.add("timg/sunh_w.bti", test_support::timg(6, 8, 8, 0xFFFFFFFF));
    mount(w.build());
    THurryUp2D* h = open(&ground_);
    frame(h);
    EXPECT_EQ(takeStops(), "hurryUp2D:" + std::to_string(r.line) + " T2Assert\n") << r.tag;
  }
}

}  // namespace
