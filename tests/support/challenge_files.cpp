/*
 * Builds the archives of the challenge select and result screens in memory, with layouts made from
 * pane tables, sample animations and small single-colour textures. Each archive function collects
 * name and bytes pairs, addAll writes them except the one the caller wants missing, addCommon
 * appends what both screens share, and build packs the result. The pane tables are partly written
 * out and partly computed, since grids, counters and icon rows follow regular steps. No state is
 * kept between calls, so the same arguments describe the same contents.
 */
#include "support/challenge_files.h"

#include <cstdio>

#include "support/delvane_files.h"
#include "support/hud_files.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/title_screen_files.h"

namespace test_support {
namespace {

// The default format pads to two digits, so ("Pana", 7) gives "Pana07", while "%s%d" gives
// "Tyel1". A replacement format must take a string and then an int; text beyond 47 characters is
// cut.
std::string numbered(const char* prefix, int n, const char* format = "%s%02d") {
  char text[48];
  std::snprintf(text, sizeof text, format, prefix, n);
  return text;
}

// Both the select and the result layout take these panes, Nhl_00 to Nhl_14, spread from x 30 to x
// 590.
void addShimmerPanes(std::vector<HudNode>& nodes) {
  for (int i = 0; i < 15; ++i) nodes.push_back({numbered("Nhl_", i), 30.0f + 40 * i, 20, 10, 10, -1, 1});
}

std::vector<HudNode> selectNodes() {
  std::vector<HudNode> nodes = {
      {"Nroot", 0, 0, 640, 480},
      {"Tmapti3", 320, 70, 240, 30, -1, 1, 0, true, "m"},
      {"Peffect", 0, 0, 16, 16, kWhite, 1, 0, false},
  };
  // The tiles: five columns, six rows; the holes of every row after the
  // first run backwards.
  for (int i = 0; i < 30; ++i) {
    // Tile 7 falls in column 2 of row 1, at x 180 and y 175.
    const float x = 40.0f + 70.0f * static_cast<float>(i % 5), y = 120.0f + 55.0f * static_cast<float>(i / 5);
    nodes.push_back({numbered("Pana", i), x, y + 30, 40, 10, kGrey, 1});
    // The selection pane is 50 square around the 40 square tile, so it shows 5 on each side.
    nodes.push_back({numbered("Pselec", i), x - 5, y - 5, 50, 50, kYellow, 1});
    nodes.push_back({numbered("Pfl", i), x, y, 40, 40, kWhite, 1});
  }
  // The seed packets by colour, left packet, right packet, flower.
  const char* const showers[5][3] = {{"Pr_pk_l", "Pr_pk_r", "Pr_fw"},
                                     {"Py_pk_l", "Py_pk_r", "Py_fw"},
                                     {"Pb_pk_l", "Pb_pk_r", "Pb_fw"},
                                     {"Pw_pk_r", "PICT_020", "Pw_fw"},
                                     {"Pbl_pk_l", "Pbl_pk_r", "Pbl_fw"}};
  // The fourth row breaks the naming pattern: "Pw_pk_r" is its left packet and "PICT_020" its
  // right one. The position in the row decides the place, not the suffix.
  for (int s = 0; s < 5; ++s) {
    const float x = 420.0f + 40.0f * static_cast<float>(s);
    nodes.push_back({showers[s][0], x, 400, 12, 16, kRed, 1});
    nodes.push_back({showers[s][1], x + 14, 400, 12, 16, kGreen, 1});
    nodes.push_back({showers[s][2], x + 4, 390, 8, 8, kBlue, 1});
  }
  // The spray gauges: bar and three icons each.
  const char* const gauges[2][4] = {{"PICT_013", "PICT_024", "PICT_022", "PICT_023"},
                                    {"PICT_007", "PICT_027", "PICT_025", "PICT_026"}};
  for (int g = 0; g < 2; ++g) {
    const float x = 420.0f + 100.0f * static_cast<float>(g);
    nodes.push_back({gauges[g][0], x, 300, 10, 60, kGreen, 1});
    // Entry 0 is the bar placed above, so the icons start at k = 1 and stand at y 300, 320 and
    // 340.
    for (int k = 1; k < 4; ++k) nodes.push_back({gauges[g][k], x + 20, 300 + 20.0f * static_cast<float>(k - 1), 12, 12, kWhite, 1});
  }
  // The info counters: the digit panes end in 1, 2, 3 ...
  struct Counter {
    const char* stem;
    int digits;
    float x, y;
  };
  const Counter counters[] = {{"Phs1p", 5, 420, 120}, {"Phs2p", 5, 420, 150}, {"Prp", 3, 420, 190},
                              {"Pyp", 3, 470, 190},   {"Pbp", 3, 520, 190},   {"Pwp", 3, 570, 190},
                              {"Pblp", 3, 420, 220},  {"Pekis_p", 2, 470, 220}, {"Pekis_r", 2, 520, 220},
                              {"Pfloor", 2, 570, 220}};
  for (const Counter& c : counters) {
    for (int d = 1; d <= c.digits; ++d) {
      // Digits are numbered from the right: Phs1p1 stands at x 468 and Phs1p5 at x 420. These
      // names take no zero padding, hence the explicit format.
      nodes.push_back({numbered(c.stem, d, "%s%d"), c.x + 12.0f * static_cast<float>(c.digits - d), c.y, 10, 14, kWhite, 1});
    }
  }
  addShimmerPanes(nodes);
  nodes.push_back({"Tyel2", 330, 72, 220, 24, -1, 1, 0, true, "n"});
  nodes.push_back({"Tyel1", 328, 70, 220, 24, -1, 1, 0, true, "n"});
  return nodes;
}

// The panes listed after Nwin fit within its 280 by 240 when measured from its corner; on the
// screen itself most would lie outside it. The yellow "_l" panes start 2 before their partner and
// are 4 larger, which leaves an even rim of 2 around it.
std::vector<HudNode> playModeNodes() {
  return {
      {"Nroot", 0, 0, 640, 480},
      {"Nwin", 180, 120, 280, 240, -1, 1},
      {"il00", 10, 60, 8, 8, kWhite, 2},
      {"ir00", 250, 60, 8, 8, kWhite, 2},
      {"il01", 10, 120, 8, 8, kWhite, 2},
      {"ir01", 250, 120, 8, 8, kWhite, 2},
      {"nu_01", 40, 50, 60, 30, kWhite, 2},
      {"nu_02", 40, 110, 60, 30, kWhite, 2},
      {"P1vesk", 120, 40, 40, 40, kRed, 2},
      {"P2vesk", 120, 100, 40, 40, kRed, 2},
      {"P2veskF", 170, 100, 40, 40, kRed, 2},
      {"Pbrevo", 210, 100, 40, 40, kBlue, 2},
      {"P1ves_l", 118, 38, 44, 44, kYellow, 2},
      {"P2ves_l", 118, 98, 44, 44, kYellow, 2},
      {"P2brevo_l", 208, 98, 44, 44, kYellow, 2},
      {"furiko00", 20, 10, 20, 20, -1, 2},
      {"h_00", 20, 190, 240, 20, -1, 2, 0, true, "h"},
      {"h_01", 100, 55, 100, 20, -1, 2, 0, true, "1"},
      {"h_02", 100, 115, 100, 20, -1, 2, 0, true, "2"},
      {"h_03", 20, 210, 240, 20, -1, 2, 0, true, "w"},
  };
}

// The tables below differ from the select's counters in one respect: the pane numbers are padded
// to two digits and need not start at 1.
std::vector<HudNode> resultNodes() {
  std::vector<HudNode> nodes = {
      {"Nroot", 0, 0, 640, 480},
      {"Peffect", 0, 0, 16, 16, kWhite, 1, 0, false},
      {"Peffect1", 380, 280, 240, 150, kGrey, 1, 0, false},
      {"Nabtn", 560, 430, 40, 30, kWhite, 1},
      {"NULL_001", 320, 240, 10, 10, -1, 1},
  };
  for (int i = 1; i <= 4; ++i) nodes.push_back({numbered("Tyel", i, "%s%d"), 40, 20.0f + 20 * i, 200, 18, -1, 1, 0, true, "t"});
  struct Row {
    const char* stem;
    int first, last;
    float x, y;
  };
  // Both ends are inclusive. Ppoko alone starts at 0, so it has five panes, 00 to 04.
  const Row rows[] = {{"Ppoko", 0, 4, 200, 160}, {"Pkase", 1, 4, 40, 240}, {"Ptuff", 1, 3, 240, 240},
                      {"Ptime", 1, 3, 430, 240}, {"P1st", 1, 5, 400, 300}, {"P2nd", 1, 5, 400, 340},
                      {"P3rd", 1, 5, 400, 380}};
  for (const Row& r : rows) {
    for (int d = r.first; d <= r.last; ++d) {
      // The highest number stands leftmost at the row's x: Ppoko04 is at 200 and Ppoko00 at 256.
      nodes.push_back({numbered(r.stem, d), r.x + 14.0f * static_cast<float>(r.last - d), r.y, 12, 16, kWhite, 1});
    }
  }
  const char* const walkers[3] = {"NRED", "NYELLOW", "NBLUE"};
  for (int w = 0; w < 3; ++w) nodes.push_back({walkers[w], 100.0f + 80 * w, 420, 30, 30, w + 1, 1});
  const char* const slots[5][2] = {{"PICT_044", "PICT_043"}, {"PICT_042", "PICT_041"}, {"PICT_019", "PICT_018"},
                                   {"PICT_048", "PICT_047"}, {"PICT_046", "PICT_045"}};
  // Each slot is a pair of 20 wide panes with a gap of 2. Slot 1 has them at x 90 and 112.
  for (int s = 0; s < 5; ++s) {
    nodes.push_back({slots[s][0], 40.0f + 50 * s, 100, 20, 20, kGreen, 1});
    nodes.push_back({slots[s][1], 62.0f + 50 * s, 100, 20, 20, kGreen, 1});
  }
  addShimmerPanes(nodes);
  // These four share one place, since here it matters only that they exist under their names.
  for (const char* tag : {"Pmsen003", "Pmsen004", "Pmsen007", "Pmsen009"}) nodes.push_back({tag, 10, 10, 8, 8, kWhite, 1});
  return nodes;
}

// The first ribbon group holds two texts side by side, at 0 and 135; the second holds one text
// over its full width of 400.
std::vector<HudNode> demoNodes() {
  return {
      {"Nroot", 0, 0, 640, 480},
      {"NULL_001", 320, 200, 10, 10, -1, 1},
      {"Nribons", 120, 180, 400, 60, -1, 1},
      {"Tribon00", 0, 0, 130, 40, -1, 2, 0, true, "r"},
      {"Tribon01", 135, 0, 130, 40, -1, 2, 0, true, "r"},
      {"Nribons2", 120, 250, 400, 60, -1, 1},
      {"Tribon02", 0, 0, 400, 40, -1, 2, 0, true, "r"},
  };
}

// Runs after addAll and takes no `without`, so the files added here cannot be left out by name.
void addCommon(RarcWriter& archive) {
  archive.add("info_window.blo", hud_layout(delvane_nodes("info_window.blo")));
  for (auto& [name, bytes] : anim_text_files(false)) archive.add(name, bytes);
  // Texture i takes colour i, so kHudColours needs an entry for each name in kHudTextures.
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    archive.add(std::string("timg/") + kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  // The files are named "0_32.bti" to "9_32.bti"; the "h" glyph below takes the next colour, 10.
  for (int g = 0; g < 10; ++g) archive.add("timg/" + std::to_string(g) + "_32.bti", timg(6, 8, 8, digit_colour(g)));
  archive.add("timg/h_32.bti", timg(6, 8, 8, digit_colour(10)));
}

// The comparison is exact and uses the full name within the archive, folder included, as in
// "timg/sphere.bti". A name that matches nothing leaves the list whole.
void addAll(RarcWriter& archive, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
            const std::string& without) {
  for (const auto& [name, bytes] : files) {
    if (name != without) archive.add(name, bytes);
  }
}

// The index is the same kind that challenge_tile_colour takes, so the two orders must stay
// together.
const char* const kTileTextures[4] = {"timg/flower_seed.bti", "timg/leaf_icon.bti", "timg/flower_icon.bti",
                                      "timg/flower_p_icon.bti"};

}  // namespace

uint32_t challenge_tile_colour(int kind) {
  static const uint32_t colours[4] = {0x806020FF, 0x20C040FF, 0xF04080FF, 0xC020F0FF};
  // The mask keeps the index within the table for any int: 4 gives entry 0 and -1 gives entry 3.
  return colours[kind & 3];
}

std::vector<uint8_t> challenge_select_archive(const std::string& without) {
  RarcWriter archive("res_challengeSelect");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"challengemodo_select.blo", hud_layout(selectNodes())},
      {"challengemodo_select.bck", sample_animation("bck1", 40)},
      {"challengemodo_select.bpk", sample_animation("bpk1", 40)},
      {"challengemodo_select.btk", sample_animation("btk1", 40)},
      {"challenge_modo_1p_2p.blo", hud_layout(playModeNodes())},
      {"challenge_rule_window.blo", hud_layout({{"Nrule", 0, 0, 640, 480}, {"Prule", 100, 80, 440, 320, kGrey, 1}})},
      {"challenge_rule_window.btk", sample_animation("btk1", 30)},
      {"timg/sphere.bti", timg(6, 16, 16, kChallengeSphereColour)},
  };
  // Together with the unnumbered file above this makes eight texture animations for the select,
  // and the next line makes five for the rules window.
  for (int k = 2; k <= 8; ++k) files.push_back({numbered("challengemodo_select_", k, "%s%02d.btk"), sample_animation("btk1", 40)});
  for (int k = 2; k <= 5; ++k) files.push_back({numbered("challenge_rule_window_", k, "%s%02d.btk"), sample_animation("btk1", 30)});
  for (int kind = 0; kind < 4; ++kind) files.push_back({kTileTextures[kind], timg(6, 8, 8, challenge_tile_colour(kind))});
  addAll(archive, files, without);
  addCommon(archive);
  return archive.build();
}

std::vector<uint8_t> challenge_result_archive(const std::string& without) {
  RarcWriter archive("res_challengeResult");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"challenge_modo_result.blo", hud_layout(resultNodes())},
      {"challenge_modo_result.bck", sample_animation("bck1", 130)},
      {"challenge_modo_result.bpk", sample_animation("bpk1", 40)},
      {"challenge_modo_result.btp", sample_animation("btp1", 40)},
      {"challenge_modo_result.brk", sample_animation("brk1", 40)},
      {"challenge_modo_result.btk", sample_animation("btk1", 40)},
      {"challenge_modo_result_02.btk", sample_animation("btk1", 40)},
      {"challenge_modo_result_03.btk", sample_animation("btk1", 40)},
      {"challenge_modo_result_demo.blo", hud_layout(demoNodes())},
      {"challenge_modo_result_demo.bck", sample_animation("bck1", 200)},
      {"challenge_modo_result_demo.bva", sample_animation("bva1", 60)},
  };
  // Starts at kind 1, so the result archive has no "timg/flower_seed.bti", unlike the select.
  for (int kind = 1; kind < 4; ++kind) files.push_back({kTileTextures[kind], timg(6, 8, 8, challenge_tile_colour(kind))});
  addAll(archive, files, without);
  addCommon(archive);
  return archive.build();
}

// The same name is withheld from both archives. "timg/leaf_icon.bti" is in each and so goes
// missing twice, while a layout's name affects one.
std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_files(const std::string& without) {
  return {{"/new_screen/eng/res_challengeSelect.szs", challenge_select_archive(without)},
          {"/new_screen/eng/res_challengeResult.szs", challenge_result_archive(without)}};
}

}  // namespace test_support
