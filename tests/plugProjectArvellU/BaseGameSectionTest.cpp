// The base game section as the section loop runs it: init with the game
// system made on the disc thread, the fix and float memory phases and their
// heaps, the draw-buffer sets, the cell managers, the versus cave floor's
// messages, the load waits and their pause, and the order of one world
// tick with what a pause, the cell freeze and the picture-book mode skip.
#include "Game/BaseGameSection.h"

#include <gtest/gtest.h>

#include "Quarto/QPA/QPAEmitter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/CameraMgr.h"
#include "Game/CutSceneRequest.h"
#include "Game/GameLightMgr.h"
#include "Game/CarryInfoMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Generator.h"
#include "Game/ItemMgr.h"
#include "Game/BaseItem.h"
#include "Game/GeneratorCache.h"
#include "Game/Navi.h"
#include "Game/NPlayerLink.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TexCaster.h"
#include "Game/TreasureLight.h"
#include "qstl/game/navi_rules.h"
#include "qstl/game/nplayer.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "Game/TimeMgr.h"
#include "Game/TickHooks.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "Game/VsGameSection.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "vesper/vx/primitive.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Screen/Game2DMgr.h"
#include "Screen/newScreenMgr.h"
#include "Screen/screenScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSM/Navi.h"
#include "TSM/ObjBase.h"
#include "support/course_list.h"
#include "plugProjectArvellU/SectionFixture.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"
#include "Game/PelletMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "sysVTU/Delegate.h"
#include "sysVTU/DrawBuffer.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/ModelEffect.h"
#include "sysVTU/Graphics.h"
#include "Game/MoviePlayer.h"
#include "TSSystem/TSGame.h"
#include "sysVTU/Viewport.h"
#include "sysVTU/SectionHooks.h"

namespace {

using section_test::intoPlay;
using section_test::SectionTest;
using world_test::WorldTest;

// A manager that writes its phases into the section's trace.
struct RecordingMgr : public GenericObjectMgr {
  void doAnimation() override { log("rec.anim"); }
  void doEntry() override { log("rec.entry"); }
  void doSetView(int v) override { log("rec.view" + std::to_string(v)); }
  void doViewCalc() override { log("rec.calc"); }
  void doSimulation(float dt) override { log(dt == 2.0f / 60.0f ? "rec.sim(dt)" : "rec.sim(?)"); }
  void doDirectDraw(Graphics&) override {}
  static void log(const std::string& line) { system_test::SystemTest::trace().push_back(line); }
};

// The base section with the story section's start: fix memory from
// onInit. Without a display, like the tests' other sections.
struct TestSection : public Game::BaseGameSection {
  explicit TestSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  void onInit() override { startFixMemorySetup(); }
  bool isVersusSection() override { return false; }
  void onViewModeChanged(int mode) override { viewModes.push_back(mode); }
  std::vector<int> viewModes;
  void onSetupFloatMap() override {
    if (groundMap != nullptr) Game::mapMgr = groundMap;
  }
  Game::MapMgr* groundMap = nullptr;
};

struct TestVersus : public Game::VsGameSection {
  explicit TestVersus(QKRHeap* heap) : VsGameSection(heap, true, false) {}
};

struct TestChallenge : public Game::VsGameSection {
  explicit TestChallenge(QKRHeap* heap) : VsGameSection(heap, false, false) {}
};

struct EditSection : public Game::VsGameSection {
  explicit EditSection(QKRHeap* heap) : VsGameSection(heap, true, false) {}
  const char* getEditFilename() override { return "stage1.txt"; }
};

// A map that widens the box to [-100, 300] x [-50, 250].
struct GroundMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = -100.0f;
    rect[1] = -50.0f;
    rect[2] = 300.0f;
    rect[3] = 250.0f;
  }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-100.0f, 0.0f, -50.0f);
    box.mMax = Vector3f(300.0f, 10.0f, 250.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  void reservedQuery() override { ++queries; }
  int queries = 0;
};

// A section's heap must still be one free block when its debug base is
// made. A heap too small for the section's graphics calls the kit's
// out-of-memory handler while the section is built; a handler that leaves
// a hole in that heap is caught, one that only notes the failure is not.
namespace fragment_test {
bool holeWanted = false;
int calls = 0;
void onOutOfMemory(QKRHeap* heap, std::uint32_t, int) {
  if (calls++ != 0 || !holeWanted || heap != QKRHeap::getCurrentHeap()) return;
  void* first = QKRHeap::alloc(64, 4, heap);
  void* second = QKRHeap::alloc(64, 4, heap);
  ASSERT_NE(second, nullptr);
  QKRHeap::free(first, heap);
}
}  // namespace fragment_test

TEST_F(SectionTest, ASectionHeapLeftInPiecesWhileTheSectionIsBuiltStopsTheGame) {
  static_assert(sizeof(Graphics) > 512, "the heap below must be too small for the graphics");
  for (const bool hole : {true, false}) {
    fragment_test::holeWanted = hole;
    fragment_test::calls = 0;
    QKRHeap* current = QKRHeap::getCurrentHeap();
    // A parent with 448 bytes beyond a heap's own record left.
    QKRExpHeap* small = QKRExpHeap::create(64u << 10, parent_, false);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(QKRHeap::alloc(small->getFreeSize() - 32 - QKRExpHeap::kObjectReserve - 448, 4, small), nullptr);
    const QKRHeap::ErrorHandler before = QKRHeap::setErrorHandler(&fragment_test::onOutOfMemory);
    auto* section = new TestSection(small);
    QKRHeap::setErrorHandler(before);
    EXPECT_GE(fragment_test::calls, 1) << "the graphics did not fit";
    EXPECT_EQ(section->mGraphics, nullptr);
    EXPECT_EQ(panics_.only(), hole ? "fragmentation occurred : after sound\n" : "") << hole;
    panics_.messages().clear();
    delete section;
    QKRHeap::makeCurrent(current);
    small->destroy();
  }
}

TEST_F(SectionTest, InitMakesTheGameSystemOnTheDiscThreadThenTheFixMemoryWhilePaused) {
  TestSection* section = make<TestSection>();
  DvdStatus discStatus;
  sys->mDvdStatus = &discStatus;
  section->init();
  sys->mDvdStatus = nullptr;
  EXPECT_EQ(discStatus.mDisplayValue, 480);
  ASSERT_NE(Game::gameSystem, nullptr);
  EXPECT_EQ(Game::gameSystem->mSection, section);
  ASSERT_NE(Game::gameSystem->mTimeMgr, nullptr);
  EXPECT_TRUE(Game::gameSystem->mTimeMgr->isStopped());
  EXPECT_FLOAT_EQ(sys->mDeltaTime, 2.0f / 60.0f);
  EXPECT_TRUE(section->mIsInitDone);
  ASSERT_NE(Screen::Game2DMgr::sInstance, nullptr);
  EXPECT_EQ(Screen::Game2DMgr::sInstance->getScreenMgr()->mIsGameSection, 1) << "the game section's screens";
  EXPECT_NE(section->mRootNode, nullptr);
  ASSERT_NE(section->mTreasureLightMgr, nullptr);
  EXPECT_STREQ(section->mTreasureLightMgr->mName, "お宝ライト");

  // The game system's wait never touches a pause (there is no game system
  // to pause yet); the fix memory's wait pauses with ("waitSyncLoad", 3).
  const std::vector<std::string> made = span("init", "initDrawBuffers");
  EXPECT_EQ(made, (std::vector<std::string>{"init", "beginFrame", "beginRender", "endRender", "endFrame",
                                            "beginFrame", "beginRender", "endRender", "endFrame"}));
  const std::vector<std::string> fix = span("startFixMemorySetup", "");
  const std::vector<std::string> expected = {
      "startFixMemorySetup", "beginFrame",    "beginRender",          "endRender",
      "fix water texture",   "fix frame-buffer texture", "fix particles", "fix update manager",
      "fix captains",        "fix tuffs",     "fix pellets",          "endFrame",
      "beginFrame paused 3",
      "beginRender",         "endRender",     "endFrame"};
  EXPECT_EQ(fix, expected);
  EXPECT_FALSE(Game::gameSystem->paused()) << "lifted after the wait";

  ASSERT_NE(Game::updateMgr, nullptr);
  EXPECT_EQ(Game::updateMgr->mSlotCount, 3);
  EXPECT_NE(section->mWaterTexture, nullptr);
  EXPECT_NE(section->mFbTexture, nullptr);
  EXPECT_EQ(Game::gameSystem->mFrameBufferTexture, section->mFbTexture);
  ASSERT_NE(ParticleMgr::sInstance, nullptr);
  ASSERT_NE(ParticleMgr::sInstance->mEmitterManager, nullptr);
  EXPECT_EQ(ParticleMgr::sInstance->mEmitterManager->mMaxParticles, 2000u);
  EXPECT_EQ(ParticleMgr::sInstance->mEmitterManager->mMaxEmitters, 300u);
  // The nests' landing-spot data, made in the effect heap, answers "ONY_SPOT".
  ModelEffectData* spots = ParticleMgr::sInstance->findModelEffectData(0x4F4E595F53504F54ull);
  ASSERT_NE(dynamic_cast<efx::OnyonSpotData*>(spots), nullptr);
  EXPECT_EQ(ParticleMgr::sInstance->mEffectHeap->find(spots), ParticleMgr::sInstance->mEffectHeap);

  // With noPause the wait leaves a pause as it found it.
  Game::gameSystem->setPause(true, "test", 7);
  section->waitSyncLoad(true);
  EXPECT_TRUE(Game::gameSystem->paused());
  EXPECT_EQ(Game::gameSystem->mPauseDelay, 7);
  EXPECT_EQ(panics_.only(), "");
}

// The fix memory makes the tuff manager from the disc (the parameter file,
// the seven bodies and five leaves, the captains' animation list) and
// every floor gives it a hundred tuffs, taken down with the floor's memory.
TEST_F(SectionTest, TheFixMemoryMakesTheTuffManagerAndEachFloorItsHundredTuffs) {
  TestSection* section = make<TestSection>();
  section->init();
  ASSERT_NE(Game::tuffMgr, nullptr);
  EXPECT_FLOAT_EQ(Game::tuffMgr->mParms->mTuffParms.mp001(), 125.0f) << "read from the file";
  EXPECT_FLOAT_EQ(Game::tuffMgr->mParms->mTuffParms.mp000(), 84.0f) << "a default kept";
  for (int i = 0; i < Game::TuffMgr::kColourModels; ++i) EXPECT_NE(Game::tuffMgr->mColourModels[i], nullptr) << i;
  for (int i = 0; i < Game::TuffMgr::kLeafModels; ++i) EXPECT_NE(Game::tuffMgr->mLeafModels[i], nullptr) << i;
  ASSERT_NE(Game::tuffMgr->mModelMgr, nullptr);
  ASSERT_NE(Game::FakeTuff::sAnimMgr, nullptr);
  int motions = 0;
  for (SysShape::AnimInfo* info = Game::FakeTuff::sAnimMgr->getFirstInfo(); info != nullptr;
       info = info->getNextInfo()) {
    EXPECT_NE(info->mAnm, nullptr) << info->mId;
    ++motions;
  }
  EXPECT_EQ(motions, 67);
  EXPECT_EQ(Game::tuffMgr->getCapacity(), 0) << "no tuffs before a floor";

  QKRHeap* sectionHeap = QKRHeap::getCurrentHeap();
  const std::uint32_t freeBefore = sectionHeap->getTotalFreeSize();
  for (int floor = 0; floor < 2; ++floor) {
    testing::internal::CaptureStdout();
    section->setupFloatMemory();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(Game::tuffMgr->getCapacity(), 100) << floor;
    const char* array = reinterpret_cast<const char*>(Game::tuffMgr->mArray);
    EXPECT_TRUE(array >= section->mFloatHeap->getStartAddr() && array < section->mFloatHeap->getEndAddr())
        << "the per-floor memory holds them";
    Game::Tuff* tuff = Game::tuffMgr->birth();
    ASSERT_NE(tuff, nullptr);
    // The captains of the floor hold contexts of the section's manager too.
    const int sectionClients = Game::updateMgr->mClientCount;
    Game::TuffInitArg arg;
    tuff->init(&arg);
    ASSERT_NE(tuff->mModel, nullptr);
    EXPECT_NE(tuff->mModel->getJoint("headjnt"), nullptr);
    EXPECT_NE(tuff->mPrimaryAnimator.mCurrentAnim, nullptr) << "the standing motion from the list";
    EXPECT_EQ(tuff->getStateID(), 0);
    // One context in each update manager: the section's and the tuffs'.
    const int slot = tuff->mTuffUpdateContext.mSlot;
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Game::tuffMgr->mUpdateMgr->mClientsPerSlot[slot], 1);
    ASSERT_GE(tuff->mUpdateContext.mSlot, 0);
    EXPECT_EQ(Game::updateMgr->mClientCount, sectionClients + 1);
    section->clearFloatMemory();
    EXPECT_EQ(Game::tuffMgr->getCapacity(), 0);
    EXPECT_EQ(Game::tuffMgr->mUpdateMgr->mClientsPerSlot[slot], 0) << "the tuff left the update manager";
    EXPECT_EQ(sectionHeap->getTotalFreeSize(), freeBefore);
  }
  EXPECT_EQ(panics_.only(), "");
}

// The captains live as long as the section, their sound holders as long
// as a floor: each floor's memory holds a new one per captain.
TEST_F(SectionTest, EachFloorGivesEveryCaptainASoundHolderInItsMemoryAndTakesItBack) {
  TestSection* section = make<TestSection>();
  section->init();
  ASSERT_NE(Game::naviMgr, nullptr);
  const int captains = Game::naviMgr->getCapacity();
  ASSERT_GE(captains, 2);
  for (int i = 0; i < captains; ++i) EXPECT_EQ(Game::naviMgr->mNavis[i]->mSoundObj->mObject, nullptr) << i;
  for (int floor = 0; floor < 2; ++floor) {
    testing::internal::CaptureStdout();
    section->setupFloatMemory();
    testing::internal::GetCapturedStdout();
    for (int i = 0; i < captains; ++i) {
      Game::Navi* navi = Game::naviMgr->mNavis[i];
      const TSM::NaviObj* holder = navi->mSoundObj->mObject;
      ASSERT_NE(holder, nullptr) << floor << " " << i;
      EXPECT_EQ(holder->mCreature, navi) << floor << " " << i;
      const char* at = reinterpret_cast<const char*>(holder);
      EXPECT_TRUE(at >= section->mFloatHeap->getStartAddr() && at < section->mFloatHeap->getEndAddr())
          << floor << " " << i;
    }
    section->clearFloatMemory();
    for (int i = 0; i < captains; ++i) {
      EXPECT_EQ(Game::naviMgr->mNavis[i]->mSoundObj->mObject, nullptr) << floor << " " << i;
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SectionTest, TheDrawBufferSetsNameSizeAndSortTheirTenBuffers) {
  TestSection* section = make<TestSection>();
  section->init();
  ASSERT_NE(section->mOpaBuffers, nullptr);
  ASSERT_NE(section->mXluBuffers, nullptr);
  EXPECT_STREQ(section->mOpaBuffers->getName(), "OPA");
  EXPECT_STREQ(section->mXluBuffers->getName(), "XLU");
  const char* opaque[] = {"normal", "normal-fogoff", "map",        "tuff",       "post",
                          "2d",     "first",         "postshadow", "objectlast", "farm"};
  for (int i = 0; i < Game::BaseGameSection::kDrawBufferCount; ++i) {
    Sys::DrawBuffer* o = section->mOpaBuffers->get(i);
    Sys::DrawBuffer* x = section->mXluBuffers->get(i);
    EXPECT_STREQ(o->getName(), opaque[i]) << i;
    EXPECT_STREQ(x->getName(), i == 1 ? "normal" : opaque[i]) << i;
    EXPECT_EQ(o->mBuffer->mBufSize, i == 0 ? 128u : 1u) << i;
    EXPECT_EQ(x->mBuffer->mBufSize, i == 0 ? 128u : 1u) << i;
    EXPECT_EQ(o->mSortType, i == 2 ? 5u : 0u) << i;
    EXPECT_EQ(x->mSortType, 0u) << i;
    EXPECT_EQ(o->mFlags & Sys::DrawBuffer::kTranslucent, 0u) << i;
    EXPECT_EQ(x->mFlags & Sys::DrawBuffer::kTranslucent, Sys::DrawBuffer::kTranslucent) << i;
  }
  EXPECT_EQ(q3dSys.mDrawBuffer[0], section->mOpaBuffers->get(0)->mBuffer) << "buffer 0 is current";
  section->setDrawBuffer(9);
  EXPECT_EQ(q3dSys.mDrawBuffer[0], section->mOpaBuffers->get(9)->mBuffer);
  EXPECT_EQ(q3dSys.mDrawBuffer[1], section->mXluBuffers->get(9)->mBuffer);
  section->setDrawBuffer(10);
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_EQ(section->mDrawBufferIndex, 9);
  EXPECT_EQ(q3dSys.mDrawBuffer[0], section->mOpaBuffers->get(9)->mBuffer);
}

TEST_F(SectionTest, FloatMemoryTakesAllFreeMemoryInNineteenStepsAndGivesItBack) {
  TestSection* section = make<TestSection>();
  section->init();
  QKRHeap* sectionHeap = QKRHeap::getCurrentHeap();
  const std::uint32_t freeBefore = sectionHeap->getTotalFreeSize();
  EXPECT_EQ(sectionHeap->getFreeSize(), freeBefore) << "one free block";
  trace().clear();
  testing::internal::CaptureStdout();
  section->setupFloatMemory();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("<float> Done\n"), std::string::npos) << out;

  std::vector<std::string> steps;
  for (const std::string& line : trace()) {
    if (line.rfind("float ", 0) == 0) steps.push_back(line);
  }
  const std::vector<std::string> expected = {
      "float flags",   "float sound objects", "float heap",        "float captain model", "float gauges",
      "float lights",  "float captains",      "float cameras",     "float items",         "float tuffs",
      "float enemies", "float map",           "float path finder", "float cells",         "float viewports",
      "float generators", "float start angle", "float finish",     "float done"};
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(Game::gameSystem->isFlag(Game::GameSystem::kFloorReady));
  ASSERT_NE(section->mFloatHeap, nullptr);
  EXPECT_EQ(section->mHeapBeforeFloat, sectionHeap);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), section->mFloatHeap);
  EXPECT_LT(sectionHeap->getTotalFreeSize(), 1024u) << "the float heap took the free memory";
  EXPECT_NE(TSM::ObjMgr::sInstance, nullptr);
  ASSERT_NE(Game::carryNumberMgr, nullptr);
  EXPECT_EQ(Game::carryNumberMgr->mCount, 48) << "story mode";

  section->clearFloatMemory();
  EXPECT_EQ(section->mFloatHeap, nullptr);
  EXPECT_EQ(QKRHeap::getCurrentHeap(), sectionHeap);
  EXPECT_EQ(sectionHeap->getTotalFreeSize(), freeBefore);
  EXPECT_EQ(sectionHeap->getFreeSize(), freeBefore);
  EXPECT_EQ(Game::cellMgr, nullptr);
  EXPECT_EQ(Game::carryNumberMgr, nullptr);

  // A second floor: bit 0 is cleared by its first step and set again; the
  // versus mode counts 64 carry numbers.
  Game::gameSystem->mMode = Game::kModeVersus;
  section->setupFloatMemory();
  EXPECT_EQ(Game::carryNumberMgr->mCount, 64);
  EXPECT_EQ(panics_.only(), "");
}

// The cell managers: a cave builds the platform and room managers over the
// map first, then the creature one; above ground the creature manager
// comes first. Each spans its map's box: the ground map's, or the
// generated cave floor's (its rooms from the origin, 320 beyond).
TEST_F(SectionTest, TheCellManagersFollowThePlaceAndSpanTheirMapsBox) {
  const struct {
    bool ground;
    std::vector<std::string> order;
  } cases[] = {
      {false, {"PlatCellMgr 128", "MapRoomCellMgr 170", "CellMgr 108"}},
      {true, {"CellMgr 108", "PlatCellMgr 128"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ground ? "ground" : "cave");
    GroundMap ground;
    TestSection* section = make<TestSection>();
    if (c.ground) section->groundMap = &ground;
    section->init();
    trace().clear();
    section->setupFloatMemory();
    std::vector<std::string> cells;
    for (const std::string& line : trace()) {
      if (line.find("CellMgr ") != std::string::npos) cells.push_back(line);
    }
    EXPECT_EQ(cells, c.order);
    ASSERT_NE(Game::cellMgr, nullptr);
    ASSERT_GT(Game::cellMgr->mLayerCount, 0);
    EXPECT_EQ(Game::cellMgr->mCellSize, 108.0f);
    if (c.ground) {
      EXPECT_EQ(Game::cellMgr->mOriginX, -100.0f);
      EXPECT_EQ(Game::cellMgr->mOriginZ, -50.0f);
    } else {
      EXPECT_EQ(Game::gameSystem->mIsInCave, 1);
      ASSERT_NE(Game::mapMgr, nullptr) << "the generated floor";
      BoundBox box;
      box.mMin = Vector3f(1e6f, 1e6f, 1e6f);
      box.mMax = Vector3f(-1e6f, -1e6f, -1e6f);
      Game::mapMgr->getBoundBox(box);
      EXPECT_EQ(box.mMin.x, -320.0f);
      EXPECT_EQ(Game::cellMgr->mOriginX, box.mMin.x);
      EXPECT_EQ(Game::cellMgr->mOriginZ, box.mMin.z);
      EXPECT_GT(Game::cellMgr->mLayers[0].mWidth, 1);
    }
    section->clearFloatMemory();
    delete section;
    section_ = nullptr;
    QKRHeap::makeCurrent(previous_);
    Game::mapMgr = nullptr;
    EXPECT_EQ(panics_.only(), "");
  }
}

// The versus section's first frames: the title takes the disc's first
// stage (no selection screen on it) and the load builds its floor.
TEST_F(SectionTest, TheVersusFloorReservesItsEnemiesInOrderAndReadsAnEditFileOnlyByName) {
  Game::VsGameSection* versus = make<TestVersus>();
  versus->init();
  intoPlay(versus);
  EXPECT_TRUE(Game::gameSystem->isVersusMode());
  EXPECT_NE(section_->mFloatHeap, nullptr) << "the versus section builds its floor on its first frames";
  ASSERT_EQ(versus->mTekiList.getChildCount(), 7);
  const int expected[7][2] = {{55, 4}, {23, 4}, {19, 12}, {93, 2}, {24, 4}, {25, 4}, {14, 20}};
  for (int i = 0; i < 7; ++i) {
    Game::VsGame::TekiNode* entry = versus->mTekiList.getEntry(i);
    ASSERT_NE(entry, nullptr) << i;
    EXPECT_EQ(entry->mEnemyType, expected[i][0]) << i;
    EXPECT_EQ(entry->mCount, expected[i][1]) << i;
    EXPECT_EQ(entry->mId, i) << i;
    EXPECT_EQ(Game::generalEnemyMgr->getEnemyNum(expected[i][0], false), expected[i][1]) << i;
  }
  EXPECT_FALSE(traced("read edit file")) << "\"random\" reads none";
  EXPECT_EQ(Game::carryNumberMgr->mCount, 64);
  // The versus enemy heap; of these types' families only the Tobi, the
  // falling rocks, the Sarai, both Tank kinds, the Hanachirashi, the
  // bombs the BombOtakara brings and the BombOtakara are built: their
  // managers alone, in table row order.
  EXPECT_EQ(Game::generalEnemyMgr->mHeapSize, Game::GeneralEnemyMgr::kHeapVersus);
  EXPECT_NE(Game::generalEnemyMgr->mHeap, nullptr);
  std::vector<std::string> built;
  for (CNode* node = Game::generalEnemyMgr->mMgrNodes.getChild(); node != nullptr; node = node->getNext()) {
    built.emplace_back(node->getName());
  }
  EXPECT_EQ(built, (std::vector<std::string>{"Tobi", "Rock", "Sarai", "Tank", "Wtank", "Hanachirashi", "Bomb",
                                             "BombOtakara"}));
  section_->clearFloatMemory();
  EXPECT_EQ(Game::generalEnemyMgr, nullptr);
  delete section_;
  section_ = nullptr;
  QKRHeap::makeCurrent(previous_);

  trace().clear();
  Game::VsGameSection* edit = make<EditSection>();
  edit->init();
  intoPlay(edit);
  EXPECT_TRUE(traced("user/Tresh/vs/stage1.txt"));
  // The disc has no such fixed-layout file: that is fatal, the program
  // stops there. (What the capturing hook lets run on after it, a floor
  // built without the layout, is not the program's.)
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages()[0], "edit map none : user/Tresh/vs/stage1.txt\n");
}

// The versus machine: its five states in id order; the title takes the
// disc's stage, the load builds its floor with the marbles, the stage's
// five yellow marbles and the dead flower pool, and play runs the world.
// A battle won by blue marks red lost, counts the win and ends in the
// result, after which the section stops.
TEST_F(SectionTest, TheVersusMachineGoesFromTitleThroughLoadToPlayAndAWonBattleEndsIt) {
  // The boot's sound system: the load makes the battle's sound scene, in
  // which the captains and tufflets sound from the first tick of play.
  sound_scene_test::openSoundSystem([this](const auto& files) { kit().insertDisc(files); });
  const test_support::CourseList courses{{"a", {}, 0, 3}};
  Game::PlayData data;
  Game::PlayData* saved = Game::playData;
  Game::playData = &data;
  Game::VsGameSection* versus = make<TestVersus>();
  const int wonBefore = Game::VsGame::tallies.mWon[1];
  versus->init();
  intoPlay(versus);
  ASSERT_NE(versus->mFsm, nullptr);
  ASSERT_EQ(versus->mFsm->mCount, Game::VsGame::kStateCount);
  for (int id = 0; id < Game::VsGame::kStateCount; ++id) {
    EXPECT_EQ(versus->mFsm->mIndexToId[id], id);
    ASSERT_NE(versus->mFsm->getState(id), nullptr);
    EXPECT_EQ(versus->mFsm->getState(id)->mId, id);
  }
  ASSERT_NE(versus->mCurrentState, nullptr);
  EXPECT_EQ(versus->mCurrentState->mId, Game::VsGame::kGame);
  EXPECT_EQ(versus->mFsm->mPreviousID, Game::VsGame::kLoad);
  EXPECT_NE(versus->mSoundScene, nullptr);
  ASSERT_NE(versus->mVsStage, nullptr);
  EXPECT_STREQ(versus->mCaveInfoName, "caveinfo.txt");
  EXPECT_STREQ(versus->mEditMapName, "random");
  EXPECT_FLOAT_EQ(versus->mTimeLeft, 180.999f);
  EXPECT_NE(section_->mFloatHeap, nullptr);
  ASSERT_NE(versus->mRedMarble, nullptr);
  ASSERT_NE(versus->mBlueMarble, nullptr);
  EXPECT_EQ(versus->mRedMarble->mVsKind, Game::Pellet::kVsRedMarble);
  EXPECT_EQ(versus->mBlueMarble->mVsKind, Game::Pellet::kVsBlueMarble);
  for (int i = 0; i < Game::VsGameSection::kYellowSlots; ++i) {
    Game::Pellet* yellow = versus->mYellowMarbles[i];
    EXPECT_EQ(yellow != nullptr, i < 5) << i;
    if (yellow != nullptr) {
      EXPECT_EQ(yellow->mVsKind, Game::Pellet::kVsYellowMarble) << i;
    }
  }
  ASSERT_EQ(versus->mFlowerCount, Game::VsGameSection::kFlowerPool);
  for (Game::Pellet* flower : versus->mFlowers) {
    ASSERT_NE(flower, nullptr);
    EXPECT_FALSE(flower->isAlive());
  }
  EXPECT_EQ(Game::pelletMgr->getLiveCount(), 7) << "two team and five yellow marbles";
  ASSERT_NE(Game::playData, nullptr);
  ASSERT_NE(Game::naviMgr->mParms, nullptr);
  EXPECT_FLOAT_EQ(Game::playData->mNaviLife[0], Game::naviMgr->mParms->mNaviParms.mLife());

  const int frame = Game::gameSystem->mFrameCounter;
  EXPECT_TRUE(versus->doUpdate());
  EXPECT_EQ(Game::gameSystem->mFrameCounter, frame + 1) << "play runs the world";

  // Team 1's marble in the winning nest: team 0 lost the marble race; the
  // reason and win/lose screens (not on this disc) answer at once and the
  // battle's outcome is counted before the title leaves the mode.
  Game::GameMessageVsBattleFinished won(1);
  EXPECT_TRUE(versus->sendMessage(&won));
  const std::uint8_t* lost = Game::VsGame::lostFlags(static_cast<Game::VsGame::State*>(versus->mFsm->getState(2)));
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost[0], 4);
  EXPECT_EQ(lost[1], 0);
  EXPECT_EQ(versus->mWinner, -1) << "not decided yet";
  EXPECT_TRUE(versus->doUpdate());
  EXPECT_EQ(Game::VsGame::tallies.mWon[1], wonBefore) << "the reason screen first";
  EXPECT_TRUE(versus->doUpdate());
  EXPECT_EQ(versus->mWinner, 1);
  EXPECT_EQ(Game::VsGame::tallies.mWon[1], wonBefore + 1);
  EXPECT_EQ(versus->mCurrentState->mId, Game::VsGame::kGame);
  EXPECT_TRUE(versus->doUpdate());
  EXPECT_EQ(versus->mCurrentState->mId, Game::VsGame::kTitle) << "back to the title, which leaves the mode";
  EXPECT_FALSE(versus->doUpdate());
  EXPECT_EQ(versus->mIsMainActive, 0);
  EXPECT_EQ(panics_.only(), "");
  section_->clearFloatMemory();
  Game::playData = saved;
}

// A challenge takes its course from the disc and plays in mode 2 with no
// marbles; without its stage list a mode never starts: no floor is built
// and the first update ends the section.
TEST_F(SectionTest, AChallengeTakesItsCourseAndAModeWithoutItsStageListNeverStarts) {
  Game::VsGameSection* challenge = make<TestChallenge>();
  challenge->init();
  intoPlay(challenge);
  EXPECT_EQ(Game::gameSystem->mMode, static_cast<std::uint32_t>(Game::kModeChallenge1P));
  ASSERT_NE(challenge->mChallengeStage, nullptr);
  EXPECT_FLOAT_EQ(challenge->mTimeLeft, 100.0f) << "an empty clock and the first floor's 100 s";
  // The course's four blue buds fall at the first captain on the
  // generated floor (the container is emptied).
  EXPECT_EQ(challenge->mStartTufflets.getCount(0, 1), 0);
  int buds = 0;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    const Game::Tuff& tuff = Game::tuffMgr->mArray[i];
    buds += tuff.mColourKind == 0 && tuff.mHappa == 1 ? 1 : 0;
  }
  EXPECT_EQ(buds, 4);
  EXPECT_EQ(challenge->mCurrentState->mId, Game::VsGame::kGame);
  EXPECT_EQ(challenge->mRedMarble, nullptr);
  EXPECT_EQ(challenge->mFlowerCount, 0);
  EXPECT_TRUE(challenge->doUpdate());
  section_->clearFloatMemory();
  delete section_;
  section_ = nullptr;
  QKRHeap::makeCurrent(previous_);

  kit().insertDisc(test_support::game_boot_files({"/user/tresh/vs/stages.txt"}));
  Game::VsGameSection* versus = make<TestVersus>();
  testing::internal::CaptureStdout();
  versus->init();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(versus->mCurrentState->mId, Game::VsGame::kTitle);
  int frames = 0;
  while (versus->doUpdate() && frames < 8) ++frames;
  EXPECT_EQ(frames, 2) << "the title's heap and disc job, then nothing to play";
  EXPECT_EQ(versus->mVsStage, nullptr);
  EXPECT_EQ(section_->mFloatHeap, nullptr) << "no floor";
  EXPECT_EQ(versus->mCurrentState->mId, Game::VsGame::kTitle);
  EXPECT_EQ(versus->mIsMainActive, 0);
  EXPECT_EQ(panics_.only(), "");
  (void)out;
}

// Each floor builds the item families of its place and registers them with
// its item manager in the game system: above ground the ground families, in
// a story cave the cave ones, on a versus floor all sixteen. A cave floor
// reads the cave info the section names; the story zeroes its pellet
// plants, versus keeps them. The floor's end takes every pointer back.
TEST_F(SectionTest, EachFloorBuildsTheItemFamiliesOfItsPlaceAndReadsItsCaveInfo) {
  const struct {
    const char* name;
    bool versus;
    bool ground;
    int families;
    bool holes;  // the families only underground
    bool weeds;  // the families only above ground
    int plantWeight;  // -1: no cave info read
  } cases[] = {
      {"ground", false, true, 14, false, true, -1},
      {"story cave", false, false, 10, true, false, 0},
      {"versus", true, false, 16, true, true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GroundMap ground;
    if (c.versus) {
      Game::VsGameSection* versus = make<TestVersus>();
      versus->init();
      intoPlay(versus);
    } else {
      TestSection* section = make<TestSection>();
      if (c.ground) section->groundMap = &ground;
      section->init();
      Game::gameSystem->mIsInCave = c.ground ? 0 : 1;
      trace().clear();
      section->setupFloatMemory();
    }
    ASSERT_NE(Game::itemMgr, nullptr);
    EXPECT_EQ(Game::itemMgr->getChildCount(), c.families);
    EXPECT_NE(Game::gameSystem->findNode(Game::itemMgr), nullptr) << "in the game system's list";
    EXPECT_NE(Game::ItemBarrel::mgr, nullptr);
    EXPECT_NE(Game::itemGateMgr, nullptr);
    EXPECT_EQ(Game::ItemHole::mgr != nullptr, c.holes);
    EXPECT_EQ(Game::ItemBigFountain::mgr != nullptr, c.holes);
    EXPECT_EQ(Game::ItemWeed::mgr != nullptr, c.weeds);
    EXPECT_EQ(Game::ItemDengekiGate::mgr != nullptr, c.weeds);
    if (c.plantWeight < 0) {
      EXPECT_EQ(section_->mCaveInfo, nullptr);
    } else {
      EXPECT_TRUE(c.versus || traced("read cave info"));
      ASSERT_NE(section_->mCaveInfo, nullptr);
      Game::Cave::FloorInfo* floor = section_->mCaveInfo->getFloorInfo(0);
      ASSERT_NE(floor, nullptr);
      ASSERT_EQ(floor->getTekiInfoNum(), 2);
      EXPECT_EQ(floor->getTekiInfo(0)->mWeight, 4) << "the Kovodizo";
      EXPECT_EQ(floor->getTekiInfo(1)->mTypeId, 0);
      EXPECT_EQ(floor->getTekiInfo(1)->mWeight, c.plantWeight) << "the pellet plant";
    }
    Game::ItemMgr* items = Game::itemMgr;
    section_->clearFloatMemory();
    EXPECT_EQ(Game::itemMgr, nullptr);
    EXPECT_EQ(Game::gameSystem->findNode(items), nullptr);
    EXPECT_EQ(Game::ItemBarrel::mgr, nullptr);
    EXPECT_EQ(Game::ItemHole::mgr, nullptr);
    EXPECT_EQ(Game::ItemWeed::mgr, nullptr);
    EXPECT_EQ(section_->mCaveInfo, nullptr);
    delete section_;
    section_ = nullptr;
    QKRHeap::makeCurrent(previous_);
    Game::mapMgr = nullptr;
    EXPECT_EQ(panics_.only(), "");
  }
}

// One tick in its order: the tick hook, the game system's tick begin, the
// 2D screens, the map's animation (a generated cave floor), the animation, entry and view phases, the simulation with
// the frame time, the particles, the movie and the tick end with the
// checksum hook. A soft pause skips the collision pass, the simulation and
// the particle update; the cell freeze only the collision pass; the
// picture-book mode the generators and the split.
TEST_F(SectionTest, OneTickRunsItsPhasesInOrderAndThePauseFreezeAndModeSkipTheirs) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  RecordingMgr recorder;
  Game::gameSystem->addObjectMgr(&recorder);
  trace().clear();
  EXPECT_TRUE(section->doUpdate());
  const std::vector<std::string> golden = {
      "t2_tick_begin", "tick begin", "2d update", "map anim", "doAnim", "gameSys-da", "rec.anim", "particle anim",
      "generators anim", "updateSplit", "ENT-A", "ENT-GSYS", "rec.entry", "ENT-REST", "per-frame updates",
      "t2_view_captain", "view", "rec.view0", "rec.calc", "plat reset", "doSim", "coll", "rec.sim(dt)",
      "particle", "particle 2d", "onParticleStepDone", "movie update", "tick end", "t2_tick_checksum"};
  EXPECT_EQ(trace(), golden);
  EXPECT_EQ(Game::gameSystem->mFrameCounter, 1);

  const struct {
    const char* name;
    void (*arrange)(Game::GameSystem&);
    std::vector<std::string> skipped;
    std::vector<std::string> kept;
  } variants[] = {
      {"soft pause", [](Game::GameSystem& g) { g.setPause(true, "test", 0); },
       {"doSim", "coll", "rec.sim(dt)", "particle"},
       {"gameSys-da", "rec.entry", "rec.calc", "particle 2d", "onParticleStepDone", "t2_tick_checksum"}},
      {"cell freeze", [](Game::GameSystem& g) { g.setFlag(Game::GameSystem::kNoCollision); },
       {"coll"},
       {"doSim", "rec.sim(dt)", "particle"}},
      {"picture book", [](Game::GameSystem& g) { g.mMode = Game::kModePictureBook; },
       {"generators anim", "updateSplit"},
       {"rec.anim", "coll", "rec.sim(dt)"}},
      {"menu freeze", [](Game::GameSystem& g) { g.setMenuFreeze(true, "open-cont"); },
       {"particle anim", "particle"},
       {"particle 2d", "rec.calc"}},
  };
  for (const auto& v : variants) {
    Game::GameSystem& g = *Game::gameSystem;
    g.setPause(false, "", 0);
    g.resetFlag(Game::GameSystem::kNoCollision);
    g.setMenuFreeze(false, "");
    g.mMode = Game::kModeStory;
    v.arrange(g);
    trace().clear();
    section->doUpdate();
    for (const std::string& s : v.skipped) EXPECT_FALSE(traced(s)) << v.name << ": " << s;
    for (const std::string& k : v.kept) EXPECT_TRUE(traced(k)) << v.name << ": " << k;
  }
  Game::gameSystem->removeObjectMgr(&recorder);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SectionTest, ACaptureFromTheFrameBufferKeepsTheHighFlagsAndMarksTheCopy) {
  TestSection* section = make<TestSection>();
  section->init();
  section->mCaptureFlags = 0xFA;
  section->draw2D(*section->mGraphics);
  EXPECT_EQ(section->mCaptureFlags, 0xFD);
  section->mCaptureFlags = 0xF9;  // bit 1 clear: no copy
  section->draw2D(*section->mGraphics);
  EXPECT_EQ(section->mCaptureFlags, 0xF9);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SectionTest, AStepThatNeverFinishesEndsTheWaitWithAPanic) {
  TestSection* section = make<TestSection>();
  section->init();
  Game::BaseGameSection::Hooks::get().runOnDiscThread = [](DvdThreadRequest* request, IDelegate*) {
    request->mState = DvdThreadRequest::kRunning;
  };
  IDelegate* nothing = new Delegate<Game::BaseGameSection>(section, &Game::BaseGameSection::onStartPlay);
  section->runOnDiscThreadAndWait(nothing, true);
  delete nothing;
  EXPECT_EQ(panics_.only(), "waitSyncLoad: the disc step did not finish\n");
}

// The view modes: each sets its split factor at once and takes the pads
// from both captains; applying the mode hands them out again.
TEST_F(SectionTest, EachViewModeSetsItsSplitFactorAndHandsOutThePads) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  // The float memory's generators gave birth to both captains.
  Game::Navi* first = Game::naviMgr->getAt(0);
  Game::Navi* second = Game::naviMgr->getAt(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Controller* pad0 = section->mControllers[0];
  Controller* pad1 = section->mControllers[1];
  ASSERT_NE(pad0, nullptr);
  Game::PlayCamera* camera0 = section->mPlayCameras[0];
  Game::PlayCamera* camera1 = section->mPlayCameras[1];
  Viewport* view0 = section->mGraphics->getViewport(0);
  Viewport* view1 = section->mGraphics->getViewport(1);
  Game::MoviePlayer* movie = Game::moviePlayer;
  ASSERT_NE(movie, nullptr);
  Viewport untouched;
  // The split mode leaves the cut scenes' viewport as it was.
  const struct {
    int mode;
    float factor;
    Controller* firstPad;
    Controller* secondPad;
    float upperScale;
    Game::Creature* actor;
    Camera* movieCamera;
    Viewport* movieViewport;
  } cases[] = {
      {0, 1.0f, pad0, nullptr, 2.0f, first, camera0, view0},
      {1, 0.0f, nullptr, pad0, 0.0f, second, camera1, view1},
      {2, 0.5f, pad0, pad1, 1.0f, first, camera0, &untouched},
  };
  for (const auto& c : cases) {
    first->mController = pad1;
    second->mController = pad1;
    first->mCamera = nullptr;
    second->mCamera = nullptr;
    movie->mDefaultActor = nullptr;
    movie->mDefaultCamera = nullptr;
    movie->mViewport = &untouched;
    section->mSplitRate = 3.0f;
    section->setPlayerViewMode(c.mode);
    EXPECT_EQ(section->mSplitFactor, c.factor) << c.mode;
    EXPECT_EQ(section->mSplitRate, 0.0f) << c.mode;
    EXPECT_EQ(section->mPlayerViewMode, c.mode);
    EXPECT_EQ(first->mController, nullptr) << c.mode;
    EXPECT_EQ(second->mController, nullptr) << c.mode;
    EXPECT_EQ(section->mGraphics->getViewport(0)->mScaleY, c.upperScale) << c.mode;
    section->viewModes.clear();
    section->applyPlayerViewMode();
    EXPECT_EQ(first->mController, c.firstPad) << c.mode;
    EXPECT_EQ(second->mController, c.secondPad) << c.mode;
    EXPECT_EQ(first->mCamera, c.firstPad != nullptr ? camera0 : nullptr) << c.mode;
    EXPECT_EQ(second->mCamera, c.secondPad != nullptr ? camera1 : nullptr) << c.mode;
    EXPECT_EQ(movie->mDefaultActor, c.actor) << c.mode;
    EXPECT_EQ(movie->mDefaultCamera, c.movieCamera) << c.mode;
    EXPECT_EQ(movie->mViewport, c.movieViewport) << c.mode;
    EXPECT_EQ(section->viewModes, std::vector<int>{c.mode});
  }
  movie->mViewport = nullptr;
  section->setPlayerViewMode(2);
  section->setPlayerViewMode(2);
  EXPECT_EQ(section->mSplitFactor, 0.5f) << "twice in a row";

  // Toggling swaps the full-screen captains and leaves the split alone.
  section->setPlayerViewMode(0);
  section->togglePlayerView();
  EXPECT_EQ(section->mPlayerViewMode, 1);
  section->togglePlayerView();
  EXPECT_EQ(section->mPlayerViewMode, 0);
  section->setPlayerViewMode(2);
  section->togglePlayerView();
  EXPECT_EQ(section->mPlayerViewMode, 2);
  EXPECT_EQ(panics_.only(), "");
}

// A change to a full-screen view hands the other camera's view to the
// shown one and makes its viewport current and the lights'; the camera
// manager applies the mode once its cameras have settled.
TEST_F(SectionTest, AViewModeChangeHandsTheViewOverAndIsAppliedOnceTheCamerasSettle) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  Game::CameraMgr* cameras = Game::cameraMgr;
  ASSERT_NE(cameras, nullptr);
  ASSERT_NE(section->mLightMgr, nullptr);
  Game::Navi* second = Game::naviMgr->getAt(1);
  ASSERT_NE(second, nullptr);
  Game::PlayCamera* play[2] = {section->mPlayCameras[0], section->mPlayCameras[1]};
  Viewport* views[2] = {section->mGraphics->getViewport(0), section->mGraphics->getViewport(1)};
  auto settle = [&] {
    for (int i = 0; i < 600 && cameras->isBusy(); ++i) cameras->update();
    ASSERT_FALSE(cameras->isBusy());
  };
  section->setPlayerViewMode(0);
  settle();
  section->mLightMgr->mIsFlashlightArea = 1;
  const struct {
    int mode;
    int shown;  // -1: the split, nothing handed over
  } cases[] = {{1, 1}, {0, 0}, {2, -1}};
  for (const auto& c : cases) {
    // The two views differ, so the hand-over shows.
    play[0]->setAngle(0.7f);
    play[1]->setAngle(-2.1f);
    const Matrix34 otherView = c.shown >= 0 ? *play[1 - c.shown]->mViewMatrix : Matrix34{};
    Viewport* before = section->mGraphics->mCurrentViewport;
    section->viewModes.clear();
    section->setPlayerViewMode(c.mode);
    EXPECT_EQ(cameras->mMode, c.mode);
    EXPECT_EQ(cameras->mModeCallback, &section->mCameraModeDelegate) << c.mode;
    EXPECT_TRUE(section->viewModes.empty()) << "applied only once settled, mode " << c.mode;
    if (c.shown >= 0) {
      Game::PlayCamera* shown = play[c.shown];
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 4; ++k) {
          EXPECT_EQ(shown->mSavedViewMatrix.mMatrix[r][k], otherView.mMatrix[r][k]) << c.mode << " " << r << k;
        }
      }
      EXPECT_EQ(section->mGraphics->mCurrentViewport, views[c.shown]) << c.mode;
      const Vector3f eye = shown->getPosition();
      const Vector3f lit = section->mLightMgr->mCameraPositions[c.shown];
      EXPECT_EQ(lit.x, eye.x) << c.mode;
      EXPECT_EQ(lit.z, eye.z) << c.mode;
    } else {
      EXPECT_EQ(section->mGraphics->mCurrentViewport, before) << "the split keeps the current viewport";
    }
    settle();
    EXPECT_EQ(section->viewModes, std::vector<int>{c.mode});
    EXPECT_EQ(cameras->mModeCallback, nullptr);
  }
  EXPECT_NE(second->mController, nullptr) << "the split hands both pads out";

  // A toggle gives the cut scenes the other captain's viewport and camera
  // at once.
  section->setPlayerViewMode(0);
  settle();
  section->togglePlayerView();
  EXPECT_EQ(Game::moviePlayer->mViewport, views[1]);
  EXPECT_EQ(Game::moviePlayer->mDefaultCamera, play[1]);
  settle();
  section->togglePlayerView();
  EXPECT_EQ(Game::moviePlayer->mViewport, views[0]);
  EXPECT_EQ(Game::moviePlayer->mDefaultCamera, play[0]);
  settle();
  Game::moviePlayer->mViewport = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// In the story, the first settled view change once the second captain
// has joined (flag 37 set, 38 clear) plays his scene with him as its
// actor, once; without him it stops.
TEST_F(SectionTest, TheFirstSettledViewChangeWithTheSecondCaptainPlaysHisSceneOnlyInTheStory) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  Game::CameraMgr* cameras = Game::cameraMgr;
  ASSERT_NE(cameras, nullptr);
  Game::Navi* second = Game::naviMgr->getAt(1);
  ASSERT_NE(second, nullptr);
  second->mPosition = Vector3f(40.0f, 5.0f, -70.0f);
  second->mFaceDir = 1.25f;
  Game::PlayData* saved = Game::playData;
  const int savedMode = Game::gameSystem->mMode;
  const struct {
    const char* label;
    int gameMode;
    bool flag37;
    bool flag38;
    bool secondThere;
    bool plays;
    const char* panic;
  } cases[] = {
      {"first switch", Game::kModeStory, true, false, true, true, ""},
      {"before flag 37", Game::kModeStory, false, false, true, false, ""},
      {"already seen", Game::kModeStory, true, true, true, false, ""},
      {"versus", Game::kModeVersus, true, false, true, false, ""},
      {"no second captain", Game::kModeStory, true, false, false, false, "tobin null"},
  };
  for (const auto& c : cases) {
    Game::PlayData data;
    Game::playData = &data;
    if (c.flag37) data.setDemoFlag(37);
    if (c.flag38) data.setDemoFlag(38);
    Game::gameSystem->mMode = c.gameMode;
    if (!c.secondThere) Game::naviMgr->mUsed[1] = 0;
    Game::cutSceneRequests().clear();
    Game::moviePlayer->mTargetCreature = nullptr;
    section->viewModes.clear();
    section->setPlayerViewMode(1);
    EXPECT_TRUE(Game::cutSceneRequests().empty()) << c.label << ": not before the cameras settle";
    for (int i = 0; i < 600 && cameras->isBusy(); ++i) cameras->update();
    EXPECT_EQ(section->viewModes, std::vector<int>{1}) << c.label;
    EXPECT_EQ(Game::cutSceneRequests(), c.plays ? std::vector<std::string>{"x05_tobinstart"} : std::vector<std::string>{})
        << c.label;
    EXPECT_EQ(data.isDemoFlag(38), c.flag38 || c.plays) << c.label;
    if (c.plays) {
      EXPECT_EQ(Game::moviePlayer->mTargetCreature, second) << c.label;
    }
    EXPECT_EQ(panics_.only(), c.panic) << c.label;
    panics_.messages().clear();
    Game::naviMgr->mUsed[1] = 1;
    // Back to the first captain: the scene plays once only, and a change
    // that stopped for want of the captain leaves it for the next one.
    Game::cutSceneRequests().clear();
    section->setPlayerViewMode(0);
    for (int i = 0; i < 600 && cameras->isBusy(); ++i) cameras->update();
    EXPECT_EQ(Game::cutSceneRequests().size(), c.secondThere ? 0u : 1u) << c.label;
    EXPECT_EQ(panics_.only(), "") << c.label;
  }
  Game::gameSystem->mMode = savedMode;
  Game::playData = saved;
}

// The sound scene's listeners are the play cameras' sound viewpoints and
// matrices; the map's box grows from an open start of +-32768.
TEST_F(SectionTest, ASoundScenesRecordHearsFromBothPlayCamerasOverTheMapsBox) {
  TestSection* section = make<TestSection>();
  GroundMap map;
  section->groundMap = &map;
  section->init();
  section->setupFloatMemory();
  ASSERT_EQ(Game::mapMgr, &map);
  section->queryMapManager();
  EXPECT_EQ(map.queries, 1) << "the section's spare query is the map's";

  TSGame::SceneInfo info;
  section->fillCameraInfo(info);
  EXPECT_EQ(info.mListenerCount, 2);
  for (int i = 0; i < 2; ++i) {
    Game::PlayCamera* camera = section->mPlayCameras[i];
    EXPECT_EQ(static_cast<const void*>(info.mPositions[i]), camera->getAuxViewpoint()) << i;
    EXPECT_EQ(static_cast<const void*>(info.mMatrices[i]), camera->getAuxViewMatrix()->mMatrix) << i;
  }
  EXPECT_NE(info.mPositions[0], info.mPositions[1]);
  const float mapBox[6] = {-100.0f, 0.0f, -50.0f, 300.0f, 10.0f, 250.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(info.mMapBox[i], mapBox[i]) << i;

  Game::mapMgr = nullptr;
  TSGame::SceneInfo open;
  section->fillCameraInfo(open);
  const float openBox[6] = {32768.0f, 32768.0f, 32768.0f, -32768.0f, -32768.0f, -32768.0f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(open.mMapBox[i], openBox[i]) << i;
  section->queryMapManager();
  EXPECT_EQ(map.queries, 1);
  Game::mapMgr = &map;
  EXPECT_EQ(panics_.only(), "");

  Game::PlayCamera* second = section->mPlayCameras[1];
  section->mPlayCameras[1] = nullptr;
  TSGame::SceneInfo lone;
  section->fillCameraInfo(lone);
  EXPECT_EQ(panics_.only(), "T2Assert") << "both cameras are needed";
  EXPECT_EQ(lone.mListenerCount, 0);
  section->mPlayCameras[1] = second;
}

// Command 3 takes the tufflets away, only on the story's first day;
// command 2 takes every one into the scene as an extra unless the scene
// is being skipped.
TEST_F(SectionTest, ACutScenesCommandsTakeTheFirstDaysTuffletsAwayOrIntoTheScene) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  ASSERT_NE(Game::moviePlayer, nullptr);
  Game::GameSystem* gs = Game::gameSystem;
  const struct {
    const char* name;
    int command;
    std::uint32_t mode;
    std::uint32_t day;
    bool skipping;
    int live;
    bool extras;
  } cases[] = {
      {"3 on the story's first day", 3, Game::kModeStory, 0, false, 0, false},
      {"3 on day 1", 3, Game::kModeStory, 1, false, 2, false},
      {"3 in versus", 3, Game::kModeVersus, 0, false, 2, false},
      {"2", 2, Game::kModeStory, 4, false, 2, true},
      {"2 while skipping", 2, Game::kModeStory, 4, true, 2, false},
      {"another", 1, Game::kModeStory, 0, false, 2, false},
  };
  for (const auto& c : cases) {
    Game::tuffMgr->killAll();
    for (int colour : {0, 5}) {
      Game::Tuff* tuff = Game::tuffMgr->birth();
      ASSERT_NE(tuff, nullptr);
      Game::TuffInitArg arg;
      tuff->init(&arg);
      tuff->mColourKind = static_cast<std::uint8_t>(colour);
    }
    gs->mMode = c.mode;
    gs->mTimeMgr->mDayCount = c.day;
    Game::moviePlayer->mFlags = c.skipping ? Game::MoviePlayer::kSkipping : 0;
    section->onMovieCommand(c.command);
    int live = 0;
    int extras = 0;
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      if (!Game::tuffMgr->isLive(i)) continue;
      ++live;
      if (Game::tuffMgr->mArray[i].isMovieExtra()) ++extras;
    }
    EXPECT_EQ(live, c.live) << c.name;
    EXPECT_EQ(extras, c.extras ? c.live : 0) << c.name;
  }
  Game::moviePlayer->mFlags = 0;
  gs->mMode = Game::kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

// A gathering brings every tufflet but the Vodizo-born ones (colour 5) to
// the active captain's formation: around the point at 50 by one draw each,
// on the map's ground, each entering the scene as an extra; the other
// scatters them within 50 by the tuff manager's own draws, and every
// tufflet enters the scene.
// Captains 2 and 3's cameras in a four-captain game.
Game::PlayCamera* gExtraCameras = nullptr;

// Fixed planes go to both play cameras and to every further captain's
// camera; switched off, each camera uses its own planes again.
TEST_F(SectionTest, FixedNearAndFarPlanesReachEveryCaptainsCamera) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  Game::PlayCamera extras[2];
  gExtraCameras = extras;
  qstl::navi::GameQuery query;
  query.navi_manager_count = [] { return 4; };
  qstl::navi::set_game_query(query);
  qstl::nplayer::GameOps ops = qstl::nplayer::game_ops();
  ops.make_controller = [](int) -> void* { return nullptr; };
  ops.make_camera = [](int captain) -> void* { return &gExtraCameras[captain - 2]; };
  ops.remove_camera = [](void*) {};
  qstl::nplayer::set_game_ops(ops);
  void* const pads[2] = {nullptr, nullptr};
  void* const cameras[2] = {section->mPlayCameras[0], section->mPlayCameras[1]};
  qstl::nplayer::setup_controllers(section, pads, cameras);

  Camera* all[4] = {section->mPlayCameras[0], section->mPlayCameras[1], &extras[0], &extras[1]};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(all[i], nullptr) << i;
    all[i]->mNear = 3.0f + static_cast<float>(i);
    all[i]->mFar = 5000.0f + 100.0f * static_cast<float>(i);
  }
  section->setCameraFixNearFar(1, 2.5f, 9000.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(all[i]->getNear(), 2.5f) << i;
    EXPECT_FLOAT_EQ(all[i]->getFar(), 9000.0f) << i;
  }
  section->setCameraFixNearFar(0, 1.0f, 12800.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(all[i]->getNear(), 3.0f + static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(all[i]->getFar(), 5000.0f + 100.0f * static_cast<float>(i)) << i;
  }

  qstl::nplayer::teardown();
  Game::installNPlayerLink();
  qstl::navi::set_game_query(qstl::navi::GameQuery{});
  gExtraCameras = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

struct PortScene : public Screen::SceneBase {
  explicit PortScene(std::uint32_t type) : mType(type) {}
  std::uint32_t getSceneType() const override { return mType; }
  std::uint32_t getOwnerID() const override { return 0; }
  std::uint32_t getMemberID() const override { return 0; }
  const char* getResName() const override { return ""; }
  void doCreateObj(QKRArchive*) override {}
  void setPort(Graphics&) override { system_test::SystemTest::trace().emplace_back("scene port"); }
  std::uint32_t mType;
};

// A record a game state handed the scene on show.
struct HandedRecord : public cw::Screen::DispMemberBase {
  std::uint32_t getSize() const override { return sizeof(HandedRecord); }
  std::uint32_t getOwnerID() const override { return cw::Screen::makeId("TEST"); }
  std::uint32_t getMemberID() const override { return cw::Screen::makeId("HAND"); }
};

TEST_F(SectionTest, AGatheringBringsEveryTuffletButTheVodizoOnesToTheActiveCaptain) {
  TestSection* section = make<TestSection>();
  GroundMap map;
  section->groundMap = &map;
  section->init();
  section->setupFloatMemory();
  Game::Navi* captain = Game::naviMgr->getAliveOrder(0);
  ASSERT_NE(captain, nullptr);
  Game::tuffMgr->killAll();
  const Vector3f away[3] = {Vector3f(300.0f, 0.0f, -200.0f), Vector3f(-250.0f, 0.0f, 120.0f),
                            Vector3f(90.0f, 0.0f, 260.0f)};
  const int colours[3] = {0, 5, 2};
  auto place = [&] {
    std::vector<Game::Tuff*> tuffs;
    for (int i = 0; i < 3; ++i) {
      Game::Tuff* tuff = Game::tuffMgr->birth();
      EXPECT_NE(tuff, nullptr);
      if (tuff == nullptr) return tuffs;
      Game::TuffInitArg arg;
      tuff->init(&arg);
      tuff->mColourKind = static_cast<std::uint8_t>(colours[i]);
      tuff->setPosition(away[i], false);
      tuff->mNavi = nullptr;
      tuffs.push_back(tuff);
    }
    return tuffs;
  };
  const Vector3f centre(40.0f, 7.0f, -30.0f);
  // Each gathering sends the scene on show back to its default record.
  ASSERT_NE(Screen::Game2DMgr::sInstance, nullptr);
  Screen::Mgr* screens = Screen::Game2DMgr::sInstance->getScreenMgr();
  PortScene scene(10000);
  HandedRecord handed;
  screens->mScene = &scene;
  auto sceneRecordIsDefault = [&] {
    return scene.getDispMember()->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember);
  };

  std::vector<Game::Tuff*> tuffs = place();
  ASSERT_EQ(tuffs.size(), 3u);
  std::uint32_t state = 0x2468ACE1u;
  qstl::rng::set_sim_state(state);
  scene.mDispMember = &handed;
  section->gatherTuffsToActiveNavi(centre, false);
  EXPECT_TRUE(sceneRecordIsDefault());
  for (int i = 0; i < 3; ++i) {
    Game::Tuff* tuff = tuffs[i];
    const Vector3f at = tuff->getPosition();
    EXPECT_EQ(tuff->isMovieExtra(), colours[i] != 5) << "only the gathered enter the scene";
    if (colours[i] == 5) {
      EXPECT_EQ(at, away[i]) << "a Vodizo tufflet stays";
      EXPECT_EQ(tuff->mNavi, nullptr);
      continue;
    }
    state = state * 1103515245u + 12345u;
    const float angle = static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f * kTwoPi;
    EXPECT_FLOAT_EQ(at.x, centre.x + 50.0f * sinByTable(angle)) << i;
    EXPECT_FLOAT_EQ(at.z, centre.z + 50.0f * cosByTable(angle)) << i;
    EXPECT_EQ(at.y, 0.0f) << "on the map's ground";
    EXPECT_EQ(tuff->mNavi, captain) << i;
    EXPECT_TRUE(tuff->isInFormationAction()) << i;
  }
  EXPECT_EQ(qstl::rng::get_sim_state(), state) << "one draw each";

  Game::tuffMgr->killAll();
  tuffs = place();
  ASSERT_EQ(tuffs.size(), 3u);
  scene.mDispMember = &handed;
  section->gatherTuffsAndPlucked(centre);
  EXPECT_TRUE(sceneRecordIsDefault());
  for (int i = 0; i < 3; ++i) {
    Game::Tuff* tuff = tuffs[i];
    const Vector3f at = tuff->getPosition();
    EXPECT_TRUE(tuff->isMovieExtra()) << i;
    if (colours[i] == 5) {
      EXPECT_EQ(at, away[i]);
      EXPECT_EQ(tuff->mNavi, nullptr);
      continue;
    }
    const float dx = at.x - centre.x;
    const float dz = at.z - centre.z;
    EXPECT_LE(dx * dx + dz * dz, 50.0f * 50.0f + 0.01f) << i;
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(tuff->mNavi, captain) << i;
    EXPECT_TRUE(tuff->isInFormationAction()) << i;
  }
  EXPECT_EQ(panics_.only(), "");

  // With no scene on show a gathering stops the game.
  screens->mScene = nullptr;
  for (const bool plucked : {false, true}) {
    if (plucked) {
      section->gatherTuffsAndPlucked(centre);
    } else {
      section->gatherTuffsToActiveNavi(centre, true);
    }
    EXPECT_EQ(panics_.only(), "T2Assert") << plucked;
    panics_.messages().clear();
  }
}

// A camera blend lasts 0.2 s in steps of the frame time: toward mode 0 it
// ends in the 6th tick (six steps take it below 0), toward modes 1 and 2
// in the 7th (six steps sum to exactly 1.0, which is not above it). Each
// tick the blend camera follows the blend value; at the end the views get
// their play cameras back with their aspects recomputed.
TEST_F(SectionTest, ACameraBlendEndsInTheSixthOrSeventhTickByItsDirection) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  ASSERT_NE(section->mBlendCamera, nullptr);
  Camera* const play[2] = {section->mPlayCameras[0], section->mPlayCameras[1]};
  play[0]->mFieldOfView = 30.0f;
  play[1]->mFieldOfView = 60.0f;
  const struct {
    int mode;
    float start;
    int endTick;
    float end;
    float upperScale;
  } cases[] = {{0, 1.0f, 6, 0.0f, 2.0f}, {1, 0.0f, 7, 1.0f, 0.0f}, {2, 0.0f, 7, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    section->mPlayerViewMode = c.mode;
    section->mSplitBlend = c.start;
    section->mIsSplitBlending = true;
    section->viewModes.clear();
    for (int i = 0; i < 2; ++i) {
      section->mGraphics->getViewport(i)->setCamera(section->mBlendCamera);
      play[i]->mAspect = 9.0f;
    }
    int tick = 0;
    while (section->mIsSplitBlending && tick < 20) {
      ++tick;
      section->blendSplitCameras();
      EXPECT_EQ(section->mBlendCamera->mBlendPosition, section->mSplitBlend) << c.mode << " tick " << tick;
      EXPECT_NEAR(section->mBlendCamera->mFieldOfView, 30.0f + 30.0f * section->mSplitBlend, 1e-4f)
          << c.mode << " tick " << tick;
      if (section->mIsSplitBlending) {
        EXPECT_EQ(section->mGraphics->getViewport(0)->mCamera, section->mBlendCamera) << c.mode;
      }
    }
    EXPECT_EQ(tick, c.endTick) << c.mode;
    EXPECT_EQ(section->mSplitBlend, c.end) << c.mode;
    EXPECT_EQ(section->mGraphics->getViewport(0)->mScaleY, c.upperScale) << c.mode;
    EXPECT_EQ(section->viewModes, std::vector<int>{c.mode}) << "applied once, at the end";
    for (int i = 0; i < 2; ++i) {
      Viewport* viewport = section->mGraphics->getViewport(i);
      EXPECT_EQ(viewport->mCamera, play[i]) << c.mode << " viewport " << i;
      EXPECT_NE(play[i]->mAspect, 9.0f) << c.mode << " viewport " << i;
    }
  }
}

// While the factor sits at its mode's end value the split step applies the
// mode every tick, unless the rate is 0, no movie plays and the world runs.
TEST_F(SectionTest, TheSplitStepAppliesTheModeEachTickUntilTheWorldRuns) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  section->setPlayerViewMode(0);
  section->viewModes.clear();
  for (int i = 0; i < 3; ++i) section->updateSplit();
  EXPECT_EQ(section->viewModes.size(), 3u) << "world flag clear";
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  section->viewModes.clear();
  section->updateSplit();
  EXPECT_TRUE(section->viewModes.empty());
  // A rate moves the factor by rate x frame time until its end value.
  section->setPlayerViewMode(2);
  section->mSplitFactor = 1.0f;
  section->mSplitRate = -7.5f;
  section->updateSplit();
  EXPECT_FLOAT_EQ(section->mSplitFactor, 0.75f);
  section->updateSplit();
  section->updateSplit();
  EXPECT_EQ(section->mSplitFactor, 0.5f);
  EXPECT_EQ(section->mSplitRate, 0.0f);
  EXPECT_TRUE(section->mSplitSide);
}

TEST_F(SectionTest, TheFrameBufferTextureSwapsOnceAndRestoresOnlyAfterASwap) {
  TestSection* section = make<TestSection>();
  section->init();
  QUTTexture* own = section->mFbTexture;
  QUTTexture* other = reinterpret_cast<QUTTexture*>(section->mWaterTexture);
  section->restoreFBTexture();
  EXPECT_EQ(panics_.only(), "useSpecificFBTexture してないｗ\n");
  panics_.messages().clear();
  section->useSpecificFBTexture(other);
  EXPECT_EQ(section->mFbTexture, other);
  EXPECT_EQ(Game::gameSystem->mFrameBufferTexture, other);
  section->useSpecificFBTexture(other);
  EXPECT_EQ(panics_.only(), "２回は無理ｗ\n");
  EXPECT_EQ(section->mSavedFbTexture, own) << "the first swap's texture is kept";
  panics_.messages().clear();
  section->restoreFBTexture();
  EXPECT_EQ(section->mFbTexture, own);
  EXPECT_EQ(section->mSavedFbTexture, nullptr);
  EXPECT_EQ(Game::gameSystem->mFrameBufferTexture, own);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SectionTest, EveryThirtiethDayClearsTheLoopGeneratorFlags) {
  TestSection* section = make<TestSection>();
  section->init();
  const test_support::CourseList courses{{"a", {}, 0, 3}, {"b", {}, 0, 3}};
  Game::PlayData data;
  Game::PlayData* saved = Game::playData;
  Game::playData = &data;
  const struct {
    std::uint32_t from;
    bool clears;
  } cases[] = {{29, true}, {30, false}, {59, true}, {0, false}};
  ASSERT_GT(data.getCourseCount(), 0);
  for (const auto& c : cases) {
    for (int i = 0; i < data.getCourseCount(); ++i) data.setLimitGenLoaded(true, i, i);
    Game::gameSystem->mTimeMgr->mDayCount = c.from;
    section->advanceDay();
    EXPECT_EQ(Game::gameSystem->mTimeMgr->mDayCount, c.from + 1);
    for (int i = 0; i < data.getCourseCount(); ++i) {
      EXPECT_EQ(data.isLimitGenLoaded(true, i, i), !c.clears) << c.from << " course " << i;
    }
  }
  Game::playData = saved;
}

// A generator file of `count` records of a kind no reader knows (so they
// birth nothing, each read to its end), the first with the cache flag.
std::vector<std::uint8_t> generatorFile(int count) {
  std::string text = "{v0.1} 0.0 0.0 0.0 0.0 " + std::to_string(count) + "\r\n";
  for (int i = 0; i < count; ++i) {
    text += std::string("{v0.3} ") + (i == 0 ? "1" : "0") + " 0 ";
    for (int k = 0; k < 32; ++k) text += "0 ";
    text += std::to_string(10 * i) + ".0 0.0 5.0 0.0 0.0 0.0 {zzzz} {_eof}\r\n";
  }
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

int generatorsUnder(Game::GeneratorMgr* mgr) {
  int n = 0;
  for (Game::GeneratorMgr* child = mgr->mChildMgr; child != nullptr; child = child->mNextMgr) {
    n += child->getGeneratorCount();
  }
  return n;
}

// Above ground the course's files come by the day and the play data: the
// standing files, the first visit's once, each limited entry on its days
// and once, the loops from day 30 with their base, the day's file; every
// manager generates, and the cache restores what the last visit saved.
TEST_F(SectionTest, TheGroundCoursesGeneratorFilesFollowTheDayAndThePlayData) {
  auto disc = test_support::game_boot_files();
  const char* files[] = {"defaultgen.txt", "plantsgen.txt", "initgen.txt", "nonloop/a.txt", "nonloop/b.txt",
                         "nonloop/c.txt",  "loop/l.txt",    "loop/m.txt",  "day/1.txt"};
  for (int i = 0; i < 9; ++i) disc.emplace_back(std::string("/user/Test/c0/") + files[i], generatorFile(i + 1));
  kit().insertDisc(disc);
  Game::CourseInfo course;
  char folder[] = "user/Test/c0";
  course.mFolder = folder;
  course.mCourseIndex = 2;
  char a[] = "a.txt", b[] = "b.txt", c[] = "c.txt", l[] = "l.txt", m[] = "m.txt";
  Game::LimitGen entries[5];
  const struct {
    char* name;
    int first, last, offset;
    bool loop;
  } specs[] = {{a, 0, 40, 45, false}, {b, 50, 60, 70, false}, {c, 0, 40, 46, false},
               {l, 1, 3, 40, true},  {m, 10, 12, 41, true}};
  for (int i = 0; i < 5; ++i) {
    entries[i].mFileName = specs[i].name;
    entries[i].mFirstDay = specs[i].first;
    entries[i].mLastDay = specs[i].last;
    entries[i].mExpiryDay = specs[i].offset;
    (specs[i].loop ? course.mLoopList : course.mNonLoopList).add(&entries[i]);
  }
  course.mNonLoopCount = 3;
  course.mLoopCount = 2;
  GroundMap ground;
  ground.mCourseInfo = &course;
  const test_support::CourseList courses{{"a", {}, 3, 2}, {"b", {}, 3, 2}, {"c", {}, 3, 2}};
  Game::PlayData data;
  data.setLimitGenLoaded(false, 2, 2);  // c.txt was loaded on an earlier day
  Game::PlayData* savedData = Game::playData;
  Game::playData = &data;
  Game::GeneratorCache cache(3);
  Game::generatorCache = &cache;

  TestSection* section = make<TestSection>();
  section->groundMap = &ground;
  section->init();
  Game::gameSystem->mTimeMgr->mDayCount = 31;
  section->setupFloatMemory();
  ASSERT_EQ(panics_.only(), "");
  Game::GeneratorMgr* mgrs[] = {Game::defaultGenMgr, Game::initGenMgr, Game::limitGenMgr, Game::plantsGenMgr,
                                Game::dayGenMgr};
  const char* names[] = {"Generator(Default)", "Generator(Init)", "Generator(Limit)", "Generator(植物)",
                         "Generator(DAY)"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(mgrs[i], nullptr) << names[i];
    EXPECT_STREQ(mgrs[i]->getName(), names[i]);
    EXPECT_NE(mgrs[i]->getParent(), nullptr) << "in the debug tree";
  }
  EXPECT_EQ(Game::limitGenMgr->mIsLimit, 1);
  EXPECT_EQ(Game::defaultGenMgr->getGeneratorCount(), 1);
  EXPECT_EQ(Game::plantsGenMgr->getGeneratorCount(), 2);
  EXPECT_EQ(Game::initGenMgr->getGeneratorCount(), 3);
  EXPECT_EQ(Game::dayGenMgr->getGeneratorCount(), 9) << "day 31 reads day/1.txt";
  // a.txt (days 0-40) and the loop l.txt (days 1-3: 31 is day 1 of the
  // second month, base 0); not b.txt (days 50-60), c.txt (loaded before)
  // or m.txt.
  Game::GeneratorMgr* first = Game::limitGenMgr->mChildMgr;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->mNextMgr, nullptr);
  EXPECT_EQ(first->mNextMgr->mNextMgr, nullptr);
  EXPECT_EQ(first->getGeneratorCount(), 4);
  EXPECT_EQ(first->mIsLimit, 1);
  EXPECT_EQ(first->mParentMgr, Game::limitGenMgr);
  EXPECT_EQ(first->mFirstGenerator->mExpiryDay, 45);
  EXPECT_EQ(first->mNextMgr->getGeneratorCount(), 7);
  EXPECT_EQ(first->mNextMgr->mFirstGenerator->mExpiryDay, 40) << "base 0 + the entry's 40";
  for (Game::GeneratorMgr* mgr : {Game::defaultGenMgr, Game::plantsGenMgr, Game::initGenMgr, first, first->mNextMgr,
                                  Game::dayGenMgr}) {
    EXPECT_EQ(mgr->mFirstGenerator->mLastGenerationDay, 31) << mgr->getName() << " generated";
  }
  ASSERT_NE(Game::generalEnemyMgr, nullptr);
  EXPECT_NE(Game::generalEnemyMgr->mHeap, nullptr) << "the enemies' heap, made once the files were read";
  EXPECT_TRUE(data.isCourseInitGen(2));
  EXPECT_TRUE(data.isLimitGenLoaded(false, 2, 0));
  EXPECT_FALSE(data.isLimitGenLoaded(false, 2, 1));
  EXPECT_TRUE(data.isLimitGenLoaded(true, 2, 0));
  EXPECT_FALSE(data.isLimitGenLoaded(true, 2, 1));
  // Every file generator is offered to the cache; the day's end keeps the
  // flagged ones (one a file).
  EXPECT_EQ(cache.mGenerators.getChildCount(), 1 + 2 + 3 + 4 + 7 + 9);
  section->saveGeneratorCache(&course);
  ASSERT_NE(cache.findLive(2), nullptr);
  EXPECT_EQ(cache.findLive(2)->mGeneratorCount, 6);
  section->clearFloatMemory();
  EXPECT_EQ(Game::defaultGenMgr, nullptr);
  EXPECT_EQ(Game::limitGenMgr, nullptr);
  EXPECT_EQ(Game::GenObjectFactory::sFactory, nullptr) << "the kind table went with the float heap";
  EXPECT_EQ(cache.mGenerators.getChildCount(), 0);

  // The next day: no first-visit file, no limited file again; the cache
  // gives back its six and frees the course's record.
  Game::gameSystem->mTimeMgr->mDayCount = 32;
  section->setupFloatMemory();
  ASSERT_EQ(panics_.only(), "");
  EXPECT_EQ(Game::initGenMgr->getGeneratorCount(), 0);
  EXPECT_EQ(generatorsUnder(Game::limitGenMgr), 0);
  EXPECT_EQ(Game::dayGenMgr->getGeneratorCount(), 0) << "no day/2.txt";
  EXPECT_EQ(cache.restoredCount(), 6);
  EXPECT_EQ(cache.findLive(2), nullptr);
  EXPECT_NE(cache.findFree(2), nullptr);
  section->clearFloatMemory();
  section->saveGeneratorCache(nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");

  Game::generatorCache = nullptr;
  Game::playData = savedData;
  for (Game::LimitGen& e : entries) e.remove();
}

// Above ground the course's generator files mark the treasures they place
// before the pellet kinds load their files: a treasure that names a model
// is born with it.
TEST_F(SectionTest, AGroundCoursesTreasureHasItsModelLoadedBeforeItsGeneratorBirthsIt) {
  auto disc = test_support::game_boot_files();
  // One pellet record: the treasures' manager (3), config 1.
  const std::string record =
      "{v0.1} 0.0 0.0 0.0 0.0 1\r\n{v0.3} 0 0 " + [] {
        std::string zeros;
        for (int k = 0; k < 32; ++k) zeros += "0 ";
        return zeros;
      }() + "40.0 0.0 -25.0 0.0 0.0 0.0 {pelt} {0000} 3 0.0 90.0 0.0 {0000} 1 {_eof}\r\n";
  disc.emplace_back("/user/Test/c0/defaultgen.txt", std::vector<std::uint8_t>(record.begin(), record.end()));
  disc.emplace_back("/user/Tresh/Pellet/us/crown.szs",
                    test_support::RarcWriter("crown").add("crown.bmd", test_support::Q3DModelWriter().build()).build());
  kit().insertDisc(disc);
  {
    const std::string list =
        "2 name ring radius 5 min 1 max 1 end name crown archive crown.szs bmd crown.bmd radius 9 p_radius 6 height 8 min 1 max 2 end\n";
    std::vector<char> bytes(list.begin(), list.end());
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    // The lists outlive the section's heap.
    QKRHeap* current = QKRHeap::getCurrentHeap();
    QKRHeap::makeCurrent(previous_);
    Game::PelletList::Mgr::sInstance->mLists[3].read(stream);
    QKRHeap::makeCurrent(current);
  }
  Game::CourseInfo course;
  char folder[] = "user/Test/c0";
  course.mFolder = folder;
  GroundMap ground;
  ground.mCourseInfo = &course;
  TestSection* section = make<TestSection>();
  section->groundMap = &ground;
  section->init();
  section->setupFloatMemory();
  EXPECT_EQ(panics_.only(), "") << "not \"bpmgr:no modelData!1\"";
  ASSERT_NE(Game::PelletOtakara::mgr, nullptr);
  EXPECT_TRUE(Game::PelletOtakara::mgr->isUse(1));
  EXPECT_FALSE(Game::PelletOtakara::mgr->isUse(0));
  ASSERT_EQ(Game::PelletOtakara::mgr->getLiveCount(), 1);
  Game::Pellet* crown = Game::PelletOtakara::mgr->getObject(Game::PelletOtakara::mgr->getStart());
  ASSERT_NE(crown, nullptr);
  EXPECT_STREQ(crown->getConfigName(), "crown");
  ASSERT_NE(crown->mModel, nullptr);
  EXPECT_EQ(crown->mModel->mModel->getModelData(), Game::PelletOtakara::mgr->getModelData(1));
  EXPECT_FLOAT_EQ(crown->getPosition().x, 40.0f);
  EXPECT_FLOAT_EQ(crown->getPosition().z, -25.0f);
  // Placed by its generator: its shadow texture, twice p_radius wide,
  // fades in.
  ASSERT_NE(crown->mTextureCaster, nullptr);
  EXPECT_FLOAT_EQ(crown->mTextureCaster->mSphere.mRadius, 12.0f);
  EXPECT_EQ(crown->mTextureCaster->mState, TexCaster::Caster::kFadingIn);
}

// The texture casters live with the float memory and draw in the direct
// step of each viewport.
TEST_F(SectionTest, TheTextureCastersComeWithTheFloorAndDrawInTheDirectStep) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  ASSERT_NE(TexCaster::mgr, nullptr);
  EXPECT_EQ(TexCaster::mgr->mTextureCount, 1);
  Graphics graphics;
  auto drawsOfDirect = [&] {
    q2d_test::DecodedVX vx;
    const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
    EXPECT_TRUE(vx.run([&] { section->doDirectDraw(graphics, nullptr); }));
    return vx.draws().size() + vx.renderer().merged_draws() - before;
  };
  EXPECT_EQ(drawsOfDirect(), 0u) << "no casters yet";
  TexCaster::Caster* caster = TexCaster::mgr->makeCaster(Sys::Sphere(Vector3f(0.0f, 0.0f, 0.0f), 10.0f), 0.5f);
  caster->show();
  EXPECT_EQ(drawsOfDirect(), 1u);
  section->clearFloatMemory();
  EXPECT_EQ(TexCaster::mgr, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

// A scene of a given type that notes when its own port is set.

// With the HUD hidden, each play scene draws only its own steps (nothing
// during a cut scene) instead of the screen manager's draw; other scenes,
// or the switch off, draw as ever.
TEST_F(SectionTest, TheHiddenHudLeavesPlayScenesTheirOwnDrawOnly) {
  TestSection* section = make<TestSection>();
  section->init();
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  ASSERT_NE(screens, nullptr);
  ASSERT_NE(screens->getScreenMgr(), nullptr);
  Game::MoviePlayer* movie = Game::moviePlayer;
  ASSERT_NE(movie, nullptr);
  const struct {
    std::uint32_t type;
    bool hidden;
    bool moviePlays;
    bool sceneOnly;
  } cases[] = {
      {10000, true, false, true}, {10001, true, false, true},  {10002, true, false, true},
      {10020, true, false, true}, {10023, true, false, true},  {10000, true, true, false},
      {10003, true, false, false}, {10000, false, false, false},
  };
  for (const auto& c : cases) {
    PortScene scene(c.type);
    screens->getScreenMgr()->mScene = &scene;
    Game::hudHidden = c.hidden;
    movie->mFlags = c.moviePlays ? Game::MoviePlayer::kActive : 0;
    trace().clear();
    section->draw2DScreens(*section->mGraphics);
    EXPECT_EQ(traced("2ddraw scene only"), c.sceneOnly) << c.type << " hidden " << c.hidden << ": " << joined();
    EXPECT_EQ(traced("scene port"), c.sceneOnly) << c.type << " hidden " << c.hidden;
    screens->getScreenMgr()->mScene = nullptr;
  }
  movie->mFlags = 0;
  Game::hudHidden = false;
  EXPECT_EQ(panics_.only(), "");
}

// The cameras' input lock is simulation state: a frame's draw leaves it,
// and a soft-paused tick renews it, whichever runs first in a frame.
TEST_F(SectionTest, OnlyTheTickRenewsTheCamerasInputLockWhilePaused) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  ASSERT_NE(Game::cameraMgr, nullptr);
  ASSERT_EQ(Game::cameraMgr->getCamera(0), section->mPlayCameras[0]);
  ASSERT_EQ(Game::cameraMgr->getCamera(1), section->mPlayCameras[1]);
  for (Game::PlayCamera* camera : section->mPlayCameras) camera->mControllerEnabled = 0;
  Game::gameSystem->setPause(true, "test", 0);
  section->doDraw(*section->mGraphics);
  for (Game::PlayCamera* camera : section->mPlayCameras) EXPECT_EQ(camera->mControllerEnabled, 0) << "the draw";
  section->doUpdate();
  for (Game::PlayCamera* camera : section->mPlayCameras) EXPECT_EQ(camera->mControllerEnabled, 1) << "the tick";
  EXPECT_EQ(panics_.only(), "");
}

// A frame draws the cut-scene player's loading screen right after the world,
// the 2D screens, the treasure close-up over them with the appraisal text
// over it, and the cut scene's messages last; the movie pause leaves the
// cut-scene layers out.
TEST_F(SectionTest, AFrameDrawsTheCutScenesLoadingScreenAfterTheWorldAndItsMessagesLast) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  ASSERT_NE(Game::moviePlayer, nullptr);
  // A creature on show in the close-up.
  world_test::TestCreature shown;
  section->mAppraisalCreature = &shown;
  for (const bool paused : {false, true}) {
    Game::gameSystem->setMoviePause(paused, "test");
    trace().clear();
    section->doDraw(*section->mGraphics);
    std::vector<std::string> layers;
    for (const std::string& line : trace()) {
      if (line == "_draw3D_" || line == "2ddraw" || line == "movie screen layer" || line == "movie 2d layer" ||
          line == "zoom view" || line == "2d overlay") {
        layers.push_back(line);
      }
    }
    const std::vector<std::string> expected =
        paused ? std::vector<std::string>{"_draw3D_", "2ddraw", "zoom view", "2d overlay"}
               : std::vector<std::string>{"_draw3D_", "movie screen layer", "2ddraw", "zoom view", "2d overlay",
                                          "movie 2d layer"};
    EXPECT_EQ(layers, expected) << "paused " << paused << ":\n" << joined();
  }
  Game::gameSystem->setMoviePause(false, "test");
  section->mAppraisalCreature = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace draw_order {

// Decodes what the VX interface wrote so far into the emulated state (the
// recording renderer keeps the commands in order).
void decodePending() {
  vesper::vx::flush();
  const std::uint8_t* data = vesper::vx::fifo::buffer_data();
  const std::uint32_t size = vesper::vx::fifo::write_position();
  std::vector<std::uint8_t> bytes(data, data + size);
  vesper::vx::fifo::clear_buffer();
  std::uint32_t pos = 0;
  while (pos < size) {
    const auto r = vesper::vx::cmd::decode_commands(bytes.data() + pos, size - pos);
    if (r.error || r.consumed == 0) break;
    pos += r.consumed;
  }
}

// A packet that marks the stream with its buffer's name and whether the
// fog is on where the buffer draws.
struct MarkPacket : public Q3DPacket {
  std::string mName;
  void draw() override {
    decodePending();
    const bool fog = (vesper::vx::state().fog.type & 7u) != 0;
    vesper::vx::insert_debug_marker((mName + (fog ? " fog" : "")).c_str());
  }
};

}  // namespace draw_order

// The 3D pass as the VX stream shows it: per visible viewport its view,
// the opaque and translucent buffers in their order with the fog off for
// buffers 1, 8 and 4, the shadows after the direct step, the frame
// capture after buffer 7 unless a capture is already asked for or taken
// by another texture; then the post direct step of both viewports, and
// every buffer empty again.
TEST_F(SectionTest, EachViewportDrawsTheBuffersInTheirOrderWithTheFogAndCaptureBetween) {
  TestSection* section = make<TestSection>();
  section->init();
  section->setupFloatMemory();
  Graphics& graphics = *section->mGraphics;
  ASSERT_NE(section->mLightMgr, nullptr);
  section->setSplit(true);
  for (int i = 0; i < 2; ++i) {
    Viewport* viewport = graphics.getViewport(i);
    ASSERT_NE(viewport, nullptr);
    ASSERT_TRUE(viewport->isVisible()) << i;
    viewport->updateCamera();
  }
  draw_order::MarkPacket packets[2][Game::BaseGameSection::kDrawBufferCount];
  auto enterAll = [&] {
    for (int set = 0; set < 2; ++set) {
      for (int b = 0; b < Game::BaseGameSection::kDrawBufferCount; ++b) {
        draw_order::MarkPacket& packet = packets[set][b];
        packet.mName = (set == 0 ? "o" : "x") + std::to_string(b);
        packet.mNext = nullptr;
        Sys::DrawBuffers* buffers = set == 0 ? section->mOpaBuffers : section->mXluBuffers;
        buffers->get(b)->mBuffer->mBuffer[0] = &packet;
      }
    }
  };
  auto recorded = [&] {
    std::vector<std::string> out;
    q2d_test::DecodedVX vx;
    enterAll();
    std::size_t before = 0;
    for (const auto& pass : vx.renderer().passes()) before += pass.commands.size();
    EXPECT_TRUE(vx.run([&] { section->draw3D(graphics); }));
    // Viewport changes (the renderer keeps a change only), buffer marks,
    // frame copies and debug groups by name (what they hold left out).
    int depth = 0;
    std::size_t index = 0;
    for (const auto& pass : vx.renderer().passes()) {
      for (const auto& command : pass.commands) {
        if (index++ < before) continue;
        using Kind = vesper::gfx::null::Command::Kind;
        if (command.kind == Kind::push_group && depth++ == 0) out.push_back("[" + command.label + "]");
        if (command.kind == Kind::pop_group) --depth;
        if (depth > 0) continue;
        if (command.kind == Kind::marker) out.push_back(command.label);
        if (command.kind == Kind::set_viewport) out.push_back("vp" + std::to_string(static_cast<int>(command.viewport[1])));
        if (command.kind == Kind::tex_copy) out.push_back("copy");
      }
    }
    return out;
  };
  const std::string top = "vp" + std::to_string(static_cast<int>(graphics.getViewport(0)->mActual.y0));
  const std::string bottom = "vp" + std::to_string(static_cast<int>(graphics.getViewport(1)->mActual.y0));
  ASSERT_NE(top, bottom);
  auto viewportPass = [](const std::string& vp, bool capture) {
    std::vector<std::string> pass = {vp,       "o6 fog", "o2 fog", "o9 fog", "o3 fog",   "o0 fog",
                                     "x3 fog", "x0 fog", "o1",     "x1",     "[shadow]", "o7 fog", "x7 fog"};
    if (capture) pass.push_back("copy");
    for (const char* rest : {"o8", "x8", "o4", "x4", "x2 fog"}) pass.push_back(rest);
    return pass;
  };
  const struct {
    std::uint8_t flags;
    bool extraTexture;
    bool capture;
  } cases[] = {{0, false, true}, {1, false, false}, {2, false, false}, {0, true, false}};
  QUTTexture extra;
  for (const auto& c : cases) {
    section->mCaptureFlags = c.flags;
    section->mExtraCaptureTexture = c.extraTexture ? &extra : nullptr;
    std::vector<std::string> expected = viewportPass(top, c.capture);
    for (const std::string& line : viewportPass(bottom, c.capture)) expected.push_back(line);
    // Each view's particles in its own rectangle, then each view's post
    // direct step.
    for (const std::string& step : {top, bottom, top, bottom}) expected.push_back(step);
    EXPECT_EQ(recorded(), expected) << "flags " << int(c.flags) << " extra " << c.extraTexture;
    for (int b = 0; b < Game::BaseGameSection::kDrawBufferCount; ++b) {
      EXPECT_EQ(section->mOpaBuffers->get(b)->mBuffer->mBuffer[0], nullptr) << "emptied after the pass " << b;
    }
  }
  section->mExtraCaptureTexture = nullptr;
  section->mCaptureFlags = 0;
  EXPECT_EQ(panics_.only(), "");
}
