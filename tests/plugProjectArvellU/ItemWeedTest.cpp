// Flock managers and weed patches: the nearest member and its ties, hits
// on live, freed and foreign members, the range checks, the placement's
// draws for weeds and pebbles, the generator record of both local
// versions, the empty patch, the honey drop and the worker record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/ItemHoney.h"
#include "Game/ItemWeed.h"
#include "Game/Tuff.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "support/q3d_model_writer.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Viewport.h"

namespace {

using namespace Game;

// The game generator's next value from a state (the console library's
// linear congruential step).
int nextDraw(std::uint32_t& state) {
  // The unsigned state wraps at 32 bits, which is part of the generator. The draw is bits 16 to
  // 30, so it lies in 0 to 32767 and a division by 32768 stays below 1. From state 1 the next
  // state is 1103527590 and the draw is 16838.
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

// The state is taken by value, so the caller's seed is unchanged. Comparing the result with the
// live generator shows exactly how many draws some code made, even when their values are not
// looked at.
std::uint32_t afterDraws(std::uint32_t state, int n) {
  for (int i = 0; i < n; ++i) nextDraw(state);
  return state;
}

class ItemWeedTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void TearDown() override {
    // Just the honey test makes this manager. For the others the pointer is null and the delete
    // does nothing.
    delete ItemHoney::mgr;
    ItemHoney::mgr = nullptr;
    TuffWorldTest::TearDown();
  }

  // Makes a patch outside any manager, so the caller has to delete it. init gets the count and the
  // kind but not the place; the members are laid around `at` by the setPosition that follows, so
  // the two calls cannot be swapped.
  ItemWeed::Item* patch(int count, int kind, const Vector3f& at = Vector3f(100.0f, 5.0f, -40.0f)) {
    auto* item = new ItemWeed::Item();
    ItemWeed::InitArg arg(count, kind);
    item->init(&arg);
    item->setPosition(at, false);
    return item;
  }
};

TEST_F(ItemWeedTest, TheNearestLiveMemberWinsAndTiesKeepTheLowerIndex) {
  ItemWeed::WeedMgr flock(5);
  // All five slots are filled in order, so the index of a point below is also the index of its
  // member.
  for (int i = 0; i < 5; ++i) flock.birthFlock();
  const Vector3f points[5] = {{50, 0, 0}, {0, 0, 30}, {30, 0, 0}, {-30, 0, 0}, {0, 0, 12800}};
  // A member is itself a vector. The cast to the base assigns the position and leaves the member's
  // other fields alone.
  for (int i = 0; i < 5; ++i) static_cast<Vector3f&>(*flock.getMember(i)) = points[i];
  EXPECT_EQ(flock.getNearestFlock(Vector3f(0, 0, 0)), 1) << "slots 1, 2 and 3 tie at 30";
  flock.killFlock(flock.getMember(1));
  EXPECT_EQ(flock.getNearestFlock(Vector3f(0, 0, 0)), 2) << "a freed slot is skipped";
  flock.killFlock(flock.getMember(2));
  flock.killFlock(flock.getMember(3));
  flock.killFlock(flock.getMember(0));
  // Slot 4 is still live, as the count of 1 below confirms. It is passed over because its distance
  // of exactly 12800 is not under the search's limit.
  EXPECT_EQ(flock.getNearestFlock(Vector3f(0, 0, 0)), -1) << "12800 away is never found";
  EXPECT_EQ(flock.getNumObjects(), 1);
  ItemWeed::WeedMgr empty(0);
  EXPECT_EQ(empty.getNearestFlock(Vector3f(0, 0, 0)), -1);
  EXPECT_EQ(empty.getMaxObjects(), 0);
}

TEST_F(ItemWeedTest, HitsDestroyLiveMembersOnlyAndForeignMembersAndBadIndicesChangeNothing) {
  ItemWeed::WeedMgr flock(3);
  // Two births in three slots leave slot 2 free. attackFlock answers 1 when the hit destroyed a
  // member and 2 when there was nothing to destroy.
  flock.birthFlock();
  flock.birthFlock();
  EXPECT_EQ(flock.attackFlock(2, 1.0f), 2) << "a free slot";
  EXPECT_EQ(flock.attackFlock(0, 1.0f), 1);
  EXPECT_EQ(flock.attackFlock(0, 1.0f), 2) << "a second hit on the destroyed member";
  EXPECT_EQ(flock.getNumObjects(), 1);
  // This member belongs to no manager. killFlock has to notice that, or the count of live members
  // would drop for a member that was not in the flock.
  ItemWeed::Weed stranger;
  flock.killFlock(&stranger);
  EXPECT_EQ(flock.getNumObjects(), 1);
  EXPECT_EQ(flock.mWorkerLimit, 5);
  EXPECT_EQ(flock.mWorkers, 0);
  EXPECT_TRUE(flock.mVisible[0] && flock.mVisible[1]);
  common_test::PanicCapture panics;
  // The two indices just outside the valid range of 0 to 2. Each call must both report and return
  // its harmless answer, because with the capture in place the code runs on after the panic.
  for (int index : {-1, 3}) {
    // The messages are shared by every capture and carry over from one step to the next, so they
    // are cleared before each group that counts them.
    common_test::PanicCapture::messages().clear();
    EXPECT_EQ(flock.attackFlock(index, 1.0f), 2);
    EXPECT_EQ(common_test::PanicCapture::only(), "T2Assert") << index;
    // The hit stops in the manager's source, the look-ups in its header.
    EXPECT_EQ(common_test::PanicCapture::stops().back().file, "src/plugProjectArvellU/flockMgr");
    common_test::PanicCapture::messages().clear();
    EXPECT_FALSE(flock.isWeed(index));
    EXPECT_EQ(flock.getFlockChecked(index), nullptr);
    // One message from isWeed and one from getFlockChecked.
    EXPECT_EQ(common_test::PanicCapture::messages().size(), 2u) << index;
    for (const common_test::PanicStop& stop : common_test::PanicCapture::stops()) {
      EXPECT_EQ(stop.file, "include/Game/flockMgr") << stop.where();
    }
  }
}

TEST_F(ItemWeedTest, APatchOfWeedsOrPebblesPlacesItsMembersInItsCircleWithTheirDraws) {
  struct Case {
    int kind;
    bool weeds;
    int drawsPerMember;
  };
  // Kind 1 alone gives weeds; 0, 7 and -1 all give pebbles. A pebble costs one draw more than a
  // weed, for its model, so twelve members take 48 or 60 draws.
  const Case cases[] = {{1, true, 4}, {0, false, 5}, {7, false, 5}, {-1, false, 5}};
  for (const Case& c : cases) {
    const std::uint32_t seed = 4242u + static_cast<std::uint32_t>(c.kind + 10);
    // The seed is set right before the patch is made, so every draw counted below is the patch's
    // own. It differs by kind, for example 4242 + (-1 + 10) = 4251 for kind -1.
    qstl::rng::set_sim_state(seed);
    ItemWeed::Item* item = patch(12, c.kind);
    EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(seed, 12 * c.drawsPerMember)) << c.kind;
    ItemWeed::WeedMgr* flock = item->mFlockMgr;
    ASSERT_EQ(flock->getNumObjects(), 12);
    for (int i = 0; i < 12; ++i) {
      ItemWeed::Weed* weed = flock->getMember(i);
      EXPECT_EQ(flock->isWeed(i), c.weeds) << c.kind;
      if (!c.weeds) {
        EXPECT_GE(weed->mModelIndex, 1);
        EXPECT_LE(weed->mModelIndex, 3);
      }
      const Vector3f off = *weed - Vector3f(100.0f, 5.0f, -40.0f);
      EXPECT_FLOAT_EQ(off.y, 0.0f);
      // The slack of 0.001 is for float rounding, since a member may be placed almost on the rim
      // of the circle of radius 75.
      EXPECT_LE(length(off), 75.0f + 1e-3f);
      EXPECT_EQ(weed->mOwner, flock);
      EXPECT_FLOAT_EQ(weed->mMatrix.getColumn(3).x, weed->x) << "the matrix is at the member";
    }
    // The first member's place from its own draws.
    std::uint32_t state = seed;
    // A pebble draws its model before its place, so that draw is passed over to line up with the
    // radius and the angle. The radius is the draw's fraction of 75: a draw of 16384 gives 16384 /
    // 32768 * 75 = 37.5.
    if (!c.weeds) nextDraw(state);
    const float r = static_cast<float>(nextDraw(state)) / 32768.0f * 75.0f;
    const float theta = static_cast<float>(nextDraw(state)) / 32768.0f * 6.2831855f;
    // The expected place uses the table sine and cosine, which may differ slightly from the
    // standard library's. Changing the order of the draws or the functions on either side breaks
    // this check.
    EXPECT_FLOAT_EQ(flock->getMember(0)->x, 100.0f + r * sinByTable(theta)) << c.kind;
    EXPECT_FLOAT_EQ(flock->getMember(0)->z, -40.0f + r * cosByTable(theta)) << c.kind;
    delete item;
  }
}

TEST_F(ItemWeedTest, TheGeneratorRecordKeepsTheKindFromItsSecondLocalVersionOn) {
  ItemWeed::Mgr mgr;
  ItemWeed::GenWeedParm written;
  written.mCount = 23;
  written.mKind = 1;
  char buffer[256] = {};
  RamStream out(buffer, sizeof buffer);
  // The mode is chosen before the write, so the record is text and can be searched as a string.
  // The same buffer is read back below, once for each version.
  out.setTextMode();
  mgr.generatorWrite(out, &written);
  const std::string text(buffer);
  EXPECT_NE(text.find("23 "), std::string::npos);
  EXPECT_NE(text.find("\t#うじゃ王数\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t#石か草か\r\n"), std::string::npos);
  struct Case {
    std::uint32_t version;
    bool hasKind;
    int kind;
  };
  for (const Case& c : {Case{makeFourCharId("0001"), true, 1}, Case{makeFourCharId("0000"), false, 0}}) {
    RamStream in(buffer, static_cast<int>(text.size()));
    in.setTextMode();
    ItemWeed::GenWeedParm read;
    // 5 differs from the written kind and from the default, so a kind still at 5 after the read
    // shows that the old version did not touch the field.
    read.mKind = 5;
    mgr.generatorRead(in, &read, c.version);
    EXPECT_EQ(read.mCount, 23) << c.kind;
    EXPECT_EQ(read.mKind, c.hasKind ? 1 : 5) << "an old record keeps the default";
    // A fresh record is filled for the birth, so the marker 5 is not passed on. For the old
    // version mKind stays at its default, 0, and the patch comes out as pebbles.
    ItemWeed::GenWeedParm birthParm;
    birthParm.mCount = read.mCount;
    if (c.hasKind) birthParm.mKind = read.mKind;
    BaseItem* born = mgr.generatorBirth(Vector3f(1, 2, 3), Vector3f(0, 0, 0), &birthParm);
    ASSERT_NE(born, nullptr);
    auto* item = static_cast<ItemWeed::Item*>(born);
    EXPECT_EQ(item->mKind, c.kind);
    EXPECT_EQ(item->mFlockMgr->isWeed(0), c.kind == 1) << "an old record makes pebbles";
  }
  // A count from a file is bounded before the patch is born: a negative one
  // gives no members, a huge one (the text "0 \r\n" read as binary: 0x3020)
  // the most a record may ask for.
  const struct {
    const char* bytes;
    bool text;
    int count;
  } bounds[] = {{"-5 ", true, 0}, {"0 \r\n0 \r\n", false, kMaxRecordMembers}, {"32767 ", true, kMaxRecordMembers}};
  // Both ends of the range are checked twice, once in the record after the read and once in the
  // patch born from it. That shows the flock gets room for the bounded count and that all of the
  // room is filled.
  for (const auto& b : bounds) {
    std::string bytes = b.bytes;
    RamStream in(bytes.data(), static_cast<int>(bytes.size()));
    if (b.text) {
      in.setTextMode();
    } else {
      in.setBinaryMode();
    }
    ItemWeed::GenWeedParm read;
    // Version "0000" has no kind, so the count is the one value taken from these short texts.
    mgr.generatorRead(in, &read, makeFourCharId("0000"));
    EXPECT_EQ(read.mCount, b.count) << b.bytes;
    auto* item = static_cast<ItemWeed::Item*>(mgr.generatorBirth(Vector3f(0, 0, 0), Vector3f(0, 0, 0), &read));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mFlockMgr->getMaxObjects(), b.count) << b.bytes;
    EXPECT_EQ(item->mFlockMgr->getNumObjects(), b.count) << b.bytes << ": every member placed";
  }
  char negative[] = "-5 ";
  RamStream in(negative, 3);
  in.setTextMode();
  // The capture starts here, after the ordinary reads and births, so the three messages counted
  // below belong to the three null calls alone.
  common_test::PanicCapture panics;
  EXPECT_EQ(mgr.generatorBirth(Vector3f(0, 0, 0), Vector3f(0, 0, 0), nullptr), nullptr);
  mgr.generatorRead(in, nullptr, 0);
  mgr.generatorWrite(out, nullptr);
  EXPECT_EQ(common_test::PanicCapture::messages().size(), 3u);
  // Birth, read and write stop at their own lines of the patch's source.
  std::vector<std::string> where;
  for (const common_test::PanicStop& stop : common_test::PanicCapture::stops()) where.push_back(stop.where());
  // The list is in order of the calls: birth, read, write. The line numbers are those of the
  // patch's source, so moving the checks there means changing them here.
  EXPECT_EQ(where, (std::vector<std::string>{"src/plugProjectArvellU/itemWeed:484 T2Assert",
                                             "src/plugProjectArvellU/itemWeed:474 T2Assert",
                                             "src/plugProjectArvellU/itemWeed:460 T2Assert"}));
  // "weedy" matches although it is longer, so extra letters after the name are accepted, while the
  // shorter "wee" is refused.
  EXPECT_EQ(ItemWeed::Mgr::compareName("weedy"), 0);
  EXPECT_EQ(ItemWeed::Mgr::compareName("wee"), -1);
}

TEST_F(ItemWeedTest, APatchSwitchesOffOnItsFirstFrameWithoutMembers) {
  // Zero and a negative count both give a patch without members. It is still alive after birth and
  // switches off in doAnimation, not in init or setPosition.
  for (int count : {0, -3, 2}) {
    ItemWeed::Item* item = patch(count, 1);
    EXPECT_TRUE(item->isAlive());
    item->doAnimation();
    EXPECT_EQ(item->isAlive(), count > 0) << count;
    delete item;
  }
  ItemWeed::Item* item = patch(2, 1);
  InteractFlockAttack first(nullptr, 0, 1.0f);
  InteractFlockAttack second(nullptr, 1, 1.0f);
  item->stimulate(first);
  item->stimulate(second);
  // The hits themselves do not switch the patch off. The empty flock is noticed by the next
  // doAnimation, the same step that catches a patch born empty.
  item->doAnimation();
  EXPECT_FALSE(item->isAlive()) << "the last member is gone";
  delete item;
}

TEST_F(ItemWeedTest, ADestroyedMemberDropsHoneyAboveTheChanceAndASecondHitDropsNothing) {
  ItemHoney::mgr = new ItemHoney::Mgr();
  // The honey manager needs its items allocated before the hit, because the drop takes one from
  // it.
  ItemHoney::mgr->alloc(ItemHoney::Mgr::kItemCount);
  ItemWeed::Item* item = patch(2, 0);
  // Copied before the hit, since the hit frees the member and the checks below still need its
  // place.
  const Vector3f member = *item->mFlockMgr->getMember(0);
  // A seed whose next draw is above 0.92.
  std::uint32_t seed = 1;
  // Tries seeds in turn, drawing from a copy, so `seed` stays the state before the good draw. The
  // draw has to be 30147 or more, since 0.92 * 32768 is 30146.56. Such draws are about 8 in 100,
  // so the loop soon ends.
  for (;; ++seed) {
    std::uint32_t s = seed;
    if (static_cast<float>(nextDraw(s)) / 32768.0f > 0.92f) break;
  }
  qstl::rng::set_sim_state(seed);
  // The creature is born after the seed is set, so its birth must not draw. One draw there would
  // use up the chosen value and also break the count of two below.
  Tuff* tuff = born(Tuff::kRed);
  InteractFlockAttack hit(tuff, 0, 5.0f);
  EXPECT_TRUE(item->stimulate(hit));
  EXPECT_EQ(hit.mResult, 1);
  EXPECT_FLOAT_EQ(hit.mPosition.x, member.x);
  ASSERT_EQ(ItemHoney::mgr->getChildCount(), 1);
  EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(seed, 2)) << "the chance and the throw angle";
  ItemHoney::Item* honey = nullptr;
  // The manager holds exactly one honey by now, as asserted above, so the last one visited is the
  // one that dropped.
  ItemHoney::mgr->forEachObject([&](ItemHoney::Item* h) { honey = h; });
  EXPECT_FLOAT_EQ(honey->getPosition().y, member.y + 10.0f);
  EXPECT_FLOAT_EQ(honey->getVelocity().y, 200.0f);
  // The same member again: no member, the result flag set, no draw.
  const std::uint32_t before = qstl::rng::get_sim_state();
  InteractFlockAttack again(tuff, 0, 5.0f);
  EXPECT_TRUE(item->stimulate(again));
  EXPECT_EQ(again.mResult, 1);
  EXPECT_EQ(qstl::rng::get_sim_state(), before);
  EXPECT_EQ(ItemHoney::mgr->getChildCount(), 1);
  delete item;
}

TEST_F(ItemWeedTest, TheWorkRecordAndCollisionsComeFromTheFlockAndSparePlantCreaturesOnly) {
  ItemWeed::Item* item = patch(4, 1);
  // Set by hand so that the record has a worker count other than zero to copy; the limit of 5 is
  // the flock's initial value.
  item->mFlockMgr->mWorkers = 3;
  WorkRecord record;
  ASSERT_TRUE(item->getWorkRecord(record));
  EXPECT_EQ(record.mLimit, 5);
  EXPECT_EQ(record.mWorkers, 3);
  EXPECT_FLOAT_EQ(record.mRadius, 75.0f);
  EXPECT_FLOAT_EQ(record.mPosition.z, -40.0f);
  EXPECT_EQ(item->getFlockMgr(), item->mFlockMgr);
  Tuff* tuff = born(Tuff::kRed);
  world_test::TestCreature other;
  // The plant creature is the one the patch collides with; the plain test creature passes through.
  EXPECT_FALSE(item->ignoresCollisionWith(tuff));
  EXPECT_TRUE(item->ignoresCollisionWith(&other));
  EXPECT_STREQ(item->getCreatureName(), "Weed");
  EXPECT_EQ(item->mObjectTypeID, 1042);
  delete item;
}

TEST_F(ItemWeedTest, PlacingAFullPatchAgainMovesOnlyItsSphereAndDrawsNewRotations) {
  ItemWeed::Item* item = patch(5, 0);
  ItemWeed::WeedMgr* flock = item->mFlockMgr;
  Vector3f before[5];
  for (int i = 0; i < 5; ++i) before[i] = *flock->getMember(i);
  const std::uint32_t seed = 91u;
  qstl::rng::set_sim_state(seed);
  item->setPosition(Vector3f(-300.0f, 0.0f, 20.0f), false);
  // A full flock takes one draw for each member here, where the first placement of five pebbles
  // took 25. The members keep their places although the bounding sphere moves to the new position.
  EXPECT_EQ(qstl::rng::get_sim_state(), afterDraws(seed, 5)) << "one rotation a member";
  EXPECT_FLOAT_EQ(flock->mBoundSphere.mPosition.x, -300.0f);
  EXPECT_FLOAT_EQ(flock->mBoundSphere.mRadius, 75.0f);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(flock->getMember(i)->x, before[i].x) << i;
    EXPECT_FLOAT_EQ(flock->getMember(i)->z, before[i].z) << i;
  }
  EXPECT_EQ(flock->getNumObjects(), 5);
  delete item;
}

TEST_F(ItemWeedTest, TheVisibilityFlagsFollowWhatTheViewportsCamerasSeeOnEachUpdate) {
  Graphics graphics;
  graphics.allocViewports(2);
  Viewport viewports[2];
  LookAtCamera cameras[2];
  for (int i = 0; i < 2; ++i) {
    viewports[i].setCamera(&cameras[i]);
    viewports[i].mIndex = i;
    // The viewports and cameras are locals, so the graphics object has to let go of them before
    // the test ends. For the same reason the system's pointer to the graphics is cleared first,
    // further down.
    graphics.addViewport(&viewports[i]);
  }
  sys->mCurrentGraphics = &graphics;
  auto aim = [&](int i, const Vector3f& from, const Vector3f& at) {
    cameras[i].mPosition = from;
    cameras[i].mTarget = at;
    cameras[i].update();
  };
  ItemWeed::Item* item = patch(3, 1, Vector3f(0.0f, 0.0f, 0.0f));
  // Both cameras stand 5000 from the patch and look away from it, one along +z and the other along
  // -z, so neither flag may be set. Then the second alone is turned to the patch, which shows that
  // the flags are kept separately for each viewport.
  aim(0, Vector3f(0, 0, 5000), Vector3f(0, 0, 10000));
  aim(1, Vector3f(0, 0, -5000), Vector3f(0, 0, -10000));
  item->mFlockMgr->update();
  EXPECT_FALSE(item->mFlockMgr->mVisible[0]);
  EXPECT_FALSE(item->mFlockMgr->mVisible[1]);
  aim(1, Vector3f(0, 50, -400), Vector3f(0, 0, 0));
  item->mFlockMgr->update();
  EXPECT_FALSE(item->mFlockMgr->mVisible[0]);
  EXPECT_TRUE(item->mFlockMgr->mVisible[1]);
  sys->mCurrentGraphics = nullptr;
  graphics.clearViewports();
  delete item;
}

TEST_F(ItemWeedTest, TheCollisionSphereHangsOnTheItemsMatrixAndAPushablePatchIsFatal) {
  ItemWeed::Item* item = patch(3, 1, Vector3f(40.0f, 2.0f, 9.0f));
  ASSERT_NE(item->mCollTree, nullptr);
  CollPart* root = item->mCollTree->mPart;
  EXPECT_EQ(root->mModel, &item->mDummyShape);
  EXPECT_FLOAT_EQ(root->mCentre.x, 40.0f);
  EXPECT_FLOAT_EQ(root->mRadius, 75.0f);
  EXPECT_FALSE(item->isPushable()) << "cleared at init";
  // Moving the item is not enough: the collision part is read again after doAnimation, which
  // brings the sphere to the item's new matrix.
  item->setPosition(Vector3f(-70.0f, 0.0f, 5.0f), false);
  item->doAnimation();
  EXPECT_FLOAT_EQ(root->mCentre.x, -70.0f) << "the sphere follows the matrix";
  EXPECT_FLOAT_EQ(root->mCentre.z, 5.0f);
  common_test::PanicCapture panics;
  // An ordinary frame first, with no message, so that the panic after setPushable(true) can be put
  // down to that flag.
  item->doAnimation();
  EXPECT_TRUE(common_test::PanicCapture::messages().empty());
  item->setPushable(true);
  item->doAnimation();
  EXPECT_EQ(common_test::PanicCapture::only(), "ダメック\n");
  EXPECT_EQ(common_test::PanicCapture::stops().back().where(), "src/plugProjectArvellU/itemWeed:225 ダメック\n");
  delete item;
}

TEST_F(ItemWeedTest, ThePatchesDrawTheirMembersInTheViewportPass) {
  // One model per slot; a weed patch of three (model 0) and a pebble patch
  // of two (models 1 to 3) draw five members, and a patch no viewport
  // sees none.
  std::vector<std::vector<std::uint8_t>> files;
  auto* kind = new ItemWeed::Mgr();
  ItemWeed::mgr = kind;
  // A reference to the manager's slot, so the assignment below stores the model there. Every slot
  // is filled because weeds and pebbles use different ones.
  for (Q3DModelData*& model : kind->mModels) {
    files.push_back(test_support::Q3DModelWriter().build());
    model = Q3DModelLoader::loadModel(files.back().data(), static_cast<std::uint32_t>(files.back().size()), 0x240000);
    ASSERT_NE(model, nullptr);
    // The shared display lists need their memory before they can be built, so these two calls keep
    // this order.
    model->allocSharedDisplayLists(0x40000);
    model->makeSharedDisplayLists();
  }
  // Births through the manager, unlike patch(), so that the manager's draw pass visits the item.
  // The name hides the fixture's born() within this test.
  auto born = [kind](int count, int patchKind, const Vector3f& at) {
    ItemWeed::Item* item = kind->birth();
    ItemWeed::InitArg arg(count, patchKind);
    item->init(&arg);
    item->setPosition(at, false);
    return item;
  };
  born(3, 1, Vector3f(0.0f, 0.0f, 0.0f));
  ItemWeed::Item* pebbles = born(2, 0, Vector3f(300.0f, 0.0f, 0.0f));
  Matrix34 view;
  // A view without rotation that moves the scene 500 along -z, which puts both patches in front of
  // the camera.
  const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -500}};
  std::memcpy(view.mMatrix, rows, sizeof rows);
  Viewport viewport;
  viewport.mIndex = 0;
  viewport.mOwnMatrix = &view;
  GenericObjectMgr* pass = kind;
  q2d_test::DecodedVX vx;
  // The draw runs inside the decoder, which records the draw calls so that they can be counted. It
  // is made through the base class pointer.
  ASSERT_TRUE(vx.run([&] { pass->doViewportDraw(&viewport); }));
  EXPECT_EQ(vx.draws().size(), 5u);
  // The index is that of the viewport drawn, 0. Clearing the flag takes out the whole patch of
  // two, so 5 draws become 3. Nothing updates the flock between the two passes, so the value set
  // by hand still holds.
  pebbles->mFlockMgr->mDrawVisible[0] = false;
  q2d_test::DecodedVX fewer;
  ASSERT_TRUE(fewer.run([&] { pass->doViewportDraw(&viewport); }));
  EXPECT_EQ(fewer.draws().size(), 3u) << "the unseen pebbles are left out";
  // The global is cleared before the manager it points to is deleted.
  ItemWeed::mgr = nullptr;
  delete kind;
}

// A member's model whose materials hang on two joints draws every material
// once per member.
TEST_F(ItemWeedTest, AMemberDrawsEveryMaterialOfItsModelWhicheverJointHoldsIt) {
  auto* kind = new ItemWeed::Mgr();
  ItemWeed::mgr = kind;
  std::vector<std::vector<std::uint8_t>> files;
  for (Q3DModelData*& model : kind->mModels) {
    test_support::Q3DModelWriter writer;
    // Two joints, two shapes and two materials, with the script's second group of entries using
    // index 1. A draw that stopped at the first joint would give three draws in all instead of
    // six.
    writer.joints = 2;
    writer.shapes = 2;
    writer.material_entries = 2;
    writer.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}, {0x10, 1}, {1, 0},
                     {0x11, 1}, {1, 0}, {0x12, 1}, {2, 0}, {2, 0}, {2, 0}, {0, 0}};
    files.push_back(writer.build());
    model = Q3DModelLoader::loadModel(files.back().data(), static_cast<std::uint32_t>(files.back().size()), 0x240000);
    ASSERT_NE(model, nullptr);
    model->allocSharedDisplayLists(0x40000);
    model->makeSharedDisplayLists();
  }
  ItemWeed::Item* item = kind->birth();
  ItemWeed::InitArg arg(3, 1);
  item->init(&arg);
  item->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  Matrix34 view;
  const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -500}};
  std::memcpy(view.mMatrix, rows, sizeof rows);
  Viewport viewport;
  viewport.mIndex = 0;
  viewport.mOwnMatrix = &view;
  GenericObjectMgr* pass = kind;
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(vx.run([&] { pass->doViewportDraw(&viewport); }));
  EXPECT_EQ(vx.draws().size(), 6u) << "three weeds, two materials each";
  ItemWeed::mgr = nullptr;
  delete kind;
}

}  // namespace
