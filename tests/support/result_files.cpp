// The day-end result pages' layouts, animations and archive for tests.
#include "support/result_files.h"

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/screen_archive.h"

namespace test_support {

namespace {

// Digit panes tag + "1", "2", "3" going left from x (16 wide, 20 high).
void digits(std::vector<HudNode>& nodes, const std::string& tag, float x, float y, int depth, int count = 3) {
  for (int i = 1; i <= count; ++i) {
    nodes.push_back({tag + std::to_string(i), x - 18.0f * static_cast<float>(i - 1), y, 16, 20, kWhite, depth});
  }
}

// The page's window panes 'NitemW' and 'Nsetp00' to 'Nsetp05' the window
// animation binds beside the rows.
std::vector<HudNode> titleBand() {
  return {
      {"Nroot", 0, 0, 640, 480},
      {"Nbtn1", 500, 420, 60, 30, kGrey, 1},
      {"Nbtn2", 560, 420, 60, 30, kYellow, 1},
  };
}

std::vector<HudNode> constellation() {
  return {
      {"Nall", 0, 0, 640, 480},
      {"Pstar", 20, 20, 40, 40, kGrey, 1},
  };
}

std::vector<HudNode> itemPage() {
  std::vector<HudNode> n = {
      {"NALL2", 0, 0, 640, 480},
      {"NitemW", 0, 0, 640, 480, -1, 1},
      {"Ntitle", 80, 100, 200, 30, kYellow, 2},
      {"Nmask", 100, 150, 440, 180, -1, 2},
  };
  digits(n, "Ptokyop", 500, 350, 2);
  n.push_back({"Nfin_men", 0, 0, 640, 480, -1, 2});
  digits(n, "Pfin0", 500, 390, 3);
  n.push_back({"Nco_menu", 0, 0, 640, 480, -1, 2});
  digits(n, "Pcomp0", 500, 390, 3);
  for (int k = 2; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 100, 150, 10, 10, kGrey, 2});
  n.push_back({"N_3d", 0, 0, 640, 480});
  n.push_back({"Nyame_u", 300, 132, 40, 14, kGreen, 1});
  n.push_back({"Nyame_l", 300, 334, 40, 14, kGreen, 1});
  n.push_back({"P3d", 560, 200, 40, 40, kBlue, 1});
  for (int r = 0; r < 2; ++r) {
    const std::string k = "0" + std::to_string(r);
    n.push_back({"Nsetp" + k, 100, 150 + 30.0f * static_cast<float>(r), 440, 28});
    n.push_back({"iPicon" + k, 4, 2, 24, 24, kRed, 1});
    n.push_back({"Piname" + k, 40, 4, 200, 20, -1, 1, 0, true, "name"});
    digits(n, "Pmad" + k + "_", 420, 4, 1);
  }
  return n;
}

std::vector<HudNode> incPPage() {
  std::vector<HudNode> n = {
      {"NitemW", 0, 0, 640, 480},
      {"Ntitle", 80, 40, 200, 30, kYellow, 1},
  };
  for (int k = 0; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 10, 10, 4, 4, kGrey, 1});
  n.push_back({"NitemW1", 0, 0, 640, 480, -1, 1});
  const char* before[5] = {"Prpkyo", "Pypkyo", "Pbpkyo", "Pwpkyo", "Pblpkyo"};
  const char* after[5] = {"Prpmade", "Pypmade", "Pbpmade", "Pwpmade", "Pblpmad"};
  for (int k = 1; k <= 5; ++k) {
    const float y = 80.0f + 40.0f * static_cast<float>(k);
    const std::string d = "0" + std::to_string(k);
    n.push_back({"Nfigre" + d, 60, y, 30, 30, kRed, 2});
    n.push_back({"Ntuff" + d, 100, y, 30, 30, kGreen, 2});
    n.push_back({"Ntopi" + d, 140, y, 30, 30, kBlue, 2});
    n.push_back({"Nyaji" + d, 360, y, 30, 30, kYellow, 2});
    digits(n, before[k - 1], 300, y, 2);
    digits(n, after[k - 1], 520, y, 2);
  }
  n.push_back({"Nyaji06", 360, 360, 30, 30, kYellow, 2});
  digits(n, "Ptokypo", 300, 360, 2);
  digits(n, "Ptomdpo", 520, 360, 2);
  n.push_back({"Ndead", 0, 0, 640, 480, -1, 1});
  const char* today[7] = {"Ptakyo", "Pnikyo", "Phokyo", "Psukyo", "Pdepkyo", "Pbapkyo", "Pdopkyo"};
  const char* total[7] = {"Ptamade", "Pnimade", "Phomade", "Psumade", "Pdepmad", "Pbapmad", "Pdopmad"};
  for (int c = 0; c < 7; ++c) {
    const float y = 100.0f + 30.0f * static_cast<float>(c);
    digits(n, today[c], 300, y, 2);
    digits(n, total[c], 520, y, 2);
  }
  digits(n, "Pdtokyp", 300, 330, 2);
  digits(n, "Pdtomdp", 520, 330, 2);
  return n;
}

std::vector<HudNode> mailPage() {
  std::vector<HudNode> n = {
      {"NitemW", 0, 0, 640, 480},
      {"Ntitle", 80, 40, 200, 30, kYellow, 1},
  };
  for (int k = 0; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 10, 10, 4, 4, kGrey, 1});
  n.push_back({"NitemW1", 0, 0, 640, 480, -1, 1});
  n.push_back({"Nicon", 0, 0, 640, 480, -1, 2});
  n.push_back({"NitemW0", 100, 120, 120, 120, -1, 3});
  n.push_back({"Picon_b", 0, 0, 120, 120, kGrey, 4});
  n.push_back({"Pset_p", 20, 20, 80, 80, kWhite, 4});
  // The mail text carries a message of its own in the layout.
  n.push_back({"Ttext", 260, 140, 300, 100, -1, 2, 0, true, "mail", 0x303130315F3030ull});
  n.push_back({"Pday1", 300, 80, 20, 24, kWhite, 2});
  n.push_back({"Pday2_1", 320, 80, 20, 24, kWhite, 2});
  n.push_back({"Pday2_2", 300, 80, 20, 24, kWhite, 2});
  n.push_back({"Nyaji_l", 40, 200, 30, 40, kGreen, 2});
  n.push_back({"Nyaji_r", 570, 200, 30, 40, kGreen, 2});
  return n;
}

}  // namespace

std::vector<std::string> result_layout_names() {
  return {"result_title.blo",
          "result_title_new.blo",
          "result_item.blo",
          "result_item_constellation.blo",
          "result_fuetaheta.blo",
          "result_fueta_constellation.blo",
          "result_mail.blo",
          "result_mail_constellation.blo",
          "result_maile_big_icon.blo"};
}

std::vector<HudNode> result_nodes(const std::string& layout) {
  if (layout == "result_title.blo") return titleBand();
  if (layout == "result_title_new.blo") {
    return {
        {"Nroot", 0, 0, 640, 480},
        {"Ptitle", 120, 160, 400, 160, kBlue, 1},
        {"nuki_tex", 160, 200, 100, 60, kWhite, 1},
        {"efect_00", 300, 200, 60, 60, kYellow, 1},
        {"efect_01", 380, 200, 60, 60, kGreen, 1},
    };
  }
  if (layout == "result_item.blo") return itemPage();
  if (layout == "result_fuetaheta.blo") return incPPage();
  if (layout == "result_mail.blo") return mailPage();
  if (layout == "result_maile_big_icon.blo") {
    return {
        {"Nbig", 0, 0, 640, 480},
        {"NitemW", 200, 120, 240, 240, -1, 1},
        {"Pbig", 0, 0, 240, 240, kYellow, 2},
    };
  }
  if (layout == "result_item_constellation.blo" || layout == "result_fueta_constellation.blo" ||
      layout == "result_mail_constellation.blo") {
    return constellation();
  }
  return {};
}

std::vector<uint8_t> result_archive(const std::string& without,
                                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replace) {
  ScreenArchive w(without, replace);
  for (const std::string& name : result_layout_names()) w.add(name, name, hud_layout(result_nodes(name)));
  // The window animations run to frame 299; the others loop shorter.
  for (const char* base : {"result_item", "result_fuetaheta", "result_mail"}) {
    const std::string b = base;
    w.add(b + ".bck", b + ".bck", sample_animation("bck1", 300));
    w.add(b + ".btk", b + ".btk", sample_animation("btk1"));
    w.add(b + ".brk", b + ".brk", sample_animation("brk1"));
  }
  for (const char* name : {"result_item_constellation.bpk", "result_fueta_constellation.bpk",
                           "result_mail_constellation.bpk", "result_title.bpk"}) {
    w.add(name, name, sample_animation("bpk1"));
  }
  w.add("result_title.bck", "result_title.bck", sample_animation("bck1"));
  w.add("result_title_new.bck", "result_title_new.bck", sample_animation("bck1", 40));
  w.add("result_title_new.btk", "result_title_new.btk", sample_animation("btk1", 30));
  // The debt payment: the share's two digit pictures (markers 'atek2' and
  // 'atek1' in their user information) over grey, 30 and 20 frames.
  for (const char* base : {"hensai_demo_parsent", "hensai_demo_kanryo", "hensai_demo_otakara"}) {
    const std::string b = base;
    w.add(b + ".blo", b + ".blo",
        hud_layout({{"Nroot", 0, 0, 640, 480},
                    {"Ptens", 240, 200, 60, 60, kGrey, 1, 0, true, "", 0x6174656B32ull},
                    {"Pones", 320, 200, 60, 60, kGrey, 1, 0, true, "", 0x6174656B31ull}}));
    w.add(b + ".bck", b + ".bck", sample_animation("bck1", 30));
    w.add(b + ".bpk", b + ".bpk", sample_animation("bpk1", 20));
  }
  for (int g = 0; g < 10; ++g) {
    const std::string big = std::to_string(g) + "_48.bti";
    w.add("timg/" + big, big, timg(6, 8, 8, digit_colour(g)));
  }
  w.add("tga_3d_anim_otah.blo", "tga_3d_anim_otah.blo", hud_layout({{"ota3dl", 0, 0, 40, 40, kBlue, 0}}));
  w.add("tga_3d_anim_otah.btp", "tga_3d_anim_otah.btp", sample_animation("btp1", 41));
  w.add("result_maile_big_icon.bck", "result_maile_big_icon.bck", sample_animation("bck1", 300));
  w.addColoursAndDigits();
  return w.build();
}

}  // namespace test_support
