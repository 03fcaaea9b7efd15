#include "support/title_files.h"

#include <map>

#include "support/front_end_files.h"
#include "support/layout_writer.h"
#include "support/movie_files.h"
#include "support/q3d_anim_writer.h"
#include "support/q3d_model_writer.h"
#include "support/rarc_writer.h"

namespace test_support {
namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Every title layout names the four solid textures of the title's pictures
// and has one material over the texture its pictures use.
void pictureResources(LayoutWriter& w, int texture) {
  std::vector<ResRef> textures;
  for (const char* name : kTitleTextures) textures.push_back({2, name});
  w.list("TEX1", textures);
  w.block(material_block({{.name = "m0",
                           .stages = 2,
                           .tex_gens = 1,
                           .textures = {static_cast<uint16_t>(texture)},
                           .has_registers = true}}));
}

std::vector<uint8_t> menuLayout() {
  const char* items[6][4] = {{"Ngame", "Ppiga", "Pgail", "Pgair"},     {"Nvs", "Ppivs", "Pvsil", "Pvsir"},
                             {"Nchallen", "Ppich", "Pchil", "Pchir"}, {"Noption", "Ppiop", "Popil", "Popir"},
                             {"Nhiscore", "Ppihs", "Phiil", "Phiir"}, {"Nomake", "Ppiom", "Pomil", "Pomir"}};
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  pictureResources(w, kTitleIcon);
  w.pan2({.tag = tagOf("Nmenu"), .width = 608, .height = 448});
  w.begin();
  for (int i = 0; i < 6; ++i) {
    const float y = 180.0f + 40.0f * static_cast<float>(i);
    w.pan2({.tag = tagOf(items[i][0]), .width = 240, .height = 32, .x = 184, .y = y});
    w.begin();
    for (int n = 0; n < 2; ++n) {
      const std::string tag = std::string(items[i][1]) + "0" + static_cast<char>('0' + n);
      w.pan2({.tag = tagOf(tag.c_str()), .width = 16, .height = 16, .x = 40.0f + 20.0f * n, .y = 8});
    }
    // The icons are the menu's pictures, the left ones animated by track 0
    // of the menu's animations, the right ones by track 1.
    w.pic2({.animation = 0, .tag = tagOf(items[i][2]), .width = 16, .height = 16, .x = 4, .y = 8}, {.material = 0});
    w.pic2({.animation = 1, .tag = tagOf(items[i][3]), .width = 16, .height = 16, .x = 220, .y = 8}, {.material = 0});
    w.end();
  }
  w.end();
  w.ext();
  return w.finish();
}

// One pane with one picture of the texture inside it, at (0, 0) of the
// pane and `pictureHeight` high (the pane's height when 0).
std::vector<uint8_t> onePane(const char* tag, float x, float y, float width, float height, const char* picture,
                             int texture, float pictureHeight = 0.0f) {
  LayoutWriter w("blo2");
  w.info(608, 448, 0x00000000);
  pictureResources(w, texture);
  w.pan2({.tag = tagOf(tag), .width = width, .height = height, .x = x, .y = y});
  w.begin();
  w.pic2({.tag = tagOf(picture), .width = width, .height = pictureHeight > 0.0f ? pictureHeight : height},
         {.material = 0});
  w.end();
  w.ext();
  return w.finish();
}

// The menu's animation: tracks 0 and 1 (the left and right icons, at
// their places in the item) have scale 0 up to frame 100, the opening's
// end, and 1 from frame 105 on, so an icon shows only while its own
// players run past the opening.
std::vector<uint8_t> menuAnimation() {
  AnimBlock b("ANK1");
  BeWriter track;
  for (const uint16_t x : {1, 3}) {  // translation x 4 (left) or 220 (right), y 8
    track.u16(3).u16(1).u16(0).u16(1).u16(0).u16(0).u16(1).u16(x).u16(0);  // x: scale keyed
    track.u16(3).u16(1).u16(0).u16(1).u16(0).u16(0).u16(1).u16(2).u16(0);  // y: scale keyed
    track.u16(1).u16(0).u16(0).u16(1).u16(0).u16(0).u16(1).u16(0).u16(0);  // z
  }
  b.u8(8, 0).u8(9, 0).u16(10, 1240).u16(12, 2).u16(14, 10).u16(16, 1).u16(18, 4);
  b.table(20, track).table(24, f32s({1, 0, 0, 0, 100, 0, 0, 105, 1, 0})).table(28, s16s({0}));
  b.table(32, f32s({0, 4, 8, 220}));
  return anim_file("bck1", {b.finish()});
}

// A flat square of side 2 `half` at height `y` on the floor plane around
// the model point (x, z), in one colour, unlit and drawn from both sides;
// the first joint carries it.
std::vector<uint8_t> squareModel(uint32_t colour, float half, float y, std::vector<std::string> joints,
                                 float x = 0.0f, float z = 0.0f) {
  Q3DModelWriter w;
  w.joints = static_cast<uint16_t>(joints.size());
  w.joint_names = std::move(joints);
  w.vertices = 4;
  w.positions = {{x - half, y, z - half}, {x + half, y, z - half}, {x - half, y, z + half}, {x + half, y, z + half}};
  w.material_colour = colour;
  w.cull_mode = 0;
  return w.build();
}

// A joint animation of `frames` frames that keeps `joints` joints at rest
// (scale 1, no rotation, no translation).
std::vector<uint8_t> stillAnimation(uint16_t frames, uint16_t joints) {
  AnimBlock b("ANK1");
  BeWriter tracks;
  for (uint16_t j = 0; j < joints; ++j) {
    for (int field = 0; field < 9; ++field) tracks.u16(1).u16(0).u16(0);
  }
  b.u8(8, 2).u8(9, 0).u16(10, frames).u16(12, joints).u16(14, 1).u16(16, 1).u16(18, 1);
  b.table(20, tracks).table(24, f32s({1})).table(28, s16s({0})).table(32, f32s({0}));
  return anim_file("bck1", {b.finish()});
}

// The camera rig's path: its one joint comes down from `fromY` at frame 0
// to `toY` at frame `frames` − 2, where the rig's animation ends.
std::vector<uint8_t> cameraPath(uint16_t frames, float fromY, float toY) {
  AnimBlock b("ANK1");
  BeWriter tracks;
  for (int axis = 0; axis < 3; ++axis) {
    tracks.u16(1).u16(0).u16(0);                       // scale 1
    tracks.u16(1).u16(0).u16(0);                       // no rotation
    tracks.u16(axis == 1 ? 2 : 1).u16(axis == 1 ? 1 : 0).u16(0);  // y keyed, x and z 0
  }
  const float end = static_cast<float>(frames - 2);
  b.u8(8, 0).u8(9, 0).u16(10, frames).u16(12, 1).u16(14, 1).u16(16, 1).u16(18, 7);
  b.table(20, tracks).table(24, f32s({1})).table(28, s16s({0}));
  b.table(32, f32s({0, 0, fromY, 0, end, toY, 0}));
  return anim_file("bck1", {b.finish()});
}

std::string text(const std::vector<uint8_t>& file) { return std::string(file.begin(), file.end()); }

}  // namespace

const char* const kTitleTextures[4] = {"band.bti", "logo.bti", "push.bti", "icon.bti"};
const uint32_t kTitlePictureColours[4] = {0x1030A0FF, 0xE08020FF, 0xE040E0FF, 0xF0C020FF};
const uint32_t kTitleTuffletColours[5] = {0x2040FFFF, 0xFF2020FF, 0xFFE020FF, 0x202020FF, 0xF0F0F0FF};
const uint32_t kTitleFloorColours[4] = {0x50A050FF, 0x30C040FF, 0xC08030FF, 0xC8C8E0FF};

std::string title_coordinates(int table) {
  std::string text;
  for (int g = 0; g < 5; ++g) {
    text += "3\n";
    for (int i = 0; i < 3; ++i) {
      const int v = 100 * table + 10 * g + i;
      text += std::to_string(v) + " " + std::to_string(-v) + "\n";
    }
  }
  return text;
}

std::vector<uint8_t> title_scene_archive(const std::vector<std::pair<std::string, std::string>>& replace) {
  std::map<std::string, std::string> files = {
      {"param/param_title.txt", "{tp21} 4 2.0\r\n{tp22} 4 3.5\r\n{_eof}\r\n"},
      {"logo/coordinate_eng", title_coordinates(1)},
      {"logo/coordinate_jpn", title_coordinates(2)},
      // Stored in lower case, as the archive's name hashes are taken.
      {"logo/coordinate_korrino", title_coordinates(3)},
  };
  for (const char* season : {"spring", "summer", "autumn", "winter"}) {
    files[std::string("param/param_light_") + season + ".txt"] = "{_eof}\r\n{_eof}\r\n{_eof}\r\n";
    files[std::string("param/param_fog_") + season + ".txt"] = "{_eof}\r\n";
  }
  // The creatures' animations, each of its own length.
  const std::pair<const char*, uint16_t> animations[] = {
      {"vodizo/move1.bck", 40},        {"vodizo/waitact1.bck", 30},      {"vodizo/attack.bck", 24},
      {"vodizo/waitact2.bck", 20},     {"ruzoze/ruzoze_move.bck", 32},   {"ruzoze/ruzoze_wait.bck", 36}};
  for (const auto& [path, frames] : animations) files[path] = text(sample_animation("bck1", frames));
  // Tufflets: a square of side 4 just above the floor in each colour.
  const char* colours[5] = {"blue", "red", "yellow", "black", "white"};
  for (int c = 0; c < 5; ++c) {
    files[std::string("tufflet/title_") + colours[c] + "_tuff.bmd"] =
        text(squareModel(kTitleTuffletColours[c], 2.0f, 2.0f, {"tuff_root", "shadow1"}));
  }
  files["tufflet/wait.bck"] = text(stillAnimation(30, 2));
  files["tufflet/wave.bck"] = text(stillAnimation(20, 2));
  files["vodizo/swallow_model.bmd"] = text(squareModel(0x8020A0FF, 40.0f, 4.0f, {"vodizo_root"}));
  files["ruzoze/ruzoze_title.bmd"] = text(squareModel(0xFF9000FF, 20.0f, 4.0f, {"ruzoze_root"}));
  for (const auto& [path, text] : replace) files[path] = text;
  RarcWriter archive("title");
  for (const auto& [path, text] : files) {
    if (!text.empty()) archive.add(path, bytes(text));
  }
  return archive.build();
}

std::vector<uint8_t> title_screen_archive() {
  RarcWriter archive("title");
  archive.add("title_menu_6.blo", menuLayout());
  archive.add("title_menu_5.bck", menuAnimation());
  archive.add("title_menu_6.bck", menuAnimation());
  for (int v = 0; v < 4; ++v) {
    const std::string base = std::string("push_start_") + static_cast<char>('a' + v);
    archive.add(base + ".blo", onePane("Npush", 154, 330, 300, 40, "Ppush", kTitlePush));
    // Each variant's body lasts its own length: 40, 50, 60 and 70 frames.
    archive.add(base + ".bck", sample_animation("bck1", static_cast<uint16_t>(40 + 10 * v)));
    archive.add(base + ".bpk", sample_animation("bpk1", static_cast<uint16_t>(40 + 10 * v)));
  }
  // The backdrop's frame: a band along the top of the picture.
  archive.add("tm_back.blo", onePane("Nback", 0, 0, 608, 448, "Pband", kTitleBand, 24));
  archive.add("tm_2003korrino.blo", onePane("Nlogo", 104, 40, 400, 120, "Pkorri", kTitleLogo));
  for (int t = 0; t < 4; ++t) {
    archive.add(std::string("timg/") + kTitleTextures[t], timg(6, 8, 8, kTitlePictureColours[t]));
  }
  return archive.build();
}

std::vector<uint8_t> title_background_archive(int season, const std::string& drop) {
  const char* seasons[4] = {"spring", "summer", "autumn", "winter"};
  std::map<std::string, std::vector<uint8_t>> files = {
      {"bg.txt", bytes(std::string(seasons[season]) + "\n")},
      // The floor, wider than any view of it.
      {"opening.bmd", squareModel(kTitleFloorColours[season], 2000.0f, 0.0f, {"floor"})},
      {"opening_wait.bck", stillAnimation(40, 1)},
      {"opening_kaze.bck", stillAnimation(50, 1)},
      // The background creature in the box's top-right corner.
      {"enemy.bmd", squareModel(0x604020FF, 30.0f, 1.0f, {"enemy"}, 330.0f, -280.0f)},
      {"enemy.bck", stillAnimation(90, 1)},
      // The rig's plane sits above the camera, so it never covers the scene.
      {"cam.bmd", squareModel(0x000000FF, 10.0f, 100.0f, {"black_plane"})},
      {"cam.bck", cameraPath(62, 3000.0f, 924.0f)},
      {"cam.brk", sample_animation("brk1", 62)},
  };
  files.erase(drop);
  RarcWriter archive(std::string("bg_") + seasons[season]);
  for (const auto& [path, data] : files) archive.add(path, data);
  return archive.build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> title_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"/new_screen/eng/title.szs", title_screen_archive()},
      {"/user/Bostrin/title/title.szs", title_scene_archive()},
  };
  const char* seasons[4] = {"spring", "summer", "autumn", "winter"};
  for (int s = 0; s < 4; ++s) files.emplace_back(std::string("/user/Bostrin/title/bg_") + seasons[s] + ".szs",
                                                 title_background_archive(s));
  for (auto& file : front_end_files()) files.push_back(std::move(file));
  // What the title's idle demo plays (its openings come with the story's files).
  for (auto& file : demo_movie_files()) files.push_back(std::move(file));
  return files;
}

}  // namespace test_support
