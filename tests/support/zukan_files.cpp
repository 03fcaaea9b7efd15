/*
 * Builds in memory the archives that the picture books' tests load. For the two books, lists of
 * HudNode entries pass through drop, become bytes in hud_layout and go into a RarcWriter;
 * add_book_common then adds what both books share. The detail window is written directly through a
 * LayoutWriter, for the books and for zukan_window_archive alike. The name in `without` is handed
 * down this path and compared with file names and pane tags, so a test can take out either. The
 * pellet lists are built apart, as text.
 */
#include "support/zukan_files.h"

#include <cstdio>

#include "support/delvane_files.h"
#include "support/hud_files.h"
#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/pellet_files.h"
#include "support/rarc_writer.h"
#include "support/title_screen_files.h"

namespace test_support {

// The order of the calls is the pane tree: w.begin() and w.end() bracket the children of the pane
// just written. They run whatever `without` names, so the brackets stay balanced when a pane is
// left out.
std::vector<uint8_t> zukan_window_layout(const std::string& without) {
  LayoutWriter w("blo2");
  w.info(640, 480, 0x00000000);
  w.list("TEX1", {{2, "icon.bti"}});
  // The map and the icon frame have materials of their own (their TEV
  // colours are set apart); the icons share the first.
  w.block(material_block({{.name = "icon", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true},
                          {.name = "map", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true},
                          {.name = "frame", .stages = 2, .tex_gens = 1, .textures = {0}, .has_registers = true}}));
  const auto pane = [&](const char* tag, float x, float y, float width, float height) {
    if (without != tag) w.pan2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y});
  };
  const auto picture = [&](const char* tag, float x, float y, float width, float height, uint16_t material = 0) {
    if (without != tag) {
      w.pic2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y}, {.material = material});
    }
  };
  pane("Nwin", 0, 0, 640, 480);
  w.begin();
  pane("Wwincap", 100, 80, 400, 300);
  w.begin();
  if (without != "mg_demo") {
    w.tbx2({.tag = tagOf("mg_demo"), .user = tagOf("zk01_00"), .width = 360, .height = 200, .x = 20, .y = 40},
           {.colour = 0xFFFFFFFF, .gradient = 0xFFFFFFFF, .text = "x"});
  }
  pane("mg_yaji", 20, 250, 360, 30);
  pane("Pbtn_cu1", 360, 250, 20, 20);
  w.end();
  pane("ota3ds", 480, 300, 20, 20);
  pane("P3dcap", 480, 330, 20, 20);
  pane("Pbtn_cup", 510, 330, 20, 20);
  // Pictures take material 0 unless told otherwise; the 1 here and the 2 of the icon frame are
  // positions in the material list above, so reordering that list would change what they use.
  picture("Pwinmap", 30, 30, 80, 60, 1);
  pane("Nicon", 460, 60, 120, 120);
  w.begin();
  picture("P_icon_l", 0, 0, 120, 120, 2);
  picture("P_icon_a", 10, 10, 100, 100);
  picture("P_icon_b", 10, 10, 100, 100);
  w.end();
  w.end();
  w.ext();
  return w.finish();
}

namespace {

std::string cellTag(const char* prefix, const std::string& digits, const char* rest) {
  return std::string(prefix) + digits + rest;
}

// The list of a book: "Nselicon" with its four corners, then the rows in
// ring order, 40 apart from y 40, each with a hidden-first child and its
// three cells 62 apart (counter digit pair, icon, frame).
std::vector<HudNode> book_list(const std::vector<std::string>& rows) {
  std::vector<HudNode> list = {{"Nlistroot", 0, 0, 640, 480}, {"Nselicon", 60, 280, 180, 40, -1, 1}};
  for (const char* corner : {"Psel_lu", "Psel_ru", "Psel_ll", "Psel_rl"}) list.push_back({corner, 0, 0, 8, 8, kYellow, 2});
  for (size_t r = 0; r < rows.size(); ++r) {
    // What follows "Tmenu" names the row's cells: "Tmenu08" gives "08", then "Pim08_00" and
    // "Pn08_0_1". Each row tag needs those five leading characters; substr throws on a shorter
    // one.
    const std::string d = rows[r].substr(5);
    list.push_back({rows[r], 60, 40.0f + 40.0f * static_cast<float>(r), 186, 36, -1, 1});
    list.push_back({"Nfirst" + d, 0, 0, 10, 10, -1, 2});
    for (int c = 0; c < 3; ++c) {
      const float x = 62.0f * static_cast<float>(c);
      std::string icon = cellTag("Pim", d, ("_0" + std::to_string(c)).c_str());
      std::string frame = cellTag("Pme", d, ("_0" + std::to_string(c)).c_str());
      // Three cells break the naming pattern. Their tags end in _05, _03 and _08, which the loop
      // never makes, so they cannot collide with a regular tag. The treasure book has no rows 10
      // and 11, so there just the first one applies.
      if (d == "08" && c == 2) frame = "Pme07_05";
      if (d == "10" && c == 2) icon = "Pim09_03";
      if (d == "11" && c == 0) icon = "Pim09_08";
      list.push_back({frame, x, 0, 56, 36, kGrey, 2});
      list.push_back({icon, x + 4, 2, 32, 32, kWhite, 2});
      list.push_back({cellTag("Pn", d, ("_" + std::to_string(c) + "_1").c_str()), x + 40, 20, 8, 12, kWhite, 2});
      list.push_back({cellTag("Pn", d, ("_" + std::to_string(c) + "_2").c_str()), x + 30, 20, 8, 12, kWhite, 2});
    }
  }
  return list;
}

// Removes just the named node; those listed after it as its children stay. A name that matches no
// tag, such as a file name, leaves the list as it is.
std::vector<HudNode> drop(const std::vector<HudNode>& nodes, const std::string& without) {
  std::vector<HudNode> kept;
  for (const HudNode& n : nodes) {
    if (n.tag != without) kept.push_back(n);
  }
  return kept;
}

// `without` can remove any whole file of the list below, but single panes just from the detail
// window and "newicon.blo": "ota3ds" goes from the detail window and stays in
// "tga_3d_anim_otah_32.blo".
void add_book_common(RarcWriter& archive, const std::string& without) {
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"zukan_mess_window.blo", zukan_window_layout(without)},
      {"zukan_mess_window.bck", sample_animation("bck1", 100)},
      {"zukan_mess_window.bpk", sample_animation("bpk1", 100)},
      {"info_window.blo", hud_layout(delvane_nodes("info_window.blo"))},
      {"newicon.blo", hud_layout(drop({{"Nnew", 0, 0, 640, 480}, {"Pnew", 0, 0, 24, 12, kRed, 1, 0, true, "N"}}, without))},
      {"tga_3d_anim_otah_32.blo", hud_layout({{"ota3ds", 0, 0, 20, 20, -1, 0}})},
      {"tga_3d_anim_otah_32.btp", sample_animation("btp1", 41)},
      {"timg/icon.bti", timg(6, 8, 8, 0x80C0E0FF)},
  };
  for (const auto& [name, bytes] : files) {
    if (name != without) archive.add(name, bytes);
  }
  // From here on `without` is not looked at: the text animation files and the HUD and digit
  // textures go into both books' archives regardless.
  for (auto& [name, bytes] : anim_text_files()) archive.add(name, bytes);
  for (size_t i = 0; i < std::size(kHudTextures); ++i) {
    archive.add(std::string("timg/") + kHudTextures[i], timg(6, 8, 8, kHudColours[i]));
  }
  for (int g = 0; g < 10; ++g) archive.add("timg/" + std::to_string(g) + "_32.bti", timg(6, 8, 8, digit_colour(g)));
  archive.add("timg/h_32.bti", timg(6, 8, 8, digit_colour(10)));
}

std::vector<HudNode> book_main(const char* title) {
  std::vector<HudNode> main = {
      {"Nmain", 0, 0, 640, 480},          {"Nlist", 40, 30, 240, 420, -1, 1},
      {"ota3dl", 250, 420, 20, 20, -1, 1}, {"Ttekinam", 320, 40, 280, 30, -1, 1, 0, true, "n"},
      {"Ttekina1", 322, 42, 280, 30, -1, 1, 0, true, "n"}, {"Nbtn0", 320, 420, 60, 20, kBlue, 1},
      {"Nbtn2", 400, 420, 60, 20, kGreen, 1}, {"Nbtn3", 480, 420, 60, 20, kYellow, 1},
  };
  // The treasure book passes a title and gets two more panes with it; the creature book passes
  // null, which must not become a node's tag.
  if (title != nullptr) {
    main.push_back({title, 320, 10, 200, 20, -1, 1, 0, true, "t"});
    main.push_back({"Pzbtn2", 320, 450, 20, 20, kWhite, 1});
    main.push_back({"Pzbtn3", 350, 450, 20, 20, kWhite, 1});
  }
  return main;
}

// "Pmodel_s" covers the same rectangle as "Pwinback" and "Pmodel_l" the same as "Nbigwin", so
// moving one of a pair alone would pull them apart.
std::vector<HudNode> book_effect() {
  return {{"Neffect", 0, 0, 640, 480},
          {"Nbigwin", 40, 40, 560, 400, -1, 1},
          {"Pwinback", 360, 100, 200, 150, kGrey, 1},
          {"Pwinchild", 0, 0, 200, 150, kGrey, 2},
          {"Pmodel_s", 360, 100, 200, 150, kWhite, 1},
          {"Pmodel_l", 40, 40, 560, 400, kWhite, 1}};
}

}  // namespace

std::vector<uint8_t> enemy_zukan_archive(const std::string& without) {
  RarcWriter archive("res_enemyZukan");
  std::vector<std::string> rows = {"Tmenu12", "Tmenu13"};
  // Ring order, not number order: 12 and 13 lead, and 7 comes before 6. book_list turns the
  // position into a height, so "Tmenu00" is at 40 + 40 x 2 = 120, "Tmenu07" at 360 and "Tmenu06"
  // at 400.
  for (int r : {0, 1, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11}) {
    char tag[9];
    std::snprintf(tag, sizeof tag, "Tmenu%02d", r);
    rows.emplace_back(tag);
  }
  std::vector<HudNode> suji = {{"Nsuji", 0, 0, 640, 480}};
  const float y[3] = {100, 140, 180};
  // Each group runs from right to left, from x 560 down to 500. The first counts its tags down
  // from 15, the others count up from 00.
  const char* groups[3][4] = {{"Pgisei15", "Pgisei14", "Pgisei13", "Pgisei12"},
                              {"Pgisei00", "Pgisei01", "Pgisei02", "Pgisei03"},
                              {"Ptaosi00", "Ptaosi01", "Ptaosi02", "Ptaosi03"}};
  for (int g = 0; g < 3; ++g) {
    for (int d = 0; d < 4; ++d) suji.push_back({groups[g][d], 560.0f - 20.0f * static_cast<float>(d), y[g], 16, 24, kWhite, 1});
  }
  for (int d = 1; d <= 3; ++d) {
    suji.push_back({"Ptekino" + std::to_string(d), 400.0f - 14.0f * static_cast<float>(d), 70, 12, 18, kWhite, 1});
  }
  const std::vector<std::pair<std::string, std::vector<HudNode>>> layouts = {
      {"new_seibutuzukan_main.blo", book_main(nullptr)},
      {"new_seibutuzukan_bg.blo", {{"Nbg", 0, 0, 640, 480}}},
      {"new_seibutuzukan_effect.blo", book_effect()},
      {"new_seibutuzukan_list.blo", book_list(rows)},
      {"new_seibutuzukan_suji.blo", suji},
      {"new_seibutuzukan_yajirushi.blo", {{"Nyaji", 0, 0, 640, 480}, {"Pyaji", 250, 440, 20, 20, kRed, 1}}},
  };
  for (const auto& [name, nodes] : layouts) {
    // The same name is tried on the file and on its panes: a file name skips the layout, a pane
    // tag writes it without that pane.
    if (name != without) archive.add(name, hud_layout(drop(nodes, without)));
  }
  for (const char* anim : {"new_seibutuzukan_main.bck", "new_seibutuzukan_main.bpk", "new_seibutuzukan_effect.btk"}) {
    // The last three letters plus "1" make the type passed on: "new_seibutuzukan_main.bck" gives
    // "bck1".
    if (without != anim) archive.add(anim, sample_animation(std::string(anim).substr(std::string(anim).size() - 3) + "1", 30));
  }
  add_book_common(archive, without);
  return archive.build();
}

std::vector<uint8_t> item_zukan_archive(const std::string& without) {
  RarcWriter archive("res_itemZukan");
  const std::vector<std::string> rows = {"Tmenu00", "Tmenu01", "Tmenu02", "Tmenu03", "Tmenu04",
                                         "Tmenu05", "Tmenu07", "Tmenu06", "Tmenu08", "Tmenu09"};
  std::vector<HudNode> suji = {{"Nsuji", 0, 0, 640, 480}};
  for (int d = 0; d < 4; ++d) {
    // Counts the tags down while x moves left: "Pgisei15" at 560, "Pgisei12" at 500.
    suji.push_back({"Pgisei1" + std::to_string(5 - d), 560.0f - 20.0f * static_cast<float>(d), 100, 16, 24, kWhite, 1});
  }
  suji.push_back({"Ptaosi00", 560, 140, 16, 24, kWhite, 1});
  suji.push_back({"Ptaosi01", 540, 140, 16, 24, kWhite, 1});
  for (int d = 1; d <= 3; ++d) {
    suji.push_back({"Ptekino" + std::to_string(d), 400.0f - 14.0f * static_cast<float>(d), 70, 12, 18, kWhite, 1});
  }
  const std::vector<std::pair<std::string, std::vector<HudNode>>> layouts = {
      {"new_otakarazukan_main.blo", book_main("Tlmenu1")},
      {"new_otakarazukan_bg.blo", {{"Nbg", 0, 0, 640, 480}}},
      {"new_otakarazukan_effect.blo", book_effect()},
      {"new_otakarazukan_list.blo", book_list(rows)},
      {"new_otakarazukan_main_suji.blo", suji},
      {"new_otakarazukan_yajirusi.blo", {{"Nyaji", 0, 0, 640, 480}, {"Pyaji", 250, 440, 20, 20, kRed, 1}}},
  };
  for (const auto& [name, nodes] : layouts) {
    if (name != without) archive.add(name, hud_layout(drop(nodes, without)));
  }
  for (const char* anim : {"new_otakarazukan_main.bck", "new_otakarazukan_main.bpk", "new_otakarazukan_effect.btk"}) {
    if (without != anim) archive.add(anim, sample_animation(std::string(anim).substr(std::string(anim).size() - 3) + "1", 30));
  }
  for (const char* picture : {"timg/brask_icon.bti", "timg/w08_48_gra.bti"}) {
    if (without != picture) archive.add(picture, timg(6, 8, 8, 0x40A0FFFF));
  }
  add_book_common(archive, without);
  return archive.build();
}

std::vector<uint8_t> zukan_pellet_lists() {
  // The first line is the number of entries, so it must change together with the loop's bound.
  std::string treasures = "16\n";
  for (int i = 0; i < 16; ++i) {
    const int entry = 15 - i;
    // The dictionary number is written one higher than the entry: the first line is "name t15
    // dictionary 16 money 160 min 16 end", the last "name t0 dictionary 1 money 10 min 1 end".
    // Entry 5 has 128 where the rule would give 6.
    treasures += "name t" + std::to_string(entry) + " dictionary " + std::to_string(entry + 1) + " money " +
                 std::to_string(10 * (entry + 1)) + " min " + std::to_string(entry == 5 ? 128 : entry + 1) + " end\n";
  }
  std::string items = "4\n";
  for (int i = 0; i < 4; ++i) {
    // The written numbers go on from the treasures' 16, as 17 to 20, so none is used twice.
    items += "name i" + std::to_string(i) + " dictionary " + std::to_string(17 + i) + " money " +
             std::to_string(200 + i) + " min 2 end\n";
  }
  RarcWriter archive("pelletlist_us");
  for (const char* name : {"numberpellet_config.txt", "carcass_config.txt", "fruit_config.txt", "otakara_config.txt",
                           "item_config.txt"}) {
    // The carcass and fruit lists fall through to "0\n", a count with no entries after it.
    const std::string text = std::string(name) == "otakara_config.txt" ? treasures
                             : std::string(name) == "item_config.txt"  ? items
                             : std::string(name) == "numberpellet_config.txt" ? number_pellet_configs()
                                                                                 : "0\n";
    archive.add(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  return archive.build();
}

// Holds the detail window alone, for tests that need no whole book. `without` reaches its panes
// here, while the three files themselves are added whatever it names.
std::vector<uint8_t> zukan_window_archive(const std::string& without) {
  RarcWriter archive("zukan");
  archive.add("zukan_mess_window.blo", zukan_window_layout(without));
  archive.add("zukan_mess_window.bck", sample_animation("bck1", 100));
  archive.add("timg/icon.bti", timg(6, 8, 8, 0x80C0E0FF));
  return archive.build();
}

}  // namespace test_support
