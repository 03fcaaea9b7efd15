// The world map drawn for real: three known courses, the ship taken off
// from course 0 and flying to course 1 under a held right, 40 frames into
// the flight, with the course panel filled for course 1; drawn in the
// map's four passes through the kit's 2D layer and the renderer on
// lavapipe, read back and kept as "world_map.png". Probes: the ship pane
// where the flight put it (between the two waypoints, white), the panel's
// collected count (the glyph colour of 7) without its total, the land
// (green) away from the panes.
#include <gtest/gtest.h>

#include "plugProjectHeddikU/WorldMapFixture.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/System.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using hd::Screen::WorldMap;
using test_support::Rgb;

class WorldMapGpu : public world_map_test::WorldMapTest {
 protected:
  void SetUp() override {
    WorldMapTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
  }
  void TearDown() override {
    scene_.stop();
    WorldMapTest::TearDown();
  }
  static Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    return p.at(static_cast<std::uint32_t>(x * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  static Rgb rgb(std::uint32_t rgba) {
    return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
            static_cast<std::uint8_t>(rgba >> 8)};
  }

  test_support::ScratchDir dir_{"world-map-gpu"};
  vesper::test::VxScene scene_;
};

TEST_F(WorldMapGpu, TheShipMidFlightAndThePanelOfTheCourseItFliesTo) {
  openCourses(3, 3);
  for (int i = 0; i < 7; ++i) Game::playData->incCourseOtakara(1);
  makeMap(0);
  until(WorldMap::kWaiting, 600);
  ASSERT_EQ(map_->cursor(), 0);
  step(WorldMap::kRight & 0xFu);
  ASSERT_EQ(map_->cursor(), 1);
  for (int f = 0; f < 40; ++f) step();
  ASSERT_EQ(map_->state(), WorldMap::kFlying);
  for (T2DScreen::Mgr* screen : {static_cast<T2DScreen::Mgr*>(map_->mMapScreen), map_->mIconScreen,
                                 static_cast<T2DScreen::Mgr*>(map_->mInfoScreen)}) {
    test_support::give_layout_stages(screen);
  }
  vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
  ASSERT_TRUE(scene_.draw([&] {
    for (int pass = 1; pass <= 4; ++pass) map_->draw(graphics_, pass);
    vesper::vx::flush_and_publish();
  }));
  const vesper::test::ScenePicture picture = scene_.read();
  ASSERT_GT(picture.width, 0u);
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("world_map.png"), picture.pixels,
                                      static_cast<int>(picture.width), static_cast<int>(picture.height)));

  // The ship: on its pane's place, which the flight has taken a third of
  // the way or more from course 0's waypoint toward course 1's.
  Q2DPane* ship = map_->mIconScreen->findByTag(Q2DTag("NROCKET"));
  const float sx = hd::Screen::paneCentreX(ship), sy = hd::Screen::paneCentreY(ship);
  const float from = hd::Screen::paneCentreX(mapPane("Nwait0")), to = hd::Screen::paneCentreX(mapPane("Nwait1"));
  EXPECT_GT(sx, from + (to - from) / 3.0f);
  EXPECT_LT(sx, to);
  const Rgb shipColour = at(picture, sx, sy);
  EXPECT_TRUE(test_support::colours_near(shipColour, {255, 255, 255}, 40)) << test_support::colour_text(shipColour);
  // The panel: course 1's collected count, 7, drawn 20 to the right of its
  // pane (the course is not complete and the debt owed: no total).
  Q2DPane* units = map_->mInfoScreen->findByTag(Q2DTag("Pg_c_01"));
  ASSERT_NE(units, nullptr);
  const float shift = 20.0f * map_->mInfoScreen->mTuneScaleX;
  const Rgb count = at(picture, hd::Screen::paneCentreX(units) + shift, hd::Screen::paneCentreY(units));
  EXPECT_TRUE(test_support::colours_near(count, rgb(test_support::digit_colour(7)), 40))
      << test_support::colour_text(count);
  EXPECT_FALSE(map_->mInfoScreen->findByTag(Q2DTag("Pg_sra"))->isVisible()) << "no total while owed";
  // The land between the courses.
  const Rgb land = at(picture, 330.0f, 60.0f);
  EXPECT_TRUE(test_support::colours_near(land, {0, 255, 0}, 40)) << test_support::colour_text(land);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
