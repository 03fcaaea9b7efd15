/*
 * Builds the archives of the memory card, info window and file select screens from generated
 * layouts, animations and pictures. The layout functions each write one pane tree; the archive
 * functions pack those layouts with the files they name, and card_screen_files() pairs the results
 * with their disc paths. Texture names in a layout and entry names in its archive are plain
 * strings that must agree, so a renamed one has to be changed in both. Within a layout the texture
 * list comes first, then the materials that index it, then the panes that index the materials,
 * with begin() and end() in pairs.
 */
#include "support/card_screen_files.h"

#include <cstdio>

#include "support/game_particle_files.h"
#include "support/hud_files.h"

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"

namespace test_support {
namespace {

void pane(LayoutWriter& w, const std::string& tag, float x, float y, float width, float height) {
  w.pan2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y});
}

void text(LayoutWriter& w, const std::string& tag, float x, float y, uint32_t colour, uint32_t gradient) {
  w.tbx2({.tag = tagOf(tag), .width = 200, .height = 24, .x = x, .y = y},
         {.colour = colour, .gradient = gradient, .text = "x"});
}

// A digit template picture of the counters, 16 x 24, showing material
// `material` (the digit font's "0").
void digit(LayoutWriter& w, const std::string& tag, float x, float y, uint16_t material) {
  w.pic2({.tag = tagOf(tag), .width = 16, .height = 24, .x = x, .y = y}, {.material = material});
}

}  // namespace

std::vector<uint8_t> memory_card_layout() {
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  // The material's texture 0 is the first name in this list, and memory_card_archive() holds that
  // picture as timg/back.bti.
  w.list("TEX1", {{2, "back.bti"}});
  w.block(material_block({{.name = "back", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  pane(w, "Nmcard", 0, 0, 608, 448);
  w.begin();
  w.pic2({.tag = tagOf("Pback"), .width = 400, .height = 240, .x = 104, .y = 120}, {.material = 0});
  text(w, "pattern1", 120, 160, kCardTextColour, kCardTextGradient);
  text(w, "pattern2", 120, 200, kCardTextColour, kCardTextGradient);
  text(w, "yes_00", 160, 288, kCardTextColour, kCardTextGradient);
  text(w, "no_00", 360, 288, kCardTextColour, kCardTextGradient);
  // 20 x 20 anchors centred on their cursor places.
  pane(w, "il_00", kCardLeftYesX - 10, kCardAnchorY - 10, 20, 20);
  pane(w, "il_01", kCardLeftNoX - 10, kCardAnchorY - 10, 20, 20);
  pane(w, "ir_00", kCardRightYesX - 10, kCardAnchorY - 10, 20, 20);
  pane(w, "ir_01", kCardRightNoX - 10, kCardAnchorY - 10, 20, 20);
  text(w, "s_color", 0, 0, kCardHighlightColour, kCardHighlightGradient);
  w.end();
  w.ext();
  return w.finish();
}

// Leaves out the entry named by `without`, so a missing file can be tested. It must match the
// whole name, folder included: timg/back.bti, not back.bti. A name that matches nothing gives the
// full archive.
std::vector<uint8_t> memory_card_archive(const std::string& without) {
  RarcWriter archive("memory_card");
  auto add = [&](const std::string& name, std::vector<uint8_t> bytes) {
    if (name != without) archive.add(name, std::move(bytes));
  };
  add("memory_card.blo", memory_card_layout());
  add("memory_card.bck", sample_animation("bck1", 40));
  add("memory_card_pattern1.bck", sample_animation("bck1", 20));
  add("memory_card_pattern2.bck", sample_animation("bck1", 20));
  add("memory_card_yes.bck", sample_animation("bck1", 20));
  add("memory_card_no.bck", sample_animation("bck1", 20));
  add("timg/back.bti", timg(6, 8, 8, kCardBackdropColour));
  return archive.build();
}

namespace {

// The yes and no rows are centred on kSaveYesY and kSaveNoY: the 24-high texts start 12 before
// them and the 20-high anchors 10 before. Anchor centres at x 180 and 420 lie 120 to each side of
// the texts' middle, 300.
std::vector<uint8_t> info_window_layout() {
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.list("TEX1", {{2, "window.bti"}});
  w.block(material_block({{.name = "window", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  pane(w, "Ninfo", 0, 0, 608, 448);
  w.begin();
  pane(w, "furiko00", 0, 0, 608, 448);
  w.begin();
  w.pic2({.tag = tagOf("Pwindow"), .width = kSaveWindowWidth, .height = kSaveWindowHeight, .x = kSaveWindowX,
          .y = kSaveWindowY},
         {.material = 0});
  text(w, "Tm01y", 200, kSaveYesY - 12, kCardTextColour, kCardTextGradient);
  text(w, "Tm01n", 200, kSaveNoY - 12, kCardTextColour, kCardTextGradient);
  text(w, "Tm02", 200, 200, kCardTextColour, kCardTextGradient);
  pane(w, "Pm01y_il", 170, kSaveYesY - 10, 20, 20);
  pane(w, "Pm01y_ir", 410, kSaveYesY - 10, 20, 20);
  pane(w, "Pm01n_il", 170, kSaveNoY - 10, 20, 20);
  pane(w, "Pm01n_ir", 410, kSaveNoY - 10, 20, 20);
  // Same four places as the Pm01 anchors, so a cursor ends up at the same spot whichever set is
  // used.
  pane(w, "Pm00y_il", 170, kSaveYesY - 10, 20, 20);
  pane(w, "Pm00y_ir", 410, kSaveYesY - 10, 20, 20);
  pane(w, "Pm00n_il", 170, kSaveNoY - 10, 20, 20);
  pane(w, "Pm00n_ir", 410, kSaveNoY - 10, 20, 20);
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> anim_text_layout() {
  LayoutWriter w("blo2");
  w.info(200, 24, 0x00000000);
  pane(w, "joint", 0, 0, 200, 24);
  w.begin();
  text(w, "msg_back", 2, 2, 0x000000FF, 0x000000FF);
  text(w, "msg_body", 0, 0, kCardTextColour, kCardTextGradient);
  w.end();
  w.ext();
  return w.finish();
}

}  // namespace

// Writes three file plates at file_plate_x(i), each with an upper set of panes (Pd) and a matching
// lower set (Pmd). The icons of the two sets are 200 apart in y, the day digits 110.
std::vector<uint8_t> file_select_layout() {
  // Pane names count files from 1: num("Pd%dc", 0) gives Pd1c. The pattern must hold one %d, and a
  // result longer than 31 characters is cut.
  auto num = [](const char* pattern, int file) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, file + 1);
    return std::string(text);
  };
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  w.list("TEX1", {{2, "dicon_icon.bti"}, {2, "0_32.bti"}});
  std::vector<MaterialSpec> materials;
  // One material for each of the six icons, though all start with texture 0, so that one icon's
  // picture can be changed without the others.
  for (int i = 0; i < 6; ++i) {
    materials.push_back({.name = "icon" + std::to_string(i), .stages = 2, .tex_gens = 1, .textures = {0},
                         .has_registers = true});
  }
  // Material 6: the plates' day digits.
  materials.push_back({.name = "digit", .stages = 2, .tex_gens = 1, .textures = {1}, .has_registers = true});
  // The digit() calls below pass index 6 outright, so the digit material must stay seventh; an
  // extra one before it would shift the index.
  w.block(material_block(materials));
  pane(w, "Nfs", 0, 0, 608, 448);
  w.begin();
  pane(w, "NmainMG", 0, 0, 608, 448);
  w.begin();
  text(w, "Tmsg", 100, 20, kCardTextColour, kCardTextGradient);
  text(w, "Tmsgs", 102, 22, 0x000000FF, 0x000000FF);
  pane(w, "N_y", 300, 60, 100, 24);
  w.begin();
  text(w, "T_y", 0, 0, kCardTextColour, kCardTextGradient);
  text(w, "Ts_y", 2, 2, 0x000000FF, 0x000000FF);
  w.end();
  pane(w, "N_n", 300, 90, 100, 24);
  w.begin();
  text(w, "T_n", 0, 0, kCardTextColour, kCardTextGradient);
  text(w, "Ts_n", 2, 2, 0x000000FF, 0x000000FF);
  w.end();
  w.end();
  pane(w, "Ngrpbt0", 20, 420, 100, 20);
  pane(w, "Ngrpbt1", 140, 420, 100, 20);
  for (int i = 0; i < 3; ++i) {
    const float x = file_plate_x(i);
    pane(w, num("ND%d", i), 0, 0, 608, 448);
    w.begin();
    // File i takes materials 2i and 2i + 1: 4 and 5 for the third file.
    w.pic2({.tag = tagOf(num("Pd%dc", i)), .width = 40, .height = 40, .x = x - 20, .y = 180},
           {.material = static_cast<uint16_t>(2 * i)});
    w.pic2({.tag = tagOf(num("Pmd%dc", i)), .width = 40, .height = 40, .x = x - 20, .y = 380},
           {.material = static_cast<uint16_t>(2 * i + 1)});
    pane(w, num("Pd%dselE0", i), x - 30, 170, 60, 60);
    pane(w, num("Pmd%dseE1", i), x - 30, 370, 60, 60);
    // The names are not regular: Pd1pika and Pd2pika, but Pd3_pika.
    pane(w, num(i == 2 ? "Pd%d_pika" : "Pd%dpika", i), x - 30, 170, 60, 60);
    pane(w, num("Pmd%dpika", i), x - 30, 370, 60, 60);
    pane(w, num("Pd%dsel", i), x - 40, 160, 80, 80);
    pane(w, num("Pmd%dsel", i), x - 40, 360, 80, 80);
    pane(w, num("Pposd%dl", i), x - 50, 190, 20, 20);
    pane(w, num("Pposd%dr", i), x + 30, 190, 20, 20);
    // The day: units on the right, tens on the left, the single digit in
    // the middle.
    digit(w, num("Pd%dnor", i), x + 2, 230, 6);
    // With 16-wide digits the pair covers x - 18 to x + 18 and the single digit x - 8 to x + 8, so
    // both are centred on the plate.
    digit(w, num("Pd%dnol", i), x - 18, 230, 6);
    digit(w, num("Pd%dnoc", i), x - 8, 230, 6);
    digit(w, num("Pmd%dnor", i), x + 2, 340, 6);
    digit(w, num("Pmd%dnol", i), x - 18, 340, 6);
    digit(w, num("Pmd%dnoc", i), x - 8, 340, 6);
    w.end();
  }
  pane(w, "Ndataw", 100, 250, 400, 100);
  text(w, "Tcol", 0, 0, kCardHighlightColour, kCardHighlightGradient);
  w.end();
  w.ext();
  return w.finish();
}

// One frame with two contents: counters when `data` is true, the text of a new file when it is
// false. The texture list and material are written only with the counters, because the texts and
// plain panes use neither.
std::vector<uint8_t> data_window_layout(bool data) {
  LayoutWriter w("blo2");
  w.info(400, 100, 0x00000000);
  if (data) {
    w.list("TEX1", {{2, "0_32.bti"}});
    w.block(material_block({{.name = "digit", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  }
  pane(w, "Ndataw", 0, 0, 400, 100);
  w.begin();
  for (int i = 0; i < 3; ++i) pane(w, "Pdata" + std::to_string(i + 1), 10, 10, 40, 40);
  if (data) {
    // Each counter's digits run right to left, 20 apart: first, second,
    // then the last of its capacity.
    for (int i = 1; i <= 5; ++i) digit(w, "Pln0" + std::to_string(i), 380.0f - 20.0f * i, 4, 0);
    pane(w, "Ntrsr", 50, 30, 200, 30);
    w.begin();
    for (int i = 1; i <= 3; ++i) digit(w, "Ptr0" + std::to_string(i), 120.0f - 20.0f * i, 0, 0);
    w.end();
    pane(w, "Ptrsla", 260, 30, 10, 30);
    for (int i = 1; i <= 3; ++i) digit(w, "Ptrt0" + std::to_string(i), 360.0f - 20.0f * i, 30, 0);
    for (int i = 1; i <= 3; ++i) digit(w, "Ptime0" + std::to_string(i), 200.0f - 20.0f * i, 64, 0);
    for (int i = 1; i <= 2; ++i) digit(w, "Ptimem0" + std::to_string(i), 270.0f - 20.0f * i, 64, 0);
    // The pair covers 350 to 386 and the single digit Pfr1 360 to 376, both centred on 368, as
    // with the plates' days.
    digit(w, "Pfr2_1", 370, 64, 0);
    digit(w, "Pfr2_2", 350, 64, 0);
    digit(w, "Pfr1", 360, 64, 0);
    pane(w, "Panac", 0, 50, 200, 30);
    w.begin();
    text(w, "Tananame", 0, 0, kCardTextColour, kCardTextGradient);
    w.end();
  } else {
    text(w, "Tnewd", 60, 20, kCardTextColour, kCardTextGradient);
    text(w, "Tnewds", 62, 22, 0x000000FF, 0x000000FF);
  }
  w.end();
  w.ext();
  return w.finish();
}

std::vector<uint8_t> file_select_archive() {
  RarcWriter archive("file_select");
  archive.add("file_select.blo", file_select_layout());
  archive.add("file_select_dw_new.blo", data_window_layout(false));
  archive.add("file_select_dw_data.blo", data_window_layout(true));
  archive.add("file_select.bck", sample_animation("bck1", 800));
  archive.add("file_select.bpk", sample_animation("bpk1", 81));
  archive.add("file_select_03.btk", sample_animation("btk1", 120));
  archive.add("file_select_02.btk", sample_animation("btk1", 90));
  archive.add("file_select.btk", sample_animation("btk1", 60));
  archive.add("file_select_04.btk", sample_animation("btk1", 150));
  archive.add("file_select.brk", sample_animation("brk1", 100));
  // Each digit picture gets its colour from its number, so a test can tell from a pixel which
  // digit a counter shows. The layouts name only 0_32.bti; the others have to be fetched by their
  // archive names.
  for (int g = 0; g < 10; ++g) archive.add("timg/" + std::to_string(g) + "_32.bti", timg(6, 8, 8, digit_colour(g)));
  archive.add("timg/h_32.bti", timg(6, 8, 8, digit_colour(10)));
  archive.add("timg/dicon_icon.bti", timg(6, 8, 8, kDataIconColour));
  archive.add("timg/new_icon.bti", timg(6, 8, 8, kNewIconColour));
  archive.add("timg/break_new_icon.bti", timg(6, 8, 8, kBrokenIconColour));
  return archive.build();
}

// The layout info_window.blo names window.bti and needs the picture; anim_text.blo has only texts
// and names no picture.
std::vector<uint8_t> info_window_archive() {
  RarcWriter archive("info_window");
  archive.add("info_window.blo", info_window_layout());
  archive.add("anim_text.blo", anim_text_layout());
  archive.add("anim_text.bck", sample_animation("bck1", 12));
  archive.add("timg/window.bti", timg(6, 8, 8, kSaveWindowColour));
  return archive.build();
}

// The .szs entries hold the archives just as build() returns them, with no compression step added
// here. The particle file comes ready from its own builder.
std::vector<std::pair<std::string, std::vector<uint8_t>>> card_screen_files() {
  return {{"/new_screen/eng/memory_card.szs", memory_card_archive()},
          {"/new_screen/eng/info_window.szs", info_window_archive()},
          {"/new_screen/eng/file_select.szs", file_select_archive()},
          {"/user/Bostrin/effect/eff2d_file_select.jpc", file_select_particle_file()}};
}

}  // namespace test_support
