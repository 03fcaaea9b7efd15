// The day-end result pages' layouts, animations and archive for tests.
#include "support/result_files.h"

#include <cstdio>

#include "support/layout_writer.h"
#include "support/q3d_anim_writer.h"
#include "support/screen_archive.h"

namespace test_support {

namespace {

// Digit panes tag + "1", "2", "3" going left from x (16 wide, 20 high).
void digits(std::vector<HudNode>& nodes, const std::string& tag, float x, float y, int depth, int count = 3) {
  // Digit 1 is the rightmost, so it holds the ones. With x 500 and count 3 the panes start at 500,
  // 482 and 464; the step of 18 leaves 2 between panes 16 wide.
  for (int i = 1; i <= count; ++i) {
    nodes.push_back({tag + std::to_string(i), x - 18.0f * static_cast<float>(i - 1), y, 16, 20, kWhite, depth});
  }
}

// The page's window panes 'NitemW' and 'Nsetp00' to 'Nsetp05' the window
// animation binds beside the rows.
std::vector<HudNode> titleBand() {
  // The two buttons touch without overlapping, 500 + 60 = 560, and differ in colour, so a drawn
  // check can tell them apart.
  return {
      {"Nroot", 0, 0, 640, 480},
      {"Nbtn1", 500, 420, 60, 30, kGrey, 1},
      {"Nbtn2", 560, 420, 60, 30, kYellow, 1},
  };
}

std::vector<HudNode> constellation() {
  // All three constellation layouts share these nodes, so a change here alters the items, increase
  // and mail pages together.
  return {
      {"Nall", 0, 0, 640, 480},
      {"Pstar", 20, 20, 40, 40, kGrey, 1},
  };
}

std::vector<HudNode> itemPage() {
  // Order matters in these lists: a node belongs to the nearest earlier one of lesser depth, and
  // its position counts from that parent. Moving a push_back can therefore put a pane under
  // another parent and shift it on the screen.
  std::vector<HudNode> n = {
      {"NALL2", 0, 0, 640, 480},
      {"NitemW", 0, 0, 640, 480, -1, 1},
      {"Ntitle", 80, 100, 200, 30, kYellow, 2},
      {"Nmask", 100, 150, 440, 180, -1, 2},
  };
  digits(n, "Ptokyop", 500, 350, 2);
  // The two menus each have a counter at the same place, x 500 and y 390. The digits go in at
  // depth 3 straight after their menu at depth 2, which makes them its children.
  n.push_back({"Nfin_men", 0, 0, 640, 480, -1, 2});
  digits(n, "Pfin0", 500, 390, 3);
  n.push_back({"Nco_menu", 0, 0, 640, 480, -1, 2});
  digits(n, "Pcomp0", 500, 390, 3);
  // Starts at 2 because 'Nsetp00' and 'Nsetp01' are added below as the row templates; starting at
  // 0 would put those two names in the list twice.
  for (int k = 2; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 100, 150, 10, 10, kGrey, 2});
  // Without a depth this node is at the top level again, so the arrows and the picture after it
  // lie under 'N_3d' and not under 'NALL2'.
  n.push_back({"N_3d", 0, 0, 640, 480});
  n.push_back({"Nyame_u", 300, 132, 40, 14, kGreen, 1});
  n.push_back({"Nyame_l", 300, 334, 40, 14, kGreen, 1});
  n.push_back({"P3d", 560, 200, 40, 40, kBlue, 1});
  for (int r = 0; r < 2; ++r) {
    const std::string k = "0" + std::to_string(r);
    // Row 1 lies at 150 + 30 = 180; a height of 28 leaves 2 between the rows. The panes that
    // follow are placed from the row's corner, so row 0's icon at (4, 2) shows at (104, 152).
    n.push_back({"Nsetp" + k, 100, 150 + 30.0f * static_cast<float>(r), 440, 28});
    n.push_back({"iPicon" + k, 4, 2, 24, 24, kRed, 1});
    n.push_back({"Piname" + k, 40, 4, 200, 20, -1, 1, 0, true, "name"});
    // The row number is part of the tag: row 1 gets 'Pmad01_1' to 'Pmad01_3', at 420, 402 and 384
    // within the row.
    digits(n, "Pmad" + k + "_", 420, 4, 1);
  }
  return n;
}

std::vector<HudNode> incPPage() {
  std::vector<HudNode> n = {
      {"NitemW", 0, 0, 640, 480},
      {"Ntitle", 80, 40, 200, 30, kYellow, 1},
  };
  // Unlike on the items page all six are small squares on one spot, since this page has no list
  // rows to give them.
  for (int k = 0; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 10, 10, 4, 4, kGrey, 1});
  n.push_back({"NitemW1", 0, 0, 640, 480, -1, 1});
  // The names follow no common pattern ('Prpmade' but 'Pblpmad'), so they are tabled. Both tables
  // must keep the same order, as entry k - 1 of each goes to row k.
  const char* before[5] = {"Prpkyo", "Pypkyo", "Pbpkyo", "Pwpkyo", "Pblpkyo"};
  const char* after[5] = {"Prpmade", "Pypmade", "Pbpmade", "Pwpmade", "Pblpmad"};
  for (int k = 1; k <= 5; ++k) {
    // Rows 1 to 5 lie at y 120, 160, 200, 240 and 280. The sixth, added after the loop at 360,
    // stands apart from this pitch of 40.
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
  // Starts a second group beside 'NitemW1': the digits after it are at depth 2 and so belong to
  // 'Ndead'. Inserted above this line they would join the first group.
  n.push_back({"Ndead", 0, 0, 640, 480, -1, 1});
  const char* today[7] = {"Ptakyo", "Pnikyo", "Phokyo", "Psukyo", "Pdepkyo", "Pbapkyo", "Pdopkyo"};
  const char* total[7] = {"Ptamade", "Pnimade", "Phomade", "Psumade", "Pdepmad", "Pbapmad", "Pdopmad"};
  for (int c = 0; c < 7; ++c) {
    // The seven rows run from y 100 to 280 in the same two digit columns, 300 and 520, as the
    // first group. Some fall exactly on its rows: c = 2 and k = 2 both give 160.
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
  // The icon's frame at depth 3 holds both panes after it. The grey one fills its 120 by 120, and
  // the white one of 80 sits in the middle with 20 on every side.
  n.push_back({"NitemW0", 100, 120, 120, 120, -1, 3});
  n.push_back({"Picon_b", 0, 0, 120, 120, kGrey, 4});
  n.push_back({"Pset_p", 20, 20, 80, 80, kWhite, 4});
  // The mail text carries a message of its own in the layout.
  n.push_back({"Ttext", 260, 140, 300, 100, -1, 2, 0, true, "mail", 0x303130315F3030ull});
  // 'Pday1' and 'Pday2_2' cover the same spot at x 300, with 'Pday2_1' to their right at 320. As
  // in digits(), the lower number of the pair is the right-hand digit.
  n.push_back({"Pday1", 300, 80, 20, 24, kWhite, 2});
  n.push_back({"Pday2_1", 320, 80, 20, 24, kWhite, 2});
  n.push_back({"Pday2_2", 300, 80, 20, 24, kWhite, 2});
  // The arrows mirror each other: the left one starts 40 from the left edge and the right one ends
  // at 600, 40 from the right edge.
  n.push_back({"Nyaji_l", 40, 200, 30, 40, kGreen, 2});
  n.push_back({"Nyaji_r", 570, 200, 30, 40, kGreen, 2});
  return n;
}

// The cave result: the list window and counters under 'NALL2', the
// arrows and the treasure picture under 'N3DALL', the two row templates
// (red icons) at y 150 and 180 as on the items page.
std::vector<HudNode> caveResultPage() {
  std::vector<HudNode> n = {
      {"NALL2", 0, 0, 640, 480},
      {"Nmask", 100, 150, 440, 180, -1, 1},
  };
  digits(n, "Ptomadp", 500, 350, 1);
  digits(n, "Ptuff", 200, 390, 1);
  // Two digits each: the first pair covers x 182 to 216, the second 242 to 276. 'PICT_008' at 230
  // to 240 fits in the gap between them.
  digits(n, "Pota_", 200, 100, 1, 2);
  digits(n, "Pota_to", 260, 100, 1, 2);
  n.push_back({"PICT_008", 230, 100, 10, 20, kGrey, 1});
  n.push_back({"Ptits14", 280, 100, 10, 20, kGrey, 1});
  n.push_back({"Ptits15", 300, 100, 10, 20, kGrey, 1});
  // Both panes cover the same square, so only the colour, grey or yellow, tells a drawn check
  // which of them shows.
  n.push_back({"Pananorm", 40, 40, 60, 60, kGrey, 1});
  n.push_back({"Panacomp", 40, 40, 60, 60, kYellow, 1});
  n.push_back({"Nfi_menu", 0, 0, 640, 480, -1, 1});
  digits(n, "Pfin0", 500, 420, 2);
  n.push_back({"Nco_menu", 0, 0, 640, 480, -1, 1});
  digits(n, "Pcomp0", 500, 420, 2);
  n.push_back({"Nmain_m", 500, 440, 60, 20, kGreen, 1});
  for (int k = 2; k <= 5; ++k) n.push_back({"Nsetp0" + std::to_string(k), 100, 150, 10, 10, kGrey, 1});
  // Back at depth 0, this ends the group under 'NALL2'; the arrows and the picture below become
  // children of 'N3DALL'.
  n.push_back({"N3DALL", 0, 0, 640, 480});
  n.push_back({"Nyame_u", 300, 132, 40, 14, kGreen, 1});
  n.push_back({"Nyame_l", 300, 334, 40, 14, kGreen, 1});
  n.push_back({"PICT_004", 560, 200, 40, 40, kBlue, 1});
  n.push_back({"N_3d", 560, 200, 40, 40, -1, 1});
  for (int r = 0; r < 2; ++r) {
    const std::string k = "0" + std::to_string(r);
    n.push_back({"Nsetp" + k, 100, 150 + 30.0f * static_cast<float>(r), 440, 28});
    // Here the icon has a frame of its own, one level more than on the items page. The frame takes
    // the offset (4, 2) and the icon lies at (0, 0) in it, so it shows at the same (104, 152) for
    // row 0.
    n.push_back({"Nicon" + k, 4, 2, 24, 24, -1, 1});
    n.push_back({"iPicon" + k, 0, 0, 24, 24, kRed, 2});
    n.push_back({"Piname" + k, 40, 4, 200, 20, -1, 1, 0, true, "name"});
    digits(n, "Pmad" + k + "_", 420, 4, 1);
  }
  return n;
}

// The final result: the page window 'Nmask' (40, 120) to (600, 400), the
// two category columns 'Nsetp0' and 'Nsetp1' 70 apart (a page 140), the
// place digits grey, the page markers and the arrows.
std::vector<HudNode> finalResultPage() {
  std::vector<HudNode> n = {
      {"Npre", 0, 0, 640, 480},
      {"Nstar", 20, 20, 40, 40, kGrey, 1},
      {"Ntitle", 80, 40, 200, 30, kYellow, 1},
      {"Ntitl_fi", 80, 40, 200, 30, kYellow, 2},
      {"Ntitl_co", 80, 40, 200, 30, kGreen, 2},
      {"Nmeter", 300, 40, 100, 20, kGrey, 1},
      {"Nmask", 40, 120, 560, 280, -1, 1},
      {"Nmain", 0, 0, 640, 480},
  };
  for (int col = 0; col < 2; ++col) {
    const std::string c = std::to_string(col);
    // The columns start at y 130 and 200; at 60 high they leave 10 between them, and both end
    // inside the window.
    n.push_back({"Nsetp" + c, 40, 130 + 70.0f * static_cast<float>(col), 560, 60, -1, 1});
    // The names are irregular, 'Ttitl0' beside 'Ttitle1', so they can't be built from the column
    // number. The second text of each pair lies 2 right and 2 down of the first.
    n.push_back({col == 0 ? "Ttitl0" : "Ttitle1", 10, 4, 200, 20, -1, 2, 0, true, "title"});
    n.push_back({col == 0 ? "Ttitl0s" : "Ttitle1s", 12, 6, 200, 20, -1, 2, 0, true, "title"});
    n.push_back({"Ppict" + c, 220, 4, 40, 40, kGrey, 2});
    digits(n, col == 0 ? "Ptokyop" : "Ptomadp", 320, 30, 2);
    // The three places are 60 apart and three digits span 52, so the groups stay 8 apart: the
    // first covers x 364 to 416, the next starts at 424.
    digits(n, "P1st_" + c, 400, 30, 2);
    digits(n, "P2nd_" + c, 460, 30, 2);
    digits(n, "P3rd_" + c, 520, 30, 2);
  }
  n.push_back({"Nsetp_c", 0, 0, 640, 480, -1, 1});
  n.push_back({"Nsetp_d", 0, 0, 640, 480, -1, 1});
  for (const char* t : {"Pkon", "P1stt", "P2ndt", "P3rdt"}) {
    // These run left to right, the opposite of digits(): d = 1 lies at x 120 and d = 4 at 180. All
    // four sets share these positions, under 'Nsetp_d'.
    for (int d = 1; d <= 4; ++d) n.push_back({std::string(t) + std::to_string(d), 100.0f + 20.0f * d, 380, 16, 20, kWhite, 2});
  }
  n.push_back({"NICON", 600, 120, 20, 200});
  // Eight markers at a pitch of 25 fill the parent's height of 200, the last from 175 to 195. The
  // yellow set below has the same pitch in a strip 20 further left.
  for (int k = 0; k < 8; ++k) n.push_back({"Nicon0" + std::to_string(k), 0, 25.0f * k, 20, 20, kBlue, 1});
  n.push_back({"Nselect", 580, 120, 20, 200});
  for (int k = 0; k < 8; ++k) n.push_back({"Nsel0" + std::to_string(k), 0, 25.0f * k, 20, 20, kYellow, 1});
  // The arrows stay clear of the window: the upper ends at y 118, above its top at 120, and the
  // lower starts at 404, below its bottom at 400.
  n.push_back({"Nyame_u", 300, 104, 40, 14, kGreen});
  n.push_back({"Nyame_l", 300, 404, 40, 14, kGreen});
  n.push_back({"ota3dl", 560, 420, 40, 40, kBlue});
  n.push_back({"N_3d", 560, 420, 40, 40});
  n.push_back({"Nabtn", 500, 440, 40, 20, kGreen});
  n.push_back({"Naft", 0, 0, 640, 20, kGrey});
  return n;
}

}  // namespace

std::vector<std::string> result_layout_names() {
  // result_archive() writes one layout for each name here. A new name also needs a branch in
  // result_nodes(), or its file is built from an empty node list.
  return {"result_title.blo",
          "result_title_new.blo",
          "result_item.blo",
          "result_item_constellation.blo",
          "result_fuetaheta.blo",
          "result_fueta_constellation.blo",
          "result_mail.blo",
          "result_mail_constellation.blo",
          "result_maile_big_icon.blo",
          "result_doukutu.blo",
          "result_doukutu_drop_item.blo",
          "doukutu_complete.blo",
          "result_final.blo"};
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
    // The window is centred: (640 - 240) / 2 = 200 and (480 - 240) / 2 = 120. The yellow picture
    // fills it.
    return {
        {"Nbig", 0, 0, 640, 480},
        {"NitemW", 200, 120, 240, 240, -1, 1},
        {"Pbig", 0, 0, 240, 240, kYellow, 2},
    };
  }
  if (layout == "result_doukutu.blo") return caveResultPage();
  if (layout == "result_final.blo") return finalResultPage();
  if (layout == "result_doukutu_drop_item.blo") {
    // The pane has the same name as row 0's icon on the list pages; yellow instead of red shows
    // which layout it came from.
    return {{"Ndrop", 0, 0, 640, 480}, {"iPicon00", 0, 0, 20, 20, kYellow, 1}};
  }
  if (layout == "doukutu_complete.blo") {
    return {{"NALL", 220, 160, 200, 160}, {"Pcomp", 0, 0, 200, 160, kGreen, 1}};
  }
  if (layout == "result_item_constellation.blo" || layout == "result_fueta_constellation.blo" ||
      layout == "result_mail_constellation.blo") {
    return constellation();
  }
  // An unknown name is no error here, it just gives no nodes.
  return {};
}

std::vector<uint8_t> result_archive(const std::string& without,
                                    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& replace) {
  // Every file below goes through this writer's add(), which applies `without` and `replace`. A
  // file written past it could be neither left out nor replaced by a test.
  ScreenArchive w(without, replace);
  for (const std::string& name : result_layout_names()) w.add(name, name, hud_layout(result_nodes(name)));
  // The window animations run to frame 299; the others loop shorter.
  for (const char* base : {"result_item", "result_fuetaheta", "result_mail"}) {
    // A std::string is needed because two plain character pointers can't be joined with +.
    const std::string b = base;
    w.add(b + ".bck", b + ".bck", sample_animation("bck1", 300));
    w.add(b + ".btk", b + ".btk", sample_animation("btk1"));
    w.add(b + ".brk", b + ".brk", sample_animation("brk1"));
  }
  for (const char* name : {"result_item_constellation.bpk", "result_fueta_constellation.bpk",
                           "result_mail_constellation.bpk", "result_title.bpk"}) {
    w.add(name, name, sample_animation("bpk1"));
  }
  // The cave result's four, and its completion animation of 60 frames.
  w.add("result_doukutu.bck", "result_doukutu.bck", sample_animation("bck1", 60));
  w.add("result_doukutu.bpk", "result_doukutu.bpk", sample_animation("bpk1"));
  w.add("result_doukutu.btk", "result_doukutu.btk", sample_animation("btk1"));
  w.add("result_doukutu.brk", "result_doukutu.brk", sample_animation("brk1"));
  w.add("doukutu_complete.bck", "doukutu_complete.bck", sample_animation("bck1", 60));
  w.add("doukutu_complete.bpk", "doukutu_complete.bpk", sample_animation("bpk1", 60));
  w.add("result_final.bck", "result_final.bck", sample_animation("bck1", 100));
  w.add("result_final.bpk", "result_final.bpk", sample_animation("bpk1", 60));
  w.add("result_final.btk", "result_final.btk", sample_animation("btk1"));
  w.add("result_final.brk", "result_final.brk", sample_animation("brk1"));
  w.add("result_title.bck", "result_title.bck", sample_animation("bck1"));
  w.add("result_title_new.bck", "result_title_new.bck", sample_animation("bck1", 40));
  w.add("result_title_new.btk", "result_title_new.btk", sample_animation("btk1", 30));
  // The debt payment: the share's two digit pictures (markers 'atek2' and
  // 'atek1' in their user information) over grey, 30 and 20 frames.
  for (const char* base : {"hensai_demo_parsent", "hensai_demo_kanryo", "hensai_demo_otakara"}) {
    const std::string b = base;
    // These three layouts are built in place and are not in result_layout_names(), so
    // result_nodes() returns nothing for them.
    w.add(b + ".blo", b + ".blo",
        hud_layout({{"Nroot", 0, 0, 640, 480},
                    {"Ptens", 240, 200, 60, 60, kGrey, 1, 0, true, "", 0x6174656B32ull},
                    {"Pones", 320, 200, 60, 60, kGrey, 1, 0, true, "", 0x6174656B31ull}}));
    w.add(b + ".bck", b + ".bck", sample_animation("bck1", 30));
    w.add(b + ".bpk", b + ".bpk", sample_animation("bpk1", 20));
  }
  for (int g = 0; g < 10; ++g) {
    // `without` and `replace` match the bare name, such as "3_48.bti", not the "timg/" path. The
    // colours are those of the small digits, so a digit's value can be read from its colour at
    // either size.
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

namespace test_support {

std::vector<uint8_t> final_result_image_archive() {
  ScreenArchive w("", {});
  for (int i = 0; i < 16; ++i) {
    char name[48];
    // Two digits with a leading zero: 0 gives "result_final_image00.blo" and 15 gives
    // "result_final_image15.blo". That is 24 characters and the end mark, well within the 48.
    std::snprintf(name, sizeof name, "result_final_image%02d.blo", i);
    w.add(name, name, hud_layout({{"Nimage", 0, 0, 40, 40}, {"Pimage", 0, 0, 40, 40, kRed, 1}}));
  }
  // The pictures draw with the colour textures, so this archive carries its own set.
  w.addColoursAndDigits();
  return w.build();
}

}  // namespace test_support
