// The versus card machine with a scripted generator: the odds of each
// card, the draws a spin takes, the stock of waiting cards, the use, the
// slide-out and respin, the refusal, the stop of the "vsY" setting and the
// drawing's check of the shown card.
#include "Game/VsCardMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameStat.h"
#include "Game/MoviePlayer.h"
#include "Game/VsGameSection.h"
#include "Game/VsTekiNode.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "TSSystem/SysIF.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "support/rng_script.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace {

using Game::VsGame::CardSlot;
using Game::VsGame::kNoCard;

struct SoundLog : public TSSystem::SysIF {
  QAISound* playSystemSe(std::uint32_t id, std::uint32_t) override {
    ids.push_back(id);
    return nullptr;
  }
  int count(std::uint32_t id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
  std::vector<std::uint32_t> ids;
};

using test_support::drawAt;
using test_support::scriptNextDraw;
std::uint32_t afterDraws(std::uint32_t state, int n) { return test_support::rngAfterDraws(state, n); }

class VsCardMgrTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    previousSound_ = TSSystem::SysIF::sInstance;
    TSSystem::SysIF::sInstance = &sound_;
    section_ = new Game::VsGameSection(QKRHeap::getCurrentHeap(), true, false);
    cards_ = new Game::VsGame::VsCardMgr(section_, &section_->mTekiList);
    Game::GameStat::clear();
    savedVsY_ = Game::GameConfig::parms.mVsY();
    sys->mDeltaTime = 1.0f / 30.0f;
  }
  void TearDown() override {
    Game::GameConfig::parms.mVsY() = savedVsY_;
    delete cards_;
    Game::TuffMgr* tuffs = Game::tuffMgr;
    Game::NaviMgr* navis = Game::naviMgr;
    Game::UpdateMgr* updates = Game::updateMgr;
    Game::tuffMgr = nullptr;
    Game::naviMgr = nullptr;
    Game::updateMgr = nullptr;
    delete section_;
    Game::tuffMgr = tuffs;
    Game::naviMgr = navis;
    Game::updateMgr = updates;
    Game::GameStat::clear();
    TSSystem::SysIF::sInstance = previousSound_;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }

  // Player p's own colour (1 - p) with n tufflets on the field.
  void ownTufflets(int player, int n) {
    for (int i = 0; i < n; ++i) Game::GameStat::aliveTuffs.incColor(1 - player);
  }
  std::vector<int> weights(int player) {
    int w[Game::VsGame::kCardCount];
    cards_->mSlots[player].computeWeights(w);
    return std::vector<int>(w, w + Game::VsGame::kCardCount);
  }
  // Updates until the wheel stops (at most a minute of frames).
  int runUntilStopped(int player) {
    for (int frame = 1; frame <= 1800; ++frame) {
      cards_->update();
      if (cards_->mSlots[player].mState == CardSlot::kStopped && cards_->mSlots[player].mReady != 0) return frame;
    }
    return -1;
  }

  SoundLog sound_;
  TSSystem::SysIF* previousSound_ = nullptr;
  Game::VsGameSection* section_ = nullptr;
  Game::VsGame::VsCardMgr* cards_ = nullptr;
  int savedVsY_ = 0;
};

// The odds for a player by its tufflets, sprays, last card, hiding and
// the danger to its own marble; each row changes one input.
TEST_F(VsCardMgrTest, TheOddsFavourThePlayerWhoIsBehind) {
  struct Case {
    const char* what;
    int ownTuffs;
    int sprays[2][2];  // [player][kind]
    int lastCard;
    float hide;
    float threat;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"three tufflets", 3, {}, kNoCard, 0.0f, 0.0f, {200, 150, 100, 100, 100, 100, 30, 100, 100, 100, 100, 100}},
      {"four tufflets", 4, {}, kNoCard, 0.0f, 0.0f, {100, 100, 100, 100, 100, 100, 30, 100, 100, 100, 100, 100}},
      {"red spray lead of 3", 4, {{3, 0}, {0, 0}}, kNoCard, 0.0f, 0.0f,
       {100, 100, 100, 100, 100, 50, 30, 100, 100, 100, 100, 100}},
      {"black spray lead of 3, red of 2", 4, {{2, 4}, {0, 1}}, kNoCard, 0.0f, 0.0f,
       {100, 100, 100, 100, 50, 100, 30, 100, 100, 100, 100, 100}},
      {"last card 9", 4, {}, 9, 0.0f, 0.0f, {100, 100, 100, 100, 100, 100, 30, 100, 100, 10, 100, 100}},
      {"hidden 6 s", 4, {}, kNoCard, 6.0f, 0.0f, {100, 100, 100, 0, 100, 100, 30, 100, 100, 100, 100, 100}},
      {"hidden 5 s", 4, {}, kNoCard, 5.0f, 0.0f, {100, 100, 100, 100, 100, 100, 30, 100, 100, 100, 100, 100}},
      {"threat 0.19", 4, {}, kNoCard, 0.0f, 0.19f, {100, 100, 100, 100, 100, 100, 30, 100, 100, 100, 100, 100}},
      {"threat 0.2", 4, {}, kNoCard, 0.0f, 0.2f, {100, 100, 100, 100, 100, 100, 226, 100, 100, 100, 100, 100}},
      {"threat 0.5", 4, {}, kNoCard, 0.0f, 0.5f, {100, 100, 100, 100, 100, 100, 565, 100, 100, 100, 100, 100}},
      {"threat 0.75", 4, {}, kNoCard, 0.0f, 0.75f, {100, 100, 100, 100, 100, 100, 904, 100, 100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    Game::GameStat::clear();
    ownTufflets(0, c.ownTuffs);
    ownTufflets(1, 10);
    for (int p = 0; p < 2; ++p) {
      for (int k = 0; k < 2; ++k) section_->mSprayCounts[p][k] = c.sprays[p][k];
    }
    cards_->mSlots[0].mLastCard = c.lastCard;
    section_->mHideTimer[0] = c.hide;
    section_->mMarbleDanger[0] = c.threat;
    EXPECT_EQ(weights(0), c.expected) << c.what;
  }
  // The other player's odds are its own: its colour 0 has ten.
  EXPECT_EQ(weights(1), (std::vector<int>{100, 100, 100, 100, 100, 100, 30, 100, 100, 100, 100, 100}));
}

// A draw inside the hiding card's share picks it while hidden 5 s, and the
// next card while hidden 6 s; a spin takes the pick and one unused draw,
// and entering the fast spin one more.
TEST_F(VsCardMgrTest, ASpinDrawsItsCardByTheOddsAndTakesItsDrawsInOrder) {
  ownTufflets(0, 4);
  const int inHide = drawAt(0.3);  // [300, 400) of 1130; [300, 400) of 1030 is card 4
  for (float hide : {5.0f, 6.0f}) {
    section_->mHideTimer[0] = hide;
    CardSlot& slot = cards_->mSlots[0];
    slot.reset();
    slot.mLastCard = kNoCard;
    scriptNextDraw(inHide);
    const std::uint32_t start = qstl::rng::get_sim_state();
    cards_->gotCard(0);
    EXPECT_EQ(slot.mTarget, hide > 5.0f ? 4 : 3) << hide;
    EXPECT_EQ(slot.mLastCard, slot.mTarget);
    EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(start, 2)) << "the pick and the unused draw";
    EXPECT_EQ(slot.mState, CardSlot::kWindUp);
    EXPECT_FLOAT_EQ(slot.mSpeed, 1.2566371f);
    EXPECT_EQ(slot.mSlide, CardSlot::kSlideIn);
    EXPECT_EQ(slot.mReadyCard, kNoCard);
  }
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardSpin), 2);
  // Wind-up, then acceleration; reaching the top speed takes one draw
  // for the hold time.
  CardSlot& slot = cards_->mSlots[0];
  std::uint32_t before = qstl::rng::get_sim_state();
  int frames = 0;
  while (slot.mState != CardSlot::kFastSpin && frames < 300) {
    before = qstl::rng::get_sim_state();
    cards_->update();
    ++frames;
  }
  ASSERT_EQ(slot.mState, CardSlot::kFastSpin);
  EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(before, 1));
  EXPECT_GE(slot.mTimer, 0.7f);
  EXPECT_LT(slot.mTimer, 1.1f);
  // It stops on its card with the face one after it at the window.
  const int target = slot.mTarget;
  ASSERT_GT(runUntilStopped(0), 0);
  EXPECT_EQ(slot.mShownCard, target);
  EXPECT_EQ(slot.mReadyCard, target);
  EXPECT_EQ(slot.mShowMode, 1);
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardStop), 1);
  EXPECT_GT(sound_.count(Game::VsGame::kSeCardClick), 0);
  EXPECT_EQ(panics_.only(), "");
}

// Up to four cards wait behind the wheel; a fifth is dropped. Using the
// last card slides the slot out; a card that arrives during the slide
// spins the wheel again once the slide ends. With nothing ready a use is
// refused with its sound.
TEST_F(VsCardMgrTest, WaitingCardsTheSlideOutAndTheRefusal) {
  ownTufflets(0, 4);
  CardSlot& slot = cards_->mSlots[0];
  EXPECT_FALSE(cards_->useCard(0));
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardRefused), 1);
  cards_->gotCard(0);
  for (int i = 0; i < 5; ++i) cards_->gotCard(0);
  EXPECT_EQ(slot.mStock, 4);
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardStock), 4) << "the fifth waiting card is dropped";
  EXPECT_FALSE(cards_->useCard(0)) << "still spinning";
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardRefused), 2);

  // Each use with cards waiting takes one and spins again at once.
  for (int waiting = 4; waiting > 0; --waiting) {
    ASSERT_GT(runUntilStopped(0), 0) << waiting;
    EXPECT_TRUE(cards_->useCard(0));
    EXPECT_EQ(slot.mStock, waiting - 1);
    EXPECT_EQ(slot.mBusy, 0);
    EXPECT_EQ(slot.mState, CardSlot::kWindUp);
  }
  ASSERT_GT(runUntilStopped(0), 0);
  EXPECT_TRUE(cards_->useCard(0));
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardUse), 5);
  EXPECT_EQ(slot.mSlide, CardSlot::kSlideOut);
  EXPECT_EQ(slot.mBusy, 1);
  EXPECT_EQ(slot.mReadyCard, kNoCard);
  EXPECT_EQ(slot.mShowMode, 2);
  EXPECT_FALSE(cards_->useCard(0)) << "busy: no refusal sound either";
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardRefused), 2);
  // A card arrives while the slot slides out.
  cards_->update();
  cards_->gotCard(0);
  EXPECT_EQ(slot.mStock, 1);
  int frames = 0;
  while (slot.mSlide == CardSlot::kSlideOut && frames < 100) {
    cards_->update();
    ++frames;
  }
  EXPECT_EQ(slot.mSlide, CardSlot::kSlideIn);
  EXPECT_EQ(slot.mStock, 0);
  EXPECT_EQ(slot.mBusy, 0);
  EXPECT_NE(slot.mState, CardSlot::kIdle);
  // Without one the slot resets after the slide, keeping its last card.
  ASSERT_GT(runUntilStopped(0), 0);
  const int last = slot.mLastCard;
  EXPECT_TRUE(cards_->useCard(0));
  for (int i = 0; i < 100 && slot.mState != CardSlot::kIdle; ++i) cards_->update();
  EXPECT_EQ(slot.mState, CardSlot::kIdle);
  EXPECT_EQ(slot.mSlide, CardSlot::kSlideReset);
  EXPECT_FLOAT_EQ(slot.mSlideOffset, 100.0f);
  EXPECT_EQ(slot.mLastCard, last);
  EXPECT_EQ(slot.mPlayer, 0);
  EXPECT_EQ(panics_.only(), "");
}

// With "vsY" the wheel spins longer and stopNow ends its hold at once (the
// stop sound); once stopped its timer runs down and the card is used by
// itself.
TEST_F(VsCardMgrTest, TheYSettingStopsTheWheelAndUsesTheCardItself) {
  Game::GameConfig::parms.mVsY() = 1;
  ownTufflets(0, 4);
  CardSlot& slot = cards_->mSlots[0];
  cards_->gotCard(0);
  while (slot.mState != CardSlot::kFastSpin) cards_->update();
  EXPECT_GE(slot.mTimer, 2.7f);
  EXPECT_LT(slot.mTimer, 3.1f);
  cards_->stopNow(0);
  EXPECT_FLOAT_EQ(slot.mTimer, 0.0f);
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardStop), 1);
  cards_->stopNow(0);
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardStop), 1) << "nothing left to stop";
  ASSERT_GT(runUntilStopped(0), 0);
  for (int i = 0; i < 30 && sound_.count(Game::VsGame::kSeCardUse) == 0; ++i) cards_->update();
  EXPECT_EQ(sound_.count(Game::VsGame::kSeCardUse), 1);
  EXPECT_EQ(slot.mSlide, CardSlot::kSlideOut);
  EXPECT_EQ(panics_.only(), "");
}

// The hiding card hides the player's captains for 60 s; the enemy cards
// ask the enemy list for their entries (none here: nothing is born).
TEST_F(VsCardMgrTest, TheHidingCardSetsItsTimerAndADrawnShownCardIsChecked) {
  CardSlot& slot = cards_->mSlots[1];
  slot.mState = CardSlot::kStopped;
  slot.mReadyCard = Game::VsGame::kCardHide;
  EXPECT_TRUE(cards_->useCard(1));
  EXPECT_FLOAT_EQ(section_->mHideTimer[1], 60.0f);
  EXPECT_FLOAT_EQ(section_->mHideTimer[0], 0.0f);

  Graphics graphics;
  slot.mState = CardSlot::kStopped;
  slot.mShowMode = 1;
  slot.mReady = 1;
  slot.mShownCard = 11;
  cards_->draw(graphics);
  EXPECT_EQ(panics_.only(), "");
  slot.mShownCard = 12;
  cards_->draw(graphics);
  EXPECT_EQ(panics_.only(), "12");
}

// The machine's pictures, each of a height of its own: card i is 8 x
// 4(i + 1), then the prompt, the lit and dark lamps and the highlight, 8
// wide and 52, 56, 60 and 64 high.
constexpr std::uint32_t kPromptHeight = 52, kLampOnHeight = 56, kLampOffHeight = 60, kHighlightHeight = 64;
std::vector<std::uint8_t> cardArchive() {
  test_support::RarcWriter archive("arc");
  for (int card = 0; card < Game::VsGame::kCardCount; ++card) {
    archive.add(Game::VsGame::VsCardMgr::kCardTextures[card],
                test_support::intensity_picture(8, static_cast<std::uint16_t>(4 * (card + 1)), 0x40));
  }
  const std::pair<const char*, std::uint32_t> others[] = {
      {"press_y.bti", kPromptHeight}, {"lamp_on.bti", kLampOnHeight}, {"lamp_off.bti", kLampOffHeight},
      {"hl.bti", kHighlightHeight}};
  for (const auto& [name, height] : others) {
    archive.add(name, test_support::intensity_picture(8, static_cast<std::uint16_t>(height), 0x80));
  }
  return archive.build();
}

// One draw of the machine as the renderer receives it: the primitives,
// the heights of the pictures it used and the x and y of every vertex.
struct DrawnCards {
  std::size_t primitives = 0;
  std::set<std::uint32_t> heights;
  std::vector<std::pair<float, float>> vertices;
};

float floatAt(const std::vector<std::uint8_t>& bytes, std::uint32_t at) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, bytes.data() + at, 4);
  float value;
  std::memcpy(&value, &bits, 4);
  if (!(std::fabs(value) < 1e6f) || (value != 0.0f && std::fabs(value) < 1e-6f)) {
    bits = __builtin_bswap32(bits);
    std::memcpy(&value, &bits, 4);
  }
  return value;
}

DrawnCards drawCards(Game::VsGame::VsCardMgr& cards) {
  DrawnCards drawn;
  Graphics graphics;
  q2d_test::DecodedVX vx;
  // Every picture the draw uses is uploaded afresh.
  vesper::gfx::clear_texture_caches();
  EXPECT_TRUE(vx.run([&] { cards.draw(graphics); }));
  drawn.primitives = vx.draws().size() + vx.renderer().merged_draws();
  for (const auto& upload : vx.renderer().uploads()) drawn.heights.insert(upload.extent.height);
  for (const auto& draw : vx.draws()) {
    if (draw.vertex_count == 0) continue;
    const std::uint32_t at = vesper::vx::cmd::range_offset(draw.vertex_range);
    const std::uint32_t stride = vesper::vx::cmd::range_size(draw.vertex_range) / draw.vertex_count;
    for (std::uint32_t v = 0; v < draw.vertex_count; ++v) {
      drawn.vertices.emplace_back(floatAt(vx.renderer().vertices(), at + v * stride),
                                  floatAt(vx.renderer().vertices(), at + v * stride + 4));
    }
  }
  return drawn;
}

bool hasVertex(const DrawnCards& drawn, float x, float y) {
  for (const auto& [vx, vy] : drawn.vertices) {
    if (std::fabs(vx - x) < 0.01f && std::fabs(vy - y) < 0.01f) return true;
  }
  return false;
}

// The lamps whose top-left corner lies on the row at height y: the row
// starts at 515 - 22.4 and steps by 16; a lamp is 12 wide.
int lampsAt(const DrawnCards& drawn, float y) {
  int n = 0;
  for (int i = 0; i < 4; ++i) n += hasVertex(drawn, 515.0f - 22.4f + 16.0f * static_cast<float>(i) - 6.0f, y - 6.0f);
  return n;
}

// The 2D pass: an idle wheel draws nothing; a spinning one the half of
// its drum that faces the screen (a band of a card picture each) and its
// four lamps, lit for the cards waiting, at its own height (player 0
// above, player 1 below); a stopped card with its highlight and, unless
// the wheel uses it itself, the prompt.
TEST_F(VsCardMgrTest, TheWheelsDrawTheirDrumTheShownCardAndTheLamps) {
  kit().insertDisc({{std::string("/") + Game::VsGame::VsCardMgr::kArchive, cardArchive()}});
  cards_->loadResource();
  ASSERT_EQ(panics_.only(), "");
  ASSERT_TRUE(cards_->mResourcesLoaded);
  EXPECT_EQ(drawCards(*cards_).primitives, 0u) << "both wheels idle";

  CardSlot& lower = cards_->mSlots[1];
  lower.mState = CardSlot::kFastSpin;
  lower.mSlideOffset = 30.0f;
  const std::set<std::uint32_t> lamps = {kLampOnHeight, kLampOffHeight};
  const struct {
    float angle;
    int stock;
    std::set<std::uint32_t> lampHeights;
  } spins[] = {{0.0f, 0, {kLampOffHeight}}, {1.0f, 2, lamps}, {3.0f, 3, lamps}, {5.5f, 4, {kLampOnHeight}}};
  for (const auto& spin : spins) {
    SCOPED_TRACE(spin.angle);
    lower.mAngle = spin.angle;
    lower.mStock = spin.stock;
    const DrawnCards drawn = drawCards(*cards_);
    // Six or seven of the twelve bands face the screen, each its card's.
    std::set<std::uint32_t> cardsShown;
    for (std::uint32_t h : drawn.heights) {
      if (h <= 48) cardsShown.insert(h);
    }
    EXPECT_GE(cardsShown.size(), 6u);
    EXPECT_LE(cardsShown.size(), 7u);
    EXPECT_EQ(drawn.primitives, cardsShown.size() + 4);
    std::set<std::uint32_t> lampsShown;
    for (std::uint32_t h : drawn.heights) {
      if (h > 48) lampsShown.insert(h);
    }
    EXPECT_EQ(lampsShown, spin.lampHeights);
    EXPECT_EQ(lampsAt(drawn, 315.0f - 80.0f), 4);
  }

  // Player 0's card stopped on the teki_hanachirashi face, its slot slid
  // in 40 units short: the highlight, the card and the prompt, centred on
  // the slot, and the lamps at its height.
  CardSlot& upper = cards_->mSlots[0];
  upper.mState = CardSlot::kStopped;
  upper.mReady = 1;
  upper.mShowMode = 2;
  upper.mShownCard = Game::VsGame::kCardEnemy0;
  upper.mShowScale = 30.0f;
  upper.mSlideOffset = 40.0f;
  lower.mState = CardSlot::kIdle;
  DrawnCards drawn = drawCards(*cards_);
  EXPECT_EQ(lampsAt(drawn, 115.0f - 80.0f), 4);
  EXPECT_TRUE(hasVertex(drawn, 555.0f - 30.0f, 115.0f - 30.0f)) << "the card's corner";
  EXPECT_TRUE(hasVertex(drawn, 555.0f - 24.0f, 115.0f + 30.0f + 14.0f - 8.0f)) << "the prompt's corner";
  EXPECT_TRUE(drawn.heights.count(kHighlightHeight));
  EXPECT_TRUE(drawn.heights.count(kPromptHeight));
  EXPECT_TRUE(drawn.heights.count(4u * (Game::VsGame::kCardEnemy0 + 1))) << "the card shown";
  const std::size_t withPrompt = drawn.primitives;
  Game::GameConfig::parms.mVsY() = 1;
  drawn = drawCards(*cards_);
  EXPECT_EQ(drawn.primitives, withPrompt - 1);
  EXPECT_FALSE(drawn.heights.count(kPromptHeight)) << "the wheel uses its card itself";
  // Without the ready flag the card is not shown.
  upper.mReady = 0;
  drawn = drawCards(*cards_);
  EXPECT_FALSE(drawn.heights.count(kHighlightHeight));
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

// The section's card messages: a card flower that has to wait behind a
// card at rest leaves play at once; a used card takes its flower out; the
// use message is answered yes whenever the state allows it.
TEST_F(VsCardMgrTest, TheSectionsCardMessagesCountTheCardFlowersOutOfPlay) {
  section_->mCardMgr = cards_;
  CardSlot& slot = cards_->mSlots[0];
  const struct {
    const char* what;
    int state;
    int ready;
    int placed;
    int placedAfter;
  } rows[] = {
      {"an idle wheel spins", CardSlot::kIdle, kNoCard, 3, 3},
      {"a stopped wheel with a card stocks it", CardSlot::kStopped, Game::VsGame::kCardHide, 3, 2},
      {"a spinning wheel stocks it", CardSlot::kFastSpin, kNoCard, 3, 3},
      {"never below 0", CardSlot::kStopped, Game::VsGame::kCardHide, 0, 0},
  };
  for (const auto& r : rows) {
    slot.reset();
    slot.mState = r.state;
    slot.mReadyCard = r.ready;
    section_->mFlowersPlaced = r.placed;
    Game::GameMessageVsGotCard got(0);
    EXPECT_TRUE(section_->sendMessage(&got)) << r.what;
    EXPECT_EQ(section_->mFlowersPlaced, r.placedAfter) << r.what;
  }

  // No state current: the card is used all the same.
  slot.reset();
  slot.mState = CardSlot::kStopped;
  slot.mReadyCard = Game::VsGame::kCardHide;
  section_->mFlowersPlaced = 2;
  section_->mCurrentState = nullptr;
  Game::GameMessageVsUseCard use(0);
  EXPECT_TRUE(section_->sendMessage(&use));
  EXPECT_FLOAT_EQ(section_->mHideTimer[0], 60.0f);
  EXPECT_EQ(section_->mFlowersPlaced, 1);
  // Nothing ready: refused by the wheel, still answered yes, nothing out.
  EXPECT_TRUE(section_->sendMessage(&use));
  EXPECT_EQ(section_->mFlowersPlaced, 1);
  section_->mCardMgr = nullptr;
}
