// The farms' sound through the game's path: an in-game sound scene hands
// the farm manager its sound while a map with farms is loaded and takes it
// back when it goes; a fully broken rock near the active captain starts
// the growth sound, which stops when the captain walks off; only a rock
// whose sound object is near the active captain is heard.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/Farm.h"
#include "Game/ItemRock.h"
#include "Game/Navi.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/FarmSe.h"
#include "TSM/SceneMgr.h"
#include "plugProjectArvellU/VtxModelDouble.h"
#include "plugProjectFaldrinU/SoundFixture.h"
#include "support/sound_disc.h"
#include "sysVTU/Controller.h"

namespace {

// One farm: a strip of three coloured vertices around x = 1000.
vtx_test::ModelDouble farmModel() {
  vtx_test::ModelDouble m;
  m.positions = {{900, 0, 0}, {1000, 0, 0}, {1100, 0, 0}};
  for (int i = 0; i < 3; ++i) m.colours.insert(m.colours.end(), {10, 20, 30, 40});
  vtx_test::Shape shape;
  shape.desc = {{9, 3}, {11, 3}};
  std::vector<std::uint8_t> list;
  vtx_test::command(list, 0x98, {{0, 0}, {1, 1}, {2, 2}});
  list.push_back(0);
  shape.lists.push_back(list);
  m.shapes.push_back(shape);
  return m;
}

class FarmSound : public sound_test::SoundAudioTest {
 protected:
  // The usual disc with the growth sound in the sound table.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    auto files = SoundAudioTest::discFiles();
    test_support::SoundDiscChanges changes;
    changes.effects = {TSM::FarmSe::kSoundId};
    for (auto& file : test_support::sound_disc_files(changes)) {
      if (file.first != "/AudioRes/TSound.aaf") continue;
      for (auto& f : files) {
        if (f.first == file.first) f.second = file.second;
      }
    }
    return files;
  }
  void SetUp() override {
    SoundAudioTest::SetUp();
    objects_ = new TSM::ObjMgr();
    navis_ = new Game::NaviMgr();
    model_ = farmModel();
    farms_ = new Game::Farm::FarmMgr(2);
    farms_->createFarm(&model_);
    Game::Farm::farmMgr = farms_;
  }
  void TearDown() override {
    delete scene_;
    Game::Farm::farmMgr = nullptr;
    delete farms_;
    delete navis_;
    delete objects_;
    SoundAudioTest::TearDown();
  }
  // The above-ground scene of area 2, made as the section makes it.
  TSM::Scene_Game* makeScene() {
    auto* info = new TSGame::SceneInfo();
    info->mKind = 2;
    const float box[6] = {0.0f, 0.0f, -500.0f, 2000.0f, 50.0f, 500.0f};
    for (int i = 0; i < 6; ++i) info->mMapBox[i] = box[i];
    return static_cast<TSM::Scene_Game*>(scenes()->newSceneObj(255, info));
  }
  // The captain under control holds a pad.
  Game::Navi* captain(Controller& pad) {
    Game::Navi* navi = navis_->birth(0);
    navi->mController = &pad;
    return navi;
  }

  TSM::ObjMgr* objects_ = nullptr;
  Game::NaviMgr* navis_ = nullptr;
  vtx_test::ModelDouble model_;
  Game::Farm::FarmMgr* farms_ = nullptr;
  TSM::Scene_Game* scene_ = nullptr;
};

TEST_F(FarmSound, ABrokenRockNearTheCaptainSoundsTheGrowthUntilTheCaptainLeaves) {
  scene_ = makeScene();
  ASSERT_NE(scene_, nullptr);
  ASSERT_NE(scene_->mFarmSe, nullptr);
  EXPECT_EQ(farms_->mSoundController, scene_->mFarmSe) << "the scene hands the farms their sound";

  Game::ItemRock::Item rock;
  rock.postConstruct();
  // Placed, the rock stands on the farm.
  rock.setPosition(Vector3f(1000.0f, 0.0f, 0.0f), false);
  ASSERT_NE(rock.mFarmObstacle, nullptr);
  Controller pad(-1);
  Game::Navi* navi = captain(pad);
  navi->mPosition = Vector3f(1100.0f, 0.0f, 50.0f);

  TSM::FarmSe& sound = *scene_->mFarmSe;
  farms_->doAnimation();
  EXPECT_EQ(sound.mHandles[0], nullptr) << "an intact rock is silent";
  rock.setBreakStage(4, 4);
  farms_->doAnimation();
  ASSERT_NE(sound.mHandles[0], nullptr) << "fully broken, heard";
  EXPECT_EQ(sound.mHandles[0]->mSoundId, TSM::FarmSe::kSoundId);
  QAISound* first = sound.mHandles[0];
  farms_->doAnimation();
  EXPECT_EQ(sound.mHandles[0], first) << "kept, not started again";

  navi->mPosition = Vector3f(1000.0f, 0.0f, 400.0f);
  farms_->doAnimation();
  EXPECT_FALSE(sound.mPlaying[0]) << "out of hearing";
  EXPECT_EQ(sound.mHandles[0], nullptr) << "stopped";

  delete scene_;
  scene_ = nullptr;
  EXPECT_EQ(farms_->mSoundController, nullptr) << "taken back with the scene";
}

TEST_F(FarmSound, TheActiveCaptainHearsARockWhoseSoundObjectIsNear) {
  Game::ItemRock::Item rock;
  rock.postConstruct();
  // Placed, the rock stands on the farm.
  rock.setPosition(Vector3f(1000.0f, 0.0f, 0.0f), false);
  ASSERT_NE(rock.mFarmObstacle, nullptr);
  EXPECT_FALSE(farms_->hearsObstacle(*rock.mFarmObstacle)) << "no active captain";
  Controller pad(-1);
  Game::Navi* navi = captain(pad);
  // Near: every axis within 300 and one within 150.
  const struct {
    Vector3f at;
    bool hears;
  } cases[] = {{{1250.0f, 0.0f, 200.0f}, true},
               {{1000.0f, 0.0f, 320.0f}, false},
               {{1160.0f, 160.0f, 160.0f}, false},
               {{1160.0f, 140.0f, 290.0f}, true}};
  for (const auto& c : cases) {
    navi->mPosition = c.at;
    EXPECT_EQ(farms_->hearsObstacle(*rock.mFarmObstacle), c.hears) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
  Game::ItemRock::Item silent;
  silent.setPosition(Vector3f(1000.0f, 0.0f, 0.0f), false);
  navi->mPosition = Vector3f(1000.0f, 0.0f, 0.0f);
  EXPECT_FALSE(farms_->hearsObstacle(*silent.mFarmObstacle)) << "no sound object";
}

}  // namespace
