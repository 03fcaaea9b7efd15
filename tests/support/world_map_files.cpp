// The world map's test archive.
#include "support/world_map_files.h"

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/screen_archive.h"

namespace test_support {

namespace {

// Land, light, point and waypoint panes are all placed from these centres, so moving an entry
// moves the four together.
constexpr WorldMapSpot kPoints[4] = {{150, 360}, {470, 330}, {190, 170}, {500, 130}};

// Holds for 0 to 9 only: 10 would give ':', the character after '9'.
std::string digit(int i) { return std::string(1, static_cast<char>('0' + i)); }

// A transform animation that keeps its pane as the layout has it.
std::vector<uint8_t> still_transform(uint16_t frames) {
  // One joint with nine channels. Each channel has a single key at index 0 of its table, so it
  // stays constant whatever the frame.
  AnimBlock b("ANK1");
  BeWriter joint;
  for (int axis = 0; axis < 3; ++axis) {
    joint.u16(1).u16(0).u16(0);  // scale
    joint.u16(1).u16(0).u16(0);  // rotation
    joint.u16(1).u16(0).u16(0);  // translation
  }
  // The ones at 14, 16 and 18 count the entries of the scale, rotation and translation tables
  // below and have to change with them; `frames` sets only the length.
  b.u8(8, 2).u8(9, 0).u16(10, frames).u16(12, 1).u16(14, 1).u16(16, 1).u16(18, 1);
  // Scale 1, rotation 0 and translation 0, shared by all three axes.
  b.table(20, joint).table(24, f32s({1.0f})).table(28, s16s({0})).table(32, f32s({0.0f}));
  return anim_file("bck1", {b.finish()});
}

}  // namespace

// The index is not checked: `course` must be 0 to 3, here and in the two functions below.
WorldMapSpot world_map_point(int course) { return kPoints[course]; }
// 40 units above the point on screen, as y grows downwards: course 0 has its point at (150, 360)
// and its waypoint at (150, 320).
WorldMapSpot world_map_waypoint(int course) { return {kPoints[course].x, kPoints[course].y - 40}; }

uint64_t world_map_user(int course) {
  // Three ASCII characters packed with the first one highest: 0x30, 0x38, 0x30 reads "080". Course
  // 3 has 0, no number.
  static const uint64_t users[4] = {0x303830, 0x313030, 0x303630, 0};
  return users[course];
}

// The list is the pane tree in drawing order: the number after the colour is the depth, and a pane
// of depth 2 belongs to the last pane of depth 1 before it. Moving a push_back can therefore
// change a pane's parent.
std::vector<HudNode> world_map_nodes() {
  std::vector<HudNode> nodes = {{"ROOT", 0, 0, 640, 480}};
  // The land of the first pass: the ground, each course's land and light.
  nodes.push_back({"Ngrand00", 0, 0, 640, 480, kGreen, 1});
  nodes.push_back({"Ngrand0", 0, 0, 640, 480, -1, 1});
  for (int i = 0; i < 4; ++i) {
    // Half the size is taken off to centre the pane: course 0's land runs from (90, 320) to (210,
    // 400).
    nodes.push_back({"Pland" + digit(i), kPoints[i].x - 60, kPoints[i].y - 40, 120, 80, kGrey, 2});
  }
  nodes.push_back({"Ngrand1", 0, 0, 640, 480, -1, 1});
  for (int i = 0; i < 4; ++i) {
    nodes.push_back({"Plight" + digit(i), kPoints[i].x - 30, kPoints[i].y - 30, 60, 60, kYellow, 2});
  }
  nodes.push_back({"Ngrand2", 0, 0, 640, 480, -1, 1});
  nodes.push_back({"light01", 600, 20, 10, 10, -1, 2});
  nodes.push_back({"Ngrand3", 0, 0, 640, 480, -1, 1});
  nodes.push_back({"star", 40, 30, 10, 10, -1, 2});
  nodes.push_back({"Npoint", 0, 0, 640, 480, -1, 1});
  for (int i = 0; i < 4; ++i) {
    nodes.push_back({"Npoint" + digit(i), kPoints[i].x - 8, kPoints[i].y - 8, 16, 16, kWhite, 2, 0, true, {},
                     world_map_user(i)});
  }
  for (int i = 0; i < 4; ++i) {
    const WorldMapSpot w = world_map_waypoint(i);
    // Depth 1 ends the 'Npoint' group, so waypoints hang from the root. Each repeats its point's
    // user number, which is what pairs the two.
    nodes.push_back({"Nwait" + digit(i), w.x - 4, w.y - 4, 8, 8, kWhite, 1, 0, true, {}, world_map_user(i)});
  }
  nodes.push_back({"Nhapa", 0, 440, 640, 40, kGrey, 1});
  return nodes;
}

// Both icon sets have the same pane names and places; only the ship's colour tells the golden one
// apart.
std::vector<HudNode> world_map_icon_nodes(bool golden) {
  return {{"ROOT", 0, 0, 640, 480},
          {"NROCKET", 300, 200, 32, 48, golden ? kYellow : kWhite, 1},
          {"Procket", 8, 40, 16, 8, kRed, 2},
          {"NRED", 300, 260, 16, 16, kRed, 1},
          {"NYELLOW", 320, 260, 16, 16, kYellow, 1},
          {"NBLUE", 340, 260, 16, 16, kBlue, 1}};
}

std::vector<HudNode> world_map_info_nodes() {
  std::vector<HudNode> nodes = {{"ROOT", 0, 0, 640, 480}};
  // Adds a two-digit counter to the last group opened. Stem "P0_c_0" at x 220 gives "P0_c_01" at
  // 234 and "P0_c_02" at 220, so suffix 1 is the right-hand digit.
  auto digits = [&](const std::string& stem, float x, float y, int depth) {
    nodes.push_back({stem + "1", x + 14, y, 12, 16, kWhite, depth});
    nodes.push_back({stem + "2", x, y, 12, 16, kWhite, depth});
  };
  // The spelling differs between rows, so these names can't be built from the row number.
  const char* const sra[4] = {"P0_sra", "P1_sura", "P2_sura", "P3_sra"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = digit(i);
    // Rows start at 200, 240, 280 and 320; being 30 high, they leave gaps of 10.
    const float y = 200.0f + 40.0f * i;
    nodes.push_back({"Ncave" + n, 100, y, 400, 30, -1, 1});
    nodes.push_back({"Pcave_0" + n, 0, 0, 200, 24, -1, 2, 0, true, "cave"});
    digits("P" + n + "_c_0", 220, 4, 2);
    nodes.push_back({sra[i], 250, 4, 8, 16, kWhite, 2});
    digits("P" + n + "_p_0", 262, 4, 2);
    nodes.push_back({"Nca_fl" + n, 300, 4, 16, 16, kWhite, 2});
  }
  nodes.push_back({"Pc_name", 100, 100, 300, 30, -1, 1, 0, true, "name"});
  nodes.push_back({"Ngrand", 100, 140, 400, 40, -1, 1});
  nodes.push_back({"PICT_045", 0, 0, 100, 24, -1, 2, 0, true, "course"});
  digits("Pg_c_0", 120, 4, 2);
  nodes.push_back({"Pg_sra", 150, 4, 8, 16, kWhite, 2});
  digits("Pg_p_0", 162, 4, 2);
  nodes.push_back({"Ngr_fl0", 200, 4, 16, 16, kWhite, 2});
  nodes.push_back({"Nfinal_f", 400, 20, 200, 30, -1, 1});
  for (int i = 1; i <= 5; ++i) {
    // Numbered from right to left: 'Ppoko01' is at x 144 and 'Ppoko05' at 80.
    nodes.push_back({"Ppoko0" + std::to_string(i), 160.0f - 16.0f * i, 4, 14, 18, kWhite, 2});
  }
  nodes.push_back({"Ncomp_f", 400, 60, 200, 30, -1, 1});
  nodes.push_back({"Pcomp00", 150, 4, 14, 18, kWhite, 2});
  nodes.push_back({"Pcomp02", 134, 4, 14, 18, kWhite, 2});
  nodes.push_back({"Pday_r", 40, 40, 12, 16, kWhite, 1});
  nodes.push_back({"Pday_l", 26, 40, 12, 16, kWhite, 1});
  nodes.push_back({"Pday_c", 33, 40, 12, 16, kWhite, 1});
  nodes.push_back({"Nwinl", 20, 400, 60, 40, -1, 1});
  nodes.push_back({"T_new_l", 0, 0, 60, 20, kRed, 2});
  nodes.push_back({"Nwinr", 560, 400, 60, 40, -1, 1});
  nodes.push_back({"T_new_r", 0, 0, 60, 20, kRed, 2});
  nodes.push_back({"Ntbl", 20, 440, 40, 20, kWhite, 1});
  nodes.push_back({"Ntbr", 580, 440, 40, 20, kWhite, 1});
  return nodes;
}

std::vector<uint8_t> world_map_archive(const std::string& without) {
  ScreenArchive w(without, {});
  w.add("world_map_varnholt.blo", "world_map_varnholt.blo", hud_layout(world_map_nodes()));
  // The length comes from the header's constant, so a test that counts the reveal's frames stays
  // in step with the file.
  w.add("world_map_varnholt.bck", "world_map_varnholt.bck", still_transform(kWorldMapRevealFrames));
  w.add("world_map_varnholt.bpk", "world_map_varnholt.bpk", sample_animation("bpk1", 40));
  w.add("world_map_varnholt.btk", "world_map_varnholt.btk", sample_animation("btk1", 60));
  w.add("world_map_varnholt_02.btk", "world_map_varnholt_02.btk", sample_animation("btk1", 80));
  // The plain and the golden icons get the same three kinds of file, under names that differ only
  // in the base.
  for (bool golden : {false, true}) {
    const std::string base = golden ? "worldmap_gicon" : "worldmap_icon";
    w.add(base + ".blo", base + ".blo", hud_layout(world_map_icon_nodes(golden)));
    w.add(base + ".bck", base + ".bck", still_transform(30));
    w.add(base + ".btp", base + ".btp", sample_animation("btp1", 30));
  }
  w.add("world_map_info.blo", "world_map_info.blo", hud_layout(world_map_info_nodes()));
  for (const char* name : {"world_map_info.btk", "world_map_info_02.btk", "world_map_info_03.btk"}) {
    w.add(name, name, sample_animation("btk1", 50));
  }
  w.addColoursAndDigits();
  return w.build();
}

std::pair<std::string, std::vector<uint8_t>> world_map_disc_file() {
  return {"/new_screen/eng/worldmap.szs", world_map_archive()};
}

}  // namespace test_support
