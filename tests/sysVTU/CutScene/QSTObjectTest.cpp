// The cut-scene objects: creature names, object creation by name and kind,
// the plain actor's model and placement, the camera's view, the special
// actor's commands, the particle actor's course masks and data, the game
// actor's commands and the sound objects of creatures that exist.
#include "Game/QSTObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/BaseItem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/ParticleMgr.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QStudio/QStudioDataItem.h"
#include "qstl/runtime/widescreen.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Viewport.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/qpa_writer.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/CutScene/CutSceneFixture.h"
#include "plugProjectArvellU/TuffFixtures.h"
#include "Game/Tuff.h"

namespace {

using namespace cutscene_test;
using Game::T2QST::ObjectSystem;

// Adds both captains, marked alive, to the cut-scene fixture. There is no TearDown of its own: the
// base class deletes Game::naviMgr after the player and before the section whose heap holds it.
class QSTObjectTest : public CutSceneTest {
 protected:
  void SetUp() override {
    CutSceneTest::SetUp();
    // Made after the base SetUp, because that is where the section and its heap come up. The alive
    // flag is then set by hand on each captain, since the "*veskAlive" names count living
    // captains.
    Game::naviMgr = new Game::NaviMgr();
    vesk_ = Game::naviMgr->birth(0);
    tobin_ = Game::naviMgr->birth(1);
    vesk_->mFlags |= Game::Creature::kAlive;
    tobin_->mFlags |= Game::Creature::kAlive;
  }
  // Both pointers are borrowed from Game::naviMgr. A test that deletes the manager early, as the
  // sound object test does, must not touch them afterwards.
  Game::Navi* vesk_ = nullptr;
  Game::Navi* tobin_ = nullptr;
};

// Records the cut-scene hooks a game actor calls.
class HookedCreature : public Game::Navi {
 public:
  HookedCreature() : Navi(0) {}
  // These overrides only write to the log and do not call the Navi versions, so a test sees which
  // hook was called, in which order and with what value, without the creature moving or changing
  // its motion.
  void cutSceneStartAnim(int animation) override { log.push_back("anim " + std::to_string(animation)); }
  void cutSceneCommand(int id, Game::MoviePlayer*) override { log.push_back("command " + std::to_string(id)); }
  void cutScenePlace(const Vector3f& p, float angle) override {
    char text[64];
    std::snprintf(text, sizeof text, "place %.1f %.1f %.1f %.2f", p.x, p.y, p.z, angle);
    log.push_back(text);
    placedAngle = angle;
  }
  // The log text rounds the angle to two decimals, so the unrounded float is kept beside it for
  // tests that compare the exact value, such as 180 degrees against the float nearest pi.
  float placedAngle = 0.0f;
  void cutSceneFace(float angle) override { log.push_back("face"); }
  void cutSceneStartStudioAnim(SysShape::AnimInfo* info) override {
    // A null animation is logged as "studio -1". The " calc" suffix appears only if the animation
    // arrives with its calculator, so "studio 24 calc" proves both the length and the calculator.
    log.push_back("studio " + std::to_string(info != nullptr ? info->getFrameCount() : -1) +
                  (info != nullptr && info->mCalc != nullptr ? " calc" : ""));
  }
  void cutSceneAnimToEnd() override { log.push_back("to end"); }
  std::vector<std::string> log;
};

TEST_F(QSTObjectTest, CreatureNames) {
  // An empty disc is still needed: disc() is what creates the movie player that player()
  // dereferences.
  disc({});
  Game::MoviePlayer& p = player();
  HookedCreature target;
  // The player supplies the answers for names that stand for a role and not for a fixed creature:
  // "*target" gives this creature.
  p.mTargetCreature = &target;
  p.mDefaultActor = tobin_;
  // The player leads with captain 1: the alive order puts the captain
  // with the controller first.
  Controller pad(-1);
  tobin_->mController = &pad;
  struct Case {
    const char* name;
    Game::Creature* expected;
  };
  // The number may follow the name directly or after an underscore. Captain 1 holds the
  // controller, so he is "*veskAlive1" and captain 0 becomes number 2. "*vesk" and "*player" also
  // give captain 1, who is both the default actor and the one with the controller. A name without
  // its star finds nothing.
  const Case cases[] = {
      {"*theVesk", vesk_},       {"*theVesk_1", vesk_},     {"*theTobin", tobin_},      {"*veskAlive1", tobin_},
      {"*veskAlive_2", vesk_},  {"*target", &target},      {"*tufflet", nullptr},      {"*vesk", tobin_},
      {"*player", tobin_},       {"*onyonY", nullptr},      {"*pod", nullptr},          {"*somebody", nullptr},
      {"theVesk", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(Game::T2QST::findCreature(c.name, &p), c.expected) << c.name;
  // The dead list: captain 1 dies, then captain 0; the list keeps the
  // order of the deaths.
  tobin_->mFlags &= ~Game::Creature::kAlive;
  // The controller is a local of this test, so the captain must drop it before the test ends. The
  // alive flag is cleared separately from informDeath(), which enters the captain in the dead list
  // by his index.
  tobin_->mController = nullptr;
  Game::naviMgr->informDeath(1);
  EXPECT_EQ(Game::T2QST::findCreature("*veskDead1", &p), tobin_);
  EXPECT_EQ(Game::T2QST::findCreature("*veskDead2", &p), nullptr) << "past the end of the dead list";
  EXPECT_EQ(Game::T2QST::findCreature("*veskAlive1", &p), vesk_) << "the one captain left";
  EXPECT_EQ(Game::T2QST::findCreature("*veskAlive2", &p), nullptr);
  vesk_->mFlags &= ~Game::Creature::kAlive;
  Game::naviMgr->informDeath(0);
  EXPECT_EQ(Game::T2QST::findCreature("*veskDead1", &p), tobin_);
  EXPECT_EQ(Game::T2QST::findCreature("*veskDead2", &p), vesk_);

  // Numbers 1 and 2 are the valid range. Inside it a missing captain is just null, as
  // "*veskAlive2" was with one captain left; outside it, as with 3 here or 0 below, the search
  // also asserts. The messages are cleared after each check so that the next only() sees one
  // call's output.
  common_test::PanicCapture panic;
  EXPECT_EQ(Game::T2QST::findCreature("*veskAlive3", &p), nullptr);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\QSTFindCreature");
  EXPECT_EQ(panic.only(), "T2Assert");
  panic.messages().clear();
  EXPECT_EQ(Game::T2QST::findCreature("*veskDead0", &p), nullptr) << "below the first as past the second";
  EXPECT_EQ(panic.only(), "T2Assert");
  panic.messages().clear();
  // The length limit counts the star: 1 + 255 = 256 characters raise the message, while 1 + 254 =
  // 255 characters pass quietly and simply match no creature.
  EXPECT_EQ(Game::T2QST::findCreature(("*" + std::string(255, 'k')).c_str(), &p), nullptr);
  EXPECT_EQ(panic.only(), "CW-DRON\n");
  panic.messages().clear();
  EXPECT_EQ(Game::T2QST::findCreature(("*" + std::string(254, 'k')).c_str(), &p), nullptr);
  EXPECT_EQ(panic.only(), "");
}

TEST_F(QSTObjectTest, NestNamesFindTheOnyonOfTheirColourOnlyWhenAwake) {
  disc({});
  Game::PlayData play;
  // Play data and nest manager are locals reached through globals, so both globals are set back to
  // null before the test returns and the base TearDown runs.
  Game::playData = &play;
  Game::ItemOnyon::Mgr nests;
  Game::ItemOnyon::mgr = &nests;
  // Made out of colour order, with the pod and the ship between them.
  Game::Onyon* yellow = nests.birth(Game::Onyon::kOnyon, 2);
  Game::Onyon* pod = nests.birth(Game::Onyon::kPod, 0);
  Game::Onyon* blue = nests.birth(Game::Onyon::kOnyon, 0);
  Game::Onyon* ship = nests.birth(Game::Onyon::kShip, 0);
  Game::Onyon* red = nests.birth(Game::Onyon::kOnyon, 1);
  // Bit n stands for the onyon of colour n: 0b101 has bits 0 and 2 set, so colour 1 is left out
  // until the mask becomes 0b111.
  play.mBootContainerFlags = 0b101;  // blue and yellow awake, red asleep
  struct Case {
    const char* name;
    Game::Creature* expected;
  };
  // A bare "*onyon" means colour 0. A digit works with or without the underscore, but a letter
  // needs it: "*onyonY" finds nothing although yellow is awake. "*onyon_R" and "*onyon1" fail for
  // another reason, red being asleep. The pod and the ship are found without any bit in the mask.
  const Case cases[] = {
      {"*onyon", blue},        {"*onyon0", blue},  {"*onyon_0", blue}, {"*onyon_B", blue}, {"*onyon2", yellow},
      {"*onyon_Y", yellow},    {"*onyon_R", nullptr}, {"*onyon1", nullptr}, {"*onyonY", nullptr},
      {"*pod", pod},           {"*ufo", ship},     {"*onyon3", blue},  // a digit past 2 is blue
  };
  for (const Case& c : cases) EXPECT_EQ(Game::T2QST::findCreature(c.name, &player()), c.expected) << c.name;
  play.mBootContainerFlags = 0b111;
  EXPECT_EQ(Game::T2QST::findCreature("*onyon_R", &player()), red);
  // A second nest of a kind takes the manager's slot of that kind.
  Game::Onyon* secondPod = nests.birth(Game::Onyon::kPod, 0);
  // The latest birth wins its slot and leaves the others alone, so red is still found by its digit
  // after a second yellow is made.
  Game::Onyon* secondYellow = nests.birth(Game::Onyon::kOnyon, 2);
  EXPECT_EQ(Game::T2QST::findCreature("*pod", &player()), secondPod);
  EXPECT_EQ(Game::T2QST::findCreature("*onyon_Y", &player()), secondYellow);
  EXPECT_EQ(Game::T2QST::findCreature("*onyon1", &player()), red);
  // Only the onyons depend on the play data. Without it the colour names find nothing, while the
  // pod is still found through the nest manager, until that goes too.
  Game::playData = nullptr;
  EXPECT_EQ(Game::T2QST::findCreature("*onyon", &player()), nullptr) << "no play data: nobody is awake";
  EXPECT_EQ(Game::T2QST::findCreature("*pod", &player()), secondPod);
  Game::ItemOnyon::mgr = nullptr;
  EXPECT_EQ(Game::T2QST::findCreature("*ufo", &player()), nullptr);
}

TEST_F(QSTObjectTest, ObjectsByNameAndKind) {
  disc({});
  ObjectSystem system("ObjectSystem", &player());
  QStage::TObject* a = nullptr;
  QStage::TObject* b = nullptr;
  // Asking twice for the same name must give the same object, because a scene refers to an object
  // by name from more than one place; a second object would split its state.
  EXPECT_EQ(system.QSGFindObject(&a, "box", QStage::kActor), 0);
  EXPECT_EQ(system.QSGFindObject(&b, "box", QStage::kActor), 0);
  EXPECT_EQ(a, b) << "one object per name";
  QStage::TObject* o = nullptr;
  // The first character picks the class: "*" a game actor bound to a creature, "+" a special
  // actor, "@" a particle actor, and a plain name the actor with its own model. Making the game
  // actor already takes the captain into the scene.
  EXPECT_EQ(system.QSGFindObject(&o, "*theVesk", QStage::kActor), 0);
  EXPECT_NE(dynamic_cast<Game::T2QST::ObjectGameActor*>(o), nullptr);
  EXPECT_TRUE(vesk_->isInMovie());
  // Result 2 means that nothing was made. The out pointer is written even then, so the previous
  // object does not linger in it.
  EXPECT_EQ(system.QSGFindObject(&o, "*nobody", QStage::kActor), 2);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(system.QSGFindObject(&o, "+special", QStage::kActor), 0);
  EXPECT_NE(dynamic_cast<Game::T2QST::ObjectSpecialActor*>(o), nullptr);
  EXPECT_EQ(system.QSGFindObject(&o, "@spark@forest", QStage::kActor), 0);
  EXPECT_NE(dynamic_cast<Game::T2QST::ObjectParticleActor*>(o), nullptr);
  EXPECT_EQ(system.QSGFindObject(&o, "cam", QStage::kCamera), 0);
  EXPECT_EQ(o->getType(), static_cast<std::uint32_t>(QStage::kCamera));
  // These kinds are recognised but have no object here, which gives a quiet 2. An unknown kind
  // such as 7 gives 1 and a message instead.
  for (std::uint32_t kind : {1u, 4u, 5u, 6u}) EXPECT_EQ(system.QSGFindObject(&o, "other", kind), 2) << kind;
  // The five are "box", "*theVesk", "+special", "@spark@forest" and "cam". The repeated "box" and
  // the failed lookups add nothing.
  EXPECT_EQ(system.getCount(), 5);
  common_test::PanicCapture panic;
  EXPECT_EQ(system.QSGFindObject(&o, "other", 7), 1);
  EXPECT_EQ(panic.only(), "QSGFindObject---- 7 not found\n");
  // Ending comes before destroying: endAll() is the step that lets the creatures out of the scene,
  // and destroyAll() then empties the list.
  system.endAll();
  EXPECT_FALSE(vesk_->isInMovie()) << "the game actor lets the creature go at the end";
  system.destroyAll();
  EXPECT_EQ(system.getCount(), 0);
}

TEST_F(QSTObjectTest, ActorsLoadTheirModelByShapeAndTheBackgroundIsWidened) {
  test_support::Q3DModelWriter writer;
  // Two joints, so that the lookup of "joint1" has an index other than 0 to find.
  writer.joints = 2;
  entry("models");
  // A shape value is the file's index in the archive. scene() puts "demo.stb" at 0, so the first
  // extra file, the model, is shape 1.
  disc({scene("models", {lasting(30)}, {{"actor.bmd", writer.build()}})});
  ASSERT_EQ(play("models"), 0);
  tick();
  ASSERT_NE(player().mArchive, nullptr);
  Game::T2QST::ObjectActor bg("bg", &player());
  // The second name differs by a single letter at the end, which shows that the background is
  // picked by its full name and not by a prefix.
  Game::T2QST::ObjectActor other("bgx", &player());
  for (Game::T2QST::ObjectActor* actor : {&bg, &other}) {
    SCOPED_TRACE(actor->getName());
    actor->reset();
    // After a reset the position is not a number until the scene sets one. It has to be tested
    // with isnan, since such a value compares unequal even to itself.
    EXPECT_TRUE(std::isnan(actor->mTranslation.x));
    actor->update();
    EXPECT_EQ(actor->mModel, nullptr) << "shape -1 loads nothing";
    actor->setShape(1);
    actor->setTranslation({10, 20, 30});
    actor->setRotation({0, 90, 0});
    actor->update();
    ASSERT_NE(actor->mModel, nullptr);
    EXPECT_EQ(actor->mLoadedShape, 1);
    EXPECT_EQ(actor->getNodeIndex("joint1"), 1);
    // Column 3 of the matrix holds the translation, which the widening of the z column does not
    // touch, so this holds for both actors.
    EXPECT_NEAR(actor->mBaseMatrix.mMatrix[0][3], 10.0f, 1e-5f);
    EXPECT_NEAR(actor->mBaseMatrix.mMatrix[2][3], 30.0f, 1e-5f);
  }
  EXPECT_EQ(bg.mLoadFlags, 0x10240000u);
  EXPECT_EQ(other.mLoadFlags, 0x20240000u);
  // The z column of "bg" alone is scaled by the widescreen scale.
  const float scale = qstl::widescreen::scale();
  for (int row = 0; row < 3; ++row) {
    EXPECT_FLOAT_EQ(bg.mBaseMatrix.mMatrix[row][2], other.mBaseMatrix.mMatrix[row][2] * scale) << row;
    EXPECT_FLOAT_EQ(bg.mBaseMatrix.mMatrix[row][0], other.mBaseMatrix.mMatrix[row][0]) << row;
  }
  // Degrees become radians by 1/180 and then pi, each product rounded:
  // at 337.5 degrees that picks the sine table's entry 1919, not 1920.
  other.setRotation({0, 337.5f, 0});
  // The mode is a static shared by every model, so it is reset before the update to see the change
  // and again afterwards to leave nothing behind for later tests.
  SysShape::Model::resetViewCalcMode();
  other.update();
  EXPECT_EQ(SysShape::Model::sViewCalcMode, 1) << "an actor's update has every model's views made at once";
  SysShape::Model::resetViewCalcMode();
  Matrix34 expected;
  // The expected matrix repeats the same two multiplications in the same order. Folding them into
  // one constant could round differently and pick the neighbouring table entry, and the comparison
  // below is exact.
  expected.makeRT(Vector3f(10, 20, 30), Vector3f(0, 337.5f * 0.0055555557f * 3.1415927f, 0));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(other.mBaseMatrix.mMatrix[row][0], expected.mMatrix[row][0]) << row;
  player().stop();
}

// The sample joint animation turns joint 0 from 0 to 90 degrees about y
// and scales its x from 1 to 2 over 20 frames, and moves it 5 along z.
TEST_F(QSTObjectTest, AnActorsAnimationPosesJointZeroAndStopsAtItsLastFrame) {
  test_support::Q3DModelWriter writer;
  writer.joints = 2;
  entry("posed");
  disc({scene("posed", {lasting(60)},
              {{"actor.bmd", writer.build()}, {"turn.bck", test_support::sample_animation("bck1", 20)}})});
  ASSERT_EQ(play("posed"), 0);
  tick();
  ASSERT_NE(player().mArchive, nullptr);
  {
    // The actor has a block of its own, so it is destroyed before stop() ends the scene whose
    // files it uses.
    Game::T2QST::ObjectActor actor("turner", &player());
    actor.reset();
    actor.setTranslation({0, 0, 0});
    actor.setRotation({0, 0, 0});
    actor.setShape(1);
    // Animations use the same archive index as shapes: 0 is "demo.stb", 1 the model and 2
    // "turn.bck".
    actor.setAnimation(2);
    // The player's viewport gives the kit its current view for the pose.
    Camera camera;
    // The uneven values make the matrix recognisable: finding -321 and -1 again in the kit's view
    // shows that this camera was passed on and not an identity left from before.
    Matrix34 view = {{{0, 0, 1, 7}, {0, 1, 0, -11}, {-1, 0, 0, -321}}};
    camera.mViewMatrix = &view;
    Viewport viewport;
    viewport.setCamera(&camera);
    player().mViewport = &viewport;
    QStage::TMatrix34 joint;
    // Each update advances one frame, the one that loads the model included, so ten updates end on
    // frame 10 of 20.
    for (int frame = 1; frame <= 10; ++frame) actor.update();
    EXPECT_EQ(q3dSys.mViewMtx[2][3], -321.0f);
    EXPECT_EQ(q3dSys.mViewMtx[2][0], -1.0f);
    // Viewport, camera and matrix are locals of this block, so the player must let go of them
    // before it closes.
    player().mViewport = nullptr;
    ASSERT_NE(actor.mAnimationCalc, nullptr);
    // The animation works through joint 0: its matrix calculator is replaced by the actor's, which
    // is why the joint matrix read below follows the animation.
    EXPECT_EQ(actor.mModelData->getJointTree().getJointNodePointer(0)->mMtxCalc, actor.mAnimationCalc);
    EXPECT_EQ(actor.getAnimationFrameMax(), 20.0f);
    EXPECT_EQ(actor.getAnimationFrame(), 10.0f);
    ASSERT_TRUE(actor.getNodeMatrix(0, joint));
    // Half way: 45 degrees, the x scale (1 to 2) at 1.5.
    EXPECT_NEAR(joint[0][0], 1.5f * std::sqrt(0.5f), 1e-3f);
    // The actor stands unturned at the origin, so the joint's matrix is the pose itself, and the 5
    // along z is not turned by the joint's own rotation.
    EXPECT_NEAR(joint[2][3], 5.0f, 1e-4f);
    // Twenty more updates would reach frame 30, past the 20 of the animation, so the frame has to
    // be held at 20.
    for (int frame = 11; frame <= 30; ++frame) actor.update();
    EXPECT_EQ(actor.getAnimationFrame(), 20.0f) << "the frame stops at the last one";
    ASSERT_TRUE(actor.getNodeMatrix(0, joint));
    // At 90 degrees the cosine is 0, so the x scale of 2 no longer shows here: 2 * 0 = 0. The sine
    // appears in column 2 with magnitude 1; the check leaves its sign open.
    EXPECT_NEAR(joint[0][0], 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(joint[0][2]), 1.0f, 1e-3f);
  }
  player().stop();
}

TEST_F(QSTObjectTest, ACameraWithRollNinetyTurnsTheViewAQuarterAboutItsAxis) {
  disc({});
  Camera camera;
  // An unturned view with -500 along z is an eye at z = +500 looking towards the origin. bind()
  // recovers that position, and a target 200 units ahead of it: 500 - 200 = 300.
  Matrix34 view = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -500}}};
  camera.mViewMatrix = &view;
  camera.mFieldOfView = 30.0f;
  Game::T2QST::ObjectCamera studio("camera", &player());
  studio.reset();
  // Read before bind(), so this is the default that reset() sets and not the camera's own 30
  // degrees.
  EXPECT_FLOAT_EQ(studio.getViewAngle(), 45.0f);
  studio.bind(&camera);
  EXPECT_EQ(camera.mOverride, &studio);
  EXPECT_FLOAT_EQ(studio.mViewPosition.z, 500.0f);
  EXPECT_FLOAT_EQ(studio.mViewTarget.z, 300.0f) << "200 units along the view";
  studio.setPosition({0, 0, 100});
  studio.setTarget({0, 0, 0});
  studio.setRoll(0.0f);
  // With no roll the world's y axis is the view's y axis, so element [1][1] is 1. This is the
  // reference for the quarter turn that follows.
  studio.calcView();
  const float up0 = studio.mView.mMatrix[1][1];
  studio.setRoll(90.0f);
  studio.setViewAngle(60.0f);
  studio.begin();
  EXPECT_TRUE(studio.isActive());
  studio.applyView(camera);
  EXPECT_NEAR(up0, 1.0f, 1e-5f);
  // The world's up now lies along the view's x axis.
  EXPECT_NEAR(std::fabs(studio.mView.mMatrix[0][1]), 1.0f, 1e-5f);
  EXPECT_NEAR(studio.mView.mMatrix[1][1], 0.0f, 1e-5f);
  EXPECT_EQ(camera.mViewMatrix, &studio.mView);
  // The field of view follows one call later.
  const float before = camera.mFieldOfView;
  // The first applyView() already swaps the view matrix but still leaves the old field of view,
  // which is what was saved just above; the second call brings the 60 degrees.
  studio.applyView(camera);
  EXPECT_FLOAT_EQ(camera.mFieldOfView, 60.0f);
  EXPECT_NE(before, 60.0f);
  // Ending hands the camera back as it was found: the override is cleared and the view pointer
  // returns to the matrix it had before, so that matrix must outlive the studio camera's use of
  // it.
  studio.end();
  EXPECT_EQ(camera.mOverride, nullptr);
  EXPECT_EQ(camera.mViewMatrix, &view);
  EXPECT_FALSE(studio.isActive());
}

TEST_F(QSTObjectTest, SpecialCommands) {
  disc({});
  Game::T2QST::ObjectSpecialActor special("+cmd", &player());
  // Commands are queued and run by the next update in the order they were set: 7 reaches the
  // section as an event, 201 opens the appraisal, and 150 leaves no trace in the log.
  special.setAnimation(7);
  special.setAnimation(201);
  special.setAnimation(150);
  special.update();
  EXPECT_EQ(section_->log, (std::vector<std::string>{"event 7", "appraisal"}));
  // 301: a wipe-out, black from one second on, until 302.
  section_->log.clear();
  special.setAnimation(301);
  special.update();
  EXPECT_EQ(section_->log, std::vector<std::string>{"out 1.0"});
  // The update that starts the wipe counts as frame 1, and the second of waiting takes 30 more at
  // 1/30 s, hence 31. The cap of 100 ends the loop if the screen never turns black.
  int frames = 1;
  while (special.mBlackScreen == 0 && frames < 100) {
    special.update();
    ++frames;
  }
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(section_->log.back(), "black");
  // 302 undoes 301 within a single update, the black-screen state included, so the pair can be run
  // again below at the other frame rate.
  special.setAnimation(302);
  special.update();
  EXPECT_EQ(section_->log.back(), "in 1.0");
  EXPECT_EQ(special.mBlackScreen, 0);
  // The second counts the game's own frame time: twice the frames at the
  // full display rate (61 steps of 1/60 in float).
  sys->mDeltaTime = 1.0f / 60.0f;
  special.setAnimation(301);
  special.update();
  frames = 1;
  while (special.mBlackScreen == 0 && frames < 100) {
    special.update();
    ++frames;
  }
  EXPECT_EQ(frames, 62);
  common_test::PanicCapture panic;
  // 400 passes without a message while 401 is reported as unknown, which marks the upper edge of
  // the accepted numbers.
  special.setAnimation(400);
  special.update();
  EXPECT_EQ(panic.only(), "");
  special.setAnimation(401);
  special.update();
  EXPECT_EQ(panic.only(), "comand 401 not implemented !\n");
  panic.messages().clear();
  // No update runs in between, so the commands pile up. Sixteen fit, and only the seventeenth
  // raises the message.
  for (int i = 0; i < 17; ++i) special.setAnimation(150);
  EXPECT_EQ(panic.only(), "too many commands !\n");
}

TEST_F(QSTObjectTest, ParticleCourseMasks) {
  disc({});
  struct Case {
    const char* name;
    std::uint8_t mask;
    int emitsIn;  // the one course that emits, -1 all
  };
  // A set bit n silences the effect on course n. "tutorial" has 14 = 0b1110, which leaves only
  // course 0; "forest" has 13 = 0b1101, which leaves course 1. The course is the part after a
  // second "@", so "@forest" alone has no mask and emits everywhere.
  const Case cases[] = {{"@fx@tutorial", 14, 0}, {"@fx@forest", 13, 1}, {"@fx@yakushima", 11, 2},
                        {"@fx@last", 7, 3},      {"@fx@other", 0, -1},  {"@forest", 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Game::T2QST::particleCourseMask(c.name), c.mask);
    for (int course = 0; course < 4; ++course) {
      Game::T2QST::ObjectParticleActor particle(c.name, &player(), nullptr);
      // The z value differs for each course, so finding it again in the placement matrix proves
      // that this very update emitted.
      particle.setTranslation({1, 2, 3 + static_cast<float>(course)});
      // The top byte of the shape value is the group and the low part the effect: 0x05000009 is
      // effect 9 in group 5.
      particle.setShape(0x05000009);
      EXPECT_EQ(particle.mEmitterId, 9);
      EXPECT_EQ(particle.mGroup, 5);
      section_->course = course;
      particle.update();
      // The request is used up even on a course the mask silences; otherwise it would stay pending
      // and could fire later.
      EXPECT_EQ(particle.mPending, 0u);
      const bool emitted = particle.mPlacement.mMatrix[2][3] == 3.0f + static_cast<float>(course);
      EXPECT_EQ(emitted, c.emitsIn < 0 || c.emitsIn == course) << course;
    }
  }
}

// The scene's own effects ("efx.jpc") go to the game particles' cut-scene
// slot while it plays: a particle actor emits from them in the group its
// shape value names, and the stop removes what is left of them. The effects
// are made in the player's work heap and go with it: the slot is empty after
// the stop, and the scene plays again from a fresh copy.
TEST_F(QSTObjectTest, AParticleActorEmitsTheScenesOwnEffectThroughTheGameParticles) {
  test_support::QpaEmitter emitter;
  emitter.rate = 1.0f;
  emitter.lifetime = 30;
  // The scene's file and the game's file hold the same effect under different ids, 42 and 77, so
  // the id alone tells which file an emitter came from.
  const test_support::QpaBytes sceneEffects =
      test_support::qpa_container({{42, {test_support::qpa_emitter(emitter), test_support::qpa_base_shape()}}});
  const test_support::QpaBytes gameEffects =
      test_support::qpa_container({{77, {test_support::qpa_emitter(emitter), test_support::qpa_base_shape()}}});
  entry("sparks");
  disc({scene("sparks", {lasting(100)}, {{"efx.jpc", sceneEffects}}), {"/user/test/game.qpc", gameEffects}});
  // The particle manager has to stand before the scene is played, because the scene's effects are
  // put into one of its slots.
  ParticleMgr::createInstance();
  ParticleMgr* particles = ParticleMgr::sInstance;
  particles->createHeap(0x80000);
  particles->createMgr("user/test/game.qpc", 100, 8);
  ASSERT_NE(particles->mEmitterManager, nullptr);
  release();
  ASSERT_EQ(play("sparks"), 0);
  until(Game::MoviePlayer::kPlaying);
  ASSERT_NE(player().mParticleResource, nullptr);
  // The effects must lie in the work heap, because the stop checks that this heap comes back in
  // full.
  EXPECT_EQ(QKRHeap::findFromRoot(player().mParticleResource), player().mWorkHeap);
  {
    Game::T2QST::ObjectParticleActor particle("@fx", &player(), nullptr);
    particle.setTranslation({10, 20, 30});
    particle.setShape(0x03000000 | 77);
    particle.update();
    EXPECT_EQ(particle.mEmitter, nullptr) << "a game effect id is not one of the scene's";
    particle.setShape(0x03000000 | 42);
    particle.update();
    ASSERT_NE(particle.mEmitter, nullptr);
    EXPECT_EQ(particles->mEmitterManager->getEmitterCount(3), 1u);
    EXPECT_EQ(particle.mEmitter->mGlobalTranslate[2], 30.0f);
    // The actor only starts the emitter. The particles appear when the particle manager itself is
    // updated, at a rate of one per frame.
    for (int i = 0; i < 5; ++i) particles->update();
    EXPECT_GT(particle.mEmitter->getParticleCount(), 0u);
  }
  EXPECT_EQ(particles->mEmitterManager->getEmitterCount(3), 1u) << "a faded emitter ends with its particles";
  player().stop();
  // The stop has to remove the emitter while its effect data still exists, since that data goes
  // with the work heap. Afterwards the group is empty, the resource pointer is null and the heap's
  // free size equals the one noted by the player.
  EXPECT_EQ(particles->mEmitterManager->getEmitterCount(3), 0u);
  EXPECT_EQ(player().mParticleResource, nullptr);
  EXPECT_EQ(player().mWorkHeap->getTotalFreeSize(), player().mWorkHeapFree);
  const float at[3] = {1, 2, 3};
  // Asking the manager directly, without an actor, shows that the slot itself was emptied and does
  // not still refer to the freed data.
  EXPECT_EQ(particles->mEmitterManager->createEmitter(at, 42, 3, ParticleMgr::kMovieSlot, nullptr, nullptr),
            nullptr)
      << "the stopped scene's effects are gone from the slot";

  ASSERT_EQ(play("sparks"), 0);
  until(Game::MoviePlayer::kPlaying);
  {
    Game::T2QST::ObjectParticleActor particle("@fx", &player(), nullptr);
    particle.setTranslation({10, 20, 40});
    particle.setShape(0x03000000 | 42);
    particle.update();
    ASSERT_NE(particle.mEmitter, nullptr) << "the second play reads the effects again";
    for (int i = 0; i < 5; ++i) particles->update();
    EXPECT_GT(particle.mEmitter->getParticleCount(), 0u);
  }
  player().stop();
  EXPECT_EQ(particles->mEmitterManager->getEmitterCount(3), 0u);
  ParticleMgr::deleteInstance();
}

// A data value of strings (kind 0x68: count byte follows).
std::vector<std::uint8_t> strings(const std::vector<std::string>& list) {
  // The count is a single byte, and each string ends with a zero. For example, {"kill"} becomes
  // 0x68, 1, 'k', 'i', 'l', 'l', 0.
  std::vector<std::uint8_t> out{0x68, static_cast<std::uint8_t>(list.size())};
  for (const std::string& s : list) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  return out;
}

TEST_F(QSTObjectTest, ParticleUserDataNamesTheCreatureAndJoint) {
  disc({});
  Game::T2QST::ObjectParticleActor particle("@fx", &player(), nullptr);
  // The first string names the creature to follow and the second the joint. "@ground" is a special
  // place and not a joint of the model.
  std::vector<std::uint8_t> data = strings({"*theTobin", "@ground"});
  particle.setData(1, data.data(), static_cast<std::uint32_t>(data.size()));
  EXPECT_EQ(particle.mCreature, tobin_);
  EXPECT_EQ(particle.mJoint, Game::T2QST::ObjectParticleActor::kGround);
  data = strings({"*theVesk", "nojoint"});
  particle.setData(1, data.data(), static_cast<std::uint32_t>(data.size()));
  EXPECT_EQ(particle.mCreature, vesk_);
  EXPECT_EQ(particle.mJoint, Game::T2QST::ObjectParticleActor::kBaseMatrix) << "no model: the base matrix";
  // The word alone only marks the request in mPending. The creature from the previous data stays,
  // as the last check of this test shows.
  data = strings({"kill"});
  particle.setData(1, data.data(), static_cast<std::uint32_t>(data.size()));
  EXPECT_NE(particle.mPending & Game::T2QST::ObjectParticleActor::kKill, 0u);
  // A string that runs past the data is not read.
  data = strings({"*theTobin"});
  // Without its closing zero the string has no end inside the data, so the value is refused and
  // the creature remains captain 0. Had it been read, it would be captain 1.
  data.pop_back();
  particle.setData(1, data.data(), static_cast<std::uint32_t>(data.size()));
  EXPECT_EQ(particle.mCreature, vesk_);
}

TEST_F(QSTObjectTest, GameActorCommandsRunInOrderAndPlacementModes) {
  disc({});
  HookedCreature creature;
  player().mOriginPosition = Vector3f(5, 0, 7);
  player().mOriginAngle = 0.5f;
  Game::T2QST::ObjectGameActor actor("*x", &player(), &creature);
  // Animation 3 by command 0 (its user value from a 16-bit value), then 120.
  actor.setAnimation(0);
  // Two big-endian 16-bit values, 9 and 3. The command takes the second as its animation, hence
  // "anim 3".
  const std::uint8_t value[] = {0x3A, 2, 0x00, 0x09, 0x00, 0x03};
  actor.setData(0, value, sizeof value);
  actor.setAnimation(120);
  actor.setShape(1);
  actor.setTranslation({1, 2, 3});
  actor.update();
  // Commands run before the placement. Shape 1 takes the position from the actor but the angle
  // from the player's origin, 0.5.
  EXPECT_EQ(creature.log, (std::vector<std::string>{"anim 3", "command 120", "place 1.0 2.0 3.0 0.50"}));
  creature.log.clear();
  // Shape 3 uses the actor's own rotation as well, so 180 degrees arrive as pi and the origin's
  // angle is ignored.
  actor.setShape(3);
  actor.setRotation({0, 180, 0});
  actor.update();
  EXPECT_EQ(creature.log, std::vector<std::string>{"place 1.0 2.0 3.0 3.14"});
  EXPECT_EQ(creature.placedAngle, 3.14159274f) << "180 degrees: the float nearest pi";
  creature.log.clear();
  // Shape 5 ignores the actor's own translation and rotation and follows the player's origin. Two
  // updates give three placements, all at (5, 0, 7) with angle 0.5.
  actor.setShape(5);
  actor.update();
  actor.update();
  EXPECT_EQ(creature.log, (std::vector<std::string>{"place 5.0 0.0 7.0 0.50", "place 5.0 0.0 7.0 0.50",
                                                    "place 5.0 0.0 7.0 0.50"}))
      << "kept at the origin from then on";

  common_test::PanicCapture panic;
  // Data belongs to a command that is already queued. The updates have emptied the queue, so there
  // is nothing for it to attach to.
  actor.setData(0, value, sizeof value);
  EXPECT_EQ(panic.only(), "command <-> userData mismatch ! (0)\n");
  panic.messages().clear();
  // The queue holds four commands, so the fifth is refused. The four that stay then accept four
  // data values below, and the fifth value is one too many.
  for (int i = 0; i < 5; ++i) actor.setAnimation(0);
  EXPECT_EQ(panic.only(), "too many commands !\n");
  panic.messages().clear();
  for (int i = 0; i < 5; ++i) actor.setData(0, value, sizeof value);
  EXPECT_EQ(panic.only(), "too many userdata (4)\n");
  panic.messages().clear();
  actor.setShape(4);
  // This update also runs the four commands still queued, but the only message comes from shape 4.
  actor.update();
  EXPECT_EQ(panic.only(), "DON'T USE [SRT_COMMAND_GOTO]\n");
}

// A studio command reaches the command hook of the creature's own kind:
// the onyon's landing spot grows and shrinks, the captain's shadow goes
// off, each from a state the command changes.
TEST_F(QSTObjectTest, GameActorCommandsReachTheNestsAndTheCaptainsOwnCommands) {
  disc({});
  Game::PlayData play;
  Game::playData = &play;
  Game::ItemOnyon::Mgr nests;
  Game::ItemOnyon::mgr = &nests;
  Game::Onyon* yellow = nests.birth(Game::Onyon::kOnyon, 2);
  ASSERT_NE(yellow, nullptr);
  // The starting states differ from the expected ones, so a command that did nothing would fail
  // its check. The second onyon case starts from the growing spot that the first one left.
  yellow->mSpotState = Game::Onyon::kSpotOn;
  vesk_->mShadowOff = 0;
  struct Case {
    Game::Creature* creature;
    std::int32_t command;
    int (*read)(Game::Creature*);
    int expected;
  };
  const auto spot = [](Game::Creature* c) { return static_cast<int>(static_cast<Game::Onyon*>(c)->mSpotState); };
  const auto shadow = [](Game::Creature* c) { return static_cast<int>(static_cast<Game::Navi*>(c)->mShadowOff); };
  const Case cases[] = {
      {yellow, 101, spot, Game::Onyon::kSpotGrowing},
      {yellow, 102, spot, Game::Onyon::kSpotShrinking},
      {vesk_, 104, shadow, 1},
  };
  for (const Case& c : cases) {
    // The creature is handed in directly, so the name "*x" is not looked up.
    Game::T2QST::ObjectGameActor actor("*x", &player(), c.creature);
    actor.setAnimation(c.command);
    actor.update();
    EXPECT_EQ(c.read(c.creature), c.expected) << "command " << c.command;
  }
  Game::ItemOnyon::mgr = nullptr;
  Game::playData = nullptr;
}

// The cut-scene hooks reach the movie hooks of the creature's own kind: a
// captain and a tufflet start the numbered motion and the studio
// animation on both animators, are placed (their motion stopped) and
// turned. No kind jumps to the last frame itself: that hook is counted.
template <class Kind>
class LastFrameCounted : public Kind {
 public:
  using Kind::Kind;
  // Replaces the kind's own hook with a counter, so the test sees only that it was reached.
  void movieSetLastFrame() override { ++lastFrames; }
  int lastFrames = 0;
};

TEST_F(QSTObjectTest, CutSceneHooksReachTheCaptainsAndTuffletsMovieHooks) {
  disc({});
  tuff_test::MotionList motions;
  LastFrameCounted<Game::Navi> captain(0);
  LastFrameCounted<Game::Tuff> tufflet;
  struct Body {
    const char* name;
    Game::FakeTuff* body;
    int* lastFrames;
  };
  const Body bodies[] = {{"captain", &captain, &captain.lastFrames}, {"tufflet", &tufflet, &tufflet.lastFrames}};
  SysShape::AnimInfo studio;
  studio.mId = 90;
  const Vector3f place(12.0f, 3.0f, -40.0f);
  enum Hook { kStartAnim, kStudioAnim, kAnimToEnd, kPlace, kFace };
  for (const Body& b : bodies) {
    Game::FakeTuff& f = *b.body;
    f.mPrimaryAnimator.mMgr = motions.mgr();
    f.mSecondaryAnimator.mMgr = motions.mgr();
    for (Hook hook : {kStartAnim, kStudioAnim, kAnimToEnd, kPlace, kFace}) {
      // Each hook starts from the same disturbed state: another motion, an odd speed, velocities,
      // a push, a position and a heading. Whatever a check finds changed is then the work of this
      // one hook.
      f.startMotion(31, 31, nullptr, nullptr);
      f.mMotionSpeed = 12.0f;
      f.mVelocity = Vector3f(4.0f, 0.0f, 2.0f);
      f.mTargetVelocity = Vector3f(-3.0f, 0.0f, 1.0f);
      f.mCollisionPush = Vector3f(0.0f, 6.0f, 0.0f);
      f.mPosition = Vector3f(-5.0f, 1.0f, 8.0f);
      f.mFaceDir = 0.3f;
      *b.lastFrames = 0;
      // The hooks are called through the base class, as a game actor does, so the virtual calls
      // have to find each kind's own version.
      Game::Creature& c = f;
      switch (hook) {
        case kStartAnim:
          c.cutSceneStartAnim(7);
          EXPECT_EQ(f.mPrimaryAnimator.mCurrentAnim->mId, 7) << b.name;
          EXPECT_EQ(f.mSecondaryAnimator.mCurrentAnim->mId, 7) << b.name;
          if (&f == &captain) {
            EXPECT_EQ(f.mMotionSpeed, 30.0f) << "a captain's motion speed goes back to 30";
          }
          break;
        case kStudioAnim:
          c.cutSceneStartStudioAnim(&studio);
          EXPECT_EQ(f.mPrimaryAnimator.mCurrentAnim, &studio) << b.name;
          EXPECT_EQ(f.mSecondaryAnimator.mCurrentAnim, &studio) << b.name;
          break;
        case kAnimToEnd:
          c.cutSceneAnimToEnd();
          EXPECT_EQ(*b.lastFrames, 1) << b.name;
          break;
        case kPlace:
          // Placing also clears both velocities and the collision push, or the creature would
          // drift off its mark on the next step. The place it stood before is kept as the old
          // position.
          c.cutScenePlace(place, 1.25f);
          EXPECT_EQ(f.mPosition, place) << b.name;
          EXPECT_EQ(f.mFaceDir, 1.25f) << b.name;
          EXPECT_EQ(f.mVelocity, Vector3f(0.0f, 0.0f, 0.0f)) << b.name;
          EXPECT_EQ(f.mTargetVelocity, Vector3f(0.0f, 0.0f, 0.0f)) << b.name;
          EXPECT_EQ(f.mCollisionPush, Vector3f(0.0f, 0.0f, 0.0f)) << b.name;
          EXPECT_EQ(f.mOldPosition, Vector3f(-5.0f, 1.0f, 8.0f)) << b.name;
          break;
        case kFace:
          c.cutSceneFace(-2.5f);
          EXPECT_EQ(f.mFaceDir, -2.5f) << b.name;
          EXPECT_EQ(f.mPosition, Vector3f(-5.0f, 1.0f, 8.0f)) << b.name << ": turned where it stands";
          break;
      }
    }
  }
}

// Command 1 hands the creature the scene's own animation file (archive
// index by the user value) as an animation with its calculator, made in
// the player's work heap; a skipping player sends it to its end at once.
TEST_F(QSTObjectTest, CommandOneHandsTheCreatureTheScenesOwnAnimation) {
  entry("studio");
  disc({scene("studio", {lasting(60)}, {{"walk.bck", test_support::sample_animation("bck1", 24)}})});
  ASSERT_EQ(play("studio"), 0);
  tick();
  ASSERT_NE(player().mArchive, nullptr);
  HookedCreature creature;
  Game::T2QST::ObjectGameActor actor("*x", &player(), &creature);
  auto command = [&](std::int16_t file) {
    actor.setAnimation(1);
    // A big-endian 16-bit file index, one value long. With "demo.stb" at 0, index 1 is "walk.bck".
    const std::uint8_t value[] = {0x3A, 1, static_cast<std::uint8_t>(file >> 8), static_cast<std::uint8_t>(file)};
    actor.setData(0, value, sizeof value);
    actor.update();
  };
  const std::uint32_t before = player().mWorkHeap->getTotalFreeSize();
  command(1);
  EXPECT_EQ(creature.log, std::vector<std::string>{"studio 24 calc"});
  EXPECT_LT(player().mWorkHeap->getTotalFreeSize(), before) << "made in the work heap";
  EXPECT_TRUE(creature.isMovieMotion());
  creature.log.clear();
  // The archive holds only the indexes 0 and 1, so 7 names no file, and the creature keeps the
  // animation it has without a hook being called.
  command(7);
  EXPECT_TRUE(creature.log.empty()) << "no such file: nothing";
  // The flag is set directly instead of pressing a button, so only the actor's reaction to
  // skipping is tested and the player does not go into its ending.
  player().mFlags |= Game::MoviePlayer::kSkipping;
  command(1);
  EXPECT_EQ(creature.log, (std::vector<std::string>{"studio 24 calc", "to end"}));
  player().mFlags &= ~Game::MoviePlayer::kSkipping;
  // end() takes back the mark that command 1 set on the creature. It runs before the stop, which
  // frees the work heap the animation lives in.
  actor.end();
  EXPECT_FALSE(creature.isMovieMotion());
  player().stop();
}

// While the player skips, a captain's body is carried along: both its
// animators step one frame per update and its model is posed from them;
// when the player plays on, the captain's own frame step does that.
TEST_F(QSTObjectTest, SkippingStepsACaptainsTwoAnimatorsAndPosesItsModel) {
  disc({});
  test_support::Q3DModelWriter writer;
  writer.joints = 2;
  auto onHeap = [](const std::vector<std::uint8_t>& file) {
    // The files are copied to heap blocks aligned to 32 bytes that are not freed here, so the
    // model and the animations can go on pointing into them for the rest of the test.
    void* image = QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr);
    std::memcpy(image, file.data(), file.size());
    return image;
  };
  const std::vector<std::uint8_t> modelFile = writer.build();
  Q3DModelData* data = Q3DModelLoader::loadModel(onHeap(modelFile), static_cast<std::uint32_t>(modelFile.size()), 0);
  ASSERT_NE(data, nullptr);
  auto* model = new SysShape::Model(data, 0, 0);
  ASSERT_GT(model->mJointCount, 0);
  Matrix34 base;
  // With an identity base and scales of 1 the joint's matrix is the animation's pose alone, which
  // the numbers below rely on.
  base.makeT(Vector3f(0, 0, 0));
  std::memcpy(model->mModel->mBaseMtx, base.mMatrix, sizeof model->mModel->mBaseMtx);
  for (float& scale : model->mModel->mBaseScale) scale = 1.0f;
  // The primary animation (20 frames) poses joint 0; the secondary one
  // (30 frames) only runs.
  const std::vector<std::uint8_t> turn = test_support::sample_animation("bck1", 20);
  const std::vector<std::uint8_t> idle = test_support::sample_animation("bck1", 30);
  SysShape::AnimInfo primary, secondary;
  SysShape::AnimMgr::attach(primary, data, onHeap(turn), static_cast<std::uint32_t>(turn.size()));
  SysShape::AnimMgr::attach(secondary, data, onHeap(idle), static_cast<std::uint32_t>(idle.size()));
  vesk_->mPrimaryAnimator.startExMotion(&primary);
  vesk_->mSecondaryAnimator.startExMotion(&secondary);
  // The second animator starts at 3 so that the two can be told apart: ten steps must give 10 and
  // 13.
  vesk_->mSecondaryAnimator.setCurrFrame(3.0f);
  // Joint 0 is tied to the primary animator's calculator, so posing the model reads that
  // animator's current frame and not the secondary one's.
  model->mJoints[0].mKitJoint->mMtxCalc = vesk_->mPrimaryAnimator.getCalc();
  vesk_->mModel = model;

  entry("skipped");
  {
    Game::T2QST::ObjectGameActor actor("*theVesk", &player(), vesk_);
    actor.update();
    EXPECT_EQ(vesk_->mPrimaryAnimator.mFrame, 0.0f) << "playing: the captain steps itself";
    EXPECT_EQ(vesk_->mSecondaryAnimator.mFrame, 3.0f);
    player().mFlags |= Game::MoviePlayer::kSkipping;
    for (int i = 0; i < 10; ++i) actor.update();
    EXPECT_EQ(vesk_->mPrimaryAnimator.mFrame, 10.0f);
    EXPECT_EQ(vesk_->mSecondaryAnimator.mFrame, 13.0f);
    const Matrix34* joint = model->getMatrix(0);
    ASSERT_NE(joint, nullptr);
    // Half way: 45 degrees with the x scale at 1.5, and 5 along z.
    EXPECT_NEAR(joint->mMatrix[0][0], 1.5f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(joint->mMatrix[2][3], 5.0f, 1e-4f);
    // The root joint's heading is taken from the pose the step made.
    EXPECT_EQ(actor.mRootDirection, atan2ByTable(joint->mMatrix[0][2], joint->mMatrix[2][2]));
    player().mFlags &= ~Game::MoviePlayer::kSkipping;
    // With the flag gone the same update leaves the animator at 10. Stepping it here too would run
    // the animation at double speed once the captain steps itself.
    actor.update();
    EXPECT_EQ(vesk_->mPrimaryAnimator.mFrame, 10.0f);
    actor.end();
  }
  // The captain only borrows the model, so he must forget it before it is deleted; he himself
  // lives on until the base TearDown.
  vesk_->mModel = nullptr;
  delete model;
}

TEST_F(QSTObjectTest, SoundObjectsOnlyForCreaturesThatExist) {
  disc({});
  struct Key {
    const char* name;
    const char* key;
  };
  // The "#" becomes "*", and everything from the last underscore on is dropped, so several sounds
  // can belong to one creature. In "#a_b_c" only "_c" goes, which leaves "*a_b".
  const Key keys[] = {{"#theVesk_01", "*theVesk"}, {"#theVesk", "*theVesk"}, {"#a_b_c", "*a_b"}, {"#", "*"}};
  for (const Key& k : keys) {
    char out[128];
    ASSERT_TRUE(Tufflet_TCreateObject_QAudio::creatureKey(k.name, std::strlen(k.name), out, sizeof out));
    EXPECT_STREQ(out, k.key) << k.name;
  }
  char out[128];
  EXPECT_FALSE(Tufflet_TCreateObject_QAudio::creatureKey("theVesk", 7, out, sizeof out));

  ObjectSystem system("ObjectSystem", &player());
  Tufflet_TCreateObject_QAudio audio(nullptr, &system);
  auto created = [&](const char* name) {
    // create() takes a parsed block, so the helper writes a sequence with a single sound object
    // and lets a small parser pass that block on. The object is deleted at once; only whether it
    // was made is returned.
    const std::vector<std::uint8_t> file =
        test_support::write_stb({test_support::stb_object("QSND", name, StbSequence().end())});
    QStudio::stb::TControl control;
    struct Probe : QStudio::stb::TParse {
      Probe(QStudio::stb::TControl* c, Tufflet_TCreateObject_QAudio* a) : TParse(c), mAudio(a) {}
      bool parseObjectBlock(const QStudio::stb::TBlock& block, std::uint32_t) override {
        QStudio::stb::TObject* object = nullptr;
        mHandled = mAudio->create(&object, block);
        mMade = object != nullptr;
        delete object;
        return true;
      }
      Tufflet_TCreateObject_QAudio* mAudio;
      bool mHandled = false;
      bool mMade = false;
    } probe(&control, &audio);
    EXPECT_TRUE(probe.parse(file.data(), static_cast<std::uint32_t>(file.size()), 0));
    return probe.mMade;
  };
  EXPECT_TRUE(created("#theVesk_01"));
  EXPECT_TRUE(created("#theTobin"));
  EXPECT_FALSE(created("#veskDead_1")) << "nobody is dead";
  EXPECT_FALSE(created("#nobody_3"));
  EXPECT_FALSE(created("plain")) << "only \"#\" names";
  // The global is cleared right after the delete, which keeps the base TearDown from deleting the
  // manager a second time.
  delete Game::naviMgr;
  Game::naviMgr = nullptr;
  EXPECT_FALSE(created("#theVesk_01")) << "captain 0 gone";
}

TEST(QStudioDataItem, ValuesAreReadWithinTheData) {
  struct Case {
    std::vector<std::uint8_t> data;
    std::uint8_t type;
    std::uint32_t count;
  };
  // Bit 0x08 in the type byte says that a count byte follows, and it is removed from the stored
  // type: 0x3A becomes 0x32 and 0x68 becomes 0x60. Without it the count is 1. An expected type of
  // 0 marks data that must be refused.
  const Case cases[] = {
      {{0x22, 0, 1, 0, 2}, 0x22, 1},  // one 2-byte element (pairs are two values of one element each here)
      {{0x3A, 2, 0, 1, 0, 2}, 0x32, 2},
      {{0x51, 'x'}, 0x51, 1},
      {{0x68, 2, 'a', 0, 'b', 0}, 0x60, 2},
      {{0x3A, 3, 0, 1, 0, 2}, 0, 0},  // three elements in four bytes
      {{0x68, 2, 'a', 0, 'b'}, 0, 0},  // the second string runs off the end
      {{0x38}, 0, 0},                  // no count byte
      {{0x00, 1}, 0, 0},               // end of the run
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    QStudio::TDataItem item;
    // For the empty case data() may be null, so the reader has to check the size before it looks
    // at the first byte.
    const bool ok = QStudio::readDataItem(c.data.data(), static_cast<std::uint32_t>(c.data.size()), &item);
    EXPECT_EQ(ok, c.type != 0);
    // The item is new in each round, so a refused value must leave type and count at 0 and not
    // half filled in.
    EXPECT_EQ(item.mType, c.type);
    EXPECT_EQ(item.mCount, c.count);
  }
  QStudio::TDataItem item;
  const std::uint8_t values[] = {0x3A, 2, 0xFF, 0xFE, 0x00, 0x07};
  ASSERT_TRUE(QStudio::readDataItem(values, sizeof values, &item));
  // The values are signed and big-endian: 0xFF 0xFE is -2 and 0x00 0x07 is 7. Index 2 lies past
  // the count and gives -1, which a caller can't tell from a stored 0xFF 0xFF.
  EXPECT_EQ(item.int16(0), -2);
  EXPECT_EQ(item.int16(1), 7);
  EXPECT_EQ(item.int16(2), -1);
}

}  // namespace
