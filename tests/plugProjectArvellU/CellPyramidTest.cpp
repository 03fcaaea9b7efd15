// The cell pyramid: its layout, layer choice and legs, the walker counts,
// the refused rectangles, clear, the collision pass (against a brute-force
// all-pairs reference, both methods), the partner buffers, the sphere
// query and the pair marks of objects far apart in memory.
#include "Game/CellPyramid.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <new>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Game/CollPart.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using world_test::WorldTest;

struct Body;
using PairSet = std::set<std::pair<const Body*, const Body*>>;

struct Body : public Game::CellObject {
  Body(float x, float z, float r, bool tuff = false) : sphere(Vector3f(x, 0.0f, z), r), tuff(tuff) {}
  Vector3f getPosition() override { return sphere.mPosition; }
  void getBoundingSphere(Sys::Sphere& out) override { out = sphere; }
  bool collisionUpdatable() override { return updatable; }
  bool isTuff() override { return tuff; }
  bool keepsTuffsLast() override { return tuffsLast; }
  const char* getTypeName() override { return "body"; }
  std::uint16_t getObjType() override { return 7; }
  ~Body() override { delete mCollTree; }
  void checkCollision(Game::CellObject* other) override {
    ++tests;
    sphere.mPosition.x += jump;
    jump = 0.0f;
    tested.push_back(static_cast<Body*>(other));
    if (pairs != nullptr) {
      const Body* a = this;
      const Body* b = static_cast<Body*>(other);
      pairs->insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    }
  }
  void enter(Game::CellPyramid& p) { p.enterLegs(this, sphere, layer, rect); }
  // A one-sphere collision tree where the body stands.
  void growTree() {
    mCollTree = new Game::CollTree();
    mCollTree->createSingleSphere(nullptr, -1, sphere, nullptr);
    mCollTree->mPart->mCentre = sphere.mPosition;
  }
  int legCount() const {
    int n = 0;
    for (const Game::CellLeg& leg : mLegs) n += leg.mCell != nullptr;
    return n;
  }

  Sys::Sphere sphere;
  bool tuff;
  bool updatable = true;
  bool tuffsLast = false;
  // How far the body moves along x when it answers its next pair.
  float jump = 0.0f;
  int tests = 0;
  std::vector<Body*> tested;
  PairSet* pairs = nullptr;
  int layer = -1;
  Game::CellRect rect;
};

struct Visit : public IDelegate1<Game::CellObject*> {
  void invoke(Game::CellObject* o) override { seen.push_back(static_cast<Body*>(o)); }
  std::vector<Body*> seen;
};

class CellPyramidTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::CellPyramid::resetPassMethod();
    pyramid_ = new Game::CellPyramid();
  }
  void TearDown() override {
    delete pyramid_;
    Game::CellPyramid::resetPassMethod();
    WorldTest::TearDown();
  }
  Game::CellPyramid& make(float x0, float z0, float x1, float z1, float cell) {
    const float rect[4] = {x0, z0, x1, z1};
    pyramid_->create(rect, cell);
    return *pyramid_;
  }
  Game::CellPyramid* pyramid_ = nullptr;
  common_test::PanicCapture panics_;
};

TEST_F(CellPyramidTest, LayersHalveFromABaseGridOfAtMost200CellsAcross) {
  struct Case {
    float width, depth, cell;
    float wantCell;
    std::vector<int> widths;
    std::vector<int> heights;
  };
  const Case cases[] = {
      // 232 cells across: the cells grow once to 162, 155 across.
      {25000.0f, 1000.0f, 108.0f, 162.0f, {155, 78, 39, 20, 10, 5, 3, 2, 1}, {7, 4, 2, 1, 1, 1, 1, 1, 1}},
      {1000.0f, 1000.0f, 108.0f, 108.0f, {10, 5, 3, 2, 1}, {10, 5, 3, 2, 1}},
      {50.0f, 50.0f, 108.0f, 108.0f, {1}, {1}},
  };
  for (const Case& c : cases) {
    Game::CellPyramid& p = make(-300.0f, 200.0f, -300.0f + c.width, 200.0f + c.depth, c.cell);
    EXPECT_FLOAT_EQ(p.mCellSize, c.wantCell) << c.width;
    ASSERT_EQ(p.mLayerCount, static_cast<int>(c.widths.size())) << c.width;
    for (int k = 0; k < p.mLayerCount; ++k) {
      EXPECT_EQ(p.mLayers[k].mWidth, c.widths[k]) << c.width << " layer " << k;
      EXPECT_EQ(p.mLayers[k].mHeight, c.heights[k]) << c.width << " layer " << k;
      EXPECT_EQ(p.mLayers[k].mScale, 1 << k);
    }
    EXPECT_GT(p.mMemoryUsed, 0);
  }
  // Children are the two-by-two block below; the odd edge has fewer.
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Game::Cell* top = p.mLayers[1].getCell(4, 4);
  EXPECT_EQ(top->mChildren[0], p.mLayers[0].getCell(8, 8));
  EXPECT_EQ(top->mChildren[3], p.mLayers[0].getCell(9, 9));
  EXPECT_EQ(p.mLayers[0].getCell(9, 8)->mParent, top);
  EXPECT_EQ(p.mLayers[2].getCell(2, 2)->mChildren[1], nullptr) << "layer 1 is 5 wide";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CellPyramidTest, InvertedEmptyAndOversizeRectanglesAreRefused) {
  struct Case {
    float rect[4];
    float cell;
  };
  // The section's untouched box, a box without width, one without depth,
  // a zero cell and 400,000 across.
  const Case cases[] = {{{12800000.0f, 12800000.0f, -12800000.0f, -12800000.0f}, 108.0f},
                        {{10.0f, 0.0f, 10.0f, 100.0f}, 108.0f},
                        {{0.0f, 10.0f, 100.0f, 10.0f}, 108.0f},
                        {{0.0f, 0.0f, 100.0f, 100.0f}, 0.0f},
                        {{0.0f, 0.0f, 400000.0f, 100.0f}, 108.0f}};
  for (const Case& c : cases) {
    panics_.messages().clear();
    Game::CellPyramid p;
    p.create(c.rect, c.cell);
    EXPECT_EQ(p.mLayerCount, 0) << c.rect[2];
    EXPECT_EQ(panics_.messages().size(), 1u) << c.rect[2];
    Body b(5.0f, 5.0f, 1.0f);
    b.enter(p);
    EXPECT_EQ(b.legCount(), 0);
    p.collisionPass();
  }
}

TEST_F(CellPyramidTest, TheLayerFitsTheDiameterAndRectanglesTruncateTowardZero) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  struct Case {
    float x, z, r;
    int layer, x0, z0, x1, z1;
  };
  const Case cases[] = {
      {50.0f, 50.0f, 0.0f, 0, 0, 0, 0, 0},
      {60.0f, 60.0f, 54.0f, 0, 0, 0, 1, 1},
      {60.0f, 60.0f, 54.01f, 1, 0, 0, 0, 0},
      // x - r = -0.3: cell 0, not -1.
      {0.7f, 300.0f, 1.0f, 0, 0, 2, 0, 2},
      {500.0f, 500.0f, 100000.0f, 4, -57, -57, 58, 58},
  };
  for (const Case& c : cases) {
    Game::CellRect rect;
    EXPECT_EQ(p.computeLayerRect(Sys::Sphere(Vector3f(c.x, 0.0f, c.z), c.r), rect), c.layer) << c.r;
    EXPECT_EQ(rect.mX0, c.x0) << c.r;
    EXPECT_EQ(rect.mZ0, c.z0) << c.r;
    EXPECT_EQ(rect.mX1, c.x1) << c.r;
    EXPECT_EQ(rect.mZ1, c.z1) << c.r;
  }
}

TEST_F(CellPyramidTest, LegsCoverUpToFourCellsAndBroadSquaresGetNone) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Body corner(108.0f, 216.0f, 20.0f);
  corner.enter(p);
  EXPECT_EQ(corner.legCount(), 4);
  EXPECT_EQ(corner.mLegs[0].mCell, p.mLayers[0].getCell(0, 1));
  EXPECT_EQ(corner.mLegs[1].mCell, p.mLayers[0].getCell(0, 2)) << "z inner";
  EXPECT_EQ(corner.mLegs[3].mCell, p.mLayers[0].getCell(1, 2));
  // Off the grid, positions still use up leg numbers.
  Body edge(-100.0f, 50.0f, 20.0f);
  edge.enter(p);
  EXPECT_EQ(edge.legCount(), 1);
  EXPECT_EQ(edge.mLegs[0].mCell, nullptr);
  EXPECT_EQ(edge.mLegs[1].mCell, p.mLayers[0].getCell(0, 0));
  // In the top layer (cells of 1,728) a square 3 x 4 cells wide has
  // (z1 - z0) x (x1 - x0) = 12: no legs at all.
  Body huge(500.0f, 500.0f, 3000.0f);
  huge.sphere.mPosition = Vector3f(2500.0f, 0.0f, 4000.0f);
  huge.enter(p);
  EXPECT_EQ(huge.layer, 4);
  EXPECT_EQ((huge.rect.mZ1 - huge.rect.mZ0) * (huge.rect.mX1 - huge.rect.mX0), 12);
  EXPECT_EQ(huge.legCount(), 0);
  // A newer leg goes right after the cell's head.
  Body a(30.0f, 30.0f, 5.0f), b(40.0f, 40.0f, 5.0f), c(50.0f, 50.0f, 5.0f);
  for (Body* body : {&a, &b, &c}) body->enter(p);
  const Game::Cell* cell = p.mLayers[0].getCell(0, 0);
  EXPECT_EQ(cell->mLeg->mObject, &edge) << "the first stays the head";
  EXPECT_EQ(cell->mLeg->mNext->mObject, &c);
  EXPECT_EQ(cell->mLegsInSubtree, 4);
  EXPECT_EQ(p.mLayers[4].getCell(0, 0)->mLegsInSubtree, 4 + 4);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CellPyramidTest, WalkerCountsRiseThroughTheAncestorsAndClearLeavesThem) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Body tuff(50.0f, 50.0f, 5.0f, true), other(60.0f, 60.0f, 5.0f), wide(108.0f, 108.0f, 20.0f, true);
  for (Body* b : {&tuff, &other, &wide}) b->enter(p);
  const Game::Cell* cell = p.mLayers[0].getCell(0, 0);
  EXPECT_EQ(cell->mWalkersHere, 2) << "the tuff and one leg of the wide tuff";
  EXPECT_EQ(p.mLayers[1].getCell(0, 0)->mWalkersBelow, 5);
  EXPECT_EQ(p.mLayers[4].getCell(0, 0)->mWalkersBelow, 5);
  Game::CellRect all{0, 0, 9, 9};
  EXPECT_EQ(p.countWalkers(0, all), 5);
  EXPECT_EQ(p.countWalkers(1, Game::CellRect{0, 0, 0, 0}), 5);
  EXPECT_EQ(p.countWalkers(0, Game::CellRect{5, 5, 4, 4}), 0) << "empty rectangle";
  EXPECT_EQ(p.countWalkers(5, all), 0);
  EXPECT_EQ(panics_.only(), "illegal layerLevel 5 : out of bounds 0～5\n");
  panics_.messages().clear();
  p.removeLegs(wide);
  EXPECT_EQ(cell->mWalkersHere, 1);
  EXPECT_EQ(p.mLayers[2].getCell(0, 0)->mWalkersBelow, 1);

  p.clear();
  EXPECT_EQ(cell->mLeg, nullptr);
  EXPECT_EQ(cell->mLegsInSubtree, 0);
  EXPECT_EQ(cell->mWalkersHere, 1) << "walker counts stay";
  EXPECT_EQ(p.mPassCount, 0);
  // Removing after clear neither wraps the counts nor touches the emptied
  // lists.
  p.removeLegs(tuff);
  p.removeLegs(other);
  EXPECT_EQ(cell->mLegsInSubtree, 0);
  EXPECT_EQ(p.mLayers[4].getCell(0, 0)->mLegsInSubtree, 0);
  EXPECT_EQ(cell->mLeg, nullptr);
  tuff.enter(p);
  other.enter(p);
  EXPECT_EQ(cell->mLegsInSubtree, 2);
  p.collisionPass();
  EXPECT_EQ(tuff.tests + other.tests, 1) << "the cell is listed again";
  EXPECT_EQ(panics_.only(), "");
}

// Random scenes: every pair of touching bounding spheres is tested on the
// first pass (method A) and on the next ones (method B, all updatable).
TEST_F(CellPyramidTest, EveryOverlappingPairIsTestedByBothPassMethods) {
  Game::CellPyramid& p = make(-500.0f, -500.0f, 1500.0f, 1500.0f, 108.0f);
  std::mt19937 random(48);
  std::uniform_real_distribution<float> position(-480.0f, 1480.0f);
  std::uniform_real_distribution<float> radius(2.0f, 90.0f);
  for (int scene = 0; scene < 6; ++scene) {
    Game::CellPyramid::resetPassMethod();
    std::deque<Body> bodies;
    for (int i = 0; i < 150; ++i) bodies.emplace_back(position(random), position(random), radius(random));
    PairSet seen;
    for (Body& b : bodies) {
      b.pairs = &seen;
      b.enter(p);
    }
    PairSet touching;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      for (std::size_t j = i + 1; j < bodies.size(); ++j) {
        const Body* a = &bodies[i];
        const Body* b = &bodies[j];
        const float d = length(a->sphere.mPosition - b->sphere.mPosition);
        if (d <= a->sphere.mRadius + b->sphere.mRadius) touching.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
      }
    }
    ASSERT_GT(touching.size(), 10u);
    for (int pass = 0; pass < 2; ++pass) {
      seen.clear();
      p.collisionPass();
      EXPECT_TRUE(Game::CellPyramid::sPassMethodB);
      for (const auto& pair : touching) EXPECT_EQ(seen.count(pair), 1u) << "scene " << scene << " pass " << pass;
    }
    p.clear();
  }
}

TEST_F(CellPyramidTest, MethodAIgnoresTheUpdateManagerAndMethodBReplaysTheBufferOncePerPass) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  // The idle body has four legs in the cells of its two partners.
  Body idle(108.0f, 108.0f, 20.0f), near(100.0f, 100.0f, 5.0f), far(120.0f, 120.0f, 5.0f);
  idle.updatable = false;
  near.updatable = false;
  far.updatable = false;
  idle.mCollisionBuffer.alloc(&idle, 8);
  for (Body* b : {&idle, &near, &far}) b->enter(p);
  p.collisionPass();  // method A: pairs by the partner's mark
  EXPECT_EQ(idle.tests, 2);
  EXPECT_EQ(near.tests + far.tests, 0) << "each pair once";
  EXPECT_EQ(idle.mCollisionBuffer.mCount, 0) << "method A fills no buffer";

  idle.updatable = true;
  idle.tests = 0;
  p.collisionPass();
  EXPECT_EQ(idle.mCollisionBuffer.mCount, 2);
  EXPECT_EQ(idle.mCollisionBuffer.mEntries[0].mObject, &near) << "nearer first";
  idle.updatable = false;
  idle.tested.clear();
  near.tests = far.tests = 0;
  p.collisionPass();
  EXPECT_EQ(idle.tested, (std::vector<Body*>{&near, &far})) << "the buffer once, though four legs are listed";
  EXPECT_EQ(near.tests + far.tests, 0);
  EXPECT_EQ(idle.mPairMark, static_cast<std::uint32_t>(p.mPassCount));
}

TEST_F(CellPyramidTest, APairSharingTwoCellsIsTestedTwiceWhenAnotherCameBetween) {
  for (const bool between : {false, true}) {
    Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
    // a and b share cells (0,0) and (1,0); c sits in (0,0) only. Lists:
    // (1,0) [a, b] processed first (occupied last), (0,0) [a, c, b].
    Body a(108.0f, 54.0f, 10.0f), b(108.0f, 54.0f, 10.0f), c(60.0f, 54.0f, 2.0f);
    b.updatable = false;
    c.updatable = false;
    a.enter(p);
    b.enter(p);
    if (between) c.enter(p);
    p.collisionPass();
    a.tested.clear();
    p.collisionPass();
    const std::vector<Body*> want = between ? std::vector<Body*>{&b, &c, &b} : std::vector<Body*>{&b};
    EXPECT_EQ(a.tested, want) << between;
    Game::CellPyramid::resetPassMethod();
  }
}

// With the update manager's three slots a creature tests only the legs
// after its own and its buffer holds only partners it found itself: when
// a pair's order in its cell turns with their slots, neither finds the
// other and the pair waits past three passes, though both overlap. When
// the earlier one's slot comes first, it finds the partner and its buffer
// re-tests it on the other two passes.
TEST_F(CellPyramidTest, APairWhoseCellOrderTurnsWithTheirSlotsWaitsPastThreePasses) {
  for (const bool turned : {true, false}) {
    Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
    Body a(50.0f, 50.0f, 8.0f), b(54.0f, 52.0f, 8.0f), warmUp(900.0f, 900.0f, 1.0f);
    for (Body* x : {&a, &b}) x->mCollisionBuffer.alloc(x, 8);
    warmUp.enter(p);
    p.collisionPass();  // the program's first pass (method A) is behind us
    PairSet pairs;
    a.pairs = &pairs;
    b.pairs = &pairs;
    // Slots: a on the first pass, b on the second, neither on the third.
    const bool aTurn[3] = {true, false, false};
    const bool bTurn[3] = {false, true, false};
    // The newest leg goes right after a cell's head: b first gives [b, a].
    if (turned) {
      b.enter(p);
      a.enter(p);
    } else {
      a.enter(p);
      b.enter(p);
    }
    for (int pass = 0; pass < 3; ++pass) {
      a.updatable = aTurn[pass];
      b.updatable = bTurn[pass];
      // b moves before its own pass: out of the head, back in after a.
      if (turned && pass == 1) b.enter(p);
      p.collisionPass();
    }
    if (turned) {
      EXPECT_TRUE(pairs.empty()) << "tested by neither in three passes";
      EXPECT_EQ(a.mCollisionBuffer.mCount + b.mCollisionBuffer.mCount, 0);
    } else {
      EXPECT_EQ(a.tested, (std::vector<Body*>{&b, &b, &b})) << "found once, then from the buffer";
      EXPECT_EQ(b.tests, 0);
    }
    a.tested.clear();
    Game::CellPyramid::resetPassMethod();
  }
}

// A pair whose two lone root spheres are apart is not offered to the pair
// answer but still enters the buffer; an object without a tree is always
// offered. An answer may move its object: the partners after it are
// measured from where it went.
TEST_F(CellPyramidTest, ThePassOffersNoPairWhoseRootsAreApartAndMeasuresAfterEveryAnswer) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Body a(50.0f, 50.0f, 1.0f), b(53.0f, 50.0f, 1.0f), c(51.0f, 50.0f, 1.0f), d(52.0f, 50.0f, 1.0f);
  for (Body* x : {&a, &b, &c}) x->growTree();
  a.mCollisionBuffer.alloc(&a, 8);
  // The newest leg goes right after the head: [a, c, d, b].
  for (Body* x : {&a, &b, &d, &c}) x->enter(p);
  Game::CellPyramid::sPassMethodB = true;
  a.jump = 10.0f;
  p.collisionPass();
  EXPECT_EQ(a.tested, (std::vector<Body*>{&c, &d})) << "b's root is 3 away, beyond the reach of 2";
  // a answered c from 50 and stands at 60 after it.
  const Game::CollisionBuffer& buffer = a.mCollisionBuffer;
  ASSERT_EQ(buffer.mCount, 3);
  const Body* order[3] = {&b, &d, &c};
  const float distance[3] = {5.0f, 6.0f, 7.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buffer.mEntries[i].mObject, order[i]) << i;
    EXPECT_FLOAT_EQ(buffer.mEntries[i].mDistance, distance[i]) << i;
  }
}

TEST_F(CellPyramidTest, TuffOwnersKeepNonTuffPartnersAheadOfTuffs) {
  Body owner(0.0f, 0.0f, 1.0f, true);
  owner.tuffsLast = true;
  owner.mCollisionBuffer.alloc(&owner, 8);
  std::deque<Body> tuffs;
  for (int i = 0; i < 8; ++i) tuffs.emplace_back(10.0f + i, 0.0f, 1.0f, true);
  for (Body& t : tuffs) owner.mCollisionBuffer.insert(&t);
  Game::CollisionBuffer& buffer = owner.mCollisionBuffer;
  ASSERT_EQ(buffer.mCount, 8);
  Body enemy(200.0f, 0.0f, 1.0f);
  buffer.insert(&enemy);
  EXPECT_EQ(buffer.mCount, 8);
  EXPECT_EQ(buffer.mEntries[0].mObject, &enemy) << "far, but not a tuff";
  EXPECT_EQ(buffer.mEntries[7].mObject, &tuffs[6]) << "the last tuff dropped";
  // A known partner keeps the distance it came with.
  tuffs[0].sphere.mPosition.x = 500.0f;
  buffer.insert(&tuffs[0]);
  EXPECT_FLOAT_EQ(buffer.mEntries[1].mDistance, 8.0f);
  // Without the rule, distance alone orders.
  Body plain(0.0f, 0.0f, 1.0f);
  plain.mCollisionBuffer.alloc(&plain, 2);
  plain.mCollisionBuffer.insert(&enemy);
  plain.mCollisionBuffer.insert(&tuffs[1]);
  EXPECT_EQ(plain.mCollisionBuffer.mEntries[0].mObject, &tuffs[1]);
  Body stranger(0.0f, 0.0f, 1.0f);
  stranger.mCollisionBuffer.insert(&enemy);
  EXPECT_EQ(stranger.mCollisionBuffer.mCount, 0) << "never allocated";
}

TEST_F(CellPyramidTest, TheSphereQueryReturnsEachObjectOnceThroughAncestorsAndDescendants) {
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Body four(108.0f, 108.0f, 20.0f);     // four legs in layer 0
  Body small(150.0f, 150.0f, 3.0f);     // layer 0
  Body parent(200.0f, 200.0f, 100.0f);  // layer 1
  Body away(900.0f, 900.0f, 3.0f);
  for (Body* b : {&four, &small, &parent, &away}) b->enter(p);
  Visit visit;
  p.forEachInSphere(Sys::Sphere(Vector3f(120.0f, 0.0f, 120.0f), 50.0f), &visit);
  std::vector<Body*> seen = visit.seen;
  std::sort(seen.begin(), seen.end());
  std::vector<Body*> want{&four, &small, &parent};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(seen, want);
  // From the parent's layer its descendants are found too.
  visit.seen.clear();
  p.forEachInSphere(Sys::Sphere(Vector3f(200.0f, 0.0f, 200.0f), 100.0f), &visit);
  EXPECT_EQ(visit.seen.size(), 3u);
  p.mPassCount = 0x3FFFFFE;
  visit.seen.clear();
  p.forEachInSphere(Sys::Sphere(Vector3f(900.0f, 0.0f, 900.0f), 5.0f), &visit);
  EXPECT_EQ(away.mPairMark, 0x3FFFFFFu);
  visit.seen.clear();
  p.forEachInSphere(Sys::Sphere(Vector3f(900.0f, 0.0f, 900.0f), 5.0f), &visit);
  EXPECT_EQ(p.mPassCount, 0);
  EXPECT_EQ(visit.seen, std::vector<Body*>{&away});
}

// Objects 4 GiB apart share the low 32 bits of their addresses; the pair
// marks hold identities, so neither hides the other.
TEST_F(CellPyramidTest, PairMarksNameObjectsByIdentityNotByAddress) {
  const std::size_t span = std::size_t{1} << 32;
  void* area = mmap(reinterpret_cast<void*>(std::uintptr_t{0x600000000000}), span + 4096, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  char* base = static_cast<char*>(area);
  ASSERT_EQ(mprotect(base, 4096, PROT_READ | PROT_WRITE), 0);
  ASSERT_EQ(mprotect(base + span, 4096, PROT_READ | PROT_WRITE), 0);
  Game::CellPyramid& p = make(0.0f, 0.0f, 1000.0f, 1000.0f, 108.0f);
  Body* low = new (base) Body(50.0f, 50.0f, 5.0f);
  Body* high = new (base + span) Body(52.0f, 50.0f, 5.0f);
  ASSERT_GT(reinterpret_cast<std::uintptr_t>(high), std::uintptr_t{0xFFFFFFFF});
  low->updatable = high->updatable = false;
  Body tester(51.0f, 52.0f, 5.0f);
  tester.enter(p);
  low->enter(p);
  high->enter(p);
  EXPECT_GE(low->getIdentity(), Game::CellObject::kFirstIdentity);
  EXPECT_NE(low->getIdentity(), high->getIdentity());
  p.collisionPass();
  p.collisionPass();
  EXPECT_EQ(std::count(tester.tested.begin(), tester.tested.end(), low), 2);
  EXPECT_EQ(std::count(tester.tested.begin(), tester.tested.end(), high), 2);
  low->~Body();
  high->~Body();
  munmap(area, span + 4096);
}

}  // namespace
