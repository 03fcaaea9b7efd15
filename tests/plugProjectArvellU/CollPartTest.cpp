// Collision parts: trees read from collision texts (and refused ones), the
// copy a creature gets, joint-bound centres, the pair tests, the first-pair
// and every-pair walks, the part queries and the sticking coordinates.
#include "Game/CollPart.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/Graphics.h"

namespace {

using world_test::TestModel;
using world_test::WorldTest;

// The length is passed because the id is four characters used without relying on a terminator.
std::string idOf(const Game::CollPart* p) { return std::string(p->mPartId.mStr, 4); }

// Parts in tree order as "id" strings.
std::string order(Game::CollTree& tree) {
  // The array bounds the listing to 64 parts. collectParts returns how many it wrote, and just
  // those entries are read.
  Game::CollPart* parts[64];
  const int n = tree.collectParts(parts, 64);
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + idOf(parts[i]);
  return out;
}

// Two kinds of object pass through this fixture with different owners. Factories from read()
// belong to the test that asked for them, while parts from part() and tube() are recorded in
// owned_ and freed in TearDown().
class CollPartTest : public WorldTest {
 protected:
  Game::CollPartFactory* read(const std::string& text) {
    // The stream works on a pointer into this buffer, so the buffer is a writable copy of the
    // const argument and has to outlive the stream.
    std::string copy = text;
    RamStream stream(copy.data(), static_cast<int>(copy.size()));
    stream.setTextMode();
    auto* factory = new Game::CollPartFactory();
    // A refused text may leave the factory partly filled, so it is deleted here and the caller
    // gets null with nothing to free.
    if (!factory->readText(stream)) {
      delete factory;
      return nullptr;
    }
    return factory;
  }
  // A free part of the kind at the centre.
  Game::CollPart* part(std::uint8_t kind, Vector3f centre, float radius) {
    auto* p = new Game::CollPart();
    p->mKind = kind;
    p->mCentre = centre;
    p->mRadius = radius;
    owned_.push_back(p);
    return p;
  }
  // A tube from a to b with radii ra and rb.
  Game::CollPart* tube(Vector3f a, Vector3f b, float ra, float rb) {
    // A tube is two parts: the start holds one centre and radius, its first child the other end.
    // Both come from part(), so each is in owned_ and gets its own delete.
    Game::CollPart* start = part(Game::CollPart::kTube, a, ra);
    start->add(part(Game::CollPart::kSphere, b, rb));
    return start;
  }
  // The parts go first, while the base fixture's world still stands.
  void TearDown() override {
    for (Game::CollPart* p : owned_) delete p;
    owned_.clear();
    WorldTest::TearDown();
  }
  std::vector<Game::CollPart*> owned_;
  common_test::PanicCapture panics_;
};

// Each line gives the number of children, radius, id, a code, the offset x y z, the joint index
// and one extra number. For the second line that means no children, radius 3.5, offset (1, 2, 3),
// joint 1 and extra 7. A code beginning with s makes the part stickable, as the root is here.
const char* kHandText =
    "# a root sphere with a hand\n"
    "1 10.0 root s___ 0.0 0.0 0.0 -1 0\n"
    "  0 3.5 rhnd ____ 1.0 2.0 3.0 1 7\n";

// Nesting comes from the child counts, not from the indentation, which just helps the reader. The
// body's 2 takes leg1 and fot1; each of those takes one child, which takes one more.
const char* kLegText =
    "2 20.0 body ____ 0 0 0 0 0\n"
    "  1 4.0 leg1 s___ 0 0 0 1 0\n"
    "    1 3.0 leg2 ____ 0 -5 0 2 0\n"
    "      0 2.0 leg3 ____ 0 -10 0 3 0\n"
    "  1 4.0 fot1 ____ 0 0 0 1 0\n"
    "    1 3.0 fot2 ____ 0 -5 0 2 0\n"
    "      0 2.0 fot3 ____ 0 -10 0 3 0\n";

TEST_F(CollPartTest, CollisionTextsBecomeTreesWithChildrenFollowingTheirParent) {
  Game::CollPartFactory* hand = read(kHandText);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(idOf(hand), "root");
  EXPECT_FLOAT_EQ(hand->mRadius, 10.0f);
  EXPECT_TRUE(hand->isStickable());
  Game::CollPart* rhnd = hand->getChild();
  ASSERT_NE(rhnd, nullptr);
  EXPECT_EQ(idOf(rhnd), "rhnd");
  EXPECT_STREQ(rhnd->getName(), "CollPart");
  EXPECT_FALSE(rhnd->isStickable());
  EXPECT_FLOAT_EQ(rhnd->mBaseRadius, 3.5f);
  EXPECT_FLOAT_EQ(rhnd->mOffset.z, 3.0f);
  EXPECT_EQ(rhnd->mJointIndex, 1);
  EXPECT_EQ(rhnd->mExtra, 7);
  // The root line counts one child, so the hand has no sibling after it.
  EXPECT_EQ(rhnd->getNext(), nullptr);

  Game::CollPartFactory* legs = read(kLegText);
  ASSERT_NE(legs, nullptr);
  Game::CollTree tree;
  TestModel model;
  tree.createFromFactory(&model, legs, nullptr);
  // The walk lists a part, then its next sibling with everything below that, and then its own
  // children. From leg1 it therefore goes through fot1, fot2 and fot3 before it returns for leg2
  // and leg3.
  EXPECT_EQ(order(tree), "body leg1 fot1 fot2 fot3 leg2 leg3") << "siblings' chains before children";
  Game::CollPart* leg1 = tree.getCollPart(makeFourCharId("leg1"));
  ASSERT_NE(leg1, nullptr);
  EXPECT_EQ(leg1->mModel, &model);
  EXPECT_TRUE(leg1->isStickable());
  EXPECT_EQ(tree.getCollPart(makeFourCharId("fot3"))->getParent()->getParent(), tree.getCollPart(makeFourCharId("fot1")));
  EXPECT_EQ(tree.getCollPart(makeFourCharId("none")), nullptr);
  // Parts with a child become chain links, each running to its child. leg3 has no child to run to,
  // so it stays a sphere and closes the chain.
  leg1->makeTubeTree();
  EXPECT_EQ(leg1->mKind, Game::CollPart::kTubeChain);
  EXPECT_EQ(leg1->getChild()->mKind, Game::CollPart::kTubeChain);
  EXPECT_EQ(leg1->getChild()->getChild()->mKind, Game::CollPart::kSphere);
  // Scaling the root reaches the whole tree: fot3, three levels down, goes from 2 to 4 and the
  // body from 20 to 40.
  tree.mPart->setScale(2.0f);
  EXPECT_FLOAT_EQ(tree.getCollPart(makeFourCharId("fot3"))->mRadius, 4.0f);
  EXPECT_FLOAT_EQ(tree.mPart->mRadius, 40.0f);

  // Joint-bound centres: the joint's matrix times the offset; joint -1 at
  // the origin whatever the part's offset.
  model.mJointMatrices[1].makeT(Vector3f(100.0f, 0.0f, 0.0f));
  Game::CollTree handTree;
  handTree.createFromFactory(&model, hand, nullptr);
  // A nonzero offset is set so that a centre at the origin proves the offset was ignored for joint
  // -1, rather than merely being zero.
  handTree.mPart->mOffset = Vector3f(5.0f, 5.0f, 5.0f);
  handTree.update();
  EXPECT_EQ(handTree.mPart->mCentre.sqrMagnitude(), 0.0f);
  // Joint 1 is a plain move by 100 along x, so the hand's offset (1, 2, 3) lands at x 101 with y
  // unchanged.
  EXPECT_FLOAT_EQ(handTree.mPart->getChild()->mCentre.x, 101.0f);
  EXPECT_FLOAT_EQ(handTree.mPart->getChild()->mCentre.y, 2.0f);
  Sys::Sphere bound;
  // The hand now lies about 101 from the root, yet the radius stays the root's 10: the bound is
  // not grown to take in children.
  handTree.getBoundingSphere(bound);
  EXPECT_FLOAT_EQ(bound.mRadius, 10.0f);
  // The factories are deleted separately from the trees, which hold their own parts.
  delete hand;
  delete legs;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CollPartTest, MalformedTextsAreRefusedWithAMessage) {
  std::string deep;
  // Each line promises one child and the next line is that child, so 40 of them put the last part
  // 41 levels deep.
  for (int i = 0; i < 40; ++i) deep += "1 1.0 deep ____ 0 0 0 -1 0\n";
  deep += "0 1.0 last ____ 0 0 0 -1 0\n";
  std::string wide = "65 1.0 wide ____ 0 0 0 -1 0\n";
  // This makes 1 + 60 + 60 x 60 = 3661 parts. Counts of 60 pass the check that refuses 65, and the
  // tree is three levels deep, so the total is what gets it refused.
  std::string many = "60 1.0 root ____ 0 0 0 -1 0\n";
  for (int i = 0; i < 60; ++i) {
    many += "60 1.0 mid_ ____ 0 0 0 -1 0\n";
    for (int j = 0; j < 60; ++j) many += "0 1.0 leaf ____ 0 0 0 -1 0\n";
  }
  struct Case {
    std::string text;
    const char* message;
  };
  // The last text is well formed up to its end, but its root promises a child that does not
  // follow, so the reader runs out of input.
  const Case cases[] = {
      {deep, "collision parts nested deeper than 32\n"},
      {wide, "collision part with 65 children\n"},
      {"-1 1.0 root ____ 0 0 0 -1 0\n", "collision part with -1 children\n"},
      {"0 1.0 root ____ 0 0 0 -2 0\n", "collision part joint -2\n"},
      {many, "more than 1024 collision parts\n"},
      {"1 1.0 root ____ 0 0 0 -1 0\n", "Reached EOF\n"},
  };
  for (const Case& c : cases) {
    // Messages pile up across cases, so they are cleared first; otherwise messages()[0] would
    // still be the first case's.
    panics_.messages().clear();
    EXPECT_EQ(read(c.text), nullptr) << c.message;
    ASSERT_FALSE(panics_.messages().empty()) << c.message;
    // Just the first message is compared, so a refusal may be followed by further ones as the
    // reader backs out of the nesting.
    EXPECT_EQ(panics_.messages()[0], c.message);
  }
}

TEST_F(CollPartTest, ACreatorThatMakesNoPartIsReported) {
  // Stands for a creator that fails: the tree has to cope with a null part instead of filling it
  // in.
  struct Refuser : public Game::CollPartCreator {
    Game::CollPart* createOne(SysShape::Model*) override { return nullptr; }
  } refuser;
  struct Mouths : public Game::CollPartCreator {
    Game::CollPart* createOne(SysShape::Model* m) override { return new Game::MouthCollPart(m); }
  } mouths;
  Game::CollPartFactory* hand = read(kHandText);
  ASSERT_NE(hand, nullptr);
  Game::CollTree tree;
  tree.createFromFactory(nullptr, hand, &refuser);
  // A root that could not be made leaves the tree empty, with no part for the children to hang
  // from.
  EXPECT_EQ(tree.mPart, nullptr);
  EXPECT_EQ(panics_.only(), "collpart birth failed !\n");
  panics_.messages().clear();
  Sys::Sphere s(Vector3f(0.0f, 0.0f, 0.0f), 4.0f);
  tree.createSingleSphere(nullptr, 2, s, &refuser);
  EXPECT_EQ(panics_.only(), "collpart birth failed : single sphere\n");
  panics_.messages().clear();
  Game::CollTree made;
  made.createFromFactory(nullptr, hand, &mouths);
  ASSERT_NE(made.mPart, nullptr);
  EXPECT_TRUE(made.mPart->isMouth());
  // The creator is asked for children as well as for the root, so the whole copy is of its kind.
  EXPECT_TRUE(made.mPart->getChild()->isMouth());
  // The tree already holds the hand's copy. Joint 2 and base radius 4 afterwards, in place of the
  // text's -1 and 10, show that the single sphere has become the root.
  made.createSingleSphere(nullptr, 2, s, &mouths);
  EXPECT_EQ(made.mPart->mJointIndex, 2);
  EXPECT_FLOAT_EQ(made.mPart->mBaseRadius, 4.0f);
  EXPECT_EQ(idOf(made.mPart), "root");
  delete hand;
}

// The vector is seen from the first part, so swapping the arguments turns it round: the sphere on
// the tube gives y 0.5 and the tube on the sphere -0.5.
TEST_F(CollPartTest, PairTestsTouchSpheresAndSphereTubesOnlyInsideTheTube) {
  using K = Game::CollPart;
  struct Case {
    const char* what;
    Game::CollPart* a;
    Game::CollPart* b;
    bool touch;
    Vector3f vector;
  };
  // The edges matter most here. A distance of exactly 10 + 6 = 16 counts as touching, with a zero
  // vector. Equal centres touch too, but have no direction to normalize, so the vector is zero
  // despite an overlap of 2. A sphere at x 10.5 with radius 3 reaches into the tube, yet misses,
  // because its centre projects to 1.05 of the length; -0.5 misses likewise at -0.05. Tubes have
  // no rounded ends.
  const Case cases[] = {
      // B 15 to the right of A, radii 10 + 6: overlap -1, pointing to A.
      {"spheres", part(K::kSphere, {0, 0, 0}, 10), part(K::kSphere, {15, 0, 0}, 6), true, {-1, 0, 0}},
      {"spheres just touching", part(K::kSphere, {0, 0, 0}, 10), part(K::kSphere, {0, 16, 0}, 6), true, {0, 0, 0}},
      {"spheres apart", part(K::kSphere, {0, 0, 0}, 10), part(K::kSphere, {0, 0, 16.5f}, 6), false, {}},
      {"same centre", part(K::kSphere, {3, 3, 3}, 1), part(K::kSphere, {3, 3, 3}, 1), true, {0, 0, 0}},
      // Tube along x from 0 to 10, radius 2 to 4; the sphere (r 1) at
      // x 5, 3.5 above: tube radius 3, penetration 0.5, away from the axis.
      {"sphere on tube", part(K::kSphere, {5, 3.5f, 0}, 1), tube({0, 0, 0}, {10, 0, 0}, 2, 4), true, {0, 0.5f, 0}},
      {"tube on sphere", tube({0, 0, 0}, {10, 0, 0}, 2, 4), part(K::kSphere, {5, 3.5f, 0}, 1), true, {0, -0.5f, 0}},
      {"chain tube", part(K::kSphere, {5, 0, -3.5f}, 1), [&] {
         Game::CollPart* t = tube({0, 0, 0}, {10, 0, 0}, 2, 4);
         // The geometry is that of a plain tube, so a chain link has to give the same answer. At z
         // -3.5 the penetration is 3 + 1 - 3.5 = 0.5, pointing to -z.
         t->mKind = K::kTubeChain;
         return t;
       }(), true, {0, 0, -0.5f}},
      {"beyond the end", part(K::kSphere, {10.5f, 0, 0}, 3), tube({0, 0, 0}, {10, 0, 0}, 2, 4), false, {}},
      {"before the start", part(K::kSphere, {-0.5f, 0, 0}, 3), tube({0, 0, 0}, {10, 0, 0}, 2, 4), false, {}},
      {"tube and tube", tube({0, 0, 0}, {10, 0, 0}, 2, 2), tube({0, 0, 0}, {0, 10, 0}, 2, 2), false, {}},
      {"inert kind", part(3, {0, 0, 0}, 10), part(K::kSphere, {1, 0, 0}, 10), false, {}},
      {"inert other", part(K::kSphere, {0, 0, 0}, 10), part(4, {1, 0, 0}, 10), false, {}},
  };
  for (const Case& c : cases) {
    // Starting from 9 exposes a test that reports a touch without writing the vector, which
    // matters for the cases that expect zero.
    Vector3f v(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(Game::testCollPartPair(c.a, c.b, v), c.touch) << c.what;
    // What the vector holds after a miss is left open, so callers should not read it then.
    if (!c.touch) continue;
    EXPECT_NEAR(v.x, c.vector.x, 1e-5f) << c.what;
    EXPECT_NEAR(v.y, c.vector.y, 1e-5f) << c.what;
    EXPECT_NEAR(v.z, c.vector.z, 1e-5f) << c.what;
  }
}

TEST_F(CollPartTest, TheFirstPairWalkDescendsIntoSpheresAndTheMultiWalkReportsEveryLeafPair) {
  // Each entry is a parent index and a centre, with -1 for the root. A parent has to stand before
  // its children, since the index looks into the parts made so far, and ids needs one letter per
  // entry.
  auto tree = [&](Game::CollTree& t, std::vector<std::pair<int, Vector3f>> parts, float radius,
                  const char* ids) {
    std::vector<Game::CollPart*> made;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      auto* p = new Game::CollPart();
      p->mCentre = parts[i].second;
      p->mRadius = radius;
      p->mPartId.setID(ids[i], '_', '_', '_');
      if (parts[i].first < 0) {
        t.mPart = p;
      } else {
        made[parts[i].first]->add(p);
      }
      made.push_back(p);
    }
  };
  // Writes each reported pair as two letters, the first tree's part before the second's, in the
  // order of the calls.
  struct Recorder : public Game::CollisionPairCallback {
    void invoke(Game::CollPart* m, Game::CollPart* t, Vector3f&) override {
      pairs += (pairs.empty() ? "" : " ") + std::string(1, m->mPartId.mStr[0]) + t->mPartId.mStr[0];
    }
    std::string pairs;
  };
  // Mine: r(0) with children a(-8) and b(+8); b has a grandchild c(+12).
  // Theirs: R(+20) with children A(+14) and B(+18). Radii 4 (roots 20).
  Game::CollTree mine, theirs;
  // Indices follow the list, so parent 2 in the last entry is b.
  tree(mine, {{-1, {0, 0, 0}}, {0, {-8, 0, 0}}, {0, {8, 0, 0}}, {2, {12, 0, 0}}}, 4.0f, "rabc");
  tree(theirs, {{-1, {20, 0, 0}}, {0, {14, 0, 0}}, {0, {18, 0, 0}}}, 4.0f, "RAB");
  // The roots are 20 apart with radii of 20 each, so they touch and the walks can start down.
  mine.mPart->mRadius = theirs.mPart->mRadius = 20.0f;
  Game::CollPart* m = nullptr;
  Game::CollPart* t = nullptr;
  Vector3f v;
  ASSERT_TRUE(mine.checkCollision(&theirs, &m, &t, v));
  // r-R touch: into a; a-R apart: a's sibling b; b-R touch: into c; c-R
  // touch, c is a leaf and R has children: into A; c-A touch: the pair.
  EXPECT_EQ(idOf(m)[0], 'c');
  EXPECT_EQ(idOf(t)[0], 'A');
  EXPECT_NEAR(v.x, -6.0f, 1e-5f) << "|2| - 8, pointing from A to c";
  Recorder all;
  mine.checkCollisionMulti(&theirs, &all);
  // c is 2 from A and 6 from B, both within 4 + 4. a is 22 from A and reaches neither.
  EXPECT_EQ(all.pairs, "cA cB") << "b has children: only c meets R's";

  // Apart at the roots: nothing.
  theirs.mPart->mCentre.x = 100.0f;
  EXPECT_FALSE(mine.checkCollision(&theirs, &m, &t, v));
  Recorder none;
  // A and B have not moved and still lie within reach of c, but the roots, 100 apart against 40,
  // stop the walk before it gets to them.
  mine.checkCollisionMulti(&theirs, &none);
  EXPECT_EQ(none.pairs, "");

  // Tube trees: two tube chains never collide; a chain against a sphere
  // tree reports its links.
  Game::CollTree chainA, chainB;
  // Each entry names the one before it as parent, which makes a line of single children rather
  // than siblings.
  tree(chainA, {{-1, {0, 0, 0}}, {0, {10, 0, 0}}, {1, {20, 0, 0}}}, 3.0f, "xyz");
  tree(chainB, {{-1, {0, 1, 0}}, {0, {10, 1, 0}}, {1, {20, 1, 0}}}, 3.0f, "XYZ");
  // This has to follow the building, since a part's kind depends on whether it has a child: x and
  // y become links and z stays a sphere.
  chainA.mPart->makeTubeTree();
  chainB.mPart->makeTubeTree();
  Recorder tubes;
  chainA.checkCollisionMulti(&chainB, &tubes);
  // x-X, y-X and z-X miss (tubes never meet, z lies past X's end), then
  // X's chain continues: z meets Y at its end and Z.
  EXPECT_EQ(tubes.pairs, "zY zZ");
  EXPECT_FALSE(chainA.checkCollision(&chainB, &m, &t, v)) << "the first walk does not follow chains";
}

TEST_F(CollPartTest, RandomPartsComeFromTheFirst16WithOneDrawAndNearestFromSpheres) {
  Game::CollTree tree;
  tree.mPart = new Game::CollPart();
  tree.mPart->mPartId.setID('p', '0', '0', '_');
  for (int i = 1; i < 20; ++i) {
    auto* p = new Game::CollPart();
    // The two digits number the parts, so p05_ lies at x 50 and p12_ at x 120.
    p->mPartId.setID('p', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), '_');
    p->mCentre = Vector3f(10.0f * i, 0.0f, 0.0f);
    p->mRadius = 1.0f;
    tree.mPart->add(p);
  }
  Game::CollPart* parts[16];
  // The tree has 20 parts, so the listing stops at the array's size and the last four are left
  // out.
  ASSERT_EQ(tree.collectParts(parts, 16), 16);
  for (std::uint32_t seed : {1u, 77u, 4096u, 123456u}) {
    qstl::rng::srand(seed);
    // The draw is scaled to an index from 0 to 15; a draw of 16384, for example, gives 16384 /
    // 32768 x 16 = 8.
    const int want = static_cast<int>(static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f) * 16.0f);
    // The next draw is noted before reseeding. If picking a part took more or fewer draws than
    // one, the generator would be at another place afterwards and this value would not come up.
    const int second = qstl::rng::rand();
    qstl::rng::srand(seed);
    EXPECT_EQ(tree.getRandomCollPart(), parts[want]) << seed;
    EXPECT_EQ(qstl::rng::rand(), second) << "one draw";
  }
  // Nearest: the smallest squared distance minus squared radius.
  tree.mPart->mCentre = Vector3f(1000.0f, 0.0f, 0.0f);
  // From x 38, p05_ scores 12 x 12 - 30 x 30 = -756 and p04_ scores 2 x 2 - 1 = 3. The larger
  // sphere wins although its centre is farther off.
  tree.getCollPart(makeFourCharId("p05_"))->mRadius = 30.0f;
  EXPECT_EQ(idOf(tree.getNearestCollPart(Vector3f(38.0f, 0.0f, 0.0f))), "p05_");
  // Index 2 is the last digit, so this turns down p15_ as well as p05_.
  struct NotFive : public Game::CollPartCondition {
    bool satisfy(Game::CollPart* p) override { return p->mPartId.mStr[2] != '5'; }
  } notFive;
  EXPECT_EQ(idOf(tree.getNearestCollPart(Vector3f(38.0f, 0.0f, 0.0f), &notFive)), "p04_");
  // As a tube p04_ is passed over, though still the closest centre, and p03_ follows with 8 x 8 -
  // 1 = 63.
  tree.getCollPart(makeFourCharId("p04_"))->mKind = Game::CollPart::kTube;
  EXPECT_EQ(idOf(tree.getNearestCollPart(Vector3f(38.0f, 0.0f, 0.0f), &notFive)), "p03_") << "spheres only";
  EXPECT_EQ(tree.getNearestCollPart(Vector3f(200000.0f, 0.0f, 0.0f)), nullptr) << "beyond the bound";
}

TEST_F(CollPartTest, StickCoordinatesKeepPointsOnTheSurfaceAndTubeParameters) {
  TestModel model;
  // Joint 1 scaled by 2 and moved; the part offset (1, 0, 0) in its frame.
  model.mJointMatrices[1].makeST(Vector3f(2.0f, 2.0f, 2.0f), Vector3f(10.0f, 0.0f, 0.0f));
  Game::CollPart sphere(&model);
  sphere.mJointIndex = 1;
  sphere.mOffset = Vector3f(1.0f, 0.0f, 0.0f);
  sphere.mRadius = 6.0f;
  sphere.update();
  // The offset is scaled before the move: 10 + 2 x 1 = 12.
  EXPECT_FLOAT_EQ(sphere.mCentre.x, 12.0f);
  // The point lies 9 from the centre, outside the radius of 6, so it has to be pulled in to the
  // surface.
  Vector3f world(12.0f, 0.0f, 9.0f);
  Vector3f local;
  sphere.calcStickLocal(world, local);
  // Unit direction (0, 0, 1) x radius 6 / column length 2.
  EXPECT_NEAR(local.z, 3.0f, 1e-5f);
  Vector3f back;
  sphere.calcStickGlobal(local, back);
  // The stored 3 is doubled by the joint's scale, giving the radius 6 and not the original 9.
  EXPECT_NEAR(back.z, 6.0f, 1e-5f) << "on the surface";
  EXPECT_NEAR(back.x, 12.0f, 1e-5f);
  Matrix34 pose;
  sphere.calcPoseMatrix(local, pose);
  // The first index is the row, so [2][1] is the z part of the y axis and [2][3] the z of the
  // position.
  EXPECT_NEAR(pose.mMatrix[2][1], 1.0f, 1e-5f) << "y axis from the centre to the point";
  EXPECT_NEAR(pose.mMatrix[2][3], 6.0f, 1e-5f);

  model.mJointMatrices[1].makeST(Vector3f(0.0009f, 0.0009f, 0.0009f), Vector3f(10.0f, 0.0f, 0.0f));
  // Filled with 5s so that the zero is seen to be written. Without the limit, the division would
  // give 6 / 0.0009, about 6667.
  local = Vector3f(5.0f, 5.0f, 5.0f);
  sphere.calcStickLocal(world, local);
  EXPECT_EQ(local.sqrMagnitude(), 0.0f) << "a column shorter than 0.001";

  Game::CollPart* t = tube({0, 0, 0}, {0, 10, 0}, 2, 2);
  Vector3f onTube(1.0f, 7.5f, 0.0f);
  t->calcStickLocal(onTube, local);
  // Along a tube, y holds the share of the length, here 7.5 / 10.
  EXPECT_FLOAT_EQ(local.y, 0.75f);
  // Moving the end doubles the tube's length, so the same 0.75 now stands for 0.75 x 20 = 15.
  t->getChild()->mCentre = Vector3f(0.0f, 20.0f, 0.0f);
  t->calcStickGlobal(local, back);
  EXPECT_FLOAT_EQ(back.y, 15.0f) << "the parameter follows the tube";
  t->calcPoseMatrix(local, pose);
  EXPECT_NEAR(pose.mMatrix[1][1], 1.0f, 1e-5f) << "y along the tube";
}

TEST_F(CollPartTest, SphereQueriesHandEachTouchingLeafAndTube) {
  Game::CollTree tree;
  tree.mPart = new Game::CollPart();
  tree.mPart->mRadius = 50.0f;
  auto* leaf = new Game::CollPart();
  leaf->mCentre = Vector3f(10.0f, 0.0f, 0.0f);
  leaf->mRadius = 2.0f;
  leaf->mPartId.setID('l', 'e', 'a', 'f');
  auto* far = new Game::CollPart();
  far->mCentre = Vector3f(-30.0f, 0.0f, 0.0f);
  far->mRadius = 2.0f;
  auto* pipe = new Game::CollPart();
  pipe->mKind = Game::CollPart::kTube;
  pipe->mCentre = Vector3f(0.0f, -10.0f, 0.0f);
  pipe->mRadius = 1.0f;
  pipe->mPartId.setID('p', 'i', 'p', 'e');
  auto* end = new Game::CollPart();
  end->mCentre = Vector3f(20.0f, -10.0f, 0.0f);
  end->mRadius = 1.0f;
  end->mPartId.setID('e', 'n', 'd', '_');
  // The child supplies the tube's far end, and it is also a sphere leaf that the query tests by
  // itself.
  pipe->add(end);
  tree.mPart->add(leaf);
  tree.mPart->add(far);
  tree.mPart->add(pipe);
  struct Found : public Game::CollPartQueryCallback {
    void invoke(Game::CollPart* p, const Vector3f&) override { ids += (ids.empty() ? "" : " ") + idOf(p); }
    std::string ids;
  } found;
  // The leaf is 5 away, within 5 + 2, and the pipe's axis is 5 away at its middle, within 5 + 1.
  // The end sphere is about 11.2 away, so it is not reported.
  Sys::Sphere query(Vector3f(10.0f, -5.0f, 0.0f), 5.0f);
  tree.checkSphere(query, &found);
  EXPECT_EQ(found.ids, "leaf pipe") << "the root has children, the far sphere is apart";
}

// A test model whose first three joints carry kit joints with radii.
struct RadiusModel : public TestModel {
  explicit RadiusModel(std::initializer_list<float> radii) {
    mJointCount = static_cast<int>(radii.size());
    // The heap gives raw memory, so each joint is constructed in place below before its fields are
    // set.
    void* memory = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(SysShape::Joint) * radii.size()), 4, nullptr);
    mJoints = static_cast<SysShape::Joint*>(memory);
    int i = 0;
    for (const float r : radii) {
      new (&mJoints[i]) SysShape::Joint();
      kit[i].mRadius = r;
      mJoints[i].mKitJoint = &kit[i];
      mJoints[i].mIndex = i;
      ++i;
    }
  }
  // The joints point into this array. A copied model would still point at the first one's radii,
  // and the list may hold at most kJoints entries.
  Q3DJoint kit[TestModel::kJoints];
};

TEST_F(CollPartTest, AnEditablePartDrawsItsJointsSphereOnlyWhenAsked) {
  // Joint 2's 0.05 is too small to show and gets 0.3 x 20 = 6 instead. Joint 1 keeps its 5
  // although that is below 6, so the 6 is a substitute for tiny radii and not a minimum.
  RadiusModel model{20.0f, 5.0f, 0.05f};
  model.mJointMatrices[1].makeT(Vector3f(10.0f, 2.0f, -3.0f));
  model.mJointMatrices[2].makeT(Vector3f(-7.0f, 4.0f, 8.0f));
  const struct {
    int joint;
    std::uint8_t flags;
    bool drawn;
    Vector3f centre;
    float radius;
  } rows[] = {
      {1, Game::AgeCollPart::kDrawJoint, true, Vector3f(10.0f, 2.0f, -3.0f), 5.0f},
      {2, Game::AgeCollPart::kDrawJoint, true, Vector3f(-7.0f, 4.0f, 8.0f), 6.0f},  // 0.3 x the root's 20
      {1, 0, false, Vector3f(), 0.0f},
      {-1, Game::AgeCollPart::kDrawJoint, false, Vector3f(), 0.0f},
  };
  Graphics graphics;
  for (const auto& row : rows) {
    Game::AgeCollPart part(&model);
    part.mJointIndex = row.joint;
    part.mFlags = row.flags;
    Sys::Sphere sphere;
    ASSERT_EQ(part.getDebugSphere(sphere), row.drawn) << row.joint << " " << int(row.flags);
    if (row.drawn) {
      EXPECT_FLOAT_EQ(sphere.mPosition.x, row.centre.x) << row.joint;
      EXPECT_FLOAT_EQ(sphere.mPosition.y, row.centre.y) << row.joint;
      EXPECT_FLOAT_EQ(sphere.mPosition.z, row.centre.z) << row.joint;
      EXPECT_FLOAT_EQ(sphere.mRadius, row.radius) << row.joint;
    }
    q2d_test::DecodedVX vx;
    // Draws merged into an earlier one are counted too, so a sphere cannot go unnoticed by being
    // batched.
    const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
    ASSERT_TRUE(vx.run([&] {
      graphics.initPrimDraw(nullptr);
      part.debugDraw(graphics);
    }));
    const std::size_t draws = vx.draws().size() + vx.renderer().merged_draws() - before;
    EXPECT_EQ(draws > 0, row.drawn) << row.joint << " " << int(row.flags);
  }
  // A plain part draws nothing whatever its joint.
  Game::CollPart plain(&model);
  // Joint 1 has a radius that an editable part would draw, so the unchanged count comes from the
  // kind of part and not from a missing joint.
  plain.mJointIndex = 1;
  q2d_test::DecodedVX vx;
  const std::size_t before = vx.draws().size() + vx.renderer().merged_draws();
  ASSERT_TRUE(vx.run([&] { plain.debugDraw(graphics); }));
  EXPECT_EQ(vx.draws().size() + vx.renderer().merged_draws(), before);
}

}  // namespace
