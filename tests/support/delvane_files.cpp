// The Delvane screens' layouts, animations and archive for tests.
#include "support/delvane_files.h"

#include "support/layout_writer.h"
#include "support/pause_menu_files.h"
#include "support/q3d_anim_writer.h"
#include "support/screen_archive.h"
#include "support/title_screen_files.h"

namespace test_support {

namespace {
// A name added here gives a new layout "gameover_<name>.blo" in the name list, its node list and
// the archive, where it also gets two texture animations.
const char* const kGameOverKinds[] = {"gameover", "vesk", "tobin", "president", "tufflet"};
}  // namespace

// "list.blo" is absent because its nodes come from `list_nodes`, not `delvane_nodes`;
// `delvane_archive` adds it by itself.
std::vector<std::string> delvane_layout_names() {
  std::vector<std::string> names = {"count.blo", "sund.blo", "info_window.blo", "digits.blo"};
  for (const char* kind : kGameOverKinds) names.push_back(std::string("gameover_") + kind + ".blo");
  return names;
}

// Row colours alternate from red at row 0. With pitch 40, row 3 lies at y = 100 + 3 * 40 = 220 and
// is green. A pitch under 30 makes neighbouring rows overlap, and zero rows leave just "Nlist".
std::vector<HudNode> list_nodes(float pitch, int rows) {
  std::vector<HudNode> nodes = {{"Nlist", 0, 0, 640, 480}};
  for (int i = 0; i < rows; ++i) {
    nodes.push_back({"row" + std::to_string(i), 150, 100 + pitch * static_cast<float>(i), 300, 30,
                     i % 2 == 0 ? kRed : kGreen, 1});
  }
  return nodes;
}

// Matches the full file name, extension included. An unknown name gives an empty list rather than
// an error, so a misspelt one shows up later as a layout without panes.
std::vector<HudNode> delvane_nodes(const std::string& layout) {
  if (layout == "count.blo") {
    std::vector<HudNode> nodes = {{"Ncount", 0, 0, 640, 480}, {"gath", 220, 140, 200, 200, kWhite, 1}};
    // The tags run from "cd00" to "cd10", the last char ending the string. All eleven panes share
    // one rectangle, so the colour of digit 5 tells it from its neighbours.
    for (int k = 0; k <= 10; ++k) {
      char tag[5] = {'c', 'd', static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10), 0};
      // Digit 5 is drawn green, the others red.
      nodes.push_back({tag, 270, 190, 100, 100, k == 5 ? kGreen : kRed, 1});
    }
    return nodes;
  }
  // The panes come in pairs on the same rectangle: "hurr" with "hur2", "sund" with "sun2", "sunl"
  // with "sunw".
  if (layout == "sund.blo") {
    return {
        {"Nsun", 0, 0, 640, 480},
        {"hurr", 60, 100, 200, 60, kRed, 1},
        {"sund", 380, 100, 200, 60, kBlue, 1},
        {"hur2", 60, 100, 200, 60, kRed, 1},
        {"sun2", 380, 100, 200, 60, kBlue, 1},
        {"sunl", 220, 220, 200, 100, kYellow, 1},
        {"sunw", 220, 220, 200, 100, kWhite, 1},
    };
  }
  if (layout == "info_window.blo") {
    // The yes/no window of the pause-menu files with a backdrop.
    std::vector<HudNode> nodes = pause_menu_nodes("info_window.blo");
    // The backdrop goes right behind the first node and ahead of the other panes. This needs at
    // least one node from `pause_menu_nodes`.
    nodes.insert(nodes.begin() + 1, {"Pback", 120, 140, 400, 200, kGrey, 1});
    return nodes;
  }
  // Digit panes run from right to left in steps of 50, and the pair reuses the places of the first
  // two.
  if (layout == "digits.blo") {
    return {
        {"Ncounter", 100, 100, 400, 100},
        {"Pdig1", 300, 20, 40, 60, kWhite, 1},
        {"Pdig2", 250, 20, 40, 60, kWhite, 1},
        {"Pdig3", 200, 20, 40, 60, kWhite, 1},
        {"Pdig4", 150, 20, 40, 60, kWhite, 1},
        {"Ppair_a", 300, 20, 40, 60, kWhite, 1},
        {"Ppair_b", 250, 20, 40, 60, kWhite, 1},
    };
  }
  for (const char* kind : kGameOverKinds) {
    if (layout != std::string("gameover_") + kind + ".blo") continue;
    // "shape" writes the mask's alpha where it lies (the upper left); the
    // effect panes cover the whole picture.
    return {
        {"Nover", 0, 0, 640, 480},
        {"shape", 0, 0, 320, 240, kWhite, 1},
        {"back", 0, 0, 640, 480, kGrey, 1},
        {"efect_00", 0, 0, 640, 480, kRed, 1},
        {"efect_01", 0, 0, 640, 480, kGreen, 1},
        {"capusel", 280, 200, 80, 80, kBlue, 1},
    };
  }
  return {};
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> delvane_field_files() {
  return {
      {"count.blo", hud_layout(delvane_nodes("count.blo"))},
      {"sund.blo", hud_layout(delvane_nodes("sund.blo"))},
      {"timg/sunh_w.bti", timg(6, 8, 8, 0xFFFFFFFF)},
  };
}

std::vector<uint8_t> delvane_archive(const std::string& without,
                                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replace) {
  ScreenArchive w(without, replace);
  for (const std::string& name : delvane_layout_names()) w.add(name, name, hud_layout(delvane_nodes(name)));
  w.add("list.blo", "list.blo", hud_layout(list_nodes(40.0f)));
  for (const char* kind : kGameOverKinds) {
    const std::string base = std::string("gameover_") + kind;
    w.add(base + ".btk", base + ".btk", sample_animation("btk1"));
    w.add(base + "_02.btk", base + "_02.btk", sample_animation("btk1"));
    // The conversion to std::string makes this compare text; two `const char*` would compare
    // addresses.
    if (std::string(kind) == "gameover") w.add(base + ".bck", base + ".bck", sample_animation("bck1"));
  }
  for (auto& [name, bytes] : anim_text_files()) w.add(name, name, bytes);
  w.addColoursAndDigits();
  w.add("timg/sunh_w.bti", "sunh_w.bti", timg(6, 8, 8, 0xFFFFFFFF));
  return w.build();
}

}  // namespace test_support
