// A story day on a course that grows, run headless by the section's own
// machine: the course's generator file places the ship, the red onyon, a
// fruit plant, a weed patch and an insect swarm. The plant grows from
// small to large and bears its five fruit; the swarm flies from its
// placement; the day's tufflets fall and pull the weed patch bare; a
// number pellet sucked into the red onyon comes out as seeds, which fall,
// bury themselves, sprout and grow. Each tick's digest holds the plant's stage and
// fruit slots, the weed patch's and the swarm's member counts and places,
// the sprouts' states, colours and heads and the nest's pending seeds. Two
// runs from a reset of the world's globals, and runs in two other
// processes, give the same digests and random-draw counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/ItemPlant.h"
#include "Game/ItemTuffhead.h"
#include "Game/ItemUjamushi.h"
#include "Game/ItemWeed.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Game/SingleGameSection.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StorySelectState.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "hd/WorldMap.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/fnv1a.h"
#include "support/process.h"
#include "support/sound_disc.h"
#include "support/story_growth_disc.h"
#include "sysVTU/DrawBuffer.h"

namespace {

constexpr int kTicks = 640;
// The tick of the day's play the onyon takes in the number pellet.
constexpr int kDeliveryTick = 40;

struct GrowthDay {
  std::vector<std::uint64_t> digests;
  std::vector<int> draws;
  std::vector<int> plantStages;   // as they changed
  int fullFruit = -1;             // the play tick the plant first bore five
  std::vector<int> fruitColours;  // of the fruit it bore
  int weeds = -1;                 // members of the patch at the start of play
  int weedsPulled = -1;           // the play tick its last member went
  int insects = -1;
  bool swarmFlew = false;
  int seedsTaken = 0;  // the most pending in the onyon at once
  int sprouts = 0;      // sprouts born
  std::vector<int> sproutStates;  // of the first sprout, as they changed
  std::vector<int> sproutColours;
  std::vector<int> sproutHeads;
};

int drawsBetween(std::uint32_t from, std::uint32_t to) {
  for (int n = 0; n < 100000; ++n) {
    if (from == to) return n;
    from = from * 1103515245u + 12345u;
  }
  return -1;
}

template <typename T>
void mix(std::uint64_t& h, const T& value) {
  h = test_support::fnv1a64(h, &value, sizeof value);
}

Game::ItemPlant::Plant* thePlant() {
  Game::ItemPlant::Plant* found = nullptr;
  if (Game::ItemPlant::mgr != nullptr) {
    Game::ItemPlant::mgr->forEach([&](Game::ItemPlant::Item& item) {
      if (found == nullptr) found = static_cast<Game::ItemPlant::Plant*>(&item);
    });
  }
  return found;
}

Game::ItemWeed::Item* theWeeds() {
  Game::ItemWeed::Item* found = nullptr;
  if (Game::ItemWeed::mgr != nullptr) {
    Game::ItemWeed::mgr->forEach([&](Game::ItemWeed::Item& item) {
      if (found == nullptr) found = &item;
    });
  }
  return found;
}

Game::ItemUjamushi::Item* theSwarm() {
  Game::ItemUjamushi::Item* found = nullptr;
  if (Game::ItemUjamushi::mgr != nullptr) {
    Game::ItemUjamushi::mgr->forEach([&](Game::ItemUjamushi::Item& item) {
      if (found == nullptr) found = &item;
    });
  }
  return found;
}

Game::Onyon* redOnyon() {
  Game::Onyon* found = nullptr;
  if (Game::ItemOnyon::mgr != nullptr) {
    Game::ItemOnyon::mgr->forEach([&](Game::Onyon& onyon) {
      if (found == nullptr && onyon.mKind == Game::Onyon::kOnyon && onyon.mColour == 1) found = &onyon;
    });
  }
  return found;
}

void mixFlock(std::uint64_t& h, Game::BaseFlockMgr* flock) {
  if (flock == nullptr) return;
  mix(h, flock->getNumObjects());
  for (int i = 0; i < flock->getMaxObjects(); ++i) {
    if (!flock->isActive(i)) continue;
    const Vector3f at = *flock->getFlock(i);
    mix(h, at);
  }
}

std::uint64_t digest(int tick) {
  std::uint64_t h = test_support::fnv1a64(14695981039346656037ull, &tick, sizeof tick);
  mix(h, qstl::rng::get_sim_state());
  if (Game::tuffMgr != nullptr) {
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      Game::Tuff& tuff = Game::tuffMgr->mArray[i];
      mix(h, tuff.getPosition());
      mix(h, tuff.getStateID());
    }
  }
  if (Game::ItemPlant::Plant* plant = thePlant()) {
    mix(h, plant->mStage);
    mix(h, plant->getStateID());
    for (const Game::ItemPlant::FruitSlot& slot : plant->mFruits.mSlots) {
      const int colour = slot.mPellet != nullptr ? slot.mPellet->mColour : -1;
      mix(h, colour);
    }
  }
  if (Game::ItemWeed::Item* weeds = theWeeds()) mixFlock(h, weeds->mFlockMgr);
  if (Game::ItemUjamushi::Item* swarm = theSwarm()) mixFlock(h, swarm->mFlockMgr);
  if (Game::ItemTuffhead::mgr != nullptr) {
    Game::ItemTuffhead::mgr->forEach([&](Game::ItemTuffhead::Item& sprout) {
      mix(h, sprout.getStateID());
      mix(h, sprout.mColour);
      mix(h, sprout.mHead);
      mix(h, sprout.getPosition());
    });
  }
  if (Game::Onyon* onyon = redOnyon()) mix(h, onyon->mSeedsPending);
  return h;
}

class StoryGrowthDay : public story_test::StoryTest {
 protected:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    auto files = test_support::sound_scene_files();
    for (auto& f : test_support::story_growth_day_files(layout())) files.push_back(std::move(f));
    return test_support::game_boot_files_with(std::move(files));
  }
  // The swarm in front of the first captain's camera.
  static test_support::StoryGrowthLayout layout() {
    test_support::StoryGrowthLayout at;
    at.swarmX = -100.0f;
    at.swarmZ = -250.0f;
    at.weedX = -50.0f;
    at.weedZ = 50.0f;
    return at;
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
    // The pellet lists the program's resident load makes.
    delete Game::PelletList::Mgr::sInstance;
    Game::PelletList::globalInstance();
  }
  void TearDown() override {
    while (list_.getChild() != nullptr) list_.getChild()->remove();
    Game::stageList = nullptr;
    delete Game::PelletList::Mgr::sInstance;
    sound_.reset();
    StoryTest::TearDown();
  }
  static std::string folded(const GrowthDay& day) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint64_t d : day.digests) mix(h, d);
    for (int d : day.draws) mix(h, d);
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }
  // A red number pellet (three seeds) at the red onyon's intake, sucked
  // in as when its carriers bring it home.
  static void suckNumber() {
    Game::Onyon* onyon = redOnyon();
    if (onyon == nullptr || Game::pelletMgr == nullptr) return;
    Game::PelletNumberInitArg arg(1, 1);
    Game::Pellet* pellet = Game::pelletMgr->birth(arg);
    if (pellet == nullptr) return;
    pellet->setPosition(onyon->getPosition(), false);
    Game::InteractSuck suck(onyon);
    pellet->stimulate(suck);
  }
  GrowthDay run() {
    Game::reset_world_globals();
    qstl::rng::srand(4242);
    list_.mCourseCount = 1;
    course_.mFolder = folder_;
    if (list_.getChild() == nullptr) list_.add(&course_);
    Game::stageList = &list_;
    QKRHeap* was = QKRHeap::makeCurrent(previous_);
    Game::PlayData* data = new Game::PlayData();
    QKRHeap::makeCurrent(was);
    Game::playData = data;
    data->reset();
    Game::TuffContainer& field = data->mCaveSaveData.mFormation;
    field.clear();
    field.getCount(0, 0) = 4;
    field.getCount(1, 0) = 4;
    // The red onyon is woken.
    data->setContainer(1);
    makeStory();
    section_->runMovies = true;
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    testing::internal::GetCapturedStdout();
    GrowthDay out;
    int play = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
      const bool playing = section_->mCurrentState->mId == Game::SingleGame::kGameState;
      auto* map = dynamic_cast<Game::SingleGame::SelectState*>(section_->mCurrentState);
      if (map != nullptr && map->mStage == Game::SingleGame::SelectState::kRunning && map->mWorldMap != nullptr) {
        map->mWorldMap->mAnswer = hd::Screen::WorldMap::kCourseChosen;
      }
      Game::ItemWeed::Item* weeds = theWeeds();
      Game::ItemUjamushi::Item* swarm = theSwarm();
      if (playing && play == 0) {
        out.weeds = weeds != nullptr ? weeds->mFlockMgr->getNumObjects() : -1;
        out.insects = swarm != nullptr ? swarm->mFlockMgr->getNumObjects() : -1;
      }
      Vector3f before = {};
      if (swarm != nullptr && swarm->mFlockMgr->isActive(0)) before = *swarm->mFlockMgr->getFlock(0);
      const std::uint32_t drawn = qstl::rng::get_sim_state();
      testing::internal::CaptureStdout();
      if (playing && play == kDeliveryTick) suckNumber();
      section_->doUpdate();
      section_->playPendingMovies();
      if (section_->mCurrentState->mId == Game::SingleGame::kLoadState) {
        section_->mCurrentState->draw(*section_, *section_->mGraphics);
      }
      if (section_->mOpaBuffers != nullptr) section_->mOpaBuffers->frameInitAll();
      if (section_->mXluBuffers != nullptr) section_->mXluBuffers->frameInitAll();
      testing::internal::GetCapturedStdout();
      out.draws.push_back(drawsBetween(drawn, qstl::rng::get_sim_state()));
      out.digests.push_back(digest(tick));
      if (!playing) continue;
      ++play;
      if (Game::Onyon* onyon = redOnyon(); onyon != nullptr && onyon->mSeedsPending > out.seedsTaken) {
        out.seedsTaken = onyon->mSeedsPending;
      }
      if (swarm != nullptr && swarm->mFlockMgr->isActive(0) && !(*swarm->mFlockMgr->getFlock(0) == before)) {
        out.swarmFlew = true;
      }
      if (weeds != nullptr && out.weedsPulled < 0 && weeds->mFlockMgr->getNumObjects() == 0) out.weedsPulled = play;
      if (Game::ItemPlant::Plant* plant = thePlant()) {
        if (out.plantStages.empty() || out.plantStages.back() != plant->mStage) out.plantStages.push_back(plant->mStage);
        if (out.fullFruit < 0 && plant->getFruitCount() == Game::ItemPlant::FruitSlots::kCount) {
          out.fullFruit = play;
          for (const Game::ItemPlant::FruitSlot& slot : plant->mFruits.mSlots) {
            out.fruitColours.push_back(slot.mPellet->mColour);
          }
        }
      }
      if (Game::ItemTuffhead::mgr != nullptr) {
        Game::ItemTuffhead::Item* first = nullptr;
        int live = 0;
        Game::ItemTuffhead::mgr->forEach([&](Game::ItemTuffhead::Item& sprout) {
          if (first == nullptr) first = &sprout;
          ++live;
        });
        if (live > out.sprouts) out.sprouts = live;
        if (first != nullptr) {
          const int state = first->getStateID();
          if (out.sproutStates.empty() || out.sproutStates.back() != state) out.sproutStates.push_back(state);
          if (out.sproutColours.empty()) out.sproutColours.push_back(first->mColour);
          if (out.sproutHeads.empty() || out.sproutHeads.back() != first->mHead) out.sproutHeads.push_back(first->mHead);
        }
      }
    }
    if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
    delete section_;
    section_ = nullptr;
    Game::playData = &play_;
    delete data;
    Game::stageList = nullptr;
    return out;
  }

  char folder_[16] = {};
  Game::CourseInfo course_;
  Game::StageList list_;
  std::unique_ptr<sound_scene_test::SoundScene> sound_;

 public:
  StoryGrowthDay() { std::snprintf(folder_, sizeof folder_, "%s", test_support::kStoryGrowthCourse); }
};

TEST_F(StoryGrowthDay, ThePlantBearsTheSwarmFliesAndTheOnyonsSeedsBuryThemselvesAlikeInEveryRun) {
  using namespace Game::ItemTuffhead;
  const GrowthDay first = run();
  // Small, medium, large, and then five red fruit at once.
  EXPECT_EQ(first.plantStages, (std::vector<int>{0, 1, 2}));
  EXPECT_GT(first.fullFruit, 0);
  EXPECT_EQ(first.fruitColours, std::vector<int>(5, 0));
  // The tufflets standing in the weed patch's reach pull it bare.
  EXPECT_EQ(first.weeds, 6);
  EXPECT_GT(first.weedsPulled, 0);
  EXPECT_EQ(first.insects, 8);
  EXPECT_TRUE(first.swarmFlew);
  // Three seeds of the onyon's colour: the first falls, buries itself,
  // sprouts, waits, grows (the disc's growth motion raises the head twice:
  // to a bud and a flower) and waits again.
  EXPECT_EQ(first.seedsTaken, 3);
  EXPECT_EQ(first.sprouts, 3);
  EXPECT_EQ(first.sproutStates, (std::vector<int>{kFall, kBury, kHatuga, kWait, kGrow, kWait}));
  EXPECT_EQ(first.sproutHeads, (std::vector<int>{kLeaf, kBud, kFlower}));
  EXPECT_EQ(first.sproutColours, std::vector<int>{1});

  const GrowthDay second = run();
  EXPECT_EQ(second.digests, first.digests);
  EXPECT_EQ(second.draws, first.draws);
  const std::string want = folded(first);
  // Self-generated: the day's digests as this simulation first gave them.
  EXPECT_EQ(want, "407f5446b740b373") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const std::map<std::string, std::string> env{{"QUISTAL_GROWTH_DIGEST", "1"}};
    const test_support::ProcessResult child =
        test_support::run_process({"/proc/self/exe", "--gtest_filter=StoryGrowthDay.PrintsTheFoldedDay"}, env);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_NE(child.out.find("growth-day " + want), std::string::npos) << "process " << process << ": " << child.out;
  }
  EXPECT_EQ(panics_.only(), "");
}

// What another process prints of the day (only when asked for, by the
// test above).
TEST_F(StoryGrowthDay, PrintsTheFoldedDay) {
  if (std::getenv("QUISTAL_GROWTH_DIGEST") == nullptr) GTEST_SKIP() << "run by the two-process check";
  const GrowthDay day = run();
  std::printf("growth-day %s\n", folded(day).c_str());
}

}  // namespace
