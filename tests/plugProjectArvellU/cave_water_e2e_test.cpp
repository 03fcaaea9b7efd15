// A cave floor's water through the real program: the challenge floor of
// the boot disc, whose two rooms each hold a water box over their half of
// low x (x -170 to 0 of the unit, its surface at 10), and whose floors are
// drawn unlit in colours of their own (room_a orange, room_b blue). The
// water model's one material, "fbtex_dummy", shows its texture times its
// colour (half red, full green, half blue); the texture is a striped
// dummy until the water's box points it at the frame-buffer copy the 3D
// pass takes before the water's buffer, through the camera's projection,
// so over the floor the water shows the floor below it tinted: teal over
// the blue floor. The captain stands at his start in room_b, the camera
// behind him on the water's half and the dry half beyond it. A run with
// the tick trace prints "water tick T boxes N drawn D copied C" while the
// map holds water: its boxes, and the boxes entered for drawing and the
// frame copies their water showed since the tick before (the entries are
// made in the tick, so a headless run has them too). The headless run's
// digests have a golden, and they and its water lines are the same in a
// second run and in the replay of the recorded run. In a window (only
// with QUISTAL_WINDOW_RUNS) the run traces tick for tick as headless,
// every box is entered and shows the copy every tick, and the frame held
// at tick 220 (kept as
// "cave_water.png") shows the blue floor beyond the water and the floor
// through the water, tinted.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/picture_probes.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"
#include "vesper/gpu/png_artifact.h"

namespace {

using test_support::ProcessResult;
using test_support::Rgb;

constexpr unsigned kTicks = 240;
constexpr unsigned kHeldTick = 220;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

constexpr Rgb kOrange{200, 100, 40};
constexpr Rgb kBlue{40, 100, 200};
// The blue floor seen through the water's tint (half red, full green,
// half blue).
constexpr Rgb kTeal{20, 100, 100};

std::uint32_t rgba(Rgb c) {
  return (static_cast<std::uint32_t>(c.r) << 24) | (static_cast<std::uint32_t>(c.g) << 16) |
         (static_cast<std::uint32_t>(c.b) << 8) | 0xFFu;
}

// A unit's floor: one unlit quad of its own colour at height 0 over the
// unit's [-hx, hx] x [-hz, hz].
std::vector<std::uint8_t> floorModel(float hx, float hz, Rgb colour) {
  test_support::Q3DModelWriter model;
  model.vertices = 4;
  model.positions = {{{-hx, 0.0f, -hz}}, {{hx, 0.0f, -hz}}, {{-hx, 0.0f, hz}}, {{hx, 0.0f, hz}}};
  model.normals = true;
  model.normal = {0.0f, 1.0f, 0.0f};
  model.material_colour = rgba(colour);
  model.cull_mode = 0;
  return model.build();
}

// The water square (100 across, as the sea manager scales it): its
// material "fbtex_dummy" takes its coordinates from the position through
// texture matrix 0 and shows the texture times its colour.
std::vector<std::uint8_t> waterModel() {
  test_support::Q3DModelWriter model;
  model.vertices = 4;
  model.positions = {{{-50.0f, 0.0f, -50.0f}}, {{50.0f, 0.0f, -50.0f}}, {{-50.0f, 0.0f, 50.0f}},
                     {{50.0f, 0.0f, 50.0f}}};
  model.normals = true;
  model.normal = {0.0f, 1.0f, 0.0f};
  model.material_names = {"fbtex_dummy"};
  model.textures = true;
  model.texture_names = {"dummy"};
  model.tex_gen = {0, 0, 30};
  model.tex_matrix_mode = 3;
  // a 0, b the texture, c the material's colour, d 0: texture x colour.
  model.tev_stage[1] = 15;
  model.tev_stage[2] = 8;
  model.tev_stage[3] = 10;
  model.tev_stage[4] = 15;
  model.material_colour = 0x80FF80FFu;
  model.cull_mode = 0;
  return model.build();
}

class CaveWaterRun : public test_support::GameRunTest {
 protected:
  CaveWaterRun() : GameRunTest("cave-water-e2e") {}
  void SetUp() override {
    const std::string waterArchive = "/user/Arvell/map/waterbox.szs";
    const std::string arc = "/user/Jossi/mapunits/arc/";
    const std::vector<std::string> replaced = {waterArchive, arc + "room_a/arc.szs", arc + "room_a/texts.szs",
                                               arc + "room_b/arc.szs", arc + "room_b/texts.szs"};
    test_support::DiscImageBuilder builder = test_support::boot_disc_builder(replaced);
    test_support::RarcWriter water("water");
    water.add("100x100/mizu100x100.bmd", waterModel());
    water.add("100x100/mizu100x100.btk", test_support::sample_animation("btp1"));
    builder.add_file(waterArchive, water.build());
    // room_a is 2 x 2 cells (340 across), room_b 2 x 3.
    const std::string waterA = test_support::waterbox_text({{{-170.0f, -100.0f, -170.0f}, {0.0f, 10.0f, 170.0f}}});
    const std::string waterB = test_support::waterbox_text({{{-170.0f, -100.0f, -255.0f}, {0.0f, 10.0f, 255.0f}}});
    for (auto& [path, bytes] : test_support::map_unit_files(test_support::synthetic_map_units(), "units.txt", {},
                                                            {{"room_a", waterA}, {"room_b", waterB}})) {
      if (path == arc + "room_a/texts.szs" || path == arc + "room_b/texts.szs") {
        builder.add_file(path, std::move(bytes));
      }
    }
    builder.add_file(arc + "room_a/arc.szs",
                     test_support::RarcWriter("arc").add("view.bmd", floorModel(170.0f, 170.0f, kOrange)).build());
    builder.add_file(arc + "room_b/arc.szs",
                     test_support::RarcWriter("arc").add("view.bmd", floorModel(170.0f, 255.0f, kBlue)).build());
    writeDisc(builder);
  }
  // The challenge's pads: none pressed, the captain stands at his start.
  static std::vector<std::uint8_t> padScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    for (unsigned t = 0; t < kTicks; ++t) b.add_record(std::array<std::uint8_t, 48>{});
    return b.build();
  }
};

// The "water tick" lines' fields.
struct WaterLine {
  unsigned tick = 0;
  int boxes = 0;
  unsigned drawn = 0;
  unsigned copied = 0;
};

std::vector<WaterLine> waterLines(const std::string& out) {
  std::vector<WaterLine> lines;
  for (const std::string& text : test_support::trace_lines(out, "water tick ")) {
    WaterLine line;
    EXPECT_EQ(std::sscanf(text.c_str(), "water tick %u boxes %d drawn %u copied %u", &line.tick, &line.boxes,
                          &line.drawn, &line.copied),
              4)
        << text;
    lines.push_back(line);
  }
  return lines;
}

TEST_F(CaveWaterRun, EveryTickOfTheFloorEntersItsWaterWithTheCopyAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "cave-water.iso", "cave-water-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 200u) << tail(recorded.out);
  // From the floor's first world tick to the end, every tick tells of the
  // floor's water: one box for each of its three rooms, each entered for
  // drawing with the frame copy pointed at.
  const std::vector<std::string> waterText = test_support::trace_lines(recorded.out, "water tick ");
  const std::vector<WaterLine> water = waterLines(recorded.out);
  ASSERT_EQ(water.size(), lines.size()) << tail(recorded.out);
  EXPECT_EQ(water.front().tick, test_support::trace_tick(lines.front()));
  for (const WaterLine& line : water) {
    EXPECT_EQ(line.boxes, 3) << "tick " << line.tick;
    EXPECT_EQ(line.drawn, 3u) << "tick " << line.tick;
    EXPECT_EQ(line.copied, 3u) << "tick " << line.tick;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "23830864a0e55ae0 x236") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::trace_lines(again.out, "water tick "), waterText) << log;
  }
}

class CaveWaterWindowRun : public CaveWaterRun {};

TEST_F(CaveWaterWindowRun, TheWaterShowsTheFloorBelowItTintedTickForTickAsHeadless) {
  const char* asked = std::getenv("QUISTAL_WINDOW_RUNS");
  if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) {
    GTEST_SKIP() << "set QUISTAL_WINDOW_RUNS=1 to run it";
  }
  const std::string pads = (scratch_.path() / "pads.qsnl").string();
  test_support::keep_run_artifacts(disc_, padScript(), pads, "cave-water-window.iso", "cave-water-window-pads.qsnl");
  const std::vector<std::string> headless = test_support::run_traced(QUISTAL_EXE, disc_, pads, kTicks, scratch_.path());
  if (HasFatalFailure()) return;
  test_support::WindowRunSeen seen;
  seen.hold_tick = kHeldTick;
  const std::optional<std::vector<std::string>> windowed = test_support::run_traced_in_window(
      QUISTAL_EXE, disc_, pads, kTicks, scratch_.path(),
      {"--play", "--cvar", "interface.presetChosen=true", "--cvar", "video.windowWidth=" + std::to_string(kScreenWidth),
       "--cvar", "video.windowHeight=" + std::to_string(kScreenHeight)},
      kScreenWidth, kScreenHeight, &seen);
  ASSERT_TRUE(windowed.has_value()) << "no virtual display (Xvfb) for the window's run";
  EXPECT_TRUE(*windowed == headless) << "a window traces as headless";

  // Every tick of the floor draws its three boxes, each with the copy.
  const std::vector<WaterLine> water = waterLines(seen.out);
  ASSERT_GE(water.size(), 200u) << test_support::text_tail(seen.out);
  for (const WaterLine& line : water) {
    EXPECT_EQ(line.boxes, 3) << "tick " << line.tick;
    EXPECT_EQ(line.drawn, 3u) << "tick " << line.tick;
    EXPECT_EQ(line.copied, 3u) << "tick " << line.tick;
  }

  ASSERT_EQ(seen.held.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight)) << "no held picture";
  const auto artefact = test_support::artifact_path("cave_water.png");
  EXPECT_TRUE(vesper::test::write_png(artefact, seen.held, kScreenWidth, kScreenHeight)) << artefact;
  const auto at = [&](int x, int y) { return seen.held[static_cast<std::size_t>(y * kScreenWidth + x)]; };
  // Rows of the held frame: the dry floor beyond the water (y 230, from
  // the screen's top at 0) and the water before it (y 400), at the left,
  // the middle and the right. Through the water the floor keeps its green
  // and loses half its red and blue: 20 less red and 100 less blue than
  // the dry floor above it (without the copy the water would show the
  // dummy's white and black stripes tinted, without the water the floor
  // would be blue there too).
  for (const int x : {80, 320, 560}) {
    const Rgb dry = at(x, 230);
    const Rgb wet = at(x, 400);
    EXPECT_TRUE(test_support::colours_near(dry, kBlue, 12)) << x << ": " << test_support::colour_text(dry);
    EXPECT_TRUE(test_support::colours_near(wet, kTeal, 12)) << x << ": " << test_support::colour_text(wet);
    EXPECT_NEAR(wet.r - dry.r, -20, 12) << x;
    EXPECT_NEAR(wet.g - dry.g, 0, 12) << x;
    EXPECT_NEAR(wet.b - dry.b, -100, 12) << x;
  }
  // The two areas are large: a fifth of the frame each at least.
  std::size_t blue = 0;
  std::size_t teal = 0;
  for (const Rgb& p : seen.held) {
    blue += test_support::colours_near(p, kBlue, 12) ? 1 : 0;
    teal += test_support::colours_near(p, kTeal, 12) ? 1 : 0;
  }
  EXPECT_GT(blue, seen.held.size() / 5);
  EXPECT_GT(teal, seen.held.size() / 5);
}

}  // namespace
