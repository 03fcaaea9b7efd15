// The field HUD's layouts, fonts, icons and archive for tests.
#include "support/hud_files.h"

#include <cctype>

#include "support/delvane_files.h"

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"

namespace test_support {

// Works in two passes over the nodes. The first makes one material for each node with a texture,
// the second writes the panes and hands the materials out by a running counter, so both passes
// must skip the same nodes in the same order. For a plain pane, a red picture and a text with
// texture 0, the picture gets material 0 and the text material 1.
std::vector<uint8_t> hud_layout(const std::vector<HudNode>& nodes) {
  LayoutWriter w("blo2");
  // A clear screen colour: the layout's root fills nothing.
  w.info(640, 480, 0x00000000);
  std::vector<ResRef> textures;
  // The list keeps the order of kHudTextures, so a node's `texture` serves both as the index into
  // this list and as the index into kHudColours.
  for (const char* name : kHudTextures) textures.push_back({2, name});
  w.list("TEX1", textures);
  std::vector<MaterialSpec> materials;
  for (const HudNode& n : nodes) {
    // A node without a texture gets no material, whether it is a plain pane or a text; the second
    // pass does not advance its counter for it either.
    if (n.texture < 0) continue;
    if (!n.text.empty()) {
      // A styled text: its colour block and TEV colours 0 and 1 from the
      // colour of `texture` (register 1 its inverse).
      const uint32_t c = kHudColours[n.texture];
      // Splits 0xRRGGBBAA into signed 16-bit channels, the form the registers take. Yellow,
      // 0xFFFF00FF, gives 255, 255, 0, 255, and its inverse in register 1 is 0, 0, 255 with the
      // alpha kept at 255.
      const int16_t r = static_cast<int16_t>(c >> 24), g = static_cast<int16_t>(c >> 16 & 0xFF),
                    b = static_cast<int16_t>(c >> 8 & 0xFF), a = static_cast<int16_t>(c & 0xFF);
      materials.push_back({.name = "m" + std::to_string(materials.size()),
                           .channels = 1,
                           .colours = {c, c},
                           .stages = 1,
                           .registers = {{r, g, b, a}, {static_cast<int16_t>(255 - r), static_cast<int16_t>(255 - g),
                                                        static_cast<int16_t>(255 - b), a}},
                           .has_registers = true});
      continue;
    }
    // A picture samples its one texture through one generated coordinate and keeps the spec's
    // default register values.
    materials.push_back({.name = "m" + std::to_string(materials.size()),
                         .stages = 2,
                         .tex_gens = 1,
                         .textures = {static_cast<uint16_t>(n.texture)},
                         .has_registers = true});
  }
  // The material block has to precede the panes that refer to it by number; a layout of plain
  // panes alone carries none.
  if (!materials.empty()) w.block(material_block(materials));
  int depth = 0;
  uint16_t material = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const HudNode& n = nodes[i];
    // Going back up closes one level at a time: a node of depth 0 after one of depth 2 writes two
    // end marks, and `depth` follows each of them.
    while (depth > n.depth) {
      w.end();
      --depth;
    }
    // Opens one level at most, under the pane just written. A node may therefore be only one
    // deeper than the node before it; a step from 0 to 2 would land it on level 1.
    if (n.depth > depth) {
      w.begin();
      ++depth;
    }
    const PaneBodyEx body{.visible = n.visible, .base = n.base, .tag = tagOf(n.tag), .user = n.user,
                          .width = n.width, .height = n.height, .x = n.x, .y = n.y};
    if (!n.text.empty()) {
      // A text without a texture is marked 0xFFFF, no material, and leaves the counter alone so
      // that the next picture still finds its own.
      const uint16_t own = n.texture >= 0 ? material++ : 0xFFFF;
      w.tbx2(body, {.material = own, .colour = 0xFFFFFFFF, .gradient = 0xFFFFFFFF, .text = n.text});
    } else if (n.texture < 0) {
      w.pan2(body);
    } else {
      w.pic2(body, {.material = material++});
    }
  }
  // Levels still open after the last node are closed here, so that begin and end marks balance
  // before the closing block.
  while (depth > 0) {
    w.end();
    --depth;
  }
  w.ext();
  return w.finish();
}

// Red rises and green falls by 20 a glyph while blue stays 0x40: glyph 0 is 0x14E640FF and glyph
// 10 is 0xDC1E40FF. Both channels stay within their byte up to glyph 11; at 12 red would be 260
// and green negative.
uint32_t digit_colour(int glyph) {
  // Distinct in red and green (the small font has the same glyph colours).
  return static_cast<uint32_t>(20 + glyph * 20) << 24 | static_cast<uint32_t>(230 - glyph * 20) << 16 | 0x40FF;
}

std::vector<std::string> hud_layout_names() {
  return {"vesk.blo", "sun_meter.blo", "doping.blo", "gr_tufflet.blo", "cave_tufflet.blo", "sensor.blo",
          "grand_cave_poko.blo"};
}

std::vector<std::string> hud_menu_layout_names() {
  return {"s_menu_map_l.blo", "contena_r.blo", "2P_challenge_poko.blo", "challenge_1P.blo", "challenge_2P.blo",
          "b_dama.blo", "obake_icon.blo"};
}

// Returns the panes in tree order, parents before children. A child's position counts from its
// parent, which is why the same small coordinates come back under several parents. The names
// compared here must match the two name lists above exactly, including upper case.
std::vector<HudNode> hud_nodes(const std::string& layout) {
  if (layout == "s_menu_map_l.blo") {
    // Eleven counters of three small digits, each under a mother pane of
    // its own, in rows of four.
    const char* const tags[11][3] = {{"or_r", "or_c", "or_l"}, {"oy_r", "oy_c", "oy_l"}, {"ob_r", "ob_c", "ob_l"},
                                     {"uw_r", "uw_c", "uw_l"}, {"ubkr", "ubkc", "ubkl"}, {"tr_r", "tr_c", "tr_l"},
                                     {"ty_r", "ty_c", "ty_l"}, {"tb_r", "tb_c", "tb_l"}, {"tw_r", "tw_c", "tw_l"},
                                     {"tbkr", "tbkc", "tbkl"}, {"frer", "frec", "frel"}};
    std::vector<HudNode> nodes = {{"Nmap", 0, 0, 600, 400}};
    for (int i = 0; i < 11; ++i) {
      const std::string mother = std::string("Nm") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
      // Four counters a row: i = 5 gives "Nm05" at x 20 + 140 * 1 = 160 and y 20 + 100 * 1 = 120,
      // and i = 10 gives "Nm10" at 300, 220. The division i / 4 must stay an integer one to give
      // the row.
      nodes.push_back({mother, 20.0f + 140.0f * (i % 4), 20.0f + 100.0f * (i / 4), 120, 40, -1, 1});
      // The first tag of each row is the rightmost digit: k = 0, 1, 2 lie at x 80, 56 and 32.
      for (int k = 0; k < 3; ++k) nodes.push_back({tags[i][k], 80.0f - 24.0f * k, 10, 16, 20, kWhite, 2});
    }
    return nodes;
  }
  if (layout == "2P_challenge_poko.blo") {
    // The challenge HUDs' poko panel: pokos, the timer and the lost
    // tufflets, three numbered digits each under a menu pane. The timer's
    // pane sits left of the edge so that moved right on a wide frame it
    // still lies within a drawn 4:3 picture.
    return {{"Npoko", 0, 0, 600, 400},
            {"Nmenu00", 400, 300, 180, 40, -1, 1},
            {"Ppoko1", 120, 10, 16, 20, kWhite, 2},
            {"Ppoko2", 100, 10, 16, 20, kWhite, 2},
            {"Ppoko3", 80, 10, 16, 20, kWhite, 2},
            {"Nmenu01", 300, 20, 180, 40, -1, 1},
            {"Ptime1", 120, 10, 16, 20, kWhite, 2},
            {"Ptime2", 100, 10, 16, 20, kWhite, 2},
            {"Ptime3", 80, 10, 16, 20, kWhite, 2},
            {"Nmenu02", 400, 350, 180, 40, -1, 1},
            {"Pdead1P", 120, 10, 16, 20, kWhite, 2},
            {"Pdead12", 100, 10, 16, 20, kWhite, 2},
            {"Pdead13", 80, 10, 16, 20, kWhite, 2}};
  }
  if (layout == "challenge_1P.blo" || layout == "challenge_2P.blo") {
    // A captain's panel of the versus and two-player challenge HUDs: the
    // held creature, squad and colour-total digits, both sprays, the life
    // gauge on "back" with its faces and pins, all under "ROOT"; player 2's
    // panel sits lower.
    const float y = layout == "challenge_1P.blo" ? 40.0f : 280.0f;
    // `y` shifts the panel as a whole, except for the six 8 x 8 pictures at the end, which keep
    // the same corner in both layouts. In each group of "dr" and "dy" digits the one ending in
    // "_c" lies midway between the other two and overlaps both by 8 units.
    return {{"ROOT", 0, 0, 640, 480},
            {"tuff", 20, y, 48, 48, kWhite, 1},
            {"c_mr", 110, y, 16, 20, kWhite, 1},
            {"c_mc", 94, y, 16, 20, kWhite, 1},
            {"c_ml", 78, y, 16, 20, kWhite, 1},
            {"c_lr", 110, y + 30, 16, 20, kWhite, 1},
            {"c_lc", 94, y + 30, 16, 20, kWhite, 1},
            {"c_ll", 78, y + 30, 16, 20, kWhite, 1},
            {"toyo_01", 150, y, 40, 40, kRed, 1},
            {"dr_r", 214, y + 10, 16, 20, kWhite, 1},
            {"dr_l", 198, y + 10, 16, 20, kWhite, 1},
            {"dr_c", 206, y + 10, 16, 20, kWhite, 1},
            {"toyo_00", 240, y, 40, 40, kYellow, 1},
            {"dy_r", 304, y + 10, 16, 20, kWhite, 1},
            {"dy_l", 288, y + 10, 16, 20, kWhite, 1},
            {"dy_c", 296, y + 10, 16, 20, kWhite, 1},
            {"back", 340, y, 80, 80, -1, 1},
            {"mete", 340, y, 16, 16, kBlue, 1},
            {"pin1", 430, y, 16, 16, kRed, 1},
            {"pin2", 430, y + 24, 16, 16, kRed, 1},
            {"na_i", 350, y + 84, 32, 32, kYellow, 1},
            {"li_i", 390, y + 88, 24, 24, kGreen, 1},
            {"i_navi", 0, 0, 8, 8, kWhite, 1},
            {"i_2navi", 8, 0, 8, 8, kRed, 1},
            {"i_3navi", 16, 0, 8, 8, kGreen, 1},
            {"navi", 0, 8, 8, 8, kWhite, 1},
            {"2navi", 8, 8, 8, 8, kRed, 1},
            {"3navi", 16, 8, 8, 8, kGreen, 1}};
  }
  if (layout == "b_dama.blo") {
    // The marbles' source pictures, each its own size and colour.
    return {{"Nroot", 0, 0, 200, 40},
            {"Pb_yello", 0, 0, 24, 24, kYellow, 1},
            {"Pb_red", 30, 0, 26, 26, kRed, 1},
            {"Pb_blue", 60, 0, 28, 28, kBlue, 1},
            {"Pcup", 90, 0, 20, 20, kGrey, 1}};
  }
  if (layout == "obake_icon.blo") return {{"Nroot", 0, 0, 100, 100}, {"obake", 10, 10, 32, 36, kWhite, 1}};
  if (layout == "contena_r.blo") {
    // Counters a to d, each of three numbered digit panes under a mother.
    std::vector<HudNode> nodes = {{"Ncont", 0, 0, 600, 400}};
    for (int i = 0; i < 4; ++i) {
      const char letter = static_cast<char>('a' + i);
      // For i = 2 this makes "Nc_k" at y 200, with "c_k1", "c_k2" and "c_k3" below it at x 100, 80
      // and 60, so digit 1 is the rightmost.
      nodes.push_back({std::string("N") + letter + "_k", 40, 40.0f + 80.0f * i, 200, 40, -1, 1});
      for (int k = 1; k <= 3; ++k) {
        nodes.push_back({std::string(1, letter) + "_k" + static_cast<char>('0' + k), 120.0f - 20.0f * k, 10, 16, 20,
                         kWhite, 2});
      }
    }
    return nodes;
  }
  if (layout == "vesk.blo") {
    // The root names neither texture nor depth and so takes the defaults -1 and 0, a plain pane at
    // the top level. Its children must give a texture, if only -1, to reach the depth field after
    // it.
    return {
        {"Nvesk", 10, 300, 140, 140},
        {"life", 20, 20, 80, 80, -1, 1},
        {"mete", 20, 20, 16, 16, kBlue, 1},
        {"pin1", 100, 20, 16, 16, kRed, 1},
        {"pin2", 100, 44, 16, 16, kRed, 1},
        {"na_i", 30, 104, 32, 32, kYellow, 1},
        {"li_i", 70, 108, 24, 24, kGreen, 1},
        {"i_navi", 0, 0, 8, 8, kWhite, 1},
        {"i_2navi", 8, 0, 8, 8, kRed, 1},
        {"i_3navi", 16, 0, 8, 8, kGreen, 1},
        {"navi", 0, 8, 8, 8, kWhite, 1},
        {"2navi", 8, 8, 8, 8, kRed, 1},
        {"3navi", 16, 8, 8, 8, kGreen, 1},
    };
  }
  if (layout == "sun_meter.blo") {
    // "sun1" is a child of "suni" only because it follows it directly at depth 2; another depth 1
    // node between them would become its parent.
    return {
        {"Nsun", 200, 20, 240, 40},
        {"bar", 0, 16, 240, 8, kGrey, 1},
        {"stat", 0, 8, 24, 24, kGreen, 1},
        {"goal", 216, 8, 24, 24, kRed, 1},
        {"suni", 0, 4, 32, 32, kYellow, 1},
        {"sun1", 4, 4, 24, 24, kWhite, 2},
    };
  }
  if (layout == "doping.blo") {
    // Each spray's four depth 2 nodes belong to the "Nspray" pane before them, so the two groups
    // cannot be interleaved. "Njujikey" at depth 1 ends the second group.
    return {
        {"Nall", 20, 400, 220, 60},
        {"Nspray0", 0, 0, 100, 60, -1, 1},
        {"toyo_13", 0, 0, 40, 40, kRed, 2},
        {"dr_r", 64, 10, 16, 20, kWhite, 2},
        {"dr_l", 48, 10, 16, 20, kWhite, 2},
        {"dr_c", 56, 10, 16, 20, kWhite, 2},
        {"Nspray1", 110, 0, 100, 60, -1, 1},
        {"toyo_12", 0, 0, 40, 40, kYellow, 2},
        {"dy_r", 64, 10, 16, 20, kWhite, 2},
        {"dy_l", 48, 10, 16, 20, kWhite, 2},
        {"dy_c", 56, 10, 16, 20, kWhite, 2},
        {"Njujikey", 90, 40, 20, 20, kBlue, 1},
        {"jb_r", 0, 44, 16, 16, kRed, 1},
        {"jb_y", 110, 44, 16, 16, kYellow, 1},
    };
  }
  if (layout == "gr_tufflet.blo" || layout == "cave_tufflet.blo") {
    const bool cave = layout == "cave_tufflet.blo";
    std::vector<HudNode> nodes = {
        {"Ncount", 380, 340, 240, 120},
        {"tuff", 0, 0, 48, 48, kWhite, 1},
        {"c_mr", 110, 4, 16, 20, kWhite, 1},
        {"c_mc", 94, 4, 16, 20, kWhite, 1},
        {"c_ml", 78, 4, 16, 20, kWhite, 1},
        {"c_lr", 110, 40, 16, 20, kWhite, 1},
        {"c_lc", 94, 40, 16, 20, kWhite, 1},
        {"c_ll", 78, 40, 16, 20, kWhite, 1},
    };
    if (cave) {
      nodes.push_back({"Ndayicon", 150, 0, 80, 70, -1, 1});
      nodes.push_back({"Pchika", 0, 0, 30, 20, kBlue, 2});
      nodes.push_back({"Nfinal", 0, 24, 30, 20, kRed, 2});
    }
    // In the cave layout the six digits hang below "Ndayicon", which itself lies at x 150; on the
    // ground they are children of the root and get the 150 added. "dcsr" thus ends at 206 from the
    // root either way. The cave digits must come right after that pane's other children to keep it
    // as their parent.
    const int d = cave ? 2 : 1;
    const float ox = cave ? 0.0f : 150.0f;
    for (const HudNode& n : std::vector<HudNode>{{"dcsr", ox + 56, 0, 16, 20, kWhite, d},
                                                {"dcsl", ox + 40, 0, 16, 20, kWhite, d},
                                                {"dcsc", ox + 48, 0, 16, 20, kWhite, d},
                                                {"dc_r", ox + 56, 40, 16, 20, kWhite, d},
                                                {"dc_l", ox + 40, 40, 16, 20, kWhite, d},
                                                {"dc_c", ox + 48, 40, 16, 20, kWhite, d}}) {
      nodes.push_back(n);
    }
    if (!cave) {
      for (const HudNode& n : std::vector<HudNode>{{"c_s1", 210, 80, 16, 20, kWhite, 1},
                                                  {"c_sr", 194, 80, 16, 20, kWhite, 1},
                                                  {"c_sl", 162, 80, 16, 20, kWhite, 1},
                                                  {"c_sc", 178, 80, 16, 20, kWhite, 1}}) {
        nodes.push_back(n);
      }
    }
    return nodes;
  }
  if (layout == "sensor.blo") {
    // The 7 that ends "Nhari" is its `base`, which every other node in this function leaves at 0.
    return {
        {"Nsensor", 480, 180, 100, 100},
        {"Pbody", 0, 0, 100, 100, kGrey, 1},
        {"Nhari", 46, 10, 8, 40, kRed, 1, 7},
    };
  }
  if (layout == "grand_cave_poko.blo") {
    return {
        {"Npoko", 380, 10, 200, 40},
        {"Ppoko01", 150, 4, 20, 28, kWhite, 1},
        {"Ppoko02", 130, 4, 20, 28, kWhite, 1},
        {"Ppoko03", 110, 4, 20, 28, kWhite, 1},
    };
  }
  // An unknown name is no error: hud_layout turns the empty list into a layout without panes or
  // materials. A name added to one of the lists above needs a branch here too.
  return {};
}

std::vector<uint8_t> hud_archive(const std::string& without) {
  RarcWriter w("arc");
  auto add = [&](const std::string& path, const std::string& name, std::vector<uint8_t> data) {
    // `without` is compared with the bare file name and not with the stored path, so "red.bti"
    // leaves out "timg/red.bti". For the menu layouts it is compared before lower-casing, as in
    // "challenge_1P.blo".
    if (name != without) w.add(path, std::move(data));
  };
  for (const std::string& name : hud_layout_names()) add(name, name, hud_layout(hud_nodes(name)));
  // Archive names are stored in lower case (the kit looks them up so).
  for (const std::string& name : hud_menu_layout_names()) {
    std::string stored = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : stored) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    add(stored, name, hud_layout(hud_nodes(name)));
  }
  // Name and colour share the index, so kHudTextures and kHudColours must stay equally long and in
  // the same order.
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    add(std::string("timg/") + kHudTextures[i], kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  for (int g = 0; g < 10; ++g) {
    const std::string large = std::to_string(g) + "_32.bti", small = std::to_string(g) + "_28.bti";
    // Both fonts get the same colour for the same digit, so a colour read back tells the digit but
    // not which font drew it.
    add("timg/" + large, large, timg(6, 8, 8, digit_colour(g)));
    add("timg/" + small, small, timg(6, 8, 8, digit_colour(g)));
  }
  // A pane animation of 20 frames (the screen and pane players).
  add("idle.bck", "idle.bck", sample_animation("bck1"));
  // Glyph 10 follows the ten digits in the colour scale; it is stored in the "_32" size alone.
  add("timg/h_32.bti", "h_32.bti", timg(6, 8, 8, digit_colour(10)));
  const char* icons[] = {"toumei_tuff.bti", "bp_l64.bti",  "bp_b64.bti",  "bp_f64.bti", "rp_l64.bti",
                         "rp_b64.bti",      "rp_f64.bti",  "yp_l64.bti",  "yp_b64.bti", "yp_f64.bti",
                         "blp_l64.bti",     "blp_b64.bti", "blp_f64.bti", "wp_l64.bti", "wp_b64.bti",
                         "wp_f64.bti",      "cha_l.bti",   "cha_b.bti",   "cha_f.bti"};
  // Gives each icon its own opaque colour: icon 1 is 0x101010FF and icon 15 is 0xF0F0F0FF. From 16
  // on the unsigned product wraps, giving 0x010100FF for icon 16, which is still distinct from the
  // rest. The bound 19 has to follow the length of the list.
  for (int i = 0; i < 19; ++i) add(std::string("timg/") + icons[i], icons[i], timg(6, 8, 8, 0x10101000u * i | 0xFF));
  // The hurry-up and the day-end countdown of the ground scene.
  for (auto& [path, data] : delvane_field_files()) add(path, path.substr(path.rfind('/') + 1), std::move(data));
  return w.build();
}

}  // namespace test_support
