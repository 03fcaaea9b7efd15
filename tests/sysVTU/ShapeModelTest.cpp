// The game's model over kit models written by the test: joints by name,
// the joint tree, visibility against viewports, the view-calculation
// switch, material-animation modes and the rough bounds.
#include "sysVTU/ShapeModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/q3d_model_writer.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemFixture.h"

namespace {

using common_test::PanicCapture;

// Loads models built by the test's writer and checks what SysShape::Model derives from them. The
// fixture supplies a current heap, resets the shared kit state around a test, and turns a written
// model into loaded data through load. The tests then wrap that data in a Model and query its
// joints, bounds, view-calculation switch and material animation. Visibility uses a separate
// fixture, because it needs the global sys and its current graphics.
class ShapeModelTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Must come before any load, which allocates with a null heap argument and so relies on the
    // current heap.
    QKRHeap::makeCurrent(kit().createRoot());
    q3dSys.reset();
  }
  void TearDown() override {
    // The switch is static and outlives a model, so a mode left on here would carry into the next
    // test.
    SysShape::Model::resetViewCalcMode();
    q3dSys.reset();
    KitTest::TearDown();
  }
  Q3DModelData* load(const test_support::Q3DModelWriter& writer) {
    const std::vector<std::uint8_t> file = writer.build();
    // The written file is a local vector that is gone on return, so the loader gets a copy in a
    // heap block aligned to 32 bytes. A failed load shows as a null result, with the reason in
    // lastError.
    auto* image =
        static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
    std::memcpy(image, file.data(), file.size());
    return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  }
};

TEST_F(ShapeModelTest, JointsByNameAndTheirTree) {
  test_support::Q3DModelWriter writer;
  writer.joints = 3;
  Q3DModelData* data = load(writer);
  ASSERT_NE(data, nullptr) << Q3DModelLoader::lastError();
  SysShape::Model model(data, 0, 0);
  ASSERT_EQ(model.mJointCount, 3);
  EXPECT_EQ(model.getMatrix(-1), nullptr);
  EXPECT_NE(model.getMatrix(2), nullptr);
  EXPECT_EQ(model.getJointIndex("joint2"), 2);
  // An unknown name gives 65535, the 16-bit form of -1, not a negative number; getJoint turns the
  // same miss into null.
  EXPECT_EQ(model.getJointIndex("nose"), 65535);
  EXPECT_EQ(model.getJoint("nose"), nullptr);
  SysShape::Joint* root = model.getJoint("joint0");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->getName(), "joint0");
  EXPECT_EQ(root->getParent(), nullptr);
  // Links point into the model's own mJoints array, so addresses can be compared directly.
  ASSERT_EQ(root->getChild(), &model.mJoints[1]);
  EXPECT_EQ(model.mJoints[1].getNext(), &model.mJoints[2]) << "siblings under joint0";
  EXPECT_EQ(model.mJoints[2].getParent(), root);
  EXPECT_EQ(model.mJoints[2].getPrev(), nullptr) << "previous links are not set";
  EXPECT_EQ(model.mReady, 1);
  // The rough radius is the smaller of the corner distance and the
  // largest joint radius.
  const float radii[3] = {0.1f, 0.25f, 0.2f};
  // The largest radius, 0.25, is below the corner distance and therefore wins.
  for (int i = 0; i < 3; ++i) model.mJoints[i].mKitJoint->mRadius = radii[i];
  EXPECT_EQ(model.getRoughBoundRadius(), 0.25f);
  // Radii this large leave the corner distance as the smaller value, which the loop below works
  // out by hand.
  for (int i = 0; i < 3; ++i) model.mJoints[i].mKitJoint->mRadius = 1e6f;
  Vector3f centre;
  model.getRoughCenter(centre);
  float corner = 0.0f;
  // Takes the farthest of the joints' min and max corners from the rough centre; the other six
  // corners of a box are not considered.
  for (int i = 0; i < 3; ++i) {
    const Q3DJoint* j = model.mJoints[i].mKitJoint;
    corner = std::max(corner, length(Vector3f(j->mMin[0], j->mMin[1], j->mMin[2]) - centre));
    corner = std::max(corner, length(Vector3f(j->mMax[0], j->mMax[1], j->mMax[2]) - centre));
  }
  EXPECT_EQ(model.getRoughBoundRadius(), corner);
  SysShape::Joint empty;
  // Min lies above max, an inverted box that contains no point.
  EXPECT_EQ(empty.mMin, Vector3f(32768, 32768, 32768));
  EXPECT_EQ(empty.mMax, Vector3f(-32768, -32768, -32768));
}

class ShapeModelSystemTest : public system_test::SystemTest {};

TEST_F(ShapeModelSystemTest, VisibilityFollowsTheViewports) {
  q3dSys.reset();
  const std::vector<std::uint8_t> file = test_support::Q3DModelWriter{}.build();
  auto* image =
      static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  Q3DModelData* data = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  ASSERT_NE(data, nullptr);
  SysShape::Model model(data, 0, 0);
  Graphics graphics;
  // Points the global at a local object, so it has to be cleared again before graphics goes out of
  // scope.
  sys->mCurrentGraphics = &graphics;
  // Room for both viewports is set up before either is added.
  graphics.allocViewports(2);
  Viewport left, right;
  LookAtCamera camera;
  camera.update();
  left.setCamera(&camera);
  right.setCamera(&camera);
  graphics.addViewport(&left);
  graphics.addViewport(&right);
  const Sys::Sphere inView(Vector3f(0, 0, 0), 5.0f);
  EXPECT_TRUE(model.updateVisibility(inView));
  EXPECT_TRUE(model.isVisible());
  left.mFlags |= Viewport::kDisabled;
  right.mFlags |= Viewport::kDisabled;
  EXPECT_FALSE(model.updateVisibility(inView));
  EXPECT_FALSE(model.isVisible());
  // Clears the disabled flag on the right viewport while the left stays off, so one enabled
  // viewport that sees the sphere is enough.
  right.mFlags = 0;
  EXPECT_TRUE(model.updateVisibility(inView)) << "seen through the second viewport alone";
  EXPECT_FALSE(model.updateVisibility(Sys::Sphere(Vector3f(0, 0, 5000), 5.0f))) << "behind";
  sys->mCurrentGraphics = nullptr;
  q3dSys.reset();
}

TEST_F(ShapeModelTest, ViewCalculationSwitchAndMaterialModes) {
  struct Case {
    bool deferredData;
    bool immediateSwitch;
    bool immediate;
  };
  Q3DModelData* data = load(test_support::Q3DModelWriter{});
  ASSERT_NE(data, nullptr);
  SysShape::Model model(data, 0, 0);
  const std::uint32_t flags = data->mFlags;
  // The result is true when exactly one of the two inputs is: setting the switch reverses what the
  // data's flag asks for.
  for (const Case& c : {Case{false, false, false}, Case{true, false, true},
                        Case{true, true, false}, Case{false, true, true}}) {
    // Changes bit 0x10 alone and keeps the other flags as loaded.
    data->mFlags = c.deferredData ? (flags | 0x10) : (flags & ~0x10u);
    if (c.immediateSwitch) {
      SysShape::Model::setViewCalcModeImm();
    } else {
      SysShape::Model::resetViewCalcMode();
    }
    EXPECT_EQ(model.isViewCalcImmediate(), c.immediate) << c.deferredData << c.immediateSwitch;
  }
  // The loaded flags return before the same data is used for material animation.
  data->mFlags = flags;
  PanicCapture panic;
  // An argument of 1 panics with "manda", while the 0 passed below goes through.
  SysShape::Model::enableMaterialAnimStatic(data, 1);
  EXPECT_EQ(PanicCapture::only(), "manda\n");
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\sysShapeModel");
  model.enableMaterialAnim(0);
  EXPECT_EQ(model.mMaterialAnimEnabled, 1);
  // The animation is attached to the material in the model data, not to the Model object.
  EXPECT_NE(data->getMaterialTable().getMaterialNodePointer(0)->mMaterialAnm, nullptr);
  // These calls have no expectation of their own; they just have to run through on a loaded model.
  model.hideAll();
  model.showJointByIndex(true, 0);
  model.setShapePacketFlag();
  model.clearShapePacketFlag();
}

}  // namespace
