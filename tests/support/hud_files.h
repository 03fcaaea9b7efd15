// The field HUD's files for the HUD tests, the GPU check, the fuzz seeds
// and the HUD benchmark: the layouts of the life gauge, sun meter, spray
// display, creature counters, treasure sensor and money total, written as
// "blo2" layouts (every picture has a material of its own over one of a
// few plain colour textures), the digit fonts (each glyph its own colour)
// and the held-creature icons, and an archive holding all of them the way
// the HUD archives hold them (layouts at the top, textures under timg/).
//
//   auto archive = test_support::hud_archive();  // "res_ground.szs"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// One pane of a HUD layout, listed in tree order; `depth` 0 is a child of
// the screen. `texture` -1 makes a plain pane, otherwise a picture over
// kHudTextures[texture]; a `text` makes a text box (with a `texture`, one
// whose material's colour block and TEV colours 0 and 1 come from that
// texture's colour, register 1 inverted).
struct HudNode {
  std::string tag;
  float x, y, width, height;
  int texture = -1;
  int depth = 0;
  uint8_t base = 0;
  bool visible = true;
  // Non-empty: a text box with this text instead (`texture` unused).
  std::string text = {};
  // The pane's user information (a message id, a marker).
  uint64_t user = 0;
};

// The colour textures: white, red, green, blue, yellow, grey.
inline constexpr const char* kHudTextures[] = {"white.bti", "red.bti",    "green.bti",
                                               "blue.bti",  "yellow.bti", "grey.bti"};
inline constexpr uint32_t kHudColours[] = {0xFFFFFFFF, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x808080FF};
enum HudTexture : int { kWhite = 0, kRed = 1, kGreen = 2, kBlue = 3, kYellow = 4, kGrey = 5 };

std::vector<uint8_t> hud_layout(const std::vector<HudNode>& nodes);

// The glyph colours of the digit fonts (0xRRGGBBAA): glyph g of 0 ... 10.
uint32_t digit_colour(int glyph);

// The layouts by file name ("vesk.blo", "sun_meter.blo", "doping.blo",
// "gr_tufflet.blo", "cave_tufflet.blo", "sensor.blo",
// "grand_cave_poko.blo"), each with its node list.
std::vector<HudNode> hud_nodes(const std::string& layout);
std::vector<std::string> hud_layout_names();
// The menu screens' counter layouts ("s_menu_map_l.blo", "contena_r.blo"),
// the challenge HUDs' poko panel and the versus HUD's captain panels,
// marbles and ghost, in the archive beside the HUD's.
std::vector<std::string> hud_menu_layout_names();

// Every layout, the colour textures, both digit fonts and the 19 icons.
// `without` leaves one file out (a missing texture or layout).
std::vector<uint8_t> hud_archive(const std::string& without = "");

}  // namespace test_support
