// The pellet kinds' files as a floor loads them: the used treasures' models
// and collision parts from their archives and the kind's texts archive,
// the region's pellet folder, the stops for missing files, the number
// pellets' pool of models and a parked treasure keeping its model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Game/CollPart.h"
#include "Game/PelletMgr.h"
#include "Game/PlayData.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DMatBlock.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DPacket.h"
#include "Quarto/Q3D/Q3DTevBlock.h"
#include "Quarto/Q3D/Q3DTexMtx.h"
#include "Quarto/Q3D/Q3DTexture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Quarto/QKernel/QKRFileLoader.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "plugProjectArvellU/PelletSectionFixture.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/pellet_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/GameConfig.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "sysVTU/ModelMgr.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;
using world_test::WorldTest;
using DiscFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

constexpr const char* kFolder = "/user/Tresh/Pellet/us/";

void readList(int kind, const std::string& text) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\n');
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  PelletList::Mgr::sInstance->mLists[kind].read(stream);
}

std::vector<std::uint8_t> model(const std::vector<std::string>& materials) {
  test_support::Q3DModelWriter writer;
  writer.material_names = materials;
  writer.material_entries = static_cast<int>(materials.size());
  return writer.build();
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The treasures: "crown" (its archive, a model drawn in the second mode,
// a collision text), "plain" (no model), "ring" (a model no floor uses)
// and "lost" (an archive without its model).
DiscFiles treasureDisc() {
  DiscFiles files = {
      {test_support::kPelletTextsPath, test_support::pellet_texts_archive()},
      {test_support::kItemTextsPath, test_support::item_texts_archive()},
      {test_support::kOtakaraTextsPath,
       test_support::RarcWriter("otakara_texts")
           .add("crown/coll.txt", bytesOf("1 10.0 root s___ 0.0 0.0 0.0 -1 0\n  0 3.5 rhnd ____ 1.0 2.0 3.0 0 7\n"))
           .build()},
      {std::string(kFolder) + "crown.szs", test_support::RarcWriter("crown").add("crown.bmd", model({"gold", "gem"})).build()},
      {std::string(kFolder) + "ring.szs", test_support::RarcWriter("ring").add("ring.bmd", model({"band"})).build()},
      {std::string(kFolder) + "lost.szs", test_support::RarcWriter("lost").add("other.bmd", model({"x"})).build()},
  };
  return files;
}

class PelletResourcesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    readList(0, test_support::number_pellet_configs());
    readList(3,
             "4 name crown archive crown.szs bmd crown.bmd colltree coll.txt code 2 radius 9 min 1 max 2 end "
             "name plain archive null bmd null radius 7 min 1 max 1 end "
             "name ring archive ring.szs bmd ring.bmd radius 5 min 1 max 1 end "
             "name lost archive lost.szs bmd lost.bmd radius 5 min 1 max 1 end");
    play_ = new PlayData();
    playData = play_;
  }
  void TearDown() override {
    PelletBirthBuffer::clear();
    delete pellets_;
    pelletMgr = nullptr;
    delete play_;
    playData = nullptr;
    PelletList::clear();
    WorldTest::TearDown();
  }
  // The pellet manager with the treasures of `used` marked for the floor.
  void setUp(std::initializer_list<int> used) {
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    for (int index : used) PelletOtakara::mgr->setUse(index);
    pellets_->setupResources();
  }
  Pellet* treasure(const char* name) {
    PelletInitArg arg;
    arg.mListKind = 3;
    arg.mConfigName = name;
    return pellets_->birth(arg);
  }

  PelletMgr* pellets_ = nullptr;
  PlayData* play_ = nullptr;
};

TEST_F(PelletResourcesTest, AUsedTreasureHasItsModelAndCollisionPartsAndAnUnusedOrModelessOneNone) {
  kit().insertDisc(treasureDisc());
  setUp({0, 1});
  ASSERT_EQ(panics_.only(), "");
  Q3DModelData* crown = PelletOtakara::mgr->getModelData(0);
  ASSERT_NE(crown, nullptr);
  EXPECT_EQ(PelletOtakara::mgr->getModelData(1), nullptr) << "\"bmd\" null: no model";
  EXPECT_EQ(PelletOtakara::mgr->getModelData(2), nullptr) << "not used by the floor";
  // Code bit 1: every material in the second draw mode.
  Q3DMaterialTable& materials = crown->getMaterialTable();
  ASSERT_EQ(materials.getMaterialNum(), 2);
  for (std::uint16_t i = 0; i < 2; ++i) EXPECT_EQ(materials.getMaterialNodePointer(i)->mMode & 0xF000u, 0x2000u);
  ASSERT_NE(PelletOtakara::mgr->getCollFactory(0), nullptr) << "from \"crown/coll.txt\" of the texts archive";
  EXPECT_EQ(QKRFileLoader::findResource("coll.txt", nullptr), nullptr) << "without animations the texts archive goes";

  Pellet* withModel = treasure("crown");
  ASSERT_NE(withModel, nullptr);
  ASSERT_NE(withModel->mModel, nullptr);
  EXPECT_FLOAT_EQ(withModel->mCellRadius, 2.0f * withModel->mModel->getRoughBoundRadius());
  ASSERT_NE(withModel->mCollTree, nullptr);
  ASSERT_NE(withModel->mCollTree->mPart, nullptr);
  EXPECT_FLOAT_EQ(withModel->mCollTree->mPart->mRadius, 10.0f) << "the factory's root, not a sphere of \"radius\"";
  ASSERT_NE(withModel->mCollTree->mPart->getChild(), nullptr);

  Pellet* without = treasure("plain");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->mModel, nullptr);
  EXPECT_EQ(without->mCollTree, nullptr);
  EXPECT_FLOAT_EQ(without->mCellRadius, 7.0f) << "the config's radius";
  EXPECT_EQ(panics_.only(), "");

  // Reset with the floor: the treasures forget their files and flags.
  pellets_->resetMgrs();
  EXPECT_EQ(PelletOtakara::mgr->getModelData(0), nullptr);
  EXPECT_EQ(PelletOtakara::mgr->getCollFactory(0), nullptr);
  EXPECT_FALSE(PelletOtakara::mgr->isUse(0));
}

TEST_F(PelletResourcesTest, MissingFilesStopTheGameWithTheirMessages) {
  struct Case {
    const char* what;
    const char* leftOut;  // a disc file not written ("" none)
    std::initializer_list<int> used;
    const char* treasure;  // born after the setup (null none)
    const char* message;
  } cases[] = {
      {"no texts archive for a used config's collision file", test_support::kOtakaraTextsPath, {0}, nullptr,
       "/user/Tresh/Pellet/us/otakara_texts.szs: not found !\n"},
      {"no texts archive, and no used config reads one", test_support::kOtakaraTextsPath, {1, 2}, nullptr, ""},
      {"the named archive is not on the disc", "/user/Tresh/Pellet/us/crown.szs", {0}, nullptr, "archive not found\n"},
      {"the archive lacks the model", "", {3}, nullptr, "lost.bmd : is not foun !\n"},
      {"a model that was never loaded", "", {}, "ring", "bpmgr:no modelData!2\n"},
  };
  for (const Case& c : cases) {
    DiscFiles files;
    for (auto& file : treasureDisc()) {
      if (file.first != c.leftOut) files.push_back(std::move(file));
    }
    kit().insertDisc(files);
    panics_.messages().clear();
    setUp(c.used);
    if (c.treasure != nullptr) treasure(c.treasure);
    EXPECT_EQ(panics_.only(), c.message) << c.what;
    delete pellets_;
    pellets_ = nullptr;
    pelletMgr = nullptr;
  }
}

TEST_F(PelletResourcesTest, TheFruitAndCarcassesLoadEveryConfigFromTheFolder) {
  readList(2, "2 name apple archive apple.szs bmd apple.bmd radius 6 end name pear archive pear.szs bmd pear.bmd end");
  readList(1, "1 name body archive body.szs bmd body.bmd end");
  DiscFiles files = treasureDisc();
  files.emplace_back(std::string(kFolder) + "apple.szs", test_support::RarcWriter("apple").add("apple.bmd", model({"skin"})).build());
  files.emplace_back(std::string(kFolder) + "body.szs", test_support::RarcWriter("body").add("body.bmd", model({"b"})).build());
  kit().insertDisc(files);
  setUp({});
  // No use flags: every config; "pear" has no archive on the disc and its
  // model is nowhere.
  EXPECT_EQ(panics_.only(), "meck ** pear.bmd : is not foun !\n");
  EXPECT_NE(PelletFruit::mgr->getModelData(0), nullptr);
  EXPECT_NE(PelletCarcass::mgr->getModelData(0), nullptr);
  // A carcass is drawn as the body it was: never a model of its own.
  EXPECT_EQ(PelletCarcass::mgr->createModel(0, 0), nullptr);
}

TEST_F(PelletResourcesTest, ThePelletFolderFollowsTheRegion) {
  const struct {
    int region;
    const char* folder;
  } cases[] = {{0, "/user/Tresh/Pellet/us/"},  {1, "/user/Tresh/Pellet/pal/"}, {2, "/user/Tresh/Pellet/pal/"},
               {3, ""},                        {4, "/user/Tresh/Pellet/pal/"}, {5, "/user/Tresh/Pellet/jpn/"},
               {6, "/user/Tresh/Pellet/pal/"}, {7, ""}};
  char folder[64];
  for (const auto& c : cases) {
    BasePelletMgr::makeFolder(c.region, folder, sizeof folder);
    EXPECT_STREQ(folder, c.folder) << "region " << c.region;
  }
  const int multiLang = GameConfig::parms.mPelletMultiLang.mData;
  GameConfig::parms.mPelletMultiLang.mData = 0;
  BasePelletMgr::makeFolder(5, folder, sizeof folder);
  EXPECT_STREQ(folder, "user/Arvell/pellet/") << "one folder for every region";
  GameConfig::parms.mPelletMultiLang.mData = multiLang;
}

TEST_F(PelletResourcesTest, NumberPelletsTakeTheirModelsFromAPoolSlotEachAndAParkedTreasureKeepsItsModel) {
  readList(0,
           "4 name number1 archive num.szs bmd num1.bmd radius 4 min 1 max 1 end "
           "name number5 archive num.szs bmd num5.bmd min 1 max 1 end "
           "name number10 archive num.szs bmd num10.bmd min 1 max 1 end "
           "name number20 archive num.szs bmd num20.bmd min 1 max 1 end");
  DiscFiles files = treasureDisc();
  files.emplace_back(std::string(kFolder) + "num.szs", test_support::RarcWriter("num")
                                                           .add("num1.bmd", model({"bpel1"}))
                                                           .add("num5.bmd", model({"bpel1", "x"}))
                                                           .add("num10.bmd", model({"bpel1"}))
                                                           .add("num20.bmd", model({"bpel1"}))
                                                           .build());
  kit().insertDisc(files);
  setUp({0});
  ASSERT_EQ(panics_.only(), "");
  ModelMgr* pool = PelletNumber::mgr->mModelMgr;
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->mInstanceCount, 64);
  EXPECT_EQ(pool->mFlags, 0x80000u);
  PelletNumberInitArg five(5, 1);
  Pellet* number = pellets_->birth(five);
  ASSERT_NE(number, nullptr);
  ASSERT_NE(number->mModel, nullptr);
  EXPECT_EQ(number->mModel->mModel->getModelData(), PelletNumber::mgr->getModelData(1));
  QKRSolidHeap* slot = pool->mHeaps[number->mObjectIndex];
  auto* at = reinterpret_cast<char*>(number->mModel);
  EXPECT_TRUE(at >= slot->getStartAddr() && at < slot->getEndAddr()) << "built in the solid heap of its slot";

  // A treasure the floor's enemies drop is born and parked while the floor
  // loads; taken back, it keeps that model.
  PelletInitArg drop;
  drop.mListKind = 3;
  drop.mConfigName = "crown";
  PelletBirthBuffer::addBuffer(drop);
  PelletBirthBuffer::birthAll();
  Pellet* parked = PelletOtakara::mgr->getObject(0);
  ASSERT_EQ(PelletOtakara::mgr->getObjectState(parked), 101);
  SysShape::Model* made = parked->mModel;
  ASSERT_NE(made, nullptr);
  PelletInitArg again;
  again.mListKind = 3;
  again.mConfigName = "crown";
  again.mReuseParked = 1;
  EXPECT_EQ(pellets_->birth(again), parked);
  EXPECT_EQ(parked->mModel, made);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

std::vector<std::uint8_t> texturedModel(const std::vector<std::string>& materials, const std::vector<std::string>& textures) {
  test_support::Q3DModelWriter writer;
  writer.material_names = materials;
  writer.material_entries = static_cast<int>(materials.size());
  writer.textures = true;
  writer.texture_names = textures;
  return writer.build();
}

TEST_F(PelletResourcesTest, AnIndirectTreasureFindsItsMaterialAndTheLastFrameBufferTexture) {
  readList(3,
           "4 name glass archive glass.szs bmd glass.bmd indirect yes radius 5 min 1 max 1 end "
           "name dull archive dull.szs bmd dull.bmd indirect yes radius 5 min 1 max 1 end "
           "name half archive glass.szs bmd glass.bmd indirect use radius 5 min 1 max 1 end "
           "name flat archive glass.szs bmd glass.bmd radius 5 min 1 max 1 end");
  DiscFiles files = treasureDisc();
  files.emplace_back(std::string(kFolder) + "glass.szs",
                     test_support::RarcWriter("glass")
                         .add("glass.bmd", texturedModel({"gold", "indirect_tex", "rim"}, {"fbtex", "sky", "fbtex", "rim"}))
                         .build());
  files.emplace_back(std::string(kFolder) + "dull.szs",
                     test_support::RarcWriter("dull").add("dull.bmd", texturedModel({"gold"}, {"sky", "rim"})).build());
  kit().insertDisc(files);
  setUp({0, 1, 2, 3});
  ASSERT_EQ(panics_.only(), "");
  // Each treasure is born into pool slot 0 after the one before it died,
  // so "dull" finds the index "glass" left there.
  const struct {
    const char* name;
    int material;  // index of the expected material in the model data, -1 none
    std::uint16_t fbtex;
  } cases[] = {{"glass", 1, 2}, {"dull", -1, 2}, {"half", -1, 0xFFFF}, {"glass", 1, 2}, {"flat", -1, 0xFFFF}};
  for (const auto& c : cases) {
    auto* pellet = static_cast<PelletOtakara::Object*>(treasure(c.name));
    ASSERT_NE(pellet, nullptr) << c.name;
    ASSERT_EQ(pellet->mObjectIndex, 0) << c.name;
    ASSERT_NE(pellet->mModel, nullptr) << c.name;
    Q3DMaterialTable& materials = pellet->mModel->mModel->getModelData()->getMaterialTable();
    Q3DMaterial* expected = c.material >= 0 ? materials.getMaterialNodePointer(static_cast<std::uint16_t>(c.material)) : nullptr;
    if (c.material >= 0) {
      ASSERT_NE(expected, nullptr) << c.name;
    }
    EXPECT_EQ(pellet->mIndirectMaterial, expected) << c.name;
    EXPECT_EQ(pellet->mFbTexIndex, c.fbtex) << c.name;
    pellet->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

TEST_F(PelletResourcesTest, EachKindsCollisionTreesTakeTheirPartsFromItsPoolAndAKillGivesThemBack) {
  kit().insertDisc(treasureDisc());
  setUp({0, 2});
  ASSERT_EQ(panics_.only(), "");
  const struct {
    BasePelletMgr* mgr;
    int parts;
  } pools[] = {{PelletNumber::mgr, 128}, {PelletCarcass::mgr, 128}, {PelletFruit::mgr, 128},
               {PelletOtakara::mgr, 256}, {PelletItem::mgr, 128}};
  for (const auto& pool : pools) {
    ASSERT_NE(pool.mgr->mCollPartMgr, nullptr) << pool.mgr->getMgrName();
    EXPECT_EQ(pool.mgr->mCollPartMgr->getCapacity(), pool.parts) << pool.mgr->getMgrName();
    EXPECT_EQ(pool.mgr->mCollPartMgr->getFreeCount(), pool.parts) << pool.mgr->getMgrName();
  }
  CollPartMgr& parts = *PelletOtakara::mgr->mCollPartMgr;
  // The crown's factory has a root and a child; the ring one sphere.
  Pellet* crown = treasure("crown");
  Pellet* ring = treasure("ring");
  ASSERT_NE(crown, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(parts.getFreeCount(), 256 - 3);
  ASSERT_NE(ring->mCollTree->mPart, nullptr);
  EXPECT_FLOAT_EQ(ring->mCollTree->mPart->mRadius, 5.0f);
  crown->kill(nullptr);
  EXPECT_EQ(crown->mCollTree->mPart, nullptr) << "released with the kill";
  EXPECT_EQ(parts.getFreeCount(), 256 - 1);
  // Born again in the same place: the same two parts, the ring's untouched.
  Pellet* again = treasure("crown");
  ASSERT_EQ(again, crown);
  EXPECT_EQ(parts.getFreeCount(), 256 - 3);
  ASSERT_NE(again->mCollTree->mPart->getChild(), nullptr);
  EXPECT_FLOAT_EQ(ring->mCollTree->mPart->mRadius, 5.0f);
  EXPECT_EQ(ring->mCollTree->mPart->getParent(), nullptr);
  // A reset frees every part and the trees forget theirs.
  pellets_->resetMgrs();
  EXPECT_EQ(parts.getFreeCount(), 256);
  EXPECT_EQ(ring->mCollTree->mPart, nullptr);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// A body carried as a pellet (an enemy's carcass): the pellet's one
// collision sphere of "p_radius" sits on the body's shape, at the joint
// and offset the body names, from the carcasses' pool.
struct Body : public PelletView {
  SysShape::Model* viewGetShape() override { return mShape; }
  int viewGetCollTreeJointIndex() override { return mJoint; }
  Vector3f viewGetCollTreeOffset() override { return Vector3f(1.5f, -2.0f, 3.0f); }
  SysShape::Model* mShape = nullptr;
  int mJoint = 0;
};

TEST_F(PelletResourcesTest, ACarriedBodysSphereSitsOnItsShapeAtTheJointAndOffsetItNames) {
  readList(1, "1 name body radius 9 p_radius 6.5 height 8 min 1 max 2 end");
  kit().insertDisc(treasureDisc());
  setUp({0});
  ASSERT_EQ(panics_.only(), "");
  // The crown's model stands for the body (its one joint).
  Q3DModelData* data = PelletOtakara::mgr->getModelData(0);
  ASSERT_NE(data, nullptr);
  SysShape::Model shape(data, 0, 1);
  Body body;
  body.mShape = &shape;
  PelletInitArg arg;
  arg.mListKind = PelletList::kCarcass;
  arg.mConfigName = "body";
  arg.mView = &body;
  Pellet* carcass = pellets_->birth(arg);
  ASSERT_NE(carcass, nullptr);
  EXPECT_EQ(carcass->mModel, nullptr) << "drawn as the body";
  ASSERT_NE(carcass->mCollTree, nullptr);
  CollPart* part = carcass->mCollTree->mPart;
  ASSERT_NE(part, nullptr);
  EXPECT_FLOAT_EQ(part->mRadius, 6.5f) << "p_radius, not radius";
  EXPECT_EQ(part->mModel, &shape);
  EXPECT_EQ(part->mJointIndex, 0);
  EXPECT_EQ(part->mOffset, Vector3f(1.5f, -2.0f, 3.0f));
  EXPECT_EQ(PelletCarcass::mgr->mCollPartMgr->getFreeCount(), 127);
  carcass->kill(nullptr);
  EXPECT_EQ(PelletCarcass::mgr->mCollPartMgr->getFreeCount(), 128);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

// A treasure with "num_pmotions" 2 and an animation list: its own animator
// holds animation 0 on the root; a second one over the same list plays
// animation 1 on the joint "pmotion", two advances a frame.
TEST_F(PelletResourcesTest, ATreasuresExtraJointAnimationDrivesItsPmotionJointOncePerMotion) {
  readList(3, "1 name lamp archive lamp.szs bmd lamp.bmd animmgr anim.txt num_pmotions 2 radius 5 min 1 max 1 end");
  test_support::Q3DModelWriter lamp;
  lamp.joints = 2;
  lamp.joint_names = {"root", "pmotion"};
  DiscFiles files = treasureDisc();
  for (auto& file : files) {
    if (file.first == test_support::kOtakaraTextsPath) {
      file.second = test_support::RarcWriter("otakara_texts")
                        .add("lamp/anim.txt", bytesOf("2\nidle a.bck 15 2 -1\nswing b.bck 20 2 -1\n"))
                        .add("a.bck", test_support::sample_animation("bck1", 30))
                        .add("b.bck", test_support::sample_animation("bck1", 40))
                        .build();
    }
  }
  files.emplace_back(std::string(kFolder) + "lamp.szs", test_support::RarcWriter("lamp")
                                                          .add("lamp.bmd", lamp.build())
                                                          .build());
  kit().insertDisc(files);
  setUp({0});
  ASSERT_EQ(panics_.only(), "");
  ASSERT_NE(PelletOtakara::mgr->getAnimMgr(0), nullptr);
  // The animations play their files where the texts archive holds them.
  EXPECT_NE(QKRFileLoader::findResource("a.bck", nullptr), nullptr) << "the texts archive stays mounted";
  Pellet* pellet = treasure("lamp");
  ASSERT_NE(pellet, nullptr);
  ASSERT_NE(pellet->mModel, nullptr);
  EXPECT_EQ(pellet->mPMotionCount, 2);
  EXPECT_EQ(pellet->mPMotionAnimator.mMgr, pellet->mAnimator.mMgr);
  ASSERT_NE(pellet->mAnimator.mCurrentAnim, nullptr);
  ASSERT_NE(pellet->mPMotionAnimator.mCurrentAnim, nullptr);
  EXPECT_EQ(pellet->mAnimator.mCurrentAnim->mId, 0);
  EXPECT_EQ(pellet->mPMotionAnimator.mCurrentAnim->mId, 1);
  pellet->doAnimation();
  EXPECT_FLOAT_EQ(pellet->mPMotionAnimator.mFrame, 2.0f * 30.0f * sys->mDeltaTime);
  EXPECT_FLOAT_EQ(pellet->mAnimator.mFrame, 0.0f) << "held until it is carried";
  SysShape::Joint* joint = pellet->mModel->getJoint("pmotion");
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->mKitJoint->mMtxCalc, pellet->mPMotionAnimator.getCalc());
  EXPECT_EQ(pellet->mModel->mJoints[0].mKitJoint->mMtxCalc, pellet->mAnimator.getCalc());
  EXPECT_EQ(panics_.only(), "");
}

// Lifted, a pellet plays its carry animation from the start at 30 frames
// a second; put down, the animation runs out to its end and starts again
// there, held at its first frame while the pellet lies, playing on when it
// was lifted meanwhile (without being restarted by that lift).
TEST_F(PelletResourcesTest, TheCarryAnimationPlaysWhileLiftedAndAPutDownPelletFreezesAtItsStart) {
  readList(3, "1 name lamp archive lamp.szs bmd lamp.bmd animmgr anim.txt radius 5 min 1 max 1 end");
  DiscFiles files = treasureDisc();
  for (auto& file : files) {
    if (file.first == test_support::kOtakaraTextsPath) {
      file.second = test_support::RarcWriter("otakara_texts")
                        .add("lamp/anim.txt", bytesOf("1\nidle a.bck 15 2 -1\n"))
                        .add("a.bck", test_support::sample_animation("bck1", 12))
                        .build();
    }
  }
  test_support::Q3DModelWriter lamp;
  files.emplace_back(std::string(kFolder) + "lamp.szs",
                     test_support::RarcWriter("lamp").add("lamp.bmd", lamp.build()).build());
  kit().insertDisc(files);
  setUp({0});
  Pellet* pellet = treasure("lamp");
  ASSERT_NE(pellet, nullptr);
  ASSERT_NE(pellet->mAnimator.mMgr, nullptr);
  const float step = 30.0f * sys->mDeltaTime;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) pellet->doAnimation();
  };
  // One carrier holds it up (its minimum).
  pellet->mCarriersByColour[1] = 1;
  pellet->startCarryMotion();
  EXPECT_FLOAT_EQ(pellet->mAnimSpeed, step);
  frames(4);
  EXPECT_FLOAT_EQ(pellet->mAnimator.mFrame, 4.0f * step) << "half a frame each frame of play";
  // Put down: it plays on to the end (no loop) and freezes at the start.
  pellet->endCarryMotion(false);
  EXPECT_NE(pellet->mAnimator.mFlags & SysShape::Animator::kLoopsDisabled, 0);
  frames(30);
  EXPECT_FLOAT_EQ(pellet->mAnimator.mFrame, 0.0f);
  EXPECT_FLOAT_EQ(pellet->mAnimSpeed, 0.0f);
  frames(10);
  EXPECT_FLOAT_EQ(pellet->mAnimator.mFrame, 0.0f) << "held while it lies";
  // Lifted again and put down at once, then lifted while it runs out: the
  // lift does not restart it, and at its end it starts again playing.
  pellet->startCarryMotion();
  frames(2);
  pellet->endCarryMotion(false);
  frames(2);
  pellet->startCarryMotion();
  EXPECT_FLOAT_EQ(pellet->mAnimator.mFrame, 4.0f * step) << "not restarted by the lift";
  frames(30);
  EXPECT_FLOAT_EQ(pellet->mAnimSpeed, step);
  EXPECT_GT(pellet->mAnimator.mFrame, 0.0f) << "playing again from its start";
  EXPECT_LT(pellet->mAnimator.mFrame, 12.0f);
  EXPECT_EQ(panics_.only(), "");
}

// The carried captain's body ("tobbo") plays its animation at 30 frames
// a second in the picture book; other pellets, and the captain elsewhere,
// hold theirs until something plays it.
TEST_F(PelletResourcesTest, ThePictureBookPlaysTheCarriedCaptainsAnimation) {
  readList(3,
           "2 name lamp archive lamp.szs bmd lamp.bmd animmgr anim.txt radius 5 min 1 max 1 end "
           "name tobbo archive lamp.szs bmd lamp.bmd animmgr anim.txt radius 5 min 1 max 1 end");
  const std::vector<std::uint8_t> list = bytesOf("1\nidle a.bck 15 2 -1\n");
  DiscFiles files = treasureDisc();
  for (auto& file : files) {
    if (file.first == test_support::kOtakaraTextsPath) {
      file.second = test_support::RarcWriter("otakara_texts")
                        .add("lamp/anim.txt", list)
                        .add("tobbo/anim.txt", list)
                        .add("a.bck", test_support::sample_animation("bck1", 30))
                        .build();
    }
  }
  test_support::Q3DModelWriter lamp;
  files.emplace_back(std::string(kFolder) + "lamp.szs",
                     test_support::RarcWriter("lamp").add("lamp.bmd", lamp.build()).build());
  kit().insertDisc(files);
  setUp({0, 1});
  ASSERT_EQ(panics_.only(), "");
  ASSERT_NE(PelletOtakara::mgr->getAnimMgr(1), nullptr);
  const struct {
    int mode;
    const char* name;
    float speed;
  } cases[] = {{kModePictureBook, "tobbo", 30.0f}, {kModePictureBook, "lamp", 0.0f}, {kModeStory, "tobbo", 0.0f}};
  for (const auto& c : cases) {
    gameSystem->mMode = static_cast<GameMode>(c.mode);
    Pellet* pellet = treasure(c.name);
    ASSERT_NE(pellet, nullptr) << c.name;
    EXPECT_FLOAT_EQ(pellet->mAnimSpeed, c.speed) << c.name << " in mode " << c.mode;
  }
  gameSystem->mMode = kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::vector<std::uint8_t> coloured(const std::vector<std::string>& materials, std::uint8_t texGens) {
  test_support::Q3DModelWriter writer;
  writer.material_names = materials;
  writer.material_entries = static_cast<int>(materials.size());
  writer.shapes = static_cast<std::uint16_t>(materials.size());
  // Shape i drawn with material i, both under joint 0.
  writer.script = {{0x10, 0}, {1, 0}};
  for (std::uint16_t i = 0; i < writer.shapes; ++i) {
    writer.script.insert(writer.script.end(), {{0x11, i}, {1, 0}, {0x12, i}, {2, 0}});
  }
  writer.script.insert(writer.script.end(), {{2, 0}, {0, 0}});
  writer.textures = true;
  writer.tex_gen_count = texGens;
  return writer.build();
}

// Number pellets and fruit rewrite their material colour every frame: the
// number pellet's "bpel1" (here the second material), the fruit's first
// material; only the number pool's models get texture matrices on their
// shape packets first.
TEST_F(PelletResourcesTest, EachDrawColoursItsKindsMaterialAndOnlyNumberModelsHaveTextureMatrices) {
  readList(0,
           "4 name number1 archive num.szs bmd num.bmd radius 4 min 1 max 1 end "
           "name number5 archive num.szs bmd num.bmd min 1 max 1 end "
           "name number10 archive num.szs bmd num.bmd min 1 max 1 end "
           "name number20 archive num.szs bmd num.bmd min 1 max 1 end");
  readList(2, "1 name fruit_a archive fruit.szs bmd fruit.bmd radius 4 min 1 max 1 end");
  DiscFiles files = treasureDisc();
  files.emplace_back(std::string(kFolder) + "num.szs",
                     test_support::RarcWriter("num").add("num.bmd", coloured({"rim", "bpel1"}, 2)).build());
  files.emplace_back(std::string(kFolder) + "fruit.szs",
                     test_support::RarcWriter("fruit").add("fruit.bmd", coloured({"skin", "leaf"}, 2)).build());
  kit().insertDisc(files);
  setUp({});
  ASSERT_EQ(panics_.only(), "");
  const struct {
    int kind;
    int colour;
    int material;  // the one coloured; the other keeps its colour
    PelletColour colourWanted;
    bool texMatrices;
  } cases[] = {
      {PelletList::kNumber, 0, 1, {0, 51, 255, 255}, true},   {PelletList::kNumber, 1, 1, {251, 17, 0, 255}, true},
      {PelletList::kNumber, 2, 1, {255, 220, 52, 255}, true}, {PelletList::kFruit, 0, 0, {192, 68, 68, 255}, false},
      {PelletList::kFruit, 1, 0, {92, 68, 116, 255}, false},  {PelletList::kFruit, 2, 0, {150, 110, 0, 255}, false},
      {PelletList::kFruit, 3, 0, {20, 0, 40, 255}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " colour " + std::to_string(c.colour));
    PelletInitArg arg;
    arg.mListKind = c.kind;
    arg.mConfigName = c.kind == PelletList::kNumber ? "number1" : "fruit_a";
    arg.mColour = static_cast<std::int16_t>(c.colour);
    Pellet* pellet = pellets_->birth(arg);
    ASSERT_NE(pellet, nullptr);
    ASSERT_TRUE(pellet->mModel != nullptr && pellet->mModel->mModel != nullptr);
    Q3DModel* model = pellet->mModel->mModel;
    Q3DMaterialTable& materials = model->getModelData()->getMaterialTable();
    ASSERT_EQ(materials.getMaterialNum(), 2);
    const Q3DColorS10 before = *materials.getMaterialNodePointer(static_cast<std::uint16_t>(1 - c.material))
                                    ->mTevBlock->getTevColor(0);
    pellet->mLod |= 0x04;
    pellet->doEntry();
    const Q3DColorS10* got = materials.getMaterialNodePointer(static_cast<std::uint16_t>(c.material))->mTevBlock->getTevColor(0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ((PelletColour{got->r, got->g, got->b, got->a}), c.colourWanted);
    const Q3DColorS10* other =
        materials.getMaterialNodePointer(static_cast<std::uint16_t>(1 - c.material))->mTevBlock->getTevColor(0);
    EXPECT_TRUE(other->r == before.r && other->g == before.g && other->b == before.b && other->a == before.a);
    for (std::uint16_t i = 0; i < 2; ++i) {
      Q3DShapePacket* packet = model->getShapePacket(i);
      ASSERT_NE(packet, nullptr);
      EXPECT_EQ(packet->mTexMtxObj != nullptr, c.texMatrices) << "shape " << i;
      if (packet->mTexMtxObj != nullptr) {
        EXPECT_EQ(packet->mTexMtxObj->mCount, 2) << "as many as the material generates";
      }
    }
    pellet->kill(nullptr);
  }
  EXPECT_EQ(panics_.only(), "");
}

// A treasure that shows the picture behind it is entered in draw buffer 8
// and gets the frame-buffer copy as its "fbtex" texture, the copy's
// offsets moved so that they still reach the copy's image; while the
// appraisal shows it, or without "indirect" "yes", it is entered where it
// is; in the versus and two-player modes the copy is left alone.
TEST_F(PelletResourcesTest, AnIndirectTreasureIsEnteredInItsOwnBufferAndShowsTheFrameBufferCopy) {
  readList(3,
           "2 name glass archive glass.szs bmd glass.bmd indirect yes radius 5 min 1 max 1 end "
           "name flat archive flat.szs bmd flat.bmd radius 5 min 1 max 1 end");
  DiscFiles files = treasureDisc();
  files.emplace_back(std::string(kFolder) + "glass.szs",
                     test_support::RarcWriter("glass")
                         .add("glass.bmd", texturedModel({"gold", "indirect_tex"}, {"sky", "fbtex"}))
                         .build());
  files.emplace_back(std::string(kFolder) + "flat.szs",
                     test_support::RarcWriter("flat")
                         .add("flat.bmd", texturedModel({"gold", "indirect_tex"}, {"sky", "fbtex"}))
                         .build());
  kit().insertDisc(files);
  setUp({0, 1});
  ASSERT_EQ(panics_.only(), "");
  pellet_test::SectionHolder section;
  // The copy: a 4 x 4 image right after its header, on the kit's heap as
  // the models are.
  auto* copyHeader = static_cast<std::uint8_t*>(QKRHeap::alloc(64, 32, nullptr));
  ASSERT_NE(copyHeader, nullptr);
  std::memset(copyHeader, 0, 64);
  copyHeader[0] = 4;
  copyHeader[3] = 4;
  copyHeader[5] = 4;
  copyHeader[24] = 1;
  copyHeader[31] = 32;
  QUTTexture copy;
  copy.storeImage(copyHeader, 0);
  gameSystem->mFrameBufferTexture = &copy;

  const struct {
    const char* name;
    std::uint32_t mode;
    bool shown;  // the appraisal's subject
    bool ownBuffer;
    bool swapped;
  } cases[] = {
      {"glass", kModeStory, false, true, true},   {"glass", kModeStory, true, false, true},
      {"flat", kModeStory, false, false, false},  {"glass", kModeVersus, false, true, false},
      {"glass", 3, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) + (c.shown ? " shown" : ""));
    gameSystem->mMode = c.mode;
    auto* pellet = static_cast<PelletOtakara::Object*>(treasure(c.name));
    ASSERT_NE(pellet, nullptr);
    Q3DModel* model = pellet->mModel->mModel;
    const std::uint8_t* entry = model->getModelData()->getMaterialTable().getTexture()->getImage(1);
    ASSERT_NE(entry, nullptr);
    std::vector<std::uint8_t> own(entry, entry + 32);
    section->mAppraisalCreature = c.shown ? pellet : nullptr;
    section->mBuffers.clear();
    pellet->mLod |= 0x04;
    {
      pellet_test::EntryCapture capture;
      pellet->doEntry();
      EXPECT_EQ(capture.models(), std::vector<const void*>{model}) << "entered once";
    }
    using Selected = std::vector<std::pair<int, std::size_t>>;
    EXPECT_EQ(section->mBuffers, c.ownBuffer ? (Selected{{8, 0}, {0, 1}}) : Selected{});
    if (c.swapped) {
      EXPECT_EQ(std::vector<std::uint8_t>(entry, entry + 12), std::vector<std::uint8_t>(copyHeader, copyHeader + 12));
      EXPECT_EQ(entry + static_cast<std::int32_t>(be32(entry + 28)), copyHeader + 32) << "the copy's image";
      EXPECT_EQ(entry + static_cast<std::int32_t>(be32(entry + 12)), copyHeader) << "the copy's palette offset 0";
    } else {
      EXPECT_EQ(std::vector<std::uint8_t>(entry, entry + 32), own);
    }
    // The next case starts from the model's own texture.
    std::memcpy(const_cast<std::uint8_t*>(entry), own.data(), 32);
    pellet->kill(nullptr);
  }
  // The current viewport's camera: its view with the depth row cleared
  // becomes the effect matrix of the indirect material's texture matrix 1.
  {
    gameSystem->mMode = kModeStory;
    auto* pellet = static_cast<PelletOtakara::Object*>(treasure("glass"));
    ASSERT_NE(pellet, nullptr);
    ASSERT_NE(pellet->mIndirectMaterial, nullptr);
    Q3DTexGenBlock* texGens = pellet->mIndirectMaterial->mTexGenBlock;
    ASSERT_NE(texGens, nullptr);
    Q3DTexMtx matrix;
    texGens->setTexMtx(1, &matrix);
    ASSERT_EQ(texGens->getTexMtx(1), &matrix);
    Matrix34 view;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) view.mMatrix[r][c] = static_cast<float>(10 * (r + 1) + c + 1);
    }
    Camera camera;
    camera.mViewMatrix = &view;
    Viewport viewport;
    viewport.setCamera(&camera);
    Graphics graphics;
    graphics.mCurrentViewport = &viewport;
    section->mGraphics = &graphics;
    pellet->mLod |= 0x04;
    pellet->doEntry();
    const float wanted[4][4] = {{11, 12, 13, 14}, {21, 22, 23, 24}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(matrix.mEffect[r][c], wanted[r][c]) << r << ", " << c;
    }
    section->mGraphics = nullptr;
    texGens->setTexMtx(1, nullptr);
    pellet->kill(nullptr);
  }

  // An image offset that, moved by the distance, no longer fits 32 bits
  // (towards the side the copy lies on): the model keeps its own texture.
  gameSystem->mMode = kModeStory;
  auto* pellet = static_cast<PelletOtakara::Object*>(treasure("glass"));
  ASSERT_NE(pellet, nullptr);
  const std::uint8_t* entry = pellet->mModel->mModel->getModelData()->getMaterialTable().getTexture()->getImage(1);
  const std::vector<std::uint8_t> own(entry, entry + 32);
  const std::uint32_t far = copyHeader > entry ? 0x7FFFFFF0u : 0x80000010u;
  for (int i = 0; i < 4; ++i) copyHeader[28 + i] = static_cast<std::uint8_t>(far >> (24 - 8 * i));
  pellet->mLod |= 0x04;
  pellet->doEntry();
  EXPECT_EQ(std::vector<std::uint8_t>(entry, entry + 32), own) << "too far for an offset";
  pellet->kill(nullptr);
  section->mAppraisalCreature = nullptr;
  gameSystem->mFrameBufferTexture = nullptr;
  QKRHeap::freeFromAnyHeap(copyHeader);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
