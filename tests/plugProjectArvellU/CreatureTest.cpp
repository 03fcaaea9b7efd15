// The creature base: type names, init and kill (their order traced through
// the hooks), placement, the fall-out and water checks, movies, saving,
// the answer to a colliding pair and the pair test through the trees,
// and the interactions' double dispatch.
#include "Game/Creature.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/Generator.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/SeaMgr.h"
#include "Game/Tuff.h"
#include "Game/UpdateMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/System.h"

namespace {

using world_test::TestCreature;
using world_test::WorldTest;

// This log is static as well and is shared by all the tests, so SetUp clears it, and tests clear
// it again after steps whose hooks they do not want to see.
std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}

// Counts the legs that are linked into a cell; 0 means the creature is out of the grid altogether.
int legsIn(Game::CellObject& o) {
  int n = 0;
  for (const Game::CellLeg& leg : o.mLegs) n += leg.mCell != nullptr;
  return n;
}

// Records its hooks with the state the creature it names is in.
struct Kind : public TestCreature {
  explicit Kind(const char* name = "k") : mName(name) {}
  // Logging the clear word here shows whether init had already zeroed it before it called the
  // hook.
  void onInit(Game::CreatureInitArg*) override {
    hookLog().push_back(std::string(mName) + " onInit clear=" + std::to_string(mClearWord));
  }
  void onInitPost(Game::CreatureInitArg*) override { hookLog().push_back(std::string(mName) + " onInitPost"); }
  void onKill(Game::CreatureKillArg*) override {
    // The generator hears of the kill after this hook.
    const bool told = mGenerator == nullptr || mGenerator->mCreature != this;
    // The line records how far the kill has got: whether the capture matrix is still set and
    // whether the generator has let go of the creature. A creature without a generator counts as
    // told.
    hookLog().push_back(std::string(mName) + " onKill capture=" + (mCaptureMatrix != nullptr ? "1" : "0") +
                        " told=" + (told ? "1" : "0"));
  }
  // Logs the state of the watched creature, or of itself when none is set. A rider that watches
  // its holder thus shows how far the holder's kill had gone when the rider was released.
  void onStickEndSelf(Creature* holder) override {
    Creature* c = mWatch != nullptr ? mWatch : this;
    hookLog().push_back(std::string(mName) + " unstuck alive=" + std::to_string(c->isAlive()) +
                      " legs=" + std::to_string(legsIn(*c)) + " slot=" + std::to_string(c->mUpdateContext.mSlot));
  }
  // Null tells init that there is no word to clear, which is the default for this type.
  std::uint64_t* getInitClearWord() override { return mClearable ? &mClearWord : nullptr; }
  // The type's own data is a single 32-bit integer, 4 bytes in the stream; doLoad must read
  // exactly as much for the stream to stay in step.
  void doSave(Stream& s) override { s.writeInt(mSaved); }
  void doLoad(Stream& s) override { mSaved = s.readInt(); }
  void inWaterCallback(Game::WaterBox* box) override { hookLog().push_back("in"); }
  void outWaterCallback() override { hookLog().push_back("out"); }
  // The flags are logged from inside the hook, so the number shows whether they were changed
  // before or after the call.
  void onMovieBegin(bool actor) override { hookLog().push_back("begin flags=" + std::to_string(mFlags)); }
  void onMovieEnd(bool actor) override { hookLog().push_back("end flags=" + std::to_string(mFlags)); }
  // Events are stored by value, so they can be examined once the collision call has returned.
  void collisionCallback(Game::CollEvent& e) override { events.push_back(e); }
  bool isPlayerOwned() override { return mPlayerOwned; }
  bool ignoresCollisionWith(Creature* other) override { return other == mIgnored; }

  const char* mName;
  Creature* mWatch = nullptr;
  Creature* mIgnored = nullptr;
  bool mClearable = false;
  bool mPlayerOwned = false;
  std::uint64_t mClearWord = 0;
  std::int32_t mSaved = 0;
  std::vector<Game::CollEvent> events;
};

class CreatureTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    hookLog().clear();
    // These collision settings and counters are static and would carry over from one test to the
    // next, so they are reset here, and some again in TearDown.
    Game::Creature::resetCollisionGlobals();
    Game::CellPyramid::resetPassMethod();
    Game::GameStat::clear();
    Game::DeathMgr::clear();
    // A fixed step of 1/30 makes the push factor 0.5 / mDeltaTime equal 15, the number behind the
    // expected pushes in the collision table.
    sys->mDeltaTime = 1.0f / 30.0f;
  }
  void TearDown() override {
    Game::Creature::resetCollisionGlobals();
    Game::CellPyramid::resetPassMethod();
    WorldTest::TearDown();
  }
  common_test::PanicCapture panics_;
};

// The ids have gaps: 1040 lies between two listed ids and 1044 just past the last one, and both
// must give null, as must 3 and -1.
TEST_F(CreatureTest, TypeNamesComeFromTheTableAndUnlistedIdsHaveNone) {
  struct Case {
    std::int16_t id;
    const char* name;
  };
  const Case cases[] = {{0, "tuff"},          {1, "navi"},        {2, "teki"},       {1025, "pellet"},
                        {1026, "onyon"},      {1027, "ufo"},      {1028, "gate"},    {1029, "hole"},
                        {1030, "honey"},      {1031, "tuffhead"}, {1032, "plant"},   {1033, "rock"},
                        {1034, "cave"},       {1035, "fountain"}, {1036, "bigfountain"}, {1037, "bridge"},
                        {1038, "treasure"},   {1039, "downfloor"}, {1041, "ujamushi"}, {1042, "weed"},
                        {1043, "ball"},       {-2, "undef"},      {1040, nullptr},   {3, nullptr},
                        {-1, nullptr},        {1044, nullptr}};
  for (const Case& c : cases) {
    const char* got = Game::Creature::getTypeName(c.id);
    if (c.name == nullptr) {
      EXPECT_EQ(got, nullptr) << c.id;
    } else {
      EXPECT_STREQ(got, c.name) << c.id;
    }
  }
  Kind k;
  EXPECT_STREQ(k.getTypeName(), "undef") << "a new creature is -2";
  EXPECT_EQ(k.mLod, 16);
  EXPECT_FLOAT_EQ(k.mMass, 100.0f);
  EXPECT_EQ(k.mStickSlot, 0xFFFF);
  EXPECT_STREQ(Game::Navi(0).getTypeName(), "navi");
  EXPECT_STREQ(Game::Pellet().getTypeName(), "pellet");
}

TEST_F(CreatureTest, InitClearsEverythingToFlags7AndJoinsTheUpdateManager) {
  Game::UpdateMgr mgr(3);
  // init joins whatever manager the global points to, so it is set before the first init and
  // cleared again before the local manager goes out of scope.
  Game::updateMgr = &mgr;
  Kind k;
  k.mClearable = true;
  k.mClearWord = 0x1122334455667788ull;
  // This and the next lines dirty the flags, vectors and capture pointer, so that the values
  // checked after init can only come from init itself.
  k.movie_begin(false);
  k.setDebugCollision(true);
  k.setMovieMotion(true);
  k.mCollisionPush = Vector3f(1.0f, 2.0f, 3.0f);
  k.mBounceNormal = Vector3f(1.0f, 0.0f, 0.0f);
  Matrix34 holder;
  holder.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  k.mCaptureMatrix = &holder;
  // movie_begin has already logged its own hook, which would otherwise stand before the two lines
  // expected from init.
  hookLog().clear();
  k.init(nullptr);
  EXPECT_EQ(k.mFlags, 7u);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"k onInit clear=0", "k onInitPost"}));
  EXPECT_EQ(k.mCollisionPush.sqrMagnitude(), 0.0f);
  EXPECT_EQ(k.mCaptureMatrix, nullptr);
  // The bounce normal goes back to straight up rather than to zero, unlike the collision push.
  EXPECT_FLOAT_EQ(k.mBounceNormal.y, 1.0f);
  EXPECT_EQ(k.mUpdateContext.mSlot, 0);
  EXPECT_EQ(mgr.mClientCount, 1);
  // Three creatures spread over the three slots; the creature does its
  // full update only in its own.
  Kind b, c;
  b.init(nullptr);
  c.init(nullptr);
  // Clients are handed slots in the order they join, so k has 0, b has 1 and c has 2.
  EXPECT_EQ(c.mUpdateContext.mSlot, 2);
  EXPECT_TRUE(k.collisionUpdatable());
  EXPECT_FALSE(b.collisionUpdatable());
  // One update moves the manager's turn from slot 0 to slot 1, which passes the full update from k
  // to b.
  mgr.update();
  EXPECT_TRUE(b.collisionUpdatable());
  Game::updateMgr = nullptr;
}

TEST_F(CreatureTest, KillEndsItsStickThenLeavesThenReleasesStickersAndTellsTheGeneratorLast) {
  Game::UpdateMgr mgr(3);
  Game::updateMgr = &mgr;
  const float rect[4] = {0.0f, 0.0f, 1000.0f, 1000.0f};
  // updateCell places creatures in this global grid, so it must exist before the loop below;
  // without it there would be no legs for the kill to remove.
  Game::cellMgr = new Game::CellPyramid();
  Game::cellMgr->create(rect, 108.0f);
  Kind holder("holder"), victim("victim"), rider("rider");
  victim.mWatch = &victim;
  // Both the victim and its rider report on the victim, so the log follows one creature through
  // its whole kill.
  rider.mWatch = &victim;
  Game::Generator generator;
  generator.mCreature = &victim;
  victim.mGenerator = &generator;
  // The order matters: holder, victim and rider join as slots 0, 1 and 2, which is why the first
  // expected line says slot=1.
  for (Kind* k : {&holder, &victim, &rider}) {
    k->init(nullptr);
    k->mPos = Vector3f(500.0f, 0.0f, 500.0f);
    k->updateCell();
  }
  ASSERT_TRUE(victim.startStick(&holder, nullptr));
  ASSERT_TRUE(rider.startStick(&victim, nullptr));
  Matrix34 m;
  m.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  // The capture is set after init, since init clears the pointer.
  victim.mCaptureMatrix = &m;
  hookLog().clear();
  victim.kill(nullptr);
  // The victim's own stick ends while it is still alive, in its cell and in its slot. By the time
  // the rider is released all three are gone. onKill runs last, with the capture dropped but the
  // generator still pointing at the victim.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"victim unstuck alive=1 legs=1 slot=1",
                                               "rider unstuck alive=0 legs=0 slot=-1",
                                               "victim onKill capture=0 told=0"}));
  // Telling the generator cuts the link on both sides and counts one death.
  EXPECT_EQ(victim.mGenerator, nullptr);
  EXPECT_EQ(generator.mCreature, nullptr);
  EXPECT_EQ(generator.mDeathCount, 1);
  EXPECT_EQ(holder.mStickerHead, nullptr);
  EXPECT_EQ(victim.mStickerHead, nullptr);
  EXPECT_EQ(mgr.mClientCount, 2);

  // A sticker whose end cannot unlink it (its target forgotten) and one
  // linked to itself still let the kill finish.
  for (bool loop : {false, true}) {
    // init brings the killed creature back for another round, so the same victim and rider serve
    // both broken cases.
    victim.init(nullptr);
    ASSERT_TRUE(rider.startStick(&victim, nullptr));
    // Without its target the rider cannot find the list it is in, so ending its stick leaves the
    // holder's head as it was. A release loop that waited for the head to change would never
    // finish.
    rider.mStickTarget = nullptr;
    // A sticker that is its own successor would turn a walk along the next pointers into an
    // endless one.
    if (loop) rider.mNextStick = &rider;
    victim.kill(nullptr);
    EXPECT_EQ(victim.mStickerHead, nullptr) << loop;
    // Drops what is left of the rider's broken links, so that it can stick again in the second
    // round.
    rider.clearStick();
  }
  EXPECT_EQ(panics_.only(), "");
  // The creatures leave their cells before the cells go.
  for (Kind* k : {&holder, &victim, &rider}) k->exitCell();
  delete Game::cellMgr;
  Game::cellMgr = nullptr;
  Game::updateMgr = nullptr;
}

TEST_F(CreatureTest, FallingOutIsStrictlyBelow500AndKillsOnlyWhenAsked) {
  struct Case {
    float y;
    std::uint8_t kill;
    bool playerOwned;
    int answer;
    bool alive;
    int losses;
  };
  // The answer is 0 down to -300, 1 at -400 and at exactly -500, and 2 from just below that. With
  // the kill flag off, a creature at -500.01 still gets 2 and is counted as lost but stays alive.
  // One that is not player-owned dies without being counted.
  const Case cases[] = {{0.0f, 1, true, 0, true, 0},      {-300.0f, 1, true, 0, true, 0},
                        {-400.0f, 1, true, 1, true, 0},   {-500.0f, 1, true, 1, true, 0},
                        {-500.01f, 0, true, 2, true, 1},  {-500.01f, 1, true, 2, false, 1},
                        {-600.0f, 1, false, 2, false, 0}};
  for (const Case& c : cases) {
    // The statistics and death counts are global, so they are cleared for each row; otherwise the
    // losses would add up over the table.
    Game::GameStat::clear();
    Game::DeathMgr::clear();
    Kind tuff;
    tuff.mObjectTypeID = 0;
    tuff.mPlayerOwned = c.playerOwned;
    tuff.init(nullptr);
    tuff.mPos.y = c.y;
    Game::CheckFallOutArg arg;
    arg.mKill = c.kill;
    EXPECT_EQ(tuff.checkFallOut(arg), c.answer) << c.y;
    // The qualified name calls the base version directly, past any override in a derived type.
    EXPECT_EQ(tuff.Creature::isAlive(), c.alive) << c.y;
    EXPECT_EQ(Game::DeathMgr::getDay(0), c.losses) << c.y;
  }
  // The item lies far below the limit and is player-owned, so its type is all that keeps it out of
  // the count.
  Kind item;
  item.mObjectTypeID = 1028;
  item.mPlayerOwned = true;
  item.mPos.y = -1000.0f;
  Game::CheckFallOutArg arg;
  item.checkFallOut(arg);
  EXPECT_EQ(Game::DeathMgr::getDay(0), 0) << "only tuffs count";
}

// A concrete map with no geometry: its overrides do nothing or return a fixed answer, and the
// water test needs only the sea manager it inherits.
struct WaterMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

TEST_F(CreatureTest, WaterCallbacksRunOnlyWhenEnteringFromDryOrLeavingAllWater) {
  Kind k;
  Sys::Sphere dry(Vector3f(500.0f, 0.0f, 0.0f), 1.0f);
  // With no map and no previous box there is nothing to keep, so the answer is null.
  EXPECT_EQ(k.checkWater(nullptr, dry), nullptr);

  WaterMap* map = new WaterMap();
  Game::mapMgr = map;
  auto* left = new Game::AABBWaterBox();
  left->create(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(100.0f, 50.0f, 100.0f));
  auto* right = new Game::AABBWaterBox();
  // The two boxes meet at x = 100, so a creature can pass from one to the other without being dry
  // in between.
  right->create(Vector3f(100.0f, 0.0f, 0.0f), Vector3f(200.0f, 50.0f, 100.0f));
  map->mSeaMgr->addWaterBox(left);
  map->mSeaMgr->addWaterBox(right);
  Sys::Sphere inLeft(Vector3f(50.0f, 10.0f, 50.0f), 1.0f);
  Sys::Sphere inRight(Vector3f(150.0f, 10.0f, 50.0f), 1.0f);
  // The caller passes in the box from the last check and has to keep the one returned. It is this
  // pair of old and new boxes that decides whether a callback runs.
  Game::WaterBox* box = k.checkWater(nullptr, inLeft);
  EXPECT_EQ(box, left);
  EXPECT_EQ(k.checkWater(box, inLeft), left);
  // Old and new boxes both exist here, so the box changes but neither callback runs; the log still
  // holds the single entry.
  box = k.checkWater(box, inRight);
  EXPECT_EQ(box, right) << "box to box";
  EXPECT_EQ(hookLog(), std::vector<std::string>{"in"});
  // Only now, with an old box and no new one, does the leaving callback run.
  box = k.checkWater(box, dry);
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"in", "out"}));
  // With the map gone there is nothing to search, so the check hands back the box it was given,
  // even for a dry sphere.
  Game::mapMgr = nullptr;
  EXPECT_EQ(k.checkWater(right, dry), right) << "no map: the box is kept";
  delete map;
}

TEST_F(CreatureTest, PlacementMoviesAndSavingDoWhatTheirFlagsAsk) {
  Kind k;
  // The transform gets a place of its own, unlike the one set next, so it is visible whether
  // setPosition has written to it.
  k.mBaseTrMatrix.setColumn(3, Vector3f(1.0f, 2.0f, 3.0f));
  k.setPosition(Vector3f(7.0f, 8.0f, 9.0f), true);
  EXPECT_TRUE(k.mSkipped);
  EXPECT_FLOAT_EQ(k.mBaseTrMatrix.mMatrix[0][3], 1.0f) << "the transform keeps its old state";
  k.setPosition(Vector3f(7.0f, 8.0f, 9.0f), false);
  EXPECT_FALSE(k.mSkipped);
  EXPECT_FLOAT_EQ(k.mBaseTrMatrix.mMatrix[0][3], 7.0f);

  k.mFlags = 7;
  k.movie_begin(false);
  k.movie_end(false);
  k.movie_begin(true);
  // From 7, beginning as a non-actor adds 80 and gives 87. The end hook still sees 87, so it runs
  // before those flags are dropped. The actor's begin then gives 7 + 16 = 23, which shows that
  // movie_end had restored 7.
  EXPECT_EQ(hookLog(), (std::vector<std::string>{"begin flags=87", "end flags=87", "begin flags=23"}));
  k.mFlags |= Game::Creature::kMovieExtra;
  k.movie_begin(true);
  EXPECT_FALSE(k.isMovieExtra()) << "an actor is no extra";

  for (const std::uint8_t flags : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::uint8_t buffer[64] = {};
    k.mPos = Vector3f(-4.5f, 12.25f, 300.0f);
    k.mSaved = 4242;
    RamStream out(buffer, sizeof buffer);
    k.save(out, flags);
    // With flag 1 three floats precede the type's own integer, 12 + 4 = 16 bytes. With flag 0 only
    // the integer's 4 are written, so load must be given the same flags as save.
    EXPECT_EQ(out.mPosition, flags == 1 ? 16 : 4);
    Kind back;
    // A known starting place shows that a load without a position leaves the creature where it
    // was.
    back.mPos = Vector3f(1.0f, 1.0f, 1.0f);
    RamStream in(buffer, out.mPosition);
    back.load(in, flags);
    EXPECT_EQ(back.mSaved, 4242);
    EXPECT_FLOAT_EQ(back.mPos.x, flags == 1 ? -4.5f : 1.0f);
    EXPECT_FLOAT_EQ(back.mPos.z, flags == 1 ? 300.0f : 1.0f);
  }
  // A saved place with a component that is not a finite number is
  // refused with one report line; the rest of the save is read in step.
  const float inf = std::numeric_limits<float>::infinity();
  // Each row damages a different axis and keeps the other two finite, so a check that missed one
  // component would let its row through.
  const Vector3f damaged[] = {{std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f}, {4.0f, inf, 6.0f},
                              {7.0f, 8.0f, -inf}};
  for (const Vector3f& place : damaged) {
    std::uint8_t buffer[64] = {};
    k.mPos = place;
    k.mSaved = 77;
    RamStream out(buffer, sizeof buffer);
    k.save(out, 1);
    Kind back;
    // A single bad component rejects the whole place: in the third row x and y are finite, yet
    // they are not taken over either.
    back.mPos = Vector3f(1.0f, 5.0f, 9.0f);
    RamStream in(buffer, out.mPosition);
    testing::internal::CaptureStdout();
    back.load(in, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Creature: a saved position is not a finite number; the creature keeps its place\n");
    EXPECT_EQ(back.mPos, Vector3f(1.0f, 5.0f, 9.0f));
    // Reading 77 proves that the 12 bytes of the refused position were still consumed; otherwise
    // the integer would be read from the wrong offset.
    EXPECT_EQ(back.mSaved, 77);
  }
}

// A pair of creatures with one collision part each, A's at the origin.
struct Pair {
  Kind a{"a"};
  Kind b{"b"};
  Game::CollPart partA;
  Game::CollPart partB;
  // The centres are 15 apart with radii of 10 each, so the parts overlap by 5. Both creatures are
  // initialised here because init clears the push, so a test must set its presets after this.
  Pair() {
    partA.mRadius = partB.mRadius = 10.0f;
    partB.mCentre = Vector3f(15.0f, 0.0f, 0.0f);
    a.init(nullptr);
    b.init(nullptr);
  }
  // resolveCollision takes the other creature from a static and not from an argument, so the
  // static is set just for the call and cleared straight after.
  void resolve(Vector3f vector) {
    Game::Creature::sCollisionPartner = &b;
    a.resolveCollision(&partA, &partB, vector);
    Game::Creature::sCollisionPartner = nullptr;
  }
};

TEST_F(CreatureTest, ResolvingAPairPushesBySharesAndExchangesAnImpulseWhenApproaching) {
  ASSERT_FLOAT_EQ(0.5f / sys->mDeltaTime, 15.0f) << "k in play";
  // The presets are pushes already present before the call. pushA and pushB are the pushes
  // expected afterwards, and the last two vectors the velocities.
  struct Case {
    const char* what;
    std::int16_t typeA, typeB;
    float massA, massB;
    bool pushableB;
    Vector3f vector;
    Vector3f velA, velB;
    Vector3f presetA, presetB;
    Vector3f pushA, pushB;
    Vector3f wantVelA, wantVelB;
  };
  const Vector3f zero(0.0f, 0.0f, 0.0f);
  // Three different non-zero components tell the outcomes apart. Equal pellets have the old push
  // replaced by (22.5, 0, 0). A captain meeting an enemy has it added, 1 + 22.5 = 23.5, with 2 and
  // 3 kept. A captain meeting a tuff keeps the preset untouched.
  const Vector3f preset(1.0f, 2.0f, 3.0f);
  // The push is the vector without y, times 15, times the creature's own mass over the sum, with
  // B's negated. For equal masses 3 * 15 * 0.5 = 22.5. For masses 100 and 300, 4 * 15 = 60 splits
  // into 15 and 45. The clamp acts last: 30 * 15 * 0.5 = 225 becomes 200. Two masses of 0 would
  // divide by zero and are shared half and half.
  const Case cases[] = {
      {"equal masses", 1025, 1025, 100, 100, true, {3, 0, 0}, zero, zero, preset, preset,
       {22.5f, 0, 0}, {-22.5f, 0, 0}, zero, zero},
      {"y is dropped", 2, 2, 100, 300, true, {0, 5, 4}, zero, zero, zero, zero,
       {0, 0, 15}, {0, 0, -45}, zero, zero},
      {"clamped to 200", 2, 2, 100, 100, true, {30, 0, 0}, zero, zero, zero, zero,
       {200, 0, 0}, {-200, 0, 0}, zero, zero},
      {"captain and tuff", 1, 0, 100, 100, true, {3, 0, 0}, zero, zero, preset, preset,
       preset, {-22.5f, 0, 0}, zero, zero},
      {"captain and enemy", 1, 2, 100, 100, true, {3, 0, 0}, zero, zero, preset, preset,
       {23.5f, 2, 3}, {-22.5f, 0, 0}, zero, zero},
      {"tuff and captain", 0, 1, 100, 100, true, {3, 0, 0}, zero, zero, preset, preset,
       {22.5f, 0, 0}, preset, zero, zero},
      {"two captains", 1, 1, 100, 100, true, {3, 0, 0}, zero, zero, preset, preset,
       {22.5f, 0, 0}, {-22.5f, 0, 0}, zero, zero},
      {"not pushable", 2, 2, 100, 100, false, {-1, 0, 0}, {20, 0, 0}, zero, preset, preset,
       zero, zero, {20, 0, 0}, zero},
      // A moves toward B (n = (1, 0, 0)) at 20: 11 off each, -2 apart.
      {"approach, e 1.1", 2, 2, 100, 100, true, {-1, 0, 0}, {20, 0, 0}, zero, zero, zero,
       {-7.5f, 0, 0}, {7.5f, 0, 0}, {9, 0, 0}, {11, 0, 0}},
      {"approach with a captain", 1, 2, 100, 100, true, {-1, 0, 0}, {20, 0, 0}, zero, zero, zero,
       {-7.5f, 0, 0}, {7.5f, 0, 0}, {10, 0, 0}, {10, 0, 0}},
      {"separating", 2, 2, 100, 100, true, {-1, 0, 0}, {-20, 0, 0}, zero, zero, zero,
       {-7.5f, 0, 0}, {7.5f, 0, 0}, {-20, 0, 0}, zero},
      {"zero vector: normal +z", 2, 2, 100, 100, true, zero, {0, 0, 10}, zero, zero, zero,
       zero, zero, {0, 0, 4.5f}, {0, 0, 5.5f}},
      {"mass 0 never moves", 2, 2, 0, 100, true, {-1, 0, 0}, {20, 0, 0}, zero, zero, zero,
       zero, {15, 0, 0}, {20, 0, 0}, {22, 0, 0}},
      {"both mass 0", 2, 2, 0, 0, true, {-1, 0, 0}, {20, 0, 0}, zero, zero, zero,
       {-7.5f, 0, 0}, {7.5f, 0, 0}, {9, 0, 0}, {11, 0, 0}},
  };
  // Velocities change only when the two approach. At 20 with factor 1.1 the exchange is 22, shared
  // like the push: equal masses give 20 - 11 = 9 and 11. With a captain the factor is 1, so both
  // end at 10. If A has mass 0, it keeps its 20 and B takes the whole 22.
  for (const Case& c : cases) {
    Pair p;
    p.a.mObjectTypeID = c.typeA;
    p.b.mObjectTypeID = c.typeB;
    p.a.mMass = c.massA;
    p.b.mMass = c.massB;
    // One side that cannot be pushed stops the response for both: the presets are zeroed and the
    // velocities stay, but the events are still delivered.
    p.b.setPushable(c.pushableB);
    p.a.mVel = c.velA;
    p.b.mVel = c.velB;
    // The presets follow the constructor's init, which would have cleared them.
    p.a.mCollisionPush = c.presetA;
    p.b.mCollisionPush = c.presetB;
    p.resolve(c.vector);
    for (int i = 0; i < 3; ++i) {
      // Each pointer names a vector's x and is indexed up to 2, which relies on y and z lying
      // right behind it.
      const float* got[4] = {&p.a.mCollisionPush.x, &p.b.mCollisionPush.x, &p.a.mVel.x, &p.b.mVel.x};
      const float* want[4] = {&c.pushA.x, &c.pushB.x, &c.wantVelA.x, &c.wantVelB.x};
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k][i], want[k][i], 1e-4f) << c.what << " field " << k << " axis " << i;
    }
    // Each creature receives one event, with the roles swapped: the other creature, and its own
    // part as mThisPart. This holds for every row, whatever happened to the push.
    ASSERT_EQ(p.a.events.size(), 1u) << c.what;
    ASSERT_EQ(p.b.events.size(), 1u) << c.what;
    EXPECT_EQ(p.a.events[0].mCollidingCreature, &p.b);
    EXPECT_EQ(p.a.events[0].mHitPart, &p.partB);
    EXPECT_EQ(p.a.events[0].mThisPart, &p.partA);
    EXPECT_EQ(p.b.events[0].mCollidingCreature, &p.a);
    EXPECT_EQ(p.b.events[0].mThisPart, &p.partB);
  }
  Pair alone;
  alone.a.mVel = Vector3f(20.0f, 0.0f, 0.0f);
  Vector3f v(-3.0f, 0.0f, 0.0f);
  alone.a.resolveCollision(&alone.partA, &alone.partB, v);
  EXPECT_TRUE(alone.a.events.empty()) << "no partner, nothing";
  EXPECT_EQ(alone.a.mCollisionPush.sqrMagnitude(), 0.0f);
}

TEST_F(CreatureTest, ThePairTestSkipsInactiveStuckIgnoredAndDeadPairsAndWalkersGetEveryPair) {
  // Builds a tree with a root sphere and parts - 1 more parts in the same spot, so the outcome
  // does not depend on which parts are compared. The caller owns the tree.
  auto tree = [](float x, int parts) {
    auto* t = new Game::CollTree();
    Sys::Sphere s(Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
    t->createSingleSphere(nullptr, -1, s, nullptr);
    t->mPart->mCentre = Vector3f(x, 0.0f, 0.0f);
    for (int i = 1; i < parts; ++i) {
      auto* extra = new Game::CollPart();
      extra->mRadius = 10.0f;
      extra->mCentre = Vector3f(x, 0.0f, 0.0f);
      t->mPart->add(extra);
    }
    return t;
  };
  struct Case {
    const char* what;
    std::int16_t typeA, typeB;
    int change;
    std::size_t events;
  };
  // Each tree has a root and two added parts. For the tuff every pair of added parts counts, 2 * 2
  // = 4 events, while two enemies stop at the first hit. The other rows repeat the enemy pair with
  // one thing changed, so that change alone explains the 0.
  const Case cases[] = {{"two enemies: first pair", 2, 2, 0, 1},
                        {"tuff and enemy: every pair", 0, 2, 0, 4},
                        {"collision off", 2, 2, 1, 0},
                        {"stuck", 2, 2, 2, 0},
                        {"ignored", 2, 2, 3, 0},
                        {"dead", 2, 2, 4, 0}};
  for (const Case& c : cases) {
    Kind a("a"), b("b");
    a.init(nullptr);
    b.init(nullptr);
    a.mObjectTypeID = c.typeA;
    b.mObjectTypeID = c.typeB;
    a.mCollTree = tree(0.0f, 3);
    // The trees are 12 apart while the radii sum to 20, so they overlap in every row and a missing
    // event is never due to distance.
    b.mCollTree = tree(12.0f, 3);
    if (c.change == 1) b.setCollisionActive(false);
    if (c.change == 2) b.startStick(&a, nullptr);
    if (c.change == 3) b.mIgnored = &a;
    if (c.change == 4) b.setAlive(false);
    a.checkCollision(&b);
    EXPECT_EQ(a.events.size(), c.events) << c.what;
    // The static partner must be null again after every outcome, also when the pair was skipped,
    // or a later resolve would work on a stale creature.
    EXPECT_EQ(Game::Creature::sCollisionPartner, nullptr);
    b.endStick();
    delete a.mCollTree;
    delete b.mCollTree;
    // The creatures outlive their trees by a moment, so the pointers are cleared before the
    // destructors run.
    a.mCollTree = b.mCollTree = nullptr;
  }
}

// Each hook notes its name and then returns, by way of the comma operator. Only the common hook's
// answer can be chosen, so a test can have it refuse.
struct Recorder : public Game::Interaction {
  explicit Recorder(bool common) : Interaction(nullptr), mCommon(common) {}
  bool actCommon(Game::Creature*) override { return log("common"), mCommon; }
  bool actTuff(Game::Tuff*) override { return log("tuff"), true; }
  bool actNavi(Game::Navi*) override { return log("navi"), true; }
  bool actEnemy(Game::EnemyBase*) override { return log("enemy"), true; }
  bool actPellet(Game::Pellet*) override { return log("pellet"), true; }
  bool actOnyon(Game::Onyon*) override { return log("onyon"), true; }
  bool actItem(Game::BaseItem*) override { return log("item"), true; }
  void log(const char* what) { hooks += std::string(hooks.empty() ? "" : " ") + what; }
  bool mCommon;
  std::string hooks;
};

TEST_F(CreatureTest, StimulateRunsTheCommonHookThenTheOneOfTheTargetsKind) {
  Game::Navi navi(0);
  Probe::Obj enemy;
  Game::Pellet pellet;
  Game::BaseItem item;
  Game::Tuff tuff;
  Game::Tuff dead;
  dead.setAlive(false);
  // This creature has no kind of its own, so it gets the base's stimulate, which refuses without
  // even trying the common hook.
  Kind plain;
  struct Case {
    Game::Creature* target;
    const char* hooks;
  };
  const Case cases[] = {{&navi, "common navi"}, {&enemy, "common enemy"}, {&pellet, "common pellet"},
                        {&item, "common item"}, {&tuff, "common tuff"},
                        // A dead tuff refuses before the common hook.
                        {&dead, ""},            {&plain, ""}};
  for (const Case& c : cases) {
    // Each target is tried with the common hook agreeing and refusing; a refusal must stop the
    // call before the hook of the kind.
    for (const bool common : {true, false}) {
      Recorder r(common);
      const bool taken = c.target->stimulate(r);
      // True for the last two targets, the dead tuff and the plain creature, which call no hook at
      // all.
      const bool base = std::string(c.hooks).empty();
      EXPECT_EQ(taken, common && !base) << c.hooks;
      // Three outcomes are expected: no hooks for those two targets, the full pair when the common
      // hook agrees, and the common hook alone when it refuses.
      EXPECT_EQ(r.hooks, common || base ? std::string(c.hooks) : std::string("common")) << c.hooks;
    }
  }
}

}  // namespace
