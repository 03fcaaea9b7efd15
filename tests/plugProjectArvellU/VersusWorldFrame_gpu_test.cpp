// A frame of the versus world drawn for real: the section runs on the
// synthetic boot disc from its title into play on its cave floor, whose
// map units show a white floor lit by the cave's light file, with the
// captains, their tufflets and nests; the first captain's nearest tufflet
// takes hold of one of the floor's number pellets beside it (made a load
// for one or two), so the pellet shows its carry numbers, and an enemy
// stand-in on the captain's other side shows its life gauge at a third of
// its health.
// The section ticks on, each tick's frame drawn by its 3D pass through VX,
// the command processor and the renderer on lavapipe; the last frame is
// kept as "versus_world.png". Probes: the lit floor before the captain, a
// yellow segment of the gauge, the carrier digit (drawn after the
// particles, whose alpha test they must not inherit) and the red onyon's
// landing spot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CarryInfoMgr.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/ParticleMgr.h"
#include "Game/Pellet.h"
#include "Game/PelletMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/SectionFrameFixture.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "qstl/os/rng.h"
#include "plugProjectArvellU/TestCreature.h"
#include "support/artifacts.h"
#include "support/game_boot_files.h"
#include "support/picture_probes.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"

namespace {

using test_support::Rgb;

struct Versus : public Game::VsGameSection {
  explicit Versus(QKRHeap* heap) : VsGameSection(heap, true, false) {}
};

// An enemy as its gauge sees it: a position and a health ratio.
struct EnemyStandIn : public world_test::TestCreature {
  void getLifeGaugeParam(Game::LifeGaugeParam& p) override {
    p.mIsVisible = true;
    p.mLifeRatio = ratio;
    p.mSize = 10.0f;
    p.mPosition = mPos;
  }
  float ratio = 1.0f;
};

// Where a point given in a view's own space lands on the 640 x 480 screen.
struct ScreenPoint {
  float x, y;
};
ScreenPoint projectView(Viewport& viewport, const float v[3]) {
  const Camera& camera = *viewport.mCamera;
  const float t = std::tan(camera.mFieldOfView * 3.14159265f / 360.0f);
  const Rectf& r = viewport.mActual;
  const float nx = v[0] / -v[2] / (t * camera.mAspect), ny = v[1] / -v[2] / t;
  return {(r.x0 + r.x1) * 0.5f + nx * (r.x1 - r.x0) * 0.5f, (r.y0 + r.y1) * 0.5f - ny * (r.y1 - r.y0) * 0.5f};
}
// A world point in the view's space, moved by (dx, dy) in that space.
ScreenPoint project(Viewport& viewport, const Vector3f& at, float dx = 0.0f, float dy = 0.0f) {
  const Matrix34& m = *viewport.getMatrix(true);
  const float w[3] = {at.x, at.y, at.z};
  float v[3];
  for (int i = 0; i < 3; ++i) v[i] = m.mMatrix[i][0] * w[0] + m.mMatrix[i][1] * w[1] + m.mMatrix[i][2] * w[2] + m.mMatrix[i][3];
  v[0] += dx;
  v[1] += dy;
  return projectView(viewport, v);
}

class VersusWorldGpu : public section_test::SectionFrameTest {
 protected:
  VersusWorldGpu() : SectionFrameTest("versus-world-gpu") {}
  void SetUp() override {
    SectionTest::SetUp();
    // The floor's number pellets, registered beside the treasures on the
    // heap the treasures' names are on: the lists outlive the section's
    // parent heap (current by now), as the boot's lists outlive every
    // section.
    QKRHeap* current = QKRHeap::makeCurrent(previous_);
    Game::PelletList::add(0, "number1");
    QKRHeap::makeCurrent(current);
    // The boot disc with the carried pellet's files on the lit floor.
    openFrames([this](const auto&) {
      kit().insertDisc(sound_scene_test::withFiles(section_test::litFloorDisc(test_support::pellet_carry_files()),
                                                   test_support::sound_scene_files()));
    });
  }
};

TEST_F(VersusWorldGpu, TheLitFloorACarriedPelletsNumbersAndAnEnemysGaugeAreDrawn) {
  ASSERT_TRUE(scene_.started());
  EnemyStandIn enemy;
  qstl::rng::srand(5);
  Game::VsGameSection* section = make<Versus>();
  section->init();
  section_test::intoPlay(section);
  ASSERT_NE(section->mCurrentState, nullptr);
  ASSERT_TRUE(section->mCurrentState->mId == Game::VsGame::kGame ||
              section->mCurrentState->mId == Game::VsGame::kVersusGame);
  ASSERT_NE(section->mGraphics, nullptr);
  Graphics& graphics = *section->mGraphics;
  Viewport* first = graphics.getViewport(0);
  ASSERT_TRUE(first != nullptr && first->mCamera != nullptr && first->isVisible());
  ASSERT_TRUE(Game::naviMgr != nullptr && Game::tuffMgr != nullptr && Game::pelletMgr != nullptr);
  ASSERT_TRUE(Game::carryNumberMgr != nullptr && Game::lifeGaugeMgr != nullptr);

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(drawTick(section));

  int nests = 0;
  ASSERT_NE(Game::ItemOnyon::mgr, nullptr);
  Game::ItemOnyon::mgr->forEach([&](Game::Onyon&) { ++nests; });
  EXPECT_GE(nests, 2) << "each team's nest";

  // Beside the first captain: a number pellet (a tufflet in its first
  // slot) and the enemy stand-in.
  Game::Navi* captain = Game::naviMgr->getAt(0);
  ASSERT_NE(captain, nullptr);
  const Vector3f at = captain->getPosition();
  Game::Pellet* pellet = nullptr;
  Game::pelletMgr->forEach([&](Game::Pellet& p) {
    if (pellet == nullptr && p.getKind() == Game::PelletList::kNumber) pellet = &p;
  });
  ASSERT_NE(pellet, nullptr) << "the floor places its number pellets";
  // One carrier lifts it and a second may join: it shows its carry
  // numbers.
  pellet->mMinCarry = 1;
  pellet->mMaxCarry = 2;
  // The captain's nearest tufflet (one of its own team).
  Game::Tuff* carrier = nullptr;
  float nearest = 0.0f;
  for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
    Game::Tuff& t = Game::tuffMgr->mArray[i];
    if (!Game::tuffMgr->isLive(i) || !t.isAlive() || t.isStickTo()) continue;
    const Vector3f d = t.getPosition() - at;
    const float distance = d.x * d.x + d.z * d.z;
    if (carrier == nullptr || distance < nearest) {
      carrier = &t;
      nearest = distance;
    }
  }
  ASSERT_NE(carrier, nullptr) << "the versus start gives the captains tufflets";
  Vector3f spot(at.x + 35.0f, at.y, at.z);
  if (Game::mapMgr != nullptr) spot.y = Game::mapMgr->getHeight(spot);
  pellet->setPosition(spot, false);
  ASSERT_GT(pellet->getSlotCount(), 0);
  ASSERT_TRUE(carrier->startStickSlot(pellet, 0)) << pellet->isSlotFree(0);
  ASSERT_NE(pellet->mCarryInfo, nullptr) << "a load for two shows its numbers from the first carrier";
  enemy.mPos = Vector3f(at.x - 35.0f, at.y + 20.0f, at.z);
  enemy.ratio = 0.35f;
  ASSERT_NE(Game::lifeGaugeMgr->addEnemy(&enemy), nullptr);
  Game::lifeGaugeMgr->activeLifeGauge(&enemy, enemy.ratio);

  for (int i = 0; i < 12; ++i) ASSERT_TRUE(drawTick(section));
  EXPECT_EQ(panics_.only(), "");
  Game::CarryInfoList* numbers = pellet->mCarryInfo;
  ASSERT_NE(numbers, nullptr) << "still carried";
  EXPECT_EQ(numbers->mParam.mCurrent, 1);

  const vesper::test::ScenePicture shot = scene_.read();
  ASSERT_GT(shot.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("versus_world.png"), shot.pixels,
                                      static_cast<int>(shot.width), static_cast<int>(shot.height)));
  auto pixel = [&](ScreenPoint p) {
    return shot.at(static_cast<std::uint32_t>(p.x * static_cast<float>(shot.width) / 640.0f),
                   static_cast<std::uint32_t>(p.y * static_cast<float>(shot.height) / 480.0f));
  };
  // The gauge's third segment, clockwise from its top, in yellow.
  const float pi = 3.1415927f;
  const float a = -2.0f * pi * 2.5f / 32.0f - pi / 2.0f;
  const ScreenPoint segment = project(*first, enemy.mPos, 6.0f * std::cos(a), -6.0f * std::sin(a));
  const Rgb gauge = pixel(segment);
  EXPECT_TRUE(gauge.r > 180 && gauge.g > 180 && gauge.b < 80)
      << "gauge at " << segment.x << ", " << segment.y << ": " << int(gauge.r) << " " << int(gauge.g) << " "
      << int(gauge.b);
  // The carrier count's digit above the separator.
  const Vector3f shown(numbers->mParam.mPosition.x, numbers->mParam.mPosition.y + numbers->mState.mHeight,
                       numbers->mParam.mPosition.z);
  const ScreenPoint digit = project(*first, shown, 0.0f, 10.15f * numbers->mState.mScale);
  const Rgb d = pixel(digit);
  EXPECT_TRUE(d.g > d.r + 15 && d.b > d.r + 15)
      << "digit at " << digit.x << ", " << digit.y << ": " << int(d.r) << " " << int(d.g) << " " << int(d.b);
  // The floor before the captain, neither dark nor its plain white: lit.
  const ScreenPoint floor = project(*first, Vector3f(at.x, at.y, at.z + 40.0f));
  const Rgb f = pixel(floor);
  EXPECT_TRUE(f.r > 40 && f.r < 250 && f.r == f.g && f.g == f.b) << "floor at " << floor.x << ", " << floor.y << ": "
                                                                 << test_support::colour_text(f);

  // The red onyon stands in its landing spot, lit in the spot's red
  // (its colour animation's register) beside the onyon's foot.
  Game::Onyon* red = Game::ItemOnyon::mgr->getOnyon(Game::Onyon::kRed);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(red->mSpot, nullptr);
  EXPECT_EQ(red->mSpotState, Game::Onyon::kSpotOn);
  const Vector3f base = red->getPosition();
  const ScreenPoint spotAt = project(*first, Vector3f(base.x + 18.0f, base.y + 0.5f, base.z - 18.0f));
  const Rgb sp = pixel(spotAt);
  EXPECT_TRUE(sp.r > 100 && sp.g < 60 && sp.b < 60)
      << "spot at " << spotAt.x << ", " << spotAt.y << ": " << test_support::colour_text(sp);

  Game::lifeGaugeMgr->inactiveLifeGauge(&enemy);
  closeSection();
}

}  // namespace
