// The nests' sounds through their own sound object: a start with a set-up
// sounds with that set-up as its own distance curve, one without keeps its
// category's, a nest without a sound object stays silent, and the ship's
// ambient loop swells with the game scene and, started every frame of
// play, stays one sound.
#include <gtest/gtest.h>

#include <cstdint>

#include "Game/GameSystem.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Quarto/QAI/QAIObject.h"
#include "Quarto/QAI/QAISe.h"
#include "TSM/ObjBase.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "plugProjectFaldrinU/SoundObjectFixture.h"
#include "support/game_boot_files.h"
#include "support/sound_disc.h"

namespace {

// Starts sounds on nests and inspects the handles that their sound objects then hold. The ids
// below serve twice: discFiles() enters them in the disc's sound table, and playing() looks a
// started sound up by the same id, so a new id has to be added to both the constants and that
// list. Nests come from nest() and are freed in TearDown(), while the scene's frame counter, the
// play data and the game system are set by the tests that depend on them.
constexpr std::uint32_t kBreathSe = 8212;
constexpr std::uint32_t kDeliverySe = 14341;
constexpr std::uint32_t kPodAmbientSe = 12356;
// The ship opening and closing, the golden ship's and the plain one's.
constexpr std::uint32_t kGoldenOpenSe = 14383;
constexpr std::uint32_t kOpenSe = 14390;
constexpr std::uint32_t kGoldenCloseSe = 14382;
constexpr std::uint32_t kCloseSe = 14389;

class OnyonSound : public sound_test::SoundObjectsTest {
 protected:
  // The boot disc with the nests' ids in its sound table.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    test_support::SoundDiscChanges changes;
    changes.effects = {kBreathSe,      kDeliverySe, kPodAmbientSe,  Game::Onyon::kShipAmbientSe,
                       Game::Onyon::kGoldenShipAmbientSe, kGoldenOpenSe, kOpenSe, kGoldenCloseSe, kCloseSe};
    auto files = test_support::sound_scene_files();
    for (auto& file : test_support::sound_disc_files(changes)) {
      // Takes just the sound table from the changed disc; the other files stay those of the sound
      // scene.
      if (file.first == "/AudioRes/TSound.aaf") files.push_back(file);
    }
    return test_support::game_boot_files_with(files);
  }
  // Play's sound scene.
  TSM::Scene_Objects* makeScene(const TSGame::SceneInfo& info) override {
    return new TSM::Scene_Game(255, info.clone());
  }
  // Each sound object goes before its nest, and both before the base teardown. A silent nest has a
  // null pointer here, which delete ignores.
  void TearDown() override {
    for (Game::Onyon* nest : nests_) {
      delete static_cast<TSM::Creature*>(nest->mSoundObj);
      nest->mSoundObj = nullptr;
      delete nest;
    }
    nests_.clear();
    sound_test::SoundObjectsTest::TearDown();
  }
  // The nest is listed at once so that TearDown() frees it. Its kind and place are set before
  // postConstruct(), which makes the sound object; without that call the nest has none.
  Game::Onyon* nest(int kind, bool withSoundObject = true) {
    auto* onyon = new Game::Onyon();
    nests_.push_back(onyon);
    onyon->setKind(kind);
    onyon->setPosition(Vector3f(40.0f, 0.0f, -120.0f), false);
    onyon->mLod = 0x1C;
    if (withSoundObject) onyon->postConstruct();
    return onyon;
  }
  // Null covers a nest without a sound object, an id with no slot and a sound of another type, so
  // callers check it before they use the handle.
  static TSM::SeSound* playing(Game::Onyon* onyon, std::uint32_t id) {
    auto* object = static_cast<TSM::CreatureObj*>(onyon->mSoundObj);
    QAISound** slot = object != nullptr ? object->getHolder()->findSlotById(id) : nullptr;
    return slot != nullptr ? dynamic_cast<TSM::SeSound*>(*slot) : nullptr;
  }

  std::vector<Game::Onyon*> nests_;
};

TEST_F(OnyonSound, ANestsSoundTakesItsSetUpAsItsOwnCurveAndOneWithoutKeepsTheCategorys) {
  Game::Onyon* silent = nest(Game::Onyon::kRed, false);
  ASSERT_EQ(silent->mSoundObj, nullptr);
  silent->startSound(static_cast<int>(kBreathSe), nullptr);
  EXPECT_EQ(playing(silent, kBreathSe), nullptr) << "a nest without its sound object is silent";

  Game::Onyon* onyon = nest(Game::Onyon::kRed);
  ASSERT_NE(onyon->mSoundObj, nullptr) << "the item base makes it with the object list";
  // The five values all differ, so two fields copied into each other's place would show.
  const Game::NestSoundSetup breath{0.9f, 200.0f, 0.2f, 400.0f, 35.0f};
  onyon->startSound(static_cast<int>(kBreathSe), &breath);
  TSM::SeSound* handle = playing(onyon, kBreathSe);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->mCustomCurve, 1);
  EXPECT_FLOAT_EQ(handle->mCurve.mVolume, 0.9f);
  EXPECT_FLOAT_EQ(handle->mCurve.mNearDistance, 200.0f);
  EXPECT_FLOAT_EQ(handle->mCurve.mNearVolume, 0.2f);
  EXPECT_FLOAT_EQ(handle->mCurve.mFarDistance, 400.0f);
  EXPECT_FLOAT_EQ(handle->mCurve.mMode7Near, 35.0f);
  EXPECT_EQ(handle->mObject, onyon->mSoundObj);

  // Started on the same object while the first sound is still held, so this also shows that the
  // earlier set-up does not carry over.
  onyon->startSound(static_cast<int>(kDeliverySe), nullptr);
  TSM::SeSound* plain = playing(onyon, kDeliverySe);
  ASSERT_NE(plain, nullptr) << "the second slot";
  EXPECT_EQ(plain->mCustomCurve, 0);
}

TEST_F(OnyonSound, TheShipsAmbientLoopSwellsWithTheGameSceneFromAQuarterToFull) {
  const Game::NestSoundSetup ambient{1.0f, 300.0f, 0.5f, 1000.0f, 0.0f};
  struct Case {
    std::uint32_t frames;
    float volume;
  };
  // The volume is 0.25 + 0.75 * frames / 390, held at 1 from frame 390 on. For example, 130 frames
  // give 0.25 + 0.25 = 0.5, 389 is the last step below full, and 5000 checks the cap.
  const Case cases[] = {{0, 0.25f}, {130, 0.5f}, {195, 0.625f}, {389, 0.25f + 0.75f * 389.0f / 390.0f},
                        {390, 1.0f}, {5000, 1.0f}};
  for (const std::uint32_t id : {Game::Onyon::kShipAmbientSe, Game::Onyon::kGoldenShipAmbientSe}) {
    Game::Onyon* ship = nest(Game::Onyon::kShipKind);
    for (const Case& c : cases) {
      // Set before the start, because the start is what applies the scene's age to the volume.
      scene_->mFrameCounter = c.frames;
      ship->startSound(static_cast<int>(id), &ambient);
      TSM::SeSound* handle = playing(ship, id);
      ASSERT_NE(handle, nullptr) << id;
      EXPECT_NEAR(handle->move(QAISe::kVolume, 0).target, c.volume, 1e-6f) << id << " after " << c.frames;
    }
  }
  // The pod's loop keeps its own volume.
  Game::Onyon* pod = nest(Game::Onyon::kPodKind);
  // At frame 0 the ship's loop would be at a quarter, so full volume here shows that the pod does
  // not swell.
  scene_->mFrameCounter = 0;
  pod->startSound(static_cast<int>(kPodAmbientSe), &ambient);
  ASSERT_NE(playing(pod, kPodAmbientSe), nullptr);
  EXPECT_FLOAT_EQ(playing(pod, kPodAmbientSe)->move(QAISe::kVolume, 0).target, 1.0f);
}

TEST_F(OnyonSound, TheShipOpensAndClosesWithTheGoldenShipsSoundsOnlyWhenItIsGolden) {
  Game::PlayData play;
  Game::playData = &play;
  struct Case {
    bool golden;
    std::uint32_t open, close, other;
  };
  // The last id is the opening sound of the other form, which must stay silent.
  for (const Case& c : {Case{false, kOpenSe, kCloseSe, kGoldenOpenSe}, Case{true, kGoldenOpenSe, kGoldenCloseSe, kOpenSe}}) {
    play.mGoldenShip = c.golden;
    Game::Onyon* ship = nest(Game::Onyon::kShipKind);
    // The check has a side effect: it answers no, but sets the closed ship opening and starts the
    // sound tested next.
    EXPECT_FALSE(ship->isIntakeReady()) << "a closed ship starts opening";
    EXPECT_NE(playing(ship, c.open), nullptr) << c.golden;
    EXPECT_EQ(playing(ship, c.other), nullptr) << c.golden;
    ship->mShipState = Game::Onyon::kHolding;
    // The hold was entered directly, without a delivery; 3.5 seconds is past its limit of 3, so
    // one update begins the closing.
    ship->doItemUpdate(3.5f);
    ASSERT_EQ(ship->mShipState, Game::Onyon::kClosing);
    EXPECT_NE(playing(ship, c.close), nullptr) << c.golden;
  }
  // The play data is local to the test, so the global must let go of it before it is destroyed.
  Game::playData = nullptr;
}

// The ambient loop is asked for on every frame the play has started: the
// same sound plays on, nothing new is started beside it.
TEST_F(OnyonSound, TheShipsAmbientLoopAskedForEveryFrameOfPlayIsOneSound) {
  Game::gameSystem = new Game::GameSystem(nullptr);
  Game::gameSystem->init();
  Game::Onyon* ship = nest(Game::Onyon::kShipKind);
  auto* object = static_cast<TSM::CreatureObj*>(ship->mSoundObj);
  ASSERT_NE(object, nullptr);
  for (int frame = 0; frame < 10; ++frame) ship->doAnimation();
  EXPECT_EQ(object->countLiveHandles(), 0) << "nothing before the play starts";
  Game::gameSystem->setFlag(Game::GameSystem::kPlayStarted);
  ship->doAnimation();
  TSM::SeSound* loop = playing(ship, Game::Onyon::kShipAmbientSe);
  ASSERT_NE(loop, nullptr);
  for (int frame = 0; frame < 120; ++frame) ship->doAnimation();
  // The same handle shows that the loop was not replaced, and the count of one shows that no
  // second sound runs beside it; neither check proves both.
  EXPECT_EQ(playing(ship, Game::Onyon::kShipAmbientSe), loop);
  EXPECT_EQ(object->countLiveHandles(), 1);
  delete Game::gameSystem;
  Game::gameSystem = nullptr;
}

}  // namespace
