// The files of a synthetic disc that the game boots from.
#include "support/game_boot_files.h"

#include "support/front_end_files.h"
#include "support/world_writers.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "support/disc_image_builder.h"
#include "support/font_writer.h"
#include "support/game_particle_files.h"
#include "support/q3d_model_writer.h"
#include "support/message_writers.h"
#include "support/obstacle_files.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"
#include "support/sound_disc.h"
#include "support/pellet_files.h"
#include "support/story_files.h"
#include "support/title_files.h"

namespace test_support {
namespace {

std::vector<uint8_t> text(std::string_view characters) {
  return std::vector<uint8_t>(characters.begin(), characters.end());
}

const char* const kIcons[] = {"a_btn.bti", "b_btn.bti", "c_btn.bti",  "x_btn.bti",  "y_btn.bti", "z_btn.bti",
                              "l_btn.bti", "r_btn.bti", "3d_btn.bti", "st_btn.bti", "t_btn.bti"};

const char* const kPelletLists[] = {"numberpellet_config.txt", "carcass_config.txt", "fruit_config.txt",
                                    "otakara_config.txt", "item_config.txt"};

std::vector<uint8_t> messages() {
  MesgSpec spec;
  spec.encoding = 3;
  spec.mid1 = true;
  spec.format = 1;
  spec.entries.push_back({"Hello", {0, 0, 0, 0}});
  spec.ids.push_back(123u << 8 | 45u);
  RarcWriter archive("mesRes_eng");
  archive.add("tufflet2.bmg", write_mesg(spec));
  archive.add("tufflet2.bmc", write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  return archive.build();
}

std::vector<uint8_t> icons() {
  RarcWriter archive("gameTex");
  for (std::size_t i = 0; i < std::size(kIcons); ++i) {
    archive.add(kIcons[i], intensity_picture(8, 4, static_cast<uint8_t>(i)));
  }
  // The world's own pictures: the carry numbers' twelve glyphs side by side
  // and the enemies' life-gauge plate (stored in lower case, as the kit's
  // lookups find only lower-case names).
  archive.add("item_0_9.bti", intensity_picture(96, 8, 0xC0));
  archive.add("lifegauge.bti", intensity_picture(16, 16, 0x60));
  return archive.build();
}

// The treasures the versus floor places: the team and yellow marbles and
// the flower, each with the size its body rolls and rests with (nobody
// carries them: no carrier slots).
// `extra` (whole "name ... end" entries, `extraCount` of them) follows.
std::string versus_treasure_configs(const std::string& extra = "", int extraCount = 0) {
  const char* const body = " radius 15 p_radius 18 height 30 numparticles 8 inertiascaling 1 friction 0.5";
  std::string list = std::to_string(4 + extraCount) + "\n";
  for (const char* name : {"be_dama_red_l", "be_dama_blue_l", "be_dama_yellow_l", "flower_red"}) {
    list += std::string("name ") + name + body + " end\n";
  }
  return list + extra;
}

// The lists, given the number pellets', the treasures', the fruit's and
// the equipment items' lists; the carcasses' is empty.
std::vector<uint8_t> pellet_lists_with(const std::string& numbers, const std::string& treasures,
                                       const std::string& fruit = "0\n", const std::string& items = "0\n") {
  RarcWriter archive("pelletlist_us");
  for (const char* name : kPelletLists) {
    const std::string_view list(name);
    archive.add(name, text(list == "otakara_config.txt"        ? treasures
                           : list == "numberpellet_config.txt" ? numbers
                           : list == "fruit_config.txt"        ? fruit
                           : list == "item_config.txt"         ? items
                                                                : std::string("0\n")));
  }
  return archive.build();
}

// The half-buried treasure of the buried-treasure discs: depth 10 of 20
// (shallow enough for every colour to dig), one or two carriers, worth 30.
constexpr const char* kBuriedCrown =
    "name buried_crown radius 12 p_radius 10 height 16 numparticles 6 inertiascaling 0.2 friction 0.5 min 1 max 2 "
    "tuffcountmin 1 tuffcountmax 2 money 30 depth 10.0 depth_max 20.0 end\n";

// Mounds whose every quarter takes 20 damage (two or so hits of a tuff).
std::vector<uint8_t> quick_mound_parms() {
  return text("{p000} 4 20.0\r\n{p001} 4 20.0\r\n{p002} 4 20.0\r\n{p003} 4 20.0\r\n{_eof}\r\n");
}

// The tuffs' parameters with their pellet and buried-treasure searches
// reaching `reach`.
std::vector<uint8_t> tuff_parms_reaching(int reach) {
  const std::string r = std::to_string(reach) + ".0";
  return text("{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{p042} 4 " + r + "\r\n{P014} 4 " + r + "\r\n{_eof}\r\n");
}

std::vector<uint8_t> pellet_lists_with(const std::string& numbers) {
  return pellet_lists_with(numbers, versus_treasure_configs());
}

std::vector<uint8_t> pellet_lists() { return pellet_lists_with("0\n"); }

// The boot archive: "/data/timg/..." names volume "data", whose root holds
// the "timg" folder that the bare "timg/%s" names find as well.
std::vector<uint8_t> boot_archive() {
  struct Picture {
    const char* name;
    uint16_t width, height;
  };
  const Picture pictures[] = {{"korrino_376x104.bti", 16, 8},  {"dolby_mark.bti", 16, 8},
                              {"warning.bti", 16, 8},          {"warning_pstart.bti", 16, 8},
                              {"title_red_5a3.bti", 8, 8},     {"title_yellow_5a3.bti", 8, 8},
                              {"title_blue_5a3.bti", 8, 8},    {"title_white_5a3.bti", 8, 8},
                              {"title_violet_5a3.bti", 8, 8}};
  RarcWriter archive("data");
  uint8_t fill = 0x20;
  for (const Picture& p : pictures) {
    archive.add(std::string("timg/") + p.name, intensity_picture(p.width, p.height, fill));
    fill = static_cast<uint8_t>(fill + 0x10);
  }
  return archive.build();
}

// The walking bodies' motions 0 to 66 (the trips and punches among the
// last), each with an action key halfway; the drink (55) instead starts
// drinking at frame 10 and loops back there from frame 20 until told to
// finish.
constexpr int kMotions = 67;
constexpr int kDrinkMotion = 55;
uint16_t motion_frames(int id) { return static_cast<uint16_t>(id == 32 ? 12 : (id == 1 ? 20 : 40)); }

// The captain's cursor: the ring, a flat magenta square of 24 by 24 on
// the ground, unlit, drawn from both sides; the marker, a small triangle
// (material "marker"); the ring's and the arrow's colour animations of
// both kinds, each of its own length (40, 41, 60 and 61 frames), the
// ring's on its material "wakka".
std::vector<std::pair<std::string, std::vector<uint8_t>>> cursor_folder() {
  Q3DModelWriter ring;
  ring.vertices = 4;
  ring.positions = {{{-12.0f, 0.0f, -12.0f}}, {{12.0f, 0.0f, -12.0f}}, {{-12.0f, 0.0f, 12.0f}}, {{12.0f, 0.0f, 12.0f}}};
  ring.material_names = {"wakka"};
  ring.material_colour = 0xFF00FFFF;
  ring.cull_mode = 0;
  Q3DModelWriter marker;
  marker.material_names = {"marker"};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("cursor/cursor.bmd", ring.build());
  files.emplace_back("cursor/marker.bmd", marker.build());
  files.emplace_back("cursor/wakka_vesk.brk", sample_material_animation("brk1", 40, "wakka"));
  files.emplace_back("cursor/wakka_vorn.brk", sample_material_animation("brk1", 41, "wakka"));
  files.emplace_back("cursor/arrow_vesk.brk", sample_animation("brk1", 60));
  files.emplace_back("cursor/arrow_vorn.brk", sample_animation("brk1", 61));
  return files;
}

// The tuffs' archive: the title's resident text, the seven colour bodies
// (joints root, 1 to 4, the leaf joints, the head and the right hand), the
// five leaves, the captains' models (the same joints; the second's
// material is named "vesk3" and the president's "syatyou" to tell them
// apart) and the motions; with `cursor`, the cursor folder too.
std::vector<uint8_t> tuff_archive_with(bool cursor) {
  RarcWriter archive("tuffs");
  archive.add("tuff.txt", text("tuffs\n"));
  Q3DModelWriter body;
  body.joint_names = {"root", "joint1", "joint2", "joint3", "joint4", "happajnt1", "happajnt3", "headjnt", "rhandjnt"};
  body.joints = static_cast<uint16_t>(body.joint_names.size());
  const std::vector<uint8_t> bodyFile = body.build();
  for (const char* name : {"tuff_t2_blue", "tuff_t2_red", "tuff_t2_yellow", "tuff_t2_white", "tuff_t2_black",
                           "tuff_kovodizo", "tuff_ninjin"}) {
    archive.add(std::string("tuff_model/") + name + ".bmd", bodyFile);
  }
  const std::vector<uint8_t> leafFile = Q3DModelWriter().build();
  for (const char* name : {"leaf", "bud", "flower", "bud_red", "flower_red"}) {
    archive.add(std::string("happa_model/") + name + ".bmd", leafFile);
  }
  archive.add("vesk_model/vesk1.bmd", bodyFile);
  Q3DModelWriter second = body;
  second.material_names = {"vesk3"};
  archive.add("vesk_model/vesk3.bmd", second.build());
  Q3DModelWriter president = body;
  president.material_names = {"syatyou"};
  archive.add("vesk_model/syatyou.bmd", president.build());
  if (cursor) {
    for (auto& [name, bytes] : cursor_folder()) archive.add(name, std::move(bytes));
  }
  for (int id = 0; id < kMotions; ++id) {
    archive.add("motion/m" + std::to_string(id) + ".bck", sample_animation("bck1", motion_frames(id)));
  }
  return archive.build();
}

std::vector<uint8_t> tuff_archive() { return tuff_archive_with(false); }

}  // namespace

// The captains' texts: the walking bodies' animation list and the
// captain's collision, one sphere 5 above the body's root joint (a part
// on joint -1 would stay at the world origin; archive names are stored in lower case;
// the kit looks them up without case).
std::vector<uint8_t> tuff_texts_with_keys(const std::map<int, std::string>& changed) {
  std::string list = std::to_string(kMotions) + "\n";
  for (int id = 0; id < kMotions; ++id) {
    const auto change = changed.find(id);
    const std::string keys = change != changed.end() ? change->second
                             : id == kDrinkMotion    ? "10 0 20 1"
                                                     : std::to_string(motion_frames(id) / 2) + " 2";
    list += "m" + std::to_string(id) + " m" + std::to_string(id) + ".bck " + keys + " -1\n";
  }
  return RarcWriter("texts")
      .add("animmgr.txt", text(list))
      .add("navicoll.txt", text("0 8.5 vesk ____ 0 5 0 0 0\n"))
      .build();
}

namespace {

std::vector<uint8_t> tuff_texts() { return tuff_texts_with_keys({}); }

std::vector<uint8_t> nestFile(const std::string& path) {
  for (auto& [name, bytes] : nest_files({"onyon", "pod", "ufo"})) {
    if (name == path) return bytes;
  }
  return {};
}

// The enemy families the cave floors and stages place: each family's model
// archive (one model whose joints carry the family's names), its motions
// and, in the shared parameter archive, its animation list (motion name,
// file, key frames and kinds, -1) under the family's folder, stored in
// lower case.
struct EnemyFamily {
  const char* folder;
  std::vector<std::string> joints;
  const char* list;
  std::vector<uint16_t> frames;
  // The model's one material (null: the writer's own name).
  const char* material = nullptr;
  // The family's "enemyParm.txt" (null: none, the defaults hold).
  const char* parms = nullptr;
  // The family's "enemyColl.txt" (null: none, the enemies have no body to
  // hit or stick to).
  const char* coll = nullptr;
  // The texture animation file in the family's folder (null: none).
  const char* texAnimation = nullptr;
  // A texture for the model's materials (the BlackMan's shade shows the
  // frame buffer's copy through it).
  bool textured = false;
  // The model and motions are on the boot disc itself (versus floors
  // always reserve the family), not among the enemy files.
  bool bootDisc = false;
  // The colour (TEV register) animation file in the family's folder, on
  // the model's material (null: none).
  const char* colourAnimation = nullptr;
  // The joints' translations (empty: the model writer's own).
  std::vector<std::array<float, 3>> jointTranslations = {};
};

// The male Ujinko's motions, whose files the female's archive holds.
constexpr const char* kUjibMotions =
    "9\ndead ud.bck -1\npress up.bck -1\nappear us.bck -1\ndive uv.bck -1\nwalk uw.bck 0 0 19 1 -1\n"
    "bite ub.bck 5 2 -1\nattack ua.bck 3 2 6 3 8 4 -1\neat ue.bck 5 2 -1\ncarcass uc.bck -1\n";

// The frogs' motions: the jump takes off at frame 4, the hop home is in
// the air from frame 3 to 12; the death thuds at 5.
constexpr const char* kFrogMotions =
    "11\ndead fd.bck 5 2 -1\nidle fi.bck -1\nidle2 fj.bck -1\nhop fh.bck 0 0 3 2 12 3 19 1 -1\n"
    "turn ft.bck 0 0 9 1 -1\njump fu.bck 4 2 -1\nhold fw.bck 0 0 9 1 -1\ndrop fo.bck 0 0 9 1 -1\n"
    "land fl.bck -1\nfail ff.bck -1\ncarcass fc.bck -1\n";
constexpr const char* kFrogParms =
    "_eof\nfp00 4 60.0\nfp20 4 70.0\nfp21 4 15.0\nfp24 4 10.0\n_eof\nfp01 4 1.5\nfp02 4 400.0\nfp03 4 0.2\n_eof\n";

// The Kabuto kinds' joints, motions (the move, the wait and the turns
// loop) and block.
const std::vector<std::string> kKabutoJoints = {"root", "mouth", "head", "center", "rhand2", "rleg", "lhand2", "lleg"};
constexpr const char* kKabutoMotions =
    "14\ndead kd.bck -1\nwalk km.bck 0 0 19 1 -1\nflick kf.bck 5 2 -1\nattack ka.bck 4 2 -1\n"
    "turn kt.bck 0 0 9 1 -1\nidle kw.bck 0 0 9 1 -1\nturn kr.bck 0 0 9 1 -1\nfixwait ks.bck -1\n"
    "fixattack kb.bck 4 2 -1\nfixflick kg.bck 5 2 -1\nfixdead ke.bck -1\nfixappear kp.bck -1\n"
    "fixhide kh.bck -1\ncarcass kc.bck -1\n";
const std::vector<uint16_t> kKabutoFrames = {10, 20, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr const char* kKabutoParms = "_eof\nfp00 4 40.0\nfp12 4 250.0\n_eof\n_eof\n";
constexpr const char* kKabutoColl = "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n";

// The treasure runners' joints (the pellet rides "otakara", the glow
// "center"), motions (the discharge at key 3, the shake-off and the take
// at key 2) and block, read from "Otakara" by every kind.
const std::vector<std::string> kOtakaraJoints = {"root", "otakara", "center"};
constexpr const char* kOtakaraMotions =
    "12\nwait ow.bck 0 0 9 1 -1\nmove om.bck 0 0 9 1 -1\nturn ot.bck 0 0 9 1 -1\nflick of.bck 8 3 12 2 -1\n"
    "take oa.bck 5 2 -1\nitemwait oj.bck 0 0 9 1 -1\nitemmove on.bck 0 0 9 1 -1\nitemturn ou.bck 0 0 9 1 -1\n"
    "itemflick og.bck 8 3 12 2 -1\nitemdrop oe.bck 5 2 -1\ndead od.bck -1\ncarcass oc.bck -1\n";
const std::vector<uint16_t> kOtakaraFrames = {10, 10, 10, 20, 10, 10, 10, 10, 20, 10, 10, 10};

// The MiniHoudai kinds' joints, motions and block.
const std::vector<std::string> kHoudaiJoints = {"root", "kuti", "head", "kosi", "handL", "handR", "sebire1", "sebire2"};
constexpr const char* kHoudaiMotions =
    "8\nwalk hw.bck 0 0 19 1 -1\nlost hl.bck -1\nturn ht.bck 0 0 9 1 -1\nattack ha.bck 4 2 6 3 7 4 8 5 -1\n"
    "flick hf.bck 5 2 -1\ndead hd.bck 4 2 6 3 -1\ncarcass hc.bck -1\nrebirth hr.bck 4 2 6 3 -1\n";
const std::vector<uint16_t> kHoudaiFrames = {20, 10, 10, 12, 10, 10, 10, 10};
constexpr const char* kHoudaiParms = "_eof\nfp00 4 60.0\nfp12 4 300.0\nfp14 4 300.0\n_eof\nfp11 4 30.0\nfp12 4 10.0\n_eof\n";
constexpr const char* kHoudaiColl = "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n";

const std::vector<EnemyFamily>& enemy_families() {
  static const std::vector<EnemyFamily> families = {
      {"Pelplant",
       {"root", "bodyjnt1", "bodyjnt2", "headjnt"},
       "10\ndamage pa.bck -1\ndead pb.bck -1\ngrow1 pc.bck -1\ngrow2 pd.bck -1\nsmall pe.bck 0 0 9 1 -1\n"
       "middle pf.bck 0 0 9 1 -1\nbig pg.bck 0 0 9 1 -1\ngrow2l ph.bck -1\nunused pi.bck -1\ndeadl pj.bck -1\n",
       {10, 10, 10, 10, 10, 10, 10, 10, 5, 10},
       nullptr,
       // Growing in 100 s and 90 s, a colour every 2 s; a stalk and the
       // head on "bodyjnt2".
       "_eof\n_eof\nfp01 4 100.0\nfp02 4 90.0\nfp03 4 2.0\n_eof\n",
       "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 head ____ 0.0 0.0 0.0 2 0\n"},
      {"Kovodizo",
       {"root", "ago", "kamu", "asiL", "asiR"},
       "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 12 3 -1\nwalk kw.bck 0 0 19 1 -1\n"
       "press kp.bck -1\ncarcass kc.bck -1\nidle ki.bck 40 9 0 0 5 2 39 1 -1\nturn kt.bck 0 0 11 1 -1\n"
       "empty ke.bck -1\n",
       {30, 20, 20, 20, 15, 10, 40, 12, 20},
       nullptr,
       // Life 45 without recovery (six plain punches) and a bite of 15;
       // turning ends within 60 degrees. One body sphere on the root.
       "_eof\nfp00 4 45.0\nfp24 4 15.0\nfp31 4 0.0\n_eof\nfp03 4 60.0\n_eof\n",
       "1 25.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The KumaKovodizo cubs: the Kovodizo's motions and body spheres;
      // life 30, following at 40 a second, a white tufflet costs 200.
      {"KumaKovodizo",
       {"root", "ago", "kamu", "asiL", "asiR"},
       "9\nbite kb.bck 10 2 15 3 -1\ndead kd.bck -1\nflick kf.bck 8 2 -1\nwalk kw.bck 0 0 19 1 -1\n"
       "press kp.bck -1\ncarcass kc.bck -1\nidle ki.bck 0 0 5 2 39 1 -1\nturn kt.bck -1\nempty ke.bck -1\n",
       {30, 20, 20, 20, 15, 10, 40, 12, 20},
       nullptr,
       "_eof\nfp00 4 30.0\nfp26 4 40.0\n_eof\nfp01 4 200.0\n_eof\n"},
      // The KumaVodizo: the Vodizo's motion files under its own list (the
      // sleep for its rebirth, shaking off at 40); life 800, a white
      // tufflet costs 250, its carcass shows the gauge after 20 s and is
      // whole again 5 s later. Two body spheres as the Vodizo's.
      {"KumaVodizo",
       {"root", "ago", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"},
       "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
       "carcass vc.bck -1\nlost vt.bck -1\nturn vr.bck 0 0 11 1 -1\nempty ve.bck 5 2 -1\n"
       "rebirth vs.bck 40 2 60 3 80 4 -1\n",
       {30, 20, 20, 20, 10, 10, 12, 20, 100},
       nullptr,
       "_eof\nfp00 4 800.0\n_eof\nfp01 4 250.0\nfp11 4 20.0\nfp12 4 5.0\n_eof\n",
       "1 45.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n"},
      // The LeafVodizo: the KumaVodizo's motions on a smaller body; life
      // 300. One body sphere.
      {"LeafVodizo",
       {"root", "ago", "kamu1", "kamu2", "kamu3", "asiL", "asiR"},
       "9\nbite lb.bck 10 2 15 3 -1\ndead ld.bck 10 2 -1\nflick lf.bck 8 2 -1\nwalk lw.bck 0 0 19 1 -1\n"
       "carcass lc.bck -1\nlost lt.bck -1\nturn lr.bck 0 0 11 1 -1\nempty le.bck 5 2 -1\n"
       "rebirth ls.bck 40 2 60 3 80 4 -1\n",
       {30, 20, 20, 20, 10, 10, 12, 20, 100},
       nullptr,
       "_eof\nfp00 4 300.0\n_eof\n_eof\n",
       "1 25.0 root ____ 0.0 12.0 0.0 0 0\n0 15.0 body ____ 0.0 12.0 0.0 0 0\n"},
      // The Fuefuki: lands (keys 2 and 3), walks, turns, waits, whistles,
      // struggles and leaps off (keys 2 and 3); life 100, whistling within
      // 100. One body sphere.
      {"Fuefuki",
       {"root"},
       "10\ndead fd.bck -1\nland fl.bck 5 2 10 3 -1\nland2 fm.bck 5 2 10 3 -1\nwalk fw.bck 0 0 19 1 -1\n"
       "turn ft.bck 0 0 9 1 -1\nwait fi.bck -1\nwhistle fh.bck 0 0 19 1 -1\nstruggle fs.bck 0 0 9 1 -1\n"
       "jump fj.bck 3 2 6 3 -1\ncarcass fc.bck -1\n",
       {20, 15, 15, 20, 10, 20, 20, 10, 15, 10},
       nullptr,
       "_eof\nfp00 4 100.0\nfp22 4 100.0\n_eof\n_eof\n",
       "1 15.0 root ____ 0.0 8.0 0.0 0 0\n0 10.0 body ____ 0.0 8.0 0.0 0 0\n"},
      // The Imomushi: comes out and burrows, crawls, climbs and falls in
      // loops, eats at key 2 of its loop; life 60. One body sphere.
      {"Imomushi",
       {"root", "headjnt", "koshi1jnt", "imomushi"},
       "9\ndead id.bck -1\nappear ia.bck -1\ndive ih.bck -1\nmove iw.bck 0 0 19 1 -1\nclimb ic.bck 0 0 9 1 -1\n"
       "fallmove im.bck 0 0 9 1 -1\nfalldive if.bck 0 0 9 1 -1\nattack ie.bck 0 0 10 2 19 1 -1\ncarcass ix.bck -1\n",
       {15, 15, 15, 20, 10, 10, 10, 20, 10},
       nullptr,
       "_eof\nfp00 4 60.0\n_eof\n_eof\n",
       "1 12.0 root ____ 0.0 5.0 0.0 0 0\n0 8.0 body ____ 0.0 5.0 0.0 0 0\n"},
      // The Hana: the Vodizo family's motions, its sleep stomping at 95 as
      // it wakes; life 500, waking within 80. Three mouths, one body.
      {"Hana",
       {"root", "ago", "kosi", "kamu1", "kamu2", "kamu3", "kuti2"},
       "9\nbite hb.bck 10 2 15 3 -1\ndead hd.bck 10 2 -1\nflick hf.bck 8 2 -1\nwalk hw.bck 0 0 19 1 -1\n"
       "sleep hs.bck 72 0 90 1 95 4 -1\ncarcass hc.bck -1\nsettle ht.bck -1\nturn hr.bck 0 0 11 1 -1\n"
       "empty he.bck 5 2 10 3 -1\n",
       {30, 20, 20, 20, 100, 10, 10, 12, 20},
       nullptr,
       "_eof\nfp00 4 500.0\nfp11 4 80.0\n_eof\nfp01 4 40.0\nfp02 4 250.0\n_eof\n",
       "1 40.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n"},
      // The Sokkuri: runs of up to 1 s, pausing one run in four; one body
      // sphere, which a tufflet lands on.
      {"Sokkuri",
       {"root", "leaf_joint1"},
       "9\nrun sr.bck 0 0 9 1 -1\nunfold su.bck -1\npause sp.bck 0 0 9 1 -1\nfold sf.bck 5 2 -1\n"
       "dead sd.bck 5 2 -1\npress sq.bck 5 2 -1\nswim ss.bck 0 0 9 1 -1\nshake sk.bck 3 2 6 3 9 4 -1\n"
       "carcass sc.bck -1\n",
       {10, 10, 10, 10, 10, 10, 10, 12, 10},
       nullptr,
       "_eof\nfp00 4 20.0\n_eof\nfp01 4 1.0\nfp11 4 0.25\n_eof\n",
       "1 15.0 root ____ 0.0 5.0 0.0 0 0\n0 10.0 body ____ 0.0 5.0 0.0 0 0\n"},
      // The Qurione: flying 60 over the ground at 80 a second, knocked down
      // only in flight; its egg hangs from "water".
      {"Qurione",
       {"root", "body_jnt2", "water"},
       "5\nfly qf.bck 0 0 19 1 -1\ndown qd.bck 5 2 -1\ndead qx.bck -1\nfadein qa.bck -1\nfadeout qo.bck -1\n",
       {20, 10, 10, 20, 20},
       nullptr,
       "_eof\nfp06 4 80.0\n_eof\nfp01 4 60.0\nfp05 4 1.0\n_eof\n",
       "1 15.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 body ____ 0.0 0.0 0.0 0 0\n"},
      // The Pom flowers (all six kinds): open at 5, shooting at 5; five
      // tufflets fill a single-colour one. One body sphere and the bloom's
      // part "slot" on "jnt_center", which a tufflet landing on it drops
      // into.
      {"Pom",
       {"root", "jnt_center"},
       "6\nidle pi.bck -1\nwither pw.bck -1\nopen po.bck 5 2 -1\nclose pc.bck -1\nshoot ps.bck 5 2 -1\n"
       "sway pb.bck -1\n",
       {10, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\n_eof\nip01 4 5\nfp01 4 30.0\n_eof\n",
       "2 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n0 15.0 slot ____ 0.0 20.0 0.0 1 0\n"},
      // The DangoMushi: its joints and body and claw parts, its colour
      // animation on "body"; rolling at 200, on its back for 7.5 s. Each
      // motion's keys in frame order, as the animator walks them.
      {"DangoMushi",
       {"root", "world_root", "hand_R", "arm_R02", "stomach", "hand_L"},
       "9\nemerge de.bck 10 2 20 3 30 4 -1\nwait dw.bck 0 0 19 1 -1\nwalk dk.bck 0 0 5 2 19 1 -1\n"
       "roll dr.bck 5 2 8 3 10 4 12 0 30 1 35 5 -1\nclaw dc.bck 5 2 15 3 -1\nback db.bck 2 0 5 2 50 3 55 4 -1\n"
       "recover dv.bck 5 2 -1\ndeath dd.bck 20 2 40 3 -1\ncarcass dx.bck -1\n",
       {40, 20, 20, 40, 30, 60, 20, 60, 10},
       "body",
       "_eof\nfp00 4 3000.0\n_eof\nfp01 4 200.0\nfp10 4 7.5\n_eof\n",
       "3 120.0 root ____ 0.0 40.0 0.0 0 0\n0 60.0 bod0 st__ 0.0 40.0 0.0 4 0\n0 60.0 bod1 st__ 0.0 40.0 0.0 4 0\n"
       "0 30.0 haR0 ____ 0.0 0.0 0.0 2 0\n",
       nullptr,
       false,
       false,
       "dangomushi.brk"},
      {"Vodizo",
       {"root", "ago", "head", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR"},
       "9\nbite vb.bck 10 2 15 3 -1\ndead vd.bck 10 2 -1\nflick vf.bck 8 2 -1\nwalk vw.bck 0 0 19 1 -1\n"
       "sleep vs.bck 72 0 80 3 90 4 96 1 -1\ncarcass vc.bck -1\nsettle vt.bck -1\nturn vr.bck 0 0 11 1 -1\n"
       "empty ve.bck 5 2 10 3 -1\n",
       {30, 20, 20, 20, 100, 10, 10, 12, 20},
       nullptr,
       // Life 600; its "VodizoParms": foot range 40, a white tufflet costs
       // 250, the blue kind wakes within 350.
       "_eof\nfp00 4 600.0\n_eof\nfp01 4 40.0\nfp02 4 250.0\nfp03 4 350.0\n_eof\n",
       "1 45.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n"},
      // The FireVodizo: the Vodizo's motions on its own body, whose fire
      // sets alight what touches it for 10; life 600 and the Vodizo's
      // "VodizoParms"; the fire's texture and colour animations.
      {"FireVodizo",
       {"root", "ago", "head", "kamu1", "kamu2", "kamu3", "kamu4", "kamu5", "asiL", "asiR", "body"},
       "9\nbite yb.bck 10 2 15 3 -1\ndead yd.bck 10 2 -1\nflick yf.bck 8 2 -1\nwalk yw.bck 0 0 19 1 -1\n"
       "sleep ys.bck 72 0 80 3 90 4 96 1 -1\ncarcass yc.bck -1\nsettle yt.bck -1\nturn yr.bck 0 0 11 1 -1\n"
       "empty ye.bck 5 2 10 3 -1\n",
       {30, 20, 20, 20, 100, 10, 10, 12, 20},
       "yaki_mat",
       "_eof\nfp00 4 600.0\nfp24 4 10.0\n_eof\nfp01 4 40.0\nfp02 4 250.0\nfp03 4 350.0\n_eof\n",
       "1 45.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n",
       "yakivodizo.btk",
       false,
       false,
       "yakivodizo.brk"},
      {"UmiMushi",
       {"root", "head_joint1", "eyes_joint1", "weak_joint1", "weak_joint2", "ef_eye_r", "ef_eye_l", "bero_joint1",
        "kuti_joint1", "kamu_joint1", "kamu_joint2", "kamu_joint3", "kamu_joint4", "kamu_joint5", "kamu_joint6",
        "kamu_joint7"},
       "11\nattack ua.bck 2 3 3 4 4 5 6 6 -1\ndead ud.bck 2 2 3 3 4 4 -1\neat ue.bck -1\nflick uf.bck 2 2 -1\n"
       "walk uw.bck 0 0 19 1 -1\nfind5 u5.bck -1\nidle ui.bck 0 0 19 1 -1\nturn ut.bck 0 0 9 1 -1\n"
       "carcass uc.bck -1\nlost ul.bck -1\nfind ux.bck -1\n",
       {20, 10, 10, 10, 20, 60, 20, 10, 10, 10, 12},
       "cc_mat1_v",
       nullptr,
       nullptr,
       "umimusi_model1.btk"},
      {"BlackMan",
       {"root", "waist", "chest", "handLend", "handRend", "footL", "footR", "head", "handL", "handR", "armBL",
        "armBR"},
       "14\nbend kb.bck 4 2 -1\nfreeze kf.bck 4 2 -1\ndead kd.bck 2 2 4 5 -1\nflick3 k3.bck 3 2 -1\n"
       "flick4 k4.bck 3 2 -1\nescape ke.bck 2 2 4 3 -1\nride kr.bck 0 0 19 1 -1\n"
       "recover kv.bck 2 2 4 3 6 4 8 5 -1\nwalk kw.bck 0 0 19 1 -1\nwalkfar kx.bck 0 0 19 1 -1\ntired kt.bck -1\n"
       "walkmid km.bck 0 0 19 1 -1\nridepod kp.bck 0 0 19 1 -1\nfall kl.bck 0 0 3 2 9 1 -1\n",
       {20, 20, 10, 10, 10, 10, 20, 12, 20, 20, 10, 20, 20, 10},
       "kage_mat",
       nullptr,
       nullptr,
       "kagebozu_model.btk",
       true},
      {"Tyre",
       {"root", "tyrefront", "tyreback", "tyreFL", "TyreFR", "TyreBL", "tyreBR"},
       "2\nroll yr.bck 0 0 19 1 -1\ndead yd.bck -1\n",
       {20, 10}},
      {"ShijimiChou",
       {"root", "body"},
       "3\ncarcass sc.bck -1\ndead sd.bck -1\nfly sf.bck 0 0 19 1 -1\n",
       {10, 20, 20},
       "mat_shijimi_hane_v",
       "_eof\nfp06 4 50.0\nfp09 4 200.0\n_eof\nfp01 4 300.0\nfp03 4 100.0\nfp06 4 0.1\nfp07 4 0.1\n_eof\n"},
      {"TamagoMushi",
       {"root", "koshijnt"},
       "6\ndead td.bck -1\nhide th.bck -1\nwalk tw.bck 0 0 19 1 -1\nappear ta.bck 5 2 -1\n"
       "turn tt.bck 0 0 9 1 -1\ncarcass tc.bck -1\n",
       {20, 20, 20, 20, 10, 10},
       nullptr,
       "_eof\nfp06 4 40.0\nfp09 4 150.0\n_eof\nfp01 4 300.0\nfp02 4 80.0\nip03 4 10\nip04 4 50\n_eof\n"},
      {"Jigumo",
       {"root", "body_joint1", "kamu_joint1"},
       "17\nemerge je.bck 3 2 -1\nlunge jl.bck 2 2 -1\ncarry jc.bck 0 0 9 1 -1\npause jp.bck 0 0 9 1 -1\n"
       "dead jd.bck 2 2 -1\neat ja.bck 2 7 4 8 -1\nflickc jf.bck 2 2 3 3 -1\nhidec jh.bck -1\nhide ji.bck -1\n"
       "flick jg.bck 2 2 3 3 -1\nwalk jw.bck 0 0 9 1 -1\nsattack js.bck 5 2 16 3 -1\nsmiss jm.bck -1\n"
       "turn jt.bck -1\ncarcass jx.bck -1\nlook jk.bck -1\nmiss jn.bck -1\n",
       {8, 10, 10, 10, 6, 10, 6, 4, 4, 6, 10, 25, 4, 6, 4, 6, 4}},
      // The egg: life 30, its drop chances the defaults (one nectar); one
      // body sphere.
      {"Egg",
       {"root"},
       "1\nwobble ew.bck -1\n",
       {20},
       nullptr,
       "_eof\nfp00 4 30.0\n_eof\n_eof\n",
       "1 15.0 root ____ 0.0 10.0 0.0 0 0\n0 12.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The Ruzoze's kinds share its folder: out for 15 to 30 s, runs and
      // pauses of 0.5 to 2 s; one body sphere on "body".
      {"Ruzoze",
       {"root", "body"},
       "3\nwalk rw.bck 0 0 9 1 -1\nidle ri.bck 0 0 9 1 -1\nhit rh.bck 2 2 4 3 6 4 -1\n",
       {10, 10, 10},
       "karada",
       "_eof\nfp06 4 60.0\nfp12 4 150.0\n_eof\nfp01 4 15.0\nfp02 4 30.0\nfp40 4 0.8\n_eof\n",
       "1 15.0 root ____ 0.0 5.0 0.0 0 0\n0 10.0 body ____ 0.0 5.0 0.0 0 0\n"},
      // The Wealthy's and the Fart's own parameters (the Fart's gas 60
      // behind it, 30 about).
      {"Wealthy", {"root"}, "0\n", {}, nullptr, "_eof\nfp06 4 60.0\nfp12 4 150.0\n_eof\nfp40 4 0.8\n_eof\n"},
      {"Fart", {"root"}, "0\n", {}, nullptr,
       "_eof\nfp06 4 60.0\nfp12 4 150.0\nfp20 4 75.0\nfp22 4 30.0\n_eof\nfp40 4 0.8\n_eof\n"},
      // The falling rock and the rolling stone share the folder: stones
      // roll at 100 and home at 150; rocks fall at 300 from 400 above and
      // grow to full size in a second.
      {"Rock",
       {"root"},
       "2\nbreak rb.bck -1\nroll rr.bck 0 0 19 1 -1\n",
       {10, 20},
       nullptr,
       "_eof\nfp06 4 100.0\nfp14 4 300.0\nfp26 4 400.0\nfp15 4 1.0\n_eof\nfp01 4 150.0\n_eof\n",
       "1 25.0 root ____ 0.0 20.0 0.0 0 0\n0 20.0 body ____ 0.0 20.0 0.0 0 0\n",
       nullptr,
       false,
       true},
      // The Tank kinds' shared model, motions and body, with the fire
      // kind's parameters (a flame of 150, 20 either side); the water
      // kind's in its own folder. The mouth ("hoppe") is 20 up and 20
      // ahead, so the breath starts clear of the floor.
      {"Tank",
       {"root", "hoppe", "rsuneR", "rsuneL", "fsuneR", "fsuneL"},
       "7\ndead nd.bck 3 2 -1\nwalk nw.bck 0 0 19 1 -1\nflick nf.bck 5 2 -1\nattack na.bck 4 2 -1\n"
       "turn nt.bck 0 0 11 1 -1\nwait ni.bck -1\ncarcass nc.bck -1\n",
       {10, 20, 10, 40, 12, 10, 10},
       "mat_dokkuri_main",
       "_eof\nfp20 4 150.0\nfp22 4 20.0\n_eof\n_eof\n",
       "1 40.0 root ____ 0.0 20.0 0.0 0 0\n0 30.0 body ____ 0.0 20.0 0.0 0 0\n",
       nullptr,
       false,
       true,
       nullptr,
       {{0.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 20.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f},
        {5.0f, 0.0f, 0.0f}}},
      {"Wtank", {"root"}, "0\n", {}, nullptr, "_eof\nfp20 4 150.0\nfp22 4 20.0\n_eof\n_eof\n"},
      // The frogs: leaps of 1.5 s at 400 up, one in five failing while a
      // tufflet clings; reach 70 within 15 degrees, crushing for 10. One
      // body sphere.
      {"Frog",
       {"root"},
       kFrogMotions,
       {10, 10, 10, 20, 10, 8, 10, 10, 10, 10, 10},
       nullptr,
       kFrogParms,
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      {"MaroFrog",
       {"root"},
       kFrogMotions,
       {10, 10, 10, 20, 10, 8, 10, 10, 10, 10, 10},
       nullptr,
       kFrogParms,
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The Miulin: a walk and a turn that loop, the stamp at frame 5 of
      // the attacking motion and its second rumble at 8; life 80, one body
      // sphere.
      {"Miulin",
       {"root", "jnt_koshi", "jnt_footR", "jnt_footL"},
       "9\nattackstart ma.bck -1\nattacking mb.bck 5 2 8 3 -1\nattackend mc.bck -1\ndead md.bck 4 2 -1\n"
       "flick mf.bck 5 3 -1\nwalk mw.bck 0 0 19 1 -1\ncarcass mk.bck -1\nwait mi.bck -1\nturn mt.bck 0 0 9 1 -1\n",
       {10, 12, 10, 10, 10, 20, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 80.0\nfp22 4 70.0\n_eof\nip01 4 100\nfp08 4 25.0\n_eof\n",
       "1 25.0 root ____ 0.0 15.0 0.0 0 0\n0 20.0 body ____ 0.0 15.0 0.0 0 0\n"},
      // The KingVodizo: the hide-wait, the walk and the turn loop; the
      // sweep's cue, catch and closing mouth at keys 2, 3 and 6, the war
      // cry's calls at 3; life 200, a body tuffs cling to, its back and
      // tail.
      {"KingVodizo",
       {"root", "kuti", "kosijnt", "bero5", "bero6", "asiL", "asiR", "hana", "eye3R", "eye3L", "kamu1", "kamu2",
        "kamu3", "kamu4", "kamu5", "kamu6", "kamu7", "kamu8", "kamu9"},
       "14\nattack ka.bck 3 2 5 3 12 5 13 6 -1\nwarcry kw.bck 2 2 4 3 6 4 8 5 9 6 -1\n"
       "damage kd.bck 2 2 3 3 5 4 6 5 7 6 -1\ndead kx.bck 5 2 -1\nhide kh.bck 3 2 6 4 -1\n"
       "flick kf.bck 3 2 5 3 -1\nwalk km.bck 0 0 19 1 -1\nswallow ks.bck -1\neat ke.bck -1\n"
       "appear kp.bck 3 3 5 4 -1\nhidewait ki.bck 0 0 9 1 -1\nturn kt.bck 0 0 9 1 -1\ncaution kc.bck -1\n"
       "carcass kk.bck -1\n",
       {16, 12, 20, 10, 10, 10, 20, 10, 10, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 200.0\n_eof\nfp02 4 150.0\n_eof\n",
       "2 40.0 root st__ 0.0 40.0 0.0 0 0\n0 20.0 back _t__ 0.0 60.0 -10.0 0 0\n"
       "0 20.0 ketu _t__ 0.0 30.0 -40.0 0 0\n"},
      // The Kabuto kinds: one model (its skin material, textured) and
      // motions in "Kabuto", a walk, a turn and a wait that loop and the
      // spits at frame 4; sight 250, life 40, one body sphere. The red and
      // fixed kinds read their own blocks.
      {"Kabuto", kKabutoJoints, kKabutoMotions, kKabutoFrames, "mat_babykabuto_body", kKabutoParms, kKabutoColl,
       nullptr, true},
      {"Rkabuto", kKabutoJoints, kKabutoMotions, kKabutoFrames, "mat_babykabuto_body", kKabutoParms, kKabutoColl,
       nullptr, true},
      {"Fkabuto", kKabutoJoints, kKabutoMotions, kKabutoFrames, "mat_babykabuto_body", kKabutoParms, kKabutoColl,
       nullptr, true},
      // The treasure runners: one model (its body material, textured) and
      // motions in "FireOtakara" that every kind shares, on the boot disc
      // (every versus floor reserves the bomb runner); life 50, territory
      // and sight 200; a body sphere the carried pellet widens.
      {"FireOtakara", kOtakaraJoints, kOtakaraMotions, kOtakaraFrames, "mat_body", nullptr, nullptr, nullptr, true,
       true},
      {"Otakara", kOtakaraJoints, kOtakaraMotions, kOtakaraFrames, "mat_body",
       "_eof\nfp00 4 50.0\nfp09 4 200.0\nfp12 4 200.0\n_eof\nfp01 4 100.0\n_eof\n",
       "1 20.0 root ____ 0.0 0.0 0.0 0 0\n0 10.0 body ____ 0.0 0.0 0.0 0 0\n"},
      // The Tobi (every versus floor reserves it): its walk and flight
      // loop, its bridge bite takes the stage at key 2 (frame 5), its bite
      // at prey holds back petrification between frames 3 and 6 and
      // catches at frame 8, its meal kills at frame 5. One body sphere.
      {"Tobi",
       {"root", "kosijnt", "tobinnko", "kamujnt"},
       "10\ndead td.bck -1\npress tp.bck -1\nappear ts.bck -1\ndive tv.bck -1\nwalk tw.bck 0 0 19 1 -1\n"
       "fly tf.bck 0 0 19 1 -1\nbite tb.bck 5 2 -1\nattack ta.bck 3 2 6 3 8 4 -1\neat te.bck 5 2 -1\n"
       "carcass tc.bck -1\n",
       {10, 10, 10, 10, 20, 20, 10, 12, 10, 10},
       nullptr,
       "_eof\nfp00 4 100.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n",
       nullptr,
       false,
       true},
      // The Armor: surfaces (key 2), walks, bites its bridge (key 2, the
      // motion ends by itself), bites at prey in a loop (key 2 the trail,
      // 3 the captains; it swallows between frames 17 and 27), eats and
      // shakes off at key 2; life 200. A body sphere and the weak part
      // "dmg1" ahead of it.
      {"Armor",
       {"root", "kamujnt", "yoroimushi"},
       "10\ndead yd.bck 5 2 -1\nappear ya.bck 5 2 -1\ndive yv.bck 5 2 -1\nwalk yw.bck 0 0 19 1 -1\n"
       "bridge yb.bck 5 2 -1\nbite yk.bck 0 0 10 2 22 3 29 1 -1\neat ye.bck 5 2 -1\nflick yf.bck 5 2 -1\n"
       "fail yx.bck -1\ncarcass yc.bck -1\n",
       {10, 10, 10, 20, 10, 30, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 200.0\n_eof\n_eof\n",
       "2 25.0 root ____ 0.0 10.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
       "0 10.0 dmg1 ____ 0.0 10.0 15.0 0 0\n"},
      // The MiniHoudai kinds: the walk and the turn loop; the attack pauses
      // at frame 4 to aim, recoils at 6, fires at 7 and pauses at 8 while
      // the gun comes back; sight and search 300, life 60, one body sphere.
      // The fixed kind reads its own block.
      {"MiniHoudai", kHoudaiJoints, kHoudaiMotions, kHoudaiFrames, nullptr, kHoudaiParms, kHoudaiColl},
      {"FminiHoudai", kHoudaiJoints, kHoudaiMotions, kHoudaiFrames, nullptr, kHoudaiParms, kHoudaiColl},
      // The Ujinko: the female's motions are the male's without his bite at
      // prey and his meal, and both lists' files are in the female's
      // archive, which the male reads. The walk loops, the bridge bite
      // takes the stage at key 2 (frame 5), the bite at prey catches at
      // frame 8, the meal kills at frame 5. One body sphere each.
      {"UjiA",
       {"root", "kosijnt", "ujinnko_m", "kamujnt"},
       "7\ndead ud.bck -1\npress up.bck -1\nappear us.bck -1\ndive uv.bck -1\nwalk uw.bck 0 0 19 1 -1\n"
       "bite ub.bck 5 2 -1\ncarcass uc.bck -1\n",
       {10, 10, 10, 10, 20, 10, 10},
       nullptr,
       "_eof\nfp00 4 80.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      {"UjiB",
       {"root", "kosijnt", "ujinnko_o", "kamujnt"},
       kUjibMotions,
       {10, 10, 10, 10, 20, 10, 12, 10, 10},
       nullptr,
       "_eof\nfp00 4 120.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The thieves: a walk that ends (it restarts the walk), a looping
      // carry whose loop end is the carry's end at the nest, a looping pull
      // with its sound at the loop start, the death's and the hide's
      // effects at frame 2; life 30, one body sphere (the large kind 60).
      {"PanModoki",
       {"root", "body", "kamu", "asiL", "asiR"},
       "9\ndead pd.bck 2 2 -1\nwalk pw.bck -1\ncarry pc.bck 0 0 9 1 -1\npull pp.bck 0 0 9 1 -1\nappear pa.bck -1\n"
       "hide ph.bck 2 2 -1\ndamage pg.bck -1\ncarcass pk.bck -1\nwait pi.bck -1\n",
       {10, 20, 10, 10, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 30.0\nfp14 4 300.0\n_eof\nfp15 4 50.0\n_eof\n",
       "1 15.0 root ____ 0.0 10.0 0.0 0 0\n0 12.0 body ____ 0.0 10.0 0.0 0 0\n"},
      {"OoPanModoki",
       {"root", "body", "kamu", "asiL", "asiR"},
       "9\ndead pd.bck 2 2 -1\nwalk pw.bck -1\ncarry pc.bck 0 0 9 1 -1\npull pp.bck 0 0 9 1 -1\nappear pa.bck -1\n"
       "hide ph.bck 2 2 -1\ndamage pg.bck -1\ncarcass pk.bck -1\nwait pi.bck -1\n",
       {10, 20, 10, 10, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 60.0\nfp14 4 300.0\n_eof\nfp15 4 50.0\n_eof\n",
       "1 25.0 root ____ 0.0 15.0 0.0 0 0\n0 20.0 body ____ 0.0 15.0 0.0 0 0\n"},
      // The fire and gas vents: a looping blow, 2.5 s of it after 2.5 s of
      // wait (the defaults), one body sphere for the Tufflets to strike.
      {"Hiba",
       {"root"},
       "2\nidle hi.bck -1\nblow hb.bck 0 0 19 1 -1\n",
       {20, 20},
       nullptr,
       "_eof\nfp00 4 60.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      {"GasHiba",
       {"root"},
       "2\nidle gi.bck -1\nblow gb.bck 0 0 19 1 -1\n",
       {20, 20},
       nullptr,
       "_eof\nfp00 4 60.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The Sarai (every versus floor reserves it): hovering 100 above the
      // floor, 80 while carrying; its attack dives at key 2 (frame 10) and
      // judges its catch at key 4. One body sphere.
      {"Sarai",
       {"root", "bodyjnt", "rkamujnt", "lkamujnt"},
       "12\nwait sw.bck 0 0 9 1 -1\nmove sm.bck 0 0 9 1 -1\nattack sa.bck 10 2 25 3 40 4 -1\n"
       "catchfly sc.bck 0 0 9 1 -1\nfallmeck sf.bck 3 2 6 3 9 4 -1\nflick sk.bck 5 2 -1\n"
       "fall sl.bck 0 0 9 1 12 2 -1\ndamage sd.bck 0 0 9 1 -1\ntakeoff st.bck 0 0 9 1 -1\nfail sx.bck -1\n"
       "dead sy.bck -1\ncarcass sz.bck -1\n",
       {10, 10, 45, 10, 12, 10, 15, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 100.0\n_eof\nfp01 4 100.0\nfp02 4 80.0\nfp03 4 50.0\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n",
       nullptr,
       false,
       true},
      // The BombSarai: the fall lets the bomb go at key 2, bursts the
      // balloons at keys 3 to 7 and thuds at 8 (a loop of 40 frames); the
      // dying bursts them at 2 to 6 and thuds at 7; the flicks throw and the
      // release lets go at key 5; the take-offs lift after frames 45 and 21.
      {"BombSarai",
       {"root", "body_joint1", "kuti_joint1", "kamu_jnt1", "balloon1", "balloon2", "balloon3", "balloon4",
        "balloon5"},
       "14\ndead bd.bck 2 2 3 3 4 4 5 5 6 6 8 7 -1\nfall bf.bck 0 0 2 2 3 3 4 4 5 5 6 6 7 7 8 8 39 1 -1\n"
       "flick bk.bck 5 2 -1\nbombflick bl.bck 5 2 -1\ndamage bg.bck 0 0 2 2 4 3 19 1 -1\nrelease br.bck 5 2 -1\n"
       "move bm.bck 0 0 9 1 -1\nbombmove bn.bck 0 0 9 1 -1\nsupply bs.bck -1\ntakeoff1 bt.bck -1\n"
       "takeoff2 bu.bck -1\ncarcass bc.bck -1\nwait bw.bck 0 0 9 1 -1\nbombwait bx.bck 0 0 9 1 -1\n",
       {12, 40, 10, 10, 20, 10, 10, 10, 10, 60, 40, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 100.0\n_eof\nfp01 4 90.0\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The Demon: the Sarai's joints, motions and flight, hunting captains
      // within 300 of it. Its mouths hang 14 under its body, so a dive that
      // passes over a captain's head brings them to him.
      {"Demon",
       {"root", "bodyjnt", "rkamujnt", "lkamujnt"},
       "12\nwait dw.bck 0 0 9 1 -1\nmove dm.bck 0 0 9 1 -1\nattack da.bck 10 2 25 3 40 4 -1\n"
       "catchfly dc.bck 0 0 9 1 -1\nfallmeck df.bck 3 2 6 3 9 4 -1\nflick dk.bck 5 2 -1\n"
       "fall dl.bck 0 0 9 1 12 2 -1\ndamage dd.bck 0 0 9 1 -1\ntakeoff dt.bck 0 0 9 1 -1\nfail dx.bck -1\n"
       "dead dy.bck -1\ncarcass dz.bck -1\n",
       {10, 10, 45, 10, 12, 10, 15, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 100.0\nfp12 4 300.0\n_eof\nfp01 4 100.0\nfp02 4 80.0\nfp03 4 50.0\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n",
       nullptr,
       false,
       false,
       nullptr,
       {{0.0f, 0.0f, 0.0f}, {0.0f, 10.0f, 0.0f}, {3.0f, -14.0f, 0.0f}, {-3.0f, -14.0f, 0.0f}}},
      // The Kurage: floating 90 over the floor; its suction starts at key 2
      // of the looping suck, the flicks throw at keys 2 and 3, the dying
      // motions throw off at key 2 and burst at key 3. A body and the
      // "suck" part under it.
      {"Kurage",
       {"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1"},
       "10\ndeadair da.bck 5 2 10 3 -1\ndeadground dg.bck 5 2 10 3 -1\nflyflick ff.bck 5 2 -1\n"
       "groundflick gf.bck 3 2 6 3 -1\nground gr.bck 0 0 9 1 -1\nfloat fl.bck 0 0 9 1 -1\nland ld.bck -1\n"
       "takeoff to.bck 4 2 -1\nfall fa.bck 0 0 9 1 -1\nsuck sk.bck 3 2 5 0 19 1 -1\n",
       {20, 20, 15, 12, 10, 10, 8, 20, 10, 20},
       nullptr,
       "_eof\nfp00 4 100.0\n_eof\nfp01 4 90.0\n_eof\n",
       "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
       "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n"},
      // The Damagumo: hidden until something comes within 100, landing at
      // key 2 of its drop and setting legs 3, 0, 1, 2 down at keys 3 to 6;
      // the flick throws at key 2, death drops at key 2 and fades at key 3.
      // A body, and the four feet that stamp.
      {"Damagumo",
       {"root", "kosi", "tama1", "tama2", "rhand1jnt", "rhand2jnt", "rhand3jnt", "lhand1jnt", "lhand2jnt",
        "lhand3jnt", "rfoot1jnt", "rfoot2jnt", "rfoot3jnt", "lfoot1jnt", "lfoot2jnt", "lfoot3jnt"},
       "4\ndead dd.bck 3 2 6 3 -1\nland dl.bck 4 2 6 3 8 4 10 5 12 6 -1\nwait dw.bck 0 0 9 1 -1\n"
       "flick df.bck 3 2 -1\n",
       {10, 20, 10, 8},
       "dama_body",
       "_eof\nfp00 4 400.0\nfp11 4 100.0\n_eof\n_eof\n",
       "4 40.0 root ____ 0.0 60.0 0.0 1 0\n0 10.0 rhsp ____ 0.0 0.0 0.0 6 0\n"
       "0 10.0 lhsp ____ 0.0 0.0 0.0 9 0\n0 10.0 rfsp ____ 0.0 0.0 0.0 12 0\n0 10.0 lfsp ____ 0.0 0.0 0.0 15 0\n",
       "damagumo_model.btk",
       false,
       false,
       "damagumo_model.brk"},
      // The BigTreasure: buried until something comes within 100, its
      // landing sets the feet down at keys 2, 4, 6 and 8; each attack
      // starts at key 2 of a motion that loops until its time is up (the
      // fire's forward pre-attack turns to the captain's side at key 3,
      // the side ones do not turn again), death runs keys 2 to 11 and
      // drops at 100. The
      // four treasure parts on their holders and the two back parts.
      {"BigTreasure",
       {"root", "kosi", "otakara_elec", "otakara_fire", "otakara_gas", "otakara_water", "otakara_tobbo",
        "otakara_elec_eff", "otakara_fire_eff", "otakara_gas_eff", "otakara_water_eff", "larm1", "larm2", "larm3",
        "rarm1", "rarm2", "rarm3", "lantenna1", "lantenna2", "rantenna1", "rantenna2", "rhand1jnt", "rhand2jnt",
        "rhand3jnt", "lhand1jnt", "lhand2jnt", "lhand3jnt", "rfoot1jnt", "rfoot2jnt", "rfoot3jnt", "lfoot1jnt",
        "lfoot2jnt", "lfoot3jnt"},
       "30\nland bl.bck 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 -1\nlandbare bb.bck -1\nitemwait bi.bck -1\n"
       "firepre f0p.bck 2 2 4 3 -1\nfire f0a.bck 0 0 2 2 19 1 -1\nfireput f0q.bck -1\n"
       "firepre f1p.bck 2 2 -1\nfire f1a.bck 0 0 2 2 19 1 -1\nfireput f1q.bck -1\n"
       "firepre f2p.bck 2 2 -1\nfire f2a.bck 0 0 2 2 19 1 -1\nfireput f2q.bck -1\n"
       "firepre f3p.bck 2 2 -1\nfire f3a.bck 0 0 2 2 19 1 -1\nfireput f3q.bck -1\n"
       "waterpre waterp.bck 2 2 -1\nwater watera.bck 0 0 2 2 19 1 -1\nwaterput waterq.bck -1\n"
       "gaspre gasp.bck 2 2 -1\ngas gasa.bck 0 0 2 2 19 1 -1\ngasput gasq.bck -1\n"
       "elecpre elecp.bck 2 2 -1\nelec eleca.bck 0 0 2 2 19 1 -1\nelecput elecq.bck -1\n"
       "drop bd.bck -1\nwait bw.bck 1 0 -1\nflick bf.bck 5 2 -1\n"
       "dead bx.bck 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 100 -1\nitemwalk bk.bck -1\nwalk bv.bck -1\n",
       {14, 10, 20, 10, 20, 10, 10, 20, 10, 10, 20, 10, 10, 20, 10, 10, 20, 10, 10, 20, 10, 10, 20, 10, 10, 20, 10,
        20, 20, 20},
       "mat_body",
       "_eof\nfp00 4 2000.0\nfp11 4 100.0\n_eof\n_eof\n",
       "6 300.0 root ____ 0.0 0.0 0.0 0 0\n0 30.0 elec ____ 0.0 0.0 0.0 2 0\n0 30.0 fire ____ 0.0 0.0 0.0 3 0\n"
       "0 30.0 gasi ____ 0.0 0.0 0.0 4 0\n0 30.0 mizu ____ 0.0 0.0 0.0 5 0\n0 40.0 tam1 _t__ 0.0 0.0 0.0 1 0\n"
       "0 40.0 tam2 _t__ 0.0 0.0 0.0 1 0\n"},
      // The BigFoot: the Damagumo's joints and motions (no single-foot keys),
      // its colour animation only.
      {"BigFoot",
       {"root", "kosi", "tama1", "tama2", "rhand1jnt", "rhand2jnt", "rhand3jnt", "lhand1jnt", "lhand2jnt",
        "lhand3jnt", "rfoot1jnt", "rfoot2jnt", "rfoot3jnt", "lfoot1jnt", "lfoot2jnt", "lfoot3jnt"},
       "4\ndead bd.bck 3 2 6 3 -1\nland bl.bck 4 2 -1\nwait bw.bck 0 0 9 1 -1\nflick bf.bck 3 2 -1\n",
       {10, 20, 10, 8},
       "ooashi_body",
       "_eof\nfp00 4 400.0\nfp11 4 100.0\n_eof\n_eof\n",
       "4 40.0 root ____ 0.0 60.0 0.0 1 0\n0 10.0 rhsp ____ 0.0 0.0 0.0 6 0\n"
       "0 10.0 lhsp ____ 0.0 0.0 0.0 9 0\n0 10.0 rfsp ____ 0.0 0.0 0.0 12 0\n0 10.0 lfsp ____ 0.0 0.0 0.0 15 0\n",
       nullptr,
       false,
       false,
       "ooashi_model.brk"},
      // The SnakeWhole: underground 1 s before it watches; it rises (keys 2
      // to 4), dives (keys 2 to 5), crawls in steps (key 2 to 3), strikes
      // into its five zones (bend at 2, bite at 3, recovery ends at 4) and
      // chews at key 2. A body tube, a head to stand on and three mouths.
      {"SnakeWhole",
       {"root", "foot_joint1", "leg_joint2", "leg_joint1", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6",
        "bodyjnt7", "bodyjnt8", "kutijnt1", "kamujnt1", "kamujnt2", "kamujnt3"},
       "14\ndead sd.bck 2 2 4 3 6 4 8 5 -1\nappear1 sa.bck 3 2 6 3 9 4 -1\n"
       "appear2 sb.bck 2 2 4 3 6 4 8 5 10 6 -1\ndive sv.bck 2 2 4 3 6 4 8 5 -1\n"
       "strike0 s0.bck 2 0 4 2 8 3 12 4 -1\nstrike1 s1.bck 2 0 4 2 8 3 12 4 -1\n"
       "strike2 s2.bck 2 0 4 2 8 3 12 4 -1\nstrike3 s3.bck 2 0 4 2 8 3 12 4 -1\n"
       "strike4 s4.bck 2 0 4 2 8 3 12 4 -1\nwait sw.bck 0 0 19 1 -1\neat se.bck 5 2 -1\n"
       "struggle sg.bck 0 0 9 1 -1\ncrawl sc.bck 0 0 2 2 8 3 9 1 -1\ncarcass sx.bck -1\n",
       {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 200.0\n_eof\n_eof\n",
       "2 40.0 root ____ 0.0 20.0 0.0 0 0\n0 20.0 bod1 ____ 0.0 20.0 0.0 5 0\n"
       "0 15.0 head ____ 0.0 0.0 0.0 10 0\n"},
      // The Houdai: hidden until something comes within 100; the rise
      // shakes off at keys 2, 4, 5 and 6; the flick throws at key 3; the
      // shot stops to aim at key 2, fires at key 3 and may pause at key 4
      // in a loop of frames 4 to 11, and stops for the return at key 5.
      {"Houdai",
       {"root", "kosi", "tamajnt", "gun", "ef_01_loc", "ef_02_loc", "ef_03_loc", "rhand1jnt", "rhand2jnt",
        "rhand3jnt", "lhand1jnt", "lhand2jnt", "lhand3jnt", "rfoot1jnt", "rfoot2jnt", "rfoot3jnt", "lfoot1jnt",
        "lfoot2jnt", "lfoot3jnt"},
       "5\ndead hd.bck -1\nland hl.bck 2 2 4 3 6 4 8 5 10 6 -1\nwait hw.bck 0 0 9 1 -1\n"
       "flick hf.bck 2 2 4 3 6 4 -1\nshot hs.bck 2 2 4 0 6 3 8 4 11 1 16 5 -1\n",
       {10, 14, 10, 10, 20},
       nullptr,
       "_eof\nfp00 4 1000.0\nfp11 4 100.0\n_eof\n_eof\n",
       "1 40.0 root ____ 0.0 60.0 0.0 0 0\n0 30.0 body ____ 0.0 60.0 0.0 1 0\n"},
      // The SnakeCrow: the SnakeWhole's keys without the crawl; dying drops
      // at key 3; its body, mouth and three mouth joints.
      {"SnakeCrow",
       {"root", "bodyjnt2", "bodyjnt3", "bodyjnt4", "bodyjnt5", "bodyjnt6", "bodyjnt7", "bodyjnt8", "kutijnt1",
        "kamujnt1", "kamujnt2", "kamujnt3"},
       "13\ndead sd.bck 2 2 4 3 6 4 8 5 -1\nappear1 sa.bck 3 2 -1\n"
       "appear2 sb.bck 2 2 4 3 6 4 8 5 -1\ndive sv.bck 2 2 4 3 -1\n"
       "strike0 s0.bck 2 0 4 2 8 3 12 4 -1\nstrike1 s1.bck 2 0 4 2 8 3 12 4 -1\n"
       "strike2 s2.bck 2 0 4 2 8 3 12 4 -1\nstrike3 s3.bck 2 0 4 2 8 3 12 4 -1\n"
       "strike4 s4.bck 2 0 4 2 8 3 12 4 -1\nwait sw.bck 0 0 19 1 -1\neat se.bck 5 2 -1\n"
       "struggle sg.bck 0 0 9 1 -1\ncarcass sx.bck -1\n",
       {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 200.0\n_eof\n_eof\n",
       "2 40.0 root ____ 0.0 20.0 0.0 0 0\n0 20.0 bod1 ____ 0.0 20.0 0.0 5 0\n"
       "0 15.0 head ____ 0.0 0.0 0.0 10 0\n"},
      // The OniKurage: the Kurage's motions and collision, with the
      // "Proom" joint its mouth slots hang on.
      {"OniKurage",
       {"root", "Ltuno2", "Rtuno2", "nyoro", "center", "koshi1", "Proom"},
       "10\ndeadair da.bck 5 2 10 3 -1\ndeadground dg.bck 5 2 10 3 -1\nflyflick ff.bck 5 2 -1\n"
       "groundflick gf.bck 3 2 6 3 -1\nground gr.bck 0 0 9 1 -1\nfloat fl.bck 0 0 9 1 -1\nland ld.bck -1\n"
       "takeoff to.bck 4 2 -1\nfall fa.bck 0 0 9 1 -1\nsuck sk.bck 3 2 5 0 19 1 -1\n",
       {40, 40, 15, 40, 10, 10, 8, 20, 10, 20},
       nullptr,
       "_eof\nfp00 4 100.0\n_eof\nfp01 4 90.0\n_eof\n",
       "2 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 10.0 0.0 0 0\n"
       "0 10.0 suck ____ 0.0 -10.0 0.0 0 0\n"},
      // The electric gate's posts: one motion for every state, the sign
      // and the discharge of the defaults, one body sphere.
      {"ElecHiba",
       {"root"},
       "1\nidle ei.bck 0 0 19 1 -1\n",
       {20},
       nullptr,
       "_eof\nfp00 4 60.0\n_eof\n_eof\n",
       "1 20.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The electric beetle: its discharge starts the arc at key 2 (frame
      // 3) and loops; life 40, shocks of 6. One body sphere.
      {"ElecBug",
       {"root", "body"},
       "8\ndead bd.bck -1\nwalk bw.bck 0 0 9 1 -1\nwait bi.bck 0 0 9 1 -1\ncharge bc.bck 0 0 9 1 -1\n"
       "discharge bx.bck 3 2 4 0 9 1 -1\nreverse br.bck 0 0 9 1 -1\nreturn bt.bck -1\ncarcass bz.bck -1\n",
       {10, 10, 10, 10, 10, 10, 10, 10},
       nullptr,
       "_eof\nfp00 4 40.0\nfp24 4 6.0\n_eof\nfp01 4 5.0\nfp02 4 1.5\nfp11 4 3.0\n_eof\n",
       "1 15.0 root ____ 0.0 8.0 0.0 0 0\n0 12.0 body ____ 0.0 8.0 0.0 0 0\n"},
      // The tadpole: the startle splashes at key 2, the leap at keys 1 to 3
      // and steers from frame 15. Life 30. One body sphere.
      {"Tadpole",
       {"root"},
       "6\ndead td.bck 5 2 -1\nwait tw.bck 0 0 9 1 -1\nswim ts.bck 0 0 9 1 -1\nstartle ta.bck 4 2 8 3 -1\n"
       "leap tl.bck 0 0 5 2 10 3 16 4 20 1 -1\ncarcass tc.bck -1\n",
       {10, 10, 10, 12, 22, 10},
       nullptr,
       "_eof\nfp00 4 30.0\nfp01 4 10.0\n_eof\nfp01 4 20.0\n_eof\n",
       "1 10.0 root ____ 0.0 5.0 0.0 0 0\n0 8.0 body ____ 0.0 5.0 0.0 0 0\n"},
      // The Catfish: the Kovodizo family's motions (its shake-off takes off
      // at key 2 and lands at key 3), two mouths. Life 80. One body sphere.
      {"Catfish",
       {"root", "ago", "kosi", "kamu1", "kamu2"},
       "9\nbite nb.bck 10 2 15 3 -1\ndead nd.bck -1\nflick nf.bck 8 2 12 3 -1\nwalk nw.bck 0 0 19 1 -1\n"
       "press np.bck -1\ncarcass nc.bck -1\nidle ni.bck 40 9 0 0 5 2 39 1 -1\nturn nt.bck 0 0 11 1 -1\n"
       "empty ne.bck -1\n",
       {30, 20, 20, 20, 15, 10, 40, 12, 20},
       nullptr,
       "_eof\nfp00 4 80.0\nfp24 4 12.0\n_eof\nfp03 4 90.0\n_eof\n",
       "1 25.0 root ____ 0.0 10.0 0.0 0 0\n0 15.0 body ____ 0.0 10.0 0.0 0 0\n"},
      // The Hanachirashi (every versus floor reserves it): floating 90
      // above the floor, a blow of 150 from "hana3" at key 2 of its attack;
      // the dead motions long enough for the shadow to shrink. One body
      // sphere.
      {"Hanachirashi",
       {"root", "hana3", "mune", "head"},
       "11\ndeadf hd.bck -1\ndeadg hg.bck -1\nflyflick hf.bck 5 2 -1\ngroundflick hk.bck 5 2 -1\n"
       "ground hr.bck 0 0 9 1 -1\nwait hw.bck 0 0 9 1 -1\nland hl.bck -1\ntakeoff ht.bck 5 2 -1\n"
       "fall hx.bck 0 0 9 1 -1\nattack ha.bck 10 2 -1\nlaugh hh.bck -1\n",
       {50, 70, 15, 15, 10, 10, 10, 15, 10, 40, 20},
       "mat1",
       "_eof\nfp00 4 100.0\nfp22 4 150.0\n_eof\n_eof\n",
       "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 0.0 0.0 0 0\n",
       "hanachirashi_model.btk",
       false,
       true,
       "hanachirashi_model.brk"},
      // The Mar: the Hanachirashi's motions without the laugh, its blow of
      // 150 at key 2 of its attack; one body sphere.
      {"Mar",
       {"root", "hana3", "mune", "head"},
       "10\ndeadf md.bck -1\ndeadg mg.bck -1\nflyflick mf.bck 5 2 -1\ngroundflick mk.bck 5 2 -1\n"
       "ground mr.bck 0 0 9 1 -1\nwait mw.bck 0 0 9 1 -1\nland ml.bck -1\ntakeoff mt.bck 5 2 -1\n"
       "fall mx.bck 0 0 9 1 -1\nattack ma.bck 10 2 -1\n",
       {80, 80, 15, 15, 10, 10, 10, 15, 10, 40},
       "mat1",
       "_eof\nfp00 4 100.0\nfp22 4 150.0\n_eof\n_eof\n",
       "1 30.0 root ____ 0.0 0.0 0.0 0 0\n0 20.0 body ____ 0.0 0.0 0.0 0 0\n",
       "fuusen_model.btk",
       false,
       false,
       "fuusen_model.brk"},
      // The Queen's Babies: a bite at key 2 (frame 5) that kills what the
      // mouth holds at key 3; life 20, one body sphere.
      {"Baby",
       {"root", "kamu"},
       "6\ndead bd.bck -1\npress bp.bck -1\nmove bm.bck 0 0 9 1 -1\nattack ba.bck 5 2 10 3 -1\nmiss bx.bck -1\n"
       "born bb.bck 0 0 9 1 -1\n",
       {20, 20, 10, 20, 10, 10},
       nullptr,
       "_eof\nfp00 4 20.0\n_eof\nfp11 4 0.2\n_eof\n",
       "1 15.0 root ____ 0.0 8.0 0.0 0 0\n0 10.0 body ____ 0.0 8.0 0.0 0 0\n"},
      // The Queen: asleep its nose bubbles at key 0 and it wakes at key 2
      // (frame 25) after its loop; a roll starts at key 0 (frame 2) and
      // judges the edge and home at key 2 (frame 20); a birth at key 2.
      // Life 400, rolls of 3 s; one body sphere.
      {"Queen",
       {"root", "body_end", "body5", "head", "neck1", "neck3", "neck5", "body3", "body4"},
       "9\ndead qd.bck 10 2 -1\nsleep qs.bck 0 0 19 1 25 2 -1\nwait qw.bck 0 0 19 1 -1\n"
       "damage qh.bck 0 0 19 1 -1\nflick qf.bck 5 2 -1\nrolll ql.bck 2 0 20 2 -1\nrollr qr.bck 2 0 20 2 -1\n"
       "born qb.bck 10 2 -1\ncarcass qc.bck -1\n",
       {20, 30, 20, 20, 15, 30, 30, 20, 10},
       nullptr,
       "_eof\nfp00 4 400.0\nfp06 4 150.0\nfp09 4 300.0\nfp14 4 100.0\n_eof\nfp01 4 3.0\nfp02 4 1.0\n_eof\n",
       "1 60.0 root ____ 0.0 30.0 0.0 0 0\n0 50.0 bod1 ____ 0.0 30.0 0.0 0 0\n",
       "queenvodizo_model.btk"},
      // The nests (type 83): the first model, which the Jigumo's nest does
      // not show (its lair is "JigumoHouse", below).
      {"PanHouse", {"root"}, "0\n", {}},
      // A fuse of 3 s that never recovers (its motion lasts 2 s), a blast
      // of radius 100 and 10 damage.
      {"Bomb",
       {"root", "core1"},
       "2\nfuse bf.bck 15 2 -1\ncount bc.bck -1\n",
       {60, 10},
       nullptr,
       "_eof\nfp00 4 3.0\nfp22 4 100.0\nfp24 4 10.0\nfp31 4 0.0\n_eof\n_eof\n",
       "1 15.0 root ____ 0.0 10.0 0.0 0 0\n0 12.0 body ____ 0.0 10.0 0.0 0 0\n",
       nullptr,
       false,
       true},
  };
  // The plants: one sway of 20 frames; the level-of-detail sphere 20 and
  // the butterflies 40 above the plant, the cylinder 40 high and 20 wide.
  static const std::vector<EnemyFamily> all = [] {
    std::vector<EnemyFamily> list = families;
    for (const char* plant : {"Tanpopo", "Clover", "HikariKinoko", "Ooinu_s", "Ooinu_l", "Wakame_s", "Wakame_l",
                              "Tukushi", "Watage", "DaiodoRed", "DaiodoGreen", "Magaret", "Nekojarashi", "Chiyogami",
                              "Zenmai", "KareOoinu_s", "KareOoinu_l"}) {
      list.push_back({plant, {"root", "stem"}, "1\nsway ps.bck -1\n", {20}, nullptr,
                      "_eof\nfp09 4 20.0\nfp10 4 20.0\nfp11 4 40.0\nfp27 4 40.0\n_eof\n",
                      "1 15.0 root ____ 0.0 10.0 0.0 0 0\n0 10.0 body ____ 0.0 10.0 0.0 0 0\n"});
    }
    return list;
  }();
  return all;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::vector<uint8_t> enemy_model(const EnemyFamily& family) {
  Q3DModelWriter model;
  model.joint_names = family.joints;
  model.joints = static_cast<uint16_t>(family.joints.size());
  model.joint_translations = family.jointTranslations;
  if (family.material != nullptr) model.material_names = {family.material};
  model.textures = family.textured;
  return RarcWriter("model").add("enemy.bmd", model.build()).build();
}

// The motion files named by the list's second column, in list order: the
// idles, walks, turns, flights and the sleep loop, the others play once (and
// end).
std::vector<uint8_t> enemy_motions(const EnemyFamily& family) {
  RarcWriter archive("anim");
  std::string_view list(family.list);
  std::size_t line = list.find('\n') + 1;
  for (uint16_t frames : family.frames) {
    const std::size_t name = list.find(' ', line) + 1;
    const std::size_t end = list.find(' ', name);
    const std::string_view motion = list.substr(line, name - 1 - line);
    bool loops = false;
    for (std::string_view looping : {"idle", "walk", "turn", "sleep", "small", "middle", "big", "fly", "ride",
                                     "walkfar", "walkmid", "ridepod", "roll", "fall", "carry", "pause", "blow"}) {
      loops = loops || motion == looping;
    }
    archive.add(std::string(list.substr(name, end - name)), sample_animation("bck1", frames, loops ? 2 : 0));
    line = list.find('\n', line) + 1;
  }
  return archive.build();
}

// The shared parameter archive; each family named in `own` takes the text
// beside it as its "enemyParm.txt", each family of `colls` its text there
// as its "enemyColl.txt".
std::vector<uint8_t> enemy_parms(const std::vector<std::pair<std::string_view, std::string_view>>& own,
                                 const std::vector<std::pair<std::string, std::string>>& colls = {}) {
  RarcWriter archive("enemyParms");
  for (const EnemyFamily& family : enemy_families()) {
    archive.add(lower(family.folder) + "/enemyanimmgr.txt", text(family.list));
    const std::string_view* parms = nullptr;
    for (const auto& [folder, text] : own) {
      if (folder == family.folder) parms = &text;
    }
    if (parms != nullptr) {
      archive.add(lower(family.folder) + "/enemyparm.txt", text(*parms));
    } else if (family.parms != nullptr) {
      archive.add(lower(family.folder) + "/enemyparm.txt", text(family.parms));
    }
    const char* coll = family.coll;
    for (const auto& [name, own] : colls) {
      if (name == family.folder) coll = own.c_str();
    }
    if (coll != nullptr) archive.add(lower(family.folder) + "/enemycoll.txt", text(coll));
  }
  // A kind without files of its own there (the electric runner) reads
  // them from its folder when it has one.
  for (const auto& [folder, parms] : own) {
    bool known = false;
    for (const EnemyFamily& family : enemy_families()) known = known || folder == family.folder;
    if (!known) archive.add(lower(std::string(folder)) + "/enemyparm.txt", text(parms));
  }
  return archive.build();
}

// The family of a folder (the boot disc's own families).
const EnemyFamily& family_named(std::string_view folder) {
  for (const EnemyFamily& family : enemy_families()) {
    if (folder == family.folder) return family;
  }
  throw std::invalid_argument("no enemy family in that folder");
}

struct Entry {
  std::string path;
  std::vector<uint8_t> (*make)();
};

// The challenge's music: a row of conductors a stage, one a floor; the
// boot disc's one stage has one floor.
std::vector<uint8_t> challenge_bgm_list() { return text("1\n1 caveconc_00_0.cnd\n"); }

const std::vector<Entry>& entries() {
  static const std::vector<Entry> list = {
      {"/message/font_foreign.szs",
       [] { return RarcWriter("font").add("tufflet2main.bfn", boot_message_font()).build(); }},
      {"/user/Gorvath/arc/gameTex.szs", &icons},
      {"/message/mesRes_eng.szs", &messages},
      {"/user/Tresh/Pellet/us/pelletlist_us.szs", &pellet_lists},
      {"/user/Tresh/stages.txt", [] { return text(story_stage_list()); }},
      {"/enemy/enemyResList.txt", [] { return text("EOF\n"); }},
      // The falling rocks a versus floor always reserves.
      {"/enemy/data/Rock/model.szs", [] { return enemy_model(family_named("Rock")); }},
      {"/enemy/data/Rock/anim.szs", [] { return enemy_motions(family_named("Rock")); }},
      // The bombs a versus floor always reserves.
      {"/enemy/data/Bomb/model.szs", [] { return enemy_model(family_named("Bomb")); }},
      {"/enemy/data/Bomb/anim.szs", [] { return enemy_motions(family_named("Bomb")); }},
      // The Sarai a versus floor always reserves.
      {"/enemy/data/Sarai/model.szs", [] { return enemy_model(family_named("Sarai")); }},
      {"/enemy/data/Sarai/anim.szs", [] { return enemy_motions(family_named("Sarai")); }},
      // The Tobi a versus floor always reserves.
      {"/enemy/data/Tobi/model.szs", [] { return enemy_model(family_named("Tobi")); }},
      {"/enemy/data/Tobi/anim.szs", [] { return enemy_motions(family_named("Tobi")); }},
      // The Hanachirashi a versus floor always reserves, with its texture
      // and colour-register animations.
      {"/enemy/data/Hanachirashi/model.szs", [] { return enemy_model(family_named("Hanachirashi")); }},
      {"/enemy/data/Hanachirashi/anim.szs", [] { return enemy_motions(family_named("Hanachirashi")); }},
      {"/enemy/data/Hanachirashi/hanachirashi_model.btk", [] { return sample_animation("btp1", 30); }},
      {"/enemy/data/Hanachirashi/hanachirashi_model.brk", [] { return sample_animation("brk1", 30); }},
      // The bomb runners a versus floor always reserves: the runners' shared
      // model and motions and the bomb kind's texture.
      {"/enemy/data/FireOtakara/model.szs", [] { return enemy_model(family_named("FireOtakara")); }},
      {"/enemy/data/FireOtakara/anim.szs", [] { return enemy_motions(family_named("FireOtakara")); }},
      {"/enemy/data/BombOtakara/otakara_bomb_s3tc.bti", [] { return intensity_picture(8, 8, 0x20); }},
      // Every versus floor makes both Tank kinds' managers: the kinds'
      // model and motions and each kind's body.
      {"/enemy/data/Tank/model.szs", [] { return enemy_model(family_named("Tank")); }},
      {"/enemy/data/Tank/anim.szs", [] { return enemy_motions(family_named("Tank")); }},
      {"/enemy/data/Tank/fire_butadokkuri_main_s3tc.bti", [] { return intensity_picture(8, 8, 0x46); }},
      {"/enemy/data/Wtank/mizu_butadokkuri_main_s3tc.bti", [] { return intensity_picture(8, 8, 0x50); }},
      {"/user/Gorvath/arc/boot_us.szs", &boot_archive},
      {"/new_screen/eng/res_hiscoreTexture.szs",
       [] {
         RarcWriter archive("res_hiscoreTexture");
         archive.add("timg/hiscore.bti", intensity_picture(8, 4, 0x41));
         for (auto& [name, bytes] : hiscore_pictures()) archive.add(name, bytes);
         return archive.build();
       }},
      {"/user/Arvell/tuff/tuffs.szs", &tuff_archive},
      {"/user/Arvell/tuff/texts.szs", &tuff_texts},
      // The tuff block's running speed from the file; the creature and
      // walking blocks keep their defaults.
      {"/user/Tresh/tuff/tuffParms.txt", [] { return text("{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{_eof}\r\n"); }},
      // The nests' archives: the title's text with the onyon's model and
      // motions, their texts, the pod and the ship.
      {"/user/Arvell/onyon/arc.szs", [] { return nestFile("/user/Arvell/onyon/arc.szs"); }},
      {"/user/Arvell/onyon/texts.szs", [] { return nestFile("/user/Arvell/onyon/texts.szs"); }},
      {"/user/Arvell/pod/arc.szs", [] { return nestFile("/user/Arvell/pod/arc.szs"); }},
      {"/user/Arvell/ufo/arc.szs", [] { return nestFile("/user/Arvell/ufo/arc.szs"); }},
      // The nests' landing spot.
      {"/user/Arvell/effect/modeleffect.szs", [] { return onyon_spot_archive(); }},
      // A game section's own files: the day clock's hours, the water
      // texture, the texture casters' decal and the rumble texts.
      {"/user/Tresh/time/time.ini",
       [] {
         return text("{fp00} 4 7.0\r\n{fp01} 4 19.0\r\n{fp02} 4 1560.0\r\n{fp03} 4 5.25\r\n"
                     "{fp04} 4 7.0\r\n{fp05} 4 8.0\r\n{fp06} 4 15.0\r\n{fp07} 4 15.5\r\n"
                     "{fp11} 4 18.5\r\n{fp08} 4 19.0\r\n{fp09} 4 18.0\r\n{fp10} 4 18.5\r\n{_eof}\r\n");
       }},
      {"/user/Arvell/mizu.bti", [] { return intensity_picture(16, 16, 0x60); }},
      {"/user/Arvell/texCaster/arc.szs",
       [] { return RarcWriter("arc").add("tex.bti", intensity_picture(8, 8, 0x80)).build(); }},
      {"/user/Arvell/map/waterbox.szs", [] { return water_archive(false); }},
      {"/user/Arvell/map/waterbox2p.szs", [] { return water_archive(true); }},
      // The cave information of the game sections' cave floors: one floor
      // of three rooms of the synthetic map units (the unit list
      // "units.txt", below) whose enemy list names the Kovodizo and a
      // pellet plant but places none (f002 0: the enemies' files are not on
      // this disc; see enemy_family_files).
      {"/user/Jossi/mapunits/caveinfo/caveinfo.txt",
       [] {
         return text("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f005} 4 3\r\n"
                     "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nKovodizo 4 0\r\nPelplant 5 0\r\n0\r\n0\r\n");
       }},
      // One versus stage and one challenge course over that cave. The
      // versus stage (its 2 blue leaves are not used in versus) runs 180 s,
      // gives 2 sprays of kind 0 and 1 of kind 1 and 5 yellow marbles on a
      // generated map; the course starts 4 blue buds.
      {"/user/tresh/vs/stages.txt",
       [] {
         return text("1\r\n4 caveinfo.txt 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
                     "180 1 2 0 random 5\r\n");
       }},
      {"/user/Dresmer/ChallengeBgmList.txt", &challenge_bgm_list},
      {"/user/Ruvel/challenge/stages.txt",
       [] { return text("1\r\n1 caveinfo.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1\r\n"); }},
      {"/user/Eskelin/Rumble/rumbleParms.txt", [] { return text("{_eof}\r\n"); }},
      {"/user/Eskelin/Rumble/rumbleData.txt", [] { return text("0\r\n"); }},
      {"/user/Eskelin/Camera/groundCameraParms.txt", [] { return text("{_eof}\r\n{_eof}\r\n{_eof}\r\n"); }},
      {"/user/Eskelin/Camera/caveCameraParms.txt", [] { return text("{_eof}\r\n{_eof}\r\n{_eof}\r\n"); }},
      // The particle files of the game section and of the title's screens.
      {"/user/Bostrin/effect/game.qpc", &game_particle_file},
      {"/user/Bostrin/effect/eff2d_game2d.qpc", &game_2d_particle_file},
      {"/user/Bostrin/effect/eff2d_game2d.jpc", &game_2d_particle_file},
  };
  return list;
}

// The versus section's card machine: the card pictures and its prompt,
// lamp and highlight pictures, each a picture of its own shade.
std::vector<std::pair<std::string, std::vector<uint8_t>>> versus_files() {
  static const char* const kPictures[] = {
      "tufflet_5.bti",      "tufflet_10.bti", "all_flower.bti", "tufflet_xlu.bti",      "dope_black.bti",
      "dope_red.bti",       "reset_bedama.bti", "teki_hanachirashi.bti", "teki_sarai.bti", "teki_rock.bti",
      "teki_bombotakara.bti", "teki_tank.bti", "press_y.bti",    "lamp_on.bti",          "lamp_off.bti",
      "hl.bti"};
  RarcWriter archive("arc");
  std::uint8_t shade = 0x20;
  for (const char* name : kPictures) archive.add(name, intensity_picture(8, 8, shade += 8));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/user/Arvell/vstex/arc.szs", archive.build());
  return files;
}

}  // namespace

const std::vector<std::string>& game_boot_manifest() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& file : sound_disc_files()) out.push_back(file.first);
    for (const Entry& e : entries()) out.push_back(e.path);
    for (const auto& file : map_unit_files(synthetic_map_units())) out.push_back(file.first);
    for (const auto& file : title_files()) out.push_back(file.first);
    for (const auto& file : obstacle_files()) out.push_back(file.first);
    for (const auto& file : versus_files()) out.push_back(file.first);
    for (const auto& file : story_files()) out.push_back(file.first);
    return out;
  }();
  return paths;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> game_boot_files(const std::vector<std::string>& skip) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (auto& file : sound_disc_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (auto& file : sound_track_map_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (const Entry& e : entries()) {
    if (std::find(skip.begin(), skip.end(), e.path) != skip.end()) continue;
    files.emplace_back(e.path, e.make());
  }
  for (auto& file : map_unit_files(synthetic_map_units())) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (auto& file : title_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (auto& file : obstacle_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (auto& file : versus_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  for (auto& file : story_files()) {
    if (std::find(skip.begin(), skip.end(), file.first) != skip.end()) continue;
    files.push_back(std::move(file));
  }
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> game_boot_files_with(
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
  std::vector<std::string> replaced;
  for (const auto& file : files) replaced.push_back(file.first);
  auto out = game_boot_files(replaced);
  for (auto& file : files) out.push_back(std::move(file));
  return out;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> cursor_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/user/Arvell/tuff/tuffs.szs", tuff_archive_with(true));
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> pellet_carry_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // One tuff carries the one-pellet: min 1, max 1, a body of radius 12.
  files.emplace_back("/user/Tresh/Pellet/us/pelletlist_us.szs",
                     pellet_lists_with(number_pellet_configs(
                         " radius 12 p_radius 10 height 16 numparticles 6 inertiascaling 0.2 friction 0.5 min 1 max 1 "
                         "tuffcountmin 1 tuffcountmax 2")));
  // The cave of the versus stage places two of them on the rooms' item
  // spots (f003 2; weight 20: two placed before any drawn).
  files.emplace_back("/user/Jossi/mapunits/caveinfo/caveinfo.txt",
                     text("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f003} 4 2\r\n"
                          "{f005} 4 3\r\n{f008} -1 units.txt\r\n{_eof}\r\n2\r\nKovodizo 4 0\r\nPelplant 5 0\r\n"
                          "1\r\nnumber1 20\r\n0\r\n"));
  // The tuffs look for pellets within 150 (their run speed as the boot
  // disc's).
  files.emplace_back("/user/Tresh/tuff/tuffParms.txt",
                     text("{_eof}\r\n{_eof}\r\n{p001} 4 125.0\r\n{p042} 4 150.0\r\n{_eof}\r\n"));
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> buried_treasure_files(int tuffReach) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/user/Tresh/Pellet/us/pelletlist_us.szs",
                     pellet_lists_with("0\n", versus_treasure_configs(kBuriedCrown, 1)));
  // The cave of the versus stage places one on the rooms' item spots
  // (weight 10: one placed before any drawn).
  files.emplace_back("/user/Jossi/mapunits/caveinfo/caveinfo.txt",
                     text("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f003} 4 1\r\n"
                          "{f005} 4 3\r\n{f008} -1 units.txt\r\n{_eof}\r\n2\r\nKovodizo 4 0\r\nPelplant 5 0\r\n"
                          "1\r\nburied_crown 10\r\n0\r\n"));
  files.emplace_back("/user/Tresh/item/treasureParms.txt", quick_mound_parms());
  files.emplace_back("/user/Tresh/tuff/tuffParms.txt", tuff_parms_reaching(tuffReach));
  return files;
}

std::vector<uint8_t> pellet_lists_of(const std::string& numbers, const std::string& treasures,
                                     const std::string& fruit) {
  return pellet_lists_with(numbers, treasures, fruit);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_treasure_files(int tuffReach, int rotSeconds) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The crown and one fruit, "fruit_a" (one or two carriers).
  files.emplace_back(
      "/user/Tresh/Pellet/us/pelletlist_us.szs",
      pellet_lists_with("0\n", std::string("1\n") + kBuriedCrown,
                        "1\nname fruit_a radius 10 p_radius 8 height 12 numparticles 4 inertiascaling 0.2 friction 0.5 "
                        "min 1 max 2 tuffcountmin 1 tuffcountmax 2 end\n"));
  files.emplace_back("/user/Tresh/item/treasureParms.txt", quick_mound_parms());
  files.emplace_back("/user/Tresh/tuff/tuffParms.txt", tuff_parms_reaching(tuffReach));
  // The fruit rots after `rotSeconds` on the ground.
  files.emplace_back("/user/Tresh/item/plantParms.txt",
                     text("{p005} 4 " + std::to_string(rotSeconds) + ".0\r\n{_eof}\r\n"));
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_key_files(int money) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The key: an equipment item with its own model, carried by one to four.
  const std::string worth = money > 0 ? "money " + std::to_string(money) + " " : "";
  files.emplace_back("/user/Tresh/Pellet/us/pelletlist_us.szs",
                     pellet_lists_with("0\n", versus_treasure_configs(), "0\n",
                                       "1\nname key archive key.szs bmd key.bmd radius 10 p_radius 8 height 12 "
                                       "numparticles 4 inertiascaling 0.2 friction 0.5 min 1 max 4 " +
                                           worth + "end\n"));
  Q3DModelWriter key;
  key.joint_names = {"root"};
  key.joints = 1;
  files.emplace_back("/user/Tresh/Pellet/us/key.szs", RarcWriter("key").add("key.bmd", key.build()).build());
  // The challenge's floor places it on the rooms' item spots (f003 1;
  // weight 10: placed before any drawn).
  files.emplace_back("/user/Jossi/mapunits/caveinfo/caveinfo.txt",
                     text("{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 0\r\n{f003} 4 1\r\n"
                          "{f005} 4 3\r\n{f008} -1 units.txt\r\n{_eof}\r\n2\r\nKovodizo 4 0\r\nPelplant 5 0\r\n"
                          "1\r\nkey 10\r\n0\r\n"));
  return files;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files() {
  return enemy_family_files_with_parms({}, {});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_parms(std::string_view folder,
                                                                                      std::string_view parms) {
  return enemy_family_files_with(folder, parms, {});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_parms(
    const std::vector<std::pair<std::string_view, std::string_view>>& parms) {
  return enemy_family_files_with(parms, {});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with_colls(
    const std::vector<std::pair<std::string, std::string>>& colls) {
  return enemy_family_files_with({}, {}, colls);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with(
    std::string_view folder, std::string_view parms, const std::vector<std::pair<std::string, std::string>>& colls) {
  if (folder.empty()) return enemy_family_files_with(std::vector<std::pair<std::string_view, std::string_view>>{}, colls);
  return enemy_family_files_with({{folder, parms}}, colls);
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> enemy_family_files_with(
    const std::vector<std::pair<std::string_view, std::string_view>>& parms,
    const std::vector<std::pair<std::string, std::string>>& colls) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The Jigumo's lair is read from auxiliary memory only.
  files.emplace_back("/enemy/enemyResList.txt",
                     text("/enemy/parm/enemyParms.szs\n/enemy/data/JigumoHouse/model.szs\nEOF\n"));
  files.emplace_back("/enemy/parm/enemyParms.szs", enemy_parms(parms, colls));
  for (const EnemyFamily& family : enemy_families()) {
    if (family.bootDisc) continue;
    const std::string folder = std::string("/enemy/data/") + family.folder;
    files.emplace_back(folder + "/model.szs", enemy_model(family));
    // The male Ujinko's motions are in the female's archive.
    const std::string_view name(family.folder);
    if (name == "UjiA") {
      files.emplace_back(folder + "/anim.szs", enemy_motions(family_named("UjiB")));
    } else if (name != "UjiB") {
      files.emplace_back(folder + "/anim.szs", enemy_motions(family));
    }
    // The kit binds texture-pattern animations to the materials.
    if (family.texAnimation != nullptr) {
      files.emplace_back(folder + "/" + family.texAnimation, sample_animation("btp1", 30));
    }
    if (family.colourAnimation != nullptr) {
      files.emplace_back(folder + "/" + family.colourAnimation,
                         sample_material_animation("brk1", 80, family.material != nullptr ? family.material : ""));
    }
  }
  // The Kabuto kinds' skins.
  files.emplace_back("/enemy/data/Kabuto/babykabuto_green_s3tc.bti", intensity_picture(8, 8, 0x30));
  files.emplace_back("/enemy/data/Rkabuto/babykabuto_red_s3tc.bti", intensity_picture(8, 8, 0x90));
  // The Ruzoze kinds' bodies.
  files.emplace_back("/enemy/data/Ruzoze/ruzoze_s3tc.bti", intensity_picture(8, 8, 0x3C));
  files.emplace_back("/enemy/data/Wealthy/oogane_s3tc.bti", intensity_picture(8, 8, 0x64));
  files.emplace_back("/enemy/data/Fart/babaruzoze_s3tc.bti", intensity_picture(8, 8, 0x0F));
  // The element runners' textures, one a kind (the bomb runner's is on
  // the boot disc).
  files.emplace_back("/enemy/data/FireOtakara/otakara_red_s3tc.bti", intensity_picture(8, 8, 0xA0));
  files.emplace_back("/enemy/data/WaterOtakara/otakara_blue_s3tc.bti", intensity_picture(8, 8, 0x40));
  files.emplace_back("/enemy/data/GasOtakara/otakara_purple_s3tc.bti", intensity_picture(8, 8, 0x70));
  files.emplace_back("/enemy/data/ElecOtakara/otakara_yellow_s3tc.bti", intensity_picture(8, 8, 0xE0));
  Q3DModelWriter lair;
  lair.joint_names = {"root", "house"};
  lair.joints = 2;
  lair.material_names = {"house_mat"};
  files.emplace_back("/enemy/data/JigumoHouse/model.szs", RarcWriter("model").add("enemy.bmd", lair.build()).build());
  return files;
}

void add_game_boot_files(DiscImageBuilder& builder, const std::vector<std::string>& skip) {
  for (auto& [path, bytes] : game_boot_files(skip)) builder.add_file(path, std::move(bytes));
}

std::vector<uint8_t> intensity_picture(uint16_t width, uint16_t height, uint8_t fill) {
  BeWriter b;
  b.u8(1).u8(2).u16(width).u16(height).u8(1).u8(2);  // I8, wrap modes
  b.u8(0).u8(1).u16(0).u32(0);                        // no palette
  b.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1);              // filters, one level
  b.u8(0).u8(0).u8(1).u8(0);
  b.u16(0).u32(32);  // image data at 32
  b.pad_to(32);
  std::vector<uint8_t> out = b.data();
  // I8 tiles are 8 x 4 pixels.
  const std::size_t tiles_x = (width + 7u) / 8u;
  const std::size_t tiles_y = (height + 3u) / 4u;
  out.resize(32 + tiles_x * tiles_y * 32, fill);
  return out;
}

std::vector<uint8_t> boot_message_font() {
  FontWriter f;
  f.inf(0, 18, 6, 24, 28, 0);
  f.wid(0x20, {{1, 20}, {2, 22}});
  f.map(0, 0x20, 0x7E, 0, {});
  f.gly({.first = 0, .last = 15, .cell_width = 24, .cell_height = 24, .per_row = 4, .rows = 4,
         .sheet_width = 96, .sheet_height = 96});
  return f.file();
}

}  // namespace test_support
