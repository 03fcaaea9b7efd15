// Frames between ticks on kit models, a camera and a section: the written
// values are the interpolation of the two snapshots, objects of one
// snapshot keep their latest values, everything is put back exactly after
// the presented frame, and the simulation's digest does not change.
#include "sysVTU/SmoothPresent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Game/CarryInfoMgr.h"
#include "Game/LifeGaugeMgr.h"

#include "Quarto/Q3D/Q3DDrawBuffer.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "qstl/present.h"
#include "qstl/runtime/pacing_present.h"
#include "support/q3d_model_writer.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Section.h"
#include "sysVTU/System.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Viewport.h"

namespace {

using SmoothPresent::Snapshot;

// A section whose draw records what the models hold while it runs.
class DrawnSection : public Section {
 public:
  DrawnSection() : Section(nullptr, nullptr, false) {}
  bool doUpdate() override { return true; }
  void doDraw(Graphics&) override {}
  void draw(Graphics&) override {
    ++draws;
    if (probe != nullptr) std::memcpy(seen, probe->mBaseMtx, sizeof(seen));
    if (during) during();
  }
  std::function<void()> during;
  int draws = 0;
  Q3DModel* probe = nullptr;
  float seen[3][4] = {};
};

DrawnSection* gSection = nullptr;
Section* presentable() { return gSection; }

class SmoothPresentTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    q3dSys.reset();
    mOpa.allocBuffer(8);
    mXlu.allocBuffer(8);
    q3dSys.mDrawBuffer[0] = &mOpa;
    q3dSys.mDrawBuffer[1] = &mXlu;
    SmoothPresent::setSectionSource(&presentable);
    SmoothPresent::resetForTest(false);
  }
  void TearDown() override {
    SmoothPresent::resetForTest(false);
    SmoothPresent::setSectionSource(nullptr);
    gSection = nullptr;
    q3dSys.reset();
    SystemTest::TearDown();
  }
  // Two joints and one envelope mixing both.
  Q3DModel* model() {
    test_support::Q3DModelWriter w;
    w.joints = 2;
    w.envelopes = {{{0, 0.25f}, {1, 0.75f}}};
    mFiles.push_back(w.build());
    std::vector<std::uint8_t>& file = mFiles.back();
    auto* bytes = static_cast<std::uint8_t*>(
        QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, QKRHeap::getCurrentHeap()));
    std::memcpy(bytes, file.data(), file.size());
    Q3DModelData* data = Q3DModelLoader::loadModel(bytes, static_cast<std::uint32_t>(file.size()), 0);
    EXPECT_NE(data, nullptr) << Q3DModelLoader::lastError();
    auto* m = new (4) Q3DModel;
    m->initialize();
    EXPECT_EQ(m->setModelData(data, 0, 1), 0);
    return m;
  }
  // Every matrix value of the model distinct, shifted by `t`: the base
  // translation moves by 10 x t, the rest by small steps.
  static void pose(Q3DModel* m, float t) {
    for (int i = 0; i < 12; ++i) (&m->mBaseMtx[0][0])[i] = 1.0f + 0.01f * i + (i % 4 == 3 ? 10.0f * t : 0.02f * t);
    for (int k = 0; k < 3; ++k) m->mBaseScale[k] = 1.0f + 0.1f * k + 0.5f * t;
    Q3DMtxBuffer* b = m->mMtxBuffer;
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < 12; ++i) (&b->mJointMtx[j][0][0])[i] = 2.0f + j + 0.03f * i + 0.05f * t;
    }
    for (int i = 0; i < 12; ++i) (&b->mEnvMtx[0][0][0])[i] = 3.0f + 0.07f * i + 0.04f * t;
  }
  static std::vector<float> values(const Q3DModel* m) {
    std::vector<float> v(&m->mBaseMtx[0][0], &m->mBaseMtx[0][0] + 12);
    v.insert(v.end(), m->mBaseScale, m->mBaseScale + 3);
    const Q3DMtxBuffer* b = m->mMtxBuffer;
    v.insert(v.end(), &b->mJointMtx[0][0][0], &b->mJointMtx[0][0][0] + 24);
    v.insert(v.end(), &b->mEnvMtx[0][0][0], &b->mEnvMtx[0][0][0] + 12);
    return v;
  }
  // The snapshot of one tick: the models entered after the tick's render.
  static void capture(Snapshot& s, std::vector<Q3DModel*> models) {
    std::vector<const void*> entered(models.begin(), models.end());
    s.clear();
    SmoothPresent::captureModels(s, entered.data(), entered.size());
  }

  Q3DDrawBuffer mOpa, mXlu;
  std::vector<std::vector<std::uint8_t>> mFiles;
};

TEST_F(SmoothPresentTest, WrittenMatricesAreTheInterpolationAndComeBackExactly) {
  Q3DModel* m = model();
  ASSERT_NE(m->mMtxBuffer->mEnvMtx, nullptr);
  Snapshot p, c;
  pose(m, 0.0f);
  const std::vector<float> pv = values(m);
  capture(p, {m});
  pose(m, 1.0f);
  const std::vector<float> cv = values(m);
  capture(c, {m, m});  // entered twice: once in the snapshot
  ASSERT_EQ(c.models.size(), 1u);
  EXPECT_EQ(c.models[0].joints, 2);
  EXPECT_EQ(c.models[0].envelopes, 1);
  for (const float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
    SmoothPresent::RestoreLog log;
    SmoothPresent::Counters counters;
    SmoothPresent::interpolateModels(p, c, alpha, log, counters);
    EXPECT_EQ(counters.lerped, 1) << alpha;
    const std::vector<float> got = values(m);
    ASSERT_EQ(got.size(), 51u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], pv[i] + (cv[i] - pv[i]) * alpha) << "value " << i << " at " << alpha;
    }
    log.restore();
    const std::vector<float> back = values(m);
    EXPECT_EQ(std::memcmp(back.data(), cv.data(), cv.size() * sizeof(float)), 0) << alpha;
  }
}

TEST_F(SmoothPresentTest, ABasisColumnThatMovedTooFarKeepsTheCurrentMatrix) {
  float c[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
  for (int k = 0; k < 3; ++k) {
    // Column k turned around: its difference (length 2) exceeds its length 1.
    float p[12];
    std::memcpy(p, c, sizeof(p));
    p[4 * k + k] = -1.0f;
    p[3] = 1.0f;  // a translation that would blend
    float out[12];
    SmoothPresent::lerpMatrix(p, c, 0.5f, out);
    EXPECT_EQ(std::memcmp(out, c, sizeof(out)), 0) << "column " << k;
    // Within the length: blended, translation included.
    p[4 * k + k] = 0.5f;
    SmoothPresent::lerpMatrix(p, c, 0.5f, out);
    EXPECT_EQ(out[4 * k + k], 0.75f) << "column " << k;
    EXPECT_EQ(out[3], 3.0f) << "column " << k;
  }
}

TEST_F(SmoothPresentTest, TeleportsSkinsAndOneSnapshotModelsKeepTheirLatestValues) {
  Q3DModel* moving = model();
  Q3DModel* teleport = model();
  Q3DModel* skinned = model();
  Q3DModel* fresh = model();
  struct Skin : Q3DDeformer {
    void deform(Q3DVertexBuffer*, Q3DMtxBuffer*) override {}
  } skin;
  skinned->mSkinDeform = &skin;
  Snapshot p, c;
  for (Q3DModel* m : {moving, teleport, skinned, fresh}) pose(m, 0.0f);
  capture(p, {moving, teleport, skinned});
  pose(moving, 1.0f);
  pose(teleport, 40.0f);  // the base moved 400 units
  pose(skinned, 1.0f);
  pose(fresh, 1.0f);
  capture(c, {moving, teleport, skinned, fresh});
  EXPECT_EQ(c.notInterpolable(), 1);
  const std::vector<float> latest[] = {values(teleport), values(skinned), values(fresh)};
  SmoothPresent::RestoreLog log;
  SmoothPresent::Counters counters;
  SmoothPresent::interpolateModels(p, c, 0.5f, log, counters);
  EXPECT_EQ(counters.lerped, 1) << "only the model that moved a little";
  EXPECT_EQ(values(teleport), latest[0]);
  EXPECT_EQ(values(skinned), latest[1]);
  EXPECT_EQ(values(fresh), latest[2]);
  log.restore();

  // Either side of the 300 unit jump (10 x t on each axis: 294 at 17, 312
  // at 18), and a first joint that jumped under a base that stayed.
  Q3DModel* near = model();
  Q3DModel* far = model();
  Q3DModel* limb = model();
  for (Q3DModel* m : {near, far, limb}) pose(m, 0.0f);
  capture(p, {near, far, limb});
  pose(near, 17.0f);
  pose(far, 18.0f);
  pose(limb, 0.5f);
  limb->mMtxBuffer->mJointMtx[0][0][3] += 400.0f;
  capture(c, {near, far, limb});
  const std::vector<float> jumped[] = {values(near), values(far), values(limb)};
  SmoothPresent::Counters edges;
  SmoothPresent::interpolateModels(p, c, 0.5f, log, edges);
  EXPECT_EQ(edges.lerped, 1);
  EXPECT_NE(values(near), jumped[0]) << "294 units blend";
  EXPECT_EQ(values(far), jumped[1]) << "312 do not";
  EXPECT_EQ(values(limb), jumped[2]) << "nor a joint 400 units away";
  log.restore();
}

TEST_F(SmoothPresentTest, CamerasBlendUnlessTheyTurnedOrJumped) {
  Graphics graphics;
  Viewport viewport;
  LookAtCamera camera;
  viewport.setCamera(&camera);
  ASSERT_NE(camera.mViewMatrix, nullptr);
  float* view = &camera.mViewMatrix->mMatrix[0][0];
  const float straight[12] = {1, 0, 0, -10, 0, 1, 0, -20, 0, 0, 1, -30};
  // Turned 90 degrees about y.
  const float turned[12] = {0, 0, -1, -10, 0, 1, 0, -20, 1, 0, 0, -30};
  const float moved[12] = {1, 0, 0, -14, 0, 1, 0, -20, 0, 0, 1, -30};
  const float jumped[12] = {1, 0, 0, -510, 0, 1, 0, -20, 0, 0, 1, -30};
  // Either side of the 45 degree turn and of the 400 unit jump.
  const float turned44[12] = {0.7193398f, 0, -0.6946584f, -10, 0, 1, 0, -20, 0.6946584f, 0, 0.7193398f, -30};
  const float turned46[12] = {0.6946584f, 0, -0.7193398f, -10, 0, 1, 0, -20, 0.7193398f, 0, 0.6946584f, -30};
  const float moved399[12] = {1, 0, 0, -409, 0, 1, 0, -20, 0, 0, 1, -30};
  const float moved401[12] = {1, 0, 0, -411, 0, 1, 0, -20, 0, 0, 1, -30};
  const struct {
    const float* current;
    bool blends;
  } cases[] = {{moved, true},     {turned, false},    {jumped, false},   {turned44, true},
               {turned46, false}, {moved399, true},   {moved401, false}};
  for (const auto& k : cases) {
    Snapshot p, c;
    std::memcpy(view, straight, sizeof(straight));
    camera.mFieldOfView = 40.0f;
    SmoothPresent::captureCamera(p, &viewport);
    std::memcpy(view, k.current, sizeof(straight));
    camera.mFieldOfView = 50.0f;
    SmoothPresent::captureCamera(c, &viewport);
    ASSERT_EQ(c.cameraCount, 1);
    SmoothPresent::RestoreLog log;
    SmoothPresent::interpolateCameras(p, c, 0.25f, log);
    for (int i = 0; i < 12; ++i) {
      const float want = k.blends ? straight[i] + (k.current[i] - straight[i]) * 0.25f : k.current[i];
      EXPECT_EQ(view[i], want) << i;
      EXPECT_EQ((&camera.mSavedViewMatrix.mMatrix[0][0])[i], want) << i;
    }
    EXPECT_EQ(camera.mFieldOfView, k.blends ? 42.5f : 50.0f);
    log.restore();
    EXPECT_EQ(std::memcmp(view, k.current, sizeof(straight)), 0);
    EXPECT_EQ(camera.mFieldOfView, 50.0f);
  }
}

// The pacer's view: a section that stays presentable, a tick that moves a
// model, captures at the end of each rendered tick and frames between them.
class SmoothPresentFlow : public SmoothPresentTest {
 protected:
  // One tick: the simulation moves the model, the render enters it, the
  // audio step ends the render, the capture takes the snapshot.
  void tick(Q3DModel* m, int n) {
    // Each tick builds on the last one's values, so a value a presented
    // frame failed to put back would carry into every later tick.
    if (n == 0) pose(m, 0.0f);
    float* arrays[] = {&m->mBaseMtx[0][0], &m->mMtxBuffer->mJointMtx[0][0][0], &m->mMtxBuffer->mEnvMtx[0][0][0]};
    const int sizes[] = {12, 24, 12};
    for (int a = 0; a < 3; ++a) {
      for (int i = 0; i < sizes[a]; ++i) arrays[a][i] += (i % 4 == 3 ? 1.0f : 0.003f) * static_cast<float>(n % 5);
    }
    for (float& v : m->mBaseScale) v *= 1.01f;
    SmoothPresent::setActive(true);
    qstl::frame::audio_step(nullptr);
    mOpa.frameInit();  // the draw buffers start every tick empty
    mXlu.frameInit();
    m->entry();
    SmoothPresent::captureTick();
  }
  std::uint64_t digest(const Q3DModel* m) {
    std::uint64_t h = 1469598103934665603ull;
    for (const float v : values(m)) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      h = (h ^ bits) * 1099511628211ull;
    }
    return h;
  }
};

TEST_F(SmoothPresentFlow, FramesNeedTwoRenderedTicksAndLeaveTheSimulationAlone) {
  SmoothPresent::install();
  for (const bool between : {false, true}) {
    SmoothPresent::resetForTest(false);
    auto* section = new DrawnSection();
    gSection = section;
    Q3DModel* m = model();
    section->probe = m;
    std::vector<std::uint64_t> digests;
    tick(m, 0);  // adopts the section
    EXPECT_FALSE(qstl::present::can_present());
    tick(m, 1);
    EXPECT_FALSE(qstl::present::can_present()) << "one snapshot only";
    tick(m, 2);
    ASSERT_TRUE(qstl::present::can_present());
    for (int n = 3; n < 9; ++n) {
      if (between) {
        const std::vector<float> before = values(m);
        ASSERT_TRUE(qstl::present::present_frame(0.5));
        for (int i = 0; i < 12; ++i) {
          const float* p = &SmoothPresent::snapshot(false).pool[0];
          const float* c = &SmoothPresent::snapshot(true).pool[0];
          EXPECT_EQ((&section->seen[0][0])[i], p[i] + (c[i] - p[i]) * 0.5f) << i;
        }
        EXPECT_EQ(values(m), before) << "put back after the frame";
        EXPECT_EQ(SmoothPresent::lastCounters().lerped, 1);
      }
      tick(m, n);
      digests.push_back(digest(m));
    }
    EXPECT_EQ(section->draws, between ? 6 : 0);
    static std::vector<std::uint64_t> without;
    if (!between) {
      without = digests;
    } else {
      EXPECT_EQ(digests, without) << "the per-tick digest is the same with frames between ticks";
    }
    // Alpha past 1 draws the current tick; below -8 counts as -8.
    ASSERT_TRUE(qstl::present::present_frame(1.5));
    const float* c = &SmoothPresent::snapshot(true).pool[0];
    EXPECT_EQ(std::memcmp(section->seen, c, sizeof(section->seen)), 0);
    // A section that stops being presentable ends the frames at once.
    gSection = nullptr;
    EXPECT_FALSE(qstl::present::can_present());
    EXPECT_FALSE(qstl::present::present_frame(0.5));
    gSection = section;
    // Switching capture off drops the snapshots.
    SmoothPresent::setActive(false);
    EXPECT_FALSE(qstl::present::can_present());
    mOpa.frameInit();
    mXlu.frameInit();
    delete section;
  }
  qstl::present::set_presenter(nullptr);
}

TEST_F(SmoothPresentFlow, WithoutDirectObjectsTheDebugLineReportsNoneDirect) {
  SmoothPresent::resetForTest(true);
  auto* section = new DrawnSection();
  gSection = section;
  Q3DModel* m = model();
  for (int n = 0; n < 3; ++n) tick(m, n);
  ASSERT_TRUE(SmoothPresent::presentFrame(0.25));
  char line[512];
  SmoothPresent::formatDebugLine(line, sizeof(line));
  EXPECT_STREQ(line,
               "qstl: present debug: models 1/1 (0 skinned on the CPU) shadows 0/0 joint 0/0 gauges 0/0 carry 0/0 "
               "particles 0+0/0+0 (0 unpaired, 0 single-frame); last pass 1 lerped, 0 direct");
  mOpa.frameInit();
  mXlu.frameInit();
  delete section;
}

// A carry number's owner that says nothing (its display is set by hand).
struct QuietOwner : public Game::CarryInfoOwner {
  void getDisplayParam(Game::CarryInfoParam&) override {}
};

// The life gauges and carry numbers: drawn between their two places at
// every alpha, a gauge that jumped and a display of one snapshot at their
// latest values, everything put back bit for bit; with the direct objects
// switched off only the model moves and the debug line says 0 direct.
TEST_F(SmoothPresentFlow, GaugesAndCarryNumbersMoveBetweenTheirPlacesAndComeBack) {
  for (const bool noDirect : {false, true}) {
    SmoothPresent::resetForTest(noDirect);
    Game::lifeGaugeMgr = new Game::LifeGaugeMgr();
    Game::carryNumberMgr = new Game::CarryInfoMgr(4);
    alignas(8) static char enemies[3];
    auto* walker = reinterpret_cast<Game::Creature*>(&enemies[0]);
    auto* jumper = reinterpret_cast<Game::Creature*>(&enemies[1]);
    Game::LifeGaugeList* walking = Game::lifeGaugeMgr->addEnemy(walker);
    Game::LifeGaugeList* jumping = Game::lifeGaugeMgr->addEnemy(jumper);
    Game::lifeGaugeMgr->activeLifeGauge(walker, 0.5f);
    Game::lifeGaugeMgr->activeLifeGauge(jumper, 0.75f);
    QuietOwner carrier, late;
    Game::CarryInfoList* carried = Game::carryNumberMgr->attachDisplay(&carrier);
    ASSERT_NE(carried, nullptr);
    Game::CarryInfoList* lateDisplay = nullptr;

    auto* section = new DrawnSection();
    gSection = section;
    Q3DModel* m = model();
    struct Seen {
      Vector3f walking, jumping, carried, late;
      float height = 0.0f, scale = 0.0f;
    } seen;
    section->during = [&] {
      seen.walking = walking->mParam.mPosition;
      seen.jumping = jumping->mParam.mPosition;
      seen.carried = carried->mParam.mPosition;
      seen.height = carried->mState.mHeight;
      seen.scale = carried->mState.mScale;
      if (lateDisplay != nullptr) seen.late = lateDisplay->mParam.mPosition;
    };
    for (int n = 0; n < 3; ++n) {
      const float t = static_cast<float>(n);
      walking->mParam.mPosition = Vector3f(10.0f + 3.0f * t, 20.0f - 1.5f * t, -7.0f + 0.25f * t);
      jumping->mParam.mPosition = Vector3f(n == 2 ? 900.0f : 5.0f, 1.0f, 2.0f);
      carried->mParam.mPosition = Vector3f(-40.0f + 6.0f * t, 11.0f, 30.0f - 2.0f * t);
      carried->mState.mHeight = 3.0f + 1.25f * t;
      carried->mState.mScale = 0.5f + 0.125f * t;
      if (n == 2) {
        lateDisplay = Game::carryNumberMgr->attachDisplay(&late);
        lateDisplay->mParam.mPosition = Vector3f(70.0f, 71.0f, 72.0f);
      }
      tick(m, n);
    }
    const Vector3f walkP(13.0f, 18.5f, -6.75f), walkC(16.0f, 17.0f, -6.5f);
    const Vector3f carryP(-34.0f, 11.0f, 28.0f), carryC(-28.0f, 11.0f, 26.0f);
    auto lerp = [](float p, float c, float a) { return p + (c - p) * a; };
    for (const float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
      std::vector<std::uint8_t> before(4 * sizeof(Game::CarryInfoList));
      std::memcpy(before.data(), static_cast<const void*>(Game::carryNumberMgr->mDisplays), before.size());
      const Game::LifeGaugeParam walkingBefore = walking->mParam, jumpingBefore = jumping->mParam;
      ASSERT_TRUE(SmoothPresent::presentFrame(alpha)) << alpha;
      if (!noDirect) {
        EXPECT_EQ(seen.walking.x, lerp(walkP.x, walkC.x, alpha)) << alpha;
        EXPECT_EQ(seen.walking.y, lerp(walkP.y, walkC.y, alpha)) << alpha;
        EXPECT_EQ(seen.walking.z, lerp(walkP.z, walkC.z, alpha)) << alpha;
        EXPECT_EQ(seen.carried.x, lerp(carryP.x, carryC.x, alpha)) << alpha;
        EXPECT_EQ(seen.carried.z, lerp(carryP.z, carryC.z, alpha)) << alpha;
        EXPECT_EQ(seen.height, lerp(4.25f, 5.5f, alpha)) << alpha;
        EXPECT_EQ(seen.scale, lerp(0.625f, 0.75f, alpha)) << alpha;
        EXPECT_EQ(SmoothPresent::lastCounters().direct, 2) << "the walking gauge and the carried display";
      } else {
        EXPECT_EQ(seen.walking.x, walkC.x) << alpha;
        EXPECT_EQ(seen.carried.x, carryC.x) << alpha;
        EXPECT_EQ(seen.height, 5.5f) << alpha;
        EXPECT_EQ(SmoothPresent::lastCounters().direct, 0);
      }
      EXPECT_EQ(seen.jumping.x, 900.0f) << "a gauge that jumped over 300 units is drawn where it is";
      EXPECT_EQ(seen.late.x, 70.0f) << "a display of the current snapshot only keeps its place";
      EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(Game::carryNumberMgr->mDisplays), before.size()),
                0)
          << "carry displays put back, alpha " << alpha;
      EXPECT_EQ(std::memcmp(&walkingBefore, &walking->mParam, sizeof(walkingBefore)), 0) << alpha;
      EXPECT_EQ(std::memcmp(&jumpingBefore, &jumping->mParam, sizeof(jumpingBefore)), 0) << alpha;
    }
    char line[512];
    SmoothPresent::formatDebugLine(line, sizeof(line));
    EXPECT_STREQ(line, noDirect ? "qstl: present debug: models 1/1 (0 skinned on the CPU) shadows 0/0 joint 0/0 gauges "
                                  "0/0 carry 0/0 particles 0+0/0+0 (0 unpaired, 0 single-frame); last pass 1 lerped, "
                                  "0 direct"
                                : "qstl: present debug: models 1/1 (0 skinned on the CPU) shadows 0/0 joint 0/0 gauges "
                                  "2/2 carry 2/1 particles 0+0/0+0 (0 unpaired, 0 single-frame); last pass 1 lerped, "
                                  "2 direct");
    mOpa.frameInit();
    mXlu.frameInit();
    delete section;
    delete Game::carryNumberMgr;
    delete Game::lifeGaugeMgr;
    Game::carryNumberMgr = nullptr;
    Game::lifeGaugeMgr = nullptr;
  }
}

// The check mode over the kit's arena: a frame that puts everything back
// leaves no change; a change a frame leaves in a heap block is "other" and
// printed with its block, one in a captured model's matrices is
// render-only, one in the fourth byte of a word is allowed, a block another
// thread keeps writing is learnt as volatile in the pause and left out,
// and a changed frame time is one of the globals (and a change in the
// System's block).
TEST_F(SmoothPresentFlow, TheCheckReportsWhatAFrameLeftChangedAndNothingElse) {
  SmoothPresent::resetForTest(false);
  SmoothPresent::setCheckMemoryForTest(kit().arenaStart(), kit().arenaSize());
  // The section itself outside the arena: its draw counts its frames.
  alignas(DrawnSection) static unsigned char storage[sizeof(DrawnSection)];
  auto* section = ::new (storage) DrawnSection();
  gSection = section;
  const float frameTime = sys->mDeltaTime;
  Q3DModel* m = model();
  for (int n = 0; n < 3; ++n) tick(m, n);
  ASSERT_TRUE(SmoothPresent::canPresent());
  auto* kept = static_cast<std::uint8_t*>(QKRHeap::alloc(96, 32, QKRHeap::getCurrentHeap()));
  auto* busy = static_cast<std::uint32_t*>(QKRHeap::alloc(64, 32, QKRHeap::getCurrentHeap()));
  std::memset(kept, 0x5A, 96);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (std::uint32_t i = 1; !stop.load(); ++i) {
      reinterpret_cast<std::atomic<std::uint32_t>*>(busy + 3)->store(i);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const std::size_t keptAt = static_cast<std::size_t>(kept - reinterpret_cast<std::uint8_t*>(kit().arenaStart()));
  char keptLine[160];
  std::snprintf(keptLine, sizeof(keptLine), "stage 1 changed 0x%07zx +2 (block 0x%07zx size 96 +0x10,", keptAt + 16,
                keptAt);
  const struct Case {
    const char* name;
    std::function<void()> draw;
    const char* summary;
    const char* detail;
  } cases[] = {
      {"a frame that puts everything back", [&] { SmoothPresent::presentFrame(0.5); },
       "stage 1 0 ranges (0 render-only, 0 other, 0 bytes); stage 2 0 ranges (0 render-only, 0 other, 0 bytes); 0 "
       "globals; 1 models",
       nullptr},
      {"a block left changed",
       [&] {
         SmoothPresent::presentFrame(0.5);
         kept[16] = static_cast<std::uint8_t>(kept[16] + 1);
         kept[17] = static_cast<std::uint8_t>(kept[17] + 3);
       },
       "stage 1 1 ranges (0 render-only, 1 other, 2 bytes); stage 2 1 ranges (0 render-only, 1 other, 2 bytes); 0 "
       "globals",
       keptLine},
      {"the model's joint matrices",
       [&] {
         SmoothPresent::presentFrame(0.5);
         m->mMtxBuffer->mJointMtx[1][2][3] += 1.0f;
       },
       "stage 1 1 ranges (1 render-only, 0 other, 0 bytes)", nullptr},
      {"the fourth byte of a word",
       [&] {
         SmoothPresent::presentFrame(0.5);
         kept[40 + 3] = static_cast<std::uint8_t>(kept[43] ^ 0x80);
       },
       "stage 1 1 ranges (1 render-only, 0 other, 0 bytes)", nullptr},
      {"the frame time",
       [&] {
         SmoothPresent::presentFrame(0.5);
         sys->mDeltaTime += 0.5f;
       },
       // The System lies in the arena too: its frame time is a change of
       // its own.
       "1 globals", "qstl: present check: sys->mDeltaTime changed"},
  };
  for (const Case& c : cases) {
    const int draws = section->draws;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    SmoothPresent::runCheck(2, c.draw, out);
    std::rewind(out);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), out) != nullptr) text += buffer;
    std::fclose(out);
    EXPECT_EQ(section->draws, draws + 2) << c.name << ": two frames drawn";
    EXPECT_NE(text.find(c.summary), std::string::npos) << c.name << "\n" << text;
    if (c.detail != nullptr) {
      EXPECT_NE(text.find(c.detail), std::string::npos) << c.name << "\n" << text;
    } else {
      EXPECT_EQ(text.find("changed"), std::string::npos) << c.name << "\n" << text;
    }
  }
  stop.store(true);
  writer.join();
  sys->mDeltaTime = frameTime;
  // Through the presenter: the first frame of a wall-clock second is the
  // check's (two draws and the summary line), and it still counts as shown.
  SmoothPresent::resetForTest(false, 1);
  for (int n = 3; n < 6; ++n) tick(m, n);
  const int draws = section->draws;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(SmoothPresent::presentFrame(0.25));
  const std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(section->draws, draws + 2);
  EXPECT_EQ(line.rfind("qstl: present check 6: stage 1 0 ranges", 0), 0u) << line;
  SmoothPresent::setCheckMemoryForTest(nullptr, 0);
  QKRHeap::free(kept, nullptr);
  QKRHeap::free(busy, nullptr);
  mOpa.frameInit();
  mXlu.frameInit();
  section->~DrawnSection();
}

}  // namespace
