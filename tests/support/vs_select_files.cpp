/*
 * Builds the two archives of the versus stage select in memory, from generated layouts, animations
 * and plain coloured textures. Small functions return lists of HudNode, hud_layout turns these
 * into layout bytes, and each archive function collects names with bytes before adding them to a
 * RarcWriter. Collecting first is what lets the caller drop one file by name; the animated texts,
 * the shared colour textures and the digits are added afterwards and cannot be dropped. The
 * numbers in the node names and texture names are generated by the same helper, so a change to a
 * pattern touches a whole series. No state is kept between calls.
 */
#include "support/vs_select_files.h"

#include <cstdio>
#include <iterator>

#include "support/delvane_files.h"
#include "support/hud_files.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/title_screen_files.h"

namespace test_support {
namespace {

// The format must take a string and then an int. "Nrp_" with 3 and "%s%02d" gives "Nrp_03", while
// the default turns "Pliswin" and 3 into "Pliswin3". Results longer than 47 characters are cut.
std::string numbered(const char* prefix, int n, const char* format = "%s%d") {
  char text[48];
  std::snprintf(text, sizeof text, format, prefix, n);
  return text;
}

// Starts from the single nodes and appends the regular series: portraits, gauges, gauge marks and
// captain marks. Side 0 is laid out on the left and side 1 on the right throughout.
std::vector<HudNode> mainNodes() {
  std::vector<HudNode> nodes = {
      {"Nmain", 0, 0, 640, 480},
      {"Ncourse", 200, 120, 240, 30, -1, 1},
      {"Tbmenu11", 0, 0, 240, 30, -1, 2, 0, true, "c"},
      {"PICT_075", 480, 300, 120, 120, kGrey, 1},
      {"Tbmenu3", 40, 440, 100, 20, -1, 1, 0, true, "3"},
      {"Tbmenu4", 160, 440, 100, 20, -1, 1, 0, true, "4"},
      {"Tbmenu5", 280, 440, 100, 20, -1, 1, 0, true, "5"},
      {"Nlist", 115, 170, 355, 250, -1, 1},
      {"Pspot0", 260, 200, 120, 120, kYellow, 1},
      {"Nstartuf", 20, 20, 40, 40, -1, 1},
      {"ota3dl", 480, 180, 20, 20, -1, 1},
      {"Nvesk", 20, 60, 80, 30, -1, 1},
      {"Nbrevoe", 540, 60, 80, 30, -1, 1},
      {"Pbrligh2", 0, 0, 60, 60, kRed, 1},
      {"Pbrligh", 0, 0, 60, 60, kBlue, 1},
  };
  const char* const portraits[2][6] = {{"Pvebody0", "Pvebody1", "Pvebody2", "Ph_ve", "Pbve0", "Pbve1"},
                                       {"Pbrbody0", "Pbrbody1", "Pbrbody2", "Ph_br", "Pbbr0", "Pbbr1"}};
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 6; ++k) {
      // The sides mirror each other: the left pieces step right from 20 to 70, the right ones step
      // left from 560 to 510.
      nodes.push_back({portraits[side][k], side == 0 ? 20.0f + 10 * k : 560.0f - 10 * k, 100, 40, 40, kWhite, 1});
    }
  }
  // Gauges: side 1 at the lower left, side 2 at the lower right; the
  // cell's three pieces side by side.
  const char* const gauges[2][3] = {{"Prp_l_00", "Prp_r_00", "Prp_f_00"}, {"Pbp_l_00", "Pbp_r_00", "Pbp_f_00"}};
  for (int side = 0; side < 2; ++side) {
    const float x = side == 0 ? 40.0f : 440.0f;
    nodes.push_back({gauges[side][0], x, 380, 6, 20, kRed, 1});
    nodes.push_back({gauges[side][1], x + 6, 380, 6, 20, kGreen, 1});
    // The third piece overlaps the other two: it spans x + 2 to x + 10 within the 12 units they
    // cover together.
    nodes.push_back({gauges[side][2], x + 2, 384, 8, 8, kBlue, 1});
    for (int cell = 0; cell < 10; ++cell) {
      // The layout's own cells, one of each side missing.
      if (cell == 9) continue;
      // Cells are 12.5 apart for a width of 12, leaving a narrow gap. The last one present, number
      // 8, starts 100 to the right of the first.
      nodes.push_back({numbered(side == 0 ? "Nrp_" : "Nbp_", cell, "%s%02d"), x + 12.5f * cell, 350, 12, 20, -1, 1});
    }
  }
  for (const char* tag : {"Prp_f_r", "Prp_f_l", "Prp_f_r1", "Prp_f_l1"}) {
    // For the seven-letter tags index 7 is the terminating zero, so the test is valid and simply
    // false. "Prp_f_r1" lands at 500 + 20 = 520 and "Prp_f_l" at 100.
    const bool second = tag[7] == '1';
    const bool right = tag[6] == 'r';
    nodes.push_back({tag, (second ? 500.0f : 100.0f) + (right ? 20.0f : 0.0f), 340, 16, 24, kWhite, 1});
  }
  for (const char* tag : {"Pves_r", "Pves_l", "Pves_c", "Pbrevo_r", "Pbrevo_l", "Pbrevo_c"}) {
    const bool second = tag[1] == 'b';
    // The tags differ in length, so the side letter is taken from the end. Left, centre and right
    // sit at 0, 10 and 20 from the base, which puts "Pbrevo_c" at 570.
    const char last = tag[std::char_traits<char>::length(tag) - 1];
    const float x = (second ? 560.0f : 40.0f) + (last == 'r' ? 20.0f : last == 'c' ? 10.0f : 0.0f);
    nodes.push_back({tag, x, 30, 16, 24, kWhite, 1});
  }
  return nodes;
}

// Five rows, 90 apart from y 60 to 420. The negative offsets are half the sizes, so the window of
// 300 x 80 and the picture of 280 x 70 are both centred on the same point.
std::vector<HudNode> listNodes() {
  std::vector<HudNode> nodes = {{"Nlistsc", 0, 0, 640, 480}};
  for (int i = 0; i < 5; ++i) {
    nodes.push_back({numbered("Tmenu", i, "%s%02d"), 292, 60 + 90.0f * i, 10, 10, -1, 1});
    nodes.push_back({numbered("Pliswin", i), -150, -40, 300, 80, kGrey, 2});
    nodes.push_back({numbered("Plistim", i), -140, -35, 280, 70, kWhite, 2});
  }
  return nodes;
}

std::vector<HudNode> ruleNodes() {
  std::vector<HudNode> nodes = {
      {"Nrule", 100, 80, 440, 320},
      {"Trule_11", 20, 10, 200, 20, -1, 1, 0, true, "t"},
      {"Trule_m6", 240, 10, 180, 20, -1, 1, 0, true, "m"},
      {"Nyaji00", 10, 290, 20, 20, -1, 1},
      {"Nyaji01", 410, 290, 20, 20, -1, 1},
      {"Nmg0", 0, 40, 440, 240, -1, 1},
  };
  // Each of the six lines has two texts; the second lies 2 units right and down of the first.
  for (int l = 0; l < 6; ++l) {
    nodes.push_back({numbered("T0mg", l, "%s%02d"), 60, 40.0f * l, 360, 30, -1, 2, 0, true, "l"});
    nodes.push_back({numbered("T0mgs", l, "%s%02d"), 62, 40.0f * l + 2, 360, 30, -1, 2, 0, true, "s"});
    nodes.push_back({numbered("P0icon", l, "%s%02d"), 10, 40.0f * l, 30, 30, kWhite, 2});
  }
  return nodes;
}

// Two rows of six icons. Since 6 * page drops out of the remainder, both pages use textures 0 to 5
// in the same order.
std::vector<HudNode> iconNodes() {
  std::vector<HudNode> nodes = {{"Nicons", 0, 0, 640, 480}};
  for (int page = 0; page < 2; ++page) {
    for (int k = 0; k < 6; ++k) {
      nodes.push_back({numbered(page == 0 ? "P0icon" : "P1icon", k, "%s%02d"), 30.0f * k, 30.0f * page, 24, 24,
                       (page * 6 + k) % 6, 1});
    }
  }
  return nodes;
}

std::vector<HudNode> podNodes(int colour) {
  return {{"Npod", 0, 0, 640, 480}, {"Nyonyon", 300, 220, 40, 40, -1, 1}, {"Ppodbody", 0, 0, 40, 40, colour, 2}};
}

// Names and colours are matched by index, so both arrays have to stay in the same order and
// kHudColours at least as long.
void addColourTextures(RarcWriter& archive) {
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    archive.add(std::string("timg/") + kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
}

}  // namespace

// Distinct for each stage because all three parts move with it: stage 0 is 0x14C828FF and stage 9
// is 0xC84182FF. Over that range each part fits its byte. The casts come before the shifts, as a
// red of 200 shifted by 24 would overflow a signed int.
uint32_t vs_stage_colour(int stage) {
  return 0x000000FFu | static_cast<uint32_t>(20 + 20 * stage) << 24 | static_cast<uint32_t>(200 - 15 * stage) << 16 |
         static_cast<uint32_t>(40 + 10 * stage) << 8;
}

// Side sets red against blue and expression sets green, so each of the ten is unique: side 0
// starts at 0xE6281EFF and side 1 at 0x1E28E6FF. Green reaches 200 at expression 4.
uint32_t vs_portrait_colour(int side, int expression) {
  return 0x000000FFu | static_cast<uint32_t>(side == 0 ? 230 : 30) << 24 |
         static_cast<uint32_t>(40 + 40 * expression) << 16 | static_cast<uint32_t>(side == 0 ? 30 : 230) << 8;
}

// The name in `without` has to match an entry of the list exactly, folder included, as in
// "timg/navi_l.bti". A name that matches nothing leaves the archive complete.
std::vector<uint8_t> vs_select_archive(const std::string& without) {
  RarcWriter archive("res_vsSelect");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"vs_select_main.blo", hud_layout(mainNodes())},
      {"vs_select_main.btk", sample_animation("btk1", 30)},
      {"vs_select_main_02.btk", sample_animation("btk1", 30)},
      {"vs_select_list.blo", hud_layout(listNodes())},
      {"vs_select_bg.blo", hud_layout({{"Nbg", 0, 0, 640, 480}, {"Pbg", 0, 0, 640, 480, kGrey, 1}})},
      {"vs_select_bg.btk", sample_animation("btk1", 30)},
      {"vs_select_fire.blo", hud_layout({{"Nfire", 0, 0, 640, 480}, {"Pfire", 0, 400, 640, 80, kYellow, 1}})},
      {"vs_select_fire.btk", sample_animation("btk1", 30)},
      {"vs_select_fire_02.btk", sample_animation("btk1", 30)},
      {"red_pod.blo", hud_layout(podNodes(kRed))},
      {"red_pod.bck", sample_animation("bck1", 30)},
      {"red_pod.btp", sample_animation("btp1", 30)},
      {"blue_pod.blo", hud_layout(podNodes(kBlue))},
      {"blue_pod.bck", sample_animation("bck1", 30)},
      {"blue_pod.btp", sample_animation("btp1", 30)},
      {"vs_main_rule_window.blo", hud_layout(ruleNodes())},
      {"vs_main_rule_window.btk", sample_animation("btk1", 30)},
      {"tga_3d_anim_otah_32.blo", hud_layout({{"ota3ds", 0, 0, 20, 20, -1, 0}})},
      {"tga_3d_anim_otah_32.btp", sample_animation("btp1", 41)},
      {"info_window.blo", hud_layout(delvane_nodes("info_window.blo"))},
      {"timg/tobbo_icon.bti", timg(6, 8, 8, 0x20E0E0FF)},
      {"timg/hz_kagerourr.bti", timg(6, 8, 8, 0x808080FF)},
      {"timg/navi_l.bti", timg(6, 8, 8, 0xFFFFFFFF)},
  };
  // Adds the numbered window animations "_02" to "_12"; the one without a number is in the list
  // above.
  for (int k = 2; k <= 12; ++k) files.push_back({numbered("vs_main_rule_window_", k, "%s%02d.btk"), sample_animation("btk1", 30)});
  for (const auto& [name, bytes] : files) {
    if (name != without) archive.add(name, bytes);
  }
  // The end window's animated texts (the select tests run without the
  // message system).
  for (auto& [name, bytes] : anim_text_files(false)) archive.add(name, bytes);
  addColourTextures(archive);
  for (int g = 0; g < 10; ++g) archive.add("timg/" + std::to_string(g) + "_32.bti", timg(6, 8, 8, digit_colour(g)));
  // The letter follows the ten digits and takes the colour after theirs, index 10.
  archive.add("timg/h_32.bti", timg(6, 8, 8, digit_colour(10)));
  return archive.build();
}

std::vector<uint8_t> vs_select_texture_archive(const std::string& without) {
  RarcWriter archive("res_vsSelectTexture");
  // The position in this array is the stage number passed to vs_stage_colour, so reordering it
  // changes which picture has which colour.
  const char* const stages[10] = {"otegaru", "ujyaujya", "hirobiro", "karakuchi", "semai",
                                  "hiyahiya", "nobinobi", "kakukaku", "meiro", "tile"};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"vs_slot_texture.blo", hud_layout(iconNodes())}};
  for (int i = 0; i < 10; ++i) files.push_back({std::string("timg/") + stages[i] + ".bti", timg(6, 16, 16, vs_stage_colour(i))});
  for (int e = 0; e < 5; ++e) {
    // File numbers start at 1 and have three digits, while expressions start at 0: expression 0 of
    // side 0 is "timg/vesk001.bti".
    files.push_back({numbered("timg/vesk", e + 1, "%s%03d.bti"), timg(6, 8, 8, vs_portrait_colour(0, e))});
    files.push_back({numbered("timg/brevo", e + 1, "%s%03d.bti"), timg(6, 8, 8, vs_portrait_colour(1, e))});
  }
  for (const auto& [name, bytes] : files) {
    if (name != without) archive.add(name, bytes);
  }
  // The end window's animated texts (the select tests run without the
  // message system).
  for (auto& [name, bytes] : anim_text_files(false)) archive.add(name, bytes);
  addColourTextures(archive);
  return archive.build();
}

// Both archives get the same name to leave out; one that does not list it is built whole.
std::vector<std::pair<std::string, std::vector<uint8_t>>> vs_select_files(const std::string& without) {
  return {{"/new_screen/eng/res_vsSelect.szs", vs_select_archive(without)},
          {"/new_screen/eng/res_vsSelectTexture.szs", vs_select_texture_archive(without)}};
}

}  // namespace test_support
