// Platforms and their instances: platAttacher and platform files read back
// (and refused), triangle codes, clones, and the platform manager's trace,
// floor and ray queries through moving, static and inactive instances.
#include "Game/PlatMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/Creature.h"
#include "Game/MapMgr.h"
#include "Game/Platform.h"
#include "Game/Route.h"
#include "plugProjectArvellU/PlatformFixtures.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeModel.h"
#include "support/world_writers.h"

namespace {

using world_test::floorSquare;
using world_test::PlatSpec;
using world_test::WorldTest;

// Keeps a copy of each event in the order it arrives, so a test can count the contacts and look at
// them after the trace has returned.
struct Listener : public world_test::TestCreature {
  void platCallback(Game::PlatEvent& e) override { events.push_back(e); }
  std::vector<Game::PlatEvent> events;
};

// Owns the attacher, the manager and the global cell pyramid for one test. A test calls
// makeFloors() first, then creates the pyramid if it wants one, and places instances last, since
// place() needs the attacher and the manager and an instance enters the cells that exist when it
// is placed.
class PlatformTest : public WorldTest {
 protected:
  // The settings are static and one test turns sUseCachedInverse off, so they are reset on both
  // sides of a test. A null platCellMgr makes every test start without cells.
  void SetUp() override {
    WorldTest::SetUp();
    Game::PlatMgr::resetSettings();
    Game::platCellMgr = nullptr;
  }
  // The manager goes first because its instances point at platforms that belong to the attacher,
  // which goes last. The global pyramid pointer is cleared so that the next test does not see a
  // deleted object.
  void TearDown() override {
    delete mgr_;
    delete Game::platCellMgr;
    Game::platCellMgr = nullptr;
    delete attacher_;
    Game::PlatMgr::resetSettings();
    WorldTest::TearDown();
  }
  // Returns an attacher the caller must delete, or null when read() refuses the bytes, in which
  // case the half-read object is deleted here. The bytes are moved into a member so that the
  // stream's buffer stays in place after the call; the next call replaces them.
  PlatAttacher* readAttacher(std::vector<std::uint8_t> bytes) {
    bytes_ = std::move(bytes);
    RamStream stream(bytes_.data(), static_cast<int>(bytes_.size()));
    auto* attacher = new PlatAttacher();
    if (!attacher->read(stream)) {
      delete attacher;
      return nullptr;
    }
    return attacher;
  }
  // Two floors: platform 0 a square of 20 at y 0, platform 1 one of 40 at
  // y 5, on joints 3 and 7.
  void makeFloors() {
    attacher_ = readAttacher(world_test::platAttacherFile(
        {PlatSpec{3, floorSquare(-10, -10, 10, 10, 0)}, PlatSpec{7, floorSquare(-20, -20, 20, 20, 5)}}));
    // A failed ASSERT leaves just this helper, not the test that called it, and mgr_ then stays
    // null.
    ASSERT_NE(attacher_, nullptr);
    mgr_ = new Game::PlatMgr();
  }
  // The instance keeps the matrix pointer rather than a copy: changing the matrix later moves the
  // instance. The matrix must therefore outlive every query made through the manager.
  Game::PlatInstance* place(int platform, Matrix34* matrix, Game::Creature* owner = nullptr) {
    Game::PlatAddInstanceArg arg;
    arg.mPlatform = attacher_->getPlatform(platform);
    arg.mMatrix = matrix;
    arg.mOwner = owner;
    arg.mId.setText("gate");
    return mgr_->addInstance(arg);
  }
  // A sphere of radius 2 just into the floor at (x, y, z), falling.
  MoveInfo move(Sys::Sphere& sphere, Vector3f& velocity, Game::Creature* mover) {
    // MoveInfo takes the addresses of the sphere and the velocity, and a trace writes its result
    // back through them. Both must outlive the returned info, which is why they come in by
    // reference.
    MoveInfo info(&sphere, &velocity, 0.0f);
    info.mCreature = mover;
    info.mFloorThreshold = 0.6f;
    info.mWallThreshold = 0.5f;
    return info;
  }

  std::vector<std::uint8_t> bytes_;
  PlatAttacher* attacher_ = nullptr;
  Game::PlatMgr* mgr_ = nullptr;
  // Collects the panic messages of the code under test. Tests that provoke several failures clear
  // it in between, so that each check sees the message of its own step.
  common_test::PanicCapture panics_;
};

TEST_F(PlatformTest, APlatAttacherFileReadsBackItsJointsVerticesAndTrees) {
  makeFloors();
  ASSERT_EQ(attacher_->getCount(), 2);
  EXPECT_EQ(attacher_->getJointIndex(0), 3);
  EXPECT_EQ(attacher_->getJointIndex(1), 7);
  // Two platforms of two triangles with three corners each give 2 x 2 x 3 = 12. The writer adds
  // three new vertices per triangle and does not merge equal corners.
  EXPECT_EQ(attacher_->mVertices->mCount, 12) << "one vertex table for both";
  for (int i = 0; i < 2; ++i) {
    Platform* p = attacher_->getPlatform(i);
    ASSERT_NE(p->getTree(), nullptr);
    ASSERT_NE(p->getTree()->mTriangleTable, nullptr);
    EXPECT_EQ(p->getTree()->mTriangleTable->mCount, 2) << i;
    // The trees refer to the attacher's own table, so a platform's tree is usable only while the
    // attacher lives.
    EXPECT_EQ(p->getTree()->mVertexTable, attacher_->mVertices);
  }
  Sys::Sphere bound;
  attacher_->getPlatform(1)->getBoundingSphere(bound);
  // Half the diagonal of a square of 40 is 20 x 1.414 = 28.28, the least radius that covers its
  // corners; 28 leaves a little room for rounding.
  EXPECT_GE(bound.mRadius, 28.0f) << "the square of 40";
  // One call sets the code in the platforms' tables; the last triangle of the last platform is the
  // one checked, as a loop that stops early would miss it.
  attacher_->setTriangleCode(9);
  EXPECT_EQ(attacher_->getPlatform(1)->getTree()->mTriangleTable->mObjects[1].mCode.mContents, 9);
  EXPECT_EQ(panics_.only(), "");
  // Index 2 is one past the end. The accessor reports it and still returns -1, so the test goes
  // on; the silence checked just before shows that the valid calls raised nothing.
  EXPECT_EQ(attacher_->getJointIndex(2), -1);
  EXPECT_EQ(panics_.only(), "T2Assert");
  panics_.messages().clear();
  EXPECT_EQ(attacher_->getPlatform(-1), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(PlatformTest, MalformedAndMissingFilesAreRefusedWithAMessage) {
  const std::vector<std::uint8_t> good = world_test::platAttacherFile({PlatSpec{1, floorSquare(0, 0, 4, 4, 0)}});
  // Overwrites the first four bytes, the platform count, high byte first: for i = 0 the shift is
  // 24, for i = 3 it is 0.
  auto withCount = [&](std::uint32_t count) {
    std::vector<std::uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
    return b;
  };
  auto withVertexCount = [&](std::uint32_t count) {
    std::vector<std::uint8_t> b = good;
    // The vertex count starts at byte 6: four bytes of platform count, then one joint index of two
    // bytes. With more than one platform in the file this offset would be wrong.
    for (int i = 0; i < 4; ++i) b[6 + i] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  // Twenty bytes off the end fall in the tree's nodes, which are written last, so the counts
  // before them are still valid and the stream itself has to notice the end.
  const std::vector<std::uint8_t> cut(good.begin(), good.end() - 20);
  // The first 30 bytes hold 4 + 2 + 4 = 10 bytes of header and 20 of vertices, while the six
  // vertices announced need 72.
  const std::vector<std::uint8_t> cutVertices(good.begin(), good.begin() + 30);
  // Each message is a prefix, so the size of the remaining data need not be spelled out. The
  // vertex count 0x10000000 is 2^28; at 12 bytes each that is more than a signed 32-bit size can
  // hold, so a check that multiplies in 32 bits could let it through.
  const Case cases[] = {
      {"a count of 2^31 - 1", withCount(0x7FFFFFFF), "platAttacher count 2147483647 does not fit the "},
      {"a negative count", withCount(0xFFFFFFFF), "platAttacher count -1 does not fit the "},
      {"a count past the data", withCount(300), "platAttacher count 300 does not fit the "},
      {"a vertex count past the data", withVertexCount(0x10000000), "platAttacher vertex count 268435456 does not fit"},
      {"cut in the vertices", cutVertices, "platAttacher vertex count 6 does not fit the 20 bytes left"},
      {"cut in the tree", cut, "RamStream::read out of bounds"},
  };
  for (const Case& c : cases) {
    panics_.messages().clear();
    EXPECT_EQ(readAttacher(c.bytes), nullptr) << c.what;
    // Must stop the test on failure, because the next line indexes the first message. Later
    // messages caused by the same bad file are allowed.
    ASSERT_FALSE(panics_.messages().empty()) << c.what;
    EXPECT_EQ(panics_.messages()[0].substr(0, c.message.size()), c.message) << c.what;
  }
  panics_.messages().clear();
  EXPECT_EQ(PlatAttacher::load(nullptr, "arc/coll.bin"), nullptr);
  EXPECT_EQ(panics_.only(), "platAttacher arc/coll.bin not found !\n");
  panics_.messages().clear();
  Platform platform;
  EXPECT_FALSE(platform.load(nullptr, "arc/plat.bin"));
  EXPECT_EQ(panics_.only(), "platform arc/plat.bin not found !\n");
}

TEST_F(PlatformTest, APlatformFileAndItsCloneCarryTheMesh) {
  std::vector<std::uint8_t> file = world_test::platformFile(floorSquare(-10, -10, 10, 10, 2));
  RamStream stream(file.data(), static_cast<int>(file.size()));
  Platform platform;
  platform.read(stream);
  // read() is called without looking at a result here, so the stream's failure flag tells whether
  // the file was long enough.
  ASSERT_FALSE(stream.hasFailed());
  ASSERT_NE(platform.getTree()->mTriangleTable, nullptr);
  EXPECT_EQ(platform.getTree()->mTriangleTable->mCount, 2);
  Matrix34 lift;
  lift.makeT(Vector3f(0.0f, 100.0f, 0.0f));
  Platform* clone = platform.clone(lift);
  // The copy's corners moved (its triangles are the original's).
  EXPECT_FLOAT_EQ(clone->getTree()->mVertexTable->mObjects[0].y, 102.0f);
  // The clone shares the triangle table by pointer and has its own vertices. The original has to
  // stay alive while the clone is in use; here the clone is deleted first.
  EXPECT_EQ(clone->getTree()->mTriangleTable, platform.getTree()->mTriangleTable);
  EXPECT_FLOAT_EQ(platform.getTree()->mVertexTable->mObjects[0].y, 2.0f) << "the original stays";
  Sys::Sphere bound;
  clone->getBoundingSphere(bound);
  EXPECT_NEAR(bound.mPosition.y, 102.0f, 1e-3f);
  delete clone;
}

TEST_F(PlatformTest, TracesReportContactsToTheMoverAndTheOwnerAndSkipInactiveInstances) {
  makeFloors();
  // The pass without cells has to come first: the pyramid made in the second pass stays set until
  // TearDown. Both passes must give the same contacts.
  for (const bool cells : {false, true}) {
    if (cells) {
      const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
      Game::platCellMgr = new Game::CellPyramid();
      Game::platCellMgr->create(rect, 128.0f);
    }
    // Declared inside the loop so that each pass starts with empty event lists. The instance
    // points at the owner and the matrix, so it is removed and deleted before the pass ends.
    Listener owner, mover, far;
    Matrix34 placed;
    placed.makeT(Vector3f(100.0f, 50.0f, 0.0f));
    Game::PlatInstance* gate = place(0, &placed, &owner);
    EXPECT_EQ(gate->mFlags, Game::PlatInstance::kActive);
    EXPECT_STREQ(gate->getTypeName(), "platinstance");
    // The floor lies at y 50 over x 90 to 110. The sphere's lowest point is 51 - 2 = 49, already 1
    // below it, and the step adds a fall of 30 / 30 = 1. Resting on the floor puts the centre at
    // 52, hence the bound of 51.9.
    Sys::Sphere sphere(Vector3f(102.0f, 51.0f, 3.0f), 2.0f);
    Vector3f velocity(0.0f, -30.0f, 0.0f);
    MoveInfo info = move(sphere, velocity, &mover);
    mgr_->traceMove(info, 1.0f / 30.0f);
    ASSERT_NE(info.mFloorTriangle, nullptr) << cells;
    EXPECT_NEAR(info.mFloorNormal.y, 1.0f, 1e-5f);
    EXPECT_GE(sphere.mPosition.y, 51.9f) << "pushed out of the floor";
    EXPECT_GE(velocity.y, 0.0f) << "the fall stopped";
    // One contact sends one event to each side, and each event names the other creature.
    ASSERT_EQ(mover.events.size(), 1u);
    EXPECT_EQ(mover.events[0].mInstance, gate);
    EXPECT_EQ(mover.events[0].mCreature, &owner);
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].mCreature, &mover);
    EXPECT_EQ(gate->mHitCount, 1u);
    // The hit count covers the time since the last update, which sets it back to zero.
    mgr_->update();
    EXPECT_EQ(gate->mHitCount, 0u);

    // A move that meets nothing keeps the contacts it came with.
    Sys::Triangle earlier;
    Sys::Sphere away(Vector3f(400.0f, 51.0f, 3.0f), 2.0f);
    MoveInfo missed = move(away, velocity, &far);
    // A marker that no platform owns: if the trace cleared or replaced the contact without a hit,
    // the pointer would differ.
    missed.mFloorTriangle = &earlier;
    missed.mFloorNormal = Vector3f(0.0f, 0.8f, 0.6f);
    mgr_->traceMove(missed, 1.0f / 30.0f);
    EXPECT_EQ(missed.mFloorTriangle, &earlier);
    EXPECT_FLOAT_EQ(missed.mFloorNormal.z, 0.6f);
    EXPECT_TRUE(far.events.empty());

    // An inactive instance is skipped but stays listed and in its cells.
    gate->setCollision(false);
    // A fresh sphere at the first start position, since the earlier one was pushed out of the
    // floor and would prove nothing here.
    Sys::Sphere again(Vector3f(102.0f, 51.0f, 3.0f), 2.0f);
    MoveInfo skipped = move(again, velocity, &mover);
    mgr_->traceMove(skipped, 1.0f / 30.0f);
    EXPECT_EQ(skipped.mFloorTriangle, nullptr);
    EXPECT_EQ(mgr_->getChildCount(), 1);
    if (cells) {
      EXPECT_NE(gate->mLegs[0].mCell, nullptr);
    }
    // Removing takes the instance off the list but does not free it, so the delete that follows is
    // needed.
    mgr_->removeInstance(gate);
    EXPECT_EQ(mgr_->getChildCount(), 0);
    delete gate;
  }
}

TEST_F(PlatformTest, FloorsComeBackInWorldSpaceAndStaticInstancesKeepTheirInverse) {
  makeFloors();
  Matrix34 low, high;
  low.makeT(Vector3f(0.0f, 20.0f, 0.0f));
  // Stretched to twice its height and raised 10.
  high.makeST(Vector3f(1.0f, 2.0f, 1.0f), Vector3f(0.0f, 10.0f, 0.0f));
  Game::PlatInstance* a = place(0, &low);
  Game::PlatInstance* b = place(1, &high);
  TriangleProbe probe;
  probe.mPosition = Vector3f(1.0f, 0.0f, 1.0f);
  // The limits start inverted, lowest at the top and highest at the bottom, so that the first
  // floor found replaces them. The maximum has to be put back before each new query, or an older,
  // higher floor would hide the result.
  probe.mMinHeight = 128000.0f;
  probe.mMaxHeight = -128000.0f;
  mgr_->findFloor(probe);
  ASSERT_EQ(probe.mFound, 1);
  EXPECT_FLOAT_EQ(probe.mMaxHeight, 20.0f) << "y 5 x 2 + 10 = 20 ties the other";
  EXPECT_NEAR(probe.mNormal.y, 1.0f, 1e-5f);
  // Changed in place without telling the manager: a moving instance is read through its matrix at
  // each query, so the top is now 5 x 2 + 30 = 40.
  high.makeST(Vector3f(1.0f, 2.0f, 1.0f), Vector3f(0.0f, 30.0f, 0.0f));
  probe.mMaxHeight = -128000.0f;
  mgr_->findFloor(probe);
  EXPECT_FLOAT_EQ(probe.mMaxHeight, 40.0f);

  // Static: the inverse taken now; moving the matrix afterwards is not
  // seen while the cached inverse is used.
  b->setStatic(true);
  high.makeST(Vector3f(1.0f, 2.0f, 1.0f), Vector3f(100.0f, 30.0f, 0.0f));
  probe.mMaxHeight = -128000.0f;
  probe.mFound = 0;
  // (15, 15) is outside the square of 20, which ends at 10, and inside the one of 40, which ends
  // at 20, so b alone can answer.
  probe.mPosition = Vector3f(15.0f, 0.0f, 15.0f);  // over b where it stood
  mgr_->findFloor(probe);
  EXPECT_EQ(probe.mFound, 1) << "the old local point";
  EXPECT_FLOAT_EQ(probe.mMaxHeight, 40.0f);
  // Without the cached inverse the live matrix is used even for a static instance. The local x
  // becomes 15 - 100 = -85, outside the square's -20 to 20.
  Game::PlatMgr::sUseCachedInverse = false;
  probe.mMaxHeight = -128000.0f;
  probe.mFound = 0;
  mgr_->findFloor(probe);
  EXPECT_EQ(probe.mFound, 0) << "moved away: nothing under the point";
  a->setCollision(false);
  b->setCollision(false);
  probe.mMaxHeight = -128000.0f;
  probe.mFound = 0;
  mgr_->findFloor(probe);
  EXPECT_EQ(probe.mFound, 0) << "inactive instances answer nothing";
}

TEST_F(PlatformTest, RaysTakeTheNearestHitOverTheActiveInstancesWithItsTriangle) {
  makeFloors();
  // Two tops at world height 30 (platform 0 raised 30, platform 1's y 5
  // raised 25) and a lower one at 10, which is listed first.
  Matrix34 m1, m2, m3;
  m1.makeT(Vector3f(0.0f, 30.0f, 0.0f));
  m2.makeT(Vector3f(0.0f, 25.0f, 0.0f));
  m3.makeT(Vector3f(0.0f, 10.0f, 0.0f));
  // This instance shares platform 0, and so its triangle table, with the one at 30. The table
  // cannot tell the two apart; the hit height does.
  place(0, &m3);
  Game::PlatInstance* first = place(0, &m1);
  place(1, &m2);
  Sys::TriangleTable* table0 = attacher_->getPlatform(0)->getTree()->mTriangleTable;
  Sys::TriangleTable* table1 = attacher_->getPlatform(1)->getTree()->mTriangleTable;
  ASSERT_NE(table0, table1);
  auto down = [](float x, float z) {
    RayProbe ray;
    ray.mStart = Vector3f(x, 100.0f, z);
    ray.mEnd = Vector3f(x, -100.0f, z);
    ray.mRadius = 0.5f;
    return ray;
  };
  // (1, 1) lies in each square's second triangle, (-3, -4) in its first.
  const struct {
    float x, z;
    int index;
  } points[] = {{1.0f, 1.0f, 1}, {-3.0f, -4.0f, 0}};
  for (const auto& p : points) {
    RayProbe ray = down(p.x, p.z);
    ASSERT_TRUE(mgr_->findRayIntersection(ray)) << p.x;
    // A tolerance of 1 leaves room for the ray's radius of 0.5 and still separates 30 from the
    // lower top at 10.
    EXPECT_NEAR(ray.mHitPosition.y, 30.0f, 1.0f) << "the nearer height";
    EXPECT_EQ(ray.mTriangleTable, table0) << "an equal distance: the first in list order";
    EXPECT_EQ(ray.mHitIndex, p.index);
    EXPECT_EQ(ray.mHitTriangle, &table0->mObjects[p.index]);
  }
  first->setCollision(false);
  RayProbe again = down(1.0f, 1.0f);
  ASSERT_TRUE(mgr_->findRayIntersection(again));
  EXPECT_NEAR(again.mHitPosition.y, 30.0f, 1.0f) << "the twin";
  EXPECT_EQ(again.mTriangleTable, table1);
  EXPECT_EQ(again.mHitTriangle, &table1->mObjects[again.mHitIndex]);
  EXPECT_EQ(again.mHitIndex, 1);
  // At x 300 the ray passes outside every square. A miss returns false and leaves the triangle
  // null and the index -1, so index 0 stays a real hit.
  RayProbe miss = down(300.0f, 1.0f);
  EXPECT_FALSE(mgr_->findRayIntersection(miss));
  EXPECT_EQ(miss.mHitTriangle, nullptr);
  EXPECT_EQ(miss.mHitIndex, -1);
}

// A model of eight joints whose matrices the test sets and which records
// what it is told to show.
struct JointModel : public SysShape::Model {
  JointModel() : SysShape::Model(nullptr, 0, 0) {
    for (Matrix34& m : matrices) m.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  }
  // Hands out pointers into the array, and the instances keep them, so the model must outlive the
  // set. An index outside 0 to 7 gives null.
  Matrix34* getMatrix(int index) override { return index >= 0 && index < 8 ? &matrices[index] : nullptr; }
  void showJointByIndex(bool show, int index) override {
    shown.push_back(std::to_string(index) + (show ? " on" : " off"));
  }
  Matrix34 matrices[8];
  std::vector<std::string> shown;
};

// Records every visit, repeats included, so comparing with a list of one element also shows that
// an object is reported once.
struct Found : public IDelegate1<Game::CellObject*> {
  void invoke(Game::CellObject* o) override { seen.push_back(o); }
  std::vector<Game::CellObject*> seen;
};

TEST_F(PlatformTest, APlatformSetPlacesOneInstancePerJointAndSwitchesThemByJoint) {
  makeFloors();  // platforms on joints 3 and 7
  const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
  Game::platCellMgr = new Game::CellPyramid();
  Game::platCellMgr->create(rect, 128.0f);
  JointModel model;
  // The matrices are filled before setup(), because the instances are put into cells by where
  // their joints are at that moment.
  model.matrices[3].makeT(Vector3f(100.0f, 0.0f, 40.0f));
  model.matrices[7].makeT(Vector3f(-300.0f, 20.0f, -200.0f));
  Listener owner;
  FourCharId none;
  none.setText("none");
  {
    // Scoped so that the set is destroyed while the manager and the model still exist; the count
    // after the block checks what its destructor did.
    Game::PlatInstanceSet set;
    set.setup(&owner, none, attacher_, &model, false);
    ASSERT_EQ(set.mCount, 2);
    EXPECT_EQ(mgr_->getChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
      Game::PlatInstance* instance = set.mInstances[i];
      ASSERT_NE(instance, nullptr);
      EXPECT_EQ(instance->mMatrix, &model.matrices[i == 0 ? 3 : 7]) << i;
      EXPECT_EQ(instance->mOwner, &owner);
      EXPECT_EQ(instance->mId.mId, none.mId);
      EXPECT_TRUE(instance->isActive());
    }
    // Each is in the cells around its own joint, not around the origin.
    Found nearJoint3, nearJoint7, nearOrigin;
    Game::platCellMgr->forEachInSphere(Sys::Sphere(Vector3f(100.0f, 0.0f, 40.0f), 5.0f), &nearJoint3);
    // Asked at y 0 although this floor lies at 5 + 20 = 25: the cells are found by x and z, and
    // the height does not rule the instance out.
    Game::platCellMgr->forEachInSphere(Sys::Sphere(Vector3f(-300.0f, 0.0f, -200.0f), 5.0f), &nearJoint7);
    Game::platCellMgr->forEachInSphere(Sys::Sphere(Vector3f(0.0f, 0.0f, 0.0f), 5.0f), &nearOrigin);
    EXPECT_EQ(nearJoint3.seen, std::vector<Game::CellObject*>{set.mInstances[0]});
    EXPECT_EQ(nearJoint7.seen, std::vector<Game::CellObject*>{set.mInstances[1]});
    EXPECT_TRUE(nearOrigin.seen.empty());

    // The argument is the joint index from the file, not the slot in mInstances: joint 7 is slot
    // 1.
    set.setCollision(7, false);
    EXPECT_TRUE(set.mInstances[0]->isActive());
    EXPECT_FALSE(set.mInstances[1]->isActive());
    set.showJointsByCollision();
    EXPECT_EQ(model.shown, (std::vector<std::string>{"3 on", "7 off"}));
    FourCharId gate;
    gate.setText("gate");
    set.setId(3, gate);
    EXPECT_EQ(set.mInstances[0]->mId.mId, gate.mId);
    EXPECT_EQ(set.mInstances[1]->mId.mId, none.mId);
    set.setStatic(true);
    for (int i = 0; i < 2; ++i) EXPECT_NE(set.mInstances[i]->mFlags & Game::PlatInstance::kStatic, 0) << i;
    // The joint is shifted by -300 along x with no rotation, so the inverse shifts by +300.
    EXPECT_FLOAT_EQ(set.mInstances[1]->mInverse.mMatrix[0][3], 300.0f) << "the inverse taken when placed";
  }
  EXPECT_EQ(mgr_->getChildCount(), 0) << "the set takes its instances with it";
  EXPECT_EQ(panics_.only(), "");
}

// A map with nothing in it: its trace only moves the sphere, so only the
// platforms stop the probe.
struct EmptyMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  // Advances the sphere by velocity x time and reports no contact, so the caller sees a free path
  // through the map.
  void traceMove(MoveInfo& info, float time) override {
    info.mMoveSphere->mPosition = info.mMoveSphere->mPosition + *info.mVelocity * time;
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

TEST_F(PlatformTest, TheMapsSegmentProbeIsStoppedByPlatformsAfterTheMap) {
  makeFloors();
  EmptyMap map;
  const Vector3f top(1.0f, 100.0f, 1.0f);
  const Vector3f bottom(1.0f, 0.0f, 1.0f);
  EXPECT_EQ(map.probeRemaining(top, bottom, 2.0f), 0.0f) << "nothing in the way";
  Matrix34 placed;
  placed.makeT(Vector3f(0.0f, 50.0f, 0.0f));
  place(0, &placed);
  // The path is 100 long and the floor lies halfway. The bounds leave 5 on either side for where
  // exactly the probe comes to rest.
  const float remaining = map.probeRemaining(top, bottom, 2.0f);
  EXPECT_GT(remaining, 45.0f) << "stopped just above the floor at 50";
  EXPECT_LT(remaining, 55.0f);
}

// The nearest way point's sight test goes through the platforms after the
// map: a floor between the searcher and the nearest way point hides it and
// the next one wins; without the test, or with the floor gone, the nearest
// wins.
TEST_F(PlatformTest, APlatformInTheWayHidesTheNearestWayPointFromTheSightTest) {
  makeFloors();
  EmptyMap map;
  Game::MapMgr* previous = Game::mapMgr;
  // The route search is given no map, so its sight test has to find this one through the global
  // pointer.
  Game::mapMgr = &map;
  Game::GameRouteMgr route;
  // Way point 0 right under the searcher at (1, 100, 1), 1 level with it
  // 200 along x.
  std::string text = test_support::route_text({{{1, 0, 1}, 10, {}}, {{201, 100, 1}, 10, {}}});
  RamStream stream(text.data(), static_cast<int>(text.size()));
  // Set before read(), since the route is written as text and not as binary fields.
  stream.setTextMode();
  route.read(stream);
  ASSERT_EQ(route.getCount(), 2);
  const Vector3f from(1.0f, 100.0f, 1.0f);
  Matrix34 placed;
  placed.makeT(Vector3f(0.0f, 50.0f, 0.0f));
  // The floor spans x and z from -10 to 10 at y 50. It cuts the drop of 100 to way point 0, while
  // the level line to way point 1 runs at y 100, above it.
  Game::PlatInstance* floor = place(0, &placed);
  struct Case {
    const char* name;
    bool sight;
    bool floorOn;
    int expected;
  };
  const Case cases[] = {{"the floor between", true, true, 1},
                        {"no sight test", false, true, 0},
                        {"the floor off", true, false, 0}};
  for (const Case& c : cases) {
    floor->setCollision(c.floorOn);
    Game::WPSearchArg arg(from, nullptr, c.sight, 1.0f);
    Game::WayPoint* found = route.getNearestWayPoint(arg);
    // No way point found becomes -1, which matches none of the expected indices and fails the case
    // by name without reading through null.
    EXPECT_EQ(found != nullptr ? found->mIndex : -1, c.expected) << c.name;
  }
  Game::mapMgr = previous;
}

}  // namespace
