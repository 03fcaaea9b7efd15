// The item base and its managers as the game drives them: a two-state test
// kind over a flat-floor map double, the frame's steps in their cases, the
// floor and wall contacts of `moveWithCollision`, the fatal paths, the item
// manager's lookups and forwarding, `killAll` over a kind that does not
// unlink its items, the interactions' item side, an item whose machine a
// factory makes and the node list of items of any kind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/Interaction.h"
#include "Game/ItemBridge.h"
#include "Game/ItemHoney.h"
#include "Game/ItemMgr.h"
#include "Game/ItemPlant.h"
#include "Game/ItemWeed.h"
#include "Game/Navi.h"
#include "TSM/ObjBase.h"
#include "sysVTU/Graphics.h"
#include "plugProjectArvellU/MeshMapFixture.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/world_writers.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Triangle.h"

namespace {

using world_test::WorldTest;

// Flat floor at y = 0: a swept sphere moves by its velocity and, when it
// reaches the floor, rests on it with its vertical speed taken away.
struct FlatFloor : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = rect[2] = rect[3] = 0.0f; }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  // The move is applied whole and corrected afterwards. A sphere whose lowest point lands exactly
  // on 0 already counts as touching, since the early return needs it above. Only then are the
  // vertical speed cleared and the floor's triangle reported.
  void traceMove(MoveInfo& info, float dt) override {
    Sys::Sphere& s = *info.mMoveSphere;
    s.mPosition += *info.mVelocity * dt;
    if (s.mPosition.y - s.mRadius > 0.0f) return;
    s.mPosition.y = s.mRadius;
    info.mVelocity->y = 0.0f;
    info.mFloorTriangle = &floor;
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle floor;
};

// Records what the frame asks of the model (the model lives on the kit
// heap, which takes it down unrun: the record is the test's own).
std::vector<std::string>& modelLog() {
  static std::vector<std::string> log;
  return log;
}
struct RecordingModel : public SysShape::Model {
  // It is built without model data, so the two overrides below must not call the base.
  RecordingModel() : Model(nullptr, 0, 0) { mModel = nullptr; }
  void hideAll() override { modelLog().push_back("hide"); }
  void showAll() override { modelLog().push_back("show"); }
};

std::vector<std::string>& frameLog() {
  static std::vector<std::string> log;
  return log;
}

class Kind;
// Each state object counts its own bounces, so a count belongs to the state that was current. The
// body of exec follows after Kind, which is still incomplete here.
struct KindState : public Game::ItemState<Kind> {
  KindState(int id) : ItemState<Kind>(id, "state") {}
  void exec(Kind* item) override;
  void onBounce(Kind*, Sys::Triangle*) override { ++bounces; }
  int bounces = 0;
};
struct KindFSM : public Game::ItemFSM<Kind> {
  void init(Kind*) override {
    // Room for two states is made before they are registered. Ids 0 and 1 are then valid, and the
    // tests use 2 as an unknown one.
    create(2);
    registerState(new KindState(0));
    registerState(new KindState(1));
  }
};

// The two-state test kind: state 0 and 1, each counting its frames.
class Kind : public Game::FSMItem<Kind, KindFSM, KindState> {
 public:
  explicit Kind(std::string name = "kind") : mName(std::move(name)) {}
  // Starting the machine belongs to init, so an item that is only constructed has no current
  // state.
  void onInit(Game::CreatureInitArg*) override { machine()->start(this, 0, nullptr); }
  void updateBoundSphere() override { ++boundUpdates; }
  void onEntryModel() override { ++entries; }
  // The kill is counted and nothing else is done: the item does not leave its manager's list here.
  void onKill(Game::CreatureKillArg*) override { ++kills; }
  void doEntry() override {
    frameLog().push_back(mName + " entry");
    // The base step still has to run after the logging, as it shows or hides the model and calls
    // onEntryModel.
    FSMItem::doEntry();
  }
  void doSetView(int n) override { frameLog().push_back(mName + " view " + std::to_string(n)); }
  void doViewCalc() override { frameLog().push_back(mName + " calc"); }
  void doSimulation(float) override { frameLog().push_back(mName + " sim"); }
  void doDirectDraw(Graphics&) override { frameLog().push_back(mName + " draw"); }
  std::string mName;
  int aiFrames = 0;
  int boundUpdates = 0;
  int entries = 0;
  int kills = 0;
};

void KindState::exec(Kind* item) { ++item->aiFrames; }

// A kind manager that leaves its killed items in its list.
struct KindMgr : public Game::NodeItemMgr<Kind> {
  explicit KindMgr(const char* code) : NodeItemMgr<Kind>(0, code) {
    // The lookup by id compares this code, so the manager's id is made from the same text as its
    // name.
    FourCharId id;
    id.setText(code);
    mItemID = id;
  }
  // Gives the item a name for the log, which the ordinary birth has no way to pass. It is put on
  // the list before init.
  Kind* birthNamed(const std::string& name) {
    auto* item = new Kind(name);
    entry(item);
    item->init(nullptr);
    return item;
  }
  void doAnimation() override {
    frameLog().push_back(std::string(mKindName) + " anim");
    // The note in the log comes first, then the base walks the items.
    NodeItemMgr<Kind>::doAnimation();
  }
};

struct Panic {
  std::string file;
  int line;
  std::string message;
};
// A function's static list, because the panic hook is a plain function pointer and can carry no
// reference to the test.
std::vector<Panic>& panics() {
  static std::vector<Panic> list;
  return list;
}

class ItemBaseTest : public WorldTest {
 protected:
  // The test's own hook records file, line and message and then returns, so the code goes on after
  // a fatal call and several can be gathered in one test. The logs are static and would otherwise
  // keep entries from the test before.
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    panics().clear();
    frameLog().clear();
    previous_ = Sys::setPanicHook([](const char* file, int line, const char* message) {
      panics().push_back({file, line, message});
    });
  }
  void TearDown() override {
    Sys::setPanicHook(previous_);
    // The fixture deletes the map that is current at the end, so a test that disposes of its own
    // must also set the pointer to null.
    delete Game::mapMgr;
    Game::mapMgr = nullptr;
    WorldTest::TearDown();
  }
  Sys::PanicHook previous_ = nullptr;
};

TEST_F(ItemBaseTest, TheFrameInItsCases) {
  const struct {
    const char* name;
    bool captured;
    bool alive;
    int mode;
    bool visible;
    bool rebuildsMatrix;
    bool refreshesLOD;
    std::vector<std::string> model;
    int entries;
  } cases[] = {
      {"visible, story", false, true, 0, true, true, true, {"show"}, 1},
      {"invisible, story", false, true, 0, false, true, true, {}, 0},
      {"invisible, versus", false, true, 1, false, true, true, {"hide"}, 1},
      {"invisible, two-player challenge", false, true, 3, false, true, true, {"hide"}, 1},
      {"captured", true, true, 0, true, false, true, {}, 0},
      {"dead", false, false, 0, true, true, false, {"show"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode decides what becomes of an invisible item: in mode 0 it is skipped, while in modes
    // 1 and 3 its model is hidden and entered all the same.
    Game::gameSystem->mMode = static_cast<std::uint32_t>(c.mode);
    Kind item;
    item.init(nullptr);
    item.mModel = new RecordingModel();
    // Cleared after the model is in place, so the log holds what this frame asks for.
    modelLog().clear();
    item.mPosition = Vector3f(3.0f, 4.0f, 5.0f);
    item.setAlive(c.alive);
    Matrix34 held = {{{2, 0, 0, 9}, {0, 2, 0, 9}, {0, 0, 2, 9}}};
    // The X translation starts at 9 and becomes 3 only when the matrix is rebuilt from the
    // position, which a captured item must not do.
    item.mBaseTrMatrix = held;
    if (c.captured) item.mCaptureMatrix = &held;
    // No animation manager: a motion is ignored and nothing animates.
    item.startMotion(1);
    EXPECT_FLOAT_EQ(item.mAnimSpeed, 0.0f);
    // A marker value: a refresh of the level of detail replaces it, and a dead item leaves it
    // standing.
    item.mLod = 0x77;
    item.doAnimation();
    EXPECT_EQ(item.aiFrames, 1) << "the state ran";
    EXPECT_EQ(item.boundUpdates, 1);
    EXPECT_EQ(item.mBaseTrMatrix.mMatrix[0][3] == 3.0f, c.rebuildsMatrix);
    EXPECT_EQ(item.mLod != 0x77, c.refreshesLOD);
    // Visibility is set by hand after the refresh, so the entry step depends on the case and not
    // on what the refresh worked out.
    item.mLod = c.visible ? 0x04 : 0x00;
    item.doEntry();
    EXPECT_EQ(modelLog(), c.model);
    EXPECT_EQ(item.entries, c.entries);
    // The capture matrix is a local of this round, so the item lets go of it before both end.
    item.mCaptureMatrix = nullptr;
  }
  EXPECT_TRUE(panics().empty());
  // Nothing to work on, and a field that leaves its answer alone.
  Kind item;
  Sys::Sphere sphere(Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
  // Without anything to measure against, the answer is a large distance and not 0, so the item
  // does not look close.
  EXPECT_FLOAT_EQ(item.getWorkDistance(sphere), 128000.0f);
  Vector3f field(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(item.getVectorField(sphere, field));
  EXPECT_EQ(field, Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(ItemBaseTest, AFallingItemBouncesOnTheSecondAndFourthOfFourMovesAndASteepFaceIsAWall) {
  Game::mapMgr = new FlatFloor();
  Kind item;
  item.init(nullptr);
  item.mBoundingRadius = 5.0f;
  item.mPosition = Vector3f(0.0f, 20.0f, 0.0f);
  // 600 a second is 10 a move. From 20 the first move ends at 10, clear of the floor, and the
  // second reaches it at 0, where the first bounce is told; the third tells none and the fourth
  // tells the second.
  item.mVelocity = Vector3f(0.0f, -600.0f, 0.0f);
  std::vector<int> bounces;
  std::vector<float> heights;
  for (int call = 0; call < 4; ++call) {
    heights.push_back(item.moveWithCollision(1.0f / 60.0f));
    bounces.push_back(item.mCurrentState->bounces);
  }
  EXPECT_EQ(bounces, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_FLOAT_EQ(heights[0], 10.0f);
  EXPECT_FLOAT_EQ(heights[1], 0.0f);
  EXPECT_FLOAT_EQ(item.mPosition.y, 0.0f);
  // The flat floor is done with here; clearing the pointer keeps the teardown from deleting it
  // again if the test stops before the next map.
  delete Game::mapMgr;
  Game::mapMgr = nullptr;

  // Pushed into one face of each normal y over a map that tells floors and
  // walls by the thresholds the move carries: a floor is a bounce, a wall
  // is told as a wall and is no bounce.
  kit().insertDisc(test_support::water_files());
  const struct {
    float ny;
    bool floor;
  } faces[] = {{-0.2f, false}, {0.19f, false}, {0.61f, true}, {1.0f, true}};  // floors from 0.6
  for (const auto& c : faces) {
    // n has length 1, as s² + ny² = 1. u is at right angles to it within the XY plane, and w runs
    // along Z, so u and w span the face.
    const float s = std::sqrt(1.0f - c.ny * c.ny);
    const Vector3f n(s, c.ny, 0.0f), u(-c.ny, s, 0.0f), w(0.0f, 0.0f, 1.0f);
    const Vector3f p(100.0f, 100.0f, 100.0f);
    // The corner is 30 back along both edges of length 100, which puts p inside the triangle,
    // since 30 + 30 is less than 100.
    const Vector3f a = p - u * 30.0f - w * 30.0f;
    auto* map = new world_test::MeshMap();
    const int face = map->add(a, a + w * 100.0f, a + u * 100.0f);
    // Level ground at 0, wound the same way as the face: the third edge crossed with the second
    // gives the upward normal here and n there. The item is near height 100 and does not reach it.
    map->add({0, 0, 0}, {200, 0, 0}, {0, 0, 200});
    map->build();
    Game::mapMgr = map;
    Kind pushed;
    pushed.init(nullptr);
    pushed.mBoundingRadius = 5.0f;
    pushed.mPosition = p + n * 4.0f - Vector3f(0.0f, 5.0f, 0.0f);  // the sphere's centre 4 off the face
    // 60 a second for a thirtieth is 2 towards the face. The centre starts 4 off with a radius of
    // 5, so the sphere meets the face in this one move.
    pushed.mVelocity = n * -60.0f;
    pushed.moveWithCollision(1.0f / 30.0f);
    // One move must leave one record, or the entries read at index 0 below would not be this
    // move's.
    ASSERT_EQ(map->floors.size(), 1u) << c.ny;
    EXPECT_EQ(map->floors[0], c.floor ? map->triangle(face) : nullptr) << c.ny;
    EXPECT_EQ(map->walls[0], c.floor ? nullptr : map->triangle(face)) << c.ny;
    EXPECT_EQ(pushed.mCurrentState->bounces, c.floor ? 1 : 0) << c.ny;
    // Set to null before the delete, so the teardown does not delete the map a second time.
    Game::mapMgr = nullptr;
    delete map;
  }
}

TEST_F(ItemBaseTest, TheFatalPathsStopInTheItemManagersSource) {
  Kind item;
  item.init(nullptr);
  // Three separate faults follow: a state id that was not registered, a sound on an item with no
  // sound object and a cell layer out of range. The hook returns each time, so all of them are
  // recorded in this order.
  item.mFsm->transit(&item, 2, nullptr);
  item.startSound(14336);
  item.mCellLayer = 11;
  item.doAnimation();
  ASSERT_EQ(panics().size(), 3u);
  const char* messages[] = {"T2Assert", "(item) no mSoundCreature\n", "cellLayerindex overflow\n"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(panics()[i].file, "src/plugProjectArvellU/itemMgr") << i;
    EXPECT_GT(panics()[i].line, 0);
    EXPECT_EQ(panics()[i].message, messages[i]);
  }
  EXPECT_EQ(item.getStateID(), 0) << "the unknown transit changed nothing";
  // A valid change after the refused one works as usual, and the previous id is 0, not the unknown
  // 2.
  item.mFsm->transit(&item, 1, nullptr);
  EXPECT_EQ(item.getStateID(), 1);
  EXPECT_EQ(item.mFsm->mPreviousID, 0);
}

TEST_F(ItemBaseTest, TheItemManagerForwardsInManagerThenBirthOrderAndFindsCodes) {
  Game::ItemMgr items;
  KindMgr first("ab01");
  KindMgr second("ab02");
  items.addMgr(&first);
  items.addMgr(&second);
  first.birthNamed("a");
  first.birthNamed("b");
  second.birthNamed("c");
  // The animation call is logged by the managers; the later calls are logged by the items
  // themselves, which is why the first two entries carry codes and the rest names.
  items.doAnimation();
  items.doEntry();
  items.doSetView(1);
  items.doViewCalc();
  items.doSimulation(0.5f);
  // Never drawn through: storage standing for the frame's graphics.
  alignas(Graphics) unsigned char storage[sizeof(Graphics)] = {};
  items.doDirectDraw(*reinterpret_cast<Graphics*>(storage));
  const std::vector<std::string> want = {"ab01 anim", "ab02 anim", "a entry", "b entry", "c entry",
                                         "a view 1",  "b view 1",  "c view 1", "a calc",  "b calc",
                                         "c calc",    "a sim",     "b sim",    "c sim"};
  EXPECT_EQ(frameLog(), want) << "direct drawing is not forwarded";

  // A star matches any character in its place. The first pattern fits both managers and gives the
  // one added first; the second pattern passes over it because of its last digit.
  EXPECT_EQ(items.getMgrByID(makeFourCharId("ab0*")), &first);
  EXPECT_EQ(items.getMgrByID(makeFourCharId("**02")), &second);
  EXPECT_EQ(items.getMgrByID(makeFourCharId("ab03")), nullptr);
  EXPECT_EQ(items.getIndex(&second), 1);
  EXPECT_EQ(items.getMgrByIndex(0), &first);
  EXPECT_EQ(items.getMgrByIndex(2), nullptr);
  // The managers are declared after the item manager and so are destroyed before it; they are
  // taken out first to leave it no pointers to them.
  items.removeMgr(&first);
  items.removeMgr(&second);
}

TEST_F(ItemBaseTest, KillAllKillsEachItemOnceAndTakesItsSoundOffEvenWhenTheKindDoesNotUnlink) {
  // The list has to exist before the births, because an item gets a sound object only with it. The
  // constructor sets the instance used below.
  new TSM::ObjMgr();
  KindMgr mgr("kill");
  std::vector<Kind*> born;
  for (const char* name : {"a", "b", "c"}) born.push_back(mgr.birthNamed(name));
  for (Kind* item : born) {
    ASSERT_NE(item->mSoundObj, nullptr) << "made with the object list";
    TSM::ObjMgr::sInstance->add(static_cast<TSM::Creature*>(item->mSoundObj));
  }
  // A dead item gets no second kill, but its sound object must still leave the list, as the count
  // of 0 shows.
  born[1]->setAlive(false);
  EXPECT_EQ(TSM::ObjMgr::sInstance->count(), 3);
  mgr.killAll();
  EXPECT_EQ(born[0]->kills, 1);
  EXPECT_EQ(born[1]->kills, 0) << "already dead";
  EXPECT_EQ(born[2]->kills, 1);
  EXPECT_EQ(TSM::ObjMgr::sInstance->count(), 0);
  EXPECT_EQ(mgr.getChildCount(), 3) << "the kind keeps them listed";
  // Leaving the list does not delete the sound objects, so the test does, before the list itself.
  for (Kind* item : born) delete static_cast<TSM::Creature*>(item->mSoundObj);
  delete TSM::ObjMgr::sInstance;
}

TEST_F(ItemBaseTest, AFixedSizeManagerBirthsFromFreeSlotsVisitsOnlyUsedOnesAndKillsTheAliveOnce) {
  new TSM::ObjMgr();
  Game::FixedSizeItemMgr<Kind> mgr(0, "fixed");
  // All three items are made here and kept for reuse; birth later hands out slots and makes
  // nothing new.
  mgr.alloc(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mgr.getAt(i)->mMgr, &mgr);
    ASSERT_NE(mgr.getAt(i)->mSoundObj, nullptr) << "the second step ran";
    TSM::ObjMgr::sInstance->add(static_cast<TSM::Creature*>(mgr.getAt(i)->mSoundObj));
    mgr.getAt(i)->mName = std::string(1, static_cast<char>('a' + i));
  }
  Kind* a = mgr.birth();
  Kind* b = mgr.birth();
  Kind* c = mgr.birth();
  EXPECT_EQ(mgr.birth(), nullptr) << "every slot used";
  for (Kind* item : {a, b, c}) item->init(nullptr);
  mgr.kill(b);
  // Killing an item from elsewhere must not free a slot: three births and one kill leave 2.
  Kind outside;
  mgr.kill(&outside);
  EXPECT_EQ(mgr.getChildCount(), 2) << "an item not in the array is ignored";
  frameLog().clear();
  // The middle slot is free at this point, so b is passed over and the others keep their array
  // order.
  mgr.doSimulation(0.0f);
  EXPECT_EQ(frameLog(), (std::vector<std::string>{"a sim", "c sim"})) << "used slots, array order";
  EXPECT_EQ(mgr.birth(), b) << "the freed slot comes back first";
  c->setAlive(false);
  mgr.killAll();
  // The counts cover the single kill and killAll together, so b's 1 shows that it is not told
  // twice.
  EXPECT_EQ(a->kills, 1);
  EXPECT_EQ(b->kills, 1);
  EXPECT_EQ(c->kills, 0) << "already dead";
  EXPECT_EQ(TSM::ObjMgr::sInstance->count(), 0) << "every slot's sound object";
  for (int i = 0; i < 3; ++i) delete static_cast<TSM::Creature*>(mgr.getAt(i)->mSoundObj);
  delete TSM::ObjMgr::sInstance;
}

// Answers every interaction that reaches an item, recording which.
struct AnsweringItem : public Game::BaseItem {
  bool interactAttack(Game::InteractAttack&) override { return answer("attack"); }
  bool interactBreakBridge(Game::InteractBreakBridge&) override { return answer("breakBridge"); }
  bool interactEat(Game::InteractEat&) override { return answer("eat"); }
  bool interactFlockAttack(Game::InteractFlockAttack&) override { return answer("flockAttack"); }
  bool interactAbsorb(Game::InteractAbsorb&) override { return answer("absorb"); }
  bool interactFue(Game::InteractFue&) override { return answer("fue"); }
  bool interactFarmKarero(Game::InteractFarmKarero&) override { return answer("farmKarero"); }
  bool interactFarmHaero(Game::InteractFarmHaero&) override { return answer("farmHaero"); }
  bool interactGotKey(Game::InteractGotKey&) override { return answer("gotKey"); }
  // Accepts and notes the name. Each override passes its own, so an interaction sent to the wrong
  // operation shows up as a wrong name.
  bool answer(const char* name) {
    answered.push_back(name);
    return true;
  }
  std::vector<std::string> answered;
};
// Overrides nothing, so it gives the base's answers.
struct PlainItem : public Game::BaseItem {};

TEST_F(ItemBaseTest, EachInteractionReachesItsOwnItemOperationAndEveryDefaultRefuses) {
  PlainItem sender;
  Game::InteractAttack attack(&sender, 3.0f, nullptr);
  Game::InteractBreakBridge breakBridge(&sender, 4.0f);
  Game::InteractEat eat(&sender);
  Game::InteractFlockAttack flockAttack(&sender, 2, 5.0f);
  Game::InteractAbsorb absorb(&sender);
  Game::InteractFue fue(&sender, false, true);
  Game::InteractFarmKarero farmKarero(&sender, -6.0f);
  Game::InteractFarmHaero farmHaero(&sender, 6.0f);
  Game::InteractGotKey gotKey(&sender);
  const struct {
    Game::Interaction* interaction;
    const char* operation;
  } cases[] = {
      {&attack, "attack"},         {&breakBridge, "breakBridge"}, {&eat, "eat"},
      {&flockAttack, "flockAttack"}, {&absorb, "absorb"},         {&fue, "fue"},
      {&farmKarero, "farmKarero"},   {&farmHaero, "farmHaero"},     {&gotKey, "gotKey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // A new item each round keeps the record to this one interaction, so an extra call would show
    // as well.
    AnsweringItem item;
    EXPECT_TRUE(item.stimulate(*c.interaction));
    EXPECT_EQ(item.answered, (std::vector<std::string>{c.operation}));
    PlainItem plain;
    EXPECT_FALSE(plain.stimulate(*c.interaction)) << "refused by an item that does not answer it";
  }
}

// A moving item pushes nothing that meets it, and a new item's bounding
// sphere has radius 1 until its kind sizes it.
TEST_F(ItemBaseTest, AMovingItemPushesNothingAndANewOneHasBoundingRadiusOne) {
  PlainItem item;
  item.setVelocity(Vector3f(3.0f, -2.0f, 5.0f));
  Vector3f at(1.0f, 1.0f, 1.0f);
  // Filled with 7 beforehand, so the zeros must have been written by the call and not left over.
  Vector3f out(7.0f, 7.0f, 7.0f);
  item.getVelocityAt(at, out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_EQ(out.z, 0.0f);
  Sys::Sphere bounds;
  item.getBoundingSphere(bounds);
  EXPECT_FLOAT_EQ(bounds.mRadius, 1.0f);
}

// A kind whose machine its factory makes: two states that record the
// callbacks they get.
std::vector<std::string>& machineLog() {
  static std::vector<std::string> log;
  return log;
}
struct MadeState : public Game::CItemState {
  explicit MadeState(int id) : CItemState(id, "made") {}
  void init(Game::CFSMItem*, Game::StateArg*) override { machineLog().push_back("init " + std::to_string(mId)); }
  void exec(Game::CFSMItem*) override { machineLog().push_back("exec " + std::to_string(mId)); }
  void onBounce(Game::CFSMItem*, Sys::Triangle*) override { machineLog().push_back("bounce " + std::to_string(mId)); }
  void onKeyEvent(Game::CFSMItem*, const SysShape::KeyEvent&) override {
    machineLog().push_back("key " + std::to_string(mId));
  }
};
struct MadeFSM : public Game::ItemFSM<Game::CFSMItem> {
  void init(Game::CFSMItem* item) override {
    // Notes whether the sound object exists while the states are being registered, which fixes the
    // order of the two steps in postConstruct.
    machineLog().push_back(std::string("register, sound ") + (item->mSoundObj != nullptr ? "made" : "none"));
    create(2);
    registerState(new MadeState(0));
    registerState(new MadeState(1));
  }
};
struct MadeItem : public Game::CFSMItem {
  Game::StateMachine<Game::CFSMItem>* createFSM() override {
    // Counts the calls, so that a machine made twice can be told from one that is kept.
    ++made;
    return new MadeFSM();
  }
  int made = 0;
};

TEST_F(ItemBaseTest, AFactoryMadeMachineComesBeforeTheSoundObjectAndDrivesTheItem) {
  new TSM::ObjMgr();
  machineLog().clear();
  MadeItem item;
  EXPECT_EQ(item.mFsm, nullptr) << "made by postConstruct, not by the constructor";
  // Called twice on purpose: the second call must keep the machine it finds.
  item.postConstruct();
  item.postConstruct();
  EXPECT_EQ(item.made, 1);
  ASSERT_NE(item.mSoundObj, nullptr);
  // The machine is there but not started, so the id is -1, and the step and the bounce that follow
  // must cope with no current state.
  EXPECT_EQ(item.getStateID(), -1);
  item.doAI();
  item.bounceCallback(nullptr);
  EXPECT_EQ(machineLog(), (std::vector<std::string>{"register, sound none"})) << "no state yet: nothing runs";
  item.mFsm->start(&item, 1, nullptr);
  item.doAI();
  item.bounceCallback(nullptr);
  item.onKeyEvent(SysShape::KeyEvent());
  // Id 5 is not registered. The change is reported, no init is logged and the item stays in state
  // 1.
  item.mFsm->transit(&item, 5, nullptr);
  EXPECT_EQ(machineLog(),
            (std::vector<std::string>{"register, sound none", "init 1", "exec 1", "bounce 1", "key 1"}));
  ASSERT_EQ(panics().size(), 1u);
  EXPECT_EQ(panics()[0].file, "src/plugProjectArvellU/itemMgr");
  EXPECT_EQ(item.getStateID(), 1);
  delete static_cast<TSM::Creature*>(item.mSoundObj);
  delete TSM::ObjMgr::sInstance;
}

// A node list of items of any kind: the kind makes each item, and its
// `onKill` does not unlink.
struct AnyKindMgr : public Game::TNodeItemMgr {
  AnyKindMgr() : TNodeItemMgr(makeFourCharId("anyk"), "AnyKind") {}
  Game::BaseItem* createItem() override {
    // The counter moves on with each item, so three births give a, b and c.
    auto* item = new Kind(std::string(1, static_cast<char>('a' + made++)));
    return item;
  }
  int made = 0;
};

TEST_F(ItemBaseTest, ANodeListOfAnyKindBirthsInOrderUnlinksOnKillAndKillsEachOnce) {
  new TSM::ObjMgr();
  AnyKindMgr mgr;
  std::vector<Kind*> born;
  for (int i = 0; i < 3; ++i) {
    // The list deals in the base type. The cast holds because createItem makes nothing but Kind.
    auto* item = static_cast<Kind*>(mgr.birth());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mMgr, &mgr);
    ASSERT_NE(item->mSoundObj, nullptr) << "postConstruct ran";
    ASSERT_NE(item->mFsm, nullptr);
    TSM::ObjMgr::sInstance->add(static_cast<TSM::Creature*>(item->mSoundObj));
    item->init(nullptr);
    born.push_back(item);
  }
  frameLog().clear();
  mgr.doSimulation(0.0f);
  EXPECT_EQ(frameLog(), (std::vector<std::string>{"a sim", "b sim", "c sim"})) << "birth order";
  // Taken off the list while still alive, so the later killAll no longer reaches it.
  mgr.kill(born[1]);
  EXPECT_EQ(mgr.getChildCount(), 2);
  EXPECT_TRUE(born[1]->isAlive()) << "kill only unlinks";
  born[2]->setAlive(false);
  mgr.killAll();
  // One listed item is alive and one is dead, so both branches of killAll are covered.
  EXPECT_EQ(born[0]->kills, 1);
  EXPECT_EQ(born[2]->kills, 0) << "already dead";
  EXPECT_EQ(TSM::ObjMgr::sInstance->count(), 1) << "the unlinked item keeps its sound object";
  EXPECT_EQ(mgr.getChildCount(), 2) << "the kind keeps them listed";
  // The unlinked item was out of killAll's reach, so its sound object is taken off by hand before
  // it is deleted.
  Game::BaseItemMgr::removeSoundObject(born[1]->mSoundObj);
  for (Kind* item : born) delete static_cast<TSM::Creature*>(item->mSoundObj);
  // This item belongs to no list any more, so the test deletes it itself.
  delete born[1];
  delete TSM::ObjMgr::sInstance;
}

}  // namespace
