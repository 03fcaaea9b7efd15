// The pause menu's and the ship's screen archives.
#include "support/pause_menu_files.h"

#include <cctype>

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/title_screen_files.h"

namespace test_support {

namespace {
// Two digits with a leading zero, 7 giving "07"; n must lie in 0 to 99, as a tens part of 10 or
// more would leave the digit characters.
std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// A numbered choice row: 'nu_nn' with its label, text and anchors.
void addRow(std::vector<HudNode>& nodes, const std::string& n, float y, int depth, int label) {
  // The row's own pane comes first and has no texture (-1); the four after it are one level deeper
  // and so hang under it, with positions counted from its corner. Putting another pane between
  // them would move the later ones to a different parent.
  nodes.push_back({"nu_" + n, 180, y, 280, 44, -1, depth});
  nodes.push_back({"s_" + n, 0, 0, 280, 44, label, depth + 1});
  nodes.push_back({"h_" + n, 40, 6, 200, 30, -1, depth + 1, 0, true, "row" + n});
  nodes.push_back({"il" + n, 0, 10, 24, 24, kYellow, depth + 1});
  nodes.push_back({"ir" + n, 256, 10, 24, 24, kYellow, depth + 1});
}

// A counter of two numbered digit panes under a mother pane.
void addCounter(std::vector<HudNode>& nodes, const std::string& mother, const std::string& tag, float x, float y,
                int depth) {
  nodes.push_back({mother, x, y, 200, 30, -1, depth});
  // The tag is the name of the first digit, and its last character is dropped to number both:
  // "Pfin01" gives the stem "Pfin0" and the panes "Pfin01" and "Pfin02". Digit 1 stands 20 to the
  // right of digit 2, so the numbering runs from right to left.
  const std::string stem = tag.substr(0, tag.size() - 1);
  nodes.push_back({stem + "1", 60, 4, 16, 22, kWhite, depth + 1});
  nodes.push_back({stem + "2", 40, 4, 16, 22, kWhite, depth + 1});
}

// Builds both pause layouts from one body. The cave's has two main rows, one question and an extra
// counter; the other has three main rows and a second question with its own two rows.
std::vector<HudNode> pauseNodes(bool cave) {
  std::vector<HudNode> nodes = {{"Nroot", 0, 0, 640, 480}, {"Peffect", 600, 0, 20, 20, kGrey, 1},
                                {"Nsize", 0, 0, 640, 480, -1, 1}};
  // The main rows above, the confirmations' rows below them.
  const int mainRows = cave ? 2 : 3;
  // Rows stand 50 apart from y 100, the first in blue. With two main rows the number 02 stays
  // unused, so the question is 03 in both layouts.
  for (int i = 0; i < mainRows; ++i) addRow(nodes, two(i), 100.0f + 50.0f * i, 2, i == 0 ? kBlue : kGreen);
  nodes.push_back({"h_03", 180, 60, 280, 30, -1, 2, 0, true, "question"});
  for (int i = 4; i <= 5; ++i) addRow(nodes, two(i), 260.0f + 50.0f * (i - 4), 2, kRed);
  if (!cave) {
    // The second question lies exactly where the first does, and so do its rows 07 and 08 over 04
    // and 05: only one of the two groups can be read at a time.
    nodes.push_back({"h_06", 180, 60, 280, 30, -1, 2, 0, true, "question2"});
    for (int i = 7; i <= 8; ++i) addRow(nodes, two(i), 260.0f + 50.0f * (i - 7), 2, kRed);
  }
  addCounter(nodes, "Nfin", "Pfin01", 20, 380, 2);
  addCounter(nodes, "Ncomp", "Pcomp01", 20, 420, 2);
  if (cave) addCounter(nodes, "Nana", "Pana01", 420, 420, 2);
  nodes.push_back({"furiko00", 560, 20, 20, 60, kWhite, 1});
  return nodes;
}

// Each text pane directly follows its arrow at one level deeper, which places it inside that
// arrow; its x of 30 is counted from the arrow's left edge.
std::vector<HudNode> arrowNodes() {
  return {{"Nyaji", 0, 0, 640, 480},
          {"Nyaji_l", 20, 20, 120, 40, kYellow, 1},
          {"Tyaji_l", 30, 0, 80, 30, -1, 2, 0, true, "left"},
          {"Nyaji_r", 500, 20, 120, 40, kYellow, 1},
          {"Tyaji_r", 30, 0, 80, 30, -1, 2, 0, true, "right"}};
}

std::vector<HudNode> itemNodes() {
  std::vector<HudNode> nodes = {{"Nroot", 0, 0, 640, 480}, {"Peffect", 600, 0, 20, 20, kGrey, 1},
                                {"Nsize", 0, 0, 640, 480, -1, 1}};
  for (int i = 0; i < 12; ++i) {
    const float x = 40.0f + 90.0f * (i % 6), y = 60.0f + 110.0f * static_cast<float>(i / 6);
    nodes.push_back({"Nitem" + two(i), x, y, 80, 100, -1, 2});
    nodes.push_back({"Pitemb" + two(i), 0, 0, 80, 80, kWhite, 3});
    // The fixed "0" stands before the two digits, so these names have three: cell 7's text is
    // "Titem007" beside "Nitem07" and "Pitemb07".
    nodes.push_back({"Titem0" + two(i), 0, 82, 80, 18, -1, 3, 0, true, "item"});
  }
  // Holds the lower part of the page. The windows and the four counters are at level 3 directly
  // under it, so their positions count from y 300, while each spray pane at level 4 belongs to the
  // window listed just before it.
  nodes.push_back({"NULL_002", 0, 300, 640, 180, -1, 2});
  nodes.push_back({"Nwin0", 40, 0, 260, 80, kGrey, 3});
  nodes.push_back({"Nspray00", 10, 10, 60, 60, -1, 4});
  nodes.push_back({"Nwin1", 340, 0, 260, 80, kGrey, 3});
  nodes.push_back({"Nspray01", 10, 10, 60, 60, -1, 4});
  addCounter(nodes, "Nup", "Pup_1", 40, 100, 3);
  addCounter(nodes, "NupS", "PupS_1", 140, 100, 3);
  addCounter(nodes, "Ndown", "Pdown_1", 340, 100, 3);
  addCounter(nodes, "NdownS", "PdownS_1", 440, 100, 3);
  return nodes;
}

std::vector<HudNode> iconNodes() {
  std::vector<HudNode> nodes = {{"Nicon", 0, 0, 640, 480}};
  // All twelve lie at the same place, and the texture numbers run from kRed to kRed + 3 and start
  // over, so icon 05 has the texture of icon 01.
  for (int i = 0; i < 12; ++i) nodes.push_back({"Picon" + two(i), 0, 0, 64, 64, kRed + i % 4, 1});
  return nodes;
}

std::vector<HudNode> sprayNodes() {
  return {{"Nroot", 0, 0, 640, 480}, {"Nspray00", 0, 0, 60, 60, kRed, 1}, {"Nspray01", 0, 0, 60, 60, kYellow, 1}};
}

std::vector<HudNode> controllerNodes() {
  return {{"Nroot", 0, 0, 640, 480}, {"Peffect", 600, 0, 20, 20, kGrey, 1}, {"Pcont", 120, 100, 400, 280, kBlue, 1}};
}

// Starts from the nodes the HUD helper has for the same layout name and adds to them, so a change
// to that helper's list changes this page as well.
std::vector<HudNode> mapNodes() {
  std::vector<HudNode> nodes = hud_nodes("s_menu_map_l.blo");
  // The counters' mothers stay under 'Nmap'; the page's own panes follow.
  nodes.push_back({"Peffect", 600, 0, 20, 20, kGrey, 1});
  nodes.push_back({"map_cent", kMapWindowX, kMapWindowY, kMapWindowW, kMapWindowH, kGreen, 1});
  nodes.push_back({"Ncompas", 560, 400, 40, 40, -1, 1});
  nodes.push_back({"Tmapti", 100, 60, 240, 30, -1, 1, 0, true, "title"});
  // Eleven markers numbered from 01, not 00, 12 apart down the page: the first at y 32, the last
  // at y 152.
  for (int i = 1; i <= 11; ++i) nodes.push_back({"Npk" + two(i), 400, 20.0f + 12.0f * i, 10, 10, kGrey, 1});
  nodes.push_back({"Nrocket", 420, 300, 60, 60, -1, 1});
  // These two are at level 2 and must stay right behind "Nrocket" to be its children; "Ntairetu"
  // after them goes back to level 1.
  nodes.push_back({"Nrock_1", 0, 0, 60, 30, kRed, 2});
  nodes.push_back({"Nrock_2", 0, 30, 60, 30, kBlue, 2});
  nodes.push_back({"Ntairetu", 500, 300, 60, 60, -1, 1});
  for (int i = 1; i <= 4; ++i) nodes.push_back({"Nonyn_" + std::to_string(i), 500, 360, 30, 30, kYellow, 1});
  nodes.push_back({"Ntai_1", 540, 360, 30, 30, kBlue, 1});
  nodes.push_back({"Ntai_2", 570, 360, 30, 30, kYellow, 1});
  return nodes;
}

std::vector<HudNode> mapIconNodes() {
  std::vector<HudNode> nodes = {{"ROOT", 0, 0, 640, 480}};
  const char* const templates[] = {"oniyon_r", "oniyon_b", "oniyon_y", "tuff_r",  "tuff__b", "tuff_y",
                                   "tuff_bl",  "tuff_w",   "tuff_fr",  "tuff_me", "kanketu", "cave",
                                   "pot",      "vorn_bs",  "vesk_bs",  "ufo",     "takar_bs", "comp_c",
                                   "vorn_l",   "vesk_l",   "takara_l"};
  int i = 0;
  // The counter steps once for each name and the textures repeat after five, so the sixth,
  // "tuff_y", has kRed again like the first. The templates share one place and size; the compass
  // below is larger and outside the cycle.
  for (const char* tag : templates) nodes.push_back({tag, 0, 0, 16, 16, kRed + i++ % 5, 1});
  nodes.push_back({"compass", 0, 0, 40, 40, kWhite, 1});
  return nodes;
}

// The five container layouts have the same panes and differ only in the texture of "Pback", which
// the caller picks by layout name.
std::vector<HudNode> contenaNodes(int texture) {
  // Counters a to d, each of three numbered digit panes under a mother.
  std::vector<HudNode> nodes = {{"Ncont", 0, 0, 600, 400}, {"Pback", 20, 20, 560, 360, texture, 1}};
  for (int i = 0; i < 4; ++i) {
    const char letter = static_cast<char>('a' + i);
    // The mother is named from the letter, "Na_k" for the first, and its digits are "a_k1" to
    // "a_k3". They run from right to left, at x 100, 80 and 60.
    nodes.push_back({std::string("N") + letter + "_k", 380, 40.0f + 60.0f * i, 160, 40, -1, 1});
    for (int k = 1; k <= 3; ++k) {
      nodes.push_back({std::string(1, letter) + "_k" + static_cast<char>('0' + k), 120.0f - 20.0f * k, 10, 16, 22,
                       kWhite, 2});
    }
  }
  for (int i = 1; i <= 6; ++i) {
    nodes.push_back({"mg_" + std::to_string(i), 40, 300, 300, 30, -1, 1, 0, true, "message " + std::to_string(i)});
  }
  nodes.push_back({"Nya_u", 200, 60, 40, 30, kYellow, 1});
  nodes.push_back({"Nya_l", 200, 220, 40, 30, kYellow, 1});
  nodes.push_back({"ota3dl", 60, 60, 100, 100, kGrey, 1});
  nodes.push_back({"Nonyon", 260, 40, 80, 80, -1, 1});
  // Shares its parent's size and fills it: "Nonyon" itself has no texture, so this child is what
  // gives it a colour. "Ntiretu" and its child below are built the same way.
  nodes.push_back({"NonyonI", 0, 0, 80, 80, kGreen, 2});
  nodes.push_back({"Ntiretu", 260, 200, 80, 80, -1, 1});
  nodes.push_back({"NtiretuI", 0, 0, 80, 80, kBlue, 2});
  for (int i = 0; i < 10; ++i) nodes.push_back({"Tuff_" + two(i), 40.0f + 14.0f * i, 350, 12, 12, kRed, 1});
  nodes.push_back({"P1_1", 500, 320, 40, 40, kGreen, 1});
  nodes.push_back({"P1_2", 540, 320, 40, 40, kRed, 1});
  nodes.push_back({"Pscon", 60, 180, 40, 40, kGrey, 1});
  nodes.push_back({"Pscon01", 110, 180, 40, 40, kGrey, 1});
  nodes.push_back({"furiko00", 560, 20, 20, 60, kWhite, 1});
  return nodes;
}

// Two ship panels side by side, 00 at x 120 and 01 at x 340. Both are made by the same pass, so a
// pane added to one appears in the other under its own number.
std::vector<HudNode> ufoNodes() {
  std::vector<HudNode> nodes = {{"Nufo", 0, 0, 640, 480}, {"furiko00", 560, 20, 20, 60, kWhite, 1}};
  for (int i = 0; i < 2; ++i) {
    const std::string n = two(i);
    nodes.push_back({"N" + n, 120.0f + 220.0f * i, 140, 180, 200, -1, 1});
    nodes.push_back({"s_" + n, 0, 0, 180, 200, kGrey, 2});
    nodes.push_back({"h_" + n, 20, 150, 140, 30, -1, 2, 0, true, "ship" + n});
    nodes.push_back({"il" + n, 0, 80, 20, 20, kYellow, 2});
    nodes.push_back({"ir" + n, 160, 80, 20, 20, kYellow, 2});
    nodes.push_back({"N" + n + "_c", 40, 20, 100, 100, -1, 2});
    nodes.push_back({"Plight" + n, 40, 0, 100, 10, kWhite, 2});
    // The two digit panes after this one are a level deeper and belong to it. They must come last
    // in the pass or directly behind it, since a level 2 pane in between would take them over.
    nodes.push_back({"Nppi" + n, 40, 120, 100, 26, -1, 2});
    nodes.push_back({"Ppi" + n + "_1", 60, 2, 16, 22, kWhite, 3});
    nodes.push_back({"Ppi" + n + "_2", 40, 2, 16, 22, kWhite, 3});
  }
  return nodes;
}

// Two groups without a texture of their own, each followed by its two textured panes one level
// down. Everything lies at the same corner with the same size, so a group's second pane covers its
// first.
std::vector<HudNode> ufoIconNodes() {
  return {{"Nicons", 0, 0, 640, 480},      {"Nall_w", 0, 0, 100, 100, -1, 1},  {"P_w_00", 0, 0, 100, 100, kWhite, 2},
          {"P_w_s00", 0, 0, 100, 100, kYellow, 2}, {"Nall_b", 0, 0, 100, 100, -1, 1}, {"P_b_00", 0, 0, 100, 100, kBlue, 2},
          {"P_b_s_00", 0, 0, 100, 100, kGreen, 2}};
}

std::string lower(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for a negative value, which a
  // plain char can hold for bytes above 127.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The yes/no window: menu 00 (a question over two rows), menu 01 (two
// rows), menu 02, and a pendulum.
std::vector<HudNode> windowNodes() {
  std::vector<HudNode> nodes = {{"Nwin", 0, 0, 640, 480},
                                {"Nmenu00", 100, 100, 440, 300, -1, 1},
                                {"Tm00q", 20, 20, 400, 40, -1, 2, 0, true, "question"}};
  for (const char* menu : {"00", "01"}) {
    // The first menu and its question are already in the list, so only the second is added here,
    // ahead of its rows so that they become its children. The comparison goes through std::string
    // because two char pointers would compare by address.
    if (std::string(menu) == "01") nodes.push_back({"Nmenu01", 100, 100, 440, 300, -1, 1});
    const std::string n(menu);
    for (int row = 0; row < 2; ++row) {
      // Ties a row's panes together by one key: menu 01's second row has "01n", which gives
      // "Nm01n", "Tm01n", "Pm01n_il" and "Pm01n_ir".
      const std::string r = n + (row == 0 ? "y" : "n");
      nodes.push_back({"Nm" + r, 100, 120.0f + 70.0f * row, 240, 48, row == 0 ? kBlue : kGreen, 2});
      nodes.push_back({"Tm" + r, 40, 8, 160, 30, -1, 3, 0, true, row == 0 ? "yes" : "no"});
      nodes.push_back({"Pm" + r + "_il", 0, 12, 24, 24, kYellow, 3});
      nodes.push_back({"Pm" + r + "_ir", 216, 12, 24, 24, kYellow, 3});
    }
  }
  nodes.push_back({"Nmenu02", 100, 100, 440, 300, kRed, 1});
  nodes.push_back({"furiko00", 560, 20, 40, 120, kWhite, 1});
  return nodes;
}
}  // namespace

// Matches the layout's name exactly, capitals included, so it must be asked with
// "s_menu_yajirushi_LR.blo" and not with the lower-cased name the archive stores.
std::vector<HudNode> pause_menu_nodes(const std::string& layout) {
  if (layout == "s_menu_pause_l.blo") return pauseNodes(false);
  if (layout == "s_menu_pause_doukutu_l.blo") return pauseNodes(true);
  if (layout == "s_menu_yajirushi_LR.blo") return arrowNodes();
  if (layout == "s_menu_item_l.blo") return itemNodes();
  if (layout == "s_menu_powerup_icon.blo") return iconNodes();
  if (layout == "s_menu_item_spray.blo") return sprayNodes();
  if (layout == "s_menu_controller.blo") return controllerNodes();
  if (layout == "s_menu_map_l.blo") return mapNodes();
  if (layout == "map_icon.blo") return mapIconNodes();
  const std::pair<const char*, int> containers[] = {{"contena_b.blo", kBlue},   {"contena_r.blo", kRed},
                                                    {"contena_y.blo", kYellow}, {"contena_bl.blo", kGrey},
                                                    {"contena_w.blo", kWhite}};
  for (auto [name, texture] : containers) {
    if (layout == name) return contenaNodes(texture);
  }
  if (layout == "cupsule.blo") {
    return {{"Ncup", 0, 0, 640, 480}, {"Pscon", 0, 0, 40, 40, kYellow, 1}, {"Pscon01", 0, 0, 40, 40, kYellow, 1}};
  }
  if (layout == "spot.blo") return {{"Nspot", 0, 0, 640, 480}, {"Pspot", 300, 200, 60, 60, kWhite, 1}};
  if (layout == "tga_3d_anim_otah.blo") return {{"Nota", 0, 0, 100, 100}, {"ota3dl", 0, 0, 100, 100, kYellow, 1}};
  if (layout == "ufo.blo") return ufoNodes();
  if (layout == "info_window.blo") return windowNodes();
  if (layout == "ufo_tufflet_icon.blo") return ufoIconNodes();
  // An unknown name gives an empty list rather than an error, so a misspelt layout shows up only
  // where its nodes are used.
  return {};
}

// These must stay in step with the names pause_menu_archive knows: story_pause_files builds one
// archive for each, and a name without a branch there would become a file of no bytes.
std::vector<std::string> pause_menu_archive_names() {
  return {"res_s_menu_pause.szs",      "res_s_menu_pause_doukutu.szs", "res_s_menu_item.szs", "res_s_menu_map.szs",
          "res_s_menu_controller.szs", "res_contena.szs",              "res_ufo.szs",
          "res_s_menu_pause_VS.szs",   "res_world_map_info_window0.szs", "res_world_map_info_window1.szs"};
}

// First gathers the layout and animation names the archive holds, then writes them, leaving out
// the one named by `without`. The name is compared before lower-casing, so the arrows are left out
// by "s_menu_yajirushi_LR.blo" with its capitals.
std::vector<uint8_t> pause_menu_archive(const std::string& name, const std::string& without) {
  std::vector<std::string> layouts;
  std::vector<std::string> animations;
  if (name == "res_s_menu_pause.szs") {
    layouts = {"s_menu_pause_l.blo"};
    animations = {"s_menu_pause_l.btk", "s_menu_pause_l_02.btk", "s_menu_pause_l_03.btk", "s_menu_pause_l_04.btk"};
  } else if (name == "res_s_menu_pause_doukutu.szs") {
    layouts = {"s_menu_pause_doukutu_l.blo"};
    animations = {"s_menu_pause_doukutu_l.btk", "s_menu_pause_doukutu_l_02.btk", "s_menu_pause_doukutu_l_03.btk",
                  "s_menu_pause_doukutu_l_04.btk"};
  } else if (name == "res_s_menu_item.szs") {
    layouts = {"s_menu_item_l.blo", "s_menu_powerup_icon.blo", "s_menu_item_spray.blo"};
    animations = {"s_menu_item_l.btk",    "s_menu_item_l_02.btk", "s_menu_item_l_03.btk",
                  "s_menu_item_l_04.btk", "s_menu_item_l_05.btk", "s_menu_item_spray.btk"};
  } else if (name == "res_s_menu_map.szs") {
    layouts = {"s_menu_map_l.blo", "map_icon.blo"};
    animations = {"s_menu_map_l.btk", "s_menu_map_l_02.btk", "s_menu_map_l_03.btk"};
  } else if (name == "res_s_menu_controller.szs") {
    layouts = {"s_menu_controller.blo"};
    animations = {"s_menu_controller.btk", "s_menu_controller_02.btk"};
  } else if (name == "res_contena.szs") {
    layouts = {"contena_b.blo", "contena_r.blo", "contena_y.blo", "contena_bl.blo", "contena_w.blo",
               "cupsule.blo",   "spot.blo",      "tga_3d_anim_otah.blo"};
  } else if (name == "res_ufo.szs") {
    layouts = {"ufo.blo", "ufo_tufflet_icon.blo"};
  } else if (name == "res_s_menu_pause_VS.szs" || name == "res_world_map_info_window0.szs" ||
             name == "res_world_map_info_window1.szs") {
    layouts = {"info_window.blo"};
  } else {
    // No bytes at all, not an archive without entries.
    return {};
  }
  // A search that may match only at position 0, that is, a test for the prefix. The versus pause
  // archive passes it too and so holds the arrows beside its window, while the two world map
  // window archives do not.
  const bool page = name.rfind("res_s_menu_", 0) == 0;
  if (page) layouts.push_back("s_menu_yajirushi_LR.blo");
  RarcWriter w("arc");
  for (const std::string& layout : layouts) {
    if (layout != without) w.add(lower(layout), hud_layout(pause_menu_nodes(layout)));
  }
  for (const std::string& animation : animations) {
    if (animation != without) w.add(animation, sample_animation("btk1"));
  }
  const std::pair<const char*, const char*> extra[] = {{"res_contena.szs", "tga_3d_anim_otah.btp"},
                                                       {"res_ufo.szs", "ufo.bck"},
                                                       {"res_ufo.szs", "ufo.bpk"},
                                                       {"res_ufo.szs", "ufo_tufflet_icon.btp"}};
  for (auto [archive, file] : extra) {
    // The animation's kind is the file's last three letters and a "1": "ufo.bpk" gives "bpk1". A
    // file added to the table therefore needs an extension of three letters.
    const std::string kind = std::string(file).substr(std::string(file).size() - 3) + "1";
    if (name == archive && file != without) w.add(file, sample_animation(kind, 41));
  }
  // From here on nothing looks at `without`: the basics and the small digits go into every archive
  // built here, whichever file was left out.
  add_screen_basics(w);
  // The map counters' small digits.
  for (int g = 0; g < 10; ++g) w.add("timg/" + std::to_string(g) + "_28.bti", timg(6, 8, 8, digit_colour(g)));
  // The eleventh image takes colour index 10, the one after the digits' 0 to 9.
  w.add("timg/h_28.bti", timg(6, 8, 8, digit_colour(10)));
  return w.build();
}

std::vector<uint8_t> map_image_archive(const std::string& image, uint16_t width, uint16_t height, uint32_t colour) {
  RarcWriter w("arc");
  // With an empty image name the archive is still built and can be read, but has no map image in
  // it.
  if (!image.empty()) w.add("timg/" + image, timg(6, width, height, colour));
  return w.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> map_image_files() {
  // Kept in a variable because the vector below is made from its begin and end, which must belong
  // to the same string; two temporaries would give iterators of different objects. The third file
  // thus holds these plain characters and no archive header.
  const std::string not_archive = "not an archive";
  return {{"/new_screen/cmn/res_map_image_tutorial.szs",
           map_image_archive("map_tutorial.bti", kTutorialMapW, kTutorialMapH, 0x00A040FF)},
          {"/new_screen/cmn/res_map_image_forest.szs", map_image_archive("map_forest.bti", 120, 88, 0x2040A0FF)},
          {"/new_screen/cmn/res_map_image_yakushima.szs", {not_archive.begin(), not_archive.end()}}};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_pause_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"/new_screen/eng/res_ground.szs", hud_archive()}, {"/new_screen/eng/res_cave.szs", hud_archive()}};
  // The names carry no folder, so the path is put in front here; the map images below already come
  // with their full paths.
  for (const std::string& name : pause_menu_archive_names()) {
    files.emplace_back("/new_screen/eng/" + name, pause_menu_archive(name));
  }
  // The loop keeps the returned list alive until it ends, so its entries can be moved out instead
  // of copying the image bytes.
  for (auto& file : map_image_files()) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
