// Shadows and lights in frames between ticks: each simple shadow and joint
// shadow of a visible creature is drawn between its two captured places in
// the first two shadow views, a shadow that jumped or exists in one tick
// only keeps the tick's matrices, every shadow and light value comes back
// exactly after the frame, and without the direct objects nothing but the
// manager's own update moves them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/GameLightMgr.h"
#include "Game/ShadowMgr.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "qstl/runtime/pacing_present.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Section.h"
#include "sysVTU/SmoothPresent.h"
#include "sysVTU/Viewport.h"
#include "vesper/mtx/mtx.h"

namespace {

// The first test runs ticks by hand: it moves the casters, updates the shadow manager and captures
// the tick, then asks SmoothPresent for frames between the last two captures. The section's draw
// hook copies the view matrices while a frame is being drawn, and the test compares them with its
// own blend and afterwards checks that the tick's values are back. The second test does the save
// and restore around a viewport step for the lights. SmoothPresent reaches the section through a
// callback and the manager through a global, so the fixture sets both and clears them before their
// objects are deleted.
struct Caster : public world_test::TestCreature {
  Vector3f getPosition() override { return param.mPosition; }
  bool needShadow() override { return wants; }
  void getShadowParam(Game::ShadowParam& out) override { out = param; }
  Game::ShadowParam param;
  bool wants = true;
};

// Stands in for the game's section. Its draw runs inside presentFrame(), the one moment when the
// blended matrices are in place, so a test hangs its probe on the hook.
class ShadowSection : public Section {
 public:
  ShadowSection() : Section(nullptr, nullptr, false) {}
  bool doUpdate() override { return true; }
  void doDraw(Graphics&) override {}
  void draw(Graphics&) override {
    // Calling an empty std::function throws, so a section without a probe draws nothing.
    if (during) during();
  }
  std::function<void()> during;
};

// The section source is a plain function pointer and cannot capture, so the section is handed over
// through this global. It is null outside a running test.
ShadowSection* gSection = nullptr;
Section* presentable() { return gSection; }

using Views = std::vector<Matrix34>;

Views views(const Matrix34* m, int count) { return Views(m, m + count); }

// Compares bytes, not values within a tolerance: a restored matrix must match bit for bit. The
// sizes are compared first so memcmp never reads past the shorter list.
bool same(const Views& a, const Views& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Matrix34)) == 0;
}

class SmoothPresentShadows : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
    SmoothPresent::setSectionSource(&presentable);
  }
  // Also runs after the first test has deleted its own objects. That test nulls the pointers, and
  // deleting null does nothing.
  void TearDown() override {
    SmoothPresent::resetForTest(false);
    SmoothPresent::setSectionSource(nullptr);
    gSection = nullptr;
    Game::shadowMgr = nullptr;
    delete mgr_;
    for (int i = 0; i < 2; ++i) {
      delete viewports_[i];
      delete cameras_[i];
    }
    WorldTest::TearDown();
  }
  // Two views: the first turned a quarter round y and moved, the second
  // only moved back.
  Game::ShadowMgr& ready() {
    mgr_ = new Game::ShadowMgr(2);
    // The last column is the translation, so this view takes a world point (x, y, z) to (5 - z, y
    // - 2, x - 30).
    const float turned[3][4] = {{0, 0, -1, 5}, {0, 1, 0, -2}, {1, 0, 0, -30}};
    const float back[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -50}};
    for (int i = 0; i < 2; ++i) {
      cameras_[i] = new LookAtCamera();
      // The cameras are never updated here, so the cotangent and the look-at matrix are written by
      // hand and stay exactly as given.
      cameras_[i]->mCotHalfFieldOfView = 1.0f;
      std::memcpy(cameras_[i]->mLookAtMatrix.mMatrix, i == 0 ? turned : back, sizeof(turned));
      viewports_[i] = new Viewport();
      viewports_[i]->setBounds(0.0f, 0.0f, 640.0f, 480.0f);
      viewports_[i]->update();
      viewports_[i]->setCamera(cameras_[i]);
      mgr_->setViewport(viewports_[i], i);
    }
    Game::shadowMgr = mgr_;
    return *mgr_;
  }
  // The end of a tick as the pacer sees it.
  static void endTick() {
    SmoothPresent::setActive(true);
    qstl::frame::audio_step(nullptr);
    // Each capture turns the former current snapshot into the previous one. After ticks 0, 1 and 2
    // the pair holds ticks 1 and 2.
    SmoothPresent::captureTick();
  }

  Game::ShadowMgr* mgr_ = nullptr;
  LookAtCamera* cameras_[2] = {};
  Viewport* viewports_[2] = {};
};

TEST_F(SmoothPresentShadows, EachShadowIsDrawnBetweenItsTwoPlacesAndComesBack) {
  // The second pass switches the direct objects off and expects empty captures, while the frame's
  // own update and the restoring still work.
  for (const bool noDirect : {false, true}) {
    SmoothPresent::resetForTest(noDirect);
    Game::ShadowMgr& mgr = ready();
    Caster walker, jumper, late, hidden;
    // Enabled below like the others, but it refuses a shadow, so it must not show up in the
    // snapshots.
    hidden.wants = false;
    for (Caster* c : {&walker, &jumper, &late, &hidden}) {
      c->param.mRadius = 2.0f;
      c->param.mHeight = 6.0f;
      mgr.addShadow(c);
    }
    mgr.enableShadow(&walker);
    mgr.enableShadow(&jumper);
    mgr.enableShadow(&hidden);
    Game::JointShadowRootNode root(&mgr, &walker);
    auto* joint = new Game::JointShadowNode(2);
    root.add(joint);
    mgr.enableJointShadow(&walker);
    auto* section = new ShadowSection();
    gSection = section;
    Game::ShadowNode* walking = mgr.findSimple(mgr.mActive, &walker);
    Game::ShadowNode* jumping = mgr.findSimple(mgr.mActive, &jumper);
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(jumping, nullptr);
    for (int n = 0; n < 3; ++n) {
      const float t = static_cast<float>(n);
      // Tick 1 puts the walker at (14, 0.5, -18.5) with radius 2.25, tick 2 at (18, 0, -17) with
      // radius 2.5. A frame at alpha 0.5 therefore shows it at (16, 0.25, -17.75) with radius
      // 2.375.
      walker.param.mPosition = Vector3f(10.0f + 4.0f * t, 1.0f - 0.5f * t, -20.0f + 1.5f * t);
      walker.param.mRadius = 2.0f + 0.25f * t;
      // From x 3 to x 700 in the last tick is a jump of 697, beyond the 300 units up to which
      // places are blended.
      jumper.param.mPosition = Vector3f(n == 2 ? 700.0f : 3.0f, 0.0f, -8.0f);
      late.param.mPosition = Vector3f(-6.0f, 2.0f, -9.0f);
      // Enabled in the last tick only, so the previous snapshot has no entry to blend from.
      if (n == 2) mgr.enableShadow(&late);
      const float world[3][4] = {{1.0f, 0.1f * t, 0.0f, 30.0f + 2.0f * t},
                                 {0.0f, 1.0f, 0.2f, 4.0f - t},
                                 {0.05f * t, 0.0f, 1.0f, -12.0f + 3.0f * t}};
      std::memcpy(joint->mWorldMatrix.mMatrix, world, sizeof(world));
      // Must come before endTick(), which captures what this update made.
      mgr.update();  // the tick's own shadow update
      endTick();
    }
    Game::ShadowNode* lateNode = mgr.findSimple(mgr.mActive, &late);
    ASSERT_NE(lateNode, nullptr);
    ASSERT_TRUE(SmoothPresent::canPresent());

    // The captured simple shadows are the volumes in world space.
    const SmoothPresent::Snapshot& c = SmoothPresent::snapshot(true);
    const SmoothPresent::Snapshot& p = SmoothPresent::snapshot(false);
    // Entries are matched by node and not by index, since the two snapshots can differ in length.
    // Gives null when the node was not captured.
    auto entry = [](const std::vector<SmoothPresent::ShadowEntry>& list, const void* key) {
      for (const auto& e : list) {
        if (e.key == key) return &e;
      }
      return static_cast<const SmoothPresent::ShadowEntry*>(nullptr);
    };
    if (!noDirect) {
      ASSERT_EQ(c.shadows.size(), 3u) << "walker, jumper and late; the hidden creature is not captured";
      ASSERT_EQ(p.shadows.size(), 2u);
      ASSERT_EQ(c.jointShadows.size(), 1u);
      const SmoothPresent::ShadowEntry* w = entry(c.shadows, walking);
      ASSERT_NE(w, nullptr);
      // Three rows of four: the radius scales x and z, the height scales y, and the last column is
      // the position. At tick 2 that is 2 + 0.25 x 2 = 2.5, 6, and (18, 0, -17).
      const float volume[12] = {2.5f, 0, 0, 18.0f, 0, 6.0f, 0, 0.0f, 0, 0, 2.5f, -17.0f};
      for (int i = 0; i < 12; ++i) EXPECT_NEAR(w->matrix[i], volume[i], 1e-4f) << i;
    } else {
      EXPECT_TRUE(c.shadows.empty());
      EXPECT_TRUE(c.jointShadows.empty());
    }

    struct Seen {
      Views walking, jumping, late, joint;
    } seen;
    // Copies the matrices during the draw, because by the time presentFrame() returns they are the
    // tick's again.
    section->during = [&] {
      seen.walking = views(walking->mViewMatrices, 2);
      seen.jumping = views(jumping->mViewMatrices, 2);
      seen.late = views(lateNode->mViewMatrices, 2);
      seen.joint = views(joint->mViewMatrices, 2);
    };
    // Taken before the camera is moved below, so these are the values that have to come back.
    const Views walkingTick = views(walking->mViewMatrices, 2), jumpingTick = views(jumping->mViewMatrices, 2),
                lateTick = views(lateNode->mViewMatrices, 2), jointTick = views(joint->mViewMatrices, 2);
    const std::uint32_t walkingFlags = walking->mFlags;
    std::vector<std::uint8_t> cameraData(sizeof(Vector3f) * 8 + sizeof(float) * 4);
    // Gathers the renderers' view-dependent arrays as raw bytes, so that one comparison covers
    // them all exactly.
    auto renderers = [&] {
      std::vector<std::uint8_t> out;
      for (Game::CylinderBase* r : mgr.mRenderers) {
        const auto* a = reinterpret_cast<const std::uint8_t*>(r->mCameraPosition);
        out.insert(out.end(), a, a + sizeof(r->mCameraPosition));
        const auto* b = reinterpret_cast<const std::uint8_t*>(r->mViewDirection);
        out.insert(out.end(), b, b + sizeof(r->mViewDirection));
        const auto* d = reinterpret_cast<const std::uint8_t*>(r->mProjectionScale);
        out.insert(out.end(), d, d + sizeof(r->mProjectionScale));
      }
      return out;
    };
    const std::vector<std::uint8_t> renderersTick = renderers();
    // The tick's cameras move on before the frame (as the frame's own
    // cameras would): the update of the frame follows them.
    cameras_[1]->mLookAtMatrix.mMatrix[0][3] = 7.0f;
    // Alpha 0 is the previous tick and 1 the current one.
    for (const float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
      ASSERT_TRUE(SmoothPresent::presentFrame(alpha)) << alpha;
      // Works out the expected matrix: the world matrices are blended first, then taken through
      // the view's present camera. The result is compared byte for byte, so the form p + (c - p) *
      // alpha matters; an equal formula could round differently.
      auto between = [&](const SmoothPresent::ShadowEntry* pe, const SmoothPresent::ShadowEntry* ce, int view) {
        Mtx world;
        for (int i = 0; i < 12; ++i) (&world[0][0])[i] = pe->matrix[i] + (ce->matrix[i] - pe->matrix[i]) * alpha;
        Matrix34 out;
        vesper::mtx::concat(cameras_[view]->mLookAtMatrix.mMatrix, world, out.mMatrix);
        return out;
      };
      if (!noDirect) {
        for (int v = 0; v < 2; ++v) {
          const Matrix34 want = between(entry(p.shadows, walking), entry(c.shadows, walking), v);
          EXPECT_EQ(std::memcmp(&seen.walking[v], &want, sizeof(want)), 0) << "walking, view " << v << " " << alpha;
          const Matrix34 joined = between(entry(p.jointShadows, joint), entry(c.jointShadows, joint), v);
          EXPECT_EQ(std::memcmp(&seen.joint[v], &joined, sizeof(joined)), 0) << "joint, view " << v << " " << alpha;
        }
        // The jumper and the late shadow are not blended and so do not count.
        EXPECT_EQ(SmoothPresent::lastCounters().direct, 2) << "the walking shadow and its joint";
      } else {
        EXPECT_EQ(SmoothPresent::lastCounters().direct, 0);
      }
      // The jumper (over 300 units) and the late shadow (one tick only)
      // keep what the frame's own update made of them: the tick's place in
      // the moved second view.
      EXPECT_TRUE(same(views(&seen.jumping[0], 1), views(&jumpingTick[0], 1))) << alpha;
      // A difference in the moved view proves that the frame updated the shadows, so the
      // equalities after the frame are not met by doing nothing.
      EXPECT_FALSE(same(views(&seen.jumping[1], 1), views(&jumpingTick[1], 1))) << "the frame's update ran";
      // The second view has no rotation, so the camera's 7 goes straight into the x translation:
      // -6 becomes 1.
      EXPECT_FLOAT_EQ(seen.late[1].mMatrix[0][3], lateTick[1].mMatrix[0][3] + 7.0f) << alpha;
      // Everything comes back.
      EXPECT_TRUE(same(views(walking->mViewMatrices, 2), walkingTick)) << alpha;
      EXPECT_TRUE(same(views(jumping->mViewMatrices, 2), jumpingTick)) << alpha;
      EXPECT_TRUE(same(views(lateNode->mViewMatrices, 2), lateTick)) << alpha;
      EXPECT_TRUE(same(views(joint->mViewMatrices, 2), jointTick)) << alpha;
      EXPECT_EQ(walking->mFlags, walkingFlags);
      EXPECT_EQ(renderers(), renderersTick) << alpha;
    }
    char line[512];
    SmoothPresent::formatDebugLine(line, sizeof(line));
    // The counts read current/previous: three simple shadows against two, since the late one
    // joined in the last tick.
    EXPECT_NE(std::strstr(line, noDirect ? "shadows 0/0 joint 0/0" : "shadows 3/2 joint 1/1"), nullptr) << line;
    // The joint tree is taken out while the manager still exists; the root itself is a local that
    // lives to the end of this pass.
    root.remove();
    delete joint;
    delete section;
    gSection = nullptr;
    Game::shadowMgr = nullptr;
    delete mgr_;
    // The next pass calls ready() again, which overwrites these pointers, so this pass has to free
    // its own set.
    mgr_ = nullptr;
    for (int i = 0; i < 2; ++i) {
      delete viewports_[i];
      delete cameras_[i];
      viewports_[i] = nullptr;
      cameras_[i] = nullptr;
    }
  }
}

// The flashlight area's viewport step moves the lights to the camera and
// remembers its place: saved and put back around a frame.
TEST_F(SmoothPresentShadows, TheLightsTheFramesViewportsMoveComeBack) {
  Game::GameLightMgr lights;
  lights.mIsFlashlightArea = 1;
  lights.mMainCutoff = 35.0f;
  lights.mSubCutoff = 25.0f;
  // Starts at a value other than the 3 expected after the viewport step, so that the change can be
  // seen.
  lights.mMainLight.mSpotFunction = 0;
  lights.mCameraPositions[0] = Vector3f(1.0f, 2.0f, 3.0f);
  lights.mCameraPositions[1] = Vector3f(-4.0f, -5.0f, -6.0f);
  lights.mMainLight.mDirection = Vector3f(0.0f, -0.5f, 0.5f);
  LookAtCamera camera;
  // Without rotation the camera stands at the negated translation, (40, 50, 60), hence the 40
  // expected for x below.
  const float moved[3][4] = {{1, 0, 0, -40}, {0, 1, 0, -50}, {0, 0, 1, -60}};
  std::memcpy(camera.mLookAtMatrix.mMatrix, moved, sizeof(moved));
  Viewport viewport;
  viewport.setBounds(0.0f, 0.0f, 640.0f, 480.0f);
  viewport.update();
  viewport.setCamera(&camera);
  // Collects the lights' values field by field, which keeps padding bytes out of the comparison.
  auto bytes = [&] {
    std::vector<std::uint8_t> out;
    for (LightObj* l : {&lights.mMainLight, &lights.mSubLight, &lights.mSpecLight}) {
      const auto* a = reinterpret_cast<const std::uint8_t*>(&l->mPosition);
      out.insert(out.end(), a, a + sizeof(Vector3f));
      const auto* b = reinterpret_cast<const std::uint8_t*>(&l->mDirection);
      out.insert(out.end(), b, b + sizeof(Vector3f));
      const auto* d = reinterpret_cast<const std::uint8_t*>(&l->mCutoffAngle);
      out.insert(out.end(), d, d + sizeof(float));
      out.push_back(l->mSpotFunction);
    }
    const auto* c = reinterpret_cast<const std::uint8_t*>(lights.mCameraPositions);
    out.insert(out.end(), c, c + sizeof(lights.mCameraPositions));
    return out;
  };
  const std::vector<std::uint8_t> before = bytes();
  SmoothPresent::RestoreLog log;
  // The log must be filled before the viewport step, as restore() can only put back what was
  // saved.
  SmoothPresent::saveLights(log, &lights);
  lights.setViewport(&viewport);
  EXPECT_FLOAT_EQ(lights.mCameraPositions[0].x, 40.0f) << "the viewport step remembers the frame's camera";
  EXPECT_EQ(lights.mMainLight.mSpotFunction, 3);
  // Makes sure the step really changed something; otherwise the last comparison would hold even if
  // restore() did nothing.
  EXPECT_NE(bytes(), before);
  log.restore();
  EXPECT_EQ(bytes(), before);
}

}  // namespace
