// File: tests/plugProjectGorvathU/FamilyFixture.h
//
// The enemy families' test world: a flat floor, a tuff manager and the
// captains as prey, the game's 1/30 s tick, and the families' models on
// the disc (a stand-in model per family folder whose joints carry the
// family's names). A manager made here gets an animation list of test
// motions: each motion's frame count and key events come from a line of
// the list text, as "enemyAnimMgr.txt" gives them.
#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Game/CreatureStick.h"
#include "Game/GameSystem.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DDisplayListObj.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/StreamFixtures.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace enemy_test {

struct TestMotion : Q3DAnmTransform {
  TestMotion() = default;
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

// An animation list and its motions; frames[i] is motion i's length.
// A kind's texture file: a 32-byte header of a 4 x 4 I4 image (its data
// at `dataOffset`, no palette) and its data, 64 bytes all of one fill.
inline std::vector<std::uint8_t> skinFile(std::uint8_t fill, std::uint8_t dataOffset = 32) {
  std::vector<std::uint8_t> file(64, fill);
  const std::uint8_t header[32] = {0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 1, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, dataOffset};
  std::copy(std::begin(header), std::end(header), file.begin());
  return file;
}

// A texture file of a 4 x 4 C4 image with a 16-entry palette: the header,
// the image at `imageOffset` and the palette at `paletteOffset`, in 96 bytes.
inline std::vector<std::uint8_t> palettedSkinFile(std::uint32_t imageOffset, std::uint32_t paletteOffset) {
  std::vector<std::uint8_t> file = skinFile(0x44);
  file.resize(96, 0x44);
  file[0] = 8;  // C4
  file[8] = 1;  // with a palette
  file[10] = 0;
  file[11] = 16;
  for (int i = 0; i < 4; ++i) {
    file[12 + i] = static_cast<std::uint8_t>(paletteOffset >> (24 - 8 * i));
    file[28 + i] = static_cast<std::uint8_t>(imageOffset >> (24 - 8 * i));
  }
  return file;
}

// A texture image as a kind's texture file holds it (`skinFile`), in the
// kit's heap as a loaded file is (the header's offsets are 32-bit).
inline std::uint8_t* textureImage(std::uint8_t fill) {
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(64, 32, nullptr));
  const std::vector<std::uint8_t> file = skinFile(fill);
  std::copy(file.begin(), file.end(), image);
  return image;
}

// Runs the enemy's carcass updates for its gauge delay and revival time
// and ten frames more (`gaugeDelay` and `reviveTime` in seconds), taking
// the carcass away at `carriedAt` seconds unless that is negative, and
// stopping once a carcass left alone is gone (the revival ends it: the
// section runs it no more). Whether the enemy's life gauge showed two
// frames past the delay.
inline bool runCarcass(Game::EnemyBase* enemy, Game::Creature* carcass, float carriedAt, float gaugeDelay,
                       float reviveTime) {
  const int total = static_cast<int>((gaugeDelay + reviveTime) * 30.0f) + 10;
  bool shown = false;
  for (int i = 0; i < total; ++i) {
    if (carriedAt >= 0.0f && i == static_cast<int>(carriedAt * 30.0f)) carcass->kill(nullptr);
    enemy->doUpdateCarcass();
    if (carriedAt < 0.0f && !carcass->isAlive()) break;
    if (i == static_cast<int>(gaugeDelay * 30.0f) + 2 && Game::lifeGaugeMgr != nullptr) {
      shown = Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(enemy));
    }
  }
  return shown;
}

// What the enemy's model recorded into its first shape packet's
// difference list (empty without one).
inline std::vector<std::uint8_t> firstShapeDiffList(Game::EnemyBase* enemy) {
  Q3DShapePacket* packet = enemy->mModel->mModel->getShapePacket(0);
  Q3DDisplayListObj* list = packet != nullptr ? packet->mDisplayList : nullptr;
  if (list == nullptr) return {};
  const std::uint8_t* at = list->getDisplayList(0);
  return std::vector<std::uint8_t>(at, at + list->getCapacity());
}

struct MotionSet {
  MotionSet(const std::string& list, std::vector<int> frames) : reader(list), motions(frames.size()) {
    mgr.read(reader.stream());
    int i = 0;
    for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr; info = info->getNextInfo(), ++i) {
      motions[i].mFrameMax = static_cast<std::int16_t>(frames[i]);
      info->mAnm = &motions[i];
    }
  }
  common_test::TextReader reader;
  SysShape::AnimMgr mgr;
  std::vector<TestMotion> motions;
};

class FamilyTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    makeGameSystem();
    Game::Stickers::createStorage();
    Game::tuffMgr = new Game::TuffMgr();
    Game::tuffMgr->allocTuffs(16);
    Game::naviMgr = new Game::NaviMgr();
    sys->mDeltaTime = 1.0f / 30.0f;
    flatMap();
  }
  void TearDown() override {
    forgetMotions();
    // Tuffs and captains stuck to an enemy come off it first: the enemies
    // are killed after they are gone and would walk their stickers.
    if (Game::tuffMgr != nullptr) {
      for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
        if (Game::tuffMgr->isLive(i) && Game::tuffMgr->mArray[i].isStickTo()) Game::tuffMgr->mArray[i].endStick();
      }
    }
    if (Game::naviMgr != nullptr) {
      for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
        Game::Navi* navi = Game::naviMgr->getAt(i);
        if (navi != nullptr && navi->isStickTo()) navi->endStick();
      }
    }
    delete Game::tuffMgr;
    Game::tuffMgr = nullptr;
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    Game::Stickers::destroyStorage();
    EnemyServiceTest::TearDown();
  }

  // A model archive holding the writer's model.
  static std::vector<std::uint8_t> modelFile(const test_support::Q3DModelWriter& writer) {
    return test_support::RarcWriter("model").add("enemy.bmd", writer.build()).build();
  }
  // A model archive whose joints have these names (joint i sits i units
  // along x from the root).
  static std::vector<std::uint8_t> modelArchive(const std::vector<std::string>& joints,
                                                const std::string& material = std::string()) {
    test_support::Q3DModelWriter model;
    model.joints = static_cast<std::uint16_t>(joints.size());
    model.joint_names = joints;
    if (!material.empty()) {
      model.material_names = {material};
      // Two stages: a block that keeps its colour registers.
      model.tev_stages = 2;
    }
    test_support::RarcWriter writer("model");
    writer.add("enemy.bmd", model.build());
    return writer.build();
  }
  // The disc with the families' models (folder, joints); a folder named
  // in `materials` gets a model whose one material has that name. `extra`
  // files (path, bytes) join them.
  void insertModels(const std::vector<std::pair<std::string, std::vector<std::string>>>& models,
                    const std::vector<std::pair<std::string, std::string>>& materials = {},
                    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra = {}) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = std::move(extra);
    for (const auto& [folder, joints] : models) {
      std::string material;
      for (const auto& [f, m] : materials) {
        if (f == folder) material = m;
      }
      files.emplace_back("/enemy/data/" + folder + "/model.szs", modelArchive(joints, material));
    }
    kit().insertDisc(files);
  }
  // The manager of `count` objects of the type, made by the factory.
  Game::EnemyMgrBase* make(int type, int count) {
    general()->addEnemyNum(type, static_cast<std::uint8_t>(count), nullptr);
    general()->allocateEnemys(0, -1);
    return general()->getEnemyMgr(type);
  }
  // The enemies' heap released and the general manager gone, with the
  // managers it held (a later general() makes a new one).
  void dropEnemies() {
    forgetMotions();
    general()->releaseHeap();
    delete general_;
    general_ = nullptr;
    Game::generalEnemyMgr = nullptr;
  }
  // The animated managers' objects let go of the test motions.
  void forgetMotions() {
    for (Game::EnemyMgrBase* mgr : animated_) {
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->setAnimMgr(nullptr);
    }
    animated_.clear();
  }
  // Gives the manager and its objects the motions.
  void animate(Game::EnemyMgrBase* mgr, MotionSet& motions) {
    mgr->mAnimMgr = &motions.mgr;
    for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->setAnimMgr(&motions.mgr);
    animated_.push_back(mgr);
  }
  // A born, initialised enemy that is never culled.
  Game::EnemyBase* bearAt(int type, const Vector3f& at, float faceDir = 0.0f) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mFaceDir = faceDir;
    Game::EnemyBase* enemy = general()->birth(type, arg);
    if (enemy == nullptr) return nullptr;
    enemy->init(nullptr);
    enemy->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return enemy;
  }
  // One tick of the section's enemy passes.
  void tick() {
    general()->doAnimation();
    general()->doSimulation(sys->mDeltaTime);
  }
  // Ticks until the enemy's family state is `id` (at most n ticks); the
  // ticks taken, or -1.
  int tickUntil(Game::EnemyBase* enemy, int id, int n = 600) {
    for (int i = 1; i <= n; ++i) {
      tick();
      if (enemy->getCurrStateID() == id) return i;
    }
    return -1;
  }
  Game::Tuff* tuff(const Vector3f& at, int colour = 1) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg init;
    t->init(&init);
    t->setPosition(at, false);
    t->setAlive(true);
    t->mColourKind = static_cast<std::uint8_t>(colour);
    return t;
  }
  Game::Navi* captain(int index, const Vector3f& at) {
    Game::Navi* n = Game::naviMgr->getAt(index);
    if (n == nullptr) n = Game::naviMgr->birth(index);
    n->setPosition(at, false);
    n->setAlive(true);
    return n;
  }
  std::vector<Game::EnemyMgrBase*> animated_;
};

}  // namespace enemy_test
