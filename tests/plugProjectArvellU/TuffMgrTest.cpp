// The tuff manager: its parameter file and resources, the birth rules,
// storing and losing tuffs, scattering them, and the leaves they show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/MapMgr.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TuffAI.h"
#include "Game/TuffContainer.h"
#include "TSM/Tuff.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ModelMgr.h"
#include "support/rarc_writer.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "support/q3d_model_writer.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace {

using namespace Game;

// Only the bounds and the height give answers here. The ray, trace and triangle queries do
// nothing, so a test on this map can check positions and floor heights but no collisions.
struct LevelMap : public MapMgr {
  // The first two values are the low corner and the last two the high one, so positions such as
  // 900 along x lie well inside.
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -10000.0f;
    rect[2] = rect[3] = 10000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  // A floor rising with x.
  float getHeight(const Vector3f& p) override { return p.x * 0.5f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

class TuffMgrTest : public tuff_test::TuffWorldTest {
 protected:
  // The tests point mapMgr at a map on their own stack, which is gone by the time this runs, so
  // the pointer is cleared before the base class tears down. Deleting a null manager does nothing,
  // so tests that made neither manager pass through as well.
  void TearDown() override {
    mapMgr = nullptr;
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = nullptr;
    delete ItemTuffhead::mgr;
    ItemTuffhead::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }
};

TEST_F(TuffMgrTest, TheParameterFileSetsTheFirstEntryOfAnIdOverTheReplacedDefaults) {
  // This reference is taken before the file is loaded and read again afterwards, so the test also
  // relies on the load filling the same parameter object in place.
  TuffParms& parms = *tuffs_->mParms;
  EXPECT_FLOAT_EQ(parms.mProperty.mFriction(), 0.1f);
  EXPECT_FLOAT_EQ(parms.mProperty.mWallReflection(), 0.5f);
  EXPECT_FLOAT_EQ(parms.mProperty.mFaceDirAdjust(), 0.8f);
  EXPECT_FLOAT_EQ(parms.mProperty.mAccel(), 0.14f);
  EXPECT_FLOAT_EQ(parms.mProperty.mBounceFactor(), 0.3f);
  EXPECT_STREQ(parms.mTuffParms.mP020.mComment, "つぼみ|運搬ボーナス");
  int entries = 0;
  // The parameters form a linked list through mNext. Adding or removing one in mTuffParms changes
  // this count.
  for (BaseParm* p = parms.mTuffParms.mHead; p != nullptr; p = p->mNext) ++entries;
  EXPECT_EQ(entries, 100);

  // The three blocks fill mProperty, mFakeTuffParms and mTuffParms in that order, and {_eof}
  // closes a block. No expectation reads zzzz; it stands between entries that are checked, to show
  // that reading carries on past it.
  kit().insertDisc({{"/user/Tresh/tuff/tuffParms.txt",
                     bytes("{\r\n\t{s000} 4 0.25\r\n\t{zzzz} 4 7\r\n\t{_eof}\r\n}\r\n"
                           "{\r\n\t{fp04} 4 120.0\r\n\t{fp05} 4 99.0\r\n\t{_eof}\r\n}\r\n"
                           "{\r\n\t{p000} 4 90.0\r\n\t{p062} 4 44\r\n\t{_eof}\r\n}\r\n")}});
  common_test::PanicCapture panics;
  // The disc holds the parameter file but no archive, so the load reports the archive once and the
  // parameters must still have been taken over.
  tuffs_->loadResources(1);
  EXPECT_EQ(panics.only(), "tuffs.szs not found !\n");
  EXPECT_FLOAT_EQ(parms.mProperty.mFriction(), 0.25f);
  // The file does not name this entry, so it must come through the load with its default, as mp001
  // does in the last block.
  EXPECT_FLOAT_EQ(parms.mProperty.mFaceDirAdjust(), 0.8f);
  auto& walk = parms.mFakeTuffParms;
  EXPECT_FLOAT_EQ(walk.mEscapeStart(), 120.0f) << "fp04 goes to the dash start";
  EXPECT_FLOAT_EQ(walk.mWalkMin(), 60.0f) << "the second fp04 keeps its default";
  EXPECT_FLOAT_EQ(walk.mWalkMax(), 99.0f);
  EXPECT_FLOAT_EQ(parms.mTuffParms.mp000(), 90.0f);
  EXPECT_EQ(parms.mTuffParms.mp062(), 44);
  EXPECT_FLOAT_EQ(parms.mTuffParms.mp001(), 120.0f);
}

TEST_F(TuffMgrTest, TheArchiveGivesSevenColourModelsFiveLeavesAndAHundredModelSlots) {
  test_support::Q3DModelWriter body;
  body.joint_names = {"root", "joint1", "joint2", "joint3", "joint4", "happajnt1", "happajnt3", "headjnt", "rhandjnt"};
  // The count is taken from the name list, so the two agree when a joint is added to the list.
  body.joints = static_cast<std::uint16_t>(body.joint_names.size());
  test_support::Q3DModelWriter leaf;
  test_support::RarcWriter archive("tuffs");
  for (const char* name : {"tuff_t2_blue", "tuff_t2_red", "tuff_t2_yellow", "tuff_t2_white", "tuff_t2_black",
                           "tuff_kovodizo", "tuff_ninjin"}) {
    archive.add(std::string("tuff_model/") + name + ".bmd", body.build());
  }
  for (const char* name : {"leaf", "bud", "flower", "bud_red", "flower_red"}) {
    archive.add(std::string("happa_model/") + name + ".bmd", leaf.build());
  }
  kit().insertDisc({{"/user/Arvell/tuff/tuffs.szs", archive.build()}});
  // A manager of its own is loaded instead of tuffs_, so the checks below see only what this load
  // put in.
  TuffMgr mgr;
  common_test::PanicCapture panics;
  mgr.loadResources(1);
  EXPECT_EQ(panics.only(), "") << "no parameter file is fine";
  ASSERT_NE(mgr.mArchive, nullptr);
  for (Q3DModelData* data : mgr.mColourModels) EXPECT_NE(data, nullptr);
  for (Q3DModelData* data : mgr.mLeafModels) EXPECT_NE(data, nullptr);
  ASSERT_NE(mgr.mModelMgr, nullptr);
  EXPECT_EQ(mgr.mModelMgr->mKindCount, 7);
  // There is one model kind for each of the seven colour models, and as many instances as the
  // birth limit of a hundred tuffs.
  EXPECT_EQ(mgr.mModelMgr->mInstanceCount, 100);
  EXPECT_EQ(mgr.mModelMgr->mFlags, 0x20000u);
}

TEST_F(TuffMgrTest, BirthsKeepTheLimitOfAHundredWithSproutsByMode) {
  // The sprouts come from this manager, so it has to exist before the loop that births five of
  // them. TearDown deletes it.
  ItemTuffhead::mgr = new ItemTuffhead::Mgr();
  for (int i = 0; i < 95; ++i) ASSERT_NE(born(1), nullptr);
  for (int i = 0; i < 5; ++i) ItemTuffhead::mgr->birth();
  EXPECT_EQ(tuffs_->birth(), nullptr) << "mode 0: 95 tuffs and 5 sprouts are the limit";
  // The mode is static and outlives the manager, which is why the test puts it back to 0 at its
  // end. Otherwise later tests would run under another birth rule.
  TuffMgr::sBirthMode = 1;
  EXPECT_NE(born(1), nullptr) << "mode 1 ignores the sprouts";
  EXPECT_EQ(tuffs_->getChildCount(), 96);

  // Mode 2 at 100 makes room by removing a colour-5 tuff following an
  // enemy, quietly.
  world_test::TestCreature enemy;
  // 96 tuffs are out at this point. These three make 99, and the follower below is the hundredth.
  for (int i = 0; i < 3; ++i) ASSERT_NE(born(1), nullptr);
  // Colour 0 is asked for, but with an enemy to follow the tuff comes out as kKovodizo, the kind
  // that mode 2 may remove.
  Tuff* follower = born(0, -1, &enemy);
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->mColourKind, Tuff::kKovodizo);
  EXPECT_TRUE(follower->isFollowingEnemy());
  EXPECT_FALSE(follower->isPlayerOwned());
  EXPECT_EQ(tuffs_->getChildCount(), 100);
  // Still mode 1: the sprouts do not count, yet the birth fails because a hundred tuffs are
  // already out.
  EXPECT_EQ(tuffs_->birth(), nullptr) << "a full array";
  TuffMgr::sBirthMode = 2;
  // The count is taken before the birth and compared after it, so sounds the follower made earlier
  // do not matter.
  const int deaths = follower->mSoundObject->countOf(10256);
  Tuff* tuff = tuffs_->birth();
  EXPECT_EQ(tuff, follower) << "the follower's slot is the new tuff's";
  EXPECT_EQ(follower->mSoundObject->countOf(10256), deaths) << "removed without dying";
  // One tuff left and one came in the same call, so the total stays at the limit.
  EXPECT_EQ(tuffs_->getChildCount(), 100);
  TuffMgr::sBirthMode = 0;
}

// At sunset a tuff near the map's base point or a nest is safe; others
// not in a formation are lost (deaths of causes 1 and 7) into the list.
TEST_F(TuffMgrTest, TuffsFarFromTheBasePointAndEveryNestAreLeftBehind) {
  LevelMap map;
  CourseInfo course;
  course.mStartTransform.makeT(Vector3f(-33.0f, 0.0f, 0.0f));  // base point at the origin
  map.mCourseInfo = &course;
  mapMgr = &map;
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* onyon = ItemOnyon::mgr->birth(Onyon::kOnyon, 1);
  onyon->setPosition(Vector3f(690.0f, 0.0f, 0.0f), false);
  struct Case {
    float x;
    int colour, stage;
    bool lost;
  };
  // At 350 a tuff is near enough to the base point. At 380 it is too far from it and 310 from the
  // onyon at 690, so it is lost. At -380 it is 380 from the base point and 1070 from the onyon. At
  // 900 it is far from the base point but only 210 from the onyon, so the nest alone keeps it.
  const Case cases[] = {{350.0f, 1, 0, false}, {380.0f, 2, 1, true}, {-380.0f, 1, 2, true}, {900.0f, 0, 0, false}};
  std::vector<Tuff*> tuffs;
  for (const Case& c : cases) {
    Tuff* tuff = born(c.colour);
    tuff->changeHappa(c.stage);
    tuff->setPosition(Vector3f(c.x, 0.0f, 0.0f), false);
    tuffs.push_back(tuff);
  }
  // 310 from the onyon is still too far: 380 along x is 310 from it.
  TuffContainer lost;
  // This cell belongs to a colour and stage that none of the cases use, so a zero afterwards can
  // only come from clearing the list.
  lost.getCount(4, 0) = 9;
  tuffs_->killLeftBehind(lost);
  EXPECT_EQ(lost.getCount(4, 0), 0) << "cleared first";
  for (std::size_t i = 0; i < tuffs.size(); ++i) {
    // The qualified call runs the Creature version directly and bypasses any override in Tuff.
    EXPECT_EQ(!tuffs[i]->Creature::isAlive(), cases[i].lost) << cases[i].x;
  }
  // The container is indexed by colour first and leaf stage second: the tuff at 380 was colour 2,
  // stage 1.
  EXPECT_EQ(lost.getCount(2, 1), 1);
  EXPECT_EQ(lost.getCount(1, 2), 1);
  EXPECT_EQ(lost.getTotal(), 2);
  EXPECT_EQ(DeathMgr::getDay(1), 2);
  EXPECT_EQ(DeathMgr::getDeathsSinceReset(), 4) << "each counted twice, the second for all causes";
  EXPECT_EQ(tuffs_->getChildCount(), 2);
}

TEST_F(TuffMgrTest, StoringKeepsTheCaveFormationAndSkipsTheGenerated) {
  // playData is a global pointed at this local object, so it is set back to null before the test
  // returns.
  PlayData play;
  playData = &play;
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* marked = born(1);
  TuffAI::ActFormationInitArg arg(navi, 0, 0);
  // The tuff is put into the captain's formation first, and the cave mark is then set directly on
  // its flags. The first call below spares it in this state.
  marked->mBrain->start(0, &arg);
  marked->mMoveFlags |= FakeTuff::kCaveEntryMark;
  Tuff* generated = born(2);
  generated->setGenerated(true);
  Tuff* plain = born(4);
  plain->changeHappa(2);
  // With 1 the marked formation member stays out. The plain tuff is taken off the field and
  // counted in the container under colour 4, stage 2.
  tuffs_->killAllTuffs(1);
  EXPECT_TRUE(marked->Creature::isAlive()) << "goes down with the captain";
  EXPECT_TRUE(generated->Creature::isAlive());
  EXPECT_FALSE(plain->Creature::isAlive());
  EXPECT_EQ(play.mContainer.getCount(4, 2), 1);
  EXPECT_EQ(plain->mSoundObject->countOf(10256), 0) << "stored, not dead";
  // With 0 the mark no longer protects, so the marked tuff is stored too. The total of 2 is the
  // plain and the marked one, which shows that the generated tuff was not counted in either pass.
  tuffs_->killAllTuffs(0);
  EXPECT_FALSE(marked->Creature::isAlive());
  EXPECT_EQ(play.mContainer.getCount(1, 0), 1);
  EXPECT_EQ(play.mContainer.getTotal(), 2);
  playData = nullptr;
}

TEST_F(TuffMgrTest, ScatteringDrawsTheAngleThenTheDistanceAndTakesTheFloor) {
  LevelMap map;
  mapMgr = &map;
  Tuff* a = born(1);
  Tuff* b = born(2);
  // The expected places are worked out by replaying the same seed. The two draws are separate
  // statements because their order matters: swapped, they would give another angle and distance
  // from the same numbers.
  qstl::rng::srand(5);
  std::vector<Vector3f> expected;
  for (int i = 0; i < 2; ++i) {
    const float angle = 6.2831855f * static_cast<float>(qstl::rng::rand()) / 32768.0f;
    // A draw over 32768 stays below 1, so the distance stays below the radius of 40 and the angle
    // below a full turn.
    const float d = 40.0f * static_cast<float>(qstl::rng::rand()) / 32768.0f;
    Vector3f at(10.0f + sinByTable(angle) * d, 0.0f, 20.0f + cosByTable(angle) * d);
    // The height comes from the map's slope, not from the centre's own y of 3: a tuff landing at x
    // = 10 would stand at 5.
    at.y = at.x * 0.5f;
    expected.push_back(at);
  }
  // The seed is set again right before the call. Any draw between the two would shift the whole
  // sequence.
  qstl::rng::srand(5);
  tuffs_->scatterAround(Vector3f(10.0f, 3.0f, 20.0f), 40.0f, nullptr);
  // Two tuffs take two draws each, so nothing else in the call may use the generator.
  EXPECT_EQ(tuff_test::drawsSince(5), 4);
  for (int i = 0; i < 2; ++i) {
    Tuff* t = i == 0 ? a : b;
    EXPECT_FLOAT_EQ(t->mPosition.x, expected[i].x);
    EXPECT_FLOAT_EQ(t->mPosition.y, expected[i].y);
    EXPECT_FLOAT_EQ(t->mPosition.z, expected[i].z);
  }
}

TEST_F(TuffMgrTest, TheLeafShownFollowsTheStageWithRedLeavesForBlackAndWhite) {
  struct Row {
    int colour, stage;
    bool doped;
    int leaf;
  };
  // Leaf kinds 0 to 2 are leaf, bud and flower; 3 and 4 are the red bud and red flower. Colours 3
  // and 4 move to the red pair at stages 1 and 2 but share the plain leaf at stage 0. A doped tuff
  // gives -1 whatever its stage.
  const Row rows[] = {{1, 0, false, 0}, {1, 1, false, 1}, {1, 2, false, 2}, {4, 0, false, 0}, {4, 1, false, 3},
                      {3, 2, false, 4}, {0, 2, false, 2}, {4, 2, true, -1}};
  for (const Row& row : rows) {
    Tuff* tuff = born(row.colour);
    tuff->changeHappa(row.stage);
    if (row.doped) tuff->startDope(0);
    EXPECT_EQ(TuffMgr::getLeafKind(*tuff), row.leaf) << row.colour << "/" << row.stage;
    // The tuff is removed before the next row, so the rows do not pile up on the field.
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffMgrTest, ACutSceneThatHidesTuffsStopsThemAndSuspendsTheirEffects) {
  Tuff* tuff = born(1);
  // The glow is switched on first so that there is a halo for the cut scene to stop and to bring
  // back.
  tuff->setFreeGlow(true);
  tuffs_->setMovieDraw(false);
  EXPECT_TRUE(tuff->isMovieStopped());
  // The comparison is with the whole flag word, so kFreeGlow must be off while suspended. It is
  // expected back after the scene, so the wish to glow has to survive the suspension somewhere
  // other than in this word.
  EXPECT_EQ(tuff->mEffectSet->mFlags, TuffEffectSet::kSuspended);
  EXPECT_EQ(tuff->mEffectSet->mEffects.mKourin.mContext.mParent, nullptr) << "the halo stopped";
  // A velocity is given by hand so that the zero after one simulation step shows the stop at work
  // and not a tuff that was already still.
  tuff->mVelocity = Vector3f(5.0f, 0.0f, 0.0f);
  tuff->doSimulation(sys->mDeltaTime);
  EXPECT_EQ(tuff->mVelocity.x, 0.0f) << "kept still";
  tuffs_->setMovieDraw(true);
  EXPECT_FALSE(tuff->isMovieStopped());
  EXPECT_TRUE(tuff->mEffectSet->isFlag(TuffEffectSet::kFreeGlow));
  EXPECT_NE(tuff->mEffectSet->mEffects.mKourin.mContext.mParent, nullptr) << "the halo again";
}

// The leaves draw in five batches, one per leaf model: a seen tuff draws
// its leaf kind at (view x its leaf tip joint), a doped one none, and a
// tuff seen only by the other viewport is left out.
TEST_F(TuffMgrTest, TheLeavesDrawInBatchesAtEachSeenTuffsLeafJoint) {
  std::vector<std::vector<std::uint8_t>> files;
  for (int i = 0; i < TuffMgr::kLeafModels; ++i) {
    // The bytes stay alive until the test ends. When the outer vector grows it moves the inner
    // ones without moving their buffers, so the pointers given to the loader stay valid.
    files.push_back(test_support::Q3DModelWriter().build());
    Q3DModelData* leaf = Q3DModelLoader::loadModel(files.back().data(), static_cast<std::uint32_t>(files.back().size()),
                                                   0x240000);
    ASSERT_NE(leaf, nullptr);
    leaf->allocSharedDisplayLists(0x40000);
    leaf->makeSharedDisplayLists();
    // The models are put straight into the manager's slots, in leaf kind order, because this test
    // does not go through loadResources.
    tuffs_->mLeafModels[i] = leaf;
  }
  Tuff* red = born(1);  // a leaf: batch 0
  Tuff* black = born(3);
  black->changeHappa(2);  // flower_red: batch 4
  Tuff* doped = born(4);
  doped->startDope(0);
  Tuff* elsewhere = born(2);
  const Vector3f places[] = {{10.0f, 0.0f, 0.0f}, {-30.0f, 5.0f, 50.0f}, {0.0f, 0.0f, 20.0f}, {40.0f, 0.0f, 0.0f}};
  Tuff* all[] = {red, black, doped, elsewhere};
  for (int i = 0; i < 4; ++i) {
    all[i]->setPosition(places[i], false);
    all[i]->mLod = 0;
    all[i]->doAnimation();
    // The bits are written after doAnimation, which ran with them cleared. 0x10 marks a tuff seen
    // by viewport 0 and 0x20 one seen by viewport 1, so red, black and doped get 0x14 and the
    // other tuff 0x24.
    all[i]->mLod = static_cast<std::uint8_t>(0x04 | (all[i] == elsewhere ? 0x20 : 0x10));
  }
  EXPECT_EQ(TuffMgr::getLeafKind(*black), 4);
  EXPECT_EQ(TuffMgr::getLeafKind(*doped), -1);

  Matrix34 view;
  // The view only shifts by (3, -7, 11), which makes the expected matrix easy to follow: its last
  // column is the joint's position plus that shift.
  const float viewRows[3][4] = {{1, 0, 0, 3}, {0, 1, 0, -7}, {0, 0, 1, 11}};
  std::memcpy(view.mMatrix, viewRows, sizeof viewRows);
  Viewport viewport;
  viewport.mIndex = 0;
  viewport.mOwnMatrix = &view;
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { tuffs_->doSimpleDraw(&viewport); }));
  // Four tuffs are out, but the doped one has no leaf and the other belongs to viewport 1, which
  // leaves two draws.
  EXPECT_EQ(vx.draws().size(), 2u) << "the red leaf and the black flower";
  // The black tuff's batch comes last: its matrix is the one loaded.
  float want[3][4];
  vesper::mtx::concat(view.mMatrix, black->mLeafTipJoint->getWorldMatrix()->mMatrix, want);
  // The loaded matrix is a flat run of three rows of four, so element 11 is row 2, column 3: the
  // depth offset.
  const auto& loaded = vx.state().pos_nrm_mtx[0].pos;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(loaded[r * 4 + c], want[r][c]) << r << "," << c;
  }
  // The black tuff stands at z = 50 and the view adds 11, giving 61, with 20 allowed for the leaf
  // tip's offset from its feet. The red tuff would give about 11, well outside.
  EXPECT_NEAR(loaded[11], 50.0f + 11.0f, 20.0f) << "at the black tuff, not the red one";

  viewport.mIndex = 1;
  // A fresh decoder starts with no draws, so the count below belongs to the second viewport alone.
  q2d_test::DecodedVX other;
  ASSERT_TRUE(other.run([&] { tuffs_->doSimpleDraw(&viewport); }));
  EXPECT_EQ(other.draws().size(), 1u) << "only the tuff the second viewport sees";
}

}  // namespace
