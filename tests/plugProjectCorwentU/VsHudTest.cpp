// The versus HUD through the game 2D manager, fed its record frame by
// frame: the marble slots, their sounds and sparkles, the win
// celebration with its jingle, the finish state the game reads back, the
// ghost icon, and the two-player challenge HUD's captain panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Game/GameSystem.h"
#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "cw/ChallengeScenes.h"
#include "cw/VsHud.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/qpa_writer.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using cw::newScreen::ObjVs;
using cw::Screen::DispMemberVs;

class VsHud : public screen_test::Game2DTest {
 protected:
  // A 2D particle manager over the marbles' effect ids, never calculated:
  // every effect made stays as its emitters until the frame's count.
  void SetUp() override {
    Game2DTest::SetUp();
    std::vector<test_support::QpaResource> list;
    for (std::uint16_t id : {26, 27, 34, 35}) {
      list.push_back({id, {test_support::qpa_emitter(), test_support::qpa_base_shape()}});
    }
    particleFile_ = test_support::qpa_container(list);
    TParticle2dMgr::createInstance();
    TParticle2dMgr* particles = TParticle2dMgr::sInstance;
    particles->mResourceManager =
        new (4) QPAResourceManager(particleFile_.data(), static_cast<std::uint32_t>(particleFile_.size()), nullptr);
    particles->mEmitterManager = new (4) QPAEmitterManager(64, 64, nullptr, 8, 2);
    particles->mEmitterManager->registerResourceManager(particles->mResourceManager, 0);
  }
  void TearDown() override {
    TParticle2dMgr::deleteInstance();
    Game2DTest::TearDown();
  }
  // The effects made since the last count, by their first emitter's id.
  int effects(std::uint16_t firstId) {
    int n = 0;
    QPAEmitterManager* m = TParticle2dMgr::sInstance->mEmitterManager;
    for (std::uint8_t g = 0; g < 8; ++g) {
      for (QSUPtrLink* l = m->mGroups[g].getFirst(); l != nullptr; l = l->getNext()) {
        n += static_cast<QPAEmitter*>(l->getObject())->mResource->mId == firstId;
      }
    }
    return n;
  }
  ObjVs* open(DispMemberVs& member) {
    screens_->openVs(member, 0);
    settle();
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<ObjVs*>(scene->searchObj("Vs screen")) : nullptr;
  }
  // Each slot: 'W' the own colour, 'Y' yellow, 'c' the empty cup.
  static std::string slots(ObjVs* hud, int player) {
    std::string out;
    for (int i = 0; i < ObjVs::kSlots; ++i) {
      out += hud->mColour[player][i]->isVisible() ? 'W' : hud->mYellow[player][i]->isVisible() ? 'Y' : 'c';
    }
    return out;
  }
  // One frame with the record, as the game runs it: the finish state the
  // HUD wrote in the previous update is read before the new record goes
  // in; then what the HUD shows, the marble sounds, sparkles and jingles.
  std::string frame(ObjVs* hud, DispMemberVs& member) {
    sound_->mSystemSe.clear();
    sound_->mJingles.clear();
    const int read = screens_->getVsHudState();
    screens_->updateDispMember(&member);
    screens_->update();
    char text[160];
    std::snprintf(text, sizeof text, "%s f%u read %d | %s %s | se %d spray %d get %d",
                  hud->getState() == Screen::ObjBase::kMain ? "main" : "fade", hud->mFinish,
                  read, slots(hud, 0).c_str(), slots(hud, 1).c_str(),
                  static_cast<int>(std::count(sound_->mSystemSe.begin(), sound_->mSystemSe.end(), 6281u)), effects(34), effects(26));
    std::string line = text;
    for (std::uint32_t j : sound_->mJingles) {
      std::snprintf(text, sizeof text, " jingle %X", j);
      line += text;
    }
    TParticle2dMgr::sInstance->killAll();
    return line;
  }
  // Frames with the same line are folded as "line xN".
  static void add(std::string& trace, const std::string& line, std::string& last, int& repeats) {
    if (line == last) {
      ++repeats;
      const size_t at = trace.rfind('\n', trace.size() - 2);
      trace.resize(at == std::string::npos ? 0 : at + 1);
      trace += last + " x" + std::to_string(repeats + 1) + "\n";
      return;
    }
    last = line;
    repeats = 0;
    trace += line + "\n";
  }
  test_support::QpaBytes particleFile_;
  common_test::PanicCapture panics_;
};

// Player 1 holds a marble through the fade-in (shown, silent), gains one
// more with player 2's first, then jumps from 2 to 4: slot 2 gains with its
// sound and sparkle, slot 3 sets the finish state first so only its wobble
// plays; 0.05 s later the four-yellow celebration and player 1's jingle;
// the finish state turns 2 after 4.0167 s (241 updates) and the game reads
// each state one update late.
TEST_F(VsHud, TheYellowMarblesAsAGoldenTraceOfRecords) {
  DispMemberVs member;
  member.mMarbles[0] = 1;
  ObjVs* hud = open(member);
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud->mMember, &hud->mOwnMember) << "the record sent";
  std::string trace, last;
  int repeats = 0;
  bool slot3Wobbled = false;
  for (int f = 0; f < 300; ++f) {
    if (f == 40) member.mMarbles[0] = 2, member.mMarbles[1] = 1;
    if (f == 45) member.mMarbles[0] = 4;
    add(trace, frame(hud, member), last, repeats);
    if (f == 45) slot3Wobbled = hud->mYellowScale[0][3].mState != cw::Screen::ScaleMgr::kIdle;
  }
  const std::string golden =
      "fade f0 read 0 | Yccc cccc | se 0 spray 0 get 0 x33\n"
      "main f0 read 0 | Yccc cccc | se 0 spray 0 get 0 x7\n"
      "main f0 read 0 | YYcc Yccc | se 2 spray 2 get 0\n"
      "main f0 read 0 | YYcc Yccc | se 0 spray 0 get 0 x4\n"
      "main f1 read 0 | YYYY Yccc | se 1 spray 1 get 0\n"
      "main f1 read 1 | YYYY Yccc | se 0 spray 0 get 0\n"
      "main f1 read 1 | YYYY Yccc | se 1 spray 0 get 4 jingle C0011043\n"
      "main f1 read 1 | YYYY Yccc | se 0 spray 0 get 0 x238\n"
      "main f2 read 1 | YYYY Yccc | se 0 spray 0 get 0\n"
      "main f2 read 2 | YYYY Yccc | se 0 spray 0 get 0 x13\n";
  EXPECT_EQ(trace, golden);
  EXPECT_TRUE(slot3Wobbled) << "the fourth marble wobbles without its gain";
  EXPECT_EQ(panics_.only(), "");
}

// Who celebrates chooses the jingle, once; a player's own marble shows
// after 0.05 s and from then on neither player's yellow slots change.
TEST_F(VsHud, TheCelebrationsChooseTheJingleAndAnOwnMarbleFreezesTheYellows) {
  const struct Case {
    const char* name;
    int yellow[2];
    bool own[2];
    std::uint32_t jingle;
    const char* shown;  // both players' slots after the celebration
  } cases[] = {
      {"player 1's four", {4, 1}, {false, false}, 0xC0011043, "YYYY Yccc"},
      {"player 2's four", {0, 4}, {false, false}, 0xC0011044, "cccc YYYY"},
      {"both fours", {4, 4}, {false, false}, 0xC0011045, "YYYY YYYY"},
      {"player 2's own", {2, 1}, {false, true}, 0xC0011044, "YYcc YWcc"},
      {"player 1's own", {0, 3}, {true, false}, 0xC0011043, "Wccc YYYc"},
      {"both own", {1, 2}, {true, true}, 0xC0011045, "YWcc YYWc"},
      {"own and four", {3, 4}, {true, false}, 0xC0011045, "YYYW YYYY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DispMemberVs member;
    ObjVs* hud = open(member);
    ASSERT_NE(hud, nullptr);
    for (int f = 0; f < 45; ++f) frame(hud, member);
    ASSERT_EQ(hud->getState(), Screen::ObjBase::kMain);
    // The yellows first, then the win in one record.
    member.mMarbles[0] = c.own[0] ? c.yellow[0] : 0;
    member.mMarbles[1] = c.own[1] ? c.yellow[1] : 0;
    frame(hud, member);
    member.mMarbles[0] = c.yellow[0];
    member.mMarbles[1] = c.yellow[1];
    member.mWonByMarble[0] = c.own[0];
    member.mWonByMarble[1] = c.own[1];
    std::vector<std::uint32_t> jingles;
    for (int f = 0; f < 10; ++f) {
      frame(hud, member);
      jingles.insert(jingles.end(), sound_->mJingles.begin(), sound_->mJingles.end());
    }
    EXPECT_EQ(jingles, std::vector<std::uint32_t>{c.jingle});
    EXPECT_EQ(slots(hud, 0) + " " + slots(hud, 1), c.shown);
    EXPECT_EQ(hud->mFinish, 1u);
    if (c.own[0] || c.own[1]) {
      // Frozen: more yellows and fewer change nothing.
      member.mMarbles[0] = 3;
      member.mMarbles[1] = 0;
      for (int f = 0; f < 5; ++f) frame(hud, member);
      EXPECT_EQ(slots(hud, 0) + " " + slots(hud, 1), c.shown);
    }
    mgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

// The ghost: invisible on the defaults; switched on it fades in over a
// second; with 10 s or less it blinks between 40 % and 100 % and its
// drift shrinks with the time left, none at 0 s, when it fades out.
TEST_F(VsHud, TheGhostFadesInBlinksUnderTenSecondsAndStopsDriftingAtZero) {
  DispMemberVs member;
  ObjVs* hud = open(member);
  ASSERT_NE(hud, nullptr);
  auto drift = [&](int p) {
    Q2DPicture* g = hud->mGhost[p];
    const float y = p == 0 ? 30.0f : 245.0f;
    return std::hypot(g->getTranslateX() - 115.0f, g->getTranslateY() - y);
  };
  for (int f = 0; f < 120; ++f) {
    frame(hud, member);
    ASSERT_EQ(hud->mGhost[0]->getAlpha(), 0) << "default record, frame " << f;
    ASSERT_EQ(hud->mGhost[1]->getAlpha(), 0);
  }
  // Player 2's ghost, a long time left: full alpha after one second and
  // the whole drift (up to 7 across, 3.5 up and down).
  member.mHideRunning[1] = 1;
  member.mHideTimer[1] = 30.0f;
  float widest = 0.0f;
  for (int f = 0; f < 90; ++f) {
    frame(hud, member);
    if (f < 55) {
      EXPECT_LT(hud->mGhost[1]->getAlpha(), 255) << f;
    }
    if (f >= 61) {
      EXPECT_EQ(hud->mGhost[1]->getAlpha(), 255) << f;
    }
    widest = std::max(widest, drift(1));
  }
  EXPECT_GT(widest, 6.5f);
  EXPECT_EQ(hud->mGhost[0]->getAlpha(), 0) << "player 1's stays off";
  const struct {
    float left;
    float maxDrift;
  } steps[] = {{10.0f, 7.9f}, {5.0f, 3.95f}, {1.0f, 0.79f}};
  for (const auto& s : steps) {
    member.mHideTimer[1] = s.left;
    int low = 255, high = 0;
    float most = 0.0f;
    for (int f = 0; f < 60; ++f) {
      frame(hud, member);
      low = std::min<int>(low, hud->mGhost[1]->getAlpha());
      high = std::max<int>(high, hud->mGhost[1]->getAlpha());
      most = std::max(most, drift(1));
    }
    EXPECT_GE(low, 101) << s.left;
    EXPECT_LE(low, 110) << s.left;
    EXPECT_GE(high, 250) << s.left;
    EXPECT_LE(most, s.maxDrift) << s.left;
    EXPECT_GT(most, s.maxDrift * 0.5f) << s.left;
  }
  member.mHideTimer[1] = 0.0f;
  member.mHideRunning[1] = 0;
  frame(hud, member);
  EXPECT_FLOAT_EQ(drift(1), 0.0f) << "no drift at 0 s";
  EXPECT_FALSE(hud->mGhostOn[1]);
  for (int f = 0; f < 70; ++f) frame(hud, member);
  EXPECT_EQ(hud->mGhost[1]->getAlpha(), 0) << "faded out";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(VsHud, ARecordOfAnotherKindStops) {
  // Each scene takes the record a cave scene would: its HUD object stops.
  struct ForeignVs : cw::newScreen::Vs {
    std::uint32_t getMemberID() const override { return cw::Screen::DispMemberCave::kMember; }
  };
  struct ForeignChallenge1P : cw::newScreen::Challenge1P {
    std::uint32_t getMemberID() const override { return cw::Screen::DispMemberCave::kMember; }
  };
  struct ForeignChallenge2P : cw::newScreen::Challenge2P {
    std::uint32_t getMemberID() const override { return cw::Screen::DispMemberCave::kMember; }
  };
  ForeignVs vs;
  ForeignChallenge1P one;
  ForeignChallenge2P two;
  const struct {
    ::Screen::SceneBase* scene;
    const char* stop;
    std::size_t countdowns;
  } cases[] = {{&vs, "ERR! in ObjVs Create失敗！\n", 0},
               {&one, "ERR! in ObjChallenge1P Create失敗！\n", 1},
               {&two, "ERR! in ObjChallenge2P Create失敗！\n", 2}};
  for (const auto& c : cases) {
    cw::Screen::DispMemberCave cave;
    ASSERT_TRUE(c.scene->setDispMember(&cave));
    c.scene->doCreateObj(nullptr);
    ASSERT_FALSE(panics_.messages().empty()) << c.stop;
    EXPECT_EQ(panics_.messages().front(), c.stop);
    // Without an archive the challenge countdowns (one, two) find no layout.
    EXPECT_EQ(panics_.messages().size(), c.countdowns + 1u) << c.stop;
    panics_.messages().clear();
  }
}

// The two-player challenge HUD shows both captains on the versus panels,
// their colour-total digits both on the tufflets on the field, sliding in
// from the top and the bottom.
TEST_F(VsHud, TheTwoPlayerChallengeCarriesBothCaptainsPanels) {
  auto* game = new Game::GameSystem(nullptr);
  Game::gameSystem = game;
  cw::Screen::DispMemberChallenge2P member;
  member.mCounters.mFieldCount = 37;
  member.mNavi[0].mSquad = 12;
  member.mNavi[1].mSquad = 5;
  member.mNavi[1].mSpray1 = 3;
  screens_->openChallenge2P(member, 0);
  settle();
  auto* hud = static_cast<cw::newScreen::ObjChallenge2P*>(mgr()->getCurrentScene()->searchObj("challenge2P screen"));
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(hud->mList.mCount, 3);
  std::vector<float> top, bottom;
  for (int f = 0; f < 45; ++f) {
    screens_->updateDispMember(&member);
    screens_->update();
    top.push_back(hud->mPanels[0].mScreen->mTuneOffsetY);
    bottom.push_back(hud->mPanels[1].mScreen->mTuneOffsetY);
  }
  EXPECT_LT(top.front(), -250.0f) << "above the screen";
  EXPECT_GT(bottom.front(), 250.0f) << "below it";
  EXPECT_FLOAT_EQ(top.back(), -15.2f);
  EXPECT_FLOAT_EQ(bottom.back(), -15.2f);
  auto values = [](T2DScreen::Mgr* screen) {
    std::string out;
    for (CNode* n = screen->mNodes.getChild(); n != nullptr; n = n->getNext()) {
      if (auto* c = dynamic_cast<cw::Screen::CallBack_CounterRV*>(n)) {
        out += (out.empty() ? "" : ",") + std::to_string(c->mValue);
      }
    }
    return out;
  };
  // Squad, colour total, both sprays.
  EXPECT_EQ(values(hud->mPanels[0].mScreen), "12,37,10,10");
  EXPECT_EQ(values(hud->mPanels[1].mScreen), "5,37,10,3");
  delete Game::gameSystem;
  Game::gameSystem = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
