// Sticking and capture: the holder's sticker list, the mouth rules, slots,
// the snapshot and its limit, and where stuck and captured creatures go.
#include "Game/CreatureStick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using world_test::WorldTest;

// The function-local static is built on first use and outlives each test, so the fixture's SetUp
// has to empty it.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// Each hook appends one line to the shared log, so a test can compare the order in which both
// sides hear of a stick. The velocity starts non-zero so that a later check for zero proves
// something reset it.
struct Thing : public world_test::TestCreature {
  Thing() { mVel = Vector3f(1.0f, 1.0f, 1.0f); }
  explicit Thing(const char* name) : mName(name) { mVel = Vector3f(1.0f, 1.0f, 1.0f); }
  // The sticker hears of its holder, the holder of its stickers.
  void onStickStartSelf(Creature* holder) override { calls().push_back(std::string(mName) + " start " + name(holder)); }
  void onStickEndSelf(Creature* holder) override { calls().push_back(std::string(mName) + " end " + name(holder)); }
  void onStickStart(Creature* s) override { calls().push_back(std::string(mName) + " arrived " + name(s)); }
  void onStickEnd(Creature* s) override { calls().push_back(std::string(mName) + " left " + name(s)); }
  // With the default of -1 a holder refuses slot numbers from 0 up; a test opens exactly one slot
  // by setting mFreeSlot.
  bool isSlotFree(int slot) override { return slot == mFreeSlot; }
  void onSlotStickStart(Creature* s, int slot) override {
    calls().push_back(std::string(mName) + " slot " + name(s) + " " + std::to_string(slot));
  }
  void onSlotStickEnd(Creature* s, int slot) override {
    calls().push_back(std::string(mName) + " unslot " + name(s) + " " + std::to_string(slot));
  }
  // Slots lie 10 apart along x from the holder's position, so slot 3 is 30 to its side whatever
  // its facing.
  void calcStickSlotGlobal(int slot, Vector3f& p) override { p = mPos + Vector3f(10.0f * slot, 0.0f, 0.0f); }
  // A creature that is not a Thing, such as the captain in the mouth test, fails the cast and
  // falls back on its own creature name.
  static const char* name(Creature* c) {
    auto* thing = dynamic_cast<Thing*>(c);
    return thing != nullptr ? thing->mName : c->getCreatureName();
  }

  const char* mName = "t";
  int mFreeSlot = -1;
};

// Returns the stickers' names from the head on, or both walks split by a slash when the forward
// and backward links disagree. The backward walk keeps only the first letter of a name, so the
// stickers must have one-letter names for the two to match.
std::string listOf(Game::Creature& holder) {
  std::string out;
  for (Game::Creature* c = holder.mStickerHead; c != nullptr; c = c->mNextStick) out += Thing::name(c);
  // Walk back from the tail too: the links must agree.
  std::string back;
  // The holder is asked only for its head, so the tail is found by walking. With no stickers the
  // tail stays null and both walks add nothing.
  Game::Creature* tail = holder.mStickerHead;
  while (tail != nullptr && tail->mNextStick != nullptr) tail = tail->mNextStick;
  // Inserting at the front turns the tail-to-head walk round, which makes it comparable with the
  // forward string.
  for (Game::Creature* c = tail; c != nullptr; c = c->mPrevStick) back.insert(back.begin(), Thing::name(c)[0]);
  return out == back ? out : out + " / " + back;
}

class CreatureStickTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    calls().clear();
  }
};

// The three sticks are ended from the middle, the head and the tail in turn, since each place
// relinks different pointers.
TEST_F(CreatureStickTest, StickersListNewestFirstAndEndingOneUnlinksItWithItsHooks) {
  Thing holder("H"), a("A"), b("B"), c("C");
  for (Thing* t : {&a, &b, &c}) ASSERT_TRUE(t->startStick(&holder, nullptr));
  EXPECT_EQ(listOf(holder), "CBA");
  EXPECT_EQ(calls()[0], "H arrived A") << "the holder hears first";
  EXPECT_EQ(calls()[1], "A start H");
  {
    // The block ends the snapshot's life early; only one may exist at a time, as the snapshot test
    // below shows.
    Game::Stickers snapshot(&holder);
    std::string seen;
    // Ending sticks while walking the snapshot is safe.
    for (void* i = snapshot.getStart(); i != snapshot.getEnd(); i = snapshot.getNext(i)) {
      seen += Thing::name(snapshot.get(i));
    }
    EXPECT_EQ(seen, "CBA");
  }
  calls().clear();
  // B sits between C and A, so both neighbours must be joined to each other. The sticker hears of
  // the end first and the holder second, the reverse of the start.
  b.endStick();
  EXPECT_EQ(listOf(holder), "CA");
  EXPECT_EQ(calls(), (std::vector<std::string>{"B end H", "H left B"}));
  EXPECT_FALSE(b.isStickTo());
  // C is the head here, so the holder's own pointer has to move on to A.
  c.endStick();
  EXPECT_EQ(listOf(holder), "A") << "the head";
  // A new stick goes to the front, giving C then A, which makes A the tail for the next step.
  ASSERT_TRUE(c.startStick(&holder, nullptr));
  a.endStick();
  EXPECT_EQ(listOf(holder), "C") << "the tail";
  holder.releaseAllStickers();
  EXPECT_EQ(holder.mStickerHead, nullptr);
  EXPECT_FALSE(c.isStickTo());
  b.endStick();  // not stuck: nothing
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureStickTest, AMouthTakesFromAnOrdinaryStickButNothingTakesFromAMouth) {
  Thing first("F"), second("S"), held("X");
  world_test::TestModel model;
  model.mJointMatrices[0].makeT(Vector3f(100.0f, 0.0f, 0.0f));
  Game::CollPart part(&model);
  part.mJointIndex = 0;
  part.mRadius = 4.0f;
  Game::MouthCollPart mouth, otherMouth;
  // Less the joint's 100 along x this is (3, 4, 0) in the part's frame, of length 5. Scaling by 4
  // / 5 gives the offset (2.4, 3.2, 0).
  held.mPos = Vector3f(103.0f, 4.0f, 0.0f);
  ASSERT_TRUE(held.startStick(&first, &part));
  // On the part's surface in its frame: (3, 4) scaled to the radius 4.
  EXPECT_FLOAT_EQ(held.mStickOffset.x, 2.4f) << "kept in the part's frame";
  EXPECT_FLOAT_EQ(held.mStickOffset.y, 3.2f);
  EXPECT_FALSE(held.startStick(&second, &part)) << "an ordinary part cannot take it";
  EXPECT_FALSE(held.startStick(&second, nullptr));
  // The mouth succeeds where both ordinary attempts failed: the creature leaves the first holder's
  // list, enters the second's, and the mouth keeps a pointer to it.
  ASSERT_TRUE(held.startStickMouth(&second, &mouth));
  EXPECT_EQ(listOf(first), "");
  EXPECT_EQ(listOf(second), "X");
  EXPECT_EQ(mouth.mStuckCreature, &held);
  EXPECT_TRUE(held.isStickToMouth());
  // From a mouth even the part that held it before is refused, so the creature must be freed by
  // endStick before anything else can take it.
  EXPECT_FALSE(held.startStick(&first, &part));
  EXPECT_FALSE(held.startStickMouth(&first, &otherMouth)) << "not even another mouth";
  // Ending the stick must also clear the mouth's own pointer, or the mouth would go on naming a
  // creature it no longer holds.
  held.endStick();
  EXPECT_EQ(mouth.mStuckCreature, nullptr);
  EXPECT_EQ(panics_.only(), "");
  // The creature is free at this point, so the refusal comes from the part alone: one that is not
  // a mouth raises an assert and leaves the creature unstuck.
  EXPECT_FALSE(held.startStickMouth(&first, &part));
  EXPECT_EQ(panics_.only(), "T2Assert");
  EXPECT_FALSE(held.isStickTo());
}

TEST_F(CreatureStickTest, ASlotStickNeedsTheHoldersConsentAndIsReleasedBySlot) {
  Thing holder("H"), t("T");
  holder.mPos = Vector3f(0.0f, 0.0f, 50.0f);
  holder.mFreeSlot = 3;
  // The holder offers only slot 3. The refusal for slot 2 leaves no half-made link: the creature
  // is not stuck and the holder's list is unchanged.
  EXPECT_FALSE(t.startStickSlot(&holder, 2));
  EXPECT_FALSE(t.isStickTo());
  EXPECT_EQ(listOf(holder), "");
  calls().clear();
  ASSERT_TRUE(t.startStickSlot(&holder, 3));
  EXPECT_EQ(t.mStickSlot, 3);
  // The slot stick first makes an ordinary one, with its two hooks, and then reports the slot. The
  // sticker's start hook therefore runs twice, so an override must bear a second call for one
  // stick.
  EXPECT_EQ(calls(), (std::vector<std::string>{"H arrived T", "T start H", "H slot T 3", "T start H"}));
  EXPECT_FALSE(t.startStickSlot(&holder, 3)) << "already stuck";
  // The slot lies 30 to the holder's side: the creature stands there
  // facing the holder (-x), with velocity 0.
  t.updateStick();
  EXPECT_FLOAT_EQ(t.mPos.x, 30.0f);
  EXPECT_FLOAT_EQ(t.mPos.z, 50.0f);
  EXPECT_EQ(t.mVel.sqrMagnitude(), 0.0f);
  EXPECT_NEAR(t.mBaseTrMatrix.mMatrix[0][2], -1.0f, 1e-3f) << "local z turned to -x";
  EXPECT_FLOAT_EQ(t.mBaseTrMatrix.mMatrix[0][3], 30.0f);
  calls().clear();
  t.endStick();
  // When a slot stick ends, the holder gets the slot hook in place of the ordinary one; no "left"
  // line appears.
  EXPECT_EQ(calls(), (std::vector<std::string>{"T end H", "H unslot T 3"}));
  // 0xFFFF marks a creature without a slot, so the number 3 must not survive the end of the stick.
  EXPECT_EQ(t.mStickSlot, 0xFFFF);
  // Updating a creature that is not stuck raises an assert, so callers have to check isStickTo
  // first.
  t.updateStick();
  EXPECT_EQ(panics_.only(), "T2Assert");
}

TEST_F(CreatureStickTest, ASnapshotHoldsUpTo110StickersAndOnlyOneLivesAtATime) {
  Thing holder("H");
  std::vector<Thing> many(111);
  // Exactly 110 stickers fill the snapshot without a report; the 111th creature is kept back for
  // the overflow.
  for (int i = 0; i < 110; ++i) ASSERT_TRUE(many[i].startStick(&holder, nullptr));
  {
    Game::Stickers snapshot(&holder);
    EXPECT_EQ(snapshot.getChildCount(), 110);
    EXPECT_EQ(snapshot.get(snapshot.getStart()), &many[109]);
    EXPECT_EQ(panics_.only(), "");
    // While the first snapshot lives, a second one asserts and stays empty instead of sharing or
    // overwriting the first one's entries.
    Game::Stickers second(&holder);
    EXPECT_EQ(panics_.only(), "T2Assert");
    EXPECT_EQ(second.getChildCount(), 0);
    panics_.messages().clear();
    // The iterator is an index carried in a pointer. With 110 entries the last valid index is 109,
    // so 110 gives null and an assert.
    EXPECT_EQ(snapshot.get(reinterpret_cast<void*>(std::intptr_t{110})), nullptr);
    EXPECT_EQ(panics_.only(), "T2Assert");
    panics_.messages().clear();
  }
  // The limit belongs to the snapshot and not to sticking: the 111th stick succeeds, and the next
  // snapshot reports the excess and stops at 110.
  ASSERT_TRUE(many[110].startStick(&holder, nullptr));
  {
    Game::Stickers snapshot(&holder);
    EXPECT_EQ(panics_.only(), "too many stickers !\n");
    EXPECT_EQ(snapshot.getChildCount(), 110);
  }
  panics_.messages().clear();
  // Had an earlier snapshot still been held, the report would be the assert seen for the second
  // one above, not the one about too many stickers.
  Game::Stickers after(&holder);
  EXPECT_EQ(panics_.only(), "too many stickers !\n") << "the earlier snapshot let go";
  panics_.messages().clear();
  holder.releaseAllStickers();
}

TEST_F(CreatureStickTest, MouthsPlaceTheirCreatureByTheirMatrixAndCaptureFollowsAForeignMatrix) {
  Thing holder("H");
  Game::Navi navi(1);
  world_test::TestModel model;
  model.mJointMatrices[2].makeT(Vector3f(10.0f, 20.0f, 30.0f));
  Game::MouthCollPart mouth(&model);
  mouth.mJointIndex = 2;
  mouth.mIsScaled = 1;
  // With the scaled flag the offset is added to the joint's place unscaled: x is 10 + 1 = 11 and z
  // is 30 + 3 = 33, although the axes are 1.5 long.
  mouth.mOffset = Vector3f(1.0f, 2.0f, 3.0f);
  ASSERT_TRUE(navi.startStickMouth(&holder, &mouth));
  navi.updateStick();
  // The second captain is held at scale 1.5, the part's offset inside.
  EXPECT_FLOAT_EQ(navi.mBaseTrMatrix.mMatrix[0][0], 1.5f);
  EXPECT_FLOAT_EQ(navi.mPosition.x, 11.0f);
  EXPECT_FLOAT_EQ(navi.mPosition.z, 33.0f);
  navi.endStick();
  // Without the scaled flag: a quarter turn about z at the part's origin.
  Thing t("T");
  // With the flag off the offset plays no part: y comes out as the joint's 20, not 22.
  mouth.mIsScaled = 0;
  ASSERT_TRUE(t.startStickMouth(&holder, &mouth));
  t.updateStick();
  EXPECT_NEAR(t.mBaseTrMatrix.mMatrix[1][0], 1.0f, 1e-3f);
  EXPECT_FLOAT_EQ(t.mPos.y, 20.0f);
  EXPECT_TRUE(t.mSkipped) << "placed without post-processing";
  t.endStick();

  Matrix34 carrier;
  carrier.makeT(Vector3f(-4.0f, 5.0f, 6.0f));
  Matrix34 local;
  local.makeT(Vector3f(1.0f, 0.0f, 0.0f));
  // Collision is switched on first so that the change made by startCapture can be seen.
  t.setCollisionActive(true);
  // Without a capture matrix the call leaves the creature where the mouth put it, at x = 10.
  t.updateCapture(local);
  EXPECT_FLOAT_EQ(t.mPos.x, 10.0f) << "not captured: nothing";
  t.startCapture(&carrier);
  EXPECT_FALSE(t.isCollisionActive());
  // The local matrix is applied within the carrier's: x is -4 + 1 = -3, while z stays the
  // carrier's 6.
  t.updateCapture(local);
  EXPECT_FLOAT_EQ(t.mPos.x, -3.0f);
  EXPECT_FLOAT_EQ(t.mBaseTrMatrix.mMatrix[2][3], 6.0f);
  t.endCapture();
  EXPECT_EQ(t.mCaptureMatrix, nullptr);
  EXPECT_TRUE(t.isCollisionActive());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CreatureStickTest, OnATubePartTheCreatureKeepsItsFacingAboutTheTubesAxis) {
  // The facing is a plain field here, so the test can turn the creature between two updates.
  struct Facing : public Thing {
    float getFaceDir() override { return facing; }
    float facing = 0.5f;
  };
  Thing holder("H");
  Facing f;
  // A tube from (5, 6, 7) along +x to its child at (105, 6, 7).
  auto* tube = new Game::CollPart();
  auto* end = new Game::CollPart();
  tube->mKind = Game::CollPart::kTube;
  tube->mRadius = 10.0f;
  tube->mCentre = Vector3f(5.0f, 6.0f, 7.0f);
  end->mCentre = Vector3f(105.0f, 6.0f, 7.0f);
  end->mRadius = 10.0f;
  tube->add(end);
  // This is halfway along the tube, 50 of 100, and 10 above its axis, which is exactly the radius,
  // so the creature starts on the surface.
  f.mPos = Vector3f(55.0f, 16.0f, 7.0f);
  ASSERT_TRUE(f.startStick(&holder, tube));
  Matrix34 pose;
  // The part itself turns the stored offset into a pose and a point, which serve as the reference
  // for what updateStick does.
  tube->calcPoseMatrix(f.mStickOffset, pose);
  Vector3f at;
  tube->calcStickGlobal(f.mStickOffset, at);
  // The second round changes only the facing, which shows that updateStick reads it anew each time
  // and does not keep the one from the start of the stick.
  for (float facing : {0.5f, 2.0f}) {
    f.facing = facing;
    f.updateStick();
    // Column 1 of the pose is used as the tube's axis. It is normalised first because the expected
    // basis is built from a direction.
    Vector3f axis = pose.getColumn(1);
    normalise(axis);
    Matrix34 expected;
    expected.makeBasisFromDirection(axis, facing);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.mBaseTrMatrix.mMatrix[r][c], expected.mMatrix[r][c], 1e-5f) << r << c;
      EXPECT_FLOAT_EQ(f.mBaseTrMatrix.mMatrix[r][3], pose.mMatrix[r][3]);
    }
    EXPECT_FLOAT_EQ(f.mPos.x, at.x) << "placed at the stored offset";
  }
  // The stick refers to the tube, so it must end before the parts are deleted.
  f.endStick();
  delete end;
  delete tube;
}

TEST_F(CreatureStickTest, TheInteractionsCommonChecksEndAFlickedStickAndKeepCaptainsOffAllButEnemies) {
  // Senders and targets of every kind that matters: captain 1, enemy 2,
  // tuff 0 and pellet 1025.
  Thing captain("N"), enemy("E"), tuff("T"), pellet("P"), holder("H");
  captain.mObjectTypeID = 1;
  enemy.mObjectTypeID = 2;
  tuff.mObjectTypeID = 0;
  pellet.mObjectTypeID = 1025;
  struct Row {
    Thing* sender;
    Thing* target;
    bool attack;
  };
  // Of the captain's four targets only the enemy accepts the attack. The enemy's and the tuff's
  // attacks pass on every target listed, captains included.
  const Row rows[] = {
      {&captain, &enemy, true},  {&captain, &tuff, false}, {&captain, &captain, false}, {&captain, &pellet, false},
      {&enemy, &captain, true},  {&enemy, &tuff, true},    {&tuff, &enemy, true},       {&tuff, &captain, true},
  };
  for (const Row& row : rows) {
    const std::string label = std::string(row.sender->mName) + " -> " + row.target->mName;
    Game::InteractAttack attack(row.sender, 10.0f, nullptr);
    EXPECT_EQ(attack.actCommon(row.target), row.attack) << label;
    // Swallowing and killing pass for every row, also where the attack is refused, so the
    // captain's limit is not shared by these two interactions.
    Game::InteractSwallow swallow(row.sender, 0.0f, nullptr);
    EXPECT_TRUE(swallow.actCommon(row.target)) << label;
    Game::InteractKill kill(row.sender, nullptr);
    EXPECT_TRUE(kill.actCommon(row.target)) << label;
  }
  // A flick ends the target's stick (and only its own), then proceeds.
  ASSERT_TRUE(tuff.startStick(&holder, nullptr));
  // The pellet is a bystander on the same holder; its stick has to survive the flick aimed at the
  // tuff.
  ASSERT_TRUE(pellet.startStick(&holder, nullptr));
  calls().clear();
  Game::InteractFlick flick(&enemy, 120.0f, 5.0f, -1000.0f);
  EXPECT_TRUE(flick.actCommon(&tuff));
  EXPECT_FALSE(tuff.isStickTo());
  EXPECT_EQ(listOf(holder), "P");
  EXPECT_EQ(calls(), (std::vector<std::string>{"T end H", "H left T"}));
  EXPECT_TRUE(flick.actCommon(&enemy)) << "not stuck: proceeds all the same";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
