/*
 * Builds the front end's test archives in memory. A layout function writes panes through a
 * LayoutWriter, its archive function packs that layout with an animation and pictures, and
 * front_end_files pairs the finished bytes with disc paths. Nothing is kept between calls, so each
 * call builds its bytes again. The names tie the pieces together: a picture named in a layout's
 * texture list must be packed under "timg/" with the same name, and every begin needs its own end
 * before finish.
 */
#include "support/front_end_files.h"

#include "support/card_screen_files.h"
#include "support/game_particle_files.h"

#include <cstdio>

#include "support/hud_files.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

// Pads n to two digits, so numbered("Pbgmm", 3, "c") gives "Pbgmm03c". That is eight characters,
// the length of the longest pane tags used here.
std::string numbered(const char* prefix, int n, const char* suffix = "") {
  // snprintf cuts off what does not fit rather than overrunning the buffer. The longest name made
  // here, "timg/hi_score_15.bti", has 20 characters.
  char text[48];
  std::snprintf(text, sizeof text, "%s%02d%s", prefix, n, suffix);
  return text;
}

void pane(LayoutWriter& w, const std::string& tag, float x, float y, float width, float height) {
  w.pan2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y});
}

// The visible string is a fixed "x" and the size is fixed too, so texts differ by tag, place,
// colours and the message id, which travels in the user field.
void text(LayoutWriter& w, const std::string& tag, float x, float y, uint32_t colour, uint32_t gradient,
          uint64_t message = 0) {
  w.tbx2({.tag = tagOf(tag), .user = message, .width = 120, .height = 24, .x = x, .y = y},
         {.colour = colour, .gradient = gradient, .text = "x"});
}

}  // namespace

// Groups, anchors and the selection pane all take their y from here, which keeps them aligned. Row
// 6 gives 300, and rows 32 high leave a gap of 8. The row is not range-checked.
float option_anchor_y(int row) { return 60.0f + 40.0f * static_cast<float>(row); }

std::vector<uint8_t> option_layout() {
  // The index in both arrays is the option row, and the switch below depends on the same order:
  // moving a name means moving its case. The third pair does not share an ending ("Ngrpsou",
  // "Wsetsro").
  const char* groups[7] = {"Ngrpfri", "Ngrpsin", "Ngrpsou", "Ngrpbgm", "Ngrpse", "Ngrpdef", "Ngrpsav"};
  const char* anchors[7] = {"Wsetfri", "Wsetsin", "Wsetsro", "Wsetbgm", "Wsetse", "Wsetdef", "Wsetsav"};
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.list("TEX1", {{2, "bar.bti"}});
  // The only material in the block, so the bars' pictures refer to it as material 0; its texture 0
  // is the first name in the list above.
  w.block(material_block({{.name = "bar", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  pane(w, "Nopt", 0, 0, 608, 448);
  w.begin();
  for (int row = 0; row < 7; ++row) {
    pane(w, groups[row], 100, option_anchor_y(row), 400, 32);
    w.begin();
    switch (row) {
      case 1:
        text(w, "Tsin_y", 150, 0, kOptionChosenColour, kOptionChosenGradient);
        text(w, "Tsin_n", 280, 0, kOptionChosenColour, kOptionChosenGradient);
        // Each choice's "c" pane starts at the same x as its text, here 150 and 280; the other
        // choice rows follow suit.
        pane(w, "Psin_yc", 150, 0, 40, 24);
        pane(w, "Psin_nc", 280, 0, 40, 24);
        break;
      case 2:
        text(w, "Tmon", 120, 0, kOptionChosenColour, kOptionChosenGradient);
        text(w, "Tste", 220, 0, kOptionChosenColour, kOptionChosenGradient);
        text(w, "Tsro", 320, 0, kOptionChosenColour, kOptionChosenGradient);
        pane(w, "Pmonc", 120, 0, 40, 24);
        pane(w, "Pstec", 220, 0, 40, 24);
        pane(w, "Psroc", 320, 0, 40, 24);
        break;
      case 3:
      case 4:
        // The bars are solid pictures, 16 wide and 4 apart.
        for (int i = 0; i < 10; ++i) {
          // Rows 3 and 4 differ only in this prefix. Bar 3 of row 3 is "Pbgmm03" at x = 150 + 60 =
          // 210, and its plain pane "Pbgmm03c" covers the same rectangle.
          const char* prefix = row == 3 ? "Pbgmm" : "Psem";
          w.pic2({.tag = tagOf(numbered(prefix, i)), .width = 16, .height = 24, .x = 150.0f + 20.0f * i, .y = 4},
                 {.material = 0});
          pane(w, numbered(prefix, i, "c"), 150.0f + 20.0f * i, 4, 16, 24);
        }
        break;
      case 5:
        text(w, "Tdef_y", 150, 0, kOptionChosenColour, kOptionChosenGradient);
        text(w, "Tdef_n", 280, 0, kOptionChosenColour, kOptionChosenGradient);
        pane(w, "Pdef_yc", 150, 0, 40, 24);
        pane(w, "Pdef_nc", 280, 0, 40, 24);
        break;
      case 6:
        pane(w, "Nbotn", 300, 0, 80, 24);
        break;
      // Row 0 lands here: its group is written with no children, yet still gets its begin and end.
      default:
        break;
    }
    w.end();
  }
  pane(w, "NDEF", 100, 360, 400, 60);
  w.begin();
  text(w, "Tdefmg0", 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, tagOf("8335_00"));
  // The same message as the text before it, 2 further right and down in black, making a shadow.
  text(w, "Tdefmg0s", 2, 2, 0x000000FF, 0x000000FF, tagOf("8335_00"));
  w.end();
  pane(w, "Ngrpwset", 0, 0, 608, 448);
  w.begin();
  for (int row = 0; row < 7; ++row) pane(w, anchors[row], 100, option_anchor_y(row), 400, 32);
  w.end();
  // Starts on row 1's anchor, not on row 0's.
  pane(w, "Wselctw", 100, option_anchor_y(1), 400, 32);
  pane(w, "DATA", 0, 0, 10, 10);
  w.begin();
  // These texts carry colours for lookup. The blink entry uses one colour for both text and
  // gradient, while "Thscolor" has two different ones.
  text(w, "Tscolor", 0, 0, kOptionBlinkColour, kOptionBlinkColour);
  text(w, "Thscolor", 0, 0, kOptionOtherColour, kOptionOtherGradient);
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> option_archive() {
  RarcWriter archive("option_us");
  archive.add("option.blo", option_layout());
  archive.add("option.bck", sample_animation("bck1", 42));
  // The file name has to match the "bar.bti" in the layout's texture list.
  archive.add("timg/bar.bti", timg(6, 8, 8, kOptionBarColour));
  return archive.build();
}

std::vector<uint8_t> omake_layout() {
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.list("TEX1", {{2, "cursor.bti"}});
  w.block(material_block({{.name = "cursor", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  pane(w, "Nomk", 0, 0, 608, 448);
  w.begin();
  pane(w, "Nwin0", 60, 40, 480, 380);
  pane(w, "Ntitl0", 80, 50, 300, 40);
  pane(w, "Nabtn", 80, 400, 60, 24);
  pane(w, "Nbbtn", 160, 400, 60, 24);
  for (int i = 0; i < 7; ++i) {
    // Entry i starts at 100 + 40 i, so the last one, 6, is at 340.
    const float y = 100.0f + 40.0f * static_cast<float>(i);
    pane(w, numbered("Nn", i), 100, y, 400, 32);
    w.begin();
    // Entry 3 gets "omk03_00"; the text and its shadow below share this id.
    const uint64_t message = tagOf(numbered("omk", i, "_00"));
    text(w, numbered("Tt", i), 10, 4, 0xC0C0C0FF, 0xA0A0A0FF, message);
    text(w, numbered("Tts", i), 12, 6, 0x000000FF, 0x000000FF, message);
    w.end();
    // Written after the entry's end, so it is a sibling of "Nn" with the same rectangle, not its
    // child.
    pane(w, numbered("Ww", i), 100, y, 400, 32);
  }
  // The selection window is a solid picture over its entry's row.
  w.pic2({.tag = tagOf("Wselctw"), .width = 400, .height = 32, .x = 100, .y = 100}, {.material = 0});
  pane(w, "DATA", 0, 0, 10, 10);
  w.begin();
  text(w, "Tscolor", 0, 0, 0xFFFF00FF, 0xFFC000FF);
  text(w, "Thscolor", 0, 0, 0x505050FF, 0x404040FF);
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> omake_archive() {
  RarcWriter archive("omake");
  archive.add("omake.blo", omake_layout());
  archive.add("omake.bck", sample_animation("bck1", 41));
  archive.add("timg/cursor.bti", timg(6, 8, 8, kExtrasCursorColour));
  return archive.build();
}

std::vector<uint8_t> memory_card_header_archive() {
  std::vector<uint8_t> banner(0xE00 + 0x40), icon(0x600);
  // The cast wraps at 256: byte 85 is 3 * 85 + 1 = 256, stored as 0. As 3 is odd, any 256
  // neighbouring bytes all differ, so a read from a slightly wrong offset shows. The icon's step
  // of 5 works alike.
  for (size_t i = 0; i < banner.size(); ++i) banner[i] = static_cast<uint8_t>(i * 3 + 1);
  for (size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<uint8_t>(i * 5 + 2);
  RarcWriter archive("memoryCardHeader");
  archive.add("banner.dat", banner).add("icon.dat", icon);
  return archive.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> hiscore_pictures() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (int e = 0; e < 16; ++e) {
    // Picture 3 becomes 0x303030FF. The last, 15, gives 0xF0; a seventeenth would give 0x100 and
    // spill into the neighbouring channels.
    const uint32_t grey = static_cast<uint32_t>(0x10 * e);
    files.emplace_back(numbered("timg/hi_score_", e, ".bti"),
                       timg(6, 8, 8, grey << 24 | grey << 16 | grey << 8 | 0xFF));
  }
  return files;
}

// The match is exact, against pane tags and the names in the file list below. A name that matches
// nothing leaves the archive complete.
std::vector<uint8_t> hiscore_archive(const std::string& without) {
  std::vector<HudNode> main = {
      {"Nmain", 0, 0, 640, 480},         {"PICT_001", 40, 60, 160, 120, kWhite, 1},
      {"ota3dl", 40, 200, 20, 20, -1, 1}, {"Tot3rds", 300, 40, 200, 20, -1, 1},
      {"Nheten", 300, 70, 100, 20, -1, 1}, {"Notten", 300, 250, 100, 20, -1, 1},
      {"Notakara", 40, 60, 160, 120, -1, 1},
  };
  const char* groups[6] = {"Phe1st", "Phe2nd", "Phe3rd", "Pot1st", "Pot2nd", "Pot3rd"};
  for (int g = 0; g < 6; ++g) {
    // The first three groups form one block and the last three another, 180 lower: group 4 is at
    // 100 + 40 + 180 = 320.
    const float y = 100.0f + 40.0f * static_cast<float>(g % 3) + (g >= 3 ? 180.0f : 0.0f);
    for (int d : {1, 2, 4, 5}) {
      // Places count from the right: digit 1 is at x 530 and digit 5 at 410. Digit 3 is skipped,
      // leaving a hole at 470.
      const float x = 560.0f - 30.0f * static_cast<float>(d);
      main.push_back({std::string(groups[g]) + static_cast<char>('0' + d), x, y, 24, 32, kWhite, 1});
    }
  }
  std::vector<HudNode> list = {{"Nlist1", 0, 0, 640, 480}, {"Pmap_l", 0, 0, 10, 10, -1, 1}};
  for (int i = 0; i < 5; ++i) {
    const float y = 120.0f + 40.0f * static_cast<float>(i);
    list.push_back({numbered("Nmenu", i), 40, y, 240, 32, -1, 1});
    // The value after the style is the nesting depth, so list order matters: the mark (2) belongs
    // to the row before it (1), and the picture (3) to the mark.
    list.push_back({numbered("Nmark", i), 0, 0, 30, 10, -1, 2});
    list.push_back({numbered("Pmpic", i), 4, 2, 24, 8, kWhite, 3});
    // Styled texts: the top row's red, the bottom row's blue.
    const int style = i == 0 ? kRed : i == 4 ? kBlue : kGreen;
    list.push_back({numbered("Tmenu", i), 10, 4, 200, 24, style, 2, 0, true, "r"});
    list.push_back({numbered("Tshad", i), 2, 2, 200, 24, style, 3, 0, true, "s"});
  }
  // The selection marks' group (optional as a group).
  list.push_back({"Nselicon", 40, 200, 240, 32, -1, 1});
  for (const char* mark : {"Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"}) list.push_back({mark, 0, 0, 8, 8, -1, 2});
  // Removes only the named node. Its children stay in the list at their old depth. The source list
  // is left unchanged.
  auto drop = [&](std::vector<HudNode>& nodes) {
    std::vector<HudNode> kept;
    for (const HudNode& n : nodes) {
      if (n.tag != without) kept.push_back(n);
    }
    return kept;
  };
  RarcWriter archive("res_hiscore");
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"hi_score_main.blo", hud_layout(drop(main))},
      {"hi_score_list.blo", hud_layout(drop(list))},
      {"hi_score_main.bck", sample_animation("bck1", 30)},
      {"hi_score_main.bpk", sample_animation("bpk1", 30)},
      {"timg/hi_score_00.bti", hiscore_pictures()[0].second},
      // The scroll-direction arrow: one picture pane and its 41 frames.
      {"tga_3d_anim_otah_32.blo", hud_layout({{"ota3ds", 0, 0, 20, 20, -1, 0}})},
      {"tga_3d_anim_otah_32.btp", sample_animation("btp1", 41)},
  };
  for (const auto& [name, bytes] : files) {
    if (name != without) archive.add(name, bytes);
  }
  // Names and colours are matched by index. These textures and the digits below bypass the
  // `without` check, so they are always packed.
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    archive.add(std::string("timg/") + kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  for (int g = 0; g < 10; ++g) archive.add("timg/" + std::to_string(g) + "_32.bti", timg(6, 8, 8, digit_colour(g)));
  // Takes colour 10, the next after digits 0 to 9.
  archive.add("timg/h_32.bti", timg(6, 8, 8, digit_colour(10)));
  return archive.build();
}

// The high-score archive is built here with nothing left out.
std::vector<std::pair<std::string, std::vector<uint8_t>>> front_end_files() {
  return {
      {"/new_screen/eng/res_hiscore.szs", hiscore_archive()},
      {"/new_screen/eng/option_us.szs", option_archive()},
      {"/new_screen/eng/omake.szs", omake_archive()},
      {"/memoryCard/memoryCardHeader.szs", memory_card_header_archive()},
      {"/new_screen/eng/memory_card.szs", memory_card_archive()},
      {"/new_screen/eng/info_window.szs", info_window_archive()},
      {"/new_screen/eng/file_select.szs", file_select_archive()},
      {"/user/Bostrin/effect/eff2d_file_select.jpc", file_select_particle_file()},
  };
}

}  // namespace test_support
