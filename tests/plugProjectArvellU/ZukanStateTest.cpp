// The picture book as a story state, its book screens scripted: the first
// book by the argument, the stage archive's required files, reselecting
// the shown entry, the always-ready debug flag, the book switch, the
// unload of a crowded scene, the parent heap's check on leaving, the
// placement of a creature's group, the stage's course set-up with the
// book's camera on its viewports and the preview's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CameraMgr.h"
#include "Game/CellPyramid.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Pellet.h"
#include "Game/TuffMgr.h"
#include "Game/ZukanState.h"
#include "Quarto/QKernel/QKRAram.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "support/rarc_writer.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"
#include "vesper/vi/vi.h"

namespace {

using Game::SingleGame::ZukanArg;
using Game::SingleGame::ZukanState;

std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Ten stage positions 100 apart along x, no enemy or treasure entries.
std::string settings() {
  std::string out;
  for (int i = 0; i < 12 * 4; ++i) out += "0 ";
  out += "\n";
  for (int i = 0; i < 10; ++i) out += "place" + std::to_string(i) + "\n{f000} 4 " + std::to_string(100 * i + 7) + "\n{_eof}\n";
  return out + "0\n0\n";
}

class ZukanBook : public story_test::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    insertStage(true, true);
    makeStory();
    static int* counter;
    counter = &jobs_;
    jobs_ = 0;
    Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      ++*counter;
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
  }
  void insertStage(bool withSettings, bool withCourse) {
    test_support::RarcWriter archive("forest");
    if (withSettings) archive.add("setting.ini", bytes(settings()));
    if (withCourse) archive.add("course.txt", bytes("end\n0\n0\n0\n0\n"));
    auto files = test_support::game_boot_files_with(test_support::enemy_family_files());
    files.emplace_back("/user/Gorvath/zukan/us/forest/arc.szs", archive.build());
    kit().insertDisc(files);
  }
  ZukanState* enter(std::uint8_t creatureBook) {
    ZukanArg arg(creatureBook, 1);
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kZukanState, &arg);
    output_ += testing::internal::GetCapturedStdout();
    return static_cast<ZukanState*>(section_->mCurrentState);
  }
  void exec(int frames = 1) {
    for (int i = 0; i < frames && section_->mCurrentState != nullptr; ++i) {
      testing::internal::CaptureStdout();
      section_->mCurrentState->exec(*section_);
      output_ += testing::internal::GetCapturedStdout();
    }
  }
  // Closes the book from browsing: back to the world map, the book's
  // heaps gone.
  void close() {
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerClose;
    exec();
  }
  // Leaves the book whatever it is doing.
  void leave() {
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kSelectState, nullptr);
    output_ += testing::internal::GetCapturedStdout();
  }

  // The enemies' parameters and motion lists, which come from auxiliary
  // memory.
  void loadEnemyParms() {
    if (QKRAram::sInstance == nullptr) {
      ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    }
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
  }

  int jobs_ = 0;
  std::string output_;
};

TEST_F(ZukanBook, TheArgumentChoosesTheFirstBookAndTheStageIsLoadedFromItsArchive) {
  for (std::uint8_t creature : {0, 1}) {
    section_->books = story_test::ScriptedBooks();
    ZukanState* book = enter(creature);
    EXPECT_EQ(Game::gameSystem->mMode, static_cast<std::uint32_t>(Game::kModePictureBook));
    ASSERT_NE(book->mParms, nullptr);
    EXPECT_FLOAT_EQ(book->stagePosition(3).x, 307.0f) << "the stage's settings";
    EXPECT_FLOAT_EQ(book->stagePosition(12).x, 7.0f) << "a slot above 9 is slot 0";
    exec(8);
    EXPECT_EQ(section_->books.opened, std::vector<std::string>{creature != 0 ? "creature" : "treasure"});
    EXPECT_EQ(book->mMode, creature != 0 ? ZukanState::kCreatureBrowsing : ZukanState::kTreasureBrowsing);
    close();
    EXPECT_EQ(section_->mCurrentState->mId, Game::SingleGame::kSelectState);
    EXPECT_EQ(Game::gameSystem->mMode, static_cast<std::uint32_t>(Game::kModeStory));
  }
  EXPECT_EQ(panics_.only(), "") << "the parent heap is as the book found it";
}

TEST_F(ZukanBook, AStageWithoutItsSettingsOrCourseStops) {
  for (bool settingsThere : {false, true}) {
    insertStage(settingsThere, !settingsThere);
    panics_.messages().clear();
    enter(1);
    EXPECT_EQ(panics_.only(), "T2Assert") << (settingsThere ? "no course.txt" : "no setting.ini");
    panics_.messages().clear();
    leave();
  }
}

TEST_F(ZukanBook, ReselectingTheShownEntryDoesNotReloadAndTheDebugFlagKeepsThePreviewReady) {
  ZukanState* book = enter(0);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kTreasureBrowsing);
  auto select = [&](int entry) {
    section_->books.cursor = entry;
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
    const int before = jobs_;
    exec(8);
    return jobs_ - before;
  };
  EXPECT_EQ(select(2), 1);
  EXPECT_EQ(book->mTreasureIndex, 2);
  exec();
  EXPECT_TRUE(section_->books.ready) << "the shown entry is under the cursor";
  EXPECT_EQ(select(2), 0) << "the entry already shown";
  section_->books.cursor = 5;
  exec();
  EXPECT_FALSE(section_->books.ready) << "the cursor moved off the shown entry";
  book->mDebug.mFlags = Game::IllustratedBook::DebugParms::kAlwaysReady;
  EXPECT_EQ(select(4), 0) << "the debug flag keeps the shown entry";
  EXPECT_TRUE(section_->books.ready);
  // L switches to the creature book; in the creature book R back.
  book->mPad->mButton.mTrigger = ZukanState::kButtonL;
  exec();
  book->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(section_->books.opened, (std::vector<std::string>{"treasure", "creature"}));
  EXPECT_EQ(section_->books.sounds, std::vector<std::uint32_t>{6175});
  exec(8);
  EXPECT_EQ(book->mMode, ZukanState::kCreatureBrowsing);
  book->mPad->mButton.mTrigger = ZukanState::kButtonR;
  exec();
  book->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(section_->books.opened, (std::vector<std::string>{"treasure", "creature", "treasure"}));
  leave();
}

TEST_F(ZukanBook, UnloadingACrowdedSceneKillsEveryPelletAndReportsIt) {
  ZukanState* book = enter(0);
  exec(8);
  ASSERT_NE(Game::pelletMgr, nullptr);
  for (int i = 0; i < 205; ++i) {
    // The kinds' pools in turn.
    Game::Pellet* pellet = nullptr;
    for (int kind = 0; kind < 5 && pellet == nullptr; ++kind) pellet = Game::pelletMgr->getMgrByKind(kind)->birth();
    ASSERT_NE(pellet, nullptr) << i;
    Game::PelletInitArg arg;
    pellet->init(&arg);
    pellet->setAlive(true);
  }
  output_.clear();
  testing::internal::CaptureStdout();
  book->unloadEntry();
  output_ += testing::internal::GetCapturedStdout();
  EXPECT_EQ(output_, "too many pellet\n");
  int alive = 0;
  Game::pelletMgr->forEach([&](Game::Pellet& pellet) { alive += pellet.isAlive() ? 1 : 0; });
  EXPECT_EQ(alive, 0) << "the five beyond the list die too";
  close();
}

// Each creature entry brings its own enemy manager, with an enemy heap of
// the book's size inside the entry's heap, and the scene's hundred tuffs;
// the next entry takes the last one's down first (the same entry again
// takes as much of the scene's heap as the first time), and leaving takes
// all down.
TEST_F(ZukanBook, ACreatureEntryHasItsOwnEnemyManagerAndTuffsOnItsHeapAndAllGoWithIt) {
  loadEnemyParms();
  if (HasFatalFailure()) return;
  play_.mTekiStat.getTekiInfo(2)->mDefeatCount = 17;
  ZukanState* book = enter(1);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kCreatureBrowsing);
  ASSERT_NE(Game::generalEnemyMgr, nullptr) << "the book's first scene has its manager";
  EXPECT_NE(Game::gameSystem->findNode(Game::generalEnemyMgr), nullptr);
  EXPECT_EQ(Game::tuffMgr->mMax, Game::TuffMgr::kCapacity);
  // The live enemies by type, in manager order.
  const auto alive = [] {
    std::vector<int> types;
    for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
      Iterator<Game::EnemyBase> it(static_cast<Game::EnemyMgrNode*>(n)->mMgr);
      for (it.first(); !it.isDone(); it.next()) types.push_back((*it)->getEnemyTypeID());
    }
    return types;
  };
  const auto select = [&](int entry) {
    section_->books.cursor = entry;
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
    exec(8);
    ASSERT_EQ(book->mLoadedEnemy, entry);
  };
  // The Vodizo met 17 times: the butterflies with it.
  select(2);
  ASSERT_NE(Game::generalEnemyMgr, nullptr);
  EXPECT_EQ(Game::generalEnemyMgr->mHeapSize, Game::GeneralEnemyMgr::kHeapPictureBook);
  EXPECT_EQ(Game::generalEnemyMgr->mHeap->getParent(), book->mObjectHeap) << "the enemy heap is the entry's";
  EXPECT_EQ(alive(), (std::vector<int>{2, 77, 77, 77, 77, 77}));
  ASSERT_NE(book->mEnemy, nullptr);
  EXPECT_EQ(book->mEnemy->getEnemyTypeID(), 2);
  const std::uint32_t vodizoFree = book->mSceneHeap->getFreeSize();
  book->mPad->mButton.mTrigger = ZukanState::kButtonA;
  exec();
  book->mPad->mButton.mTrigger = 0;
  EXPECT_EQ(Game::tuffMgr->mActiveCount, 1) << "the thrown tuff";
  // The Kovodizo: the last scene's enemies, tuffs and heap are gone.
  select(1);
  EXPECT_EQ(alive(), std::vector<int>{1});
  EXPECT_EQ(Game::tuffMgr->mActiveCount, 0);
  EXPECT_EQ(Game::tuffMgr->mMax, Game::TuffMgr::kCapacity);
  select(2);
  EXPECT_EQ(alive(), (std::vector<int>{2, 77, 77, 77, 77, 77}));
  EXPECT_EQ(book->mSceneHeap->getFreeSize(), vodizoFree) << "the same entry again takes no more of the heap";
  close();
  EXPECT_EQ(Game::generalEnemyMgr, nullptr);
  EXPECT_EQ(Game::tuffMgr->mMax, 0);
  // A second opening finds the world as the first did.
  const std::uint32_t parentFree = parent_->getFreeSize();
  book = enter(1);
  exec(8);
  select(1);
  EXPECT_EQ(alive(), std::vector<int>{1});
  leave();
  EXPECT_EQ(Game::generalEnemyMgr, nullptr) << "leaving without the close takes the entry down too";
  EXPECT_EQ(Game::tuffMgr->mMax, 0);
  EXPECT_EQ(parent_->getFreeSize(), parentFree);
  EXPECT_EQ(panics_.only(), "");
}

// A card can list creatures whose family the program does not make: their
// entries show the stage without them, quietly, while a made family's
// entry still shows its creature; a made family after them still shows.
TEST_F(ZukanBook, AnEntryOfAFamilyNotMadeShowsTheStageWithoutItsCreature) {
  // Two families whose rows lose their constructors for this test (put
  // back at its end).
  struct Unmade {
    Unmade() {
      Game::GeneralEnemyMgr::setCreator(34, nullptr);
      Game::GeneralEnemyMgr::setCreator(15, nullptr);
    }
    ~Unmade() { Game::GeneralEnemyMgr::clearCreators(); }
  } unmade;
  loadEnemyParms();
  if (HasFatalFailure()) return;
  ZukanState* book = enter(1);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kCreatureBrowsing);
  struct Case {
    int entry;
    bool made;
  };
  // The Kovodizo, the SnakeCrow (an eater: no prey either), the Armor,
  // both without their constructors, then the Kovodizo again.
  for (const Case& c : {Case{1, true}, Case{34, false}, Case{15, false}, Case{1, true}}) {
    SCOPED_TRACE(c.entry);
    section_->books.cursor = c.entry;
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
    exec(8);
    ASSERT_EQ(book->mLoadedEnemy, c.entry);
    ASSERT_NE(Game::generalEnemyMgr, nullptr) << "the scene has its manager either way";
    int alive = 0;
    for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
      Iterator<Game::EnemyBase> it(static_cast<Game::EnemyMgrNode*>(n)->mMgr);
      for (it.first(); !it.isDone(); it.next()) ++alive;
    }
    EXPECT_EQ(book->mEnemy != nullptr, c.made);
    EXPECT_EQ(alive, c.made ? 1 : 0);
    EXPECT_EQ(Game::tuffMgr->mActiveCount, 0) << "no prey for a creature not there";
    if (!c.made) {
      EXPECT_EQ(book->mCamera->mTargetCreature, nullptr);
      EXPECT_FLOAT_EQ(book->mCamera->mOrbitCentre.x, book->stagePosition(0).x) << "the camera on the stage";
    } else {
      EXPECT_EQ(book->mCamera->mTargetCreature, book->mEnemy);
    }
  }
  close();
  EXPECT_EQ(Game::generalEnemyMgr, nullptr);
  EXPECT_EQ(panics_.only(), "");
  EXPECT_EQ(output_.find("FAILED"), std::string::npos) << output_;
}

// A throws a tuff of colour 6 in the carrot state from beside the camera
// with the throw sound; once the scene's hundred are out the throw does
// nothing.
TEST_F(ZukanBook, ThrownTuffsAreCarrotsOfColourSixUntilTheScenesHundredAreOut) {
  loadEnemyParms();
  if (HasFatalFailure()) return;
  ZukanState* book = enter(1);
  exec(8);
  section_->books.cursor = 1;
  section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
  exec(8);
  ASSERT_EQ(book->mLoadedEnemy, 1);
  section_->books.sounds.clear();
  for (int i = 0; i <= Game::TuffMgr::kCapacity; ++i) book->throwTuff();
  EXPECT_EQ(Game::tuffMgr->mActiveCount, Game::TuffMgr::kCapacity);
  EXPECT_EQ(section_->books.sounds, std::vector<std::uint32_t>(Game::TuffMgr::kCapacity, 14424u));
  Game::Tuff& first = Game::tuffMgr->mArray[0];
  EXPECT_EQ(first.getStateID(), 32) << "CARROT";
  EXPECT_EQ(first.mColourKind, 6);
  // From the camera's side, 100 below it: nowhere near the ground.
  EXPECT_NEAR(first.getPosition().y, book->mCamera->mPosition.y - 100.0f, 0.01f);
  close();
  EXPECT_EQ(panics_.only(), "");
}

// A selection starts its switch in the step that browsed, which ran the
// world's frame update already: the switching mode runs none of its own
// in that step (two updates in a frame enter the scene's models twice).
TEST_F(ZukanBook, TheStepThatStartsASwitchUpdatesTheWorldOnce) {
  loadEnemyParms();
  if (HasFatalFailure()) return;
  for (std::uint8_t creature : {0, 1}) {
    ZukanState* book = enter(creature);
    exec(8);
    const std::int32_t browsing = creature != 0 ? ZukanState::kCreatureBrowsing : ZukanState::kTreasureBrowsing;
    ASSERT_EQ(book->mMode, browsing);
    section_->books.cursor = 1;
    section_->books.answer = Game::SingleGame::ZukanBooks::kAnswerChanged;
    const std::int32_t before = Game::gameSystem->mFrameCounter;
    exec();
    EXPECT_EQ(book->mMode, browsing + 1) << "switching";
    EXPECT_EQ(Game::gameSystem->mFrameCounter, before + 1) << int{creature};
    exec(8);
    close();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ZukanBook, LeavingWithTheParentHeapChangedStops) {
  ZukanState* book = enter(1);
  exec(8);
  // The parent heap as the book found it had 32 bytes more free.
  book->mParentFree += 32;
  leave();
  EXPECT_EQ(panics_.only(), "damek\n");
}

TEST_F(ZukanBook, TheStageIsSetUpWithItsMapCellsAndTheBooksCameraOnBothViewportsAndAllGoesOnLeaving) {
  QUTTexture* sectionCapture = section_->mFbTexture;
  ZukanState* book = enter(1);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kCreatureBrowsing);
  // The stage's map, read from its course, and the cells over it.
  ASSERT_NE(Game::mapMgr, nullptr);
  EXPECT_EQ(Game::mapMgr->mCourseInfo, &book->mCourse);
  EXPECT_NE(Game::gameSystem->findNode(Game::mapMgr), nullptr) << "the map runs with the world";
  EXPECT_NE(Game::cellMgr, nullptr);
  EXPECT_NE(Game::shadowMgr, nullptr);
  EXPECT_NE(Game::rumbleMgr, nullptr);
  // The view: a quarter of the width wide in steps of four, the captures
  // of its size and half its size; the section's own capture is the half.
  const vesper::vi::VideoMode* mode = System::getRenderModeObj();
  const float width = static_cast<float>(mode->fb_width);
  const float w = 4.0f * static_cast<float>(static_cast<int>(0.1875f * width + 0.5f));
  const float h = 4.0f * static_cast<float>(static_cast<int>(0.1125f * width + 0.5f));
  EXPECT_EQ(book->mViewRect[2], w);
  EXPECT_EQ(book->mViewRect[3], h);
  ASSERT_TRUE(book->mFullTexture != nullptr && book->mHalfTexture != nullptr);
  EXPECT_EQ(book->mFullTexture->getWidth(), w);
  EXPECT_EQ(book->mFullTexture->getHeight(), h);
  EXPECT_EQ(book->mHalfTexture->getWidth(), w / 2);
  EXPECT_EQ(book->mHalfTexture->getHeight(), h / 2);
  EXPECT_EQ(section_->mFbTexture, book->mHalfTexture);
  EXPECT_EQ(section_->mFbCapturePos[0], 0);
  EXPECT_EQ(section_->mFbCapturePos[1], 0);
  // The camera on both viewports, the first the view, the second off; the
  // camera manager hands every shake to it.
  Graphics& graphics = *section_->mGraphics;
  ASSERT_EQ(graphics.mViewportCount, 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(graphics.getViewport(i)->mCamera, book->mCamera) << i;
  const Rectf& view = graphics.getViewport(0)->mActual;
  EXPECT_EQ(view.x0, 0.0f);
  EXPECT_EQ(view.y0, 0.0f);
  EXPECT_EQ(view.x1, w);
  EXPECT_EQ(view.y1, h);
  EXPECT_TRUE(graphics.getViewport(0)->isVisible());
  EXPECT_FALSE(graphics.getViewport(1)->isVisible());
  ASSERT_NE(Game::cameraMgr, nullptr);
  EXPECT_EQ(Game::cameraMgr->mZukanCamera, book->mCamera);
  book->mCamera->mShakeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  const std::uint32_t sim = qstl::rng::get_sim_state();
  Game::cameraMgr->startVibration(58, Vector3f(0.0f, 0.0f, 0.0f), Game::CameraMgr::kSelectAll);
  EXPECT_NEAR(length(book->mCamera->mShakeVelocity), 20.0f, 0.001f) << "strength 58 / 29 x 10";
  EXPECT_EQ(qstl::rng::get_sim_state(), sim) << "the shake draws on the presentation stream";

  close();
  EXPECT_EQ(Game::cameraMgr, nullptr);
  EXPECT_EQ(Game::cellMgr, nullptr);
  EXPECT_EQ(Game::mapMgr, nullptr);
  EXPECT_EQ(Game::shadowMgr, nullptr);
  EXPECT_EQ(graphics.mViewportCount, 0);
  EXPECT_EQ(section_->mFbTexture, sectionCapture) << "the section's own capture again";
  EXPECT_EQ(panics_.only(), "") << "the parent heap is as the book found it";
}

TEST_F(ZukanBook, ThePreviewDrawsTheViewTheHazeAndTheSoftPassThenCapturesTheFrame) {
  static std::vector<std::string>* steps;
  std::vector<std::string> seen;
  steps = &seen;
  Game::BaseGameSection::Hooks::get().trace = [](const char* step) {
    if (std::string(step).rfind("zukan", 0) == 0) steps->push_back(step);
  };
  ZukanState* book = enter(0);
  Graphics& graphics = *section_->mGraphics;
  book->draw(*section_, graphics);
  EXPECT_TRUE(seen.empty()) << "no preview before the scene is loaded";
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kTreasureBrowsing);
  ASSERT_NE(book->mReady, 0);
  book->draw(*section_, graphics);
  EXPECT_EQ(seen, (std::vector<std::string>{"zukan camera", "zukan 3d", "zukan haze", "zukan soft", "zukan capture"}));
  // The haze moved a twentieth of the way toward the camera's target.
  Vector3f direction = book->mCamera->mTarget - book->mCamera->mPosition;
  normalise(direction);
  EXPECT_FLOAT_EQ(book->mHaze, 0.05f * book->hazeTarget(direction));
  close();
  Game::BaseGameSection::Hooks::get().trace = nullptr;
}

TEST_F(ZukanBook, AFrameWithoutThePreviewDropsTheTicksEntriesSoNoneIsEnteredTwice) {
  ZukanState* book = enter(0);
  exec(8);
  ASSERT_EQ(book->mMode, ZukanState::kTreasureBrowsing);
  // A model the loading tick entered into the map's buffers.
  struct Packet : public Q3DPacket {
    void draw() override {}
  } packet;
  Q3DDrawBuffer* opaque = section_->mOpaBuffers->get(2)->mBuffer;
  Q3DDrawBuffer* translucent = section_->mXluBuffers->get(2)->mBuffer;
  opaque->mBuffer[0] = &packet;
  translucent->mBuffer[0] = &packet;
  book->mReady = 0;
  book->draw(*section_, *section_->mGraphics);
  EXPECT_EQ(opaque->mBuffer[0], nullptr);
  EXPECT_EQ(translucent->mBuffer[0], nullptr);
  leave();
}

TEST_F(ZukanBook, TheHazeFollowsTheViewsSlopeByBookAndClampsToOne) {
  ZukanState* book = enter(0);
  // From the kit's table sines of 15, 20 and 10 degrees (0.25783,
  // 0.33978, 0.17096); only treasure browsing takes the higher haze.
  const struct {
    std::int32_t mode;
    float y;
    float haze;
  } cases[] = {
      {ZukanState::kCreatureBrowsing, -1.0f, 0.0f},      {ZukanState::kCreatureBrowsing, 0.0f, 1.0f},
      {ZukanState::kCreatureBrowsing, -0.2f, 0.33827f},  {ZukanState::kTreasureBrowsing, -0.2f, 0.91759f},
      {ZukanState::kTreasureBrowsing, -0.5f, 0.0f},      {ZukanState::kTreasureBrowsing, -0.05f, 1.0f},
      {ZukanState::kSwitchingTreasure, -0.2f, 0.33827f},
  };
  for (const auto& c : cases) {
    book->mMode = c.mode;
    EXPECT_NEAR(book->hazeTarget(Vector3f(0.0f, c.y, 0.0f)), c.haze, 1e-4f) << c.mode << " " << c.y;
  }
  leave();
}

TEST(ZukanPlacement, OneStandsOnTheStageAndAGroupIsPushedApartBySizeOr35) {
  qstl::rng::srand(5);
  Vector3f one[1];
  ZukanState::placeSpawnOffsets(1, 200.0f, 0.0f, Vector3f(7.0f, 0.0f, 3.0f), one);
  EXPECT_EQ(one[0].x, 0.0f);
  EXPECT_EQ(one[0].z, 0.0f);
  const struct {
    float size;
    float separation;
  } cases[] = {{0.0f, 35.0f}, {60.0f, 60.0f}};
  for (const auto& c : cases) {
    Vector3f pair[2];
    ZukanState::placeSpawnOffsets(2, 2.0f, c.size, Vector3f(0.0f, 0.0f, 0.0f), pair);
    EXPECT_NEAR(length(pair[1] - pair[0]), c.separation, 1.0f) << c.size;
    EXPECT_NEAR(pair[0].x + pair[1].x, 0.0f, 2.5f) << "both pushed, each half the way";
  }
}

}  // namespace
