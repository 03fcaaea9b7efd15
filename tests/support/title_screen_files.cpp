// The title, prompt and banner screens' test files.
#include "support/title_screen_files.h"

#include <cstdio>

#include "support/hud_files.h"
#include "support/layout_writer.h"
#include "support/message_writers.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace test_support {

// The width repeats every five letters: A is 14, B 16, up to E at 22, then F is 14 again. It holds
// for capitals only, as a character below 'A' makes the remainder negative. Every letter stays
// wider than "err" (12) and the space and hyphen panes (10), so a measured width tells them apart.
float title_letter_width(char c) { return 14.0f + 2.0f * static_cast<float>((c - 'A') % 5); }

// Even offsets from 'A' are yellow and odd ones green, so two letters next to each other in the
// font row never share a colour.
int title_letter_texture(char c) { return (c - 'A') % 2 == 0 ? kYellow : kGreen; }

namespace {
// Builds a letter pane's name from a 16-bit code, high byte first, in lowercase hex: 0x8260 gives
// "x82x60". Only the low byte is masked, so a code above 0xFFFF would widen the first part.
std::string hex(unsigned code) {
  char text[16];
  std::snprintf(text, sizeof text, "x%02x%02x", code >> 8, code & 0xFF);
  return text;
}
}  // namespace

// The seventh value of a node is its depth, and a node belongs to the nearest earlier node of
// lesser depth. "Nfont" therefore has to come first, with the glyph panes at depth 1 after it.
std::vector<HudNode> title_font_nodes(bool withErr) {
  std::vector<HudNode> nodes = {{"Nfont", 0, 0, 640, 100}};
  // Running left edge of the letter row: A starts at 0, B at 14, C at 30. The 26 widths add up to
  // 464, which stays inside the 640 of "Nfont".
  float x = 0;
  for (char c = 'A'; c <= 'Z'; ++c) {
    // Adding 0x821F turns 'A' (0x41) into 0x8260 and 'Z' into 0x8279, so consecutive letters get
    // consecutive codes.
    nodes.push_back({hex(static_cast<unsigned>(c) + 0x821F), x, 0, title_letter_width(c), 24,
                     title_letter_texture(c), 1});
    x += title_letter_width(c);
  }
  // The remaining glyphs go on a second row at y 30, clear of the letters, which are 24 high from
  // y 0.
  nodes.push_back({hex(0x8140), 0, 30, 10, 24, kWhite, 1});
  nodes.push_back({hex(0xFF2D), 10, 30, 10, 24, kRed, 1});
  // "err" comes last and at the end of its row, so leaving it out moves no other pane.
  if (withErr) nodes.push_back({"err", 20, 30, kErrLetterWidth, 24, kGrey, 1});
  return nodes;
}

// The three "fc_" panes are listed from right to left and touch: 228, 244 and 260, each 16 wide.
// They end at 276, just before "kaisuu" at 280.
std::vector<HudNode> floor_name_nodes() {
  return {{"Nname", 0, 0, 640, 480},
          {"title", 120, 180, 400, 48, -1, 1},
          {"chika", 330, 260, 150, 30, -1, 1},
          {"kaisuu", 280, 262, 40, 26, kBlue, 1},
          {"fc_r", 260, 262, 16, 24, kWhite, 1},
          {"fc_c", 244, 262, 16, 24, kWhite, 1},
          {"fc_l", 228, 262, 16, 24, kWhite, 1}};
}

// "Nsub_i00" to "Nsub_i05" are slots along one row, and each holds one picture, "Psub0" to
// "Psub5".
std::vector<HudNode> rule_window_nodes() {
  std::vector<HudNode> nodes = {{"Nrule", 0, 0, 640, 480},
                                {"Pabutton", 540, 400, 32, 32, kBlue, 1},
                                {"Tloading", 40, 404, 200, 24, -1, 1, 0, true, "Loading"},
                                {"Trule_m5", 60, 80, 400, 40, -1, 1, 0, true, "tip"}};
  for (int i = 0; i < 6; ++i) {
    // The slots are 50 wide at a pitch of 60, so the last one covers x 360 to 410.
    nodes.push_back({"Nsub_i0" + std::to_string(i), 60.0f + 60.0f * i, 140, 50, 50, -1, 1});
    // Depth 2 puts the picture in the slot pushed just before it, so the two pushes must stay in
    // this order. The remainder is taken before the addition: slots 0 to 3 use four consecutive
    // textures from kRed on, and slots 4 and 5 start again at kRed.
    nodes.push_back({"Psub" + std::to_string(i), 0, 0, 50, 50, kRed + i % 4, 2});
  }
  return nodes;
}

// Adds to the caller's archive and does not build it, so it has to run before the caller's
// build().
void add_screen_basics(RarcWriter& w) {
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    // One index reads both tables, so each texture name needs its colour at the same position in
    // kHudColours.
    w.add(std::string("timg/") + kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  // Digits 0 to 9 become "0_32.bti" to "9_32.bti", and step 10 adds the extra glyph "h_32.bti".
  for (int g = 0; g <= 10; ++g) {
    const std::string name = g < 10 ? std::to_string(g) + "_32.bti" : "h_32.bti";
    w.add("timg/" + name, timg(6, 8, 8, digit_colour(g)));
  }
  // The loop keeps the returned vector alive until it ends, so the references into it stay valid.
  // The default argument applies here, so these archives get the balloon with its texts.
  for (auto& [name, bytes] : anim_text_files()) w.add(name, bytes);
}

// Back and body are siblings under "joint" with the same size and text; the back is shifted by (2,
// 2).
std::vector<std::pair<std::string, std::vector<uint8_t>>> anim_text_files(bool texts) {
  const std::string text = texts ? "text" : "";
  return {{"anim_text.blo", hud_layout({{"joint", 0, 0, 200, 24},
                                        {"msg_back", 2, 2, 200, 24, -1, 1, 0, true, text},
                                        {"msg_body", 0, 0, 200, 24, -1, 1, 0, true, text}})},
          {"anim_text.bck", sample_animation("bck1", 12)}};
}

// Positions are relative to the parent, so "item_01" at (40, 0) in "Ncount" at (300, 160) lands at
// (340, 160). Left of "sura" the numbering runs leftwards (01 at 40, 02 at 24); right of it,
// rightwards (01 at 80, 02 at 96).
std::vector<HudNode> ana_demo_nodes() {
  std::vector<HudNode> nodes = {{"Nroot", 0, 0, 640, 480},
                                {"ana_name", 180, 40, 280, 30, -1, 1, 0, true, "name"},
                                {"h_title", 180, 80, 280, 30, -1, 1, 0, true, "title"},
                                {"Picon00", 180, 120, 24, 24, kRed, 1},
                                {"Picon01", 210, 120, 24, 24, kGreen, 1},
                                {"Picon02", 240, 120, 24, 24, kBlue, 1},
                                {"Picon03", 270, 120, 24, 24, kYellow, 1},
                                {"Ncount", 300, 160, 200, 30, -1, 1},
                                {"item_01", 40, 0, 16, 20, kWhite, 2},
                                {"item_02", 24, 0, 16, 20, kWhite, 2},
                                {"sura", 60, 0, 10, 20, kGrey, 2},
                                {"Titem01", 80, 0, 16, 20, kWhite, 2},
                                {"Titem02", 96, 0, 16, 20, kWhite, 2},
                                {"Ptuff01", 40, 24, 16, 20, kWhite, 2},
                                {"Ptuff02", 24, 24, 16, 20, kWhite, 2},
                                {"Patuff01", 80, 24, 16, 20, kWhite, 2},
                                {"Patuff02", 96, 24, 16, 20, kWhite, 2}};
  // Each choice pushes its frame first and then its children at depth 2. The rows start at y 260
  // and 320, leaving 12 between them, and the arrows sit flush with both ends of the 240 wide
  // frame.
  for (int i = 0; i < 2; ++i) {
    const std::string n = "0" + std::to_string(i);
    const float y = 260.0f + 60.0f * i;
    nodes.push_back({"nu_" + n, 200, y, 240, 48, -1, 1});
    nodes.push_back({"s_" + n, 0, 0, 240, 48, kGrey, 2});
    nodes.push_back({"h_" + n, 40, 8, 160, 30, -1, 2, 0, true, i == 0 ? "yes" : "no"});
    nodes.push_back({"il" + n, 0, 12, 24, 24, kYellow, 2});
    nodes.push_back({"ir" + n, 216, 12, 24, 24, kYellow, 2});
  }
  // Depth 1 returns to "Nroot"; a greater depth would hang the panel inside the second choice.
  nodes.push_back({"Nerror", 120, 140, 400, 200, kRed, 1, 0, true});
  return nodes;
}

// Serves three layouts in two archives, so a change here reaches the cave prompts and the final
// message alike. Nesting goes three deep: "Tm00y" adds (100, 100), (100, 120) and (40, 8) to land
// at (240, 228). "T_title1" belongs to "Nerror" only because it follows it directly.
std::vector<HudNode> info_window_nodes() {
  return {{"Nwin", 0, 0, 640, 480},
          {"Nmenu00", 100, 100, 440, 300, -1, 1},
          {"Tm00q", 20, 20, 400, 40, -1, 2, 0, true, "question"},
          {"Nm00y", 100, 120, 240, 48, kGrey, 2},
          {"Tm00y", 40, 8, 160, 30, -1, 3, 0, true, "yes"},
          {"Pm00y_il", 0, 12, 24, 24, kYellow, 3},
          {"Pm00y_ir", 216, 12, 24, 24, kYellow, 3},
          {"Nm00n", 100, 190, 240, 48, kGrey, 2},
          {"Tm00n", 40, 8, 160, 30, -1, 3, 0, true, "no"},
          {"Pm00n_il", 0, 12, 24, 24, kYellow, 3},
          {"Pm00n_ir", 216, 12, 24, 24, kYellow, 3},
          {"Nmenu01", 100, 100, 440, 300, kGreen, 1},
          {"Nmenu02", 100, 100, 440, 300, kBlue, 1},
          {"furiko00", 560, 20, 40, 120, kWhite, 1},
          {"Nerror", 100, 100, 440, 300, kRed, 1},
          {"T_title1", 20, 20, 400, 40, -1, 2, 0, true, "title"}};
}

std::vector<uint8_t> ana_demo_archive() {
  RarcWriter w("arc");
  w.add("ana_demo.blo", hud_layout(ana_demo_nodes()));
  w.add("info_window.blo", hud_layout(info_window_nodes()));
  w.add("warning_me_tuff.blo", hud_layout(info_window_nodes()));
  // All three names hold the same sample animation, so their contents cannot tell which one was
  // loaded.
  for (const char* name : {"ana_demo.btk", "ana_demo_02.btk", "ana_demo_03.btk"}) w.add(name, sample_animation("btk1"));
  add_screen_basics(w);
  return w.build();
}

std::vector<uint8_t> final_message_archive() {
  RarcWriter w("arc");
  w.add("info_window.blo", hud_layout(info_window_nodes()));
  add_screen_basics(w);
  return w.build();
}

// "NALL" has its centre at (320, 240), the middle of the screen, and "Pgo" has the same centre,
// starting at (280, 220) globally. The texture is what sets the banners apart: red, blue and
// yellow.
std::vector<HudNode> banner_nodes(int texture) {
  return {{"ROOT", 0, 0, 640, 480}, {"NALL", 220, 200, 200, 80, texture, 1}, {"Pgo", 60, 20, 80, 40, kWhite, 2}};
}

std::vector<uint8_t> ready_go_archive() {
  RarcWriter w("arc");
  w.add("ready_go.blo", hud_layout(banner_nodes(kRed)));
  w.add("ready_go_reverse.blo", hud_layout(banner_nodes(kBlue)));
  // The animations take their layout's base name, and both kinds run for the same number of
  // frames.
  for (const char* name : {"ready_go", "ready_go_reverse"}) {
    w.add(std::string(name) + ".bck", sample_animation("bck1", kReadyGoFrames));
    w.add(std::string(name) + ".bpk", sample_animation("bpk1", kReadyGoFrames));
  }
  add_screen_basics(w);
  return w.build();
}

std::vector<uint8_t> final_floor_archive() {
  RarcWriter w("arc");
  w.add("final_floor.blo", hud_layout(banner_nodes(kYellow)));
  w.add("final_floor.bck", sample_animation("bck1", kFinalFloorFrames));
  w.add("final_floor.bpk", sample_animation("bpk1", kFinalFloorFrames));
  add_screen_basics(w);
  return w.build();
}

// The name's x tells the courses apart: 120 for course 0, 150 for course 3. The cut-out goes in
// ahead of it, so the later nodes' positions in the list depend on `cutOut`, while their names do
// not.
std::vector<HudNode> course_name_nodes(int course, bool cutOut) {
  std::vector<HudNode> nodes = {{"Nroot", 0, 0, 640, 480}};
  if (cutOut) nodes.push_back({"nuki_tex", 0, 0, 640, 480, kWhite, 1});
  nodes.push_back({"Pc_name", 120.0f + 10.0f * static_cast<float>(course), 200, 400, 60, kYellow, 1});
  nodes.push_back({"efect_00", 60, 190, 60, 60, kGreen, 1});
  nodes.push_back({"efect_01", 520, 190, 60, 60, kBlue, 1});
  return nodes;
}

std::vector<uint8_t> course_name_archive(int course, bool cutOut) {
  RarcWriter w("arc");
  // The zero is fixed text, so the two-digit form holds for courses 0 to 9 only.
  const std::string base = "course_name0" + std::to_string(course);
  w.add(base + ".blo", hud_layout(course_name_nodes(course, cutOut)));
  // The kind gives both the file extension and, with a "1" added, the animation's type: "bck"
  // makes "course_name00.bck" from "bck1".
  for (const char* kind : {"bck", "btk", "bpk"}) w.add(base + "." + kind, sample_animation(std::string(kind) + "1", 30));
  add_screen_basics(w);
  return w.build();
}

std::vector<uint8_t> special_item_archive() {
  RarcWriter w("arc");
  // "Notsetp" gets its offset from "Nframe" by following it at depth 2.
  w.add("ok_bg_tokushu.blo", hud_layout({{"Nroot", 0, 0, 640, 480},
                                         {"Pback", 0, 0, 640, 480, kBlue, 1},
                                         {"item", 200, 100, 240, 240, kRed, 1},
                                         {"Nframe", 100, 60, 440, 360, -1, 1},
                                         {"Notsetp", 70, 50, 300, 260, kGrey, 2}}));
  add_screen_basics(w);
  return w.build();
}

// Only the colour of "Pwin" differs between the two windows. The other panes are its siblings, so
// their coordinates count from the screen's corner and not from the window's.
std::vector<HudNode> kantei_window_nodes(int backdrop) {
  std::vector<HudNode> nodes = {{"Nwin", 0, 0, 640, 480},
                                {"Pwin", 300, 100, 320, 160, backdrop, 1},
                                {"Tzukan", 320, 110, 200, 24, -1, 1, 0, true, "label"},
                                {"NMsha", 320, 140, 280, 30, -1, 1},
                                {"NMzukan", 320, 230, 280, 30, kRed, 1}};
  // Digit 1 is the rightmost: "PShsa1" is at 560 and "PShsa9" at 560 - 24 * 8 = 368, still inside
  // "Pwin", which starts at 300.
  for (int i = 1; i <= 9; ++i) {
    nodes.push_back({"PShsa" + std::to_string(i), 560.0f - kKanteiDigitPitch * static_cast<float>(i - 1), 150, 20, 28,
                     kWhite, 1});
  }
  // The same start and pitch line these four up under the first four digits above; "PSota4" is at
  // 488.
  for (int i = 1; i <= 4; ++i) {
    nodes.push_back({"PSota" + std::to_string(i), 560.0f - kKanteiDigitPitch * static_cast<float>(i - 1), 200, 20, 28,
                     kWhite, 1});
  }
  return nodes;
}

// Here "Notsetp" is at depth 1 under a root at the origin, so its coordinates are already global,
// unlike in the special item's layout.
std::vector<uint8_t> kantei_archive() {
  RarcWriter w("arc");
  w.add("ok_bg_normal.blo", hud_layout({{"Nroot", 0, 0, 640, 480},
                                        {"Pback", 0, 0, 640, 480, kBlue, 1},
                                        {"item", 120, 100, 200, 140, kRed, 1},
                                        {"Notsetp", 100, 80, 240, 180, kGrey, 1}}));
  w.add("ok_message_window.blo", hud_layout(kantei_window_nodes(kGrey)));
  w.add("ok_message_window2.blo", hud_layout(kantei_window_nodes(kGreen)));
  w.add("item_name.blo", hud_layout({{"Nname", 0, 0, 640, 480},
                                     {"ItemName", 200, 330, 240, 40, -1, 1, 0, true, "name"}}));
  w.add("otakara_kantei_button.blo", hud_layout({{"Nbutton", 0, 0, 640, 480},
                                                 {"ota3dl", 40, 380, 64, 64, kYellow, 1},
                                                 {"Ncstick", 540, 400, 48, 48, kRed, 1}}));
  w.add("tga_3d_anim_otah.blo", hud_layout({{"Nota", 0, 0, 100, 100}, {"ota3dl", 0, 0, 100, 100, kYellow, 1}}));
  w.add("tga_3d_anim_otah.btp", sample_animation("btp1", 41));
  add_screen_basics(w);
  return w.build();
}

// `withErr` reaches the letter font alone; the other layouts are the same either way.
std::vector<uint8_t> floor_name_archive(bool withErr) {
  RarcWriter w("arc");
  w.add("new_font_0_eng_pal.blo", hud_layout(title_font_nodes(withErr)));
  w.add("font_name.blo", hud_layout(floor_name_nodes()));
  w.add("vs_title_rule_window.blo", hud_layout(rule_window_nodes()));
  w.add("vs_title_rule_window.btk", sample_animation("btk1"));
  w.add("vs_title_rule_window_02.btk", sample_animation("btk1"));
  add_screen_basics(w);
  return w.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> title_screen_disc_files() {
  // The stream list of the boot disc's with the banners' jingles (ids
  // 0x22 and above) too.
  std::string streams;
  // Writes one line per id from 0 to 127, such as "stream34 34 90" for id 0x22.
  for (int id = 0; id < 128; ++id) streams += "stream" + std::to_string(id) + " " + std::to_string(id) + " 90\n";
  streams += "endoffile\n";
  return {{"/user/Dresmer/StreamList.txt", std::vector<uint8_t>(streams.begin(), streams.end())},
          {"/new_screen/eng/ready_go.szs", ready_go_archive()},
          {"/new_screen/eng/final_floor.szs", final_floor_archive()},
          {"/new_screen/eng/res_ana_demo.szs", ana_demo_archive()},
          {"/new_screen/eng/res_vs.szs", hud_archive()}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> course_name_disc_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int course = 0; course < 4; ++course) {
    // The course number picks both the archive's path and the names inside it, so the two have to
    // agree.
    files.emplace_back("/new_screen/eng/res_course_name0" + std::to_string(course) + ".szs",
                       course_name_archive(course, course != 1));
  }
  return files;
}

// Each id must be four digits, one separator and two digits, because title_message_archive cuts it
// by position. Some texts occur under two ids ("YES", "NO", "ALL LEFT"), so the text alone does
// not show which message was drawn.
std::vector<std::pair<std::string, std::string>> title_messages() {
  return {
      {"8395_00", "BEAST HOLE"}, {"8399_00", "WHITE GARDEN"}, {"8382_00", "SUBLEVEL"},
      {"4905_00", "STAGE F"},    {"4773_00", "VS ARENA"},     {"9996_00", "UNION"},
      {"2021_00", "TIP A"},      {"2022_00", "TIP B"},        {"2023_00", "TIP C"},
      {"2024_00", "TIP D"},      {"2025_00", "TIP E"},        {"2026_00", "TIP F"},
      {"8361_00", "GO IN"},      {"8364_00", "LEAVE"},        {"8365_00", "YES"},
      {"8366_00", "NO"},         {"8600_00", "ALL LEFT"},     {"8605_00", "ALL LEFT"},
      {"8480_00", "REALLY"},     {"8481_00", "YES"},          {"8482_00", "NO"},
      {"8550_00", "TREASURE"},   {"8551_00", "CAVE FIND"},    {"8557_00", "WHAT"},
      {"0142_01", "SHINY CAN"},  {"0101_01", "FIRST ONE"},    {"8700_00", "A CAN OF OLD"},
  };
}

std::pair<std::string, std::vector<uint8_t>> title_message_archive() {
  MesgSpec spec;
  spec.encoding = 3;
  spec.mid1 = true;
  spec.format = 1;
  for (const auto& [id, text] : title_messages()) {
    // Parsed as decimal despite leading zeros: "0142_01" gives number 142 and sub 1. An id without
    // digits here makes std::stoi throw.
    const unsigned number = static_cast<unsigned>(std::stoi(id.substr(0, 4)));
    const unsigned sub = static_cast<unsigned>(std::stoi(id.substr(5, 2)));
    // Text and id are pushed in the same pass, so entry n always goes with id n.
    spec.entries.push_back({text, {0, 0, 0, 0}});
    // The sub number fills the low byte, and two decimal digits (at most 99) cannot spill into the
    // number above: 142 and 1 pack to 0x8E01.
    spec.ids.push_back(number << 8 | sub);
  }
  RarcWriter messages("mesRes_eng");
  messages.add("tufflet2.bmg", write_mesg(spec));
  messages.add("tufflet2.bmc", write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  return {"/message/mesRes_eng.szs", messages.build()};
}

}  // namespace test_support
